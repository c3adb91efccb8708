#pragma once
// The creation window's state bar: an icon per wizard state, a check mark
// on the states passed, the current state's name on a highlighted strip; a
// click on an icon jumps to that state. It also picks the pregame scene's
// camera framing for the current state.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  CR_STATE_BAR_ICON       = 32,      // the icons' size, a side
  CR_STATE_BAR_CAP        = 16,      // the strip's end pieces
  CR_STATE_MSG_SET        = 70,      // a state frame: data = the current state
  CR_PREGAME_MSG_CAMERA   = 81,      // the pregame screen: data = the framing 0..3
  CR_STATE_BAR_ICONS_ART  = 205460,  // 4 icons of 32 x 32 in 64 x 64: 2 the state, 1 the check
  CR_STATE_BAR_STRIP_ART  = 205462,  // the highlight strip's texture
};

// The framing for a state; states 3 to 5 set *reachedAppearance, which
// states 0 to 2 then keep their framing by.
uint32_t CrStateBarFraming(uint32_t state, bool* reachedAppearance);
// The highlight strip of a frame of the width and height over a label of
// the width: eight vertices {x, y, z, u, v}, top and bottom of each edge
// from left to right.
void     CrStateBarStrip(float labelWidth, float width, float height, float vertices[8][5]);

// A state frame of the bar (children 0 to 5).
int CrStateProc(const FrameMsgHdr* hdr, void* data, void* result);
