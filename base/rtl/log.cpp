// Log: formats a message and hands it to each registered sink.
#include "base/rtl/log.h"

#include <cstdio>
#include <cwchar>

#include "base/rtl/err.h"

static LogSinkProc s_sinks[4];

static void LogDeliver(int severity, const wchar_t* text) {
  for (LogSinkProc sink : s_sinks) {
    if (sink)
      sink(severity, text);
  }
}

static void LogWiden(const char* narrow, wchar_t* wide, size_t chars) {
  size_t i = 0;
  for (; narrow[i] && i + 1 < chars; ++i)
    wide[i] = (wchar_t)(unsigned char)narrow[i];
  wide[i] = 0;
}

void LogMsg(int severity, const char* format, ...) {
  ASSERT((unsigned)severity < LOG_NUM_LOGTYPES);
  ASSERT(format);
  char narrow[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  vsnprintf(narrow, sizeof(narrow), format, args);
  va_end(args);
  wchar_t wide[LOG_MAX_CHARS];
  LogWiden(narrow, wide, LOG_MAX_CHARS);
  LogDeliver(severity, wide);
}

void LogMsgAt(int severity, const char* file, int line, const char* format, ...) {
  (void)file;
  (void)line;
  ASSERT((unsigned)severity < LOG_NUM_LOGTYPES);
  ASSERT(format);
  char narrow[LOG_MAX_CHARS];
  va_list args;
  va_start(args, format);
  vsnprintf(narrow, sizeof(narrow), format, args);
  va_end(args);
  wchar_t wide[LOG_MAX_CHARS];
  LogWiden(narrow, wide, LOG_MAX_CHARS);
  LogDeliver(severity, wide);
}
