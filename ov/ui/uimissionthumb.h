#pragma once
// The mission thumbnail: a square picture of a mission or outpost map, named
// by the mission's constant data and asked of the data download so that a
// picture not on disk yet arrives in the background.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  UI_THUMB_MSG_SET_MISSION = 70,  // data: the mission id itself (MISSIONS and up: no picture)
  UI_THUMB_CHILD_PICTURE   = 0,   // the image control
  UI_THUMB_CHILD_TEXT      = 1,   // the text line
  // Frame styles.
  UI_THUMB_STYLE_NO_HIGHLIGHT = 0x1000,
  UI_THUMB_STYLE_NO_TEXT      = 0x2000,
  // The picture of mission 0, and of a mission row naming none.
  UI_THUMB_MISSION0_FILE = 164483,
  UI_THUMB_NONE_COLOR    = 0xFFFF00FF,
};

// Create parameter: the mission id (0 when none is given).
int UiMissionThumbProc(const FrameMsgHdr* hdr, void* data, void* result);

// The archive file of a mission's picture: 0 when its row names none; the
// mission must be below MISSIONS.
uint32_t UiMissionThumbFile(uint32_t missionId);
