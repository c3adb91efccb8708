#pragma once
// Event logs: a context's dispatched events recorded into blocks and written
// as a file, and the reading and checking of such a file for playback.
//
// File: "rtve", the 32-bit build number, then records back to back: an id
// byte (bit 7: a source event), a 16-bit size for variable-size ids, the
// payload. All integers little-endian.
#include <cstddef>
#include <cstdint>

#include "base/rtl/list.h"

constexpr uint32_t EVENT_LOG_MAGIC       = 0x65767472;  // "rtve"
constexpr uint32_t EVENT_LOG_BUILD       = 37259;
constexpr uint8_t  HDR_ID_FLAG_SOURCE    = 0x80;
constexpr uint64_t EVENT_LOG_RECORD_LIMIT = 5242880;   // a context given a record file name
constexpr uint64_t EVENT_LOG_FILE_LIMIT   = 64 << 20;  // larger playback files are refused
constexpr uint32_t EVENT_LOG_BLOCK        = 8192;
constexpr uint32_t EVENT_LOG_KEYS         = 117;  // key codes a replayed key event may carry
constexpr uint32_t EVENT_LOG_BUTTONS      = 5;    // buttons a replayed mouse event may carry

struct EvtLogBlock {
  CListLink link;
  uint32_t  used;
  uint32_t  capacity;
  uint8_t*  Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

struct EvtRecorder {
  LIST_DECLARE(EvtLogBlock, link) blocks;
  uint64_t total = 0;
  uint64_t limit = ~uint64_t(0);
  bool     stopped = false;  // the limit was reached or a payload could not be framed
};

enum : int {
  EVENT_LOG_APPENDED = 1,
  EVENT_LOG_FULL     = 0,   // the limit would be passed: nothing appended
  EVENT_LOG_TOO_BIG  = -1,  // a variable payload above 65,535 bytes cannot be framed
};

// Appends one record; see the results above.
int  EventLogAppend(EvtRecorder* recorder, uint32_t id, uint32_t bytes, const void* data, bool source);
void EvtRecorderReset(EvtRecorder* recorder);
// The whole file: header and records.
void EventLogBytes(const EvtRecorder* recorder, uint8_t* out);  // recorder->total + 8 bytes
// Writes the file through the platform file layer; false (logged) on failure.
bool EventLogWrite(const EvtRecorder* recorder, const wchar_t* filename);

// Opens a log file by a name relative to the current folder, through the
// platform file layer (wide names throughout).
struct ExeFile;
ExeFile* EventLogOpen(const wchar_t* filename, unsigned flags, unsigned* error, uint64_t* size);

// Reads the 8-byte header: false when short or the magic differs; the build
// number is stored when the magic matches.
bool EventLogReadHeader(const uint8_t** ptr, const uint8_t* term, uint32_t* buildId);

enum EventLogRead {
  EVENT_LOG_RECORD,      // a complete record
  EVENT_LOG_INCOMPLETE,  // the data ends inside the record (or at its start)
  EVENT_LOG_INVALID,     // an unknown id
};
// Reads one record's framing; on EVENT_LOG_RECORD *ptr moves past it.
EventLogRead EventLogReadRecord(const uint8_t** ptr, const uint8_t* term, uint32_t* id, uint32_t* bytes,
                                bool* source, const uint8_t** payload);

// Whether a record's payload may reach the handlers: sizes, embedded counts
// and value ranges. `first`: the file's first record, which alone is, and
// must be, EVENT_START. Null when good, else the reason.
const char* EventLogCheckRecord(uint32_t id, uint32_t bytes, const void* data, bool first);
