#pragma once
// The mission HUD's frames: title labels, the cut scene layer, and their
// neighbours' declarations the frames use.
#include <cstdint>

#include "engine/frame/frame.h"

// ---- title labels ----
// What GmLabelCreate shows: the coded text, the coded sub-text (null or
// empty: none), whether a given sub-text is shown large, the show time in
// seconds (0 or less: 4) and the colour.
struct GmLabelInfo {
  const wchar_t* text;
  const wchar_t* subText;
  uint32_t       subTextFlag;
  float          seconds;
  uint32_t       colour;
};
// A label's create parameter.
struct GmLabelParam {
  const wchar_t* text;
  const wchar_t* subText;
  uint32_t       subStyle;
  uint32_t       colour;
  float          delay, show, fade;
};
int     GmLabelProc(const FrameMsgHdr* hdr, void* data, void* result);
// Hides the live labels, then creates one (fading in at once).
FrameId GmLabelCreate(FrameId parent, int32_t childCode, const GmLabelInfo& info);
// The map's name on arrival (child 0 of the parent): 3 s later, for 6 s.
void    GmLabelShowMapName(FrameId parent);
// Every live label fades out over 1 s and is forgotten.
void    GmLabelHideAll();
// The live labels (for tests).
uint32_t GmLabelLiveCount();

// ---- cut scene layer (GmCineFxProc, gmwindows.h) ----
enum : uint32_t {
  GM_CINE_CHILD_SKIP     = 0,
  GM_CINE_CHILD_BOTTOM   = 1,
  GM_CINE_CHILD_TOP      = 2,
  GM_CINE_CHILD_OVERLAY  = 3,
  GM_CINE_CHILD_LABEL    = 4,
  GM_CINE_CHILD_COUNT    = 5,
  GM_CINE_CHILD_SUBTITLE = 6,
  GM_CINE_STYLE_BLACK    = 0x1000,  // starts faded to black
  GM_CINE_KEY_BARS       = 66,      // B, with Ctrl+Shift, privileged players only
};
// The bars' insets {left, bottom, right, top} for windows that keep clear
// of them.
void GmCinematicGetBarInsets(MathRect* out);

// ---- mission status pane ----
enum : uint32_t {
  GM_STATUS_CHILD_BOXES   = 0,  // the score box container; lines are 1 to 3
  GM_STATUS_CHILD_BUTTON0 = 0,  // a line's children
  GM_STATUS_CHILD_BUTTON1 = 1,
  GM_STATUS_CHILD_BUTTON2 = 2,
  GM_STATUS_CHILD_CLOCK   = 3,
  GM_STATUS_CHILD_TEXT    = 4,
};
// The pane (message 70 {value}: the leader-wait line) and a line (message
// 70: a GmStatusLineRecord).
int GmMissionStatusProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMissionStatusLineProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- mission progress pane (GmMissionProgressProc, gmwindows.h) ----
enum : uint32_t { GM_PROGRESS_FRAME_ART_FILE_ID = 1990102 };  // 3 x 3 grid of 32 x 32
int GmMissionProgressItemProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMissionProgressBarProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMissionProgressLabelProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- quest and mission complete display (GmQuestCompleteProc, gmwindows.h) ----
// The six completion models A to F, each played with one action.
inline constexpr uint32_t GM_COMPLETE_MODEL_FILE_IDS[6] = {1990110, 1990111, 1990112, 1990113, 1990114, 1990115};
