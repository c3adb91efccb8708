// Texture owners and handles, the format alternatives a device may take and
// the back end's texture entries common to every kind of texture.
#include "engine/gr/grtexture.h"

#include "base/rtl/err.h"
#include "base/rtl/propctx.h"

namespace {

unsigned s_cloneCount;

// The back end entries below use the result at once, so the id must name live texture data.
CIGrTextureData* Data(uint32_t textureId) {
  return static_cast<CIGrTextureData*>(IGrIdLookup(DDI_ID_TEXTURE_DATA, textureId));
}

}  // namespace

// The callback runs while m_data is still attached; a texture sheet uses it to take its rectangle
// back. Only then does the owner leave the data.
CIGrTexture::~CIGrTexture() {
  if (m_release)
    m_release(this, m_user);
  m_data->RemoveOwner(this);
}

CIGrTexture* IGrTextureCreateOwner(CIGrTextureData* data, bool readOnly) {
  ASSERTMSG(data, "data");
  CIGrTexture* owner = new CIGrTexture;
  owner->m_data      = data;
  data->AddOwner(owner, readOnly);
  return owner;
}

// The order matters, as each test sees the bits added before it: a render target flag alone first
// brings GR_TEXTURE_NO_MIPS and through that 0x10.
uint32_t IGrTextureNormalizeFlags(uint32_t flags) {
  flags &= ~(uint32_t)GR_TEXTURE_TRANSFER_OWNERSHIP;
  if (flags & ((uint32_t)GR_TEXTURE_CURSOR | (uint32_t)DDI_TEXTURE_RENDER_TARGET))
    flags |= GR_TEXTURE_NO_MIPS;
  if (flags & GR_TEXTURE_NO_MIPS)
    flags |= 0x10;
  if (flags & GR_TEXTURE_ENABLE_MODIFICATION)
    flags |= GR_TEXTURE_BLIT_SOURCE;
  return flags;
}

CIGrTexture* IGrTextureGet(HGrTexture texture) { return HandleGet<CIGrTexture>(texture, GR_TEXTURE_KEY); }

HGrTexture GrTextureGetHandle(HGrTexture texture) {
  CIGrTexture* owner = IGrTextureGet(texture);
  ASSERTMSG(owner, "texturePtr");
  // Modifiable data gets a new owner for the new handle; otherwise the existing owner is used
  // again. The release callback is not copied to a new owner, so a second handle to a sheet's
  // allocation does not hold its rectangle.
  if (owner->m_data->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION)
    owner = IGrTextureCreateOwner(owner->m_data, false);
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  return HandleCreate(owner, "HGrTexture", GR_TEXTURE_KEY);
}

uint32_t IGrTextureGetType(CIGrTexture* owner) { return owner->m_data->GetType(); }
uint32_t IGrTextureGetId(CIGrTexture* owner) { return owner->m_data->m_id; }
bool     IGrTextureIsReady(CIGrTexture* owner) { return owner->m_data->IsReady(); }
void     IGrTextureUpdate(CIGrTexture* owner) { owner->m_data->Update(); }

// Keeps the data if it can be modified in place, otherwise moves this owner to a copy. The owner
// object stays the same, so its handles see the copy, while other owners keep the old data. The
// copy is made before RemoveOwner, so the source still has this owner while it is cloned.
void IGrTextureMakeWritable(CIGrTexture* owner) {
  CIGrTextureData* data = owner->m_data;
  if (data->PrepareForModification())
    return;
  CIGrTextureData* copy = data->Clone(data->GetFlags());
  data->RemoveOwner(owner);
  owner->m_data = copy;
  copy->AddOwner(owner, false);
  ++s_cloneCount;
}

unsigned IGrTextureCloneCount() { return s_cloneCount; }

void GrTextureSetReleaseCallback(CIGrTexture* owner, GrTextureReleaseProc proc, uintptr_t user) {
  owner->m_release = proc;
  owner->m_user    = user;
}

// Index 0 gives the format itself, higher ones its replacements in list order, and GR_FORMATS
// marks the end. RGB_888, if classed without sign, alpha or packed luminance, gives ARGB_8888,
// RGB_565, RGB_555, ARGB_1555 and ARGB_4444 for 1 to 5, then GR_FORMATS at 6.
GrFormat IGrTextureFormatAlternative(GrFormat format, unsigned index) {
  if (format >= GR_FORMATS)
    return GR_FORMATS;
  if (!index)
    return format;
  const uint32_t cls = ImgFmtClassify(format);
  if (cls & IMG_FMT_SIGNED)
    return GR_FORMATS;
  GrFormat list[12];
  unsigned n = 0;
  if (cls & IMG_FMT_PACKED_LUMINANCE)
    list[n++] = GR_FORMAT_AL_88;
  switch (format) {
    case GR_FORMAT_RGB_888: list[n++] = GR_FORMAT_ARGB_8888; break;
    case GR_FORMAT_RGB_555: list[n++] = GR_FORMAT_ARGB_1555; break;
    case GR_FORMAT_DXTA: list[n++] = GR_FORMAT_DXT5; break;
    case GR_FORMAT_DXT1: list[n++] = GR_FORMAT_DXT3; break;
    default: break;
  }
  const bool alpha = (cls & IMG_FMT_ALPHA) != 0;
  if (!alpha && format != GR_FORMAT_RGB_565)
    list[n++] = GR_FORMAT_RGB_565;
  if (!alpha && format != GR_FORMAT_RGB_555)
    list[n++] = GR_FORMAT_RGB_555;
  // RGB_555 is excluded because the switch has already listed ARGB_1555 for it.
  if (!(cls & IMG_FMT_ALPHA_GRADED) && format != GR_FORMAT_RGB_555 && format != GR_FORMAT_ARGB_1555)
    list[n++] = GR_FORMAT_ARGB_1555;
  if (format != GR_FORMAT_ARGB_4444)
    list[n++] = GR_FORMAT_ARGB_4444;
  bool ended = false;
  if (!alpha) {
    if (format == GR_FORMAT_RGB_888) {
      ended = true;
    } else {
      list[n++] = GR_FORMAT_RGB_888;
      if (format != GR_FORMAT_XRGB_8888)
        list[n++] = GR_FORMAT_XRGB_8888;
    }
  }
  if (!ended && format != GR_FORMAT_RGB_888 && format != GR_FORMAT_ARGB_8888)
    list[n++] = GR_FORMAT_ARGB_8888;
  // index is at least 1 here, so the unsigned subtraction cannot wrap. The steps above add at most
  // nine entries, within the twelve of the list.
  return index - 1 < n ? list[index - 1] : GR_FORMATS;
}

void DdiTextureTransferred(uint32_t textureId) { Data(textureId)->TransferToDevice(); }

void DdiTextureGetDesc(uint32_t textureId, uint32_t dims[2], uint32_t* levels, uint32_t* flags) {
  Data(textureId)->GetDesc(dims, levels, flags);
}

// A caller can count index up from 0 until the result is 0; the format is then GR_FORMATS and the
// bit count 0.
int DdiTextureGetFormat(uint32_t textureId, uint32_t index, uint32_t* format, uint32_t* bitsPerPixel) {
  GrFormat f    = IGrTextureFormatAlternative(Data(textureId)->GetFormat(), index);
  *format       = f;
  *bitsPerPixel = f < GR_FORMATS ? ImgFmtGetBitCount(f) : 0;
  return f < GR_FORMATS;
}

uint32_t DdiTextureGetType(uint32_t textureId) { return Data(textureId)->GetType(); }

int DdiTextureIsValid(uint32_t textureId) { return IdManagerIsValid(DDI_ID_TEXTURE_DATA, textureId); }
