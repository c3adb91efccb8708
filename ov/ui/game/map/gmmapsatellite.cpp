// The exploration fade's textures and chunk geosets. See gmmapexplore.h.
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "ov/char/cli/charmap.h"
#include "ov/const/const.h"
#include "ov/ui/game/map/gmmapexplore.h"

namespace {
enum : uint32_t {
  // Three position floats and two coordinate pairs make 7 floats a vertex, the size the
  // static_assert in the geoset builder checks.
  CHUNK_VERTEX_FORMAT   = GR_FVF_POSITION | GR_FVF_TEXCOORDS(2),  // 769
  SATELLITE_FLAGS       = GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_ENABLE_MODIFICATION | 0x20 | 0x10,  // 368
  SATELLITE_LOAD_FLAGS  = GR_TEXTURE_BLIT_SOURCE,
  UPDATE_TEXTURE_FLAGS  = GR_TEXTURE_BLIT_SOURCE | 0x10 | GR_TEXTURE_NO_MIPS,  // 50: the bits stay the caller's
};
}  // namespace

// The result carries the array's pointer and count, not the words, so use it at once and don't
// keep it past a change to the map bits.
GmMapExploreBits GmMapExploreCurrentBits() {
  const CharCliMapDims    dims  = CharCliGetMapDims();
  const CArray<uint32_t>& words = CharCliGetMapBits();
  return GmMapExploreBits{words.Ptr(), words.Count(), dims.width, dims.height};
}

HGrGeoset GmMapViewBuildChunkGeoset(const MathRect& rect, const GmMapExploreBits& bits, int64_t bx, int64_t by) {
  auto* vertices = static_cast<GmMapChunkVertex*>(ALLOC(sizeof(GmMapChunkVertex) * GM_MAP_CHUNK_VERTICES));
  auto* indices  = static_cast<uint16_t*>(ALLOC(sizeof(uint16_t) * GM_MAP_CHUNK_INDICES));
  GmMapExploreChunkVertices(bits, rect.x0, rect.y0, rect.x1, rect.y1, bx, by, vertices, indices);
  static_assert(sizeof(GmMapChunkVertex) == 7 * sizeof(float), "position and two coordinate sets");
  const HGrGeoset geoset =
      GrGeosetCreate(GM_MAP_CHUNK_VERTICES, CHUNK_VERTEX_FORMAT, vertices, GM_MAP_CHUNK_INDICES, indices, 0);
  FREE(vertices);
  FREE(indices);
  return geoset;
}

// Tiles are appended to s->textures, so the list must be empty on entry; leftover tiles would
// shift the r * cols + c index.
bool GmMapSatelliteCreate(GmMapSatellite* s, uint32_t world, uint32_t cols, uint32_t rows, uint32_t size) {
  // DXT3 stores blocks of 4 x 4 texels, hence the minimum. For the power of two test, 256 & 255 is
  // 0 and passes, while 6 & 5 is 4 and is refused.
  if (size < 4 || (size & (size - 1)) || !cols || !rows) {
    LogMsg(1, "Map: satellite tiles %u x %u of %u texels refused", cols, rows, size);
    return false;
  }
  s->cols = cols;
  s->rows = rows;
  s->size = size;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < cols; ++c) {
      HGrTexture tile = GrTextureCreateEmpty(GR_FORMAT_DXT3, GrDims{size, size}, 1, SATELLITE_FLAGS);
      const wchar_t* name = ConstWorldMapGetSatelliteFile(world, ConstWorldTile{c, r});
      if (tile && name) {
        HGrTexture image = GrTextureLoad(name, SATELLITE_LOAD_FLAGS);
        if (image) {
          GrTextureBltAll(tile, GrPoint2{0, 0}, image, 0);
          HandleClose(image);
        }
      }
      // A null tile is added too, which keeps the row-major index intact; the update skips it. A
      // missing image doesn't fail the call either.
      s->textures.Add(tile);
    }
  return true;
}

void GmMapSatelliteDestroy(GmMapSatellite* s) {
  for (uint32_t i = 0; i < s->textures.Count(); ++i)
    HandleRelease(s->textures[i]);
  s->textures.SetCount(0);
  // Zero rows and columns make a later update loop over nothing.
  s->cols = s->rows = s->size = 0;
}

// Rewrites the fade for the tiles touched by the given area: each gets a small DXT3 image built
// from the bits and blitted over it.
void GmMapSatelliteUpdate(const GmMapSatellite& s, const GmMapExploreBits& bits, int64_t x0, int64_t y0, int64_t x1,
                          int64_t y1) {
  for (uint32_t r = 0; r < s.rows; ++r)
    for (uint32_t c = 0; c < s.cols; ++c) {
      GmMapTexelUpdate u;
      const HGrTexture tile = s.textures[r * s.cols + c];
      if (!tile || !GmMapExploreTileUpdate(x0, y0, x1, y1, c, r, s.size, s.cols, s.rows, &u))
        continue;
      uint32_t bytes = 0;
      void*    image = GrImageAlloc(GR_FORMAT_DXT3, GrDims{u.w, u.h}, 1, &bytes);
      uint8_t* level = static_cast<uint8_t*>(static_cast<void**>(image)[0]);
      // Counted in whole blocks: a 64 x 32 update has 16 x 8 = 128 of them.
      const size_t levelBytes = (size_t)(u.w / 4) * (u.h / 4) * GM_MAP_DXT3_BLOCK;
      std::memset(level, 0, levelBytes);
      if (GmMapExploreFillImage(bits, u, level, levelBytes)) {
        HGrTexture update = GrTextureCreate(image, GR_FORMAT_DXT3, GrDims{u.w, u.h}, 1, UPDATE_TEXTURE_FLAGS);
        if (update) {
          const MathRect whole{0, 0, (float)u.w, (float)u.h};
          // u.x and u.y count texels across the whole map, so the tile's origin comes off: with
          // size 256 and column 1, 300 becomes 44. Preserving the destination RGB keeps the
          // satellite picture and lets only the alpha change.
          GrTextureBlt(tile, GrPoint2{(float)(u.x - c * s.size), (float)(u.y - r * s.size)}, update, whole, 0,
                       GR_BLT_PRESERVE_DEST_RGB);
          HandleClose(update);
        }
      }
      GrImageFree(image);
    }
}
