#pragma once
// The character action menu (GmCharActionProc, gmwindows.h) and its rules:
// the actions a mask lists, their texts, the name kept, the drag threshold
// and the list's hit test.
#include <cstdint>

#include "base/rtl/math.h"
#include "engine/frame/frame.h"

enum : uint32_t {
  GM_CHAR_ACTIONS      = 6,
  GM_CHAR_ACTION_NONE  = 6,
  GM_CHAR_ACTION_NAME  = 20,  // wide characters with the terminator
};

// The creation record of the character action button (GmCharActionProc):
// the actions shown (bits 0 to 5) and the character's name, read while the
// button is made.
struct GmCharActionCreate {
  uint32_t       actions;
  const wchar_t* name;
};

// The listed actions in bit order; returns their count.
uint32_t GmCharActionList(uint32_t mask, uint32_t out[GM_CHAR_ACTIONS]);
// An action's text (443, 439, 440, 441, 442, 445); 0 for none.
uint32_t GmCharActionText(uint32_t action);
// The name kept: at most 19 characters; true when it was cut.
bool GmCharActionName(const wchar_t* name, wchar_t out[GM_CHAR_ACTION_NAME]);
// A move far enough from the press to begin dragging (4 units).
bool GmCharActionDragBegins(float pressX, float pressY, float x, float y);
// The action of the first item whose rectangle holds the point (x0 <= x <
// x1, y0 <= y < y1); GM_CHAR_ACTION_NONE for none.
uint32_t GmCharActionHit(const MathRect* items, const uint32_t* actions, uint32_t count, float x, float y);

// An item of the open list (child code: its action); it tells the list 6
// when clicked. Message 70 {flag} highlights it.
int GmCharActionItemProc(const FrameMsgHdr* hdr, void* data, void* result);
