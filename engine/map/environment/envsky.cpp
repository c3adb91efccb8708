// The sky: a dome around the camera (model A) whose colour ramp runs from
// the horizon to the zenith with a cloud texture scrolling across it, an
// inner cloud dome (model B, programmable devices only) and the sun sprite.
// At most two sky layers are shown, blended by weight. Devices with
// programs of model 1.1 draw the domes with the shading programs (built-in
// material images, or program materials where the device takes those);
// other devices draw one dome with texture stages.
#include <cmath>
#include <cwchar>
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envskyprog.h"

namespace {

// One period of the scroll offsets: EnvSkyUpdate wraps them at it, and EnvSkyRender divides by it
// to get the fraction of a turn.
constexpr double kTwoPi = 6.283185307179586;

// A negative index stands for the global record; the others index the zone array and must lie
// within it.
const EnvSettings& RecordOf(const Environment* env, int32_t index) {
  return index < 0 ? env->envGlobal.settings : env->envArray[(uint32_t)index]->settings;
}

// Without a device no capability is reported, which sends Build down the texture stage path.
uint32_t Caps() { return GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0; }

// With no device to ask, a material that was created at all counts as valid.
bool Valid(HGrMaterial material) {
  return material && (!GrDeviceIsCreated() || GrDeviceValidateMaterial(nullptr, material));
}

void SetConstant(uint32_t id, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  GrDeviceSetMaterialConstant(nullptr, id, v);
}

// Build passes kind 0 for the pixel programs and 1 for the vertex programs.
HGrMaterialProgram Program(unsigned kind, const EnvSkyBlob& blob) {
  return GrMaterialProgramCreate(kind, blob.bytes, blob.data, blob.constantCount, blob.constantNames);
}

// The colour material only fills the slot until BuildLayers sets the real one. Without a geoset
// the result is null, which the callers test for.
HGrModel DomeModel(HGrGeoset dome) {
  HGrMaterial material = GrMaterialCreateFromColor(0);
  HGrModel    model    = dome ? GrModelCreateSimple(1, &dome, &material, nullptr, nullptr) : nullptr;
  if (model)
    GrModelSetSortKey(model, 4);
  HandleRelease(material);
  return model;
}

// Hands out a new reference, so that callers can release the placeholder just as they release a
// loaded texture.
HGrTexture Placeholder(EnvSky* sky) { return HandleDuplicate(sky->placeholder); }

HGrTexture Load(EnvSky* sky, EnvName name) {
  return name ? GrTextureLoad(name, 0) : Placeholder(sky);
}

// The comparison minds case although interning ignores it. Interned names still match, because the
// table's own reference keeps the first spelling alive for later records.
EnvSkyRamp* FindRamp(EnvSky* sky, EnvName name) {
  for (EnvSkyRamp& r : sky->ramps)
    if (!wcscmp(r.name, name))
      return &r;
  return nullptr;
}

// The ramp image in RGB 565 with its levels (stage devices); null when it
// cannot be read.
HGrTexture RampFromImage(EnvName name) {
  void*     bits = nullptr;
  uint32_t* palette = nullptr;
  unsigned  format = 0, levels = 0;
  GrDims    dims{};
  if (!GrImageLoad(name, &bits, &palette, &format, &dims, &levels))
    return nullptr;
  // The missing levels are made in the source format before the conversion, since the blit below
  // copies the full chain. An image reporting zero levels counts as having one.
  const unsigned full  = GrImageCalcLevels(dims);
  if (levels < full)
    GrImageGenerateMips(bits, palette, format, dims, levels ? levels : 1, full, 1.0f);
  uint32_t bytes = 0;
  void*    rgb   = GrImageAlloc(GR_FORMAT_RGB_565, dims, full, &bytes);
  GrImageBlt(rgb, nullptr, GR_FORMAT_RGB_565, bits, palette, format, dims, full, 0);
  GrImageFree(bits);
  MemFree(palette);
  // The texture takes over the converted bits, so only the source image and its palette are freed
  // here.
  return GrTextureCreate(rgb, GR_FORMAT_RGB_565, dims, full, GR_TEXTURE_TRANSFER_OWNERSHIP);
}

// Replaces the sun sprite. The old one goes first, so each early return leaves the sky without a
// sun, which EnvSkyRender accepts.
void BuildSun(EnvSky* sky, const EnvSettings& s) {
  HandleRelease(sky->sun);
  sky->sun = nullptr;
  if (!s.sunTexture || s.sunSize == 0)
    return;
  EnvVertex* vertices = static_cast<EnvVertex*>(ALLOC(4 * sizeof(EnvVertex)));
  // Uses the distance the dome was built with, not the present farDist, so that the sprite keeps
  // fitting the dome.
  if (!EnvSkyBuildSun(EnvSunDirection(s.sunAngle), sky->builtFar, s.sunSize, vertices)) {
    MemFree(vertices);
    return;  // straight overhead: no horizontal axis to stand the sprite on
  }
  // Two triangles sharing the edge between corners 1 and 2. The geoset is given ownership of the
  // vertices alone, as this array is static.
  static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
  HGrGeoset geoset = GrGeosetCreate(4, ENV_VERTEX_FORMAT, vertices, 6, kIndices, GR_GEOSET_OWN_VERTICES);
  HGrTexture     texture = GrTextureLoad(s.sunTexture, 0);
  const unsigned blend = 7;
  const uint32_t op    = 0x180;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &blend, &op, nullptr, nullptr, 0x1C0, 4);
  if (geoset && material) {
    sky->sun = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
    if (sky->sun) {
      GrModelSetSortKey(sky->sun, 4);
      // The model takes its transform from the top of the world stack. Identity keeps the sprite
      // where its vertices put it, whatever the caller had pushed.
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrModelSetTransform(sky->sun, 0);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
  }
  HandleRelease(material);
  HandleRelease(texture);
  HandleRelease(geoset);
}

// Creates what lasts until EnvSkyDestroy: models, programs, constant ids and ramps. The order
// matters: builtFar must be set before BuildSun reads it, and the placeholder and useShaders
// before EnvSkyPreloadRamp, which asserts the one and picks its loader by the other.
void Build(EnvSky* sky, const EnvSettings& blended) {
  ASSERTMSG(sky->farDist != 0, "m_farDist != 0");
  const float f  = sky->farDist;
  sky->builtFar  = f;
  sky->built     = true;
  sky->placeholder = GrTextureCreateColor(0);
  const uint32_t caps = Caps();
  // Both capabilities are needed, because the domes use a vertex and a pixel program together.
  sky->useShaders     = (caps & ENV_CAPS_VS11) && (caps & ENV_CAPS_PS11);

  EnvVertex* vertices = static_cast<EnvVertex*>(ALLOC(ENV_DOME_VERTICES * sizeof(EnvVertex)));
  uint16_t*  indices  = static_cast<uint16_t*>(ALLOC(ENV_DOME_INDICES * sizeof(uint16_t)));
  EnvSkyBuildDome(f, vertices, indices);
  HGrGeoset dome = GrGeosetCreate(ENV_DOME_VERTICES, ENV_VERTEX_FORMAT, vertices, ENV_DOME_INDICES, indices,
                                  GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
  sky->modelA = DomeModel(dome);
  if (sky->useShaders) {
    // Both domes share one geoset; EnvSkyRender makes this one the inner dome by scaling it.
    sky->modelB    = DomeModel(dome);
    sky->pixelA[0] = Program(0, kEnvSkyPixelA1);
    sky->pixelA[1] = Program(0, kEnvSkyPixelA2);
    sky->pixelB[0] = Program(0, kEnvSkyPixelB1);
    sky->pixelB[1] = Program(0, kEnvSkyPixelB2);
    sky->vertexA   = Program(1, kEnvSkyVertexA);
    sky->vertexB   = Program(1, kEnvSkyVertexB);
  }
  HandleRelease(dome);
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  for (HGrModel m : {sky->modelA, sky->modelB})
    if (m)
      GrModelSetTransform(m, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
  if (sky->useShaders) {
    sky->hazeConst      = GrMatConstGet("skyHazeScale");
    sky->blendConst[0]  = GrMatConstGet("skyBlendWeights0");
    sky->blendConst[1]  = GrMatConstGet("skyBlendWeights1");
    sky->scrollConst[0] = GrMatConstGet("skyCloudScroll1");
    sky->scrollConst[1] = GrMatConstGet("skyCloudScroll2");
  }
  BuildSun(sky, blended);
  ASSERTMSG(sky->env, "m_env");
  // Loads the ramps of the global record and of the zones that override the sky ahead of their
  // use, so that BuildLayers need only duplicate a handle when the selection changes.
  EnvSkyPreloadRamp(sky, sky->env->envGlobal.settings.skyRamp);
  for (EnvRecord* zone : sky->env->envArray)
    if (zone->settings.flags & ENV_OVERRIDE_SKY)
      EnvSkyPreloadRamp(sky, zone->settings.skyRamp);
}

// Picks the smallest set of stages for the layers: one ramp, a ramp with its cloud, two ramps, or
// all four textures. If just one of two layers names a cloud, the four-stage form is used and the
// other cloud stage holds the placeholder.
HGrMaterial StageMaterial(unsigned n, const HGrTexture* ramps, const HGrTexture* clouds, const bool* named) {
  const bool cloud0 = named[0];
  if (n == 1 && !cloud0) {
    const unsigned blend = 0;
    const uint32_t op    = 0x300;
    return GrMaterialCreate(1, ramps, &blend, &op, nullptr, nullptr, 0x1C0, 3);
  }
  if (n == 1) {
    const HGrTexture t[2]     = {ramps[0], clouds[0]};
    const unsigned   blend[2] = {0, 7};
    const uint32_t   op[2]    = {0x300, 0xB00};
    return GrMaterialCreate(2, t, blend, op, nullptr, nullptr, 0x1C0, 3);
  }
  if (!cloud0 && !named[1]) {
    const unsigned blend[2] = {0, 7};
    const uint32_t op[2]    = {0x300, 0x312};
    return GrMaterialCreate(2, ramps, blend, op, nullptr, nullptr, 0x1C0, 3);
  }
  const HGrTexture t[4]     = {ramps[0], clouds[0], ramps[1], clouds[1]};
  const unsigned   blend[4] = {0, 7, 7, 7};
  const uint32_t   op[4]    = {0x300, 0xB00, 0x312, 0xB12};
  // Only the cloud stages refer to transform 0, the one EnvSkyRender fills with the scroll; the
  // ramps have -1.
  const int32_t    arrays[4] = {0, 0, 0, 0}, transforms[4] = {-1, 0, -1, 0};
  return GrMaterialCreate(4, t, blend, op, arrays, transforms, 0x1C0, 3);
}

// Clouds without a name hold the placeholder.
HGrMaterial ModelAMaterial(EnvSky* sky, unsigned n, const HGrTexture* ramps, const HGrTexture* clouds,
                           const bool* named) {
  ASSERTMSG(n, "count");
  ASSERTMSG(ramps[0], "ramps[0]");
  // Ramp and cloud alternate layer by layer, so one layer uses the first two entries and two
  // layers use all four. The count passed on is therefore 2 * n.
  const HGrTexture t[4] = {ramps[0], clouds[0], n > 1 ? ramps[1] : nullptr, n > 1 ? clouds[1] : nullptr};
  const uint32_t   caps = Caps();
  if (sky->useShaders && !(caps & ENV_CAPS_PROGRAM_MATERIALS)) {
    const EnvSkyBlob& image      = n > 1 ? kEnvSkyImageA2 : kEnvSkyImageA1;
    const int32_t     transform  = 0;
    return GrMaterialCreateFromData(image.bytes, image.data, 2 * n, t, 1, &transform, 0xC0);
  }
  if (sky->useShaders) {
    const unsigned count = 2 * n, blend = 0;
    const uint32_t ops[4] = {0x300, 0x300, 0x300, 0x300};
    HGrMaterial    m = GrMaterialCreateProgram(1, &sky->pixelA[n - 1], &sky->vertexA, &count, t, ops, nullptr,
                                               nullptr, &blend, 0xC0, 3);
    // Only the program material is put to the device for validation; the built-in image above is
    // returned as it is created.
    if (Valid(m))
      return m;
    HandleRelease(m);  // refused: the stage material
  }
  return StageMaterial(n, ramps, clouds, named);
}

// The inner dome has no ramps, so there is one cloud texture per layer. There is no stage fallback
// here: the model exists only when useShaders is set.
HGrMaterial ModelBMaterial(EnvSky* sky, unsigned n, const HGrTexture* clouds) {
  ASSERTMSG(n, "count");
  ASSERTMSG(sky->useShaders, "m_useShaders");
  if (!(Caps() & ENV_CAPS_PROGRAM_MATERIALS)) {
    const EnvSkyBlob& image     = n > 1 ? kEnvSkyImageB2 : kEnvSkyImageB1;
    const int32_t     transform = 0;
    return GrMaterialCreateFromData(image.bytes, image.data, n, clouds, 1, &transform, 0x1C1);
  }
  const unsigned count = n, blend = 7;
  const uint32_t ops[2] = {0x300, 0x300};
  return GrMaterialCreateProgram(1, &sky->pixelB[n - 1], &sky->vertexB, &count, clouds, ops, nullptr, nullptr,
                                 &blend, 0x1C1, 7);
}

// Rebuilds the materials of both domes for the current selection. EnvSelectionKey must have run
// first, since it cuts the selection to the two layers that the arrays here can hold.
void BuildLayers(EnvSky* sky) {
  const unsigned n = sky->select.Count();
  ASSERTMSG(n, "m_selectArray.Count()");
  ASSERTMSG(n <= ENV_SKY_MAX_LAYERS, "m_selectArray.Count() <= MAX_LAYERS");
  HGrTexture ramps[ENV_SKY_MAX_LAYERS] = {}, clouds1[ENV_SKY_MAX_LAYERS] = {}, clouds2[ENV_SKY_MAX_LAYERS] = {};
  sky->cloud2 = false;
  for (unsigned i = 0; i < n; ++i) {
    // Each slot gets a reference of its own, whether loaded or duplicated, so the loop at the end
    // can release them all alike. A ramp missing from the table, such as one set after Build, is
    // loaded directly.
    const EnvSettings& r = RecordOf(sky->env, sky->select[i].index);
    if (!r.skyRamp)
      ramps[i] = Placeholder(sky);
    else if (EnvSkyRamp* ramp = FindRamp(sky, r.skyRamp))
      ramps[i] = HandleDuplicate(ramp->texture);
    else
      ramps[i] = GrTextureLoad(r.skyRamp, 0);
    clouds1[i] = Load(sky, r.skyCloud1);
    clouds2[i] = Load(sky, r.skyCloud2);
    // One layer with a second cloud is enough for the inner dome to be drawn; a layer without one
    // contributes the placeholder.
    if (r.skyCloud2)
      sky->cloud2 = true;
  }
  bool named[ENV_SKY_MAX_LAYERS] = {};
  // The placeholder hides which clouds are missing, so this is noted separately for StageMaterial
  // to choose its stages by.
  for (unsigned i = 0; i < n; ++i)
    named[i] = RecordOf(sky->env, sky->select[i].index).skyCloud1 != nullptr;
  HGrMaterial a = ModelAMaterial(sky, n, ramps, clouds1, named);
  // If no material could be made, the dome keeps the one it has.
  if (sky->modelA && a)
    GrModelSetMaterial(sky->modelA, 0, a);
  HandleRelease(a);
  if (sky->modelB) {
    HGrMaterial b = ModelBMaterial(sky, n, clouds2);
    if (b)
      GrModelSetMaterial(sky->modelB, 0, b);
    HandleRelease(b);
  }
  for (unsigned i = 0; i < n; ++i) {
    HandleRelease(ramps[i]);
    HandleRelease(clouds1[i]);
    HandleRelease(clouds2[i]);
  }
}

}  // namespace

// Adds a ramp to the table once; empty names and ramps already there are skipped. Needs the
// placeholder, so it cannot run before Build has created it.
void EnvSkyPreloadRamp(EnvSky* sky, EnvName name) {
  ASSERTMSG(sky->placeholder, "m_placeHolderTexture");
  if (!name || FindRamp(sky, name))
    return;
  HGrTexture texture = sky->useShaders ? GrTextureLoad(name, 0) : RampFromImage(name);
  // The placeholder is stored under the name, so later lookups find it and the failed read is
  // neither repeated nor logged again.
  if (!texture) {
    LogMsgW(1, L"The sky ramp %ls cannot be read: drawn without it", name);
    texture = Placeholder(sky);
  }
  // The key is the table's own reference: a record's name may be released
  // (a fade, the fireworks' restore) while the ramp stays.
  sky->ramps.Add(EnvSkyRamp{EnvInternName(name), texture});
}

// Advances the sky by one frame. The environment's current settings must still be those of the
// previous frame, as a difference from blended is what triggers a new sun. The selection must not
// be empty.
void EnvSkyUpdate(EnvSky* sky, float elapsed, Environment* environment, const EnvSettings& blended) {
  const EnvSettings& c = environment->current;
  if (!sky->built)
    Build(sky, blended);
  else if (blended.sunSize != c.sunSize || blended.sunTexture != c.sunTexture || blended.sunAngle != c.sunAngle)
    BuildSun(sky, blended);
  ASSERTMSG(sky->select.Count(), "m_selectArray.Count()");
  // Also sorts the selection by weight and trims it, so it must precede any reading of the layers.
  // Order is part of the key: zones 1 and 2 give 0x102, and 0x201 once zone 2 is heavier, which
  // rebuilds the materials in the new order.
  const uint32_t key = EnvSelectionKey(&sky->select);
  if (key != sky->key) {
    BuildLayers(sky);
    sky->key = key;
  }
  // A single layer needs no weights: its programs do not blend.
  if (sky->select.Count() == 2) {
    const float w0 = sky->select[0].weight, w1 = sky->select[1].weight;
    if (sky->useShaders) {
      SetConstant(sky->blendConst[0], 0, 0, 0, w0);
      SetConstant(sky->blendConst[1], 0, 0, 0, w1);
    } else if (sky->modelA) {
      // Stage devices get the complement of the first weight in all four colour bytes. For w0 =
      // 0.75, 191.25 is floored to 191, its complement is 64, and the colour becomes 0x40404040.
      // Clamping comes first so that the conversion to unsigned stays in range.
      const float    f = std::floor(w0 * 255.0f);
      const uint32_t b = ~(uint32_t)(f > 0 ? (f < 255 ? f : 255) : 0) & 0xFF;
      GrModelSetSubmodelColor(sky->modelA, b * 0x01010101u);
    }
  }
  // The speeds of the previous frame's blend; the offsets wrap at 2 pi
  // (drawing takes the fraction of a turn).
  sky->scroll1 = std::fmod(sky->scroll1 + (double)c.skyScroll1 * elapsed * 0.03125, kTwoPi);
  // At speed 1 the offset grows by 0.03125 per unit of elapsed, so a full turn takes about 201
  // units. fmod keeps the sign, so a negative speed gives a negative offset.
  sky->scroll2 = std::fmod(sky->scroll2 + (double)c.skyScroll2 * elapsed * 0.03125, kTwoPi);
}

// Sets the per-frame constants or transforms and lists the models to draw. The list receives the
// sky's own handles without an added reference, so they hold only until the sun is rebuilt or the
// sky destroyed.
void EnvSkyRender(EnvSky* sky, const EnvSettings& blended, CArray<HGrModel>* models) {
  if (!sky->built || !sky->modelA)
    return;
  auto turn = [](double s) {
    // Brings an offset of either sign into one turn from 0: a quarter turn backwards, -0.25,
    // becomes 0.75.
    const double f = std::fmod(s / kTwoPi, 1.0);
    return (float)(f < 0 ? f + 1 : f);
  };
  const float f1 = turn(sky->scroll1);
  if (sky->useShaders) {
    const float c = blended.skyC;
    // The scale is the inverse square of skyC, so 2 gives 0.25; zero would divide by zero and gets
    // a huge scale instead.
    SetConstant(sky->hazeConst, c != 0 ? 1.0f / (c * c) : 100000000.0f, -blended.skyB, 0, 0);
    SetConstant(sky->scrollConst[0], f1, 0, 0, 0);
    if (sky->modelB)
      SetConstant(sky->scrollConst[1], turn(sky->scroll2), 0, 0, 0);
  } else {
    // Without programs the scroll reaches the model as a texture translation; push and pop leave
    // the caller's texture transform unchanged.
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, {f1, 0, 0});
    GrModelSetTextureTransform(sky->modelA, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
  }
  models->Add(sky->modelA);
  if (sky->modelB && sky->cloud2) {
    // With skyA capped at 0.95 the scale is at most 0.975, which keeps the inner dome smaller than
    // the outer one; skyA = 0.5 gives 0.75.
    const float a = blended.skyA < 0.95f ? blended.skyA : 0.95f;
    const float s = a * 0.5f + 0.5f;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformScale(GR_TRANSFORM_WORLD, {s, s, s});
    GrModelSetTransform(sky->modelB, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    models->Add(sky->modelB);
  }
  if (sky->sun)
    models->Add(sky->sun);
}

// Releases all that Build, BuildSun and the ramp table hold. Clearing built and the key makes the
// next EnvSkyUpdate create everything again; the selection and scroll offsets are left alone.
void EnvSkyDestroy(EnvSky* sky) {
  for (EnvSkyRamp& r : sky->ramps) {
    HandleRelease(r.texture);
    EnvReleaseName(r.name);
  }
  sky->ramps.Clear();
  for (HGrMaterialProgram* p : {&sky->pixelA[0], &sky->pixelA[1], &sky->pixelB[0], &sky->pixelB[1], &sky->vertexA,
                                &sky->vertexB}) {
    HandleRelease(*p);
    *p = nullptr;
  }
  // The handles must be nulled, because Build assigns modelB only on shader devices and the
  // drawing code takes a handle that is not null as a live model.
  for (HGrModel* m : {&sky->modelA, &sky->modelB, &sky->sun}) {
    HandleRelease(*m);
    *m = nullptr;
  }
  HandleRelease(sky->placeholder);
  sky->placeholder = nullptr;
  sky->built       = false;
  sky->key         = ENV_KEY_INVALID;
}
