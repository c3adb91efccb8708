// What the map facade asks of the water: its level, its model for the
// render list and the reflection pass into its render target.
#include "base/rtl/err.h"
#include "engine/map/water.h"

float MapWaterGetLevel(MapWater* water) { return water->level; }

void MapWaterAddToRenderList(MapWater* water, CArray<HGrModel>* models) {
  // Before the environment's first frame the water has no model yet.
  if (water->visible && water->m_model)
    models->Add(water->m_model);
}

void MapWaterRenderReflection(MapWater* water, uint32_t count, const HGrModel* models) {
  if (!water->reflection || !GrDeviceIsCreated())
    return;
  GrDeviceSetRenderTarget(nullptr, water->reflection, true);
  const float plane[4] = {0, 0, -1, water->level + 1.0f};
  GrDeviceSetClipPlanes(nullptr, 1, plane);
  GrDeviceClear(nullptr, 2, 0);
  GrDeviceRenderModels(nullptr, count, models, 0);
  GrDeviceSetRenderTarget(nullptr, nullptr, false);
  GrDeviceSetClipPlanes(nullptr, 0, nullptr);
  // The mirrored scene's models are drawn now, so that their modules may
  // change or release them before the main pass.
  GrDeviceFlush(nullptr);
}
