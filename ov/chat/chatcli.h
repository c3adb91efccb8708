#pragma once
// The chat module: the log of the last 512 chat lines with their comm types
// and times, dumps of it to text files, incoming whispers and the recent
// whisper partners, the history of sent lines, the whisper names, the saved
// half-typed text of the chat edit line, the names offered for completion,
// and the word filter of "ChatFilter.ini". Module-wide state, from ChatStart
// (the game UI starts) to ChatStop. Game thread only.

#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  CHAT_LOG_SIZE     = 512,
  CHAT_HISTORY_MAX  = 50,
  CHAT_WHISPER_NAMES_MAX = 8,
  // Queued whispers and whisper partners kept at most (the oldest dropped).
  CHAT_WHISPER_QUEUE_MAX   = 256,
  CHAT_WHISPER_PARTNERS_MAX = 256,
  CHAT_NAME_CHARS   = 20,
  CHAT_COMM_TYPE_NEVER_KEPT = 7,
  CHAT_PREF_NONE    = 93,
  CHAT_WHISPER_PARTNER_MS = 180000,
  CHAT_FLAG_WHISPER_FRIENDS_ONLY = 85,
};

enum : uint32_t {
  UI_MSG_CHAT_NAMES       = 0x1000007D,  // pointer to the completion names (CArray<wchar_t>)
  UI_MSG_CHAT_COMMAND_231 = 0x10000146,  // {0, 0, 1}
};

// Application records (event 35) the chat log reads; '&' and ',' rebuild
// the completion names.
enum : uint32_t {
  CHAT_RECORD_NAMES_A = '&',
  CHAT_RECORD_NAMES_B = ',',
  CHAT_RECORD_WHISPER = '-',
  CHAT_RECORD_COMMAND = '.',
  CHAT_RECORD_ERROR   = '/',
  CHAT_RECORD_NOTE    = '0',
  CHAT_RECORD_RESULT  = '1',
  CHAT_RECORD_COUNT   = '2',
};

void ChatStart();
void ChatStop();

// The log. Without a log (before ChatStart) lines are not kept.
void           ChatLogAddLine(const wchar_t* codedText, uint32_t commType);
// Empties the lines.
void           ChatLogClear();
// From *position (0: the oldest slot) the next kept line, advancing the
// position; null (type 15, time 0) at the end.
const wchar_t* ChatLogGetLine(uint32_t* position, uint32_t* commType, uint64_t* time);
// The game view took the per-frame work over, and gave it back: no effect
// on the log.
void           ChatLogGameViewStarted();
void           ChatLogGameViewEnded();
void           ChatLogHoldWhispers();
void           ChatLogReleaseWhispers();
// Writes the log to the next free "ChatDumps/ovNNN.txt" in the user data
// folder.
void           ChatLogDump();
// An application record (event 35) of the game-server client.
void           ChatLogOnRecord(uint32_t code, uint32_t bytes, const uint8_t* data);

uint32_t ChatIsChannelHidden(uint32_t commType);
uint32_t ChatGetChannelPref(uint32_t commType);

// The chat edit line.
void           ChatEditEnable();
void           ChatEditDisable();
void           ChatEditAddHistory(const wchar_t* text);
const wchar_t* ChatEditHistoryOlder();
const wchar_t* ChatEditHistoryNewer();
void           ChatEditHistoryReset();
void           ChatEditAddWhisperName(const wchar_t* name);
const wchar_t* ChatEditGetLastWhisperName();
void           ChatEditGetMessageFragment(CArray<wchar_t>* text, uint32_t* hadFocus);
void           ChatEditGetWhisperFragment(CArray<wchar_t>* text, uint32_t* hadFocus);
void           ChatEditSetMessageFragment(const wchar_t* text, uint32_t hadFocus);
void           ChatEditSetWhisperFragment(const wchar_t* text, uint32_t hadFocus);
void           ChatEditGetNames(CArray<wchar_t>* names);
void           ChatEditRebuildNames();

// Filters the text in place with the built-in rules, "ChatFilter.ini" and,
// from level 1, the built-in lists; 1 when the last stage's suppress list
// emptied it.
uint32_t ChatFilterApply(wchar_t* text, uint32_t level);
// Copies the source up to its first word that begins with "(" or "[".
void     ChatCopyText(wchar_t* dest, const wchar_t* source, uint32_t destCharCount);
