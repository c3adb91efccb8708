// The party windows' shared rules against the tables of
// testdata/gen_party_util.py, and the roster's lists, counts and selection
// in the cases the party server's order makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptutil.h"

namespace {
// Runs the party rules over tables of cases and drives a roster through sequences of adds,
// removals and selections. The structs are the row types of the tables, which is why the .inc file
// is included after them; each test walks its tables and compares a call's result with the row's
// expected fields. The roster tests use no table: they pass one PtRosterEvents through several
// calls and reset it where a check needs the effect of the next calls alone.
struct SearchCase { uint32_t value, typeAt; int32_t index; uint32_t name; };
// With ok false, key is not compared; the test expects the output to be left alone instead.
struct HeroKeyCase { uint32_t player, hero; bool ok; uint32_t key; };
// Both sizes are for the same party: the second is what the sum must be when 0 is passed for the
// henchmen.
struct SizeCase { uint32_t players, heroes, henchmen, extra, size, sizeNoHenchmen; };
struct MissionCase { uint32_t kind, flags, mapKind; bool canForm, formation, guildHall; };
struct InviteCase { uint32_t player; bool own, listed, recruitable, henchman, can; };
struct BarCase { uint32_t styles, bar; };
struct PetCase { uint32_t pets[5]; uint32_t count, agent, heroes, number; };
// slot is the expected return value, -1 for a refused step, and after is the whole slot array once
// the step is done.
struct SlotStep { bool add; uint32_t agent; int32_t slot; uint32_t after[PT_HERO_SLOTS]; };
// The sequences differ in length, so each is a pointer with its own count.
struct SlotSeq { const SlotStep* steps; size_t count; };
// Only the first listed entries of order are compared.
struct AddHeroOrderCase { uint32_t count; PtPoolHero pool[10]; uint32_t listed; uint32_t order[10]; };
struct AddHeroVisibleCase { uint32_t size, limit, active, maxActive; bool visible; };
struct AddHeroPresentCase { bool local; uint32_t mapKind, flags, pool; bool present; };
struct AssistSideCase { float centre, width; bool right; };
struct AssistImageCase { bool highlighted, right; uint32_t image; };
struct AssistCaptionCase { bool highlighted; uint32_t chars; bool shown; };
// The first three fields are the call's arguments; the others are the state expected after it.
struct AssistCallStep { uint32_t caller, target, ended, wantTarget; bool shown, highlighted; };
// All three steps are run, so a row giving fewer would have the rest filled with zeros and played
// as calls.
struct AssistCallCase { uint32_t target, latest; bool shown, highlighted; AssistCallStep steps[3]; };
struct ReadyCase { uint32_t value; bool ready, sends; uint32_t send; };
struct EntryFormCase { uint32_t size; bool shown; const wchar_t* form; uint32_t text; };
struct TipCase {
  uint32_t  playerCount, players[4], heroCount, owners[6], henchmen, lineCount;
  PtTipLine lines[16];
};
// memberType and party belong to the selection; the entry's own party is fixed at 6 in the test.
struct EntrySelCase { uint32_t styles, memberType, party; bool named; };
// msgs has room for PT_ROSTER_MSGS_MAX entries, and order counts, as the test compares index by
// index.
struct ShapeCase {
  uint32_t styles, mapKind;
  bool     list[PT_LISTS], headers, nameLine;
  float    opacity;
  uint32_t msgCount, msgs[12];
};
struct TeamAgentCase { uint32_t styles, flags; bool pet; uint32_t list; };
#include "party_util_cases.inc"

TEST(PartyUtil, SearchTypesKeysSizesAndMissions) {
  for (const SearchCase& c : kSearchCases) {
    EXPECT_EQ(PtSearchTypeAtIndex(c.value), c.typeAt) << c.value;
    EXPECT_EQ(PtSearchTypeGetIndex(c.value), c.index) << c.value;
    EXPECT_EQ(PtSearchTypeGetName(c.value), c.name) << c.value;
  }
  for (const HeroKeyCase& c : kHeroKeyCases) {
    // A marker value, to show that a refused key leaves the output unwritten.
    uint32_t key = 0xDEAD;
    EXPECT_EQ(PtMakeHeroKey(c.player, c.hero, &key), c.ok) << c.player << "/" << c.hero;
    EXPECT_EQ(key, c.ok ? c.key : 0xDEADu);
    if (c.ok) {
      uint32_t p = 0, h = 0;
      PtSplitHeroKey(key, &p, &h);
      EXPECT_EQ(p, c.player);
      EXPECT_EQ(h, c.hero);
      // These two calls have no check of their own; they only have to accept a null pointer for
      // the half not wanted.
      PtSplitHeroKey(key, nullptr, &h);  // either half alone
      PtSplitHeroKey(key, &p, nullptr);
    }
  }
  for (const SizeCase& c : kSizeCases) {
    EXPECT_EQ(PtPartySizeOf(c.players, c.heroes, c.henchmen, c.extra), c.size);
    EXPECT_EQ(PtPartySizeOf(c.players, c.heroes, 0, c.extra), c.sizeNoHenchmen);
  }
  for (const MissionCase& c : kMissionCases) {
    const std::string what = std::to_string(c.kind) + " flags " + std::to_string(c.flags) + " map " +
                             std::to_string(c.mapKind);
    EXPECT_EQ(PtCanFormPartyOf(c.flags), c.canForm) << what;
    EXPECT_EQ(PtIsFormationMissionOf(c.kind, c.flags), c.formation) << what;
    EXPECT_EQ(PtInGuildHallOutpostOf(c.kind, c.mapKind), c.guildHall) << what;
  }
  for (const InviteCase& c : kInviteCases)
    EXPECT_EQ(PtAgentCanInviteOf(c.player, c.own, c.listed, c.recruitable, c.henchman), c.can)
        << c.player << c.own << c.listed << c.recruitable << c.henchman;
  uint32_t        n    = 0;
  const uint32_t* msgs = PtPartyUiMsgs(&n);
  // Fatal on failure, because the loop below reads msgs up to n.
  ASSERT_EQ(n, 8u);
  // Walks 48 message ids, so the predicate must agree with the list both ways: true for each
  // listed id in the range and false for the others.
  for (uint32_t m = 0x10000110; m < 0x10000140; ++m) {
    bool listed = false;
    for (uint32_t i = 0; i < n; ++i)
      listed |= msgs[i] == m;
    EXPECT_EQ(PtIsPartyUiMsg(m), listed) << std::hex << m;
  }
  // Fixed samples, since the loop above compares the predicate only with the list and would miss
  // an error common to both.
  for (uint32_t m : {0x10000119u, 0x1000011Du, 0x10000121u, 0x10000126u, 0x10000130u})
    EXPECT_TRUE(PtIsPartyUiMsg(m));
  // Rosters follow 0x1000011E and 0x10000139 in some shapes, yet they are not in this set: the two
  // message lists are separate and must not be merged.
  for (uint32_t m : {0x1000011Eu, 0x10000122u, 0x10000139u})
    EXPECT_FALSE(PtIsPartyUiMsg(m));
}

TEST(PartyUtil, TeamAgentBarStylesAndPetNumbers) {
  for (const BarCase& c : kBarCases)
    EXPECT_EQ(PtTeamAgentBarStyleOf(c.styles), c.bar) << std::hex << c.styles;
  for (const PetCase& c : kPetCases)
    EXPECT_EQ(PtPetNumberOf(c.pets, c.count, c.agent, c.heroes), c.number) << c.agent;
  const uint32_t two[] = {31, 32};
  EXPECT_EQ(PtPetNumberOf(two, 2, 31, 2), 3u);  // two heroes: the first pet reads 3
}

TEST(PartyEntries, HeroSlotsRenumber) {
  for (size_t s = 0; s < sizeof(kSlotSeqs) / sizeof(kSlotSeqs[0]); ++s) {
    // The slots live through the whole sequence, so each step starts from what the one before
    // left.
    PtHeroSlots slots = {};
    for (size_t i = 0; i < kSlotSeqs[s].count; ++i) {
      const SlotStep& st = kSlotSeqs[s].steps[i];
      const int32_t   got = st.add ? PtHeroSlotsAdd(&slots, st.agent) : PtHeroSlotsRemove(&slots, st.agent);
      EXPECT_EQ(got, st.slot) << "sequence " << s << " step " << i;
      // All seven slots are compared, which also catches a stale agent left behind the last one
      // when the others move down.
      for (uint32_t k = 0; k < PT_HERO_SLOTS; ++k)
        EXPECT_EQ(slots.agent[k], st.after[k]) << "sequence " << s << " step " << i << " slot " << k;
    }
  }
  // Removing the second of three: the third takes index 1 (caption 2).
  PtHeroSlots slots = {};
  for (uint32_t a : {10u, 11u, 12u})
    PtHeroSlotsAdd(&slots, a);
  // The result is the slot that was freed, not the new place of a hero that moved.
  EXPECT_EQ(PtHeroSlotsRemove(&slots, 11), 1);
  EXPECT_EQ(PtHeroSlotsFind(slots, 12), 1);
}

TEST(PartyEntries, AddHeroListAssistAndReady) {
  for (const AddHeroOrderCase& c : kAddHeroOrderCases) {
    uint32_t       got[10] = {};
    const uint32_t n       = PtAddHeroOrder(c.pool, c.count, got, 10);
    // Fatal on a wrong count, as n is the bound for reading both arrays.
    ASSERT_EQ(n, c.listed);
    for (uint32_t i = 0; i < n; ++i)
      EXPECT_EQ(got[i], c.order[i]) << i;
  }
  for (const AddHeroVisibleCase& c : kAddHeroVisibleCases)
    EXPECT_EQ(PtAddHeroVisibleOf(c.size, c.limit, c.active, c.maxActive), c.visible)
        << c.size << " " << c.limit << " " << c.active << " " << c.maxActive;
  for (const AddHeroPresentCase& c : kAddHeroPresentCases)
    EXPECT_EQ(PtAddHeroPresentOf(c.local, c.mapKind, c.flags, c.pool), c.present);
  for (const AssistSideCase& c : kAssistSideCases)
    EXPECT_EQ(PtAssistIsRightOf(c.centre, c.width), c.right) << c.centre;
  for (const AssistImageCase& c : kAssistImageCases)
    EXPECT_EQ(PtAssistImageOf(c.highlighted, c.right), c.image);
  for (const AssistCaptionCase& c : kAssistCaptionCases)
    EXPECT_EQ(PtAssistShowsCaption(c.highlighted, c.chars), c.shown);
  // The caption's box depends on the side: 32 wide from x 12 on the right, 18 wide from x 0 on the
  // left.
  EXPECT_EQ(PtAssistCaptionOf(true).x, 12.0f);
  EXPECT_EQ(PtAssistCaptionOf(true).width, 32.0f);
  EXPECT_EQ(PtAssistCaptionOf(false).x, 0.0f);
  EXPECT_EQ(PtAssistCaptionOf(false).width, 18.0f);
  for (const AssistCallCase& c : kAssistCallCases) {
    // Left uninitialised on purpose of the check: PtAssistStart has to set every field read
    // afterwards.
    PtAssist a;
    PtAssistStart(&a, 7, c.target, c.latest);
    EXPECT_EQ(a.shown, c.shown);
    EXPECT_EQ(a.highlighted, c.highlighted);
    // The same state goes through the three calls, so the order of a row's steps matters. The
    // entry's player is 7 throughout.
    for (const AssistCallStep& st : c.steps) {
      PtAssistOnCall(&a, 7, st.caller, st.target, st.ended);
      EXPECT_EQ(a.target, st.wantTarget) << st.caller << " " << st.target << " " << st.ended;
      EXPECT_EQ(a.shown, st.shown);
      EXPECT_EQ(a.highlighted, st.highlighted);
    }
  }
  for (const ReadyCase& c : kReadyCases) {
    // Compared in the rows that send nothing as well, so a value written there must match the row
    // too.
    uint32_t send = 0;
    EXPECT_EQ(PtReadyRequestOf(c.value, c.ready, &send), c.sends) << c.value << c.ready;
    EXPECT_EQ(send, c.send);
  }
}

TEST(PartyEntries, PartyEntryFormsTipsAndSelection) {
  for (const EntryFormCase& c : kEntryFormCases) {
    const PtPartyEntryCount got = PtPartyEntryCountOf(c.size);
    EXPECT_EQ(got.shown, c.shown) << c.size;
    // Compares the characters of the two wide strings, not their pointers.
    EXPECT_STREQ(got.form, c.form);
    EXPECT_EQ(got.text, c.text);
  }
  for (const TipCase& c : kTipCases) {
    PtTipLine      lines[16] = {};
    const uint32_t n         = PtPartyEntryTipLines(c.players, c.playerCount, c.owners, c.heroCount, c.henchmen,
                                                    lines, 16);
    // Fatal on a wrong count, because the loop reads the row's lines up to n.
    ASSERT_EQ(n, c.lineCount);
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i].text) << i;
      EXPECT_EQ(lines[i].kind, c.lines[i].kind) << i;
      EXPECT_EQ(lines[i].index, c.lines[i].index) << i;
    }
    // With room for 0 lines the full number must still come back, so the return value tells how
    // many lines there are, not how many were written.
    EXPECT_EQ(PtPartyEntryTipLines(c.players, c.playerCount, c.owners, c.heroCount, c.henchmen, lines, 0), n);
  }
  for (const EntrySelCase& c : kEntrySelCases)
    EXPECT_EQ(PtPartyEntryNamedBy(c.styles, 6, PartySelection{c.memberType, 1, c.party}), c.named);
  // 0x8000 is PT_PARTY_ENTRY_INCOMING, the style that turns an entry's request from an outgoing
  // invitation into an incoming one.
  const PartySelection in = PtPartyEntryRequestOf(0x8000, 44), out = PtPartyEntryRequestOf(0, 45);
  EXPECT_EQ(in.memberType, (uint32_t)MEMBER_TYPE_INVITE_IN);
  EXPECT_EQ(out.memberType, (uint32_t)MEMBER_TYPE_INVITE_OUT);
  EXPECT_EQ(in.selected, 1u);
  EXPECT_EQ(out.id, 45u);
  // Click word 1 has the double-click bit set and gives 3; word 2 has it clear and gives 6.
  EXPECT_EQ(PtPartyEntryClickFlags(1), 3u);
  EXPECT_EQ(PtPartyEntryClickFlags(2), 6u);
  uint32_t a = 0, b = 0;
  // The root's middle is 500, so a centre at 700 lies right of it.
  PtPartyEntryTipSide(700, 1000, &a, &b);
  EXPECT_EQ(a, 10u);
  EXPECT_EQ(b, 12u);
  // A centre exactly on the middle does not count as right of it, which gives the pair the other
  // way round.
  PtPartyEntryTipSide(500, 1000, &a, &b);
  EXPECT_EQ(a, 12u);
  EXPECT_EQ(b, 10u);
}

TEST(PartyRoster, ShapeByStyleAndMap) {
  for (const ShapeCase& c : kShapeCases) {
    const PtRosterShape s = PtRosterShapeOf(c.styles, c.mapKind);
    const std::string   what = std::to_string(c.styles) + " map " + std::to_string(c.mapKind);
    // Checks the absent lists as well as the present ones.
    for (uint32_t l = 0; l < PT_LISTS; ++l)
      EXPECT_EQ(s.list[l], c.list[l]) << what << " list " << l;
    EXPECT_EQ(s.headers, c.headers) << what;
    EXPECT_EQ(s.nameLine, c.nameLine) << what;
    EXPECT_FLOAT_EQ(s.nameOpacity, c.opacity) << what;
    // Fatal on a wrong count, since the loop below runs to the shape's count and reads the row's
    // array.
    ASSERT_EQ(s.msgCount, c.msgCount) << what;
    for (uint32_t i = 0; i < s.msgCount; ++i)
      EXPECT_EQ(s.msgs[i], c.msgs[i]) << what;
  }
  for (const TeamAgentCase& c : kTeamAgentCases)
    EXPECT_EQ(PtTeamAgentListOf(c.styles, c.flags, c.pet), c.list) << c.styles << " " << c.flags << " " << c.pet;
}

// ---- the roster's lists, counts and selection ----
struct Roster {
  PtRoster r;
  // Map kind 0 is the outpost, so by default a roster has one invitation list, incoming or
  // outgoing by its style. The party number 0 serves only the log lines.
  explicit Roster(uint32_t styles, uint32_t mapKind = 0) { PtRosterInit(&r, 0, PtRosterShapeOf(styles, mapKind)); }
};

TEST(PartyRoster, CountsNotifyOnceAndIgnoreWhatWasNeverListed) {
  Roster         x(0);
  // countChange starts at -1 because 0 already means that the last counted item went.
  PtRosterEvents ev = {{}, 0, false, -1};
  EXPECT_TRUE(PtRosterAdd(&x.r, PT_LIST_PLAYERS, 5, &ev));
  EXPECT_EQ(ev.countChange, 1);
  // Reset, so that the -1 expected after the henchman shows that the second add wrote nothing.
  ev = {{}, 0, false, -1};
  EXPECT_TRUE(PtRosterAdd(&x.r, PT_LIST_HENCHMEN, 70, &ev));
  EXPECT_EQ(ev.countChange, -1);
  EXPECT_FALSE(PtRosterAdd(&x.r, PT_LIST_HENCHMEN, 70, &ev));  // twice: ignored
  EXPECT_TRUE(PtRosterAdd(&x.r, PT_LIST_PETS, 80, &ev));       // not counted
  EXPECT_FALSE(PtRosterAdd(&x.r, PT_LIST_PETS, 80, &ev));
  EXPECT_FALSE(PtRosterAdd(&x.r, PT_LIST_INVITES_IN, 3, &ev));  // a list this roster lacks
  // One player and one henchman; the pet and the refused adds leave the total alone.
  EXPECT_EQ(x.r.total, 2u);
  EXPECT_EQ(x.r.count[MEMBER_TYPE_HENCHMAN], 1u);
  EXPECT_FALSE(PtRosterRemove(&x.r, PT_LIST_HENCHMEN, 71, &ev));  // never listed: counts kept
  EXPECT_EQ(x.r.total, 2u);
  EXPECT_TRUE(PtRosterRemove(&x.r, PT_LIST_HENCHMEN, 70, &ev));
  EXPECT_EQ(ev.countChange, -1);
  EXPECT_TRUE(PtRosterRemove(&x.r, PT_LIST_PLAYERS, 5, &ev));
  EXPECT_EQ(ev.countChange, 0);
  EXPECT_EQ(x.r.total, 0u);
  EXPECT_TRUE(x.r.dirty);
  // Emptying a list that is already empty lowers the counts by 0, so the unsigned total stays at 0
  // instead of wrapping.
  EXPECT_EQ(PtRosterRemoveAll(&x.r, PT_LIST_HENCHMEN, &ev), 0u);
  EXPECT_EQ(x.r.total, 0u);
  // The pet outlives the total's fall to 0, as pets are listed but not counted.
  EXPECT_EQ(PtRosterFindTeamAgent(x.r, 80), (uint32_t)PT_LIST_PETS);
}

TEST(PartyRoster, IncomingInvitationsSelectFirstThenNeighbour) {
  // In the default outpost this style leaves the incoming invitations as the only list, hence the
  // refused player below.
  Roster         x(ROSTER_STYLE_INCOMING_INVITES_ONLY);
  PtRosterEvents ev = {{}, 0, false, -1};
  EXPECT_FALSE(PtRosterAdd(&x.r, PT_LIST_PLAYERS, 1, &ev));
  EXPECT_TRUE(PtRosterAdd(&x.r, PT_LIST_INVITES_IN, 10, &ev));
  EXPECT_EQ(ev.countChange, 1);
  ASSERT_TRUE(ev.selectionChanged);
  ASSERT_EQ(ev.deliverCount, 1u);
  EXPECT_EQ(ev.deliver[0].code, 10u);
  EXPECT_EQ(ev.deliver[0].record.selected, 1u);
  // These arrive as the second and third invitation, so neither takes the selection from 10.
  for (uint32_t p : {11u, 12u})
    PtRosterAdd(&x.r, PT_LIST_INVITES_IN, p, &ev);
  EXPECT_EQ(x.r.selection.id, 10u);
  // Selecting 11, then withdrawing it: the next (12) is selected.
  ev = {{}, 0, false, -1};
  PtRosterSelect(&x.r, PartySelection{MEMBER_TYPE_INVITE_IN, 1, 11}, &ev);
  // One record switches 10 off and the other switches 11 on, in that order.
  ASSERT_EQ(ev.deliverCount, 2u);
  EXPECT_EQ(ev.deliver[0].code, 10u);
  EXPECT_EQ(ev.deliver[0].record.selected, 0u);
  ev = {{}, 0, false, -1};
  PtRosterRemove(&x.r, PT_LIST_INVITES_IN, 11, &ev);
  EXPECT_EQ(x.r.selection.id, 12u);
  EXPECT_TRUE(ev.selectionChanged);
  // The last one withdrawn: the previous (10).
  PtRosterRemove(&x.r, PT_LIST_INVITES_IN, 12, &ev);
  // ev was not reset between the two removals: each delivers an off and an on record, which fills
  // its four places exactly.
  EXPECT_EQ(x.r.selection.id, 10u);
  ev = {{}, 0, false, -1};
  PtRosterRemove(&x.r, PT_LIST_INVITES_IN, 10, &ev);
  EXPECT_EQ(x.r.selection.selected, 0u);
  // The whole record is zeroed, not just its selected field.
  EXPECT_EQ(x.r.selection.memberType, 0u);
  EXPECT_EQ(ev.countChange, 0);
}

TEST(PartyRoster, SelectionDeliveryAndRequests) {
  // Map kind 1 is not the outpost, so this roster has no invitation lists.
  Roster         x(0, 1);
  PtRosterEvents ev = {{}, 0, false, -1};
  PtRosterAdd(&x.r, PT_LIST_PLAYERS, 5, &ev);
  PtRosterAdd(&x.r, PT_LIST_HENCHMEN, 70, &ev);
  uint32_t key = 0;
  ASSERT_TRUE(PtMakeHeroKey(5, 90, &key));
  ev = {{}, 0, false, -1};
  EXPECT_TRUE(PtRosterSelect(&x.r, PartySelection{MEMBER_TYPE_HERO, 1, key}, &ev));
  ASSERT_EQ(ev.deliverCount, 1u);
  EXPECT_EQ(ev.deliver[0].list, (uint32_t)PT_LIST_PLAYERS);  // to the owner's entry
  // The key's upper half is the owner, 5, and that is the code the record is addressed to.
  EXPECT_EQ(ev.deliver[0].code, 5u);
  ev = {{}, 0, false, -1};
  // A deselection naming something else is ignored.
  EXPECT_FALSE(PtRosterSelect(&x.r, PartySelection{MEMBER_TYPE_HENCHMAN, 0, 70}, &ev));
  EXPECT_FALSE(ev.selectionChanged);
  EXPECT_FALSE(PtRosterSelect(&x.r, PartySelection{7, 1, 1}, &ev));  // a type never selected
  // The owner leaves: the hero's record has no item any more and is not delivered.
  PtRosterRemove(&x.r, PT_LIST_PLAYERS, 5, &ev);
  // Removing the player did not clear the selection, because it is held under the hero's type. The
  // next select therefore tries to switch the hero off, finds no player 5, and delivers just the
  // henchman's record.
  ev = {{}, 0, false, -1};
  EXPECT_TRUE(PtRosterSelect(&x.r, PartySelection{MEMBER_TYPE_HENCHMAN, 1, 70}, &ev));
  ASSERT_EQ(ev.deliverCount, 1u);
  EXPECT_EQ(ev.deliver[0].code, 70u);
  EXPECT_EQ(ev.deliver[0].record.selected, 1u);
  // All henchmen go: the selection is zeroed and the owner told.
  ev = {{}, 0, false, -1};
  EXPECT_EQ(PtRosterRemoveAll(&x.r, PT_LIST_HENCHMEN, &ev), 1u);
  EXPECT_TRUE(ev.selectionChanged);
  // The henchman was the last counted item, player 5 having gone before, so the total drops from 1
  // to 0.
  EXPECT_EQ(ev.countChange, 0);
  EXPECT_EQ(x.r.selection.memberType, 0u);
  // A player's own deselection clears.
  PtRosterAdd(&x.r, PT_LIST_PLAYERS, 6, &ev);
  PtRosterSelect(&x.r, PartySelection{MEMBER_TYPE_PLAYER, 1, 6}, &ev);
  // Reset, so that the one record counted below is the deselection and not the selection before
  // it.
  ev = {{}, 0, false, -1};
  EXPECT_TRUE(PtRosterSelect(&x.r, PartySelection{MEMBER_TYPE_PLAYER, 0, 6}, &ev));
  ASSERT_EQ(ev.deliverCount, 1u);
  EXPECT_EQ(ev.deliver[0].record.selected, 0u);
  EXPECT_EQ(x.r.selection.selected, 0u);
}
}  // namespace
