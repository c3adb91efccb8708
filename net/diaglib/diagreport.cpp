// The report text of the network diagnostics and the pieces of its tests
// that need no system: line pieces of the pipe reader and the web body.
#include "net/diaglib/diagreport.h"

#include <cstdarg>
#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/str.h"

void DiagAppendf(DiagReport* report, const char* format, ...) {
  va_list args;
  va_start(args, format);
  StrAppendfVA(report, format, args);
  va_end(args);
}

void DiagAppendBytes(DiagReport* report, const void* bytes, size_t count) {
  // The old terminator has to go first, or string functions would stop there and miss the new
  // bytes: "ab" NUL plus "cd" becomes "abcd" NUL.
  if (report->Count() && (*report)[report->Count() - 1] == 0)
    report->SetCount(report->Count() - 1);
  if (count)
    report->Add((uint32_t)count, static_cast<const char*>(bytes));
  report->Add(0);
}

void DiagAppendHeading(DiagReport* report, const char* label) {
  static const char kLine[] = "==============================================================================\n";
  // 78 signs, the line feed and the terminator make 80.
  static_assert(sizeof(kLine) == 78 + 2);
  DiagAppendf(report, "\n%s= %s\n%s", kLine, label, kLine);
}

void DiagReportFileBytes(const DiagReport& report, CArray<uint8_t>* out) {
  out->SetCount(0);
  for (char c : report) {
    // A "\r" is dropped wherever it stands and put back before each "\n", so "\n" and "\r\n" both
    // end up as one "\r\n".
    if (c == '\n') {
      out->Add('\r');
      out->Add('\n');
    } else if (c != '\r' && c != 0) {
      out->Add((uint8_t)c);
    }
  }
}

bool DiagReportWrite(const DiagReport& report, const wchar_t* path) {
  HFile file = FileOpenPath(path, FILE_OPEN_WRITE, nullptr);
  if (!file)
    return false;
  CArray<uint8_t> bytes;
  DiagReportFileBytes(report, &bytes);
  // The result is kept so that the file is closed after a failed write too.
  bool written = FileWriteAll(file, bytes.Ptr(), bytes.Count());
  FileClose(file);
  return written;
}

uint32_t DiagOsClass(uint32_t platform, uint32_t major, uint32_t minor) {
  if (platform == DIAG_PLATFORM_9X)
    return 0;
  if (platform != DIAG_PLATFORM_NT)
    return 3;
  if (major <= 4)
    return 1;
  // Major is at least 5 here: 5.0 gives 2, while 5.1 and 10.0 give 3.
  return major == 5 && minor == 0 ? 2 : 3;
}

const char* DiagRouteCommand(uint32_t osClass) {
  // The ranges cover classes 0 to 3 without overlap, which is all that DiagOsClass returns; a
  // higher class gets null.
  static const struct {
    const char* command;
    uint32_t low, high;
  } kRoutes[] = {
      {"tracert -w 500", 0, 1},
      {"pathping -w 500 -q 3", 2, 2},
      {"pathping -w 500 -q 3 -4", 3, 3},
  };
  for (const auto& r : kRoutes)
    if (osClass >= r.low && osClass <= r.high)
      return r.command;
  return nullptr;
}

void DiagReaderFilled(DiagReader* reader, uint32_t count, DiagReaderSink sink, void* user) {
  if (count > reader->FreeBytes())
    count = reader->FreeBytes();
  reader->filled += count;
  // Searches back for the last line end. With the 10 bytes "ab\ncd\nefgh" in the buffer it stops
  // at 6: "ab\ncd\n" goes out in one call and "efgh" moves to the front for the next read.
  uint32_t lineEnd = reader->filled;
  while (lineEnd && reader->buffer[lineEnd - 1] != '\n')
    --lineEnd;
  // Without this a full buffer would leave no free bytes, and nothing more could be read.
  if (!lineEnd && reader->filled == DIAG_READER_BYTES)
    lineEnd = DIAG_READER_BYTES;  // a line longer than the buffer goes in pieces
  if (!lineEnd)
    return;
  sink(user, reader->buffer, lineEnd);
  memmove(reader->buffer, reader->buffer + lineEnd, reader->filled - lineEnd);
  reader->filled -= lineEnd;
}

void DiagReaderFinish(DiagReader* reader, DiagReaderSink sink, void* user) {
  if (reader->filled)
    sink(user, reader->buffer, reader->filled);
  reader->filled = 0;
}

void DiagWebAppend(CArray<char>* response, const void* bytes, size_t count) {
  // Can't wrap below zero while the response grows only through here, as Count then stays within
  // the limit.
  size_t room = DIAG_WEB_MAX - response->Count();
  if (count > room)
    count = room;
  if (count)
    response->Add((uint32_t)count, static_cast<const char*>(bytes));
}

namespace {
// The first place of the tag at or after from, ignoring ASCII case.
const char* FindTag(const char* from, const char* end, const char* tag) {
  size_t n = strlen(tag);
  for (const char* p = from; p + n <= end; ++p) {
    size_t k = 0;
    // Only the searched text is lowered, so the tag must be given in lower case.
    while (k < n && (p[k] >= 'A' && p[k] <= 'Z' ? p[k] + 32 : p[k]) == tag[k])
      ++k;
    if (k == n)
      return p;
  }
  return nullptr;
}
}  // namespace

void DiagWebReport(const CArray<char>& response, DiagReport* report) {
  const char* begin = response.Ptr();
  const char* end = begin + response.Count();
  const char* open = begin ? FindTag(begin, end, "<body>") : nullptr;
  // Starting behind the 6 characters of "<body>" ignores an earlier "</body>" and keeps the
  // printed length from going negative.
  const char* close = open ? FindTag(open + 6, end, "</body>") : nullptr;
  if (!close) {
    DiagAppendf(report, "Invalid http response\n");
    return;
  }
  DiagAppendf(report, "%.*s\n\n", (int)(close - open - 6), open + 6);
}
