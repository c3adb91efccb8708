// The bound test of a draw list: the submodels' world boxes (the combiner's
// bounds) measured around a vertical axis.
#include <cmath>

#include "engine/gr/grmodel.h"

namespace {
struct Extent {
  bool  any = false;
  float radiusSq = 0, lowest = 0, highest = 0;
};

// Widens e by the shown submodels of one model.
void Measure(HGrModel model, float cx, float cy, Extent* e) {
  CIGrModel* m = IGrModelGet(model);
  if (!m->Combine(true))
    return;
  for (unsigned i = 0; i < m->m_submodelCount; ++i) {
    if (!m->m_submodel[i].enabled)
      continue;
    const GrBound& b = m->m_combiner.GetBound(i);
    if (b.m_sphereRadius == 0 && b.m_boxExtent.x == 0 && b.m_boxExtent.y == 0 && b.m_boxExtent.z == 0)
      continue;  // the empty bound
    // The box's farthest corner from the axis in x and in y.
    float dx = fabsf(b.center.x - cx) + b.m_boxExtent.x, dy = fabsf(b.center.y - cy) + b.m_boxExtent.y;
    float lo = b.center.z - b.m_boxExtent.z, hi = b.center.z + b.m_boxExtent.z;
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(lo) || !std::isfinite(hi))
      continue;
    float r2 = dx * dx + dy * dy;
    if (!e->any) {
      *e = Extent{true, r2, lo, hi};
      continue;
    }
    e->radiusSq = fmaxf(e->radiusSq, r2);
    e->lowest   = fminf(e->lowest, lo);
    e->highest  = fmaxf(e->highest, hi);
  }
}
}  // namespace

bool GrBoundTestModel(GrBoundTest* test) {
  test->radius = test->lowest = test->bottom = test->top = 0;
  if (!test->count || !test->models)
    return false;
  Extent first;
  Measure(test->models[0], test->centerX, test->centerY, &first);
  Extent all = first;
  for (unsigned i = 1; i < test->count; ++i)
    Measure(test->models[i], test->centerX, test->centerY, &all);
  if (all.any) {
    test->radius = sqrtf(all.radiusSq);
    test->lowest = all.lowest;
  }
  if (!first.any)
    return false;
  test->bottom = first.lowest;
  test->top    = first.highest;
  return true;
}
