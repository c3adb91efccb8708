#pragma once
// The terrain's queries: the sample under a point, sample rectangles,
// element sizes, full shadow, the altitude and normal under a circle (the
// full-resolution surface, every cell cut along its TR-BL diagonal, or the
// current triangulation as drawn), the triangles under a circle or a
// quadrilateral as a geoset, normals, segment intersection and line
// following. Heights are z values and up is -z. The queries share scratch
// buffers (freed by TerrainDestroy): they run on the game thread and do not
// nest. Input that is not finite fails a query (false, no triangles, the
// normal (0, 0, -1)) instead of reaching the float-to-integer conversions.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/terrain.h"

struct TrnTerrain;
struct TrnChunk;

// Basic queries (trnquerybasic).
// {0, 0, dims.x + 1, dims.y + 1}: every sample, the border included.
void TrnQueryVertexBounds(TrnTerrain* terrain, uint32_t rect[4]);
// The samples {x0, y0, x1, y1} (ends exclusive) under a world rectangle
// whose centre snaps to the 96-unit world grid; alignment (a power of two)
// above 1 widens the rectangle to multiples of it within dims. centre and
// counts are optional. False for a rectangle that is not finite or lies off
// the terrain.
bool TrnQueryVertexRect(TrnTerrain* terrain, const MathRect& worldRect, uint32_t alignment, uint32_t vertexRect[4],
                        uint32_t centre[2], int32_t counts[2]);
// Whether the chunk light map is fully dark (alpha 255) at the point.
bool TrnQueryIsDark(TrnTerrain* terrain, const GrPoint2& point);

// Altitude (trnqueryalt).
// The height over the current triangulation of each chunk (full-resolution
// cells where a chunk has no triangulation).
bool TrnQueryAltitudeLod(TrnTerrain* terrain, const TrnCircle& circle, float* height);
// normalise((c - b) x (a - b)) with the fast reciprocal square root; up for
// the clockwise triangles of the terrain.
GrPoint3 TrnTriangleNormal(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c);

// Geometry and normals (trnquerygeo).
struct TrnQuad {
  GrPoint2 p[4];  // clockwise seen from above
};
void TerrainQueryGeoCircle(TrnTerrain* terrain, const TrnCircle& circle, HGrGeoset* geoset, uint32_t* hash,
                           bool* changed);
void TerrainQueryGeoQuad(TrnTerrain* terrain, const TrnQuad& quad, HGrGeoset* geoset, uint32_t* hash,
                         bool* changed);
// The surface normal averaged over a circle (radius below 96: the point
// normal of the centre).
void TerrainQueryNormal(TrnTerrain* terrain, const TrnCircle& circle, GrPoint3* normal);
// The normal of the cell triangle under the point.
void TerrainQueryPointNormal(TrnTerrain* terrain, const GrPoint2& point, GrPoint3* normal);
MathRect TrnRectIntersect(const MathRect& a, const MathRect& b);
// 0, 1, ..., count - 1, padded with count when count is odd.
void TrnGeoIndexList(uint32_t count, uint16_t* indices);
// The triangle list of the last geometry query (three vertices a
// triangle), for tests.
const CArray<GrPoint3>& TrnGeoLastTriangles();
// The most triangles that one geometry query collects.
constexpr uint32_t TRN_GEO_MAX_TRIANGLES = 5461;

// Frees the scratch buffers (TerrainDestroy).
void TrnQueryFreeScratch();
void TrnQueryFreeLineScratch();

namespace ITerrain {

// A triangle tested against a circle of radius r centred at the origin
// (corners relative to the query point). counts: some edge touches the
// circle, a corner lies inside it, or the centre lies inside the triangle.
// height: the highest (smallest) z of the triangle over the disc when it
// counts (+inf otherwise); with wantHeight false only counts is computed.
struct TriCircle {
  bool  counts;
  float height;
};
TriCircle TriangleCircle(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c, float r, bool wantHeight);
// The point (x, y) lies in the clockwise triangle, edges included.
bool PointInTriangle(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c, float x, float y);
bool Finite(float v);
// The chunk record of (cx, cy) with its triangulation finished, or null
// when the chunk has no record or no triangulation yet (its cells are read
// at full resolution).
TrnChunk* QueryChunk(TrnTerrain* terrain, uint32_t cx, uint32_t cy);
// World corners of triangle node `node` of box `box` of a chunk.
void      NodeCorners(TrnTerrain* terrain, const TrnChunk* chunk, uint32_t box, uint32_t node, GrPoint3 out[3]);
// World corners TL, TR, BL, BR of cell (i, j).
void      CellCorners(TrnTerrain* terrain, uint32_t i, uint32_t j, GrPoint3 out[4]);
// Scratch stacks of 16-bit entries from the scratch space.
uint16_t* StackGet(uint32_t entries);
void      StackRelease(uint16_t* stack);

}  // namespace ITerrain
