// The stand-in library's "tok" mesh parser on any bytes, then its queries
// on what parses (bounded: a few points and moves from the input's end).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/map/pathengine/testing/pestub/tokmesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16))
    return 0;
  TokMesh     mesh;
  std::string error;
  if (!mesh.Parse(reinterpret_cast<const char*>(data), (uint32_t)size, &error))
    return 0;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t x = (int32_t)(size * 37 % 4001) - 1000 + i * 250, y = (int32_t)(size * 91 % 3001) - 500 - i * 120;
    const int32_t cell = mesh.CellAt(x, y);
    if (cell >= 0) {
      (void)mesh.Height(cell, x, y);
      int32_t wall[4];
      (void)mesh.FirstWall(x, y, x + 2000 - i * 900, y - 1500 + i * 700, wall);
      const int32_t gx = x + 300 * i, gy = y - 200;
      (void)mesh.ShortestWay(TokPoint{x, y, cell}, TokPoint{gx, gy, mesh.CellAt(gx, gy)});
    }
  }
  return 0;
}
