// The compass map's picture buffer (compassbuffer.h).
#include "ov/ui/game/compass/compassbuffer.h"

#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/gr/gr.h"
#include "engine/gr/img/img.h"

namespace {

// Keeps a square of map blocks filled around a moving centre. Update turns the centre into an
// aligned texel window, stops when the filled window covers it, and otherwise has
// CompassRefillStrips name the missing rectangles. FillRect splits each of these between the
// default picture and either the mission's picture or the world chunks, and the copies end in
// WriteBlocks, which wraps them onto the buffer. Setup comes before the first Update and again for
// a new map, as it drops the filled window, the chunk cache and the loaded pictures.
constexpr int32_t kSideBlocks  = COMPASS_MAP_SIDE / 4;    // 32
constexpr int32_t kChunkBlocks = COMPASS_CHUNK_SIDE / 4;  // 128
constexpr int32_t kAlign       = COMPASS_MAP_ALIGN;
// Centres farther out than this many texels are not addressed.
constexpr double kFarTexels = 1 << 24;

// The lower bound of 4 makes an accepted side a whole number of blocks. v & (v - 1) clears the
// lowest set bit: 64 & 63 is 0, while 12 & 11 leaves 8.
bool PowerOfTwo(uint32_t v) { return v >= 4 && (v & (v - 1)) == 0; }

// The % operator keeps the sign of v, so a negative remainder is lifted by m: Mod(-1, 32) is 31. m
// must be positive.
int32_t Mod(int64_t v, int64_t m) {
  const int64_t r = v % m;
  return (int32_t)(r < 0 ? r + m : r);
}
// Rounds down where plain division rounds toward zero, so block -1 falls in chunk -1 and not in
// chunk 0: -((1 + 127) / 128) is -1.
int64_t FloorDiv(int64_t v, int64_t m) { return v >= 0 ? v / m : -((-v + m - 1) / m); }

// Takes decoded bits: converts to DXT1 when needed and keeps level 0.
bool Finish(bool decoded, void* bits, uint32_t* palette, unsigned format, const GrDims& dims, CompassImage* out) {
  if (!decoded || !bits)
    return false;
  // From here on bits belongs to this function, and the refusal, the conversion and the plain copy
  // each free it once.
  if (!PowerOfTwo(dims.width) || !PowerOfTwo(dims.height)) {
    LogMsg(1, "Compass: a map picture of %u x %u (sides not powers of two of at least 4) refused", dims.width,
           dims.height);
    GrImageFree(bits);
    return false;
  }
  void* dxt = bits;
  if (format != GR_FORMAT_DXT1) {
    LogMsg(1, "Converting world minimap texture to DXT1.\n");
    dxt = GrImageAlloc(GR_FORMAT_DXT1, dims, 1, nullptr);
    GrImageBlt(dxt, nullptr, GR_FORMAT_DXT1, bits, palette, format, dims, 1, 0);
    GrImageFree(bits);
  }
  // A DXT1 block holds 16 texels in 8 bytes, half a byte a texel, so 512 x 512 takes 131072 bytes.
  const size_t bytes = (size_t)dims.width * dims.height / 2;
  out->width  = dims.width;
  out->height = dims.height;
  out->blocks.resize(bytes);
  std::memcpy(out->blocks.data(), static_cast<void**>(dxt)[0], bytes);
  GrImageFree(dxt);
  return true;
}

// The buffer's side is a power of two: the torus wraps by masking.
static_assert((kSideBlocks & (kSideBlocks - 1)) == 0 && (kChunkBlocks & (kChunkBlocks - 1)) == 0,
              "sides are powers of two");
// Copies n blocks of one row, splitting the run at the buffer's right edge. With bx = 30 and n =
// 4, two blocks go to columns 30 and 31 and two to columns 0 and 1 of the same row. Masking folds
// negative coordinates too, -1 becoming 31. n must not pass 32, or the second copy could run
// beyond the row.
void WriteBlocks(uint8_t* bits, int32_t bx, int32_t by, const uint8_t* src, int32_t n) {
  uint8_t* row = bits + (size_t)(by & (kSideBlocks - 1)) * kSideBlocks * 8;
  int32_t  x   = bx & (kSideBlocks - 1);
  if (x + n <= kSideBlocks) {
    std::memcpy(row + (size_t)x * 8, src, (size_t)n * 8);
    return;
  }
  const int32_t first = kSideBlocks - x;
  std::memcpy(row + (size_t)x * 8, src, (size_t)first * 8);
  std::memcpy(row, src + (size_t)first * 8, (size_t)(n - first) * 8);
}

}  // namespace

bool CompassDecodeDxt1(const void* bytes, uint32_t byteCount, CompassImage* out) {
  void*     bits    = nullptr;
  uint32_t* palette = nullptr;
  unsigned  format = 0, levels = 0;
  GrDims    dims{};
  const bool ok = GrImageDecode(byteCount, bytes, &bits, &palette, &format, &dims, &levels);
  return Finish(ok, bits, palette, format, dims, out);
}

bool CompassLoadDxt1(const wchar_t* name, CompassImage* out) {
  void*     bits    = nullptr;
  uint32_t* palette = nullptr;
  unsigned  format = 0, levels = 0;
  GrDims    dims{};
  const bool ok = GrImageLoad(name, &bits, &palette, &format, &dims, &levels);
  return Finish(ok, bits, palette, format, dims, out);
}

bool CompassNeededWindow(const MathRect& map, float cx, float cy, CompassWindow* out) {
  const double x = ((double)cx - map.x0) / kCompassTexelUnits;
  const double y = ((double)map.y1 - cy) / kCompassTexelUnits;
  const double r = kCompassRange / kCompassTexelUnits;
  // Tested before the casts below, because converting a NaN or an oversized double to an integer
  // is undefined.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kFarTexels || std::fabs(y) > kFarTexels)
    return false;
  // Down and up to multiples of 32 by masking (two's complement).
  constexpr int64_t kMask = ~(int64_t)(kAlign - 1);
  out->x0 = (int32_t)((int64_t)std::floor(x - r) & kMask);
  out->y0 = (int32_t)((int64_t)std::floor(y - r) & kMask);
  // Negating before and after the mask turns rounding down into rounding up: 100 becomes -100,
  // then -128, then 128.
  out->x1 = (int32_t)(-(-(int64_t)std::ceil(x + r) & kMask));
  out->y1 = (int32_t)(-(-(int64_t)std::ceil(y + r) & kMask));
  return true;
}

uint32_t CompassRefillStrips(const CompassWindow& n, const CompassWindow& f, CompassWindow out[4]) {
  // An empty filled window meets nothing, so the first Update after Setup refills the whole needed
  // window.
  const bool meet = f.x0 < f.x1 && f.y0 < f.y1 && n.x0 < f.x1 && f.x0 < n.x1 && n.y0 < f.y1 && f.y0 < n.y1;
  if (!meet) {
    out[0] = n;
    return 1;
  }
  uint32_t count = 0;
  if (n.y1 > f.y1)
    out[count++] = CompassWindow{n.x0, f.y1, n.x1, n.y1};
  if (n.y0 < f.y0)
    out[count++] = CompassWindow{n.x0, n.y0, n.x1, f.y0};
  // The side columns are cut to the common rows, since the row strips already cover the corners.
  // Going from 0..128 to 32..160 on both axes gives rows 128..160 at full width, then columns
  // 128..160 for rows 32..128 alone.
  const int32_t y0 = n.y0 > f.y0 ? n.y0 : f.y0;
  const int32_t y1 = n.y1 < f.y1 ? n.y1 : f.y1;
  if (n.x0 < f.x0)
    out[count++] = CompassWindow{n.x0, y0, f.x0, y1};
  if (n.x1 > f.x1)
    out[count++] = CompassWindow{f.x1, y0, n.x1, y1};
  return count;
}

CCompassMapBuffer::CCompassMapBuffer() : m_bits(COMPASS_MAP_BYTES, 0) {}

void CCompassMapBuffer::Setup(const Source& source) {
  m_source = source;
  const double w = ((double)source.map.x1 - source.map.x0) / kCompassTexelUnits;
  const double h = ((double)source.map.y1 - source.map.y0) / kCompassTexelUnits;
  // The map's texels rounded up to whole blocks; an unusable rectangle has none.
  m_mapBlocksW = std::isfinite(w) && w > 0 && w < kFarTexels ? (int32_t)std::ceil(std::floor(w) / 4) : 0;
  // A partly covered block counts as a whole one: 130 texels make 32.5, hence 33 blocks.
  m_mapBlocksH = std::isfinite(h) && h > 0 && h < kFarTexels ? (int32_t)std::ceil(std::floor(h) / 4) : 0;
  m_filled = CompassWindow{0, 0, 0, 0};
  m_stripCount = 0;
  // Slots are matched by chunk coordinates without the world number, so old ones could pass off
  // another world's ground as this one's.
  for (Slot& s : m_slots)
    s = Slot{};
  m_minimap      = CompassImage{};
  m_minimapTried = m_minimapOk = false;
  m_default      = CompassImage{};
  // On failure m_default still gets one block, as FillTiled takes its modulo by the picture's size
  // and a size of zero would divide by zero.
  if (source.defaultPicture.empty() || !source.load || !source.load(source.defaultPicture.c_str(), &m_default)) {
    // One block whose two words are all ones.
    m_default.width = m_default.height = 4;
    m_default.blocks.assign(8, 0xFF);
  }
}

// An Update that returns false leaves the strips alone, so they describe the last refill, not the
// last call.
uint32_t CCompassMapBuffer::LastStrips(CompassWindow out[4]) const {
  for (uint32_t i = 0; i < m_stripCount; ++i)
    out[i] = m_strips[i];
  return m_stripCount;
}

// Also true for a chunk that could not be loaded, because its slot stays in use to remember the
// failure.
bool CCompassMapBuffer::ChunkCached(uint32_t x, uint32_t y) const {
  for (const Slot& s : m_slots)
    if (s.used && s.x == x && s.y == y)
      return true;
  return false;
}

bool CCompassMapBuffer::Update(float cx, float cy) {
  CompassWindow needed;
  if (!CompassNeededWindow(m_source.map, cx, cy, &needed))
    return false;
  const CompassWindow& f = m_filled;
  if (f.x0 < f.x1 && needed.x0 >= f.x0 && needed.x1 <= f.x1 && needed.y0 >= f.y0 && needed.y1 <= f.y1)
    return false;
  // Raised before filling because Chunk stamps slots with it: chunks touched by one refill share a
  // stamp newer than those of earlier refills.
  ++m_updates;
  m_stripCount = CompassRefillStrips(needed, m_filled, m_strips);
  for (uint32_t i = 0; i < m_stripCount; ++i)
    FillRect(m_strips[i]);
  // Replaced, not merged: new strips wrap over blocks of the old window. Columns 128..160 land on
  // buffer columns 0..32, so ground outside needed may be gone.
  m_filled = needed;
  return true;
}

void CCompassMapBuffer::FillRect(const CompassWindow& w) {
  // Multiples of 4 also make the divisions below exact for negative coordinates, where truncation
  // would otherwise shift a block.
  ASSERT(!(w.x0 & 3) && !(w.x1 & 3) && !(w.y0 & 3) && !(w.y1 & 3));
  const int32_t bx0 = w.x0 / 4, bx1 = w.x1 / 4, by0 = w.y0 / 4, by1 = w.y1 / 4;
  if (bx0 >= bx1 || by0 >= by1)
    return;
  // The part on the map, clipped; everything else is the default picture.
  const int32_t ix0 = bx0 > 0 ? bx0 : 0, ix1 = bx1 < m_mapBlocksW ? bx1 : m_mapBlocksW;
  const int32_t iy0 = by0 > 0 ? by0 : 0, iy1 = by1 < m_mapBlocksH ? by1 : m_mapBlocksH;
  if (ix0 >= ix1 || iy0 >= iy1) {
    FillDefault(bx0, bx1, by0, by1);
    return;
  }
  // Two full-width bands above and below the map, then the pieces left and right of it. A band of
  // no size costs nothing, as its loops do not run.
  FillDefault(bx0, bx1, by0, iy0);
  FillDefault(bx0, bx1, iy1, by1);
  FillDefault(bx0, ix0, iy0, iy1);
  FillDefault(ix1, bx1, iy0, iy1);
  // The mission's picture takes precedence, and the chunks are not tried even when it cannot be
  // read.
  if (!m_source.minimap.empty()) {
    if (const CompassImage* mini = Minimap())
      FillTiled(*mini, ix0, ix1, iy0, iy1);
    else
      FillDefault(ix0, ix1, iy0, iy1);
    return;
  }
  if (m_source.place.x0 == m_source.place.x1) {
    FillDefault(ix0, ix1, iy0, iy1);
    return;
  }
  FillWorld(ix0, ix1, iy0, iy1);
}

void CCompassMapBuffer::FillDefault(int32_t bx0, int32_t bx1, int32_t by0, int32_t by1) {
  FillTiled(m_default, bx0, bx1, by0, by1);
}

// The source block follows from the map position and not from the strip's corner, so strips filled
// at different times join without a seam.
void CCompassMapBuffer::FillTiled(const CompassImage& img, int32_t bx0, int32_t bx1, int32_t by0, int32_t by1) {
  const int32_t wb = (int32_t)img.width / 4, hb = (int32_t)img.height / 4;
  for (int32_t by = by0; by < by1; ++by) {
    const uint8_t* row = img.blocks.data() + (size_t)Mod(by, hb) * wb * 8;
    for (int32_t bx = bx0; bx < bx1;) {
      // Runs up to the picture's right edge.
      const int32_t sx  = Mod(bx, wb);
      // With a picture 2 blocks wide, columns 5..8 are copied as a run of 1 from source column 1,
      // then a run of 2 from column 0.
      const int32_t run = bx1 - bx < wb - sx ? bx1 - bx : wb - sx;
      WriteBlocks(m_bits.data(), bx, by, row + (size_t)sx * 8, run);
      bx += run;
    }
  }
}

// Cuts the rectangle where chunks meet and copies one piece at a time. With px = 0, columns
// 120..136 become 8 blocks from column 120 of chunk 0 and 8 from column 0 of chunk 1.
void CCompassMapBuffer::FillWorld(int32_t bx0, int32_t bx1, int32_t by0, int32_t by1) {
  // The place's corner taken to whole blocks.
  const int64_t px = FloorDiv(m_source.place.x0, 4), py = FloorDiv(m_source.place.y0, 4);
  for (int32_t by = by0; by < by1;) {
    const int64_t sy    = py + by;
    const int64_t cy    = FloorDiv(sy, kChunkBlocks);
    const int32_t yIn   = Mod(sy, kChunkBlocks);
    const int32_t yRows = by1 - by < kChunkBlocks - yIn ? by1 - by : kChunkBlocks - yIn;
    for (int32_t bx = bx0; bx < bx1;) {
      const int64_t sx    = px + bx;
      const int64_t cx    = FloorDiv(sx, kChunkBlocks);
      const int32_t xIn   = Mod(sx, kChunkBlocks);
      const int32_t xRun  = bx1 - bx < kChunkBlocks - xIn ? bx1 - bx : kChunkBlocks - xIn;
      // Checked before the cast to unsigned, which would turn chunk -1 into a huge valid-looking
      // number.
      const bool    onGrid = cx >= 0 && cy >= 0 && cx <= UINT32_MAX && cy <= UINT32_MAX;
      const CompassImage* chunk = onGrid ? Chunk((uint32_t)cx, (uint32_t)cy) : nullptr;
      if (chunk) {
        // Chunk has checked the size, so this offset stays inside the picture. The pointer is used
        // at once because a later Chunk call may reuse the slot.
        const uint8_t* src = chunk->blocks.data() + ((size_t)yIn * kChunkBlocks + xIn) * 8;
        for (int32_t r = 0; r < yRows; ++r, src += (size_t)kChunkBlocks * 8)
          WriteBlocks(m_bits.data(), bx, by + r, src, xRun);
      } else {
        FillDefault(bx, bx + xRun, by, by + yRows);
      }
      bx += xRun;
    }
    by += yRows;
  }
}

const CompassImage* CCompassMapBuffer::Chunk(uint32_t x, uint32_t y) {
  Slot* slot = nullptr;
  for (Slot& s : m_slots) {
    // An unused slot holds x = y = 0 and would pass for chunk (0, 0) without the used test.
    if (s.used && s.x == x && s.y == y) {
      s.lastUse = m_updates;
      return s.loaded ? &s.image : nullptr;
    }
  }
  // An empty slot, else the one used longest ago (the first of equals).
  for (Slot& s : m_slots) {
    if (!s.used) {
      slot = &s;
      break;
    }
    if (!slot || s.lastUse < slot->lastUse)
      slot = &s;
  }
  *slot        = Slot{};
  // The slot is claimed before loading, so a failure is remembered with loaded still false. Later
  // refills then get null without reading or logging again, until the slot is dropped.
  slot->used    = true;
  slot->x       = x;
  slot->y       = y;
  slot->lastUse = m_updates;
  const wchar_t* name = m_source.chunkFile ? m_source.chunkFile(m_source.world, x, y) : nullptr;
  if (!name || !m_source.load)
    return nullptr;
  ++m_chunkLoads;
  if (!m_source.load(name, &slot->image)) {
    LogMsg(1, "Compass: world chunk %u, %u unreadable; the default picture instead", x, y);
    return nullptr;
  }
  // The loader accepts other powers of two, but FillWorld steps by 128 blocks a row and would read
  // past the end of a 256 x 256 picture.
  if (slot->image.width != COMPASS_CHUNK_SIDE || slot->image.height != COMPASS_CHUNK_SIDE) {
    LogMsg(1, "Compass: world chunk %u, %u is %u x %u, not %u x %u; the default picture instead", x, y,
           slot->image.width, slot->image.height, COMPASS_CHUNK_SIDE, COMPASS_CHUNK_SIDE);
    slot->image = CompassImage{};
    return nullptr;
  }
  slot->loaded = true;
  return &slot->image;
}

const CompassImage* CCompassMapBuffer::Minimap() {
  // The attempt is recorded before its result, so an unreadable picture is read and logged once
  // per Setup and not for each strip.
  if (!m_minimapTried) {
    m_minimapTried = true;
    m_minimapOk    = m_source.load && m_source.load(m_source.minimap.c_str(), &m_minimap);
    if (!m_minimapOk)
      LogMsg(1, "Compass: the mission's map picture is unreadable; the default picture instead");
  }
  return m_minimapOk ? &m_minimap : nullptr;
}
