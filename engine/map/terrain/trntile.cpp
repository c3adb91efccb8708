// Terrain tile texture files: loading, expansion and the solid substitute.
#include "engine/map/terrain/trntile.h"

#include <cstdio>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/gr/gr.h"
#include "engine/gr/img/img.h"
#include "engine/map/terrain/trnshape.h"

namespace {

// A DXT3 block covers 4 x 4 texels: 8 bytes of 4-bit alpha, two 16-bit endpoint colours, then 4
// bytes of 2-bit colour indices. The block code below relies on these offsets.
constexpr uint32_t kBlockBytes = 16;
constexpr uint32_t kQuarter    = 64;  // the 64 x 64 level the cells are drawn from
constexpr uint32_t kLowResChain = 8;  // levels of a full 128 x 128 chain

// Built byte by byte, so p needs no alignment and the value is little-endian on any host.
inline uint32_t Get32(const uint8_t* p) {
  return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline void Put32(CArray<uint8_t>* out, uint32_t v) {
  uint8_t* p = out->New(4);
  for (int i = 0; i < 4; ++i)
    p[i] = (uint8_t)(v >> (8 * i));
}

// An image here is a table of pointers, one per mip level, rather than one contiguous buffer.
inline uint8_t* Level(void* bits, unsigned level) {
  return static_cast<uint8_t*>(static_cast<void**>(bits)[level]);
}
// Levels narrower than 4 texels still take one whole block, so a side of 2 or 1 gives 1 and not 0.
inline uint32_t BlocksAcross(uint32_t side, unsigned level) {
  const uint32_t d = side >> level;
  return d < 4 ? 1 : d / 4;
}

// Display name of a file for messages: "%#08x" of an archive file id.
std::wstring DisplayName(const wchar_t* name) {
  if (!name)
    return L"";
  const uint32_t id = ExtractArchiveFileId(name);
  if (!id)
    return name;
  char text[16];
  // The width of 8 counts the "0x", so 0x1234 prints as 0x001234. A full 32-bit id takes 10
  // characters and still fits the buffer.
  std::snprintf(text, sizeof(text), "%#08x", id);
  return std::wstring(text, text + StrLenA(text));
}

// The block turned by 180 degrees: texels in reverse order, endpoints kept.
void TurnBlock(uint8_t* out, const uint8_t* in) {
  // Alpha is 16 nibbles, so reversing the bytes and swapping the nibbles in each reverses all
  // texels: 0xAB in byte 7 becomes 0xBA in byte 0. The input is read after output is written, so
  // out and in must not overlap.
  for (int i = 0; i < 8; ++i)
    out[i] = (uint8_t)(in[7 - i] >> 4 | in[7 - i] << 4);
  for (int i = 8; i < 12; ++i)
    out[i] = in[i];
  // The same reversal for 2-bit indices, four to a byte: 0x1B (0,1,2,3) becomes 0xE4 (3,2,1,0).
  for (int i = 0; i < 4; ++i) {
    const uint8_t b = in[15 - i];
    out[12 + i]     = (uint8_t)((b & 3) << 6 | (b >> 2 & 3) << 4 | (b >> 4 & 3) << 2 | b >> 6);
  }
}

// A 64 x 64 copy of level 2 of the tile with each 32 x 32 quadrant turned
// by 180 degrees in place, with its own mip levels.
void* TurnedQuarter(void* tile) {
  void*          copy = GrImageAlloc(GR_FORMAT_DXT3, GrDims{kQuarter, kQuarter}, 0, nullptr);
  const uint8_t* src  = Level(tile, 2);
  uint8_t*       dst  = Level(copy, 0);
  const uint32_t across = kQuarter / 4;  // 16 blocks, 8 a quadrant
  for (uint32_t by = 0; by < across; ++by)
    for (uint32_t bx = 0; bx < across; ++bx) {
      // (qx, qy) is the first block of the quadrant. Mirroring within it keeps each block in its
      // own quadrant: block (9, 0) has qx 8 and goes to (14, 7). Together with TurnBlock this
      // turns the texels exactly, without recompressing them.
      const uint32_t qx = bx / 8 * 8, qy = by / 8 * 8;
      const uint32_t tx = qx + 7 - (bx - qx), ty = qy + 7 - (by - qy);
      TurnBlock(dst + (ty * across + tx) * kBlockBytes, src + (by * across + bx) * kBlockBytes);
    }
  // ComposeCells blits several levels from this copy, so the smaller ones must show the turned
  // picture too.
  GrImageGenerateMips(copy, nullptr, GR_FORMAT_DXT3, GrDims{kQuarter, kQuarter}, 1, 0, 1.0f);
  return copy;
}

// Level 2 of the tile as an image of its own (its chain starts there).
void* QuarterOf(void* tile) {
  // The result points into the tile's own level table. It lives only as long as the tile and must
  // not be freed.
  return static_cast<void**>(tile) + 2;
}

// The 16 shape cells: cell k covers corner mask k with its first shape,
// then its second drawn over it by alpha.
void ComposeCells(void* lowRes, void* tile, void* turned) {
  for (uint32_t k = 0; k < 16; ++k) {
    const TrnShapePair& pair = TrnShapeForMask(k);
    // Cells run row by row, four to a row: mask 6 lands in column 2 of row 1.
    const GrDims        at{k % 4 * TRN_LTILE_CELL, k / 4 * TRN_LTILE_CELL};
    for (int s = 0; s < 2; ++s) {
      const uint16_t shape = s ? pair.second : pair.first;
      if (shape == TRN_SHAPE_NONE)
        continue;
      const uint32_t q = TrnShapeQuadrant(shape);
      // Quadrants are numbered the same way, two to a row: q = 3 gives the rectangle from (32, 32)
      // to (64, 64).
      const ImgRect  r{q % 2 * 32, q / 2 * 32, q % 2 * 32 + 32, q / 2 * 32 + 32};
      // The first shape is copied and the second blended over it, so the loop order matters.
      GrImageBltRect(lowRes, nullptr, GR_FORMAT_DXT3, at, GrDims{TRN_LTILE_SIDE, TRN_LTILE_SIDE},
                     TrnShapeTurned(shape) ? turned : QuarterOf(tile), nullptr, GR_FORMAT_DXT3, r,
                     GrDims{kQuarter, kQuarter}, TRN_LTILE_LEVELS, s ? GR_BLT_BLEND : 0);
    }
  }
}

// Reorders the four top levels cell-major: cells 0..15 in row order, each
// cell's blocks row by row.
void RetileCells(void* lowRes) {
  // Sized for level 0, the largest; smaller levels use only its front part.
  uint8_t order[TRN_LTILE_SIDE / 4 * TRN_LTILE_SIDE / 4 * kBlockBytes];
  for (unsigned level = 0; level < TRN_LTILE_LEVELS; ++level) {
    // The cell side in blocks halves with each level, down to a single block at the fourth. One
    // level further a block would span several cells and could not be assigned to one.
    const uint32_t across = BlocksAcross(TRN_LTILE_SIDE, level), cell = across / 4;
    uint8_t*       bits   = Level(lowRes, level);
    uint8_t*       o      = order;
    // At level 0 of a 128 texel side, across is 32 and cell is 8. Cell 5 then starts at source
    // block 8 * 32 + 8 = 264 and moves to block 5 * 64 = 320.
    for (uint32_t k = 0; k < 16; ++k)
      for (uint32_t y = 0; y < cell; ++y)
        for (uint32_t x = 0; x < cell; ++x, o += kBlockBytes)
          MemCopy(o, bits + ((k / 4 * cell + y) * across + k % 4 * cell + x) * kBlockBytes, kBlockBytes);
    MemCopy(bits, order, (size_t)(o - order));
  }
}

void FillBlocks(void* bits, uint32_t side, unsigned levels, const uint8_t block[16]) {
  for (unsigned l = 0; l < levels; ++l) {
    const uint32_t n = BlocksAcross(side, l) * BlocksAcross(side, l);
    for (uint32_t i = 0; i < n; ++i)
      MemCopy(Level(bits, l) + i * kBlockBytes, block, kBlockBytes);
  }
}

// Full alpha, both endpoints 0xFFFF and all indices 0: every texel is opaque white.
const uint8_t kWhite[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};

// Replaces whatever images the tile holds, so both pointers must be null or owned by the tile on
// entry.
void Solid(TrnTileTexture* tile) {
  if (tile->lowRes)
    GrImageFree(tile->lowRes);
  if (tile->highRes)
    GrImageFree(tile->highRes);
  tile->lowRes  = GrImageAlloc(GR_FORMAT_DXT3, GrDims{TRN_LTILE_SIDE, TRN_LTILE_SIDE}, 0, nullptr);
  tile->highRes = GrImageAlloc(GR_FORMAT_DXT3, GrDims{TRN_TILE_SIDE, TRN_TILE_SIDE}, 0, nullptr);
  FillBlocks(tile->lowRes, TRN_LTILE_SIDE, kLowResChain, kWhite);
  RetileCells(tile->lowRes);
  FillBlocks(tile->highRes, TRN_TILE_SIDE, TRN_TILE_LEVELS, kWhite);
  tile->avgColor = TRN_TILE_SOLID_COLOR;
}

// Decodes an image and keeps it only when it is DXT3 of side x side with at
// least `levels` levels.
void* DecodeAs(uint32_t bytes, const void* data, uint32_t side, unsigned levels) {
  void*    bits = nullptr;
  unsigned format, have;
  GrDims   dims;
  if (!GrImageDecode(bytes, data, &bits, nullptr, &format, &dims, &have))
    return nullptr;
  // Extra levels are accepted, missing ones are not, as callers index the level table without
  // further checks.
  if (format != GR_FORMAT_DXT3 || dims.width != side || dims.height != side || have < levels) {
    GrImageFree(bits);
    return nullptr;
  }
  return bits;
}

}  // namespace

bool TrnTileIsExpanded(uint32_t bytes, const void* data) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // The size test comes first, so the reads from the end cannot start before the buffer.
  return p && bytes >= TRN_TILE_TRAILER_BYTES && Get32(p + bytes - 4) == TRN_TILE_TRAILER_MAGIC &&
         Get32(p + bytes - 8) == 0;
}

uint16_t TrnTileAverageColor(const uint8_t block[16]) {
  const uint32_t c[2] = {block[8] | (uint32_t)block[9] << 8, block[10] | (uint32_t)block[11] << 8};
  uint32_t       e[2][3];
  for (int i = 0; i < 2; ++i) {
    const uint32_t r = c[i] >> 11, g = c[i] >> 5 & 63, b = c[i] & 31;
    // The top bits are repeated in the low ones so that full scale stays full: 31 becomes 248 | 7
    // = 255.
    e[i][0] = r << 3 | r >> 2;
    e[i][1] = g << 2 | g >> 4;
    e[i][2] = b << 3 | b >> 2;
  }
  uint32_t       v[3];
  // The lowest two bits belong to the block's first texel, the only one evaluated.
  const uint32_t index = block[12] & 3;
  for (int ch = 0; ch < 3; ++ch) {
    const uint32_t a = e[0][ch], b = e[1][ch];
    // Indices 2 and 3 lie a third of the way in from either endpoint, rounded: 255 and 0 give 170
    // and 85.
    v[ch] = index == 0 ? a : index == 1 ? b : index == 2 ? (2 * a + b + 1) / 3 : (a + 2 * b + 1) / 3;
  }
  // Rounds back to 5, 6 and 5 bits. Subtracting v / 32 or v / 64 first keeps the top in range: 255
  // gives (255 - 7 + 4) / 8 = 31, where plain rounding would give 32 and spill into the next
  // field.
  const uint32_t r = (v[0] - v[0] / 32 + 4) / 8, g = (v[1] - v[1] / 64 + 2) / 4, b = (v[2] - v[2] / 32 + 4) / 8;
  return (uint16_t)(r << 11 | g << 5 | b);
}

void* TrnTileBuildLowRes(void* tile) {
  ASSERT(tile);
  void* turned = TurnedQuarter(tile);
  void* lowRes = GrImageAlloc(GR_FORMAT_DXT3, GrDims{TRN_LTILE_SIDE, TRN_LTILE_SIDE}, 0, nullptr);
  // Composition addresses the image in ordinary rows, so the cells may be reordered only
  // afterwards. The caller frees the result.
  ComposeCells(lowRes, tile, turned);
  RetileCells(lowRes);
  GrImageFree(turned);
  return lowRes;
}

// Output is the full-chain image, then a RIFF container with the low-res image and average colour,
// then a trailer of offset, zero and magic. It is collected in a local buffer, so out is unchanged
// on failure.
bool TrnTileExpand(uint32_t bytes, const void* data, CArray<uint8_t>* out) {
  ASSERT(out);
  // One level is enough, as the rest of the chain is generated below.
  void* tile = DecodeAs(bytes, data, TRN_TILE_SIDE, 1);
  if (!tile)
    return false;
  const GrDims dims{TRN_TILE_SIDE, TRN_TILE_SIDE};
  GrImageGenerateMips(tile, nullptr, GR_FORMAT_DXT3, dims, 1, 0, 1.0f);
  CArray<uint8_t> buffer;
  bool            ok = GrImageSave(&buffer, L"attx", tile, nullptr, GR_FORMAT_DXT3, dims, TRN_TILE_LEVELS);
  if (ok) {
    void* lowRes = TrnTileBuildLowRes(tile);
    HRiff            riff  = RiffCreate(TRN_TILE_RIFF_TYPE);
    CArray<uint8_t>* chunk = RiffChunkCreate(riff, TRN_TILE_CHUNK_LOWRES);
    ok = GrImageSave(chunk, L"dds", lowRes, nullptr, GR_FORMAT_DXT3, GrDims{TRN_LTILE_SIDE, TRN_LTILE_SIDE},
                     TRN_LTILE_LEVELS);
    RiffChunkCommit(riff, TRN_TILE_CHUNK_LOWRES);
    // The smallest saved level has already averaged the tile down, so its first texel stands for
    // the whole.
    const uint16_t avg = TrnTileAverageColor(Level(tile, TRN_TILE_LEVELS - 1));
    chunk              = RiffChunkCreate(riff, TRN_TILE_CHUNK_COLOR);
    uint8_t* p         = chunk->New(2);
    p[0] = (uint8_t)avg, p[1] = (uint8_t)(avg >> 8);
    RiffChunkCommit(riff, TRN_TILE_CHUNK_COLOR);
    // Taken before the container is appended: it is both the image's length and the container's
    // start.
    const uint32_t offset = buffer.Count();
    RiffWrite(riff, &buffer);
    HandleClose(riff);
    Put32(&buffer, offset);
    Put32(&buffer, 0);
    Put32(&buffer, TRN_TILE_TRAILER_MAGIC);
    GrImageFree(lowRes);
  }
  GrImageFree(tile);
  if (ok)
    out->Add(buffer.Count(), buffer.Ptr());
  return ok;
}

bool TrnTileReadExpanded(uint32_t bytes, const void* data, void** lowRes, void** highRes, uint16_t* avgColor) {
  *lowRes = *highRes = nullptr;
  if (!TrnTileIsExpanded(bytes, data))
    return false;
  const uint8_t* p      = static_cast<const uint8_t*>(data);
  const uint32_t offset = Get32(p + bytes - TRN_TILE_TRAILER_BYTES);
  // The container lies between the image and the trailer.
  if (offset > bytes - TRN_TILE_TRAILER_BYTES)
    return false;
  // Cannot wrap, given the checks above. With a 12-byte trailer, 1000 bytes and offset 800 leave
  // 188.
  const uint32_t length = bytes - TRN_TILE_TRAILER_BYTES - offset;
  if (RiffGetType(length, p + offset) != TRN_TILE_RIFF_TYPE)
    return false;
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, length, p + offset);
  if (!riff)
    return false;
  size_t         n;
  const uint8_t* chunk = RiffChunkLock(riff, TRN_TILE_CHUNK_LOWRES, &n);
  void*          low   = nullptr;
  if (chunk) {
    low = DecodeAs((uint32_t)n, chunk, TRN_LTILE_SIDE, TRN_LTILE_LEVELS);
    RiffChunkUnlock(riff, TRN_TILE_CHUNK_LOWRES);
  }
  bool     ok  = low != nullptr;
  uint16_t avg = 0;
  if (ok) {
    chunk = RiffChunkLock(riff, TRN_TILE_CHUNK_COLOR, &n);
    ok    = chunk && n == 2;
    if (ok)
      avg = (uint16_t)(chunk[0] | chunk[1] << 8);
    if (chunk)
      RiffChunkUnlock(riff, TRN_TILE_CHUNK_COLOR);
  }
  HandleClose(riff);
  // Decoded last, once the container has proved good. The offset serves as the image's length.
  void* high = ok ? DecodeAs(offset, p, TRN_TILE_SIDE, TRN_TILE_LEVELS) : nullptr;
  // Either both images are handed over or neither: a low-res image already decoded is freed and
  // the out pointers stay null.
  if (!high) {
    if (low)
      GrImageFree(low);
    return false;
  }
  *lowRes   = low;
  *highRes  = high;
  *avgColor = avg;
  return true;
}

// False means the solid substitute is in place, so the tile has both images either way.
bool TrnTileTextureLoad(TrnTileTexture* tile, HFile file) {
  ASSERT(tile);
  if (!file) {
    Solid(tile);
    return false;
  }
  uint32_t       bytes = 0;
  const void*    data  = FileReadAll(file, &bytes);
  void*          low   = nullptr;
  void*          high  = nullptr;
  uint16_t       avg   = 0;
  bool           ok;
  if (TrnTileIsExpanded(bytes, data)) {
    ok = TrnTileReadExpanded(bytes, data, &low, &high, &avg);
    FileFreeBuffer(file, data);
  } else {
    LogMsgW(1, L"Bloating terrain texture: '%s'", DisplayName(tile->name).c_str());
    CArray<uint8_t> expanded;
    ok = TrnTileExpand(bytes, data, &expanded);
    FileFreeBuffer(file, data);
    if (ok) {
      // Written back once; without write access the expanded bytes serve
      // this load and the file is expanded again next time.
      if (!FileIsWritable(file) || !FileWriteAll(file, expanded.Ptr(), expanded.Count()))
        LogMsgW(2, L"Terrain texture '%s' could not be written back.", DisplayName(tile->name).c_str());
      // Fresh expansions go through the same reader as stored ones, so both paths yield the same
      // layout and checks.
      ok = TrnTileReadExpanded(expanded.Count(), expanded.Ptr(), &low, &high, &avg);
    }
  }
  if (!ok) {
    Solid(tile);
    return false;
  }
  // The old images are released only now that their replacements are complete.
  if (tile->lowRes)
    GrImageFree(tile->lowRes);
  if (tile->highRes)
    GrImageFree(tile->highRes);
  tile->lowRes   = low;
  tile->highRes  = high;
  tile->avgColor = avg;
  return true;
}

// Returns a tile even when loading fails. The name is copied, and TrnTileTextureDestroy frees the
// copy.
TrnTileTexture* TrnTileTextureCreate(const wchar_t* name, HFile file) {
  ASSERT(name);
  TrnTileTexture* tile = new TrnTileTexture;
  tile->name           = StrDup(name);
  if (!TrnTileTextureLoad(tile, file))
    LogMsgW(2, L"Terrain texture '%s' failed to load.Solid texture substituted.", DisplayName(name).c_str());
  return tile;
}

TrnTileTexture* TrnTileTextureCreateSolid() {
  TrnTileTexture* tile = new TrnTileTexture;
  tile->name           = StrDup(L"SolidWhite");
  Solid(tile);
  return tile;
}

void TrnTileTextureDestroy(TrnTileTexture* tile) {
  if (!tile)
    return;
  if (tile->lowRes)
    GrImageFree(tile->lowRes);
  if (tile->highRes)
    GrImageFree(tile->highRes);
  // The tile leaves both lists before its memory goes, as the links are part of it.
  tile->link.m_linkToFull.Unlink();
  tile->link.m_linkToSlot.Unlink();
  FREE(tile->name);
  delete tile;
}
