#pragma once
// The game view's item and character controls: the item image and its
// tooltips, the colour picker, the 3-D doll, the credits and the game edit
// box. The procedures the creation pages already call (doll, item image,
// colour picker) are declared with their first messages in game.h.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/game/game.h"

// ---- the game edit box ----
// The game UI edit box that gives up the keyboard focus once its owner has
// had its Enter, Escape or Tab notification, unless the frame has this style.
enum : uint32_t { GM_CTL_EDIT_STYLE_KEEP_FOCUS = 0x8000000 };
int GmCtlEditProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the item image ----
enum : uint32_t {
  ITEM_STACK_SIZE_MAX = 250,
  GM_CTL_ITEM_TYPES   = 3,  // item id, PvP item index, unlock id
  GM_CTL_ITEM_TYPE_NONE = 3,
};
// Styles of the item image (create parameter word 0 and message 73).
enum : uint32_t {
  GM_ITEM_IMAGE_STYLE_NO_BACKGROUND = 0x3,
  GM_ITEM_IMAGE_STYLE_SELECTED      = 0x4,
  GM_ITEM_IMAGE_STYLE_DISABLED      = 0x8,
  GM_ITEM_IMAGE_STYLE_STACK         = 0x20,
  GM_ITEM_IMAGE_STYLE_OVERLAY_A     = 0x40,
  GM_ITEM_IMAGE_STYLE_OVERLAY_B     = 0x80,
  GM_ITEM_IMAGE_STYLE_TIP_ALT       = 0x100,
  GM_ITEM_IMAGE_STYLE_BLANK         = 0x200,
  GM_ITEM_IMAGE_STYLE_NO_TIP        = 0x408,
  GM_ITEM_IMAGE_STYLE_EQUIPPED      = 0x800,
  GM_ITEM_IMAGE_STYLE_ALT_BACKGROUND = 0x1000,
};
enum : uint32_t {
  GM_ITEM_IMAGE_MSG_GET_ITEM  = 70,  // result: uint32_t
  GM_ITEM_IMAGE_MSG_GET_COUNT = 71,  // result: uint32_t
  GM_ITEM_IMAGE_MSG_SET_COUNT = 72,  // data: the count itself (-1: the item's quantity)
  GM_ITEM_IMAGE_MSG_SET_STYLE = 73,  // data: the style itself
  GM_ITEM_IMAGE_MSG_SET_KEY   = 74,  // data: the key code itself
  GM_ITEM_IMAGE_MSG_SET_SIZE  = 76,  // data: const float[2]
  GM_ITEM_IMAGE_NOTIFY_LOADED = 6,   // the loader child's icon arrived
};
enum : uint32_t { GM_ITEM_COUNT_DIGITS = 4, GM_ITEM_COUNT_SHOWN_MAX = 9999 };
// Whether the icon file of an item (type 0), PvP item (1) or unlock (2) is
// in the archive.
bool GmCtlItemImageIconReady(uint32_t item, uint32_t type);
int  GmCtlItemImageLoaderProc(const FrameMsgHdr* hdr, void* data, void* result);
// The digits the stack count shows, most significant first; their number.
uint32_t GmCtlItemImageDigits(uint32_t count, uint32_t out[GM_ITEM_COUNT_DIGITS]);

// ---- item tooltips ----
// They refresh on the item client's UI_MSG_ITEM_CHANGED (ov/item/itemcli.h).
enum : uint32_t { GM_TIP_WIDTH_MAX = 400, GM_TIP_GAP = 5 };
// Create parameters (words): element {element}; item {item, name flags};
// extended {item, name flags, extra}; pair {first, second, name flags};
// stack {item, stack size, name flags}.
int GmTipElementProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmTipItemProc(const FrameMsgHdr* hdr, void* data, void* result);        // item id
int GmTipItemPvpProc(const FrameMsgHdr* hdr, void* data, void* result);     // PvP item index
int GmTipItemUnlockProc(const FrameMsgHdr* hdr, void* data, void* result);  // unlock id
int GmTipItemExProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmTipItemPairProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmTipItemStackProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the colour picker ----
enum : uint32_t {
  GM_COLOR_PICK_MSG_GET_SELECTED = 70,  // result: int32_t
  GM_COLOR_PICK_MSG_FILL         = 72,  // data: const GmColorPickFill*
  GM_COLOR_SWATCH_MSG_SET_IMAGES = 81,  // data: const GmColorSwatchImages*
};
struct GmColorPickFill {
  const uint32_t* colors;
  int32_t         selected;
};
struct GmColorSwatchImages {
  HFrameImageList classList;
  HFrameImageList pickerList;
  uint32_t        overlay;  // 0: none
};
enum : uint32_t { GM_COLOR_SWATCH_REST_PERCENT = 85 };
int GmCtlColorSwatchProc(const FrameMsgHdr* hdr, void* data, void* result);
// The swatch's size smoothing: one step of the critically damped spring.
struct GmSwatchSmooth {
  float value = 0.85f, target = 0.85f, velocity = 0;
};
void GmSwatchSmoothStep(GmSwatchSmooth* s, float seconds);
// The arrangement of count swatches in rows: columns and the cell size.
void GmColorPickGrid(uint32_t count, uint32_t rows, float width, float height, uint32_t* columns, float* cell);

// ---- the credits ----
enum : uint32_t { CREDITS_STYLE_BROWSE = 0x1000, CREDITS_SPEED = 16 };
enum : uint32_t {
  GM_CREDITS_MSG_SHOW_CHAPTER = 70,  // data: the chapter itself
  GM_CREDITS_MSG_GET_ROLL     = 71,  // result: the instance (GmCreditsGetRoll)
};
int GmCreditsProc(const FrameMsgHdr* hdr, void* data, void* result);
// The credits module's: fills the control's list with the chapter's credits
// categories (and selects the chapter in the browser's drop list).
void CreditsShowChapter(FrameId credits, uint32_t chapter);
// Rolling credits' offset and limit (tests).
void GmCreditsGetRoll(FrameId credits, float* offset, float* limit);
// A swatch's state (tests): selected, and its size as a share of its cell.
bool  GmColorSwatchIsChecked(FrameId swatch);
float GmColorSwatchSize(FrameId swatch);
