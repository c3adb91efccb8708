#pragma once
// The player's quest log as the server keeps it: the entries sorted by
// quest id, the active quest and the set of finished quests; and the
// requests that choose the active quest, run a quest's command and ask for
// its long texts.

#include <cstdint>

#include "base/rtl/bitarray.h"
#include "engine/agent/agent.h"

struct CharCliContext;

enum : uint32_t {
  CHAR_CHALLENGE_FLAG_DESC_FILLED = 1,
  CHAR_QUEST_FLAG_MARKER_MOVED    = 2,
  CHAR_QUEST_NO_MAP               = 877,  // the mission count: no map
  CHAR_QUEST_NONE                 = 0xFFFFFFFF,
  // Quest ids of the finished set below this (message 74 carries at most
  // 64 words); entries of the log at most.
  CHAR_MAX_FINISHED_QUESTS        = 2048,
  CHAR_MAX_QUESTS                 = 4096,
};

// UI messages.
enum : uint32_t {
  CHAR_UI_QUEST_UPDATED  = 0x10000149,  // CharCliQuestNote
  CHAR_UI_QUEST_TEXTS    = 0x1000014A,  // CharCliQuestNote
  CHAR_UI_QUEST_CLEARED  = 0x1000014B,  // no payload
  CHAR_UI_QUEST_MARKER   = 0x1000014C,  // CharCliQuestNote (the active quest's)
  CHAR_UI_QUEST_REMOVED  = 0x1000014D,  // {questId}
  CHAR_UI_QUEST_ACTIVE   = 0x1000014E,  // CharCliQuestNote
  CHAR_UI_QUEST_MOVED    = 0x1000014F,  // CharCliQuestNote
  CHAR_UI_QUEST_NOTICE   = 0x10000150,  // CharCliItemsMsg
};

struct CharCliQuestNote {
  uint32_t  questId;
  PathPoint marker;
  uint32_t  mapId;
  uint32_t  flags;
};
static_assert(sizeof(CharCliQuestNote) == 7 * sizeof(uint32_t), "a quest note is seven words");

struct CharCliQuestInfo {
  const wchar_t* name;
  const wchar_t* desc;
  uint32_t       flags;
};
struct CharCliQuestDetails {
  const wchar_t* detailText1;
  const wchar_t* detailText2;
  const wchar_t* extraText;
  uint32_t       extraValue;
};

// Readers. An unknown quest is logged and answers false (empty texts).
uint32_t         CharCliEnumQuests(uint32_t* index);  // -1 at the end
bool             CharCliGetQuestInfo(uint32_t questId, CharCliQuestInfo* out);
// False too while the quest's long texts have not come.
bool             CharCliGetQuestDetails(uint32_t questId, CharCliQuestDetails* out);
// Each out pointer may be null; without an active entry: 0, no marker, no map.
bool             CharCliGetActiveQuestMarker(uint32_t* questId, PathPoint* marker, uint32_t* mapId);
uint32_t         CharCliGetActiveQuestId();
const CBitArray& CharCliGetFinishedQuests();

// Requests (messages 15 to 18); those naming an unknown quest are logged
// and send nothing.
void CharCliSetActiveQuest(uint32_t questId);
void CharCliClearActiveQuest();
void CharCliQuestCommand(uint32_t questId);
void CharCliRequestChallengeText(uint32_t questId);

// Messages 72 to 77 and 79 to 83.
void CharCliOnQuestUpdate(uint32_t questId, const PathPoint& marker, uint32_t mapId, uint32_t flags, const wchar_t* name,
                          const wchar_t* desc, const wchar_t* extraText, uint32_t extraValue);
void CharCliOnQuestFinished(uint32_t questId);
void CharCliOnFinishedQuests(uint32_t bytes, const uint32_t* words);
void CharCliOnQuestTexts(uint32_t questId, const wchar_t* text1, const wchar_t* text2);
void CharCliOnQuestMarkerMoved(uint32_t questId, const PathPoint& marker, uint32_t mapId);
void CharCliOnQuestNotice(uint32_t a, uint32_t b, uint32_t c);
void CharCliOnQuestAdd(uint32_t questId, uint32_t flags, const wchar_t* name, const wchar_t* desc,
                       const wchar_t* extraText, uint32_t extraValue);
void CharCliOnQuestMarker(uint32_t questId, const PathPoint& marker, uint32_t mapId);
void CharCliOnQuestRemove(uint32_t questId);
void CharCliOnQuestActivate(uint32_t questId, const PathPoint& marker, uint32_t mapId);
void CharCliOnQuestText2(uint32_t questId, const wchar_t* text);

// Context members: the reset frees the log and clears the active quest
// (the finished set stays).
void CharCliQuestReset(CharCliContext* context);
void CharCliQuestDestroy(CharCliContext* context);
