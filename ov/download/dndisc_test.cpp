#include "ov/download/dndisc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/rtl/exe/filemgr.h"
#include "ov/download/dnarchive.h"
#include "ov/download/dntest.h"

namespace {

TEST(DnDisc, DescriptionsOutOfRangeAreWrongDiscs) {
  const DnDiscInfo series = {600, 1000, 1, 2, 3};
  struct Case {
    DnDiscInfo disc;
    uint32_t wanted;
    uint64_t before;
    bool accepted;
  } cases[] = {
      {{600, 1000, 1, 2, 3}, 1, 0, true},
      {{400, 1000, 2, 2, 3}, 2, 600, true},
      {{400, 1000, 2, 2, 3}, 1, 0, false},     // disc 2 offered for disc 1
      {{400, 1000, 2, 2, 4}, 2, 600, false},   // another chapter
      {{400, 1000, 2, 3, 3}, 2, 600, false},   // another series
      {{400, 0, 2, 2, 3}, 2, 600, false},      // series bytes 0
      {{400, 1000, 2, 0, 3}, 2, 600, false},   // no discs
      {{400, 1000, 0, 2, 3}, 0, 0, false},     // disc 0
      {{1001, 1000, 2, 2, 3}, 2, 0, false},    // more bytes than the series
      {{400, 1000, 2, 2, 3}, 2, 1000, false},  // the discs before fill the series
      {{500, 1000, 2, 2, 3}, 2, 600, false},   // does not fit after them
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.accepted, DnDiscAccept(series, c.disc, c.wanted, c.before))
        << c.disc.bytes << " " << c.disc.seriesBytes << " " << c.disc.disc << "/" << c.disc.discs << " wanted "
        << c.wanted;
  EXPECT_FALSE(DnDiscValid({1, 1, 1, DN_DISC_MAX + 1, 0}));
  EXPECT_TRUE(DnDiscValid({1, 1, 1, DN_DISC_MAX, 0}));
}

TEST(DnDisc, PercentOfTheSeries) {
  const DnDiscInfo second = {400, 1000, 2, 2, 0};
  EXPECT_FLOAT_EQ(60.0f, DnDiscPercent(0, 10, second, 600));
  EXPECT_FLOAT_EQ(80.0f, DnDiscPercent(5, 10, second, 600));
  EXPECT_FLOAT_EQ(100.0f, DnDiscPercent(10, 10, second, 600));
  EXPECT_FLOAT_EQ(100.0f, DnDiscPercent(0, 0, second, 600));  // nothing to copy
  EXPECT_FLOAT_EQ(0.0f, DnDiscPercent(5, 10, {400, 0, 2, 2, 0}, 600));
}

TEST(DnArchive, RepairBarInSixtyFourBits) {
  EXPECT_EQ(4096u, DnRepairBarValue(0, 0));  // nothing to repair
  EXPECT_EQ(1365u, DnRepairBarValue(1, 3));
  EXPECT_EQ(4095u, DnRepairBarValue(0xFFFFFFFEu, 0xFFFFFFFFu));
  EXPECT_EQ(4096u, DnRepairBarValue(7, 7));
}

// Two folder "discs" put in turn at the drive: the description beside the
// data folder and the disc's archive in it.
class DnDiscCopyTest : public testing::Test, public IDnDiscUi {
 protected:
  std::filesystem::path root = std::filesystem::absolute("dndisc_test");
  std::vector<uint32_t> prompts;
  std::vector<int> inserted;  // the discs inserted at each prompt (0: give up)
  float last = -1;

  void SetUp() override {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "drive" / "Data");
    ASSERT_TRUE(DnTestMakeDiscs(root));
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  void Insert(int disc) { DnTestInsertDisc(root, disc); }
  bool Prompt(uint32_t disc) override {
    prompts.push_back(disc);
    if (prompts.size() > inserted.size() || !inserted[prompts.size() - 1])
      return false;
    Insert(inserted[prompts.size() - 1]);
    return true;
  }
  void Progress(float percent) override {
    EXPECT_GE(percent, last);
    EXPECT_LE(percent, 100.0f);
    last = percent;
  }
};

TEST_F(DnDiscCopyTest, WrongDiscPromptsAgainAndTheChapterIsRecorded) {
  Insert(2);            // disc 2 when disc 1 is wanted
  inserted = {1, 1, 2};  // then disc 1; disc 1 again for disc 2; then disc 2
  std::wstring dest = (root / "Ov.dat").wstring();
  HArchive a = ArchiveFileOpen(dest.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(a);
  uint32_t chapter = 0;
  EXPECT_TRUE(DnDiscCopy((root / "drive" / "Data").wstring().c_str(), a, this, &chapter));
  EXPECT_EQ(3u, chapter);
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 2}), prompts);
  EXPECT_EQ("disc 1", DnTestRead(a, 101));
  EXPECT_EQ("disc 2", DnTestRead(a, 102));
  EXPECT_FLOAT_EQ(100.0f, last);
  FileClose(a);
}

TEST_F(DnDiscCopyTest, ClosingThePromptAborts) {
  inserted = {0};
  std::wstring dest = (root / "Ov.dat").wstring();
  HArchive a = ArchiveFileOpen(dest.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(a);
  uint32_t chapter = 77;
  EXPECT_FALSE(DnDiscCopy((root / "drive" / "Data").wstring().c_str(), a, this, &chapter));
  EXPECT_EQ(77u, chapter);
  EXPECT_EQ((std::vector<uint32_t>{1}), prompts);
  FileClose(a);
}

}  // namespace
