// Footprints: the quad on the ground frame, cut by the 96-unit grid and its
// diagonals, stored in the chunk's vertex ring.
#include "ov/agentview/avfootprint.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "ov/agentview/avfootmat.h"

namespace {

// Lays footprints on the terrain as textured quads. AvFootprintAdd checks a request and builds the
// quad, Cut splits it along the terrain's cell lines and diagonals, and Store writes the resulting
// triangle fans to the chunk under the foot and to its geometry. AvFootprintCollect then lists the
// models of the chunks near the camera. AvFootprintInit must run first: it picks the vertex form
// that chunks are created with and makes the material without which no print is accepted. The
// cutting steps pass their data through shared scratch vectors.
constexpr float    CELL         = 96.0f;
constexpr float    CHUNK        = (float)FOOTPRINT_CHUNK_SIZE;
constexpr uint32_t ATLAS_FIXED  = 87548;
constexpr uint32_t ATLAS_SHADER = 191423;
constexpr uint32_t VERTEX_FORMAT = 257;  // position, one texture set
// The shader form: position, normal, S x depth, -L x depth, one texture set.
constexpr uint32_t VERTEX_FORMAT_SHADER = 309;
// Device metric 19: the shader form needs both bits and not the last.
constexpr uint32_t METRIC_CAPS = 19, CAPS_SHADER = 0x808000, CAPS_NO_SHADER = 0x200;
// A vertex closer than this to a cutting line counts as lying on it.
constexpr float    EPSILON      = 1e-8f;

using Vertex = AvFootprintVertex;
// What the shader form adds to every vertex of a print.
struct Extra {
  float normal[3], side[3], back[3];
};
struct ShaderVertex {
  float x, y, z;
  Extra e;
  float u, v;
};
// Three position, nine extra and two texture floats make 14 * 4 = 56 bytes; the array is copied to
// the geometry as it is, so no padding may appear.
static_assert(sizeof(ShaderVertex) == 56, "format 309");

// The counts one print holds in its chunk, kept so that the oldest print can be dropped from the
// front.
struct Print {
  uint32_t indices, vertices;
};

// One grid square's prints. The prints queue and the indices are both oldest first, and used is
// the sum of the queue's vertex counts; Store relies on both when it drops old prints.
struct Chunk {
  int32_t              column = 0, row = 0;
  HGrDynaset           geometry = nullptr;
  HGrModel             model    = nullptr;
  std::deque<Print>    prints;
  std::vector<Vertex>  vertices;      // the ring once full
  std::vector<ShaderVertex> shaded;  // the shader form's, as drawn, beside them
  std::vector<uint16_t> indices;
  bool                 ring = false;  // the vertex count is fixed
  uint32_t             next = 0;      // ring position of the next vertex
  uint32_t             used = 0;      // vertices of the prints held
  float                zMin = INFINITY, zMax = -INFINITY;
  ~Chunk() {
    HandleRelease(model);
    HandleRelease(geometry);
  }
};

// The chunks by cell, and their use order (least recent first).
std::map<std::pair<int32_t, int32_t>, std::unique_ptr<Chunk>> s_chunks;
// These are plain pointers to chunks owned by s_chunks, so a chunk must leave this list before it
// is erased.
std::list<Chunk*>                                             s_use;
HGrMaterial                                                   s_material;
bool                                                          s_shader;
Extra                                                         s_extra;  // the print's
// Infinity makes the first print pass the spacing test, whatever its position.
GrPoint3                                                      s_last{INFINITY, INFINITY, INFINITY};
bool                                                          s_loggedLarge;
uint32_t                                                      s_seed = 0x9E3779B9u;
uint32_t                                                      s_lastPieces;
// Scratch: the polygons being cut and the footprint's own vertices and
// indices.
std::vector<std::vector<Vertex>> s_polys, s_cut;
std::vector<Vertex>              s_verts;
std::vector<uint16_t>            s_index;

uint32_t RandomBit() {
  s_seed = s_seed * 1664525u + 1013904223u;
  // The top bit is taken because the low bits of such a generator repeat after very short periods.
  return s_seed >> 31;
}

// The shader form's surface table by code / 4: atlas row and depth value
// (codes past it, and rows it lacks, row 0 and depth 1).
void ShaderRow(uint32_t surface, uint32_t* row, float* depth) {
  struct Entry {
    int8_t row;
    float  depth;
  };
  // Codes 0, 4, (8), (12), 16, 20, 24, (28), 32, 36, (40), 44, 48; -1: none.
  static constexpr Entry kTable[13] = {{0, 0.0f}, {0, 1.0f},  {-1, 0},   {-1, 0},    {0, 4.0f},
                                       {0, 1.0f}, {0, 0.1f},  {-1, 0},   {0, 1.0f},  {0, 1.0f},
                                       {-1, 0},   {0, 0.15f}, {1, 4.0f}};
  // Surface 48 is entry 12 and gives row 1 with depth 4; surface 28 is entry 7, which has no row,
  // and gives row 0 with depth 1.
  const uint32_t i = surface / 4;
  if (i < 13 && kTable[i].row >= 0) {
    *row   = (uint32_t)kTable[i].row;
    *depth = kTable[i].depth;
  } else {
    *row   = 0;
    *depth = 1.0f;
  }
}

// The one-unit offset keeps a print's vertices from lying exactly in the terrain's surface.
float TerrainZ(float x, float y) { return MapQueryTerrainAltitude({x, y}, 0) - 1.0f; }

void Touch(Chunk* c) {
  s_use.remove(c);
  s_use.push_back(c);
}

void Destroy(Chunk* c) {
  // The list entry goes first, since the erase deletes the chunk and c is invalid afterwards.
  s_use.remove(c);
  s_chunks.erase({c->column, c->row});
}

Chunk* FindOrCreate(int32_t column, int32_t row) {
  auto it = s_chunks.find({column, row});
  if (it != s_chunks.end())
    return it->second.get();
  // Making room before the insert keeps the count from passing FOOTPRINT_CHUNKS.
  if (s_chunks.size() >= FOOTPRINT_CHUNKS && !s_use.empty())
    Destroy(s_use.front());
  auto c      = std::make_unique<Chunk>();
  c->column   = column;
  c->row      = row;
  // The format is fixed for the chunk's life, so s_shader must not change while chunks exist.
  c->geometry = GrDynasetCreate(s_shader ? VERTEX_FORMAT_SHADER : VERTEX_FORMAT, 0);
  if (c->geometry && s_material) {
    const HGrGeoset geoset = reinterpret_cast<HGrGeoset>(c->geometry);
    c->model               = GrModelCreateSimple(1, &geoset, &s_material, nullptr, nullptr);
  }
  if (c->model) {
    // The vertices are already in world coordinates, so the model is given an identity transform,
    // and the caller's world transform is put back afterwards.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(c->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetSortKey(c->model, 2);
  }
  Chunk* raw = c.get();
  s_chunks[{column, row}] = std::move(c);
  s_use.push_back(raw);
  return raw;
}

// Cuts every polygon by the plane a x + b y = d (signed distance a x + b y
// - d); the pieces replace it.
void CutAll(float a, float b, float d) {
  s_cut.clear();
  for (std::vector<Vertex>& poly : s_polys) {
    if (poly.empty())
      continue;
    bool front = false, back = false;
    for (const Vertex& v : poly) {
      float s = a * v.x + b * v.y - d;
      front |= s > EPSILON;
      back |= s < -EPSILON;
    }
    // A polygon that lies on one side, or only touches the line, is moved over whole, which avoids
    // empty or flat pieces.
    if (!front || !back) {
      s_cut.push_back(std::move(poly));
      continue;
    }
    std::vector<Vertex> f, k;
    size_t              n = poly.size();
    for (size_t i = 0; i < n; ++i) {
      const Vertex& p  = poly[i];
      const Vertex& q  = poly[(i + 1) % n];
      float         sp = a * p.x + b * p.y - d, sq = a * q.x + b * q.y - d;
      if (sp > EPSILON)
        f.push_back(p);
      else if (sp < -EPSILON)
        k.push_back(p);
      else {
        // A vertex on the line belongs to both pieces, so no gap opens between them.
        f.push_back(p);
        k.push_back(p);
      }
      if ((sp > EPSILON && sq < -EPSILON) || (sp < -EPSILON && sq > EPSILON)) {
        // Distances of 24 and -72 give t = 24 / 96 = 0.25. The strict signs in the test above keep
        // the divisor away from zero.
        float  t = sp / (sp - sq);
        Vertex m{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), 0, p.u + t * (q.u - p.u), p.v + t * (q.v - p.v)};
        // The new vertex takes its height from the terrain rather than from its neighbours, which
        // is what makes the print follow the ground.
        m.z = TerrainZ(m.x, m.y);
        f.push_back(m);
        k.push_back(m);
      }
    }
    s_cut.push_back(std::move(f));
    s_cut.push_back(std::move(k));
  }
  s_polys.swap(s_cut);
}

void Cut(const Vertex quad[4]) {
  s_polys.assign(1, std::vector<Vertex>(quad, quad + 4));
  float x0 = quad[0].x, x1 = quad[0].x, y0 = quad[0].y, y1 = quad[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::fmin(x0, quad[i].x);
    x1 = std::fmax(x1, quad[i].x);
    y0 = std::fmin(y0, quad[i].y);
    y1 = std::fmax(y1, quad[i].y);
  }
  // Scaling by 1 / sqrt(2) makes the diagonal's normal a unit vector, so EPSILON means the same
  // distance for every cut.
  constexpr float D = 0.70710677f;
  int64_t         c0 = (int64_t)std::floor(x0 / CELL), c1 = (int64_t)std::floor(x1 / CELL);
  int64_t         r0 = (int64_t)std::floor(y0 / CELL), r1 = (int64_t)std::floor(y1 / CELL);
  if (c0 == c1 && r0 == r1) {
    // One cell: its diagonal, where y - x = 96 (row - column).
    CutAll(-D, D, D * CELL * (float)(r0 - c0));
    return;
  }
  // The line at c0 is at or before the quad's left edge, so the first one that can cut it is c0 +
  // 1.
  for (int64_t k = c0 + 1; k <= c1; ++k)
    CutAll(1, 0, CELL * (float)k);
  for (int64_t k = r0 + 1; k <= r1; ++k)
    CutAll(0, 1, CELL * (float)k);
  // Over the quad y - x runs from y0 - x1 to y1 - x0, and each multiple of 96 in that span is a
  // diagonal. For x from 90 to 110 and y from 10 to 30 the span is -100 to -60, so only m = -1
  // cuts.
  int64_t m0 = (int64_t)std::ceil((y0 - x1) / CELL), m1 = (int64_t)std::floor((y1 - x0) / CELL);
  for (int64_t m = m0; m <= m1; ++m)
    CutAll(-D, D, D * CELL * (float)m);
}

// Stores the footprint's vertices and fan indices (local numbers) in the
// chunk: appended while 512 hold them, else written over the oldest prints
// of the chunk's ring.
void Store(Chunk* c) {
  uint32_t nv = (uint32_t)s_verts.size(), ni = (uint32_t)s_index.size();
  if (!c->ring && c->vertices.size() + nv <= FOOTPRINT_CHUNK_VERTICES) {
    uint32_t base = (uint32_t)c->vertices.size();
    c->vertices.insert(c->vertices.end(), s_verts.begin(), s_verts.end());
    if (s_shader)
      for (const Vertex& p : s_verts)
        c->shaded.push_back({p.x, p.y, p.z, s_extra, p.u, p.v});
    for (uint16_t i : s_index)
      c->indices.push_back((uint16_t)(base + i));
    c->used += nv;
    c->next = (uint32_t)c->vertices.size();
  } else {
    // The first print that does not fit freezes the vertex count: with 508 held and 12 to add, the
    // ring stays at 508. Writing starts at 0, where the oldest print begins.
    if (!c->ring) {
      c->ring = true;
      c->next = 0;
    }
    uint32_t size = (uint32_t)c->vertices.size();
    // Old prints are dropped until nv slots are free. Their indices go with them, otherwise
    // triangles would be drawn from vertices that are about to be overwritten.
    while (size - c->used < nv && !c->prints.empty()) {
      const Print& old = c->prints.front();
      c->indices.erase(c->indices.begin(), c->indices.begin() + old.indices);
      c->used -= old.vertices;
      c->prints.pop_front();
    }
    if (size - c->used < nv) {
      // A ring smaller than the footprint: the chunk starts again.
      c->vertices.clear();
      c->shaded.clear();
      c->indices.clear();
      c->ring = false;
      c->used = 0;
      // This recurses only once: the chunk is now empty and AvFootprintAdd has limited nv to
      // FOOTPRINT_CHUNK_VERTICES, so the append branch is taken.
      Store(c);
      return;
    }
    for (uint32_t i = 0; i < nv; ++i) {
      // A print may wrap round the end: in a ring of 508 with next at 505, eight vertices go to
      // 505 to 507 and then 0 to 4. The indices below wrap in the same way.
      c->vertices[(c->next + i) % size] = s_verts[i];
      if (s_shader)
        c->shaded[(c->next + i) % size] = {s_verts[i].x, s_verts[i].y, s_verts[i].z, s_extra, s_verts[i].u,
                                           s_verts[i].v};
    }
    for (uint16_t i : s_index)
      c->indices.push_back((uint16_t)((c->next + i) % size));
    c->next = (c->next + nv) % size;
    c->used += nv;
  }
  c->prints.push_back({ni, nv});
  if (!c->geometry)
    return;
  // The bounds are the chunk's square, with a height range that Store's caller only ever widens.
  GrPoint3 lo{(float)c->column * CHUNK, (float)c->row * CHUNK, c->zMin};
  GrPoint3 hi{lo.x + CHUNK, lo.y + CHUNK, c->zMax};
  void*    v = GrDynasetLockVertices(c->geometry, (unsigned)c->vertices.size());
  if (v && s_shader) {
    // The bytes copied must match the format the geometry was created with, so the shader form
    // sends its own array.
    std::memcpy(v, c->shaded.data(), c->shaded.size() * sizeof(ShaderVertex));
  } else if (v) {
    std::memcpy(v, c->vertices.data(), c->vertices.size() * sizeof(Vertex));
  }
  GrDynasetUnlockVertices(c->geometry, lo, hi);
  GrDynasetSetIndices(c->geometry, (unsigned)c->indices.size(), c->indices.data());
}

}  // namespace

void AvFootprintInit() {
  wchar_t        name[3];
  // Without a device the capabilities read as 0, which selects the fixed form.
  const uint32_t caps = GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, METRIC_CAPS) : 0;
  s_shader            = (caps & CAPS_SHADER) == CAPS_SHADER && !(caps & CAPS_NO_SHADER);
  if (s_shader) {
    FileIdToName(ATLAS_SHADER, name);
    HGrTexture atlas = GrTextureLoad(name, 16);
    if (atlas) {
      const HGrTexture both[2] = {atlas, atlas};
      s_material = GrMaterialCreateFromData(kAvFootMatImage.bytes, kAvFootMatImage.data, 2, both, 0, nullptr, 0);
      HandleRelease(atlas);
    }
    // Without its atlas or material the fixed form stands in.
    if (!s_material) {
      LogMsg(2, "Footprints: the shader form could not be made; the fixed form is used");
      // Clearing the flag here makes the code below load the fixed atlas and makes new chunks use
      // the fixed vertex format.
      s_shader = false;
    }
  }
  FileIdToName(ATLAS_FIXED, name);
  HGrTexture atlas = s_shader ? nullptr : GrTextureLoad(name, 16);
  if (atlas) {
    const unsigned op    = 14;
    const uint32_t flags = 384;
    s_material           = GrMaterialCreate(1, &atlas, &op, &flags, nullptr, nullptr, 64, 4);
    HandleRelease(atlas);
  }
  s_last = {INFINITY, INFINITY, INFINITY};
  s_polys.reserve(16);
  s_cut.reserve(16);
}

void AvFootprintShutdown() {
  s_use.clear();
  s_chunks.clear();
  HandleRelease(s_material);
  s_material = nullptr;
  s_shader   = false;
  s_polys    = {};
  s_cut      = {};
  s_verts    = {};
  s_index    = {};
}

// Returns true only when the print was stored. The cheap refusals come first, then the surface
// lookup, the ground frame and the cutting.
bool AvFootprintAdd(const PathPoint& surfacePoint, const GrPoint3& foot, const GrPoint2& facing, float size,
                    uint32_t kind) {
  if (!std::isfinite(foot.x) || !std::isfinite(foot.y) || !std::isfinite(foot.z) || !std::isfinite(size) ||
      !(size > 0) || !std::isfinite(facing.x) || !std::isfinite(facing.y) || kind > 3)
    return false;
  MathRect rect;
  MapGetRect(&rect);
  float margin = 7 * size;
  // A foot outside the map, or within the print's half-length of its edge, leaves no print.
  if (foot.x - rect.x0 < margin || rect.x1 - foot.x < margin || foot.y - rect.y0 < margin ||
      rect.y1 - foot.y < margin || !s_material)
    return false;
  float dx = foot.x - s_last.x, dy = foot.y - s_last.y, dz = foot.z - s_last.z;
  // The limit is a squared distance, so a foot less than 3 units from the last one is skipped.
  if (dx * dx + dy * dy + dz * dz < 9)
    return false;
  // The position is recorded before the surface is checked, so a foot on ground that takes no
  // print still counts for the spacing.
  s_last = foot;
  if (surfacePoint.map != 0)
    return false;
  uint32_t surface = MapGetSurfaceType(surfacePoint);
  // These are the codes that ShaderRow's table marks with row -1.
  if (surface == 8 || surface == 12 || surface == 28 || surface == 40)
    return false;
  uint32_t row   = (surface == 24 || surface == 44 || surface == 48) ? 0 : 1;
  float    depth = 0;
  if (s_shader)
    ShaderRow(surface, &row, &depth);

  // The ground frame.
  GrPoint3 n;
  MapGetGroundNormal(surfacePoint, 0, &n);
  auto cross = [](const GrPoint3& a, const GrPoint3& b) {
    return GrPoint3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  // The double cross product projects the facing onto the ground plane: with the normal straight
  // along z it returns the facing itself, and on a slope it tilts along the ground.
  GrPoint3 f  = cross(n, cross({facing.x, facing.y, 0}, n));
  float    fl = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
  // A zero facing has no direction to normalise; the negated test also catches NaN.
  if (!(fl > 0) || !std::isfinite(fl))
    return false;
  f          = {f.x / fl, f.y / fl, f.z / fl};
  GrPoint3 s = cross(n, f);
  // These are half sizes, so a level print measures 7 by 14 units at size 1. The z parts are 0
  // because each corner takes its height from the terrain.
  GrPoint3 S{s.x * 3.5f * size, s.y * 3.5f * size, 0};
  GrPoint3 L{f.x * 7 * size, f.y * 7 * size, 0};

  // A print of the model's scale can be cut into more vertices than a
  // chunk holds: a bound on them first (each cell line and diagonal it
  // crosses adds pieces).
  float extent = (std::fabs(S.x) + std::fabs(L.x) + std::fabs(S.y) + std::fabs(L.y)) * 2;
  // A level print facing along x has an extent of 21 * size, so sizes up to about 292 pass. This
  // also limits how many cuts the loops in Cut can make.
  if (extent / CELL > 64) {
    if (!s_loggedLarge)
      LogMsg(2, "Footprints: a print of size %g is too large; none laid", (double)size);
    s_loggedLarge = true;
    return false;
  }
  if (s_shader) {
    // The ground frame's half-width (mirrored for kinds 1 and 3) and
    // negated half-length, times the surface's depth.
    const float side = (kind == 1 || kind == 3 ? -3.5f : 3.5f) * size * depth, back = -7 * size * depth;
    s_extra = {{n.x, n.y, n.z}, {s.x * side, s.y * side, s.z * side}, {f.x * back, f.y * back, f.z * back}};
  }
  // Kinds 0 and 1 use the atlas's right half and the others its left, and the random bit picks one
  // of two quarter-wide columns. Kind 1 with bit 1 gets 0.75 to 1, which the swap below mirrors to
  // 1 to 0.75.
  float u0 = (kind <= 1 ? 0.5f : 0.0f) + 0.25f * (float)RandomBit(), u1 = u0 + 0.25f;
  if (kind == 1 || kind == 3)
    std::swap(u0, u1);
  float    v0 = row == 1 ? 0.5f : 0.0f, v1 = v0 + 0.5f;
  Vertex   quad[4];
  float    sx[4] = {-1, 1, 1, -1}, lx[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    float x = foot.x + sx[i] * S.x + lx[i] * L.x, y = foot.y + sx[i] * S.y + lx[i] * L.y;
    quad[i] = {x, y, TerrainZ(x, y), sx[i] < 0 ? u0 : u1, lx[i] < 0 ? v1 : v0};
  }
  Cut(quad);
  s_verts.clear();
  s_index.clear();
  s_lastPieces = 0;
  for (const std::vector<Vertex>& piece : s_polys) {
    if (piece.size() < 3)
      continue;
    ++s_lastPieces;
    uint16_t base = (uint16_t)s_verts.size();
    // A quad cut by straight lines leaves convex pieces, so a fan covers each one: five vertices
    // give the triangles 0 1 2, 0 2 3 and 0 3 4.
    for (size_t i = 1; i + 1 < piece.size(); ++i) {
      s_index.push_back(base);
      s_index.push_back((uint16_t)(base + i));
      s_index.push_back((uint16_t)(base + i + 1));
    }
    s_verts.insert(s_verts.end(), piece.begin(), piece.end());
    // Stopping here keeps the 16-bit numbers in range; the test after the loop then refuses the
    // whole print.
    if (s_verts.size() > FOOTPRINT_CHUNK_VERTICES)
      break;
  }
  s_polys.clear();
  if (s_verts.size() > FOOTPRINT_CHUNK_VERTICES) {
    if (!s_loggedLarge)
      LogMsg(2, "Footprints: a print of size %g is cut into more than 512 vertices; none laid", (double)size);
    s_loggedLarge = true;
    return false;
  }
  if (s_verts.empty())
    return false;
  // The foot's position alone picks the chunk. Rounding down matters for negative coordinates: x =
  // -1 belongs to column -1, not 0.
  Chunk* c = FindOrCreate((int32_t)std::floor(foot.x / CHUNK),
                          (int32_t)std::floor(foot.y / CHUNK));
  Touch(c);
  c->zMin = std::fmin(c->zMin, foot.z - 7);
  c->zMax = std::fmax(c->zMax, foot.z + 7);
  Store(c);
  return true;
}

void AvFootprintCollect(const GrPoint3& camera, CArray<HGrModel>* list) {
  // Chunks lie within the map: a camera far beyond any has none near.
  if (!(std::fabs(camera.x) < 1e9f) || !(std::fabs(camera.y) < 1e9f))
    return;
  int32_t cc = (int32_t)std::floor(camera.x / CHUNK);
  int32_t cr = (int32_t)std::floor(camera.y / CHUNK);
  for (int32_t r = cr - 1; r <= cr + 1; ++r)
    for (int32_t c = cc - 1; c <= cc + 1; ++c) {
      auto it = s_chunks.find({c, r});
      if (it == s_chunks.end())
        continue;
      // Chunks near the camera count as used, so eviction takes distant ones first.
      Touch(it->second.get());
      if (it->second->model) {
        list->Add(it->second->model);
        GrModelCaptureTransforms(it->second->model);
      }
    }
}

uint32_t AvFootprintChunkCount() { return (uint32_t)s_chunks.size(); }

// The pointers given out lead into the chunk's own vectors, so they hold only until the next print
// is added or the footprints shut down.
bool AvFootprintGetChunk(int32_t column, int32_t row, AvFootprintChunkInfo* out) {
  auto it = s_chunks.find({column, row});
  if (it == s_chunks.end())
    return false;
  const Chunk* c = it->second.get();
  *out = {c->column, c->row, (uint32_t)c->vertices.size(), (uint32_t)c->indices.size(), (uint32_t)c->prints.size(),
          c->zMin, c->zMax, c->vertices.data(), c->indices.data(),
          c->shaded.empty() ? nullptr : &c->shaded[0].x};
  return true;
}

// Counts the pieces of the last print that reached the cutting, even if it was then refused.
uint32_t AvFootprintLastPieces() { return s_lastPieces; }

bool AvFootprintShaderForm() { return s_shader; }
