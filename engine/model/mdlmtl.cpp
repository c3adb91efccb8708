// Model material building: each graphics material of a material set, from
// a plain material's texture slots (with the effect layers of its key) or
// a binary material's material file (or the file its key's effect names),
// and the loading of the effects tables. A material that cannot be built
// for its key is the module's fallback material, logged; the model still
// draws.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/ddi.h"
#include "engine/model/mdlbuiltin.h"
#include "engine/model/mdltex.h"

namespace {

MdlEffects s_tables[2];
wchar_t    s_artRoot[260];

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w)
    s.push_back(c < 0x80 ? (char)c : '?');
  return s;
}
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

void FreeTable(MdlEffects* e) {
  for (HGrTexture t : e->textures)
    HandleRelease(t);
  for (HGrTexture t : e->colours)
    HandleRelease(t);
  e->textures.clear();
  e->colours.clear();
  e->table.Clear();
}

void SetArtRoot() {
  if (s_artRoot[0])
    return;
  // A root that does not fit the path buffer is not cut: the default holds.
  const char* env = getenv("ArtRoot");
  std::wstring root = env && *env && strlen(env) < 260 ? Wide(env) : L"C:\\art\\";
  StrCopy(s_artRoot, root.c_str(), 260);
}

// Reads the file into the table: false (logged) when it cannot be read or
// any part of it fails the table's checks.
bool LoadTable(MdlEffects* e, const wchar_t* fileName) {
  FreeTable(e);
  std::vector<uint8_t> bytes;
  const uint8_t*       data = nullptr;
  const char*          why  = "not readable or no effects file header";
  if (!AmetLoad(fileName, &bytes, &data) || !e->table.Load(std::move(bytes), &why)) {
    LogMsg(2, "ModelEffectsInitialize() failed on file '%S' (%s)", ModelDisplayName(fileName).c_str(), why);
    return false;
  }
  e->table.ConvertPlainLayers(ModelConvertStageOp, ModelConvertStageFlags);
  SetArtRoot();
  for (uint32_t i = 0; i < e->table.TextureCount(); ++i) {
    wchar_t name[260];
    if (e->table.IdForm()) {
      wchar_t id[3];
      FileIdToName(e->table.TextureId(i), id);
      StrCopy(name, id, 260);
    } else {
      PathCombine(name, s_artRoot, Wide(e->table.TexturePath(i)).c_str(), 260);
    }
    e->textures.push_back(GrTextureLoad(name, 0));
  }
  for (uint32_t i = 0; i < e->table.ColorCount(); ++i)
    e->colours.push_back(GrTextureCreateSolidColor(e->table.Color(i), 0));
  return true;
}

// The slots of a plain material as layers, textures by the slot rule.
void SlotLayers(const MdlMtlSet* set, uint32_t material, MdlLayers* l) {
  const MdlGeometry* g     = set->geom;
  size_t             first = 0;
  for (uint32_t i = 0; i < material; ++i)
    first += g->plain[i].slotCount;
  uint32_t count = g->plain[material].slotCount;
  ASSERTMSG(count < MDL_MAX_LAYERS + 1, "layerCount < MDLEXP_MAX_MTL_SHADERS");
  for (size_t s = first; s < first + count && s < g->slots.size(); ++s) {
    const MdlSlot& slot = g->slots[s];
    l->textures.push_back(MdlSlotTexture(g, set->blit, slot.coordSource, slot.addressMode));
    l->ops.push_back(slot.stageOp);
    l->flags.push_back(slot.stageFlags);
    l->texWords.push_back(slot.texture);
    l->matrices.push_back((int32_t)slot.matrixIndex);
  }
}

// Device capability bits of metric 19 the shader forms read.
enum : uint32_t { CAPS_PROGRAMS = 0x200, CAPS_STAGES = 0x8000 };
constexpr unsigned CAPS_METRIC = 19;

HGrMaterialProgram s_program;

// Layers without a texture draw the white fixed texture where a form
// needs one for every layer.
std::vector<HGrTexture> Textures(const MdlLayers& l) {
  std::vector<HGrTexture> t = l.textures;
  for (HGrTexture& x : t)
    if (!x)
      x = MdlTexFixed(0xFFFFFFFF);
  return t;
}

HGrMaterial FromImage(unsigned image, const MdlLayers& l, uint32_t flags) {
  const MdlBuiltinImage&  i = kMdlBuiltinImages[image];
  std::vector<HGrTexture> t = Textures(l);
  return GrMaterialCreateFromData(i.bytes, i.data, (unsigned)t.size(), t.data(), (unsigned)l.matrices.size(),
                                  l.matrices.data(), flags);
}

HGrMaterial Validated(HGrMaterial m) {
  if (m && !GrDeviceValidateMaterial(nullptr, m)) {
    HandleRelease(m);
    return nullptr;
  }
  return m;
}

// Texture-stage passes: the first two layers in one pass (the second
// blended over the first by its alpha), every later layer a pass of its
// own blended into the frame by its operation.
HGrMaterial Passes(const MdlLayers& l, uint32_t flags, unsigned sortOrder, bool translucent) {
  size_t n = l.ops.size();
  if (n < 2 || n > MDL_EFFECT_LAYERS)
    return nullptr;
  // Explicit stages take texture index words that cover 0..top without a
  // gap; file words that do not are left to the layer form.
  uint64_t used = 0;
  int32_t  top  = -1;
  for (int32_t w : l.texWords)
    if (w >= 0) {
      if (w >= 64)
        return nullptr;
      used |= 1ull << w;
      top = std::max(top, w);
    }
  if (used != (top < 0 ? 0 : (top == 63 ? ~0ull : (1ull << (top + 1)) - 1)))
    return nullptr;
  std::vector<unsigned> bufferOps, stageCounts, colorOps, alphaOps;
  std::vector<uint32_t> args(n, 3);
  bufferOps.push_back(translucent ? 7u : 0u);
  stageCounts.push_back(2);
  colorOps   = {0, 13};
  alphaOps   = {0, 13};
  for (size_t i = 2; i < n; ++i) {
    bufferOps.push_back(l.ops[i] < 16 ? l.ops[i] : 13u);
    stageCounts.push_back(1);
    colorOps.push_back(0);
    alphaOps.push_back(0);
  }
  return Validated(GrMaterialCreatePasses((unsigned)bufferOps.size(), bufferOps.data(), stageCounts.data(),
                                          (unsigned)n, l.textures.data(), args.data(), colorOps.data(),
                                          alphaOps.data(), l.flags.data(), l.texWords.data(), l.matrices.data(),
                                          flags, sortOrder));
}

// The forms of a material with pixel shader 1 or 2, by what the device
// draws: built-in material images, the pixel program, or texture-stage
// passes validated on the device. None when no form fits.
HGrMaterial ShaderForms(const MdlLayers& l, uint32_t flags, unsigned sortOrder, bool translucent) {
  if (GrDeviceGetDefaultId() == DDI_INVALID_ID)
    return nullptr;  // no device to ask or validate on: the layer form
  uint32_t caps  = GrDeviceGetMetric(nullptr, CAPS_METRIC);
  size_t   n     = l.ops.size();
  unsigned cache = ModelGetTexCacheFlag() ? 1 : 0;
  if ((caps & CAPS_STAGES) && !(caps & CAPS_PROGRAMS)) {
    if (n == 2)
      return FromImage((translucent ? MDL_IMAGE_PAIR_TRANSLUCENT : MDL_IMAGE_PAIR) + cache, l, flags);
    if (n == 3 && l.ops[1] == 14 && cache)
      return FromImage(MDL_IMAGE_TRIPLE, l, flags);
    return nullptr;
  }
  if ((caps & CAPS_STAGES) && (caps & CAPS_PROGRAMS)) {
    if (n != 2)
      return nullptr;
    if (!s_program)
      s_program = GrMaterialProgramCreate(0, kMdlProgramBytes, kMdlProgram, 12, kMdlProgramConstants);
    std::vector<HGrTexture> t = Textures(l);
    const unsigned          count = 2, blend = translucent ? 7 : 0;
    return GrMaterialCreateProgram(1, &s_program, nullptr, &count, t.data(), l.flags.data(), l.texWords.data(),
                                   l.matrices.data(), &blend, flags | 0x1800000, sortOrder);
  }
  return Passes(l, flags, sortOrder, translucent);
}

}  // namespace

void MdlMtlShutdown() {
  HandleRelease(s_program);
  s_program = nullptr;
}

MdlEffects* MdlEffectsTable(unsigned index) {
  ASSERTMSG(index == 1 || index == 2, "table");
  return &s_tables[index - 1];
}

bool ModelEffectsInitialize(const wchar_t* fileName) {
  FreeTable(&s_tables[0]);
  FreeTable(&s_tables[1]);
  if (!fileName || !*fileName)
    return false;
  return LoadTable(&s_tables[0], fileName);
}

bool MdlEffectFind(MdlEffects* e, uint32_t key, MdlLayers* l, uint32_t value, uint32_t* instanceFlags) {
  ASSERTMSG(e, "effectTable");
  if (e->table.Empty())
    return false;
  int k = e->table.FindKey(key);
  if (k < 0)
    return false;
  AmetPlain p = e->table.Plain((uint32_t)k);
  for (const AmetLayer& layer : p.layers) {
    if (l->ops.size() >= MDL_EFFECT_LAYERS)
      break;
    HGrTexture t = nullptr;
    if (layer.texKind == AMET_TEX_COLOR)
      t = e->colours[layer.texIndex];
    else if (layer.texKind == AMET_TEX_TABLE)
      t = e->textures[layer.texIndex];
    // A layer without a texture reads white: the graphics layer takes a
    // texture in every layer (a null one is fatal).
    l->textures.push_back(t ? t : MdlTexFixed(0xFFFFFFFF));
    l->ops.push_back(layer.stageOp);
    l->flags.push_back(layer.stageFlags);
    l->texWords.push_back(layer.texIndexWord);
    l->matrices.push_back((p.flags & 2) ? (int32_t)value : 0);
  }
  if (instanceFlags) {
    if (p.flags & 1)
      *instanceFlags |= MDLI_KEEP_OPAQUE;
    if (p.flags & 2)
      *instanceFlags |= MDLI_PROJECTION_800;
  }
  return true;
}

HGrMaterial MdlMtlCreateLayers(const MdlLayers& l, uint32_t materialFlags, unsigned sortOrder) {
  std::vector<uint32_t> flags = l.flags;
  if (ModelGetTexCacheFlag()) {
    for (uint32_t& f : flags)
      if ((f & 0x22) == 0x22)
        f = (f & ~0x2u) | 0x4;
    materialFlags |= 0x2000;
  }
  std::vector<unsigned> ops(l.ops.begin(), l.ops.end());
  return GrMaterialCreate((unsigned)ops.size(), l.textures.data(), ops.data(), flags.data(), l.texWords.data(),
                          l.matrices.data(), materialFlags, sortOrder);
}

unsigned MdlMtlSortOrder(uint32_t shaderKind, uint32_t firstOp) {
  return (shaderKind == 11 || firstOp == 1 || firstOp == 2 || firstOp == 7 || firstOp == 8) ? 15 : 11;
}

HGrMaterial MdlMtlPlain(MdlMtlSet* set, uint32_t material, uint32_t value, uint32_t key) {
  const MdlPlainMaterial& m = set->geom->plain[material];
  MdlLayers               l;
  SlotLayers(set, material, &l);
  if (key && m.shaderKind != 11 && !(l.ops.size() && l.ops[0] == 3)) {
    if (!MdlEffectFind(set->effects, key, &l, value, &set->instanceFlags)) {
      LogMsg(1, "no effect found for 0x%x", key);
      return MdlMtlFallback();
    }
  }
  if (m.pixelShader == 1 || m.pixelShader == 2) {
    if (HGrMaterial s = ShaderForms(l, m.stateFlags | set->keyFlags, m.shaderKind, false))
      return s;
  } else if (m.pixelShader) {
    // The reader refuses other pixel shaders; a record that still has one
    // builds the layer form.
    LogMsg(2, "Model: material %u of '%S' has pixel shader %u", material,
           ModelDisplayName(set->geom->name.c_str()).c_str(), m.pixelShader);
  }
  HGrMaterial out = MdlMtlCreateLayers(l, set->keyFlags | m.stateFlags, m.shaderKind);
  if (!out) {
    LogMsg(2, "Model: material %u of '%S' could not be created", material,
           ModelDisplayName(set->geom->name.c_str()).c_str());
    return MdlMtlFallback();
  }
  return out;
}

HGrMaterial MdlMtlPlainTranslucent(MdlMtlSet* set, uint32_t material, uint32_t value) {
  const MdlPlainMaterial& m = set->geom->plain[material];
  MdlLayers               l;
  SlotLayers(set, material, &l);
  uint32_t flags = set->keyFlags | m.stateFlags;
  if (m.pixelShader == 1 || m.pixelShader == 2)
    if (HGrMaterial s = ShaderForms(l, flags, 15, true))
      return s;
  // Layers that blend over the first: the stage passes on the device.
  bool passes = !l.ops.empty() && l.ops.size() <= 4;
  if (passes) {
    uint32_t o = l.ops[0];
    passes     = o == 0 || o == 1 || o == 2 || o == 7 || o == 8;
    for (size_t i = 1; passes && i < l.ops.size(); ++i)
      passes = l.ops[i] == 13 || l.ops[i] == 14;
  }
  if (passes && l.ops[0] != 8) {
    // One pass blended over the frame by its alpha: the first layer's
    // texture alpha times the model colour's (its opacity), the later
    // layers by their operations. (A first operation of 8 blends by the
    // inverse alpha: its layer form is kept.)
    size_t                n = l.ops.size();
    unsigned              bufferOp = 7, stageCount = (unsigned)n;
    std::vector<uint32_t> args(n, 3);
    std::vector<unsigned> colorOps(n), alphaOps(n, 16);
    args[0]     = 0x203;  // colour: texture; alpha: texture times factor
    colorOps[0] = 0;
    alphaOps[0] = 13;
    for (size_t i = 1; i < n; ++i)
      colorOps[i] = l.ops[i];
    HGrMaterial p = Validated(GrMaterialCreatePasses(1, &bufferOp, &stageCount, (unsigned)n, l.textures.data(),
                                                     args.data(), colorOps.data(), alphaOps.data(), l.flags.data(),
                                                     l.texWords.data(), l.matrices.data(), flags, 15));
    if (p)
      return p;
  } else if (passes) {
    HGrMaterial p = MdlMtlCreateLayers(l, flags, 15);
    if (p && GrDeviceValidateMaterial(nullptr, p))
      return p;
    HandleRelease(p);
  }
  // Additive: every layer adds and none has stage bits 0..2.
  bool additive = !l.ops.empty();
  for (size_t i = 0; additive && i < l.ops.size(); ++i)
    additive = l.ops[i] == 3 && !(l.flags[i] & 7);
  if (additive) {
    MdlLayers a = l;
    for (size_t i = 0; i < a.ops.size(); ++i) {
      a.ops[i] = 4;
      a.flags[i] |= 0x12;
    }
    if (HGrMaterial p = MdlMtlCreateLayers(a, flags, MdlMtlSortOrder(m.shaderKind, 4)))
      return p;
  }
  (void)value;
  return MdlMtlPlain(set, material, value, 0);
}

HGrMaterial MdlMtlPlainBlack(MdlMtlSet* set, uint32_t material, uint32_t value) {
  const MdlPlainMaterial& m = set->geom->plain[material];
  MdlLayers               l;
  SlotLayers(set, material, &l);
  (void)value;
  uint32_t  flags = set->keyFlags | m.stateFlags | 0x10;
  MdlLayers black = l;
  black.textures.push_back(MdlTexFixed(0x00000000));
  black.ops.push_back(1);
  black.flags.push_back(0);
  black.texWords.push_back(-1);
  black.matrices.push_back(0);
  if (m.pixelShader == 1 || m.pixelShader == 2)
    if (HGrMaterial s = ShaderForms(black, flags, m.shaderKind, false))
      return s;
  if (!l.ops.empty() && l.ops[0] != 0) {
    if (HGrMaterial p = MdlMtlCreateLayers(black, flags, m.shaderKind))
      return p;
    return MdlMtlFallback();
  }
  MdlLayers w;
  w.textures.push_back(MdlTexFixed(0xFFFFFFFF));
  w.ops.push_back(l.ops.empty() ? 0 : l.ops[0]);
  w.flags.push_back(l.flags.empty() ? 0 : l.flags[0]);
  w.texWords.push_back(l.texWords.empty() ? 0 : l.texWords[0]);
  w.matrices.push_back(l.matrices.empty() ? 0 : l.matrices[0]);
  if (HGrMaterial p = MdlMtlCreateLayers(w, flags, m.shaderKind))
    return p;
  return MdlMtlFallback();
}

namespace {
HGrTexture MipTexture(const MdlGeometry* g, uint32_t texWord) {
  uint32_t index = texWord & 0x7F;
  return index < g->mipTexs.size() && g->mipTexs[index] ? g->mipTexs[index] : MdlTexFixed(0xFF300000);
}
}  // namespace

HGrMaterial MdlMtlPlainMips(MdlMtlSet* set, uint32_t material) {
  const MdlGeometry*      g = set->geom;
  const MdlPlainMaterial& m = g->plain[material];
  MdlLayers               l;
  SlotLayers(set, material, &l);
  size_t first = 0;
  for (uint32_t i = 0; i < material; ++i)
    first += g->plain[i].slotCount;
  for (size_t i = 0; i < l.textures.size(); ++i) {
    l.textures[i] = MipTexture(g, g->slots[first + i].coordSource);
    l.flags[i] |= 0x10000;
  }
  HGrMaterial out = MdlMtlCreateLayers(l, m.stateFlags, m.shaderKind);
  if (!out) {
    LogMsg(2, "Model: material %u of '%S' could not be created", material, ModelDisplayName(g->name.c_str()).c_str());
    return MdlMtlFallback();
  }
  return out;
}

namespace {

// The binary material's own texture items: each material takes the count
// in its record's byte after the curve hash, in material order.
void OwnItems(const MdlGeometry* g, uint32_t binary, size_t* first, size_t* count) {
  size_t at = 0;
  for (uint32_t i = 0; i < binary; ++i)
    at += g->binary[i].byte1;
  *first = std::min(at, g->binaryTextures.size());
  *count = std::min<size_t>(g->binary[binary].byte1, g->binaryTextures.size() - *first);
}

HGrTexture OwnTexture(const MdlMtlSet* set, size_t item) {
  const MdlBinaryTexture& t = set->geom->binaryTextures[item];
  return MdlSlotTexture(set->geom, set->blit, (uint32_t)t.texture, t.addressMode);
}

// The material file's name: an archive file-id name as it is, a relative
// path joined to the model's folder, normalised and lowered.
std::wstring MaterialPath(const MdlGeometry* g, const std::wstring& name) {
  if (ExtractArchiveFileId(name.c_str()) || !PathIsRelative(name.c_str()))
    return name;
  wchar_t dir[260], full[260];
  PathGetDir(dir, g->name.c_str(), 260);
  if (dir[0])
    PathCombine(full, dir, name.c_str(), 260);
  else
    StrCopy(full, name.c_str(), 260);
  StrLower(full, 260);
  return full;
}

HGrMaterial LoadFile(MdlMtlSet* set, uint32_t binary, const std::wstring& file, std::vector<HGrTexture>& textures) {
  const MdlGeometry*       g = set->geom;
  const MdlBinaryMaterial& b = g->binary[binary];
  std::wstring             path = MaterialPath(g, file);
  // A material file that is not there is the fallback, logged (the model
  // still draws).
  unsigned error = 0;
  HFile    probe = path.empty() ? nullptr : FileOpenPath(path.c_str(), FILE_OPEN_READ | FILE_OPEN_SHARED, &error);
  if (!probe) {
    LogMsg(2, "Model: material file '%S' of '%S' could not be opened", ModelDisplayName(path.c_str()).c_str(),
           ModelDisplayName(g->name.c_str()).c_str());
    return MdlMtlFallback();
  }
  HandleClose(probe);
  std::vector<int32_t> matrices;
  for (const MdlTexTransform& t : g->texTransforms)
    matrices.push_back((int32_t)t.matrixIndex);
  uint32_t flags = set->keyFlags | b.stateFlags | (ModelGetTexCacheFlag() ? 0 : 0x4000);
  HGrMaterial m  = GrMaterialLoad(path.c_str(), (unsigned)textures.size(), textures.data(), (unsigned)matrices.size(),
                                  matrices.data(), flags);
  if (!m) {
    LogMsg(2, "Model: material file '%S' of '%S' could not be loaded", ModelDisplayName(path.c_str()).c_str(),
           ModelDisplayName(g->name.c_str()).c_str());
    return MdlMtlFallback();
  }
  return m;
}

}  // namespace

HGrMaterial MdlMtlBinary(MdlMtlSet* set, uint32_t binary, uint32_t key) {
  const MdlGeometry*       g = set->geom;
  const MdlBinaryMaterial& b = g->binary[binary];
  std::wstring             own = binary < g->names2.size() ? g->names2[binary] : std::wstring();
  size_t                   first, count;
  OwnItems(g, binary, &first, &count);
  MdlEffects* e = set->effects;
  if (!key || !e || e->table.Empty()) {
    std::vector<HGrTexture> textures;
    for (size_t i = 0; i < count; ++i)
      textures.push_back(OwnTexture(set, first + i));
    for (uint32_t c = b.firstConst; c < b.endConst; ++c)
      if (g->constants[c].kindFlags & 4)
        set->animatedConstants.push_back(c);
    return LoadFile(set, binary, own, textures);
  }
  int k = e->table.FindKey(key);
  if (k < 0) {
    LogMsg(2, "no effect found for 0x%x", key);
    return MdlMtlFallback();
  }
  int entry = -1;
  if (e->table.IdForm()) {
    entry = e->table.FindBinaryId(ExtractArchiveFileId(own.c_str()));
  } else {
    SetArtRoot();
    std::wstring path = MaterialPath(g, own);
    wchar_t      rel[260];
    if (!PathMakeRelative(rel, PATH_REL_FOLDER, s_artRoot, 0, path.c_str(), 260)) {
      LogMsg(2, "unable to create effect key for model %S", ModelDisplayName(g->name.c_str()).c_str());
      return MdlMtlFallback();
    }
    StrLower(rel, 260);
    entry = e->table.FindBinaryPath(Narrow(rel));
  }
  AmetBinary effect;
  if (entry >= 0)
    effect = e->table.Binary((uint32_t)k, (uint32_t)entry);
  if (!effect.present) {
    if (e->table.IdForm())
      LogMsg(1, "binary material 0x%x lacks effect entry for for 0x%x", ExtractArchiveFileId(own.c_str()), key);
    else
      LogMsg(1, "binary material '%S' lacks effect entry for 0x%x", own.c_str(), key);
    return MdlMtlFallback();
  }
  std::vector<HGrTexture> textures;
  for (size_t i = 0; i < effect.texKinds.size(); ++i) {
    if (effect.texKinds[i] == AMET_TEX_TABLE)
      textures.push_back(e->textures[effect.texIndices[i]]);
    else if (effect.texIndices[i] < count)
      textures.push_back(OwnTexture(set, first + effect.texIndices[i]));
    else
      textures.push_back(MdlTexFixed(0xFF300000));  // the material has no such item
  }
  for (const AmetParam& p : effect.params)
    if (p.kind == AMET_PARAM_ANIMATED && b.firstConst + p.value < g->constants.size())
      set->animatedConstants.push_back(b.firstConst + p.value);
  if (key != 1 && key != 2) {
    AmetPlain plain = e->table.Plain((uint32_t)k);
    if (plain.flags & 1)
      set->instanceFlags |= MDLI_KEEP_OPAQUE;
  }
  set->binaryEffects[binary] = effect;
  std::wstring file;
  if (e->table.IdForm()) {
    wchar_t id[3];
    FileIdToName(effect.fileId, id);
    file = id;
  } else {
    wchar_t full[260];
    PathCombine(full, s_artRoot, Wide(effect.path).c_str(), 260);
    file = full;
  }
  return LoadFile(set, binary, file, textures);
}

HGrMaterial MdlMtlBinaryMips(MdlMtlSet* set, uint32_t binary) {
  const MdlGeometry* g   = set->geom;
  std::wstring       own = binary < g->names2.size() ? g->names2[binary] : std::wstring();
  size_t             first, count;
  OwnItems(g, binary, &first, &count);
  std::vector<HGrTexture> textures;
  for (size_t i = 0; i < count; ++i)
    textures.push_back(MipTexture(g, (uint32_t)g->binaryTextures[first + i].texture));
  return LoadFile(set, binary, own, textures);
}

void MdlApplyEffectConstants(HGrModel model, const MdlMtlSet* set, const std::vector<uint32_t>& components) {
  size_t plain = set->geom->plain.size();
  for (size_t i = 0; i < components.size(); ++i) {
    uint32_t mtl = components[i];
    if (mtl < plain || mtl - plain >= set->binaryEffects.size())
      continue;
    const AmetBinary& effect = set->binaryEffects[mtl - plain];
    if (!effect.present)
      continue;
    for (const AmetParam& p : effect.params) {
      if (p.kind != AMET_PARAM_MODEL_CONSTANT)
        continue;
      float value[4];
      set->effects->table.ConstantValue(p.value, value);
      GrModelSetTexture(model, (unsigned)i, GrMatConstGet(set->effects->table.ConstantName(p.nameIndex).c_str()),
                        value);
    }
  }
}

void MdlModelApplyEffectConstants(CModel* m) {
  ASSERTMSG(m->opaqueSet, "iMtls&&m_iOpaqueMtls");
  if (m->m_grModel)
    MdlApplyEffectConstants(m->m_grModel, m->opaqueSet, MdlComponentMaterials(m->m_geom));
}
