// Builds geosets from arbitrary bytes (format, groups, placements, vertices,
// indices) and runs every query on what is accepted: refusals and hits must
// stay inside the arrays.
#include <cmath>
#include <cstring>

#include "engine/gr/grgeoset.h"
#include "engine/gr/testing/grfuzzread.h"

using Reader = GrFuzzReader;

// One input drives one geoset: header bits choose counts, format and options, then creation, an
// optional index replacement, up to four query rounds and a final index check. A refused geoset
// ends the run early with 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader   r{data, size};
  uint32_t head        = r.Word();
  uint32_t form        = r.Word();
  // Mostly sound formats; now and then any word.
  uint32_t fvf = form >> 31 ? form & 0x1FFFF : (form & 0x7F) | GR_FVF_POSITION | GR_FVF_TEXCOORDS((form >> 8) % 9);
  // The masks give at most 63 vertices, 127 indices and 7 groups, which is what the fixed arrays
  // below are sized for.
  unsigned vertexCount = head & 0x3F, indexCount = (head >> 6) & 0x7F, groupCount = (head >> 13) & 7;
  unsigned stride      = GrFvfGetVertexSize(fvf);
  uint8_t  vertices[64 * 200] = {};
  size_t   vertexBytes        = (size_t)vertexCount * stride;
  if (vertexBytes > sizeof(vertices))
    return 0;
  uint32_t groupTransforms[8], transformIndices[8];
  for (unsigned g = 0; g < 8; ++g) {
    // 0 to 7, so counts outside the accepted 1 to 4 turn up too.
    groupTransforms[g]  = r.Word() & 7;
    transformIndices[g] = r.Word();
  }
  uint16_t indices[128];
  // The divisor lets through two values past the last vertex, and stays nonzero when vertexCount
  // is 0.
  for (unsigned i = 0; i < indexCount; ++i)
    indices[i] = (uint16_t)(r.Word() % (vertexCount + 2));
  for (size_t i = 0; i < vertexBytes; i += 4) {
    // Mostly small coordinates, with group words near the group count.
    uint32_t w = r.Word();
    // The low byte gives -16 to 15.875; when either top bit is set, the raw word replaces it, so
    // NaN and infinity occur.
    float    f = (float)(int8_t)w / 8;
    if (w >> 30)
      memcpy(&f, &w, 4);
    memcpy(vertices + i, &f, 4);
    // The group word follows the three position floats, at byte 12 of each vertex.
    if ((fvf & GR_FVF_GROUP) && i % stride == 12) {
      uint32_t g = (w >> 8) % (groupCount + 2);
      memcpy(vertices + i, &g, 4);
    }
  }
  bool      grouped = head >> 16 & 1;
  HGrGeoset geoset  = grouped ? GrGeosetCreateGrouped(vertexCount, fvf, vertices, indexCount, indices, groupCount,
                                                      (head >> 17 & 1) ? groupTransforms : nullptr, 8,
                                                      (head >> 18 & 1) ? transformIndices : nullptr, 0)
                              : GrGeosetCreate(vertexCount, fvf, vertices, indexCount, indices, 0);
  if (!geoset)
    return 0;
  if (head >> 19 & 1)
    GrGeosetSetData(geoset, indexCount / 2, indices, r.Word() % (vertexCount + 2), 0);
  // Bound only after GrGeosetSetData, which puts a new record in place of the old one.
  const CIGrGeosetData& d = *IGrGeosetGet(geoset)->m_data;
  GrMatrix placements[8];
  for (GrMatrix& m : placements) {
    for (auto& row : m.m)
      for (float& x : row)
        x = (float)(int8_t)r.Word() / 16;
    m.flags = 0;
  }
  CArray<GrPoint3> found;
  for (int q = 0; q < 4 && r.left; ++q) {
    GrPoint3 o = {r.Float(), r.Float(), r.Float()};
    float    dir[3] = {(float)(int8_t)r.Word(), (float)(int8_t)r.Word(), (float)(int8_t)r.Word()};
    float    len    = sqrtf(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // A zero direction stays zero and reaches the queries as a non-unit vector.
    if (len > 0)
      for (float& c : dir)
        c /= len;
    GrPoint3 d3   = {dir[0], dir[1], dir[2]};
    float    size = r.Float(), dist = r.Float();
    bool     perGroup = q & 1;
    // Rounds 0 and 1 cast plain rays, 2 and 3 cones; the cylinder test then starts from the dist
    // left here.
    IGrGeosetRayTest(d, placements, perGroup, o, d3, q & 2 ? size : 0, &dist);
    IGrGeosetCylinderTest(d, placements, perGroup, o, d3, size, &dist);
    IGrGeosetCollectTriangles(d, placements, perGroup, o, d3, q & 2 ? size : 0, &found);
  }
  if (d.m_indexCount) {
    uint32_t count;
    const uint16_t* idx;
    uint32_t        active;
    DdiGeosetGetIndices(IGrGeosetGet(geoset)->m_id, &count, &idx, &active);
    for (uint32_t i = 0; i < count; ++i)
      if (idx[i] >= active)
        __builtin_trap();
  }
  HandleClose(geoset);
  return 0;
}
