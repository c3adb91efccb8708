// Fuzz target: random meshes (positions on a coarse lattice so that welds,
// seams and repeated faces are common, now and then a value no mesh holds),
// indices that may leave the vertices, locked lists, weld tolerances, limits
// and targets go through the adjacency and both reductions. Every reduced
// list must hold whole triangles of input vertices and be no longer than the
// input; a refused mesh leaves an empty list.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/gr/gr.h"
#include "engine/services/meshreduce.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  uint16_t Short() { return (uint16_t)(Byte() | Byte() << 8); }
};

float Coord(Reader* r) {
  uint8_t b = r->Byte();
  switch (b) {
    case 255:
      return std::nanf("");
    case 254:
      return INFINITY;
    case 253:
      return 3e38f;
    case 252:
      return -1e-30f;
    default:
      return (float)(b % 16) * 0.5f + (float)(b / 16) * 0.03f;
  }
}

void Check(bool ok, const std::vector<uint16_t>& out, uint32_t vertexCount, uint32_t indexCount) {
  if (!ok && !out.empty()) {
    fprintf(stderr, "refused reduction left %zu indices\n", out.size());
    abort();
  }
  if (out.size() % 3 || out.size() > indexCount || out.size() >= MESHREDUCE_MAX_INDICES) {
    fprintf(stderr, "reduced list of %zu indices from %u\n", out.size(), indexCount);
    abort();
  }
  for (uint16_t i : out)
    if (i >= vertexCount) {
      fprintf(stderr, "index %u of %u vertices\n", i, vertexCount);
      abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader   r{data, size};
  uint8_t  mode        = r.Byte();
  bool     tex         = mode & 1;
  uint32_t fvf         = GR_FVF_POSITION | (tex ? GR_FVF_TEXCOORDS(1) : 0);
  uint32_t stride      = GrFvfGetVertexSize(fvf);
  uint32_t vertexCount = 1 + r.Byte() % 48;
  uint32_t indexCount  = r.Byte() % 97;
  if (!(mode & 2))
    indexCount -= indexCount % 3;
  std::vector<float> vertices(vertexCount * stride / 4);
  for (uint32_t v = 0; v < vertexCount; ++v)
    for (uint32_t k = 0; k < stride / 4; ++k)
      vertices[v * stride / 4 + k] = Coord(&r);
  std::vector<uint16_t> indices(indexCount);
  for (uint16_t& i : indices) {
    uint8_t b = r.Byte();
    i         = (mode & 4) && b == 255 ? r.Short() : (uint16_t)(b % vertexCount);
  }
  std::vector<uint16_t> locked(r.Byte() % 8);
  for (uint16_t& l : locked)
    l = (mode & 8) ? r.Short() : (uint16_t)(r.Byte() % vertexCount);
  const float tolerances[] = {0.1f, 0, 0.5f, std::nanf(""), -1, 1e30f};
  float       tolerance    = tolerances[(mode >> 4) % 6];
  const float limits[]     = {0, 0.01f, 0.3f, 5, 1e30f, INFINITY, std::nanf(""), -1};
  float       limit        = limits[r.Byte() % 8];
  uint32_t    target       = r.Byte() % 2 ? 0xFFFFFFFF - r.Byte() : r.Byte() % 40;
  float       weight       = (mode & 0x80) ? 0 : 100;

  MeshReduceAdjacency adj;
  bool built = MeshReduceBuildAdjacency(stride, vertexCount, vertices.data(), indexCount, indices.data(), tolerance,
                                        &adj);
  if (built && (adj.raw.size() != indexCount || adj.welded.size() != indexCount)) {
    fprintf(stderr, "adjacency of %zu for %u indices\n", adj.raw.size(), indexCount);
    abort();
  }
  // Now and then the adjacency of another mesh.
  if (r.Byte() % 8 == 0 && !adj.raw.empty()) {
    adj.raw.pop_back();
    adj.welded.push_back(7);
  }
  std::vector<uint16_t> out = {1, 2, 3};
  bool ok = MeshReduce(fvf, vertexCount, vertices.data(), indexCount, indices.data(), (uint32_t)locked.size(),
                       locked.data(), adj, limit, weight, weight, &out);
  Check(ok, out, vertexCount, indexCount);
  out = {1, 2, 3};
  ok  = MeshReduceByCount(fvf, vertexCount, vertices.data(), indexCount, indices.data(), (uint32_t)locked.size(),
                          locked.data(), adj, target, weight, weight, &out);
  Check(ok, out, vertexCount, indexCount);
  return 0;
}
