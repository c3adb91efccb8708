#pragma once
// Declared here for callers; built with the game view.

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

int  GmViewProc(const FrameMsgHdr* hdr, void* data, void* result);
void GmApiIconCacheAddRef();
void GmApiIconCacheRelease();
void GmApiIconCacheFlush();
void GmApiIconCachePreload(uint32_t count, const uint32_t* fileIds);

// Declared here for callers; built with the game view's controls.
// Selection highlight of a list item: control message 71 with 1 or 0.
enum : uint32_t { GM_SELECTION_MSG_SET = 71 };
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result);

// Declared here for callers; built with the merchants' account-name page
// (ov/ui/game/vendor, library ov_vnguildwnd).
// Sort compare of two list items by their names (control message 72 to
// each): case-sensitive over the length of the shorter name.
int VnAcctNameCompare(FrameId a, FrameId b);

// Built in ov/ui/game/controls (gmdoll.h names every doll message).
// The 3-D doll of a character and the control messages the creation pages send.
enum : uint32_t {
  GM_DOLL_MSG_ANIM_VALUE = 70,  // data: const float*
  GM_DOLL_MSG_APPEARANCE = 71,  // data: the appearance word; rebuilds the composite
  GM_DOLL_MSG_PART_MASK  = 73,  // data: the signed composite part mask
  GM_DOLL_MSG_INTERACT   = 77,  // data: const uint32_t[3] {interactive, 0, framing}
  GM_DOLL_MSG_DETAIL     = 78,  // data: const float*, 0..1
  GM_DOLL_MSG_FRAMING    = 82,  // data: const uint32_t[2] {framing, 1}
};
int GmDollProc(const FrameMsgHdr* hdr, void* data, void* result);
// Item image control (ov/ui/game/controls/gmctl.h); create parameter:
// {style, kind, item, type}.
struct GmItemImageParam {
  uint32_t words[4];
};
enum : uint32_t { GM_ITEM_IMAGE_MSG_SHOW = 75 };  // data: const uint32_t[3] {0, item, 0}
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result);
// Colour swatch picker (ov/ui/game/controls/gmctl.h); create parameter:
// {colours, {constant-colour flag, overlay of swatch 0}, count, rows, selected}.
struct GmColorPickParam {
  const uint32_t* colors;  // dye colour ids
  uint32_t        reserved[2];
  uint32_t        count;
  uint32_t        mode;
  int32_t         selected;  // -1: none
};
enum : uint32_t {
  GM_COLOR_PICK_MSG_SELECT  = 71,  // data: the swatch
  GM_COLOR_PICK_NOTIFY_PICK = 6,   // value: the swatch the player picked
};
int GmCtlColorPickProc(const FrameMsgHdr* hdr, void* data, void* result);
