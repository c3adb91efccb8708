// The guild tabard designer on the frame system over the recording graphics
// back end: the pane with its colour, emblem and pattern pickers and the
// arrow buttons; the doll, the swatch grid and the clients doubled
// (testing/vnguild_doubles.cpp).
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/guild/guildcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnguild.h"
#include "ov/ui/game/vendor/vnguildwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"

#include "ov/ui/game/vendor/testing/vnguild_doubles.h"

using namespace VnGuildDoubles;

namespace {

enum : int32_t {
  TAB_HELP = 0, TAB_DOLL = 1, TAB_COLOR = 2, TAB_EMBLEM = 3, TAB_PATTERN = 4, TAB_ZOOM = 5,
  TAB_ACCEPT = 6, TAB_RANDOM = 7, TAB_CANCEL = 8, TAB_GOLD = 9, TAB_ERROR = 10,
};
constexpr uint32_t kPrice = 10000;

std::vector<uint32_t> Words(const ConstTabard& t) {
  uint32_t w[VN_TABARD_WORDS];
  VnTabardToWords(t, w);
  return std::vector<uint32_t>(w, w + VN_TABARD_WORDS);
}

// Log lines kept while a test runs.
std::vector<std::wstring> g_log;
void Sink(int, const wchar_t* text) { g_log.push_back(text); }

class VnTabardTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    VnGuildDoubles::Reset();
    g_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    UiCtlEventFixture::TearDown();
  }
  // A guild leader with the gold, and the guild's tabard.
  void Leader(const ConstTabard* tabard) {
    g_ownGuild = 4;
    g_guildName = L"Test Guild";
    g_rank = VN_GUILD_LEADER_RANK;
    g_gold = kPrice;
    g_hasTabard = tabard != nullptr;
    if (tabard)
      g_tabard = *tabard;
  }
  FrameId Open() {
    const VendorServiceDesc desc = {9, 9, kPrice, 1};
    FrameId pane = FrameCreate(parent, 0, 7, VendorGuildTabardProc, (uintptr_t)&desc, nullptr);
    FrameSetRectOrigin(pane, FramePoint{0, 0}, FramePoint{600, 500});
    FrameLayoutPass();
    Notes().clear();
    return pane;
  }
  static bool AcceptOn(FrameId pane) { return FrameIsEnabled(FrameGetChild(pane, TAB_ACCEPT)); }
  static void Click(FrameId frame, int32_t code) {
    FrameSendMessage(FrameGetChild(frame, code), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  }
  static FrameId Picker(FrameId pane, int32_t code) { return FrameGetChild(pane, code); }
  // What the picker would write now.
  static ConstTabard Written(FrameId pane) {
    ConstTabard t{};
    for (int32_t code : {TAB_COLOR, TAB_EMBLEM, TAB_PATTERN})
      FrameSendMessage(Picker(pane, code), VN_TABARD_MSG_WRITE, &t, nullptr);
    return t;
  }
  bool Closed() {
    for (const CtlNote& n : Notes())
      if (n.notifyId == VENDOR_NOTIFY_CLOSE)
        return true;
    return false;
  }
  static FrameId EmblemList(FrameId picker) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(picker, VN_EMBLEM_CHILD_VIEW), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  static FrameId EmblemItem(FrameId picker, uint32_t index) {
    FrameId item = 0;
    FrameSendMessage(EmblemList(picker), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)index, &item);
    return item;
  }
  // A press and release at the middle of a frame on the screen.
  void ClickOn(FrameId frame, bool right) {
    MathRect r = {0, 0, 0, 0};
    FrameGetRect(&r, frame);
    const float    x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
    const uint32_t button = right ? 2u : 0u;
    EventMouse     down = {button, 0, x / screen.x, y / screen.y, 1u << button, 0};
    Dispatch(EVENT_MOUSE_DOWN, &down, sizeof(down));
    EventMouse up = {button, 0, x / screen.x, y / screen.y, 0, 0};
    Dispatch(EVENT_MOUSE_UP, &up, sizeof(up));
  }
  bool Logged(const wchar_t* part) const {
    for (const std::wstring& line : g_log)
      if (line.find(part) != std::wstring::npos)
        return true;
    return false;
  }
};

const ConstTabard kDesign = {0x38, 0x5A, 0xF2, 4, 17, 150, 3};

TEST_F(VnTabardTest, WithoutAGuildOnlyHelpAndCancel) {
  FrameId pane = Open();
  EXPECT_TRUE(FrameGetChild(pane, TAB_HELP));
  EXPECT_TRUE(FrameGetChild(pane, TAB_CANCEL));
  for (int32_t code : {TAB_DOLL, TAB_COLOR, TAB_EMBLEM, TAB_PATTERN, TAB_ACCEPT, TAB_RANDOM, TAB_GOLD})
    EXPECT_FALSE(FrameGetChild(pane, code)) << code;
  Click(pane, TAB_CANCEL);
  EXPECT_TRUE(Closed());
}

// A guild with a tabard: the pickers and the doll start with it, Accept
// only while one word differs.
TEST_F(VnTabardTest, CurrentDesignShownAcceptOnlyWhenChanged) {
  Leader(&kDesign);
  FrameId pane = Open();
  EXPECT_EQ(g_dollAgent, kControlledAgent);
  ASSERT_FALSE(g_dollViews.empty());
  EXPECT_EQ(g_dollViews[0], 1u);
  ASSERT_FALSE(g_dollTabards.empty());
  EXPECT_EQ(Words(g_dollTabards.back()), Words(kDesign));
  EXPECT_EQ(Words(Written(pane)), Words(kDesign));
  EXPECT_EQ(FrameGetUserData(FrameGetChild(pane, TAB_GOLD)), kPrice);
  EXPECT_FALSE(AcceptOn(pane));
  // One variation to the right, then back.
  Click(Picker(pane, TAB_PATTERN), VN_PATTERN_CHILD_RIGHT);
  EXPECT_EQ(g_dollTabards.back().trim, 18u);
  EXPECT_EQ(g_dollTabards.back().overlayKind, 3u);  // the guild's flags kept
  EXPECT_TRUE(AcceptOn(pane));
  Click(Picker(pane, TAB_PATTERN), VN_PATTERN_CHILD_LEFT);
  EXPECT_EQ(Words(g_dollTabards.back()), Words(kDesign));
  EXPECT_FALSE(AcceptOn(pane));
}

TEST_F(VnTabardTest, AcceptFollowsRankAndGold) {
  Leader(nullptr);
  g_rank = 4;
  FrameId pane = Open();
  EXPECT_FALSE(AcceptOn(pane));
  g_rank = 5;
  const uint32_t rank = 5;
  FrameBroadcastMessage(UI_MSG_GUILD_RANK, (void*)&rank, nullptr);
  EXPECT_TRUE(AcceptOn(pane));
  g_gold = kPrice - 1;
  const uint32_t gold[2] = {0, kPrice - 1};
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, (void*)gold, nullptr);
  EXPECT_FALSE(AcceptOn(pane));
}

// Without a tabard the design is rolled at once: colours, emblem, pattern
// from the stream in that order, and it can be sent.
TEST_F(VnTabardTest, GuildWithoutTabardStartsWithARolledDesign) {
  Leader(nullptr);
  RandSeed(11, 29);
  VnTabardColors colors{};
  VnTabardColorsRoll(&colors);
  ConstTabard expected{};
  VnTabardColorsWrite(colors, &expected);
  expected.emblem = VnEmblemRoll(VN_EMBLEM_NONE);
  VnPatternRoll(&expected.pattern, &expected.trim);
  RandSeed(11, 29);
  FrameId pane = Open();
  ASSERT_FALSE(g_dollTabards.empty());
  EXPECT_EQ(Words(g_dollTabards.back()), Words(expected));
  EXPECT_TRUE(AcceptOn(pane));
  // Random again: a new emblem, never the one shown.
  for (int i = 0; i < 50; ++i) {
    const uint32_t before = g_dollTabards.back().emblem;
    Click(pane, TAB_RANDOM);
    EXPECT_NE(g_dollTabards.back().emblem, before);
    EXPECT_LT(g_dollTabards.back().emblem, GUILD_EMBLEMS_VALID);
  }
}

TEST_F(VnTabardTest, AcceptSendsTheSevenWordsThenFollowsTheResult) {
  Leader(&kDesign);
  FrameId pane = Open();
  Click(Picker(pane, TAB_PATTERN), VN_PATTERN_CHILD_RIGHT_LARGE);
  ASSERT_TRUE(AcceptOn(pane));
  Click(pane, TAB_ACCEPT);
  ASSERT_EQ(g_setTabards.size(), 1u);
  EXPECT_EQ(g_setTabards[0].price, kPrice);
  EXPECT_EQ(std::vector<uint32_t>(g_setTabards[0].words, g_setTabards[0].words + 7),
            (std::vector<uint32_t>{0x38, 0x5A, 0xF2, 5, 17, 150, 3}));
  EXPECT_FALSE(AcceptOn(pane));
  // A gold change while the request is out offers no second one.
  const uint32_t gold[2] = {0, kPrice};
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, (void*)gold, nullptr);
  EXPECT_FALSE(AcceptOn(pane));
  // Another kind's result is not ours.
  const uint32_t other[2] = {8, 3};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)other, nullptr);
  EXPECT_FALSE(FrameGetChild(pane, TAB_ERROR));
  const uint32_t refused[2] = {9, 3};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)refused, nullptr);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].parent, pane);
  EXPECT_EQ(g_errors[0].coded, std::wstring(TextEncode(VendorTransactErrorText(9, 3))));
  EXPECT_TRUE(AcceptOn(pane));  // the design stays, it may be sent again
  EXPECT_FALSE(Closed());
  Click(pane, TAB_ACCEPT);
  const uint32_t done[1] = {9};
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)done, nullptr);
  EXPECT_TRUE(Closed());
}

TEST_F(VnTabardTest, PatternButtonsWrapAcrossPatterns) {
  const ConstTabard last = {0, 0, 0, 8, 31, 0, 0};
  Leader(&last);
  FrameId pane = Open();
  FrameId picker = Picker(pane, TAB_PATTERN);
  Click(picker, VN_PATTERN_CHILD_RIGHT);
  EXPECT_EQ(Written(pane).pattern, 0u);
  EXPECT_EQ(Written(pane).trim, 0u);
  Click(picker, VN_PATTERN_CHILD_LEFT);
  EXPECT_EQ(Written(pane).pattern, 8u);
  EXPECT_EQ(Written(pane).trim, 31u);
  Click(picker, VN_PATTERN_CHILD_RIGHT_LARGE);
  EXPECT_EQ(Written(pane).pattern, 0u);
  EXPECT_EQ(Written(pane).trim, 31u);
  Click(picker, VN_PATTERN_CHILD_LEFT_LARGE);
  EXPECT_EQ(Written(pane).pattern, 8u);
  EXPECT_EQ(VnArrowButtonImage(1, false), 0u);
  EXPECT_EQ(VnArrowButtonImage(0, true), 3u);
  EXPECT_EQ(VnArrowButtonImage(8, true), 9u);
  EXPECT_EQ(VnArrowButtonImage(3, false), 0u);
}

// Parts: the emblem part first; a part button moves the slider and the
// swatches to its brightness and colour; words 0, 2, 1.
TEST_F(VnTabardTest, ColorPickerEditsThePartChosen) {
  Leader(&kDesign);
  FrameId pane = Open();
  FrameId picker = Picker(pane, TAB_COLOR);
  FrameId slider = FrameGetChild(picker, VN_COLOR_CHILD_BRIGHTNESS);
  auto sliderValue = [&] {
    int32_t v = -1;
    FrameSendMessage(slider, CTL_SLIDER_MSG_GET_VALUE, nullptr, &v);
    return v;
  };
  // Word 2 (0xF2) is the emblem's colour: 15 at brightness 2.
  EXPECT_EQ(sliderValue(), 2);
  EXPECT_EQ(g_swatchSelected, 15);
  ASSERT_EQ(g_swatches.size(), 16u);
  EXPECT_EQ(g_swatches[3], 0x32u);
  Click(picker, VN_COLOR_CHILD_PATTERN);  // word 1: 0x5A
  EXPECT_EQ(sliderValue(), 10);
  EXPECT_EQ(g_swatchSelected, 5);
  EXPECT_EQ(g_swatches[3], 0x3Au);
  // The player picks colour 7 and brightness 4 for the pattern.
  FrameNotify(FrameGetChild(picker, VN_COLOR_CHILD_SWATCHES), 6, 7, nullptr);
  FrameNotify(slider, CTL_SLIDER_NOTIFY_CHANGED, 4, nullptr);
  EXPECT_EQ(g_swatches[0], 0x04u);
  EXPECT_EQ(g_dollTabards.back().trimColor, 0x74u);
  EXPECT_EQ(g_dollTabards.back().baseColor, 0x38u);
  EXPECT_EQ(g_dollTabards.back().emblemColor, 0xF2u);
  EXPECT_TRUE(AcceptOn(pane));
  Click(picker, VN_COLOR_CHILD_BACKGROUND);
  EXPECT_EQ(sliderValue(), 8);
  EXPECT_EQ(g_swatchSelected, 3);
}

// The emblem picker scrolls its view to the selection once the view is laid
// out, not before; a click selects.
TEST_F(VnTabardTest, EmblemPickerScrollsToTheSelectionWhenReady) {
  const ConstTabard design = {0, 0, 0, 0, 0, 170, 0};
  FrameId picker = FrameCreate(parent, 0, 3, VnTabardEmblemPickerProc, (uintptr_t)&design, nullptr);
  FrameId view = FrameGetChild(picker, VN_EMBLEM_CHILD_VIEW);
  ASSERT_TRUE(view);
  FrameSetRectOrigin(picker, FramePoint{0, 0}, FramePoint{320, 150});
  // The view is not laid out yet at creation: nothing scrolled, nothing to
  // scroll by.
  CtlScrollData h = {};
  FrameSendMessage(view, CTL_VIEW_MSG_GET_HSCROLL_DATA, nullptr, &h);
  EXPECT_EQ(h.position, 0);
  Run(10);
  FrameSendMessage(view, CTL_VIEW_MSG_GET_HSCROLL_DATA, nullptr, &h);
  ASSERT_GT(h.pageSize, 0u);
  // Emblem 170 is column 84 of the lower row (86 per row).
  EXPECT_GE(h.position + (int32_t)h.pageSize, 85 * 64);
  EXPECT_LE(h.position, 84 * 64);
  // On the screen: inside the view.
  MathRect item = {0, 0, 0, 0};
  FrameGetRect(&item, EmblemItem(picker, 170));
  EXPECT_GE(item.x0, 0.0f);
  EXPECT_LE(item.x1, 320.0f);
  // A left click on another emblem selects it and tells the pane.
  Notes().clear();
  ClickOn(EmblemItem(picker, 169), false);
  ConstTabard t{};
  FrameSendMessage(picker, VN_TABARD_MSG_WRITE, &t, nullptr);
  EXPECT_EQ(t.emblem, 169u);
  bool told = false;
  for (const CtlNote& n : Notes())
    told |= n.notifyId == VN_TABARD_NOTIFY_CHANGED;
  EXPECT_TRUE(told);
  // A right click does nothing.
  ClickOn(EmblemItem(picker, 168), true);
  FrameSendMessage(picker, VN_TABARD_MSG_WRITE, &t, nullptr);
  EXPECT_EQ(t.emblem, 169u);
  // Every selectable emblem has an item with its own slot; two rows.
  EXPECT_TRUE(EmblemItem(picker, GUILD_EMBLEMS_VALID - 1));
  EXPECT_FALSE(EmblemItem(picker, GUILD_EMBLEMS_VALID));
  EXPECT_NE(VnTabardEmblemItemSlot(EmblemItem(picker, 0)), VnTabardEmblemItemSlot(EmblemItem(picker, 1)));
  MathRect first, lower;
  FrameGetRect(&first, EmblemItem(picker, 0));
  FrameGetRect(&lower, EmblemItem(picker, 86));
  EXPECT_EQ(first.x0, lower.x0);
  EXPECT_EQ(first.y0 - lower.y0, 64.0f);
}

// A server's tabard with words out of range: the defaults, logged; no emblem
// is chosen, so nothing can be sent until the player picks one.
TEST_F(VnTabardTest, OutOfRangeTabardTakesTheDefaults) {
  const ConstTabard bad = {0x100, 0x5A, 0xFFFFFFFF, 9, 32, 172, 0};
  Leader(&bad);
  FrameId pane = Open();
  EXPECT_TRUE(Logged(L"out of range"));
  const ConstTabard shown = Written(pane);
  EXPECT_EQ(Words(shown), (std::vector<uint32_t>{0x08, 0x5A, 0x08, 0, 0, VN_EMBLEM_NONE, 0}));
  EXPECT_FALSE(AcceptOn(pane));
  // The arrow steps stay in range.
  Click(Picker(pane, TAB_PATTERN), VN_PATTERN_CHILD_LEFT);
  EXPECT_EQ(Written(pane).pattern, 8u);
  EXPECT_EQ(Written(pane).trim, 31u);
  EXPECT_FALSE(AcceptOn(pane));
  FrameSetRectOrigin(Picker(pane, TAB_EMBLEM), FramePoint{0, 0}, FramePoint{600, 150});
  Run(10);
  ClickOn(EmblemItem(Picker(pane, TAB_EMBLEM), 0), false);
  EXPECT_EQ(g_dollTabards.back().emblem, 0u);
  EXPECT_TRUE(AcceptOn(pane));
}

TEST_F(VnTabardTest, ZoomTogglesTheView) {
  Leader(&kDesign);
  FrameId pane = Open();
  g_dollViews.clear();
  Click(pane, TAB_ZOOM);
  Click(pane, TAB_ZOOM);
  Click(pane, TAB_ZOOM);
  EXPECT_EQ(g_dollViews, (std::vector<uint32_t>{6, 1, 6}));
}

// Leaving the guild empties the pane; joining one builds it again.
TEST_F(VnTabardTest, FollowsTheGuildMembership) {
  Leader(&kDesign);
  FrameId pane = Open();
  g_ownGuild = 0;
  FrameBroadcastMessage(UI_MSG_GUILD_RESET, nullptr, nullptr);
  EXPECT_FALSE(FrameGetChild(pane, TAB_DOLL));
  EXPECT_TRUE(FrameGetChild(pane, TAB_CANCEL));
  // Results and gold no longer reach the empty pane.
  const uint32_t done[1] = {9};
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)done, nullptr);
  EXPECT_FALSE(Closed());
  g_ownGuild = 4;
  FrameBroadcastMessage(UI_MSG_GUILD_JOINED, nullptr, nullptr);
  EXPECT_TRUE(FrameGetChild(pane, TAB_DOLL));
  EXPECT_TRUE(FrameGetChild(pane, TAB_EMBLEM));
  EXPECT_EQ(Words(g_dollTabards.back()), Words(kDesign));
  FrameDestroy(pane);
}

}  // namespace
