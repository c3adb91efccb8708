// Log: formatting, the repeat filter, sinks and the kept-message queues.
#include "base/rtl/log.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "base/os/critsect.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/time.h"

namespace {

// A node of the kept-message list: a message or a reader marker.
struct KeptNode {
  KeptNode* prev;
  KeptNode* next;
  int32_t severity;  // LOG_NUM_LOGTYPES marks a reader
};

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

struct LogQueue : KeptNode {
  uint32_t reserved;
  uint32_t delivered;  // the message after the marker was returned by the last read
};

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

template <typename Node>
static void NodeLinkBefore(Node* node, Node* before) {
  node->prev = before->prev;
  node->next = before;
  before->prev->next = node;
  before->prev = node;
}

static bool IsReader(const KeptNode* node) { return node->severity == LOG_NUM_LOGTYPES; }

static size_t WideLen(const wchar_t* text) {
  size_t len = 0;
  while (text[len])
    ++len;
  return len;
}

static bool WideEqual(const wchar_t* a, const wchar_t* b) {
  for (; *a == *b; ++a, ++b) {
    if (!*a)
      return true;
  }
  return false;
}

//---------------------------------------------------------------------------
// Formatting. The program's %s takes text of the format's own width and %S
// the other width. Numbers are formatted by the C library.
// TODO: use the string module's formatter and the code-page conversion of the
// platform layer once they exist; until then narrow text widens byte by byte
// and wide text narrows to '?' outside ASCII.

template <typename Out>
struct FormatBuffer {
  Out* out;
  size_t size;
  size_t len = 0;
  void Put(unsigned unit) {
    if (len + 1 < size)
      out[len] = (Out)unit;
    ++len;
  }
};

template <typename Out, typename Text>
static void PutText(FormatBuffer<Out>& buf, const Text* text, bool left, int width, int precision) {
  if (!text)
    text = (const Text*)(sizeof(Text) == 1 ? (const void*)"(null)" : (const void*)L"(null)");
  size_t len = 0;
  while (text[len] && (precision < 0 || len < (size_t)precision))
    ++len;
  size_t pad = (width > 0 && (size_t)width > len) ? width - len : 0;
  if (!left)
    for (size_t i = 0; i < pad; ++i) buf.Put(' ');
  for (size_t i = 0; i < len; ++i) {
    unsigned unit = sizeof(Text) == 1 ? (unsigned char)text[i] : (unsigned)text[i] & 0xFFFF;
    if (sizeof(Out) == 1 && unit >= 0x80 && sizeof(Text) != 1)
      unit = '?';
    buf.Put(unit);
  }
  if (left)
    for (size_t i = 0; i < pad; ++i) buf.Put(' ');
}

template <typename Out, typename Fmt>
static void FormatV(Out* out, size_t size, const Fmt* format, va_list args) {
  using Other = typename std::conditional<sizeof(Fmt) == 1, wchar_t, char>::type;
  FormatBuffer<Out> buf{out, size};
  for (const Fmt* p = format; *p; ++p) {
    if (*p != '%') {
      buf.Put(sizeof(Fmt) == 1 ? (unsigned char)*p : (unsigned)*p & 0xFFFF);
      continue;
    }
    // Gather the directive as narrow text for the C library.
    char spec[32];
    size_t n = 0;
    spec[n++] = '%';
    const Fmt* start = p++;
    bool left = false;
    int width = -1, precision = -1;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
      left |= *p == '-';
      if (n < 20) spec[n++] = (char)*p;
      ++p;
    }
    auto number = [&](int* value) {
      if (*p == '*') {
        *value = va_arg(args, int);
        n += snprintf(spec + n, sizeof(spec) - n, "%d", *value);
        ++p;
        return;
      }
      if (*p >= '0' && *p <= '9') {
        *value = 0;
        while (*p >= '0' && *p <= '9') {
          *value = *value * 10 + (*p - '0');
          if (n < 24) spec[n++] = (char)*p;
          ++p;
        }
      }
    };
    number(&width);
    if (width < -1) { left = true; width = -width; }
    if (*p == '.') {
      spec[n++] = '.';
      ++p;
      precision = 0;
      number(&precision);
    }
    enum { LEN_INT, LEN_LONG, LEN_LONGLONG, LEN_SIZE, LEN_SHORT, LEN_CHAR } length = LEN_INT;
    for (;;) {
      if (*p == 'l') { length = length == LEN_LONG ? LEN_LONGLONG : LEN_LONG; ++p; }
      else if (*p == 'h') { length = length == LEN_SHORT ? LEN_CHAR : LEN_SHORT; ++p; }
      else if (*p == 'z' || *p == 'I' || *p == 't' || *p == 'j') {
        if (*p == 'I' && p[1] == '6' && p[2] == '4') { length = LEN_LONGLONG; p += 3; }
        else if (*p == 'I' && p[1] == '3' && p[2] == '2') { length = LEN_INT; p += 3; }
        else { length = LEN_SIZE; ++p; }
      }
      else break;
    }
    if (n > 26) n = 26;
    char text[128];
    switch (*p) {
      case '%':
        buf.Put('%');
        break;
      case 'c': {
        unsigned unit = (unsigned)va_arg(args, int) & (sizeof(Fmt) == 1 && length != LEN_LONG ? 0xFF : 0xFFFF);
        if (sizeof(Out) == 1 && unit >= 0x100) unit = '?';
        Fmt one[2] = {(Fmt)unit, 0};
        PutText(buf, one, left, width, -1);
        break;
      }
      case 's':
        if (length == LEN_SHORT)
          PutText(buf, va_arg(args, const char*), left, width, precision);
        else if (length == LEN_LONG)
          PutText(buf, va_arg(args, const wchar_t*), left, width, precision);
        else
          PutText(buf, va_arg(args, const Fmt*), left, width, precision);
        break;
      case 'S':
        PutText(buf, va_arg(args, const Other*), left, width, precision);
        break;
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
        const char* mod = length == LEN_LONGLONG ? "ll" : length == LEN_LONG ? "l" : length == LEN_SIZE ? "z"
                        : length == LEN_SHORT ? "h" : length == LEN_CHAR ? "hh" : "";
        snprintf(spec + n, sizeof(spec) - n, "%s%c", mod, (char)*p);
        if (length == LEN_LONGLONG)
          snprintf(text, sizeof(text), spec, va_arg(args, long long));
        else if (length == LEN_LONG)
          snprintf(text, sizeof(text), spec, va_arg(args, long));
        else if (length == LEN_SIZE)
          snprintf(text, sizeof(text), spec, va_arg(args, size_t));
        else
          snprintf(text, sizeof(text), spec, va_arg(args, int));
        PutText(buf, text, false, -1, -1);
        break;
      }
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        snprintf(spec + n, sizeof(spec) - n, "%c", (char)*p);
        snprintf(text, sizeof(text), spec, va_arg(args, double));
        PutText(buf, text, false, -1, -1);
        break;
      case 'p':
        snprintf(text, sizeof(text), "%p", va_arg(args, void*));
        PutText(buf, text, left, width, -1);
        break;
      default:
        // Unknown directive: copy it as it stands.
        for (const Fmt* q = start; q <= p && *q; ++q)
          buf.Put(sizeof(Fmt) == 1 ? (unsigned char)*q : (unsigned)*q & 0xFFFF);
        if (!*p)
          --p;
        break;
    }
  }
  if (size)
    out[buf.len < size ? buf.len : size - 1] = 0;
}

static void Widen(const char* narrow, wchar_t* wide, size_t chars) {
  size_t i = 0;
  for (; narrow[i] && i + 1 < chars; ++i)
    wide[i] = (wchar_t)(unsigned char)narrow[i];
  wide[i] = 0;
}

//---------------------------------------------------------------------------
// Sinks

static void Deliver(int severity, const wchar_t* text) {
  for (LogSinkProc sink : s_sinks) {
    if (LogSinkProc proc = sink)
      proc(severity, text);
  }
}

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
  while (s_repeats.next != &s_repeats && now - s_repeats.next->time >= LOG_REPEAT_MS) {
    RepeatEntry* old = s_repeats.next;
    NodeUnlink(old);
    FREE(old);
  }
  for (RepeatEntry* entry = s_repeats.prev; entry != &s_repeats; entry = entry->prev) {
    if (entry->file == file && entry->line == line && WideEqual(entry->text, text))
      return true;
  }
  size_t len = WideLen(text);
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

void LogMsg(int severity, const char* format, ...) {
  LOG_CHECK_ARGS();
  char narrow[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  FormatV(narrow, LOG_MAX_CHARS, format, args);
  va_end(args);
  wchar_t wide[LOG_MAX_CHARS];
  Widen(narrow, wide, LOG_MAX_CHARS);
  Deliver(severity, wide);
}

void LogMsgW(int severity, const wchar_t* format, ...) {
  LOG_CHECK_ARGS();
  wchar_t text[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  FormatV(text, LOG_MAX_CHARS, format, args);
  va_end(args);
  Deliver(severity, text);
}

void LogMsgV(int severity, const wchar_t* format, va_list* argListPtr) {
  LOG_CHECK_ARGS();
  ASSERT(argListPtr);
  wchar_t text[LOG_MAX_CHARS];
  va_list args;
  va_copy(args, *argListPtr);
  FormatV(text, LOG_MAX_CHARS, format, args);
  va_end(args);
  Deliver(severity, text);
}

void LogMsgAt(int severity, const char* file, int line, const char* format, ...) {
  LOG_CHECK_ARGS();
  char narrow[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  FormatV(narrow, LOG_MAX_CHARS, format, args);
  va_end(args);
  wchar_t wide[LOG_MAX_CHARS];
  Widen(narrow, wide, LOG_MAX_CHARS);
  DeliverFiltered(severity, file, line, wide);
}

void LogMsgAtW(int severity, const char* file, int line, const wchar_t* format, ...) {
  LOG_CHECK_ARGS();
  wchar_t text[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  FormatV(text, LOG_MAX_CHARS, format, args);
  va_end(args);
  DeliverFiltered(severity, file, line, text);
}

//---------------------------------------------------------------------------
// Kept messages and log queues (all under the log lock)

// Frees messages older than the oldest reader.
static void Trim() {
  while (s_kept.next != &s_kept && !IsReader(s_kept.next)) {
    KeptNode* node = s_kept.next;
    NodeUnlink(node);
    FREE(node);
    --s_keptCount;
  }
}

// Drops the oldest message that no reader holds as the text of its last read.
static void DropOldest() {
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
    held = false;
  }
}

static void QueueSink(int severity, const wchar_t* text) {
  size_t len = WideLen(text);
  KeptMessage* message = static_cast<KeptMessage*>(ALLOC(sizeof(KeptMessage) + len * sizeof(wchar_t)));
  message->severity = severity;
  memcpy(message->text, text, (len + 1) * sizeof(wchar_t));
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
  NodeLinkBefore<KeptNode>(logQ, (flags & LOG_QUEUE_FROM_OLDEST) ? s_kept.next : &s_kept);
  if (s_readerCount++ == 0)
    LogSinkRegister(QueueSink);
  return logQ;
}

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
  NodeLinkBefore<KeptNode>(queue, result ? result : &s_kept);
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
  Trim();
  if (--s_readerCount == 0)
    LogSinkUnregister(QueueSink);
}

unsigned LogKeptCount() {
  CCritSectScope scope(&s_lock);
  return s_keptCount;
}
