#pragma once
// Log: short texts with a severity 0..3 handed to up to four sinks.

#include <cstdarg>

enum { LOG_NUM_LOGTYPES = 4, LOG_MAX_CHARS = 1024 };

typedef void (*LogSinkProc)(int severity, const wchar_t* text);

void LogMsg(int severity, const char* format, ...);
void LogMsgW(int severity, const wchar_t* format, ...);
void LogMsgV(int severity, const wchar_t* format, va_list* argListPtr);
// Variants that drop a message repeated from the same place within 10 s.
void LogMsgAt(int severity, const char* file, int line, const char* format, ...);
void LogMsgAtW(int severity, const char* file, int line, const wchar_t* format, ...);

struct LogQueue;
LogQueue*      LogQueueCreate(unsigned flags);  // bit 0: start at the oldest kept message
const wchar_t* LogQueueRead(LogQueue* queue, int* severity);
void           LogQueueDestroy(LogQueue* queue);

#define LOG_AT(severity, ...) LogMsgAt((severity), __FILE__, __LINE__, __VA_ARGS__)
