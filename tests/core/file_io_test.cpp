// File sizes by name: the bytes as stored, whatever their content.
#include "core/file_io.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/sandbox.h"

namespace {

// Writes files of known content and checks the size reported for each name: lines.txt counts 3 + 3
// + 6 = 12 bytes, and -1 for a missing or null name stays distinct from an empty file's 0.
TEST(FileSize, BytesAsStored) {
  plat::testing::Sandbox sb;
  sb.writeFile("C:\\cwd\\images\\f0000001.tif", std::string(1234, 'x'));
  sb.writeFile("C:\\cwd\\lines.txt", "a\r\nb\r\n\x1a tail");
  sb.writeFile("C:\\cwd\\empty.bin", "");
  EXPECT_EQ(funcGetFileSize(".\\Images\\F0000001.TIF"), 1234);
  EXPECT_EQ(funcGetFileSize("lines.txt"), 12) << "binary: no line-end translation, no end at ^Z";
  EXPECT_EQ(funcGetFileSize("empty.bin"), 0);
  EXPECT_EQ(funcGetFileSize("missing.bin"), -1);
  EXPECT_EQ(funcGetFileSize(nullptr), -1);
}

}  // namespace
