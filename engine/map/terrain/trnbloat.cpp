// Expansion of the stripped terrain chunk. The steps append one expanded
// field each; a step that fails ends the expansion (what was appended stays,
// the caller learns of it from the result). Sizes in the stripped chunk are
// checked against its end before anything is copied.
#include "engine/map/terrain/trnbloat.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/map/terrain/trnbitstore.h"
#include "engine/map/terrain/trncodecheight.h"
#include "engine/map/terrain/trncodecshadow.h"
#include "engine/map/terrain/trnimport.h"
#include "engine/map/terrain/trnlight.h"
#include "engine/map/terrain/trnmap.h"

const float kTrnBloatCosts[11] = {0.04f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.04f, 0.04f};

namespace {

struct Bloat {
  MathRect         rect;
  uint32_t         dimsX = 0, dimsY = 0;
  float            elevation = 0;
  CArray<float>    heights;  // decoded, tile order
  const uint8_t*   pos;
  const uint8_t*   end;
  CArray<uint8_t>* out;
};

// A malformed chunk that the stripped format cannot express as a plain
// failure of a read: logged, then the expansion fails.
bool Refuse(const char* what) {
  LogMsg(2, "Terrain: expansion refused: %s", what);
  return false;
}

uint64_t Remaining(const Bloat* b) {
  return (uint64_t)(b->end - b->pos);
}

bool StepMagic(Bloat* b) {
  if (Remaining(b) < 8 || MapGet32(b->pos) != TRN_MAGIC || MapGet32(b->pos + 4) != TRN_VERSION)
    return false;
  b->pos += 8;
  MapPut32(b->out, TRN_MAGIC);
  MapPut32(b->out, TRN_VERSION);
  return true;
}

bool StepHeader(Bloat* b) {
  if (!MsChunkRead(MAP_STAGE_STRIP, &b->pos, b->end, TRN_TAG_HEADER, nullptr) ||
      Remaining(b) < sizeof(TrnHeaderStrip))
    return false;
  const uint8_t* h = b->pos;
  if ((h[0] & 0xC0) != 0x80 || h[1] != 96)
    return false;
  b->pos += sizeof(TrnHeaderStrip);
  b->dimsX = (h[3] + 1u) * 32;
  b->dimsY = (h[2] + 1u) * 32;
  // The map rectangle fixes the terrain's size: a chunk of another size is
  // refused rather than trusted.
  if ((float)b->dimsX * XY_DIST != b->rect.x1 - b->rect.x0 || (float)b->dimsY * XY_DIST != b->rect.y1 - b->rect.y0)
    return Refuse("its size does not match the map");
  if ((uint64_t)b->dimsX * b->dimsY > TRN_SAMPLES_MAX)
    return Refuse("too many samples");
  b->elevation = (float)(h[4] * 282.74334716796875 / 45720.0);
  uint32_t lengthPos;
  MsChunkBegin(MAP_STAGE_BLOAT, TRN_TAG_HEADER, sizeof(TrnHeaderBloat), &lengthPos, b->out);
  MapPut32(b->out, b->dimsX);
  MapPut32(b->out, b->dimsY);
  MapPutFloat(b->out, (float)(h[0] & 0x3F) * 3072.0f);
  MapPutFloat(b->out, b->elevation);
  MapPut16(b->out, MapGet16(h + 5));
  MapPutFloat(b->out, (float)(h[7] * 2 / 255.0));
  MapPutFloat(b->out, (float)(h[8] * 2 / 255.0));
  return true;
}

bool StepHeights(Bloat* b) {
  if (!MsChunkRead(MAP_STAGE_STRIP, &b->pos, b->end, TRN_TAG_HEIGHTS, nullptr))
    return false;
  if (!TrnHeightDecode(b->dimsX, b->dimsY, &b->pos, b->end, &b->heights))
    return false;
  const uint32_t n = b->dimsX * b->dimsY;
  ASSERT(b->heights.Count() == n);
  uint32_t lengthPos;
  MsChunkBegin(MAP_STAGE_BLOAT, TRN_TAG_HEIGHTS, n * 4, &lengthPos, b->out);
  for (uint32_t i = 0; i < n; ++i)
    MapPutFloat(b->out, b->heights[i]);
  return true;
}

// A field copied as it stands: bytes must remain in the chunk.
bool CopyField(Bloat* b, uint32_t tag, uint32_t bytes) {
  if (!MsChunkRead(MAP_STAGE_STRIP, &b->pos, b->end, tag, nullptr))
    return false;
  if (Remaining(b) < bytes)
    return Refuse("a field runs past the chunk's end");
  uint32_t lengthPos;
  MsChunkBegin(MAP_STAGE_BLOAT, tag, bytes, &lengthPos, b->out);
  MemCopy(b->out->New(bytes), b->pos, bytes);
  b->pos += bytes;
  return true;
}

bool StepTileIds(Bloat* b) {
  return CopyField(b, TRN_TAG_TILE_IDS, b->dimsX * b->dimsY);
}

// A bit-packed list: N (8 bits), the width W (3 bits), N values of W bits,
// to a byte boundary. An empty list or a zero width is refused (the import
// needs the list, and 0-bit values cannot be read).
bool BitList(Bloat* b, uint32_t tag) {
  if (!MsChunkRead(MAP_STAGE_STRIP, &b->pos, b->end, tag, nullptr) || !Remaining(b))
    return false;
  TrnBitReader r;
  r.Open(b->pos, (uint32_t)Remaining(b));
  const uint32_t n = r.Read(8);
  if (!n)
    return Refuse("an empty type list");
  if (Remaining(b) < 2)
    return false;
  const uint32_t w = r.Read(3);
  if (!w)
    return Refuse("a type list of 0-bit values");
  if (Remaining(b) < (w * n + 18) / 8)
    return false;
  uint32_t lengthPos;
  MsChunkBegin(MAP_STAGE_BLOAT, tag, n + 1, &lengthPos, b->out);
  uint8_t* o = b->out->New(n + 1);
  o[0]       = (uint8_t)n;
  for (uint32_t i = 0; i < n; ++i)
    o[1 + i] = (uint8_t)r.Read(w);
  r.Align();
  b->pos += r.BytesUsed();
  return true;
}

bool StepTileTypes(Bloat* b) {
  return BitList(b, TRN_TAG_TILE_TYPES);
}
bool StepSurfaces(Bloat* b) {
  return BitList(b, TRN_TAG_SURFACES);
}
bool StepVariants(Bloat* b) {
  return CopyField(b, TRN_TAG_VARIANTS, b->dimsX * b->dimsY / 4);
}

bool StepIntensity(Bloat* b) {
  const uint32_t dx = b->dimsX, dy = b->dimsY, n = dx * dy;
  CArray<float>   rows;
  CArray<uint8_t> bytes;
  rows.SetCount(n);
  bytes.SetCount(n);
  // Tile order to rows.
  const float* t = b->heights.Ptr();
  for (uint32_t ty = 0; ty < dy / 32; ++ty)
    for (uint32_t tx = 0; tx < dx / 32; ++tx)
      for (uint32_t r = 0; r < 32; ++r, t += 32)
        MemCopy(rows.Ptr() + (size_t)(ty * 32 + r) * dx + tx * 32, t, 32 * sizeof(float));
  const float dir[3] = {std::cos(b->elevation), 0.0f, std::sin(b->elevation)};
  TrnIntensityRows(rows.Ptr(), dx, dy, dir, bytes.Ptr());
  uint32_t lengthPos;
  MsChunkBegin(MAP_STAGE_BLOAT, TRN_TAG_INTENSITY, n, &lengthPos, b->out);
  uint8_t* o = b->out->New(n);
  for (uint32_t ty = 0; ty < dy / 32; ++ty)
    for (uint32_t tx = 0; tx < dx / 32; ++tx)
      for (uint32_t r = 0; r < 32; ++r, o += 32)
        MemCopy(o, bytes.Ptr() + (size_t)(ty * 32 + r) * dx + tx * 32, 32);
  return true;
}

// Shadows: a chunk without them expands with blank shadows and zero masks
// (the tag byte that is not a shadow tag stays for the next step).
bool StepShadows(Bloat* b) {
  TrnShadowStore store;
  TrnShadowStoreInit(&store, b->dimsX / 32, b->dimsY / 32);
  const uint8_t* at = b->pos;
  bool           ok = true;
  if (MsChunkRead(MAP_STAGE_STRIP, &b->pos, b->end, TRN_TAG_SHADOWS, nullptr)) {
    ok = TrnShadowStoreRead(&store, &b->pos, b->end);
    if (!ok)
      Refuse("shadow records run past the chunk's end");
  } else {
    b->pos = at;
    TrnShadowStoreBlank(&store);
  }
  if (ok) {
    uint32_t lengthPos;
    MsChunkBegin(MAP_STAGE_BLOAT, TRN_TAG_SHADOWS, 0, &lengthPos, b->out);
    TrnShadowStoreWrite(&store, b->out);
    MsChunkEnd(MAP_STAGE_BLOAT, lengthPos, b->out);
  }
  TrnShadowStoreFree(&store);
  return ok;
}

constexpr uint32_t kShinyBytes = 17;

bool StepShiny(Bloat* b) {
  const uint8_t* at = b->pos;
  if (MsChunkRead(MAP_STAGE_STRIP, &b->pos, b->end, TRN_TAG_VARIANTS, nullptr) && Remaining(b) >= kShinyBytes) {
    uint32_t lengthPos;
    MsChunkBegin(MAP_STAGE_BLOAT, TRN_TAG_VARIANTS, kShinyBytes, &lengthPos, b->out);
    MemCopy(b->out->New(kShinyBytes), b->pos, kShinyBytes);
    b->pos += kShinyBytes;
  } else {
    b->pos = at;
  }
  return true;
}

bool StepEnd(Bloat* b) {
  if (!MsChunkRead(MAP_STAGE_STRIP, &b->pos, b->end, TRN_TAG_END, nullptr))
    return false;
  uint32_t lengthPos;
  MsChunkBegin(MAP_STAGE_BLOAT, TRN_TAG_END, 0, &lengthPos, b->out);
  return true;
}

bool (*const s_steps[])(Bloat*) = {StepMagic,    StepHeader,   StepHeights,   StepTileIds,
                                   StepTileTypes, StepSurfaces, StepVariants, StepIntensity,
                                   StepShadows,  StepShiny,    StepEnd};
static_assert(arrsize(s_steps) == arrsize(kTrnBloatCosts), "a cost per step");

}  // namespace

bool TrnBloat(const MathRect& mapRect, uint32_t stripDataLength, const void* stripData, CMsProgress* progress,
              CArray<uint8_t>* buffer) {
  ASSERTMSG(!stripDataLength || stripData, "!stripDataLength || stripData");
  ASSERTMSG(buffer, "buffer");
  ASSERT(progress);
  Bloat b;
  b.rect = mapRect;
  b.pos  = (const uint8_t*)stripData;
  b.end  = b.pos + stripDataLength;
  b.out  = buffer;
  for (uint32_t i = 0; i < arrsize(s_steps); ++i) {
    MsProgressPushTask(progress, kTrnBloatCosts[i]);
    const bool ok = b.pos && s_steps[i](&b);
    MsProgressPopTask(progress);
    if (!ok)
      return false;
  }
  return true;
}
