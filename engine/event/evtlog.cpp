// Event log recording, parsing and record checks. Windows-free.
#include "engine/event/evtlog.h"

#include <cstring>
#include <new>

#include "base/os/exe.h"
#include "base/os/folder.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/event/event.h"

namespace {

// Works byte by byte, so the pointer needs no alignment and the host's byte order does not matter.
uint32_t Load32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
void     Store32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

// Allocates header and data as one piece, with the data right behind the header. A need above the
// usual block size is rounded up to whole kilobytes: 9,000 gives 9,216.
EvtLogBlock* NewBlock(uint32_t need) {
  uint32_t capacity = need <= EVENT_LOG_BLOCK ? EVENT_LOG_BLOCK : (need + 1023) / 1024 * 1024;
  auto*    block    = (EvtLogBlock*)MemAlloc(sizeof(EvtLogBlock) + capacity, 0, __FILE__, __LINE__);
  // MemAlloc gives raw memory, so the link is constructed in place; EvtRecorderReset runs the
  // destructor by hand to match.
  new (block) EvtLogBlock;
  block->used     = 0;
  block->capacity = capacity;
  return block;
}

}  // namespace

// A bad id or a wrong size for a fixed-size id is a caller's error and asserts, while an oversized
// payload or a full log is returned. Both results come before the first write, so a refused record
// leaves the recorder unchanged.
int EventLogAppend(EvtRecorder* recorder, uint32_t id, uint32_t bytes, const void* data, bool source) {
  ASSERTMSG(id < arrsize(s_sizeof), "id < arrsize(s_sizeof)");
  ASSERTMSG(s_sizeof[id] == -1 || (uint32_t)s_sizeof[id] == bytes, "s_sizeof[id] == (unsigned)-1 || s_sizeof[id] == bytes");
  ASSERTMSG(id < HDR_ID_FLAG_SOURCE, "id < HDR_ID_FLAG_SOURCE");
  const bool variable = s_sizeof[id] == -1;
  if (variable && bytes > 0xFFFF)
    return EVENT_LOG_TOO_BIG;
  // Id byte, optional size field, payload: a frame event takes 1 + 4 = 5 bytes, an application
  // record of 16 bytes takes 19.
  const uint64_t size = 1 + (variable ? 2 : 0) + (uint64_t)bytes;
  if (recorder->total + size > recorder->limit)
    return EVENT_LOG_FULL;
  EvtLogBlock* block = recorder->blocks.Tail();
  // A record is not split over blocks. If the last block is too short for it, the rest of that
  // block stays unused and a new one goes to the tail, which keeps the records in order.
  if (!block || block->capacity - block->used < size) {
    block = NewBlock((uint32_t)size);
    recorder->blocks.LinkTail(block);
  }
  // Ids stay below 0x80, so bit 7 is free for the source flag: the start event from the source is
  // 4 | 0x80 = 0x84.
  uint8_t* p = block->Data() + block->used;
  *p++       = (uint8_t)(id | (source ? HDR_ID_FLAG_SOURCE : 0));
  if (variable) {
    *p++ = (uint8_t)bytes;
    *p++ = (uint8_t)(bytes >> 8);
  }
  // An empty payload may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (bytes)
    memcpy(p, data, bytes);
  block->used += (uint32_t)size;
  recorder->total += size;
  return EVENT_LOG_APPENDED;
}

// Frees the blocks and zeroes the byte count; the limit and the stopped flag keep their values.
void EvtRecorderReset(EvtRecorder* recorder) {
  while (EvtLogBlock* block = recorder->blocks.Head()) {
    block->link.Unlink();
    block->~EvtLogBlock();
    MemFree(block);
  }
  recorder->total = 0;
}

void EventLogBytes(const EvtRecorder* recorder, uint8_t* out) {
  Store32(out, EVENT_LOG_MAGIC);
  Store32(out + 4, EVENT_LOG_BUILD);
  out += 8;
  auto& blocks = const_cast<EvtRecorder*>(recorder)->blocks;
  for (EvtLogBlock* b = blocks.Head(); b; b = blocks.Next(b)) {
    memcpy(out, b->Data(), b->used);
    out += b->used;
  }
}

// The writes below are immediate and report through their status, so there is nothing to do on a
// notification.
static void NoNotify(ExeFile*, unsigned, ExeFileRequest*, void*) {}

ExeFile* EventLogOpen(const wchar_t* filename, unsigned flags, unsigned* error, uint64_t* size) {
  // The file layer takes full paths only; a name that has none is refused.
  wchar_t full[260];
  if (!PathFromString(full, filename, 260)) {
    *error = FILE_ERROR_INVALID;
    return nullptr;
  }
  return ExeFileOpen(full, NoNotify, error, flags, 0, nullptr, size, nullptr);
}

bool EventLogWrite(const EvtRecorder* recorder, const wchar_t* filename) {
  ASSERTMSG(filename, "filename");
  unsigned error = 0;
  ExeFile* file  = EventLogOpen(filename, EXE_FILE_OPEN_WRITE, &error, nullptr);
  if (!file) {
    LogMsgW(2, L"Event log '%s' not written: open failed (error %u)", filename, error);
    return false;
  }
  uint8_t header[8];
  Store32(header, EVENT_LOG_MAGIC);
  Store32(header + 4, EVENT_LOG_BUILD);
  uint64_t      offset = 0;
  bool          ok     = true;
  // Declared outside the loop because the message at the end reports the status of the write that
  // failed.
  ExeFileStatus status = {};
  ExeFileWrite(file, offset, header, sizeof(header), EXE_FILE_IMMEDIATE, 0, &status);
  ok     = status.result == FILE_SUCCESS && status.transferred == sizeof(header);
  offset = sizeof(header);
  auto& blocks = const_cast<EvtRecorder*>(recorder)->blocks;
  for (EvtLogBlock* b = blocks.Head(); ok && b; b = blocks.Next(b)) {
    status = {};
    ExeFileWrite(file, offset, b->Data(), b->used, EXE_FILE_IMMEDIATE, 0, &status);
    // A short transfer counts as a failure too, and ends the loop.
    ok = status.result == FILE_SUCCESS && status.transferred == b->used;
    offset += b->used;
  }
  // Cut whatever a longer earlier file left behind.
  ExeFileClose(file, offset);
  if (!ok)
    LogMsgW(2, L"Event log '%s' not written: write failed (error %u)", filename, status.result);
  return ok;
}

// The build number is handed back, not judged: the caller compares it. With eight bytes present,
// *ptr moves past them even when the magic differs.
bool EventLogReadHeader(const uint8_t** ptr, const uint8_t* term, uint32_t* buildId) {
  ASSERTMSG(buildId, "buildId");
  *buildId = 0;
  if (term - *ptr < 8)
    return false;
  const uint8_t* p = *ptr;
  *ptr += 8;
  if (Load32(p) != EVENT_LOG_MAGIC)
    return false;
  *buildId = Load32(p + 4);
  return true;
}

// The payload pointer refers into the caller's buffer; nothing is copied. *ptr, *bytes and
// *payload change only for a complete record, but *id and *source are already set once the first
// byte is read.
EventLogRead EventLogReadRecord(const uint8_t** ptr, const uint8_t* term, uint32_t* id, uint32_t* bytes,
                                bool* source, const uint8_t** payload) {
  ASSERTMSG(ptr && *ptr, "ptr");
  ASSERTMSG(term, "term");
  ASSERTMSG(id, "id");
  ASSERTMSG(bytes, "bytes");
  const uint8_t* p = *ptr;
  if (term - p < 1)
    return EVENT_LOG_INCOMPLETE;
  *id     = *p & 0x7F;
  *source = (*p & HDR_ID_FLAG_SOURCE) != 0;
  ++p;
  // Seven bits can hold ids up to 127, so this check must come before the table lookup.
  if (*id >= EVENT_IDS) {
    LogMsgW(2, L"Event log file invalid");
    return EVENT_LOG_INVALID;
  }
  uint32_t size = (uint32_t)s_sizeof[*id];
  if (s_sizeof[*id] == -1) {
    if (term - p < 2)
      return EVENT_LOG_INCOMPLETE;
    // Low byte first: 14 00 in hex is a payload of 20 bytes.
    size = (uint32_t)p[0] | (uint32_t)p[1] << 8;
    p += 2;
  }
  if ((size_t)(term - p) < size)
    return EVENT_LOG_INCOMPLETE;
  *bytes   = size;
  *payload = p;
  *ptr     = p + size;
  return EVENT_LOG_RECORD;
}

// The size check for fixed-size ids must stay first: the key and mouse cases below copy four bytes
// without testing the length again.
const char* EventLogCheckRecord(uint32_t id, uint32_t bytes, const void* data, bool first) {
  if (id >= EVENT_IDS)
    return "unknown id";
  if (s_sizeof[id] != -1 && (uint32_t)s_sizeof[id] != bytes)
    return "wrong size";
  // Passes when both sides agree: a first record that is the start event, or a later one that is
  // not.
  if (first != (id == EVENT_START))
    return first ? "the first record is not the start event" : "a second start event";
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t       words[9];
  // Copies the leading n words once the payload is known to hold them. Payloads lie at any address
  // in a log, so they are not read through a word pointer.
  auto           head = [&](uint32_t n) {
    if (bytes < n * 4)
      return false;
    memcpy(words, p, n * 4);
    return true;
  };
  switch (id) {
    case EVENT_START:
      // The count is compared only after head() succeeds, so bytes - 16 cannot wrap below zero. A
      // start payload of 20 bytes must say 4 here. The cases below follow the same pattern.
      if (!head(4) || words[3] != bytes - 16)
        return "start event's create count differs from its size";
      break;
    case EVENT_APP:
      if (!head(3) || words[2] != bytes - 12)
        return "application record's byte count differs from its size";
      break;
    case EVENT_IME_CANDIDATE_CHANGE:
    case EVENT_IME_CANDIDATE_OPEN:
      if (!head(8) || words[7] != bytes - 32)
        return "candidate list's count differs from its size";
      break;
    case EVENT_IME_READING:
      if (!head(4) || words[3] != bytes - 16)
        return "reading string's count differs from its size";
      break;
    case EVENT_IME_COMPOSITION:
      // The two parts are added in 64 bits; in 32 bits 0xFFFFFFFF + 2 would wrap to 1 and could
      // match a small total.
      if (!head(9) || (uint64_t)words[6] + words[7] != words[8] || words[8] != bytes - 36)
        return "composition's counts differ from its size";
      break;
    case EVENT_KEY_DOWN:
    case EVENT_KEY_UP:
      memcpy(words, p, 4);
      if (words[0] >= EVENT_LOG_KEYS)
        return "key code out of range";
      break;
    case EVENT_MOUSE_LOOK_MOVE:
    case EVENT_MOUSE_DOWN:
    case EVENT_MOUSE_UP:
      memcpy(words, p, 4);
      if (words[0] >= EVENT_LOG_BUTTONS)
        return "mouse button out of range";
      break;
    default:
      break;
  }
  return nullptr;
}
