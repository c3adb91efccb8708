#pragma once
// The pregame screen, child 5 of the game root: the 3-D scene behind login,
// character select and the choice of a new character's kind.

#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/char/charmodelview.h"

struct CharacterInfo;

int UiPregameProc(const FrameMsgHdr* hdr, void* data, void* result);

enum : uint32_t {
  UI_PREGAME_NAME_CHARS = 20,  // a character name; not terminated when it fills them
  UI_MSG_PREGAME_SELECT_SHOWN = 0x10000142,
};

// Character select's notification 7: a character for the next slot; either
// null gives an empty slot.
struct UiPregameSlotRecord {
  const CharacterInfo* info;
  HCharModelView       view;
};
// Character select's notification 13: a character renamed.
struct UiPregameRename {
  wchar_t oldName[UI_PREGAME_NAME_CHARS];
  wchar_t newName[UI_PREGAME_NAME_CHARS];
};
