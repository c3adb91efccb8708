#pragma once
// The game's controls: class procedures, styles and control messages.

#include <cstdint>

#include "engine/controls/controls.h"

// ---------------------------------------------------------------------------
// Declared here for callers; built with the progress bar fills, the action,
// stat, bordered and flash bars, and the scroll bar skin: skins over the
// engine progress control and the engine scroll bar.

int UiCtlProgressActionProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlProgressStatProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlProgressBorderProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlProgressFlashProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlScrollProc(const FrameMsgHdr* hdr, void* data, void* result);

enum : uint32_t {
  UI_CTL_PROGRESS_ACTION_SKINS = 4,  // skin 4: no art
  UI_CTL_PROGRESS_STAT_SKINS   = 9,  // skin 9: no art
  COLOR_IDS                    = 8,  // team colour 8: none
  // Stat bar styles.
  UI_CTL_PROGRESS_STAT_STYLE_TEXT_ALWAYS = 0x8000,   // text in any shape, unclipped sideways
  UI_CTL_PROGRESS_STAT_STYLE_WIDE_FRAME  = 0x10000,  // no insets, a second frame around
  UI_CTL_PROGRESS_STAT_STYLE_DIMMED      = 0x20000,  // dimmed, no fill cross-fade
};

// Control messages of the skins (data words in brackets).
enum {
  // Action bar.
  UI_CTL_PROGRESS_ACTION_MSG_PULSE_0 = CTL_PROGRESS_MSG_REBUILD + 1,  // 80
  UI_CTL_PROGRESS_ACTION_MSG_PULSE_1,                                 // 81
  UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN,                                // 82 (skin 0..4)
  // Stat bar.
  UI_CTL_PROGRESS_STAT_MSG_STATUS_0 = CTL_PROGRESS_MSG_REBUILD + 1,  // 80 (0 or 1)
  UI_CTL_PROGRESS_STAT_MSG_SET_CAP,                                  // 81 (value)
  UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS,                               // 82 (signed count)
  UI_CTL_PROGRESS_STAT_MSG_STATUS_1,                                 // 83 (0 or 1)
  UI_CTL_PROGRESS_STAT_MSG_SET_SKIN,                                 // 84 (skin 0..9)
  UI_CTL_PROGRESS_STAT_MSG_SET_COLOR,                                // 85 (team colour 0..8)
  // Bordered bar.
  UI_CTL_PROGRESS_BORDER_MSG_SET_BORDER_COLOR = CTL_PROGRESS_MSG_REBUILD + 1,  // 80 (ARGB, not 0)
  UI_CTL_PROGRESS_BORDER_MSG_SET_FILL_COLOR,                                   // 81 (ARGB, not 0)
  UI_CTL_PROGRESS_BORDER_MSG_SET_ARROWS,                                       // 82 (signed count)
  // Flash bar.
  UI_CTL_PROGRESS_FLASH_MSG_FLASH = CTL_PROGRESS_MSG_REBUILD + 1,  // 80
  UI_CTL_PROGRESS_FLASH_MSG_SET_COLOR,                             // 81 (ARGB)
};
