// The performance display under Wine: plots read back from the frame, page
// cycling and toggles through the device window, layout after a resize.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/grint.h"

namespace {

constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;

struct DxPerf : DxWindowFixture {
  std::vector<HGrPerfGraph> graphs;

  void TearDown() override {
    for (HGrPerfGraph g : graphs)
      HandleClose(g);
    DxWindowFixture::TearDown();
  }
  HGrPerfGraph Graph(unsigned series, const uint32_t* colors, float lo, float hi, unsigned toggles) {
    static const wchar_t* const names[3] = {L"one", L"two", L"three"};
    const float                 range[2] = {lo, hi};
    graphs.push_back(GrPerfGraphCreate(L"Test", series, names, colors, range, toggles, names));
    return graphs.back();
  }
  // The first sample makes the page, the first drawing lays it out; then
  // twelve samples.
  void Plot(HGrPerfGraph g, const uint32_t* values) {
    GrPerfGraphAddSample(g, values);
    ReadFrame();
    for (int k = 0; k < 12; ++k)
      GrPerfGraphAddSample(g, values);
  }
  static uint32_t Id(HGrPerfGraph g) { return static_cast<CIGrIdObject*>(HandleGetObject(g, HandleKey("grpg")))->m_id; }
  // Whether the colour shows within a row of y (plus or minus one) over columns x0..x1.
  static bool Near(const std::vector<uint32_t>& frame, uint32_t width, int y, int x0, int x1, uint32_t color) {
    for (int x = x0; x <= x1; ++x) {
      bool found = false;
      for (int dy = -1; dy <= 1; ++dy)
        found |= (frame[(size_t)(y + dy) * width + x] & 0xFFFFFF) == (color & 0xFFFFFF);
      if (!found)
        return false;
    }
    return true;
  }
};

}  // namespace

// 640 x 480: the grid spans rows 96 (top) to 384 (bottom) from x = 4; one
// series sampled above its maximum runs along the top, one below its
// minimum along the bottom. A graph whose minimum equals its maximum plots
// at the bottom. Hidden, nothing is drawn.
TEST_F(DxPerf, SamplesPlotOnTheGridEdges) {
  GrDeviceSetDebugMode(device, 1);
  const uint32_t colors[2] = {RED, GREEN};
  HGrPerfGraph   a         = Graph(2, colors, 20, 100, 0);
  const uint32_t high[2]   = {150, 5};
  Plot(a, high);
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF000000);
  std::vector<uint32_t> frame = ReadFrame();
  ASSERT_EQ(IDxPerfDisplayPage(context), Id(a));
  EXPECT_TRUE(Near(frame, 640, 96, 8, 24, RED));
  EXPECT_TRUE(Near(frame, 640, 384, 8, 24, GREEN));
  EXPECT_TRUE(Near(frame, 640, 96, 100, 400, 0xFFFFFFFF));  // the frame beyond the samples

  // Nothing was chosen with Tab: the page of the highest graph id shows.
  const uint32_t flat = BLUE, value = 7;
  HGrPerfGraph   b    = Graph(1, &flat, 5, 5, 0);
  GrPerfGraphAddSample(b, &value);
  ReadFrame();
  EXPECT_EQ(IDxPerfDisplayPage(context), std::max(Id(a), Id(b)));
  if (IDxPerfDisplayPage(context) != Id(b))
    SendMessageW((HWND)GrDeviceGetWindow(device), WM_CHAR, L'\t', 0);
  ASSERT_EQ(IDxPerfDisplayPage(context), Id(b));
  Plot(b, &value);
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF000000);
  frame = ReadFrame();
  EXPECT_TRUE(Near(frame, 640, 384, 8, 24, BLUE));
  EXPECT_FALSE(Near(frame, 640, 96, 8, 24, BLUE));
  GrDeviceEndFrame(device);

  GrDeviceSetDebugMode(device, 0);
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF000000);
  size_t lit = 0;
  for (uint32_t p : ReadFrame())
    lit += (p & 0xFFFFFF) != 0;
  EXPECT_EQ(lit, 0u);
  GrDeviceEndFrame(device);
}

// Tab steps through the pages that exist and Shift+Tab back; Alt with a
// letter or digit flips a toggle of the page shown and the graphics layer
// has the new mask.
TEST_F(DxPerf, TabCyclesAndAltFlipsToggles) {
  GrDeviceSetDebugMode(device, 1);
  const uint32_t colors[2] = {RED, GREEN};
  HGrPerfGraph   a = Graph(2, colors, 0, 100, 3), b = Graph(1, colors, 0, 1, 0);
  const uint32_t sample[2] = {50, 50};
  GrPerfGraphAddSample(a, sample);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  ReadFrame();
  GrPerfGraphAddSample(b, sample);
  ReadFrame();
  // The page of the highest id shows first (ids of released graphs are used
  // again, so that may be either).
  const uint32_t high = std::max(Id(a), Id(b)), low = std::min(Id(a), Id(b));
  ASSERT_EQ(IDxPerfDisplayPage(context), high);
  HWND window = (HWND)GrDeviceGetWindow(device);
  SendMessageW(window, WM_CHAR, L'\t', 0);  // no other page: round to the first
  EXPECT_EQ(IDxPerfDisplayPage(context), low);
  SendMessageW(window, WM_CHAR, L'\t', 0);
  EXPECT_EQ(IDxPerfDisplayPage(context), high);
  if (IDxPerfDisplayPage(context) != Id(a))
    SendMessageW(window, WM_CHAR, L'\t', 0);
  ASSERT_EQ(IDxPerfDisplayPage(context), Id(a));

  auto mask = [](HGrPerfGraph g) {
    const wchar_t*        title;
    const wchar_t* const* names;
    const wchar_t* const* toggleNames;
    const uint32_t*       colors;
    uint32_t              series = 0, toggles = 0, m = 0;
    float                 lo, hi;
    DdiPerfGraphGetDesc(Id(g), &title, &series, &names, &colors, &lo, &hi, &toggles, &toggleNames, &m);
    return m;
  };
  const uint32_t before = mask(a), other = mask(b);
  SendMessageW(window, WM_SYSCHAR, L'w', 0);  // letters from 'w' wrap to bit 0
  SendMessageW(window, WM_SYSCHAR, L'2', 0);
  SendMessageW(window, WM_SYSCHAR, L'b', 0);  // bit 11
  EXPECT_EQ(mask(a), before ^ 0x805u);
  EXPECT_EQ(mask(b), other);
  GrDeviceEndFrame(device);
}

// The display opens on the graph made last, the one whoever turned it on
// made with it, even when the device's own frame-time graph, made with the
// device and sampled at every frame's end, got its page first; a page chosen
// with Tab stays until the display is shown again.
TEST_F(DxPerf, OpensOnTheNewestGraphUntilTabChooses) {
  GrDeviceSetDebugMode(device, 1);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  GrDeviceEndFrame(device);  // the frame-time graph's first sample
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  ReadFrame();
  const uint32_t frameTime = IDxPerfDisplayPage(context);
  ASSERT_NE(frameTime, 0u);
  // In the program the device's graph is the first one made; here the ids
  // of the tests before are used again first.
  const uint32_t colors[2] = {RED, GREEN};
  HGrPerfGraph   a         = Graph(2, colors, 0, 100, 0);
  while (Id(a) < frameTime)
    a = Graph(2, colors, 0, 100, 0);
  const uint32_t sample[2] = {50, 50};
  GrPerfGraphAddSample(a, sample);
  ReadFrame();
  EXPECT_EQ(IDxPerfDisplayPage(context), Id(a));
  GrDeviceEndFrame(device);

  SendMessageW((HWND)GrDeviceGetWindow(device), WM_CHAR, L'\t', 0);
  EXPECT_EQ(IDxPerfDisplayPage(context), frameTime);
  GrPerfGraphAddSample(a, sample);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  ReadFrame();
  EXPECT_EQ(IDxPerfDisplayPage(context), frameTime);
  GrDeviceEndFrame(device);

  GrDeviceSetDebugMode(device, 0);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  ReadFrame();
  EXPECT_EQ(IDxPerfDisplayPage(context), 0u);
  GrDeviceEndFrame(device);
  GrDeviceSetDebugMode(device, 1);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  ReadFrame();
  EXPECT_EQ(IDxPerfDisplayPage(context), Id(a));
  GrDeviceEndFrame(device);
}

// A wider back buffer lays the page out again: the frame's right edge moves
// to W - 188 and the plots restart at the bottom. Below 196 pixels there is
// no room for a plot.
TEST_F(DxPerf, AResizeLaysOutAgain) {
  GrDeviceSetDebugMode(device, 1);
  const uint32_t colors[1] = {RED};
  HGrPerfGraph   a         = Graph(1, colors, 0, 10, 0);
  const uint32_t high      = 20;
  Plot(a, &high);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  EXPECT_TRUE(Near(ReadFrame(), 640, 96, 8, 24, RED));
  GrDeviceEndFrame(device);

  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 800);
  ASSERT_TRUE(GrDeviceValidate(device));
  ASSERT_EQ(GrDeviceGetMetric(device, GR_METRIC_WIDTH), 800u);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  std::vector<uint32_t> frame = ReadFrame(800, 480);
  EXPECT_FALSE(Near(frame, 800, 96, 8, 24, RED));
  EXPECT_TRUE(Near(frame, 800, 384, 8, 24, RED));
  bool edge = true;
  for (int y = 120; y < 360; y += 7) {
    bool found = false;
    for (int x = 611; x <= 613; ++x)
      found |= (frame[(size_t)y * 800 + x] & 0xFFFFFF) == 0xFFFFFF;
    edge &= found;
  }
  EXPECT_TRUE(edge);
  GrDeviceEndFrame(device);

  // Too narrow for two samples: no plot at all.
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 150);
  ASSERT_TRUE(GrDeviceValidate(device));
  ASSERT_EQ(GrDeviceGetMetric(device, GR_METRIC_WIDTH), 150u);
  GrPerfGraphAddSample(a, &high);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  size_t                red    = 0;
  std::vector<uint32_t> narrow = ReadFrame(150, 480);
  for (size_t i = 380 * 150; i < 389 * 150; ++i)  // the bottom rows (the legend's name is red too)
    red += (narrow[i] & 0xFFFFFF) == 0xFF0000;
  EXPECT_EQ(red, 0u);
  GrDeviceEndFrame(device);
}

// Whole numbers when the range is a whole multiple of 10, else two places.
TEST(DxPerfLabels, GridValues) {
  struct Case {
    float          lo, hi;
    unsigned       i;
    const wchar_t* text;
  } cases[] = {{0, 100, 1, L"10"},   {0, 100, 10, L"100"}, {0, 1, 1, L"0.10"},     {0, 1, 10, L"1.00"},
               {20, 100, 1, L"28"},  {-50, 50, 5, L"0"},   {0, 25, 3, L"7.50"},    {5, 5, 10, L"5"}};
  for (const Case& c : cases) {
    wchar_t out[32];
    IDxPerfFormatValue(c.lo, c.hi, c.i, out);
    EXPECT_STREQ(out, c.text) << c.lo << ".." << c.hi << " " << c.i;
  }
}
