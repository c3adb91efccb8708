// The tests' view of the real graphics layer's objects: what geosets hold,
// what materials were made of, what textures hold and how many objects are
// alive. The texture entry points are watched on their way to the layer
// (the linker's wrapping, where the build sets OV_GR_WATCH): loads by name,
// copies and blits are remembered per texture.
#include <cstring>
#include <cwctype>
#include <map>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "engine/frame/testing/doubles.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtex2d.h"
#include "engine/gr/img/img.h"

namespace GrDouble {

namespace {

constexpr uint32_t KEY_MATERIAL = HandleKey("grmt");

// What is known of each texture owner; an owner made by a watched call
// starts afresh, so that a reused address does not inherit.
std::map<CIGrTexture*, TextureInfo> s_textures;
std::map<std::wstring, unsigned>    s_loads;
unsigned                            s_serial;

TextureInfo& Entry(CIGrTexture* owner) {
  TextureInfo& info = s_textures[owner];
  if (!info.serial)
    info.serial = ++s_serial;
  return info;
}

// File names match without regard to case, as the layer's lookups do.
bool SameName(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (towlower(a[i]) != towlower(b[i]))
      return false;
  return i == a.size() && !b[i];
}

TextureInfo& Fresh(HGrTexture texture) {
  TextureInfo& info = s_textures[IGrTextureGet(texture)];
  info              = TextureInfo{};
  info.serial       = ++s_serial;
  return info;
}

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

// Textures: the remembered calls, and the data's state now (its pending
// changes applied first, as a device would before drawing).
TextureInfo& Texture(HGrTexture texture) { return Texture(IGrTextureGet(texture)); }
TextureInfo& Texture(CIGrTexture* owner) {
  ASSERTMSG(owner, "texture");
  TextureInfo& info = Entry(owner);
  info.argb.clear();
  info.dxt1.clear();
  info.dxt5.clear();
  if (owner->m_data->GetType() != DDI_TEXTURE_2D)
    return info;
  CIGrTexture2dData* d = static_cast<CIGrTexture2dData*>(owner->m_data);
  d->Update();
  info.format = d->m_format;
  info.dims   = GrDims{d->m_dims.x, d->m_dims.y};
  info.flags  = d->m_flags;
  if (d->m_bits && d->m_bits[0]) {
    const uint32_t texels = d->m_dims.x * d->m_dims.y;
    if (d->m_format == GR_FORMAT_ARGB_8888) {
      const uint32_t* p = static_cast<const uint32_t*>(d->m_bits[0]);
      info.argb.assign(p, p + texels);
    } else if (d->m_format == GR_FORMAT_DXT1) {
      const uint8_t* p = static_cast<const uint8_t*>(d->m_bits[0]);
      info.dxt1.assign(p, p + texels / 2);
    } else if (d->m_format == GR_FORMAT_DXT5) {
      const uint8_t* p = static_cast<const uint8_t*>(d->m_bits[0]);
      info.dxt5.assign(p, p + texels);
    }
  }
  return info;
}

unsigned TextureLoads(const wchar_t* fileName) {
  auto it = s_loads.find(fileName);
  return it == s_loads.end() ? 0 : it->second;
}
// Art named by archive file id is read from the default archive: a program
// that has none gets an empty one of its own (in its working folder, in the
// build tree), where such art stays pending as it would before arriving.
void ResetTextures() {
  s_loads.clear();
  wchar_t  name[3];
  unsigned error = 0;
  FileIdToName(1, name);
  if (HFile probe = FileOpenPath(name, FILE_OPEN_READ, &error))
    FileClose(probe);
  if (error != FILE_ERROR_BAD_ARGUMENT)
    return;
  static HArchive s_archive;
  PropContext*    context = PropContextGet();
  PropContextSet(nullptr);  // the default archive belongs to the default context
  // A name no other running program holds (death tests run a second one).
  for (unsigned i = 0; !s_archive && i < 64; ++i)
    s_archive = ArchiveFileOpen((L"grinspect" + std::to_wstring(i) + L".dat").c_str(),
                                FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERTMSG(s_archive, "the tests' archive");
  FileSetDefaultArchive(s_archive);
  PropContextSet(context);
}

HGrTexture MakeTexture(uint32_t width, uint32_t height) {
  return GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, GrDims{width, height}, 0, 0);
}

unsigned Live(const char* kind) {
  if (!strcmp(kind, "texture"))
    return IGrTexture2dCount();
  if (!strcmp(kind, "geoset") || !strcmp(kind, "model")) {
    const uint32_t type  = kind[0] == 'g' ? DDI_ID_GEOSET : DDI_ID_MODEL;
    unsigned       count = 0;
    for (uint32_t id = 1; id < 65536; ++id)
      count += IdManagerIsValid(type, id);
    return count;
  }
  if (!strcmp(kind, "material"))
    return IGrMaterialCount();
  if (!strcmp(kind, "font"))
    return IGrFontCount();
  ASSERTMSG(false, "a kind of object");
  return 0;
}

}  // namespace GrDouble

#if OV_GR_WATCH
// The watched texture entry points: the layer's own, then a note.
#include "engine/frame/testing/watch.h"

#define OV_SYM_CREATE "_Z15GrTextureCreatePKvjRK6GrDimsjj"
#define OV_SYM_EMPTY "_Z20GrTextureCreateEmptyjRK6GrDimsjj"
#define OV_SYM_LOAD "_Z13GrTextureLoadPKwj"
#define OV_SYM_HANDLE "_Z18GrTextureGetHandleP9HandleRec"
#define OV_SYM_BLT "_Z12GrTextureBltP9HandleRecRK8GrPoint2S0_RK8MathRectjj"
#define OV_SYM_BLTALL "_Z15GrTextureBltAllP9HandleRecRK8GrPoint2S0_j"

OV_GR_PAIR(HGrTexture, RealCreate, WatchCreate, (const void*, unsigned, const GrDims&, unsigned, uint32_t),
           OV_SYM_CREATE)
OV_GR_PAIR(HGrTexture, RealEmpty, WatchEmpty, (unsigned, const GrDims&, unsigned, uint32_t), OV_SYM_EMPTY)
OV_GR_PAIR(HGrTexture, RealLoad, WatchLoad, (const wchar_t*, uint32_t), OV_SYM_LOAD)
OV_GR_PAIR(HGrTexture, RealHandle, WatchHandle, (HGrTexture), OV_SYM_HANDLE)
OV_GR_PAIR(void, RealBlt, WatchBlt, (HGrTexture, const GrPoint2&, HGrTexture, const MathRect&, uint32_t, uint32_t),
           OV_SYM_BLT)
OV_GR_PAIR(void, RealBltAll, WatchBltAll, (HGrTexture, const GrPoint2&, HGrTexture, unsigned), OV_SYM_BLTALL)

HGrTexture WatchCreate(const void* bits, unsigned format, const GrDims& dims, unsigned levels, uint32_t flags) {
  HGrTexture texture = RealCreate(bits, format, dims, levels, flags);
  GrDouble::Fresh(texture);
  return texture;
}

HGrTexture WatchEmpty(unsigned format, const GrDims& dims, unsigned levels, uint32_t flags) {
  HGrTexture texture = RealEmpty(format, dims, levels, flags);
  GrDouble::Fresh(texture);
  return texture;
}

// Loads of one name share an owner: it keeps its serial.
HGrTexture WatchLoad(const wchar_t* fileName, uint32_t flags) {
  ++GrDouble::s_loads[fileName];
  HGrTexture            texture = RealLoad(fileName, flags);
  GrDouble::TextureInfo& info   = GrDouble::s_textures[IGrTextureGet(texture)];
  if (!info.serial || !GrDouble::SameName(info.file, fileName)) {
    GrDouble::Fresh(texture);
    GrDouble::Entry(IGrTextureGet(texture)).file = fileName;
  }
  return texture;
}

// A new owner over the same data (a modifiable texture's) is a copy.
HGrTexture WatchHandle(HGrTexture texture) {
  HGrTexture copy = RealHandle(texture);
  if (IGrTextureGet(copy) != IGrTextureGet(texture)) {
    const GrDouble::TextureInfo source = GrDouble::Entry(IGrTextureGet(texture));
    GrDouble::TextureInfo&      info   = GrDouble::Fresh(copy);
    info.file                          = source.file;
    info.copyOf                        = source.serial;
  }
  return copy;
}

void WatchBlt(HGrTexture dest, const GrPoint2& destPos, HGrTexture source, const MathRect& sourceRect,
              uint32_t passValue, uint32_t flags) {
  RealBlt(dest, destPos, source, sourceRect, passValue, flags);
  GrDouble::Entry(IGrTextureGet(dest))
      .blits.push_back(GrDouble::BlitInfo{GrDouble::Entry(IGrTextureGet(source)).serial, destPos, sourceRect,
                                          passValue, flags});
}

void WatchBltAll(HGrTexture dest, const GrPoint2& destPos, HGrTexture source, unsigned blend) {
  RealBltAll(dest, destPos, source, blend);
  const GrDims dims = GrDouble::Texture(source).dims;
  GrDouble::Entry(IGrTextureGet(dest))
      .blits.push_back(GrDouble::BlitInfo{GrDouble::Entry(IGrTextureGet(source)).serial, destPos,
                                          MathRect{0, 0, (float)dims.width, (float)dims.height}, 0, blend});
}
#endif
