#pragma once
// The stylist window's frames (GmHairStyleProc, declared in gmwindows.h):
// its preview, its option pickers with their samples, and the option grid's
// arrange and measure functions (the mercenary roster's picker uses them).
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  // The preview's control messages; data: the value itself.
  HAIR_PREVIEW_MSG_FACE       = 85,
  HAIR_PREVIEW_MSG_SEX_CHANGE = 86,
  HAIR_PREVIEW_MSG_HAIR_COLOR = 87,
  HAIR_PREVIEW_MSG_HAIR_STYLE = 88,
  HAIR_PREVIEW_MSG_SIZE       = 89,
  HAIR_PREVIEW_MSG_SKIN_COLOR = 90,
  HAIR_PREVIEW_MSG_HEADGEAR   = 91,
  // The picker's control messages; data: the value itself.
  HAIR_PICKER_MSG_BASE    = 84,  // the base appearance word: refill
  HAIR_PICKER_MSG_SELECT  = 85,  // select an index
  HAIR_PICKER_MSG_LARGEST = 86,  // the largest index (int32, -1: none)
  HAIR_PICKER_MSG_SLOT    = 87,  // the appearance slot it edits
  HAIR_PICKER_MSG_REFILL  = 88,  // refill, the selection scrolled into view
  HAIR_SAMPLE_MSG_SELECT  = 84,  // data: 1 selected, 0 not
  HAIR_NOTIFY_PICK        = 8,   // value: the index picked
  HAIR_SOUND_CHANGE       = 144759,
  HAIR_ART_SELECTED       = 257163,
  HAIR_ART_NORMAL         = 144524,
  HAIR_SAMPLE_BACKGROUND  = 0xFF100060,
  HAIR_SAMPLE_SELECTED    = 0xFFF0D050,
  HAIR_SAMPLE_SIZE        = 84,
};
// The window's children by code.
enum : int32_t {
  HAIR_CHILD_APPLY = 0,
  HAIR_CHILD_CANCEL = 1,
  HAIR_CHILD_RANDOM = 3,
  HAIR_CHILD_PREVIEW = 4,
  HAIR_CHILD_COLOR_LABEL = 5,
  HAIR_CHILD_STYLE_LABEL = 6,
  HAIR_CHILD_SCALE_LABEL = 8,
  HAIR_CHILD_FACE_LABEL = 9,
  HAIR_CHILD_INFO = 10,
  HAIR_CHILD_COST = 11,
  HAIR_CHILD_GENDER = 12,
  HAIR_CHILD_HELM = 13,
  HAIR_CHILD_STYLE_PICKER = 14,
  HAIR_CHILD_COLOR_PICKER = 15,
  HAIR_CHILD_FACE_PICKER = 16,
  HAIR_CHILD_SKIN_PICKER = 17,
  HAIR_CHILD_SIZE = 18,
  HAIR_CHILD_CONFIRM = 19,
  HAIR_PICKER_CHILD_ICONS = 0,
};

int GmHairPreviewProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmHairPickerProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmHairSampleProc(const FrameMsgHdr* hdr, void* data, void* result);
// The option grid: 84 x 84 samples in rows from the top left, as many to a
// row as fit (at least one), 4 units apart.
void GmHairOptionsArrange(const FrameId* items, uint32_t count, FrameArrangeRecord* arrange);
void GmHairOptionsMeasure(const FrameId* items, uint32_t count, FrameMeasureRecord* measure);
