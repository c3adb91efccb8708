#pragma once
// The observer windows' private messages between the game list, its
// categories, entries and card.
#include <cstdint>
#include <vector>

#include "engine/frame/frame.h"

struct MissionCliObserveRecord;

enum : uint32_t {
  // Category messages.
  OB_CAT_DESELECTED = 70, OB_CAT_ADD = 72, OB_CAT_KEYS = 73, OB_CAT_IS_EMPTY = 74, OB_CAT_NAME = 75,
  OB_CAT_SELECTED_KEY = 76, OB_CAT_REMOVE = 77, OB_CAT_SELECT_FIRST = 78,
  // Category notifications.
  OB_CAT_NOTIFY_SELECT = 7, OB_CAT_NOTIFY_DOUBLE = 8, OB_CAT_NOTIFY_OPEN = 9, OB_CAT_NOTIFY_RESORT = 10,
  OB_CAT_NOTIFY_KEY = 11,
  // Entry notifications.
  OB_ENTRY_NOTIFY_SELECT = 7, OB_ENTRY_NOTIFY_DOUBLE = 8,
  // The card: shows a game (0 hides).
  OB_CARD_SHOW = 71,
  // Colours.
  OB_COLOR_PLAIN = 0xFFF0F0F0, OB_COLOR_SELECTED = 0xFFFFEAB8,
  OB_TEXT_EFFECTS_MSG = 75, OB_TEXT_EFFECTS = 64,
};
// The create record of a category.
struct ObCategoryCreate {
  uint32_t       category;
  const wchar_t* codedName;
};
// The coded name of a game's category.
const wchar_t* ObCategoryCodedName(uint32_t category, const MissionCliObserveRecord& game);
// A team's coded name from the server; text 3 when it is not a sound coded
// text.
const wchar_t* ObTeamName(const wchar_t* coded);
// The live children of a frame in order; frames stacked from the top over
// the full width, each as tall as it measures.
std::vector<FrameId> ObChildren(FrameId parent);
float                ObStackMeasure(const std::vector<FrameId>& frames, float width);
void                 ObStackPlace(const std::vector<FrameId>& frames, float width, float height);
