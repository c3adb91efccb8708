// The tests' view of the real graphics layer's objects: what geosets hold,
// what materials were made of, and how many objects are alive.
#include <cstring>
#include <map>

#include "engine/frame/testing/doubles.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/img/img.h"

namespace GrDouble {

unsigned LiveFake(const char* kind);  // the kinds the test double still stands in for

namespace {

constexpr uint32_t KEY_MATERIAL = HandleKey("grmt");

// The colour of a 4 x 4 texture whose texels all decode alike, or 0.
uint32_t SolidColor(const TextureInfo& t) {
  if (t.dims.width != 4 || t.dims.height != 4)
    return 0;
  uint32_t texels[16];
  if (t.dxt1.size() == 8)
    ImgDxtDecodeBlock(texels, t.dxt1.data(), DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
  else if (t.dxt5.size() == 16)
    ImgDxtDecodeBlock(texels, t.dxt5.data(), DXT_ALPHA_INTERPOLATED, DXT_COLOR_STRAIGHT);
  else if (t.argb.size() == 16)
    memcpy(texels, t.argb.data(), sizeof(texels));
  else
    return 0;
  for (uint32_t texel : texels)
    if (texel != texels[0])
      return 0;
  return texels[0];
}

}  // namespace

// Geosets are read back from their data.
GeosetInfo& Geoset(HGrGeoset geoset) {
  static std::map<HGrGeoset, GeosetInfo> s_seen;
  const CIGrGeosetData& d    = *IGrGeosetGet(geoset)->m_data;
  GeosetInfo&           info = s_seen[geoset];
  info.vertexFormat          = d.m_fvf;
  const float* v             = (const float*)d.m_vertices;
  info.vertices.assign(v, v + d.m_vertexCount * d.m_stride / 4);
  info.indices.assign(d.m_indices, d.m_indices + d.m_indexCount);
  return info;
}

// Materials are described by the layer itself.
MaterialInfo& Material(HGrMaterial material) {
  static std::map<CHandleObject*, MaterialInfo> s_seen;
  MaterialInfo&       info = s_seen[HandleGetObject(material, KEY_MATERIAL)];
  unsigned            count;
  CIGrTexture* const* textures;
  const uint32_t *    ops, *flags;
  IGrMaterialDescribe(material, &count, &textures, &ops, &flags, &info.materialFlags, &info.sortOrder);
  info.textures.assign(textures, textures + count);
  info.textureOps.assign(ops, ops ? ops + count : ops);
  info.textureFlags.assign(flags, flags ? flags + count : flags);
  info.spriteColor = count ? SolidColor(Texture(textures[0])) : 0;
  return info;
}

unsigned Live(const char* kind) {
  if (!strcmp(kind, "geoset")) {
    unsigned count = 0;
    for (uint32_t id = 1; id < 65536; ++id)
      count += IdManagerIsValid(DDI_ID_GEOSET, id);
    return count;
  }
  if (!strcmp(kind, "material"))
    return IGrMaterialCount();
  return LiveFake(kind);
}

}  // namespace GrDouble
