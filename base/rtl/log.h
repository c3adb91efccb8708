#pragma once
// Log: short texts with a severity 0..3 handed to up to four sinks. The log
// writes no file of its own; its one built-in sink keeps messages in memory
// for readers (log queues), such as the crash report's "Error Logs".

#include <cstdarg>
#include <cstdint>

enum { LOG_NUM_LOGTYPES = 4, LOG_MAX_CHARS = 1024, LOG_MAX_SINKS = 4 };
// Kept messages beyond this count drop the oldest: a queue that is never read
// must not hold a long session's every message.
enum { LOG_MAX_KEPT = 1024 };
// A message repeated from the same place within this time is dropped.
enum : uint32_t { LOG_REPEAT_MS = 10000 };

typedef void (*LogSinkProc)(int severity, const wchar_t* text);

void LogMsg(int severity, const char* format, ...);
void LogMsgW(int severity, const wchar_t* format, ...);
void LogMsgV(int severity, const wchar_t* format, va_list* argListPtr);
// Variants that drop a message repeated from the same place (file pointer and
// line) with the same text within 10 s.
void LogMsgAt(int severity, const char* file, int line, const char* format, ...);
void LogMsgAtW(int severity, const char* file, int line, const wchar_t* format, ...);

// Sinks are called in slot order. Registering takes the first empty slot and
// fails (false) when all four are taken.
bool LogSinkRegister(LogSinkProc sink);
void LogSinkUnregister(LogSinkProc sink);

struct LogQueue;
enum : uint32_t { LOG_QUEUE_FROM_OLDEST = 1 };
// Flag bit 0 set: the queue starts at the oldest kept message; clear: it sees
// only messages logged after its creation.
LogQueue*      LogQueueCreate(uint32_t flags);
// The next message of the queue and its severity; null and severity 4 when
// there is none. The text stays valid until the queue is read again or destroyed.
const wchar_t* LogQueueRead(LogQueue* queue, int* severity);
void           LogQueueDestroy(LogQueue* queue);
// Messages kept for the queues now.
unsigned       LogKeptCount();

#define LOG_AT(severity, ...) LogMsgAt((severity), __FILE__, __LINE__, __VA_ARGS__)
