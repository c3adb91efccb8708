// The composite texture caches. Entries live until the caches are cleared
// (at each map change, when the last composite goes and at the composite
// layer's shut-down); a texture still held by a component outlives its entry.
#include "ov/composite/compositetex.h"

#include <unordered_map>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/img/img.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositecomp.h"

namespace {

// Each entry owns one handle, closed when the entry is replaced or cleared.
struct Entry {
  HGrTexture texture;
  bool       placeholder;
};

// Keyed by file id, with bit 31 set for the two half-resolution modes.
std::unordered_map<uint32_t, Entry> s_textures;
std::unordered_map<uint32_t, Entry> s_skins;

void Name(uint32_t fileId, wchar_t name[3]) { FileIdToName(fileId, name); }

// The companion enlarged to twice its size above its own levels; none when
// it cannot be read or would be too large (logged).
HGrTexture Placeholder(uint32_t fileId) {
  wchar_t name[3];
  Name(fileId + 1, name);
  if (!FileExistsName(nullptr, name))
    return nullptr;
  void*    bits   = nullptr;
  unsigned format = 0, levels = 0;
  GrDims   dims{};
  if (!GrImageLoad(name, &bits, nullptr, &format, &dims, &levels) || !bits) {
    LogMsg(2, "Composite texture %u: companion unreadable, loading the file", fileId);
    return nullptr;
  }
  GrDims big{dims.width * 2, dims.height * 2};
  // The sides are tested after doubling, so a companion 4096 wide is judged at 8192; without
  // levels there would be no source[0] to scale.
  if (big.width > IMG_MAX_SIDE || big.height > IMG_MAX_SIDE || !levels) {
    LogMsg(2, "Composite texture %u: companion of %u x %u too large to enlarge, loading the file", fileId,
           dims.width, dims.height);
    GrImageFree(bits);
    return nullptr;
  }
  // One level more than the companion has: 8 x 8 gives a 16 x 16 level 0 with the companion's own
  // levels below it.
  void*  img    = GrImageAlloc(format, big, levels + 1, nullptr);
  void** table  = static_cast<void**>(img);
  void** source = static_cast<void**>(bits);
  GrImageScale(table[0], nullptr, format, big, source[0], nullptr, format, dims, 1.0f);
  // Starting at table + 1 moves the companion's levels down by one, so its level 0 becomes level 1
  // unchanged.
  GrImageBlt(table + 1, nullptr, format, bits, nullptr, format, dims, levels, 0);
  HGrTexture texture = GrTextureCreate(img, format, big, levels + 1, GR_TEXTURE_ENABLE_MODIFICATION);
  GrImageFree(img);
  GrImageFree(bits);
  return texture;
}

void ClearMap(std::unordered_map<uint32_t, Entry>* map) {
  for (auto& [key, entry] : *map)
    HandleClose(entry.texture);
  map->clear();
}

}  // namespace

HGrTexture CompositeTextureGet(uint32_t fileId, uint32_t mode, bool* placeholder) {
  ASSERTMSG(fileId, "fileId");
  bool     half = mode == COMPOSITE_TEX_HALF || mode == COMPOSITE_TEX_HALF_OF_FULL;
  // Both half modes share a key, so the first request decides what is cached: once mode 1 of file
  // 500 has loaded 501, mode 3 returns that texture without loading 500.
  uint32_t key  = half ? fileId | COMPOSITE_TEX_HALF_KEY : fileId;
  uint32_t load = mode == COMPOSITE_TEX_HALF ? fileId + 1 : fileId;
  wchar_t  name[3];
  Name(load, name);
  bool present = FileExistsName(nullptr, name);

  auto it = s_textures.find(key);
  if (it != s_textures.end()) {
    // Only a full-size request drops a placeholder, and only once the file exists; until then
    // COMPOSITE_TEX_FULL receives it too.
    if (!it->second.placeholder || half || !present) {
      if (placeholder)
        *placeholder = it->second.placeholder;
      return GrTextureGetHandle(it->second.texture);
    }
    // The file has arrived: the placeholder goes.
    HandleClose(it->second.texture);
    s_textures.erase(it);
  }

  Entry entry{nullptr, false};
  if (mode == COMPOSITE_TEX_HALF_OF_FULL) {
    entry.texture = GrTextureLoad(name, GR_TEXTURE_ENABLE_MODIFICATION);
    GrTextureRemoveLevel(entry.texture, false);
  } else {
    if (mode == COMPOSITE_TEX_PLACEHOLDER && !present) {
      entry.texture     = Placeholder(fileId);
      entry.placeholder = entry.texture != nullptr;
    }
    // Also reached when no companion could be enlarged. The result is cached as an ordinary entry,
    // so a missing file is logged once and not at each request.
    if (!entry.texture) {
      entry.texture = GrTextureLoad(name, GR_TEXTURE_ENABLE_MODIFICATION);
      if (!present)
        LogMsg(2, "Composite texture file %u missing.", load);
    }
  }
  ASSERTMSG(entry.texture, "texture");
  s_textures[key] = entry;
  if (placeholder)
    *placeholder = entry.placeholder;
  // The cache keeps its own handle; the caller must close this second one.
  return GrTextureGetHandle(entry.texture);
}

void CompositeTextureCacheClear() {
  ClearMap(&s_textures);
  ClearMap(&s_skins);
  CompositeTintCacheClear();
}

HGrTexture CompositeMonsterSkinFind(uint32_t classId) {
  auto it = s_skins.find(classId);
  return it == s_skins.end() ? nullptr : GrTextureGetHandle(it->second.texture);
}

// The caller's handle must still be open here and stays the caller's. It also keeps the texture
// alive when the same one is added again and the old entry's handle is closed first.
void CompositeMonsterSkinAdd(uint32_t classId, HGrTexture texture) {
  auto it = s_skins.find(classId);
  if (it != s_skins.end())
    HandleClose(it->second.texture);
  s_skins[classId] = Entry{GrTextureGetHandle(texture), false};
}


uint32_t CompositeTextureCacheCount() { return static_cast<uint32_t>(s_textures.size()); }
