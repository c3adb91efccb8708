// Combinations per second of the generated twelve-part character (about
// 15,000 vertices, tools/worldgen/models/combine.py) beside the memory-bound
// floor: a plain loop copying the same vertices into one array and
// remapping the same index lists, without groups, seams or materials.
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/model/mdlcombinegen.h"
#include "combine_bench.inc"

int main() {
  const GenCase&                            c = kBench[0];
  std::vector<std::unique_ptr<MdlGeometry>> owned;
  std::vector<MdlGeometry*>                 parts;
  for (const GenPart& p : c.parts) {
    owned.push_back(GenMakePart(p));
    parts.push_back(owned.back().get());
  }
  std::unique_ptr<MdlSkeleton> pristine = GenMakeSkeleton(c.skeleton);
  HGrTexture                   blits[MDL_BLIT_IDS] = {};
  for (unsigned i = 0; i < MDL_BLIT_IDS; ++i)
    blits[i] = reinterpret_cast<HGrTexture>((uintptr_t)0x1000 + i);
  std::vector<uint32_t> flags(parts.size());

  uint32_t vertices = 0, outVertices = 0;
  for (const MdlGeometry* p : parts)
    for (const MdlGeoset& g : p->geosets)
      vertices += g.vertexCount;
  double combine = BenchTime([&] {
    MdlSkeleton skel = *pristine;
    MdlGeometry target;
    MdlCombine(&target, (uint32_t)parts.size(), parts.data(), &skel, blits, flags.data());
    outVertices = 0;
    for (const MdlGeoset& g : target.geosets)
      outVertices += g.vertexCount;
  });
  uint32_t expected = 0;
  for (const GenExpectGeoset& g : c.expect.geosets)
    expected += g.vcount;
  if (outVertices != expected) {
    printf("combined %u vertices, the generator %u\n", outVertices, expected);
    return 1;
  }

  // The floor: the gathered parts' vertices in one array, their lists
  // remapped by the running vertex base.
  std::vector<uint8_t>  array;
  std::vector<uint16_t> lists[3];
  double floor = BenchTime([&] {
    array.clear();
    for (auto& l : lists)
      l.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
      if (!c.expect.flags[i])
        continue;
      for (const MdlGeoset& g : parts[i]->geosets) {
        uint32_t base = (uint32_t)(array.size() / 36);
        array.insert(array.end(), g.vertices.begin(), g.vertices.end());
        for (int d = 0; d < 3; ++d) {
          const std::vector<uint16_t>& src = g.indices[d].empty() ? g.indices[0] : g.indices[d];
          for (uint16_t index : src)
            lists[d].push_back((uint16_t)(base + index));
        }
      }
    }
  });
  printf("combining a %zu-part character, %u vertices in, %u out\n", parts.size(), vertices, outVertices);
  printf("  %-40s %10.0f per second\n", "MdlCombine", 1.0 / combine);
  printf("  %-40s %10.0f per second\n", "copy and remap floor", 1.0 / floor);
  printf("  ratio %.2fx (aim: within 4x)\n", combine / floor);
  return 0;
}
