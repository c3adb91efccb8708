// Cube-map chunk reader and sample queries.
#include "engine/map/cubemap/cubemap.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/chunkreader.h"
#include "base/rtl/math.h"
#include "engine/gr/img/img.h"

namespace {

// Destroying the partly read set also releases the textures of the samples already added.
CubeMapSet* Refuse(CubeMapSet* set, const char* why) {
  LogMsg(2, "CubeMap: %s; the chunk is not loaded", why);
  CubeMapDestroy(set);
  return nullptr;
}

bool CubeSide(uint32_t side) { return side >= 4 && side <= IMG_MAX_SIDE && MathIsPow2(side); }

// A cube texture of the image bytes; a solid white one when they cannot be read.
HGrTextureCube SampleTexture(uint32_t bytes, const void* data) {
  void*    bits   = nullptr;
  unsigned format = GR_FORMATS, levels = 0;
  GrDims   dims{0, 0};
  if (GrImageDecodeCube(bytes, data, &bits, &format, &dims, &levels) && CubeSide(dims.width) &&
      CubeSide(dims.height))
    return GrTextureCubeCreate(static_cast<void* const* const*>(bits), format, dims, levels,
                               GR_TEXTURE_TRANSFER_OWNERSHIP);
  // The create call above took ownership of the bits, so they are freed only here, when the image
  // decoded but a side was refused.
  if (bits)
    GrImageFree(bits);
  LogMsg(2, "Failed to load cubeMap sample cube texture data.");
  return GrTextureCubeCreateSolidColor(CUBEMAP_UNREADABLE_ARGB, 0);
}

}  // namespace

CubeMapSet* CubeMapCreate() { return new CubeMapSet; }

void CubeMapDestroy(CubeMapSet* set) {
  if (!set)
    return;
  for (CubeMapSample& s : set->samples)
    HandleRelease(s.texture);
  HandleRelease(set->fallback);
  delete set;
}

CubeMapSet* CubeMapCreateFromData(uint32_t bytes, const void* data) {
  CubeMapSet* set = CubeMapCreate();
  if (!data)
    return Refuse(set, "no data");
  MapChunkReader r{static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes};
  uint16_t count;
  if (const char* why = r.Header(CUBEMAP_SIGNATURE, CUBEMAP_VERSION, &count))
    return Refuse(set, why);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t      size;
    CubeMapSample s{};
    // The size is compared with the bytes left instead of being added to the position, so a huge
    // size such as 0xFFFFFFF0 cannot wrap round and pass.
    if (!r.U32(&size) || !r.F32(&s.x) || !r.F32(&s.y) || !r.F32(&s.z) || !r.U32(&s.flags) || r.Left() < size)
      return Refuse(set, "a sample runs past the data");
    // An unreadable image does not refuse the chunk: the sample gets a substitute texture, and its
    // size field still leads to the next sample.
    s.texture = SampleTexture(size, r.at);
    r.at += size;
    set->samples.push_back(s);
  }
  if (const char* why = r.EndTag())
    return Refuse(set, why);
  return set;
}

HGrTextureCube CubeMapGetNearest(CubeMapSet* set, const GrPoint3& point) {
  if (!set)
    return nullptr;
  if (set->samples.empty()) {
    // Made once and kept in the set, so later calls return the same handle until CubeMapDestroy
    // releases it.
    if (!set->fallback)
      set->fallback = GrTextureCubeCreateSolidColor(CUBEMAP_FALLBACK_ARGB, 0);
    return set->fallback;
  }
  const CubeMapSample* best  = nullptr;
  float                bestD = 0;
  for (const CubeMapSample& s : set->samples) {
    const float dx = s.x - point.x, dy = s.y - point.y, dz = s.z - point.z;
    const float d  = dx * dx + dy * dy + dz * dz;
    // Strictly less keeps the earlier of two equal samples. The test for no best yet takes the
    // first sample even when the distance is NaN, so the result below is never read through null.
    if (!best || d < bestD) {
      best  = &s;
      bestD = d;
    }
  }
  return best->texture;
}

HGrTextureCube CubeMapGetByKind(CubeMapSet* set, uint32_t kind) {
  // Only the first sample counts; the flag on a later one is ignored.
  if (!set || kind != CUBEMAP_KIND_GENERAL || set->samples.empty() ||
      !(set->samples[0].flags & CUBEMAP_FLAG_GENERAL))
    return nullptr;
  // The caller must release this reference, which stays valid after the set is destroyed.
  return HandleDuplicate(set->samples[0].texture);
}
