#pragma once
// The character selector strip: the row of character cards on the
// character select screen. It wraps a card selector, renders each card's
// character over a picture of the region where the character stands into
// one of eight small render targets, draws a band behind the cards and
// reports the player's choices by character name.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/char/charmodelview.h"

struct CharacterInfo;

enum : uint32_t {
  UI_STRIP_MSG_ADD          = 70,  // UiCharStripAddMsg
  UI_STRIP_MSG_CLEAR        = 71,
  UI_STRIP_MSG_SELECT       = 72,  // name or null (no selection)
  UI_STRIP_MSG_GET_SELECTED = 73,  // out: uint32_t card index, UI_CARD_NONE when none
  UI_STRIP_MSG_REMOVE       = 74,  // name
  UI_STRIP_MSG_RENAME       = 75,  // UiCharStripRenameMsg
  UI_STRIP_NOTIFY_SELECTED  = 7,   // UiCharStripNotify
  UI_STRIP_CHILD_CARDS      = 0,   // the card selector
  UI_STRIP_TARGETS          = 8,   // render targets, used in turn
  UI_STRIP_PICTURE_SIZE     = 128,
  UI_STRIP_NAME_CHARS       = 20,
};

// A null info adds an empty slot. The strip takes its own reference on the
// view and copies the record.
struct UiCharStripAddMsg {
  const CharacterInfo* info;
  HCharModelView       view;
};
struct UiCharStripRenameMsg {
  wchar_t oldName[UI_STRIP_NAME_CHARS];
  wchar_t newName[UI_STRIP_NAME_CHARS];
};
// The name is terminated and valid during the notification; null for an
// empty slot.
struct UiCharStripNotify {
  const wchar_t* name;
  uint32_t       doubleClick;
  uint32_t       index;
};

int UiCharStripProc(const FrameMsgHdr* hdr, void* data, void* result);

// The card picture's background: the archive file of a region's picture;
// regions of 27 and up take region 7's.
uint32_t UiCharStripRegionPicture(uint32_t region);
// The background of a character: by the region of the summary's map, region
// 7's for a summary that does not decode or a map out of range.
uint32_t UiCharStripCardPicture(const CharacterInfo& info);

// The band behind the cards for content of w x h: eight vertices of
// {x, y, z, u, v}, top and bottom of each edge from left to right.
enum : uint32_t { UI_STRIP_BAND_VERTICES = 8 };
void UiCharStripBand(float w, float h, float out[UI_STRIP_BAND_VERTICES][5]);
