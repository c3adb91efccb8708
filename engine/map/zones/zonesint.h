#pragma once
// Ground cover inside the module: definitions and their layers, the level
// geometry of the five zone map levels and the model facts read from a
// model's collision data.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/map/zones.h"
#include "engine/model/model.h"

enum : uint32_t { ZONE_LEVEL_COUNT = 5 };

// Placement flags of a layer's model.
enum : uint32_t {
  ZONE_MODEL_NO_HEIGHT_TEST   = 0x1,
  ZONE_MODEL_NO_EXPORT        = 0x2,
  ZONE_MODEL_UP_IS_NORMAL     = 0x4,
  ZONE_MODEL_STEEP_ONLY       = 0x8,
  ZONE_MODEL_GENTLE_ONLY      = 0x10,
  ZONE_MODEL_LEAN_TO_NORMAL   = 0x20,
  ZONE_MODEL_AT_ALTITUDE      = 0x40,
  ZONE_MODEL_ABOVE_ALTITUDE   = 0x80,
  ZONE_MODEL_HIGH_ABOVE       = 0x100,
  ZONE_MODEL_ON_TILE_FLAG_2   = 0x200,
  ZONE_MODEL_ONLY_TILE_FLAG_40 = 0x400,
  ZONE_MODEL_SCALE_DOWN_ONLY  = 0x800,
};

namespace IZones {

// A bounds-checked little-endian reader over chunk bytes.
struct Cursor {
  const uint8_t* at;
  const uint8_t* end;
  size_t         Left() const { return (size_t)(end - at); }
  bool           Take(void* out, size_t n) {
    if (Left() < n)
      return false;
    if (n)
      memcpy(out, at, n);
    at += n;
    return true;
  }
  bool U8(uint32_t* v) {
    uint8_t b;
    if (!Take(&b, 1))
      return false;
    *v = b;
    return true;
  }
  bool U32(uint32_t* v) { return Take(v, 4); }
  bool F32(float* v) { return Take(v, 4); }
  // A field header: the tag must match and length bytes follow it.
  bool Field(uint32_t tag, uint32_t* length) {
    uint32_t t;
    return U8(&t) && t == tag && U32(length) && Left() >= *length;
  }
};

// The detail factor the next zone map and definitions are made with (1 or 2).
uint32_t Detail();

// Level geometry for level L (0..4) and detail factor D (1 or 2).
uint32_t ViewDistance(uint32_t level, uint32_t detail);  // R(L)
uint32_t HalfWindow(uint32_t level, uint32_t detail);    // n(L); the window is 2n x 2n cells
float    DrawRadius(uint32_t level, uint32_t detail);    // (96 << L) (n - 1)
// The smallest level L whose cells are more than ten times the spacing
// (spacing < (96 << L) x 0.1), else 4.
uint32_t LevelOfSpacing(float spacing);

struct ZoneLayer {
  uint32_t level;
  uint32_t fadeRange;  // 0, 1, 2: 500, 1,000, 2,000 units; others as 1
  float    fadeStart;  // max(R - fade length, R / 2) at the level's view distance
  float    spacing, clearance, density, scale;
  uint32_t pattern;
  uint32_t modelCount;
  uint32_t firstModel;  // the layer's run in the definition's per-model arrays
};

struct ZoneDef {
  std::wstring              name;  // empty for the chunk's definitions
  uint32_t                  id       = 0;
  uint32_t                  refCount = 0;
  std::vector<ZoneLayer>    layers;
  // Per model, the layers' runs one after another.
  std::vector<float>        thresholds;
  std::vector<uint32_t>     flags;
  std::vector<std::wstring> names;
  std::vector<void*>        records;     // resolved on first use; null until then
  std::vector<float>        modelFades;  // 0 until first use
};

// A definition's arrays as the chunk gives them: per layer (layerCount
// entries) and per model (modelCount entries, the sum of the layers').
struct DefArrays {
  uint32_t            layerCount = 0, modelCount = 0;
  const uint32_t*     fadeRanges  = nullptr;
  const float*        spacings    = nullptr;
  const float*        clearances  = nullptr;
  const float*        densities   = nullptr;
  const float*        scales      = nullptr;
  const uint8_t*      patterns    = nullptr;
  const uint32_t*     modelCounts = nullptr;
  const float*        thresholds  = nullptr;
  const uint32_t*     flags       = nullptr;
  const std::wstring* names       = nullptr;
};

// Ids index the table; slot 0 stays empty. Ids above this are refused: the
// table is as long as the highest id.
constexpr uint32_t MAX_DEF_ID = 65535;
// A layer's model index is a byte of a placed prop.
constexpr uint32_t MAX_LAYER_MODELS = 255;

class DefTable {
 public:
  DefTable();
  ~DefTable();
  DefTable(const DefTable&)            = delete;
  DefTable& operator=(const DefTable&) = delete;
  // Makes a definition (id 0: the most recently freed id, else the next
  // slot). Null, logged, for file data that cannot be one: an id above
  // MAX_DEF_ID or already taken, model counts that do not add up to the
  // model count, a scale variation outside 0..0.5, a pattern above 4, a
  // layer of more than MAX_LAYER_MODELS models. A definition without
  // models is logged and kept.
  ZoneDef* Make(uint32_t id, const wchar_t* name, const DefArrays& a);
  ZoneDef* Find(uint32_t id) const;
  ZoneDef* FindByName(const wchar_t* name) const;
  // Deletes every definition no zone uses; their ids are reused last first.
  void     ReleaseUnused();
  size_t   Slots() const { return m_defs.size(); }

 private:
  std::vector<ZoneDef*>                      m_defs;
  std::vector<uint32_t>                      m_freeIds;
  std::unordered_map<std::wstring, ZoneDef*> m_byName;  // lower-case names
};

// Facts about a model of levels 1 to 4, from its collision records.
struct ZoneModelInfo {
  std::wstring name;
  float        radius       = 0;
  float        height       = 0;
  float        fadeDistance = 3000;
  bool         noOcclusion  = false;  // flag word bit 6: never ray-tested
};
// Records in file order: kind 1 gives the radius and the height; kind 0 the
// height while it is 0 and the fade distance from max(height, 2 radius).
void ZoneModelInfoFromRecords(uint32_t flagWord, const ModelCollisionRecord* records, uint32_t count,
                              ZoneModelInfo* info);
// Opens the model's collision data; the defaults stay when it cannot.
void ZoneModelInfoRead(const wchar_t* name, ZoneModelInfo* info);

// An entry of the chunk's model list (level-0 models): its 1-based index
// and its texture size from the 4-bit code k: 8 << ((k + 1) >> 1) by
// 8 << (k >> 1).
struct ZoneModel {
  std::wstring name;
  uint32_t     index = 0, width = 0, height = 0;
};

// A piece of a zone's edge in its BSP: front (side > 0) is the inside.
struct BspNode {
  float   x, y, dx, dy;
  int32_t front, back;  // -1: none
};

// The polygon tests of one zone's BSP (nodes shared by the zone set).
// Building: edges shuffled by the stand-alone sequence of seed 0 (always the
// same tree), the closing edge last; the vertices list the inside on the
// positive side of every edge.
uint32_t BspBuild(std::vector<BspNode>* nodes, const float* xy, uint32_t vertexCount);
bool     BspPointInside(const std::vector<BspNode>& nodes, uint32_t root, float x, float y);
// Inside and at least r from the lines of the edges met on the way (whole
// lines, not only the edge pieces).
bool     BspPointInsideClear(const std::vector<BspNode>& nodes, uint32_t root, float x, float y, float r);
// Whether some part of the segment start + [0, 1] dir is inside, and all.
void     BspClassifySegment(const std::vector<BspNode>& nodes, uint32_t root, const float start[2],
                            const float dir[2], bool* someInside, bool* allInside);
// A coverage grid of 192-unit cells (2 bits a cell: 0 outside, 1 crossed, 3
// inside; four to a byte, the first in the top bits) appended to the
// bitmap; the rectangle x0, y0, x1, y1 (x1 - x0 a multiple of 4) from the
// vertices' bounds clipped to the map. Returns the grid's byte offset.
uint32_t CoverageCompute(const std::vector<BspNode>& nodes, uint32_t root, const float* xy, uint32_t vertexCount,
                         const float mapRect[4], std::vector<uint8_t>* bitmap, int32_t rect[4]);

struct Zone {
  uint32_t coverageOffset = 0;
  int32_t  rect[4]        = {};  // coverage grid x0, y0, x1, y1 in 192-unit cells
  ZoneDef* def            = nullptr;  // holds one refCount
  uint32_t seed           = 0;
  float    altitude       = 0;  // an integer value
  uint32_t vertexCount = 0, firstVertex = 0;
  uint32_t bspRoot = 0;  // in the zone set's node array
};

// What the zone chunk gives: definitions, the name list its model list
// indexes, the model list, the zones with their shared vertices (x, y
// pairs) and the coverage bitmap.
struct ZoneData {
  DefTable                                 defs;
  std::vector<std::wstring>                nameList;
  std::vector<ZoneModel>                   models;
  std::unordered_map<std::wstring, size_t> modelByName;  // lower-case name -> entry
  std::vector<Zone>                        zones;
  std::vector<float>                       vertices;
  std::vector<BspNode>                     nodes;
  std::vector<uint8_t>                     coverage;
  const ZoneModel*                         FindModel(const wchar_t* name) const;
};

enum : uint32_t { ZONE_CHUNK_MAGIC = 0x59220320, ZONE_CHUNK_VERSION = 10, ZONE_MAX_VERTICES = 100 };

// Reads the expanded zone chunk; deps: the chunk's dependency list
// (zero-terminated names, an empty one ends it; null: none). False, logged,
// when a field is short or mismatched or holds what cannot be read (see
// README); data may then hold part of the chunk.
bool ReadExpandedChunk(ZoneData* data, uint32_t length, const uint8_t* bytes, const wchar_t* deps);

// Writes the expanded form of a stripped zone chunk to out: the
// definitions without their names, the model list and end fields copied,
// each zone with its altitude (code x 50,000 / 65,536 - 25,000) and its
// coverage grid over the map rectangle (x0, y0, x1, y1). False, logged, on
// a short or mismatched field. Zones the reader will skip (fewer than 3 or
// more than 100 vertices, values not finite) get an empty grid.
bool BloatChunk(const float mapRect[4], uint32_t length, const uint8_t* bytes, std::vector<uint8_t>* out);

}  // namespace IZones
