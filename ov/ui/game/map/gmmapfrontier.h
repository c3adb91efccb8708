#pragma once
// The frontier lines' field (gmmapfrontier.cpp): each location held by a
// faction radiates influence, and a faction's frontier is where its
// influence equals the other's. The falloff, the field with its gradient,
// and the raster the field is traced on. The tracing, ribbons and models
// stand on it.

#include <cstdint>

#include "base/rtl/array.h"

struct GmMapFalloff {
  float k = 1, start = 0, end = 1000, bias = 0;  // k = 1 / softness
  float endSquared = 1e6f, slope = 0, intercept = 0, startValue = 1;
};

struct GmMapControlPoint {
  uint32_t mission;
  int32_t  faction;  // 0 or 1
  float    x, y;     // in the 3-D plane: continent x and -y
};

struct GmMapFieldSample {
  float value, gx, gy, other;  // other: the other side's influence
};

struct GmMapRaster {
  float    x0, y0, x1, y1;
  uint32_t nx, ny;  // cells across and down
};

enum : uint32_t {
  GM_MAP_FRONTIER_MAX_CELLS = 1u << 22,  // a raster larger is refused
};

// Stores a new falloff (softness, start, end, bias); false, nothing changed,
// when it is within 0.01 (bias 0.0001) of the stored one or refused (start
// negative or not below end, or a value that is not finite or a softness of 0, logged).
bool GmMapFrontierSetFalloff(GmMapFalloff* falloff, float softness, float start, float end, float bias);
// The field for line kind `kind` at (x, y): the kind's own side's influence
// against the other's. On a control point its gradient share is 0.
GmMapFieldSample GmMapFrontierEvaluate(const GmMapFalloff& falloff, const GmMapControlPoint* points, uint32_t count,
                                       int32_t kind, float x, float y);
// The points' bounds grown by the falloff's end, in cells of `cell` units.
// False, no frontier, with no points, and (logged) when the bounds are not
// finite or the raster passes GM_MAP_FRONTIER_MAX_CELLS.
bool GmMapFrontierRaster(const GmMapFalloff& falloff, const GmMapControlPoint* points, uint32_t count, float cell,
                         GmMapRaster* out);

// One intercept of the field's zero curve; chains are doubly linked by index.
struct GmMapChainNode {
  uint32_t prev, next;  // GM_MAP_CHAIN_NONE at a chain's ends
  float    x, y, gx, gy, other;
};
enum : uint32_t {
  GM_MAP_CHAIN_NONE = 0xFFFFFFFF,
};
struct GmMapChains {
  CArray<GmMapChainNode> nodes;
  CArray<uint32_t>       hooks;  // one node of each chain: its head, or a loop's lowest node
};

// Traces the zero curve of kind's field over the raster by marching
// squares, linking the intercepts cell by cell into chains.
void GmMapFrontierTrace(const GmMapFalloff& falloff, const GmMapControlPoint* points, uint32_t count, int32_t kind,
                        const GmMapRaster& raster, float cell, GmMapChains* out);

// The ribbons of a kind's chains: x, y, z = 0, white with the node's alpha
// (from the other side's influence over the alpha range), u along the
// ribbon, v = 1 on the outer edge and 0 on the curve.
struct GmMapRibbonVertex {
  float    x, y, z;
  uint32_t color;
  float    u, v;
};
static_assert(sizeof(GmMapRibbonVertex) == 24, "six words");
struct GmMapRibbonGeoset {
  CArray<GmMapRibbonVertex> vertices;
  CArray<uint16_t>          indices;
};
enum : uint32_t {
  GM_MAP_RIBBON_MAX_VERTICES = 65536,  // 16-bit indices: a new geoset past this
};
// Geosets of the ribbons, each within 65,536 vertices; none without indices.
void GmMapFrontierBuildRibbons(const GmMapChains& chains, float textureScale, float alphaLow, float alphaHigh,
                               CArray<GmMapRibbonGeoset*>* out);
void GmMapFrontierFreeRibbons(CArray<GmMapRibbonGeoset*>* geosets);

// ---------------------------------------------------------------------------
// The frontier objects (gmmapfrontierset.cpp): the world's control points,
// one record per line kind with its material and model, traced again only
// when dirty.

#include "engine/gr/gr.h"

struct GmMapFrontierKind {
  int32_t     kind;
  HGrMaterial material;
  float       textureScale;
  HGrModel    model;
  bool        dirty;
};

class CGmMapFrontier {
 public:
  CGmMapFrontier();
  ~CGmMapFrontier();
  CGmMapFrontier(const CGmMapFrontier&)            = delete;
  CGmMapFrontier& operator=(const CGmMapFrontier&) = delete;

  // A refused falloff leaves the old one (logged).
  void SetFalloff(float softness, float start, float end, float bias);
  void SetRasterCell(float cell);
  void SetAlphaRange(float low, float high);
  // A new point, a changed faction or a move of more than 0.001 marks every
  // kind dirty.
  void SetControlPoint(uint32_t mission, int32_t faction, float x, float y);
  void RemoveControlPoint(uint32_t mission);
  // The kind takes a new handle to the material (on its model too).
  void SetKindMaterial(int32_t kind, HGrMaterial material, float textureScale);
  // A new handle to the kind's model (traced again when dirty), or null.
  HGrModel GetLineModel(int32_t kind);

  uint32_t                 ControlPointCount() const { return m_points.Count(); }
  const GmMapControlPoint* ControlPoints() const { return m_points.Ptr(); }
  const GmMapFalloff&      Falloff() const { return m_falloff; }
  float                    RasterCell() const { return m_cell; }
  const GmMapFrontierKind* FindKind(int32_t kind) const;

 private:
  GmMapFrontierKind* Kind(int32_t kind);
  void               MarkDirty();

  CArray<GmMapControlPoint>  m_points;
  CArray<GmMapFrontierKind>  m_kinds;
  GmMapFalloff               m_falloff;
  float                      m_cell      = 100;
  float                      m_alpha[2]  = {0, 0};
};

class CGmMapFrontierSet {
 public:
  void Create(uint32_t world);
  void Destroy();
  // Appends the world's line models (kinds 0 then 1) to an empty array.
  void BuildModels(CArray<HGrModel>* models);
  void Refresh() { UpdateControlPoints(); }
  void UpdateControlPoints();
  CGmMapFrontier* Frontier() { return m_frontier; }

 private:
  CGmMapFrontier* m_frontier = nullptr;
  uint32_t        m_world    = 0;
};
