#pragma once
// The compass map's picture: a 128 x 128 DXT1 buffer addressed modulo its
// side (a torus) that holds the ground around the compass's centre, one
// texel per 96 x 96 world units. A move refills only the strips of the
// needed window (aligned to 32 texels) that the filled window lacks, by
// copying whole 4 x 4 blocks from the world picture's 512 x 512 chunks (a
// cache of four, least recently used dropped), from the mission's own
// minimap picture, or from the default picture outside the map and where a
// chunk is missing or refused.

#include <cstdint>
#include <string>
#include <vector>

#include "base/rtl/math.h"
#include "ov/ui/game/compass/compassrules.h"

enum : uint32_t {
  COMPASS_MAP_SIDE   = 128,  // texels a side of the buffer
  COMPASS_MAP_ALIGN  = 32,   // the needed window's alignment
  COMPASS_CHUNK_SIDE = 512,  // texels a side of a world chunk
  COMPASS_CHUNK_SLOTS = 4,
  COMPASS_MAP_BYTES  = COMPASS_MAP_SIDE * COMPASS_MAP_SIDE / 2,
};
constexpr float kCompassTexelUnits = 96.0f;

// A DXT1 picture: its sides and its blocks row by row (8 bytes each).
struct CompassImage {
  uint32_t             width = 0, height = 0;
  std::vector<uint8_t> blocks;
};
// Decodes (or reads) a picture and makes it DXT1 (converting other formats,
// logged "Converting world minimap texture to DXT1."). False for data no
// reader takes and for sides that are not powers of two of at least 4.
bool CompassDecodeDxt1(const void* bytes, uint32_t byteCount, CompassImage* out);
bool CompassLoadDxt1(const wchar_t* name, CompassImage* out);

// A texel window [x0, x1) x [y0, y1) of the map's texels (rows downward from
// the map's top edge).
struct CompassWindow {
  int32_t x0, y0, x1, y1;
};
// The window the disc needs around world point (cx, cy) on a map of the
// given world rectangle; false when the point or rectangle is not finite or
// lies too far out to address.
bool     CompassNeededWindow(const MathRect& map, float cx, float cy, CompassWindow* out);
// The strips of needed that filled lacks, in filling order (rows below,
// rows above, columns left, columns right); the whole needed window when
// the two do not meet. Their count (0 when needed lies inside filled).
uint32_t CompassRefillStrips(const CompassWindow& needed, const CompassWindow& filled, CompassWindow out[4]);

class CCompassMapBuffer {
 public:
  // Where the pictures come from. chunkFile: the file of world chunk (x, y),
  // null for none; load: reads a picture as DXT1 (CompassLoadDxt1).
  struct Source {
    MathRect     map;      // the map's world rectangle
    CompassPlace place;    // the map's place in the world picture (texels)
    uint32_t     world = 0;
    std::wstring minimap;  // the mission's own picture; empty: none
    std::wstring defaultPicture;
    const wchar_t* (*chunkFile)(uint32_t world, uint32_t x, uint32_t y) = nullptr;
    bool (*load)(const wchar_t* name, CompassImage* out) = CompassLoadDxt1;
  };

  CCompassMapBuffer();
  void Setup(const Source& source);
  // Refills for the centre; true when the filled window changed.
  bool Update(float cx, float cy);

  const uint8_t*       Bits() const { return m_bits.data(); }
  const CompassWindow& Filled() const { return m_filled; }
  uint32_t             UpdateCount() const { return m_updates; }
  // Strips filled by the last refill.
  uint32_t             LastStrips(CompassWindow out[4]) const;
  // Chunk loads so far; whether chunk (x, y) is in the cache.
  uint32_t             ChunkLoads() const { return m_chunkLoads; }
  bool                 ChunkCached(uint32_t x, uint32_t y) const;
  const CompassImage&  DefaultPicture() const { return m_default; }

 private:
  struct Slot {
    bool         used = false, loaded = false;
    uint32_t     x = 0, y = 0, lastUse = 0;
    CompassImage image;
  };
  void                FillRect(const CompassWindow& w);
  void                FillDefault(int32_t bx0, int32_t bx1, int32_t by0, int32_t by1);
  void                FillTiled(const CompassImage& img, int32_t bx0, int32_t bx1, int32_t by0, int32_t by1);
  void                FillWorld(int32_t bx0, int32_t bx1, int32_t by0, int32_t by1);
  const CompassImage* Chunk(uint32_t x, uint32_t y);
  const CompassImage* Minimap();

  Source               m_source;
  std::vector<uint8_t> m_bits;
  CompassWindow        m_filled{0, 0, 0, 0};
  int32_t              m_mapBlocksW = 0, m_mapBlocksH = 0;  // the map's size in blocks
  uint32_t             m_updates = 0, m_chunkLoads = 0;
  Slot                 m_slots[COMPASS_CHUNK_SLOTS];
  CompassImage         m_default;
  CompassImage         m_minimap;
  bool                 m_minimapTried = false, m_minimapOk = false;
  CompassWindow        m_strips[4];
  uint32_t             m_stripCount = 0;
};
