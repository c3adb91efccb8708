// uihost_run's quest log and score chart case ("gmquest"), started once the
// root exists: over the login screen the case gives the character client
// what its server would (quests of four groups, one with its details and
// tasks, the mission's objectives, two teams' score series) and opens both
// windows as the game view opens its floating dialogs. The log gets:
//   gmquest context C                 whether the character client is there
//   gmquest groups G entries E        the list page's groups and entries
//   gmquest tasks T                   the quest page's tasks
//   gmquest active A                  the active quest after a click on an entry
//   gmquest mission A                 whether a quest is still active after
//                                     a click on the mission entry
//   gmquest abandon S E               the abandon button shown and enabled
//   gmquest clicked C                 a group collapsed by a click on its
//                                     header's expand button
//   gmquest collapsed C               that group collapsed before the window
//                                     closed, once it opened again
//   gmquest removed G                 the groups after a quest's removal
//   gmquest bar MAX POS               the score bar's range and position
//   gmquest mouse bar POS             its position after a click on an arrow
//                                     (right, then left), then on the track
// Pictures: "gmquest-log" (the quest log), "gmquest-chart" (the chart at
// the end of its history), "gmquest-chart-start" (scrolled to the start),
// "gmquest-chart-paged" (paged on by the mouse on the bar's track).
//
// The "gmquest-play" case plays Bram into the realm's outpost, asks the
// realm for its quest log ("!questlog") and opens the quest log; with the
// system's mouse it chooses a quest of group 1, the mission entry and the
// caravan quest, then abandons the caravan quest and confirms. The log gets:
//   gmquest-play quests N             the quests the realm sent
//   gmquest-play groups G entries E   the list page's groups and entries
//   gmquest-play tasks T              the chosen quest's tasks, from the
//                                     texts the realm sent on request
//   gmquest-play objectives O         the mission page's tasks, before and
//                                     after the realm's objective changes
//   gmquest-play abandon S E          the button shown and enabled for the
//                                     caravan quest in the outpost
//   gmquest-play confirm C            the confirmation open
//   gmquest-play gone G               whether the caravan quest went
//   gmquest-play bar MAX POS          the chart's bar over the realm's
//                                     growing scores: opened, three seconds
//                                     on, after a click on its track, three
//                                     seconds on
//   gmquest-play case done
// Pictures: "gmquest-play-objectives" (the mission page after the realm's
// objective changes), "gmquest-play" (the log in the outpost after the abandon),
// "gmquest-play-chart" (the chart paged back while the scores grow).
#include <windows.h>

#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/charcli.h"
#include "ov/comm/commcli.h"
#include "engine/dialog/dlgmsg.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/testing/uihost_cases.h"

namespace {

// Frame codes from 200 up keep clear of the root's own children.
enum : int32_t { CODE_QUEST = 210, CODE_CHART = 211 };
enum : uint32_t { SLICES = 400, TEAMS_MASK = 6 };
constexpr MathRect kQuestRect = {40, 200, 520, 640}, kChartRect = {560, 300, 1160, 640};

FrameId s_quest, s_chart;
bool    s_started, s_done;

// The servers' texts are coded; literal wording goes in as text 8's parameter.
const wchar_t* Coded(const wchar_t* text) { return TextEncodeF(8, TEXT_PARAM_STR1, text, 0); }

FrameId OpenWindow(int32_t code, FrameProc proc, const wchar_t* name, uint32_t titleText, const MathRect& r) {
  FrameId frame = FrameCreate(FrameGetChild(0, 0), 0x20, code, proc, 0, name);
  if (!frame)
    return 0;
  FrameSubclass(frame, UiCtlDlgProc, 0x59);
  FrameSetTitle(frame, TextEncode(titleText));
  FrameSetRectOrigin(frame, FramePoint{r.x0, r.y0}, FramePoint{r.x1 - r.x0, r.y1 - r.y0});
  return frame;
}

void FeedQuests() {
  struct Q {
    uint32_t       id, flags;
    const wchar_t *name, *category;
  };
  static const Q kQuests[] = {
      {3, 0x04, L"Learn the Ropes", L"Training"},       {7, 0x00, L"The Lost Caravan", L"Outskirts"},
      {12, 0x08, L"Word from the Keep", L"Outskirts"},  {20, 0x20, L"A Call to Arms", L""},
      {25, 0x40, L"Bounty: Ridge Wolves", L"Bounties"}, {31, 0x00, L"Herbs for the Healer", L"Training"},
  };
  for (const Q& q : kQuests) {
    CArray<wchar_t> name, category;
    TextEncodeToF(&name, 8, TEXT_PARAM_STR1, q.name, 0);
    if (q.category[0])
      TextEncodeToF(&category, 8, TEXT_PARAM_STR1, q.category, 0);
    CharCliOnQuestAdd(q.id, q.flags, name.Ptr(), category.Count() ? category.Ptr() : L"", Coded(L"Old Quarry"), 877);
  }
  CArray<wchar_t> description, objectives;
  TextEncodeToF(&description, 8, TEXT_PARAM_STR1,
                L"A caravan bound for the outpost never arrived. Search the quarry road for survivors.", 0);
  TextEncodeToF(&objectives, 8, TEXT_PARAM_STR1,
                L"{sc}Speak to the quartermaster.{s}Find the caravan on the quarry road.{s}Bring back its ledger.", 0);
  CharCliOnQuestTexts(7, description.Ptr(), objectives.Ptr());
  CharCliOnMissionEntry(1, 1, Coded(L"Hold the gate until the bell."));
  CharCliOnMissionEntry(2, 1, Coded(L"Keep the gatekeeper alive."));
  CharCliOnMissionEntryDone(2);
}

void FeedScores() {
  static uint32_t words[SLICES * 2 * 3];
  uint32_t*       w = words;
  for (uint32_t team = 1; team <= 2; ++team)
    for (uint32_t i = 0; i < SLICES; ++i) {
      // Team 1 climbs steadily, team 2 swings around the middle.
      const uint32_t a = team == 1 ? 20 + i * 200 / SLICES
                                   : (uint32_t)(120 + 60 * std::sin((double)i / 24) + (double)(i * 7 % 11));
      *w++             = a;
      *w++             = a / 2;
      *w++             = 255 - a;
    }
  CharCliOnScoreWords(SLICES * 2 * 3, words);
  CharCliOnScoresDone(SLICES, TEAMS_MASK);
}

void GrowScores() {
  const uint32_t n        = CharCliGetTimeSliceCount();
  const uint32_t words[6] = {230, 115, 25, 150, 75, 105};
  CharCliOnScoreWords(6, words);
  CharCliOnScoresUpdate(n, TEAMS_MASK);
}

FrameId ListPage() {
  FrameId view = FrameGetChild(s_quest, 3), page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Groups and entries of the list page.
void LogGroups(const char* what) {
  FrameId groups = FrameGetChild(ListPage(), 0);
  uint32_t g = 0, e = 0;
  FrameId  item = 0;
  int32_t  code = 0;
  CtlFrameListRelative r = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  if (groups)
    FrameSendMessage(groups, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    ++g;
    FrameId entries = FrameGetChild(item, 1), entry = 0;
    int32_t ecode = 0;
    CtlFrameListRelative er = {CTL_FRAMELIST_FIRST, 0, &entry, &ecode};
    if (entries)
      FrameSendMessage(entries, CTL_FRAMELIST_MSG_GET_RELATIVE, &er, nullptr);
    while (entry) {
      ++e;
      FrameId next = 0;
      CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, ecode, &next, &ecode};
      FrameSendMessage(entries, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
      entry = next;
    }
    FrameId next = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(groups, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
  LogMsg(1, "uihost: %s %u entries %u", what, g, e);
}

// The group of the quest with this group code (the list's child code).
FrameId Group(uint32_t code) {
  FrameId groups = FrameGetChild(ListPage(), 0), group = 0;
  if (groups)
    FrameSendMessage(groups, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((uintptr_t)code), &group);
  return group;
}

// The entry of a quest in its group.
FrameId Entry(uint32_t questId) {
  CharCliQuestInfo info = {L"", L"", 0};
  CharCliGetQuestInfo(questId, &info);
  FrameId group = Group(StrHashExact(info.desc ? info.desc : L""));
  FrameId list  = group ? FrameGetChild(group, 1) : 0, entry = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((uintptr_t)(0x80000000u + questId)),
                     &entry);
  return entry;
}

// The tasks of the detail page: a quest page's task list is its child 0,
// the mission page's is the page of its child 0, a view.
void LogTasks(const char* what = "gmquest tasks", bool mission = false) {
  FrameId view = FrameGetChild(s_quest, 6), page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  FrameId tasks = page ? FrameGetChild(page, 0) : 0;
  if (mission && tasks) {
    FrameId list = 0;
    FrameSendMessage(tasks, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    tasks = list;
  }
  uint32_t n = 0;
  FrameId  item  = 0;
  int32_t  code  = 0;
  CtlFrameListRelative r = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  if (tasks)
    FrameSendMessage(tasks, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    ++n;
    FrameId next = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(tasks, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
  LogMsg(1, "uihost: %s %u", what, n);
}

void LogBar(const char* what = "gmquest bar") {
  FrameId        bar = FrameGetChild(s_chart, 2);
  CtlScrollRange r   = {0, 0};
  int32_t        pos = 0;
  if (bar) {
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &r);
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &pos);
  }
  LogMsg(1, "uihost: %s %d %d", what, r.max, pos);
}

void Click(FrameId frame, float fx) {
  if (!frame)
    return;
  const POINT p = UiHostScreenPoint(frame, fx, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void LogMouseBar() {
  int32_t pos = -1;
  if (FrameId bar = FrameGetChild(s_chart, 2))
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &pos);
  LogMsg(1, "uihost: gmquest mouse bar %d", pos);
}

// The group code of a quest's category.
uint32_t CategoryGroup(uint32_t questId) {
  const wchar_t*   category = L"";
  CharCliQuestInfo info     = {L"", L"", 0};
  if (CharCliGetQuestInfo(questId, &info))
    category = info.desc;
  return StrHashExact(category);
}

// The mission's entry in the mission group (group 0, item code 0).
FrameId MissionEntry() {
  FrameId list = Group(0) ? FrameGetChild(Group(0), 1) : 0, entry = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, nullptr, &entry);
  return entry;
}

void AfterCollapseClick();

// After the click on a quest's entry: the active quest (the request is 18);
// then the mission entry chosen with the system's mouse (the request is 17).
void AfterEntryClick() {
  LogMsg(1, "uihost: gmquest active %u", CharCliGetActiveQuestId());
  Click(MissionEntry(), 0.5f);
  UiHostAfter(0.5f, [] {
    uint32_t active = 0;
    LogMsg(1, "uihost: gmquest mission %u", CharCliGetActiveQuestMarker(&active, nullptr, nullptr) ? 1u : 0u);
    // The bounties group's expand button clicked with the system's mouse.
    FrameId header = FrameGetChild(Group(CategoryGroup(25)), 0);
    Click(header ? FrameGetChild(header, 0) : 0, 0.5f);
    UiHostAfter(0.5f, AfterCollapseClick);
  });
}

// The bounties group collapsed by the mouse, the window closed and opened
// again; a removed group; then the chart's bar by the mouse.
void AfterCollapseClick() {
  UiHostPointerRestore();
  const uint32_t bounties = CategoryGroup(25);
  FrameId        group    = Group(bounties);
  LogMsg(1, "uihost: gmquest clicked %u", group && !FrameIsShown(FrameGetChild(group, 1)));
  FrameDestroy(s_quest);
  s_quest = OpenWindow(CODE_QUEST, GmQuestProc, L"Quest", 1116, kQuestRect);
  FrameLayoutPass();
  group = Group(bounties);
  LogMsg(1, "uihost: gmquest collapsed %u", group && !FrameIsShown(FrameGetChild(group, 1)));
  // A removal of the training group's last quests removes the group.
  CharCliOnQuestRemove(3);
  CharCliOnQuestRemove(31);
  LogGroups("gmquest removed");
  // The system's mouse on the bar's arrows: the right one steps 32
  // units on, the left one back.
  UiHostAfter(1.0f, [] {
    UiHostPointerKeep();
    Click(FrameGetChild(s_chart, 2), 0.99f);
    UiHostAfter(0.5f, [] {
      LogMouseBar();
      Click(FrameGetChild(s_chart, 2), 0.01f);
      UiHostAfter(0.5f, [] {
        LogMouseBar();
        UiHostPointerRestore();
        UiHostAfter(0.5f, [] {
          MathRect r;
          FrameGetRect(&r, s_chart);
          UiHostPicture("gmquest-chart-start", &r, 1);
          // A click on the bar's track pages the view 128 units on.
          UiHostAfter(0.5f, [] {
            UiHostPointerKeep();
            Click(FrameGetChild(s_chart, 2), 0.75f);
            UiHostAfter(0.5f, [] {
              LogMouseBar();
              UiHostPointerRestore();
              UiHostAfter(0.5f, [] {
                MathRect r;
                FrameGetRect(&r, s_chart);
                UiHostPicture("gmquest-chart-paged", &r, 1);
                UiHostAfter(0.5f, [] { s_done = true; });
              });
            });
          });
        });
      });
    });
  });
}

void Start() {
  const bool context = CharCliGetContext() != nullptr;
  LogMsg(1, "uihost: gmquest context %u", context);
  if (!context) {
    s_done = true;
    return;
  }
  FeedQuests();
  FeedScores();
  // The quest being the active one with its details, as after the server's
  // activation.
  CharCliOnQuestActivate(7, PathPoint{100, 200, 0, 0}, 877);
  s_quest = OpenWindow(CODE_QUEST, GmQuestProc, L"Quest", 1116, kQuestRect);
  s_chart = OpenWindow(CODE_CHART, GmScoreChartProc, L"ScoreChart", 1151, kChartRect);
  FrameLayoutPass();
  LogGroups("gmquest groups");
  UiHostWhenArtReady([] {
    LogTasks();
    FrameId button = FrameGetChild(s_quest, 0);
    LogMsg(1, "uihost: gmquest abandon %u %u", button && FrameIsShown(button), button && FrameIsEnabled(button));
    LogBar();
    MathRect r;
    FrameGetRect(&r, s_quest);
    UiHostPicture("gmquest-log", &r, 1);
    FrameGetRect(&r, s_chart);
    UiHostPicture("gmquest-chart", &r, 1);
    UiHostAfter(0.5f, [] {
      // A slice more follows the end; then the bar to the start.
      GrowScores();
      LogBar();
      // The bar's own report of a position set by dragging its thumb.
      if (FrameId bar = FrameGetChild(s_chart, 2))
        FrameNotify(bar, CTL_SCROLL_NOTIFY_POSITION, 0, nullptr);
      LogBar();
      // Another quest chosen with the system's mouse becomes the active one.
      UiHostPointerKeep();
      Click(Entry(25), 0.5f);
      UiHostAfter(0.5f, AfterEntryClick);
    });
  });
}

// The entry of a quest in the group of this code.
FrameId EntryIn(uint32_t groupCode, uint32_t questId) {
  FrameId group = Group(groupCode);
  FrameId list  = group ? FrameGetChild(group, 1) : 0, entry = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((uintptr_t)(0x80000000u + questId)),
                     &entry);
  return entry;
}

// The realm's quests: 43 of group 1, 42 (the caravan) in "Outskirts".
enum : uint32_t { PLAY_TICKS_MAX = 200, PLAY_AGENT = 100, QUEST_GROUP1 = 43, QUEST_CARAVAN = 42 };
constexpr MathRect kPlayRect = {40, 40, 520, 740};
unsigned           s_inAt;

uint32_t QuestCount() {
  uint32_t index = 0, n = 0;
  while (CharCliEnumQuests(&index) != CHAR_QUEST_NONE)
    ++n;
  return n;
}

UiHostCaseStep PlayCase(unsigned tick) {
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostGmQuestPlay");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= PLAY_TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_inAt) {
    if (CharCliAgentGetControlled() != PLAY_AGENT)
      return UIHOST_CASE_GOES_ON;
    s_inAt = tick;
    CommCliSendChat(L"!questlog", 0);
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_inAt;
  if (t == 4) {
    LogMsg(1, "uihost: gmquest-play quests %u", QuestCount());
    s_quest = OpenWindow(CODE_QUEST, GmQuestProc, L"Quest", 1116, kPlayRect);
    FrameLayoutPass();
  } else if (t == 6) {
    LogGroups("gmquest-play groups");
    UiHostPointerKeep();
    Click(EntryIn(1, QUEST_GROUP1), 0.5f);
  } else if (t == 8) {
    LogTasks("gmquest-play tasks");
    Click(MissionEntry(), 0.5f);
  } else if (t == 10) {
    LogTasks("gmquest-play objectives", true);
    // The realm changes the first objective, completes it and adds a third.
    CommCliSendChat(L"!objectives", 0);
  } else if (t == 12) {
    LogTasks("gmquest-play objectives", true);
    MathRect r;
    FrameGetRect(&r, s_quest);
    UiHostPicture("gmquest-play-objectives", &r, 1);
  } else if (t == 13) {
    Click(EntryIn(CategoryGroup(QUEST_CARAVAN), QUEST_CARAVAN), 0.5f);
  } else if (t == 14) {
    FrameId button = FrameGetChild(s_quest, 0);
    LogMsg(1, "uihost: gmquest-play abandon %u %u", button && FrameIsShown(button), button && FrameIsEnabled(button));
    Click(button, 0.5f);
  } else if (t == 16) {
    FrameId box = FrameGetChild(s_quest, 1);
    LogMsg(1, "uihost: gmquest-play confirm %u", box != 0);
    Click(box ? FrameGetChild(box, DLG_MSG_CHILD_OK) : 0, 0.5f);
  } else if (t == 19) {
    UiHostPointerRestore();
    CharCliQuestInfo info = {L"", L"", 0};
    LogMsg(1, "uihost: gmquest-play gone %u", !CharCliGetQuestInfo(QUEST_CARAVAN, &info));
    MathRect r;
    FrameGetRect(&r, s_quest);
    UiHostPicture("gmquest-play", &r, 1);
  } else if (t == 21) {
    // The realm's two teams' scores, one slice more every second.
    CommCliSendChat(L"!scoregrow", 0);
  } else if (t == 24) {
    s_chart = OpenWindow(CODE_CHART, GmScoreChartProc, L"ScoreChart", 1151, kChartRect);
    FrameLayoutPass();
  } else if (t == 26) {
    LogBar("gmquest-play bar");
  } else if (t == 32) {
    LogBar("gmquest-play bar");
    // The system's mouse on the bar's track left of its thumb: a page back.
    UiHostPointerKeep();
    Click(FrameGetChild(s_chart, 2), 0.25f);
  } else if (t == 34) {
    LogBar("gmquest-play bar");
  } else if (t == 40) {
    UiHostPointerRestore();
    LogBar("gmquest-play bar");
    MathRect r;
    FrameGetRect(&r, s_chart);
    UiHostPicture("gmquest-play-chart", &r, 1);
  } else if (t == 42) {
    LogMsg(1, "uihost: gmquest-play case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

}  // namespace

UiHostCaseStep UiHostGmQuestCase(const char* name, unsigned tick) {
  if (!strcmp(name, "gmquest-play"))
    return PlayCase(tick);
  if (strcmp(name, "gmquest"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (!s_started) {
    s_started = true;
    Start();
  }
  if (tick > 120) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
