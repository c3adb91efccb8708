// The PvP equipment window, its pages and lists on the frame system with the
// UI's controls, the clients, roster, colour picker and item image doubled:
// the first page, the shared dye, the check button, the dialogs before
// replacing equipment, Create's enabled state and the lists' entries.
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "ov/account/acctcli.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/pvpitem/pvpitem.h"
#include "ov/ui/game/pvpitem/pvpitemwnd.h"
#include "ov/ui/game/pvpitem/testing/pvpitem_doubles.h"

namespace {
using namespace pvpdouble;

constexpr uint32_t kPlayer = 10, kHero = 20, kPlayerBag = 100, kHeroBag = 200;
constexpr uint32_t kProfession = 1;

class PvpFrames : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Reset();
    g_controlled = kPlayer;
    g_profession[kPlayer] = g_profession[kHero] = kProfession;
    g_bag[kPlayer] = kPlayerBag;
    g_bag[kHero] = kHeroBag;
    g_pvpChapterMask = 0xF;
    g_unlockBits.assign(13, 0xFFFFFFFF);
  }
  FrameId Window() {
    const FrameId w = FrameCreate(parent, 0, 5, GmPvpItemCreateProc, 0, nullptr);
    FrameSetRectOrigin(w, FramePoint{0, 0}, FramePoint{760, 560});
    Run();
    return w;
  }
  static FrameId Pages(FrameId w) { return FrameGetChild(w, PVP_WND_CHILD_PAGES); }
  static int32_t Current(FrameId w) {
    int32_t page = -1;
    FrameSendMessage(Pages(w), CTL_PAGE_MSG_GET_CURRENT, nullptr, &page);
    return page;
  }
  static FrameId Page(FrameId w, uint32_t page) { return CtlPageGetPageFrame(Pages(w), (int32_t)page); }
  static bool Enabled(FrameId w, int32_t code) {
    const FrameId c = FrameGetChild(w, code);
    return c && FrameIsEnabled(c);
  }
  static bool Shown(FrameId w, int32_t code) {
    const FrameId c = FrameGetChild(w, code);
    return c && FrameIsShown(c);
  }
  static void SelectPage(FrameId w, uint32_t page) {
    FrameSendMessage(Pages(w), CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)page, nullptr);
    FrameNotify(Pages(w), CTL_PAGE_NOTIFY_SELECTED, page, nullptr);
  }
  // The player picks a row of a page's list: the list's entry click.
  static void Pick(FrameId w, uint32_t page, int32_t list, uint32_t row) {
    const FrameId l = FrameGetChild(Page(w, page), list);
    FrameId view = FrameGetChild(l, PVP_LIST_CHILD_VIEW), frames = 0, entry = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &frames);
    FrameSendMessage(frames, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)row, &entry);
    ASSERT_NE(entry, 0u) << "row " << row << " listed";
    FrameNotify(entry, PVP_ENTRY_NOTIFY_CLICK, row, nullptr);
  }
  static int32_t Selected(FrameId w, uint32_t page, int32_t list) {
    int32_t code = -2;
    FrameSendMessage(FrameGetChild(Page(w, page), list), PVP_LIST_MSG_GET_SELECTED, nullptr, &code);
    return code;
  }
  static PvpPageSelection Selection(FrameId w, uint32_t page) {
    PvpPageSelection s = {};
    FrameSendMessage(Page(w, page), PVP_PAGE_MSG_SELECTION, nullptr, &s);
    return s;
  }
  static void Known(uint32_t inventory) { g_specs[inventory] = ItemCliEquipSpec{}; }
  static void Record(uint32_t agent) { FrameBroadcastMessage(UI_MSG_ITEM_EQUIP_SPEC, &agent, nullptr); }
  static void Unlocks() {
    g_unlocksReady = true;
    FrameBroadcastMessage(UI_MSG_ACCOUNT_UNLOCKS_READY, nullptr, nullptr);
  }
  static void Click(FrameId w, int32_t code) { FrameNotify(FrameGetChild(w, code), CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
  // The rows a page lists for the player.
  static std::vector<uint32_t> Rows(uint32_t page) {
    std::vector<uint32_t> rows;
    PvpListFill({PVP_LIST_ITEMS, PVP_MASK_ITEMS, page, PvpPageSlot(page), kProfession, 46, true}, &rows);
    return rows;
  }
  void Ready(FrameId w) {
    Known(kPlayerBag);
    Unlocks();
    Record(kPlayer);
    Run();
    (void)w;
  }
};

TEST_F(PvpFrames, FirstPageByTheItemInSlotsZeroAndOne) {
  {
    const FrameId w = Window();
    EXPECT_EQ(Current(w), 3) << "nothing in slots 0 and 1";
    FrameDestroy(w);
  }
  g_items[7] = {2, 0};
  g_equipped[{kPlayerBag, 0}] = 7;
  {
    const FrameId w = Window();
    EXPECT_EQ(Current(w), 1) << "item type 2";
    FrameDestroy(w);
  }
  // Slot 0 empty: the off-hand item decides.
  g_equipped.clear();
  g_items[8] = {12, 0};
  g_equipped[{kPlayerBag, 1}] = 8;
  {
    const FrameId w = Window();
    EXPECT_EQ(Current(w), 2) << "item type 12 in slot 1";
    FrameDestroy(w);
  }
  // A type no weapon page lists.
  g_items[8] = {7, 0};
  const FrameId w = Window();
  EXPECT_EQ(Current(w), 3);
  EXPECT_EQ(g_calls.front(), "RequestEquipSpec 100");
}

TEST_F(PvpFrames, ARoleplayingCharactersWindowStaysEmpty) {
  g_pvpCharacter = false;
  const FrameId w = Window();
  EXPECT_EQ(FrameGetChild(w, PVP_WND_CHILD_PAGES), 0u);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(PvpFrames, CreateWaitsForTheUnlocksTheRecordAndAfterARequestTheNextRecord) {
  const FrameId w = Window();
  EXPECT_FALSE(Enabled(w, PVP_WND_CHILD_CREATE));
  Unlocks();
  EXPECT_FALSE(Enabled(w, PVP_WND_CHILD_CREATE)) << "no equipment record yet";
  Known(kPlayerBag);
  Record(kPlayer);
  EXPECT_TRUE(Enabled(w, PVP_WND_CHILD_CREATE));
  // The other order: record first, unlocks later.
  FrameDestroy(w);
  g_unlocksReady = false;
  const FrameId w2 = Window();
  EXPECT_FALSE(Enabled(w2, PVP_WND_CHILD_CREATE)) << "the record alone";
  Unlocks();
  EXPECT_TRUE(Enabled(w2, PVP_WND_CHILD_CREATE));
  // A request disables Create until the next record of this agent.
  SelectPage(w2, 1);
  const std::vector<uint32_t> rows = Rows(1);
  ASSERT_FALSE(rows.empty());
  Pick(w2, 1, PVP_PAGE_CHILD_ITEMS, rows[0]);
  Click(w2, PVP_WND_CHILD_CREATE);
  ASSERT_EQ(g_calls.back().rfind("Msg132 100 ", 0), 0u) << g_calls.back();
  EXPECT_FALSE(Enabled(w2, PVP_WND_CHILD_CREATE));
  Record(kHero);
  EXPECT_FALSE(Enabled(w2, PVP_WND_CHILD_CREATE)) << "another agent's record";
  Record(kPlayer);
  EXPECT_TRUE(Enabled(w2, PVP_WND_CHILD_CREATE));
}

TEST_F(PvpFrames, ADyeChosenOnOnePageIsSetOnAll) {
  const FrameId w = Window();
  Ready(w);
  SelectPage(w, 0);
  const FrameId picker = FrameGetChild(Page(w, 0), PVP_PAGE_CHILD_PICKER);
  g_swatch[picker] = 4;
  FrameNotify(picker, GM_COLOR_PICK_NOTIFY_PICK, 4, nullptr);
  for (uint32_t page = 0; page < PVP_PAGES; ++page) {
    EXPECT_EQ(g_swatch[FrameGetChild(Page(w, page), PVP_PAGE_CHILD_PICKER)], 4) << page;
    EXPECT_EQ(Selection(w, page).dye, 5u) << "swatch 4 is dye 5, page " << page;
  }
}

TEST_F(PvpFrames, TheCheckButtonIsAbsentForHeroes) {
  const FrameId w = Window();
  Ready(w);
  SelectPage(w, 1);
  const std::vector<uint32_t> rows = Rows(1);
  ASSERT_FALSE(rows.empty());
  Pick(w, 1, PVP_PAGE_CHILD_ITEMS, rows[0]);
  EXPECT_TRUE(Shown(w, PVP_WND_CHILD_CHECK));
  EXPECT_FALSE(Shown(w, PVP_WND_CHILD_NOTE));
  // The hero chosen in the roster.
  g_rosterAgent = kHero;
  Known(kHeroBag);
  FrameNotify(FrameGetChild(w, PVP_WND_CHILD_ROSTER), POSSE_NOTIFY_SELECTED, kHero, nullptr);
  EXPECT_EQ(g_calls.back(), "RequestEquipSpec 200");
  Record(kHero);
  SelectPage(w, 1);
  Pick(w, 1, PVP_PAGE_CHILD_ITEMS, rows[0]);
  EXPECT_FALSE(Shown(w, PVP_WND_CHILD_CHECK));
  EXPECT_TRUE(Shown(w, PVP_WND_CHILD_NOTE));
  // Always equipped: no dialog for an empty slot, slot 0, final 0.
  g_calls.clear();
  Click(w, PVP_WND_CHILD_CREATE);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].rfind("Msg132 200 " + std::to_string(rows[0]) + " ", 0), 0u) << g_calls[0];
  EXPECT_EQ(g_calls[0].substr(g_calls[0].size() - 4), " 0 0") << g_calls[0];
  // A hero's armour pages list no items, only the entry of the equipped piece.
  SelectPage(w, 4);
  int32_t code = -2;
  FrameSendMessage(FrameGetChild(Page(w, 4), PVP_PAGE_CHILD_ITEMS), PVP_LIST_MSG_GET_SELECTED, nullptr, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Selection(w, 4).dye, 0u) << "a hero's armour page has no dye";
}

// A hero the item client knows no inventory of: its equipment is never
// asked of the item client, nothing is requested, Create stays off.
TEST_F(PvpFrames, AHeroWithoutAnInventory) {
  g_bag.erase(kHero);
  const FrameId w = Window();
  Ready(w);
  g_rosterAgent = kHero;
  LogCapture log;
  FrameNotify(FrameGetChild(w, PVP_WND_CHILD_ROSTER), POSSE_NOTIFY_SELECTED, kHero, nullptr);
  EXPECT_TRUE(log.Has("agent 20 has no inventory"));
  EXPECT_EQ(Current(w), 3);
  EXPECT_FALSE(Enabled(w, PVP_WND_CHILD_CREATE));
  EXPECT_TRUE(Shown(w, PVP_WND_CHILD_NOTE));
  g_calls.clear();
  SelectPage(w, 1);
  Click(w, PVP_WND_CHILD_CREATE);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(PvpFrames, ReplacingAnOrdinaryItemAsksFirstACreatedOneThatKeepsItsBaseInforms) {
  g_items[7] = {2, 0};  // an ordinary item in the main hand
  g_equipped[{kPlayerBag, 0}] = 7;
  const FrameId w = Window();
  Ready(w);
  ASSERT_EQ(Current(w), 1);
  const std::vector<uint32_t> rows = Rows(1);
  ASSERT_FALSE(rows.empty());
  Pick(w, 1, PVP_PAGE_CHILD_ITEMS, rows[0]);
  g_calls.clear();
  Click(w, PVP_WND_CHILD_CREATE);
  EXPECT_TRUE(g_calls.empty());
  const FrameId confirm = FrameGetChild(w, PVP_WND_CHILD_CONFIRM);
  ASSERT_NE(confirm, 0u) << "asks first";
  FrameNotify(confirm, DLG_MSG_NOTIFY_YES, 0, nullptr);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].rfind("Msg132 100 " + std::to_string(rows[0]) + " ", 0), 0u) << g_calls[0];
  // The check box cleared: into the inventory, no question.
  Record(kPlayer);
  g_calls.clear();
  FrameSendMessage(FrameGetChild(w, PVP_WND_CHILD_CHECK), CTL_BTN_MSG_SET_CHECKED, (void*)0, nullptr);
  Click(w, PVP_WND_CHILD_CREATE);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].substr(g_calls[0].size() - 6), " 9 255") << g_calls[0];
  // A created item that keeps its base, with a base item chosen: the
  // information dialog.
  FrameSendMessage(FrameGetChild(w, PVP_WND_CHILD_CHECK), CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
  Record(kPlayer);
  g_items[7].flags = PVP_ITEM_FLAG_CREATED | PVP_ITEM_FLAG_KEEPS_BASE;
  g_calls.clear();
  Pick(w, 1, PVP_PAGE_CHILD_ITEMS, rows[0]);
  Click(w, PVP_WND_CHILD_CREATE);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_NE(FrameGetChild(w, PVP_WND_CHILD_INFO), 0u);
}

TEST_F(PvpFrames, AWeaponWithTwoUpgradesAndADye) {
  g_items[7] = {2, PVP_ITEM_FLAG_CREATED};
  g_equipped[{kPlayerBag, 0}] = 7;
  const FrameId w = Window();
  Ready(w);
  ASSERT_EQ(Current(w), 1);
  // A base item of page 1 with at least two kinds of upgrades.
  uint32_t chosen = 0;
  std::vector<uint32_t> upgrades;
  for (uint32_t row : Rows(1)) {
    Pick(w, 1, PVP_PAGE_CHILD_ITEMS, row);
    const PvpPageSelection s = Selection(w, 1);
    upgrades.clear();
    for (uint32_t u : s.upgrades)
      if (u)
        upgrades.push_back(u);
    if (upgrades.size() >= 2) {
      chosen = row;
      break;
    }
  }
  ASSERT_NE(chosen, 0u) << "a page-1 item takes two upgrades";
  const uint32_t type = ConstItemPvpGetItem(chosen)->itemType;
  for (uint32_t u : upgrades)
    EXPECT_TRUE(PvpUpgradeFits(ConstItemPvpGetUnlock(u)->itemType, type)) << u;
  const FrameId picker = FrameGetChild(Page(w, 1), PVP_PAGE_CHILD_PICKER);
  g_swatch[picker] = 2;
  FrameNotify(picker, GM_COLOR_PICK_NOTIFY_PICK, 2, nullptr);
  g_calls.clear();
  Click(w, PVP_WND_CHILD_CREATE);
  ASSERT_EQ(g_calls.size(), 1u);
  std::string list;
  for (uint32_t u : upgrades)
    list += (list.empty() ? "" : ",") + std::to_string(u);
  EXPECT_EQ(g_calls[0], "Msg132 100 " + std::to_string(chosen) + " " + std::to_string(upgrades.size()) + " [" + list +
                            "] 3 0 0");
}

// Upgrades the account has not unlocked are listed but never chosen: the
// request carries none of them.
TEST_F(PvpFrames, UpgradesNotUnlockedAreNeverChosen) {
  g_unlockBits.clear();
  const FrameId w = Window();
  Ready(w);
  SelectPage(w, 1);
  const std::vector<uint32_t> rows = Rows(1);
  ASSERT_FALSE(rows.empty());
  uint32_t listed = 0;
  for (uint32_t row : rows) {
    Pick(w, 1, PVP_PAGE_CHILD_ITEMS, row);
    for (int32_t list : {PVP_PAGE_CHILD_UPGRADE_A, PVP_PAGE_CHILD_UPGRADE_B, PVP_PAGE_CHILD_UPGRADE_C}) {
      uint32_t has = 0;
      FrameSendMessage(FrameGetChild(Page(w, 1), list), PVP_LIST_MSG_HAS_ENTRIES, nullptr, &has);
      listed += has;
      EXPECT_LE(Selected(w, 1, list), 0) << row;
    }
  }
  EXPECT_GT(listed, 0u);
  g_calls.clear();
  Click(w, PVP_WND_CHILD_CREATE);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_NE(g_calls[0].find(" 0 [] "), std::string::npos) << g_calls[0];
}

TEST_F(PvpFrames, ListsShowClosedChaptersDisabledWithTheTipAndFallBackToTheFirstShown) {
  g_pvpChapterMask = 1;  // no chapter open
  const FrameId w = Window();
  Ready(w);
  const FrameId items = FrameGetChild(Page(w, 1), PVP_PAGE_CHILD_ITEMS);
  FrameId view = FrameGetChild(items, PVP_LIST_CHILD_VIEW), frames = 0;
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &frames);
  uint32_t disabled = 0, listed = 0;
  for (uint32_t row : Rows(1)) {
    FrameId entry = 0;
    FrameSendMessage(frames, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)row, &entry);
    ASSERT_NE(entry, 0u);
    PvpEntryState s = {};
    FrameSendMessage(entry, PVP_ENTRY_MSG_STATE, nullptr, &s);
    const bool closed = ConstItemPvpGetItem(row)->kind != 0;
    EXPECT_EQ(s.enabled, !closed) << row;
    EXPECT_EQ(s.chapterTip, closed) << row;
    EXPECT_EQ(s.nameColor, closed ? 0xFFB4B4B4u : 0xFFFFEAB8u) << row;
    disabled += closed;
    ++listed;
  }
  EXPECT_GT(disabled, 0u);
  EXPECT_GT(listed, disabled);
  // The special entry is hidden for the player without a created item that
  // keeps its base: selecting it selects the first shown entry, notified.
  uint32_t first = 0;
  {
    FrameId item = 0;
    int32_t code = 0;
    CtlFrameListRelative q = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    FrameSendMessage(frames, CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, &q, nullptr);
    first = (uint32_t)code;
  }
  ASSERT_NE(first, 0u);
  FrameSendMessage(items, PVP_LIST_MSG_SELECT, (void*)(uintptr_t)-1, nullptr);
  FrameSendMessage(items, PVP_LIST_MSG_SELECT, (void*)0, nullptr);
  EXPECT_EQ(Selected(w, 1, PVP_PAGE_CHILD_ITEMS), (int32_t)first);
  // The page heard of it: the check button follows the selection.
  SelectPage(w, 1);
  EXPECT_TRUE(Shown(w, PVP_WND_CHILD_CHECK));
}

// The special entry follows what the shown agent's inventory wears in its
// slot: the item client names the inventory, whose id is not the agent's.
TEST_F(PvpFrames, TheSpecialEntryFollowsTheAgentsInventory) {
  g_items[9] = {2, 0};
  const FrameId w = Window();
  Ready(w);
  const FrameId items = FrameGetChild(Page(w, 1), PVP_PAGE_CHILD_ITEMS);
  FrameId view = FrameGetChild(items, PVP_LIST_CHILD_VIEW), frames = 0, special = 0;
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &frames);
  FrameSendMessage(frames, CTL_FRAMELIST_MSG_GET_ITEM, (void*)0, &special);
  ASSERT_NE(special, 0u);
  const auto item = [&] {
    PvpEntryState st = {};
    FrameSendMessage(special, PVP_ENTRY_MSG_STATE, nullptr, &st);
    return st.item;
  };
  const uint32_t slot = PvpPageSlot(1);
  uint32_t byAgent[4] = {kPlayer, 9, slot, 1}, hero[4] = {kHeroBag, 9, slot, 1}, other[4] = {kPlayerBag, 9, slot + 1, 1};
  for (uint32_t* m : {byAgent, hero, other})
    FrameBroadcastMessage(UI_MSG_ITEM_EQUIPPED, m, nullptr);
  EXPECT_EQ(item(), 0u);
  uint32_t own[4] = {kPlayerBag, 9, slot, 1};
  FrameBroadcastMessage(UI_MSG_ITEM_EQUIPPED, own, nullptr);
  EXPECT_EQ(item(), 9u);
}

// A refresh without an equipment entry for the page selects the special
// entry, hidden for the player: the first shown entry is selected instead
// and the page is notified, which fills the upgrade lists for that item
// (nothing else fills them without an entry).
TEST_F(PvpFrames, TheFallbackSelectionIsNotified) {
  const FrameId w = Window();
  Ready(w);
  const std::vector<uint32_t> rows = Rows(1);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(Selected(w, 1, PVP_PAGE_CHILD_ITEMS), (int32_t)rows[0]);
  uint32_t listed = 0;
  for (int32_t list : {PVP_PAGE_CHILD_UPGRADE_A, PVP_PAGE_CHILD_UPGRADE_B, PVP_PAGE_CHILD_UPGRADE_C}) {
    uint32_t has = 0;
    FrameSendMessage(FrameGetChild(Page(w, 1), list), PVP_LIST_MSG_HAS_ENTRIES, nullptr, &has);
    listed += has;
  }
  EXPECT_EQ(listed, 3u);
  // Without the notification (unlocks not known: no refresh) nothing is.
  FrameDestroy(w);
  g_unlocksReady = false;
  const FrameId w2 = Window();
  EXPECT_EQ(Selected(w2, 1, PVP_PAGE_CHILD_ITEMS), -1);
}

// An agent whose profession the server gave as 11 or more: no rows, no
// assertion, logged.
TEST_F(PvpFrames, AnUnknownProfessionFillsNothing) {
  g_profession[kPlayer] = 14;
  LogCapture log;
  const FrameId w = Window();
  Ready(w);
  uint32_t has = 1;
  FrameSendMessage(FrameGetChild(Page(w, 1), PVP_PAGE_CHILD_ITEMS), PVP_LIST_MSG_HAS_ENTRIES, nullptr, &has);
  EXPECT_EQ(has, 0u);
  EXPECT_TRUE(log.Has("profession 14"));
}

}  // namespace
