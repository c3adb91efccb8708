// Sound categories: ids, the category file, limits.
#include "base/rtl/exe/file.h"
#include "engine/sound/sndtest.h"

namespace {

using namespace SndTest;

// Checks the category ids against a table of vectors, then loads small category files from memory
// and looks at the values, limits and log lines that result. The fixture frees the categories
// after each test because the table and its flags are shared by the whole process. Limit tests
// load first, then call SndCategoryUpdateLimits and read the limit through the category pointer.
struct IdVector {
  const wchar_t* name;
  uint32_t       id;
};
const IdVector ID_VECTORS[] = {
#include "snd_category_ids.inc"
};

class CategoryTest : public ::testing::Test {
 protected:
  // Also clears the missing-file and solo flags, which would otherwise change the limits seen by
  // the next test.
  void TearDown() override { SndCategoryFreeAll(); }
  static bool Load(const char* text) { return SndCategoryLoadBytes(text, strlen(text)); }
};

TEST(CategoryIdTest, MatchesTheVectors) {
  for (const IdVector& v : ID_VECTORS)
    EXPECT_EQ(v.id, SndCategoryIdFromName(v.name)) << std::wstring(v.name).size();
  EXPECT_EQ(SND_CATEGORY_DEFAULT, SndCategoryIdFromName(L"default"));
  EXPECT_EQ(SND_CATEGORY_MUSIC, SndCategoryIdFromName(L"music"));
  // Only seven characters count.
  EXPECT_EQ(SndCategoryIdFromName(L"abcdefg"), SndCategoryIdFromName(L"abcdefgh"));
}

TEST_F(CategoryTest, FileDefaults) {
  // The empty [ui] section shows the default of each key, while [combat] sets most of them itself.
  ASSERT_TRUE(Load("[ui]\n[combat]\nVolume=-300\nEffects=-20\nMinSounds=2\nMaxSounds=5\nSoundType=2\n3DMode=1\n"));
  const CSndCategory* ui = SndCategoryFind(SndCategoryIdFromName(L"ui"));
  EXPECT_EQ(SndCategoryIdFromName(L"ui"), ui->id);
  EXPECT_EQ(0, ui->volume);
  EXPECT_EQ(-10000, ui->effects);
  EXPECT_EQ(4, ui->minSounds);
  EXPECT_EQ(8, ui->maxSounds);
  EXPECT_EQ(8, ui->limit);
  EXPECT_EQ(0, ui->soundType);
  EXPECT_EQ(0, ui->mode3d);
  EXPECT_EQ(0, ui->solo);
  EXPECT_EQ(0, ui->mute);
  EXPECT_STREQ("ui", ui->name);
  const CSndCategory* combat = SndCategoryFind(SndCategoryIdFromName(L"combat"));
  EXPECT_EQ(-300, combat->volume);
  EXPECT_EQ(-20, combat->effects);
  EXPECT_EQ(2, combat->minSounds);
  EXPECT_EQ(5, combat->maxSounds);
  EXPECT_EQ(5, combat->limit);
  EXPECT_EQ(2, combat->soundType);
  EXPECT_EQ(1, combat->mode3d);
  EXPECT_FALSE(SndCategoryFileMissing());
  // An id the file did not define: every value 0.
  const CSndCategory* other = SndCategoryFindOrCreate(0x30001234);
  EXPECT_EQ(0, other->limit);
  EXPECT_EQ(0, other->maxSounds);
  EXPECT_EQ(0, other->minSounds);
  // Unknown ids fall back to the default category.
  EXPECT_EQ(SND_CATEGORY_DEFAULT, SndCategoryFind(0x3000ABCD)->id);
}

TEST_F(CategoryTest, LongNamesAreSkipped) {
  LogReader log;
  ASSERT_TRUE(Load("[eightchr]\nMaxSounds=3\n[sevench]\nMaxSounds=3\n"));
  // Only [sevench] is stored; the eight-character section is logged and skipped without ending the
  // load.
  EXPECT_EQ(1u, SndCategoryCount());
  EXPECT_EQ(1u, log.Count(L"Category name 'eightchr' is longer than seven characters"));
}

TEST_F(CategoryTest, MissingFile) {
  LogReader log;
  wchar_t   name[3];
  // A name made from a file id is logged as a hex number, while the plain path below is logged as
  // text.
  FileIdToName(0x7FFF0001, name);
  EXPECT_FALSE(SndCategoryLoadFile(name));
  EXPECT_FALSE(SndCategoryLoadFile(L"no/such/categories.ini"));
  EXPECT_TRUE(SndCategoryFileMissing());
  std::vector<std::wstring> lines = log.Read();
  ASSERT_EQ(2u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"Sound: Failed to load category init file 0x7fff0001"));
  EXPECT_NE(std::wstring::npos, lines[1].find(L"Sound: Failed to load category init file no/such/categories.ini"));
  // Without the file a category made on demand still lets sounds play.
  const CSndCategory* c = SndCategoryFind(0x30005555);
  EXPECT_EQ(4, c->minSounds);
  EXPECT_EQ(8, c->limit);
  EXPECT_EQ(12, c->maxSounds);
}

TEST_F(CategoryTest, MutedAndSoloLimits) {
  ASSERT_TRUE(Load("[a]\n[b]\nMute=1\n[c]\n"));
  // At load 1 the target is MaxSounds, which is 8 by default, so only the muted category changes.
  SndCategoryUpdateLimits(1.0f);
  EXPECT_EQ(8, SndCategoryFind(SndCategoryIdFromName(L"a"))->limit);
  EXPECT_EQ(0, SndCategoryFind(SndCategoryIdFromName(L"b"))->limit);
  EXPECT_FALSE(SndCategorySoloActive());
  // A second load adds to the first: a and b keep their values, and only c is rewritten, now as
  // solo.
  ASSERT_TRUE(Load("[c]\nSolo=1\n"));
  EXPECT_TRUE(SndCategorySoloActive());
  SndCategoryUpdateLimits(1.0f);
  // One solo category silences the others, muted or not, at the next update.
  EXPECT_EQ(0, SndCategoryFind(SndCategoryIdFromName(L"a"))->limit);
  EXPECT_EQ(0, SndCategoryFind(SndCategoryIdFromName(L"b"))->limit);
  EXPECT_EQ(8, SndCategoryFind(SndCategoryIdFromName(L"c"))->limit);
}

TEST_F(CategoryTest, LimitsFollowTheLoadWithHysteresis) {
  ASSERT_TRUE(Load("[a]\nMinSounds=4\nMaxSounds=8\n"));
  // The pointer stays good through the loop, since updates change the category in place.
  const CSndCategory* a = SndCategoryFind(SndCategoryIdFromName(L"a"));
  struct Step {
    float   load;
    int32_t limit;  // round(4 + 4 load), taken only when 2 or more away
  };
  // Falling, load 0.7 rounds to 7 and is ignored, while 0.6 gives 6 and is taken. The path
  // matters: load 0.3 rounds to 5, which leaves the limit at 6 on the way down but at 4 on the way
  // up.
  const Step steps[] = {{1.0f, 8}, {0.8f, 8}, {0.7f, 8}, {0.6f, 6}, {0.5f, 6}, {0.4f, 6}, {0.3f, 6},
                        {0.2f, 6}, {0.1f, 4}, {0.0f, 4}, {0.3f, 4}, {0.4f, 6}, {1.0f, 8}};
  for (const Step& s : steps) {
    SndCategoryUpdateLimits(s.load);
    EXPECT_EQ(s.limit, a->limit) << s.load;
  }
}

TEST_F(CategoryTest, DecrementBelowZeroIsFatal) {
  ASSERT_TRUE(Load("[a]\n"));
  // A freshly loaded category has nothing playing, so the first decrement fails its assertion. The
  // death test runs it in a child process and matches the message text, so that text must keep
  // GetNumPlaying.
  EXPECT_DEATH(SndCategoryFind(SndCategoryIdFromName(L"a"))->DecrementPlaying(), "GetNumPlaying");
}

}  // namespace
