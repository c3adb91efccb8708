#pragma once
// The dye window's frames (GmDyeProc, declared in gmwindows.h): its dye
// slots and its preview, their messages and notifications.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  DYE_SLOT_MSG_CLEAR   = 77,  // empties the slot
  DYE_PREVIEW_MSG_MIX  = 84,  // data: the mix itself
  DYE_NOTIFY_SLOT      = 6,   // value: the slot's new dye (0: empty)
  DYE_NOTIFY_ITEM      = 8,   // value: the preview's new item (0: none)
  DYE_SLOT_DRAG_KIND   = 2,   // a dye dragged out of a slot
  DYE_ITEM_DRAG_KIND   = 5,   // an item dragged out of a bag
  DYE_DROP_ACCEPT      = 3,
  DYE_ITEM_TYPE_DYE    = 10,
  DYE_ITEM_FLAG_NO_DYE = 0x200,
  DYE_IMAGE_FLAGS      = 1024,
  DYE_IMAGE_HOVER      = 0x800,
  DYE_SOUND_APPLY      = 91632,
};
// The window's children by code.
enum : int32_t {
  DYE_CHILD_APPLY = 0,
  DYE_CHILD_CANCEL = 1,
  DYE_CHILD_SLOT1 = 2,  // to 5
  DYE_CHILD_PREVIEW = 6,
  DYE_CHILD_WARNING = 8,
};

int GmDyeSlotProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDyePreviewProc(const FrameMsgHdr* hdr, void* data, void* result);
// An item that may be dyed: not flagged 0x200, not a dye itself, in an
// inventory of the controlled agent.
bool GmDyeIsDyeable(uint32_t item);
