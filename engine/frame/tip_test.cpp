// Tooltips: placement by the anchor and tip flags, copied create bytes, the
// hover naming the active frame, and descriptions changed while shown.
#include <cstring>

#include "engine/frame/inputtest.h"

using namespace FrameTest;

namespace {

// The tooltips' procedure (ProcB) measures 40 x 10 and records the bytes its
// create parameter points at, when it is made and when it goes.
std::vector<std::string> g_tips;
const void*              g_param;  // the last tooltip's create parameter

class FrameTip : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    g_tips.clear();
    FrameGetScreenSize(&screen);
    g_hooks[1] = [](const FrameMsgHdr* hdr, void* data, void*) {
      if (hdr->msgId == FRAME_MSG_MEASURE) {
        auto* rec    = (FrameMeasureRecord*)data;
        rec->size[0] = 40;
        rec->size[1] = 10;
      } else if (hdr->msgId == FRAME_MSG_CREATE) {
        const char* bytes = (const char*)((FrameCreateRecord*)data)->createParam;
        *hdr->param       = (uintptr_t)bytes;
        g_param           = bytes;
        g_tips.push_back(std::string("made ") + (bytes ? bytes : "-"));
      } else if (hdr->msgId == FRAME_MSG_DESTROY) {
        const char* bytes = (const char*)*hdr->param;
        g_tips.push_back(std::string("gone ") + (bytes ? bytes : "-"));
      }
      return 0;
    };
    FrameSetMouseFlags(IFrame::Root()->msg.frameId, 0, FRAME_MOUSE_HOVER);
    owner = Box(100, 100, 50, 20);
    other = Box(300, 100, 50, 20);
  }
  FrameId Box(float x, float y, float w, float h) {
    FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
    FrameSetRectOrigin(f, FramePoint{x, y}, FramePoint{w, h});
    FrameLayoutPass();
    FrCacheRender(0);
    GrDouble::EndFrame();
    return f;
  }
  void Move(float x, float y) {
    EventMouse e = {5, 0, x / screen.x, y / screen.y, 0, 0};
    Dispatch(EVENT_MOUSE_MOVE, &e, sizeof(e));
  }
  FrameId Tip() { return FrameGetChild(0, FRAME_CODE_TOOLTIP); }
  MathRect TipRect() {
    FrameLayoutPass();
    MathRect r = {0, 0, 0, 0};
    if (FrameId tip = Tip())
      FrameGetRect(&r, tip);
    return r;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(g_tips);
    return out;
  }

  FramePoint screen = {0, 0};
  FrameId    owner = 0, other = 0;
};

typedef std::vector<std::string> Lines;

TEST_F(FrameTip, TheFlagsPlaceTheTooltipBesideItsOwner) {
  FrameSetTip(owner, 0, ProcB, nullptr, 0);
  EXPECT_TRUE(FrameHasTip(owner));
  EXPECT_FALSE(FrameHasTip(other));
  Move(120, 110);
  ASSERT_TRUE(Tip());
  EXPECT_TRUE(FrameTestStyles(Tip(), FRAME_STYLE_POPUP));
  // The owner is {100, 100, 150, 120}; the tooltip 40 x 10.
  struct Case {
    uint32_t   anchor, tip;
    FramePoint offset;
    float      left, bottom;
  } const kCases[] = {
      {12, 3, {0, 0}, 150, 120},  // the defaults: its lower left on the owner's upper right
      {3, 12, {0, 0}, 60, 90},    // its upper right on the owner's lower left
      {8, 8, {2, -3}, 107, 107},  // its top middle on the owner's top middle, moved
      {4, 2, {0, 0}, 150, 105},
      {0, 0, {0, 0}, 105, 105},   // middle on middle
  };
  for (const Case& c : kCases) {
    FrameSetTipParams(owner, c.anchor, c.tip, c.offset);
    MathRect r = TipRect();
    EXPECT_FLOAT_EQ(r.x0, c.left) << c.anchor << " " << c.tip;
    EXPECT_FLOAT_EQ(r.y0, c.bottom) << c.anchor << " " << c.tip;
    EXPECT_FLOAT_EQ(r.x1 - r.x0, 40);
    EXPECT_FLOAT_EQ(r.y1 - r.y0, 10);
  }
  // The tooltip never takes the mouse: the owner stays hovered under it.
  Move(121, 111);
  EXPECT_EQ(FrameGetMouseOver(), owner);
}

TEST_F(FrameTip, TheHoverChoosesTheTooltipAndKeepsItOverItsOwnTip) {
  char a[] = "owner", b[] = "other";
  FrameSetTip(owner, 0, ProcB, a, sizeof(a));
  FrameSetTip(other, 0, ProcB, b, sizeof(b));
  // Later changes to the caller's bytes do not reach the tooltip.
  memcpy(a, "xxxxx", 5);
  Move(120, 110);
  EXPECT_EQ(Take(), (Lines{"made owner"}));
  FrameId tip = Tip();
  // The tooltip itself (or a child of it) named by the hover keeps it.
  FrameSetActiveTip(tip);
  FrameId inner = FrameCreate(tip, 0, 0, ProcA, 0, nullptr);
  FrameSetActiveTip(inner);
  EXPECT_EQ(Tip(), tip);
  Move(320, 110);
  EXPECT_EQ(Take(), (Lines{"gone owner", "made other"}));
  Move(600, 600);
  EXPECT_EQ(Take(), (Lines{"gone other"}));
  EXPECT_FALSE(Tip());
}

TEST_F(FrameTip, ClearingAndSettingAgainWhileActive) {
  char bytes[] = "first";
  FrameSetTip(owner, 0, ProcB, bytes, sizeof(bytes));
  Move(120, 110);
  FrameClearTip(owner);
  EXPECT_FALSE(FrameHasTip(owner));
  EXPECT_FALSE(Tip());
  // Shown without a hover change; a shorter description reuses the record.
  IFrame::TipRecord* record = FrameGetRecord(owner)->tip;
  FrameSetTip(owner, 0, ProcB, "two", 4);
  EXPECT_EQ(FrameGetRecord(owner)->tip, record);
  EXPECT_EQ(Take(), (Lines{"made first", "gone first", "made two"}));
  // A longer one replaces it: the shown tooltip still reads its bytes while
  // it goes.
  FrameSetTip(owner, 0, ProcB, "a longer text", 14);
  EXPECT_EQ(Take(), (Lines{"gone two", "made a longer text"}));
  // Set again from its own copy while shown: the old tooltip goes first.
  FrameSetTip(owner, 0, ProcB, g_param, 14);
  EXPECT_EQ(Take(), (Lines{"gone a longer text", "made a longer text"}));
  // The owner's death takes its tooltip along.
  FrameDestroy(owner);
  EXPECT_EQ(Take(), (Lines{"gone a longer text"}));
  EXPECT_FALSE(Tip());
}

}  // namespace
