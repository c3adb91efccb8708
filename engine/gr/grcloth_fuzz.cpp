// Builds cloths from arbitrary bytes (vertices, triangles, locked counts,
// bones, flags) and drives every setter, step, level switch and output with
// arbitrary parameters: refusals are fine, reads and writes must stay inside
// the arrays and index lists inside the reported vertex counts.
#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/testing/grfuzz.h"

namespace {

// The input bytes choose a cloth description, then up to 40 operations on the cloth it gives,
// ending early when the bytes run out. The palette and bone matrices outlive each operation, so a
// step or an output uses what the last refill left in them. Small takes a remainder, so its limit
// must never be zero; callers add one or substitute 1 where a count can be zero.
struct Reader : GrFuzzReader {
  uint32_t Small(uint32_t limit) { return Word() % limit; }
  // Mostly tame values, sometimes raw bits (infinities, NaN, huge).
  float Value() {
    uint32_t w = Word();
    if (w & 1)
      return Float();
    // Fixed point with 16 fraction bits: w = 0x00800000 shifts to 32768 and gives 0.5.
    return (float)(int32_t)(w >> 8) / 65536.0f;
  }
};

GrMatrix Matrix(Reader& r) {
  GrMatrix m;
  float    rows[3][4];
  for (auto& row : rows)
    for (float& x : row)
      x = r.Value();
  // Half the matrices are pure translations, taken from the fourth column; the others use all
  // twelve values as they come.
  if (r.Word() & 1)
    GrMatrixIdentity(&m), m.m[0][3] = rows[0][3], m.m[1][3] = rows[1][3], m.m[2][3] = rows[2][3];
  else
    GrMatrixSetRows(&m, rows[0], rows[1], rows[2]);
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader   r{{data, size}};
  // Mostly descriptions that hold, so that the steps and outputs run; a
  // quarter of them with counts and indices from anywhere.
  bool     wild     = r.Word() % 4 == 0;
  uint32_t tex      = wild ? r.Small(6) : 1 + r.Small(4);
  uint32_t vertices = r.Small(70);
  // Whole triangles, at most 63 indices; a wild description may add one or two that complete none.
  uint32_t indices  = 3 * r.Small(22) + (wild ? r.Small(3) : 0);
  uint32_t locked   = wild ? r.Small(80) : r.Small(vertices + 1);
  uint32_t flags    = r.Small(8);
  bool     big      = r.Word() % 256 == 255;  // never for exhausted input
  // Gives 32760 to 32775, on both sides of GR_CLOTH_MAX_DOUBLE_SIDED. The locked count was drawn
  // from the smaller range, so it still fits.
  if (big)
    vertices = 32760 + r.Small(16);  // around the double-sided limit
  // A wild index can reach n + 1, two past the last vertex; a tame one stays below n, or is 0 when
  // n is 0.
  auto Index = [&](uint32_t n) { return (uint16_t)(wild ? r.Small(n + 2) : r.Small(n ? n : 1)); };
  std::vector<float> v((size_t)vertices * (3 + 2 * (tex ? tex : 1)));
  for (float& x : v)
    x = r.left ? r.Value() : (float)(&x - v.data()) * 0.1f;
  std::vector<uint16_t> ib(indices);
  for (uint16_t& i : ib)
    i = Index(vertices);
  // Soft lock reads a bone for every vertex, otherwise only locked vertices have one.
  uint32_t              groupCount = flags & GR_CLOTH_SOFT_LOCK ? vertices : locked;
  std::vector<uint32_t> groups(groupCount + 1);
  for (uint32_t& g : groups)
    g = r.Small(6);
  HGrCloth cloth = GrClothCreate(tex, vertices, v.data(), indices, ib.data(), locked,
                                 (r.Word() & 1) ? groups.data() : nullptr, 0, nullptr, 0, nullptr, flags);
  if (!cloth)
    return 0;
  CIGrCloth* c = IGrClothGet(cloth);
  // Groups name bones 0 to 5 while the palette holds 1 to 6 matrices, so some poses are too small
  // for the cloth.
  std::vector<GrMatrix> palette(1 + r.Small(6)), bones(r.Small(4));
  std::vector<uint8_t>  out;
  std::vector<uint16_t> outIndex;
  // Big cloths get only four operations, which bounds the time spent on one input.
  for (int op = 0; op < (big ? 4 : 40) && r.left; ++op) {
    switch (r.Small(9)) {
      case 0: {
        float center[3] = {r.Value(), r.Value(), r.Value()}, axis[3] = {r.Value(), r.Value(), r.Value()};
        GrClothAddCollision(cloth, r.Small(4), r.Small(6), center, axis, r.Value());
        break;
      }
      case 1: {
        uint32_t              count = r.Small(200);
        std::vector<uint16_t> pairs(2 * count);
        std::vector<float>    lengths(count);
        for (uint16_t& p : pairs)
          p = Index(vertices);
        for (float& l : lengths)
          l = r.Value();
        GrClothSetConstraints(cloth, wild ? r.Small(3) : r.Small(2), count, pairs.data(), lengths.data());
        break;
      }
      case 2: {
        // The tame count runs from locked to vertices. The subtraction is reached only when locked
        // <= vertices, so it cannot wrap.
        uint32_t count = wild ? r.Small(vertices + 2) : locked + r.Small(vertices - locked + 1), n = 3 * r.Small(10);
        // Three parents and weights per vertex, with room for one vertex more because a wild count
        // can be vertices + 1.
        std::vector<uint16_t> lodIndex(n), parents(3 * (size_t)vertices + 3);
        std::vector<float>    weights(3 * (size_t)vertices + 3);
        for (uint16_t& i : lodIndex)
          i = Index(count);
        for (uint16_t& p : parents)
          p = Index(count);
        for (float& w : weights)
          w = r.Value();
        GrClothAddLod(cloth, count, n, lodIndex.data(), weights.data(), parents.data());
        break;
      }
      case 3:
        GrClothSetLod(cloth, r.Small(4));
        break;
      case 4: {
        std::vector<float> w(vertices + 2);
        for (float& x : w)
          x = r.Value();
        // A tame call passes one weight per unlocked vertex.
        GrClothSetSoftLock(cloth, wild ? r.Small(vertices + 2) : vertices - locked, w.data());
        break;
      }
      case 5:
        GrClothEnable(r.Word() % 8 != 0);
        break;
      case 6:
        for (GrMatrix& m : palette)
          m = Matrix(r);
        for (GrMatrix& m : bones)
          m = Matrix(r);
        break;
      case 7: {
        float       force[3] = {r.Value(), r.Value(), r.Value()};
        GrClothPose pose{r.Word(), (uint32_t)palette.size(), palette.data(), (uint32_t)bones.size(), bones.data()};
        GrClothStep(cloth, r.Value(), r.Small(5), pose, force, r.Value());
        break;
      }
      default: {
        uint32_t vc = c->GetVertexCount(), ic = c->GetIndexCount();
        if (!vc)
          break;
        // Both buffers have exactly the reported sizes, so a write past either count leaves the
        // allocation.
        out.assign((size_t)vc * c->m_vertexSize, 0);
        outIndex.assign(ic, 0);
        uint32_t transformed;
        if (c->OutputVertices(vc, out.data(), c->GetVertexFvf(), ic, outIndex.data(), palette.data(), nullptr,
                              &transformed, 0))
          for (uint16_t i : outIndex)
            ASSERTMSG(i < vc, "index < vertex count");
        break;
      }
    }
  }
  // The switch is program-wide, so it is turned back on before the next input runs in this
  // process.
  GrClothEnable(true);
  HandleClose(cloth);
  return 0;
}
