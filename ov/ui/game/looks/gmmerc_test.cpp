// The mercenary roster: its rules against testdata/gen_merc.py, and the
// window, picker, preview and clear confirmation on the frame system over the
// recording graphics back end with the real buttons, texts, spinner, edit
// box, views and frame lists; the account, the hero records, the requests
// and the doll are doubles (testing/looks_doubles.h).
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/looks/gmmerc.h"
#include "ov/ui/game/looks/looks.h"
#include "ov/ui/game/looks/testing/looks_doubles.h"

namespace {

#include "merc_cases.inc"

using namespace LooksDoubles;

// The expected counts come from the table in merc_cases.inc, not from arithmetic repeated here. A
// failing row prints its three amounts.
TEST(MercRules, SlotCountSaturatesAtEight) {
  for (const MercCountCase& c : kMercCountCases)
    EXPECT_EQ(c.count, GmMercSlotCount(c.a, c.b, c.c)) << c.a << " " << c.b << " " << c.c;
}

// The fallback is a plain slot 0, not the last slot: the index is not clamped to count - 1.
TEST(MercRules, AnIndexPastTheSlotsIsSlotZero) {
  for (const MercSlotCase& c : kMercSlotCases)
    EXPECT_EQ(c.slot, GmMercSlotOf(c.index, c.count)) << c.index << " of " << c.count;
}

TEST(MercRules, ChatterWrapsBothWays) {
  for (const MercChatterCase& c : kMercChatterCases) {
    EXPECT_EQ(c.next, GmMercChatterStep(c.chatter, c.up)) << c.chatter << " " << c.up;
    EXPECT_EQ(c.text, GmMercChatterText(c.chatter)) << c.chatter;
  }
  // The chatter indices run from 0 to 13. Stepping wraps at both ends, but the text lookup does
  // not: an index just outside the range, 14 or -1, gives text 0.
  EXPECT_EQ(0u, GmMercChatterText(14));
  EXPECT_EQ(0u, GmMercChatterText(-1));
}

// Reads the coded text, not the displayed string, so the result can be compared directly with what
// TextEncode or TextEncodeF returns. An empty array gives an empty string, which keeps the wstring
// constructor from being handed a pointer with no text behind it.
std::wstring MlText(FrameId textMl) {
  CArray<wchar_t> coded;
  FrameSendMessage(textMl, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
  return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
}

// Sends a message straight to the frame's IFrame object, for system messages such as a mouse press
// that the test makes up itself.
int Raw(FrameId f, uint32_t msg, void* data, void* result) { return IFrame::Send(IFrame::Get(f), msg, data, result); }

class MercWindowTest : public UiCtlEventFixture {
 protected:
  // The doubles keep their state in globals, so Reset has to come before the defaults set here, or
  // one test's heroes and requests would reach the next. The features add up to 2 + 1 + 0 = 3
  // slots. Each worn item's id is 60 plus its equipment slot, so an id seen later tells which slot
  // it came from.
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Reset();
    g_featureCount = {{121, 2}, {120, 1}, {119, 0}};
    g_worn = {{0, 60}, {1, 61}, {2, 62}, {3, 63}, {4, 64}, {5, 65}, {6, 66}, {7, 67}, {8, 68}};
  }
  // Stores a named mercenary under hero 28 + slot, so slot 1 is hero 29. Only look entries 0 and 2
  // are set; entry 1 stays zero and yields no component, which makes entry 2 the second one sent.
  // The tests call this before Open.
  static void Fill(uint32_t slot, const wchar_t* name, uint32_t look) {
    CharCliHeroData h = {};
    h.hero = 28 + slot;
    h.named = look;
    h.lookItems[0] = 0x00051234;  // model 0x1234, second byte 5
    h.lookItems[2] = 0x00000777;  // no second byte
    h.lookColors[0] = 9;
    h.lookColors[2] = 3;
    // The record starts zeroed, so copying at most one character less than the limit leaves the
    // terminator in place.
    std::wcsncpy(h.name, name, CHAR_HERO_NAME_CHARS - 1);
    g_heroes[h.hero] = h;
  }
  // Keeps the new frame in window, which Child and the helpers built on it read. A test that opens
  // a second time destroys the first window beforehand.
  FrameId Open() {
    window = FrameCreate(parent, 0, 40, GmMercenaryRosterProc, 0, L"MercenaryRoster");
    return window;
  }
  FrameId Child(int32_t code) const { return FrameGetChild(window, code); }
  // The portraits are not direct children of the picker: its child 0 is a view, and the view's
  // page is the frame list that holds them.
  FrameId Items() const {
    FrameId view = FrameGetChild(Child(MERC_CHILD_PICKER), 0), page = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // The index travels in the data pointer itself, not behind it. The result stays 0 when the list
  // has no such item, which ItemCount relies on to stop.
  FrameId Item(uint32_t i) const {
    FrameId item = 0;
    FrameSendMessage(Items(), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)i, &item);
    return item;
  }
  uint32_t ItemCount() const {
    uint32_t n = 0;
    while (Item(n))
      ++n;
    return n;
  }
  // Works from the recorded messages instead of asking the window: an item counts as selected when
  // the last message 87 it received carried 1. Gives -1 when there is none, and the highest index
  // if several match.
  int32_t SelectedItem() const {
    int32_t selected = -1;
    for (uint32_t i = 0; i < ItemCount(); ++i) {
      const std::vector<Msg> m = MsgsOf(Item(i), 87);
      if (!m.empty() && m.back().w[0] == 1)
        selected = (int32_t)i;
    }
    return selected;
  }
  std::wstring Info() const { return MlText(Child(MERC_CHILD_INFO)); }
  std::wstring Cost() const { return MlText(Child(MERC_CHILD_COST)); }
  // Notifies as if the picker had reported a portrait, so an index with no portrait behind it can
  // be sent too.
  void Pick(uint32_t index) { FrameNotify(Child(MERC_CHILD_PICKER), MERC_NOTIFY_PICK, index, nullptr); }
  void Click(int32_t code) { FrameNotify(Child(code), CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
  void Spin(bool up) {
    FrameNotify(Child(MERC_CHILD_CHATTER), up ? UI_SPINNER_NOTIFY_UP : UI_SPINNER_NOTIFY_DOWN, 0, nullptr);
  }
  bool Enabled(int32_t code) const { return FrameIsEnabled(Child(code)); }
  bool Shown(int32_t code) const { return FrameIsShown(Child(code)); }
  FrameId window = 0;
};

TEST_F(MercWindowTest, OneSlotPerFeatureUnit) {
  Fill(1, L"Ayla Dun", 0x11);
  Open();
  // Slot 1 is filled, yet the window opens on slot 0, so the texts and buttons checked first are
  // those of an empty slot.
  EXPECT_EQ(3u, ItemCount());
  EXPECT_EQ(0, SelectedItem());
  EXPECT_EQ(std::wstring(TextEncode(MERC_TEXT_EMPTY)), Info());
  EXPECT_FALSE(Enabled(MERC_CHILD_APPLY));
  EXPECT_TRUE(Enabled(MERC_CHILD_RANDOM));
  EXPECT_TRUE(Shown(MERC_CHILD_CHATTER));
  EXPECT_EQ(std::wstring(TextEncode(93735)), Cost());
  // The filled slot: its name, "Apply" to clear it.
  Pick(1);
  EXPECT_EQ(1, SelectedItem());
  EXPECT_EQ(std::wstring(TextEncodeF(MERC_TEXT_FILLED, TEXT_PARAM_STR1, L"Ayla Dun", 0)), Info());
  EXPECT_TRUE(Enabled(MERC_CHILD_APPLY));
  EXPECT_FALSE(Enabled(MERC_CHILD_RANDOM));
  EXPECT_FALSE(Shown(MERC_CHILD_CHATTER));
  EXPECT_FALSE(Shown(MERC_CHILD_COST));
  // The portraits: the filled one with its look and items, the empty ones none.
  const std::vector<Msg> look = MsgsOf(Item(1), DOLL_MSG_SET_APPEARANCE);
  // Calling back() on an empty vector is undefined, so this has to stop the test and not just
  // record a failure.
  ASSERT_FALSE(look.empty());
  EXPECT_EQ(0x11u, look.back().w[0]);
  EXPECT_TRUE(MsgsOf(Item(0), DOLL_MSG_SET_APPEARANCE).empty());
  const std::vector<Msg> parts = MsgsOf(Item(1), DOLL_MSG_SET_COMPONENT_ITEM);
  ASSERT_GE(parts.size(), 2u);
  // 0x00051234 splits into model 0x1234 and 5, with colour 9 from the same entry. For 0x00000777 a
  // portrait sends 0 as the second value, where the preview sends MERC_NO_HIGH_HALF.
  EXPECT_EQ((std::vector<uint32_t>{0x1234, 5, 9}), (std::vector<uint32_t>{parts[0].w[0], parts[0].w[1], parts[0].w[2]}));
  EXPECT_EQ((std::vector<uint32_t>{0x777, 0, 3}), (std::vector<uint32_t>{parts[1].w[0], parts[1].w[1], parts[1].w[2]}));
}

TEST_F(MercWindowTest, FeatureAmountsAboveEightGiveEight) {
  // The second row guards against overflow: 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a plain sum
  // would give one slot instead of eight.
  const struct {
    uint32_t a, b, c, slots;
  } cases[] = {{5, 5, 5, 8}, {0xFFFFFFFF, 2, 0, 8}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 8}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    g_featureCount = {{121, c.a}, {120, c.b}, {119, c.c}};
    Open();
    EXPECT_EQ(c.slots, ItemCount()) << c.a;
    FrameDestroy(window);
  }
}

// No slots: the picker is empty and slot 0 is selected all the same; a
// portrait index past the count is slot 0 rather than a failed assertion.
TEST_F(MercWindowTest, NoSlotsAndIndicesPastTheCount) {
  g_featureCount.clear();
  Open();
  EXPECT_EQ(0u, ItemCount());
  EXPECT_EQ(std::wstring(TextEncode(MERC_TEXT_EMPTY)), Info());
  FrameDestroy(window);
  g_featureCount = {{121, 2}};
  Fill(0, L"Ayla Dun", 0x11);
  Open();
  Pick(1);
  EXPECT_EQ(1, SelectedItem());
  // With two slots, 2 is the first index past the count, 7 would fit only a full roster, 8 is past
  // the maximum, and 0xFFFFFFFF would be -1 if read as signed.
  for (uint32_t past : {2u, 7u, 8u, 0xFFFFFFFFu}) {
    // Moves the selection off slot 0 first, so that finding it there afterwards is the effect of
    // the second pick.
    Pick(1);
    Pick(past);
    EXPECT_EQ(0, SelectedItem()) << past;
    EXPECT_EQ(std::wstring(TextEncodeF(MERC_TEXT_FILLED, TEXT_PARAM_STR1, L"Ayla Dun", 0)), Info()) << past;
  }
}

TEST_F(MercWindowTest, APlayingCharacterAlreadyAMercenaryBlocksEmptySlots) {
  Fill(2, L"Bram Stone", 0x22);
  Open();
  // The matching mercenary sits in slot 2 while empty slot 0 is selected, so the block depends on
  // the whole roster and not on the selected slot alone.
  EXPECT_EQ(std::wstring(TextEncode(MERC_TEXT_PLAYER_HAS)), Info());
  EXPECT_FALSE(Enabled(MERC_CHILD_RANDOM));
  EXPECT_FALSE(Enabled(MERC_CHILD_APPLY));
  EXPECT_FALSE(Shown(MERC_CHILD_CHATTER));
  EXPECT_FALSE(Shown(MERC_CHILD_COST));
  // Another character: the slot can be filled.
  FrameDestroy(window);
  // The hero record stays as it was and only the player's name changes, so it is the name that
  // decides.
  g_playerName = L"Cora Vell";
  Open();
  EXPECT_EQ(std::wstring(TextEncode(MERC_TEXT_EMPTY)), Info());
  EXPECT_TRUE(Enabled(MERC_CHILD_RANDOM));
}

TEST_F(MercWindowTest, ChatterSpinnerWrapsAndFillsWithIt) {
  Open();
  Spin(false);
  EXPECT_EQ(std::wstring(TextEncode(93911)), Cost());
  Spin(true);
  EXPECT_EQ(std::wstring(TextEncode(93735)), Cost());
  // The chatter is back at 0 here, so thirteen steps up reach 13, the same line that one step down
  // gave, and the fourteenth returns to 0.
  for (int i = 0; i < 13; ++i)
    Spin(true);
  EXPECT_EQ(std::wstring(TextEncode(93911)), Cost());
  Spin(true);
  EXPECT_EQ(std::wstring(TextEncode(93735)), Cost());
  Spin(false);
  Spin(false);
  EXPECT_EQ(std::wstring(TextEncode(93895)), Cost());  // chatter 12
  // Picking another slot keeps the chosen chatter: the request names hero 28 + 1 = 29 and chatter
  // 12.
  Pick(1);
  Click(MERC_CHILD_RANDOM);
  ASSERT_EQ(1u, g_requests.size());
  EXPECT_EQ("merc set 29 12", g_requests[0]);
}

TEST_F(MercWindowTest, TheClearButtonFollowsTheNormalisedName) {
  Fill(0, L"Ayla Dun", 0x11);
  Open();
  Click(MERC_CHILD_APPLY);
  const FrameId dlg = Child(MERC_CHILD_CONFIRM);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(std::wstring(TextEncodeF(MERC_TEXT_CONFIRM, TEXT_PARAM_STR1, L"Ayla Dun", 0)),
            MlText(FrameGetChild(dlg, MERC_CONFIRM_CHILD_TEXT)));
  const FrameId edit = FrameGetChild(dlg, MERC_CONFIRM_CHILD_EDIT);
  const FrameId clear = FrameGetChild(dlg, MERC_CONFIRM_CHILD_CLEAR);
  EXPECT_FALSE(FrameIsEnabled(clear));
  // Case, outer spaces and repeated inner spaces do not matter, but the whole name must match: a
  // beginning of it, one extra letter or the name followed by more text leaves the button
  // disabled.
  const struct {
    const wchar_t* typed;
    bool           enabled;
  } cases[] = {{L"Ayla", false}, {L"ayla   dun", true}, {L"Ayla Dun", true}, {L"Ayla Dunn", false},
               {L"  AYLA dun ", true}, {L"", false}, {L"Ayla Dun Ayla Dun Ayla", false}};
  for (const auto& c : cases) {
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(c.typed), nullptr);
    // The notification carries no text, so the edit box must already hold the new string when it
    // is sent.
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    EXPECT_EQ(c.enabled, FrameIsEnabled(clear)) << "typed \"" << std::string(c.typed, c.typed + std::wcslen(c.typed)) << "\"";
  }
  // Cancel keeps the mercenary.
  FrameNotify(FrameGetChild(dlg, MERC_CONFIRM_CHILD_KEEP), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(dlg));
  EXPECT_TRUE(g_requests.empty());
  // Clear: the request for the slot's hero.
  Click(MERC_CHILD_APPLY);
  // The cancelled dialog's id is no longer valid, so the new dialog and its children are looked up
  // afresh.
  const FrameId again = Child(MERC_CHILD_CONFIRM);
  FrameSendMessage(FrameGetChild(again, MERC_CONFIRM_CHILD_EDIT), CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(L"Ayla Dun"),
                   nullptr);
  FrameNotify(FrameGetChild(again, MERC_CONFIRM_CHILD_EDIT), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  FrameNotify(FrameGetChild(again, MERC_CONFIRM_CHILD_CLEAR), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(again));
  ASSERT_EQ(1u, g_requests.size());
  EXPECT_EQ("merc clear 28", g_requests[0]);
}

TEST_F(MercWindowTest, PreviewOfAnEmptyAndAFilledSlot) {
  Fill(1, L"Ayla Dun", 0x11);
  // An empty slot previews the player's own worn items. Slots 2 to 6 are shown in each case, flag
  // 0x10 adds slot 7 and 0x40 adds slot 8; slots 0 and 1 are left out although the fixture fills
  // them.
  const struct {
    uint32_t              display;
    std::vector<uint32_t> slots;
  } cases[] = {{0, {2, 3, 4, 5, 6}}, {0x10, {2, 3, 4, 5, 6, 7}}, {0x40, {2, 3, 4, 5, 6, 8}}, {0x50, {2, 3, 4, 5, 6, 7, 8}}};
  for (const auto& c : cases) {
    g_displayFlags = c.display;
    g_msgs.clear();
    Open();
    const FrameId preview = Child(MERC_CHILD_PREVIEW);
    // The last showing: the messages after the last clear of the doll.
    std::vector<uint32_t> slots;
    for (const Msg& m : g_msgs) {
      if (m.frame != preview)
        continue;
      // Setting the composite starts a new showing, so items gathered from an earlier one are
      // dropped.
      if (m.msg == DOLL_MSG_SET_COMPOSITE)
        slots.clear();
      if (m.msg == DOLL_MSG_SET_ITEM) {
        slots.push_back(m.w[1]);
        EXPECT_EQ(60 + m.w[1], m.w[0]);
      }
    }
    EXPECT_EQ(c.slots, slots) << c.display;
    EXPECT_EQ(g_appearance, MsgsOf(preview, DOLL_MSG_SET_APPEARANCE).back().w[0]);
    FrameDestroy(window);
  }
  g_msgs.clear();
  Open();
  Pick(1);
  const FrameId preview = Child(MERC_CHILD_PREVIEW);
  EXPECT_EQ(0x11u, MsgsOf(preview, DOLL_MSG_SET_APPEARANCE).back().w[0]);
  std::vector<Msg> items = MsgsOf(preview, DOLL_MSG_SET_ITEM);
  // Opening first shows empty slot 0 with worn items, so only the last nine messages belong to the
  // pick: they set all nine slots to 0. The check also keeps the unsigned size() - 9 from
  // wrapping.
  ASSERT_GE(items.size(), 9u);
  for (size_t i = items.size() - 9; i < items.size(); ++i)
    EXPECT_EQ(0u, items[i].w[0]);
  const std::vector<Msg> parts = MsgsOf(preview, DOLL_MSG_SET_COMPONENT_ITEM);
  // Exactly two: the zero look entries send nothing, and the earlier showing of empty slot 0 sent
  // no components.
  ASSERT_EQ(2u, parts.size());
  EXPECT_EQ(5u, parts[0].w[1]);
  EXPECT_EQ(uint32_t(MERC_NO_HIGH_HALF), parts[1].w[1]);  // no second byte: 43
}

TEST_F(MercWindowTest, APortraitsPressSelectsItsSlot) {
  Fill(2, L"Ayla Dun", 0x11);
  Open();
  FrameMouseMsg m = {0, 0, 5, 5, 1, 1, 0};
  // Unlike Pick, this presses the portrait itself, so the route from the item through the picker
  // to the window is exercised as well.
  Raw(Item(2), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  EXPECT_EQ(2, SelectedItem());
  EXPECT_EQ(std::wstring(TextEncodeF(MERC_TEXT_FILLED, TEXT_PARAM_STR1, L"Ayla Dun", 0)), Info());
  EXPECT_EQ(0xFFF0D050u, MsgsOf(Item(2), DOLL_MSG_SET_BACKGROUND_COLOR).back().w[0]);
  // Slot 0 was selected on opening, so its last colour shows that it was repainted as unselected
  // when slot 2 took over.
  EXPECT_EQ(0xFF100060u, MsgsOf(Item(0), DOLL_MSG_SET_BACKGROUND_COLOR).back().w[0]);
}

}  // namespace
