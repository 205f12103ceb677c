// The outputs of the file scan calls: names that cannot be written are
// refused before a document is fed (the document stays in the feeder for
// the next call), and a call that fails after the feed leaves the files of
// its names as they were, with nothing of its own beside them.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "api/include/quorapi.h"
#include "tests/api/scan/capture_fixture.h"
#include "tests/support/folder_names.h"

namespace capturetest {
namespace {

namespace fs = std::filesystem;

using testsupport::FolderNames;

class OutputsTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    zo2viv::LoadDeck({Doc(":021000089: 1;", 41), Doc(":021000089: 2;", 42)});
  }
  // Scans with the names and answers the status; the outputs are kept.
  int Scan(int job, const char* front, const char* rear) {
    return RIVUZada(job, front, size_, rear, rearSize_, line_, length_);
  }
  // The first document is still in the feeder and nothing was written.
  void ExpectNothingMoved(const std::string& what) {
    EXPECT_TRUE(zo2viv::FedDocuments().empty()) << what;
    EXPECT_EQ(zo2viv::FeederCount(), 2u) << what;
    EXPECT_EQ(FolderNames(Host(".\\images")), std::vector<std::string>{}) << what;
  }
  char size_[16] = "", rearSize_[16] = "", line_[128] = "", length_[16] = "";
};

TEST_F(OutputsTest, NamesThatCannotBeWrittenAreRefusedBeforeTheFeed) {
  const std::string longName = ".\\images\\" + std::string(250, 'n') + ".tif";
  const std::string longRear = ".\\images\\" + std::string(250, 'n') + "_rear.tif";
  struct Case {
    const char* name;
    int job;
    const char* front;
    const char* rear;
    int result;
  } cases[] = {
      {"no front name", 1, "", ".\\images\\b.tif", -103},
      {"no front name, none kept from before", 7, nullptr, ".\\images\\b.tif", -103},
      {"no rear name for a rear image", 3, ".\\images\\f.tif", "", -103},
      {"front and rear one name", 7, ".\\images\\f.tif", ".\\images\\f.tif", -103},
      {"front and rear one name, spelt apart", 7, ".\\images\\f.tif", ".\\images\\.\\f.tif", -103},
      {"a memory name", 7, "MD:4096", ".\\images\\b.tif", -552},
      {"a memory rear name", 3, ".\\images\\f.tif", "MD:4096", -552},
      {"a folder", 7, ".\\images", ".\\images\\b.tif", -105},
      {"a missing folder", 7, ".\\nowhere\\f.tif", ".\\images\\b.tif", -105},
      {"a missing rear folder", 7, ".\\images\\f.tif", ".\\nowhere\\b.tif", -105},
      // Longer than 255 characters: cut, the two would have been one file
      // without their ".tif".
      {"a name longer than its buffer", 7, longName.c_str(), ".\\images\\b.tif", -103},
      {"a rear name longer than its buffer", 7, ".\\images\\f.tif", longRear.c_str(), -103},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Scan(c.job, c.front, c.rear), c.result) << c.name;
    ExpectNothingMoved(c.name);
  }
  // A folder name for an unwanted rear image is no reason to refuse.
  ASSERT_EQ(Scan(5, ".\\images\\f.tif", ".\\images"), 0);
  EXPECT_STREQ(line_, "E:021000089:1;") << "the first document, kept in the feeder through every refusal";
  EXPECT_EQ(zo2viv::FedDocuments().size(), 1u);
}

TEST_F(OutputsTest, SameFileByAnotherSpellingIsRefused) {
  sandbox_.writeFile(".\\images\\f.tif", "old");
  EXPECT_EQ(Scan(7, ".\\images\\f.tif", ".\\IMAGES\\F.TIF"), -103);
  EXPECT_TRUE(zo2viv::FedDocuments().empty());
  EXPECT_EQ(sandbox_.readFile(".\\images\\f.tif"), "old");
}

TEST_F(OutputsTest, FolderThatCannotBeWrittenIsRefusedBeforeTheFeed) {
  if (::geteuid() == 0) GTEST_SKIP() << "a read-only folder is writable for root";
  win::CreateDirectoryA(".\\locked", nullptr);
  ::chmod(Host(".\\locked").c_str(), 0555);
  EXPECT_EQ(Scan(7, ".\\locked\\f.tif", ".\\images\\b.tif"), -105);
  ::chmod(Host(".\\locked").c_str(), 0755);
  ExpectNothingMoved("read-only folder");
}

TEST_F(OutputsTest, GrayCallRefusesAFormatItCannotWrite) {
  for (int format : {-1, 2, 10, 99, INT_MIN}) {
    EXPECT_EQ(RIVUZadaGray(7, ".\\images\\f.img", size_, ".\\images\\b.img", rearSize_, line_, length_, format), -104)
        << format;
    ExpectNothingMoved("format " + std::to_string(format));
  }
}

// A failure once the document has been fed: the names keep what they held
// before the call, and no staging file is left beside them.
struct FailureCase {
  const char* name;
  void (*fault)(zo2viv::Document&);
  int result;
};

class FailedCallTest : public OutputsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedCallTest, LeavesTheNamesAsTheyWere) {
  const FailureCase& c = GetParam();
  zo2viv::Document doc = Doc(":021000089: 3;", 43);
  c.fault(doc);
  zo2viv::LoadDeck({doc});
  sandbox_.writeFile(".\\images\\f.tif", "old front");
  EXPECT_EQ(Scan(7, ".\\images\\f.tif", ".\\images\\b.tif"), c.result);
  EXPECT_EQ(zo2viv::FedDocuments().size(), 1u);
  EXPECT_STREQ(size_, "0");
  EXPECT_EQ(sandbox_.readFile(".\\images\\f.tif"), "old front");
  EXPECT_FALSE(sandbox_.exists(".\\images\\b.tif"));
  EXPECT_EQ(FolderNames(Host(".\\images")), std::vector<std::string>{"f.tif"});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedCallTest,
    ::testing::Values(
        // The front image is written before the rear one fails.
        FailureCase{"NullRear", [](zo2viv::Document& d) { d.faults.nullRear = true; }, -626},
        // Both images are written before the code line's failure counts.
        FailureCase{"NullCodeLine", [](zo2viv::Document& d) { d.faults.nullCodeline = true; }, -626},
        // A jam after both images.
        FailureCase{"LateJam", [](zo2viv::Document& d) { d.faults.jam = zo2viv::JamAt::AfterImages; }, -220}),
    [](const auto& info) { return std::string(info.param.name); });

// A file-size limit (as a full disk) stops the writer half way: nothing
// of the half-written images stays. The cheque was fed: the status says
// the write failed, and the code line is handed out so that the caller
// knows which cheque is in the pocket without its images.
TEST_F(OutputsTest, WriteFailingHalfWayLeavesNothing) {
  zo2viv::LoadDeck({Doc(":021000089: 4;", 44, 1600, 700)});
  sandbox_.writeFile(".\\images\\f.tif", "old front");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 16 * 1024;
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = Scan(7, ".\\images\\f.tif", ".\\images\\b.tif");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, QUOR_STATUS_DISK_WRITE);
  EXPECT_EQ(zo2viv::FedDocuments().size(), 1u);
  EXPECT_STREQ(line_, "E:021000089:4;");
  EXPECT_STREQ(length_, "14");
  EXPECT_STREQ(size_, "0");
  EXPECT_STREQ(rearSize_, "0");
  EXPECT_EQ(sandbox_.readFile(".\\images\\f.tif"), "old front");
  EXPECT_EQ(FolderNames(Host(".\\images")), std::vector<std::string>{"f.tif"});
}

// A link planted at an output name is replaced by the image; the file it
// pointed to is not written.
TEST_F(OutputsTest, LinkAtAnOutputNameIsReplacedNotWrittenThrough) {
  sandbox_.writeFile("precious.txt", "keep");
  fs::create_symlink(Host("precious.txt"), Host(".\\images") + "/f.tif");
  ASSERT_EQ(Scan(7, ".\\images\\f.tif", ".\\images\\b.tif"), 0);
  EXPECT_EQ(sandbox_.readFile("precious.txt"), "keep");
  struct stat st;
  ASSERT_EQ(::lstat(Host(".\\images\\f.tif").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(sandbox_.readFile(".\\images\\f.tif").compare(0, 2, "II"), 0);
}

// What a successful call writes lands under its names for its owner only
// (the images carry the documents' account data), whatever the umask; an
// existing file keeps its own permissions.
TEST_F(OutputsTest, WrittenFilesHaveTheirWritersPermissions) {
  const mode_t mask = ::umask(022);
  sandbox_.writeFile(".\\images\\b.tif", "old rear");
  ::chmod(Host(".\\images\\b.tif").c_str(), 0640);
  ASSERT_EQ(Scan(7, ".\\images\\f.tif", ".\\images\\b.tif"), 0);
  ASSERT_EQ(RIVUZadaGray(3, ".\\images\\f.jpg", size_, ".\\images\\b.jpg", rearSize_, line_, length_, 4), 0);
  ::umask(mask);
  auto mode = [&](const char* name) {
    struct stat st {};
    ::stat(Host(name).c_str(), &st);
    return st.st_mode & 0777;
  };
  EXPECT_EQ(mode(".\\images\\f.tif"), 0600u);
  EXPECT_EQ(mode(".\\images\\b.tif"), 0640u);
  EXPECT_EQ(mode(".\\images\\f.jpg"), 0600u);
  EXPECT_EQ(FolderNames(Host(".\\images")),
            (std::vector<std::string>{"b.jpg", "b.tif", "f.jpg", "f.tif"}));
}

}  // namespace
}  // namespace capturetest
