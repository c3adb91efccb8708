// The gold entry on the frame system over the recording graphics back end,
// the item client's purses as doubles: typing into either box, spinning,
// the limits, following the purses with notifications 6, 7 and 8, and a
// parent that destroys the entry while it hears.
#include <string>
#include <vector>

#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmgold.h"

namespace {
uint32_t g_gold, g_storage, g_inventory;
}  // namespace

uint32_t ItemCliHasInventory() { return g_inventory; }
// The item client asserts an inventory for its purses.
uint32_t ItemCliGetGold() {
  EXPECT_TRUE(g_inventory);
  return g_gold;
}
uint32_t ItemCliGetStorageGold() {
  EXPECT_TRUE(g_inventory);
  return g_storage;
}

namespace {

struct Heard {
  uint32_t notifyId, value;
};
std::vector<Heard> g_heard;
uint32_t           g_destroyOn;

int OwnerProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->notifyId >= GOLD_NOTIFY_VALUE && n->notifyId <= GOLD_NOTIFY_BELOW) {
      g_heard.push_back({n->notifyId, n->value});
      if (n->notifyId == g_destroyOn)
        FrameDestroy(n->childId);
    }
  }
  return 0;
}

class GmGoldEditTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    g_gold = g_storage = 0;
    g_inventory        = 1;
    g_heard.clear();
    g_destroyOn = 0;
    owner       = FrameCreate(0, 0, 0, OwnerProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{800, 600});
  }
  FrameId Open(uint32_t style) { return FrameCreate(owner, style, 4, GmGoldEditProc, 0, nullptr); }
  static std::wstring Box(FrameId entry, int32_t code) {
    wchar_t text[32] = {};
    FrameSendMessage(FrameGetChild(entry, code), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)32, text);
    return text;
  }
  static std::wstring Boxes(FrameId entry) { return Box(entry, 1) + L"|" + Box(entry, 0); }
  static void Type(FrameId entry, int32_t code, const wchar_t* text) {
    FrameId edit = FrameGetChild(entry, code);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  static uint32_t Value(FrameId entry) {
    uint32_t v = 0;
    FrameSendMessage(entry, GOLD_EDIT_MSG_GET_VALUE, nullptr, &v);
    return v;
  }
  static void Set(FrameId entry, uint32_t msg, uint32_t word) {
    FrameSendMessage(entry, msg, (void*)(uintptr_t)word, nullptr);
  }
  static std::string HeardText() {
    std::string s;
    for (const Heard& h : g_heard)
      s += (s.empty() ? "" : " ") + std::to_string(h.notifyId) + ":" + std::to_string(h.value);
    g_heard.clear();
    return s;
  }
  FrameId owner = 0;
};

TEST_F(GmGoldEditTest, TypingSpinningAndLimits) {
  FrameId entry = Open(0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(Boxes(entry), L"0|0");
  Set(entry, GOLD_EDIT_MSG_SET_MAXIMUM, 4294967295u);
  Set(entry, GOLD_EDIT_MSG_SET_VALUE, 1234);
  EXPECT_EQ(Boxes(entry), L"1|234");
  EXPECT_EQ(HeardText(), "");  // the messages do not notify

  const struct {
    int32_t        box;
    const wchar_t* typed;
    uint32_t       value;
    const wchar_t* shown;
    const char*    heard;
  } typing[] = {
      {1, L"5", 5234, L"5|234", "6:5234"},
      {0, L"2500", 7500, L"7|500", "6:7500"},
      // 4,294,968 platinum is beyond 32 bits: refused, the boxes written again.
      {1, L"4294968", 7500, L"7|500", ""},
      // 4,294,967 platinum and 500 gold pass 32 bits by 205: refused too.
      {1, L"4294967", 7500, L"7|500", ""},
      {1, L"", 500, L"0|500", "6:500"},
  };
  for (const auto& t : typing) {
    Type(entry, t.box, t.typed);
    EXPECT_EQ(Value(entry), t.value) << "box " << t.box;
    EXPECT_EQ(Boxes(entry), t.shown);
    EXPECT_EQ(HeardText(), t.heard);
  }

  // Spinners: platinum by 1,000, gold by 1, within the limits.
  Set(entry, GOLD_EDIT_MSG_SET_MAXIMUM, 2000);
  Set(entry, GOLD_EDIT_MSG_SET_VALUE, 1500);
  FrameNotify(FrameGetChild(entry, 5), CTL_SCROLL_NOTIFY_LINE_BACK, 0, nullptr);
  EXPECT_EQ(Value(entry), 2000u);
  EXPECT_EQ(HeardText(), "6:2000");
  FrameNotify(FrameGetChild(entry, 4), CTL_SCROLL_NOTIFY_LINE_BACK, 0, nullptr);
  EXPECT_EQ(Value(entry), 2000u);
  EXPECT_EQ(HeardText(), "");
  FrameNotify(FrameGetChild(entry, 4), CTL_SCROLL_NOTIFY_LINE_FORWARD, 0, nullptr);
  EXPECT_EQ(Value(entry), 1999u);
  EXPECT_EQ(Boxes(entry), L"1|999");
  EXPECT_EQ(HeardText(), "6:1999");

  Set(entry, GOLD_EDIT_MSG_SET_MINIMUM, 500);
  Set(entry, GOLD_EDIT_MSG_SET_VALUE, 10);
  EXPECT_EQ(Value(entry), 500u);
  Set(entry, GOLD_EDIT_MSG_SET_TO_MAX, 0);
  EXPECT_EQ(Value(entry), 2000u);
}

TEST_F(GmGoldEditTest, FollowingThePurses) {
  // Withdrawing: the character carries 99,500, so at most 500 whatever the
  // storage holds.
  g_gold    = 99500;
  g_storage = 7000;
  FrameId entry = Open(GOLD_EDIT_WITHDRAW);
  uint32_t maximum = 0;
  FrameSendMessage(entry, GOLD_EDIT_MSG_GET_MAXIMUM, nullptr, &maximum);
  EXPECT_EQ(maximum, 500u);
  HeardText();
  Set(entry, GOLD_EDIT_MSG_SET_TO_MAX, 0);
  EXPECT_EQ(Boxes(entry), L"0|500");

  uint32_t report[2] = {0, 99800};
  g_gold             = 99800;
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, report, nullptr);
  EXPECT_EQ(Value(entry), 200u);
  EXPECT_EQ(HeardText(), "6:200 7:200");
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, report, nullptr);
  EXPECT_EQ(HeardText(), "");  // nothing changed

  Set(entry, GOLD_EDIT_MSG_SET_MINIMUM, 100);
  g_storage = 50;
  FrameBroadcastMessage(UI_MSG_STORAGE_GOLD_CHANGED, report, nullptr);
  EXPECT_EQ(Value(entry), 100u);  // the minimum wins
  EXPECT_EQ(HeardText(), "6:100 7:50 8:0");

  // Stopped following: the purses change nothing.
  Set(entry, GOLD_EDIT_MSG_FOLLOW, 0);
  g_storage = 5000;
  FrameBroadcastMessage(UI_MSG_STORAGE_GOLD_CHANGED, report, nullptr);
  EXPECT_EQ(HeardText(), "");

  // Depositing into a full storage: nothing.
  g_storage = 1000000;
  FrameId deposit = Open(GOLD_EDIT_DEPOSIT);
  FrameSendMessage(deposit, GOLD_EDIT_MSG_GET_MAXIMUM, nullptr, &maximum);
  EXPECT_EQ(maximum, 0u);
}

TEST_F(GmGoldEditTest, ParentDestroyingTheEntryWhileHearing) {
  g_gold        = 5000;
  FrameId entry = Open(GOLD_EDIT_SPEND);
  Set(entry, GOLD_EDIT_MSG_SET_MINIMUM, 3000);
  Set(entry, GOLD_EDIT_MSG_SET_TO_MAX, 0);
  HeardText();
  g_destroyOn        = GOLD_NOTIFY_VALUE;
  g_gold             = 1000;
  uint32_t report[2] = {0, 1000};
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, report, nullptr);
  EXPECT_FALSE(FrameIsValid(entry));
  EXPECT_EQ(HeardText(), "6:3000");  // nothing after the entry went
}

}  // namespace

// ---- the gold amount dialog ----
const wchar_t* ItemCliGetGoldText(uint32_t amount, uint32_t) { return TextEncodeF(4, TEXT_PARAM_NUM1, amount, 0); }

namespace {

class GmGoldSplitTest : public GmGoldEditTest {
 protected:
  FrameId OpenDialog(uint32_t style) {
    GmGoldSplitParam param = {TextEncode(809), TextEncode(808)};
    return FrameCreate(owner, style, 105, GmGoldSplitProc, (uintptr_t)&param, nullptr);
  }
  static void Click(FrameId dlg, int32_t code) {
    FrameNotify(FrameGetChild(dlg, code), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  }
  static bool OkEnabled(FrameId dlg) { return FrameIsEnabled(FrameGetChild(dlg, 3)); }
};

TEST_F(GmGoldSplitTest, MaxThenOkHandsTheOwnerTheAmount) {
  g_gold      = 1234;
  FrameId dlg = OpenDialog(0);
  ASSERT_TRUE(dlg);
  FrameId entry = FrameGetChild(dlg, 1);
  EXPECT_EQ(FrameGetFocus(), entry);
  EXPECT_FALSE(OkEnabled(dlg));
  Type(entry, 0, L"0");
  EXPECT_FALSE(OkEnabled(dlg));
  Type(entry, 0, L"7");
  EXPECT_TRUE(OkEnabled(dlg));
  Type(entry, 0, L"0");
  EXPECT_FALSE(OkEnabled(dlg));
  Click(dlg, 2);  // Max
  EXPECT_TRUE(OkEnabled(dlg));
  EXPECT_EQ(Value(entry), 1234u);
  HeardText();
  Click(dlg, 3);
  EXPECT_EQ(HeardText(), "6:1234");
  EXPECT_FALSE(FrameIsValid(dlg));

  // An owner that closes the dialog while it hears.
  dlg         = OpenDialog(0);
  g_destroyOn = GOLD_SPLIT_NOTIFY_OK;
  Click(dlg, 2);
  Click(dlg, 3);
  EXPECT_FALSE(FrameIsValid(dlg));

  dlg = OpenDialog(0);
  Click(dlg, 4);  // Cancel
  EXPECT_FALSE(FrameIsValid(dlg));
}

TEST_F(GmGoldSplitTest, ShrinkingPurseClosesTheDialogAfterTheEntryHasSpoken) {
  g_gold      = 99000;
  g_storage   = 4000;
  FrameId dlg = OpenDialog(GOLD_EDIT_WITHDRAW);
  FrameId entry = FrameGetChild(dlg, 1);
  Set(entry, GOLD_EDIT_MSG_SET_MINIMUM, 1);
  Click(dlg, 2);
  EXPECT_EQ(Value(entry), 1000u);
  g_gold             = 100000;  // nothing can be withdrawn any more
  uint32_t report[2] = {0, 100000};
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, report, nullptr);
  EXPECT_TRUE(FrameIsValid(dlg));  // not inside the entry's notification
  EXPECT_FALSE(OkEnabled(dlg));
  Advance(0.1f);
  EXPECT_FALSE(FrameIsValid(dlg));
  EXPECT_FALSE(FrameIsValid(entry));
}

}  // namespace

// ---- the gold display ----
namespace {

class GmGoldDisplayTest : public GmGoldEditTest {
 protected:
  FrameId Display(uint32_t style, float width = 300, float height = 24) {
    FrameId f = FrameCreate(owner, style, 7, GmGoldProc, 0, nullptr);
    FrameSetRectOrigin(f, FramePoint{0, 0}, FramePoint{width, height});
    return f;
  }
  static std::wstring Coded(FrameId f, int32_t code) {
    CArray<wchar_t> text;
    CtlTextGetCodedText(FrameGetChild(f, code), &text);
    return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
  }
  static std::wstring Number(uint32_t n) { return TextEncodeF(4, TEXT_PARAM_NUM1, n, 0); }
  static bool Shown(FrameId f, int32_t code) { return FrameIsVisible(FrameGetChild(f, code)); }
  static float W(FrameId f, int32_t code) {
    MathRect r;
    FrameGetRect(&r, FrameGetChild(f, code));
    return r.x1 - r.x0;
  }
  static float X(FrameId f, int32_t code) {
    MathRect r;
    FrameGetRect(&r, FrameGetChild(f, code));
    return r.x0;
  }
};

TEST_F(GmGoldDisplayTest, PartsTextsAndLayout) {
  const struct {
    uint32_t style, amount, platinum, gold;
    bool     showPlatinum, label;
  } cases[] = {
      {0, 1234567, 1234, 567, true, false},
      {0, 999, 0, 999, false, false},
      {GOLD_STYLE_PLATINUM, 999, 0, 999, true, false},
      {GOLD_STYLE_GOLD_ONLY, 1234567, 0, 1234567, false, true},
  };
  for (const auto& c : cases) {
    FrameId f = Display(c.style);
    FrameSendMessage(f, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)c.amount, nullptr);
    EXPECT_EQ(Coded(f, 2), Number(c.gold)) << c.amount;
    if (c.showPlatinum)
      EXPECT_EQ(Coded(f, 3), Number(c.platinum)) << c.amount;
    EXPECT_EQ(Shown(f, 1), c.showPlatinum) << c.amount << " style " << c.style;
    EXPECT_EQ(Shown(f, 3), c.showPlatinum) << c.amount << " style " << c.style;
    EXPECT_EQ(FrameGetChild(f, 4) != 0, c.label);
    FrameDestroy(f);
  }

  // From the right: gold coin, gold text, a gap, platinum coin, platinum
  // text, right to left; from the left the other way round.
  for (uint32_t style : {0u, (uint32_t)GOLD_STYLE_LEFT}) {
    FrameId f = Display(style);
    FrameSendMessage(f, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)1234567u, nullptr);
    // The texts are decoded (and so measured) in the first pass, placed in
    // the next.
    Step();
    Step();
    const float coinGold = X(f, 0), coinPlat = X(f, 1), textGold = X(f, 2), textPlat = X(f, 3);
    const float wg = W(f, 2), wp = W(f, 3);
    EXPECT_EQ(W(f, 0), 24.0f);  // a coin is as tall as the display, at most 32
    if (style) {
      EXPECT_EQ(textPlat, 0.0f);
      EXPECT_EQ(coinPlat, wp);
      EXPECT_EQ(textGold, wp + 24 + 4);
      EXPECT_EQ(coinGold, wp + 24 + 4 + wg);
    } else {
      EXPECT_EQ(coinGold, 300.0f - 24);
      EXPECT_EQ(textGold, coinGold - wg);
      EXPECT_EQ(coinPlat, textGold - 4 - 24);
      EXPECT_EQ(textPlat, coinPlat - wp);
    }
    FrameDestroy(f);
  }
}

TEST_F(GmGoldDisplayTest, NoInventoryYet) {
  // Between maps or observing: the purses read as empty.
  g_inventory = 0;
  FrameId price = Display(GOLD_STYLE_AFFORD_ACCOUNT), purse = Display(GOLD_STYLE_CHARACTER);
  FrameSendMessage(price, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)3000u, nullptr);
  EXPECT_EQ(Coded(purse, 2), Number(0));
  FrameId entry = Open(GOLD_EDIT_WITHDRAW);
  uint32_t maximum = 7;
  FrameSendMessage(entry, GOLD_EDIT_MSG_GET_MAXIMUM, nullptr, &maximum);
  EXPECT_EQ(maximum, 0u);
}

TEST_F(GmGoldDisplayTest, FollowingAPurse) {
  g_gold    = 5000;
  g_storage = 42000;
  FrameId character = Display(GOLD_STYLE_CHARACTER), storage = Display(GOLD_STYLE_STORAGE);
  EXPECT_EQ(Coded(character, 3), Number(5));
  EXPECT_EQ(Coded(storage, 3), Number(42));
  uint32_t report[2] = {0, 7250};
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, report, nullptr);
  EXPECT_EQ(Coded(character, 3), Number(7));
  EXPECT_EQ(Coded(character, 2), Number(250));
  EXPECT_EQ(Coded(storage, 3), Number(42));  // the storage's display follows its own purse
}

TEST_F(GmGoldDisplayTest, DraggingTheCoins) {
  g_gold    = 5000;
  g_storage = 0;
  FrameId character = Display(GOLD_STYLE_CHARACTER), storage = Display(GOLD_STYLE_STORAGE);
  FrameId fixed     = Display(GOLD_STYLE_CHARACTER | GOLD_STYLE_NO_DRAG), price = Display(0);
  EXPECT_TRUE(FrameTestStyles(FrameGetChild(character, 0), GOLD_COIN_DRAG_CHARACTER));
  EXPECT_TRUE(FrameTestStyles(FrameGetChild(storage, 1), GOLD_COIN_DRAG_STORAGE));
  for (FrameId none : {fixed, price})
    EXPECT_FALSE(FrameTestStyles(FrameGetChild(none, 0), GOLD_COIN_DRAG_CHARACTER | GOLD_COIN_DRAG_STORAGE));

  // A press on a coin whose purse holds money begins a drag; its end (here
  // without a target) is told to the display's parent with the answer.
  auto press = [](FrameId display, int32_t coin) {
    FrameMouseMsg m = {0, 0, 4, 4, 1, 1, 0};
    IFrame::Send(IFrame::Get(FrameGetChild(display, coin)), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  };
  g_heard.clear();
  press(character, 1);
  FrameDragEnd();
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].notifyId, (uint32_t)GOLD_NOTIFY_DRAG_END);
  EXPECT_EQ(g_heard[0].value, 0u);
  // The storage holds nothing, the price and the fixed display drag nothing.
  press(storage, 0);
  press(price, 0);
  press(fixed, 0);
  EXPECT_EQ(g_heard.size(), 1u);  // no drag began (ending one would be heard)
  // Storage gold arrives: its coin drags; a target's answer is passed on.
  g_storage          = 3000;
  uint32_t report[2] = {0, 3000};
  FrameBroadcastMessage(UI_MSG_STORAGE_GOLD_CHANGED, report, nullptr);
  press(storage, 0);
  FrameDragMsg end = {0, 0, GOLD_DRAG_STORAGE, nullptr, 5, 0, 0};
  IFrame::Send(IFrame::Get(FrameGetChild(storage, 0)), FRAME_MSG_DRAG_END, &end, nullptr);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[1].value, 5u);
  FrameDragEnd();
}

}  // namespace
