#pragma once
// The agent status dots beside an agent's status bar: four state dots for
// four character flags and the combo indicator's three stages, right-aligned
// at most 16 units square.

#include <cstdint>

#include "engine/frame/frame.h"
#include "base/rtl/math.h"

enum : uint32_t {
  GM_DOT_CHILDREN       = 5,  // 0 the combo indicator, 1..4 the dots
  GM_DOT_SIDE_MAX       = 16,
  GM_DOT_FLAGS_WATCHED  = 0x8882,
  GM_DOT_COMBO_STATES   = 4,  // 0 none, 1..3 the stages
  GM_DOT_MSG_AGENT      = 70,
  UI_MSG_AGENT_CHAR_FLAGS = 0x10000009,  // {agent, flags, changed mask}
  UI_MSG_AGENT_COMBO_STATE = 0x1000000A,  // {agent, combo state}
};

// Which dot children (1..4) a character's flags show.
void GmAgentStatusDotShown(uint32_t flags, bool shown[GM_DOT_CHILDREN]);
// The children's places in a control of the size: the shown ones from the
// right edge in child order, s = min(height, 16) square, centred
// vertically; hidden ones get an empty rectangle. Returns the width used.
float GmAgentStatusDotArrange(const bool shown[GM_DOT_CHILDREN], float width, float height,
                              MathRect out[GM_DOT_CHILDREN]);

int GmAgentStatusDotProc(const FrameMsgHdr* hdr, void* data, void* result);
