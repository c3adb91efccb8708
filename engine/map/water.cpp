// The water surface: its chunk, the frame the environment drives (waves,
// the technique with its fallbacks, the disc model) and the animation of
// its texture stages.
#include <cmath>
#include <cstring>
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/water.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Radians per second, so the three waves repeat after about 22, 6.7 and 2.7 seconds.
constexpr double kWaveSpeed[3] = {0.28611958, 0.93360853, 2.3271058};

// Every water that runs MapWaterFrame advances these same phases, so two waters animated in one
// frame move them twice.
MapWaterAnimation s_animation;

// False for WATER_NO_TECHNIQUE (5) as well as for technique 0.
bool UsesReflection(uint32_t technique) { return technique >= 1 && technique <= 4; }

// Leaves the water without a model, which takes the next MapWaterConfigure past its early returns
// and into a full rebuild.
void Invalidate(MapWater* water) {
  HandleRelease(water->m_model);
  water->m_model     = nullptr;
  water->m_technique = WATER_NO_TECHNIQUE;
  MapWaterReleaseTextures(water);
}

// Colours are stored blue first: bytes 10 20 30 FF (hex) give 0xFF302010.
uint32_t Argb(const uint8_t bgra[4]) {
  return (uint32_t)bgra[3] << 24 | (uint32_t)bgra[2] << 16 | (uint32_t)bgra[1] << 8 | bgra[0];
}

// Textures are made before the technique is known, so this runs once m_technique is set and drops
// what that technique does not use. Technique 3, for example, keeps the Fresnel, perturbation and
// reflection textures and drops the colour, noise and specular ones. The pattern texture stays in
// every case.
void ReleaseUnused(MapWater* water) {
  const uint32_t t = water->m_technique;
  auto drop = [](HGrTexture* texture) {
    HandleRelease(*texture);
    *texture = nullptr;
  };
  if (t != 1 && t != 2)
    drop(&water->colorTexture);
  if (t != 3 && t != 4)
    drop(&water->m_textureFresnel);
  if (t != 1)
    for (HGrTexture& n : water->m_textureNoise)
      drop(&n);
  if (t < 2)
    drop(&water->m_texturePerturbation);
  if (t == 0) {
    drop(&water->reflection);
    // The size is cleared with the texture so that it does not describe one already released.
    water->reflectionWidth = water->reflectionHeight = 0;
  }
  if (t != 4)
    drop(&water->m_textureSpecular);
}

// Technique 1 uses all 32 layer materials.
bool BuildTechniqueMaterials(MapWater* water, uint32_t technique) {
  if (!MapWaterBuildMaterial(water, technique, 0))
    return false;
  if (technique == 1)
    for (uint32_t layer = 1; layer < WATER_LAYERS; ++layer)
      MapWaterBuildMaterial(water, 1, layer);
  return true;
}

// Overwrites the current texture matrix, so the caller must have pushed that stack first, as
// MapWaterAnimate does.
void Crop(const MathRect& from, const float offset[2], const float scale[2], bool perspective) {
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrTransformCrop(GR_TRANSFORM_TEXTURE, from, MathRect{0, 0, 1, 1}, offset, scale, perspective);
}

}  // namespace

MapWaterAnimation* MapWaterGetAnimation() { return &s_animation; }

MapWater* MapWaterCreate() { return new MapWater; }

// A water comes back whatever the chunk holds: no data gives quality 1, while a chunk under 5
// bytes or of a version other than 1 keeps the default 0.
MapWater* MapWaterCreateFromData(uint32_t bytes, const void* data, const wchar_t* names) {
  MapWater* water = MapWaterCreate();
  const uint8_t* d = static_cast<const uint8_t*>(data);
  if (!bytes || !d) {
    water->m_reflectQuality = 1;
  } else if (bytes >= WATER_CHUNK_BYTES) {
    const uint32_t version = (uint32_t)d[0] | (uint32_t)d[1] << 8 | (uint32_t)d[2] << 16 | (uint32_t)d[3] << 24;
    if (version == 1)
      water->m_reflectQuality = d[4] ? 1 : 0;
  }
  // The 32 noise layer names in layer order; a short list leaves the
  // remaining layers on the generated grey texture.
  const wchar_t* n     = names;
  unsigned       count = 0;
  // The names lie back to back, each ending in a null character, and an empty one ends the list.
  // Names past the 32nd are not read.
  for (unsigned layer = 0; layer < WATER_LAYERS && n && *n; ++layer, n += wcslen(n) + 1, ++count)
    water->noiseNames[layer] = n;
  if (names && *names && count < WATER_LAYERS)
    LogMsg(2, "Map water: %u of %u noise layer names; the others are grey", count, WATER_LAYERS);
  return water;
}

void MapWaterDestroy(MapWater* water) {
  if (!water)
    return;
  HandleRelease(water->m_model);
  MapWaterReleaseTextures(water);
  HandleRelease(water->reflection);
  // Invalidate leaves the programs alone so that they outlast technique changes; they are released
  // here.
  for (HGrMaterialProgram program : water->programs)
    HandleRelease(program);
  delete water;
}

// Null clears the name. The rebuild waits for the next MapWaterConfigure, and setting the same
// name again also causes one.
void MapWaterSetPatternTexture(MapWater* water, const wchar_t* name) {
  Invalidate(water);
  water->patternName = name ? name : L"";
}

void MapWaterSetPerturbationTexture(MapWater* water, const wchar_t* name) {
  Invalidate(water);
  water->perturbationName = name ? name : L"";
}

void MapWaterSetReflectQuality(MapWater* water, uint32_t quality) {
  // Without this return, setting the same quality again would throw the model and textures away.
  if (quality == water->m_reflectQuality)
    return;
  water->m_reflectQuality = quality;
  Invalidate(water);
}

// Fresnel is tested last and overrides perturbation: strength 0.5 with Fresnel 0 asks for 2, and
// Fresnel 0.2 asks for 3, or 4 with a specular intensity. The result is never 0, which
// MapWaterConfigure takes only as a fallback.
uint32_t MapWaterRequestedTechnique(const MapWaterParams& p) {
  uint32_t t = 1;
  if (p.values[WATER_PERTURB_STRENGTH] > 0)
    t = 2;
  if (p.values[WATER_FRESNEL] > 0)
    t = p.values[WATER_SPECULAR_INTENSITY] != 0 ? 4 : 3;
  return t;
}

// Keeps the current model when nothing relevant changed, renews materials and model when only the
// reflection texture changed, and otherwise rebuilds everything, stepping down from the requested
// technique to one that works.
void MapWaterConfigure(MapWater* water, const MapWaterParams& p) {
  const uint32_t request = MapWaterRequestedTechnique(p);
  water->requested       = request;
  // Technique 0 taken for want of a render area stays until it grows.
  const bool waiting = water->waitingForArea && !MapWaterReflectionAreaReady(water);
  // An unsupported request does not count as a change. With request 4 ruled out and technique 3
  // running, the water stays on 3 instead of being rebuilt each frame.
  if ((request != water->m_technique && water->supported[request] && !waiting) || p.radius != water->radius) {
    Invalidate(water);
    water->radius = p.radius;
  }
  if (water->m_model) {
    // A nonzero result means the reflection texture changed, so the materials must be built again,
    // and then the model that is created from them.
    if (UsesReflection(water->m_technique) && MapWaterUpdateReflectionTexture(water)) {
      if (water->reflection) {
        BuildTechniqueMaterials(water, water->m_technique);
        MapWaterBuildModel(water);
        return;
      }
      Invalidate(water);  // the area shrank below 2 x 2: rebuilt below
    } else {
      return;
    }
  }
  MapWaterMakeTextures(water);
  // Without a device the capabilities read as 0, which rules out techniques 1 to 4 and leaves the
  // pattern alone.
  const uint32_t caps = GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
  if (!(caps & WATER_CAPS_REFLECTION))
    for (uint32_t t = 1; t <= 4; ++t)
      water->supported[t] = 0;
  if (!(caps & WATER_CAPS_SHADER_A) || !(caps & WATER_CAPS_SHADER_B))
    water->supported[3] = water->supported[4] = 0;
  // Without a reflection target (a render area below 2 x 2) the techniques
  // that need it wait, still supported.
  water->waitingForArea = !water->reflection;
  uint32_t chosen       = WATER_NO_TECHNIQUE;
  // With request 4, if 4 is unsupported and 3 fails validation, 2 is tried next. The loop ends
  // before 0, so the unsigned counter does not wrap.
  for (uint32_t t = request; t >= 1 && chosen == WATER_NO_TECHNIQUE && water->reflection; --t) {
    if (!water->supported[t])
      continue;
    if (MapWaterBuildMaterial(water, t, 0) &&
        (!GrDeviceIsCreated() || GrDeviceValidateMaterial(nullptr, water->m_material[0]))) {
      chosen = t;
    } else {
      // Clearing the flag keeps later frames from retrying a technique that failed, since the
      // rebuild test above looks at it.
      water->supported[t] = 0;
      HandleRelease(water->m_material[0]);
      water->m_material[0] = nullptr;
    }
  }
  if (chosen == WATER_NO_TECHNIQUE) {
    chosen = 0;
    MapWaterBuildMaterial(water, 0, 0);
  } else if (chosen == 1) {
    // The loop above built layer 0 only; the other 31 materials wait until technique 1 is really
    // chosen.
    for (uint32_t layer = 1; layer < WATER_LAYERS; ++layer)
      MapWaterBuildMaterial(water, 1, layer);
  }
  water->m_technique = chosen;
  // ReleaseUnused reads m_technique, so the technique must be stored first. The model comes last
  // because it takes m_material[0].
  ReleaseUnused(water);
  MapWaterBuildModel(water);
}

// One centre point and 16 rings of 24 points make 385 vertices. Ring radii grow with the square of
// r, which packs detail near the centre: for radius 28072, ring 1 lies at about 125 and ring 15 at
// the full radius.
void MapWaterDiscGeometry(float radius, std::vector<float>* positions, std::vector<uint16_t>* indices) {
  positions->assign({0, 0, 0});
  for (int r = 0; r < 16; ++r) {
    const float ring = (float)(r * r) / 225.0f * radius;
    for (int d = 0; d < 24; ++d) {
      // Dividing by 23 puts point 23 at the same angle as point 0, so 23 quads close each band.
      const float theta = (float)d / 23.0f * (float)kTwoPi;
      positions->insert(positions->end(), {std::cos(theta) * ring, std::sin(theta) * ring, 0.0f});
    }
  }
  indices->clear();
  // The centre fan has 23 triangles and a closing one; the 15 bands of 23 quads add 690, for 714
  // in all.
  for (uint16_t i = 0; i < 23; ++i)
    indices->insert(indices->end(), {0, (uint16_t)(i + 2), (uint16_t)(i + 1)});
  indices->insert(indices->end(), {0, 1, 24});
  for (int r = 0; r < 15; ++r)
    for (int d = 0; d < 23; ++d) {
      // For r = 0 and d = 0 the corners are 1, 2, 26 and 25, giving triangles 1, 2, 26 and 1, 26,
      // 25. The largest index is 384.
      const uint16_t a = (uint16_t)(1 + 24 * r + d), b = (uint16_t)(1 + 24 * r + d + 1);
      const uint16_t c = (uint16_t)(1 + 24 * (r + 1) + d + 1), e = (uint16_t)(1 + 24 * (r + 1) + d);
      indices->insert(indices->end(), {a, b, c, a, c, e});
    }
}

// On failure m_model stays null: MapWaterAnimate then does nothing, and the next MapWaterConfigure
// tries again.
void MapWaterBuildModel(MapWater* water) {
  HandleRelease(water->m_model);
  water->m_model = nullptr;
  std::vector<float>    positions;
  std::vector<uint16_t> indices;
  MapWaterDiscGeometry(water->radius, &positions, &indices);
  std::vector<float> vertices;
  // Six floats a vertex, as WATER_VERTEX_FORMAT requires: the position, then a normal along -z.
  for (size_t i = 0; i < positions.size(); i += 3)
    vertices.insert(vertices.end(), {positions[i], positions[i + 1], positions[i + 2], 0.0f, 0.0f, -1.0f});
  HGrGeoset geoset = GrGeosetCreate((unsigned)(vertices.size() / 6), WATER_VERTEX_FORMAT, vertices.data(),
                                    (unsigned)indices.size(), indices.data(), 0);
  if (!geoset)
    return;
  water->m_model = GrModelCreateSimple(1, &geoset, &water->m_material[0], nullptr, nullptr);
  HandleRelease(geoset);
  if (water->m_model)
    GrModelSetSortKey(water->m_model, 7);
}

void MapWaterAnimate(MapWater* water, float elapsed, const GrPoint3& focus, const GrPoint3& sun,
                     const uint8_t light[3], const MapWaterParams& p) {
  HGrModel model = water->m_model;
  if (!model)
    return;
  MapWaterAnimation& a = s_animation;
  GrModelSetSubmodelValue(model, 0, Argb(p.color2));
  // With both alphas 0 the rest is skipped, so the texture offsets and noise phase stand still
  // while the wave phases, advanced in MapWaterFrame, go on.
  water->visible = p.color1[3] || p.color2[3];
  if (!water->visible)
    return;
  const uint32_t t = water->m_technique;
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{0, 0, water->level});
  GrModelSetTransform(model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);

  GrTransformPush(GR_TRANSFORM_TEXTURE);
  // Pattern (stage transform 0).
  const double patternStep = (double)elapsed * 0.01 * p.values[WATER_PATTERN_SPEED];
  // Only the fraction of the offset is kept. With speed 10, wind 1 and 0.5 s the step is 0.05, so
  // 0.98 becomes 0.03. Wind of the other sign gives offsets down to -1.
  a.patternOffset[0] = std::fmod(a.patternOffset[0] + patternStep * p.windX, 1.0);
  a.patternOffset[1] = std::fmod(a.patternOffset[1] + patternStep * p.windY, 1.0);
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{(float)a.patternOffset[0], (float)a.patternOffset[1], 0});
  GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, p.values[WATER_PATTERN_SCALE] * 0.00025f);
  GrModelSetTextureTransform(model, 0);
  float half[2];
  GrTransformGetFovTangents(half);
  const MathRect view{-half[0], -half[1], half[0], half[1]};
  // Reflection projection (stage transform 1).
  if (UsesReflection(t)) {
    const float zero[2] = {0, 0}, one[2] = {1, 1};
    Crop(view, zero, one, true);
    GrModelSetTextureTransform(model, 1);
  }
  // Highlight (stage transform 3): the sun's mirror image on the screen.
  if (t == 4) {
    // A point one disc radius from the focus, against the sun vector, stands for the sun. The next
    // line mirrors it in the water plane: at level -50, a z of -1050 becomes 950.
    GrPoint3 s{focus.x - water->radius * sun.x, focus.y - water->radius * sun.y, focus.z - water->radius * sun.z};
    s.z = 2 * water->level - s.z;
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &s);
    float clip[1][4] = {{s.x, s.y, s.z, 1}};
    GrTransformProjectPoints(1, clip);
    // A w of 0 puts the highlight at the screen centre instead of dividing by zero.
    const float sx = clip[0][3] != 0 ? clip[0][0] / clip[0][3] : 0, sy = clip[0][3] != 0 ? clip[0][1] / clip[0][3] : 0;
    const float size  = p.values[WATER_SPECULAR_SIZE];
    // Size 0.25 gives scale 2, and a sun at sx = 0.5 then gives an offset of -0.5. Size 0 gives
    // scale 0.
    const float scale = size != 0 ? 1.0f / (2.0f * size) : 0.0f;
    const float off[2] = {-0.5f * sx * scale, -0.5f * sy * scale}, sc[2] = {scale, scale};
    Crop(view, off, sc, false);
    GrModelSetTextureTransform(model, 3);
  }
  // Noise or perturbation (stage transform 2).
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  if (t == 1) {
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, p.values[WATER_NOISE_SCALE] * 0.001f);
    GrModelSetTextureTransform(model, 2);
  } else if (t >= 2 && t <= 4) {
    const double step = (double)elapsed * 0.02 * p.values[WATER_PERTURB_SPEED];
    // Subtracting the step moves this map against the pattern, which adds its own, so the two
    // slide over each other.
    a.perturbationOffset[0] = std::fmod(a.perturbationOffset[0] - step * p.windX, 1.0);
    a.perturbationOffset[1] = std::fmod(a.perturbationOffset[1] - step * p.windY, 1.0);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE,
                         GrPoint3{(float)a.perturbationOffset[0], (float)a.perturbationOffset[1], 0});
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, p.values[WATER_NOISE_SCALE] * 0.0005f);
    GrModelSetTextureTransform(model, 2);
    // The bump transform: a uniform scale, loaded whole so that a strength
    // of 0 (allowed) passes no scale check.
    const float bump = p.values[WATER_PERTURB_STRENGTH] * 0.04f;
    GrMatrix    m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = std::isfinite(bump) ? bump : 0.0f;
    m.flags                           = GR_MATRIX_SCALE;
    GrTransformPush(GR_TRANSFORM_PERTURB);
    GrTransformLoadMatrix(GR_TRANSFORM_PERTURB, m);
    const unsigned slots2[] = {2}, slots3[] = {1, 0}, slots4[] = {1, 0, 3};
    const unsigned* slots = t == 2 ? slots2 : t == 3 ? slots3 : slots4;
    // The technique uses t - 1 slots, so each array above must hold that many: one for 2, two for
    // 3, three for 4.
    for (unsigned i = 0; i < t - 1; ++i)
      GrModelSetSecondaryTextureTransform(model, slots[i]);
    GrTransformPop(GR_TRANSFORM_PERTURB, 1);
  }
  GrTransformPop(GR_TRANSFORM_TEXTURE, 1);

  // Colour 1 with its alpha limited to 1..254.
  uint8_t c1[4];
  memcpy(c1, p.color1, 4);
  c1[3] = c1[3] < 1 ? 1 : c1[3] > 254 ? 254 : c1[3];
  // The colour texture is refilled only when the limited colour differs from the last one used.
  if ((t == 1 || t == 2) && Argb(c1) != water->color) {
    water->color = Argb(c1);
    MapWaterUpdateColorTexture(water);
  }
  if (t == 3 || t == 4) {
    // The ids are looked up once per water. The order of the names fixes the indices used below.
    if (!water->constantsKnown) {
      const char* names[4] = {"waterAbsorption", "waterFresnel", "waterPattern", "waterSpecularColor"};
      for (int i = 0; i < 4; ++i)
        water->constantIds[i] = GrMatConstGet(names[i]);
      water->constantsKnown = true;
    }
    // Stored blue first but passed red first: bytes 255, 0, 0, 255 give 0, 0, 1 and, with the
    // limited alpha, 254 / 255.
    const float absorption[4] = {c1[2] / 255.0f, c1[1] / 255.0f, c1[0] / 255.0f, c1[3] / 255.0f};
    const float pattern[4]    = {p.color2[2] / 255.0f, p.color2[1] / 255.0f, p.color2[0] / 255.0f,
                                 p.color2[3] / 255.0f};
    const float f             = p.values[WATER_FRESNEL];
    const float fresnel[4]    = {f, f, f, f};
    GrModelSetTexture(model, 0, water->constantIds[0], absorption);
    GrModelSetTexture(model, 0, water->constantIds[1], fresnel);
    GrModelSetTexture(model, 0, water->constantIds[2], pattern);
    if (t == 4) {
      const float i           = p.values[WATER_SPECULAR_INTENSITY];
      const float specular[4] = {i * light[2] / 255.0f, i * light[1] / 255.0f, i * light[0] / 255.0f, 1.0f};
      GrModelSetTexture(model, 0, water->constantIds[3], specular);
    }
  }
  // Noise layers: 32 a cycle, 32 / 3 layers a second.
  if (t == 1 && p.values[WATER_NOISE_SCALE] != 0) {
    a.noisePhase = std::fmod(a.noisePhase + (double)elapsed * 32.0 / 3.0, 32.0);
    // fmod keeps the sign, so a negative phase is moved up by one cycle. If a tiny negative rounds
    // to exactly 32, the mask below turns it into layer 0.
    if (a.noisePhase < 0)
      a.noisePhase += 32.0;
    const uint32_t layer = (uint32_t)std::floor(a.noisePhase) & 31;
    if (layer != a.noiseLayer) {
      a.noiseLayer = layer;
      ASSERTMSG(water->m_material[layer], "m_material[layer]");
      GrModelSetMaterial(model, 0, water->m_material[layer]);
    }
  }
}

// The order matters: the level and the configured model must be ready before MapWaterAnimate
// places and textures that model.
void MapWaterFrame(MapWater* water, float elapsed, const GrPoint3& focus, const GrPoint3& sun,
                   const uint8_t light[3], const MapWaterParams& p, int32_t* reflectionFlag) {
  MapWaterAnimation& a = s_animation;
  // Phases wrap with fmod, so that a long hitch leaves them below 2 pi.
  for (int i = 0; i < 3; ++i) {
    a.wavePhase[i] = std::fmod(a.wavePhase[i] + (double)elapsed * kWaveSpeed[i], kTwoPi);
    // Written as a negation so that NaN, which fails every comparison, is reset to 0 along with
    // negative phases.
    if (!(a.wavePhase[i] >= 0))
      a.wavePhase[i] = 0;
  }
  const double sum = 0.75 * std::sin(a.wavePhase[0]) + 0.5 * std::sin(a.wavePhase[1]) + 0.25 * std::sin(a.wavePhase[2]);
  // The weights add up to 1.5, so the waves stay within 3 amplitudes of -height: height 100 and
  // amplitude 1 keep the level between -103 and -97.
  water->level     = (float)(2 * sum * p.values[WATER_WAVE_AMPLITUDE] - p.height);
  MapWaterConfigure(water, p);
  MapWaterAnimate(water, elapsed, focus, sun, light, p);
  // Read after MapWaterConfigure, so the flag follows the technique settled this frame. It tests
  // the unlimited alpha of colour 1, so 0 still turns the reflection off.
  if (reflectionFlag)
    *reflectionFlag = UsesReflection(water->m_technique) && water->reflection && p.color1[3] != 0 &&
                      p.color2[3] != 255;
}
