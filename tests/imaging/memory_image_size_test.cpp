// Sizes of TIFF, JPEG and BMP file images in memory, against their real
// lengths, and never a byte read beyond the block they lie in.
#include "imaging/memory_image_size.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/param_store.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/memory.h"
#include "platform/testing/sandbox.h"
#include "tests/imaging/tiff/tiff_tools_fixture.h"

using namespace imaging_test;

namespace {

// A live memory block holding the bytes, with `spare` zero bytes after them.
class Block {
 public:
  // GPTR memory comes zeroed, which is what makes the spare bytes zero. With no spare the block
  // ends at the last byte given, so a size even one byte too large reaches past it.
  explicit Block(const std::string& bytes, std::size_t spare = 0) {
    h_ = win::GlobalAlloc(win::GPTR, bytes.size() + spare);
    p_ = static_cast<std::uint8_t*>(win::GlobalLock(h_));
    std::memcpy(p_, bytes.data(), bytes.size());
    // The name stands for the address p_, so it may be used only while this Block lives.
    plat::FormatMemoryName(p_, name_, sizeof name_);
  }
  ~Block() { win::GlobalFree(h_); }
  const char* name() const { return name_; }
  const char* address() const { return reinterpret_cast<const char*>(p_); }
  std::uint8_t* bytes() { return p_; }

 private:
  win::HGLOBAL h_;
  std::uint8_t* p_;
  char name_[40];
};

class MemorySize : public TiffToolsTest {
 protected:
  // The output path is appended to the command, so the command must end where its output file
  // belongs. A failed run is reported but does not stop the test.
  std::string Made(const std::string& command, const char* file) {
    int status = 0;
    RunTool(command + " " + sb.hostPath(file) + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << command;
    return sb.readFile(file);
  }
};

TEST_F(MemorySize, LibraryGroup4ImageAtAMemoryName) {
  auto image = RandomBW(400, 200, 200, 4);
  // Random pixels can grow under Group 4, so the target is far larger than the 400 / 8 * 200 =
  // 10000 bytes of packed rows.
  Block block(std::string(), 64 * 1024);
  ASSERT_EQ(funcCompressImageMemTIFF(block.name(), AsRaw(image), true), 1);
  // The same image written to a file gives the length to expect, since the block's own 65536 bytes
  // say nothing about it.
  ASSERT_EQ(WriteG4("same.tif", AsRaw(image)), 1);
  const std::size_t length = sb.readFile("same.tif").size();
  EXPECT_EQ(funcMemoryImageSize(block.name()), static_cast<long>(length));
  EXPECT_EQ(funcMemoryImageSize(block.address()), static_cast<long>(length));   // the address itself
}

TEST_F(MemorySize, FilesOfOtherWritersAgainstTheirLengths) {
  // The BMP's odd width brings in row padding: 33 pixels of 3 bytes are 99, stored as 100.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"JPEG", Made("convert -size 120x80 gradient:white-black -quality 80", "a.jpg")},
      {"BMP", Made("convert -size 33x7 xc:red -type truecolor", "a.bmp")},
      {"big-endian TIFF", Made("convert -size 64x40 xc:white -monochrome -compress group4 -endian MSB", "mm.tif")},
      {"little-endian TIFF", Made("convert -size 64x40 xc:white -monochrome -compress group4 -endian LSB", "ii.tif")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 100 bytes behind the file must not be counted, so the block's size would be a wrong
    // answer.
    Block block(c.bytes, 100);
    EXPECT_EQ(funcMemoryImageSize(block.name()), static_cast<long>(c.bytes.size()));
  }
}

TEST_F(MemorySize, WhatCannotBeMeasured) {
  const std::string jpeg = Made("convert -size 40x40 xc:gray", "b.jpg");
  {
    // The end marker missing: nothing past the block is searched.
    Block block(jpeg.substr(0, jpeg.size() - 2));
    EXPECT_EQ(funcMemoryImageSize(block.name()), -1);
  }
  std::string bmp = Made("convert -size 8x8 xc:blue", "c.bmp");
  // Bytes 2 to 5 of a BMP hold its file size, here one more than the block has.
  Put(bmp, 2, 4, static_cast<std::uint32_t>(bmp.size() + 1));
  {
    Block block(bmp);
    EXPECT_EQ(funcMemoryImageSize(block.name()), -1);   // claims more than its block
  }
  auto image = RandomBW(64, 32, 200, 2);
  ASSERT_EQ(WriteG4("g4.tif", AsRaw(image)), 1);
  const std::string g4 = sb.readFile("g4.tif");
  struct Case {
    // Each case overwrites one little-endian field. The directory starts at 8 with a two-byte
    // count and 12-byte entries follow from 10, so 142 = 10 + 11 * 12 is the twelfth entry: its
    // tag comes first, its value 8 bytes on.
    const char* what;
    int at, bytes;
    std::uint32_t value;
  } cases[] = {
      {"25 entries", 8, 2, 25}, {"3 entries", 8, 2, 3}, {"directory past the block", 4, 4, 1u << 30},
      {"strip past the block", 142 + 8, 4, 1u << 20}, {"no strip length", 142, 2, 280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy keeps each case to a single damaged field.
    std::string f = g4;
    Put(f, static_cast<std::size_t>(c.at), c.bytes, c.value);
    Block block(f);
    EXPECT_EQ(funcMemoryImageSize(block.name()), -1);
  }
  Block plain("just some bytes of text");
  EXPECT_EQ(funcMemoryImageSize(plain.name()), -1);
  // Names and addresses outside live memory.
  char stack[64] = "II*";
  // The string's closing zero completes the little-endian TIFF signature, but the array lies on
  // the stack, not in a global block.
  char name[40];
  plat::FormatMemoryName(stack, name, sizeof name);
  EXPECT_EQ(funcMemoryImageSize(name), -1);
  EXPECT_EQ(funcMemoryImageSize(stack), -1);
  EXPECT_EQ(funcMemoryImageSize("MD:12x"), -1);
  EXPECT_EQ(funcMemoryImageSize(nullptr), -1);
}

}  // namespace
