#pragma once
// The chat module's seams between the log (ctchatlog.cpp), the records and
// whispers (ctapi.cpp), the edit line (ctchatedit.cpp) and the filter
// (ctfilter.cpp).

#include <cstdint>

#include "base/rtl/array.h"
#include "ov/chat/chatcli.h"

// The neighbours' names the chat uses.
struct ChatLine {
  uint32_t commType;
  uint64_t time;
  wchar_t* text;
};

struct ChatWhisperPartner {
  wchar_t* name;
  uint32_t lastMs;
};

struct ChatQueuedWhisper {
  uint32_t value;
  wchar_t  name[CHAT_NAME_CHARS];
  wchar_t* text;
};

struct ChatLog {
  uint32_t                   next  = 0;
  uint32_t                   ready = 0;
  ChatLine*                  lines[CHAT_LOG_SIZE] = {};
  CArray<ChatWhisperPartner> partners;  // the age list, oldest first
  CArray<ChatQueuedWhisper>  queued;
};

ChatLog* ChatLogGet();  // null without a log
void     ChatLogCreate();
void     ChatLogFree();
void     ChatLogRegisterRecords(bool on);
void     ChatEditStart();
void     ChatEditStop();
// Shows a whisper now (the friends-only rule, the partner sound, the line).
void     ChatShowWhisper(const wchar_t* name, const wchar_t* text);
// The dump's parts: the kept lines' coded text, and writing a decoded text
// to the next free file (false when none was written).
void     ChatLogDumpCollect(CArray<wchar_t>* coded);
bool     ChatLogDumpWrite(const wchar_t* decoded);
// Forgets the lists read from "ChatFilter.ini" (tests: read it again now).
void     ChatFilterForgetUserLists();
// The built-in lists from the bytes of their profile (archive file 10): a
// damaged form (not profile text, no "ChatFilter" section, a list past its
// bounds) is refused whole, logged, and leaves the lists empty (false).
bool     ChatFilterLoadBuiltIn(const void* data, uint32_t bytes);
// Forgets the built-in lists (tests: load them again at the next line).
void     ChatFilterForgetBuiltInLists();
