// The shore's frame: the window follows the camera, two waves half a cycle
// apart climb the beach by scrolling and fading each layer's texture, and
// the cells the visibility grid reports visible are drawn.
#include <cmath>

#include "base/rtl/err.h"
#include "engine/map/mapkinds.h"
#include "engine/map/mapvis.h"
#include "engine/map/shore/shore.h"

// Animates surf from a phase and draws it: ShoreUpdate moves the window and sets scroll and fade
// for the built cells, then ShoreRender hands over the models the visibility bits allow. ShoreWave
// shapes a cycle, ShoreAnimate works out the two phases per layer, and Layer writes them into the
// model. The lighting colour is stored by ShoreSetLighting and reaches the models at the next
// ShoreAnimate.
void ShoreWave(float c, float* vOffset, float* alphaFactor) {
  constexpr float kPi = 3.14159265358979f;
  float           s;
  if (c < 0.5f) {
    // The eighth power holds the fade near 0.5 for most of the rise and lifts it to 0.9 at the
    // end: at c = 0.25 it adds just 0.4 * 0.0039. Both branches meet at c = 0.5 with fade 0.9 and
    // offset 0.0625, so the crest shows no jump.
    const float f = std::pow(2.0f * c, 8.0f);
    *alphaFactor  = 0.4f * f + 0.5f;
    s             = std::sin(c * kPi);
  } else {
    const float g = (c - 0.5f) * kPi;
    *alphaFactor  = 0.9f * std::cos(g);
    // Half the angle makes the retreat shorter than the climb: the offset falls from 0.0625 to
    // about -0.25 while the fade runs out to 0.
    s             = std::cos(g / 2.0f);
  }
  *vOffset = 1.0625f * s - 1.0f;
}

namespace {

// Overwrites the current texture matrix, which the caller must have pushed. The matrix has to be
// complete before the model takes it for this layer.
void Layer(HGrModel model, const ShoreCell& c, uint32_t layer, float phase, float uOffset, const uint8_t color[3]) {
  float v, alpha;
  ShoreWave(phase, &v, &alpha);
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{uOffset, v, 0});
  GrModelSetTextureTransform(model, layer);
  // Clamped because the fade can land a hair below zero at the cycle's end, and a negative float
  // must not be cast to unsigned. A fade of 0.9 gives 229; with colour bytes 10, 20, 30 in hex the
  // value is E5302010.
  const float    a    = std::fmin(std::fmax(std::floor(alpha * 255.0f), 0.0f), 255.0f);
  const uint32_t argb = (uint32_t)a << 24 | (uint32_t)color[2] << 16 | (uint32_t)color[1] << 8 | color[0];
  for (uint32_t part = 0; part < c.partLayer.size(); ++part)
    if (c.partLayer[part] == layer)
      GrModelSetSubmodelValue(model, part, argb);
}

}  // namespace

void ShoreAnimate(Shore* shore, float elapsed, float waterLevel) {
  shore->time += elapsed;
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformPush(GR_TRANSFORM_TEXTURE);
  for (const ShoreCell& c : shore->cells) {
    if (!c.modelA)
      continue;
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // Water above zero does not lift the surf; a lower level takes it down.
    GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{0, 0, std::fmin(waterLevel, 0.0f)});
    GrModelSetTransform(c.modelA, 0);
    if (c.modelB)
      GrModelSetTransform(c.modelB, 0);
    for (uint32_t i = 0; i < c.periods.size(); ++i) {
      const double p      = c.periods[i];
      // A still layer rests at the crest, phase 0.5, where the fade is strongest.
      float        phaseA = 0.5f, phaseB = 0.5f;
      if (p > 0) {
        phaseA = (float)std::fmod(shore->time / p, 1.0);
        // With a period of 4 and time 5, the phases are 0.25 and 0.75.
        phaseB = (float)std::fmod((p / 2 + shore->time) / p, 1.0);
      }
      Layer(c.modelA, c, i, phaseA, 0.0f, shore->color);
      // The sideways shift keeps the second wave from showing the same stretch of texture as the
      // first.
      if (c.modelB)
        Layer(c.modelB, c, i, phaseB, -0.65f, shore->color);
    }
  }
  GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void ShoreRenderBits(Shore* shore, const uint32_t* level4, CArray<HGrModel>* models) {
  const MathRect& r      = shore->rect;
  const int32_t   camCol = (int32_t)std::floor((shore->cameraX - r.x0) / 96.0f) / 32;
  const int32_t   camRow = (int32_t)std::floor((r.y1 - shore->cameraY) / 96.0f) / 32;
  shore->renderList.Clear();
  const ShoreWindow& w = shore->active;
  for (int32_t y = w.y1 - 1; y >= w.y0; --y) {
    for (int32_t x = w.x0; x < w.x1; ++x) {
      // Column 12 and row 12 are the camera's own cell in the 25 x 25 bit grid. Its rows count
      // down from the map's top while shore cells count up, hence the flip: with 8 cells, y = 7 is
      // row 0 before centring.
      const int32_t col = x - camCol + 12;
      const int32_t row = (shore->mapCellsY - 1 - y) - camRow + 12;
      ASSERT(col >= 0 && col < 25 && row >= 0 && row < 25);
      if (!(level4[row] >> col & 1))
        continue;
      const ShoreCell& c = shore->cells[(x - shore->originX) + SHORE_GRID * (y - shore->originY)];
      if (c.modelA)
        shore->renderList.Add(c.modelA);
      if (c.modelB)
        shore->renderList.Add(c.modelB);
    }
  }
  models->Add(shore->renderList.Count(), shore->renderList.Ptr());
}

void ShoreUpdate(Shore* shore, float elapsed, float waterLevel, const GrPoint3& camera) {
  ASSERTMSG(shore, "shore");
  // Tracking goes first so that cells built this frame get their scroll and fade before they are
  // drawn.
  ShoreTrackCamera(shore, camera);
  ShoreAnimate(shore, elapsed, waterLevel);
}

void ShoreSetLighting(Shore* shore, const GrPoint3& d, const uint8_t sun[3], float sunIntensity,
                      const uint8_t ambient[3], float ambientIntensity) {
  ASSERTMSG(shore, "shore");
  shore->lightDirection = d;
  for (int k = 0; k < 3; ++k) {
    // With d.z = -1, a sun byte of 200 and an ambient byte of 40 at full intensity, the sum is
    // -160 and the clamp gives 0. NaN is caught separately, as casting it to a byte is undefined.
    const float v = std::floor((d.z * sunIntensity * sun[k] / 255.0f + ambientIntensity * ambient[k] / 255.0f) * 255.0f);
    // A sun below the horizon darkens the surf to black, never wraps.
    shore->color[k] = (uint8_t)(std::isnan(v) ? 0.0f : std::fmin(std::fmax(v, 0.0f), 255.0f));
  }
}

void ShoreRender(Shore* shore, CArray<HGrModel>* models) {
  ASSERTMSG(shore, "shore");
  ShoreRenderBits(shore, MapGetVisBits(0, MAP_VIS_MIP_LEVELS - 1), models);
}
