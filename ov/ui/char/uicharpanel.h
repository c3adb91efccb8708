#pragma once
// Character select's info panel and its delete and rename dialogs.
//
// The info panel ("Info") shows one character of the account from its
// summary: name, level, professions, chapter or PvP kind and place. Its
// create parameter is the character's name (const wchar_t*); message 75
// shows another. A character whose record is missing, or whose summary
// does not decode or is stale, shows its name and text 460 only.
//
// The dialogs take the character's name (const wchar_t*) as their create
// parameter; names are at most 20 UTF-16 units. The delete dialog only
// asks: it notifies 6 with the name once the typed name matches, 7 when
// cancelled. The rename dialogs run their own rename request and notify 6
// with a CharRenameNote when the name was changed, 7 when cancelled; each
// dialog destroys itself after either.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/uinamecreator.h"

enum : uint32_t {
  CHAR_NAME_CHARS = 20,

  // Info panel queries (result: int32_t*) and the show message (data: name).
  UI_CHAR_INFO_MSG_GET_CHAPTER       = 70,  // -1 while the summary is not valid
  UI_CHAR_INFO_MSG_GET_PVP           = 71,
  UI_CHAR_INFO_MSG_GET_PRIMARY       = 72,  // 11 (none) while not valid
  UI_CHAR_INFO_MSG_GET_SECONDARY     = 73,  // 11 (none) while not valid
  UI_CHAR_INFO_MSG_GET_SUMMARY_VALID = 74,
  UI_CHAR_INFO_MSG_SHOW              = 75,

  // The dialogs' notifications to their parent.
  UI_CHAR_DLG_NOTIFY_DONE      = 6,  // delete: data the name; renames: data a CharRenameNote
  UI_CHAR_DLG_NOTIFY_CANCELLED = 7,
};

// Data of a rename dialog's notification 6.
struct CharRenameNote {
  wchar_t oldName[CHAR_NAME_CHARS];
  wchar_t newName[CHAR_NAME_CHARS];
};

int UiCharInfoProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCharDeleteProc(const FrameMsgHdr* hdr, void* data, void* result);
// The rename a character must have before it plays (status 107).
int UiCharRenameProc(const FrameMsgHdr* hdr, void* data, void* result);
// A rename paid with one of the account's bought renames.
int UiCharPaidRenameProc(const FrameMsgHdr* hdr, void* data, void* result);

// The dialogs' rules.
// The delete button: the typed text, normalised as names are, equals the
// name exactly.
bool CharDeleteNameMatches(const wchar_t* typed, const wchar_t* name);
// Paid renames left: bought minus used, 0 when more were used than bought.
uint32_t CharPaidRenamesAvailable(uint32_t bought, uint32_t used);
// The rename button of the required rename.
bool CharRenameEnabled(bool dialogEnabled, bool newNameValid, const wchar_t* newName, const wchar_t* oldName);
// The paid rename button: also the current name typed again, and a rename
// left (bought > used).
bool CharPaidRenameEnabled(bool dialogEnabled, const wchar_t* typed, bool newNameValid, const wchar_t* newName,
                           const wchar_t* oldName, uint32_t bought, uint32_t used);
