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

enum : uint32_t {
  POLL_INTERVAL = 10,       // frames between two looks at one pending file
  POLL_BUDGET   = 0x10000,  // bytes of cube files decoded in one frame
  FACES         = DDI_TEXTURE_FACES,
};

// Transparent black: both colours 0xFFFF (three-colour mode), every index 3.
const uint8_t kTransparentBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

unsigned s_textureCubeCount;
uint32_t s_frame;

class CIGrTextureCubeData;

// One per file name and mip choice.
struct CubeFile {
  wchar_t*             name;
  uint32_t             hash;  // of the case-folded name, XOR the mip key
  uint32_t             mipKey;
  uint32_t             polled;
  CIGrTextureCubeData* data;
  HFile                file;
  bool                 pending;
};

CArray<CubeFile*> s_files;    // every record, for the name lookup
CArray<CubeFile*> s_pending;  // records still to load, oldest first

void RemoveFrom(CArray<CubeFile*>* list, CubeFile* record) {
  for (uint32_t i = 0; i < list->Count(); ++i) {
    if ((*list)[i] == record) {
      memmove(list->Ptr() + i, list->Ptr() + i + 1, (list->Count() - i - 1) * sizeof(CubeFile*));
      list->SetCount(list->Count() - 1);
      return;
    }
  }
}

void DestroyRecord(CubeFile* record) {
  RemoveFrom(&s_files, record);
  if (record->pending)
    RemoveFrom(&s_pending, record);
  if (record->file)
    FileClose(record->file);
  FREE(record->name);
  delete record;
}

Coord2u LevelDims(const Coord2u& d, unsigned level) {
  return {d.x >> level ? d.x >> level : 1, d.y >> level ? d.y >> level : 1};
}

class CIGrTextureCubeData : public CIGrTextureData {
 public:
  explicit CIGrTextureCubeData(uint32_t flags) {
    m_flags = IGrTextureNormalizeFlags(flags);
    TakeId(DDI_ID_TEXTURE_DATA);
    ++s_textureCubeCount;
  }
  ~CIGrTextureCubeData() override {
    FREE(m_bits);
    if (m_file)
      DestroyRecord(m_file);
    ASSERTMSG(s_textureCubeCount, "s_textureCubeCount");
    --s_textureCubeCount;
  }

  void AddOwner(CIGrTexture* owner, bool readOnly) override {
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
  CIGrTextureData* Clone(uint32_t) override {
    ASSERTMSG(0, "0");
    return nullptr;
  }
  void Update() override {}
  void GetDesc(uint32_t dims[2], uint32_t* levels, uint32_t* flags) override;
  uint32_t GetFlags() override { return m_flags; }
  GrFormat GetFormat() override {
    return (m_bits || (m_flags & DDI_TEXTURE_RENDER_TARGET)) ? m_format : GR_FORMAT_DXT1;
  }
  uint32_t GetType() override { return DDI_TEXTURE_CUBE; }
  bool     IsReady() override { return m_ready; }
  bool     PrepareForModification() override { return false; }
  bool     SaveToFile(const wchar_t*) override { return false; }

  // Takes the faces' levels; false when a block given to be taken over was
  // not adopted (it is then copied and freed).
  bool SetBits(void* const* const* faces, GrFormat format, const Coord2u& dims, unsigned available,
               unsigned wanted, bool take);
  void Fallback(const char* message, const wchar_t* name);
  void NoteChange() {
    if (m_changeNoted)
      return;
    IGrIdForget(m_type, m_id);
    m_changeNoted = true;
  }
  void Blt(uint32_t face, void* const* destLevels, GrFormat destFormat, int32_t pitch, uint32_t level);

  void***      m_bits            = nullptr;
  Coord2u      m_dims            = {0, 0};
  CubeFile*    m_file            = nullptr;
  uint32_t     m_flags           = 0;
  GrFormat     m_format          = GR_FORMATS;
  unsigned     m_levels          = 0;
  unsigned     m_ownerCount      = 0;
  CIGrTexture* m_readOnlyTexture = nullptr;
  bool         m_ready           = false;
  bool         m_changeNoted     = false;
};

bool CIGrTextureCubeData::SetBits(void* const* const* faces, GrFormat format, const Coord2u& dims,
                                  unsigned available, unsigned wanted, bool take) {
  ASSERTMSG(!m_bits, "!m_bits");
  const bool adopt = take && faces && ImgMemValidateCube(faces, format, dims, 0);
  unsigned   chain = ImgCalcLevelCount(dims);
  unsigned   levels;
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
    unsigned copy = available < levels ? available : levels;
    for (unsigned f = 0; f < FACES; ++f)
      for (unsigned l = 0; l < copy; ++l)
        memcpy(m_bits[f][l], faces[f][l], (size_t)ImgCalcFormatLevelSize(format, dims, l));
  }
  if (m_bits && available < levels)
    for (unsigned f = 0; f < FACES; ++f)
      ImgMipGenerate(m_bits[f], format, &dims, nullptr, available, levels);
  if (take && faces && !adopt)
    FREE(const_cast<void***>(faces));
  m_ready = true;
  NoteChange();
  return adopt || !take;
}

void CIGrTextureCubeData::Fallback(const char* message, const wchar_t* name) {
  wchar_t  shown[32];
  uint32_t id = ExtractArchiveFileId(name);
  if (id) {
    StrPrintf(shown, 32, L"%#08x", id);
    name = shown;
  }
  wchar_t format[96];
  StrPrintf(format, 96, L"Cube texture '%%s' %S", message);
  LogMsgW(2, format, name);
  ASSERTMSG(!m_bits, "!m_bits");
  const Coord2u dims   = {4, 4};
  const unsigned levels = (m_flags & GR_TEXTURE_NO_MIPS) ? 1 : ImgCalcLevelCount(dims);
  m_format             = GR_FORMAT_DXT1;
  m_dims               = dims;
  m_levels             = levels;
  if (!(m_flags & DDI_TEXTURE_RENDER_TARGET)) {
    m_bits = ImgMemAllocCube(GR_FORMAT_DXT1, dims, levels);
    for (unsigned f = 0; f < FACES; ++f) {
      memcpy(m_bits[f][0], kTransparentBlock, 8);
      ImgMipGenerate(m_bits[f], GR_FORMAT_DXT1, &dims, nullptr, 1, levels);
    }
  }
  m_ready = true;
  NoteChange();
}

// Reads and decodes a record's file; false when the file does not exist.
bool LoadRecord(CubeFile* record, bool forced, uint32_t* bytesRead) {
  if (!record->pending)
    return true;
  if (!record->file) {
    uint32_t id  = ExtractArchiveFileId(record->name);
    record->file = id ? FileOpenId(id, FILE_OPEN_READ, nullptr) : FileOpenPath(record->name, FILE_OPEN_READ, nullptr);
    if (!record->file) {
      if (id)
        return true;  // not downloaded yet: tried again later
      RemoveFrom(&s_pending, record);
      record->pending = false;
      record->data->Fallback("file not found", record->name);
      return false;
    }
  }
  if (!forced && !FileIsReadComplete(record->file))
    return true;
  uint32_t    n     = 0;
  const void* bytes = FileReadAll(record->file, &n);
  *bytesRead += n;
  void*    bits   = nullptr;
  unsigned format = GR_FORMATS, levels = 0;
  GrDims   dims   = {0, 0};
  bool     ok     = GrImageDecodeCube(n, bytes, &bits, &format, &dims, &levels);
  ASSERTMSG(ok == (bits != nullptr), "result == (bits != NULL)");
  FileFreeBuffer(record->file, bytes);
  FileClose(record->file);
  record->file = nullptr;
  RemoveFrom(&s_pending, record);
  record->pending = false;
  CIGrTextureCubeData* data = record->data;
  if (!ok) {
    data->Fallback("format unrecognized", record->name);
  } else if (dims.width <= 3 || dims.height <= 3) {
    FREE(bits);
    data->Fallback("dimensions too small", record->name);
  } else if (!MathIsPow2(dims.width) || !MathIsPow2(dims.height)) {
    FREE(bits);
    data->Fallback("dimensions not a power of two", record->name);
  } else {
    // A block the image library does not adopt is copied.
    data->SetBits(static_cast<void***>(bits), format, Coord2u{dims.width, dims.height}, levels, levels, true);
  }
  return true;
}

CIGrTextureCubeData* CubeData(uint32_t textureId) {
  CIGrTextureData* data = static_cast<CIGrTextureData*>(IGrIdLookup(DDI_ID_TEXTURE_DATA, textureId));
  ASSERTMSG(data->GetType() == DDI_TEXTURE_CUBE, "data.GetType() == DDI_TEXTURE_CUBE");
  return static_cast<CIGrTextureCubeData*>(data);
}

void CIGrTextureCubeData::GetDesc(uint32_t dims[2], uint32_t* levels, uint32_t* flags) {
  if (!m_ready && m_file && m_file->file) {
    uint32_t bytes = 0;
    LoadRecord(m_file, true, &bytes);
  }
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
  ImgBltLevels(destTable, nullptr, destFormat, pitches, sourceTable, nullptr, format, nullptr, dims, 1, 0, nullptr);
}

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
  ASSERTMSG(dims.width >= 4 && dims.height >= 4 && dims.width <= IMG_MAX_SIDE && dims.height <= IMG_MAX_SIDE &&
                MathIsPow2(dims.width) && MathIsPow2(dims.height),
            "!CIGrTextureCubeData::CheckDimsError(dims)");
  ASSERTMSG(levels, "levels");
  ASSERTMSG(!(flags & GR_TEXTURE_ENABLE_MODIFICATION), "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)");
  CIGrTextureCubeData* data = new CIGrTextureCubeData(flags);
  data->SetBits(faces, pixelFormat, Coord2u{dims.width, dims.height}, levels, levels,
                (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0);
  return Wrap(IGrTextureCreateOwner(data, true));
}

HGrTextureCube GrTextureCubeLoad(const wchar_t* fileName, uint32_t flags) {
  ASSERTMSG(fileName, "filename");
  ASSERTMSG(!(flags & GR_TEXTURE_CURSOR), "!(flags & GR_TEXTURE_CURSOR)");
  ASSERTMSG(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP), "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)");
  ASSERTMSG(!(flags & GR_TEXTURE_ENABLE_MODIFICATION), "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)");
  const uint32_t mipKey = (flags & GR_TEXTURE_NO_MIPS) ? 0 : 1;
  const uint32_t hash   = StrHash(fileName) ^ mipKey;
  CubeFile*      record = nullptr;
  for (CubeFile* r : s_files)
    if (r->hash == hash && r->mipKey == mipKey && !StrCmpI(r->name, fileName)) {
      record = r;
      break;
    }
  CIGrTextureCubeData* data;
  bool                 created = false;
  if (record) {
    data = record->data;
    data->m_flags |= flags;
  } else {
    data            = new CIGrTextureCubeData(flags);
    record          = new CubeFile{StrDup(fileName), hash, mipKey, 0, data, nullptr, true};
    s_files.Add(record);
    s_pending.Add(record);
    created = true;
  }
  CIGrTexture* owner = data->m_readOnlyTexture;
  HGrTextureCube handle = owner ? Wrap(owner) : Wrap(IGrTextureCreateOwner(data, true));
  if (created) {
    uint32_t bytes = 0;
    if (LoadRecord(record, false, &bytes)) {
      ASSERTMSG(!data->m_file, "!m_file");
      data->m_file = record;
    } else {
      DestroyRecord(record);
    }
  }
  return handle;
}

void GrTextureCubePoll() {
  ++s_frame;
  uint32_t bytes = 0;
  while (s_pending.Count() && bytes < POLL_BUDGET) {
    CubeFile* record = s_pending[0];
    if (record->polled && s_frame - record->polled < POLL_INTERVAL)
      break;
    record->polled = s_frame;
    RemoveFrom(&s_pending, record);
    s_pending.Add(record);
    if (!LoadRecord(record, false, &bytes)) {
      // The file went away since it was first found: the fallback is in place.
      CIGrTextureCubeData* data = record->data;
      data->m_file              = nullptr;
      DestroyRecord(record);
    }
  }
}

void DdiTextureCubeBlt(uint32_t textureId, uint32_t face, void* const* destLevels, uint32_t format, int32_t pitch,
                       uint32_t level) {
  CubeData(textureId)->Blt(face, destLevels, format, pitch, level);
}

unsigned IGrTextureCubeCount() { return s_textureCubeCount; }
