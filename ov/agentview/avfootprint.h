#pragma once
// Footprints on the ground: each footstep lays a textured quad flat on the
// terrain, cut along the terrain's triangles, into the dynamic geometry of
// its 3,072-unit world chunk. A chunk holds at most 512 vertices (its
// oldest prints give way) and at most 256 chunks exist (the least recently
// used goes). Game thread only.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "engine/map/path.h"

enum : uint32_t {
  FOOTPRINT_CHUNK_SIZE     = 3072,
  FOOTPRINT_CHUNK_VERTICES = 512,
  FOOTPRINT_CHUNKS         = 256,
};

void AvFootprintInit();
void AvFootprintShutdown();
// Appends the models of the chunks in the 3 x 3 cells around the camera
// (each becomes the most recently used).
void AvFootprintCollect(const GrPoint3& camera, CArray<HGrModel>* list);
// Lays one footprint: surface point {x, y, plane (map), 0}, the foot's position, the
// 2-D facing, the model's scale and the foot kind 0..3 (1 and 3 mirrored;
// 0 and 1 the second atlas half). False when none is laid: near the map's
// edge, within 3 units of the last one, off the terrain (plane not 0), on
// surfaces 8, 12, 28 and 40, or too large (more than 512 vertices, logged
// once).
bool AvFootprintAdd(const PathPoint& surfacePoint, const GrPoint3& foot, const GrPoint2& facing, float size,
                    uint32_t kind);

// The chunks, for tests and the fuzz target.
struct AvFootprintVertex {
  float x, y, z, u, v;
};
struct AvFootprintChunkInfo {
  int32_t                  column, row;
  uint32_t                 vertexCount, indexCount, prints;
  float                    zMin, zMax;
  const AvFootprintVertex* vertices;
  const uint16_t*          indices;
  // The shader form's vertices as drawn, 14 floats each (position, normal,
  // S x depth, -L x depth, u, v); null in the fixed form.
  const float*             shaderVertices;
};
uint32_t AvFootprintChunkCount();
// The chunk of the cell; false when it has none.
bool     AvFootprintGetChunk(int32_t column, int32_t row, AvFootprintChunkInfo* out);
// The pieces the last footprint was cut into (its triangle fans) and its
// vertices.
uint32_t AvFootprintLastPieces();
// Whether the shader form was chosen at start-up (device metric 19 with
// bits 0x808000 and without 0x200, its material made).
bool     AvFootprintShaderForm();
