// The skill list's controls on the frame system over the recording graphics
// back end, with doubles of their neighbours (testing/gmctl_doubles.cpp).
// The drag start and the tooltip sides are recorded here, in place of the
// frame system's own (this program links first). Expected values are the
// rules written out case by case.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"

namespace {
struct Drag {
  uint32_t     button = ~0u, endMode = ~0u;
  uintptr_t    userValue = 0;
  GmSkDragData data      = {};
  uint32_t     bytes     = 0;
  int          begun     = 0;
};
Drag s_drag;
struct TipSides {
  uint32_t anchor = 0, tip = 0;
};
std::map<FrameId, TipSides> s_tipSides;
}  // namespace

void FrameDragBegin(FrameId, uint32_t button, uint32_t endMode, uintptr_t userValue, const void* data,
                    uint32_t bytes) {
  s_drag.begun++;
  s_drag.button    = button;
  s_drag.endMode   = endMode;
  s_drag.userValue = userValue;
  s_drag.bytes     = bytes;
  if (data && bytes == sizeof(GmSkDragData))
    memcpy(&s_drag.data, data, bytes);
}
void FrameSetTipParams(FrameId frameId, uint32_t anchorFlags, uint32_t tipFlags, const FramePoint&) {
  s_tipSides[frameId] = {anchorFlags, tipFlags};
}

namespace {
using GmCtlDoubles::S;

std::vector<std::wstring>* s_log;
void Sink(int, const wchar_t* text) {
  if (s_log)
    s_log->push_back(text);
}

// A group stand-in: answers the entries' drag questions and counts their
// notifications.
struct GroupAnswers {
  uint32_t   mayDrag  = 1;
  FramePoint dragSize = {56, 56};
  bool       setSize  = false;
  std::vector<uint32_t> notes;
};
GroupAnswers* s_group;
int GroupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && s_group) {
    const auto* n = static_cast<const FrameNotifyRecord*>(data);
    s_group->notes.push_back(n->notifyId);
    if (n->notifyId == GM_SK_ENTRY_NOTIFY_MAY_DRAG)
      *static_cast<uint32_t*>(n->data) = s_group->mayDrag;
    if (n->notifyId == GM_SK_ENTRY_NOTIFY_DRAG_SIZE && s_group->setSize)
      *static_cast<FramePoint*>(n->data) = s_group->dragSize;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

enum : uint32_t { kSkill = 100, kOther = 101 };

class GmSkListTest : public testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    GmCtlDoubles::Reset();
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1000, 500);
    m_root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(m_root, FramePoint{0, 0}, FramePoint{1000, 500});
    m_group = FrameCreate(m_root, 0, 1, GroupProc, 0, nullptr);
    FrameSetRectOrigin(m_group, FramePoint{0, 0}, FramePoint{1000, 500});
    m_log.clear();
    s_log   = &m_log;
    s_group = &m_answers;
    s_drag  = Drag();
    s_tipSides.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    FrameShutdown();
    LogSinkUnregister(Sink);
    s_log   = nullptr;
    s_group = nullptr;
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  static ConstSkill& Row(uint32_t skill) {
    ConstSkill& row = S().skills[skill];
    row.id          = skill;
    row.icon        = 40000;
    row.name        = 5000 + skill;
    row.energy      = 0;
    row.extraStat   = 99;
    return row;
  }
  FrameId Entry(uint32_t skill, uint32_t flags = 0, int32_t code = 10) {
    const GmSkEntryParam p = {skill, flags};
    return FrameCreate(m_group, 0, code, GmCtlSkEntryProc, reinterpret_cast<uintptr_t>(&p), nullptr);
  }
  static void Deliver(FrameId frame, uint32_t msg, void* data) { IFrame::Send(IFrame::Get(frame), msg, data, nullptr); }
  static void View(FrameId entry, uint32_t mode) {
    FrameSendMessage(entry, GM_SK_ENTRY_MSG_SET_VIEW, reinterpret_cast<void*>(uintptr_t(mode)), nullptr);
  }
  static FramePoint Measure(FrameId entry, float width) {
    float size[2] = {-1, -1};
    FrameMeasureRecord m = {width, 1000, size};
    Deliver(entry, FRAME_MSG_MEASURE, &m);
    return {size[0], size[1]};
  }
  static std::vector<int32_t> Children(FrameId entry) {
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 10; ++c)
      if (FrameGetChild(entry, c))
        codes.push_back(c);
    return codes;
  }
  // The child's rectangle in the entry's client space after a layout.
  static MathRect Placed(FrameId entry, int32_t child) {
    FrameLayoutPass();
    MathRect r = {};
    FrameId  c = FrameGetChild(entry, child);
    EXPECT_TRUE(c) << "child " << child;
    if (!c)
      return r;
    FramePoint origin;
    FrameMapPoint(&origin, c, FramePoint{0, 0}, entry);
    FrameGetRect(&r, c);
    return {origin.x, origin.y, origin.x + (r.x1 - r.x0), origin.y + (r.y1 - r.y0)};
  }
  size_t Logged(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& line : m_log)
      n += line.find(part) != std::wstring::npos;
    return n;
  }
  PropContext*              m_prop = nullptr;
  FrameId                   m_root = 0, m_group = 0;
  GroupAnswers              m_answers;
  std::vector<std::wstring> m_log;
};

// ---- the entry ----

TEST_F(GmSkListTest, AnEntryBeforeItsViewModeHasNoChildrenAndNoSize) {
  Row(kSkill).energy = 3;
  FrameId e = Entry(kSkill);
  EXPECT_TRUE(Children(e).empty());
  const FramePoint s = Measure(e, 300);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
}

TEST_F(GmSkListTest, TheViewModesMeasureAndBuildTheirChildren) {
  ConstSkill& row = Row(kSkill);
  row.energy      = 3;
  row.activation  = 1;
  row.recharge    = 10;
  struct Case {
    uint32_t             mode;
    float                w, h;
    std::vector<int32_t> children;
  };
  const Case cases[] = {
      {GM_SK_VIEW_LARGE, 84, 84, {1}},
      {GM_SK_VIEW_SMALL, 44, 44, {1}},
      {GM_SK_VIEW_DETAIL, 300, 26, {0, 1, 2, 3, 4, 6}},
      {GM_SK_VIEW_LARGE, 84, 84, {1}},  // back again: the detail row's children go
  };
  FrameId e = Entry(kSkill);
  for (const Case& c : cases) {
    View(e, c.mode);
    const FramePoint s = Measure(e, 300);
    EXPECT_EQ(s.x, c.w) << "mode " << c.mode;
    EXPECT_EQ(s.y, c.h) << "mode " << c.mode;
    EXPECT_EQ(Children(e), c.children) << "mode " << c.mode;
  }
}

TEST_F(GmSkListTest, TheDetailRowsStatColumnsFollowTheSkill) {
  struct Case {
    const char*          what;
    uint8_t              energy, sacrifice, extra;
    uint16_t             adrenaline;
    float                activation;
    uint32_t             recharge, upkeep, flags;
    std::vector<int32_t> stats;  // children 2..5
  };
  const Case cases[] = {
      {"nothing", 0, 0, 99, 0, 0, 0, 0, 0, {}},
      {"energy", 4, 0, 99, 0, 0, 0, 0, 0, {2}},
      {"adrenaline", 0, 0, 99, 100, 0, 0, 0, 0, {2}},
      {"activation", 0, 0, 99, 0, 0.25f, 0, 0, 0, {3}},
      {"recharge", 0, 0, 99, 0, 0, 20, 0, 0, {4}},
      {"recharge never", 0, 0, 99, 0, 0, 0x7FFFFFFF, 0, 0, {}},
      {"upkeep", 2, 0, 99, 0, 0, 0, SKILL_UPKEEP, 0, {2, 5}},
      {"sacrifice", 0, 10, 99, 0, 0, 0, 0, 0, {5}},
      {"extra with flag bit 0", 0, 0, 3, 0, 0, 0, 0, 1, {5}},
      {"extra without flag bit 0", 0, 0, 3, 0, 0, 0, 0, 0, {}},
  };
  uint32_t skill = 200;
  for (const Case& c : cases) {
    ConstSkill& row     = Row(++skill);
    row.energy          = c.energy;
    row.healthSacrifice = c.sacrifice;
    row.extraStat       = c.extra;
    row.adrenaline      = c.adrenaline;
    row.activation      = c.activation;
    row.recharge        = c.recharge;
    row.scale3Min       = c.upkeep;
    row.flags           = c.flags;
    FrameId e           = Entry(skill, 0, (int32_t)skill);
    View(e, GM_SK_VIEW_DETAIL);
    std::vector<int32_t> stats;
    for (int32_t code = 2; code <= 5; ++code)
      if (FrameGetChild(e, code))
        stats.push_back(code);
    EXPECT_EQ(stats, c.stats) << c.what;
    EXPECT_TRUE(FrameGetChild(e, GM_SK_ENTRY_NAME)) << c.what;
    EXPECT_FALSE(FrameGetChild(e, GM_SK_ENTRY_TAG)) << c.what;
  }
}

TEST_F(GmSkListTest, AnUnavailableTaggedSkillShowsTheTagInsteadOfStats) {
  ConstSkill& row = Row(kSkill);
  row.energy      = 3;
  row.activation  = 1;
  row.recharge    = 10;
  struct Case {
    uint32_t flags;
    bool     tag, stats;
  };
  const Case cases[] = {
      {GM_SK_ENTRY_UNAVAILABLE | GM_SK_ENTRY_TAG_A, true, false},
      {GM_SK_ENTRY_UNAVAILABLE | GM_SK_ENTRY_TAG_B, true, false},
      {GM_SK_ENTRY_TAG_A, false, true},  // available: the tag goes into the name
      {GM_SK_ENTRY_UNAVAILABLE, false, true},
  };
  int32_t code = 10;
  for (const Case& c : cases) {
    FrameId e = Entry(kSkill, c.flags, code++);
    View(e, GM_SK_VIEW_DETAIL);
    EXPECT_EQ(FrameGetChild(e, GM_SK_ENTRY_TAG) != 0, c.tag) << c.flags;
    EXPECT_EQ(FrameGetChild(e, GM_SK_ENTRY_ENERGY) != 0, c.stats) << c.flags;
    EXPECT_EQ(FrameGetChild(e, GM_SK_ENTRY_RECHARGE) != 0, c.stats) << c.flags;
  }
}

TEST_F(GmSkListTest, ANeverRechargingSkillKeepsTheRechargeColumnsWidth) {
  // The row is 300 wide: the columns end 2 inside the right edge, 35 each.
  struct Case {
    uint32_t recharge;
    bool     column;
  };
  for (const Case c : {Case{10, true}, Case{0x7FFFFFFF, false}}) {
    ConstSkill& row = Row(kSkill);
    row.energy      = 3;
    row.activation  = 1;
    row.recharge    = c.recharge;
    FrameId e       = Entry(kSkill);
    FrameSetRectOrigin(e, FramePoint{0, 0}, FramePoint{300, 26});
    View(e, GM_SK_VIEW_DETAIL);
    EXPECT_EQ(FrameGetChild(e, GM_SK_ENTRY_RECHARGE) != 0, c.column);
    const MathRect activation = Placed(e, GM_SK_ENTRY_ACTIVATION);
    EXPECT_FLOAT_EQ(activation.x1, 300 - 2 - 35) << c.recharge;
    EXPECT_FLOAT_EQ(activation.x0, 300 - 2 - 70) << c.recharge;
    const MathRect energy = Placed(e, GM_SK_ENTRY_ENERGY);
    EXPECT_FLOAT_EQ(energy.x1, 300 - 2 - 70) << c.recharge;
    const MathRect icon = Placed(e, GM_SK_ENTRY_ICON);
    EXPECT_FLOAT_EQ(icon.x0, 1);
    EXPECT_FLOAT_EQ(icon.x1 - icon.x0, 23);
    FrameDestroy(e);
  }
}

TEST_F(GmSkListTest, DraggingGivesTheSkillTheUserAndTheSkillKind) {
  Row(kSkill).energy = 3;
  FrameId e          = Entry(kSkill);
  View(e, GM_SK_VIEW_LARGE);
  FrameSendMessage(e, GM_SK_ENTRY_MSG_SET_USER, reinterpret_cast<void*>(uintptr_t(77)), nullptr);
  FrameMouseMsg down = {};
  struct Case {
    uint32_t button, mayDrag;
    int      begun;
  };
  const Case cases[] = {{0, 1, 1}, {0, 0, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    s_drag            = Drag();
    m_answers.notes.clear();
    m_answers.mayDrag = c.mayDrag;
    down.button       = c.button;
    Deliver(e, FRAME_MSG_MOUSE_DOWN, &down);
    EXPECT_EQ(s_drag.begun, c.begun) << c.button << " " << c.mayDrag;
    if (c.button == 0) {
      const std::vector<uint32_t> notes = c.mayDrag ? std::vector<uint32_t>{7, 9, 8} : std::vector<uint32_t>{7, 9};
      EXPECT_EQ(m_answers.notes, notes);
    }
    if (c.begun) {
      EXPECT_EQ(s_drag.bytes, 12u);
      EXPECT_EQ(s_drag.data.skill, (uint32_t)kSkill);
      EXPECT_EQ(s_drag.data.user, 77u);
      EXPECT_EQ(s_drag.data.kind, 8u);
    }
    FrameDragDestroy();
  }
}

TEST_F(GmSkListTest, TheDetailRowsTooltipTakesTheSideAwayFromTheScreenEdge) {
  Row(kSkill).energy = 3;
  struct Case {
    float    x;
    uint32_t mode, anchor, tip;
  };
  const Case cases[] = {
      {10, GM_SK_VIEW_DETAIL, 12, 3},  // left half: tip on the right
      {700, GM_SK_VIEW_DETAIL, 5, 10},
      {700, GM_SK_VIEW_LARGE, 12, 3},  // icons always on the right
  };
  int32_t code = 10;
  for (const Case& c : cases) {
    FrameId e = Entry(kSkill, 0, code++);
    FrameSetRectOrigin(e, FramePoint{c.x, 100}, FramePoint{200, 26});
    FrameLayoutPass();
    View(e, c.mode);
    Deliver(e, FRAME_MSG_MOVED, nullptr);
    ASSERT_TRUE(s_tipSides.count(e));
    EXPECT_EQ(s_tipSides[e].anchor, c.anchor) << c.x << " mode " << c.mode;
    EXPECT_EQ(s_tipSides[e].tip, c.tip) << c.x << " mode " << c.mode;
  }
}

TEST_F(GmSkListTest, SelectionAndHoverGoToTheIconOrTheHighlight) {
  Row(kSkill).energy = 3;
  FrameId e          = Entry(kSkill);
  FrameSetRectOrigin(e, FramePoint{0, 0}, FramePoint{300, 26});
  View(e, GM_SK_VIEW_LARGE);
  FrameSendMessage(e, GM_SK_ENTRY_MSG_SELECT, nullptr, nullptr);
  FrameId icon = FrameGetChild(e, GM_SK_ENTRY_ICON);
  ASSERT_TRUE(icon);
  const int32_t selectedOverlay = 14;
  EXPECT_TRUE(FrameGetChild(icon, selectedOverlay) && FrameIsShown(FrameGetChild(icon, selectedOverlay)));
  FrameSendMessage(e, GM_SK_ENTRY_MSG_DESELECT, nullptr, nullptr);
  EXPECT_FALSE(FrameGetChild(icon, selectedOverlay) && FrameIsShown(FrameGetChild(icon, selectedOverlay)));

  View(e, GM_SK_VIEW_DETAIL);
  FrameId hl = FrameGetChild(e, GM_SK_ENTRY_HIGHLIGHT);
  ASSERT_TRUE(hl);
  EXPECT_EQ(FrameGetLayer(hl), -1);
  struct Case {
    uint32_t msg;
    void*    data;
    const char* drawn;
  };
  const Case cases[] = {
      {GM_SK_ENTRY_MSG_SELECT, nullptr, "selected 1 hovered 0"},
      {FRAME_MSG_MOUSE_HOVER, reinterpret_cast<void*>(1), "selected 1 hovered 1"},
      {GM_SK_ENTRY_MSG_DESELECT, nullptr, "selected 0 hovered 1"},
  };
  for (const Case& c : cases) {
    S().calls.clear();
    if (c.msg < FRAME_MSG_EX)
      Deliver(e, c.msg, c.data);
    else
      FrameSendMessage(e, c.msg, c.data, nullptr);
    FrameLayoutPass();
    IFrame::ContentStep(0.02f);
    const int at = GmCtlDoubles::Find("highlight");
    ASSERT_GE(at, 0) << c.drawn;
    EXPECT_NE(S().calls[at].find(c.drawn), std::string::npos) << S().calls[at];
  }
  // A style 0x1000 entry is never selected.
  const GmSkEntryParam p = {kSkill, 0};
  FrameId quiet = FrameCreate(m_group, 0x1000, 20, GmCtlSkEntryProc, reinterpret_cast<uintptr_t>(&p), nullptr);
  FrameSetRectOrigin(quiet, FramePoint{0, 30}, FramePoint{300, 26});
  View(quiet, GM_SK_VIEW_DETAIL);
  FrameLayoutPass();
  IFrame::ContentStep(0.02f);
  S().calls.clear();
  FrameSendMessage(quiet, GM_SK_ENTRY_MSG_SELECT, nullptr, nullptr);
  FrameLayoutPass();
  IFrame::ContentStep(0.02f);
  EXPECT_EQ(GmCtlDoubles::Find("highlight"), -1);
}

TEST_F(GmSkListTest, TheEntryReportsItsSkillAndDecodedName) {
  Row(kSkill).energy = 3;
  FrameId e          = Entry(kSkill, GM_SK_ENTRY_TAG_B);
  GmSkEntryParam out = {};
  FrameSendMessage(e, GM_SK_ENTRY_MSG_GET_ENTRY, nullptr, &out);
  EXPECT_EQ(out.skill, (uint32_t)kSkill);
  EXPECT_EQ(out.flags, (uint32_t)GM_SK_ENTRY_TAG_B);
  m_answers.notes.clear();
  FrameDecodedText t = {0, L"Healing Breeze"};
  Deliver(e, FRAME_MSG_DECODED_TEXT, &t);
  const wchar_t* name = nullptr;
  FrameSendMessage(e, GM_SK_ENTRY_MSG_GET_NAME, nullptr, &name);
  EXPECT_STREQ(name, L"Healing Breeze");
  EXPECT_EQ(m_answers.notes, std::vector<uint32_t>{GM_SK_ENTRY_NOTIFY_NAMED});
  FrameDecodedText other = {1, L"x"};
  Deliver(e, FRAME_MSG_DECODED_TEXT, &other);
  EXPECT_EQ(m_answers.notes.size(), 1u);  // only slot 0 re-sorts the group
}

// The servers' skill ids: one the table does not have makes an empty entry,
// logged, and never reaches the table's assertion.
TEST_F(GmSkListTest, AnUnknownSkillMakesAnEmptyEntry) {
  for (uint32_t skill : {0u, (uint32_t)SKILLS, 70000u}) {
    m_log.clear();
    FrameId e = Entry(skill, 0, (int32_t)(skill % 1000) + 10);
    View(e, GM_SK_VIEW_DETAIL);
    EXPECT_TRUE(Children(e).empty()) << skill;
    const FramePoint s = Measure(e, 300);
    EXPECT_EQ(s.x, 0) << skill;
    EXPECT_EQ(Logged(L"not in the skill table"), 1u) << skill;
    FrameMouseMsg down = {};
    Deliver(e, FRAME_MSG_MOUSE_DOWN, &down);
    EXPECT_EQ(s_drag.begun, 0) << skill;
    FrameDestroy(e);
  }
}

}  // namespace
