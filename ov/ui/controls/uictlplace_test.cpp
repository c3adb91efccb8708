// The window placement proxy and the stat row; expected values from
// testdata/gen_uictlsmall.py.
#include "ov/ui/controls/uictlsmall_testing.h"

namespace {

enum : uint32_t { PREF = 20 };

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
  float   x = 100, y = 200;
  for (const ArrowCase& c : kArrowCases) {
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
  Rc1Doubles::SetWindow(PREF, PrefWindow{PREF_WINDOW_SHOWN | 0x04, 10, 20, 30, 40});
  FrameSetRectOrigin(target, FramePoint{100, 200}, FramePoint{300, 150});
  Step();
  FrameId proxy = Proxy();
  // Moved and hidden since the proxy was made.
  Rc1Doubles::SetWindow(PREF, PrefWindow{0x08, 1, 2, 3, 4});
  FrameNonclientMsg single = {0, 1u << 12, 12, 12};
  Send(proxy, FRAME_MSG_NONCLIENT, &single);
  EXPECT_TRUE(FrameIsFocused(proxy));
  PrefWindow now;
  PrefGetWindow(PREF, &now);
  EXPECT_EQ(1.0f, now.e1);
  FrameNonclientMsg twice = {1, 1u << 12, 12, 12};
  Send(proxy, FRAME_MSG_NONCLIENT, &twice);
  PrefGetWindow(PREF, &now);
  EXPECT_EQ(0x04u, now.flags);
  EXPECT_EQ((std::vector<float>{10, 20, 30, 40}), (std::vector<float>{now.e1, now.e2, now.e3, now.e4}));
}

TEST_F(PlaceTest, HitTestFindsHandlesThenTheBody) {
  FrameSetRectOrigin(target, FramePoint{100, 200}, FramePoint{300, 150});
  Step();
  FrameId proxy = Proxy();
  struct {
    float    x, y;
    uint32_t element;
  } cases[] = {{0, 150, 4}, {300, 150, 5}, {300, 0, 6}, {0, 0, 7},    {150, 150, 8},
               {300, 75, 9}, {150, 0, 10}, {0, 75, 11},  {150, 75, 12}, {3, 3, 7}};
  for (const auto& c : cases) {
    uint32_t        code = 0;
    FrameHitTestMsg hit  = {{c.x, c.y}, {300, 150}, &code};
    EXPECT_EQ(1, Send(proxy, FRAME_MSG_HIT_TEST, &hit));
    EXPECT_EQ(c.element, code) << c.x << " " << c.y;
  }
}

using StatTest = SmallCtlTest;

TEST_F(StatTest, SignedValueShowsItsMagnitude) {
  FrameId stat = FrameCreate(Parent(), 0, 1, UiCtlStatProc, 0, nullptr);
  FrameId value = FrameGetChild(stat, 1);
  ASSERT_TRUE(value && FrameGetChild(stat, 0));
  for (const StatCase& c : kStatCases) {
    FrameSendMessage(stat, UI_STAT_MSG_SET_NUMBER, (void*)(uintptr_t)(uint32_t)c.value, nullptr);
    CArray<wchar_t> coded;
    CtlTextGetCodedText(value, &coded);
    ASSERT_FALSE(coded.IsEmpty());
    std::wstring expected = TextEncodeF(c.text, TEXT_PARAM_NUM1, c.magnitude, 0);
    EXPECT_EQ(expected, std::wstring(coded.Ptr())) << c.value;
  }
  EXPECT_EQ(MathRect({0, 2, 0, 2}), Insets(stat));
}

}  // namespace
