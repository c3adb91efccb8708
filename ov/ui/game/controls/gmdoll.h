#pragma once
// The 3-D doll: one character model, dressed and lit, in a frame, with a
// scrolling backdrop, mouse rotation, zoom and framings. Its owners talk to
// it with the messages below (GmDollProc, declared in game.h).
#include <cstdint>

#include "ov/ui/game/game.h"

enum : uint32_t {
  DOLL_STYLE_BACKGROUND = 0x1000,
  DOLL_STYLE_LOW_RES    = 0x2000,   // the player composite at half texture size
  DOLL_STYLE_NORMALISED = 0x4000,   // scaled to a height of 72
  DOLL_STYLE_CLEAR      = 0x8000,   // clears depth and draws the backdrop first
  DOLL_STYLE_ALT_KIND   = 0x10000,  // the alternative skeleton
  DOLL_STYLE_NO_ITEMS   = 0x20000,  // equipment changes are ignored
};
enum : uint32_t {
  DOLL_MSG_HOLD                 = 70,  // data: const float* seconds
  DOLL_MSG_SET_APPEARANCE       = 71,  // data: the appearance word itself
  DOLL_MSG_SET_BACKGROUND_COLOR = 72,  // data: const uint32_t[2] {bytes (r, g, b, a from the low byte), immediate}
  DOLL_MSG_SET_PART_MASK        = 73,  // data: the mask itself
  DOLL_MSG_SET_COMPOSITE        = 74,  // data: const HandleRec* const* (the first word a composite or none)
  DOLL_MSG_SET_COMPOSITE_ALT    = 75,  // the same with the close framing
  DOLL_MSG_SET_ITEM             = 76,  // data: const uint32_t[3] {item, slot, dye}
  DOLL_MSG_SET_CONTROLS         = 77,  // data: const uint32_t[3] {rotation, rotate cursor, framing kind}
  DOLL_MSG_SET_FADE             = 78,  // data: const float* 0..1
  DOLL_MSG_SET_EMBLEM           = 79,  // data: const uint32_t[7] or none
  DOLL_MSG_SET_TEAM_COLOR       = 80,  // data: the team colour itself
  DOLL_MSG_SET_OPTIONS          = 81,  // data: const uint32_t[2] {mask, value}
  DOLL_MSG_SET_FRAMING          = 82,  // data: const uint32_t[2] {framing kind, immediate}
  DOLL_MSG_SET_COMPONENT_ITEM   = 83,  // data: const uint32_t[3] {component item, value, colour byte}
  DOLL_MSG_EX                   = 84,
  DOLL_MSG_GET_STATE            = DOLL_MSG_EX,  // result: GmDollState (tests and tools)
};
enum : uint32_t {
  DOLL_FRAMING_KINDS = 7,
  DOLL_FRAMING_NONE  = 14,
  DOLL_SLOTS         = 9,
  DOLL_COMPONENT_ITEMS = 3803,
  DOLL_OPTION_NO_EMBLEM = 0x1,
  DOLL_OPTION_HIDE_HEAD = 0x2,
  DOLL_OPTION_HIDE_SLOT7 = 0x4,
  DOLL_OPTION_HIDE_SLOT8 = 0x8,
};
// The doll's state as its messages and frames left it.
struct GmDollState {
  uint32_t appearance;
  uint32_t framingKind, currentFraming, pendingFraming;
  float    zoom, zoomTarget, fov, fovTarget, yaw, yawTarget;
  float    lookAt[3];
  float    hold;
  uint32_t fadeByte;
  float    backdropAlpha;
  uint32_t mouseMask;
  uint32_t slotItems[DOLL_SLOTS];
  bool     modelReady, hasModel, hasPlayer, hasBackdrop;
};
// A critically damped spring's step (omega = 2 / smooth time).
void GmDollSpringStep(float* value, float* velocity, float target, float smoothTime, float dt);
