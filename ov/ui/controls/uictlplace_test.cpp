// The window placement proxy and the stat row; expected values from
// testdata/gen_uictlsmall.py.
#include "ov/ui/controls/uictlsmall_testing.h"

namespace {

enum : uint32_t { PREF = 20 };

// Each test decides when the proxy appears: SetUp makes only the parent and an unsized target, and
// Proxy() is called before or after the target gets its rectangle. The 3 in param repeats the
// number target is created with, so the two must change together.
class PlaceTest : public SmallCtlTest {
 protected:
  void SetUp() override {
    SmallCtlTest::SetUp();
    parent = Parent();
    target = FrameCreate(parent, 0, 3, BareProc, 0, nullptr);
  }
  FrameId Proxy() {
    FrameId proxy = FrameCreate(parent, 0, 4, UiCtlPlaceProc, (uintptr_t)&param, nullptr);
    Step();
    return proxy;
  }
  // Turns position and size into edges, so origin {100, 200} with size {300, 150} compares as
  // {100, 200, 400, 350}.
  static MathRect RectOf(FrameId frameId) {
    FramePoint pos, size;
    FrameGetMetrics(frameId, &pos, &size, nullptr, nullptr);
    return MathRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  }
  UiPlaceParam param  = {3, PREF};
  FrameId      parent = 0, target = 0;
};

TEST_F(PlaceTest, ProxyWaitsForItsTargetToHaveASize) {
  FrameId proxy = Proxy();
  EXPECT_EQ(MathRect({0, 0, 0, 0}), RectOf(target));
  // Time alone must not place the proxy while the target is still empty; only after the target has
  // a size does the next advance do it.
  Advance(0.05f);
  EXPECT_EQ(MathRect({0, 0, 0, 0}), RectOf(proxy));
  FrameSetRectOrigin(target, FramePoint{100, 200}, FramePoint{300, 150});
  Step();
  Advance(0.05f);
  Step();
  EXPECT_EQ(MathRect({100, 200, 400, 350}), RectOf(proxy));
  // Once placed it no longer follows every frame.
  FrameSetRectOrigin(target, FramePoint{50, 60}, FramePoint{300, 150});
  Step();
  Advance(0.05f);
  Step();
  EXPECT_EQ(MathRect({100, 200, 400, 350}), RectOf(proxy));
  EXPECT_TRUE(FrameTestStyles(proxy, FRAME_STYLE_POPUP));
}

TEST_F(PlaceTest, ArrowsMoveTargetAndProxyAndStore) {
  FrameSetRectOrigin(target, FramePoint{100, 200}, FramePoint{300, 150});
  Step();
  FrameId proxy = Proxy();
  float   scale = FrameGetUiScale();
  // The expected origin is carried from case to case, since the target is not put back between
  // keys. Each step in kArrowCases is multiplied by the UI scale.
  float   x = 100, y = 200;
  for (const ArrowCase& c : kArrowCases) {
    // Read before the key is sent, so that the check below demands exactly one store per key
    // press.
    uint32_t stores = Rc1Doubles::WindowStores();
    Key(proxy, c.key);
    Step();
    x += c.dx * scale;
    y += c.dy * scale;
    EXPECT_EQ(MathRect({x, y, x + 300, y + 150}), RectOf(target)) << c.key;
    EXPECT_EQ(MathRect({x, y, x + 300, y + 150}), RectOf(proxy)) << c.key;
    EXPECT_EQ(stores + 1, Rc1Doubles::WindowStores()) << c.key;
    // The stored record places the window where it now is.
    PrefWindow stored;
    PrefGetWindow(PREF, &stored);
    PrefPlacement placement;
    PrefWindowToPlacement(stored, &placement);
    // A fresh frame given the stored record has to land exactly on the target, which tests the
    // record by its effect rather than by its raw fields. It is destroyed in each pass so that the
    // number 9 is free for the next.
    FrameId check = FrameCreate(parent, 0, 9, BareProc, 0, nullptr);
    FrameSetPlacement(check, FramePlacement{placement.flags, placement.v[0], placement.v[1], placement.v[2],
                                            placement.v[3]});
    Step();
    EXPECT_EQ(RectOf(target), RectOf(check)) << c.key;
    FrameDestroy(check);
  }
  // Other keys move nothing.
  uint32_t stores = Rc1Doubles::WindowStores();
  Key(proxy, 40);
  EXPECT_EQ(stores, Rc1Doubles::WindowStores());
}

TEST_F(PlaceTest, DoubleClickRestoresTheSavedRecordKeepingTheShownBit) {
  // This record must be stored before Proxy() runs, because it is the one the double click brings
  // back later.
  Rc1Doubles::SetWindow(PREF, PrefWindow{PREF_WINDOW_SHOWN | 0x04, 10, 20, 30, 40});
  FrameSetRectOrigin(target, FramePoint{100, 200}, FramePoint{300, 150});
  Step();
  FrameId proxy = Proxy();
  // Moved and hidden since the proxy was made.
  Rc1Doubles::SetWindow(PREF, PrefWindow{0x08, 1, 2, 3, 4});
  // The leading 0 makes this a single click: it gives the proxy the focus but leaves the
  // preference alone, so e1 is still 1.
  FrameNonclientMsg single = {0, 1u << 12, 12, 12};
  Send(proxy, FRAME_MSG_NONCLIENT, &single);
  EXPECT_TRUE(FrameIsFocused(proxy));
  PrefWindow now;
  PrefGetWindow(PREF, &now);
  EXPECT_EQ(1.0f, now.e1);
  FrameNonclientMsg twice = {1, 1u << 12, 12, 12};
  Send(proxy, FRAME_MSG_NONCLIENT, &twice);
  PrefGetWindow(PREF, &now);
  // The position and the 0x04 come from the saved record, the shown bit from the record in force
  // at the click. That one was 0x08, without the shown bit, so 0x04 alone remains.
  EXPECT_EQ(0x04u, now.flags);
  EXPECT_EQ((std::vector<float>{10, 20, 30, 40}), (std::vector<float>{now.e1, now.e2, now.e3, now.e4}));
}

TEST_F(PlaceTest, HitTestFindsHandlesThenTheBody) {
  FrameSetRectOrigin(target, FramePoint{100, 200}, FramePoint{300, 150});
  Step();
  FrameId proxy = Proxy();
  // Points are relative to a 300 by 150 proxy with y growing upward, so {0, 150} is the upper left
  // corner. The last case, {3, 3}, shows that a corner handle reaches a little way inward.
  struct {
    float    x, y;
    uint32_t element;
  } cases[] = {{0, 150, 4}, {300, 150, 5}, {300, 0, 6}, {0, 0, 7},    {150, 150, 8},
               {300, 75, 9}, {150, 0, 10}, {0, 75, 11},  {150, 75, 12}, {3, 3, 7}};
  for (const auto& c : cases) {
    // No case expects 0, so a handler that answers without writing the element fails.
    uint32_t        code = 0;
    FrameHitTestMsg hit  = {{c.x, c.y}, {300, 150}, &code};
    EXPECT_EQ(1, Send(proxy, FRAME_MSG_HIT_TEST, &hit));
    EXPECT_EQ(c.element, code) << c.x << " " << c.y;
  }
}

// A window that needs at least 200 x 120.
int MinSizeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
    // The minimum acts only when less is offered: 100 by 60 becomes 200 by 120, while 300 by 150
    // stays as it is.
    measure->size[0] = std::max(200.0f, measure->availWidth);
    measure->size[1] = std::max(120.0f, measure->availHeight);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(PlaceTest, DraggedEdgesKeepTheOppositeEdgesOfTheTarget) {
  FrameSubclass(target, MinSizeProc, 0);
  FrameSetRectOrigin(target, FramePoint{100, 200}, FramePoint{300, 150});
  Step();
  FrameId proxy = Proxy();
  // The proxy dragged down to {150, 250, 250, 310}: the target, 200 x 120
  // at least, keeps its right edge while a left handle is dragged, its
  // lower edge while an upper handle is.
  struct {
    // For element 11 the right edge stays at 250, so the left one goes to 250 - 200 = 50; the top
    // stays at 310, so the bottom goes to 310 - 120 = 190. For element 8 the bottom stays at 250
    // instead, and the top becomes 370.
    uint32_t element;
    MathRect target;
  } cases[] = {
      {11, {50, 190, 250, 310}},   // left edge
      {9, {150, 190, 350, 310}},   // right edge
      {8, {150, 250, 350, 370}},   // upper edge
      {4, {50, 250, 250, 370}},    // upper left corner
      {7, {50, 190, 250, 310}},    // lower left corner
  };
  for (const auto& c : cases) {
    // The press tells the proxy which handle is held, and the move that follows depends on it, so
    // every case sends its own press first.
    FrameNonclientMsg drag = {0, 1u << c.element, c.element, c.element};
    Send(proxy, FRAME_MSG_NONCLIENT, &drag);
    FrameMovedRecord moved = {150, 250, 100, 60, 800, 600};
    Send(proxy, FRAME_MSG_MOVED, &moved);
    Step();
    EXPECT_EQ(c.target, RectOf(target)) << c.element;
  }
}

using StatTest = SmallCtlTest;

TEST_F(StatTest, SignedValueShowsItsMagnitude) {
  FrameId stat = FrameCreate(Parent(), 0, 1, UiCtlStatProc, 0, nullptr);
  FrameId value = FrameGetChild(stat, 1);
  ASSERT_TRUE(value && FrameGetChild(stat, 0));
  for (const StatCase& c : kStatCases) {
    // The cast through uint32_t keeps a negative value to 32 bits: -5 is sent as 0xFFFFFFFB and
    // not sign-extended to pointer width.
    FrameSendMessage(stat, UI_STAT_MSG_SET_NUMBER, (void*)(uintptr_t)(uint32_t)c.value, nullptr);
    CArray<wchar_t> coded;
    CtlTextGetCodedText(value, &coded);
    ASSERT_FALSE(coded.IsEmpty());
    // The sign shows only in the choice of c.text; the number put into it is the magnitude.
    std::wstring expected = TextEncodeF(c.text, TEXT_PARAM_NUM1, c.magnitude, 0);
    EXPECT_EQ(expected, std::wstring(coded.Ptr())) << c.value;
  }
  EXPECT_EQ(MathRect({0, 2, 0, 2}), Insets(stat));
}

TEST_F(StatTest, SmallCompanions) {
  FrameId parent = Parent();
  FrameId titled = FrameCreate(parent, 0, 1, UiCtlTitledFrameProc, 0, nullptr);
  FrameSetRectOrigin(titled, FramePoint{10, 10}, FramePoint{200, 100});
  Step();
  std::vector<HGrModel> strip = WithArt(titled, 0, 134732);
  ASSERT_EQ(1u, strip.size());
  // The frame is 200 by 100, so the strip starts 5 in from each side and rises 12 above the top
  // edge. Its lower edge, 80, is the height less the top inset of 20 checked next.
  EXPECT_EQ(MathRect({5, 80, 195, 112}), Bounds(strip[0]));
  EXPECT_EQ(MathRect({0, 0, 0, 20}), Insets(titled));

  FrameId plus = FrameCreate(parent, 0, 2, UiCtlPlusBtnProc, 0, nullptr);
  EXPECT_TRUE(FrameTestStyles(plus, UI_BTN_STYLE_BACKGROUND));
  // A plain compact button with a + label serves as the yardstick; the plus button must come out
  // exactly 16 wider.
  FrameId bare = FrameCreate(parent, UI_BTN_STYLE_BACKGROUND, 3, UiCtlBtnProc,
                             (uintptr_t)TextEncodeF(8, TEXT_PARAM_STR1, L"+", 0), nullptr);
  FrameSetClassFlags(bare, UiCtlBtnProc, UI_BTN_COMPACT, 0);
  TextDouble::CompleteAll();
  EXPECT_EQ(Measure(bare).x + 16, Measure(plus).x);

  FrameId small = FrameCreate(parent, 0, 4, UiCtlSmallTextProc, 0, nullptr);
  EXPECT_EQ(3u, FrameGetTextStyle(small));
}

}  // namespace
