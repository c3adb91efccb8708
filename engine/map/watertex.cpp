// The water's textures (loaded, solid or generated), its reflection render
// target and the materials of its techniques.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/map/water.h"
#include "engine/map/waterprog.h"

namespace {

constexpr uint32_t kFormatL8 = 11, kFormatA8 = 12, kFormatV8U8 = 14;
constexpr uint32_t kVideoMemoryLow = 0x4000000;  // 64 MB

// Every level of a w x h chain: the sizes, level 0 first.
template <class F>
void Levels(uint32_t w, uint32_t h, F f) {
  // Calls f for each size down to and including 1 x 1. A side that reaches 1 stays there while the
  // other goes on halving: 256 x 4 gives 128 x 2, 64 x 1, 32 x 1 and so on, nine levels in all.
  for (uint32_t level = 0;; ++level) {
    f(level, w, h);
    if (w == 1 && h == 1)
      break;
    w = std::max(w / 2, 1u);
    h = std::max(h / 2, 1u);
  }
}

// Makes a texture from a mip chain packed without gaps, largest level first, which is the order
// the image functions below write. The level buffers are handed over to the texture with the
// transfer flag, so they must not be freed here.
HGrTexture Generated(const std::vector<uint8_t>& image, uint32_t format, uint32_t w, uint32_t h) {
  const GrDims dims{w, h};
  const unsigned levels = GrImageCalcLevels(dims);
  void**   bits  = static_cast<void**>(GrImageAlloc(format, dims, levels, nullptr));
  ASSERT(bits);
  const uint32_t texel = format == kFormatV8U8 ? 2 : 1;
  size_t         at    = 0;
  Levels(w, h, [&](uint32_t level, uint32_t lw, uint32_t lh) {
    // Guards both sides of the copy: the chain may not have more levels than were allocated, nor
    // the image fewer bytes than the levels need.
    ASSERT(level < levels && at + (size_t)lw * lh * texel <= image.size());
    memcpy(bits[level], image.data() + at, (size_t)lw * lh * texel);
    at += (size_t)lw * lh * texel;
  });
  return GrTextureCreate(bits, format, dims, levels, GR_TEXTURE_TRANSFER_OWNERSHIP);
}

// Without a device each metric reads as 0. MapWaterReflectionSize turns that into a 0 x 0 size,
// and so into no target.
uint32_t Metric(unsigned metric) { return GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, metric) : 0; }

// The largest power of two not above v; 0 and 1 both give 1. Comparing with v / 2 keeps p from
// overflowing for large v. For 1280, 512 is within 640 and doubles to 1024, which is not, so 1024
// is returned.
uint32_t FloorPow2(uint32_t v) {
  uint32_t p = 1;
  while (p <= v / 2)
    p *= 2;
  return p;
}

}  // namespace

// Each row falls off as 1 / (1 + j / w)^8, from 255 at the left edge to 9 in the middle, where 255
// / 1.5^8 is 9.95. Since j is divided by the level's own width, smaller levels sample the same
// curve and are not averaged from larger ones. The rounding down is part of the byte-exact result.
std::vector<uint8_t> MapWaterFresnelImage() {
  std::vector<uint8_t> out;
  Levels(256, 4, [&](uint32_t, uint32_t w, uint32_t h) {
    for (uint32_t row = 0; row < h; ++row)
      for (uint32_t j = 0; j < w; ++j)
        out.push_back((uint8_t)std::floor(255.0 / std::pow(1.0 + (double)j / w, 8.0)));
  });
  return out;
}

std::vector<uint8_t> MapWaterPerturbationImage() {
  std::vector<uint8_t> out;
  Levels(256, 256, [&](uint32_t level, uint32_t w, uint32_t h) {
    // The offsets fade by a quarter with each level, so distant water is disturbed less.
    const double e = std::pow(0.75, (double)level);
    for (uint32_t j = 0; j < h; ++j)
      for (uint32_t k = 0; k < w; ++k) {
        const double x = (double)k / w - 0.5, y = (double)j / h - 0.5;
        const double a1 = 55 * (x + y), a2 = 80 * (0.85 * y - x), a3 = 140 * (x + y), a4 = 150 * (0.85 * x - y);
        // The four amplitudes add up to at most 32 + 32 + 24 + 24 = 112, which fits a signed byte.
        // Raising them past 127 in total would wrap around and flip the offset's direction.
        const double du = 32 * e * std::cos(a1) + 32 * e * std::cos(a2) + 24 * e * std::cos(a3) + 24 * e * std::cos(a4);
        const double dv = 32 * e * std::sin(a1) + 32 * e * std::sin(a2) + 24 * e * std::sin(a3) + 24 * e * std::sin(a4);
        // The value goes through int8_t so that a negative offset keeps its two's complement form,
        // for example -1 as 255. The cosine sum is written first and the sine sum second in each
        // texel.
        out.push_back((uint8_t)(int8_t)std::lround(du));
        out.push_back((uint8_t)(int8_t)std::lround(dv));
      }
  });
  return out;
}

std::vector<uint8_t> MapWaterSpecularImage() {
  std::vector<uint8_t> out;
  Levels(256, 256, [&](uint32_t, uint32_t w, uint32_t h) {
    for (uint32_t j = 0; j < h; ++j)
      for (uint32_t k = 0; k < w; ++k) {
        const double x = (double)k / w - 0.5, y = (double)j / h - 0.5;
        // The highlight is 255 at the centre and fades quickly: at r = 0.15 it is 255 x 0.75^8,
        // stored as 25. Beyond 0.6 the base turns negative, but the even power keeps the result
        // tiny and positive, so the corners come out as 0.
        const double r = std::sqrt(x * x + y * y);
        out.push_back((uint8_t)std::floor(std::min(std::max(255.0 * std::pow(1.0 - r / 0.6, 8.0), 0.0), 255.0)));
      }
  });
  return out;
}

// An existing texture is overwritten in place, so materials that refer to it show the new colour
// without a rebuild. The first call keeps the fresh texture itself. If creation fails, the old
// colour stays.
void MapWaterUpdateColorTexture(MapWater* water) {
  HGrTexture fresh = GrTextureCreateSolidColor(water->color, 64);
  if (water->colorTexture && fresh) {
    GrTextureBltAll(water->colorTexture, GrPoint2{0, 0}, fresh, 0);
    HandleRelease(fresh);
  } else if (!water->colorTexture) {
    water->colorTexture = fresh;
  }
}

// Fills the texture slots for every technique. The asserted slots must be empty, so
// MapWaterReleaseTextures has to run before a second call. The colour texture, reflection target
// and programs are reused if they exist.
void MapWaterMakeTextures(MapWater* water) {
  MapWaterUpdateColorTexture(water);
  ASSERTMSG(!water->m_textureFresnel, "!m_textureFresnel");
  water->m_textureFresnel = Generated(MapWaterFresnelImage(), kFormatA8, 256, 4);
  for (unsigned layer = 0; layer < WATER_LAYERS; ++layer) {
    ASSERTMSG(!water->m_textureNoise[layer], "!m_textureNoise[layer]");
    const std::wstring& name = water->noiseNames[layer];
    water->m_textureNoise[layer] =
        name.empty() ? GrTextureCreateSolidColor(0xFF808080, 0) : GrTextureLoad(name.c_str(), 0);
  }
  ASSERTMSG(!water->m_texturePattern, "!m_texturePattern");
  water->m_texturePattern = water->patternName.empty() ? GrTextureCreateSolidColor(0xFF000000, 0)
                                                       : GrTextureLoad(water->patternName.c_str(), 0);
  ASSERTMSG(!water->m_texturePerturbation, "!m_texturePerturbation");
  water->m_texturePerturbation = water->perturbationName.empty()
                                     ? Generated(MapWaterPerturbationImage(), kFormatV8U8, 256, 256)
                                     : GrTextureLoad(water->perturbationName.c_str(), 0);
  MapWaterUpdateReflectionTexture(water);
  ASSERTMSG(!water->m_textureSpecular, "!m_textureSpecular");
  water->m_textureSpecular = Generated(MapWaterSpecularImage(), kFormatL8, 256, 256);
  // The order is fixed: pixel and vertex program of the first pass, then those of the second.
  // MapWaterBuildMaterial picks them by these indices.
  const MapWaterBlob* blobs[4] = {&kMapWaterPixelA, &kMapWaterVertexA, &kMapWaterPixelB, &kMapWaterVertexB};
  for (int i = 0; i < 4; ++i)
    if (!water->programs[i])
      water->programs[i] = GrMaterialProgramCreate(blobs[i]->kind, blobs[i]->bytes, blobs[i]->data,
                                                   blobs[i]->constantCount, blobs[i]->constantNames);
}

// Releases the materials before the textures they were made from. Slots are nulled because
// MapWaterMakeTextures asserts that they are empty. The reflection target and the programs are
// kept for the next build.
void MapWaterReleaseTextures(MapWater* water) {
  for (HGrMaterial& m : water->m_material) {
    HandleRelease(m);
    m = nullptr;
  }
  for (HGrTexture* t : {&water->colorTexture, &water->m_textureFresnel, &water->m_texturePattern,
                        &water->m_texturePerturbation, &water->m_textureSpecular}) {
    HandleRelease(*t);
    *t = nullptr;
  }
  for (HGrTexture& t : water->m_textureNoise) {
    HandleRelease(t);
    t = nullptr;
  }
}

// Picks power-of-two sides that fit the render area. 1280 x 1024 gives 1024 x 512 at high quality
// and 512 x 256 at low. An area under 2 in either direction gives 0 x 0.
void MapWaterReflectionSize(uint32_t width, uint32_t height, uint32_t quality, uint32_t* w, uint32_t* h) {
  *w = *h = 0;
  if (width >= 2 && height >= 2) {
    *w = std::min(FloorPow2(width), 1024u);
    *h = std::min(FloorPow2(height), 512u);
    // Halving cannot reach zero here, since a side of 2 or more rounds down to at least 2.
    if (!quality) {
      *w = std::min(FloorPow2(width) / 2, 512u);
      *h = std::min(FloorPow2(height) / 2, 256u);
    }
  }
  // Keeps the target no taller than wide and at most eight times as wide as tall. An area of 4096
  // x 100 at high quality starts as 1024 x 64 and is narrowed to 512 x 64.
  if (*w < *h)
    *h = *w;
  else if (8 * *h < *w)
    *w = 8 * *h;
}

// Only works out the size and changes nothing, so it can be asked before deciding whether to leave
// technique 0.
bool MapWaterReflectionAreaReady(MapWater* water) {
  uint32_t w, h;
  MapWaterReflectionSize(Metric(GR_METRIC_WIDTH), Metric(GR_METRIC_HEIGHT), water->m_reflectQuality, &w, &h);
  return w && h;
}

// Returns 0 when the present target already fits and 1 otherwise, also when no target could be
// made. After a 1 the old handle has been released, and materials built with it need building
// again.
uint32_t MapWaterUpdateReflectionTexture(MapWater* water) {
  if (water->m_reflectQuality && Metric(GR_METRIC_VIDEO_MEMORY) < kVideoMemoryLow)
    water->m_reflectQuality = 0;  // for good
  uint32_t w, h;
  MapWaterReflectionSize(Metric(GR_METRIC_WIDTH), Metric(GR_METRIC_HEIGHT), water->m_reflectQuality, &w, &h);
  if (water->reflection && water->reflectionWidth == w && water->reflectionHeight == h)
    return 0;
  HandleRelease(water->reflection);
  water->reflection      = nullptr;
  water->reflectionWidth = water->reflectionHeight = 0;
  // A render area below 2 x 2 makes no target: the techniques that need
  // it fall back to technique 0 until the area grows.
  if (w && h) {
    // The size is stored only once the target exists. After a failure it stays 0 x 0 with no
    // target, so the next call tries again.
    water->reflection = GrTextureCreateRenderTarget(GrDims{w, h}, false);
    if (water->reflection) {
      water->reflectionWidth  = w;
      water->reflectionHeight = h;
    }
  }
  return 1;
}

// Builds one material and returns false if it cannot be made, leaving the slot null so that a
// caller can fall back to a lower technique. The previous material in the slot is released first
// in either case. The textures must already be in place.
bool MapWaterBuildMaterial(MapWater* water, uint32_t technique, uint32_t layer) {
  // Technique 1 keeps a material per noise layer so that the animation can switch between them.
  // For the others the layer is ignored and slot 0 is used.
  HGrMaterial* slot = &water->m_material[technique == 1 ? layer : 0];
  HandleRelease(*slot);
  *slot = nullptr;
  switch (technique) {
    // The only case that does not need the reflection target, which makes it the last resort when
    // the others fail.
    case 0: {
      const unsigned op[1]    = {8};
      const uint32_t flags[1] = {0xE12};
      const int32_t  value[1] = {-1}, transform[1] = {0};
      *slot = GrMaterialCreate(1, &water->m_texturePattern, op, flags, value, transform, 0, 5);
      break;
    }
    case 1: {
      if (!water->reflection)
        return false;
      // The counts split the arrays below between the passes: the first two entries belong to pass
      // 1 and the last two to pass 2. The arrays run in parallel, so an entry added to one has to
      // be added to each.
      const unsigned bufferOp[2] = {7, 7}, counts[2] = {2, 2};
      HGrTexture     textures[4] = {water->reflection, water->colorTexture, water->m_texturePattern,
                                    water->m_textureNoise[layer]};
      const uint32_t args[4]     = {0x9, 0x3, 0x109, 0x9};
      const unsigned colorOps[4] = {0, 0xD, 0xD, 0xE}, alphaOps[4] = {0, 0, 0, 0};
      const uint32_t flags[4]    = {0x1980, 0x600, 0xE00, 0xE00};
      const int32_t  values[4] = {-1, -2, -1, -1}, transforms[4] = {1, 0, 0, 2};
      *slot = GrMaterialCreatePasses(2, bufferOp, counts, 4, textures, args, colorOps, alphaOps, flags, values,
                                     transforms, 0, 5);
      break;
    }
    case 2: {
      if (!water->reflection)
        return false;
      // Three textures go to the first pass and two to the second. Perturbation is listed twice
      // because each pass disturbs its own lookup.
      const unsigned bufferOp[2] = {7, 7}, counts[2] = {3, 2};
      HGrTexture textures[5] = {water->m_texturePerturbation, water->reflection, water->colorTexture,
                                water->m_texturePerturbation, water->m_texturePattern};
      const uint32_t args[5]     = {0x9, 0x9, 0x3, 0x1, 0x303};
      const unsigned colorOps[5] = {0x17, 0, 0xD, 0x17, 0xD}, alphaOps[5] = {0x10, 0, 0, 0x10, 0xD};
      const uint32_t flags[5]    = {0xE00, 0x1980, 0x600, 0xE00, 0xE00};
      const int32_t  values[5] = {-1, -1, -2, -1, -1}, transforms[5] = {2, 1, 0, 2, 0};
      *slot = GrMaterialCreatePasses(2, bufferOp, counts, 5, textures, args, colorOps, alphaOps, flags, values,
                                     transforms, 0, 5);
      break;
    }
    case 3:
    case 4: {
      if (!water->reflection)
        return false;
      // The first four textures serve pass 1 and the last three the specular pass. Technique 3
      // uses only the first four.
      HGrTexture textures[7] = {water->m_texturePerturbation, water->reflection,          water->m_textureFresnel,
                                water->m_texturePattern,      water->m_texturePerturbation, water->m_textureSpecular,
                                water->m_textureFresnel};
      const int32_t transforms[7] = {2, 1, 0, 0, 2, 3, 0};
      // Technique 4 comes through here as well and then gets the same image, without a specular
      // pass.
      if (!(Metric(GR_METRIC_CAPS) & WATER_CAPS_PROGRAMS)) {
        // No program materials: the built-in image draws technique 3's pass.
        const int32_t imageTransforms[3] = {2, 1, 0};
        *slot = GrMaterialCreateFromData(kMapWaterImage.bytes, kMapWaterImage.data, 4, textures, 3, imageTransforms, 1);
        break;
      }
      const unsigned passes      = technique == 4 ? 2 : 1;
      const unsigned counts[2]   = {4, 3};
      const uint32_t flags[7]    = {0xE00, 0x801980, 0x180, 0x800E00, 0xE00, 0x801980, 0x180};
      const int32_t  values[7]   = {-1, -1, -1, -1, -1, -1, -1};
      const unsigned blend[2]    = {0xB, 0x3};
      HGrMaterialProgram pixel[2]  = {water->programs[0], water->programs[2]};
      HGrMaterialProgram vertex[2] = {water->programs[1], water->programs[3]};
      // The second pair of programs is required only when there is a second pass, so technique 3
      // can still be built without it.
      if (!pixel[0] || !vertex[0] || (passes == 2 && (!pixel[1] || !vertex[1])))
        return false;
      *slot = GrMaterialCreateProgram(passes, pixel, vertex, counts, textures, flags, values, transforms, blend, 1,
                                      5);
      break;
    }
    default:
      ASSERTMSG(false, "No valid case for switch variable 'm_technique'");
      return false;
  }
  // Creation gives null when the device refuses the material, and that is reported here as false.
  return *slot != nullptr;
}
