// Model textures and material sets: the fixed textures and materials, the
// texture set-up of an instance, the material-set cache shared per (type,
// blit textures, key flags) on a geometry with its idle list and sweep, and
// the instance operations on ids, variants, blit textures and material
// parameters.
#include "engine/model/mdltex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/img/img.h"

namespace {

// MdlTexFixed looks a colour up here by exact value and returns the texture at the same index of
// s_fixed, so a colour passed to it must have an entry in this table.
constexpr uint32_t kFixedColours[] = {0x00000000, 0xFFA0A0A0, 0xFFC8C8C8, 0xFF003000, 0xFF300000, 0xFFFFFFFF,
                                      0x99000000, 0x60FF0000, 0x6000FF00, 0x600000FF, 0xFFFF0000, 0xFF00FF00};
constexpr uint32_t MISSING_TEXTURE = 0xFF300000;
constexpr int32_t  SET_KEEP_TICKS  = 1000000;  // 10 s of model time

bool        s_texInitialized;
HGrTexture  s_fixed[std::size(kFixedColours)];
HGrMaterial s_fallback, s_debug;
HGrMaterial s_views[MDL_MTL_VIEW_COUNT];
// Only compared and stored here: a change of value drops the idle sets, and sets still held by
// instances stay as they are.
uint32_t    s_texCacheFlag;
// A nesting count, not a flag: while it is above zero, KeyFlags leaves out MDL_KEY_ASYNC_TEXTURES
// and ModelTexturesReady answers true at once.
int         s_syncTextures;
// Idle sets in release order and the module's tick total.
std::vector<MdlMtlSet*> s_idle;
uint32_t                s_tickTotal;
}  // namespace
// Sweeps measure idle time against this total, so setting it also changes how old the sets already
// on the idle list appear.
void MdlMtlSetTickTotal(uint32_t total) { s_tickTotal = total; }
namespace {
bool (*s_readyProbe)(HGrMaterial) = GrMaterialIsRenderable;

// Builds a one-layer material over a fixed texture. MdlTexInit calls it after s_fixed is filled,
// because the texture is looked up there through MdlTexFixed.
HGrMaterial FixedMaterial(uint32_t argb, uint32_t op, uint32_t stageFlags, uint32_t materialFlags) {
  MdlLayers l;
  l.textures.push_back(MdlTexFixed(argb));
  l.ops.push_back(op);
  l.flags.push_back(stageFlags);
  l.texWords.push_back(0);
  l.matrices.push_back(0);
  return MdlMtlCreateLayers(l, materialFlags, 0);
}

// The set must have no holder, and its geometry must still exist, because the set is unlinked from
// the geometry's list as well as from s_idle. Callers that loop on either list rely on this
// unlinking to reach the end.
void DeleteSet(MdlMtlSet* set) {
  ASSERTMSG(!set->refCount, "!refCount");
  for (HGrMaterial m : set->materials)
    HandleRelease(m);
  std::vector<MdlMtlSet*>& list = set->geom->mtlSets;
  list.erase(std::remove(list.begin(), list.end(), set), list.end());
  s_idle.erase(std::remove(s_idle.begin(), s_idle.end(), set), s_idle.end());
  delete set;
}

void DeleteIdle() {
  while (!s_idle.empty())
    DeleteSet(s_idle.front());
}

// Loads a texture by the model's path rule.
HGrTexture LoadPath(const wchar_t* modelFile, const std::wstring& name, uint32_t flags, bool cube) {
  wchar_t full[260];
  // Archive ids, absolute names and names without a model file are used as they stand. Other names
  // are taken relative to the model's directory and lowercased.
  if (ExtractArchiveFileId(name.c_str()) || !modelFile || !PathIsRelative(name.c_str())) {
    StrCopy(full, name.c_str(), 260);
  } else {
    wchar_t dir[260];
    PathGetDir(dir, modelFile, 260);
    if (dir[0])
      PathCombine(full, dir, name.c_str(), 260);
    else
      StrCopy(full, name.c_str(), 260);
    StrLower(full, 260);
  }
  if (cube)
    return GrTextureCubeLoad(full, flags);
  return GrTextureLoad(full, flags);
}

// Prepares the texture of one slot. The low 7 bits of texWord are the texture index and 0x80 marks
// a cube map; the low 5 bits of blitWord are the blit id, where a value above 5 means an ordinary
// texture. For example, texWord 0x83 with blitWord 0x22 is cube texture 3 on blit id 2, with
// texture 4 as its blit source.
void SetupSlot(MdlGeometry* g, HGrTexture* blits, bool noLoad, bool flag80, uint32_t texWord, uint32_t blitWord,
               bool cloud, const wchar_t* modelFile) {
  uint32_t index = texWord & 0x7F;
  if (index >= g->baseTexs.size())
    return;
  bool     cube      = (texWord & 0x80) != 0;
  uint32_t loadFlags = cloud ? 0x20 : 0;
  uint32_t blit      = blitWord & 0x1F;
  if (blit > 5) {
    // Ordinary textures are loaded once per geometry, so the first slot that names a texture
    // decides its load flags. This path runs even when noLoad is set.
    if (!g->baseTexs[index])
      g->baseTexs[index] = LoadPath(modelFile, g->textureNames[index], loadFlags, cube);
    return;
  }
  // A texture the instance already has for this id wins, and the geometry's copy is then not
  // loaded on its account.
  if (blits[blit])
    return;
  if (noLoad)
    return;
  // The copy is kept on the geometry and later instances get handles to the same one, so flag80
  // counts only for the call that loads it.
  if (!g->blitCopies[blit]) {
    uint32_t flags = loadFlags | (cube ? 0u : (uint32_t)GR_TEXTURE_ENABLE_MODIFICATION) | (flag80 ? 0x80 : 0);
    g->blitCopies[blit] = LoadPath(modelFile, g->textureNames[index], flags, cube);
  }
  if ((blitWord & 0x20) && index + 1 < g->baseTexs.size() && !g->blitSources[blit])
    g->blitSources[blit] = LoadPath(modelFile, g->textureNames[index + 1], 0, false);
  if (g->blitCopies[blit])
    blits[blit] = GrTextureGetHandle(g->blitCopies[blit]);
}

// Reduces the instance flags to the bits that tell material sets apart. The sync-texture count
// takes part too, so one instance can get a different set inside and outside a sync section.
uint32_t KeyFlags(uint32_t instanceFlags) {
  uint32_t k = 0;
  if (!(instanceFlags & MODEL_CREATE_DETAIL_20) && !s_syncTextures)
    k |= MDL_KEY_ASYNC_TEXTURES;
  if (instanceFlags & MODEL_CREATE_IMPOSTOR_40)
    k |= 0x1000;
  if (instanceFlags & MODEL_CREATE_TEXTURES_80)
    k |= 0x100;
  if (instanceFlags & 0x100)
    k |= 0x800;
  return k;
}

// Builds the materials of a set, plain ones first and binary ones after them in one index space.
// With 3 plain and 2 binary materials, index 4 is binary material 1. The caller links the set into
// the geometry.
MdlMtlSet* BuildSet(MdlGeometry* g, int32_t type, const HGrTexture* blits, uint32_t keyFlags, uint32_t value) {
  MdlMtlSet* set = new MdlMtlSet;
  set->geom      = g;
  set->type      = type;
  memcpy(set->blit, blits, sizeof(set->blit));
  set->keyFlags      = keyFlags;
  set->effects       = MdlEffectsTable((g->headerFlags & 0x40) ? 2 : 1);
  // These flags are put on the instance while it holds the set and taken off again when the set is
  // given up.
  set->instanceFlags = type == MDL_SET_TRANSLUCENT ? (uint32_t)MDLI_OPACITY_CHANGED : 0u;
  // The geometry's mip textures are loaded before the loop, ahead of the mip material builders.
  if (type == MDL_SET_MIPS)
    MdlTexLoadMips(g);
  size_t plain = g->plain.size(), total = plain + g->binary.size();
  set->materials.resize(total);
  set->binaryEffects.resize(g->binary.size());
  set->constFirst.resize(total);
  set->constEnd.resize(total);
  for (size_t i = 0; i < total; ++i) {
    HGrMaterial m = nullptr;
    // The constants added while material i is built are the half-open range constFirst[i] to
    // constEnd[i] of animatedConstants. A material that adds none gets an empty range.
    set->constFirst[i] = (uint32_t)set->animatedConstants.size();
    if (type == MDL_SET_DEBUG) {
      m = MdlMtlDebug();
    } else if (i < plain) {
      if (type == MDL_SET_TRANSLUCENT)
        m = MdlMtlPlainTranslucent(set, (uint32_t)i, value);
      else if (type == MDL_SET_BLACK)
        m = MdlMtlPlainBlack(set, (uint32_t)i, value);
      else if (type == MDL_SET_MIPS)
        m = MdlMtlPlainMips(set, (uint32_t)i);
      else
        m = MdlMtlPlain(set, (uint32_t)i, value, (uint32_t)type);
    } else if (type == MDL_SET_MIPS) {
      m = MdlMtlBinaryMips(set, (uint32_t)(i - plain));
    } else {
      uint32_t key = type == MDL_SET_BLACK ? 0 : (uint32_t)type;
      m            = MdlMtlBinary(set, (uint32_t)(i - plain), key);
    }
    // A builder that returns null gets its own duplicate of the fallback material, so DeleteSet
    // can release each entry in the same way.
    set->materials[i] = m ? m : MdlMtlFallback();
    set->constEnd[i]  = (uint32_t)set->animatedConstants.size();
  }
  return set;
}

// Replaces the set in the slot. The old set's flags are cleared before the new set's are added, so
// a flag that both carry stays on. The caller must already have counted the new reference.
void GiveSet(MdlGeometry* g, MdlMtlSet* set, MdlMtlSet** slot, uint32_t* instanceFlags) {
  if (*slot) {
    *instanceFlags &= ~(*slot)->instanceFlags;
    MdlMtlSetRelease(g, *slot);
  }
  *instanceFlags |= set->instanceFlags;
  *slot = set;
}

}  // namespace

// The returned texture is borrowed and stays owned by s_fixed; code that has to own one wraps the
// result in GrTextureGetHandle.
HGrTexture MdlTexFixed(uint32_t argb) {
  MdlTexInit();
  for (size_t i = 0; i < std::size(kFixedColours); ++i)
    if (kFixedColours[i] == argb)
      return s_fixed[i];
  ASSERTMSG(false, "fixed texture");
  return nullptr;
}

// The caller owns the returned duplicate and must release it, as with MdlMtlDebug and MdlMtlView.
HGrMaterial MdlMtlFallback() {
  MdlTexInit();
  return HandleDuplicate(s_fallback);
}

HGrMaterial MdlMtlDebug() {
  MdlTexInit();
  return HandleDuplicate(s_debug);
}

HGrMaterial MdlMtlView(unsigned which) {
  ASSERT(which < MDL_MTL_VIEW_COUNT);
  MdlTexInit();
  return HandleDuplicate(s_views[which]);
}

void MdlTexInit() {
  if (s_texInitialized)
    return;
  // Set before anything is created, because FixedMaterial comes back here through MdlTexFixed and
  // would otherwise recurse without end.
  s_texInitialized = true;
  // The textures come before the materials, since FixedMaterial reads them from s_fixed.
  for (size_t i = 0; i < std::size(kFixedColours); ++i)
    s_fixed[i] = GrTextureCreateSolidColor(kFixedColours[i], 0);
  s_fallback = FixedMaterial(0xFFFFFFFF, 0, 0x400062, 0x80);
  s_debug    = FixedMaterial(0xFFFFFFFF, 7, 0x1A, 0);
  s_views[MDL_MTL_RED]               = FixedMaterial(0xFFFF0000, 0, 0, 0x80);
  s_views[MDL_MTL_GREEN]             = FixedMaterial(0xFF00FF00, 0, 0, 0x80);
  s_views[MDL_MTL_WHITE]             = FixedMaterial(0xFFFFFFFF, 0, 0, 0x80);
  s_views[MDL_MTL_LINE]              = FixedMaterial(0xFFFFFFFF, 0, 0x400000, 0x80);
  s_views[MDL_MTL_TRANSLUCENT_RED]   = FixedMaterial(0x60FF0000, 7, 0, 0x80);
  s_views[MDL_MTL_TRANSLUCENT_GREEN] = FixedMaterial(0x6000FF00, 7, 0, 0x80);
  s_views[MDL_MTL_TRANSLUCENT_BLUE]  = FixedMaterial(0x600000FF, 7, 0, 0x80);
}

// Idle sets go first, while the textures and effect tables they were built with still exist. Sets
// with a holder are not touched. Clearing s_texInitialized at the end lets a later MdlTexInit
// create everything again.
void MdlTexShutdown() {
  DeleteIdle();
  MdlMtlShutdown();
  // Tables 1 and 2 are the two that BuildSet chooses between by header flag 0x40. They are emptied
  // even if the fixed textures were never created.
  for (unsigned t = 1; t <= 2; ++t) {
    MdlEffects* e = MdlEffectsTable(t);
    for (HGrTexture x : e->textures)
      HandleRelease(x);
    for (HGrTexture x : e->colours)
      HandleRelease(x);
    e->textures.clear();
    e->colours.clear();
    e->table.Clear();
  }
  if (!s_texInitialized)
    return;
  for (HGrTexture& t : s_fixed) {
    HandleRelease(t);
    t = nullptr;
  }
  HandleRelease(s_fallback);
  HandleRelease(s_debug);
  s_fallback = s_debug = nullptr;
  for (HGrMaterial& v : s_views) {
    HandleRelease(v);
    v = nullptr;
  }
  s_texInitialized     = false;
}

void MdlGeometry::ReleaseTextures() {
  // Held sets belong to live instances, which hold this record too.
  while (!mtlSets.empty()) {
    MdlMtlSet* set = mtlSets.front();
    ASSERTMSG(!set->refCount, "!refCount");
    DeleteSet(set);
  }
  for (HGrTexture& t : baseTexs)
    HandleRelease(t);
  // Emptying the arrays also resets the load state: MdlTexSetup and MdlTexLoadMips compare their
  // sizes with textureNames to see whether there is work to do.
  baseTexs.clear();
  for (HGrTexture& t : mipTexs)
    HandleRelease(t);
  mipTexs.clear();
  for (unsigned i = 0; i < MDL_BLIT_IDS; ++i) {
    HandleRelease(blitCopies[i]);
    HandleRelease(blitSources[i]);
    blitCopies[i] = blitSources[i] = nullptr;
  }
}

// Fills the geometry's textures and the instance's empty blit entries. It has to run before sets
// are fetched, because blits is part of the key by which MdlMtlSetGet matches a set.
void MdlTexSetup(MdlGeometry* g, bool flag80, HGrTexture* blits, bool noLoad, const wchar_t* modelFile) {
  if (g->baseTexs.size() != g->textureNames.size())
    g->baseTexs.resize(g->textureNames.size(), nullptr);
  // The slots of all plain materials lie one after another, so this index runs on across
  // materials. With slot counts 2 and 3, the second material owns slots 2 to 4.
  size_t slot = 0;
  for (const MdlPlainMaterial& m : g->plain) {
    ASSERTMSG(m.slotCount <= MDL_MAX_LAYERS, "mtlData->shaderCount < MDLEXP_MAX_MTL_SHADERS");
    for (uint32_t i = 0; i < m.slotCount && slot < g->slots.size(); ++i, ++slot)
      SetupSlot(g, blits, noLoad, flag80, g->slots[slot].coordSource, g->slots[slot].addressMode,
                (m.mode & 8) != 0, modelFile);
  }
  for (const MdlBinaryTexture& t : g->binaryTextures)
    SetupSlot(g, blits, noLoad, flag80, (uint32_t)t.texture, t.addressMode, false, modelFile);
}

// Picks the texture for a slot: the instance's blit texture first, then the geometry's own, then
// the missing-texture colour. The result is borrowed.
HGrTexture MdlSlotTexture(const MdlGeometry* g, const HGrTexture* blits, uint32_t texWord, uint32_t blitWord) {
  uint32_t index = texWord & 0x7F;
  if (index >= g->baseTexs.size())
    return MdlTexFixed(MISSING_TEXTURE);
  uint32_t blit = blitWord & 0x1F;
  if (blit <= 5 && blits && blits[blit])
    return blits[blit];
  // A texture that failed to load stays on what the graphics layer gave
  // for it; one never asked for is the missing-texture texture.
  return g->baseTexs[index] ? g->baseTexs[index] : MdlTexFixed(MISSING_TEXTURE);
}

// Finds or builds the set for this type, blit textures and key flags, and puts it in the slot in
// place of the old one. The value argument shapes only a newly built set and takes no part in the
// match.
void MdlMtlSetGet(MdlGeometry* g, int32_t type, const HGrTexture* blits, uint32_t value, MdlMtlSet** slot,
                  uint32_t* instanceFlags) {
  ASSERTMSG(blits, "blitTexs");
  MdlTexInit();
  uint32_t keyFlags = KeyFlags(*instanceFlags);
  for (MdlMtlSet* set : g->mtlSets)
    if (set->type == type && set->keyFlags == keyFlags && !memcmp(set->blit, blits, sizeof(set->blit))) {
      // The slot already holds this set, so neither the count nor the flags change.
      if (set == *slot)
        return;
      // A set taken up again must leave the idle list, or the next sweep could delete it while it
      // is in use.
      if (!set->refCount)
        s_idle.erase(std::remove(s_idle.begin(), s_idle.end(), set), s_idle.end());
      ++set->refCount;
      // Handing over the set can release the old one, which reorders g->mtlSets and invalidates
      // this loop's iterators, so the function returns straight after.
      GiveSet(g, set, slot, instanceFlags);
      return;
    }
  MdlMtlSet* set = BuildSet(g, type, blits, keyFlags, value);
  // No reference is added here, unlike on a cache hit: the new set enters with the count it was
  // constructed with, and that count stands for this slot.
  g->mtlSets.push_back(set);
  GiveSet(g, set, slot, instanceFlags);
}

// Drops one reference and moves the set to the end of the geometry's list. At zero the set is not
// deleted but stays findable, waiting on the idle list for reuse or for the sweep.
void MdlMtlSetRelease(MdlGeometry* g, MdlMtlSet* set) {
  ASSERTMSG(set->refCount, "mtl->refCount");
  auto it = std::find(g->mtlSets.begin(), g->mtlSets.end(), set);
  ASSERTMSG(it != g->mtlSets.end(), "m_lMtls.IsLinked(mtl)");
  --set->refCount;
  g->mtlSets.erase(it);
  g->mtlSets.push_back(set);
  if (!set->refCount) {
    // Sets are appended as they are released, so the front of s_idle has waited longest and the
    // sweep needs to look only there.
    set->releaseTime = s_tickTotal;
    s_idle.push_back(set);
  }
}

// The total wraps at 2^32 like the model clock; idle times are differences
// modulo 2^32, so a long session keeps its sets across the wrap.
void MdlMtlSetSweep(int32_t ticks) {
  s_tickTotal += (uint32_t)ticks;
  // A set released at 2^32 - 100 is deleted once the wrapped total reaches 999900, since the
  // unsigned difference is then exactly 1000000.
  while (!s_idle.empty() && s_tickTotal - s_idle.front()->releaseTime >= (uint32_t)SET_KEEP_TICKS)
    DeleteSet(s_idle.front());
}

unsigned MdlMtlIdleCount() { return (unsigned)s_idle.size(); }

void ModelSetTexCacheFlag(uint32_t flag) {
  if (flag != s_texCacheFlag)
    DeleteIdle();
  s_texCacheFlag = flag;
}

bool ModelGetTexCacheFlag() { return s_texCacheFlag != 0; }

// Calls must be paired, a push with true and a later pop with false; the sections can nest.
void ModelPushSyncTextures(bool push) {
  s_syncTextures += push ? 1 : -1;
  ASSERTMSG(s_syncTextures >= 0, "syncTextures >= 0");
}

namespace {
// Zero is rejected explicitly, as the bit test alone would accept it. 8 & 7 is 0 and passes; 12 &
// 11 is 8 and fails.
bool PowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }
}  // namespace

// Tints the mip levels in place so that the level being sampled can be seen: level 1 red, level 2
// green, level 3 and beyond blue. Level 0 keeps its picture. Only the two end colours of each
// block change, not its texel indices.
void MdlMipColour(void* const* levels, unsigned format, const GrDims& dims, unsigned levelCount) {
  static const uint16_t kEnds[3][2] = {{0xF800, 0xF000}, {0x07E0, 0x07D0}, {0x001F, 0x001E}};
  if (format != GR_FORMAT_DXT1 && format != GR_FORMAT_DXT3 && format != GR_FORMAT_DXT5)
    return;
  // A DXT1 block is 8 bytes of colour. DXT3 and DXT5 blocks are 16 bytes, with alpha in the first
  // 8 and colour in the last 8.
  size_t blockBytes = format == GR_FORMAT_DXT1 ? 8 : 16, colour = format == GR_FORMAT_DXT1 ? 0 : 8;
  for (unsigned l = 1; l < levelCount; ++l) {
    uint32_t w = std::max(1u, dims.width >> l), h = std::max(1u, dims.height >> l);
    // Stops below 16 texels. A 16x16 image has its 8x8 and 4x4 levels tinted, and the 2x2 level is
    // left alone.
    if ((uint64_t)w * h < 16)
      break;
    const uint16_t* ends   = kEnds[std::min(l, 3u) - 1];
    // Sizes round up to whole 4x4 blocks, so a level of 2x32 has 1 x 8 blocks.
    size_t          blocks = (size_t)((w + 3) / 4) * ((h + 3) / 4);
    uint8_t*        p      = static_cast<uint8_t*>(levels[l]);
    for (size_t b = 0; b < blocks; ++b, p += blockBytes) {
      uint8_t* c = p + colour;
      uint16_t c0 = (uint16_t)(c[0] | c[1] << 8), c1 = (uint16_t)(c[2] | c[3] << 8);
      // DXT1 keeps its colour mode: four colours while c0 > c1.
      bool     swap = format == GR_FORMAT_DXT1 && c0 <= c1;
      // Each pair in kEnds has its larger value first. Swapping them keeps c0 <= c1, the mode in
      // which index 3 is transparent, so cut-out texels stay cut out.
      uint16_t a = ends[swap ? 1 : 0], z = ends[swap ? 0 : 1];
      c[0] = (uint8_t)a, c[1] = (uint8_t)(a >> 8), c[2] = (uint8_t)z, c[3] = (uint8_t)(z >> 8);
    }
  }
}

// Loads a texture with tinted mip levels for the mip view. The caller owns the result; a bad
// index, a failed load or an unsuitable image gives a handle to the white texture instead.
HGrTexture MdlTexLoad(const MdlGeometry* g, uint32_t index) {
  if (index >= g->textureNames.size())
    return GrTextureGetHandle(MdlTexFixed(0xFFFFFFFF));
  wchar_t full[260];
  const std::wstring& name = g->textureNames[index];
  if (ExtractArchiveFileId(name.c_str()) || g->name.empty() || !PathIsRelative(name.c_str())) {
    StrCopy(full, name.c_str(), 260);
  } else {
    wchar_t dir[260];
    PathGetDir(dir, g->name.c_str(), 260);
    if (dir[0])
      PathCombine(full, dir, name.c_str(), 260);
    else
      StrCopy(full, name.c_str(), 260);
    StrLower(full, 260);
  }
  void*    bits   = nullptr;
  unsigned format = 0, levels = 0;
  GrDims   dims{};
  // From here on bits must be freed on each early return; on success it passes to the texture.
  if (!GrImageLoad(full, &bits, nullptr, &format, &dims, &levels)) {
    LogMsg(2, "MdlTex: can't load texture '%S'", ModelDisplayName(full).c_str());
    return GrTextureGetHandle(MdlTexFixed(0xFFFFFFFF));
  }
  if (!PowerOfTwo(dims.width) || !PowerOfTwo(dims.height)) {
    LogMsg(2, "MdlTex: Invalid texture dimensions for '%S'", ModelDisplayName(full).c_str());
    GrImageFree(bits);
    return GrTextureGetHandle(MdlTexFixed(0xFFFFFFFF));
  }
  // Compressed images of at least one block a side; others show white.
  bool dxt = format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXT3 || format == GR_FORMAT_DXT5;
  if (!dxt || dims.width < 4 || dims.height < 4) {
    GrImageFree(bits);
    return GrTextureGetHandle(MdlTexFixed(0xFFFFFFFF));
  }
  MdlMipColour(static_cast<void* const*>(bits), format, dims, levels);
  // Keeps the levels whose sides are both at least 2. For 64x16 these are 64x16, 32x8, 16x4 and
  // 8x2, so keep ends at 4 if the image has that many levels.
  unsigned keep = 1;
  while (keep < levels && (dims.width >> keep) >= 2 && (dims.height >> keep) >= 2)
    ++keep;
  return GrTextureCreate(bits, format, dims, keep, GR_TEXTURE_TRANSFER_OWNERSHIP);
}

void MdlTexLoadMips(MdlGeometry* g) {
  // Equal sizes mean the mip textures are already loaded. MdlTexLoad substitutes white on failure,
  // so a texture that failed is not tried again on the next call.
  if (g->mipTexs.size() == g->textureNames.size())
    return;
  for (HGrTexture& t : g->mipTexs)
    HandleRelease(t);
  g->mipTexs.clear();
  for (uint32_t i = 0; i < g->textureNames.size(); ++i)
    g->mipTexs.push_back(MdlTexLoad(g, i));
}

// With equal end colours the block is in three-colour mode, and the bit pairs 10 of 0xAA select
// index 2, the midpoint, which is white. The 4x4, 2x2 and 1x1 levels each take one block.
HGrTexture MdlTexWhite(uint32_t textureFlags) {
  // One DXT1 block {0xFFFF, 0xFFFF, indices 0xAAAAAAAA} on every level.
  static const uint16_t block[4] = {0xFFFF, 0xFFFF, 0xAAAA, 0xAAAA};
  const void*           levels[3] = {block, block, block};
  // The ownership flag is masked out because the block is static memory that the texture must not
  // free.
  return GrTextureCreate(levels, GR_FORMAT_DXT1, GrDims{4, 4}, 3,
                         textureFlags & ~GR_TEXTURE_TRANSFER_OWNERSHIP);
}

// Instance side.

uint32_t MdlModelIdWord(const CModel* m) {
  // Packs the four ids into one word, the first in the lowest byte. As the ids are kept sorted,
  // equal id sets give equal words whatever order they were added in: 7 and 3 give 0x0307.
  return (uint32_t)m->ids[0] | (uint32_t)m->ids[1] << 8 | (uint32_t)m->ids[2] << 16 | (uint32_t)m->ids[3] << 24;
}

// The position in the result is the submodel index that MdlModelApplyMaterials uses, so this order
// must match the submodels of the graphics model. ColourParts relies on the same order.
std::vector<uint32_t> MdlComponentMaterials(const MdlGeometry* g) {
  std::vector<uint32_t> out;
  for (const MdlGeoset& s : g->geosets)
    out.push_back(s.material);
  for (const MdlCloud& c : g->clouds)
    out.push_back(c.material);
  for (const MdlCloth& c : g->cloths)
    out.push_back(c.material);
  for (const MdlLightning& l : g->lightnings)
    out.push_back(l.material);
  for (const MdlStreak& s : g->streaks)
    out.push_back(s.material);
  return out;
}

void MdlModelReleaseSets(CModel* m) {
  for (MdlMtlSet** slot : {&m->opaqueSet, &m->translucentSet})
    if (*slot) {
      m->flags &= ~(*slot)->instanceFlags;
      MdlMtlSetRelease(m->m_geom, *slot);
      *slot = nullptr;
    }
}

namespace {
// Variants 1 and 2 override the ids without changing them, so going back to variant 0 brings back
// the set for the current ids.
int32_t OpaqueType(const CModel* m) {
  if (m->variant == 1)
    return MDL_SET_MIPS;
  if (m->variant == 2)
    return MDL_SET_DEBUG;
  return (int32_t)MdlModelIdWord(m);
}
}  // namespace

void MdlModelBuildSets(CModel* m) {
  // Comes first because it can fill entries of m->blit, which both lookups below use as part of
  // their key.
  MdlTexSetup(m->m_geom, (m->flags & MODEL_CREATE_TEXTURES_80) != 0, m->blit, false, m->m_geom->name.c_str());
  MdlMtlSetGet(m->m_geom, OpaqueType(m), m->blit, 0, &m->opaqueSet, &m->flags);
  // The translucent set's flags go into a copy, so holding that set does not raise
  // MDLI_OPACITY_CHANGED on the instance.
  uint32_t scratch = m->flags;
  MdlMtlSetGet(m->m_geom, MDL_SET_TRANSLUCENT, m->blit, 0, &m->translucentSet, &scratch);
}

void MdlModelApplyMaterials(CModel* m) {
  if (!(m->flags & MDLI_VALID) || !m->m_grModel || !m->opaqueSet)
    return;
  MdlMtlSet* set = m->opaqueSet;
  // The translucent set is used below full opacity, unless MDLI_KEEP_OPAQUE pins the opaque one.
  if (m->opacityCurrent < 255 && !(m->flags & MDLI_KEEP_OPAQUE) && m->translucentSet)
    set = m->translucentSet;
  std::vector<uint32_t> mats = MdlComponentMaterials(m->m_geom);
  for (size_t i = 0; i < mats.size(); ++i)
    if (mats[i] < set->materials.size())
      GrModelSetMaterial(m->m_grModel, (unsigned)i, set->materials[mats[i]]);
}

// Maps a count to a colour ramp: 0 is white, 5 green, 10 yellow, and 15 or more red. Each step
// moves a channel by 51, so 7 gives t = 102 and the colour (102, 255, 0).
uint32_t MdlComplexityColour(uint32_t c) {
  c = std::min(c, 15u);
  uint32_t r, g, b;
  if (c <= 5) {
    uint32_t t = (uint32_t)(51 * c);
    r = 255 - t, g = 255, b = 255 - t;
  } else if (c <= 10) {
    uint32_t t = (uint32_t)(51 * (c - 5));
    r = t, g = 255, b = 0;
  } else {
    uint32_t t = (uint32_t)(51 * (c - 10));
    r = 255, g = 255 - t, b = 0;
  }
  return 0xFF000000u | r << 16 | g << 8 | b;
}

namespace {
// Sets the colour of every geoset and cloth submodel.
void ColourParts(CModel* m, uint32_t argb) {
  const MdlGeometry* g     = m->m_geom;
  // Cloths follow geosets and clouds in submodel order: with 4 geosets and 2 clouds the first
  // cloth is submodel 6. Clouds are skipped.
  unsigned           cloth = (unsigned)(g->geosets.size() + g->clouds.size());
  for (unsigned i = 0; i < g->geosets.size(); ++i)
    GrModelSetSubmodelValue(m->m_grModel, i, argb);
  for (unsigned i = 0; i < g->cloths.size(); ++i)
    GrModelSetSubmodelValue(m->m_grModel, cloth + i, argb);
}

void ApplyParamColour(CModel* m) {
  const float* p = m->materialParams[0];
  uint32_t     c = 0xFF000000u | (uint32_t)(int)(255 * p[0]) << 16 | (uint32_t)(int)(255 * p[1]) << 8 |
               (uint32_t)(int)(255 * p[2]);
  ColourParts(m, c);
}

void Rebuilt(CModel* m) {
  MdlModelApplyMaterials(m);
  m->flags |= MDLI_DIRTY;
}

// Refreshes what depends on the ids. The translucent set is left alone, as its type does not
// include them.
void IdsChanged(CModel* m) {
  MdlMtlSetGet(m->m_geom, OpaqueType(m), m->blit, 0, &m->opaqueSet, &m->flags);
  MdlModelApplyEffectConstants(m);
  if (m->flags & MDLI_KEEP_OPAQUE)
    ApplyParamColour(m);
  if ((m->flags & MDLI_PROJECTION_800) &&
      !(m->m_geom->geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM) && m->m_grModel) {
    // Builds a half-scale transform with y mirrored and a shift of one half, and stores it at the
    // index after the skeleton's texture animations. The push and pop keep the caller's matrix 3
    // intact.
    GrTransformPush(3);
    GrTransformIdentity(3);
    GrTransformTranslate(3, GrPoint3{0.5f, 0.5f, 0.0f});
    GrTransformScale(3, GrPoint3{0.5f, -0.5f, 1.0f});
    GrModelSetTextureTransform(m->m_grModel, m->m_skel->texAnimCount);
    GrTransformPop(3, 1);
  }
  Rebuilt(m);
}
}  // namespace

void ModelAddId(HModel model, uint8_t id) {
  CModel* m = ModelGet(model);
  if (!(m->flags & MDLI_VALID))
    return;
  // Zero marks an empty place, so it cannot be an id. Duplicates are ignored, and so is a new id
  // when all four places are taken.
  if (std::find(m->ids, m->ids + 4, id) != m->ids + 4 || m->ids[3] || !id)
    return;
  // Sorted from the largest down.
  unsigned at = 0;
  while (at < 4 && m->ids[at] > id)
    ++at;
  // The last place is known to be empty, so the shift loses nothing. Adding 6 to {9, 4, 0, 0}
  // gives at = 1, moves two bytes and yields {9, 6, 4, 0}.
  memmove(m->ids + at + 1, m->ids + at, 3 - at);
  m->ids[at] = id;
  IdsChanged(m);
}

void ModelRemoveId(HModel model, uint8_t id) {
  CModel* m = ModelGet(model);
  if (!(m->flags & MDLI_VALID) || !id)
    return;
  uint8_t* it = std::find(m->ids, m->ids + 4, id);
  if (it == m->ids + 4)
    return;
  // Closes the gap so the ids stay sorted with zeros at the end: removing 6 from {9, 6, 4, 0}
  // leaves {9, 4, 0, 0}.
  memmove(it, it + 1, (size_t)(m->ids + 3 - it));
  m->ids[3] = 0;
  IdsChanged(m);
}

// Returns 1 when the variant was applied, and 0 for a variant above 2 or an instance that is not
// yet valid.
uint32_t ModelSetVariant(HModel model, uint32_t variant) {
  CModel* m = ModelGet(model);
  if (variant > 2 || !(m->flags & MDLI_VALID))
    return 0;
  if (variant == 2)
    m->flags &= ~MDLI_KEEP_OPAQUE;
  m->variant = variant;
  MdlMtlSetGet(m->m_geom, OpaqueType(m), m->blit, 0, &m->opaqueSet, &m->flags);
  if (variant == 2) {
    // The debug variant colours the parts by the geometry's part count and then pins the opaque
    // set, so the colours show at any opacity.
    ColourParts(m, MdlComplexityColour(m->m_geom->PartCount()));
    m->flags |= MDLI_KEEP_OPAQUE;
  }
  Rebuilt(m);
  return 1;
}

void ModelSetMaterialParam(HModel model, uint32_t index, const float value[4]) {
  CModel* m = ModelGet(model);
  ASSERTMSG(index <= 3, "No valid case for switch variable 'param'");
  // The value is stored even before the instance is valid. Afterwards parameter 0 recolours at
  // once only under MDLI_KEEP_OPAQUE, and parameter 3 just flags the opacity for later work.
  memcpy(m->materialParams[index], value, sizeof(float) * 4);
  if (!(m->flags & MDLI_VALID))
    return;
  if (index == 0 && (m->flags & MDLI_KEEP_OPAQUE))
    ApplyParamColour(m);
  else if (index == 3)
    m->flags |= MDLI_OPACITY_CHANGED;
}

void ModelSetBlitTexture(HModel model, uint32_t id, HGrTexture texture) {
  CModel* m = ModelGet(model);
  ASSERTMSG(id < MDL_BLIT_IDS, "blitTexId<MODEL_NUM_TEX_BLITIDS");
  // Both sets were fetched with the old texture in their key, so they are given up before the
  // entry changes.
  MdlModelReleaseSets(m);
  HandleRelease(m->blit[id]);
  // The instance takes its own duplicate and the caller keeps its handle. After a null,
  // MdlTexSetup can fill the empty entry again with the geometry's copy.
  m->blit[id] = texture ? HandleDuplicate(texture) : nullptr;
  if (m->flags & MDLI_VALID) {
    MdlModelBuildSets(m);
    MdlModelApplyMaterials(m);
  }
  m->flags |= MDLI_DIRTY;
}

void ModelClearBlitTexture(HModel model, uint32_t id) {
  CModel* m = ModelGet(model);
  ASSERTMSG(id < MDL_BLIT_IDS, "blitTexId<MODEL_NUM_TEX_BLITIDS");
  // The geometry's blit source of the id copied whole onto the texture.
  if (m->blit[id] && m->m_geom && m->m_geom->blitSources[id])
    GrTextureBltAll(m->blit[id], GrPoint2{0, 0}, m->m_geom->blitSources[id], 0);
}

// The caller owns the returned duplicate; null means the instance has no texture for this id.
HGrTexture ModelGetBlitTexture(HModel model, uint32_t id) {
  CModel* m = ModelGet(model);
  ASSERTMSG(id < MDL_BLIT_IDS, "blitTexId<MODEL_NUM_TEX_BLITIDS");
  return m->blit[id] ? HandleDuplicate(m->blit[id]) : nullptr;
}

// Passing null restores the default probe.
void MdlTexSetReadyProbe(bool (*probe)(HGrMaterial)) { s_readyProbe = probe ? probe : GrMaterialIsRenderable; }

// Checks the geosets' materials in the opaque set and stops at the first one not ready. Materials
// used by other components do not delay the answer, and an instance without an opaque set counts
// as ready.
bool ModelTexturesReady(CModel* m) {
  if (s_syncTextures)
    return true;
  if (!m->opaqueSet)
    return true;
  for (const MdlGeoset& s : m->m_geom->geosets) {
    ASSERTMSG(s.material < m->opaqueSet->materials.size() && m->opaqueSet->materials[s.material], "mtls[mtlIndex]");
    if (!s_readyProbe(m->opaqueSet->materials[s.material]))
      return false;
  }
  return true;
}
