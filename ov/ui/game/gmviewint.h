#pragma once
// What the game view's files share: its one module state.
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/gmview.h"

struct GmViewState {
  uint32_t flags;
  uint8_t  show[GM_CHILD_DIRECT_TERM];
  GrPoint3 eye, target;
  float    fov;
  float    mouse[2];
  GrPoint2 size;
  uint32_t lastDialogAgent;
  uint32_t spawnedParties;
  uint32_t lastTradePrompt;
  uint32_t nameMask;  // the secondary name-label mask
  float    examine;   // examine counter
  uint32_t postParam; // the clear colour the map answered
  // The mission row read at creation.
  uint32_t missionId, mapKind, world, missionType, missionKind, missionFlags;
  bool     observer;
};
GmViewState& GmViewGetState();

void GmViewResetState(FrameId frame);
void GmViewCreateHud(FrameId frame, bool observer);
bool GmViewChildIsCustomHidden(uint32_t childCode);

// Mouse, selection and the per-frame work (gmviewmouse.cpp).
int  GmViewOnMouse(FrameId frame, uint32_t msgId, void* data, void* result);
void GmViewOnSelect(uint32_t msgId, const void* data);
void GmViewSelect(uint32_t agent, bool interact, uint32_t selectFlags);
void GmViewOnTick(FrameId frame, const FrameTickRecord* tick, void* result);
void GmViewOnElapsed(const FrameElapsedRecord* record);
void GmViewRender(FrameId frame, float elapsed);
void GmViewPostProcess(FrameId frame);
void GmViewOnMove16(const float* values);
