#pragma once
// The quest log's rules that need no frame: quest tags, their groups and
// sort codes, the order of groups and entries, the abandon button, the
// choice made when the log opens, the selection's effect on the active
// quest, task splitting and the detail page's layout. Quest ids, texts and
// flags are the character server's data and are checked here.

#include <cstdint>
#include <vector>

enum QuestType : uint32_t {
  QUEST_TYPE_CHALLENGE = 0,  // a quest of the character's list; code = quest id
  QUEST_TYPE_MISSION   = 1,  // the current mission's objectives; code -1
  QUEST_TYPES          = 2,  // nothing; code -1
};

struct QuestTag {
  uint32_t questType;
  uint32_t challengeCode;
};

constexpr uint32_t ITEM_CODE_MISSION         = 0;
constexpr uint32_t ITEM_CODE_CHALLENGE_FIRST = 0x80000000u;
constexpr uint32_t ITEM_CODE_CHALLENGE_TERM  = 0xFFFFFFFFu;

// Quest flags read from the character client.
constexpr uint32_t QUEST_FLAG_DESC_FILLED  = 0x01;
constexpr uint32_t QUEST_FLAG_MARKED       = 0x02;
constexpr uint32_t QUEST_FLAG_GUIDE        = 0x04;
constexpr uint32_t QUEST_FLAG_NO_ABANDON   = 0x08;
constexpr uint32_t QUEST_FLAG_MISSION      = 0x10;
constexpr uint32_t QUEST_FLAG_GROUP1       = 0x20;
constexpr uint32_t QUEST_FLAG_GROUP2       = 0x40;

// Missions are numbered below this; a details record without one holds it.
constexpr uint32_t QUEST_MISSIONS = 877;

// The entry's item code inside its group's list. A quest id of 0x7FFFFFFF
// or more has no item code (it would run into the end of the range): false,
// logged, and the quest is left out of the log.
bool QuestEntryItemCode(QuestTag tag, uint32_t* itemCode);

// The group of a tag: its child code in the list page, its sort code and its
// name as a text id with the kind of its parameter.
enum QuestGroupParam : uint32_t {
  QUEST_GROUP_PARAM_NONE     = 0,
  QUEST_GROUP_PARAM_MISSION  = 1,  // the current mission's name
  QUEST_GROUP_PARAM_CATEGORY = 2,  // the quest's category text
};
struct QuestGroup {
  uint32_t        code;
  uint32_t        sortCode;
  uint32_t        nameTextId;
  QuestGroupParam param;
};
// questFlags and category are the quest's (unused for the mission tag).
QuestGroup QuestGroupOf(QuestTag tag, uint32_t questFlags, const wchar_t* category);

// Compare functions of the two lists: true when the first goes after the
// second. Groups by sort code, then decoded name; entries guide quests
// first, then decoded name.
bool QuestGroupGoesAfter(uint32_t sortA, const wchar_t* nameA, uint32_t sortB, const wchar_t* nameB);
bool QuestEntryGoesAfter(bool guideA, const wchar_t* nameA, bool guideB, const wchar_t* nameB);

// The abandon button for the tag selected in the list.
struct QuestAbandon {
  bool     shown;
  bool     enabled;
  uint32_t tipTextId;  // 0: no tool tip
};
// mapKind is the mission client's map kind (0: outpost).
QuestAbandon QuestAbandonState(QuestTag selected, uint32_t questFlags, uint32_t mapKind);

// The tag shown when the log opens: the active quest when its marker is
// known or no objectives exist, else the mission while objectives exist,
// else nothing.
QuestTag QuestOpenTag(bool haveActive, uint32_t activeQuest, bool markerKnown, bool haveObjectives);

// What selecting a tag does to the active quest.
enum QuestActiveChange : uint32_t {
  QUEST_ACTIVE_KEEP  = 0,
  QUEST_ACTIVE_CLEAR = 1,  // the mission entry
  QUEST_ACTIVE_SET   = 2,  // a quest that is not the active one
};
QuestActiveChange QuestSelectionChange(QuestTag selected, bool haveActive, uint32_t activeQuest);

// Splitting a decoded objectives text into tasks: "{s}" starts an open
// task, "{sc}" a completed one, text before the first token an open one.
struct QuestTask {
  std::vector<wchar_t> text;  // zero-terminated
  bool                 completed;
};
void QuestSplitTasks(const wchar_t* text, std::vector<QuestTask>* tasks);

// The detail page's layout (y grows upward): W, H the page's size, L its
// line height, h0 the task list's, g the location line's (-1: no line) and
// d the description's measured heights.
struct QuestPageLayout {
  float tasksY, locationY, descriptionY;
  float measuredHeight;
};
QuestPageLayout QuestPageArrange(float H, float L, float h0, float g, float d);

// The list area of the window: 40 % of the height left below the heading,
// never less than 80 units (nor less than the list's measured height).
float QuestListHeight(float heightBelowHeading, float measured);
// The abandon button's width: at least 100 units.
float QuestAbandonWidth(float measured);

// The location line of a details record: text id 0 when there is none.
// missionName is the coded name of the details' mission, or null.
uint32_t QuestLocationTextId(bool haveLocation, bool haveMissionName);
// A details record's mission id gives a mission name only below the mission
// count; larger ones are logged and read as none.
bool QuestDetailsHasMission(uint32_t missionId);

// Each group's expanded state, kept by group name for the whole run so that
// a group collapsed before the log closed is collapsed when it opens again.
// A name seen for the first time starts expanded.
bool QuestGroupExpanded(const wchar_t* name);
void QuestGroupSetExpanded(const wchar_t* name, bool expanded);
