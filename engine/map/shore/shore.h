#pragma once
// The shore: animated surf along the map's coastlines. Shore chains (the
// map's kind-16 chunk) are polylines or loops on the water line; around the
// camera a window of up to 10 x 10 map chunks keeps, per chunk, the surf
// strips of the chains that cross it in two models whose waves run half a
// cycle apart. The public entries are in engine/map/mapkinds.h; this header
// holds the records and the functions the tests drive directly.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"

constexpr uint32_t SHORE_SIGNATURE     = 0x53484F52;  // "ROHS" in the file
constexpr uint32_t SHORE_VERSION       = 3;
constexpr float    SHORE_CELL          = 3072.0f;      // a map chunk's side
constexpr unsigned SHORE_GRID          = 11;           // window table side
constexpr uint32_t SHORE_VERTEX_FORMAT = 0x109;        // position, colour, one texture set
constexpr uint32_t SHORE_MAX_VERTICES  = 65536;        // of one geoset (16-bit indices)
constexpr uint32_t SHORE_CHAIN_HEAD    = 20;           // chain record bytes before the points

struct ShorePoint {
  float x, y;
};

struct ShoreVertex {
  float    x, y, z;
  uint32_t color;  // ARGB
  float    u, v;
};
static_assert(sizeof(ShoreVertex) == 24, "the 0x109 vertex");

struct ShoreChain {
  float                   frequency = 0;  // waves per second
  MathRect                bounds{};
  float                   depth   = 0;
  bool                    loop    = false;
  float                   opacity = 0;
  uint32_t                texWidth = 0, texHeight = 0;  // 0 until read
  std::wstring            texture;
  std::vector<ShorePoint> points;
};

// One chunk of the window: per layer (a chain crossing the chunk) its wave
// period, and the layer of every submodel (a layer split into several
// geosets has several).
struct ShoreCell {
  std::vector<float>    periods;
  std::vector<uint32_t> partLayer;
  HGrModel              modelA = nullptr, modelB = nullptr;
};

struct ShoreWindow {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // chunk cells, half-open
};

struct Shore {
  std::vector<ShoreChain*> chains;
  float                    cameraX = 0, cameraY = 0, cameraZ = 0;
  ShoreWindow              active;
  int32_t                  mapCellsX = 0, mapCellsY = 0;
  int32_t                  originX = 0, originY = 0;
  std::array<ShoreCell, SHORE_GRID * SHORE_GRID> cells;
  double                   time = 0;
  uint8_t                  color[3] = {255, 255, 255};  // blue, green, red
  GrPoint3                 lightDirection{0, 0, 0};
  MathRect                 rect{};
  uint32_t                 materialTest = 1;  // bit 0 untested, bit 1 the two-stage material validated
  CArray<HGrModel>         renderList;
  // Counters the tests read: cells built and released.
  uint32_t                 builtCells = 0, releasedCells = 0;
};

// Strip geometry of one chain inside one chunk, with 32-bit indices (six a
// quad) before it is cut into geosets. False when no segment of the chain
// starts inside the chunk.
struct ShoreStrip {
  std::vector<ShoreVertex> vertices;
  std::vector<uint32_t>    indices;
};
bool ShoreBuildStripData(const MathRect& cell, uint32_t pointCount, const ShorePoint* points, float depth, bool loop,
                         uint32_t texWidth, uint32_t texHeight, float opacity, ShoreStrip* out);
// The strip as geosets of at most 65,536 vertices each (a quad never split),
// appended to *geosets; the count appended (0 when nothing starts inside).
unsigned ShoreBuildStrip(const MathRect& cell, uint32_t pointCount, const ShorePoint* points, float depth, bool loop,
                         uint32_t texWidth, uint32_t texHeight, float opacity, std::vector<HGrGeoset>* geosets);
// The unit direction in which the strip's outer edge lies at a point; zero
// where the neighbouring points coincide.
ShorePoint ShoreOffsetDirection(uint32_t pointCount, const ShorePoint* points, bool loop, uint32_t index);
// Cuts strip data into vertex ranges of at most maxVertices: the first
// quad index (in quads) of each range.
std::vector<uint32_t> ShoreSplitQuads(const ShoreStrip& strip, uint32_t maxVertices);

// The window's work (shoredata.cpp) and the frame's steps (shoreframe.cpp).
void ShoreTrackCamera(Shore* shore, const GrPoint3& camera);
void ShoreMoveWindow(Shore* shore, int32_t cx, int32_t cy);
void ShoreAnimate(Shore* shore, float elapsed, float waterLevel);
// The render step with the level-4 rows of the visibility window.
void ShoreRenderBits(Shore* shore, const uint32_t* level4, CArray<HGrModel>* models);
// A wave's v offset and alpha factor at phase c (0..1).
void ShoreWave(float c, float* vOffset, float* alphaFactor);
