// A file scan call puts its two images in place together or not at all,
// and a cheque fed is never lost without a trace: a fault at each system
// call of the staging and the commit, and the output folder
// renamed or removed at each step of the call. What the names hold
// afterwards is read back (libtiff decodes what was put in place), the
// feeder tells whether the cheque was fed.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "platform/files.h"
#include "tests/api/scan/capture_fixture.h"
#include "tests/support/folder_names.h"

namespace capturetest {
namespace {

namespace fs = std::filesystem;
using plat::testing::FileCall;
using testsupport::FolderNames;

// libtiff reads the file whole: its width and length, or 0 x 0.
std::pair<std::uint32_t, std::uint32_t> TiffSize(const std::string& path) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (t == nullptr) return {0, 0};
  std::uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::vector<unsigned char> strip(static_cast<std::size_t>(TIFFStripSize(t)));
  const bool whole = TIFFReadEncodedStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0;
  TIFFClose(t);
  return whole ? std::pair{w, h} : std::pair<std::uint32_t, std::uint32_t>{0, 0};
}

class CommitTest : public CaptureTest {
 protected:
  void TearDown() override {
    plat::testing::SetFileCallFault(nullptr);
    funcSetUpCallBack(VBMICR, nullptr);
    CaptureTest::TearDown();
  }
  int Scan(const char* front = ".\\images\\f.tif", const char* rear = ".\\images\\b.tif") {
    std::strcpy(line_, "previous cheque");
    return RIVUZada(7, front, size_, rear, rearSize_, line_, length_);
  }
  // The calls of staging and commit that one scan makes without fault,
  // once a first scan has brought the device's configuration to the job:
  // over the images of that first scan, or into an empty folder.
  std::vector<FileCall> CleanCalls(bool replacing) {
    zo2viv::LoadDeck({Doc(":021000089: 2;", 42), Doc(":021000089: 3;", 43)});
    EXPECT_EQ(Scan(), 0);
    if (!replacing)
      for (const std::string& n : FolderNames(Host(".\\images"))) fs::remove(Host(".\\images") + "/" + n);
    std::vector<FileCall> calls;
    plat::testing::SetFileCallFault([&](FileCall c) {
      calls.push_back(c);
      return 0;
    });
    EXPECT_EQ(Scan(), 0);
    plat::testing::SetFileCallFault(nullptr);
    return calls;
  }
  char size_[16] = "", rearSize_[16] = "", line_[128] = "", length_[16] = "";
};

// A fault at each system call of a scan's staging and commit: before the
// feed the call is refused (-105) with the cheque still in the feeder;
// after it the call answers -233 with the cheque's code line and sizes 0,
// and both names keep what they held; or both new images are in place.
TEST_F(CommitTest, AFaultAtAnySystemCallLeavesBothImagesOrNeither) {
  const std::vector<FileCall> calls = CleanCalls(true);
  ASSERT_GT(calls.size(), 8u);
  for (std::size_t k = 0; k < calls.size(); ++k) {
    SCOPED_TRACE(k);
    sandbox_.writeFile(".\\images\\f.tif", "old front");
    sandbox_.writeFile(".\\images\\b.tif", "old rear");
    zo2viv::LoadDeck({Doc(":021000089: 3;", 43)});
    std::size_t n = 0;
    plat::testing::SetFileCallFault([&](FileCall c) {
      if (n++ != k) return 0;
      return c == FileCall::kLink || c == FileCall::kCreate ? ENOSPC : EIO;
    });
    const int result = Scan();
    plat::testing::SetFileCallFault(nullptr);
    const bool fed = zo2viv::FeederCount() == 0;
    const std::string front = sandbox_.readFile(".\\images\\f.tif"), rear = sandbox_.readFile(".\\images\\b.tif");
    const std::vector<std::string> names = FolderNames(Host(".\\images"));
    std::string outcome;
    if (result == 0) {
      EXPECT_EQ(TiffSize(Host(".\\images\\f.tif")), (std::pair<std::uint32_t, std::uint32_t>{400, 200}));
      EXPECT_EQ(TiffSize(Host(".\\images\\b.tif")), (std::pair<std::uint32_t, std::uint32_t>{400, 200}));
      EXPECT_STREQ(line_, "E:021000089:3;");
      outcome = "0, both new";
    } else {
      EXPECT_EQ(front, "old front");
      EXPECT_EQ(rear, "old rear");
      EXPECT_STREQ(size_, "0");
      EXPECT_STREQ(rearSize_, "0");
      if (fed) {
        EXPECT_EQ(result, QUOR_STATUS_DISK_WRITE);
        EXPECT_STREQ(line_, "E:021000089:3;");
        EXPECT_STREQ(length_, "14");
      } else {
        EXPECT_EQ(result, QUOR_STATUS_FILE_OPEN);
        EXPECT_STREQ(line_, "");
      }
      outcome = std::to_string(result) + (fed ? ", cheque fed, code line handed out" : ", cheque in the feeder") +
                ", both old";
    }
    // Only what a failed removal could not take stays: a staging name
    // beside two new images.
    const bool stagingLeft = names.size() > 2;
    if (stagingLeft) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(calls[k], FileCall::kUnlink);
    }
    EXPECT_EQ(names.size(), stagingLeft ? 3u : 2u);
    RecordProperty("RIVUZada, call " + std::to_string(k + 1) + " " + plat::testing::FileCallName(calls[k]),
                   outcome + (stagingLeft ? ", staging name left" : ""));
    for (const std::string& n : names)
      if (n != "f.tif" && n != "b.tif") fs::remove(Host(".\\images") + "/" + n);
  }
}

// The output folder renamed or removed at each step of the call: at each
// system call of the staging and commit, and when the code line arrives
// (after the feed, before the images). Renamed once the names are
// checked, the images land in it under its new name; removed, the call
// answers -233 with the code line. Before the check holds the folder, the
// call is refused before the feed.
TEST_F(CommitTest, TheFolderRenamedOrRemovedAtEachStep) {
  const std::vector<FileCall> calls = CleanCalls(false);
  static std::function<void()> g_act;
  for (const bool rename : {true, false}) {
    for (std::size_t k = 0; k <= calls.size(); ++k) {
      const std::string step = k < calls.size() ? "at call " + std::to_string(k + 1) + " " +
                                                      plat::testing::FileCallName(calls[k])
                                                : std::string("when the code line arrives");
      SCOPED_TRACE(std::string(rename ? "renamed " : "removed ") + step);
      fs::remove_all(Host(".\\moved"));
      fs::remove_all(Host(".\\images"));
      win::CreateDirectoryA(".\\images", nullptr);
      zo2viv::LoadDeck({Doc(":021000089: 5;", 45)});
      bool acted = false;
      g_act = [&] {
        if (acted) return;
        acted = true;
        if (rename)
          fs::rename(Host(".\\images"), sandbox_.root() + "/cwd/moved");
        else
          fs::remove_all(Host(".\\images"));
      };
      std::size_t n = 0;
      if (k < calls.size()) {
        plat::testing::SetFileCallFault([&](FileCall) {
          if (n++ == k) g_act();
          return 0;
        });
      } else {
        funcSetUpCallBack(VBMICR, [](std::uint32_t) {
          g_act();
          return 0;
        });
      }
      const int result = Scan();
      plat::testing::SetFileCallFault(nullptr);
      funcSetUpCallBack(VBMICR, nullptr);
      ASSERT_TRUE(acted);
      const bool fed = zo2viv::FeederCount() == 0;
      const std::string where = rename ? Host(".\\moved") : Host(".\\images");
      std::string outcome;
      if (!fed) {
        EXPECT_EQ(result, QUOR_STATUS_FILE_OPEN);
        EXPECT_STREQ(line_, "");
        for (const char* folder : {".\\images", ".\\moved"}) {
          if (fs::exists(Host(folder))) {
            EXPECT_EQ(FolderNames(Host(folder)), std::vector<std::string>{}) << folder;
          }
        }
        outcome = "-105 before the feed";
      } else if (rename) {
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(line_, "E:021000089:5;");
        EXPECT_EQ(FolderNames(where), (std::vector<std::string>{"b.tif", "f.tif"}));
        EXPECT_EQ(TiffSize(where + "/f.tif"), (std::pair<std::uint32_t, std::uint32_t>{400, 200}));
        outcome = "0, both images in the renamed folder";
      } else {
        EXPECT_EQ(result, QUOR_STATUS_DISK_WRITE);
        EXPECT_STREQ(line_, "E:021000089:5;");
        EXPECT_STREQ(size_, "0");
        EXPECT_FALSE(fs::exists(where));
        outcome = "-233, code line handed out, nothing written";
      }
      RecordProperty(std::string(rename ? "folder renamed " : "folder removed ") + step, outcome);
    }
  }
  g_act = nullptr;
}

}  // namespace
}  // namespace capturetest
