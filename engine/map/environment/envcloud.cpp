// The cloud layers' models: one disc per selected layer (at most two) with
// the layer's texture, hung at its altitude, scrolled with the wind and
// faded as the eye nears its height. The terrain-fade alpha textures are not
// built yet: every layer takes the two-stage material.
#include <cmath>

#include "base/rtl/handle.h"
#include "base/rtl/mem.h"
#include "engine/map/environment/env.h"
#include "engine/map/map.h"

namespace {

constexpr float kDiscScale = 56144.0f;

const EnvSettings& RecordOf(const Environment* env, int32_t index) {
  return index < 0 ? env->envGlobal.settings : env->envArray[(uint32_t)index]->settings;
}

// The layer texture blended over the frame by the model's colour and the
// disc's vertex alpha.
HGrMaterial TwoStageMaterial(HGrTexture texture) {
  const unsigned   bufferOp = 7, stageCount = 2;
  const HGrTexture textures[2] = {texture, nullptr};
  const uint32_t   args[2]     = {0x23, 8};
  const unsigned   colorOps[2] = {13, 16}, alphaOps[2] = {13, 13};
  const uint32_t   flags[2]    = {0xE00, 0};
  const int32_t    arrays[2] = {0, 0}, transforms[2] = {0, -1};
  return GrMaterialCreatePasses(1, &bufferOp, &stageCount, 2, textures, args, colorOps, alphaOps, flags, arrays,
                                transforms, 0xC0, 8);
}

}  // namespace

void EnvCloudBuildModels(EnvCloudLayers* layers) {
  if (!layers->disc) {
    // The geoset takes the blocks over.
    EnvVertex* vertices = static_cast<EnvVertex*>(ALLOC(ENV_DISC_VERTICES * sizeof(EnvVertex)));
    uint16_t*  indices  = static_cast<uint16_t*>(ALLOC(ENV_DISC_INDICES * sizeof(uint16_t)));
    EnvCloudBuildDisc(vertices, indices);
    layers->disc = GrGeosetCreate(ENV_DISC_VERTICES, ENV_VERTEX_FORMAT, vertices, ENV_DISC_INDICES, indices,
                                  GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
  }
  HGrModel old[2] = {layers->models[0], layers->models[1]};
  layers->models[0] = layers->models[1] = nullptr;
  for (uint32_t i = 0; i < 2 && i < layers->select.Count() && layers->disc; ++i) {
    const EnvSettings& r = RecordOf(layers->env, layers->select[i].index);
    layers->usesAlpha[i] = 0;
    if (!r.cloudTexture)
      continue;
    HGrTexture  texture  = GrTextureLoad(r.cloudTexture, 0);
    HGrMaterial material = TwoStageMaterial(texture);
    if (material && (!GrDeviceIsCreated() || GrDeviceValidateMaterial(nullptr, material))) {
      layers->models[i] = GrModelCreateSimple(1, &layers->disc, &material, nullptr, nullptr);
      if (layers->models[i])
        GrModelSetSortKey(layers->models[i], 4);
    }
    HandleRelease(material);
    HandleRelease(texture);
  }
  HandleRelease(old[0]);
  HandleRelease(old[1]);
}

void EnvCloudRender(EnvCloudLayers* layers, const GrPoint3& eye, CArray<HGrModel>* models) {
  for (uint32_t i = 0; i < layers->select.Count() && i < 2; ++i) {
    const EnvSettings& r     = RecordOf(layers->env, layers->select[i].index);
    HGrModel           model = layers->models[i];
    if (!r.cloudTexture || !model)
      continue;
    const float s = r.cloudTexScale;
    const float u = (float)(eye.x / kDiscScale + layers->scrollU), v = (float)(eye.y / kDiscScale + layers->scrollV);
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, {s, s, 0}, {s * u, s * v, 0});
    GrModelSetTextureTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    // Fades out within 500 units of the layer's height.
    float w = std::fabs(-eye.z - r.cloudAltitude) / 500.0f;
    w       = w < 1 ? w : 1.0f;
    const float a = w * w * r.cloudOpacity * layers->select[i].weight * 255.0f;
    const uint32_t alpha = (a >= 0 && a < 4294967040.0f ? (uint32_t)a : 0u) & 0xFF;
    if (!alpha)
      return;  // this layer and the ones after it wait for the next frame
    GrModelSetSubmodelValue(model, 0, alpha << 24 | 0xFFFFFFu);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, -r.cloudAltitude});
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    models->Add(model);
  }
}

void EnvCloudDestroy(EnvCloudLayers* layers) {
  HandleRelease(layers->models[0]);
  HandleRelease(layers->models[1]);
  for (HGrTexture& t : layers->alpha)
    HandleRelease(t), t = nullptr;
  HandleRelease(layers->disc);
  layers->models[0] = layers->models[1] = nullptr;
  layers->disc = nullptr;
}
