// The hero, item and skill unlock panes in the vendor window on the frame
// system over the recording graphics back end, with doubles of their
// neighbours (testing/vn_doubles.h, vn_trade_doubles.h, vn_unlock_doubles.h).
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/vendor/testing/vn_doubles.h"
#include "ov/ui/game/vendor/testing/vn_trade_doubles.h"
#include "ov/ui/game/vendor/testing/vn_unlock_doubles.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnunlock.h"
#include "ov/ui/game/vendor/vnunlockwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"

using namespace VnDoubles;
using namespace VnTradeDoubles;
using namespace VnUnlockDoubles;

namespace {

// Drives the three unlock panes from outside: Open puts a vendor window with one service on the
// frame system, the tests broadcast server messages to it, and they check the child frames, the
// logged lines and what the doubles recorded. Panes find their data in the doubles' globals, such
// as g_stats and g_featureState, so a test sets these first and then sends a message that makes
// the pane read them again. SetUp resets the doubles, so no test depends on another. Each pane
// kind has a fixture that names its child codes and builds its list message.
constexpr uint32_t WHITE = 0xFFF0F0F0, RED = 0xFFFC423B, GREY = 0xFFA0A0A0;

// A file name is two wide characters and a terminator, which is why the buffer holds three;
// g_sounds keeps such names, so the tests compare against this form.
std::wstring Sound(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return name;
}

// The doubles are reset and the log queue exists before the first frame is created, so what a pane
// logs while it opens can be read with Logged.
class UnlockTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    VnDoubles::Reset();
    VnTradeDoubles::Reset();
    VnUnlockDoubles::Reset();
    m_log = LogQueueCreate(0);
    owner = FrameCreate(0, 0, 0, ParentProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{800, 600});
  }
  void TearDown() override {
    LogQueueDestroy(m_log);
    UiCtlEventFixture::TearDown();
  }
  // Returns the pane itself: the page of the service just added, inside the window's child 0. The
  // window has its size before the service arrives, and record is a member so that the pointer
  // sent stays valid after the call.
  FrameId Open(uint32_t kind) {
    record = {kind, 9, 0, 1};
    window = FrameCreate(owner, 0, 5, Vendor, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 500});
    FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, &record, nullptr);
    return CtlPageGetPageFrame(FrameGetChild(window, 0), 0);
  }
  static void Broadcast(uint32_t msg, std::vector<uint32_t> words) { FrameBroadcastMessage(msg, words.data(), nullptr); }
  // The stat is stored before the broadcast because the message carries the index 11 and not the
  // amount. Points(0) with the amount unchanged still makes a pane check Unlock again, which tests
  // use after changing a feature.
  static void Points(int32_t points) {
    g_stats[11] = points;
    FrameBroadcastMessage(CHAR_UI_STAT, (void*)(uintptr_t)11, nullptr);
  }
  static void     Click(FrameId button) { FrameSendMessage(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
  static uint32_t Colour(FrameId text) {
    uint32_t colour = 0;
    FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, nullptr, &colour);
    return colour;
  }
  static std::wstring Coded(FrameId text) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  static FrameId Page(FrameId view) {
    FrameId page = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // Whether a line containing `part` was logged since the last Forget().
  bool Logged(const std::string& part) {
    int severity;
    // Reading takes lines off the queue, so they are kept in m_lines, where a later call with
    // another part still finds them.
    while (const wchar_t* text = LogQueueRead(m_log, &severity)) {
      std::string line;
      for (; *text; ++text)
        line.push_back(*text < 128 ? (char)*text : '?');
      m_lines.push_back(line);
    }
    for (const std::string& line : m_lines)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }
  void Forget() {
    // Moves the queued lines into m_lines first; with the clear alone they would come up again in
    // the next Logged.
    Logged("");
    m_lines.clear();
  }

  FrameId           owner = 0, window = 0;
  VendorServiceDesc record = {};
  LogQueue*         m_log = nullptr;
  std::vector<std::string> m_lines;
};

// ---- heroes ----

class HeroTest : public UnlockTest {
 protected:
  // Fills the words the hero pane's checks depend on: word 0 the id, 3 the profession, 8 the
  // flags, where 2 marks an unlocked hero. The looks in words 5 and 6 carry the id, so hero 3 has
  // 0x503 and 0x603 and a wrong word shows in the comparison.
  static VnHeroRecord Hero(uint32_t id, uint32_t profession, uint32_t flags) {
    VnHeroRecord r = {};
    r.words[0] = id;
    r.words[2] = 20;
    r.words[3] = profession;
    r.words[5] = 0x500 + id;
    r.words[6] = 0x600 + id;
    r.words[8] = flags;
    return r;
  }
  void List(std::vector<VnHeroRecord> records) {
    m_records = records;
    const VnHeroListMsg msg = {0, (uint32_t)m_records.size(), m_records.data()};
    FrameBroadcastMessage(VN_UI_HERO_LIST, (void*)&msg, nullptr);
  }
  static FrameId Heroes(FrameId pane) { return Page(FrameGetChild(FrameGetChild(pane, 3), 1)); }
  static FrameId Unlock(FrameId pane) { return FrameGetChild(pane, 4); }
  static FrameId Line(FrameId pane) { return FrameGetChild(pane, 2); }
  static FrameId Price(FrameId pane, uint32_t hero) { return FrameGetChild(FrameGetChild(Heroes(pane), (int32_t)hero), 2); }
  static uint32_t Count(FrameId list) {
    uint32_t n = 0;
    for (FrameId f = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); f; f = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, f))
      ++n;
    return n;
  }

  std::vector<VnHeroRecord> m_records;
};

TEST_F(HeroTest, ColoursTurnWithThePointsAndTheUnlock) {
  g_heroPrice[3] = 5;
  g_stats[11]    = 3;
  FrameId pane   = Open(VN_KIND_UNLOCK_HERO);
  ASSERT_TRUE(pane);
  EXPECT_EQ(Coded(FrameGetChild(pane, 1)), std::wstring(TextEncodeF(1070, TEXT_PARAM_NUM1, 3, 0)));
  EXPECT_FALSE(FrameIsShown(Line(pane)));
  List({Hero(3, 2, 0), Hero(4, 5, 2)});
  // The unlocked hero: 1076 in grey.
  EXPECT_EQ(Coded(Price(pane, 4)), std::wstring(TextEncode(1076)));
  EXPECT_EQ(Colour(Price(pane, 4)), GREY);
  // 3 points for a cost of 5: the entry's price and the line in red, Unlock off.
  EXPECT_EQ(Coded(Price(pane, 3)), std::wstring(TextEncodeF(4, TEXT_PARAM_NUM1, 5, 0)));
  CtlFrameListSelectItem(Heroes(pane), 3);
  EXPECT_TRUE(FrameIsShown(Line(pane)));
  EXPECT_EQ(Coded(Line(pane)), std::wstring(TextEncodeF(54516, TEXT_PARAM_NUM1, 5, 0)));
  EXPECT_EQ(Colour(Price(pane, 3)), RED);
  EXPECT_EQ(Colour(Line(pane)), RED);
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  // The detail shows the hero's look, above the list while the list keeps half.
  EXPECT_EQ(g_dollAppearances, (std::vector<uint32_t>{0x503}));
  FrameId heroes = FrameGetChild(pane, 3), detail = FrameGetChild(heroes, 0);
  // At a height of 320 the detail's 150 leaves the list 170, more than half; at 290 it would leave
  // 140, less than the half of 145, so the detail hides.
  FrameSetRectOrigin(heroes, FramePoint{0, 0}, FramePoint{380, 320});
  FrameLayoutPass();
  MathRect r;
  FrameGetRect(&r, detail);
  EXPECT_TRUE(FrameIsShown(detail));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(detail, 1)));
  EXPECT_FLOAT_EQ(r.y1 - r.y0, 150.0f);
  FrameSetRectOrigin(heroes, FramePoint{0, 0}, FramePoint{380, 290});
  FrameLayoutPass();
  EXPECT_FALSE(FrameIsShown(detail));
  // Two points arrive: both turn, Unlock on.
  Points(5);
  EXPECT_EQ(Colour(Price(pane, 3)), WHITE);
  EXPECT_EQ(Colour(Line(pane)), WHITE);
  EXPECT_TRUE(FrameIsEnabled(Unlock(pane)));
  Click(Unlock(pane));
  // The request carries hero 3 in its low bits. The click after it must add nothing, since the
  // first is still unanswered.
  EXPECT_EQ(g_unlocks, (std::vector<uint32_t>{0x0E000003}));
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  Click(Unlock(pane));
  EXPECT_EQ(g_unlocks.size(), 1u);
  // Done: 54559 with the name in the line, 1076 in the list, Unlock off.
  Broadcast(VENDOR_UI_DONE, {VN_KIND_UNLOCK_HERO});
  EXPECT_EQ(Coded(Line(pane)), std::wstring(TextEncodeF(54559, TEXT_PARAM_SEG1, TextEncode(62003), 0)));
  EXPECT_EQ(Colour(Line(pane)), GREY);
  EXPECT_EQ(Coded(Price(pane, 3)), std::wstring(TextEncode(1076)));
  EXPECT_EQ(Colour(Price(pane, 3)), GREY);
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  // The unlocked hero of the list cannot be unlocked either.
  CtlFrameListSelectItem(Heroes(pane), 4);
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
}

// 5,000 points keep the price out of the way, so that Unlock is off here for the pending request
// alone. A refusal of another kind must leave it off, and the hero's own must create the error
// text and turn it on.
TEST_F(HeroTest, RefusalShowsItsTextAndGivesUnlockBack) {
  g_stats[11]  = 5000;
  FrameId pane = Open(VN_KIND_UNLOCK_HERO);
  List({Hero(7, 1, 0)});
  CtlFrameListSelectItem(Heroes(pane), 7);
  Click(Unlock(pane));
  Broadcast(VENDOR_UI_REFUSED, {CHAR_TRANSACTION_UNLOCK_ITEM, 3});  // another kind's: ignored
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  Broadcast(VENDOR_UI_REFUSED, {VN_KIND_UNLOCK_HERO, 3});
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, 6);
  EXPECT_TRUE(FrameIsEnabled(Unlock(pane)));
  EXPECT_EQ(Colour(Price(pane, 7)), WHITE);
}

// Server faults: ids beyond the hero rows (the table asserts), a profession
// past the table, a second list.
TEST_F(HeroTest, RecordsBeyondTheRowsProfessionsAndASecondList) {
  FrameId pane = Open(VN_KIND_UNLOCK_HERO);
  Forget();
  List({Hero(38, 1, 2), Hero(0xFFFFFFFF, 1, 0), Hero(0, 1, 0), Hero(5, 12, 0), Hero(6, 1, 0)});
  EXPECT_TRUE(Logged("has no row"));
  // Heroes 5 and 6 remain: 38, 0xFFFFFFFF and 0 have no row and are skipped without stopping the
  // rest.
  EXPECT_EQ(Count(Heroes(pane)), 2u);
  // Profession 12 shows none: the hero's name alone.
  EXPECT_TRUE(Logged("profession 12 unknown"));
  EXPECT_EQ(Coded(FrameGetChild(FrameGetChild(Heroes(pane), 5), 0)), std::wstring(TextEncode(62005)));
  // The second list replaces the first.
  List({Hero(5, 1, 0), Hero(6, 1, 0), Hero(8, 1, 0)});
  EXPECT_EQ(Count(Heroes(pane)), 3u);
}

// ---- components ----

class ItemTest : public UnlockTest {
 protected:
  // Registers an item as a component in each double the pane asks. A cost of 0 marks a component
  // as already unlocked, and the 8 in its data is what makes it a component; a 2 is used further
  // down for an item that is none.
  static void Component(uint32_t item, uint32_t kind, uint32_t profession, uint32_t cost) {
    g_items[item]      = Item{ItemCliData{0, 8, 0, 0, 10, 0, 0}, 1};
    g_component[item]  = kind;
    g_profession[item] = profession;
    g_unlockCost[item] = cost;
  }
  void List(std::vector<uint32_t> items) {
    m_items = items;
    const CharCliAccumListMsg msg = {CHAR_TRANSACTION_UNLOCK_ITEM, (uint32_t)m_items.size(), m_items.data()};
    FrameBroadcastMessage(VN_UI_COMPONENTS, (void*)&msg, nullptr);
  }
  static FrameId  Groups(FrameId pane) { return Page(FrameGetChild(pane, 5)); }
  // A group's child code is its profession; inside it child 0 is the header, if there is one, and
  // child 1 the list of components.
  static FrameId  Sub(FrameId pane, int32_t group) { return FrameGetChild(FrameGetChild(Groups(pane), group), 1); }
  static FrameId  Unlock(FrameId pane) { return FrameGetChild(pane, 1); }
  static FrameId  Cost(FrameId pane) { return FrameGetChild(pane, 7); }
  static FrameId  Detail(FrameId pane) { return FrameGetChild(pane, 4); }
  // Gives the child codes in sibling order, which is what lets the tests check the order of groups
  // and of items inside one.
  static std::vector<int32_t> Codes(FrameId list) {
    std::vector<int32_t> codes;
    for (FrameId f = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); f; f = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, f))
      codes.push_back(FrameGetChildCode(f));
    return codes;
  }

  std::vector<uint32_t> m_items;
};

// The player's profession is 2. Items 103 and 104 go to groups 2 and 3; 101 and 105 have
// profession 0 and 102 has 11, which names none, so these three share group 0 in the order they
// came.
TEST_F(ItemTest, GroupsByProfessionKind22FirstWithoutHeader) {
  g_primary = 2;
  FrameId pane = Open(CHAR_TRANSACTION_UNLOCK_ITEM);
  ASSERT_TRUE(pane);
  // The first type's button starts checked; nothing is asked at opening.
  uint32_t checked = 0;
  FrameSendMessage(FrameGetChild(pane, 9), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(checked, 1u);
  Component(101, 22, 0, 1000);
  Component(102, 0, 11, 1000);
  Component(103, 0, 2, 1000);
  Component(104, 0, 3, 1000);
  Component(105, 0, 0, 1000);
  List({101, 102, 103, 104, 105});
  EXPECT_EQ(Codes(Groups(pane)), (std::vector<int32_t>{0, 2, 3}));
  // Group 0: made by the kind-22 component, no header, shared with the ones without profession.
  EXPECT_FALSE(FrameGetChild(FrameGetChild(Groups(pane), 0), 0));
  EXPECT_EQ(Codes(Sub(pane, 0)), (std::vector<int32_t>{101, 102, 105}));
  // The player's own profession expanded, another collapsed.
  EXPECT_TRUE(FrameIsShown(Sub(pane, 2)));
  EXPECT_FALSE(FrameIsShown(Sub(pane, 3)));
  // Starts at 9, so a header that does not answer fails the check for 0.
  uint32_t open = 9;
  FrameSendMessage(FrameGetChild(FrameGetChild(Groups(pane), 3), 0), UI_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
  EXPECT_EQ(open, 0u);
  // A profession-bound component first: group 0 gets its header (61766).
  List({105, 101});
  // The first component to reach group 0 decides: here 105 of kind 0 comes before 101 of kind 22,
  // so the group is made with a header.
  ASSERT_TRUE(FrameGetChild(FrameGetChild(Groups(pane), 0), 0));
  EXPECT_TRUE(FrameIsShown(Sub(pane, 0)));
}

TEST_F(ItemTest, FreeThroughAFeatureUnlockedReplacedInPlaceAndKeptSelected) {
  g_primary = 2;
  FrameId pane = Open(CHAR_TRANSACTION_UNLOCK_ITEM);
  Component(102, 0, 2, 1000);
  Component(103, 0, 2, 1000);
  Component(104, 0, 2, 1000);
  Component(203, 0, 2, 0);
  List({102, 103, 104});
  CtlFrameListSelectItem(Sub(pane, 2), 103);
  FrameLayoutPass();
  EXPECT_EQ(VnItemGetItemId(Detail(pane)), 103u);
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
  EXPECT_TRUE(FrameIsShown(Cost(pane)));
  EXPECT_EQ(Coded(FrameGetChild(Cost(pane), 0)), std::wstring(TextEncodeF(1075, TEXT_PARAM_NUM1, 1000, 0)));
  // No points: off. Feature 0 owned makes category 0 free at 0 points.
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  g_featureState[0] = 1;
  // The amount stays 0; the message is sent to make the pane look at the feature set above.
  Points(0);
  EXPECT_TRUE(FrameIsEnabled(Unlock(pane)));
  Click(Unlock(pane));
  ASSERT_EQ(g_transacts.size(), 1u);
  EXPECT_EQ(g_transacts[0].kind, 15u);
  EXPECT_EQ(g_transacts[0].giveCount, 0u);
  EXPECT_EQ(g_transacts[0].recvCount, 1u);
  EXPECT_EQ(g_transacts[0].recvItem, 103u);
  EXPECT_EQ(g_transacts[0].recvQuantity, 1u);
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  // The server replaces the component: in place, still selected, unlocked.
  Broadcast(VN_UI_COMPONENT_SWAP, {CHAR_TRANSACTION_UNLOCK_ITEM, 103, 203});
  // The new item keeps the old one's place between 102 and 104; removed and added it would stand
  // last.
  EXPECT_EQ(Codes(Sub(pane, 2)), (std::vector<int32_t>{102, 203, 104}));
  int32_t selected = 0;
  // The selection has to follow the swap from 103 to 203, and because 203 costs nothing the cost
  // goes and the tag comes.
  EXPECT_TRUE(CtlFrameListGetSelection(Sub(pane, 2), &selected));
  EXPECT_EQ(selected, 203);
  EXPECT_EQ(VnItemGetItemId(Detail(pane)), 203u);
  EXPECT_FALSE(FrameIsShown(Cost(pane)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Detail(pane), 4)));  // the tag 1076
  Broadcast(VENDOR_UI_DONE, {CHAR_TRANSACTION_UNLOCK_ITEM});
  EXPECT_EQ(g_sounds, (std::vector<std::wstring>{Sound(144759)}));
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  // The first of a group replaced: placed before the one after it.
  Component(202, 0, 2, 1000);
  Broadcast(VN_UI_COMPONENT_SWAP, {CHAR_TRANSACTION_UNLOCK_ITEM, 102, 202});
  EXPECT_EQ(Codes(Sub(pane, 2)), (std::vector<int32_t>{202, 203, 104}));
}

// The summary, then the detail, give way while the list keeps less than 60.
TEST_F(ItemTest, ShortPaneHidesTheSummaryThenTheDetail) {
  // An owned feature gives the summary something to show, and the selected item does the same for
  // the detail; without both there would be nothing to hide.
  g_featureState[1] = 1;
  FrameId pane = Open(CHAR_TRANSACTION_UNLOCK_ITEM);
  Component(101, 27, 0, 1000);
  List({101});
  CtlFrameListSelectItem(Sub(pane, 0), 101);
  FrameLayoutPass();
  FrameId summary = FrameGetChild(pane, 0);
  EXPECT_TRUE(FrameIsShown(summary));
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
  MathRect list, detail, rs;
  FrameGetRect(&list, FrameGetChild(pane, 5));
  FrameGetRect(&detail, Detail(pane));
  FrameGetRect(&rs, summary);
  // From the top (y grows upward): the list, the detail, the summary.
  EXPECT_GE(list.y0, detail.y1);
  EXPECT_GE(detail.y0, rs.y1);
  const float room = list.y1 - list.y0;
  ASSERT_GE(room, 60.0f);
  // The list would keep 58: the summary goes, the detail stays (the list
  // then keeps 58 and the summary's place).
  FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 500 - (room - 58)});
  // The window lost room - 58 and the list takes the whole loss: a room of 200 means a window of
  // 358 and a list of 58, under the limit of 60.
  FrameLayoutPass();
  EXPECT_FALSE(FrameIsShown(summary));
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
  // Shorter still: the detail goes too; the list keeps the rest.
  FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 200});
  FrameLayoutPass();
  EXPECT_FALSE(FrameIsShown(summary));
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  // Room again: both back.
  FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 500});
  FrameLayoutPass();
  EXPECT_TRUE(FrameIsShown(summary));
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
}

// The list is emptied by the click itself, with no answer from the server. Button 10 asks for type
// 27, so the request 0x0F00001B ends in 0x1B, which is 27.
TEST_F(ItemTest, AnotherTypeEmptiesTheListAndAsks) {
  FrameId pane = Open(CHAR_TRANSACTION_UNLOCK_ITEM);
  Component(101, 27, 0, 1000);
  List({101});
  CtlFrameListSelectItem(Sub(pane, 0), 101);
  Points(5000);
  EXPECT_TRUE(FrameIsEnabled(Unlock(pane)));
  Click(FrameGetChild(pane, 10));
  EXPECT_EQ(g_unlocks, (std::vector<uint32_t>{0x0F00001B}));
  EXPECT_TRUE(Codes(Groups(pane)).empty());
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  EXPECT_FALSE(FrameIsShown(Cost(pane)));
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
}

// Server faults: a component kind outside the categories, an item that is
// no component, a profession past the table.
TEST_F(ItemTest, KindsOutsideTheCategoriesAndItemsThatAreNoComponents) {
  FrameId pane = Open(CHAR_TRANSACTION_UNLOCK_ITEM);
  // Kind 99 has no category and profession 40 no group, yet both items stay listed in group 0;
  // item 103 is no component and is left out.
  Component(101, 99, 0, 1000);
  Component(102, 0, 40, 1000);
  g_items[103] = Item{ItemCliData{0, 2, 0, 0, 10, 0, 0}, 1};
  Forget();
  List({101, 102, 103});
  EXPECT_TRUE(Logged("is no component"));
  EXPECT_TRUE(Logged("grouped without one"));
  EXPECT_EQ(Codes(Sub(pane, 0)), (std::vector<int32_t>{101, 102}));
  // With 5,000 points against a cost of 1,000, Unlock can only be off for the missing category.
  Points(5000);
  CtlFrameListSelectItem(Sub(pane, 0), 101);
  EXPECT_TRUE(Logged("no category"));
  EXPECT_EQ(Coded(FrameGetChild(Cost(pane), 0)), std::wstring(TextEncode(3)));
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
}

// ---- skills ----

class SkillTest : public UnlockTest {
 protected:
  static FrameId List(FrameId pane) { return FrameGetChild(pane, 4); }
  static FrameId Unlock(FrameId pane) { return FrameGetChild(pane, 1); }
  static FrameId Cost(FrameId pane) { return FrameGetChild(pane, 6); }
  // The skill list is a double, so its selection is stored before the notice is sent: the pane
  // ignores the notice's payload and asks the list, and would otherwise see the old selection.
  static void    Select(FrameId pane, uint32_t skill, uint32_t flags) {
    g_skillSelection[List(pane)] = {skill, flags};
    const GmSkEntryParam selection = {skill, flags};
    FrameNotify(List(pane), GM_SK_LIST_NOTIFY_SELECTION, 0, (void*)&selection);
  }
  static std::vector<std::pair<uint32_t, uint32_t>> Entries(FrameId pane) { return g_skillLists[List(pane)]; }
  void Lists(std::vector<uint32_t> unlocked, std::vector<uint32_t> locked) {
    m_unlocked = unlocked;
    m_locked   = locked;
    const CharCliAccumBothMsg msg = {CHAR_TRANSACTION_UNLOCK_SKILL, (uint32_t)m_unlocked.size(), m_unlocked.data(),
                                     (uint32_t)m_locked.size(), m_locked.data()};
    FrameBroadcastMessage(VN_UI_SKILL_LISTS, (void*)&msg, nullptr);
  }
  static uint32_t Checked(FrameId pane, int32_t code) {
    uint32_t checked = 0;
    FrameSendMessage(FrameGetChild(pane, code), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked;
  }

  std::vector<uint32_t> m_unlocked, m_locked;
};

// Skill 9 has no variant, while 10 and 20 name each other: 10 is listed as 20, and 20 is requested
// as 10. Flags 4 put skill 9 in the category that costs 3,000.
TEST_F(SkillTest, EliteCostFreeThroughAFeatureVariantsAndTheNamedSkill) {
  g_skillRows[9]  = {3433, 4};         // elite
  g_skillRows[10] = {20, 0};           // listed as its variant 20
  g_skillRows[20] = {10, 0x400000};    // the variant names 10
  FrameId pane = Open(CHAR_TRANSACTION_UNLOCK_SKILL);
  ASSERT_TRUE(pane);
  // Profession 2: its button (code 9) checked, the header by it.
  EXPECT_EQ(Checked(pane, 9), 1u);
  EXPECT_EQ(g_skillCaption[List(pane)], std::wstring(TextEncodeF(58902, TEXT_PARAM_SEG1, TextEncode(61002), 0)));
  // Checking the button at opening must not count as choosing a profession, which would send a
  // request.
  EXPECT_TRUE(g_unlocks.empty());
  Forget();
  Lists({8}, {9, 10, 3433});
  EXPECT_TRUE(Logged("has no row"));
  EXPECT_EQ(Entries(pane), (std::vector<std::pair<uint32_t, uint32_t>>{{8, 5}, {9, 0}, {20, 0}}));
  // No feature owned: no summary; one arriving shows it.
  FrameLayoutPass();
  EXPECT_FALSE(FrameIsShown(FrameGetChild(pane, 0)));
  // The elite skill: 3,000 of category 3, off at 0 points; free with feature 4.
  Select(pane, 9, 0);
  EXPECT_TRUE(FrameIsShown(Cost(pane)));
  EXPECT_EQ(Coded(FrameGetChild(Cost(pane), 0)), std::wstring(TextEncodeF(1081, TEXT_PARAM_NUM1, 3000, 0)));
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  g_featureState[4] = 1;
  Broadcast(0x10000001, {4, 1, 0});
  FrameLayoutPass();
  EXPECT_TRUE(FrameIsShown(FrameGetChild(pane, 0)));
  Points(0);
  EXPECT_TRUE(FrameIsEnabled(Unlock(pane)));
  Click(Unlock(pane));
  EXPECT_EQ(g_unlocks, (std::vector<uint32_t>{0x10000009}));
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  Broadcast(VN_UI_SKILL_UNLOCKED, {9});
  EXPECT_EQ(Entries(pane), (std::vector<std::pair<uint32_t, uint32_t>>{{8, 5}, {20, 0}, {9, 5}}));
  Broadcast(VENDOR_UI_DONE, {CHAR_TRANSACTION_UNLOCK_SKILL});
  EXPECT_EQ(g_sounds, (std::vector<std::wstring>{Sound(144759)}));
  // An unlocked skill: no cost, no Unlock.
  Select(pane, 9, 5);
  EXPECT_FALSE(FrameIsShown(Cost(pane)));
  EXPECT_FALSE(FrameIsEnabled(Unlock(pane)));
  // The variant costs 1,000 (category 2); Unlock sends the skill its row names.
  Points(1000);
  Select(pane, 20, 0);
  EXPECT_EQ(Coded(FrameGetChild(Cost(pane), 0)), std::wstring(TextEncodeF(1081, TEXT_PARAM_NUM1, 1000, 0)));
  Click(Unlock(pane));
  EXPECT_EQ(g_unlocks.back(), 0x1000000Au);
  Broadcast(VENDOR_UI_REFUSED, {CHAR_TRANSACTION_UNLOCK_SKILL, 3});
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, 3);
  // The refusal clears the pending state and skill 20 is still locked and affordable, so Unlock
  // comes back; the error text sits at CHILD_ERROR's code 3.
  EXPECT_TRUE(FrameIsEnabled(Unlock(pane)));
}

TEST_F(SkillTest, AnotherProfessionEmptiesTheListAndAsks) {
  FrameId pane = Open(CHAR_TRANSACTION_UNLOCK_SKILL);
  Lists({8}, {11});
  Select(pane, 11, 0);
  // The notice is sent in the button's place; the pane then asks the button for its profession,
  // 10, which shows as 0x0A in the request.
  FrameNotify(FrameGetChild(pane, 16), CTL_BTN_NOTIFY_CHECKED, 0, nullptr);  // profession 10
  EXPECT_TRUE(Entries(pane).empty());
  EXPECT_EQ(g_unlocks, (std::vector<uint32_t>{0x100A0000}));
  EXPECT_EQ(g_skillCaption[List(pane)], std::wstring(TextEncodeF(58902, TEXT_PARAM_SEG1, TextEncode(61010), 0)));
  EXPECT_FALSE(FrameIsShown(Cost(pane)));
}

// The player's profession word from the server past the table: no button,
// no header, logged.
TEST_F(SkillTest, PlayerProfessionPastTheTable) {
  // Set before Open, because the pane reads the player's profession while it is created.
  g_playerProfession = 11;
  Forget();
  FrameId pane = Open(CHAR_TRANSACTION_UNLOCK_SKILL);
  EXPECT_TRUE(Logged("no button checked"));
  for (int32_t code = 8; code <= 17; ++code)
    EXPECT_EQ(Checked(pane, code), 0u) << code;
  // Looks the list up with count, since operator[] would add an entry and hide that no caption was
  // sent.
  EXPECT_FALSE(g_skillCaption.count(List(pane)));
}

}  // namespace
