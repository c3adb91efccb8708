/*
 * Keeps a chunk container in memory as a list of records found by linear search on id. Opening
 * scans the input once and points the records into the buffer, copied or borrowed; creating starts
 * with an empty list. A writer takes a record's own array, fills it and commits it, and only then
 * do readers and the written form see the new data. Opening, creating and committing chunks all
 * adjust one running size, which writing uses to reserve space and checks against the bytes it
 * produced.
 */
#include "base/services/riff.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

namespace {
enum : unsigned { CHUNK_FLAG_WRITE_LOCK = 1 };

struct ChunkRec {
  uint32_t             id;
  unsigned             flags;
  // Locks not yet released; RiffChunkCreate refuses to replace the chunk while this is above zero,
  // since a reader may still hold the data pointer.
  unsigned             readLock;
  // Points into the container's buffer after opening and into the owned array after a commit; null
  // while a writer fills the chunk.
  const uint8_t*       data;
  size_t               size;
  CArray<uint8_t>      owned{256};
};

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, sizeof(v));  // unaligned; the program runs on little-endian machines only
  return v;
}
void Append32(CArray<uint8_t>* out, uint32_t v) {
  uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
  out->Add(4, b);
}

class CRiff : public CHandleObject {
 public:
  ~CRiff() override {
    for (ChunkRec* c : chunks)
      delete c;
    if (!(flags & RIFF_CREATE_BORROW))
      FREE(buffer);
  }

  unsigned              type = RIFF_TYPE_INVALID;
  unsigned              flags = 0;
  size_t                size = RIFF_HEADER_BYTES;
  uint8_t*              buffer = nullptr;  // own copy, or the caller's data under RIFF_CREATE_BORROW
  // Pointers, so that records and the arrays handed to writers stay in place when the list grows.
  CArray<ChunkRec*>     chunks;  // in order of first appearance

  ChunkRec* Find(uint32_t id) const {
    for (ChunkRec* c : chunks)
      if (c->id == id)
        return c;
    return nullptr;
  }
  ChunkRec* Add(uint32_t id) {
    // The parentheses zero the plain fields, so a new record starts unlocked and with size 0.
    ChunkRec* c = new ChunkRec();
    c->id = id;
    chunks.Add(c);
    return c;
  }
};

CRiff* RiffOf(HRiff handle) {
  ASSERT(handle);
  return HandleGet<CRiff>(handle, 0);
}

}  // namespace

unsigned RiffGetType(size_t bytes, const void* data) {
  ASSERT(data);
  if (bytes < RIFF_HEADER_BYTES)
    return RIFF_TYPE_INVALID;
  const uint8_t* p = (const uint8_t*)data;
  if (Load32(p) != RIFF_SIGNATURE || p[4] >= RIFF_TYPES)
    return RIFF_TYPE_INVALID;
  return p[4];
}

HRiff RiffOpen(unsigned flags, size_t bytes, const void* data) {
  ASSERT(bytes);
  ASSERT(data);
  const uint8_t* src = (const uint8_t*)data;
  if (bytes < RIFF_HEADER_BYTES || Load32(src) != RIFF_SIGNATURE || src[4] >= RIFF_TYPES) {
    LogMsg(2, "Riff: Invalid header");
    return nullptr;
  }
  CRiff* riff = new CRiff();
  riff->flags = flags;
  if (flags & RIFF_CREATE_BORROW) {
    // The caller's bytes must outlive the handle's use, since chunk pointers refer straight into
    // them.
    riff->buffer = (uint8_t*)data;
  } else {
    riff->buffer = (uint8_t*)ALLOC(bytes);
    memcpy(riff->buffer, data, bytes);
  }
  const uint8_t* p = riff->buffer;
  riff->type = p[4];
  riff->size = RIFF_HEADER_BYTES;
  // Sizes are compared against what is left, so nothing overflows on 32 bits.
  size_t offset = RIFF_HEADER_BYTES;
  while (bytes - offset >= RIFF_CHUNK_HEADER_BYTES) {
    uint32_t id = Load32(p + offset);
    uint32_t size = Load32(p + offset + 4);
    size_t left = bytes - offset - RIFF_CHUNK_HEADER_BYTES;
    // A size past the end stops the scan with offset still at this chunk's header, so header and
    // data both count as truncated.
    if (size > left)
      break;
    const uint8_t* chunkData = p + offset + RIFF_CHUNK_HEADER_BYTES;
    offset += RIFF_CHUNK_HEADER_BYTES + size;
    if (!size) {
      LogMsg(1, "Riff: Discarding zero byte chunk %u", id);
      continue;
    }
    ChunkRec* chunk = riff->Find(id);
    if (!chunk) {
      chunk = riff->Add(id);
    } else if (chunk->size) {
      // A repeated id replaces the earlier data but keeps its place: "first" then "second!" under
      // one id takes the size from 18 back to 5 and on to 20.
      riff->size -= chunk->size + RIFF_CHUNK_HEADER_BYTES;
    }
    chunk->data = chunkData;
    chunk->size = size;
    riff->size += size + RIFF_CHUNK_HEADER_BYTES;
  }
  if (offset != bytes)
    LogMsg(1, "Riff: %u bytes of truncated data after the last chunk", (unsigned)(bytes - offset));
  return HandleCreate(riff, "HRiff", 0);
}

HRiff RiffCreate(unsigned type) {
  ASSERT(type != RIFF_TYPE_INVALID && type < RIFF_TYPES);
  CRiff* riff = new CRiff();
  riff->type = type;
  riff->flags = RIFF_CREATE_WRITE;
  riff->size = RIFF_HEADER_BYTES;
  return HandleCreate(riff, "HRiff", 0);
}

unsigned RiffType(HRiff handle) {
  CRiff* riff = RiffOf(handle);
  return riff->type;
}

size_t RiffSize(HRiff handle) {
  CRiff* riff = RiffOf(handle);
  return riff->size;
}

const uint8_t* RiffChunkLock(HRiff handle, uint32_t id, size_t* bytes) {
  CRiff* riff = RiffOf(handle);
  ASSERT(bytes);
  ChunkRec* chunk = riff->Find(id);
  ASSERT(!chunk || !(chunk->flags & CHUNK_FLAG_WRITE_LOCK));
  // A missing chunk and an empty one look alike here, and neither takes a lock, so a null result
  // must not be unlocked.
  if (!chunk || !chunk->size) {
    *bytes = 0;
    return nullptr;
  }
  ++chunk->readLock;
  *bytes = chunk->size;
  return chunk->data;
}

void RiffChunkUnlock(HRiff handle, uint32_t id) {
  CRiff* riff = RiffOf(handle);
  ChunkRec* chunk = riff->Find(id);
  ASSERT(chunk);
  ASSERT(chunk->readLock);
  ASSERT(!(chunk->flags & CHUNK_FLAG_WRITE_LOCK));
  --chunk->readLock;
}

CArray<uint8_t>* RiffChunkCreate(HRiff handle, uint32_t id) {
  CRiff* riff = RiffOf(handle);
  ASSERT(riff->flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND));
  ChunkRec* chunk = riff->Find(id);
  if (chunk) {
    ASSERT(!(riff->flags & RIFF_CREATE_APPEND));
    ASSERT(!(chunk->flags & CHUNK_FLAG_WRITE_LOCK));
    ASSERT(!chunk->readLock);
    if (chunk->size)
      riff->size -= chunk->size + RIFF_CHUNK_HEADER_BYTES;
    chunk->data = nullptr;
    chunk->size = 0;
  } else {
    chunk = riff->Add(id);
  }
  chunk->flags |= CHUNK_FLAG_WRITE_LOCK;
  chunk->owned.SetCount(0);
  return &chunk->owned;
}

void RiffChunkCommit(HRiff handle, uint32_t id) {
  CRiff* riff = RiffOf(handle);
  ChunkRec* chunk = riff->Find(id);
  ASSERT(chunk);
  ASSERT(chunk->flags & CHUNK_FLAG_WRITE_LOCK);
  chunk->flags &= ~CHUNK_FLAG_WRITE_LOCK;
  // The array can move while it grows, so pointer and count are read only once filling is done.
  chunk->data = chunk->owned.Ptr();
  chunk->size = chunk->owned.Count();
  if (chunk->size)
    riff->size += chunk->size + RIFF_CHUNK_HEADER_BYTES;
}

void RiffWrite(HRiff handle, CArray<uint8_t>* out) {
  CRiff* riff = RiffOf(handle);
  ASSERT(out);
  size_t start = out->Count();
  ASSERT(riff->size <= 0xFFFFFFFFu - start);
  out->Reserve((uint32_t)(start + riff->size), (uint32_t)start);
  Append32(out, RIFF_SIGNATURE);
  out->Add((uint8_t)riff->type);
  for (const ChunkRec* c : riff->chunks) {
    // Covers chunks committed empty and chunks still being filled, whose size is 0 until the
    // commit.
    if (!c->size)
      continue;
    ASSERT(!(c->flags & CHUNK_FLAG_WRITE_LOCK));
    Append32(out, c->id);
    Append32(out, (uint32_t)c->size);
    out->Add((uint32_t)c->size, c->data);
  }
  ASSERT(out->Count() - start == riff->size);
}

bool RiffReadString(const uint8_t** cursor, const uint8_t* end, std::wstring* text) {
  ASSERT(cursor && *cursor && end && text);
  const uint8_t* p = *cursor;
  // Steps by whole units from the cursor, so two zero bytes that straddle units do not end the
  // text: 01 00 00 01 is the units 0x0001 and 0x0100.
  for (const uint8_t* q = p; end - q >= 2; q += 2) {
    uint16_t unit = (uint16_t)(q[0] | (q[1] << 8));
    if (!unit) {
      text->clear();
      for (const uint8_t* r = p; r < q; r += 2)
        text->push_back((wchar_t)(r[0] | (r[1] << 8)));
      *cursor = q + 2;
      return true;
    }
  }
  return false;
}

const char* RiffReadStringA(const uint8_t** cursor, const uint8_t* end) {
  ASSERT(cursor && *cursor && end);
  const uint8_t* p = *cursor;
  // Without the range test a cursor beyond the end would turn into a huge length.
  const void* zero = p < end ? memchr(p, 0, (size_t)(end - p)) : nullptr;
  if (!zero)
    return nullptr;
  *cursor = (const uint8_t*)zero + 1;
  return (const char*)p;
}
