// The score chart window on the frame system over the recording graphics
// back end and the coded-text double, with a double of the character
// client's score series defined here. Expected ranges follow from the
// excess (2 units a sample beyond the plot's width) and the bar's clamp.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/controls/controls.h"
#include "engine/frame/testing/doubles.h"
#include "ov/char/cli/charscore.h"
#include "ov/const/const.h"
#include "ov/ui/game/gmwindows.h"

namespace {
std::map<uint32_t, std::vector<uint32_t>>& Teams() {
  static std::map<uint32_t, std::vector<uint32_t>> teams;  // team -> values of every column
  return teams;
}
}  // namespace

uint32_t CharCliNextScoreTeam(uint32_t* index) {
  auto it = Teams().upper_bound(*index);
  if (it == Teams().end())
    return 0;
  *index = it->first;
  return it->first;
}
void CharCliGetScoreColumn(uint32_t team, uint32_t column, CArray<uint32_t>* out) {
  auto it = Teams().find(team);
  if (it == Teams().end())
    return;
  for (uint32_t v : it->second)
    *out->New() = (v + column) & 255;
}
uint32_t ConstColorGetArgb(uint32_t colorId) { return 0xFF000000u | colorId * 0x101010u; }

namespace {

std::vector<std::string>* s_log;
void Sink(int, const wchar_t* text) {
  if (!s_log)
    return;
  std::string narrow;
  for (const wchar_t* p = text; *p; ++p)
    narrow += (char)*p;
  s_log->push_back(narrow);
}

class ScoreWndTest : public testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    Teams().clear();
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1000, 800);
    m_root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(m_root, FramePoint{0, 0}, FramePoint{1000, 800});
    s_log = &m_log;
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    FrameShutdown();
    LogSinkUnregister(Sink);
    s_log = nullptr;
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  static void Samples(uint32_t team, uint32_t n) {
    std::vector<uint32_t>& v = Teams()[team];
    while (v.size() < n)
      v.push_back((uint32_t)(v.size() * 7 % 256));
  }
  void Open() {
    m_chart = FrameCreate(m_root, 0x20, 59, GmScoreChartProc, 0, L"ScoreChart");
    FrameSetRectOrigin(m_chart, FramePoint{0, 0}, FramePoint{600, 300});
    TextDouble::CompleteAll();
    FrameLayoutPass();
  }
  uint32_t PlotWidth() const {
    MathRect r;
    FrameGetRect(&r, FrameGetChild(m_chart, 0));
    return (uint32_t)(r.x1 - r.x0);
  }
  void Bar(int32_t* max, int32_t* pos) const {
    FrameId        bar = FrameGetChild(m_chart, 2);
    CtlScrollRange r   = {0, 0};
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &r);
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, pos);
    *max = r.max;
  }
  static void Grown(uint32_t n) { FrameBroadcastMessage(0x1000015A, &n, nullptr); }
  bool Logged(const std::string& part) const {
    for (const std::string& line : m_log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

  PropContext*             m_prop = nullptr;
  FrameId                  m_root = 0, m_chart = 0;
  std::vector<std::string> m_log;
};

TEST_F(ScoreWndTest, TheBarFollowsTheEndOnlyFromTheEnd) {
  Samples(1, 400);
  Samples(2, 400);
  Open();
  const uint32_t W = PlotWidth();
  ASSERT_GT(800u, W);
  int32_t max = 0, pos = 0;
  Bar(&max, &pos);
  EXPECT_EQ((int32_t)(800 - W + 32), max);
  EXPECT_EQ(max, pos) << "followed the end (the bar clamps to its maximum)";
  // One sample more moves the end by 2: the view stays.
  Samples(1, 401);
  Grown(401);
  int32_t max1 = 0, pos1 = 0;
  Bar(&max1, &pos1);
  EXPECT_EQ(max + 2, max1);
  EXPECT_EQ(pos, pos1);
  // Twenty more move it by 40 from within 32 of the end: it follows.
  Samples(1, 421);
  Grown(421);
  int32_t max2 = 0, pos2 = 0;
  Bar(&max2, &pos2);
  EXPECT_EQ(max + 42, max2);
  EXPECT_EQ(max2, pos2);
  // Scrolled back to the start, growth does not move the view.
  FrameNotify(FrameGetChild(m_chart, 2), CTL_SCROLL_NOTIFY_POSITION, 0, nullptr);
  Samples(1, 481);
  Grown(481);
  int32_t max3 = 0, pos3 = 0;
  Bar(&max3, &pos3);
  EXPECT_EQ(max + 162, max3);
  EXPECT_EQ(0, pos3);
  // The bar's steps: +32, -32, +128, -128, clamped at 0.
  const uint32_t steps[][2] = {{CTL_SCROLL_NOTIFY_LINE_FORWARD, 32}, {CTL_SCROLL_NOTIFY_PAGE_FORWARD, 160},
                               {CTL_SCROLL_NOTIFY_LINE_BACK, 128}, {CTL_SCROLL_NOTIFY_PAGE_BACK, 0},
                               {CTL_SCROLL_NOTIFY_LINE_BACK, 0}};
  for (const auto& s : steps) {
    FrameNotify(FrameGetChild(m_chart, 2), s[0], 0, nullptr);
    int32_t m = 0, p = 0;
    Bar(&m, &p);
    EXPECT_EQ((int32_t)s[1], p) << s[0];
  }
}

TEST_F(ScoreWndTest, FewSamplesScrollNothing) {
  Samples(1, 10);
  Open();
  int32_t max = 0, pos = 0;
  Bar(&max, &pos);
  EXPECT_EQ(32, max);  // no excess: the end moved by no more than 32
  EXPECT_EQ(0, pos);
}

TEST_F(ScoreWndTest, TheChosenTypeIsKeptAndBadMessagesAreRefused) {
  Samples(1, 50);
  Open();
  FrameId list = FrameGetChild(m_chart, 1);
  EXPECT_EQ(0, CtlDropListGetSelection(list)) << "type 2 first";
  FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, 2, nullptr);  // type 1
  FrameDestroy(m_chart);
  Open();
  EXPECT_EQ(2, CtlDropListGetSelection(FrameGetChild(m_chart, 1)));
  // A series index beyond the series, and a score type beyond the three.
  const uint32_t enable[2] = {5, 0};
  FrameSendMessage(m_chart, 70, const_cast<uint32_t*>(enable), nullptr);
  EXPECT_TRUE(Logged("series 5 of 1 refused"));
  FrameSendMessage(FrameGetChild(m_chart, 0), 71, reinterpret_cast<void*>(uintptr_t(3)), nullptr);
  EXPECT_TRUE(Logged("score type 3 refused"));
  // Back to the first row for the tests that follow.
  FrameNotify(FrameGetChild(m_chart, 1), CTL_DROPLIST_NOTIFY_SELECTED, 0, nullptr);
}

}  // namespace
