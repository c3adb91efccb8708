#pragma once
// The card selector: a row of choices shown as 3-D cards standing on a
// curved track in a little scene of their own. Cards flip up one after
// another when shown, grow under the mouse and when selected, and the row
// scrolls when it holds more cards than fit. The parent adds the cards,
// gives them captions and learns of hovering, clicks and selection.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

// The create parameter of the frame points to these.
struct UiCardSelectParams {
  float    cardWidth, cardHeight;  // scene units
  float    nearDepth;              // z of the track's ends
  float    farDepth;               // z the track's middle bulges towards
  float    textSize;               // divisor of the caption scale
  uint32_t visibleCards;           // card positions across the view, at least 2
};

// Control messages.
enum : uint32_t {
  UI_CARD_MSG_ADD          = 70,  // UiCardAddMsg
  UI_CARD_MSG_CLEAR        = 71,
  UI_CARD_MSG_DISABLE      = 72,  // card index
  UI_CARD_MSG_ENABLE       = 73,  // card index
  UI_CARD_MSG_GET_SELECTED = 74,  // out: uint32_t, UI_CARD_NONE when none
  UI_CARD_MSG_IS_ON_SCREEN = 75,  // card index; out: uint32_t 1 or 0
  UI_CARD_MSG_RESTART_FADE = 76,
  UI_CARD_MSG_SELECT       = 77,  // card index or UI_CARD_NONE; no notification
  UI_CARD_MSG_SET_MATERIAL = 78,  // UiCardMaterialMsg
  UI_CARD_MSG_SET_CAPTION  = 79,  // UiCardCaptionMsg
};

// Notifications to the parent: the value is the card index, the data a
// UiCardNotify (none for 8).
enum : uint32_t {
  UI_CARD_NOTIFY_HIGHLIGHT      = 6,  // flag: the mouse is over the card now
  UI_CARD_NOTIFY_SELECTED       = 7,  // flag: by a double click
  UI_CARD_NOTIFY_DISABLED_CLICK = 8,
};

enum : uint32_t { UI_CARD_NONE = 0xFFFFFFFFu };

// Bit 0 of UiCardCaptionMsg::flags.
enum : uint32_t { UI_CARD_CAPTION_VERTICAL = 1 };

struct UiCardAddMsg {
  uint32_t    enabled;
  HGrMaterial material;  // the card keeps its own reference
  MathRect    texRect;   // {s0, t0, s1, t1}
};
struct UiCardMaterialMsg {
  uint32_t    index;
  HGrMaterial material;
};
struct UiCardCaptionMsg {
  uint32_t       index;
  uint32_t       flags;
  uint32_t       unused;
  const wchar_t* codedText;
};
struct UiCardNotify {
  uint32_t flag;
  uint32_t index;
};

// Style 0x40 is set by the procedure: the frame gets the scene-step message.
int UiCardSelectProc(const FrameMsgHdr* hdr, void* data, void* result);
// The models the selector's next scene step draws, in drawing order (none
// for a frame that is not a card selector); valid until its next message.
const HGrModel* UiCardSelectDrawList(FrameId frameId, uint32_t* count);

// ---------------------------------------------------------------------------
// The track: pure maths the control runs on.

// The track for a frame of w x h: its width, the camera's horizontal field
// of view and visibleCards - 1 points of a half ellipse from (-e, 0, near)
// to (e, 0, near) through (0, 0, far). With two visible cards the one point
// is the ellipse's middle.
void UiCardTrackBuild(const UiCardSelectParams& params, float w, float h, float* trackWidth, float* fov,
                      CArray<GrPoint3>* points);
// Track position of card i of c (on screen within [0, 1]).
float UiCardTrackPos(uint32_t index, uint32_t count, uint32_t visible, float scroll);
// Catmull-Rom position and tangent at t in [0, 1] over the points.
void  UiCardTrackPoint(const GrPoint3* points, uint32_t count, float t, GrPoint3* pos, GrPoint3* tangent);
// The largest scroll either way; below 0 when the cards need no scrolling.
float UiCardScrollLimit(uint32_t count, uint32_t visible);
// Clamps a scroll to the limit (0 when no scrolling is needed).
float UiCardClampScroll(float scroll, uint32_t count, uint32_t visible);
// The scroll change of dt seconds with the mouse at x (-1..1) near an edge.
float UiCardEdgeScroll(float mouseX, uint32_t visible, float dt);
// Whether card i of c has started fading in after `clock` seconds; a lone
// card starts at once.
bool  UiCardFadeStarted(float clock, uint32_t index, uint32_t count);
