// Log: formatting, the repeat filter, sinks and the kept-message queues.
#include "base/rtl/log.h"

#include <cstdio>
#include <cstring>

#include "base/os/codepage.h"
#include "base/os/critsect.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"

namespace {

// A node of the kept-message list: a message or a reader marker.
struct KeptNode {
  // The list is a ring through s_kept: its next is the oldest node and its prev the newest.
  KeptNode* prev;
  KeptNode* next;
  int32_t severity;  // LOG_NUM_LOGTYPES marks a reader
};

// Allocated with len extra characters; the one declared here holds the terminating zero.
struct KeptMessage : KeptNode {
  wchar_t text[1];
};

struct RepeatEntry {
  RepeatEntry* prev;
  RepeatEntry* next;
  const char* file;  // compared by identity
  int line;
  uint32_t time;
  wchar_t text[1];
};

}  // namespace

// A reader's place in the kept list is its read position: messages behind the marker are still to
// be read, apart from the one that delivered marks.
struct LogQueue : KeptNode {
  uint32_t reserved;
  uint32_t delivered;  // the message after the marker was returned by the last read
};

// Guards the sink slots' changes, the repeat list and the kept list. LogQueueCreate and
// LogQueueDestroy call the sink functions while holding it, so one thread must be able to enter it
// twice.
static CStaticCritSect s_lock;
static LogSinkProc volatile s_sinks[LOG_MAX_SINKS];
static KeptNode s_kept = {&s_kept, &s_kept, LOG_NUM_LOGTYPES};
static unsigned s_keptCount;
static unsigned s_readerCount;
static RepeatEntry s_repeats = {&s_repeats, &s_repeats, nullptr, 0, 0, {0}};

template <typename Node>
static void NodeUnlink(Node* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
  node->prev = node->next = node;
}

// Passing the list head as before appends at the tail, as the head's prev is the last node.
template <typename Node>
static void NodeLinkBefore(Node* node, Node* before) {
  node->prev = before->prev;
  node->next = before;
  before->prev->next = node;
  before->prev = node;
}

static bool IsReader(const KeptNode* node) { return node->severity == LOG_NUM_LOGTYPES; }

//---------------------------------------------------------------------------
// Sinks

static void Deliver(int severity, const wchar_t* text) {
  // Sinks run outside the log lock, on a copy of each slot, so a slot cleared meanwhile is not
  // called as null. A sink may therefore still get a call just after it was unregistered.
  for (LogSinkProc sink : s_sinks) {
    if (LogSinkProc proc = sink)
      proc(severity, text);
  }
}

// Fails only when no slot is free. Duplicates are not looked for: a sink registered twice gets
// each message twice, and must be unregistered twice.
bool LogSinkRegister(LogSinkProc sink) {
  CCritSectScope scope(&s_lock);
  for (auto& slot : s_sinks) {
    if (!slot) {
      slot = sink;
      return true;
    }
  }
  return false;
}

void LogSinkUnregister(LogSinkProc sink) {
  CCritSectScope scope(&s_lock);
  for (auto& slot : s_sinks) {
    if (slot == sink) {
      slot = nullptr;
      return;
    }
  }
}

//---------------------------------------------------------------------------
// Repeat filter (under the log lock): true when the same text came from the
// same place within the last 10 s.

static bool IsRepeat(const char* file, int line, const wchar_t* text) {
  uint32_t now = TimeGetMs();
  // Entries are appended in time order, so the expired ones are all at the front. The unsigned
  // difference survives a wrap of the clock: now 5 and time 0xFFFFFFFB give 10.
  while (s_repeats.next != &s_repeats && now - s_repeats.next->time >= LOG_REPEAT_MS) {
    RepeatEntry* old = s_repeats.next;
    NodeUnlink(old);
    FREE(old);
  }
  // A hit does not renew the entry's time, so a message that repeats without pause gets through
  // again once its entry expires.
  for (RepeatEntry* entry = s_repeats.prev; entry != &s_repeats; entry = entry->prev) {
    if (entry->file == file && entry->line == line && !StrCmp(entry->text, text))
      return true;
  }
  size_t len = StrLen(text);
  RepeatEntry* entry = static_cast<RepeatEntry*>(ALLOC(sizeof(RepeatEntry) + len * sizeof(wchar_t)));
  entry->file = file;
  entry->line = line;
  entry->time = now;
  memcpy(entry->text, text, (len + 1) * sizeof(wchar_t));
  NodeLinkBefore(entry, &s_repeats);
  return false;
}

static void DeliverFiltered(int severity, const char* file, int line, const wchar_t* text) {
  bool repeat;
  {
    // The lock covers only the decision and is released before the sinks run.
    CCritSectScope scope(&s_lock);
    repeat = IsRepeat(file, line, text);
  }
  if (!repeat)
    Deliver(severity, text);
}

//---------------------------------------------------------------------------
// Entry points

#define LOG_CHECK_ARGS()                                          \
  ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);           \
  ASSERT(format)

// Formats a narrow message and widens it, through the system code page, into
// LOG_MAX_CHARS characters.
static void FormatNarrow(wchar_t* wide, const char* format, va_list args) {
  char narrow[LOG_MAX_CHARS];
  StrPrintfVA(narrow, LOG_MAX_CHARS, format, args);
  OsStrToWide(wide, narrow, LOG_MAX_CHARS);
}

void LogMsg(int severity, const char* format, ...) {
  LOG_CHECK_ARGS();
  wchar_t wide[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  FormatNarrow(wide, format, args);
  va_end(args);
  Deliver(severity, wide);
}

void LogMsgW(int severity, const wchar_t* format, ...) {
  LOG_CHECK_ARGS();
  wchar_t text[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  StrPrintfV(text, LOG_MAX_CHARS, format, args);
  va_end(args);
  Deliver(severity, text);
}

void LogMsgV(int severity, const wchar_t* format, va_list* argListPtr) {
  LOG_CHECK_ARGS();
  ASSERT(argListPtr);
  wchar_t text[LOG_MAX_CHARS];
  va_list args;
  // Works on a copy, so the caller's argument list is not consumed.
  va_copy(args, *argListPtr);
  StrPrintfV(text, LOG_MAX_CHARS, format, args);
  va_end(args);
  Deliver(severity, text);
}

void LogMsgAt(int severity, const char* file, int line, const char* format, ...) {
  LOG_CHECK_ARGS();
  wchar_t wide[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  FormatNarrow(wide, format, args);
  va_end(args);
  DeliverFiltered(severity, file, line, wide);
}

void LogMsgAtW(int severity, const char* file, int line, const wchar_t* format, ...) {
  LOG_CHECK_ARGS();
  wchar_t text[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  StrPrintfV(text, LOG_MAX_CHARS, format, args);
  va_end(args);
  DeliverFiltered(severity, file, line, text);
}

//---------------------------------------------------------------------------
// Kept messages and log queues (all under the log lock)

// Frees messages older than the oldest reader.
static void Trim() {
  // Messages behind the first reader may still be wanted, so it stops there. With no readers left
  // it frees everything.
  while (s_kept.next != &s_kept && !IsReader(s_kept.next)) {
    KeptNode* node = s_kept.next;
    NodeUnlink(node);
    FREE(node);
    --s_keptCount;
  }
}

// Drops the oldest message that no reader holds as the text of its last read.
static void DropOldest() {
  // Set on passing a reader whose last text is the next message. With R(delivered) A B, A is
  // passed over and B is dropped. If every message is held, nothing is dropped.
  bool held = false;
  for (KeptNode* node = s_kept.next; node != &s_kept; node = node->next) {
    if (IsReader(node)) {
      held |= static_cast<LogQueue*>(node)->delivered != 0;
      continue;
    }
    if (!held) {
      NodeUnlink(node);
      FREE(node);
      --s_keptCount;
      return;
    }
    // A reader holds just the one message that follows it.
    held = false;
  }
}

static void QueueSink(int severity, const wchar_t* text) {
  size_t len = StrLen(text);
  KeptMessage* message = static_cast<KeptMessage*>(ALLOC(sizeof(KeptMessage) + len * sizeof(wchar_t)));
  message->severity = severity;
  memcpy(message->text, text, (len + 1) * sizeof(wchar_t));
  // Taken only after the copy is made, to keep allocation and copying out of the lock.
  CCritSectScope scope(&s_lock);
  NodeLinkBefore<KeptNode>(message, &s_kept);
  if (++s_keptCount > LOG_MAX_KEPT)
    DropOldest();
}

LogQueue* LogQueueCreate(uint32_t flags) {
  LogQueue* logQ = static_cast<LogQueue*>(ALLOC(sizeof(LogQueue)));
  logQ->severity = LOG_NUM_LOGTYPES;
  logQ->reserved = 0;
  logQ->delivered = 0;
  CCritSectScope scope(&s_lock);
  // In front of the oldest node the reader gets all that is kept; at the tail, only later
  // messages. In an empty list both places are the same.
  NodeLinkBefore<KeptNode>(logQ, (flags & LOG_QUEUE_FROM_OLDEST) ? s_kept.next : &s_kept);
  // Messages are kept only while a reader exists, so the first one installs the sink.
  if (s_readerCount++ == 0)
    LogSinkRegister(QueueSink);
  return logQ;
}

// The marker stops just before the message it returns, so the text stays valid until this queue's
// next read or its destruction. With R A B, the first read returns A and leaves the order alone;
// the second skips A, gives A R B, returns B and frees A.
const wchar_t* LogQueueRead(LogQueue* queue, int* severity) {
  ASSERTMSG(queue, "node");
  CCritSectScope scope(&s_lock);
  KeptNode* result = nullptr;
  bool skip = queue->delivered != 0;
  for (KeptNode* node = queue->next; node != &s_kept; node = node->next) {
    if (IsReader(node))
      continue;
    if (skip) {
      skip = false;
      continue;
    }
    result = node;
    break;
  }
  NodeUnlink<KeptNode>(queue);
  // With nothing new the marker goes to the tail, past the message it returned last.
  NodeLinkBefore<KeptNode>(queue, result ? result : &s_kept);
  // Must follow the move: the marker now shields the result, while messages no reader needs can
  // go.
  Trim();
  if (!result) {
    *severity = LOG_NUM_LOGTYPES;
    queue->delivered = 0;
    return nullptr;
  }
  *severity = result->severity;
  queue->delivered = 1;
  return static_cast<KeptMessage*>(result)->text;
}

void LogQueueDestroy(LogQueue* logQ) {
  ASSERT(logQ);
  CCritSectScope scope(&s_lock);
  NodeUnlink<KeptNode>(logQ);
  FREE(logQ);
  // This reader may have been the oldest, the one keeping messages alive. After the last reader
  // goes, this empties the list.
  Trim();
  if (--s_readerCount == 0)
    LogSinkUnregister(QueueSink);
}

unsigned LogKeptCount() {
  CCritSectScope scope(&s_lock);
  return s_keptCount;
}
