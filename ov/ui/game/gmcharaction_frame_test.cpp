// The character action menu on the frame system with the real game button,
// frame list and texts: the list a mask opens, a second click closing it,
// the 4-unit drag onto an action, the cut name, and an owner that destroys or
// rebuilds the menu while it hears the choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/ui/game/gmcharaction.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {

struct Owner {
  std::vector<uint32_t> chosen;
  // What the owner does on hearing a choice: 0 nothing, 1 destroys the
  // menu, 2 rebuilds it (destroys it and makes a new one at the same code).
  int      onChoice = 0;
  uint32_t mask     = 0x3F;
  FrameId  frame = 0, menu = 0;
};
Owner& O() {
  static Owner o;
  return o;
}
std::vector<std::string> g_logs;

void Sink(int, const wchar_t* text) {
  std::string s;
  for (const wchar_t* p = text; *p; ++p)
    s += char(*p);
  g_logs.push_back(s);
}

FrameId MakeMenu(FrameId owner, uint32_t mask, const wchar_t* name) {
  const GmCharActionCreate c = {mask, name};
  const FrameId menu = FrameCreate(owner, 0, 0, GmCharActionProc, reinterpret_cast<uintptr_t>(&c), nullptr);
  FrameSetRectOrigin(menu, FramePoint{0, 0}, FramePoint{120, 20});
  return menu;
}

int OwnerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const auto* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->childCode == 0 && n->notifyId == 9) {
      O().chosen.push_back(n->value);
      if (O().onChoice >= 1)
        FrameDestroy(n->childId);
      if (O().onChoice == 2)
        O().menu = MakeMenu(hdr->frameId, O().mask, L"Other");
    }
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

std::wstring Coded(FrameId text) {
  CArray<wchar_t> coded;
  CtlTextGetCodedText(text, &coded);
  return coded.Count() ? std::wstring(coded.Ptr()) : L"";
}

class GmCharActionTest : public testing::Test {
 protected:
  void SetUp() override {
    O() = Owner();
    g_logs.clear();
    LogSinkRegister(Sink);
    m_root    = gmframes::Start(&m_prop);
    O().frame = FrameCreate(m_root, 0, 1, OwnerProc, 0, nullptr);
    FrameSetRectOrigin(O().frame, FramePoint{100, 300}, FramePoint{300, 20});
  }
  void TearDown() override {
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
  }
  void Make(uint32_t mask, const wchar_t* name = L"Ayla Dun") {
    O().mask = mask;
    O().menu = MakeMenu(O().frame, mask, name);
    FrameLayoutPass();
  }
  static FrameId List() { return FrameIsValid(O().menu) ? FrameGetChild(O().menu, 0) : 0; }
  static void Mouse(uint32_t msg, float x, float y, uint32_t held) {
    FrameMouseMsg m = {0, 0, x, y, 1, held, 0};
    IFrame::Send(IFrame::Get(O().menu), msg, &m, nullptr);
    FrameLayoutPass();
  }
  // The list's actions and texts.
  static std::vector<std::pair<int32_t, std::wstring>> Items() {
    std::vector<std::pair<int32_t, std::wstring>> items;
    if (FrameId list = List())
      for (FrameId item = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); item;
           item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
        items.push_back({FrameGetChildCode(item), Coded(FrameGetChild(item, 0))});
    return items;
  }
  static std::wstring Text(uint32_t id, const wchar_t* name) { return TextEncodeF(id, TEXT_PARAM_STR1, name, 0); }
  // An item's centre in the menu's coordinates.
  static FramePoint Centre(uint32_t action) {
    const FrameId item = FrameGetChild(List(), (int32_t)action);
    MathRect      r;
    FrameGetRect(&r, item);
    FramePoint p = {0, 0};
    FrameMapPoint(&p, List(), FramePoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, O().menu);
    return p;
  }
  static uint32_t Colour(uint32_t action) {
    uint32_t colour = 0;
    FrameSendMessage(FrameGetChild(FrameGetChild(List(), (int32_t)action), 0), CTLTEXT_MSG_GET_COLOR, nullptr,
                     &colour);
    return colour;
  }
  PropContext* m_prop = nullptr;
  FrameId      m_root = 0;
};

using ItemList = std::vector<std::pair<int32_t, std::wstring>>;

TEST_F(GmCharActionTest, AClickOpensTheMasksActionsAndASecondClickCloses) {
  Make(0x25 | 0xC0);
  Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
  EXPECT_EQ((ItemList{{0, Text(443, L"Ayla Dun")}, {2, Text(440, L"Ayla Dun")}, {5, Text(445, L"Ayla Dun")}}), Items());
  // Directly below the name.
  MathRect r, client;
  FrameGetRect(&r, List());
  FrameGetClientRect(&client, O().menu);
  EXPECT_FLOAT_EQ(client.y0, r.y1);
  EXPECT_FLOAT_EQ(client.x0, r.x0);
  // Released without moving: still open.
  Mouse(FRAME_MSG_MOUSE_MOVE, 7, 7, 1);
  Mouse(FRAME_MSG_MOUSE_UP, 7, 7, 0);
  EXPECT_TRUE(List());
  EXPECT_EQ(0xFFF0F0F0u, Colour(0));
  Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
  Mouse(FRAME_MSG_MOUSE_UP, 5, 5, 0);
  EXPECT_FALSE(List());
  EXPECT_TRUE(O().chosen.empty());
  uint32_t checked = 1;
  FrameSendMessage(O().menu, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(0u, checked);
}

TEST_F(GmCharActionTest, NoActionLeavesTheNameInert) {
  Make(0xC0);
  Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
  EXPECT_FALSE(List());
}

TEST_F(GmCharActionTest, LongNameIsCutTo19) {
  Make(0x2, L"ABCDEFGHIJKLMNOPQRSTUVWXY");
  Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
  EXPECT_EQ((ItemList{{1, Text(439, L"ABCDEFGHIJKLMNOPQRS")}}), Items());
  ASSERT_FALSE(g_logs.empty());
  EXPECT_NE(std::string::npos, g_logs.back().find("a name of 25 characters cut to 19"));
}

TEST_F(GmCharActionTest, DraggingFourUnitsHighlightsAndReleaseChooses) {
  Make(0x3F);
  Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
  const FramePoint two = Centre(2), four = Centre(4);
  // Within 4 units of the press: no drag yet, even over an item.
  ASSERT_GT((two.x - 5) * (two.x - 5) + (two.y - 5) * (two.y - 5), 16.0f);
  Mouse(FRAME_MSG_MOUSE_MOVE, 5, 5 - 3.9f, 1);
  Mouse(FRAME_MSG_MOUSE_MOVE, two.x, two.y, 1);
  EXPECT_EQ(0xFFFFEAB8u, Colour(2));
  Mouse(FRAME_MSG_MOUSE_MOVE, four.x, four.y, 1);
  EXPECT_EQ(0xFFF0F0F0u, Colour(2));
  EXPECT_EQ(0xFFFFEAB8u, Colour(4));
  Mouse(FRAME_MSG_MOUSE_UP, four.x, four.y, 0);
  EXPECT_EQ((std::vector<uint32_t>{4}), O().chosen);
  IFrame::TimerPass(0.02f);
  EXPECT_FALSE(List());

  // Released off every item: nothing chosen, the list stays.
  Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
  Mouse(FRAME_MSG_MOUSE_MOVE, 60, 15, 1);
  Mouse(FRAME_MSG_MOUSE_UP, 60, 15, 0);
  EXPECT_EQ((std::vector<uint32_t>{4}), O().chosen);
  EXPECT_TRUE(List());
}

// An item's own click: the owner hears it; the list is hidden at once and
// destroyed once the item's notification has returned.
TEST_F(GmCharActionTest, ClickOnAnItemChoosesIt) {
  Make(0x3F);
  Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
  Mouse(FRAME_MSG_MOUSE_UP, 5, 5, 0);
  const FrameId item = FrameGetChild(List(), 3);
  FrameMouseMsg m    = {0, 0, 1, 1, 1, 0, 0};
  IFrame::Send(IFrame::Get(item), FRAME_MSG_MOUSE_UP, &m, nullptr);
  EXPECT_EQ((std::vector<uint32_t>{3}), O().chosen);
  EXPECT_TRUE(FrameIsValid(item));
  EXPECT_FALSE(FrameIsShown(List()));
  IFrame::TimerPass(0.02f);
  EXPECT_FALSE(List());
}

// The owner destroys or rebuilds the menu while it hears the choice, inside
// the item's own notification: nothing of the old menu is touched after.
TEST_F(GmCharActionTest, OwnerMayDestroyOrRebuildTheMenuWhileHearing) {
  for (int mode : {1, 2}) {
    O().chosen.clear();
    O().onChoice = mode;
    Make(0x3F);
    Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 5, 5, 0);
    const FrameId old  = O().menu;
    const FrameId item = FrameGetChild(List(), 1);
    FrameMouseMsg m    = {0, 0, 1, 1, 1, 0, 0};
    IFrame::Send(IFrame::Get(item), FRAME_MSG_MOUSE_UP, &m, nullptr);
    EXPECT_EQ((std::vector<uint32_t>{1}), O().chosen) << mode;
    EXPECT_FALSE(FrameIsValid(old)) << mode;
    IFrame::TimerPass(0.02f);
    if (mode == 2) {
      ASSERT_TRUE(FrameIsValid(O().menu));
      // The new menu opens and chooses as usual.
      Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
      EXPECT_EQ(6u, Items().size());
      FrameDestroy(O().menu);
    }
    // By a drag as well.
    O().chosen.clear();
    Make(0x3F);
    Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, 1);
    const FramePoint c = Centre(5);
    Mouse(FRAME_MSG_MOUSE_MOVE, c.x, c.y, 1);
    const FrameId dragged = O().menu;
    FrameMouseMsg up      = {0, 0, c.x, c.y, 1, 0, 0};
    IFrame::Send(IFrame::Get(dragged), FRAME_MSG_MOUSE_UP, &up, nullptr);
    EXPECT_EQ((std::vector<uint32_t>{5}), O().chosen) << mode;
    EXPECT_FALSE(FrameIsValid(dragged)) << mode;
    IFrame::TimerPass(0.02f);
    if (FrameIsValid(O().menu))
      FrameDestroy(O().menu);
  }
}

}  // namespace
