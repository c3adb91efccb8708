// The quest log's window rules: the abandon button, the tag shown on
// opening, the selection's effect on the active quest and the list area.
#include "ov/ui/game/quest/quest.h"

// Answers from the passed values alone and keeps no state, so the window has to ask again whenever
// the selection, the flags or the map change.
QuestAbandon QuestAbandonState(QuestTag selected, uint32_t questFlags, uint32_t mapKind) {
  if (selected.questType != QUEST_TYPE_CHALLENGE || (questFlags & QUEST_FLAG_MISSION))
    return {false, false, 0};
  if (questFlags & QUEST_FLAG_NO_ABANDON)
    return {true, false, 73947};
  if (mapKind == 0)  // outpost
    return {true, true, 0};
  return {true, false, 1119};
}

QuestTag QuestOpenTag(bool haveActive, uint32_t activeQuest, bool markerKnown, bool haveObjectives) {
  // An active quest without a known marker gives way to the mission, but only when there are
  // objectives to show.
  if (haveActive)
    return (markerKnown || !haveObjectives) ? QuestTag{QUEST_TYPE_CHALLENGE, activeQuest}
                                            : QuestTag{QUEST_TYPE_MISSION, 0xFFFFFFFFu};
  if (haveObjectives)
    return {QUEST_TYPE_MISSION, 0xFFFFFFFFu};
  return {QUEST_TYPES, 0xFFFFFFFFu};
}

QuestActiveChange QuestSelectionChange(QuestTag selected, bool haveActive, uint32_t activeQuest) {
  if (selected.questType == QUEST_TYPE_MISSION)
    return QUEST_ACTIVE_CLEAR;
  // Selecting the quest that is already active falls through to keep, so the client is not told
  // again.
  if (selected.questType == QUEST_TYPE_CHALLENGE && !(haveActive && activeQuest == selected.challengeCode))
    return QUEST_ACTIVE_SET;
  return QUEST_ACTIVE_KEEP;
}

float QuestListHeight(float heightBelowHeading, float measured) {
  float h = heightBelowHeading * 0.4f;
  // A height of 300 with nothing measured gives 120; a height of 150 gives 60, which is raised to
  // 80.
  const float least = measured > 80.0f ? measured : 80.0f;
  return h > least ? h : least;
}

float QuestAbandonWidth(float measured) { return measured > 100.0f ? measured : 100.0f; }
