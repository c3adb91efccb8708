// Doubles for the card selector's and the PvP page's tests.
#include "ov/ui/testing/pg2_doubles.h"

#include <cmath>

#include "base/rtl/handle.h"
#include "engine/frame/testing/doubles.h"
#include "engine/gr/gr.h"
#include "ov/ui/ui.h"

namespace Pg2Doubles {

// Built on first use and shared by the whole test program, so names pile up until Reset.
std::vector<std::wstring>& Sounds() {
  static std::vector<std::wstring> s_sounds;
  return s_sounds;
}

void Reset() { Sounds().clear(); }

}  // namespace Pg2Doubles

uintptr_t UiPlaySound(const wchar_t* soundName, bool) {
  Pg2Doubles::Sounds().push_back(soundName);
  return 0;
}

// A new model over the same geosets and materials.
HGrModel GrModelClone(HGrModel model) {
  // Taken by value, so the array pointers passed below stay good even if making a model changes
  // the double's own records.
  GrDouble::ModelInfo info = GrDouble::Model(model);
  return GrModelCreateSimple((unsigned)info.geosets.size(), info.geosets.data(), info.materials.data(), nullptr,
                             nullptr);
}

// The nearest hit, either side, of the model's position-and-texture geosets
// placed by the world transform the model last stored.
int GrModelRayTest(HGrModel model, const GrPoint3& origin, const GrPoint3& dir, float, float* dist, uint32_t) {
  const GrDouble::ModelInfo& info = GrDouble::Model(model);
  const GrMatrix&            m    = info.world;
  int                        hit  = 0;
  for (HGrGeoset geoset : info.geosets) {
    const GrDouble::GeosetInfo& g = GrDouble::Geoset(geoset);
    // The code below steps five floats per vertex, so geosets of another format are passed over.
    if (g.vertexFormat != 0x101)
      continue;
    // Index 2 starts at float 10; the first three floats are the position, and column 3 of the
    // matrix is the translation.
    auto at = [&](uint16_t index) {
      const float* v = &g.vertices[index * 5u];
      float        p[3];
      for (int r = 0; r < 3; ++r)
        p[r] = m.m[r][0] * v[0] + m.m[r][1] * v[1] + m.m[r][2] * v[2] + m.m[r][3];
      return GrPoint3{p[0], p[1], p[2]};
    };
    // Testing k + 2 drops an incomplete last triangle and copes with an empty index list.
    for (size_t k = 0; k + 2 < g.indices.size(); k += 3) {
      GrPoint3 a = at(g.indices[k]), b = at(g.indices[k + 1]), c = at(g.indices[k + 2]);
      GrPoint3 e1 = {b.x - a.x, b.y - a.y, b.z - a.z}, e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
      GrPoint3 p  = {dir.y * e2.z - dir.z * e2.y, dir.z * e2.x - dir.x * e2.z, dir.x * e2.y - dir.y * e2.x};
      float    det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
      // The ray runs parallel to the triangle, or the triangle has no area; dividing by det would
      // blow up. Its sign is not tested, which lets both sides hit.
      if (std::fabs(det) < 1e-12f)
        continue;
      GrPoint3 s = {origin.x - a.x, origin.y - a.y, origin.z - a.z};
      float    u = (s.x * p.x + s.y * p.y + s.z * p.z) / det;
      GrPoint3 q = {s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x};
      float    v = (dir.x * q.x + dir.y * q.y + dir.z * q.z) / det;
      float    t = (e2.x * q.x + e2.y * q.y + e2.z * q.z) / det;
      // On entry *dist is the farthest distance accepted, and each hit lowers it; a miss leaves it
      // alone. It counts in lengths of dir: with dir of length 2, a hit 10 units away gives 5.
      if (u >= 0 && v >= 0 && u + v <= 1 && t > 0 && t < *dist) {
        *dist = t;
        hit   = 1;
      }
    }
  }
  return hit;
}
