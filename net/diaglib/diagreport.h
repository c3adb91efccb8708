#pragma once
// The Windows-free pieces of the network diagnostics: the report text and
// its file form, the choice of the route command, the pipe reader's line
// pieces and the web reply's body.

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"

// The report: one terminated narrow string (the count includes the terminator).
typedef CArray<char> DiagReport;

void DiagAppendf(DiagReport* report, const char* format, ...);
// Raw bytes, after the trailing terminator is dropped; terminated again.
void DiagAppendBytes(DiagReport* report, const void* bytes, size_t count);
// "\n", a line of 78 "=", "= label\n" and another line of "=".
void DiagAppendHeading(DiagReport* report, const char* label);
// The file form: "\n" becomes "\r\n"; "\r" and NUL bytes are dropped.
void DiagReportFileBytes(const DiagReport& report, CArray<uint8_t>* out);

// The system's class: 0 the 9x platform; on NT 1 for version 4 or lower, 2
// for 5.0, 3 for 5.1 and later; 3 for any other platform.
enum : uint32_t { DIAG_PLATFORM_9X = 1, DIAG_PLATFORM_NT = 2 };
uint32_t DiagOsClass(uint32_t platform, uint32_t major, uint32_t minor);
// The route trace command of a class.
const char* DiagRouteCommand(uint32_t osClass);

// A reader of one pipe: it reads into the free rest of its buffer and hands
// on whole lines; a full buffer without a line end goes as one piece.
enum : uint32_t { DIAG_READER_BYTES = 8192 };
struct DiagReader {
  uint8_t  buffer[DIAG_READER_BYTES];
  uint32_t filled = 0;
  uint8_t* Free() { return buffer + filled; }
  uint32_t FreeBytes() const { return DIAG_READER_BYTES - filled; }
};
typedef void (*DiagReaderSink)(void* user, const uint8_t* bytes, size_t count);
// After a read of count bytes into Free().
void DiagReaderFilled(DiagReader* reader, uint32_t count, DiagReaderSink sink, void* user);
// At the end of the pipe: what is left.
void DiagReaderFinish(DiagReader* reader, DiagReaderSink sink, void* user);

// Writes the report's file form as the whole file at path; false when the
// file cannot be created (nothing is written then).
bool DiagReportWrite(const DiagReport& report, const wchar_t* path);

// The web reply, kept to 64 KiB.
enum : uint32_t { DIAG_WEB_MAX = 64 * 1024 };
// Appends what fits; the bytes past the limit are dropped.
void DiagWebAppend(CArray<char>* response, const void* bytes, size_t count);
// The text between "<body>" and the next "</body>" (either case) as a
// paragraph, else "Invalid http response".
void DiagWebReport(const CArray<char>& response, DiagReport* report);
