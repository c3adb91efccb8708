// The skill list's controls on the frame system over the recording graphics
// back end, with doubles of their neighbours (testing/gmctl_doubles.cpp).
// The drag start and the tooltip sides are recorded here, in place of the
// frame system's own (this program links first). Expected values are the
// rules written out case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charstat.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmctlint.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"

// The frame system's broadcast of its per-frame messages.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {
// Holds what the last FrameDragBegin call was given. Button and end mode start at ~0u so that a
// drag that never began cannot be mistaken for button 0, and begun counts the calls.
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
// Keyed by frame, so a test can see both which sides were chosen and whether the entry set them at
// all.
std::map<FrameId, TipSides> s_tipSides;
}  // namespace

// Takes the place of the real drag start. The payload is copied only when its size is exactly that
// of GmSkDragData, so a wrong size leaves the recorded data zero while bytes still tells what was
// sent.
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
// The account's value preferences, as the preference module tells them.
std::map<uint32_t, uint32_t> s_prefValues;
// A preference that was never set reads as 0. The count check keeps the lookup from adding an
// entry to the map.
uint32_t PrefGetValue(uint32_t pref) { return s_prefValues.count(pref) ? s_prefValues[pref] : 0; }
// The value is stored before the broadcast, so a listener that reads the preference while handling
// the message already gets the new one. The lists under test change their mode and method through
// this broadcast.
void     PrefSetValue(uint32_t pref, uint32_t value) {
  s_prefValues[pref] = value;
  PrefValueMsg m     = {pref, value};
  FrameBroadcastMessage(PREF_MSG_VALUE, &m, nullptr);
}
// Read when a list is created, so a test has to set it before it makes the list.
uint32_t s_mission = 0xFFFFFFFF;
uint32_t MissionCliGetMissionId() { return s_mission; }
std::map<uint32_t, uint32_t> s_prefFlags;
uint32_t PrefGetFlag(uint32_t pref) { return s_prefFlags.count(pref) ? s_prefFlags[pref] : 0; }
void FrameSetTipParams(FrameId frameId, uint32_t anchorFlags, uint32_t tipFlags, const FramePoint&) {
  s_tipSides[frameId] = {anchorFlags, tipFlags};
}

namespace {
using GmCtlDoubles::S;

// Points at the running test's lines. It is null between tests, and the sink then drops what it is
// given.
std::vector<std::wstring>* s_log;
void Sink(int, const wchar_t* text) {
  if (s_log)
    s_log->push_back(text);
}

// A group stand-in: answers the entries' drag questions and counts their
// notifications.
struct GroupAnswers {
  // The permission written into an entry's, group's or card's drag question; 0 refuses the drag.
  uint32_t   mayDrag  = 1;
  FramePoint dragSize = {56, 56};
  // While this is false, the size question is noted but its value is left as the asker filled it
  // in.
  bool       setSize  = false;
  // The ids are variable because entries, groups and cards ask the same two questions under
  // different notification ids. They start with the entry's.
  uint32_t   mayDragId = GM_SK_ENTRY_NOTIFY_MAY_DRAG, sizeId = GM_SK_ENTRY_NOTIFY_DRAG_SIZE;
  std::vector<uint32_t> notes;
};
GroupAnswers* s_group;
// Acts as parent of the control under test. Each notification is noted before it is answered, so
// notes holds them in the order they were sent, and answers are written straight through the data
// pointer.
int GroupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && s_group) {
    const auto* n = static_cast<const FrameNotifyRecord*>(data);
    s_group->notes.push_back(n->notifyId);
    if (n->notifyId == s_group->mayDragId)
      *static_cast<uint32_t*>(n->data) = s_group->mayDrag;
    if (n->notifyId == s_group->sizeId && s_group->setSize)
      *static_cast<FramePoint*>(n->data) = s_group->dragSize;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

enum : uint32_t { kSkill = 100, kOther = 101 };

class GmSkListTest : public testing::Test {
 protected:
  // The doubles are reset before the frame system starts, and the screen gets its size before the
  // first frame is made. The recorders are globals that outlive a test, so they are cleared here
  // as well.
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
  // Prepares a row of the shared skill table and returns it for further changes. The name is 5000
  // plus the skill, so names differ between skills, and an extraStat of 99 stands for no extra
  // stat. Fields not set here keep their earlier values, so a test sets each one it depends on.
  static ConstSkill& Row(uint32_t skill) {
    ConstSkill& row = S().skills[skill];
    row.id          = skill;
    row.icon        = 40000;
    row.name        = 5000 + skill;
    row.energy      = 0;
    row.extraStat   = 99;
    return row;
  }
  // The parameters live on this stack frame, so the entry has to take what it needs during
  // creation. Entries under the one parent need different codes while they exist together.
  FrameId Entry(uint32_t skill, uint32_t flags = 0, int32_t code = 10) {
    const GmSkEntryParam p = {skill, flags};
    return FrameCreate(m_group, 0, code, GmCtlSkEntryProc, reinterpret_cast<uintptr_t>(&p), nullptr);
  }
  // Hands the message directly to the frame object. The tests use it for the frame system's own
  // messages, such as presses and measuring, and FrameSendMessage for the controls' own.
  static void Deliver(FrameId frame, uint32_t msg, void* data) { IFrame::Send(IFrame::Get(frame), msg, data, nullptr); }
  static void View(FrameId entry, uint32_t mode) {
    FrameSendMessage(entry, GM_SK_ENTRY_MSG_SET_VIEW, reinterpret_cast<void*>(uintptr_t(mode)), nullptr);
  }
  // The size starts at -1 by -1, so an entry that leaves the question unanswered can be told from
  // one that answers 0 by 0.
  static FramePoint Measure(FrameId entry, float width) {
    float size[2] = {-1, -1};
    FrameMeasureRecord m = {width, 1000, size};
    Deliver(entry, FRAME_MSG_MEASURE, &m);
    return {size[0], size[1]};
  }
  // Lists the codes from 0 to 9 that have a child, in ascending order, so the result compares
  // directly with a literal list.
  static std::vector<int32_t> Children(FrameId entry) {
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 10; ++c)
      if (FrameGetChild(entry, c))
        codes.push_back(c);
    return codes;
  }
  // The child's rectangle in the entry's client space after a layout.
  static MathRect Placed(FrameId entry, int32_t child) {
    // Positions are settled only by a layout pass, so one runs first. The child's origin is mapped
    // into the entry's space and its width and height are taken from its own rectangle.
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
  // Counts lines that contain the text, not occurrences, so one line adds at most one.
  size_t Logged(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& line : m_log)
      n += line.find(part) != std::wstring::npos;
    return n;
  }
  // A null text marks a part that is not shown. Turning it into a visible word lets it be compared
  // and printed without building a string from null.
  static std::wstring W(const wchar_t* s) { return s ? s : L"(hidden)"; }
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
  // Zero here is a real answer: the helper starts from -1, so the entry did handle the measuring
  // and reported no size.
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
  // The offered width is 300. Icon modes ignore it and stay square at 84 or 44, while a detail row
  // takes all of it and is 26 high.
  const Case cases[] = {
      {GM_SK_VIEW_LARGE, 84, 84, {1}},
      {GM_SK_VIEW_SMALL, 44, 44, {1}},
      {GM_SK_VIEW_DETAIL, 300, 26, {0, 1, 2, 3, 4, 6}},
      {GM_SK_VIEW_LARGE, 84, 84, {1}},  // back again: the detail row's children go
  };
  // One entry goes through all the modes in turn, so each case also checks that the children of
  // the mode before are gone.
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
  // The fields after the name are energy, sacrifice, extra, adrenaline, activation, recharge,
  // upkeep and flags. Energy and adrenaline share column 2. The upkeep case also costs 2 energy
  // and so fills columns 2 and 5, and an extra stat needs bit 0 of the flags to show.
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
    // Each case takes a fresh skill, starting at 201, so values from the case before cannot leak
    // in. The skill number also serves as the child code, which keeps the entries apart under
    // their parent.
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
    // The columns depend on the skill, but the name must be there in every case and the tag in
    // none, since no entry here carries flags.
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
  // The tag takes the place of the stats only when the skill is unavailable and a tag bit is set.
  // With just one of the two, the stats stay.
  const Case cases[] = {
      {GM_SK_ENTRY_UNAVAILABLE | GM_SK_ENTRY_TAG_A, true, false},
      {GM_SK_ENTRY_UNAVAILABLE | GM_SK_ENTRY_TAG_B, true, false},
      {GM_SK_ENTRY_TAG_A, false, true},  // available: the tag goes into the name
      {GM_SK_ENTRY_UNAVAILABLE, false, true},
  };
  int32_t code = 10;
  for (const Case& c : cases) {
    // The entries of earlier cases are not destroyed, so each needs a code of its own.
    FrameId e = Entry(kSkill, c.flags, code++);
    View(e, GM_SK_VIEW_DETAIL);
    EXPECT_EQ(FrameGetChild(e, GM_SK_ENTRY_TAG) != 0, c.tag) << c.flags;
    EXPECT_EQ(FrameGetChild(e, GM_SK_ENTRY_ENERGY) != 0, c.stats) << c.flags;
    EXPECT_EQ(FrameGetChild(e, GM_SK_ENTRY_RECHARGE) != 0, c.stats) << c.flags;
    // An available tagged skill: text 31485 with the name as %str1% and the
    // tag as %str2%, segment 2 (segment 1 would fill %str1% again, and the
    // tag would never show).
    if (!c.tag && (c.flags & GM_SK_ENTRY_TAG_A)) {
      CArray<wchar_t> coded;
      CtlTextGetCodedText(FrameGetChild(e, GM_SK_ENTRY_NAME), &coded);
      // The array is read with its explicit count, so the search covers exactly the coded
      // characters the control returned.
      const std::wstring text(coded.Ptr(), coded.Count());
      EXPECT_NE(text.find(wchar_t(0x100 + TEXT_PARAM_SEG1 + 1)), std::wstring::npos);
      EXPECT_EQ(text.find(wchar_t(0x100 + TEXT_PARAM_SEG1)), std::wstring::npos);
      EXPECT_NE(text.find(wchar_t(0x100 + TEXT_PARAM_STR1)), std::wstring::npos);
    }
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
    // Reuses code 10 in both cases, which works because the entry is destroyed at the end of the
    // loop body.
    FrameId e       = Entry(kSkill);
    FrameSetRectOrigin(e, FramePoint{0, 0}, FramePoint{300, 26});
    View(e, GM_SK_VIEW_DETAIL);
    EXPECT_EQ(FrameGetChild(e, GM_SK_ENTRY_RECHARGE) != 0, c.column);
    // The activation column runs from 228 to 263 whether or not the recharge column right of it
    // exists. If the free place were closed up, the columns of neighbouring rows would no longer
    // line up.
    const MathRect activation = Placed(e, GM_SK_ENTRY_ACTIVATION);
    EXPECT_FLOAT_EQ(activation.x1, 300 - 2 - 35) << c.recharge;
    EXPECT_FLOAT_EQ(activation.x0, 300 - 2 - 70) << c.recharge;
    // Energy ends where activation begins, at 300 - 2 - 70 = 228, so it has not moved either.
    const MathRect energy = Placed(e, GM_SK_ENTRY_ENERGY);
    EXPECT_FLOAT_EQ(energy.x1, 300 - 2 - 70) << c.recharge;
    // The icon starts 1 inside the left edge and is 23 wide, independent of the stat columns.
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
  // Button, permission, expected starts. Button 0 with permission begins a drag and without it
  // does not; button 1 begins none although permission would be given.
  const Case cases[] = {{0, 1, 1}, {0, 0, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    // Recorder and notes are cleared per case, since otherwise the start recorded in the first
    // case would still be counted in the later ones.
    s_drag            = Drag();
    m_answers.notes.clear();
    m_answers.mayDrag = c.mayDrag;
    down.button       = c.button;
    Deliver(e, FRAME_MSG_MOUSE_DOWN, &down);
    EXPECT_EQ(s_drag.begun, c.begun) << c.button << " " << c.mayDrag;
    if (c.button == 0) {
      // A press first reports the selection (7), then asks for permission (9). The drag size (8)
      // is asked for only once permission was given, so a refusal ends the list after two.
      const std::vector<uint32_t> notes = c.mayDrag ? std::vector<uint32_t>{7, 9, 8} : std::vector<uint32_t>{7, 9};
      EXPECT_EQ(m_answers.notes, notes);
    }
    if (c.begun) {
      // Skill, user and kind at four bytes each make 12. The recorder copies the data only when
      // the size matches its structure, so this check comes before the values.
      EXPECT_EQ(s_drag.bytes, 12u);
      EXPECT_EQ(s_drag.data.skill, (uint32_t)kSkill);
      EXPECT_EQ(s_drag.data.user, 77u);
      EXPECT_EQ(s_drag.data.kind, 8u);
    }
    // Ends the drag a case may have begun, so the next press starts from a state without one.
    FrameDragDestroy();
  }
}

TEST_F(GmSkListTest, ASelectedEntryStaysSelectedAcrossViewModes) {
  // The children are rebuilt on every view-mode change; the selection the
  // group gave the entry must show in the new ones too.
  Row(kSkill).energy = 3;
  FrameId e          = Entry(kSkill);
  FrameSetRectOrigin(e, FramePoint{0, 0}, FramePoint{300, 26});
  View(e, GM_SK_VIEW_LARGE);
  // In the icon modes the selection is a child of the icon. The icon is looked up on each call
  // because a change of view mode replaces it.
  auto selectedIcon = [&] {
    FrameId icon = FrameGetChild(e, GM_SK_ENTRY_ICON);
    return icon && FrameGetChild(icon, GM_SKFX_SELECTED) != 0;
  };
  FrameSendMessage(e, GM_SK_ENTRY_MSG_SELECT, nullptr, nullptr);
  EXPECT_TRUE(selectedIcon());
  View(e, GM_SK_VIEW_DETAIL);
  // Cleared before the row is drawn, so the search below finds this drawing and not an earlier
  // one.
  S().calls.clear();
  // Layout comes before drawing: the rebuilt children need their rectangles before the content
  // step can paint them.
  FrameLayoutPass();
  IFrame::ContentStep(0.02f);
  const int at = GmCtlDoubles::Find("highlight");
  ASSERT_GE(at, 0);
  EXPECT_NE(S().calls[at].find("selected 1"), std::string::npos) << S().calls[at];
  // The selection has now passed through the row mode and must be back on a newly made icon, so
  // the entry has to remember it itself.
  View(e, GM_SK_VIEW_SMALL);
  EXPECT_TRUE(selectedIcon());
  FrameSendMessage(e, GM_SK_ENTRY_MSG_DESELECT, nullptr, nullptr);
  EXPECT_FALSE(selectedIcon());
  // Deselecting must be remembered as well: the icon built for the large mode may not bring the
  // selection back.
  View(e, GM_SK_VIEW_LARGE);
  EXPECT_FALSE(selectedIcon());
}

TEST_F(GmSkListTest, EntriesSmallerThanTheirFixedPartsStillLayOut) {
  // A detail row keeps 1 + 3 + 5 + three 35-wide columns and 8 at the top;
  // the frame system asserts valid margins, so rows narrower or lower than
  // that (a window being resized, a first arrange) must leave the rest empty
  // rather than pass it an inverted rectangle.
  const uint32_t skill = 300;
  Row(skill).energy     = 4;
  Row(skill).activation = 1;
  Row(skill).recharge   = 20;
  for (uint32_t mode : {GM_SK_VIEW_LARGE, GM_SK_VIEW_SMALL, GM_SK_VIEW_DETAIL})
    for (uint32_t flags : {0u, (uint32_t)GM_SK_ENTRY_TAG_A})
      for (const FramePoint size : {FramePoint{0, 0}, FramePoint{1, 1}, FramePoint{3, 26}, FramePoint{100, 2},
                                    FramePoint{100, 26}}) {
        // Every combination uses the same default code, so the entry is destroyed before the next
        // one is made.
        FrameId e = Entry(skill, flags);
        View(e, mode);
        FrameSetRectOrigin(e, FramePoint{0, 0}, size);
        FrameLayoutPass();
        // Covers the child codes from 0 to 7 and skips those the mode or the flags did not create.
        for (int32_t code = 0; code < 8; ++code)
          if (FrameId c = FrameGetChild(e, code)) {
            MathRect r;
            FrameGetRect(&r, c);
            EXPECT_TRUE(MathRectIsValid(r)) << mode << " " << flags << " " << size.x << " " << code;
          }
        FrameDestroy(e);
      }
}

TEST_F(GmSkListTest, TheDetailRowsTooltipTakesTheSideAwayFromTheScreenEdge) {
  Row(kSkill).energy = 3;
  struct Case {
    float    x;
    uint32_t mode, anchor, tip;
  };
  // The screen is 1000 wide and the entry 200, so x 10 puts it in the left half and x 700 in the
  // right. Only the detail row swaps its sides there; the large icon at the same place keeps 12
  // and 3.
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
    // The mode is set before the move is delivered, because the sides depend on both the mode and
    // the position.
    View(e, c.mode);
    Deliver(e, FRAME_MSG_MOVED, nullptr);
    // Stops the test when no sides were recorded, since reading the map with [] would otherwise
    // create a zero entry and hide that.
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
  // The overlay has to exist and be shown. After deselecting, either a hidden or a removed overlay
  // will do, so the test does not fix how the icon takes it away.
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
  // The cases build on one another: hovering keeps the selection, and deselecting keeps the hover.
  // An entry that stored one state over the other would fail in the second or third.
  const Case cases[] = {
      {GM_SK_ENTRY_MSG_SELECT, nullptr, "selected 1 hovered 0"},
      {FRAME_MSG_MOUSE_HOVER, reinterpret_cast<void*>(1), "selected 1 hovered 1"},
      {GM_SK_ENTRY_MSG_DESELECT, nullptr, "selected 0 hovered 1"},
  };
  for (const Case& c : cases) {
    S().calls.clear();
    // The frame system's own messages lie below FRAME_MSG_EX and are delivered directly. The
    // entry's own go through FrameSendMessage.
    if (c.msg < FRAME_MSG_EX)
      Deliver(e, c.msg, c.data);
    else
      FrameSendMessage(e, c.msg, c.data, nullptr);
    FrameLayoutPass();
    IFrame::ContentStep(0.02f);
    const int at = GmCtlDoubles::Find("highlight");
    ASSERT_GE(at, 0) << c.drawn;
    // Searches for part of the recorded call, so what else the highlight's call contains does not
    // matter.
    EXPECT_NE(S().calls[at].find(c.drawn), std::string::npos) << S().calls[at];
  }
  // A style 0x1000 entry is never selected.
  const GmSkEntryParam p = {kSkill, 0};
  // Sent straight to the frame system because the Entry helper creates its entries without styles.
  FrameId quiet = FrameCreate(m_group, 0x1000, 20, GmCtlSkEntryProc, reinterpret_cast<uintptr_t>(&p), nullptr);
  FrameSetRectOrigin(quiet, FramePoint{0, 30}, FramePoint{300, 26});
  View(quiet, GM_SK_VIEW_DETAIL);
  FrameLayoutPass();
  // The row is drawn once before the calls are cleared, so its first painting is out of the way.
  // Any highlight found afterwards would come from the select message.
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
  // The flags come back as they were given at creation, along with the skill.
  EXPECT_EQ(out.flags, (uint32_t)GM_SK_ENTRY_TAG_B);
  m_answers.notes.clear();
  // Slot 0 carries the entry's name. The decoded text is delivered by hand, so the test does not
  // depend on when the text system would decode it.
  FrameDecodedText t = {0, L"Healing Breeze"};
  Deliver(e, FRAME_MSG_DECODED_TEXT, &t);
  const wchar_t* name = nullptr;
  FrameSendMessage(e, GM_SK_ENTRY_MSG_GET_NAME, nullptr, &name);
  EXPECT_STREQ(name, L"Healing Breeze");
  // The report of the name is what lets a parent sort the entry again, as there is nothing to sort
  // by until the text is decoded.
  EXPECT_EQ(m_answers.notes, std::vector<uint32_t>{GM_SK_ENTRY_NOTIFY_NAMED});
  FrameDecodedText other = {1, L"x"};
  Deliver(e, FRAME_MSG_DECODED_TEXT, &other);
  EXPECT_EQ(m_answers.notes.size(), 1u);  // only slot 0 re-sorts the group
}

// The servers' skill ids: one the table does not have makes an empty entry,
// logged, and never reaches the table's assertion.
TEST_F(GmSkListTest, AnUnknownSkillMakesAnEmptyEntry) {
  // Zero, the first id past the table and one far past it: the two ends of what the check has to
  // refuse, and a plainly foreign value.
  for (uint32_t skill : {0u, (uint32_t)SKILLS, 70000u}) {
    m_log.clear();
    FrameId e = Entry(skill, 0, (int32_t)(skill % 1000) + 10);
    View(e, GM_SK_VIEW_DETAIL);
    EXPECT_TRUE(Children(e).empty()) << skill;
    const FramePoint s = Measure(e, 300);
    EXPECT_EQ(s.x, 0) << skill;
    // Exactly one line, although the entry was also given a view mode and measured by then. The
    // refusal is logged once, not at each use.
    EXPECT_EQ(Logged(L"not in the skill table"), 1u) << skill;
    FrameMouseMsg down = {};
    // Permission is granted by default, so a drag that does not begin shows that the entry itself
    // held back.
    Deliver(e, FRAME_MSG_MOUSE_DOWN, &down);
    EXPECT_EQ(s_drag.begun, 0) << skill;
    FrameDestroy(e);
  }
}

// ---- the group ----

class GmSkGroupTest : public GmSkListTest {
 protected:
  // Makes a group of 300 by 400 with order key 5 and no sort function. A null title is passed on
  // as null and not as an empty string, so that both kinds can be tested.
  FrameId Group(const wchar_t* title, uint32_t styles = 0) {
    const std::wstring     copy = title ? title : L"";
    // The title points into copy, which therefore has to live through the create call.
    const GmSkGroupParam p = {5, title ? copy.c_str() : nullptr, nullptr};
    FrameId g = FrameCreate(m_group, styles, 2, GmCtlSkGroupProc, reinterpret_cast<uintptr_t>(&p), nullptr);
    FrameSetRectOrigin(g, FramePoint{0, 0}, FramePoint{300, 400});
    return g;
  }
  static void Add(FrameId g, uint32_t skill, uint32_t flags = 0) {
    const GmSkEntryParam e = {skill, flags};
    FrameSendMessage(g, GM_SK_GROUP_MSG_ADD, const_cast<GmSkEntryParam*>(&e), nullptr);
  }
  static void Remove(FrameId g, uint32_t skill) {
    FrameSendMessage(g, GM_SK_GROUP_MSG_REMOVE, reinterpret_cast<void*>(uintptr_t(skill)), nullptr);
  }
  static void Send(FrameId g, uint32_t msg, uintptr_t value) {
    FrameSendMessage(g, msg, reinterpret_cast<void*>(value), nullptr);
  }
  // The codes are sorted before they are returned, so the tests check which entries exist and not
  // how the group orders them.
  static std::vector<int32_t> Codes(FrameId g) {
    std::vector<int32_t> codes;
    FrameId list = FrameGetChild(g, GM_SK_GROUP_ENTRIES);
    for (FrameId c = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, c))
      codes.push_back(FrameGetChildCode(c));
    std::sort(codes.begin(), codes.end());
    return codes;
  }
  // Starts at ~0u, which no real count reaches, so an unanswered question shows up as a failure.
  static uint32_t Copies(FrameId g, uint32_t skill) {
    uint32_t n = ~0u;
    FrameSendMessage(g, GM_SK_GROUP_MSG_COPY_COUNT, reinterpret_cast<void*>(uintptr_t(skill)), &n);
    return n;
  }
};

TEST_F(GmSkGroupTest, CopiesOfASkillAreNumberedAndTheLastLeavesFirst) {
  Row(kSkill).energy = 3;
  Row(kOther).energy = 3;
  FrameId g          = Group(TextEncode(886));
  // A copy's code is the skill plus 65536 for each copy before it: skill 100 gives 100, 65636 and
  // 131172.
  const int32_t s = kSkill, k = 65536;
  struct Step {
    bool                 add;
    uint32_t             skill;
    std::vector<int32_t> codes;
  };
  // Removing a skill takes the copy with the highest number, so the numbers stay without gaps.
  // That is why adding again in the last step gives 2 * k once more, and why another skill's
  // coming and going leaves the codes alone.
  const Step steps[] = {
      {true, kSkill, {s}},
      {true, kSkill, {s, s + k}},
      {true, kOther, {s, kOther, s + k}},
      {true, kSkill, {s, kOther, s + k, s + 2 * k}},
      {false, kSkill, {s, kOther, s + k}},
      {false, kOther, {s, s + k}},
      {true, kSkill, {s, s + k, s + 2 * k}},
  };
  for (const Step& st : steps) {
    if (st.add)
      Add(g, st.skill);
    else
      Remove(g, st.skill);
    EXPECT_EQ(Codes(g), st.codes) << (st.add ? "add " : "remove ") << st.skill;
  }
  // Three copies are left after the steps: four additions and one removal. The other skill was
  // added and removed once.
  EXPECT_EQ(Copies(g, kSkill), 3u);
  EXPECT_EQ(Copies(g, kOther), 0u);
  // Neither of the two possible answers, so the check for 0 proves that the group wrote something.
  uint32_t empty = 7;
  FrameSendMessage(g, GM_SK_GROUP_MSG_IS_EMPTY, nullptr, &empty);
  EXPECT_EQ(empty, 0u);
  // Three removals for the three copies held, after which the group must count as empty.
  for (int i = 0; i < 3; ++i)
    Remove(g, kSkill);
  FrameSendMessage(g, GM_SK_GROUP_MSG_IS_EMPTY, nullptr, &empty);
  EXPECT_EQ(empty, 1u);
  // The entries must be gone from the collected list as well, not just from the flag, since a
  // regrouping list would otherwise bring them back.
  CArray<GmSkEntryParam> entries;
  FrameSendMessage(g, GM_SK_GROUP_MSG_GET_ENTRIES, nullptr, &entries);
  EXPECT_EQ(entries.Count(), 0u);
}

// Host and server input: unknown skills are not added, a skill not held is
// not removed; both logged, and the count stays right.
TEST_F(GmSkGroupTest, UnknownSkillsAndSkillsNotHeldAreRefused) {
  Row(kSkill).energy = 3;
  FrameId g          = Group(TextEncode(886));
  Add(g, kSkill);
  // Four ids with no row in the table, among them 0 and a very large one. Each must add one log
  // line and no entry.
  for (uint32_t skill : {0u, (uint32_t)SKILLS, 70000u, 0x7FFFFFFFu})
    Add(g, skill);
  EXPECT_EQ(Logged(L"not in the skill table"), 4u);
  // The first id has a place in the table but no entry in the group; the second is not in the
  // table at all. Both are refused with the same message.
  Remove(g, kOther);
  Remove(g, 70000);
  EXPECT_EQ(Logged(L"is not held"), 2u);
  EXPECT_EQ(Codes(g), std::vector<int32_t>{(int32_t)kSkill});
  // The first removal succeeds and the second finds nothing, which makes the third logged refusal
  // and not a count below zero.
  Remove(g, kSkill);
  Remove(g, kSkill);
  EXPECT_EQ(Logged(L"is not held"), 3u);
  EXPECT_TRUE(Codes(g).empty());
}

TEST_F(GmSkGroupTest, AGroupWithoutTitleHasNoHeaderAndNoIndent) {
  Row(kSkill).energy = 3;
  struct Case {
    const wchar_t* title;
    bool           header;
    float          listLeft;
  };
  const std::wstring fire = TextEncode(886);
  // A null and an empty title both mean no header and a list starting at 0. Only a real title
  // brings the header and shifts the entries by 10.
  const Case cases[] = {{nullptr, false, 0}, {L"", false, 0}, {fire.c_str(), true, 10}};
  for (const Case& c : cases) {
    // Every case creates its group under the same code, so it is destroyed before the next begins.
    FrameId g = Group(c.title);
    Send(g, GM_SK_GROUP_MSG_SET_VIEW, GM_SK_VIEW_DETAIL);
    Send(g, GM_SK_GROUP_MSG_SET_OPEN, 1);
    // Added after view mode and open state were set, so the group has a visible entry to lay out
    // when the indent is measured.
    Add(g, kSkill);
    EXPECT_EQ(FrameGetChild(g, GM_SK_GROUP_HEADER) != 0, c.header);
    FrameLayoutPass();
    FrameId list = FrameGetChild(g, GM_SK_GROUP_ENTRIES);
    FramePoint origin;
    FrameMapPoint(&origin, list, FramePoint{0, 0}, g);
    EXPECT_FLOAT_EQ(origin.x, c.listLeft) << (c.title ? "titled" : "none");
    FrameDestroy(g);
  }
}

TEST_F(GmSkGroupTest, IconsFillRowsCentredInTheWidth) {
  struct Case {
    uint32_t count;
    float    item, width;
    uint32_t perRow, rows;
    float    padding;
  };
  // Columns: count, item, width, then per row, rows, padding. Five items of 84 in 300 fit three to
  // a row, need two rows and leave (300 - 252) / 2 = 24 on each side. In 50 one item is still
  // placed, with (50 - 84) / 2 = -17, and no items give no rows.
  const Case cases[] = {
      {5, 84, 300, 3, 2, 24},  {3, 84, 300, 3, 1, 24}, {1, 84, 50, 1, 1, -17},
      {9, 44, 300, 6, 2, 18},  {0, 84, 300, 3, 0, 24}, {4, 84, 84, 1, 4, 0},
  };
  for (const Case& c : cases) {
    const GmSkGrid g = GmSkGridFit(c.count, c.item, c.width);
    EXPECT_EQ(g.perRow, c.perRow) << c.count << " in " << c.width;
    EXPECT_EQ(g.rows, c.rows) << c.count << " in " << c.width;
    EXPECT_FLOAT_EQ(g.padding, c.padding) << c.count << " in " << c.width;
  }
  // On the frames: five 84-wide entries in the untitled group's 300.
  uint32_t skill = 300;
  FrameId  g     = Group(nullptr);
  Send(g, GM_SK_GROUP_MSG_SET_VIEW, GM_SK_VIEW_LARGE);
  Send(g, GM_SK_GROUP_MSG_SET_OPEN, 1);
  for (int i = 0; i < 5; ++i) {
    // Five different skills, each with its own row in the table, so no copies are numbered here.
    Row(++skill).energy = 3;
    Add(g, skill);
  }
  FrameLayoutPass();
  FrameId list = FrameGetChild(g, GM_SK_GROUP_ENTRIES);
  std::vector<std::pair<float, float>> at;
  // Origins are mapped into the entries' list, so they compare directly with the grid's padding
  // and steps of 84.
  for (FrameId c = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, c)) {
    FramePoint o;
    FrameMapPoint(&o, c, FramePoint{0, 0}, list);
    at.push_back({o.x, o.y});
  }
  ASSERT_EQ(at.size(), 5u);
  // Puts the entries into reading order: y grows upwards, so the larger y is the upper row, and
  // within a row the smaller x comes first. The order in which the list holds its children then
  // does not matter.
  std::sort(at.begin(), at.end(), [](auto a, auto b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
  // The padding of 24, then steps of 84. The fourth and fifth entries start a second row at the
  // same x values.
  const float xs[] = {24, 108, 192, 24, 108};
  for (int i = 0; i < 5; ++i)
    EXPECT_FLOAT_EQ(at[i].first, xs[i]) << i;
  // Entries 0 and 3 are the first of their rows, so they lie exactly one item height apart.
  EXPECT_FLOAT_EQ(at[0].second - at[3].second, 84);
  FramePoint size;
  FrameMeasure(&size, g, FramePoint{300, 1000});
  // Two rows of 84 make 168. The group has no title, so no header adds to it.
  EXPECT_FLOAT_EQ(size.y, 168);
}

TEST_F(GmSkGroupTest, EntryQuestionsAndSelectionsReachTheList) {
  Row(kSkill).energy = 3;
  FrameId g          = Group(TextEncode(886));
  Send(g, GM_SK_GROUP_MSG_SET_VIEW, GM_SK_VIEW_DETAIL);
  Send(g, GM_SK_GROUP_MSG_SET_OPEN, 1);
  Send(g, GM_SK_GROUP_MSG_SET_USER, 55);
  Add(g, kSkill, GM_SK_ENTRY_TAG_A);
  m_answers.notes.clear();
  m_answers.mayDrag   = 1;
  m_answers.mayDragId = GM_SK_GROUP_NOTIFY_MAY_DRAG;
  m_answers.sizeId    = GM_SK_GROUP_NOTIFY_DRAG_SIZE;
  m_answers.setSize   = true;
  m_answers.dragSize  = {40, 30};
  FrameId list  = FrameGetChild(g, GM_SK_GROUP_ENTRIES);
  // The first copy of a skill has the skill itself as its code.
  FrameId entry = FrameGetChild(list, (int32_t)kSkill);
  ASSERT_TRUE(entry);
  // The press selects the entry in the list (7, then its record 13), then
  // the drag questions come through as the group's 10 and 9.
  FrameMouseMsg down = {};
  Deliver(entry, FRAME_MSG_MOUSE_DOWN, &down);
  EXPECT_EQ(s_drag.begun, 1);
  // The user was set on the group before the entry was added, so the group must have handed it to
  // the new entry.
  EXPECT_EQ(s_drag.data.user, 55u);
  EXPECT_EQ(m_answers.notes, (std::vector<uint32_t>{GM_SK_GROUP_NOTIFY_SELECTED, GM_SK_GROUP_NOTIFY_SELECTION,
                                                    GM_SK_GROUP_NOTIFY_MAY_DRAG, GM_SK_GROUP_NOTIFY_DRAG_SIZE}));
  FrameDragDestroy();

  m_answers.notes.clear();
  Send(g, GM_SK_GROUP_MSG_CLEAR_SELECTION, 0);
  // Clearing sends one notification of its own kind, so a list can empty its card without asking
  // for the selection.
  EXPECT_EQ(m_answers.notes, std::vector<uint32_t>{GM_SK_GROUP_NOTIFY_CLEARED});
  GmSkEntryParam sel = {};
  FrameSendMessage(g, GM_SK_GROUP_MSG_GET_SELECTION, nullptr, &sel);
  EXPECT_EQ(sel.skill, 0u);

  m_answers.notes.clear();
  // Selecting by message reports SELECTED again after the record, where the press above reported
  // it once.
  Send(g, GM_SK_GROUP_MSG_SELECT_SKILL, kSkill);
  FrameSendMessage(g, GM_SK_GROUP_MSG_GET_SELECTION, nullptr, &sel);
  EXPECT_EQ(sel.skill, (uint32_t)kSkill);
  // The flags the entry was added with come back with the selection, which is how a card learns
  // the tag.
  EXPECT_EQ(sel.flags, (uint32_t)GM_SK_ENTRY_TAG_A);
  EXPECT_EQ(m_answers.notes, (std::vector<uint32_t>{GM_SK_GROUP_NOTIFY_SELECTED, GM_SK_GROUP_NOTIFY_SELECTION,
                                                    GM_SK_GROUP_NOTIFY_SELECTED}));
  // The selection is cleared first, since otherwise the skill would still be selected from above
  // and SELECT_FIRST would prove nothing.
  Send(g, GM_SK_GROUP_MSG_CLEAR_SELECTION, 0);
  Send(g, GM_SK_GROUP_MSG_SELECT_FIRST, 0);
  FrameSendMessage(g, GM_SK_GROUP_MSG_GET_SELECTION, nullptr, &sel);
  EXPECT_EQ(sel.skill, (uint32_t)kSkill);
  int32_t key = 0;
  FrameSendMessage(g, GM_SK_GROUP_MSG_GET_ORDER_KEY, nullptr, &key);
  // The 5 given by the Group helper, unchanged by the entries.
  EXPECT_EQ(key, 5);
}

// ---- the remembered group states ----

// Records the context's broadcasts.
std::vector<GmSkGroupExpanded>* s_expanded;
// Copies the record, because the message's data need not outlive the broadcast, and passes the
// message on.
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_SK_UI_GROUP_EXPANDED && s_expanded)
    s_expanded->push_back(*static_cast<const GmSkGroupExpanded*>(data));
  return FrameCallNextProc(hdr, data, result);
}

class GmSkContextTest : public GmSkListTest {
 protected:
  // The base fixture goes first, as it resets the doubles this one then fills. The context keeps
  // its records in static storage, so it has to be cleared before and after each test.
  void SetUp() override {
    GmSkListTest::SetUp();
    SkillListContext::Clear();
    S().controlled          = kPlayer;
    // The hero has index 4 among the active heroes. With slot 0 taken by the controlled character,
    // its slot is 5.
    S().activeHeroes[kHero] = 4;
    S().playerId            = 3;
    // The listener is a frame of its own, registered for the broadcast, so the tests see what any
    // open list would be told.
    FrameId listener        = FrameCreate(m_root, 0, 5, ListenerProc, 0, nullptr);
    FrameRegisterMessage(listener, GM_SK_UI_GROUP_EXPANDED);
    s_expanded = &m_expanded;
  }
  void TearDown() override {
    // Unhooked before the frames are shut down, so nothing more is recorded into the member
    // vector.
    s_expanded = nullptr;
    SkillListContext::Clear();
    GmSkListTest::TearDown();
  }
  static constexpr uint32_t kPlayer = 30, kHero = 31, kGone = 32;
  std::vector<GmSkGroupExpanded> m_expanded;
};

TEST_F(GmSkContextTest, UsersAreTheControlledCharacterAndTheActiveHeroes) {
  S().activeHeroes[40] = 37;
  S().activeHeroes[41] = 38;  // beyond the slots
  // A hero's slot is its index plus one: 4 gives 5, and 37 gives 38, the last one. Index 38 would
  // need 39, which is the answer for agents without a slot, as for an unknown agent and for 0.
  const std::pair<uint32_t, uint32_t> cases[] = {{kPlayer, 0}, {kHero, 5}, {40, 38}, {41, 39}, {kGone, 39}, {0, 39}};
  for (auto [agent, slot] : cases)
    EXPECT_EQ(SkillListContext::UserSlot(agent), slot) << agent;
}

TEST_F(GmSkContextTest, DefaultsCloseOnlyAttributeGroupsOfTypeOneByAttribute) {
  struct Case {
    uint32_t agent, prefType, sortMethod, value;
    bool     open;
  };
  // Closed by default are only type 1 groups under sort method 0 with values up to 50, for the
  // player and the hero alike. Value 51 is the first open one; another type, another method or
  // agent 0 is open too.
  const Case cases[] = {
      {kPlayer, 1, 0, 0, false}, {kPlayer, 1, 0, 50, false}, {kPlayer, 1, 0, 51, true}, {kPlayer, 1, 0, 60, true},
      {kPlayer, 0, 0, 5, true},  {kPlayer, 2, 0, 5, true},   {kPlayer, 1, 1, 5, true},  {kPlayer, 5, 0, 5, true},
      {0, 1, 0, 5, true},        {kHero, 1, 0, 5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SkillListContext::GetGroupExpanded(c.agent, c.prefType, c.sortMethod, c.value), c.open)
        << c.agent << " " << c.prefType << " " << c.sortMethod << " " << c.value;
}

TEST_F(GmSkContextTest, PreferenceTypeFiveShowsAllOpenAndStoresNothing) {
  // Both ways of changing a state are tried, by toggling and by setting it closed. Neither may
  // leave a record or send a broadcast.
  SkillListContext::ToggleGroupExpanded(kPlayer, 5, 0, 3);
  SkillListContext::SetGroupExpanded(0, 5, 0, 3, false, kPlayer);
  EXPECT_TRUE(SkillListContext::GetGroupExpanded(kPlayer, 5, 0, 3));
  EXPECT_EQ(SkillListContext::RecordCount(0), 0u);
  EXPECT_TRUE(m_expanded.empty());
}

TEST_F(GmSkContextTest, ATogglesStoresTheFlippedDefaultAndTellsTheLists) {
  struct Case {
    uint32_t prefType, sortMethod, value;
    bool     after;
  };
  // The first group is closed by default and so opens; the other two are open by default and
  // close. The flip has to start from the default, not from a fixed value.
  const Case cases[] = {{1, 0, 7, true}, {1, 2, 7, false}, {0, 0, 7, false}};
  // Each case has a different key, so every toggle must add one record and not replace an earlier
  // one.
  uint32_t records = 0;
  for (const Case& c : cases) {
    m_expanded.clear();
    SkillListContext::ToggleGroupExpanded(kHero, c.prefType, c.sortMethod, c.value);
    EXPECT_EQ(SkillListContext::GetGroupExpanded(kHero, c.prefType, c.sortMethod, c.value), c.after);
    EXPECT_EQ(SkillListContext::RecordCount(5), ++records);
    // One toggle, one broadcast. The size is asserted first, as the next line reads the element.
    ASSERT_EQ(m_expanded.size(), 1u);
    const GmSkGroupExpanded& e = m_expanded[0];
    EXPECT_EQ(e.agent, kHero);
    EXPECT_EQ(e.prefType, c.prefType);
    EXPECT_EQ(e.sortMethod, c.sortMethod);
    EXPECT_EQ(e.groupValue, c.value);
    EXPECT_EQ(e.expanded, c.after ? 1u : 0u);
    // The player's own lists keep their defaults.
    EXPECT_NE(SkillListContext::GetGroupExpanded(kPlayer, c.prefType, c.sortMethod, c.value), c.after);
  }
  // Setting the default without a record stores nothing.
  SkillListContext::SetGroupExpanded(0, 1, 0, 9, false, kPlayer);
  // Group 9 is closed by default and was set closed, so there is nothing to remember. A record is
  // only worth keeping where it differs.
  EXPECT_EQ(SkillListContext::RecordCount(0), 0u);
  // Afterwards the hero's group 7 is back at its closed default, although it had been toggled
  // open.
  SkillListContext::Clear();
  EXPECT_EQ(SkillListContext::RecordCount(5), 0u);
  EXPECT_FALSE(SkillListContext::GetGroupExpanded(kHero, 1, 0, 7));
}

TEST_F(GmSkContextTest, TheFirstPointOpensTheAttributeGroupAndNoneClosesIt) {
  // The points double is keyed by agent and attribute together: 30 * 256 + 12 = 7692.
  const uint32_t attr = 12, key = (kPlayer << 8) | attr;
  struct Step {
    int32_t points;
    bool    open;
    size_t  told;
  };
  // told is the running total of broadcasts. The first point opens the group and sends one, the
  // second changes nothing, and going back to 0 closes it and sends another. The first step has no
  // points and a closed group, so it is silent.
  const Step steps[] = {{0, false, 0}, {1, true, 1}, {2, true, 1}, {0, false, 2}};
  for (const Step& st : steps) {
    S().attribPoints[key] = st.points;
    SkillListContext::UpdateAttributeGroup(kPlayer, attr);
    EXPECT_EQ(SkillListContext::GetGroupExpanded(kPlayer, 1, 0, attr), st.open) << st.points;
    EXPECT_EQ(m_expanded.size(), st.told) << st.points;
  }
  // Through the game view's call, and for every attribute on refresh.
  S().attribPoints[(kHero << 8) | 3] = 4;
  m_expanded.clear();
  // The second argument is a player number. It must equal the playerId of 3 set by the fixture, or
  // the refresh does nothing.
  SkillListContextRefresh(kHero, 9);  // another player's: nothing
  EXPECT_TRUE(m_expanded.empty());
  SkillListContextRefresh(kHero, 3);
  ASSERT_EQ(m_expanded.size(), 1u);
  EXPECT_EQ(m_expanded[0].groupValue, 3u);
  // The accepted refresh asks once for every attribute of agent 31. The refused one before it
  // asked for none, or the count would be higher.
  EXPECT_EQ(GmCtlDoubles::Count("CharCliGetAttrib 31 "), (size_t)CHAR_ATTRIBS);
  S().attribPoints[(kPlayer << 8) | 50] = 1;
  m_expanded.clear();
  SkillListRefreshAll();
  // Only the player's group 50 is new. The hero's group 3 is already open from the refresh above,
  // so refreshing everybody must not report it again.
  ASSERT_EQ(m_expanded.size(), 1u);
  EXPECT_EQ(m_expanded[0].agent, kPlayer);
  EXPECT_EQ(m_expanded[0].groupValue, 50u);
  SkillListContextUpdateAttribute(kPlayer, 50);  // no change
  EXPECT_EQ(m_expanded.size(), 1u);
}

// A hero dismissed while its window is open: its state reads as the
// default, nothing is stored, logged; attribute updates ignore it.
TEST_F(GmSkContextTest, AnAgentNeitherControlledNorActiveHeroGetsDefaults) {
  // The agent does have points, so the group staying closed shows that the update was ignored, not
  // that there was nothing to open.
  S().attribPoints[(kGone << 8) | 2] = 3;
  EXPECT_FALSE(SkillListContext::GetGroupExpanded(kGone, 1, 0, 2));
  EXPECT_TRUE(SkillListContext::GetGroupExpanded(kGone, 1, 0, 60));
  SkillListContext::ToggleGroupExpanded(kGone, 1, 0, 2);
  // Passes the number of slots as the slot, one past the last, which must not lead to a write.
  SkillListContext::SetGroupExpanded(SkillListContext::SKILL_LIST_USERS, 1, 0, 2, true, kGone);
  SkillListContext::UpdateAttributeGroup(kGone, 2);
  EXPECT_FALSE(SkillListContext::GetGroupExpanded(kGone, 1, 0, 2));
  // Looks through every slot, since a record stored for the wrong user would be as bad as one
  // stored for this agent.
  for (uint32_t slot = 0; slot < SkillListContext::SKILL_LIST_USERS; ++slot)
    EXPECT_EQ(SkillListContext::RecordCount(slot), 0u);
  EXPECT_TRUE(m_expanded.empty());
  // A lower bound, because reads and writes may each log; how many do is not fixed here.
  EXPECT_GE(Logged(L"neither the controlled character nor an active hero"), 2u);
  // Keys beyond the lists' ranges are refused too.
  SkillListContext::ToggleGroupExpanded(kPlayer, 6, 0, 2);
  SkillListContext::ToggleGroupExpanded(kPlayer, 1, 8, 2);
  EXPECT_EQ(SkillListContext::RecordCount(0), 0u);
  EXPECT_EQ(Logged(L"beyond the lists'"), 2u);
}

TEST_F(GmSkContextTest, TheAttributeGroupingsValues) {
  struct Case {
    uint32_t attribute, title, value;
  };
  // An attribute is its own group value. Without one, a title gives 52 plus its number, so 0 gives
  // 52 and 47 gives 99, and with neither the value is 51. A title of 49 or an attribute of 60 has
  // no group, even when the other part is valid.
  const Case cases[] = {{0, TITLE_NONE, 0},        {50, TITLE_NONE, 50}, {CHAR_ATTRIB_NONE, 0, 52},
                        {CHAR_ATTRIB_NONE, 47, 99}, {CHAR_ATTRIB_NONE, TITLE_NONE, 51},
                        {3, 5, 3}, {3, 49, GM_SK_GROUP_VALUE_NONE}, {60, TITLE_NONE, GM_SK_GROUP_VALUE_NONE},
                        {CHAR_ATTRIB_NONE, 49, GM_SK_GROUP_VALUE_NONE}};
  for (const Case& c : cases)
    EXPECT_EQ(GmSkAttributeGroupValue(c.attribute, c.title), c.value) << c.attribute << " " << c.title;
}

// ---- the card ----

class GmSkCardTest : public GmSkListTest {
 protected:
  FrameId Card() {
    FrameId c = FrameCreate(m_group, 0, 3, GmCtlSkCardProc, 0, nullptr);
    FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{250, 200});
    return c;
  }
  static void Set(FrameId card, uint32_t msg, uintptr_t value) {
    FrameSendMessage(card, msg, reinterpret_cast<void*>(value), nullptr);
  }
  // The stat children have consecutive codes from COST to EXTRA, so a loop over that range finds
  // them all.
  static std::vector<int32_t> Stats(FrameId card) {
    std::vector<int32_t> codes;
    for (int32_t c = GM_SK_CARD_COST; c <= GM_SK_CARD_EXTRA; ++c)
      if (FrameGetChild(card, c))
        codes.push_back(c);
    return codes;
  }
};

TEST_F(GmSkCardTest, ACardWithoutASkillShowsEmptyTextsAndNoStats) {
  FrameId card = Card();
  // The coded form of text 1 is what name and description hold while there is no skill. The tag is
  // null instead, which means hidden.
  const std::wstring none = TextEncode(1);
  GmSkCardTexts t = GmSkCardGetTexts(card);
  EXPECT_EQ(W(t.description), none);
  EXPECT_EQ(W(t.name), none);
  EXPECT_EQ(t.tag, nullptr);
  EXPECT_TRUE(Stats(card).empty());
  // These four exist even without a skill; the tag is merely hidden. Only the stats come and go.
  for (int32_t c : {GM_SK_CARD_ICON, GM_SK_CARD_DESC, GM_SK_CARD_TAG, GM_SK_CARD_NAME})
    EXPECT_TRUE(FrameGetChild(card, c)) << c;
  EXPECT_FALSE(FrameIsShown(FrameGetChild(card, GM_SK_CARD_TAG)));
  // A skill, then none again: the stats go with it.
  ConstSkill& row = Row(kSkill);
  row.energy      = 3;
  row.recharge    = 8;
  Set(card, GM_SK_CARD_MSG_SET_SKILL, kSkill);
  // Activation is 0, so it gets no child, and the two others are found in code order.
  EXPECT_EQ(Stats(card), (std::vector<int32_t>{GM_SK_CARD_COST, GM_SK_CARD_RECHARGE}));
  EXPECT_EQ(W(GmSkCardGetTexts(card).name), std::wstring(TextEncode(row.name)));
  Set(card, GM_SK_CARD_MSG_SET_SKILL, 0);
  EXPECT_TRUE(Stats(card).empty());
  EXPECT_EQ(W(GmSkCardGetTexts(card).name), none);
}

TEST_F(GmSkCardTest, TheCardsStatsFollowTheSkill) {
  struct Case {
    uint8_t              energy, sacrifice;
    uint16_t             adrenaline;
    float                activation;
    uint32_t             recharge, upkeep;
    std::vector<int32_t> stats;
  };
  // Energy, sacrifice, adrenaline, activation, recharge, upkeep. Energy and adrenaline share the
  // cost, sacrifice and upkeep share the extra stat, and a recharge of 0x7FFFFFFF or 0 shows none.
  const Case cases[] = {
      {3, 0, 0, 0.5f, 10, 0, {GM_SK_CARD_COST, GM_SK_CARD_ACTIVATION, GM_SK_CARD_RECHARGE}},
      {0, 0, 50, 0, 0x7FFFFFFF, 0, {GM_SK_CARD_COST}},
      {0, 5, 0, 0, 0, 0, {GM_SK_CARD_EXTRA}},
      {2, 0, 0, 0, 0, SKILL_UPKEEP, {GM_SK_CARD_COST, GM_SK_CARD_EXTRA}},
  };
  // One card shows all the cases in turn, so stats of the skill before must have been removed for
  // the next list to match.
  FrameId  card  = Card();
  uint32_t skill = 400;
  for (const Case& c : cases) {
    ConstSkill& row     = Row(++skill);
    row.energy          = c.energy;
    row.healthSacrifice = c.sacrifice;
    row.adrenaline      = c.adrenaline;
    row.activation      = c.activation;
    row.recharge        = c.recharge;
    row.scale3Min       = c.upkeep;
    Set(card, GM_SK_CARD_MSG_SET_SKILL, skill);
    EXPECT_EQ(Stats(card), c.stats) << skill;
  }
}

TEST_F(GmSkCardTest, TheDescriptionFollowsTheUserAndTheConcisePreference) {
  ConstSkill& row = Row(kSkill);
  row.energy      = 3;
  row.attribute   = 7;
  row.title       = 9;
  // The level is set for agent 101, which is used as the user further down.
  S().skillLevel[kOther] = 12;
  FrameId card = Card();
  Set(card, GM_SK_CARD_MSG_SET_SKILL, kSkill);
  // The description double encodes its inputs in a number: without a user just the skill, 100;
  // with the user 100 * 100 + 12 = 10012. The text therefore shows which level was used.
  EXPECT_EQ(W(GmSkCardGetTexts(card).description), std::wstring(TextEncodeF(4, TEXT_PARAM_NUM1, (uint32_t)kSkill, 0)));
  Set(card, GM_SK_CARD_MSG_SET_USER, kOther);
  EXPECT_EQ(W(GmSkCardGetTexts(card).description),
            std::wstring(TextEncodeF(4, TEXT_PARAM_NUM1, (uint32_t)kSkill * 100 + 12, 0)));
  struct Case {
    const char* what;
    uint32_t    msg;
    std::function<void()> send;
    bool        rewritten;
  };
  PrefFlagMsg concise = {50, 1}, other = {51, 1};
  // The records differ in their first field, the attribute: 7 is the skill's own and 8 is not.
  CharCliAttribRecord own = {7, 1, 1, 0, 1}, foreign = {8, 1, 1, 0, 1};
  // The last message has the right attribute but names agent 100, who is not the card's user.
  CharCliAttribMsg attribOwn = {kOther, &own}, attribForeign = {kOther, &foreign}, attribElse = {kSkill, &own};
  // Each event that matters has a near miss beside it, so a card that rewrites its text on every
  // message fails as surely as one that ignores them. The two flag cases run in this order because
  // the second adds the tag bit to the first.
  const Case cases[] = {
      {"flag preference 50", PREF_MSG_FLAG, [&] { FrameBroadcastMessage(PREF_MSG_FLAG, &concise, nullptr); }, true},
      {"another flag", PREF_MSG_FLAG, [&] { FrameBroadcastMessage(PREF_MSG_FLAG, &other, nullptr); }, false},
      {"the skill's attribute", 0, [&] { FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, &attribOwn, nullptr); }, true},
      {"another attribute", 0, [&] { FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, &attribForeign, nullptr); }, false},
      {"another agent", 0, [&] { FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, &attribElse, nullptr); }, false},
      {"the skill's title", 0, [&] { FrameBroadcastMessage(CHAR_UI_TITLE, reinterpret_cast<void*>(9), nullptr); }, true},
      {"another title", 0, [&] { FrameBroadcastMessage(CHAR_UI_TITLE, reinterpret_cast<void*>(10), nullptr); }, false},
      {"flag bit 0 alone", 0, [&] { Set(card, GM_SK_CARD_MSG_SET_FLAGS, GM_SK_ENTRY_UNAVAILABLE); }, false},
      {"tag bit 1", 0, [&] { Set(card, GM_SK_CARD_MSG_SET_FLAGS, GM_SK_ENTRY_UNAVAILABLE | GM_SK_ENTRY_TAG_A); }, true},
  };
  for (const Case& c : cases) {
    // Compared as a difference, because setting the skill and the user above has already written
    // descriptions.
    const size_t before = GmCtlDoubles::Count("GmSkDescribeFull");
    c.send();
    EXPECT_EQ(GmCtlDoubles::Count("GmSkDescribeFull") - before, c.rewritten ? 1u : 0u) << c.what;
  }
  // Follows from the last case, which left tag bit A set.
  EXPECT_EQ(W(GmSkCardGetTexts(card).tag), std::wstring(TextEncode(903)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(card, GM_SK_CARD_TAG)));
  // Without flags the tag's text goes back to null and its frame is hidden.
  Set(card, GM_SK_CARD_MSG_SET_FLAGS, 0);
  EXPECT_EQ(GmSkCardGetTexts(card).tag, nullptr);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(card, GM_SK_CARD_TAG)));
}

// Server ids: an unknown skill shows the empty card, logged.
TEST_F(GmSkCardTest, AnUnknownSkillShowsTheEmptyCard) {
  Row(kSkill).energy = 3;
  FrameId card       = Card();
  // A valid skill is shown first, so the unknown one has to clear a filled card and not just leave
  // an empty one empty.
  Set(card, GM_SK_CARD_MSG_SET_SKILL, kSkill);
  for (uint32_t skill : {(uint32_t)SKILLS, 70000u}) {
    Set(card, GM_SK_CARD_MSG_SET_SKILL, skill);
    EXPECT_TRUE(Stats(card).empty()) << skill;
    EXPECT_EQ(W(GmSkCardGetTexts(card).name), std::wstring(TextEncode(1))) << skill;
  }
  EXPECT_EQ(Logged(L"not in the skill table"), 2u);
  FrameMouseMsg down = {};
  // The card kept no skill, so the press has nothing to drag although permission is given by
  // default.
  Deliver(card, FRAME_MSG_MOUSE_DOWN, &down);
  EXPECT_EQ(s_drag.begun, 0);
}

TEST_F(GmSkCardTest, DraggingFromTheCardGivesTheSkillAndUser) {
  Row(kSkill).energy = 3;
  FrameId card       = Card();
  Set(card, GM_SK_CARD_MSG_SET_SKILL, kSkill);
  Set(card, GM_SK_CARD_MSG_SET_USER, 66);
  m_answers.mayDragId = GM_SK_CARD_NOTIFY_MAY_DRAG;
  m_answers.sizeId    = GM_SK_CARD_NOTIFY_DRAG_SIZE;
  // The refusal runs first and the permission last, so the recorder still holds the permitted drag
  // for the checks after the loop.
  for (uint32_t may : {0u, 1u}) {
    m_answers.mayDrag = may;
    s_drag            = Drag();
    FrameMouseMsg down = {};
    Deliver(card, FRAME_MSG_MOUSE_DOWN, &down);
    EXPECT_EQ(s_drag.begun, (int)may);
    FrameDragDestroy();
  }
  EXPECT_EQ(s_drag.data.skill, (uint32_t)kSkill);
  EXPECT_EQ(s_drag.data.user, 66u);
  EXPECT_EQ(s_drag.data.kind, 8u);
}

// ---- the list ----

class GmSkListCtlTest : public GmSkListTest {
 protected:
  // The preferences are set before any list exists, because a list reads them while it is created.
  // Method 3 puts elite skills into group 0 and all others into group 1.
  void SetUp() override {
    GmSkListTest::SetUp();
    s_prefValues.clear();
    s_prefValues[GM_SK_PREF_SORT_METHOD] = 3;  // elite
    s_prefValues[GM_SK_PREF_VIEW_MODE]   = 2;
    SkillListContext::Clear();
    // The three skills fall apart differently by method: A alone is elite, while A and B share a
    // recharge of 10 against C's 20.
    ConstSkill& a = Row(kA);
    a.energy      = 3;
    a.flags       = SKILLFLAG_ELITE;
    a.profession  = 1;
    a.recharge    = 10;
    ConstSkill& b = Row(kB);
    b.energy      = 4;
    b.profession  = 2;
    b.recharge    = 10;
    ConstSkill& c = Row(kC);
    c.energy      = 3;
    c.profession  = 2;
    c.recharge    = 20;
  }
  // Every list gets the next free code, so several can live side by side under the one parent.
  FrameId List(uint32_t styles = 0, float height = 400) {
    FrameId l = FrameCreate(m_group, styles, m_code++, GmCtlSkListProc, 0, nullptr);
    FrameSetRectOrigin(l, FramePoint{0, 0}, FramePoint{300, height});
    return l;
  }
  static void Add(FrameId l, uint32_t skill, uint32_t flags = 0) {
    const GmSkEntryParam e = {skill, flags};
    FrameSendMessage(l, GM_SK_LIST_MSG_ADD, const_cast<GmSkEntryParam*>(&e), nullptr);
  }
  // The groups sit in the page of the scrolling view, so the page has to be asked for.
  static FrameId Groups(FrameId l) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(l, GM_SK_LIST_GROUPS), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // The keys are returned in child order and not sorted, so comparing them also checks the order
  // of the groups.
  static std::vector<int32_t> GroupKeys(FrameId l) {
    std::vector<int32_t> keys;
    FrameId g = Groups(l);
    for (FrameId c = FrameGetRelative(g, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(g, FRAME_REL_CHILD_NEXT, c))
      keys.push_back(FrameGetChildCode(c));
    return keys;
  }
  static GmSkEntryParam Selection(FrameId l) {
    // Starts with values no selection has, so a list that does not answer is noticed.
    GmSkEntryParam e = {~0u, ~0u};
    FrameSendMessage(l, GM_SK_LIST_MSG_SELECTION, nullptr, &e);
    return e;
  }
  static constexpr uint32_t kA = 500, kB = 501, kC = 502;
  int32_t m_code = 30;
};

TEST_F(GmSkListCtlTest, TheFirstEntryMakesAndSelectsItsGroupAndTheLastCopyEndsIt) {
  FrameId l = List();
  uint32_t empty = 0;
  FrameSendMessage(l, GM_SK_LIST_MSG_IS_EMPTY, nullptr, &empty);
  EXPECT_EQ(empty, 1u);
  Add(l, kB);  // not elite: group 1
  EXPECT_EQ(GroupKeys(l), std::vector<int32_t>{1});
  int32_t selected = -1;
  // Nothing was selected by the test, so the selection must come from adding to an empty list.
  ASSERT_TRUE(CtlFrameListGetSelection(Groups(l), &selected));
  EXPECT_EQ(selected, 1);
  Add(l, kA);  // elite: group 0, ordered first
  Add(l, kA);
  EXPECT_EQ(GroupKeys(l), (std::vector<int32_t>{0, 1}));
  const GmSkEntryParam a = {kA, 0};
  uint32_t copies = 0;
  FrameSendMessage(l, GM_SK_LIST_MSG_COPY_COUNT, const_cast<GmSkEntryParam*>(&a), &copies);
  EXPECT_EQ(copies, 2u);
  FrameId group0 = FrameGetChild(Groups(l), 0);
  // Two copies of skill 500 have the codes 500 and 66036, as in a group on its own.
  EXPECT_TRUE(FrameGetChild(FrameGetChild(group0, GM_SK_GROUP_ENTRIES), (int32_t)kA));
  EXPECT_TRUE(FrameGetChild(FrameGetChild(group0, GM_SK_GROUP_ENTRIES), (int32_t)(kA + 65536)));
  // This was the only entry of group 1, so the group goes with it.
  FrameSendMessage(l, GM_SK_LIST_MSG_REMOVE, reinterpret_cast<void*>(uintptr_t(kB)), nullptr);
  EXPECT_EQ(GroupKeys(l), std::vector<int32_t>{0});
  // One of two copies goes, so group 0 has to stay until the second removal below.
  FrameSendMessage(l, GM_SK_LIST_MSG_REMOVE, reinterpret_cast<void*>(uintptr_t(kA)), nullptr);
  EXPECT_EQ(GroupKeys(l), std::vector<int32_t>{0});
  FrameSendMessage(l, GM_SK_LIST_MSG_REMOVE, reinterpret_cast<void*>(uintptr_t(kA)), nullptr);
  EXPECT_TRUE(GroupKeys(l).empty());
  FrameSendMessage(l, GM_SK_LIST_MSG_IS_EMPTY, nullptr, &empty);
  EXPECT_EQ(empty, 1u);
}

TEST_F(GmSkListCtlTest, TheSelectedEntryShowsItsSelectionInEveryViewMode) {
  // A selection made in one view mode and one made after a change of mode
  // both show: the icon's overlay in icon modes, the highlight in rows.
  s_prefValues[GM_SK_PREF_VIEW_MODE] = GM_SK_VIEW_SMALL;
  // The list reads the small view mode set just before, so the first selection is made on icons.
  FrameId l = List();
  for (uint32_t skill : {kA, kB, kC})
    Add(l, skill);
  const GmSkEntryParam a = {kA, 0}, b = {kB, 0};
  FrameSendMessage(l, GM_SK_LIST_MSG_SELECT, const_cast<GmSkEntryParam*>(&a), nullptr);
  // Changes the mode between the two selections. The first was made on an icon and must not
  // survive as a second highlighted row once the other skill is selected.
  PrefSetValue(GM_SK_PREF_VIEW_MODE, GM_SK_VIEW_DETAIL);
  FrameSendMessage(l, GM_SK_LIST_MSG_SELECT, const_cast<GmSkEntryParam*>(&b), nullptr);
  FrameLayoutPass();
  // Cleared after the layout and before drawing, so that only this one painting is counted.
  S().calls.clear();
  IFrame::ContentStep(0.02f);
  // Each row's highlight is asked for; only the selected one draws.
  size_t selected = 0;
  // A highlight is recorded for unselected rows as well, so both words have to be in the same
  // call.
  for (const std::string& c : S().calls)
    selected += c.find("highlight") != std::string::npos && c.find("selected 1") != std::string::npos;
  EXPECT_EQ(selected, 1u) << ::testing::PrintToString(S().calls);
}

TEST_F(GmSkListCtlTest, ASortMethodChangeRegroupsEveryListAndKeepsTheSelection) {
  // The second list has style 0x1000 and therefore no card, yet it must follow the preference in
  // the same way.
  FrameId one = List(), two = List(0x1000);
  for (FrameId l : {one, two}) {
    Add(l, kA);
    Add(l, kB);
    Add(l, kC);
    // The last skill added is selected, not the first, so the selection cannot be right merely by
    // the rule for an empty list.
    const GmSkEntryParam c = {kC, 0};
    FrameSendMessage(l, GM_SK_LIST_MSG_SELECT, const_cast<GmSkEntryParam*>(&c), nullptr);
  }
  EXPECT_EQ(Selection(one).skill, kC);
  // One change reaches both lists by broadcast. A and B move together into group 10, and C goes to
  // group 20.
  PrefSetValue(GM_SK_PREF_SORT_METHOD, 5);  // recharge: groups 10 and 20
  for (FrameId l : {one, two})
    EXPECT_EQ(GroupKeys(l), (std::vector<int32_t>{10, 20}));
  // The selected skill was in group 1 and is now in group 20, so the selection is found again by
  // the skill and not by its old group.
  EXPECT_EQ(Selection(one).skill, kC);
  EXPECT_EQ(FrameGetChild(two, GM_SK_LIST_CARD), 0u);
  FrameId card = FrameGetChild(one, GM_SK_LIST_CARD);
  ASSERT_TRUE(card);
  // The card still names the selected skill, although every entry frame was destroyed and made
  // again.
  EXPECT_EQ(W(GmSkCardGetTexts(card).name), std::wstring(TextEncode(Row(kC).name)));
}

// Preferences kept by the server: out-of-range values take method 0 and the
// detail rows, logged.
TEST_F(GmSkListCtlTest, OutOfRangePreferencesTakeTheFirstMethodAndDetailRows) {
  // Both values are one past the last valid one, the closest that must be refused.
  s_prefValues[GM_SK_PREF_SORT_METHOD] = 8;
  s_prefValues[GM_SK_PREF_VIEW_MODE]   = 3;
  FrameId l = List();
  EXPECT_EQ(Logged(L"sort method 8 is beyond"), 1u);
  EXPECT_EQ(Logged(L"view mode 3 is beyond"), 1u);
  // With attribute 4 and no title, the skill's group under method 0 has the key 4, so the key
  // shows which method is in use.
  Row(kA).attribute = 4;
  Row(kA).title     = TITLE_NONE;
  Add(l, kA);
  EXPECT_EQ(GroupKeys(l), std::vector<int32_t>{4});  // by attribute
  // An out-of-range value becomes 0, which is already in use, so the groups stay as they are.
  PrefSetValue(GM_SK_PREF_SORT_METHOD, 0xFFFFFFFF);
  EXPECT_EQ(GroupKeys(l), std::vector<int32_t>{4});
  // Goes down from the groups list through group 4 and its entries to the first copy, whose code
  // is the skill.
  FrameId entry = FrameGetChild(FrameGetChild(FrameGetChild(Groups(l), 4), GM_SK_GROUP_ENTRIES), (int32_t)kA);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(FrameGetChild(entry, GM_SK_ENTRY_NAME));  // detail row
  // Unknown skills are refused.
  Add(l, SKILLS);
  Add(l, 0);
  EXPECT_EQ(Logged(L"is refused"), 2u);
}

TEST_F(GmSkListCtlTest, TheCardHidesWhenTooLittleRoomIsLeft) {
  // A menu bar 23 high: 200 - 23 - 2 - 145 - 3 = 27 is less than 60; 250
  // leaves 77.
  struct Case {
    float height;
    bool  shown;
  };
  // Lists lower than their menu bar, or with no height at all, place
  // nothing beyond their bounds and keep the card hidden.
  for (const Case c : {Case{200, false}, Case{250, true}, Case{232, false}, Case{233, true}, Case{1, false},
                       Case{20, false}}) {
    // The limit lies between 232 and 233: 233 - 23 - 2 - 145 - 3 is exactly 60 and shows the card,
    // and one less hides it.
    FrameId l = List(0, c.height);
    FrameLayoutPass();
    FrameId card = FrameGetChild(l, GM_SK_LIST_CARD);
    // The card exists at every height; only its visibility changes, so enlarging the list can
    // bring it back.
    ASSERT_TRUE(card);
    EXPECT_EQ(FrameIsShown(card), c.shown) << c.height;
    FrameDestroy(l);
  }
}

TEST_F(GmSkListCtlTest, TheMenuButtonsShowAndSetThePreferences) {
  FrameId l    = List();
  FrameId sort = FrameGetChild(l, GM_SK_LIST_MENU_SORT), view = FrameGetChild(l, GM_SK_LIST_MENU_VIEW);
  ASSERT_TRUE(sort && view);
  GmSkMenuShown shown = {};
  FrameSendMessage(sort, GM_SK_MENU_MSG_GET_SHOWN, nullptr, &shown);
  // The button's mode number says which kind of menu it is and not which value is chosen; the
  // value shows in the icon.
  EXPECT_EQ(shown.mode, 3u);
  EXPECT_EQ(shown.icon, 2u);  // elite
  EXPECT_EQ(shown.label, 59867u);
  EXPECT_EQ(shown.tip, 59868u);
  FrameSendMessage(view, GM_SK_MENU_MSG_GET_SHOWN, nullptr, &shown);
  EXPECT_EQ(shown.mode, 4u);
  EXPECT_EQ(shown.icon, 14u);
  // Choosing in a popup sets the account preference, which every list follows.
  FrameNotify(FrameGetChild(sort, 0), UI_DROPMENU_NOTIFY_CHOSEN, 7, nullptr);
  // The choice went from the popup through the button to the list, which stored the preference.
  // The button's icon below changes because the broadcast then came back to the list.
  EXPECT_EQ(s_prefValues[GM_SK_PREF_SORT_METHOD], 7u);
  FrameSendMessage(sort, GM_SK_MENU_MSG_GET_SHOWN, nullptr, &shown);
  EXPECT_EQ(shown.icon, 11u);
  FrameNotify(FrameGetChild(view, 0), UI_DROPMENU_NOTIFY_CHOSEN, 0, nullptr);
  EXPECT_EQ(s_prefValues[GM_SK_PREF_VIEW_MODE], 0u);
  FrameSendMessage(view, GM_SK_MENU_MSG_GET_SHOWN, nullptr, &shown);
  EXPECT_EQ(shown.icon, 12u);
  // The popups offer the values in their order.
  struct Popup {
    FrameId               button;
    std::vector<uint32_t> values;
  };
  // The popups do not follow numeric order: the sort methods come as 0, 4, 6, 2, 7, 5, 3, 1 and
  // the view modes from 2 down to 0.
  for (const Popup& p : {Popup{sort, {0, 4, 6, 2, 7, 5, 3, 1}}, Popup{view, {2, 1, 0}}}) {
    FrameId drop = FrameGetChild(p.button, 0);
    FrameNotify(FrameGetChild(drop, 0), FRAME_NOTIFY_EX + 1, 0, nullptr);  // the face pressed: open
    FrameId popup = FrameGetChild(drop, 1);
    // The popup is child 1 of the drop menu and is there after the face was pressed, so the press
    // has to come first.
    ASSERT_TRUE(popup);
    std::vector<uint32_t> values;
    for (FrameId c = FrameGetRelative(popup, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelative(popup, FRAME_REL_CHILD_NEXT, c))
      values.push_back(FrameGetUserData(c));
    EXPECT_EQ(values, p.values);
  }
  // The face's images by icon, enabled and disabled.
  const int32_t enabled[17] = {16, 14, 12, 9, 7, 18, 20, 22, 24, 26, 28, 30, 4, 2, 0, 34, 32};
  for (uint32_t icon = 0; icon < 17; ++icon) {
    EXPECT_EQ(GmSkMenuIconImage(icon, true), enabled[icon]) << icon;
    EXPECT_EQ(GmSkMenuIconImage(icon, false), icon == 3 || icon == 4 ? 6 : 11) << icon;
  }
  // The first icon number past the table gives -1 and not an image.
  EXPECT_EQ(GmSkMenuIconImage(17, true), -1);
}

// Records the notifications of the menu buttons it holds.
std::vector<std::pair<uint32_t, uint32_t>> s_menuNotes;
// Plays the parent in place of a skill list, so a button's raw notification and value can be seen
// before any list interprets them.
int MenuHolderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    s_menuNotes.push_back({n->notifyId, n->value});
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(GmSkListCtlTest, MenuButtonsInEveryModeShowTheirValuesAndIconsInThePopup) {
  // Per mode: the message that sets it, its popup (value, icon, label, tip)
  // in order, the notification of a choice and the disabled tip. The two
  // filter modes are the procedure's own; no list sets them.
  struct Row {
    uint32_t value, icon, label, tip;
  };
  struct Case {
    uint32_t         setMsg, mode;
    std::vector<Row> popup;
    uint32_t         notify, disabledTip;
  };
  // Modes 4 and 5 share notification 9. A parent that holds both buttons therefore has to tell
  // them apart by child code.
  const Case cases[] = {
      {70, 1, {{2, 2, 57742, 57743}, {1, 1, 57740, 57741}, {0, 0, 57738, 57739}}, 6, 58762},
      {71, 2, {{0, 4, 57749, 57750}, {1, 3, 57747, 57748}}, 7, 58762},
      {72, 3, {{0, 5, 901, 57811}, {4, 8, 57816, 57817}, {6, 10, 57825, 57826}, {2, 7, 57814, 57815},
               {7, 11, 57827, 57828}, {5, 9, 57823, 57824}, {3, 2, 59867, 59868}, {1, 6, 57812, 57813}}, 8, 3},
      {73, 4, {{2, 14, 57751, 57752}, {1, 13, 57755, 57756}, {0, 12, 57753, 57754}}, 9, 3},
      {74, 5, {{1, 15, 89070, 89071}, {0, 16, 89072, 89073}}, 9, 3},
  };
  // The enabled face's images by icon (slot 5; slot 4 is one more).
  const int32_t faceImage[17] = {16, 14, 12, 9, 7, 18, 20, 22, 24, 26, 28, 30, 4, 2, 0, 34, 32};
  FrameId holder = FrameCreate(m_root, 0, 30, MenuHolderProc, 0, nullptr);
  for (const Case& c : cases) {
    FrameId button = FrameCreate(holder, 0, 1, GmCtlSkMenuProc, 0, nullptr);
    ASSERT_TRUE(button);
    GmSkMenuShown shown = {};
    // Goes through the values in popup order, so afterwards shown describes the last one. The
    // check for a refused value relies on that.
    for (const Row& r : c.popup) {
      FrameSendMessage(button, c.setMsg, reinterpret_cast<void*>(uintptr_t(r.value)), nullptr);
      FrameSendMessage(button, GM_SK_MENU_MSG_GET_SHOWN, nullptr, &shown);
      EXPECT_EQ(shown.mode, c.mode);
      EXPECT_EQ(shown.icon, r.icon) << c.mode << " " << r.value;
      EXPECT_EQ(shown.label, r.label) << c.mode << " " << r.value;
      EXPECT_EQ(shown.tipSet, r.tip) << c.mode << " " << r.value;
    }
    // A value beyond the mode: kept as it was, logged.
    const size_t logged = Logged(L"is none of mode");
    // No mode has a value 9. The button must keep the icon of the last valid value and log exactly
    // one line.
    FrameSendMessage(button, c.setMsg, reinterpret_cast<void*>(uintptr_t(9)), nullptr);
    GmSkMenuShown after = {};
    FrameSendMessage(button, GM_SK_MENU_MSG_GET_SHOWN, nullptr, &after);
    EXPECT_EQ(after.icon, shown.icon) << c.mode;
    EXPECT_EQ(Logged(L"is none of mode"), logged + 1) << c.mode;
    // Disabled: the mode's own tip.
    FrameEnable(button, false);
    // The value is set again while the button is disabled. The tip in use becomes the disabled
    // one, while the value's own tip is still kept for when the button is enabled.
    FrameSendMessage(button, c.setMsg, reinterpret_cast<void*>(uintptr_t(c.popup[0].value)), nullptr);
    FrameSendMessage(button, GM_SK_MENU_MSG_GET_SHOWN, nullptr, &shown);
    EXPECT_EQ(shown.tipSet, c.disabledTip) << c.mode;
    EXPECT_EQ(shown.tip, c.popup[0].tip) << c.mode;
    // Enabled again before the popup is opened, as the rest of the case uses the button normally.
    FrameEnable(button, true);
    // The popup: values in order, each with its icon, the open face's
    // image while hot.
    FrameId drop = FrameGetChild(button, 0);
    FrameNotify(FrameGetChild(drop, 0), FRAME_NOTIFY_EX + 1, 0, nullptr);
    FrameId popup = FrameGetChild(drop, 1);
    ASSERT_TRUE(popup) << c.mode;
    size_t i = 0;
    for (FrameId e = FrameGetRelative(popup, FRAME_REL_CHILD_FIRST, 0); e;
         e = FrameGetRelative(popup, FRAME_REL_CHILD_NEXT, e), ++i) {
      // Guards the next line: a popup with too many entries stops the test before the expected
      // list is read past its end.
      ASSERT_LT(i, c.popup.size()) << c.mode;
      EXPECT_EQ(FrameGetUserData(e), c.popup[i].value) << c.mode;
      FrameId icon = FrameGetChild(e, 0);
      ASSERT_TRUE(icon) << c.mode << " " << i;
      FramePoint size = {};
      // Measured without bounds, so the 23 by 23 is the icon's own size and not the room it was
      // offered.
      FrameMeasureUnbounded(&size, icon);
      EXPECT_EQ(size.x, 23.f);
      EXPECT_EQ(size.y, 23.f);
    }
    // The loop alone would pass with entries missing at the end; this catches a popup that is too
    // short.
    EXPECT_EQ(i, c.popup.size()) << c.mode;
    for (const Row& r : c.popup) {
      // The image for the hot state always follows directly after the normal one: icon 0 has 16
      // and 17.
      EXPECT_EQ(GmSkMenuPopupIconImage(r.icon, false), faceImage[r.icon]) << r.icon;
      EXPECT_EQ(GmSkMenuPopupIconImage(r.icon, true), faceImage[r.icon] + 1) << r.icon;
    }
    // A choice reaches the holder with the mode's notification.
    s_menuNotes.clear();
    FrameNotify(drop, UI_DROPMENU_NOTIFY_CHOSEN, c.popup.back().value, nullptr);
    // Compares the whole list, so a second notification for the same choice would fail as well.
    EXPECT_EQ(s_menuNotes, (std::vector<std::pair<uint32_t, uint32_t>>{{c.notify, c.popup.back().value}}))
        << c.mode;
    FrameDestroy(button);
  }
  EXPECT_EQ(GmSkMenuPopupIconImage(17, true), -1);
  FrameDestroy(holder);
}

TEST_F(GmSkListCtlTest, TheListAnswersNoFilterNotificationFromItsButtons) {
  FrameId l = List();
  Add(l, kA);
  GmSkEntryParam before = {};
  FrameSendMessage(l, GM_SK_LIST_MSG_SELECTION, nullptr, &before);
  // Both preferences are remembered, since a misread filter notification would most likely end up
  // as one of them.
  const uint32_t sort = s_prefValues[GM_SK_PREF_SORT_METHOD], view = s_prefValues[GM_SK_PREF_VIEW_MODE];
  // The notes come from the sort button, a child the list does listen to, so ignoring them must
  // rest on the notification and not on the sender.
  for (uint32_t note : {GM_SK_MENU_NOTIFY_RARITY, GM_SK_MENU_NOTIFY_FLAG})
    FrameNotify(FrameGetChild(l, GM_SK_LIST_MENU_SORT), note, 1, nullptr);
  EXPECT_EQ(s_prefValues[GM_SK_PREF_SORT_METHOD], sort);
  EXPECT_EQ(s_prefValues[GM_SK_PREF_VIEW_MODE], view);
  GmSkEntryParam after = {};
  FrameSendMessage(l, GM_SK_LIST_MSG_SELECTION, nullptr, &after);
  EXPECT_EQ(after.skill, before.skill);
}

TEST_F(GmSkListCtlTest, GroupStatesComeFromTheContextAndFollowItsBroadcast) {
  // Agent 101 becomes the controlled character, as only users with a slot have states that can be
  // remembered.
  S().controlled = kOther;
  s_prefValues[GM_SK_PREF_SORT_METHOD] = 0;
  Row(kA).attribute = 4;
  Row(kA).title     = TITLE_NONE;
  FrameId l = List();
  // User and type are set before the entry is added, because a new group reads its open state when
  // it is created.
  FrameSendMessage(l, GM_SK_LIST_MSG_SET_USER, reinterpret_cast<void*>(uintptr_t(kOther)), nullptr);
  FrameSendMessage(l, GM_SK_LIST_MSG_SET_PREF_TYPE, reinterpret_cast<void*>(uintptr_t(1)), nullptr);
  Add(l, kA);
  FrameId group = FrameGetChild(Groups(l), 4);
  ASSERT_TRUE(group);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(group, GM_SK_GROUP_ENTRIES)));  // no points: closed
  // The list is not told directly. It is registered for the context's broadcast and opens the
  // group from there.
  SkillListContext::ToggleGroupExpanded(kOther, 1, 0, 4);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(group, GM_SK_GROUP_ENTRIES)));
  // Changing the type reads all states again. The toggle that follows closes the group for type 1,
  // but its broadcast carries type 1, which no longer matches the list, so the group stays open.
  FrameSendMessage(l, GM_SK_LIST_MSG_SET_PREF_TYPE, reinterpret_cast<void*>(uintptr_t(5)), nullptr);
  SkillListContext::ToggleGroupExpanded(kOther, 1, 0, 4);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(group, GM_SK_GROUP_ENTRIES)));  // type 5: always open
}

// ---- the progress bar ----

class GmSkProgressTest : public GmSkListTest {
 protected:
  // Child 4 of the result is the bar proper, and most checks ask that child for its range and
  // position.
  FrameId Bar(uint32_t styles = 0) {
    FrameId b = FrameCreate(m_group, styles, 40, GmCtlSkProgressProc, 0, nullptr);
    FrameSetRectOrigin(b, FramePoint{100, 100}, FramePoint{200, 40});
    return b;
  }
  // Asks the inner bar and not the control, so the values are what is really drawn. ~0u marks a
  // question that was not answered.
  static uint32_t Get(FrameId bar, uint32_t msg) {
    uint32_t v = ~0u;
    FrameSendMessage(FrameGetChild(bar, GM_SK_PROGRESS_BAR), msg, nullptr, &v);
    return v;
  }
  static void Duration(FrameId bar, float seconds) {
    FrameSendMessage(bar, GM_SK_PROGRESS_MSG_DURATION, &seconds, nullptr);
  }
  // Time passes only through this broadcast, so a test decides exactly how many seconds the bar
  // has run.
  static void Elapse(float seconds) {
    FrameElapsedRecord e = {seconds, seconds};
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &e, nullptr);
  }
};

TEST_F(GmSkProgressTest, TheBarFillsInTheGivenSeconds) {
  Row(kSkill).energy = 3;
  FrameId b          = Bar();
  FrameSendMessage(b, GM_SK_PROGRESS_MSG_SET_SKILL, reinterpret_cast<void*>(uintptr_t(kSkill)), nullptr);
  uint32_t skill = 0;
  FrameSendMessage(b, GM_SK_PROGRESS_MSG_GET_SKILL, nullptr, &skill);
  EXPECT_EQ(skill, (uint32_t)kSkill);
  Duration(b, 2.5f);
  // The range is in thousandths of a second: 2.5 seconds give 2500.
  EXPECT_EQ(Get(b, CTL_PROGRESS_MSG_GET_MAX), 2500u);
  EXPECT_EQ(Get(b, CTL_PROGRESS_MSG_GET_CURRENT), 0u);
  Elapse(1.25f);
  // Half the time gives 1250, with a tolerance of 1 for rounding in the conversion from seconds.
  EXPECT_NEAR((double)Get(b, CTL_PROGRESS_MSG_GET_CURRENT), 1250, 1);
  Elapse(1.25f);
  // Exact this time: at the end the bar must be quite full, with no rounding left over.
  EXPECT_EQ(Get(b, CTL_PROGRESS_MSG_GET_CURRENT), 2500u);
}

TEST_F(GmSkProgressTest, CompletingShowsTheBarFullAtOnce) {
  FrameId b = Bar();
  // A long duration, so the bar could not have filled by itself when completion arrives.
  Duration(b, 75);
  FrameSendMessage(b, GM_SK_PROGRESS_MSG_COMPLETED, nullptr, nullptr);
  // Completion replaces the range by 1 of 1, which is full whatever the duration was.
  EXPECT_EQ(Get(b, CTL_PROGRESS_MSG_GET_MAX), 1u);
  EXPECT_EQ(Get(b, CTL_PROGRESS_MSG_GET_CURRENT), 1u);
  EXPECT_TRUE(FrameGetChild(b, GM_SK_PROGRESS_FINISH));
  // Cancelling leaves the range as it was.
  FrameId c = FrameCreate(m_group, 0, 41, GmCtlSkProgressProc, 0, nullptr);
  Duration(c, 3);
  FrameSendMessage(c, GM_SK_PROGRESS_MSG_CANCELLED, nullptr, nullptr);
  // Three seconds as 3000, untouched by the cancelling, which does add the finish child.
  EXPECT_EQ(Get(c, CTL_PROGRESS_MSG_GET_MAX), 3000u);
  EXPECT_TRUE(FrameGetChild(c, GM_SK_PROGRESS_FINISH));
}

TEST_F(GmSkProgressTest, StyleNoDecorHasNeitherIconNorSparkles) {
  struct Case {
    uint32_t             styles;
    std::vector<int32_t> children;
  };
  // Without styles all five children exist after starting and cancelling. With style 0x1000 only
  // the bar itself, child 4, may be there.
  const Case cases[] = {{0, {0, 1, 2, 3, 4}}, {0x1000, {4}}};
  for (const Case& c : cases) {
    FrameId b = Bar(c.styles);
    // Both messages are sent so that each child which is made on demand has had its chance to
    // appear.
    FrameSendMessage(b, GM_SK_PROGRESS_MSG_STARTED, nullptr, nullptr);
    FrameSendMessage(b, GM_SK_PROGRESS_MSG_CANCELLED, nullptr, nullptr);
    EXPECT_EQ(Children(b), c.children) << c.styles;
    FrameDestroy(b);
  }
}

// Server durations: negative, not a number or huge seconds are clamped to
// 0..3,600 (logged); the range never goes negative or overflows.
TEST_F(GmSkProgressTest, ServerDurationsAreClamped) {
  struct Case {
    float    seconds;
    uint32_t range;
    bool     logged;
  };
  // Seconds, range, logged. Negative values and not-a-number give 0, and anything above 3600 gives
  // 3600000. Exactly 0 and exactly 3600 are inside the limits and so are not logged, and 0.001
  // must still give 1.
  const Case cases[] = {
      {2.5f, 2500, false},       {0.001f, 1, false},        {0, 0, false},  {-3, 0, true},
      {__builtin_nanf(""), 0, true}, {1e30f, 3600000, true}, {3600, 3600000, false},
      {-__builtin_huge_valf(), 0, true}, {__builtin_huge_valf(), 3600000, true},
  };
  // One bar takes all the durations in turn, so each must fully replace the range of the one
  // before.
  FrameId b = Bar();
  for (const Case& c : cases) {
    // Emptied per case, since a clamping logged earlier would otherwise count for a valid
    // duration.
    m_log.clear();
    // The conversion is checked by itself and then through the control's message, so the two
    // cannot drift apart.
    EXPECT_EQ(GmSkProgressRange(c.seconds), c.range) << c.seconds;
    Duration(b, c.seconds);
    EXPECT_EQ(Get(b, CTL_PROGRESS_MSG_GET_MAX), c.range) << c.seconds;
    EXPECT_EQ(Logged(L"clamped") != 0, c.logged) << c.seconds;
  }
}

// In a sealed-deck mission the list has the deck button; its choice is
// broadcast with the preferences it concerns.
std::vector<GmSkDeckChoice>* s_choices;
// Copies the choice, because the list builds the message on its stack for the length of the
// broadcast.
int ChoiceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_SK_UI_DECK_CHOICE && s_choices)
    s_choices->push_back(*static_cast<const GmSkDeckChoice*>(data));
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(GmSkListCtlTest, ASealedDeckMissionAddsTheDeckButton) {
  std::vector<GmSkDeckChoice> choices;
  s_choices      = &choices;
  FrameId listen = FrameCreate(m_root, 0, 9, ChoiceProc, 0, nullptr);
  FrameRegisterMessage(listen, GM_SK_UI_DECK_CHOICE);
  // Each limit is met from both sides where it matters: 796 stands alone, 823 and 836 are the ends
  // of a range, 837 lies just past it and 100 is far away.
  for (uint32_t mission : {100u, 796u, 823u, 836u, 837u}) {
    s_mission = mission;
    // The mission is read while the list is created, so every mission needs a new list.
    FrameId l = List();
    const bool sealed = mission == 796 || (mission >= 823 && mission <= 836);
    EXPECT_EQ(FrameGetChild(l, GM_SK_LIST_MENU_DECK) != 0, sealed) << mission;
    FrameDestroy(l);
  }
  s_mission = 830;
  // Different values for the two preferences, so a message that mixed them up would be noticed.
  s_prefValues[34] = 6;
  s_prefValues[35] = 9;
  // Flag preference 75 is the third of those from 73 on, so it has to arrive as flags[2] with
  // flags[0] still 0.
  s_prefFlags[75]  = 1;
  FrameId l    = List();
  FrameId deck = FrameGetChild(l, GM_SK_LIST_MENU_DECK);
  ASSERT_TRUE(deck);
  GmSkMenuShown shown = {};
  FrameSendMessage(deck, GM_SK_MENU_MSG_GET_SHOWN, nullptr, &shown);
  EXPECT_EQ(shown.mode, 5u);
  // Icon 16 belongs to value 0 of this mode, the value the list gives the button when it makes it.
  EXPECT_EQ(shown.icon, 16u);
  // The choice goes from the drop menu through the button to the list, which broadcasts it and
  // stores no preference.
  FrameNotify(FrameGetChild(deck, 0), UI_DROPMENU_NOTIFY_CHOSEN, 1, nullptr);
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].value34, 6u);
  EXPECT_EQ(choices[0].value35, 9u);
  EXPECT_EQ(choices[0].choice, 1u);
  EXPECT_EQ(choices[0].flags[2], 1u);
  EXPECT_EQ(choices[0].flags[0], 0u);
  // Both globals outlast the test: the pointer would refer to a vector that is gone, and the
  // mission would give later lists a deck button.
  s_choices = nullptr;
  s_mission = 0xFFFFFFFF;
}

}  // namespace
