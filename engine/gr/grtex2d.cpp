// 2-D textures: creation from memory, empty textures, file loading spread
// over frames with one shared texture per file name, dropped bits reloaded
// on demand, alpha sampling and the back end's two blit entries.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/gr/grtex2d.h"

namespace {

// Transparent black: both colours 0xFFFF (three-colour mode), every index 3.
const uint8_t kTransparentBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Live 2-D data objects: the constructor adds one, the destructor takes one away, and
// IGrTexture2dCount reports the number.
unsigned s_count;

// The id must name a live texture, since the lookup's result is used without a null test.
// DdiTextureBltRect asks IdManagerIsValid before coming here; DdiTextureBlt leaves that to its
// caller.
CIGrTexture2dData* Data2d(uint32_t textureId) {
  CIGrTextureData* data = static_cast<CIGrTextureData*>(IGrIdLookup(DDI_ID_TEXTURE_DATA, textureId));
  ASSERTMSG(data->GetType() == DDI_TEXTURE_2D, "data.GetType() == DDI_TEXTURE_2D");
  return static_cast<CIGrTexture2dData*>(data);
}

HGrTexture Wrap(CIGrTexture* owner) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  return HandleCreate(owner, "HGrTexture", GR_TEXTURE_KEY);
}

void CheckCreate(unsigned format, const GrDims& dims, unsigned levels) {
  ASSERTMSG(format < GR_FORMATS, "format < GR_FORMATS");
  ASSERTMSG(!(ImgFmtClassify((GrFormat)format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
  ASSERTMSG(!IGrTextureCheckDims(Coord2u{dims.width, dims.height}), "!CIGrTexture2dData::CheckDimsError(dims)");
  ASSERTMSG(levels, "levels");
}

}  // namespace

// m_refs starts at 0, so the object belongs to no one until AddOwner or Hold. A Drop without one
// of them before it fails the assertion there.
CIGrTexture2dData::CIGrTexture2dData(uint32_t flags) {
  m_flags = IGrTextureNormalizeFlags(flags);
  TakeId(DDI_ID_TEXTURE_DATA);
  ++s_count;
}

// The chain and the module's lists are left first, while the bits and the file record still exist;
// only then are those released.
CIGrTexture2dData::~CIGrTexture2dData() {
  IGrTextureDropChain(this);
  IGrTextureLeaveLists(this);
  FREE(m_bits);
  if (m_file)
    IGrTexFileDelete(m_file);
  ASSERTMSG(s_count, "s_textureCount");
  --s_count;
}

// May delete the object, so a caller must not touch it afterwards unless it holds another
// reference.
void CIGrTexture2dData::Drop() {
  ASSERTMSG(m_refs, "m_refs");
  if (!--m_refs)
    delete this;
}

// An owner counts twice: in m_ownerCount, which decides on sharing and modification, and in
// m_refs, which keeps the object alive. Data without GR_TEXTURE_ENABLE_MODIFICATION accepts a
// single owner, which is why GrTextureLoad reuses m_readOnlyTexture.
void CIGrTexture2dData::AddOwner(CIGrTexture* owner, bool readOnly) {
  if (!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION))
    ASSERTMSG(!m_ownerCount, "!m_ownerCount");
  ++m_ownerCount;
  ++m_refs;
  if (readOnly) {
    ASSERTMSG(!m_readOnlyTexture, "!m_readOnlyTexture");
    m_readOnlyTexture = owner;
  }
}

void CIGrTexture2dData::RemoveOwner(CIGrTexture* owner) {
  if (m_readOnlyTexture == owner)
    m_readOnlyTexture = nullptr;
  ASSERTMSG(m_ownerCount, "m_ownerCount");
  // The leaving owner's reference is still counted in m_refs here, so the data outlives the
  // discarding of its records; the Drop below may then delete it.
  if (!--m_ownerCount)
    IGrTextureDiscardUnseen(this);
  Drop();
}

void CIGrTexture2dData::TransferToDevice() {
  // Only bits that the file can give back, and that nothing else reads.
  if (m_modHead || !m_bits || !m_file || !(m_flags & DDI_TEXTURE_TRANSFER_DEVICE) ||
      (m_flags & (GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_ENABLE_MODIFICATION)))
    return;
  FREE(m_bits);
  m_bits    = nullptr;
  // Tells bits given back on purpose from bits that never arrived. Format, size and m_ready stay
  // as they were, and RestoreBits reads the file again when the pixels are needed.
  m_dropped = true;
}

// The copy has no file record to bring dropped bits back from, so the transfer flag is taken out.
// It is returned without an owner, and its image may still be queued behind the source.
CIGrTextureData* CIGrTexture2dData::Clone(uint32_t flags) {
  CIGrTexture2dData* copy = new CIGrTexture2dData(flags & ~(uint32_t)DDI_TEXTURE_TRANSFER_DEVICE);
  IGrTextureQueueCopy(copy, this);
  return copy;
}

// The file comes first, because the queued modifications apply to the image it delivers. Without
// the budget the chain is not held back by the frame's limit.
void CIGrTexture2dData::Update() {
  FinishLoad();
  IGrTextureProcessChain(this, false);
}

// May block on a file read or on pending modifications. With no bits and no render target it
// describes one 4x4 level, which agrees with the DXT1 of GetFormat and the block that
// DdiTextureBlt hands out.
void CIGrTexture2dData::GetDesc(uint32_t dims[2], uint32_t* levels, uint32_t* flags) {
  RestoreBits();
  if (!m_ready || m_modHead)
    Update();
  // Cleared after Update, so a change made by finishing the load is already covered by the
  // description returned here.
  m_changed = false;
  if (m_bits || IsRenderTarget()) {
    dims[0] = m_dims.x;
    dims[1] = m_dims.y;
    *levels = m_levels;
  } else {
    dims[0] = dims[1] = 4;
    *levels           = 1;
  }
  *flags = m_flags;
}

// Waits for dropped bits but not for a first load: until that is decoded the answer is DXT1,
// except for render targets.
GrFormat CIGrTexture2dData::GetFormat() {
  RestoreBits();
  return (m_bits || IsRenderTarget()) ? m_format : GR_FORMAT_DXT1;
}

// Refuses when more than one owner would see the change. Otherwise it cuts the tie to the file
// name, so that later loads do not share the modified image.
bool CIGrTexture2dData::PrepareForModification() {
  if (m_ownerCount > 1)
    return false;
  if (m_file) {
    if (m_file->pending) {
      IGrTexFileUnhash(m_file);  // later loads of the name get a texture of their own
    } else {
      // With the read done the record only serves to reload the original image. Once it is gone
      // TransferToDevice keeps the bits, so modified pixels are not replaced by the file's.
      IGrTexFileDelete(m_file);
      m_file = nullptr;
    }
  }
  return true;
}

// Saves what is in memory now. It neither waits for a load nor restores dropped bits, and returns
// false when there are none.
bool CIGrTexture2dData::SaveToFile(const wchar_t* fileName) {
  if (!m_bits)
    return false;
  return GrImageSave(fileName, m_bits, nullptr, m_format, GrDims{m_dims.x, m_dims.y}, m_levels);
}

// Each side is halved per level and stops at 1: 64x16 at level 5 gives 2 and 0, returned as 2x1.
// The level must stay below 32, the width of the shifted value.
Coord2u CIGrTexture2dData::LevelDims(unsigned level) const {
  return {m_dims.x >> level ? m_dims.x >> level : 1, m_dims.y >> level ? m_dims.y >> level : 1};
}

// With a full chain of 7 and GR_TEXTURE_FORCE_MIP_LEVELS, 3 wanted gives 3 and 9 gives 7. A wanted
// 0, or no force flag, gives 1 with GR_TEXTURE_NO_MIPS and otherwise all 7.
unsigned CIGrTexture2dData::LevelRule(const Coord2u& dims, unsigned wanted) const {
  const unsigned chain = ImgCalcLevelCount(dims);
  if ((m_flags & GR_TEXTURE_FORCE_MIP_LEVELS) && wanted)
    return wanted < chain ? wanted : chain;
  return (m_flags & GR_TEXTURE_NO_MIPS) ? 1 : chain;
}

// With take set the block is this function's on every path: adopted as m_bits or freed. Without it
// the block is only read. The texture must have no bits yet.
void CIGrTexture2dData::SetBits(void** bits, GrFormat format, const Coord2u& dims, unsigned given, unsigned wanted,
                                bool take) {
  ASSERTMSG(!m_bits, "!m_bits");
  if ((m_flags & GR_TEXTURE_CURSOR) && (dims.x != 32 || dims.y != 32)) {
    LogMsg(2, "Cursor dimensions must be %ux%u", 32u, 32u);
    if (take)
      FREE(bits);
    // Ready but not valid: nobody goes on waiting for an image, and without bits the texture is
    // described as the placeholder.
    m_ready = true;
    m_valid = false;
    MarkChanged();
    return;
  }
  const unsigned levels = LevelRule(dims, wanted);
  // The block is checked against the level count computed here, not the count given. A
  // single-level image for a texture of 7 levels should fail the check, and is then copied into a
  // new allocation.
  const bool     adopt  = take && bits && ImgMemValidate(ImgMemValidateArgs{bits, format, dims, levels, nullptr});
  m_format              = format;
  m_dims                = dims;
  m_levels              = levels;
  if (adopt) {
    m_bits = bits;
  } else if (bits && !IsRenderTarget()) {
    m_bits              = ImgMemAlloc(format, dims, levels, nullptr);
    // Surplus levels are left out: 7 given for a texture of 1 copies just the first.
    const unsigned copy = given < levels ? given : levels;
    if (copy)
      ImgBltLevels(m_bits, nullptr, format, nullptr, bits, nullptr, format, nullptr, dims, copy, 0, nullptr);
  }
  // Fills in the levels the image lacked: with 1 given of 7, levels 1 to 6. Level 0 cannot be
  // derived, so none given still starts at 1.
  if (m_bits && given < levels)
    ImgMipGenerate(m_bits, format, &dims, nullptr, given ? given : 1, levels);
  if (take && !adopt)
    FREE(bits);
  m_ready = true;
  MarkChanged();
  // Modifications queued during the load are applied now within the frame's budget. The rest wait
  // for later frames or for Update, which has no such limit.
  IGrTextureProcessChain(this, true);
}

// Ends in a state that needs no further reading: ready, so waiting stops, and neither dropped nor
// valid, so RestoreBits does not try the file again. The 4x4 DXT1 values match the placeholder.
void CIGrTexture2dData::FileFailed(const char* message, const wchar_t* name) {
  LogMsgW(2, L"Texture '%s' %S", name, message);
  FREE(m_bits);
  m_bits    = nullptr;
  m_dropped = false;
  m_valid   = false;
  m_format  = GR_FORMAT_DXT1;
  m_dims    = {4, 4};
  m_levels  = 1;
  m_ready   = true;
  MarkChanged();
  IGrTextureProcessChain(this, true);
}

void CIGrTexture2dData::FinishLoad() {
  if (!m_file || !m_file->pending)
    return;
  uint32_t bytes = 0;
  // The true asks the step to wait. When it returns false the record is finished with, and from
  // then on the bits must stay in memory because nothing can reload them.
  if (!IGrTexFileStep(m_file, true, &bytes)) {
    IGrTexFileDelete(m_file);
    m_file = nullptr;
  }
}

// The file's level count is both given and wanted, so under GR_TEXTURE_FORCE_MIP_LEVELS the file's
// own levels are kept; otherwise LevelRule decides and missing ones are generated.
void CIGrTexture2dData::FileDecoded(void* bits, GrFormat format, const Coord2u& dims, unsigned levels) {
  SetBits(static_cast<void**>(bits), format, dims, levels, levels, true);  // a block not adopted is copied
}

void CIGrTexture2dData::RestoreBits() {
  if (!m_dropped)
    return;
  // Cleared before the read, so one drop leads to one attempt, whatever its result.
  m_dropped = false;
  if (!m_file || !m_valid)
    return;
  m_ready = false;
  // FinishLoad returns at once unless the record is pending, so the requeue has to come before it.
  IGrTexFileRequeue(m_file);
  FinishLoad();
}

CIGrTexture2dData* IGrTexture2dGet(HGrTexture texture) {
  CIGrTexture* owner = IGrTextureGet(texture);
  ASSERTMSG(owner, "texturePtr");
  ASSERTMSG(IGrTextureGetType(owner) == DDI_TEXTURE_2D, "IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D");
  return static_cast<CIGrTexture2dData*>(owner->m_data);
}

unsigned IGrTexture2dCount() { return s_count; }

HGrTexture GrTextureCreate(const void* bits, unsigned pixelFormat, const GrDims& dims, unsigned levels,
                           uint32_t flags) {
  ASSERTMSG(bits, "bits");
  CheckCreate(pixelFormat, dims, levels);
  CIGrTexture2dData* data  = new CIGrTexture2dData(flags);
  // The owner is attached before the image, so the data is already referenced when SetBits
  // processes the chain.
  CIGrTexture*       owner = IGrTextureCreateOwner(data, !(data->m_flags & GR_TEXTURE_ENABLE_MODIFICATION));
  data->SetBits(const_cast<void**>(static_cast<const void* const*>(bits)), (GrFormat)pixelFormat,
                Coord2u{dims.width, dims.height}, levels, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0);
  return Wrap(owner);
}

HGrTexture GrTextureCreateEmpty(unsigned pixelFormat, const GrDims& dims, unsigned levels, uint32_t flags) {
  // Passes 1 for the level count because 0 is allowed here and leaves the choice to LevelRule.
  CheckCreate(pixelFormat, dims, 1);
  ASSERTMSG(!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS), "!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS)");
  // No bits are allocated. Unless it is a render target, the texture reports the 4x4 placeholder
  // until something gives it bits, so modification is always enabled.
  CIGrTexture2dData* data = new CIGrTexture2dData(flags | GR_TEXTURE_ENABLE_MODIFICATION);
  CIGrTexture*       owner = IGrTextureCreateOwner(data, false);
  data->m_format          = (GrFormat)pixelFormat;
  data->m_dims            = Coord2u{dims.width, dims.height};
  data->m_levels          = data->LevelRule(data->m_dims, levels);
  data->m_ready           = true;
  data->MarkChanged();
  return Wrap(owner);
}

HGrTexture GrTextureLoad(const wchar_t* fileName, uint32_t flags) {
  ASSERTMSG(fileName, "filename");
  ASSERTMSG(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP), "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)");
  // Loads with and without mips are kept apart, since one shared image could not have both level
  // counts.
  const uint32_t mipKey = (flags & GR_TEXTURE_NO_MIPS) ? 0 : 1;
  GrTexFile*     record = IGrTexFileFind(GR_TEXFILE_2D, fileName, mipKey);
  CIGrTexture2dData* data;
  bool               created = false;
  if (record) {
    data = static_cast<CIGrTexture2dData*>(record->data);
    // An earlier load may have let the bits go to the device, while this one needs them in memory.
    // They are restored first, then the flag is removed before the two sets of flags are merged.
    if ((data->m_flags & DDI_TEXTURE_TRANSFER_DEVICE) &&
        (flags & (GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_ENABLE_MODIFICATION))) {
      data->RestoreBits();
      data->m_flags &= ~(uint32_t)DDI_TEXTURE_TRANSFER_DEVICE;
    }
    data->m_flags = IGrTextureNormalizeFlags(data->m_flags | flags);
  } else {
    data    = new CIGrTexture2dData(flags);
    record  = IGrTexFileCreate(GR_TEXFILE_2D, fileName, mipKey, data);
    created = true;
  }
  CIGrTexture* owner = data->m_readOnlyTexture;
  // Modifiable data gets a new owner per load, so PrepareForModification can see the sharing.
  // Read-only data keeps its one owner and only gains another handle.
  if ((data->m_flags & GR_TEXTURE_ENABLE_MODIFICATION) || !owner)
    owner = IGrTextureCreateOwner(data, !(data->m_flags & GR_TEXTURE_ENABLE_MODIFICATION));
  HGrTexture handle = Wrap(owner);
  if (created) {
    ASSERTMSG(!data->m_file, "!m_file");
    // The read starts last, when the data already has its owner and handle.
    data->m_file = IGrTexFileStart(record);
  }
  return handle;
}

unsigned GrTextureSampleAlpha(HGrTexture texture, float u, float v, unsigned level) {
  CIGrTexture2dData* data = IGrTexture2dGet(texture);
  data->RestoreBits();
  if (!data->m_ready || data->m_modHead)
    data->Update();
  if (!data->m_bits)
    return 0;
  // Levels past the end use the smallest one.
  if (level >= data->m_levels)
    level = data->m_levels - 1;
  const float   uv[2] = {u >= 0 ? (u <= 1 ? u : 1) : 0, v >= 0 ? (v <= 1 ? v : 1) : 0};  // NaN gives 0
  const Coord2u dims  = data->LevelDims(level);
  if (data->m_format == GR_FORMAT_DXT5)
    return ImgSampleAlpha(data->m_bits[level], GR_FORMAT_DXT5, dims, uv);
  // Any other format: the block holding the texel, converted to ARGB 8888.
  uint32_t x = (uint32_t)(uv[0] * dims.x), y = (uint32_t)(uv[1] * dims.y);
  // A coordinate of exactly 1 lands one past the edge: 64 in a width of 64 becomes 63.
  x          = x < dims.x ? x : dims.x - 1;
  y          = y < dims.y ? y : dims.y - 1;
  Coord2u block;
  ImgFmtGetBlockSize(&block, data->m_format);
  // With 4x4 blocks, texel (6,5) gives the rectangle 4,4 to 8,8 and index (5-4)*4 + (6-4) = 6 in
  // the converted block. The buffer holds 16 texels, so a block may not be larger than that.
  const ImgRect rect  = {x - x % block.x, y - y % block.y, x - x % block.x + block.x, y - y % block.y + block.y};
  uint32_t      texels[16] = {};
  void*         dest[1]    = {texels};
  const void*   source[1]  = {data->m_bits[level]};
  ImgBlt(dest, nullptr, GR_FORMAT_ARGB_8888, Coord2u{0, 0}, block, nullptr, source, nullptr, data->m_format, rect, dims,
         nullptr, 1, 0, nullptr);
  return texels[(y - rect.y0) * block.x + (x - rect.x0)] >> 24;
}

void IGrTextureUpdateFrame() {
  // Loads go first, so modifications waiting for an image that arrives now can be applied in the
  // same frame.
  IGrTexFilePoll(GR_TEXFILE_2D);
  IGrTextureUpdateModifications();
}

// Writes one level to dest. Dropped bits are waited for, but a first load still pending yields the
// transparent placeholder; a level the texture lacks leaves dest untouched.
void DdiTextureBlt(uint32_t textureId, void* dest, uint32_t format, int32_t pitch, uint32_t level) {
  CIGrTexture2dData* data = Data2d(textureId);
  data->RestoreBits();
  const void* source = nullptr;
  GrFormat    from   = GR_FORMAT_DXT1;
  Coord2u     dims;
  if (data->m_bits) {
    if (level >= data->m_levels)
      return;
    source = data->m_bits[level];
    from   = data->m_format;
    dims   = data->LevelDims(level);
  } else {
    source = kTransparentBlock;
    // The placeholder shrinks like a real chain: 4, 2, 1, and 1 for every later level.
    dims   = Coord2u{4u >> (level < 2 ? level : 2), 4u >> (level < 2 ? level : 2)};
  }
  const void* sourceTable[1] = {source};
  void*       destTable[1]   = {dest};
  int32_t     pitches[1]     = {pitch};
  unsigned    passes         = 1;
  ImgBltLevels(destTable, nullptr, (GrFormat)format, pitches, sourceTable, nullptr, from, nullptr, dims, 1, 0, &passes);
  if (passes > 1)
    IGrTextureNoteSlowBlt("DdiTextureBlt()", (GrFormat)format, from, 0);
}

void DdiTextureBltRect(uint32_t textureId, void* const* levelBits, uint32_t format, const int32_t* pitches,
                       const uint32_t dims[2], const DdiRect* rect, uint32_t levelCount) {
  if (!IdManagerIsValid(DDI_ID_TEXTURE_DATA, textureId))
    return;
  CIGrTexture2dData* data = Data2d(textureId);
  ASSERTMSG(!data->IsRenderTarget(), "!(m_flags & DDI_TEXTURE_RENDER_TARGET)");
  data->RestoreBits();
  // The caller's size must be the texture's own. A copy made from the 4x4 placeholder, for
  // instance, does not match a larger image and is left alone.
  if (!data->m_bits || dims[0] != data->m_dims.x || dims[1] != data->m_dims.y)
    return;
  // The rectangle, cut to the texture; nothing when empty.
  const uint32_t x0 = rect->x0 > 0 ? (uint32_t)rect->x0 : 0, y0 = rect->y0 > 0 ? (uint32_t)rect->y0 : 0;
  // The sign is tested before the cast, as a negative edge would turn into a huge unsigned one. In
  // a width of 64, -5 to 100 becomes 0 to 64, while a right edge of -1 becomes 0 and leaves
  // nothing.
  const uint32_t x1 = rect->x1 > 0 ? ((uint32_t)rect->x1 < dims[0] ? (uint32_t)rect->x1 : dims[0]) : 0;
  const uint32_t y1 = rect->y1 > 0 ? ((uint32_t)rect->y1 < dims[1] ? (uint32_t)rect->y1 : dims[1]) : 0;
  if (x0 >= x1 || y0 >= y1)
    return;
  const unsigned levels = levelCount < data->m_levels ? levelCount : data->m_levels;
  if (!levels)
    return;
  unsigned passes = 1;
  // Source and destination use the same corner, so levelBits must describe the whole texture and
  // not just the rectangle.
  ImgBlt(levelBits, nullptr, (GrFormat)format, Coord2u{x0, y0}, data->m_dims, pitches, data->m_bits, nullptr,
         data->m_format, ImgRect{x0, y0, x1, y1}, data->m_dims, nullptr, levels, 0, &passes);
  if (passes > 1)
    IGrTextureNoteSlowBlt("DdiTextureBlt()", (GrFormat)format, data->m_format, 0);
}
