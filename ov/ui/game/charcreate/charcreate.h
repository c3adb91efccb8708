#pragma once
// The character-creation wizard: its window (a child of the game root) and
// the pages the window creates from its frame table. Each page gets the
// creation context (crcontext.h) as its create parameter.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/char/charsummary.h"

// The window's create parameter.
struct CharCreateCreateParam {
  uint32_t pvp;           // 1: the new character is a PvP character
  FrameId  pregameFrame;  // target of the model and camera messages
};

// Handed to the game root with notification 8.
struct CharCreateResult {
  uint32_t key[4];
  wchar_t  name[20 + 1];
  uint32_t mapId;
  uint32_t summaryBytes;
  uint8_t  summary[NET_CHARACTER_SUMMARY_MAX];
};

// Child codes of the window: rows of its frame table, then the dialogs.
enum : uint32_t {
  CHAR_CREATE_CHILD_APPEARANCE   = 0,
  CHAR_CREATE_CHILD_BODY_SCALE   = 1,
  CHAR_CREATE_CHILD_CAMERA_HELP  = 2,
  CHAR_CREATE_CHILD_CHAPTER      = 3,
  CHAR_CREATE_CHILD_DOLL         = 4,
  CHAR_CREATE_CHILD_ITEM_COLOR   = 5,
  CHAR_CREATE_CHILD_NAME         = 6,
  CHAR_CREATE_CHILD_PROFESSION   = 7,
  CHAR_CREATE_CHILD_SEX          = 8,
  CHAR_CREATE_CHILD_STATE        = 9,
  CHAR_CREATE_CHILD_CANCEL       = 10,
  CHAR_CREATE_CHILD_CREATE       = 11,
  CHAR_CREATE_CHILD_NEXT         = 12,
  CHAR_CREATE_CHILD_PREV         = 13,
  CHAR_CREATE_CHILD_TITLE        = 14,
  CHAR_CREATE_TABLE_ROWS         = 15,
  CHAR_CREATE_CHILD_NET_CANCEL   = 16,
  CHAR_CREATE_CHILD_CREATE_ERROR = 17,
  CHAR_CREATE_CHILD_PLAY_ERROR   = 18,
};

// Notifications to the game root.
enum : uint32_t {
  CHAR_CREATE_NOTIFY_LEAVE     = 6,
  CHAR_CREATE_NOTIFY_CANCELLED = 7,
  CHAR_CREATE_NOTIFY_CREATED   = 8,  // data: const CharCreateResult*
};

// The game root's queries, answered by the window (out: uint32_t, left 0
// when no window answers): the player cancelled; the created character is
// being committed.
enum : uint32_t {
  UI_MSG_CHAR_CREATE_IS_CANCELLED  = 0x10000167,
  UI_MSG_CHAR_CREATE_IS_COMMITTING = 0x10000168,
};

int CharCreateProc(const FrameMsgHdr* hdr, void* data, void* result);

// Pages and rows of the window's frame table.
int CrAppearanceProc(const FrameMsgHdr* hdr, void* data, void* result);      // "Appearance"
int CrBodyScaleProc(const FrameMsgHdr* hdr, void* data, void* result);       // "BodyScale"
int CrCameraHelpProc(const FrameMsgHdr* hdr, void* data, void* result);      // "CameraHelp"
int CrChapterProc(const FrameMsgHdr* hdr, void* data, void* result);         // "Chapter"
int CrAppearanceDollProc(const FrameMsgHdr* hdr, void* data, void* result);  // "Doll"
int CrItemColorProc(const FrameMsgHdr* hdr, void* data, void* result);       // "ItemColor"
int CrNameProc(const FrameMsgHdr* hdr, void* data, void* result);            // "Name"
int CrProfessionRowProc(const FrameMsgHdr* hdr, void* data, void* result);   // "Profession"
int CrSexRowProc(const FrameMsgHdr* hdr, void* data, void* result);          // "Sex"
int CrStateProcRow(const FrameMsgHdr* hdr, void* data, void* result);        // "State"
