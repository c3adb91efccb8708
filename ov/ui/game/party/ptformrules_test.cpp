// The party window's and formation controls' rules against the tables of
// testdata/gen_formation.py.
#include <gtest/gtest.h>

#include "ov/ui/game/party/ptformrules.h"

namespace {
struct RemoveCase { bool locked, leader; PartySelection sel; bool shown, enabled; uint32_t tip; };
struct LeaveCase { uint32_t players, henchmen, heroes; bool locked, shown; };
struct ModeCase { uint32_t mode, current; bool leader, locked; uint32_t image; };
struct JoinCase { bool leader; PartySelection sel; bool shown, enabled; };
// Holds the mission's kind and flags, not the two booleans PtFormationChildrenOf takes; the test
// derives those.
struct ChildrenCase { uint32_t kind, flags; bool search, mode; uint32_t mask; };
struct InviteCase { bool leader, locked; uint32_t kind, size, players, maxSize, maxPlayers; bool allowed; };
struct ThrottleCase { uint32_t last, now; bool goes; };
struct EnterCase { uint32_t kind, flags; bool hall; uint32_t caption; };
struct ConfirmCase { uint32_t flags, size, minSize; bool asks; };
// Both outputs of PtEnterActionOf are expected: the returned action and the state bit written
// through the pointer.
struct ActionCase { bool hall; uint32_t flags; bool entering, waiting; uint32_t action, bit; };
// One row follows a window from observer and map kind through situation, child and dialog flags to
// the title.
struct FrameCase { bool observer; uint32_t mapKind; bool canForm; uint32_t situation; int32_t child; uint32_t flags, title; };
// Nine places are the limit for a row's button count; the array in the test that receives the
// layout has the same size and must grow with it.
struct SwitchCase { uint32_t buttons, width, height; PtSwitchPlace places[9]; };
#include "party_formation_cases.inc"
}  // namespace

TEST(PartyButtons, RemoveLeaveAndCaptions) {
  for (const RemoveCase& c : kRemoveCases) {
    // The own player is 21 in every row, so a row's selection counts as own or foreign against
    // that number.
    const PtRemoveButton b = PtRemoveButtonOf(c.locked, c.leader, c.sel, 21);
    EXPECT_EQ(b.shown, c.shown) << c.sel.memberType << "/" << c.sel.id;
    EXPECT_EQ(b.enabled, c.enabled) << c.locked << c.leader << " " << c.sel.memberType << "/" << c.sel.id;
    EXPECT_EQ(b.tip, c.tip) << c.locked << c.leader << " " << c.sel.memberType << "/" << c.sel.id;
  }
  for (const LeaveCase& c : kLeaveCases)
    EXPECT_EQ(PtLeaveShownOf(c.players, c.henchmen, c.heroes, c.locked), c.shown) << c.players << "+" << c.henchmen;
  // The numbers are written out again instead of taken from the rules, so a changed table entry
  // fails here. The fifth value is the fallback for a type outside the table.
  const uint32_t captions[] = {1209, 1212, 79358, 57810, 100298};
  const uint32_t tips[]     = {1209, 39942, 79355, 52266, 100298};
  // Runs one past the last type, 3, so that type 4 reaches the range check.
  for (uint32_t type = 0; type < 5; ++type) {
    EXPECT_EQ(PtButtonCaptionOf(type), captions[type]);
    EXPECT_EQ(PtButtonTipOf(type), tips[type]);
  }
}

TEST(PartyButtons, ModePicturesAndJoinButtons) {
  for (const ModeCase& c : kModeCases)
    EXPECT_EQ(PtModeImageOf(c.mode, c.current, c.leader, c.locked), c.image) << c.mode << c.current << c.leader << c.locked;
  // Literal ids, so a changed PT_TEXT_MODE_ constant is noticed too.
  EXPECT_EQ(PtModeTextOf(1), 61769u);
  EXPECT_EQ(PtModeTextOf(0), 64897u);
  // The cleared selection {0, 0, 0} after the last invitation went disables both.
  for (const JoinCase& c : kJoinCases) {
    const PtJoinButtons j = PtJoinButtonsOf(c.leader, c.sel);
    EXPECT_EQ(j.shown, c.shown);
    EXPECT_EQ(j.enabled, c.enabled) << c.leader << " " << c.sel.memberType << "/" << c.sel.selected << "/" << c.sel.id;
  }
}

TEST(PartyFormation, ChildrenInvitesAndThrottle) {
  for (const ChildrenCase& c : kChildrenCases)
    EXPECT_EQ(PtFormationChildrenOf(PtIsFormationMissionOf(c.kind, c.flags), PtCanFormPartyOf(c.flags), c.search,
                                    c.mode),
              c.mask)
        << c.kind << " 0x" << std::hex << c.flags;
  for (const InviteCase& c : kInviteCases)
    EXPECT_EQ(PtInviteAllowedOf(c.leader, c.locked, c.kind, c.size, c.players, c.maxSize, c.maxPlayers), c.allowed)
        << c.leader << c.locked << " kind " << c.kind << " " << c.size << "/" << c.players;
  for (const ThrottleCase& c : kThrottleCases)
    EXPECT_EQ(PtInviteMayGoOf(c.last, c.now), c.goes) << c.last << " " << c.now;
  // A typed name wins with a target and without one. The casts give both sides of the comparison
  // the same type.
  EXPECT_EQ(PtInviteSendOf(true, PT_INVITE_TARGET_PLAYER), (uint32_t)PT_INVITE_SEND_NAME);
  EXPECT_EQ(PtInviteSendOf(true, PT_INVITE_TARGET_NONE), (uint32_t)PT_INVITE_SEND_NAME);
  EXPECT_EQ(PtInviteSendOf(false, PT_INVITE_TARGET_AGENT), (uint32_t)PT_INVITE_SEND_AGENT);
  EXPECT_EQ(PtInviteSendOf(false, PT_INVITE_TARGET_PLAYER), (uint32_t)PT_INVITE_SEND_PLAYER);
  EXPECT_EQ(PtInviteSendOf(false, PT_INVITE_TARGET_NONE), (uint32_t)PT_INVITE_SEND_NONE);
  // The join panel counts as shown here, yet the answer is 3: without formation that argument has
  // no influence.
  EXPECT_EQ(PtFormationPlacementOf(false, true), 3u);
  EXPECT_EQ(PtFormationPlacementOf(true, true), 4u);
  EXPECT_EQ(PtFormationPlacementOf(true, false), 2u);
}

TEST(PartyFormation, EnterButton) {
  for (const EnterCase& c : kEnterCases)
    EXPECT_EQ(PtEnterCaptionOf(c.kind, c.flags, c.hall), c.caption) << c.kind << " 0x" << std::hex << c.flags << c.hall;
  for (const ConfirmCase& c : kConfirmCases)
    EXPECT_EQ(PtEnterNeedsConfirmOf(c.flags, c.size, c.minSize), c.asks) << std::hex << c.flags << " " << c.size;
  for (const ActionCase& c : kActionCases) {
    // Reset for each row to 0, which is neither state bit, so a path that left it unwritten could
    // not pass on the value of the row before.
    uint32_t bit = 0;
    EXPECT_EQ(PtEnterActionOf(c.hall, c.flags, c.entering, c.waiting, &bit), c.action)
        << c.hall << c.entering << c.waiting << std::hex << c.flags;
    EXPECT_EQ(bit, c.bit);
  }
  EXPECT_TRUE(PtEnterShownOf(true, false));
  EXPECT_FALSE(PtEnterShownOf(true, true));
  EXPECT_FALSE(PtEnterShownOf(false, false));
  EXPECT_TRUE(PtEnterEnabledOf(0));
  EXPECT_FALSE(PtEnterEnabledOf(PT_FORM_WAITING));
  EXPECT_FALSE(PtEnterEnabledOf(PT_FORM_REQUEST));
  // A mission of the server's list is checked, not asserted.
  EXPECT_TRUE(PtEnterMissionAccepted(876));
  EXPECT_FALSE(PtEnterMissionAccepted(877));
  // The largest unsigned value guards against a signed comparison, where it would be -1 and pass
  // as below 877.
  EXPECT_FALSE(PtEnterMissionAccepted(0xFFFFFFFF));
}

TEST(PartyWindow, SituationFlagsTitlesAndSizes) {
  for (const FrameCase& c : kFrameCases) {
    // The computed situation, not the expected one, feeds the checks below, so a wrong one can
    // make several of them fail.
    const uint32_t s = PtFrameSituationOf(c.observer, c.mapKind);
    EXPECT_EQ(s, c.situation);
    EXPECT_EQ(PtFrameChildOf(s), c.child);
    EXPECT_EQ(PtFrameDialogFlagsOf(s, c.canForm), c.flags);
    // The panel arguments are derived from the situation, as only one panel fits it. No observed
    // party is passed here; that case follows the loop.
    EXPECT_EQ(PtFrameTitleOf(s == PT_FRAME_OBSERVE, false, s == PT_FRAME_OUTPOST, c.canForm), c.title);
  }
  EXPECT_EQ(PtFrameTitleOf(true, true, false, true), 0u);  // the party's own name
  // Without a panel the two heights are ignored.
  EXPECT_EQ(PtFrameMinHeightOf(false, 400, 300), 50.0f);
  // 400 - 300 + 100 = 200. Whole numbers this small are exact in a float, so comparing for
  // equality works.
  EXPECT_EQ(PtFrameMinHeightOf(true, 400, 300), 200.0f);
  // 100 - 300 + 100 = -100, which is raised to 0.
  EXPECT_EQ(PtFrameMinHeightOf(true, 100, 300), 0.0f);
  // No tint until the server names the party.
  EXPECT_EQ(PtFrameTintOf(0, 0xFF112233), 0u);
  EXPECT_EQ(PtFrameTintOf(5, 0), 0u);
  // The alpha FF of the given colour is replaced by BE, or 190, and the colour part 112233 stays.
  EXPECT_EQ(PtFrameTintOf(5, 0xFF112233), 0xBE112233u);
}

TEST(PartyObserve, SwitchRows) {
  for (const SwitchCase& c : kSwitchCases) {
    // A fresh zeroed array per row keeps positions of an earlier, longer row from hiding a place
    // that was not written.
    PtSwitchPlace places[9] = {};
    // This call fills places, so it has to come before the loop that compares them.
    EXPECT_EQ(PtSwitchLayoutOf(c.buttons, (float)c.width, places), (float)c.height) << c.buttons << " in " << c.width;
    // Compares only the places in use; entries past the button count are not looked at.
    for (uint32_t i = 0; i < c.buttons; ++i) {
      EXPECT_EQ(places[i].x, c.places[i].x) << c.buttons << " in " << c.width << ": " << i;
      EXPECT_EQ(places[i].y, c.places[i].y) << c.buttons << " in " << c.width << ": " << i;
    }
  }
}
