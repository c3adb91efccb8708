// Character select in the program's own start-up under Wine (uihost_run's
// "charsel" cases, uihost_charsel_run.cpp) against the realm's character
// select account: four characters in five slots, one to be renamed before
// it plays, two paid renames of which one is used.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostCharSel : public UiHost {
 protected:
  // The login library's portal serves the login's token.
  void SetUp() override {
    RealmPortalRegister();
    RealmAcctUseCharSelectAccount(true);
    SetPreferences({{L"Windowed", 1}});
  }
  void TearDown() override {
    RealmAcctUseCharSelectAccount(false);
    RealmPortalUnregister();
  }

  static unsigned Seen(uint32_t id) {
    unsigned n = 0;
    for (const RealmAuthSeen& s : RealmAuthSeenList())
      n += s.id == id;
    return n;
  }
};

// After the login the account's characters are listed and the current one
// (the first listed) is selected in the first slot: it can be played,
// deleted and renamed (a paid rename is left), and a slot is free.
TEST_F(UiHostCharSel, ShowsTheAccountWithTheCurrentCharacterSelected) {
  ASSERT_EQ(0, Run("charsel", L"-windowed")) << s_log;
  EXPECT_EQ("0", Field("charsel record 14 result ")) << s_log;
  EXPECT_EQ("2", Field("charsel before state ")) << s_log;
  EXPECT_EQ("shown enabled", Field("charsel before button 7 ")) << s_log;
  EXPECT_EQ("hidden enabled", Field("charsel before button 8 ")) << s_log;  // hidden, works with a selection
  EXPECT_EQ("shown enabled", Field("charsel before button 10 ")) << s_log;
  EXPECT_EQ("shown enabled", Field("charsel before button 12 ")) << s_log;
  EXPECT_EQ("shown enabled", Field("charsel before button 16 ")) << s_log;
  EXPECT_EQ("0", Field("charsel before selected ")) << s_log;
  EXPECT_EQ("1,2,3,4", Field("charsel before order ")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
}

// The arrow keys step through the cards in slot order, selecting their
// characters.
TEST_F(UiHostCharSel, ArrowKeysStepThroughTheCards) {
  ASSERT_EQ(0, Run("charsel-arrows", L"-windowed")) << s_log;
  EXPECT_EQ("0", Field("charsel before selected ")) << s_log;
  EXPECT_EQ("2", Field("charsel after selected ")) << s_log;
  EXPECT_EQ("shown enabled", Field("charsel after button 7 ")) << s_log;
}

// Play on another character than the current one asks the server for it.
TEST_F(UiHostCharSel, PlaySendsTheChoiceOfTheCharacter) {
  const unsigned before = Seen(10);
  ASSERT_EQ(0, Run("charsel-play", L"-windowed")) << s_log;
  EXPECT_EQ("0", Field("charsel record 35 result ")) << s_log;
  EXPECT_EQ(before + 1, Seen(10));
}

// A character that must get a new name opens the rename dialog instead.
TEST_F(UiHostCharSel, CharacterToRenameOpensTheRenameDialog) {
  const unsigned before = Seen(10);
  ASSERT_EQ(0, Run("charsel-rename", L"-windowed")) << s_log;
  EXPECT_EQ(1u, Lines(s_log, "uihost: charsel after child 20").size()) << s_log;
  EXPECT_EQ("(none)", Field("charsel record 35 result ")) << s_log;
  EXPECT_EQ(before, Seen(10));
}

// A deleted character leaves its slot empty; the others keep theirs, also
// in the next start (the order is kept with the account).
TEST_F(UiHostCharSel, DeletionKeepsTheOthersInTheirSlots) {
  ASSERT_EQ(0, Run("charsel-delete", L"-windowed")) << s_log;
  EXPECT_EQ("0", Field("charsel record 33 result ")) << s_log;
  EXPECT_EQ("1,3,4", Field("charsel after order ")) << s_log;
  EXPECT_EQ("shown enabled", Field("charsel after button 10 ")) << s_log;
  ASSERT_EQ(0, Run("charsel", L"-windowed")) << s_log;
  EXPECT_EQ("1,3,4", Field("charsel before order ")) << s_log;
}

// The sort mode chosen stays for the next start.
TEST_F(UiHostCharSel, SortModeStays) {
  ASSERT_EQ(0, Run("charsel-sort", L"-windowed")) << s_log;
  EXPECT_EQ("0", Field("charsel before sort ")) << s_log;
  EXPECT_EQ("2", Field("charsel after sort ")) << s_log;
  ASSERT_EQ(0, Run("charsel", L"-windowed")) << s_log;
  EXPECT_EQ("2", Field("charsel before sort ")) << s_log;
}

// With the pregame pack (the world pack's composite catalogue and parts
// and the pregame scene, tools/worldgen) in the start-up download: every listed character's summary decodes
// but the short one (Dara's five bytes), each slot's character is built
// from its summary's appearance (the realm's races and professions,
// substitutes logged where the catalogue lacks a colour list), and the
// selected one (Aria, profession 1, race 0, a woman) stands in the scene.
class UiHostCharSelParts : public UiHostCharSel {
 public:
  static void SetUpTestSuite() {
    s_worldPack = OV_WORLDGEN_DIR "/pregame.pak";
    UiHost::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    UiHost::TearDownTestSuite();
    s_worldPack = nullptr;
  }
};

TEST_F(UiHostCharSelParts, SummariesDecodeAndBuildTheCharacters) {
  ASSERT_EQ(0, Run("charsel-parts", L"-windowed")) << s_log;
  EXPECT_EQ("0", Field("charsel before selected ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: charsel parts in")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_LE(1u, Count(s_log, "CharSummary: undecodable, byte count 5, summary refused")) << s_log;
  EXPECT_LE(1u, Count(s_log, "Character summary invalid for 'Dara'.  Please log in with this character to correct the "
                             "problem."))
      << s_log;
  EXPECT_EQ(0u, Lines(s_log, "CharSummary: undecodable, byte count 3").size()) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "Character summary invalid for 'A").size()) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "Character summary invalid for 'B").size()) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "Character summary invalid for 'C").size()) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "CharModelView: no composite").size()) << s_log;
  // The world pack's pregame scene: the selected character stands at the
  // landscape's anchor between the scenery (no placeholder hides it).
  EXPECT_EQ(0u, Lines(s_log, "ModelSetPosition: Invalid forward").size()) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "Model: file '0x0497cf' could not be opened").size()) << s_log;
  ExpectPicture("charsel-character", 3.0, 0.02, s_log);
}

}  // namespace
