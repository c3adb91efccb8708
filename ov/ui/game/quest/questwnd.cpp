// The quest log window ("Quest"): the list page of collapsible groups with
// their quest and mission entries, the detail view with a quest's page
// (location, description, tasks) or the mission's objectives, the abandon
// button with its confirmation. All quest data is the character client's;
// the window follows it through UI messages.
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/quest/quest.h"
#include "ov/ui/uitip.h"

namespace {

// Builds the quest log as nested frames: the window holds a list view and a details view, the list
// page holds groups, and a group holds entries. Commands travel down as messages that carry a
// QuestTag, and selection changes travel up as notifications that the group and the list page send
// on under their own numbers. The window then swaps the details page, updates the abandon button
// and tells the client which quest is active. Names and objectives are decoded on request, and the
// answer arrives as a later message that re-sorts or rebuilds what depends on it.
enum : int32_t {
  WND_ABANDON = 0, WND_CONFIRM = 1, WND_LIST = 3, WND_HEADING = 4, WND_DETAILS_HEADING = 5, WND_DETAILS = 6,
  GROUP_HEADER = 0, GROUP_ENTRIES = 1,
  ENTRY_SELECTION = 0, ENTRY_NAME = 1,
  PAGE_TASKS = 0, PAGE_DESCRIPTION = 1, PAGE_LOCATION = 2,
  TASK_BULLET = 0, TASK_TEXT = 1,
};
// The numbers are private to the kind of frame that receives them: 70 means add to the list page,
// deselected to a group, get tag to a details page and set completed to a task. A message sent to
// the wrong kind of frame is therefore taken for another one.
enum : uint32_t {
  // The list page.
  LIST_MSG_ADD = 70, LIST_MSG_GET_SELECTED = 71, LIST_MSG_REMOVE = 72, LIST_MSG_SELECT = 73,
  LIST_NOTIFY_DESELECTED = 6, LIST_NOTIFY_SELECTED = 7,
  // A group.
  GROUP_MSG_DESELECTED = 70, GROUP_MSG_SELECTED = 71, GROUP_MSG_ADD = 72, GROUP_MSG_IS_EMPTY = 73,
  GROUP_MSG_GET_NAME = 74, GROUP_MSG_GET_SELECTED = 75, GROUP_MSG_GET_SORT = 76, GROUP_MSG_REMOVE = 77,
  GROUP_MSG_SELECT = 78,
  GROUP_NOTIFY_SELECT_ME = 7, GROUP_NOTIFY_ENTRY_DESELECTED = 8, GROUP_NOTIFY_ENTRY_SELECTED = 9,
  GROUP_NOTIFY_RESORT = 10,
  // An entry.
  ENTRY_MSG_DESELECTED = CTL_FRAMELIST_ITEM_MSG_DESELECTED, ENTRY_MSG_SELECTED = CTL_FRAMELIST_ITEM_MSG_SELECTED,
  ENTRY_MSG_IS_GUIDE = 72, ENTRY_MSG_GET_NAME = 73, ENTRY_MSG_GET_TAG = 74, ENTRY_MSG_REFRESH = 75,
  ENTRY_NOTIFY_SELECT = CTL_FRAMELIST_ITEM_NOTIFY_SELECT, ENTRY_NOTIFY_NAMED = 8,
  // Pages and tasks.
  PAGE_MSG_GET_TAG = 70, TASK_MSG_SET_COMPLETED = 70, TASK_MSG_SET_TEXT = 71,
};
// The window registers for added, removed, activated and objective added; a quest's page for the
// details; the mission page for the three objective messages; and quest entries for the location
// message, which makes them refresh their name.
enum : uint32_t {
  UI_QUEST_ADDED = 0x10000149, UI_QUEST_DETAILS = 0x1000014A, UI_QUEST_REMOVED = 0x1000014D,
  UI_QUEST_ACTIVATED = 0x1000014E, UI_QUEST_LOCATION = 0x1000014F, UI_OBJECTIVE_ADDED = 0x10000155,
  UI_OBJECTIVE_DONE = 0x10000156, UI_OBJECTIVE_TEXT = 0x10000157,
};
constexpr uint32_t kHeadingColor = 0xFFFFEAB8, kNameColor = 0xFFF0F0F0, kDoneColor = 0xFFA0A0A0;
// kNoTag uses a type that is neither challenge nor mission, and LIST_MSG_SELECT reads it as a
// request to clear the selection. The mission has no id of its own, so its tag has to carry the
// same filler everywhere for Same to match.
constexpr QuestTag kNoTag = {QUEST_TYPES, 0xFFFFFFFFu}, kMissionTag = {QUEST_TYPE_MISSION, 0xFFFFFFFFu};

// The frame's parameter slot holds the pointer to its record. This is valid only between NewRec on
// create and FreeRec on destroy, and T must be the type that was stored, since the cast checks
// nothing.
template <typename T>
T* Rec(const FrameMsgHdr* hdr) {
  return reinterpret_cast<T*>(*hdr->param);
}
// Moves the value to the heap and hands ownership to the frame's slot; the procedure that calls
// this must call FreeRec with the same type on destroy.
template <typename T>
T* NewRec(const FrameMsgHdr* hdr, T value) {
  T* rec      = new T(std::move(value));
  *hdr->param = reinterpret_cast<uintptr_t>(rec);
  return rec;
}
// T must be the stored type, because delete runs its destructor and some records own strings. The
// slot is zeroed so that no dangling pointer stays behind.
template <typename T>
void FreeRec(const FrameMsgHdr* hdr) {
  delete Rec<T>(hdr);
  *hdr->param = 0;
}

// Packs a number or a flag into a message's pointer argument; the result is not an address and
// must not be read through.
void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }
// UI messages about one quest or objective point at its id; a null payload reads as 0.
uint32_t Word(const void* data) { return data ? *static_cast<const uint32_t*>(data) : 0u; }
bool Same(QuestTag a, QuestTag b) { return a.questType == b.questType && a.challengeCode == b.challengeCode; }


// A quest's texts and flags; unknown quests read empty.
struct QuestInfo {
  const wchar_t* name;
  const wchar_t* category;
  uint32_t       flags;
};
// The lookup's return value is ignored: the empty defaults stand if it fills nothing, and null
// texts become empty ones, so callers can test name[0] directly. The client's desc field is what
// serves as the category here.
QuestInfo Info(uint32_t questId) {
  CharCliQuestInfo info = {L"", L"", 0};
  CharCliGetQuestInfo(questId, &info);
  return {info.name ? info.name : L"", info.desc ? info.desc : L"", info.flags};
}

// The coded name of the current mission, or of a details record's mission.
const wchar_t* MissionName(uint32_t missionId) {
  // The range is tested before the table is asked, so an id of QUEST_MISSIONS or more, like a
  // missing row, ends in text 1.
  const ConstMission* row = missionId < QUEST_MISSIONS ? ConstMissionGetClientData(missionId) : nullptr;
  return row ? TextEncode(row->name) : TextEncode(1);
}

// The coded group name of a tag.
std::wstring GroupName(const QuestGroup& g, const wchar_t* category) {
  CArray<wchar_t> buffer;
  switch (g.param) {
    case QUEST_GROUP_PARAM_MISSION:
      // The group's name contains the current mission's name, so its coded form, which is also the
      // key of its expanded state, differs from mission to mission.
      TextEncodeToF(&buffer, g.nameTextId, TEXT_PARAM_SEG1, MissionName(MissionCliGetMissionId()), 0);
      break;
    case QUEST_GROUP_PARAM_CATEGORY:
      // SEG1 arguments are coded text and STR1 arguments are plain text. Without a category the
      // argument goes in as an empty plain string, so the text still gets the one it expects.
      if (category && *category)
        TextEncodeToF(&buffer, g.nameTextId, TEXT_PARAM_SEG1, category, 0);
      else
        TextEncodeToF(&buffer, g.nameTextId, TEXT_PARAM_STR1, L"", 0);
      break;
    default:
      TextEncodeTo(&buffer, g.nameTextId);
      break;
  }
  return buffer.Count() ? std::wstring(buffer.Ptr()) : std::wstring();
}

// Looks up the quest's flags and category afresh, so the answer follows what the client knows now.
// The name is optional because encoding it is needed only where a group may have to be created;
// selecting needs just the code.
QuestGroup GroupOfTag(QuestTag tag, std::wstring* name) {
  QuestInfo info = {L"", L"", 0};
  if (tag.questType == QUEST_TYPE_CHALLENGE) {
    info = Info(tag.challengeCode);
  }
  const QuestGroup g = QuestGroupOf(tag, info.flags, info.category);
  if (name)
    *name = GroupName(g, info.category);
  return g;
}

// ---------------------------------------------------------------------------
// Tasks: a bullet (unless style 0x1000) and a marked-up text.

struct TaskParam {
  // Read while the task is being created, and not kept in its record.
  const wchar_t* codedText;
  uint32_t       completed;
};
struct TaskRec {
  FrameId frame;
};

// Null and empty text both end in text 1, which covers a task created without a parameter as well
// as a set-text message without data.
void TaskSetText(FrameId task, const wchar_t* coded) {
  if (!coded || !coded[0]) {
    LogMsg(2, "Quest log: a task without text shows text 1");
    coded = TextEncode(1);
  }
  if (FrameId text = FrameGetChild(task, TASK_TEXT))
    CtlTextMlSetCodedText(text, coded);
}
// Sets color, text format and bullet state for both outcomes, so a call with false also takes back
// an earlier true. A task created with style 0x1000 has no bullet, and that step drops out.
void TaskSetCompleted(FrameId task, bool completed) {
  if (FrameId text = FrameGetChild(task, TASK_TEXT)) {
    const uint32_t color = completed ? kDoneColor : kNameColor;
    FrameSendMessage(text, CTL_TEXTML_MSG_SET_TEXT_COLOR, const_cast<uint32_t*>(&color), nullptr);
    FrameSendMessage(text, CTL_TEXTML_MSG_SET_TEXT_FORMAT, Ptr(completed ? 128 : 0), nullptr);
  }
  if (FrameId bullet = FrameGetChild(task, TASK_BULLET))
    FrameSendMessage(bullet, UI_BULLET_MSG_SET_STATE, Ptr(completed), nullptr);
}

int QuestTaskProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const TaskParam* p = reinterpret_cast<const TaskParam*>(static_cast<const FrameCreateRecord*>(data)->createParam);
      NewRec(hdr, TaskRec{hdr->frameId});
      FrameCreate(hdr->frameId, 0x300, TASK_TEXT, CtlTextMlProc, 0, nullptr);
      if (!FrameTestStyles(hdr->frameId, 0x1000))
        FrameCreate(hdr->frameId, 0, TASK_BULLET, UiCtlBulletProc, 0, nullptr);
      // Both setters find the children by code and do nothing where one is missing, so they have
      // to run after the children are created.
      TaskSetCompleted(hdr->frameId, p && p->completed);
      TaskSetText(hdr->frameId, p ? p->codedText : nullptr);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<TaskRec>(hdr);
      break;
    case TASK_MSG_SET_COMPLETED:
      // The data argument is a flag here: any non-null value means completed.
      TaskSetCompleted(hdr->frameId, data != nullptr);
      return 1;
    case TASK_MSG_SET_TEXT:
      TaskSetText(hdr->frameId, static_cast<const wchar_t*>(data));
      return 1;
    case FRAME_MSG_GET_INSETS:
      if (MathRect* r = static_cast<MathRect*>(data)) {
        // One unit of space above and below separates neighbouring tasks; the sides get none.
        r->x0 = r->x1 = 0;
        r->y0 = r->y1 = 1;
      }
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      // The bullet goes first because it consumes its width from m, and the text then fills what
      // is left. Without a bullet the text starts at the left edge.
      if (FrameId b = FrameGetChild(hdr->frameId, TASK_BULLET))
        FrameMarginsPlace(b, TOP | LEFT | MARGINS_CONSUME_H, &m, nullptr);
      if (FrameId t = FrameGetChild(hdr->frameId, TASK_TEXT))
        FrameMarginsPlace(t, LEFT | MARGINS_CENTER | FILL_H, &m, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      MathRect            r = {0, 0, m->availWidth, m->availHeight};
      FramePoint          used = {0, 0}, size = {0, 0};
      float               height = 0;
      // Measures in the same order as the arrange step, so the text is measured in the width left
      // beside the bullet. The row is as tall as the taller of the two: a bullet of 12 beside a
      // text of 30 gives 30.
      if (FrameId b = FrameGetChild(hdr->frameId, TASK_BULLET)) {
        FrameMarginsMeasure(b, TOP | LEFT | MARGINS_CONSUME_H, &r, &size, nullptr);
        height = size.y;
      }
      if (FrameId t = FrameGetChild(hdr->frameId, TASK_TEXT)) {
        FrameMarginsMeasure(t, LEFT | MARGINS_CENTER | MARGINS_CONSUME_H, &r, &used, nullptr);
        height = std::fmax(height, used.y);
      }
      m->size[0] = m->availWidth;
      m->size[1] = height;
      return 1;
    }
    default:
      break;
  }
  // Create and destroy break out of the switch to get here, so the next procedure sees them too;
  // the other handled messages return 1 and stop.
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The quest's detail page.

struct ChallengePageRec {
  FrameId  frame;
  uint32_t questId;
  // Set when the page is filled; a scale change decodes the objectives again only if there are
  // some.
  bool     haveObjectives;
  std::wstring objectives;  // coded, decoded again on a scale change
};

// The parameter is a local whose address is passed on, which works because QuestTaskProc reads it
// during creation and keeps no pointer to it.
void AddTask(FrameId list, int32_t code, uint32_t style, const wchar_t* coded, bool completed) {
  const TaskParam p = {coded, completed};
  CtlFrameListCreateItem(list, style, code, QuestTaskProc, reinterpret_cast<uintptr_t>(&p));
}

// Fills the page from the details; false while they have not arrived.
bool FillChallengePage(ChallengePageRec* rec) {
  // The mission starts as QUEST_MISSIONS, which QuestDetailsHasMission takes as no mission without
  // logging anything.
  CharCliQuestDetails d = {L"", L"", L"", QUEST_MISSIONS};
  // Returning here leaves the page as it was. On create the caller then requests the texts; on an
  // announcement it only logs.
  if (!CharCliGetQuestDetails(rec->questId, &d))
    return false;
  // The character client refuses quest texts that are not sound coded text.
  const wchar_t* description = d.detailText1 ? d.detailText1 : L"";
  const wchar_t* objectives  = d.detailText2 ? d.detailText2 : L"";
  const wchar_t* location    = d.extraText ? d.extraText : L"";
  const bool     haveMission = QuestDetailsHasMission(d.extraValue);
  const wchar_t* mission     = haveMission ? MissionName(d.extraValue) : nullptr;
  // The location line.
  if (FrameId line = FrameGetChild(rec->frame, PAGE_LOCATION)) {
    // Text 1127 takes the location and the mission, 1126 takes whichever one exists, and 0 hides
    // the line. ArrangeChallengePage leaves a hidden line out, so it takes up no room.
    const uint32_t id = QuestLocationTextId(location[0] != 0, haveMission);
    if (id == 1127)
      CtlTextSetCodedText(line, TextEncodeF(id, TEXT_PARAM_SEG1, location, TEXT_PARAM_SEG1 + 1, mission, 0));
    else if (id == 1126)
      CtlTextSetCodedText(line, TextEncodeF(id, TEXT_PARAM_SEG1, haveMission ? mission : location, 0));
    FrameShow(line, id != 0);
  }
  // The tasks, once the objectives are decoded.
  rec->objectives     = objectives;
  rec->haveObjectives = objectives[0] != 0;
  // The decoded text comes back as FRAME_MSG_DECODED_TEXT with slot 0, and SplitIntoTasks replaces
  // the old tasks then. Empty objectives are not sent for decoding, so the old tasks have to be
  // cleared here.
  if (rec->haveObjectives) {
    FrameDecodeText(rec->frame, objectives, 0);
  } else if (FrameId tasks = FrameGetChild(rec->frame, PAGE_TASKS)) {
    FrameSendMessage(tasks, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  }
  // The description.
  if (FrameId text = FrameGetChild(rec->frame, PAGE_DESCRIPTION)) {
    if (description[0]) {
      CtlTextMlSetCodedText(text, description);
    } else {
      CtlTextMlSetCodedText(text, TextEncode(1));
      LogMsg(2, "No description text found for challenge %u", rec->questId);
    }
  }
  // New texts can change the page's height, and the location line may have appeared or gone, so
  // both the size and the positions are stale.
  FrameInvalidateSize(rec->frame);
  FrameInvalidateLayout(rec->frame);
  return true;
}

void SplitIntoTasks(ChallengePageRec* rec, const wchar_t* decoded) {
  FrameId tasks = FrameGetChild(rec->frame, PAGE_TASKS);
  if (!tasks)
    return;
  // The page can be decoded more than once, and the task codes start at 0 again each time, so the
  // previous tasks must go before new ones are created under the same codes.
  FrameSendMessage(tasks, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  std::vector<QuestTask> split;
  QuestSplitTasks(decoded, &split);
  int32_t code = 0;
  for (const QuestTask& t : split) {
    CArray<wchar_t> coded;
    // The split text is already decoded, while a task expects coded text, so it is wrapped as the
    // plain argument of text 8.
    TextEncodeToF(&coded, 8, TEXT_PARAM_STR1, t.text.data(), 0);
    AddTask(tasks, code++, 0, coded.Ptr(), t.completed);
  }
  FrameInvalidateSize(rec->frame);
}

// Serves both measuring and arranging, so the two cannot disagree. With a measure record it writes
// the size and moves nothing; H then has no effect, since the measured height is a sum of the
// parts.
void ArrangeChallengePage(FrameId frame, float W, float H, FrameMeasureRecord* measure) {
  const float L        = FrameGetFontHeight(frame);
  FrameId     tasks    = FrameGetChild(frame, PAGE_TASKS);
  FrameId     location = FrameGetChild(frame, PAGE_LOCATION);
  FrameId     desc     = FrameGetChild(frame, PAGE_DESCRIPTION);
  FramePoint  s0 = {0, 0}, sg = {0, 0}, sd = {0, 0};
  // The width is fixed and the height practically unlimited, so each part reports the full height
  // it needs at that width.
  if (tasks)
    FrameMeasure(&s0, tasks, FramePoint{W, 1e6f});
  const bool shown = location && FrameIsShown(location);
  if (shown)
    FrameMeasure(&sg, location, FramePoint{W, 1e6f});
  if (desc)
    FrameMeasure(&sd, desc, FramePoint{W, 1e6f});
  // A location line that is not shown is passed as -1, since 0 would still count as a line, only
  // one without height.
  const QuestPageLayout l = QuestPageArrange(H, L, s0.y, shown ? sg.y : -1.0f, sd.y);
  if (measure) {
    measure->size[0] = W;
    measure->size[1] = l.measuredHeight;
    return;
  }
  if (tasks)
    FrameSetRectOrigin(tasks, FramePoint{0, l.tasksY}, FramePoint{W, s0.y});
  if (shown)
    FrameSetRectOrigin(location, FramePoint{0, l.locationY}, FramePoint{W, sg.y});
  if (desc)
    FrameSetRectOrigin(desc, FramePoint{0, l.descriptionY}, FramePoint{W, sd.y});
}

int QuestChallengePageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const QuestTag* tag = reinterpret_cast<const QuestTag*>(static_cast<const FrameCreateRecord*>(data)->createParam);
      ASSERTMSG(tag, "msg.createParam");
      ASSERTMSG(tag->questType == QUEST_TYPE_CHALLENGE, "QUEST_TYPE_CHALLENGE == questTag.questType");
      // Copies the id out of the create parameter, which points at the caller's tag; in ShowTag
      // that is a local and gone once the call returns.
      ChallengePageRec* rec = NewRec(hdr, ChallengePageRec{hdr->frameId, tag->challengeCode, false, {}});
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_SCALE_CHANGED);
      // Registered before the texts are requested below, so an answer cannot come before the page
      // listens for it.
      FrameRegisterMessage(hdr->frameId, UI_QUEST_DETAILS);
      FrameCreate(hdr->frameId, 0x300, PAGE_TASKS, CtlFrameListProc, 0, nullptr);
      if (FrameId line = FrameCreate(hdr->frameId, 0x300, PAGE_LOCATION, CtlTextProc, 0, nullptr)) {
        CtlTextSetColor(line, &kHeadingColor);
        // Hidden until FillChallengePage finds a location or a mission to name.
        FrameShow(line, false);
      }
      FrameCreate(hdr->frameId, 0x300, PAGE_DESCRIPTION, CtlTextMlProc, 0, nullptr);
      // If the client already holds the details, the page is complete at once. Otherwise it stays
      // empty until UI_QUEST_DETAILS arrives for this quest and fills it.
      if (!FillChallengePage(rec))
        CharCliRequestChallengeText(rec->questId);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<ChallengePageRec>(hdr);
      break;
    case UI_QUEST_DETAILS: {
      ChallengePageRec* rec = Rec<ChallengePageRec>(hdr);
      // The announcement may concern another quest, so the id is compared first; for a different
      // quest the page is neither filled nor logged about.
      if (Word(data) == rec->questId && !FillChallengePage(rec))
        LogMsg(2, "Quest log: the details of quest %u announced but not there; the page stays", rec->questId);
      return 1;
    }
    case FRAME_MSG_SCALE_CHANGED: {
      ChallengePageRec* rec = Rec<ChallengePageRec>(hdr);
      // Decoding again leads to a fresh DECODED_TEXT message, which rebuilds the tasks. The stored
      // coded text makes this possible without asking the client.
      if (rec->haveObjectives)
        FrameDecodeText(hdr->frameId, rec->objectives.c_str(), 0);
      break;
    }
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* t = static_cast<const FrameDecodedText*>(data);
      // Slot 0 is the one the page passes to FrameDecodeText; null text becomes empty text and so
      // removes the tasks.
      if (t && t->slot == 0)
        SplitIntoTasks(Rec<ChallengePageRec>(hdr), t->text ? t->text : L"");
      return 1;
    }
    // ShowTag compares this tag with the wanted one to see whether the page can stay.
    case PAGE_MSG_GET_TAG:
      ASSERTMSG(result, "questTag");
      *static_cast<QuestTag*>(result) = QuestTag{QUEST_TYPE_CHALLENGE, Rec<ChallengePageRec>(hdr)->questId};
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      ArrangeChallengePage(hdr->frameId, a->clientWidth, a->clientHeight, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      ArrangeChallengePage(hdr->frameId, m->availWidth, m->availHeight, m);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The mission's page: one task per objective.

struct MissionPageRec {
  FrameId frame;
};

// The tasks sit two levels down: child 0 is a scrolling view, and the view's page is the frame
// list. Gives 0 when either is missing.
FrameId MissionTasks(FrameId page) {
  FrameId view = FrameGetChild(page, 0);
  FrameId list = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  return list;
}

void AddObjective(FrameId page, uint32_t id, uint32_t flags, const wchar_t* text) {
  FrameId list = MissionTasks(page);
  // The objective's id becomes the signed item code in the list, so ids above 0x7FFFFFFF, which
  // would turn negative, are refused.
  if (!list || id > 0x7FFFFFFFu) {
    LogMsg(2, "Quest log: objective %u not listed", id);
    return;
  }
  FrameId existing = 0;
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr(id), &existing);
  // An objective already listed keeps its text and state; later changes come through the done and
  // text messages.
  if (existing)
    return;
  // Bit 1 of the flags gives the task a bullet, and without it style 0x1000 leaves the bullet out.
  // Bit 2 marks it completed. Flags of 3 thus give a completed task with a bullet, and 0 an open
  // one without.
  AddTask(list, (int32_t)id, (flags & 1) ? 0 : 0x1000, text, (flags & 2) != 0);
  FrameInvalidateSize(page);
}

// Applies the same id limit as AddObjective and logs any miss itself, so callers only have to skip
// a 0.
FrameId ObjectiveTask(FrameId page, uint32_t id) {
  FrameId list = MissionTasks(page), item = 0;
  if (list && id <= 0x7FFFFFFFu)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr(id), &item);
  if (!item)
    LogMsg(2, "Quest log: objective %u is not on the mission page; ignored", id);
  return item;
}

int QuestMissionPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      NewRec(hdr, MissionPageRec{hdr->frameId});
      const CtlViewChildParam page = {0, CtlFrameListProc, 0};
      FrameCreate(hdr->frameId, 0x300, 0, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
      uint32_t index = 0;
      // The index is the enumeration's cursor and 0xFFFFFFFF ends it. An objective whose entry
      // cannot be read is left out of the page.
      for (uint32_t id; (id = CharCliEnumMissionEntries(&index)) != 0xFFFFFFFFu;) {
        const wchar_t* text  = L"";
        uint32_t       flags = 0;
        if (CharCliGetMissionEntry(id, &text, &flags))
          AddObjective(hdr->frameId, id, flags, text);
      }
      FrameRegisterMessage(hdr->frameId, UI_OBJECTIVE_ADDED);
      FrameRegisterMessage(hdr->frameId, UI_OBJECTIVE_DONE);
      FrameRegisterMessage(hdr->frameId, UI_OBJECTIVE_TEXT);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<MissionPageRec>(hdr);
      break;
    case UI_OBJECTIVE_ADDED:
      if (const CharCliMissionEntryMsg* m = static_cast<const CharCliMissionEntryMsg*>(data))
        AddObjective(hdr->frameId, m->entryId, m->flags, m->text);
      return 1;
    case UI_OBJECTIVE_DONE:
      // Ptr(1) is the completed flag that the task tests against null.
      if (FrameId task = ObjectiveTask(hdr->frameId, Word(data)))
        FrameSendMessage(task, TASK_MSG_SET_COMPLETED, Ptr(1), nullptr);
      return 1;
    case UI_OBJECTIVE_TEXT:
      if (FrameId task = ObjectiveTask(hdr->frameId, Word(data))) {
        const wchar_t* text  = L"";
        uint32_t       flags = 0;
        // The message brings only the id, so the text is fetched here. If the client fills
        // nothing, the task receives empty text and shows text 1.
        CharCliGetMissionEntry(Word(data), &text, &flags);
        FrameSendMessage(task, TASK_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
      }
      return 1;
    case PAGE_MSG_GET_TAG:
      ASSERTMSG(result, "questTag");
      *static_cast<QuestTag*>(result) = kMissionTag;
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      if (FrameId v = FrameGetChild(hdr->frameId, 0))
        FrameMarginsPlace(v, TOP | LEFT | FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      // As tall as its tasks: the detail view sizes its page by this (a
      // page that measured nothing showed no objective).
      FrameMeasureRecord* m    = static_cast<FrameMeasureRecord*>(data);
      FramePoint          size = {0, 0};
      // Asks the list inside the view, not the view itself, for its height.
      if (FrameId list = MissionTasks(hdr->frameId))
        FrameMeasure(&size, list, FramePoint{m->availWidth, m->availHeight});
      m->size[0] = m->availWidth;
      m->size[1] = size.y;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Fills the details view while nothing is selected. It answers only the tag request, with kNoTag,
// which lets ShowTag see that the details are already empty and leave them alone.
int QuestEmptyPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == PAGE_MSG_GET_TAG) {
    ASSERTMSG(result, "questTag");
    *static_cast<QuestTag*>(result) = kNoTag;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Entries: the quest entry and the mission entry share one procedure.

struct EntryRec {
  FrameId      frame;
  QuestTag     tag;
  // Empty until the first decoded name arrives; sorting reads it through ENTRY_MSG_GET_NAME, so
  // until then the entry sorts under an empty name.
  std::wstring decoded;
};

// Asks the client each time and caches nothing, so a sort uses the flags as they stand at that
// moment.
bool EntryIsGuide(const EntryRec* rec) {
  return rec->tag.questType == QUEST_TYPE_CHALLENGE && (Info(rec->tag.challengeCode).flags & QUEST_FLAG_GUIDE);
}

// Only requests the decoding. The shown name, the stored name and the place in the list change
// later, when FRAME_MSG_DECODED_TEXT arrives.
void EntryRefresh(EntryRec* rec) {
  CArray<wchar_t> coded;
  if (rec->tag.questType == QUEST_TYPE_MISSION) {
    TextEncodeTo(&coded, 1122);
  } else {
    const QuestInfo info = Info(rec->tag.challengeCode);
    // A quest without a name is shown with text 1. A marked quest has its name wrapped in text
    // 1121; any other name is used as it is.
    const wchar_t*  name = info.name[0] ? info.name : TextEncode(1);
    if (info.flags & QUEST_FLAG_MARKED)
      TextEncodeToF(&coded, 1121, TEXT_PARAM_SEG1, name, 0);
    else
      TextAppendCodedTo(&coded, name);
  }
  if (coded.Count())
    FrameDecodeText(rec->frame, coded.Ptr(), 0);
}

int QuestEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const QuestTag* tag = reinterpret_cast<const QuestTag*>(static_cast<const FrameCreateRecord*>(data)->createParam);
      ASSERTMSG(tag, "msg.createParam");
      // The tag is copied, since the create parameter belongs to whoever asked for the entry and
      // may be a local there.
      NewRec(hdr, EntryRec{hdr->frameId, *tag, {}});
      if (FrameId sel = FrameCreate(hdr->frameId, 0, ENTRY_SELECTION, GmCtlSelectionProc, 0, L"Selection"))
        FrameSetLayer(sel, -1);
      if (FrameId name = FrameCreate(hdr->frameId, 0x80100, ENTRY_NAME, CtlTextProc, 0, L"TxtName")) {
        FrameSetMouseFlags(name, 0, ~0u);
        CtlTextSetColor(name, &kNameColor);
      }
      FrameApplyForm(hdr->frameId, L"GmQuestLog-Entry");
      if (tag->questType == QUEST_TYPE_CHALLENGE)
        FrameRegisterMessage(hdr->frameId, UI_QUEST_LOCATION);
      break;
    }
    // The first decoding waits for the created message, when the record and the name child are in
    // place. Both cases break, so the next procedure sees them as well.
    case FRAME_MSG_CREATED:
    case ENTRY_MSG_REFRESH:
      EntryRefresh(Rec<EntryRec>(hdr));
      break;
    case FRAME_MSG_DESTROY:
      FreeRec<EntryRec>(hdr);
      break;
    case UI_QUEST_LOCATION: {
      EntryRec* rec = Rec<EntryRec>(hdr);
      // Every quest entry hears this message, so the id decides which one refreshes.
      if (rec->tag.questType == QUEST_TYPE_CHALLENGE && Word(data) == rec->tag.challengeCode)
        EntryRefresh(rec);
      return 1;
    }
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* t = static_cast<const FrameDecodedText*>(data);
      if (!t || t->slot != 0)
        return 1;
      EntryRec* rec = Rec<EntryRec>(hdr);
      rec->decoded  = t->text ? t->text : L"";
      if (FrameId name = FrameGetChild(hdr->frameId, ENTRY_NAME))
        CtlTextSetText(name, rec->decoded.c_str());
      // The name must be stored before this, because the group answers the notification by sorting
      // this entry again and reads the name back while doing so.
      FrameNotify(hdr->frameId, ENTRY_NOTIFY_NAMED, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // A click only asks the list for the selection. The highlight and the name's color change
      // when the list answers with ENTRY_MSG_SELECTED.
      if (m && m->button == 0 && m->inside)
        FrameNotify(hdr->frameId, ENTRY_NOTIFY_SELECT, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER:
      if (FrameId sel = FrameGetChild(hdr->frameId, ENTRY_SELECTION))
        FrameSendMessage(sel, GM_SELECTION_MSG_HOVER, Ptr(data != nullptr), nullptr);
      break;
    case ENTRY_MSG_DESELECTED:
    case ENTRY_MSG_SELECTED: {
      const bool on = hdr->msgId == ENTRY_MSG_SELECTED;
      if (FrameId sel = FrameGetChild(hdr->frameId, ENTRY_SELECTION))
        FrameSendMessage(sel, GM_SELECTION_MSG_SET, Ptr(on), nullptr);
      if (FrameId name = FrameGetChild(hdr->frameId, ENTRY_NAME))
        CtlTextSetColor(name, on ? &kHeadingColor : &kNameColor);
      return 1;
    }
    case ENTRY_MSG_IS_GUIDE:
      ASSERTMSG(result, "isGuide");
      *static_cast<uint32_t*>(result) = EntryIsGuide(Rec<EntryRec>(hdr));
      return 1;
    case ENTRY_MSG_GET_NAME:
      // Hands out a pointer into the record, good only until the next decoded name or the entry's
      // destruction, so callers must use it at once.
      ASSERTMSG(result, "decodedName");
      *static_cast<const wchar_t**>(result) = Rec<EntryRec>(hdr)->decoded.c_str();
      return 1;
    case ENTRY_MSG_GET_TAG:
      ASSERTMSG(result, "questTag");
      *static_cast<QuestTag*>(result) = Rec<EntryRec>(hdr)->tag;
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      if (FrameId sel = FrameGetChild(hdr->frameId, ENTRY_SELECTION)) {
        // Placed from a copy, so the highlight covers the whole row while the name still has the
        // full rectangle to be indented in.
        MathRect all = m;
        FrameMarginsPlace(sel, FILL_H | FILL_V, &all, nullptr);
      }
      m.x0 += 6;
      if (FrameId name = FrameGetChild(hdr->frameId, ENTRY_NAME))
        FrameMarginsPlace(name, LEFT | MARGINS_CENTER | FILL_H, &m, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m    = static_cast<FrameMeasureRecord*>(data);
      FramePoint          size = {0, 0};
      // Subtracts the same 6 units that the arrange step indents the name by, and stops at 0 for
      // very narrow rows.
      if (FrameId name = FrameGetChild(hdr->frameId, ENTRY_NAME))
        FrameMeasure(&size, name, FramePoint{std::fmax(m->availWidth - 6, 0.0f), m->availHeight});
      m->size[0] = m->availWidth;
      // Adds 4 units to the name's height but keeps rows at 20 or more: a name of 14 gives 20, one
      // of 18 gives 22.
      m->size[1] = std::fmax(size.y + 4, 20.0f);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Entries: guide quests first, then by decoded name.
bool EntryGoesAfter(FrameId a, FrameId b) {
  // The defaults stand for a frame that does not answer, which then sorts as an ordinary entry
  // with an empty name.
  uint32_t       ga = 0, gb = 0;
  const wchar_t *na = L"", *nb = L"";
  FrameSendMessage(a, ENTRY_MSG_IS_GUIDE, nullptr, &ga);
  FrameSendMessage(b, ENTRY_MSG_IS_GUIDE, nullptr, &gb);
  FrameSendMessage(a, ENTRY_MSG_GET_NAME, nullptr, &na);
  FrameSendMessage(b, ENTRY_MSG_GET_NAME, nullptr, &nb);
  return QuestEntryGoesAfter(ga != 0, na, gb != 0, nb);
}

// ---------------------------------------------------------------------------
// Groups: a header over a selectable list of entries.

struct GroupParam {
  const wchar_t* codedName;
  uint32_t       sortCode;
};
struct GroupRec {
  FrameId      frame;
  // Also the key under which QuestGroupSetExpanded remembers whether the group is open.
  std::wstring name;  // coded
  uint32_t     sortCode;
  // Repeats the header's state; measuring and arranging leave the entries out while it is false.
  bool         open;
};

FrameId GroupEntries(FrameId group) { return FrameGetChild(group, GROUP_ENTRIES); }

// Goes from the list's selected code to the entry and from there to its tag. A missing list,
// selection or entry leaves kNoTag.
QuestTag GroupSelectedTag(FrameId group) {
  QuestTag tag  = kNoTag;
  FrameId  list = GroupEntries(group), item = 0;
  int32_t  code = 0;
  if (list && CtlFrameListGetSelection(list, &code)) {
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr((uint32_t)code), &item);
    if (item)
      FrameSendMessage(item, ENTRY_MSG_GET_TAG, nullptr, &tag);
  }
  return tag;
}

// Takes notifications from the header and from the entry list. It answers those about showing and
// sorting entries itself, and passes selection changes and the need to re-sort the group up to the
// list page.
void GroupOnNotify(const FrameMsgHdr* hdr, const FrameNotifyRecord* n) {
  GroupRec*     rec   = Rec<GroupRec>(hdr);
  const FrameId group = hdr->frameId;
  if (n->childCode == GROUP_HEADER) {
    if (n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
      rec->open = n->value != 0;
      if (FrameId list = GroupEntries(group))
        FrameShow(list, rec->open);
      // Opening or closing changes the group's height, so its size is invalidated along with its
      // layout.
      FrameInvalidateSize(group);
      FrameInvalidateLayout(group);
      // Stored by name outside the frame, so a group created again under the same name starts in
      // this state.
      QuestGroupSetExpanded(rec->name.c_str(), rec->open);
    } else if (n->notifyId == UI_GROUP_HEADER_NOTIFY_DECODED && n->value == 0) {
      // The header now knows its decoded name, which the group order depends on, so the list page
      // has to place this group again.
      FrameNotify(group, GROUP_NOTIFY_RESORT, 0, nullptr);
    }
    return;
  }
  if (n->childCode != GROUP_ENTRIES)
    return;
  switch (n->notifyId) {
    case CTL_FRAMELIST_NOTIFY_ITEM: {
      const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
      // An entry has received its decoded name. childId is the entry list and childCode the
      // entry's code in it, so only that entry is moved.
      if (item && item->notifyId == ENTRY_NOTIFY_NAMED)
        FrameSendMessage(n->childId, CTL_FRAMELIST_MSG_SORT_ITEM, Ptr((uint32_t)item->childCode), nullptr);
      return;
    }
    case CTL_FRAMELIST_NOTIFY_CLEARED: {
      // The entry that lost the selection.
      QuestTag tag  = kNoTag;
      FrameId  item = 0;
      // The notification's value is the code of the entry that lost the selection. If that entry
      // no longer exists, kNoTag goes up instead.
      FrameSendMessage(n->childId, CTL_FRAMELIST_MSG_GET_ITEM, Ptr(n->value), &item);
      if (item)
        FrameSendMessage(item, ENTRY_MSG_GET_TAG, nullptr, &tag);
      FrameNotify(group, GROUP_NOTIFY_ENTRY_DESELECTED, 0, &tag);
      return;
    }
    case CTL_FRAMELIST_NOTIFY_SELECTED: {
      // The list page selects this group first, so that any clearing of another group's entry is
      // reported before this selection. In the reverse order, that late report would empty the
      // details just shown.
      FrameNotify(group, GROUP_NOTIFY_SELECT_ME, 0, nullptr);
      // The notification runs the handlers above this frame, which may have destroyed it, so it
      // must not be used before this check.
      if (!FrameIsValid(group))
        return;
      QuestTag tag = GroupSelectedTag(group);
      FrameNotify(group, GROUP_NOTIFY_ENTRY_SELECTED, 0, &tag);
      return;
    }
    default:
      return;
  }
}

int QuestEntryGroupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const GroupParam* p = reinterpret_cast<const GroupParam*>(static_cast<const FrameCreateRecord*>(data)->createParam);
      ASSERTMSG(p, "msg.createParam");
      // The coded name is copied, since LIST_MSG_ADD passes a pointer into a local string. The
      // state then comes from the store, which treats a new name as open.
      GroupRec* rec = NewRec(hdr, GroupRec{hdr->frameId, p->codedName ? p->codedName : L"", p->sortCode, true});
      rec->open     = QuestGroupExpanded(rec->name.c_str());
      if (FrameId header = FrameCreate(hdr->frameId, 0x300, GROUP_HEADER, UiCtlGroupHeaderProc, 0, nullptr)) {
        FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_NAME, const_cast<wchar_t*>(rec->name.c_str()), nullptr);
        FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, Ptr(rec->open), nullptr);
      }
      if (FrameId list = FrameCreate(hdr->frameId, 0x300, GROUP_ENTRIES, CtlFrameListSelProc, 0, nullptr)) {
        // Set while the list is still empty, so that every entry is placed by this order from the
        // start.
        FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(EntryGoesAfter), nullptr);
        FrameShow(list, rec->open);
      }
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<GroupRec>(hdr);
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        GroupOnNotify(hdr, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case GROUP_MSG_DESELECTED:
      // Clearing makes the list report CTL_FRAMELIST_NOTIFY_CLEARED, which is how the window
      // learns that the entry is no longer selected.
      if (FrameId list = GroupEntries(hdr->frameId))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
      return 1;
    case GROUP_MSG_SELECTED: {
      FrameId list = GroupEntries(hdr->frameId);
      int32_t code = 0;
      // A group selected through one of its entries already has a selection and needs nothing
      // more. Otherwise the first entry in the list's order is reported upwards as the selected
      // one; the list's own selection is not set here.
      if (!list || CtlFrameListGetSelection(list, &code))
        return 1;
      FrameId first = 0;
      CtlFrameListRelative r = {CTL_FRAMELIST_FIRST, 0, &first, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
      if (first) {
        QuestTag tag = kNoTag;
        FrameSendMessage(first, ENTRY_MSG_GET_TAG, nullptr, &tag);
        FrameNotify(hdr->frameId, GROUP_NOTIFY_ENTRY_SELECTED, 0, &tag);
      }
      return 1;
    }
    case GROUP_MSG_ADD: {
      const QuestTag* tag  = static_cast<const QuestTag*>(data);
      uint32_t        code = 0;
      FrameId         list = GroupEntries(hdr->frameId), item = 0;
      if (!tag || !list || !QuestEntryItemCode(*tag, &code))
        return 1;
      // A tag that is already listed keeps its entry, so adding twice is harmless.
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr(code), &item);
      if (!item)
        CtlFrameListCreateItem(list, 0, (int32_t)code, QuestEntryProc, reinterpret_cast<uintptr_t>(tag));
      FrameInvalidateSize(hdr->frameId);
      return 1;
    }
    case GROUP_MSG_IS_EMPTY: {
      ASSERTMSG(result, "isEmpty");
      // A group without an entry list counts as empty, so LIST_MSG_REMOVE would take it away.
      uint32_t empty = 1;
      if (FrameId list = GroupEntries(hdr->frameId))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_IS_EMPTY, nullptr, &empty);
      *static_cast<uint32_t*>(result) = empty;
      return 1;
    }
    case GROUP_MSG_GET_NAME:
      ASSERTMSG(result, "decodedNameText");
      // The result is the caller's character array, which the header fills directly; without a
      // header it keeps the caller's contents.
      if (FrameId header = FrameGetChild(hdr->frameId, GROUP_HEADER))
        FrameSendMessage(header, UI_GROUP_HEADER_MSG_GET_NAME, nullptr, result);
      return 1;
    case GROUP_MSG_GET_SELECTED:
      ASSERTMSG(result, "questTag");
      *static_cast<QuestTag*>(result) = GroupSelectedTag(hdr->frameId);
      return 1;
    case GROUP_MSG_GET_SORT:
      ASSERTMSG(result, "sortCode");
      *static_cast<uint32_t*>(result) = Rec<GroupRec>(hdr)->sortCode;
      return 1;
    // Both need the same lookup. If this group does not hold the tag, nothing changes and the
    // result is not written, so the caller's 0 goes on meaning not found.
    case GROUP_MSG_REMOVE:
    case GROUP_MSG_SELECT: {
      const QuestTag* tag  = static_cast<const QuestTag*>(data);
      uint32_t        code = 0;
      FrameId         list = GroupEntries(hdr->frameId), item = 0;
      if (!tag || !list || !QuestEntryItemCode(*tag, &code))
        return 1;
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr(code), &item);
      if (!item)
        return 1;
      if (hdr->msgId == GROUP_MSG_REMOVE) {
        FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr(code), nullptr);
        FrameInvalidateSize(hdr->frameId);
      } else {
        // Written before the selection, because that call sends notifications up as far as the
        // window, whose handlers run before it returns.
        if (result)
          *static_cast<uint32_t*>(result) = 1;
        CtlFrameListSelectItem(list, (int32_t)code);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      if (FrameId header = FrameGetChild(hdr->frameId, GROUP_HEADER))
        FrameMarginsPlace(header, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
      FrameId list = GroupEntries(hdr->frameId);
      // A closed group gets no room for its entries, so they are not placed until it opens.
      if (list && Rec<GroupRec>(hdr)->open)
        FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      FramePoint          h = {0, 0}, l = {0, 0};
      if (FrameId header = FrameGetChild(hdr->frameId, GROUP_HEADER))
        FrameMeasure(&h, header, FramePoint{m->availWidth, m->availHeight});
      FrameId list = GroupEntries(hdr->frameId);
      if (list && Rec<GroupRec>(hdr)->open)
        FrameMeasure(&l, list, FramePoint{m->availWidth, m->availHeight});
      m->size[0] = m->availWidth;
      // The list's height stays 0 while the group is closed: a header of 24 over entries of 60
      // gives 84 open and 24 closed.
      m->size[1] = h.y + l.y;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Groups by sort code, then decoded name.
bool GroupGoesAfter(FrameId a, FrameId b) {
  uint32_t        sa = 0, sb = 0;
  // The arrays receive the headers' decoded names. A name not yet decoded compares as empty, and
  // the group is sorted again once GROUP_NOTIFY_RESORT reports it.
  CArray<wchar_t> na, nb;
  FrameSendMessage(a, GROUP_MSG_GET_SORT, nullptr, &sa);
  FrameSendMessage(b, GROUP_MSG_GET_SORT, nullptr, &sb);
  FrameSendMessage(a, GROUP_MSG_GET_NAME, nullptr, &na);
  FrameSendMessage(b, GROUP_MSG_GET_NAME, nullptr, &nb);
  return QuestGroupGoesAfter(sa, na.Count() ? na.Ptr() : L"", sb, nb.Count() ? nb.Ptr() : L"");
}

// ---------------------------------------------------------------------------
// The list page: a selectable list of groups.

FrameId PageGroups(FrameId page) { return FrameGetChild(page, 0); }
// The code is the one QuestGroupOf gives: 0 for the mission, 1 for group 1 and the category's hash
// for the others. Gives 0 when there is no such group.
FrameId GroupOf(FrameId page, uint32_t code) {
  FrameId list = PageGroups(page), item = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr(code), &item);
  return item;
}

// Acts on item notifications from the group list alone. In them childId is that list and
// item->childCode is the code of the group that spoke.
void PageOnNotify(const FrameMsgHdr* hdr, const FrameNotifyRecord* n) {
  if (n->childCode != 0 || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM)
    return;
  const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
  if (!item)
    return;
  switch (item->notifyId) {
    case GROUP_NOTIFY_SELECT_ME:
      CtlFrameListSelectItem(n->childId, item->childCode);
      return;
    case GROUP_NOTIFY_ENTRY_DESELECTED:
      // The data is the tag pointer from GroupOnNotify passed on unchanged; it points at a local
      // there, so the window must finish with it before returning.
      FrameNotify(hdr->frameId, LIST_NOTIFY_DESELECTED, 0, item->data);
      return;
    case GROUP_NOTIFY_ENTRY_SELECTED:
      FrameNotify(hdr->frameId, LIST_NOTIFY_SELECTED, 0, item->data);
      return;
    case GROUP_NOTIFY_RESORT:
      FrameSendMessage(n->childId, CTL_FRAMELIST_MSG_SORT_ITEM, Ptr((uint32_t)item->childCode), nullptr);
      return;
    default:
      return;
  }
}

int QuestListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      if (FrameId list = FrameCreate(hdr->frameId, 0x380, 0, CtlFrameListSelProc, 0, nullptr))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(GroupGoesAfter), nullptr);
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        PageOnNotify(hdr, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case LIST_MSG_ADD: {
      const QuestTag* tag = static_cast<const QuestTag*>(data);
      uint32_t        itemCode;
      // The item code itself is not used here. The check refuses a bad tag before a group is
      // created for it, which would otherwise stay behind empty.
      if (!tag || !QuestEntryItemCode(*tag, &itemCode))
        return 1;
      std::wstring     name;
      const QuestGroup g     = GroupOfTag(*tag, &name);
      FrameId          group = GroupOf(hdr->frameId, g.code);
      FrameId          list  = PageGroups(hdr->frameId);
      // A group appears with its first quest. Since groups 2 and 3 of one category share a code,
      // the quest that arrives first settles the name and sort code for both.
      if (!group && list) {
        const GroupParam p = {name.c_str(), g.sortCode};
        group = CtlFrameListCreateItem(list, 0, (int32_t)g.code, QuestEntryGroupProc, reinterpret_cast<uintptr_t>(&p));
      }
      if (group)
        FrameSendMessage(group, GROUP_MSG_ADD, const_cast<QuestTag*>(tag), nullptr);
      return 1;
    }
    case LIST_MSG_GET_SELECTED: {
      ASSERTMSG(result, "questTag");
      QuestTag* out  = static_cast<QuestTag*>(result);
      *out           = kNoTag;
      FrameId list   = PageGroups(hdr->frameId);
      int32_t code   = 0;
      // The selected group is asked for its own selected entry; without a group or an entry the
      // answer stays kNoTag.
      if (list && CtlFrameListGetSelection(list, &code))
        if (FrameId group = GroupOf(hdr->frameId, (uint32_t)code))
          FrameSendMessage(group, GROUP_MSG_GET_SELECTED, nullptr, out);
      return 1;
    }
    case LIST_MSG_REMOVE: {
      const QuestTag* tag  = static_cast<const QuestTag*>(data);
      FrameId         list = PageGroups(hdr->frameId);
      if (!tag || !list)
        return 1;
      // Asks every group instead of the one GroupOfTag names, because a quest the client has
      // dropped reads as empty and would point to a different group. The codes are gathered first,
      // since destroying groups during the walk would remove the code the next step starts from.
      std::vector<int32_t> codes;
      FrameId              item = 0;
      int32_t              code = 0;
      CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
      while (item) {
        codes.push_back(code);
        FrameId              next  = 0;
        // The current code is copied in as the starting point before its address is given for the
        // next one, so one variable serves both. At the end next stays 0 and the loop stops.
        CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
        FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
        item = next;
      }
      for (int32_t c : codes) {
        // Looked up again by code, as an earlier removal can set off notifications that change the
        // list.
        FrameId group = GroupOf(hdr->frameId, (uint32_t)c);
        if (!group)
          continue;
        FrameSendMessage(group, GROUP_MSG_REMOVE, const_cast<QuestTag*>(tag), nullptr);
        uint32_t empty = 0;
        FrameSendMessage(group, GROUP_MSG_IS_EMPTY, nullptr, &empty);
        // Starts from 0, so a group that does not answer is kept; one that held only this quest
        // goes with it.
        if (empty)
          FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr((uint32_t)c), nullptr);
      }
      return 1;
    }
    case LIST_MSG_SELECT: {
      const QuestTag* tag  = static_cast<const QuestTag*>(data);
      FrameId         list = PageGroups(hdr->frameId);
      if (!tag || !list)
        return 1;
      // This path does not write the result, so ShowTag sets its found flag beforehand for such a
      // tag.
      if (tag->questType == QUEST_TYPES) {
        FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
        return 1;
      }
      FrameId  group = GroupOf(hdr->frameId, GroupOfTag(*tag, nullptr).code);
      // Stays 0 both when the group is missing and when the group exists but does not hold the
      // quest.
      uint32_t found = 0;
      if (group)
        FrameSendMessage(group, GROUP_MSG_SELECT, const_cast<QuestTag*>(tag), &found);
      if (!found)
        LogMsg(2, "Quest log: no group holds quest %u of type %u; nothing selected", tag->challengeCode,
               tag->questType);
      if (result)
        *static_cast<uint32_t*>(result) = found;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      if (FrameId list = PageGroups(hdr->frameId))
        FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      FramePoint          s = {0, 0};
      if (FrameId list = PageGroups(hdr->frameId))
        FrameMeasure(&s, list, FramePoint{m->availWidth, m->availHeight});
      // Reports the width its list measured, unlike groups and entries, which claim all the
      // available width.
      m->size[0] = s.x;
      m->size[1] = s.y;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The window.

struct WindowRec {
  FrameId  frame;
  QuestTag confirmTag;  // the quest the open confirmation asks about
};

// The list page is the page inside the view, not a direct child of the window. Gives 0 when either
// is missing, and callers then do nothing.
FrameId ListPage(FrameId window) {
  FrameId view = FrameGetChild(window, WND_LIST), page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// The question passes from the list page to the selected group and on to its entry; any gap on the
// way leaves kNoTag.
QuestTag SelectedTag(FrameId window) {
  QuestTag tag = kNoTag;
  if (FrameId page = ListPage(window))
    FrameSendMessage(page, LIST_MSG_GET_SELECTED, nullptr, &tag);
  return tag;
}

void UpdateAbandon(FrameId window) {
  FrameId button = FrameGetChild(window, WND_ABANDON);
  if (!button)
    return;
  const QuestTag     tag   = SelectedTag(window);
  // Only a challenge tag carries a quest id to look up; the mission's filler id must not reach the
  // client.
  const uint32_t     flags = tag.questType == QUEST_TYPE_CHALLENGE ? Info(tag.challengeCode).flags : 0u;
  const QuestAbandon state = QuestAbandonState(tag, flags, MissionCliGetMap());
  FrameShow(button, state.shown);
  FrameEnable(button, state.enabled);
  if (state.tipTextId) {
    const wchar_t* tip = TextEncode(state.tipTextId);
    // The size is in bytes and includes the terminator: with a two-byte wchar_t, a tip of 10
    // characters takes 22.
    FrameSetTip(button, 0, UiTipTextProc, tip, (uint32_t)((StrLen(tip) + 1) * sizeof(wchar_t)));
    FrameSetTipParams(button, 4, 2, FramePoint{0, 0});
  } else {
    // Without this, the tip of the previous selection would stay on a button that has none now.
    FrameClearTip(button);
  }
  // Whether the button is shown affects the height of its row and so the room for the details.
  FrameInvalidateLayout(window);
}

// Brings list, details and abandon button into line with one tag. With select set, the change
// comes from outside the list, which is made to follow; without it the list has already changed
// and only the rest follows.
void ShowTag(FrameId window, QuestTag tag, bool select) {
  if (select) {
    // A tag the list does not hold (a quest made active that the log never
    // listed) changes nothing.
    uint32_t found = tag.questType == QUEST_TYPES;
    // For a tag of no quest, found starts as true because the list page clears its selection
    // without answering. For other tags it stays 0 unless a group holds the quest.
    if (FrameId page = ListPage(window))
      FrameSendMessage(page, LIST_MSG_SELECT, &tag, &found);
    // Selecting runs the notification handlers, which may have destroyed the window, so it is
    // checked before further use.
    if (!found || !FrameIsValid(window))
      return;
  }
  if (!FrameIsValid(window))
    return;
  FrameId view = FrameGetChild(window, WND_DETAILS);
  if (!view)
    return;
  FrameId  page    = 0;
  QuestTag current = kNoTag;
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  if (page)
    FrameSendMessage(page, PAGE_MSG_GET_TAG, nullptr, &current);
  // Selecting above may already have come back through OnSelected and created this page. Keeping a
  // page whose tag matches avoids building it twice and requesting its texts again.
  if (!page || !Same(current, tag)) {
    FrameProc proc = tag.questType == QUEST_TYPE_CHALLENGE ? QuestChallengePageProc
                     : tag.questType == QUEST_TYPE_MISSION ? QuestMissionPageProc
                                                           : QuestEmptyPageProc;
    // The tag's address is only good during this call; the quest page copies the id out of it on
    // create, and the other pages ignore it.
    const CtlViewChildParam p = {0, proc, reinterpret_cast<uintptr_t>(&tag)};
    FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, const_cast<CtlViewChildParam*>(&p), nullptr);
  }
  // Runs even when the page stayed, since the selection, the flags or the map may have changed.
  UpdateAbandon(window);
}

// Follows a selection made in the list: first the details, then the client's active quest. The
// active quest is read after the page change, just before the decision.
void OnSelected(FrameId window, const QuestTag* tag) {
  if (!tag)
    return;
  ShowTag(window, *tag, false);
  uint32_t  active     = 0;
  const bool haveActive = CharCliGetActiveQuestMarker(&active, nullptr, nullptr);
  // Selecting the quest that is already active sends nothing, so a selection made in answer to
  // UI_QUEST_ACTIVATED does not activate it once more.
  switch (QuestSelectionChange(*tag, haveActive, active)) {
    case QUEST_ACTIVE_CLEAR:
      CharCliClearActiveQuest();
      break;
    case QUEST_ACTIVE_SET:
      CharCliSetActiveQuest(tag->challengeCode);
      break;
    default:
      break;
  }
}

// Takes only the first step of the enumeration, which is enough to tell whether there is any
// objective.
bool HaveObjectives() {
  uint32_t index = 0;
  return CharCliEnumMissionEntries(&index) != 0xFFFFFFFFu;
}

void AddToList(FrameId window, QuestTag tag) {
  if (FrameId page = ListPage(window))
    FrameSendMessage(page, LIST_MSG_ADD, &tag, nullptr);
}

void OnCreate(const FrameMsgHdr* hdr) {
  const FrameId window = hdr->frameId;
  // The record has to exist before anything below can send a notification, because OnNotify reads
  // it.
  NewRec(hdr, WindowRec{window, kNoTag});
  if (FrameId button = FrameCreate(window, 0x20100, WND_ABANDON, UiCtlBtnProc, 0, nullptr))
    CtlBtnSetCodedText(button, TextEncode(1117));
  const CtlViewChildParam list = {0, QuestListProc, 0};
  // Unframed: the panel border subclass is not built (its art is named
  // nowhere), and the panel backgrounds that are paint over the whole list.
  FrameCreate(window, 0x20100, WND_LIST, UiCtlViewProc, reinterpret_cast<uintptr_t>(&list), nullptr);
  // Pairs of child code and text id.
  const uint32_t headings[2][2] = {{WND_HEADING, 1120}, {WND_DETAILS_HEADING, 1128}};
  for (const auto& h : headings)
    if (FrameId text = FrameCreate(window, 0x90100, (int32_t)h[0], CtlTextProc, 0, nullptr)) {
      CtlTextSetCodedText(text, TextEncode(h[1]));
      FrameSetTextStyle(text, 8);
      CtlTextSetColor(text, &kHeadingColor);
    }
  const CtlViewChildParam empty = {0, QuestEmptyPageProc, 0};
  FrameCreate(window, 0x20100, WND_DETAILS, UiCtlViewProc, reinterpret_cast<uintptr_t>(&empty), nullptr);
  // Fill the list.
  uint32_t index = 0;
  // Both views exist by now; AddToList finds its page through the list view and would otherwise
  // drop the quests silently.
  for (uint32_t id; (id = CharCliEnumQuests(&index)) != CHAR_QUEST_NONE;)
    AddToList(window, QuestTag{QUEST_TYPE_CHALLENGE, id});
  // The mission gets a single entry, however many objectives it has.
  const bool objectives = HaveObjectives();
  if (objectives)
    AddToList(window, kMissionTag);
  uint32_t   active = 0;
  PathPoint  marker = {INFINITY, INFINITY, 0, 0};
  const bool haveActive = CharCliGetActiveQuestMarker(&active, &marker, nullptr);
  // The marker starts as infinite and stays so if the client fills nothing. It counts as unknown
  // only when both coordinates are infinite; one finite coordinate makes it known.
  const bool markerKnown = !(std::isinf(marker.x) && std::isinf(marker.y));
  const QuestTag open = QuestOpenTag(haveActive, active, markerKnown, objectives);
  if (open.questType != QUEST_TYPES)
    ShowTag(window, open, true);
  // ShowTag may not have run, or may have returned early because the list lacks the quest, so the
  // button's first state is set here in any case.
  UpdateAbandon(window);
  for (uint32_t id : {UI_QUEST_ADDED, UI_QUEST_REMOVED, UI_QUEST_ACTIVATED, UI_OBJECTIVE_ADDED})
    FrameRegisterMessage(window, id);
}

void OpenConfirmation(FrameId window, WindowRec* rec) {
  // Tested again at the click, because the button's state dates from the last UpdateAbandon.
  if (MissionCliGetMap() != MISSION_MAP_OUTPOST) {
    LogMsg(2, "Quest log: abandoning outside an outpost refused");
    return;
  }
  const QuestTag tag = SelectedTag(window);
  if (tag.questType != QUEST_TYPE_CHALLENGE)
    return;
  // At most one confirmation is open; a second click replaces it, and its question is about the
  // quest selected now.
  if (FrameId old = FrameGetChild(window, WND_CONFIRM))
    FrameDestroy(old);
  FrameId box = FrameCreate(window, 0x89000, WND_CONFIRM, UiCtlMsgDlgProc, 0, nullptr);
  if (!box)
    return;
  FrameSubclass(box, UiCtlDlgProc, 0);
  FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, const_cast<wchar_t*>(TextEncode(1118)), nullptr);
  FrameSendMessage(box, DLG_MSG_MSG_SET_OK_TEXT, const_cast<wchar_t*>(TextEncode(23)), nullptr);
  FrameSendMessage(box, DLG_MSG_MSG_SET_CANCEL_TEXT, const_cast<wchar_t*>(TextEncode(24)), nullptr);
  // Remembers the quest at this moment, so that a selection changed while the box is open does not
  // change what OK abandons.
  rec->confirmTag = tag;
}

void OnNotify(const FrameMsgHdr* hdr, const FrameNotifyRecord* n) {
  const FrameId window = hdr->frameId;
  WindowRec*    rec    = Rec<WindowRec>(hdr);
  switch (n->childCode) {
    case WND_ABANDON:
      if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
        OpenConfirmation(window, rec);
      return;
    case WND_CONFIRM:
      if (n->notifyId == DLG_MSG_NOTIFY_OK) {
        // The stored tag is cleared before the command goes out. If the removal is announced
        // during that call, it no longer matches and leaves closing the box to this code.
        const QuestTag tag = rec->confirmTag;
        rec->confirmTag    = kNoTag;
        if (tag.questType == QUEST_TYPE_CHALLENGE)
          CharCliQuestCommand(tag.challengeCode);
        // Looked up only after the command, which may have changed the window's children in the
        // meantime.
        if (FrameId box = FrameGetChild(window, WND_CONFIRM))
          FrameDestroy(box);
      } else if (n->notifyId == DLG_MSG_NOTIFY_CANCEL) {
        rec->confirmTag = kNoTag;
        if (FrameId box = FrameGetChild(window, WND_CONFIRM))
          FrameDestroy(box);
      }
      return;
    case WND_LIST:
      // The list has already dropped its selection, so select is false and only the details and
      // the button follow.
      if (n->notifyId == LIST_NOTIFY_DESELECTED)
        ShowTag(window, kNoTag, false);
      else if (n->notifyId == LIST_NOTIFY_SELECTED)
        OnSelected(window, static_cast<const QuestTag*>(n->data));
      return;
    default:
      return;
  }
}

void Arrange(FrameId window, float W, float H) {
  MathRect m = {0, 0, W, H};
  if (FrameId c = FrameGetChild(window, WND_HEADING))
    FrameMarginsPlace(c, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
  // The top edge is y1, so space is taken off by lowering it.
  m.y1 -= 4;
  // Keeps the full width, since the 2-unit side margins below apply to the list alone.
  const MathRect M = m;
  m.x0 += 2;
  m.x1 -= 2;
  if (FrameId c = FrameGetChild(window, WND_LIST)) {
    // The view scrolls its page: its own measure does not grow the area.
    FrameMarginsParams p = {};
    p.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
    // With a measure of 0, only the share and the minimum count: 400 units give the list 160, and
    // 150 give it 80.
    p.height             = QuestListHeight(M.y1 - M.y0, 0);
    FrameMarginsPlace(c, TOP | FILL_H | MARGINS_CONSUME_V, &m, &p);
  }
  // The lower part starts 4 units below the list and goes back to the full width. It is kept in N
  // because the row's placements narrow m.
  MathRect N = {M.x0, M.y0, M.x1, m.y1 - 4};
  m          = N;
  float row  = 0;
  FrameId button = FrameGetChild(window, WND_ABANDON);
  if (button && FrameIsShown(button)) {
    FramePoint measured = {0, 0};
    FrameMeasureUnbounded(&measured, button);
    FrameMarginsParams p = {};
    p.inputMask          = FrameMarginsParams::INPUT_WIDTH;
    p.width              = QuestAbandonWidth(measured.x);
    // The button takes the right end first and consumes its width, so the heading gets the space
    // to its left.
    FrameMarginsPlace(button, TOP | RIGHT | MARGINS_CONSUME_H, &m, &p);
    row = std::fmax(p.outHeight, 0.0f);
  }
  if (FrameId c = FrameGetChild(window, WND_DETAILS_HEADING)) {
    FrameMarginsParams p = {};
    FrameMarginsPlace(c, TOP | LEFT | MARGINS_CONSUME_H, &m, &p);
    row = std::fmax(row, p.outHeight);
  }
  // Undoes the horizontal narrowing by the row, then leaves the row's height and 5 units free: a
  // row of 24 puts the details 29 units below the top of N. With the button hidden, the heading
  // alone sets that height.
  m = N;
  m.y1 -= row + 5;
  if (FrameId c = FrameGetChild(window, WND_DETAILS))
    FrameMarginsPlace(c, FILL_H | FILL_V, &m, nullptr);
}

}  // namespace

int GmQuestProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr);
      break;
    case FRAME_MSG_DESTROY:
      FreeRec<WindowRec>(hdr);
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        OnNotify(hdr, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Arrange(hdr->frameId, a->clientWidth, a->clientHeight);
      return 1;
    }
    case UI_QUEST_ADDED: {
      const QuestTag tag = {QUEST_TYPE_CHALLENGE, Word(data)};
      // Listing comes first, because ShowTag does nothing for a tag the list does not hold.
      AddToList(hdr->frameId, tag);
      if (FrameIsValid(hdr->frameId))
        ShowTag(hdr->frameId, tag, true);
      return 1;
    }
    case UI_QUEST_REMOVED: {
      const QuestTag tag = {QUEST_TYPE_CHALLENGE, Word(data)};
      if (FrameId page = ListPage(hdr->frameId))
        FrameSendMessage(page, LIST_MSG_REMOVE, const_cast<QuestTag*>(&tag), nullptr);
      WindowRec* rec = Rec<WindowRec>(hdr);
      // A confirmation that asks about the removed quest is closed, so that its OK cannot send a
      // command for a quest that is gone. One about another quest stays open.
      if (Same(rec->confirmTag, tag)) {
        rec->confirmTag = kNoTag;
        if (FrameId box = FrameGetChild(hdr->frameId, WND_CONFIRM))
          FrameDestroy(box);
      }
      // Removing the entry may have taken the selection with it, so the button is worked out
      // again.
      UpdateAbandon(hdr->frameId);
      return 1;
    }
    case UI_QUEST_ACTIVATED: {
      const QuestTag tag = {QUEST_TYPE_CHALLENGE, Word(data)};
      ShowTag(hdr->frameId, tag, true);
      return 1;
    }
    case UI_OBJECTIVE_ADDED:
      AddToList(hdr->frameId, kMissionTag);
      // The mission entry exists once, so later objectives add nothing to the list. The mission is
      // shown only if nothing is selected, which leaves a quest the player is reading in place.
      if (FrameIsValid(hdr->frameId) && SelectedTag(hdr->frameId).questType == QUEST_TYPES)
        ShowTag(hdr->frameId, kMissionTag, true);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
