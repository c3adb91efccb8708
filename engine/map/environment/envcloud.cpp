// The cloud layers' models: one disc per selected layer (at most two) with
// the layer's texture, hung at its altitude, scrolled with the wind and
// faded as the eye nears its height. Where the terrain rises toward a
// layer, an alpha texture made from the terrain's heights fades the layer
// out (at most five such textures, shared by altitude).
#include <cmath>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/map/environment/env.h"
#include "engine/map/map.h"
#include "engine/map/terrain/trnmap.h"

namespace {

// World units covered by one unit of the disc's texture coordinates: an eye 28072 from the origin
// shifts the layer by 0.5 before the record's own scale.
constexpr float kDiscScale = 56144.0f;

// A negative index means the global record; any other must be below the zone count, which is not
// checked here.
const EnvSettings& RecordOf(const Environment* env, int32_t index) {
  return index < 0 ? env->envGlobal.settings : env->envArray[(uint32_t)index]->settings;
}

// Without a device there is nothing to ask, so any material that was created counts as valid.
bool Valid(HGrMaterial material) {
  return material && (!GrDeviceIsCreated() || GrDeviceValidateMaterial(nullptr, material));
}

// The layer texture blended over the frame by the model's colour and the
// disc's vertex alpha.
HGrMaterial TwoStageMaterial(HGrTexture texture) {
  // The arrays run in parallel, one entry per stage, and must keep the length given by stageCount.
  // Transform 0 is the one EnvCloudRender sets for the layer; the stage without a texture has -1.
  const unsigned   bufferOp = 7, stageCount = 2;
  const HGrTexture textures[2] = {texture, nullptr};
  const uint32_t   args[2]     = {0x23, 8};
  const unsigned   colorOps[2] = {13, 16}, alphaOps[2] = {13, 13};
  const uint32_t   flags[2]    = {0xE00, 0};
  const int32_t    arrays[2] = {0, 0}, transforms[2] = {0, -1};
  return GrMaterialCreatePasses(1, &bufferOp, &stageCount, 2, textures, args, colorOps, alphaOps, flags, arrays,
                                transforms, 0xC0, 8);
}

// The layer texture over the frame, faded by the alpha texture where the
// terrain nears the layer.
HGrMaterial ThreeStageMaterial(HGrTexture texture, HGrTexture alpha) {
  // The alpha texture sits in stage 1 with transform 1, which EnvCloudRender sets only where
  // usesAlpha is 1.
  const unsigned   bufferOp = 7, stageCount = 3;
  const HGrTexture textures[3] = {texture, alpha, nullptr};
  const uint32_t   args[3]     = {0x23, 3, 8};
  const unsigned   colorOps[3] = {13, 13, 16}, alphaOps[3] = {13, 13, 13};
  const uint32_t   flags[3]    = {0xE00, 0x980, 0};
  const int32_t    arrays[3] = {0, 0, 0}, transforms[3] = {0, 1, -1};
  return GrMaterialCreatePasses(1, &bufferOp, &stageCount, 3, textures, args, colorOps, alphaOps, flags, arrays,
                                transforms, 0xC0, 8);
}

// The smallest power of two not below half of n, rounded up: 64 gives 32, 33 gives 32 (half is
// 17), and 0 gives 1.
uint32_t HalfPow2(uint32_t n) {
  const uint32_t half = (n + 1) / 2;
  uint32_t       p    = 1;
  while (p < half)
    p <<= 1;
  return p;
}

}  // namespace

// Needs nonzero w and d. The caller owns the returned image and either frees it with GrImageFree
// or hands it to a texture, as EnvCloudBuildAlphaFromHeights does.
void* EnvCloudAlphaImage(const float* heights, uint32_t w, uint32_t d, float altitude, float fade, GrDims* dims,
                         unsigned* levels) {
  *dims           = GrDims{HalfPow2(w), HalfPow2(d)};
  *levels         = GrImageCalcLevels(*dims);
  uint32_t bytes  = 0;
  void*    chain  = GrImageAlloc(GR_FORMAT_ARGB_8888, *dims, *levels, &bytes);
  // The image begins with a table of level pointers, so the first entry is the full-size level.
  EnvCloudAlphaPixels(heights, w, d, altitude, fade, dims->width, dims->height, *static_cast<uint32_t**>(chain));
  // The smaller levels are made from the uncompressed pixels, and the whole chain is compressed
  // once afterwards.
  GrImageGenerateMips(chain, nullptr, GR_FORMAT_ARGB_8888, *dims, 1, *levels, 1.0f);
  void* dxt = GrImageAlloc(GR_FORMAT_DXT5, *dims, *levels, &bytes);
  GrImageBlt(dxt, nullptr, GR_FORMAT_DXT5, chain, nullptr, GR_FORMAT_ARGB_8888, *dims, *levels, 0);
  GrImageFree(chain);
  return dxt;
}

// Alpha falls from 1 to 0 as the ground climbs the last span units below the layer. With altitude
// 1000 and fade 0.25, span is 500 and low is 500: ground at 500 or less gives 255, at 750 gives
// 127, and at 1000 or more gives 0.
void EnvCloudAlphaPixels(const float* heights, uint32_t w, uint32_t d, float altitude, float fade, uint32_t width,
                         uint32_t height, uint32_t* out) {
  const float span = 2 * altitude * fade, low = altitude - span;
  for (uint32_t r = 0; r < height; ++r) {
    // Takes the nearest lower sample. The 64-bit product cannot overflow, and rounding down keeps
    // y below d.
    const uint32_t y = (uint32_t)((uint64_t)r * d / height);
    for (uint32_t c = 0; c < width; ++c) {
      const uint32_t x = (uint32_t)((uint64_t)c * w / width);
      // Heights are stored negative upward, so the sign is turned to compare them with the
      // altitude.
      const float    g = -heights[(size_t)y * w + x];
      float          a = g <= low ? 1.0f : 1.0f - (g - low) / span;
      // Below 0, or not a number (a height that is not finite): clear.
      if (!(a > 0))
        a = 0;
      *out++ = (uint32_t)(a * 255.0f) << 24 | 0xFFFFFFu;
    }
  }
}

// Releases the old textures before anything else, so a call with no heights or a zero size simply
// leaves every layer without one.
void EnvCloudBuildAlphaFromHeights(EnvCloudLayers* layers, uint32_t w, uint32_t d, const float* heights) {
  for (uint32_t i = 0; i < ENV_CLOUD_ALPHA_TEXTURES; ++i) {
    HandleRelease(layers->alpha[i]);
    layers->alpha[i]         = nullptr;
    layers->alphaAltitude[i] = 0;
  }
  Environment* env = layers->env;
  // Starts at -1, the global record, which therefore gets a slot before any zone. The count is
  // cast to signed because -1 compared as unsigned would end the loop at once.
  for (int32_t z = -1; heights && w && d && z < (int32_t)env->envArray.Count(); ++z) {
    const EnvSettings& r = RecordOf(env, z);
    // A zone that does not override the clouds, a record without a cloud texture and one without
    // terrain fade ask for no alpha texture.
    if ((z >= 0 && !(r.flags & ENV_OVERRIDE_CLOUD)) || !r.cloudTexture || r.cloudTerrainFade == 0)
      continue;
    // Stops at the slot with the same altitude or at the first free one. Altitudes 1000, 1000,
    // 1100 use slot 0, share it, then take slot 1. Only the altitude is compared, so the first
    // record at an altitude sets the fade for those sharing it.
    uint32_t slot = 0;
    while (slot < ENV_CLOUD_ALPHA_TEXTURES && layers->alpha[slot] && layers->alphaAltitude[slot] != r.cloudAltitude)
      ++slot;
    if (slot == ENV_CLOUD_ALPHA_TEXTURES) {
      LogMsg(1, "Maps can have a maximum of %d cloud alpha textures.", (int)ENV_CLOUD_ALPHA_TEXTURES);
      continue;
    }
    if (layers->alpha[slot])
      continue;  // shares the texture of its altitude
    layers->alphaAltitude[slot] = r.cloudAltitude;
    GrDims   dims{};
    unsigned levels = 0;
    void*    image  = EnvCloudAlphaImage(heights, w, d, r.cloudAltitude, r.cloudTerrainFade, &dims, &levels);
    // The texture takes the image over, so it is not freed here.
    layers->alpha[slot] = GrTextureCreate(image, GR_FORMAT_DXT5, dims, levels, GR_TEXTURE_TRANSFER_OWNERSHIP);
  }
  // Models built earlier may use the textures released above, so the key they were built for no
  // longer holds.
  layers->key = ENV_KEY_INVALID;
}

// A null terrain still goes through the builder, which clears textures left from before.
void EnvCloudBuildAlphaTextures(EnvCloudLayers* layers, TrnTerrain* terrain) {
  if (!terrain) {
    EnvCloudBuildAlphaFromHeights(layers, 0, 0, nullptr);
    return;
  }
  uint32_t      w = 0, d = 0;
  CArray<float> heights;
  g_envTerrainHeights(terrain, &w, &d, &heights);
  // The pixel loop indexes up to w * d heights, so a list of any other length is treated as no
  // heights at all.
  EnvCloudBuildAlphaFromHeights(layers, w, d, heights.Count() == (size_t)w * d ? heights.Ptr() : nullptr);
}

void EnvTerrainHeights(const TrnTerrain* terrain, uint32_t* w, uint32_t* d, CArray<float>* heights) {
  Tiled2dDims dims{};
  TrnMapCopyHeights(terrain, &dims, heights);
  *w = dims.x;
  *d = dims.y;
}
// EnvCloudBuildAlphaTextures reads the terrain through this pointer, so a test can supply heights
// of its own. A replacement must deliver exactly w * d values, row after row.
EnvTerrainHeightsProc g_envTerrainHeights = EnvTerrainHeights;

// Model i belongs to selection i and stays null when the record has no texture or no material is
// accepted; EnvCloudRender skips such a layer.
void EnvCloudBuildModels(EnvCloudLayers* layers) {
  if (!layers->disc) {
    // The geoset takes the blocks over.
    EnvVertex* vertices = static_cast<EnvVertex*>(ALLOC(ENV_DISC_VERTICES * sizeof(EnvVertex)));
    uint16_t*  indices  = static_cast<uint16_t*>(ALLOC(ENV_DISC_INDICES * sizeof(uint16_t)));
    EnvCloudBuildDisc(vertices, indices);
    layers->disc = GrGeosetCreate(ENV_DISC_VERTICES, ENV_VERTEX_FORMAT, vertices, ENV_DISC_INDICES, indices,
                                  GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
  }
  // The old models are released only once the new ones exist, so a texture used by both need not
  // lose its last reference in between.
  HGrModel old[2] = {layers->models[0], layers->models[1]};
  layers->models[0] = layers->models[1] = nullptr;
  for (uint32_t i = 0; i < 2 && i < layers->select.Count() && layers->disc; ++i) {
    const EnvSettings& r = RecordOf(layers->env, layers->select[i].index);
    layers->usesAlpha[i] = 0;
    if (!r.cloudTexture)
      continue;
    HGrTexture  texture  = GrTextureLoad(r.cloudTexture, 0);
    HGrMaterial material = nullptr;
    // The slot is found by altitude alone. Unused slots hold altitude 0, so a layer at 0 can match
    // an empty one; the null check below then leaves it with the two-stage material.
    for (uint32_t slot = 0; slot < ENV_CLOUD_ALPHA_TEXTURES; ++slot) {
      if (layers->alphaAltitude[slot] != r.cloudAltitude)
        continue;
      if (layers->alpha[slot]) {
        material = ThreeStageMaterial(texture, layers->alpha[slot]);
        // A device may refuse three stages. The material is then dropped and set to null, which
        // leads to the two-stage one below.
        if (Valid(material))
          layers->usesAlpha[i] = 1;
        else
          HandleRelease(material), material = nullptr;
      }
      break;
    }
    if (!material)
      material = TwoStageMaterial(texture);
    if (Valid(material)) {
      layers->models[i] = GrModelCreateSimple(1, &layers->disc, &material, nullptr, nullptr);
      if (layers->models[i])
        GrModelSetSortKey(layers->models[i], 4);
    }
    // The local references are given up whether or not a model was made.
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
    // The eye's position is added so that the pattern stays fixed to the world while the disc
    // follows the eye. Both parts are then multiplied by the record's scale: eye.x 28072, no
    // scroll and scale 4 shift the texture by 2.
    const float u = (float)(eye.x / kDiscScale + layers->scrollU), v = (float)(eye.y / kDiscScale + layers->scrollV);
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, {s, s, 0}, {s * u, s * v, 0});
    GrModelSetTextureTransform(model, 0);
    if (layers->usesAlpha[i]) {
      // The alpha texture covers the map: the eye's place on it.
      const MathRect& m = layers->env->rect;
      // Map fractions with v running against y: an eye at the centre of the rectangle gives (0.5,
      // 0.5), and one at y1 gives v = 0.
      const float     mw = m.x1 - m.x0, md = m.y1 - m.y0;
      GrTransformIdentity(GR_TRANSFORM_TEXTURE);
      GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, {kDiscScale / mw, -kDiscScale / md, 0},
                                {(eye.x - m.x0) / mw, 1 - (eye.y - m.y0) / md, 0});
      GrModelSetTextureTransform(model, 1);
    }
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    // Fades out within 500 units of the layer's height.
    float w = std::fabs(-eye.z - r.cloudAltitude) / 500.0f;
    // Squaring w softens the fade near the layer: 250 units away, w is 0.5, so full opacity and
    // weight give 63.75, cut to 63.
    w       = w < 1 ? w : 1.0f;
    const float a = w * w * r.cloudOpacity * layers->select[i].weight * 255.0f;
    // Converting a NaN, negative or too large float to an integer is undefined, so those become 0
    // first.
    const uint32_t alpha = (a >= 0 && a < 4294967040.0f ? (uint32_t)a : 0u) & 0xFF;
    if (!alpha)
      return;  // this layer and the ones after it wait for the next frame
    GrModelSetSubmodelValue(model, 0, alpha << 24 | 0xFFFFFFu);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // Up is negative z: a layer at altitude 1600 is placed at z = -1600.
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, -r.cloudAltitude});
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    models->Add(model);
  }
}

// The handles are nulled after release, so no later build or destroy meets a stale one.
void EnvCloudDestroy(EnvCloudLayers* layers) {
  HandleRelease(layers->models[0]);
  HandleRelease(layers->models[1]);
  for (HGrTexture& t : layers->alpha)
    HandleRelease(t), t = nullptr;
  HandleRelease(layers->disc);
  layers->models[0] = layers->models[1] = nullptr;
  layers->disc = nullptr;
}
