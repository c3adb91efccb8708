// Material objects: layer sets, shaders, material programs and materials,
// each shared with an equal existing one; material files read in the
// background; and the back end's entries that read them by id.
#include "engine/gr/grmaterial.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtexture.h"

namespace {

constexpr uint32_t KEY_MATERIAL = HandleKey("grmt"), KEY_PROGRAM = HandleKey("grmp");
// Fills the index fields that an end record does not use. The range scans leave it out, as it
// would otherwise count as the highest index.
constexpr int32_t  NONE = 0x7FFFFFFF;


// Sharing keys are the raw bytes of what makes two objects equal.
template <class T>
void Put(std::string* key, const T& value) {
  key->append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A material file: its name (empty for an image given in memory) and,
// once read, its bytes (none when it could not be loaded).
struct MatFile : CHandleObject {
  std::wstring         name;
  std::string          image;  // the key of an image given in memory
  uint32_t             archiveId = 0;
  HFile                file      = nullptr;
  bool                 pending   = false;
  std::vector<uint8_t> data;
  ~MatFile() override;
};
// The two maps only find files and hold no reference: an entry lasts until the file's destructor
// erases it. Files read by name are in s_files, images given in memory in s_images. s_pending does
// own a reference, so a read that has begun outlives its material.
std::map<std::wstring, MatFile*> s_files;
std::map<std::string, MatFile*>  s_images;
std::vector<MatFile*>            s_pending;  // each holds a reference

MatFile::~MatFile() {
  FileClose(file);
  // An empty image means the file was entered by name, so this picks the map that holds it.
  if (image.empty())
    s_files.erase(name);
  else
    s_images.erase(image);
}

void LogLoadFailure(const MatFile* f, const char* reason) {
  if (!f->image.empty())
    LogMsg(2, "Failed to load material from 'Embedded material': %s", reason);
  else if (f->archiveId)
    LogMsg(2, "Failed to load material from '%#08x': %s", f->archiveId, reason);
  else
    LogMsg(2, "Failed to load material from '%S': %s", f->name.c_str(), reason);
}

void EndPending(MatFile* f) {
  f->pending = false;
  for (size_t i = 0; i < s_pending.size(); ++i)
    if (s_pending[i] == f) {
      // The entry leaves the list before its reference is dropped, since the release may destroy
      // f. The loop must stop here because the erase moved the later entries.
      s_pending.erase(s_pending.begin() + (ptrdiff_t)i);
      IGrRelease(f);
      return;
    }
}

// Continues a pending read; with wait it completes. The caller holds a
// reference of its own.
void LoadFile(MatFile* f, bool wait) {
  // True for files already read, for files that failed and for images given in memory, which are
  // never pending. Callers may therefore call this as often as they like.
  if (!f->pending)
    return;
  // The file is opened on the first call and the handle kept in f->file, so later polls carry on
  // with the same read.
  if (!f->file) {
    f->file = f->archiveId ? FileOpenId(f->archiveId, FILE_OPEN_READ, nullptr)
                           : FileOpenPath(f->name.c_str(), FILE_OPEN_READ, nullptr);
    if (!f->file) {
      if (!f->archiveId)
        LogMsg(2, "Material '%S' file not found", f->name.c_str());
      EndPending(f);
      return;
    }
  }
  // The file stays pending and IGrMaterialFrame polls it again. With wait set this test is skipped
  // and FileReadAll is called at once.
  if (!wait && !FileIsReadComplete(f->file))
    return;
  uint32_t       n     = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(FileReadAll(f->file, &n));
  // A failed read gives null bytes, which are checked with size 0 so that no stale length is used.
  // The check returns null when the file is good; otherwise the reason is logged and data stays
  // empty.
  if (const char* reason = IGrMaterialFileCheck(bytes, bytes ? n : 0))
    LogLoadFailure(f, reason);
  else
    f->data.assign(bytes, bytes + n);
  // f->data holds its own copy by now, so the buffer can go back before the file is closed.
  if (bytes)
    FileFreeBuffer(f->file, bytes);
  FileClose(f->file);
  f->file = nullptr;
  // This comes last because it drops the list's reference; the caller's own one keeps f alive
  // until the return.
  EndPending(f);
}

class CIGrLayerSet : public CIGrIdObject {
 public:
  ~CIGrLayerSet() override;
  // Re-reads the texture ids (textures may have been rebuilt).
  void Refresh() {
    // m_ids runs parallel to m_textures and was sized when the set was made, so only the values
    // are written here.
    for (size_t i = 0; i < m_textures.size(); ++i)
      m_ids[i] = IGrTextureGetId(m_textures[i]);
  }
  std::vector<CIGrTexture*> m_textures;
  std::vector<uint32_t>     m_ids;
  // Bit i is set when texture i is a cube texture; textures from index 32 on have no bit.
  uint32_t                  m_cubeMask = 0;
};
// Keyed by the texture pointers in order, so the same textures in another order make another set.
// The set holds references on its textures, which keeps the pointers in the key valid while the
// entry exists.
std::map<std::vector<CIGrTexture*>, CIGrLayerSet*> s_layerSets;

CIGrLayerSet::~CIGrLayerSet() {
  // m_textures is the key, so the entry is erased while the list is still whole and its textures
  // are still held.
  s_layerSets.erase(m_textures);
  for (CIGrTexture* t : m_textures)
    IGrRelease(t);
}

// The shared layer set of the non-null textures, one reference for the caller.
CIGrLayerSet* LayerSet(unsigned count, const HGrTexture* textures) {
  std::vector<CIGrTexture*> list;
  // Null textures are dropped and the rest close up: {A, null, B} becomes A at 0 and B at 1.
  // GrMaterialCreatePasses numbers its stage textures in the same way.
  for (unsigned i = 0; i < count; ++i)
    if (textures[i])
      list.push_back(IGrTextureGet(textures[i]));
  auto it = s_layerSets.find(list);
  CIGrLayerSet* set;
  if (it != s_layerSets.end()) {
    set = it->second;
  } else {
    set             = new CIGrLayerSet;
    set->m_textures = list;
    set->m_ids.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      // The set keeps a reference on each texture and its destructor gives them back. A set found
      // in the map already has its own.
      IGrAddRef(list[i]);
      if (i < 32 && IGrTextureGetType(list[i]) == DDI_TEXTURE_CUBE)
        set->m_cubeMask |= 1u << i;
    }
    set->Refresh();
    s_layerSets[list] = set;
  }
  IGrAddRef(set);
  return set;
}

class CIGrMatProgram : public CIGrIdObject {
 public:
  ~CIGrMatProgram() override;
  std::vector<uint8_t>     m_bytes;
  std::vector<std::string> m_names;
  // Points into the strings of m_names, so m_names must not change once this is filled.
  std::vector<const char*> m_namePtrs;
  std::string              m_key;
};
std::map<std::string, CIGrMatProgram*> s_programs;
CIGrMatProgram::~CIGrMatProgram() { s_programs.erase(m_key); }

enum ShaderKind : uint32_t { SHADER_LAYERS, SHADER_PASSES, SHADER_PROGRAM, SHADER_FILE };

// One shader in one of four forms, told apart by m_kind; the fields a form does not use stay out
// of its way. After Share a shader may belong to many materials and its contents are its key, so
// it is not changed any more: Resolve builds a new one when a header asks for other flags.
class CIGrShader : public CIGrIdObject {
 public:
  ~CIGrShader() override;
  ShaderKind                   m_kind;
  uint32_t                     m_flags         = 0;
  uint32_t                     m_textureCount  = 0;
  uint32_t                     m_texArrayRange = 0;
  GrMaterialLayers             m_layers;    // layer shaders
  // Passes lie one after another, and each ends with a record whose alpha operation is GR_TEXOPS.
  std::vector<GrStage>         m_records;   // pass and program shaders: every pass with its end record
  // Two entries for each program, the first and then the second.
  std::vector<CIGrMatProgram*> m_programs;  // program shaders (null for an absent second program)
  MatFile*                     m_file = nullptr;
  std::vector<int32_t>         m_transforms;
  std::string                  m_key;
};
std::map<std::string, CIGrShader*> s_shaders;

CIGrShader::~CIGrShader() {
  s_shaders.erase(m_key);
  for (CIGrMatProgram* p : m_programs)
    IGrRelease(p);
  IGrRelease(m_file);
}

// The shared equal shader (the candidate is dropped) or the candidate, with
// one reference for the caller. The candidate's references become its own.
CIGrShader* Share(CIGrShader* s) {
  std::string& k = s->m_key;
  Put(&k, s->m_kind);
  Put(&k, s->m_flags);
  Put(&k, s->m_textureCount);
  Put(&k, s->m_texArrayRange);
  // The other kinds do not fill m_layers, so its bytes must stay out of their key.
  if (s->m_kind == SHADER_LAYERS)
    Put(&k, s->m_layers);
  k.append(reinterpret_cast<const char*>(s->m_records.data()), s->m_records.size() * sizeof(GrStage));
  // Programs and files are shared themselves, so equal pointers mean equal contents and their
  // bytes need not be added.
  for (CIGrMatProgram* p : s->m_programs)
    Put(&k, p);
  Put(&k, s->m_file);
  for (int32_t t : s->m_transforms)
    Put(&k, t);
  auto it = s_shaders.find(k);
  if (it != s_shaders.end()) {
    k.clear();  // not in the set: its destructor must not erase the shared one
    // The candidate's destructor gives back its references on programs and file; the shared shader
    // holds its own.
    delete s;
    s = it->second;
  } else {
    s_shaders[k] = s;
  }
  IGrAddRef(s);
  return s;
}

// The file's header applied to a file shader, by the material.
class CIGrMaterial : public CHandleObject {
 public:
  ~CIGrMaterial() override;
  CIGrLayerSet* m_layers    = nullptr;
  CIGrShader*   m_shader    = nullptr;  // what is drawn
  // The material's key contains this shader's address. Holding a reference after m_shader has been
  // replaced keeps the address from being reused by another shader, which would then match the key
  // by mistake.
  CIGrShader*   m_keyShader = nullptr;  // the shader of the creation arguments
  uint32_t      m_flags     = 0;
  uint32_t      m_given     = 0;  // the flags as given, before the shader's header
  unsigned      m_sortOrder = 2;
  bool          m_file       = false;
  bool          m_renderable = true;
  bool          m_resolved   = false;
  // Texture masks by quality level. Until a file's header is read all bits are set, so every
  // texture is marked.
  uint32_t      m_preload[4] = {~0u, ~0u, ~0u, ~0u};
  std::string   m_key;
};
std::map<std::string, CIGrMaterial*> s_materials;

CIGrMaterial::~CIGrMaterial() {
  s_materials.erase(m_key);
  IGrRelease(m_layers);
  IGrRelease(m_shader);
  IGrRelease(m_keyShader);
}

CIGrMaterial* Get(HGrMaterial material) {
  CIGrMaterial* m = HandleGet<CIGrMaterial>(material, KEY_MATERIAL);
  ASSERTMSG(m, "material");
  return m;
}

// The bits 0xE0000 survive only when the shader has 0x400000: without it 0xA0001 becomes 0x1.
uint32_t KeptFlags(uint32_t flags, uint32_t shaderFlags) {
  return shaderFlags & 0x400000 ? flags : flags & ~0xE0000u;
}

// Takes the caller's references on the layer set and shader. Materials are
// keyed by the layer set, the creation shader, flags and requested order, so
// a file material stays where it was put when its header changes its shader.
HGrMaterial CreateMaterial(CIGrLayerSet* layers, CIGrShader* shader, uint32_t flags, unsigned sortOrder,
                           bool file) {
  ASSERTMSG(sortOrder < GR_SORTS, "sortOrder < GR_SORTS");
  // A file material gets 2 for now, and Resolve replaces it with the order in the header.
  unsigned order = file ? 2 : IGrMaterialResolveSortOrder(sortOrder, flags, shader->m_flags & GR_SHADER_TRANSLUCENT);
  uint32_t given = flags;
  // The key is made from the reduced flags, so materials that differ only in dropped bits are
  // shared. The full flags are kept in m_given, as Resolve may have to reduce them again for
  // another shader.
  flags          = KeptFlags(flags, shader->m_flags);
  std::string key;
  Put(&key, layers);
  Put(&key, shader);
  Put(&key, flags);
  Put(&key, order);
  Put(&key, file);
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  auto          it = s_materials.find(key);
  CIGrMaterial* m;
  if (it != s_materials.end()) {
    m = it->second;
    // The existing material holds its own references, so the two passed in are given back.
    IGrRelease(layers);
    IGrRelease(shader);
  } else {
    m              = new CIGrMaterial;
    m->m_layers    = layers;
    m->m_shader    = shader;
    m->m_keyShader = shader;
    // The caller's reference serves m_shader; this second one is for m_keyShader, and the
    // destructor releases both.
    IGrAddRef(shader);
    m->m_flags     = flags;
    m->m_given     = given;
    m->m_sortOrder = order;
    m->m_file      = file;
    m->m_key       = key;
    s_materials[key] = m;
  }
  return HandleCreate(m, "HGrMaterial", KEY_MATERIAL);
}

// Applies a file material's header once: waits for the file; a missing or
// bad header, or fewer textures or transforms than it expects, disables the
// material.
void Resolve(CIGrMaterial* m) {
  if (!m->m_file || m->m_resolved)
    return;
  // Set before any work, so a file that failed is not tried again and the material stays disabled.
  m->m_resolved = true;
  MatFile* f    = m->m_keyShader->m_file;
  // Does nothing when the file is already read, and otherwise blocks until the read ends. After a
  // failure data is empty.
  LoadFile(f, true);
  GrMaterialHeader h;
  if (!IGrMaterialReadHeader(f->data.data(), f->data.size(), &h)) {
    m->m_renderable = false;
    return;
  }
  // The name is null for an image given in memory, which selects the embedded wording in the
  // messages.
  GrMaterialArgs args{f->image.empty() ? f->name.c_str() : nullptr, (unsigned)m->m_layers->m_textures.size(),
                      m->m_layers->m_cubeMask, (unsigned)m->m_keyShader->m_transforms.size()};
  uint32_t flags = m->m_shader->m_flags;
  if (!IGrMaterialApplyHeader(h, args, &m->m_sortOrder, &flags))
    m->m_renderable = false;
  // The masks are taken even when the material has just been found not renderable.
  memcpy(m->m_preload, h.textureMasks, sizeof(m->m_preload));
  // The shader may be in use by other materials, so it is replaced rather than changed. For
  // example, creation flags 0x2 and a header with 0x4000000 need a shader with 0x4000002. When
  // flags and array range already agree, the shader stays.
  if (flags != m->m_shader->m_flags || h.texArrayRange != m->m_shader->m_texArrayRange) {
    const CIGrShader* old = m->m_shader;
    CIGrShader*       s   = new CIGrShader;
    s->m_kind             = SHADER_FILE;
    s->m_flags            = flags;
    s->m_textureCount     = old->m_textureCount;
    s->m_texArrayRange    = h.texArrayRange;
    s->m_file             = old->m_file;
    // The new shader's destructor will release the file, so it needs a reference of its own before
    // Share can drop it as a duplicate.
    IGrAddRef(s->m_file);
    s->m_transforms = old->m_transforms;
    s               = Share(s);
    // Only m_shader's reference goes; m_keyShader keeps the old shader alive for the material's
    // key.
    IGrRelease(m->m_shader);
    m->m_shader = s;
  }
  // Starts again from the flags as given, because the reduction at creation may have removed bits
  // that the header's 0x400000 now allows.
  m->m_flags = KeptFlags(m->m_given, m->m_shader->m_flags);
}

// Flags from layers: texture array range, special sources, new passes, the
// constant and alpha arguments, and translucency.
void LayerShaderFlags(CIGrShader* s) {
  const GrMaterialLayers& L     = s->m_layers;
  uint32_t                flags = 0;
  int32_t                 top   = -1;
  bool                    weighed = true;
  for (unsigned i = 0; i < L.count; ++i) {
    uint32_t f = L.flags[i];
    // top ends as the highest real index, so indices 0 and 2 give a range of 3. Special sources
    // are negative and leave it alone; with no real index at all it stays -1 and the range is 0.
    if (L.texArray[i] >= 0 && L.texArray[i] != NONE && L.texArray[i] > top)
      top = L.texArray[i];
    if (L.texArray[i] == -2 || L.texArray[i] == -3)
      flags |= 0x100000;
    if (f & GR_TEXFLAG_NEW_PASS)
      flags |= 0x40000000;
    if (f & 0x18)
      flags |= f & GR_TEXFLAG_DXTL ? 0x40000 : 0x20000;
    if (f & 0x60)
      flags |= 0x80000;
    // Stays true only when every layer has the opaque weight; a single layer without it is enough
    // to allow translucency below.
    weighed &= (f & GR_TEXFLAG_OPAQUE_WEIGHT) != 0;
  }
  // The first kept layer is at most layerCount - 1 and layerCount is asserted to be nonzero, so
  // there is at least one layer to read.
  uint32_t first = L.ops[0], last = L.ops[L.count - 1];
  if (first != 0)
    flags |= 0x8000000;
  // Translucent when the first operation is above 2, the last is neither 1 nor 2, and some layer
  // lacks the opaque weight. The extra 0x400000 is left off only if all layers share operation 3
  // or all share 13: {3, 3} gives translucency alone, {3, 5} gives both.
  if (first > 2 && last != 1 && last != 2 && !weighed) {
    flags |= GR_SHADER_TRANSLUCENT;
    bool differ = false;
    for (unsigned i = 1; i < L.count; ++i)
      differ |= L.ops[i] != first;
    if ((first != 3 && first != 13) || differ)
      flags |= 0x400000;
  }
  s->m_texArrayRange = (uint32_t)(top + 1);
  s->m_flags |= flags;
}

// Flags every stage record gives: operation 23, special sources, new
// passes; and the texture array range with the bits of the indices used.
uint64_t RecordFlags(CIGrShader* s) {
  uint64_t bits = 0;
  int32_t  top  = -1;
  for (const GrStage& r : s->m_records) {
    const int32_t* w = r.w;
    // End records mark where a pass stops and are not stages: their array index is NONE and their
    // colour operation is that of the whole pass.
    if (w[GR_STAGE_ALPHA_OP] == (int32_t)GR_TEXOPS)
      continue;
    if (w[GR_STAGE_COLOR_OP] == 23 || w[GR_STAGE_ALPHA_OP] == 23)
      s->m_flags |= 0x4000;
    int32_t t = w[GR_STAGE_TEXARRAY];
    if (t == -2 || t == -3)
      s->m_flags |= 0x100000;
    if (w[GR_STAGE_FLAGS] & (int32_t)GR_TEXFLAG_NEW_PASS)
      s->m_flags |= 0x40000000;
    if (t >= 0 && t != NONE) {
      // Every index raises top, but only those below 64 fit the returned bits.
      // GrMaterialCreatePasses compares the two to find gaps.
      top = t > top ? t : top;
      if (t < 64)
        bits |= 1ull << t;
    }
  }
  s->m_texArrayRange = (uint32_t)(top + 1);
  return bits;
}

// A stage record with the building adjustments of its texture flags.
GrStage Stage(int32_t args, uint32_t colorOp, uint32_t alphaOp, uint32_t texFlags, int32_t index, int32_t texArray,
              int32_t texTransform) {
  // A negative index, a special source, sets 0x1000000; a real index clears 0x1000 instead.
  uint32_t f = texArray < 0 ? texFlags | 0x1000000 : texFlags & ~0x1000u;
  if (colorOp == 23 || alphaOp == 23)
    f |= 0x800000;
  // The transform number counts only with its flag and is -1 otherwise. The last two fields are -1
  // here, because only the end records of program shaders put program ids there.
  return GrStage{{args, (int32_t)colorOp, (int32_t)alphaOp, (int32_t)f, index, texArray,
                  texFlags & GR_TEXFLAG_TRANSFORM ? texTransform : -1, -1, -1}};
}

bool IsEnd(const GrStage& r) { return r.w[GR_STAGE_ALPHA_OP] == (int32_t)GR_TEXOPS; }

CIGrShader* LookupShader(uint32_t shaderId) {
  return static_cast<CIGrShader*>(IGrIdLookup(DDI_ID_SHADER, shaderId));
}

// For layer shaders, whose transform numbers are used as they are: the table maps each number to
// itself, so the pass builder can treat them like file shaders, which bring their own table.
const int32_t* IdentityTransforms() {
  static int32_t s_ids[GR_STAGE_MAX_LAYERS];
  for (int32_t i = 0; i < GR_STAGE_MAX_LAYERS; ++i)
    s_ids[i] = i;
  return s_ids;
}

// Translates fewer bits than IGrMaterialShaderFlags and sets no base value: 0x81 gives 0x12 and 0
// gives 0. The header's flags are ORed in later by Resolve.
uint32_t FileShaderFlags(uint32_t m) {
  uint32_t s = 0;
  if (m & 0x80)
    s |= 0x10;
  if (m & 0x1)
    s |= 0x2;
  if (m & 0x20)
    s |= 0x80;
  if (m & 0x40)
    s |= 0x100;
  if (m & 0x4000)
    s |= 0x1000;
  return s;
}

HGrMaterial CreateFileMaterial(MatFile* f, unsigned textureCount, const HGrTexture* textures,
                               unsigned texTransformCount, const int32_t* texTransforms, uint32_t shaderFlags,
                               uint32_t flags) {
  ASSERTMSG(!textureCount || textures, "!textureCount || texture");
  ASSERTMSG(!texTransformCount || texTransforms, "!texTransformCount || texTransform");
  // LayerSet would drop a null and move the later textures down, so the positions would no longer
  // be those the caller gave.
  for (unsigned i = 0; i < textureCount; ++i)
    ASSERTMSG(textures[i], "texturePtr[index]");
  CIGrLayerSet* layers = LayerSet(textureCount, textures);
  CIGrShader*   s      = new CIGrShader;
  s->m_kind            = SHADER_FILE;
  s->m_flags           = shaderFlags;
  s->m_textureCount    = textureCount;
  s->m_file            = f;
  // This reference belongs to the shader and goes with it; the caller keeps the one it holds.
  IGrAddRef(f);
  s->m_transforms.assign(texTransforms, texTransforms + texTransformCount);
  // The 2 only has to pass the range check, as a file material does not use the requested order.
  return CreateMaterial(layers, Share(s), flags, 2, true);
}

// A layered material; with trim the layers below the last load are dropped.
HGrMaterial CreateLayered(unsigned layerCount, const HGrTexture* textures, const unsigned* textureOps,
                          const uint32_t* texFlags, const int32_t* texArray, const int32_t* texTransform,
                          uint32_t materialFlags, unsigned sortOrder, bool trim) {
  ASSERTMSG(layerCount, "layerCount");
  ASSERTMSG(textures, "texture");
  ASSERTMSG(textureOps, "texOp");
  ASSERTMSG(sortOrder < GR_SORTS, "sortOrder < GR_SORTS");
  ASSERTMSG(layerCount <= GR_STAGE_MAX_LAYERS, "layerCount <= GR_STAGE_MAX_LAYERS");
  // With operations {3, 0, 5} and trim, first is 1 and two layers remain. From here on i counts
  // kept layers and layer counts the caller's.
  unsigned    first = trim ? IGrMaterialFirstLayer(layerCount, textureOps) : 0;
  CIGrShader* s     = new CIGrShader;
  s->m_kind         = SHADER_LAYERS;
  GrMaterialLayers& L = s->m_layers;
  // Share compares the whole structure as raw bytes, so unused layer slots must be zero for equal
  // shaders to match.
  memset(&L, 0, sizeof(L));
  L.count         = layerCount - first;
  bool anyDxtl = false, anyConstant = false;
  for (unsigned i = 0; i < L.count; ++i) {
    unsigned layer = first + i;
    uint32_t op    = textureOps[layer];
    uint32_t f     = texFlags ? texFlags[layer] : 0;
    ASSERTMSG(op < GR_TEXOP_FIRST_EFFECT, "texOp[layer] < GR_TEXOP_FIRST_EFFECT");
    ASSERTMSG(!(f & GR_TEXFLAG_TEXTURE_IDENTITY) || (f & GR_TEXFLAG_OP_ARG_MASK),
              "!(flags & GR_TEXFLAG_TEXTURE_IDENTITY) || (flags & GR_TEXFLAG_OP_ARG_MASK)");
    // The argument flag and the argument choice must come together: either both masks have a bit
    // or neither has.
    ASSERTMSG(!(f & GR_TEXFLAG_OP_ARG_MASK) == !(f & (GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK)),
              "(flags & GR_TEXFLAG_OP_ARG_MASK) == (flags & GR_TEXFLAG_ARG_MASK)");
    ASSERTMSG(__builtin_popcount(f & GR_TEXFLAG_ARG_COLOR_MASK) <= 1 &&
                  __builtin_popcount(f & GR_TEXFLAG_ARG_ALPHA_MASK) <= 1,
              "one colour and one alpha argument");
    ASSERTMSG(!(f & GR_TEXFLAG_DXTL) || !(f & GR_TEXFLAG_OP_ARG_MASK), "!dxtl || !(flags & GR_TEXFLAG_OP_ARG_MASK)");
    anyDxtl |= (f & GR_TEXFLAG_DXTL) != 0;
    anyConstant |= (f & 0x18) != 0;
    // The opaque weight is kept only for these operations, so for others it can neither prevent
    // translucency nor make two shaders differ.
    if (op != 1 && op != 2 && op != 4 && op != 5 && op != 7 && op != 8)
      f &= ~GR_TEXFLAG_OPAQUE_WEIGHT;
    L.ops[i]          = op;
    L.flags[i]        = f;
    L.texArray[i]     = texArray ? texArray[layer] : 0;
    L.texTransform[i] = f & GR_TEXFLAG_TRANSFORM ? (texTransform ? texTransform[layer] : 0) : -1;
    // Numbered after trimming, to match the positions in the layer set, which is built from
    // textures + first.
    L.value[i]        = (int32_t)i;
    ASSERTMSG(textures[layer], "texturePtr[layer]");
  }
  ASSERTMSG(!anyDxtl || !anyConstant, "!anyDxtl || !anyConstant");
  // Of the bits IGrMaterialShaderFlags can give, the mask removes 0x20000 and 0x80000. For layered
  // materials LayerShaderFlags sets those two from the layers' own flags.
  s->m_flags        = IGrMaterialShaderFlags(materialFlags, sortOrder) & 0x3381B9FE;
  s->m_textureCount = L.count;
  // Must follow the assignment above, since it ORs into m_flags, and come before Share, which puts
  // the flags in the key.
  LayerShaderFlags(s);
  CIGrLayerSet* layers = LayerSet(L.count, textures + first);
  return CreateMaterial(layers, Share(s), materialFlags, sortOrder, false);
}

}  // namespace

HGrMaterial GrMaterialCreate(unsigned layerCount, const HGrTexture* textures, const unsigned* textureOps,
                             const uint32_t* texFlags, const int32_t* texArray, const int32_t* texTransform,
                             uint32_t materialFlags, unsigned sortOrder) {
  return CreateLayered(layerCount, textures, textureOps, texFlags, texArray, texTransform, materialFlags, sortOrder,
                       true);
}

HGrMaterial IGrMaterialCreateLayerPasses(unsigned layerCount, const HGrTexture* textures, const unsigned* textureOps,
                                         const uint32_t* texFlags, const int32_t* texTransform,
                                         uint32_t materialFlags) {
  // Keeps the layers below the last load as well, and order 0 lets the flags and translucency
  // choose the sort order.
  return CreateLayered(layerCount, textures, textureOps, texFlags, nullptr, texTransform, materialFlags, 0, false);
}

HGrMaterial GrMaterialCreatePasses(unsigned passCount, const unsigned* bufferOp, const unsigned* stageCount,
                                   unsigned stageTotalCount, const HGrTexture* textures, const uint32_t* argMask,
                                   const unsigned* colorOp, const unsigned* alphaOp, const uint32_t* texFlags,
                                   const int32_t* texArray, const int32_t* texTransform, uint32_t materialFlags,
                                   unsigned sortOrder) {
  ASSERTMSG(passCount, "passCount");
  ASSERTMSG(bufferOp, "bufferOp");
  ASSERTMSG(stageCount, "stageCount");
  ASSERTMSG(stageTotalCount, "stageTotalCount");
  ASSERTMSG(textures, "texture");
  ASSERTMSG(colorOp, "texColorOp");
  ASSERTMSG(alphaOp, "texAlphaOp");
  CIGrShader* s = new CIGrShader;
  s->m_kind     = SHADER_PASSES;
  s->m_flags    = IGrMaterialShaderFlags(materialFlags, sortOrder) & 0x3381B9FE;
  static const unsigned kMapped[6] = {1, 2, 4, 5, 7, 8};  // 17 to 22
  // stage runs on through all passes, while used counts only stages with a texture: {A, null, B}
  // gets indices 0, -1 and 1, matching the set LayerSet makes.
  unsigned stage = 0, used = 0;
  bool     anyOpaqueEnd = false, decided = false, translucent = false, differ = false, odd = false;
  for (unsigned p = 0; p < passCount; ++p) {
    uint32_t passFlags = 0;
    int      lastAlpha = -1;  // the last stage of the pass whose alpha operation is used
    for (unsigned i = 0; i < stageCount[p]; ++i, ++stage) {
      ASSERTMSG(stage < stageTotalCount, "stage < stageTotalCount");
      uint32_t f     = texFlags ? texFlags[stage] : 0;
      int32_t  index = textures[stage] ? (int32_t)used++ : -1;
      uint32_t args  = argMask ? argMask[stage] : 0;
      s->m_records.push_back(Stage((int32_t)args, colorOp[stage], alphaOp[stage], f, index,
                                   texArray ? texArray[stage] : 0, texTransform ? texTransform[stage] : 0));
      passFlags |= f;
      if (args & 0x30C)
        s->m_flags |= 0x20000;
      if (args & 0xC30)
        s->m_flags |= 0x80000;
      // Operation 16 is passed over. lastAlpha counts stages over all passes, as texFlags does.
      if (alphaOp[stage] != 16)
        lastAlpha = (int)stage;
    }
    unsigned op  = bufferOp[p];
    // Operations 17 to 22 are stored as the entry in kMapped: 17 becomes 1, 19 becomes 4 and 22
    // becomes 8. The tests below still look at the operation as given.
    unsigned end = op >= 17 && op <= 22 ? kMapped[op - 17] : op;
    s->m_records.push_back(
        GrStage{{NONE, (int32_t)end, (int32_t)GR_TEXOPS, (int32_t)(passFlags & 0x480000), -1, NONE, NONE, -1, -1}});
    anyOpaqueEnd |= op == 0;
    differ |= op != bufferOp[0];
    odd |= op != 3 && op != 13;
    // The first pass whose operation is not in this list settles translucency for the whole
    // material. With operations {1, 3} pass 0 is skipped and pass 1 decides. Operation 0 means
    // opaque; any other means translucent, unless the last stage using alpha has the opaque
    // weight.
    if (!decided && op != 1 && op != 2 && op != 16 && op != 17 && op != 18) {
      decided     = true;
      translucent = op != 0 && !(lastAlpha >= 0 && (texFlags ? texFlags[lastAlpha] : 0) & GR_TEXFLAG_OPAQUE_WEIGHT);
    }
  }
  ASSERTMSG(stage == stageTotalCount, "stage == stageTotalCount");
  if (!anyOpaqueEnd)
    s->m_flags |= 0x8000000;
  // 0x400000 is left off only when all passes share operation 3 or all share 13.
  if (translucent)
    s->m_flags |= GR_SHADER_TRANSLUCENT | (odd || differ ? 0x400000 : 0);
  uint64_t bits = RecordFlags(s);
  // The array indices used must start at 0 and have no gaps. Indices 0 and 2 give range 3 and bits
  // 5, but 7 is needed, so the assertion fails; no index at all gives 0 on both sides.
  ASSERTMSG((1ull << s->m_texArrayRange) - 1 == bits, "(1u << m_texArrayRange) - 1 == texArrayBits");
  s->m_textureCount    = used;
  // Passes all stages, nulls included; LayerSet drops the nulls and is left with as many textures
  // as used counted.
  CIGrLayerSet* layers = LayerSet(stageTotalCount, textures);
  return CreateMaterial(layers, Share(s), materialFlags, sortOrder, false);
}

HGrMaterial GrMaterialCreateProgram(unsigned programCount, const HGrMaterialProgram* pixelPrograms,
                                    const HGrMaterialProgram* secondPrograms, const unsigned* textureCount,
                                    const HGrTexture* textures, const uint32_t* texFlags, const int32_t* texArray,
                                    const int32_t* texTransform, const unsigned* frameBlend, uint32_t materialFlags,
                                    unsigned sortOrder) {
  ASSERTMSG(programCount && pixelPrograms, "pixelProgram");
  ASSERTMSG(textureCount, "textureCount");
  ASSERTMSG(frameBlend, "frameBlend");
  CIGrShader* s = new CIGrShader;
  s->m_kind     = SHADER_PROGRAM;
  s->m_flags    = (IGrMaterialShaderFlags(materialFlags, sortOrder) & 0x2381B9FE) | 0x10000000 |
               (secondPrograms ? 0x20000000 : 0);
  // t runs on through all programs, as their textures follow one another in the arrays.
  unsigned t = 0;
  for (unsigned p = 0; p < programCount; ++p) {
    CIGrMatProgram* first = HandleGet<CIGrMatProgram>(pixelPrograms[p], KEY_PROGRAM);
    ASSERTMSG(first, "pixelProgram");
    CIGrMatProgram* second =
        secondPrograms && secondPrograms[p] ? HandleGet<CIGrMatProgram>(secondPrograms[p], KEY_PROGRAM) : nullptr;
    // The null for an absent second program is stored too, so the list keeps its pairs and the key
    // tells a missing program from a present one.
    for (CIGrMatProgram* prog : {first, second}) {
      if (prog)
        IGrAddRef(prog);
      s->m_programs.push_back(prog);
    }
    for (unsigned i = 0; i < textureCount[p]; ++i, ++t) {
      ASSERTMSG(textures && textures[t], "texture");
      s->m_records.push_back(Stage(3, 0, 16, texFlags ? texFlags[t] : 0, (int32_t)t, texArray ? texArray[t] : 0,
                                   texTransform ? texTransform[t] : 0));
    }
    ASSERTMSG(frameBlend[p] < GR_TEXOPS, "stage->colorOp < GR_TEXOPS");
    // The end record carries the frame blend and the two program ids, with -1 for no second
    // program. The ids exist already because GrMaterialProgramCreate takes them when it makes a
    // program.
    s->m_records.push_back(GrStage{{NONE, (int32_t)frameBlend[p], (int32_t)GR_TEXOPS, 0, -1, NONE, NONE,
                                    (int32_t)first->m_id, second ? (int32_t)second->m_id : -1}});
  }
  // Only the first program's blend decides translucency. 3 gives the translucent flag alone, 4
  // adds 0x400000, and 0 to 2 leave the material opaque.
  if (frameBlend[0] > 2)
    s->m_flags |= GR_SHADER_TRANSLUCENT | (frameBlend[0] != 3 && frameBlend[0] != 13 ? 0x400000 : 0);
  // The returned bits are not used, so gaps in the array indices are accepted here, unlike in
  // GrMaterialCreatePasses.
  RecordFlags(s);
  s->m_textureCount    = t;
  CIGrLayerSet* layers = LayerSet(t, textures);
  return CreateMaterial(layers, Share(s), materialFlags, sortOrder, false);
}

HGrMaterial GrMaterialLoad(const wchar_t* fileName, unsigned textureCount, const HGrTexture* textures,
                           unsigned texTransformCount, const int32_t* texTransforms, uint32_t materialFlags) {
  ASSERTMSG(fileName, "filename");
  ASSERTMSG(!(materialFlags & GR_MATERIAL_LOAD_INVALID_FLAGS), "!(materialFlags & invalidFlags)");
  MatFile* f     = nullptr;
  bool     fresh = false;
  auto     it    = s_files.find(fileName);
  if (it != s_files.end()) {
    f = it->second;
  } else {
    f            = new MatFile;
    f->name      = fileName;
    f->archiveId = ExtractArchiveFileId(fileName);
    f->pending   = true;
    // This reference belongs to s_pending and is dropped by EndPending.
    IGrAddRef(f);
    s_pending.push_back(f);
    s_files[f->name] = f;
    fresh            = true;
  }
  IGrAddRef(f);  // held while the material is made
  HGrMaterial m = CreateFileMaterial(f, textureCount, textures, texTransformCount, texTransforms,
                                     FileShaderFlags(materialFlags), materialFlags);
  // Only a new file needs its read started. A file that cannot be opened leaves the pending list
  // right here, and the material finds out when it is resolved.
  if (fresh)
    LoadFile(f, false);
  IGrRelease(f);
  return m;
}

HGrMaterial GrMaterialCreateFromData(uint32_t bytes, const void* data, unsigned textureCount,
                                     const HGrTexture* textures, unsigned texTransformCount,
                                     const int32_t* texTransforms, uint32_t materialFlags) {
  ASSERTMSG(bytes && data, "bytes && data");
  // The whole image is the key, so equal bytes share one file whichever buffer they come from.
  std::string image(static_cast<const char*>(data), bytes);
  MatFile*    f;
  auto        it = s_images.find(image);
  if (it != s_images.end()) {
    f = it->second;
  } else {
    f        = new MatFile;
    f->image = image;
    // A bad image is still entered, with empty data, so giving it again while it is in use finds
    // the same file and logs no second load failure.
    if (const char* reason = IGrMaterialFileCheck(static_cast<const uint8_t*>(data), bytes))
      LogLoadFailure(f, reason);
    else
      f->data.assign(image.begin(), image.end());
    s_images[image] = f;
  }
  IGrAddRef(f);
  HGrMaterial m = CreateFileMaterial(f, textureCount, textures, texTransformCount, texTransforms,
                                     FileShaderFlags(materialFlags & 0xFFFFFF), materialFlags);
  IGrRelease(f);
  // The data is already there and the file was never pending, so this does not wait.
  Resolve(Get(m));
  return m;
}

HGrMaterialProgram GrMaterialProgramCreate(unsigned kind, uint32_t size, const void* data, unsigned constantCount,
                                           const char* const* constantNames) {
  ASSERTMSG(kind < 2, "kind < 2");
  ASSERTMSG(size, "size");
  ASSERTMSG(data, "data");
  ASSERTMSG(!constantCount || constantNames, "!constantCount || constants");
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  std::string key;
  Put(&key, kind);
  Put(&key, size);
  key.append(static_cast<const char*>(data), size);
  // The terminators are part of the key; without them the names {"ab", "c"} and {"a", "bc"} would
  // look the same.
  for (unsigned i = 0; i < constantCount; ++i)
    key.append(constantNames[i], strlen(constantNames[i]) + 1);
  CIGrMatProgram* p;
  auto            it = s_programs.find(key);
  if (it != s_programs.end()) {
    p = it->second;
  } else {
    p = new CIGrMatProgram;
    p->m_bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    p->m_names.assign(constantNames, constantNames + constantCount);
    // Taken only once m_names is complete, because adding strings could move the earlier ones and
    // leave these pointers dangling.
    for (const std::string& n : p->m_names)
      p->m_namePtrs.push_back(n.c_str());
    p->m_key         = key;
    s_programs[key]  = p;
    // The kind picks the id type, and the lookup must use the same one: DdiProgramGet for kind 0,
    // DdiProgramGet1 for kind 1.
    p->TakeId(kind ? DDI_ID_PROGRAM_1 : DDI_ID_PROGRAM_0);
  }
  return HandleCreate(p, "HGrMaterialProgram", KEY_PROGRAM);
}

bool GrMaterialIsRenderable(HGrMaterial material) {
  CIGrMaterial* m = Get(material);
  if (m->m_file && !m->m_resolved) {
    // Asking must not block, so a file still being read simply counts as not renderable yet. Once
    // it is read, Resolve has nothing to wait for.
    if (m->m_keyShader->m_file->pending)
      return false;
    Resolve(m);
  }
  if (!m->m_renderable)
    return false;
  // Asked anew on every call, so the answer can change as textures become ready.
  for (CIGrTexture* t : m->m_layers->m_textures)
    if (!IGrTextureIsReady(t))
      return false;
  return true;
}

void GrMaterialGetSortOrder(HGrMaterial material, uint32_t* outShaderId, uint32_t* outShaderFlags,
                            uint32_t* outLayerSetId, uint32_t* outFlags, unsigned* outSortOrder) {
  CIGrMaterial* m = Get(material);
  // May wait for the file, as the header can change the order, the flags and the shader itself. It
  // has to run before the ids are taken, or the id would go to a shader that is then replaced.
  Resolve(m);
  ASSERTMSG(m->m_sortOrder != GR_SORT_DEFAULT, "m_sortOrder != GR_SORT_DEFAULT");
  ASSERTMSG(m->m_shader, "m_shader");
  // Shaders and layer sets take an id only when first asked for here, so those never asked for use
  // none.
  if (m->m_shader->m_id == DDI_INVALID_ID)
    m->m_shader->TakeId(DDI_ID_SHADER);
  if (m->m_layers->m_id == DDI_INVALID_ID)
    m->m_layers->TakeId(DDI_ID_LAYERS);
  if (outShaderId)
    *outShaderId = m->m_shader->m_id;
  if (outShaderFlags)
    *outShaderFlags = m->m_shader->m_flags;
  if (outLayerSetId)
    *outLayerSetId = m->m_layers->m_id;
  if (outFlags)
    *outFlags = m->m_flags;
  if (outSortOrder)
    *outSortOrder = m->m_sortOrder;
}

void IGrMaterialGetModelNeeds(HGrMaterial material, unsigned* transformCount, unsigned* texCoordCount) {
  CIGrMaterial* m = Get(material);
  Resolve(m);
  *transformCount = (unsigned)m->m_shader->m_transforms.size();
  *texCoordCount  = m->m_shader->m_texArrayRange;
}

void IGrMaterialFrame() {
  // Works on a copy because LoadFile may remove entries from s_pending. Each file also gets a
  // reference first, since the list's own may be the last one and is dropped inside that call.
  std::vector<MatFile*> pending = s_pending;
  for (MatFile* f : pending)
    IGrAddRef(f);
  for (MatFile* f : pending) {
    LoadFile(f, false);
    IGrRelease(f);
  }
}

unsigned IGrMaterialPendingCount() { return (unsigned)s_pending.size(); }
unsigned IGrMaterialCount() { return (unsigned)s_materials.size(); }

void IGrMaterialDescribe(HGrMaterial material, unsigned* textureCount, CIGrTexture* const** textures,
                         const uint32_t** ops, const uint32_t** texFlags, uint32_t* flags, unsigned* sortOrder) {
  // Does not resolve the material, so a file material whose header has not been applied shows
  // order 2 and its creation flags. The pointers returned lead into the layer set and the shader
  // and are not copies.
  const CIGrMaterial* m      = Get(material);
  const CIGrShader*   s      = m->m_shader;
  bool                layers = s->m_kind == SHADER_LAYERS;
  *textureCount              = (unsigned)m->m_layers->m_textures.size();
  *textures                  = m->m_layers->m_textures.data();
  *ops                       = layers ? s->m_layers.ops : nullptr;
  *texFlags                  = layers ? s->m_layers.flags : nullptr;
  *flags                     = m->m_flags;
  *sortOrder                 = m->m_sortOrder;
}

void IGrMaterialMarkPreload(HGrMaterial material, uint32_t deviceId, unsigned quality, float depth) {
  ASSERTMSG(depth >= 0, "depth >= 0");
  CIGrMaterial* m    = Get(material);
  uint32_t      mask = ~0u;
  if (m->m_file) {
    // Marking must not wait for a read: while the file is pending m_preload still has all bits
    // set, so all textures are marked.
    if (!m->m_keyShader->m_file->pending)
      Resolve(m);
    // Quality levels above 3 use the last mask.
    mask = m->m_preload[quality < 4 ? quality : 3];
  }
  CIGrLayerSet* set = m->m_layers;
  set->Refresh();
  IGrIdFrameMark(deviceId, (unsigned)set->m_ids.size(), set->m_ids.data(), mask, depth);
}

void DdiMaterialGetLayers(uint32_t layerSetId, uint32_t* count, const uint32_t** textureIds) {
  CIGrLayerSet* set = static_cast<CIGrLayerSet*>(IGrIdLookup(DDI_ID_LAYERS, layerSetId));
  // The ids are read again on every call, and the pointer handed out is the set's own array.
  set->Refresh();
  *count      = (uint32_t)set->m_ids.size();
  *textureIds = set->m_ids.data();
}

int DdiShaderGetPass(uint32_t shaderId, uint32_t pass, uint32_t room, uint32_t* shaderFlags, GrStage* stages,
                     uint32_t* count, int* last) {
  CIGrShader* s = LookupShader(shaderId);
  *shaderFlags  = s->m_flags;
  *last         = 1;
  if (s->m_kind == SHADER_LAYERS || s->m_kind == SHADER_FILE) {
    GrMaterialLayers        fileLayers;
    const GrMaterialLayers* layers = &s->m_layers;
    const int32_t*          ids    = IdentityTransforms();
    unsigned                idCount = GR_STAGE_MAX_LAYERS;
    // counts has GR_STAGE_MAX_PASSES entries, so a higher pass goes straight to the fallback
    // records.
    bool                    ok      = pass < GR_STAGE_MAX_PASSES;
    if (ok && s->m_kind == SHADER_FILE) {
      LoadFile(s->m_file, true);
      ok      = IGrMaterialReadLayers(s->m_file->data.data(), s->m_file->data.size(), &fileLayers);
      layers  = &fileLayers;
      // A file names its transforms by position in the list given at creation, so that list
      // replaces the identity table.
      ids     = s->m_transforms.data();
      idCount = (unsigned)s->m_transforms.size();
    }
    // Earlier passes are built again with the same room: the builder
    // continues from their counts.
    uint32_t counts[GR_STAGE_MAX_PASSES];
    // Every pass is written to the start of stages, over the one before, so the pass asked for is
    // what remains at the end.
    for (unsigned p = 0; ok && p <= pass; ++p) {
      counts[p] = room;
      int done  = 0;
      ok        = IGrMaterialBuildPass(*layers, ids, idCount, p, counts, stages, &done);
      // An earlier pass was already the last, so the one asked for does not exist; the caller gets
      // the fallback records.
      if (ok && p < pass && done) {
        LogMsg(2, "Material shader %u has no pass %u.", shaderId, pass);
        ok = false;
      }
      *last = done;
    }
    if (ok) {
      *count = counts[pass];
      return 1;
    }
  } else {
    // begin is the pass's first record and at moves on to its end record. With records {a, b, END,
    // c, END} and pass 1, the END at 2 sets begin to 3, the END at 4 stops the loop, and two
    // records are copied with last set.
    size_t begin = 0, at = 0;
    for (unsigned p = 0; at < s->m_records.size(); ++at) {
      if (!IsEnd(s->m_records[at]))
        continue;
      if (p++ == pass)
        break;
      begin = at + 1;
    }
    // at reaches the size when there is no such pass. The room must hold the end record as well,
    // or the fallback is used.
    if (at < s->m_records.size() && at + 1 - begin <= room) {
      *count = (uint32_t)(at + 1 - begin);
      memcpy(stages, &s->m_records[begin], *count * sizeof(GrStage));
      *last = at + 1 == s->m_records.size();
      return 1;
    }
  }
  *last  = 1;
  *count = IGrMaterialFallbackStages(stages, room);
  return 0;
}

const void* DdiShaderGetFileChunk(uint32_t shaderId, uint32_t chunkId, uint32_t* shaderFlags,
                                  uint32_t* transformCount, const int32_t** transformIds, uint32_t* chunkBytes) {
  CIGrShader* s = LookupShader(shaderId);
  ASSERTMSG(s->m_kind == SHADER_FILE, "shader->IsBinary()");
  // Waits for a pending file; after a failed load the search below runs on empty data.
  LoadFile(s->m_file, true);
  *shaderFlags    = s->m_flags;
  *transformCount = (uint32_t)s->m_transforms.size();
  *transformIds   = s->m_transforms.data();
  GrMaterialChunk chunk;
  if (!IGrMaterialFindChunk(s->m_file->data.data(), s->m_file->data.size(), chunkId, &chunk)) {
    *chunkBytes = 0;
    // The shader flags and the transforms have been set even though the chunk was not found.
    return nullptr;
  }
  *chunkBytes = chunk.size;
  return chunk.start;
}

namespace {
// The two entries below differ only in the id type they search. The pointers given out belong to
// the program and are valid only while it exists.
void ProgramGet(uint32_t type, uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                const char* const** constantNames) {
  CIGrMatProgram* p = static_cast<CIGrMatProgram*>(IGrIdLookup(type, programId));
  *bytes            = (uint32_t)p->m_bytes.size();
  *data             = p->m_bytes.data();
  *constantCount    = (uint32_t)p->m_namePtrs.size();
  *constantNames    = p->m_namePtrs.data();
}
}  // namespace

void DdiProgramGet(uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                   const char* const** constantNames) {
  ProgramGet(DDI_ID_PROGRAM_0, programId, bytes, data, constantCount, constantNames);
}

void DdiProgramGet1(uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                    const char* const** constantNames) {
  ProgramGet(DDI_ID_PROGRAM_1, programId, bytes, data, constantCount, constantNames);
}

int DdiShaderIsBinary(uint32_t shaderId) {
  // Tested first because LookupShader's result is used at once. An unknown id gives -1, a file
  // shader 1 and any other kind 0.
  if (!IdManagerIsValid(DDI_ID_SHADER, shaderId))
    return -1;
  return LookupShader(shaderId)->m_kind == SHADER_FILE;
}
