// The quest list's groups and order.
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "ov/ui/game/quest/quest.h"

// Turns a quest tag into the list code of its entry and into its group, and decides for two groups
// or two entries which goes after the other, all without stored state.
bool QuestEntryItemCode(QuestTag tag, uint32_t* itemCode) {
  if (tag.questType == QUEST_TYPE_MISSION) {
    *itemCode = ITEM_CODE_MISSION;
    return true;
  }
  if (tag.questType != QUEST_TYPE_CHALLENGE) {
    LogMsg(2, "Quest log: no entry for a tag of type %u", tag.questType);
    return false;
  }
  // Id 12345 gives code 0x80003039; 0x7FFFFFFF is refused, because its code would reach the end of
  // the range.
  if (tag.challengeCode >= ITEM_CODE_CHALLENGE_TERM - ITEM_CODE_CHALLENGE_FIRST) {
    LogMsg(2, "Quest log: quest id %u out of range, left out", tag.challengeCode);
    return false;
  }
  *itemCode = ITEM_CODE_CHALLENGE_FIRST + tag.challengeCode;
  return true;
}

QuestGroup QuestGroupOf(QuestTag tag, uint32_t questFlags, const wchar_t* category) {
  const QuestGroup mission = {0, 0, 1123, QUEST_GROUP_PARAM_MISSION};
  if (tag.questType != QUEST_TYPE_CHALLENGE || (questFlags & QUEST_FLAG_MISSION))
    return mission;
  if (questFlags & QUEST_FLAG_GROUP1)
    return {1, 1, 1124, QUEST_GROUP_PARAM_NONE};
  // Groups 2 and 3 of one category share this code but not the sort code or the name.
  const uint32_t code = StrHashExact(category ? category : L"");
  if (questFlags & QUEST_FLAG_GROUP2)
    return {code, 2, 71288, QUEST_GROUP_PARAM_CATEGORY};
  return {code, 3, 1125, QUEST_GROUP_PARAM_CATEGORY};
}

bool QuestGroupGoesAfter(uint32_t sortA, const wchar_t* nameA, uint32_t sortB, const wchar_t* nameB) {
  if (sortA != sortB)
    return sortA > sortB;
  return StrCmp(nameA ? nameA : L"", nameB ? nameB : L"") > 0;
}

bool QuestEntryGoesAfter(bool guideA, const wchar_t* nameA, bool guideB, const wchar_t* nameB) {
  // With exactly one guide, the first entry goes after only when the second is the guide.
  if (guideA != guideB)
    return guideB;
  return StrCmp(nameA ? nameA : L"", nameB ? nameB : L"") > 0;
}
