// The skill bar in the game view under Wine in the program's own start-up
// (uihost_run's "gmskbar-use" case, testing/uihost_gmskbar_run.cpp) against
// the realm's explorable world: the bar shows hot key 0's skill; a click on
// the slot with the system's mouse sends the skill's use (68) and the
// realm's recharge reaches the hot key; the slot has its tool tip. Pictures
// of the bar and of the slot under the pointer after the click; an effect
// on the player makes its icon in the effects bar, which flies in (pictures
// at 0, 0.2 and 0.5 s); a skill of the deck builder's list carried onto the
// bar is refused on the game map. In the
// outpost, a click with the announce key held announces the bar (33), and
// in the deck builder's bar slots dragged onto another and off the bar send
// their swap (92) and clear (90).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmSkBar : public UiHostInWorld {
 protected:
  const char* World() const override { return Explorable() ? "explorable" : "outpost"; }
  static bool Explorable() {
    const char* name = testing::UnitTest::GetInstance()->current_test_info()->name();
    return strcmp(name, "AClickWithTheAnnounceKeyAnnounces") && strcmp(name, "SlotsDraggedOntoASlotAndOffTheBar");
  }
};

TEST_F(UiHostGmSkBar, AClickUsesTheSkillWhichRechargesAndTheSlotHasItsTip) {
  ASSERT_EQ(0, Run("gmskbar-use", L"-windowed", 180000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmskbar case done")) << s_log;
  EXPECT_NE("0", Field("gmskbar hotkey 0 skill ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 68u)) << s_log;
  EXPECT_NE("0", Field("gmskbar recharge ")) << s_log;
  EXPECT_EQ("1", Field("gmskbar tip ")) << s_log;
  ExpectPicture("gmskbar-0", 3.0, 0.02, s_log);
  ExpectPicture("gmskbar-1", 3.0, 0.02, s_log);
  // The tip at the size its decoded texts take.
  float w = 0, h = 0, mw = 0, mh = 0;
  ASSERT_EQ(4, sscanf(Field("gmskbar tooltip size ").c_str(), "%f %f measures %f %f", &w, &h, &mw, &mh)) << s_log;
  EXPECT_EQ(w, mw) << s_log;
  EXPECT_EQ(h, mh) << s_log;
  // An effect on the player makes its icon in the effects bar.
  EXPECT_EQ("1", Field("gmskbar effect icon ")) << s_log;
  // Its fly-in: the floater over the hidden image, then the image; as it
  // starts nothing shows, at 0.2 s it has faded in at its largest, at 0.5 s
  // it has landed.
  EXPECT_EQ("floater 1 image 0", Field("gmskbar fly-in start ")) << s_log;
  EXPECT_EQ("floater 1 image 0", Field("gmskbar fly-in 0.2 ")) << s_log;
  EXPECT_EQ("floater 0 image 1", Field("gmskbar fly-in 0.5 ")) << s_log;
  EXPECT_EQ("floater 0 image 1", Field("gmskbar fly-in end ")) << s_log;
  ExpectPicture("gmskbar-fly-0", 3.0, 0.02, s_log);
  ExpectPicture("gmskbar-fly-200", 3.0, 0.02, s_log);
  ExpectPicture("gmskbar-fly-500", 3.0, 0.02, s_log);
  // On the game map a skill of the deck builder's list carried onto the bar
  // is refused: the hot keys stay, nothing is sent.
  EXPECT_EQ("1 entry 11", Field("gmskbar list window ")) << s_log;
  EXPECT_NE("", Field("gmskbar list drop before ")) << s_log;
  EXPECT_EQ(Field("gmskbar list drop before "), Field("gmskbar list drop after ")) << s_log;
  for (uint32_t bar : {90u, 91u, 92u, 93u})
    EXPECT_EQ(0, std::count(seen.begin(), seen.end(), bar)) << bar << "\n" << s_log;
}

// In an outpost a click on a slot with the announce key held announces the
// skill bar to the party (33).
TEST_F(UiHostGmSkBar, AClickWithTheAnnounceKeyAnnounces) {
  ASSERT_EQ(0, Run("gmskbar-announce", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmskbar case done")) << s_log;
  EXPECT_EQ("1", Field("gmskbar announce key ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 33u)) << s_log;
}

// In an outpost, with the system's mouse in the deck builder's bar: slot 1
// dragged onto slot 3 swaps them (92), slot 1 dragged off the bar onto the
// game view clears it (90), a skill of the deck builder's list carried onto
// slot 1 is placed there (90).
TEST_F(UiHostGmSkBar, SlotsDraggedOntoASlotAndOffTheBar) {
  ASSERT_EQ(0, Run("gmskbar-drag", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmskbar case done")) << s_log;
  EXPECT_EQ("8 9", Field("gmskbar hotkeys before ")) << s_log;
  EXPECT_EQ("9 8", Field("gmskbar hotkeys swapped ")) << s_log;
  EXPECT_EQ("0 8", Field("gmskbar hotkeys off ")) << s_log;
  // A skill of the list carried onto the emptied slot 1 is placed there.
  EXPECT_EQ("1 entry 11", Field("gmskbar list window ")) << s_log;
  EXPECT_EQ("11 8", Field("gmskbar hotkeys placed ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 92u)) << s_log;
  EXPECT_EQ(2, std::count(seen.begin(), seen.end(), 90u)) << s_log;
}

}  // namespace
