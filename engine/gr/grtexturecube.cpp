// Cube textures: from six faces in memory or from DDS cube files, which are
// read in the background and decoded within a per-frame byte budget.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/gr/grtexture.h"

namespace {

// Builds cube data objects, gives each an owner and hands out handles to that owner. Faces in
// memory go through SetBits at once; a loaded file starts without bits and receives them later
// through FileDecoded, or a transparent cube through FileFailed. Both ways end by marking the data
// ready and noting the change, so that the back end can ask for a new description. The back end
// comes in by data id and copies single levels out with Blt. Until bits exist, the description,
// the format and the blit agree on a transparent 4 x 4 DXT1 cube.
enum : uint32_t { FACES = DDI_TEXTURE_FACES };

// Transparent black: both colours 0xFFFF (three-colour mode), every index 3.
const uint8_t kTransparentBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Raised in the constructor and lowered in the destructor of the cube data.
unsigned s_textureCubeCount;

// Halves per level and stops at 1: 8 x 2 at level 2 is 2 x 1, as 2 >> 2 would be 0.
Coord2u LevelDims(const Coord2u& d, unsigned level) {
  return {d.x >> level ? d.x >> level : 1, d.y >> level ? d.y >> level : 1};
}

// Must be made with new: it starts with no owners and deletes itself when RemoveOwner brings the
// count back to zero, so the pointer is dead after the last removal.
class CIGrTextureCubeData : public CIGrTextureData {
 public:
  explicit CIGrTextureCubeData(uint32_t flags) {
    m_flags = IGrTextureNormalizeFlags(flags);
    TakeId(DDI_ID_TEXTURE_DATA);
    ++s_textureCubeCount;
  }
  ~CIGrTextureCubeData() override {
    FREE(m_bits);
    // A request still alive points back at this object and would deliver its image to freed
    // memory.
    if (m_file)
      IGrTexFileDelete(m_file);
    ASSERTMSG(s_textureCubeCount, "s_textureCubeCount");
    --s_textureCubeCount;
  }

  void AddOwner(CIGrTexture* owner, bool readOnly) override {
    // Data that cannot be modified has a single owner; further users share that owner through more
    // handles.
    if (!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION))
      ASSERTMSG(!m_ownerCount, "!m_ownerCount");
    ++m_ownerCount;
    if (readOnly) {
      ASSERTMSG(!m_readOnlyTexture, "!m_readOnlyTexture");
      m_readOnlyTexture = owner;
    }
  }
  void RemoveOwner(CIGrTexture* owner) override {
    if (m_readOnlyTexture == owner)
      m_readOnlyTexture = nullptr;
    ASSERTMSG(m_ownerCount, "m_ownerCount");
    if (!--m_ownerCount)
      delete this;
  }
  void             TransferToDevice() override {}
  // GrTextureCubeCreate and GrTextureCubeLoad refuse GR_TEXTURE_ENABLE_MODIFICATION, so a copy for
  // writing is not expected here.
  CIGrTextureData* Clone(uint32_t) override {
    ASSERTMSG(0, "0");
    return nullptr;
  }
  void Update() override {}
  void GetDesc(uint32_t dims[2], uint32_t* levels, uint32_t* flags) override;
  uint32_t GetFlags() override { return m_flags; }
  // Without bits the answer must match the DXT1 block that Blt falls back to. A render target
  // holds no bits either but reports its own format.
  GrFormat GetFormat() override {
    return (m_bits || (m_flags & DDI_TEXTURE_RENDER_TARGET)) ? m_format : GR_FORMAT_DXT1;
  }
  uint32_t GetType() override { return DDI_TEXTURE_CUBE; }
  // Also true after a failed load, since the transparent cube is then final.
  bool     IsReady() override { return m_ready; }
  bool     PrepareForModification() override { return false; }
  bool     SaveToFile(const wchar_t*) override { return false; }

  // Takes the faces' levels; false when a block given to be taken over was
  // not adopted (it is then copied and freed).
  bool SetBits(void* const* const* faces, GrFormat format, const Coord2u& dims, unsigned available,
               unsigned wanted, bool take);
  void FileDecoded(void* bits, GrFormat format, const Coord2u& dims, unsigned levels) override;
  // A transparent 4 x 4 cube in place of a file that cannot be loaded.
  void FileFailed(const char* message, const wchar_t* name) override;
  // Clears the pointer when the request ends, so that neither GetDesc nor the destructor uses it
  // afterwards.
  void FileForget() override { m_file = nullptr; }
  // Forgets the id once per description: more changes stay silent until GetDesc clears the mark.
  void NoteChange() {
    if (m_changeNoted)
      return;
    IGrIdForget(m_type, m_id);
    m_changeNoted = true;
  }
  void Blt(uint32_t face, void* const* destLevels, GrFormat destFormat, int32_t pitch, uint32_t level);

  // Indexed [face][level]; one block with its pointer tables, released by a single FREE.
  void***      m_bits            = nullptr;
  Coord2u      m_dims            = {0, 0};
  GrTexFile*   m_file            = nullptr;
  uint32_t     m_flags           = 0;
  GrFormat     m_format          = GR_FORMATS;
  unsigned     m_levels          = 0;
  unsigned     m_ownerCount      = 0;
  // Lets a later load of the same file reuse the owner; cleared when that owner is removed.
  CIGrTexture* m_readOnlyTexture = nullptr;
  bool         m_ready           = false;
  bool         m_changeNoted     = false;
};

// `available` is the number of levels in faces; `wanted` counts only under
// GR_TEXTURE_FORCE_MIP_LEVELS. With `take` the block is used up whatever the result, so the caller
// must not free it even on false.
bool CIGrTextureCubeData::SetBits(void* const* const* faces, GrFormat format, const Coord2u& dims,
                                  unsigned available, unsigned wanted, bool take) {
  ASSERTMSG(!m_bits, "!m_bits");
  // Level count 0 demands the full chain, so a block that stops early is copied instead of
  // adopted.
  const bool adopt = take && faces && ImgMemValidateCube(faces, format, dims, 0);
  unsigned   chain = ImgCalcLevelCount(dims);
  unsigned   levels;
  // For 8 x 8 the chain is 4: a forced 2 gives 2, a forced 9 gives 4, and a forced 0 falls through
  // to the GR_TEXTURE_NO_MIPS choice.
  if ((m_flags & GR_TEXTURE_FORCE_MIP_LEVELS) && wanted)
    levels = wanted < chain ? wanted : chain;
  else
    levels = (m_flags & GR_TEXTURE_NO_MIPS) ? 1 : chain;
  m_format = format;
  m_dims   = dims;
  m_levels = levels;
  if (adopt) {
    m_bits = const_cast<void***>(faces);
  } else if (faces && !(m_flags & DDI_TEXTURE_RENDER_TARGET)) {
    m_bits        = ImgMemAllocCube(format, dims, levels);
    // Copies no more than both sides have: one level given for a chain of four copies one.
    unsigned copy = available < levels ? available : levels;
    for (unsigned f = 0; f < FACES; ++f)
      for (unsigned l = 0; l < copy; ++l)
        memcpy(m_bits[f][l], faces[f][l], (size_t)ImgCalcFormatLevelSize(format, dims, l));
  }
  // Fills the rest of the chain from the levels present; with 1 of 4 given, levels 1 to 3 are
  // generated for each face.
  if (m_bits && available < levels)
    for (unsigned f = 0; f < FACES; ++f)
      ImgMipGenerate(m_bits[f], format, &dims, nullptr, available, levels);
  // Has to follow the copy, which reads from this block.
  if (take && faces && !adopt)
    FREE(const_cast<void***>(faces));
  m_ready = true;
  NoteChange();
  return adopt || !take;
}

void CIGrTextureCubeData::FileFailed(const char* message, const wchar_t* name) {
  LogMsgW(2, L"Cube texture '%s' %S", name, message);
  ASSERTMSG(!m_bits, "!m_bits");
  const Coord2u dims   = {4, 4};
  // 4 x 4 has three levels, unless mips are off.
  const unsigned levels = (m_flags & GR_TEXTURE_NO_MIPS) ? 1 : ImgCalcLevelCount(dims);
  m_format             = GR_FORMAT_DXT1;
  m_dims               = dims;
  m_levels             = levels;
  if (!(m_flags & DDI_TEXTURE_RENDER_TARGET)) {
    m_bits = ImgMemAllocCube(GR_FORMAT_DXT1, dims, levels);
    for (unsigned f = 0; f < FACES; ++f) {
      // Level 0 is exactly one 8-byte DXT1 block; the smaller levels are derived from it.
      memcpy(m_bits[f][0], kTransparentBlock, 8);
      ImgMipGenerate(m_bits[f], GR_FORMAT_DXT1, &dims, nullptr, 1, levels);
    }
  }
  m_ready = true;
  NoteChange();
}

void CIGrTextureCubeData::FileDecoded(void* bits, GrFormat format, const Coord2u& dims, unsigned levels) {
  SetBits(static_cast<void***>(bits), format, dims, levels, levels, true);  // a block not adopted is copied
}

CIGrTextureCubeData* CubeData(uint32_t textureId) {
  CIGrTextureData* data = static_cast<CIGrTextureData*>(IGrIdLookup(DDI_ID_TEXTURE_DATA, textureId));
  // The id kind covers texture data of other types too, so the type is checked before the
  // downcast.
  ASSERTMSG(data->GetType() == DDI_TEXTURE_CUBE, "data.GetType() == DDI_TEXTURE_CUBE");
  return static_cast<CIGrTextureCubeData*>(data);
}

void CIGrTextureCubeData::GetDesc(uint32_t dims[2], uint32_t* levels, uint32_t* flags) {
  // Blocks until an open file is read, because the back end needs the real sides. The step may end
  // the request and clear m_file, so it is not touched again below. A request with no open file is
  // not waited for.
  if (!m_ready && m_file && m_file->file) {
    uint32_t bytes = 0;
    IGrTexFileStep(m_file, true, &bytes);
  }
  // Cleared after the step: a change made by the step is already in this description, and the next
  // one must be noted again.
  m_changeNoted = false;
  if (m_bits || (m_flags & DDI_TEXTURE_RENDER_TARGET)) {
    dims[0] = m_dims.x;
    dims[1] = m_dims.y;
    *levels = m_levels;
  } else {
    dims[0] = dims[1] = 4;
    *levels           = 1;
  }
  *flags = m_flags;
}

void CIGrTextureCubeData::Blt(uint32_t face, void* const* destLevels, GrFormat destFormat, int32_t pitch,
                              uint32_t level) {
  ASSERTMSG(!(m_flags & DDI_TEXTURE_RENDER_TARGET), "!(m_flags & DDI_TEXTURE_RENDER_TARGET)");
  ASSERTMSG(face < FACES, "face < 6");
  const void* source = nullptr;
  GrFormat    format = GR_FORMAT_DXT1;
  Coord2u     dims;
  if (m_bits) {
    ASSERTMSG(level < m_levels, "level < m_levels");
    source = m_bits[face][level];
    format = m_format;
    dims   = LevelDims(m_dims, level);
  }
  if (!source) {
    source = kTransparentBlock;
    format = GR_FORMAT_DXT1;
    dims   = LevelDims(Coord2u{4, 4}, level < 3 ? level : 2);
  }
  const void* sourceTable[1] = {source};
  void*       destTable[1]   = {destLevels[level]};
  int32_t     pitches[1]     = {pitch};
  // The tables have one entry, so the chosen level is the first one for the call and dims are
  // already those of that level.
  ImgBltLevels(destTable, nullptr, destFormat, pitches, sourceTable, nullptr, format, nullptr, dims, 1, 0, nullptr);
}

// Makes a new handle on each call, even for an owner that already has some.
HGrTextureCube Wrap(CIGrTexture* owner) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  return HandleCreate(owner, "HGrTextureCube", GR_TEXTURE_KEY);
}

}  // namespace

HGrTextureCube GrTextureCubeCreate(void* const* const* faces, unsigned pixelFormat, const GrDims& dims,
                                   unsigned levels, uint32_t flags) {
  ASSERTMSG(faces, "bits");
  ASSERTMSG(pixelFormat < GR_FORMATS, "format < GR_FORMATS");
  ASSERTMSG(!(ImgFmtClassify(pixelFormat) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
  // Sides need not be equal: 8 x 4 passes, 8 x 6 does not.
  ASSERTMSG(dims.width >= 4 && dims.height >= 4 && dims.width <= IMG_MAX_SIDE && dims.height <= IMG_MAX_SIDE &&
                MathIsPow2(dims.width) && MathIsPow2(dims.height),
            "!CIGrTextureCubeData::CheckDimsError(dims)");
  ASSERTMSG(levels, "levels");
  ASSERTMSG(!(flags & GR_TEXTURE_ENABLE_MODIFICATION), "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)");
  CIGrTextureCubeData* data = new CIGrTextureCubeData(flags);
  // The transfer flag is read from the caller's flags, as the stored ones have dropped it.
  data->SetBits(faces, pixelFormat, Coord2u{dims.width, dims.height}, levels, levels,
                (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0);
  return Wrap(IGrTextureCreateOwner(data, true));
}

HGrTextureCube GrTextureCubeLoad(const wchar_t* fileName, uint32_t flags) {
  ASSERTMSG(fileName, "filename");
  ASSERTMSG(!(flags & GR_TEXTURE_CURSOR), "!(flags & GR_TEXTURE_CURSOR)");
  ASSERTMSG(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP), "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)");
  ASSERTMSG(!(flags & GR_TEXTURE_ENABLE_MODIFICATION), "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)");
  // Keeps a single-level request apart from a mipped one of the same name.
  const uint32_t mipKey = (flags & GR_TEXTURE_NO_MIPS) ? 0 : 1;
  GrTexFile*     record = IGrTexFileFind(GR_TEXFILE_CUBE, fileName, mipKey);
  CIGrTextureCubeData* data;
  bool                 created = false;
  if (record) {
    data = static_cast<CIGrTextureCubeData*>(record->data);
    data->m_flags |= flags;
  } else {
    data    = new CIGrTextureCubeData(flags);
    record  = IGrTexFileCreate(GR_TEXFILE_CUBE, fileName, mipKey, data);
    created = true;
  }
  CIGrTexture* owner = data->m_readOnlyTexture;
  HGrTextureCube handle = owner ? Wrap(owner) : Wrap(IGrTextureCreateOwner(data, true));
  // The first look comes after the owner exists, since it can fail at once. It returns none when
  // the path cannot be opened, which leaves m_file empty.
  if (created) {
    ASSERTMSG(!data->m_file, "!m_file");
    data->m_file = IGrTexFileStart(record);
  }
  return handle;
}

void GrTextureCubePoll() { IGrTexFilePoll(GR_TEXFILE_CUBE); }

void DdiTextureCubeBlt(uint32_t textureId, uint32_t face, void* const* destLevels, uint32_t format, int32_t pitch,
                       uint32_t level) {
  CubeData(textureId)->Blt(face, destLevels, format, pitch, level);
}

unsigned IGrTextureCubeCount() { return s_textureCubeCount; }
