/*
 * Reads and writes the tagged fields of map chunks, and keeps the progress stack of loads and
 * conversions. A reader moves the caller's cursor past a header and hands back the payload length;
 * the payload itself is left for the caller to take or skip. A writer calls MsChunkBegin, appends
 * the payload and then calls MsChunkEnd, which fills in the real length. Progress needs
 * MsProgressInit first, then a pop for each push.
 */
#include "engine/map/mapchunk.h"

#include <cstring>

#include "base/rtl/err.h"

namespace {
// One tag byte and a 4-byte little-endian length.
constexpr uint32_t kLongHeader = 5;
}

float MapGetFloat(const uint8_t* p) {
  uint32_t v = MapGet32(p);
  float f;
  memcpy(&f, &v, 4);
  return f;
}

void MapPut8(CArray<uint8_t>* out, uint32_t v) { out->Add((uint8_t)v); }

void MapPut16(CArray<uint8_t>* out, uint32_t v) {
  uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
  out->Add(2, b);
}

void MapPut32(CArray<uint8_t>* out, uint32_t v) {
  uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
  out->Add(4, b);
}

void MapPutFloat(CArray<uint8_t>* out, float v) {
  uint32_t u;
  memcpy(&u, &v, 4);
  MapPut32(out, u);
}

// For fields with a length, false has two forms: without a whole header the cursor stays put,
// while a payload that does not fit leaves the cursor behind the header with tag and length set.
bool MsChunkReadHeader(uint32_t stage, const uint8_t** cursor, const uint8_t* end, uint32_t* tag, uint32_t* bytes) {
  ASSERT(cursor && tag);
  const uint8_t* p = *cursor;
  if (!p)
    return false;  // no data at all
  if (stage == MAP_STAGE_STRIP) {
    ASSERTMSG(!bytes, "bytes == NULL");
    if (p >= end)
      return false;
    *tag    = *p;
    *cursor = p + 1;
    return true;
  }
  if (p >= end || (size_t)(end - p) < kLongHeader)
    return false;
  *tag            = p[0];
  uint32_t length = MapGet32(p + 1);
  *cursor         = p + kLongHeader;
  if (bytes)
    *bytes = length;
  // The length is compared with what is left: never by forming a pointer
  // past the end.
  return length <= (size_t)(end - *cursor);
}

bool MsChunkRead(uint32_t stage, const uint8_t** cursor, const uint8_t* end, uint32_t tag, uint32_t* bytes) {
  ASSERTMSG(tag < 256, "tag < 256");
  uint32_t found;
  if (stage == MAP_STAGE_STRIP) {
    ASSERTMSG(!bytes, "bytes == NULL");
    return MsChunkReadHeader(stage, cursor, end, &found, nullptr) && found == tag;
  }
  uint32_t length;
  const uint8_t* start = *cursor;
  bool fits = MsChunkReadHeader(stage, cursor, end, &found, &length);
  // An unmoved cursor means that found and length were not set, so neither may be read.
  if (*cursor == start)
    return false;  // no whole header
  if (found != tag)
    return false;
  if (bytes)
    *bytes = length;
  return fits;
}

bool MsChunkSkip(uint32_t stage, const uint8_t** cursor, const uint8_t* end) {
  ASSERTMSG(stage != MAP_STAGE_STRIP, "stage != MAP_STAGE_STRIP");
  uint32_t tag, length;
  if (!MsChunkReadHeader(stage, cursor, end, &tag, &length))
    return false;
  *cursor += length;
  return true;
}

void MsChunkBegin(uint32_t stage, uint32_t tag, uint32_t bytes, uint32_t* lengthPos, CArray<uint8_t>* buffer) {
  ASSERTMSG(tag < 256, "tag < 256");
  ASSERT(buffer);
  if (stage == MAP_STAGE_STRIP) {
    MapPut8(buffer, tag);
    return;
  }
  // An index stays valid when the buffer grows under the payload, which a pointer into it would
  // not.
  if (lengthPos)
    *lengthPos = buffer->Count() + 1;
  MapPut8(buffer, tag);
  MapPut32(buffer, bytes);
}

void MsChunkEnd(uint32_t stage, uint32_t lengthPos, CArray<uint8_t>* buffer) {
  ASSERTMSG(stage != MAP_STAGE_STRIP, "stage != MAP_STAGE_STRIP");
  ASSERT(buffer && lengthPos + 4 <= buffer->Count());
  uint32_t length = buffer->Count() - lengthPos - 4;
  uint8_t* p      = buffer->Ptr() + lengthPos;
  p[0] = (uint8_t)length, p[1] = (uint8_t)(length >> 8), p[2] = (uint8_t)(length >> 16), p[3] = (uint8_t)(length >> 24);
}

void MsProgressInit(CMsProgress* progress, MsProgressProc callback, void* user) {
  ASSERT(progress);
  progress->callback = callback;
  progress->user     = user;
  progress->current = progress->base = progress->reported = 0;
  progress->m_tasks.SetCount(0);
  progress->m_tasks.Add(MsProgressTask{0, 1});
}

void MsProgressPushTask(CMsProgress* progress, float cost) {
  ASSERTMSG(cost <= 1.0f, "cost <= 1.0f");
  ASSERTMSG(progress->m_tasks.Count(), "m_tasks.Count()");
  const MsProgressTask top = *progress->m_tasks.Top();
  // The cost is a share of the enclosing task's whole range, but the new range starts at base,
  // where the last sibling ended. Inside {0, 0.5}, after a first half, another 0.5 gives {0.25,
  // 0.5}.
  progress->m_tasks.Add(MsProgressTask{progress->base, progress->base + cost * (top.end - top.start)});
}

void MsProgressPopTask(CMsProgress* progress) {
  ASSERTMSG(progress->m_tasks.Count() > 1, "m_tasks.Count() > 1");
  // Jumps to the task's end whatever was done inside it; moving base as well makes the next
  // sibling start there.
  progress->current = progress->base = progress->m_tasks.Top()->end;
  progress->m_tasks.SetCount(progress->m_tasks.Count() - 1);
  if (progress->callback) {
    progress->reported = progress->current;
    progress->callback(0, progress->user, progress->current);
  }
}
