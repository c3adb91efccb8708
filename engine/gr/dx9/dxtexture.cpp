// Device textures: one Direct3D texture per texture id of the graphics layer,
// created on first use, filled through the graphics layer's texture entries,
// bound to samplers, kept within the video memory budget by trimming detail,
// and released and rebuilt around device resets.

#include <algorithm>
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dxbuffer.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

namespace {

// Keeps a CDxTexture per id in the context's texArray and in a list that runs from least to most
// recently used. Marking, binding or updating an id goes through GetOrCreate, and Create asks the
// graphics layer for size and format, makes the Direct3D object and has the layer write the
// texels. Use adds each texture's bytes once a frame to resourceBytes, which IDxTextureBudget
// compares with the video memory to move detail down or up. Around a reset,
// IDxTextureReleaseDeviceTextures comes first and IDxTextureRecreate after it. A texture that
// cannot be made is replaced by a small placeholder.
enum : uint32_t {
  FORMATS            = 24,
  FORMAT_NONE        = 23,
  FORMAT_DXT1        = 15,
  TEX_FINER          = 0x8,
  TEX_FIXED_DETAIL   = 0x10,
  TEX_NO_BUDGET      = 0x20,
  TEX_NO_DXT1        = 0x80,
  TEX_RESIDENT       = 0x200,
  POOL_DEFAULT       = 0,
  POOL_MANAGED       = 1,
  RAISE_DELAY        = 600,
  RAISE_MARGIN       = 1048576,
  LOWER_PER_FRAME    = 4,
};

// Pixel format to Direct3D format; 0 where the device cannot create it.
constexpr uint32_t Fourcc(char a, char b, char c, char d) {
  // Each char passes through uint8_t first so that a negative one cannot spread its sign over the
  // higher bytes. 'D', 'X', 'T', '1' gives 0x31545844, the first letter lowest.
  return (uint32_t)(uint8_t)a | (uint32_t)(uint8_t)b << 8 | (uint32_t)(uint8_t)c << 16 | (uint32_t)(uint8_t)d << 24;
}
// Indexed by the graphics layer's format number, so the order of the entries is fixed. The alpha
// flag decides whether a usable render target of that format also sets DX_CAPS_RT_ALPHA.
const struct {
  uint32_t d3d;
  bool     alpha;
} s_formats[FORMATS] = {
    {21, true},  {22, false}, {26, true},  {25, true},  {20, false}, {23, false},
    {24, false}, {114, false}, {51, true}, {52, true},  {0, false},  {50, false},
    {28, true},  {0, false},  {60, false}, {Fourcc('D', 'X', 'T', '1'), true},
    {Fourcc('D', 'X', 'T', '2'), true},    {Fourcc('D', 'X', 'T', '3'), true},
    {Fourcc('D', 'X', 'T', '4'), true},    {Fourcc('D', 'X', 'T', '5'), true},
    {0, true},   {Fourcc('D', 'X', 'T', '5'), false}, {Fourcc('D', 'X', 'T', '5'), false}, {0, false},
};

bool Is16BitBackBuffer(D3DFORMAT f) {
  return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5 || f == D3DFMT_A4R4G4B4 ||
         f == D3DFMT_X4R4G4B4;
}

// Every texture entry of the graphics layer is optional until that layer
// fills it: an empty slot answers as a texture without data would.
template <class Proc>
Proc Slot(uint32_t slot) {
  // The result can be null, so callers test it before the call.
  return DdiSlot<Proc>(g_dxCallbacks, slot);
}

}  // namespace

// Allocated zeroed by Create and freed with FREE, so no constructor or destructor runs: members
// must be plain data, and Destroy has to release the two Direct3D references by hand.
struct CDxTexture {
  // Null between the release for a device reset and the rebuild; IDxTextureRecreate finds lost
  // textures by this.
  IDirect3DBaseTexture9* texture;
  // A system memory twin, made on demand to update a texture in the default pool or to read a
  // render target back.
  IDirect3DTexture9*     staging;
  CDxContext*            context;
  // The smallest value given by this frame's bindings. The budget step takes detail from large
  // values first and gives it back to small ones first.
  float                  priority;
  uint32_t               pool;
  uint32_t               width, height;
  uint32_t               flags;
  uint32_t               m_format;
  uint32_t               bitsPerPixel;
  // The frame in which the size was last added to resourceBytes.
  uint32_t               lastUse;
  uint32_t               levels;
  // The number of top mip levels left out through SetLOD; 0 is full detail.
  uint32_t               lodOffset;
  uint32_t               m_textureId;
  uint32_t               m_type;
  uint64_t               memorySize;
  CDxTexture*            prev;
  CDxTexture*            next;

  bool IsRenderTarget() const { return (flags & DDI_TEXTURE_RENDER_TARGET) != 0; }
  // The cast holds for DDI_TEXTURE_2D alone, so check m_type before using it.
  IDirect3DTexture9* Texture2d() const { return static_cast<IDirect3DTexture9*>(texture); }
};

namespace {

void Unlink(CDxContext* c, CDxTexture* t) {
  (t->prev ? t->prev->next : c->texFirst) = t->next;
  (t->next ? t->next->prev : c->texLast)  = t->prev;
  // Cleared so that a texture outside the list holds no stale neighbours.
  t->prev = t->next = nullptr;
}

void Append(CDxContext* c, CDxTexture* t) {
  // The tail is the most recently used end of the list.
  t->prev = c->texLast;
  t->next = nullptr;
  (c->texLast ? c->texLast->next : c->texFirst) = t;
  c->texLast = t;
}

void MoveToEnd(CDxContext* c, CDxTexture* t) {
  if (c->texLast != t) {
    Unlink(c, t);
    Append(c, t);
  }
}

// Bytes at the current detail; a mip chain counts a third more. 64-bit: a
// large texture times 4 overflows 32 bits.
void ComputeSize(CDxTexture* t) {
  // A texture with a single level has no coarser one to fall back on, so its offset is ignored.
  uint32_t o     = t->levels > 1 ? t->lodOffset : 0;
  uint64_t w     = std::max<uint64_t>(t->width >> o, 1);
  uint64_t h     = std::max<uint64_t>(t->height >> o, 1);
  uint64_t bytes = w * h * t->bitsPerPixel / 8;
  // A 256 x 128 texture of 32 bits with mips at offset 1 counts as 128 * 64 * 4 = 32768 bytes, and
  // 43690 with the chain.
  t->memorySize  = t->levels >= 2 ? bytes * 4 / 3 : bytes;
}

// SetLOD works on managed textures only, so those in the default pool are left out, as are
// placeholders, which are 4 x 4.
bool Adjustable(const CDxTexture* t) {
  return t->pool == POOL_MANAGED && t->texture && !(t->flags & TEX_FIXED_DETAIL) && (t->width > 4 || t->height > 4);
}

// Moves a texture to another detail offset and keeps memorySize and texCoarseCount in step with
// it. resourceBytes is not touched: a caller that counts this frame's bytes has to correct it
// itself.
void SetLod(CDxTexture* t, uint32_t offset) {
  if (!Adjustable(t))
    return;
  // The coarsest level is the limit: with 5 levels an offset of 7 becomes 4.
  if (t->levels && offset > t->levels - 1)
    offset = t->levels - 1;
  if (offset == t->lodOffset)
    return;
  CDxContext* c     = t->context;
  // A texture counts as coarse while its offset lies above the global texDetail. Only crossing
  // that line changes the count, which the budget step reads to see whether there is detail to
  // give back.
  bool        was   = t->lodOffset > c->texDetail;
  t->lodOffset      = offset;
  bool        is    = t->lodOffset > c->texDetail;
  t->texture->SetLOD(offset);
  if (is && !was)
    ++c->texCoarseCount;
  else if (was && !is && c->texCoarseCount)
    --c->texCoarseCount;
  ComputeSize(t);
}

// Locks every level in turn and lets the graphics layer write its texels straight into the locked
// memory, in the format and pitch given. The texture must be lockable, which Create ensures by
// leaving render targets out.
void FillLevels(CDxTexture* t) {
  uint32_t levels = t->texture->GetLevelCount();
  if (t->m_type == DDI_TEXTURE_CUBE) {
    auto blt = Slot<DdiTextureCubeBltProc>(DDI_SLOT_TEXTURE_CUBE_BLT);
    auto* cube = static_cast<IDirect3DCubeTexture9*>(t->texture);
    for (uint32_t face = 0; face < DDI_TEXTURE_FACES; ++face)
      for (uint32_t level = 0; level < levels; ++level) {
        D3DLOCKED_RECT locked;
        DX_CHECK(cube->LockRect((D3DCUBEMAP_FACES)face, level, &locked, nullptr, 0));
        void* dest[16] = {};
        // The cube callback takes an array of level pointers, of which just the current one is
        // filled in. The index test keeps the write inside the 16 entries.
        dest[level < 16 ? level : 0] = locked.pBits;
        if (blt)
          blt(t->m_textureId, face, dest, t->m_format, locked.Pitch, level);
        DX_CHECK(cube->UnlockRect((D3DCUBEMAP_FACES)face, level));
      }
  } else {
    auto blt = Slot<DdiTextureBltProc>(DDI_SLOT_TEXTURE_BLT);
    for (uint32_t level = 0; level < levels; ++level) {
      D3DLOCKED_RECT locked;
      DX_CHECK(t->Texture2d()->LockRect(level, &locked, nullptr, 0));
      if (blt)
        blt(t->m_textureId, locked.pBits, t->m_format, locked.Pitch, level);
      DX_CHECK(t->Texture2d()->UnlockRect(level));
    }
  }
  // The layer is told after the last level is unlocked, when the device's copy is complete.
  if (t->flags & DDI_TEXTURE_TRANSFER_DEVICE)
    if (auto transferred = Slot<DdiTextureTransferredProc>(DDI_SLOT_TEXTURE_TRANSFERRED))
      transferred(t->m_textureId);
}

// Creates a cube or a 2-D texture by m_type and stores it in t->texture, replacing the pointer
// without releasing what it held. A cube takes its edge from width.
HRESULT CreateD3D(CDxTexture* t, uint32_t levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  IDirect3DDevice9* d = t->context->device;
  if (t->m_type == DDI_TEXTURE_CUBE) {
    IDirect3DCubeTexture9* cube = nullptr;
    HRESULT hr = d->CreateCubeTexture(t->width, levels, usage, format, pool, &cube, nullptr);
    t->texture = cube;
    return hr;
  }
  IDirect3DTexture9* tex = nullptr;
  HRESULT hr = d->CreateTexture(t->width, t->height, levels, usage, format, pool, &tex, nullptr);
  t->texture = tex;
  return hr;
}

// The 4 x 4 stand-in for a texture the device cannot hold.
void CreatePlaceholder(CDxTexture* t) {
  // The flag goes first: the placeholder is a managed texture, and later code would otherwise
  // treat it as a target that can be read back. m_type stays, so a cube id still gets a cube.
  t->flags &= ~DDI_TEXTURE_RENDER_TARGET;
  t->pool         = POOL_MANAGED;
  t->width        = t->height = 4;
  t->levels       = 1;
  // FORMAT_NONE makes IDxTextureUpdateRect pass over the placeholder, whose size has nothing to do
  // with the real texture's.
  t->m_format     = FORMAT_NONE;
  t->bitsPerPixel = 16;
  t->texture      = nullptr;
  DX_CHECK(CreateD3D(t, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED));
}

// Walks the formats the graphics layer offers for the texture, in its order, and takes the first
// one the device supports. FORMAT_NONE means that none fits.
uint32_t ChooseFormat(CDxContext* c, CDxTexture* t, uint32_t* bits) {
  auto getFormat = Slot<DdiTextureGetFormatProc>(DDI_SLOT_TEXTURE_GET_FORMAT);
  if (!getFormat)
    return FORMAT_NONE;
  D3DFORMAT backBuffer = IDxDeviceGetBackBufferFormat(c);
  // The bound ends the search even if the callback never runs out of answers.
  for (uint32_t i = 0; i < 64; ++i) {
    uint32_t format = FORMAT_NONE, bpp = 0;
    // Numbers from FORMAT_NONE up are refused, which also keeps the shifts below and the index
    // into s_formats in range.
    if (!getFormat(t->m_textureId, i, &format, &bpp) || format >= FORMAT_NONE)
      return FORMAT_NONE;
    if (format == FORMAT_DXT1 && (t->flags & TEX_NO_DXT1) && (c->adapter.compatFlags & 0x200000))
      continue;
    if (t->IsRenderTarget()) {
      // With this compatibility bit a 16-bit target is usable only beside a 16-bit back buffer.
      if (bpp == 16 && (c->adapter.compatFlags & 0x4) && !Is16BitBackBuffer(backBuffer))
        continue;
      if (!(c->texSupportedRenderTargets & (1u << format)))
        continue;
    } else if (!(c->texSupportedFormats & (1u << format))) {
      continue;
    }
    *bits = bpp;
    return format;
  }
  return FORMAT_NONE;
}

// Builds the entry for an id whose slot is empty and always returns one, falling back to the
// placeholder. The entry goes into texArray and the list only at the end, once its size is known.
CDxTexture* Create(CDxContext* c, uint32_t id) {
  CDxTexture* t  = static_cast<CDxTexture*>(ALLOCZERO(sizeof(CDxTexture)));
  t->context     = c;
  t->m_textureId = id;
  // Infinity loses the min in IDxTextureBind, so a texture marked as used before its first binding
  // takes that binding's priority.
  t->priority    = INFINITY;
  t->pool        = POOL_MANAGED;
  t->m_format    = FORMAT_NONE;
  t->lastUse     = 0;
  uint32_t dims[2] = {0, 0}, levels = 0, flags = 0;
  auto isValid = Slot<DdiTextureIsValidProc>(DDI_SLOT_TEXTURE_IS_VALID);
  auto getDesc = Slot<DdiTextureGetDescProc>(DDI_SLOT_TEXTURE_GET_DESC);
  auto getType = Slot<DdiTextureGetTypeProc>(DDI_SLOT_TEXTURE_GET_TYPE);
  // The validity callback is optional, and without it the id is taken as valid; the description
  // and type callbacks are required.
  bool valid   = getDesc && getType && (!isValid || isValid(id));
  if (valid) {
    getDesc(id, dims, &levels, &flags);
    t->m_type = getType(id);
  }
  // A texture the graphics layer cannot describe (gone, or an unusable size)
  // draws as the placeholder rather than reaching the device.
  if (t->m_type != DDI_TEXTURE_2D && t->m_type != DDI_TEXTURE_CUBE)
    valid = false;
  // 15 levels are the full chain of the largest size accepted: 16384 is 2 to the 14th, which
  // halves 14 times down to 1.
  if (!valid || !dims[0] || !dims[1] || dims[0] > 16384 || dims[1] > 16384 || !levels || levels > 15) {
    t->m_type = t->m_type == DDI_TEXTURE_CUBE ? DDI_TEXTURE_CUBE : DDI_TEXTURE_2D;
    dims[0] = dims[1] = 4;
    levels  = 1;
    flags  &= ~DDI_TEXTURE_RENDER_TARGET;
    valid   = false;
  }
  t->width  = dims[0];
  t->height = t->m_type == DDI_TEXTURE_CUBE ? dims[0] : dims[1];
  t->levels = levels;
  t->flags  = flags;
  // Without mip support for cubes the device gets the top level alone.
  if (t->m_type == DDI_TEXTURE_CUBE && !(c->adapter.devCaps & DX_CAPS_CUBE_MIP))
    t->levels = 1;
  if (t->IsRenderTarget() && (c->adapter.compatFlags & 0x1000)) {
    LogMsg(2, "Texture %u: render-target textures are not supported here\n", id);
    t->flags &= ~DDI_TEXTURE_RENDER_TARGET;
  }

  uint32_t bits   = 0;
  uint32_t format = valid ? ChooseFormat(c, t, &bits) : FORMAT_NONE;
  if (format == FORMAT_NONE && t->IsRenderTarget())
    LogMsg(2, "Format %u, BB format %u, Tex formats 0x%x, Rt formats 0x%x, devCaps 0x%x\n", format,
           (unsigned)IDxDeviceGetBackBufferFormat(c), c->texSupportedFormats, c->texSupportedRenderTargets,
           c->adapter.devCaps);
  bool created = false;
  if (format != FORMAT_NONE) {
    t->m_format     = format;
    t->bitsPerPixel = bits;
    DWORD   usage   = 0;
    D3DPOOL pool    = D3DPOOL_MANAGED;
    if (t->IsRenderTarget()) {
      // Direct3D 9 allows render targets in the default pool only, so this texture has to be
      // released before a device reset.
      t->pool = POOL_DEFAULT;
      usage   = D3DUSAGE_RENDERTARGET;
      pool    = D3DPOOL_DEFAULT;
    }
    HRESULT hr = CreateD3D(t, t->levels, usage, (D3DFORMAT)s_formats[format].d3d, pool);
    if (FAILED(hr)) {
      // Make room: managed copies and the vertex and index buffers come back on demand.
      c->device->EvictManagedResources();
      // While drawInBatch is set the buffers stay, and the eviction alone has to make room for the
      // second try.
      if (!c->drawInBatch)
        IDxBufferDestroyAll(c);
      hr = CreateD3D(t, t->levels, usage, (D3DFORMAT)s_formats[format].d3d, pool);
    }
    if (FAILED(hr)) {
      LogMsg(2, "Texture %u: creation of %u x %u format %u failed (0x%08x); drawn as a placeholder\n", id,
             t->width, t->height, format, (unsigned)hr);
      t->texture = nullptr;
    } else {
      created = true;
    }
  }
  if (!created)
    CreatePlaceholder(t);
  if (t->flags & TEX_RESIDENT) {
    t->texture->SetPriority(1);
    t->texture->PreLoad();
  }
  if (t->pool == POOL_MANAGED && !(t->flags & TEX_FIXED_DETAIL) && (t->width > 4 || t->height > 4) && c->texDetail) {
    // A TEX_FINER texture stays one level sharper than the global detail: at detail 2 it starts at
    // offset 1. The test above guarantees texDetail is at least 1, so the subtraction cannot wrap.
    uint32_t offset = (t->flags & TEX_FINER) ? c->texDetail - 1 : c->texDetail;
    if (offset > t->levels - 1)
      offset = t->levels - 1;
    t->lodOffset = offset;
    t->texture->SetLOD(offset);
    if (offset > c->texDetail)
      ++c->texCoarseCount;
  }
  // A render target gets its content by drawing and cannot be locked here; a placeholder has no
  // format the layer could write.
  if (created && !t->IsRenderTarget())
    FillLevels(t);
  ComputeSize(t);
  c->texArray[id] = t;
  Append(c, t);
  g_dxCallbacks.idMarkKnown(c->deviceIndex, DDI_ID_TEXTURE_DATA, id);
  return t;
}

// Takes the texture out of the array, the coarse count and the list, then frees it. It does not
// look at samplers or the current render target, so callers detach those first.
void Destroy(CDxTexture* t) {
  CDxContext* c = t->context;
  ASSERTMSG(t == c->texArray[t->m_textureId], "this == m_context->texArray[m_textureId]");
  c->texArray[t->m_textureId] = nullptr;
  if (t->lodOffset > c->texDetail && c->texCoarseCount)
    --c->texCoarseCount;
  if (t->texture)
    t->texture->Release();
  if (t->staging)
    t->staging->Release();
  Unlink(c, t);
  FREE(t);
}

CDxTexture* Find(CDxContext* c, uint32_t id) { return id < c->texArray.Count() ? c->texArray[id] : nullptr; }

CDxTexture* GetOrCreate(CDxContext* c, uint32_t id) {
  ASSERTMSG(id != DDI_INVALID_ID, "textureId != DDI_INVALID_ID");
  // The array grows just far enough and the new slots are null: with 10 slots, id 12 adds 3.
  if (id >= c->texArray.Count())
    c->texArray.NewZero(id + 1 - c->texArray.Count());
  CDxTexture* t = c->texArray[id];
  if (!t)
    t = Create(c, id);
  ASSERTMSG(t, "texture");
  return t;
}

// Counts the texture's bytes once per frame however often it is used, and makes it the most
// recently used. The sum stops at the 32-bit limit instead of wrapping.
void Use(CDxContext* c, CDxTexture* t) {
  if (t->lastUse != c->frameCounter) {
    t->lastUse = c->frameCounter;
    c->resourceBytes = (uint32_t)std::min<uint64_t>((uint64_t)c->resourceBytes + t->memorySize, 0xFFFFFFFFu);
  }
  MoveToEnd(c, t);
}

// The budget step's candidates, kept between frames.
CArray<CDxTexture*> s_candidates;

}  // namespace

// Takes a Direct3D format, not the graphics layer's number. Formats not listed give 0, and so
// count as no memory in IDxSurfaceBytes.
uint32_t IDxFormatBitsPerPixel(uint32_t f) {
  switch (f) {
    case 20:
      return 24;
    case 21:
    case 22:
    case 34:
    case 64:
    case D3DFMT_D32:  // depth surfaces count in a frame's video memory
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
      return 32;
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16:
      return 16;
    case 23:
    case 24:
    case 25:
    case 26:
    case 29:
    case 30:
    case 40:
    case 60:
      return 16;
    case 27:
    case 28:
      return 8;
    default:
      break;
  }
  // The compressed formats store blocks of 4 x 4 pixels: 8 bytes a block for DXT1, hence 4 bits a
  // pixel, and 16 bytes for the others.
  if (f == Fourcc('D', 'X', 'T', '1'))
    return 4;
  if (f == Fourcc('D', 'X', 'T', '2') || f == Fourcc('D', 'X', 'T', '3') || f == Fourcc('D', 'X', 'T', '4') ||
      f == Fourcc('D', 'X', 'T', '5'))
    return 8;
  return 0;
}

uint64_t IDxSurfaceBytes(const D3DSURFACE_DESC& desc) {
  // The cast comes first so that the whole product is 64-bit. A 1024 x 768 D24S8 surface gives
  // 3145728 bytes.
  return (uint64_t)IDxFormatBitsPerPixel(desc.Format) * desc.Width * desc.Height / 8;
}

// Detaches the texture from everything in the context that names its id before destroying it. An
// id without a texture is ignored.
void IDxTextureDelete(CDxContext* c, uint32_t id) {
  CDxTexture* t = Find(c, id);
  if (!t)
    return;
  if (id == IDxDeviceGetRenderTarget(c)) {
    // The device still draws into it: go back to the back buffer first.
    LogMsg(2, "Texture %u released while it is the render target: drawing goes to the back buffer\n", id);
    IDxDeviceSetRenderTarget(c, DDI_INVALID_ID, 1);
    c->devRenderTarget = DDI_INVALID_ID;
  }
  for (uint32_t i = 0; i < c->texBoundCount; ++i)
    if (c->texBound[i] == id) {
      if (c->device)
        c->device->SetTexture(i, nullptr);
      // Left in place, the old id would make IDxTextureBind skip a new texture created under the
      // same number.
      c->texBound[i] = DDI_INVALID_ID;
    }
  if (c->cursorTexture == id)
    c->cursorTexture = DDI_INVALID_ID;
  Destroy(t);
}

// Reads a bit mask of ids and creates and counts every texture named: bit 5 of word 1 is id 37.
void IDxTextureMarkUsed(CDxContext* c, const uint8_t* record) {
  DdiCmdTextureUsage u = DdiRead<DdiCmdTextureUsage>(record);
  // The size is compared with the header first, since the subtraction would wrap for a shorter
  // record. The last limit, 2 to the 27th words, keeps 32 * w + b within 32 bits.
  uint32_t words = u.wordCount;
  // The count must fit the record.
  if (u.size < sizeof(u) || words > (u.size - sizeof(u)) / 4 || words > 0x8000000) {
    LogMsg(2, "Texture usage: %u masks in a record of %u bytes\n", words, u.size);
    return;
  }
  for (uint32_t w = 0; w < words; ++w) {
    uint32_t mask;
    // Copied rather than read through a pointer, so the record needs no alignment.
    memcpy(&mask, record + sizeof(u) + 4 * w, 4);
    for (uint32_t b = 0; b < 32; ++b)
      if (mask & (1u << b))
        Use(c, GetOrCreate(c, 32 * w + b));
  }
}

// Makes samplers 0 to n - 1 hold the given ids and empties those beyond, sending the device only
// what differs from texBound.
void IDxTextureBind(CDxContext* c, uint32_t n, const uint32_t* ids, float priority) {
  ASSERTMSG(n <= DX_SAMPLERS, "samplerCount <= SHADER_MAX_STAGES");
  // Entries past the old count may hold stale ids, so they are cleared before anything is compared
  // with them.
  for (uint32_t i = c->texBoundCount; i < n; ++i)
    c->texBound[i] = DDI_INVALID_ID;
  for (uint32_t i = std::max(c->texBoundCount, n); i-- > 0;)
    if ((i >= n || ids[i] == DDI_INVALID_ID) && c->texBound[i] != DDI_INVALID_ID) {
      c->device->SetTexture(i, nullptr);
      c->texBound[i] = DDI_INVALID_ID;
    }
  c->texBoundCount = n;
  for (uint32_t i = n; i-- > 0;) {
    // This covers empty samplers too: the loop above has cleared texBound wherever ids holds
    // DDI_INVALID_ID, so GetOrCreate is not called with it.
    if (ids[i] == c->texBound[i])
      continue;
    CDxTexture* t = GetOrCreate(c, ids[i]);
    // The first use in a frame replaces last frame's priority; further uses in the same frame can
    // only lower it.
    if (t->lastUse == c->frameCounter) {
      t->priority = std::min(t->priority, priority);
    } else {
      t->priority = priority;
      Use(c, t);
    }
    MoveToEnd(c, t);
    if (t->texture)
      c->device->SetTexture(i, t->texture);
    c->texBound[i] = ids[i];
  }
}

void IDxTextureUnbindAll(CDxContext* c) {
  // Samplers that hold no texture are left alone.
  for (uint32_t i = c->texBoundCount; i-- > 0;)
    if (c->device && c->texBound[i] != DDI_INVALID_ID)
      c->device->SetTexture(i, nullptr);
  // The ids stay in texBound, but with the count at 0 the next IDxTextureBind clears the entries
  // it needs before reading them.
  c->texBoundCount = 0;
}

// Rewrites one rectangle of a 2-D texture on all its levels through the graphics layer. Cubes,
// released textures, placeholders and rectangles that end up empty return DDI_OK with nothing
// done.
int IDxTextureUpdateRect(CDxContext* c, uint32_t id, const DdiRect& rect) {
  CDxTexture* t = GetOrCreate(c, id);
  if (t->m_type != DDI_TEXTURE_2D || !t->texture || t->m_format == FORMAT_NONE)
    return DDI_OK;
  DdiRect r = rect;
  // Clip on every side: a rectangle from the caller may start before the texture.
  r.x0 = std::max(r.x0, 0);
  // On a 16 x 16 texture the rectangle (-4, 2) to (20, 6) becomes (0, 2) to (16, 6).
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, (int32_t)t->width);
  r.y1 = std::min(r.y1, (int32_t)t->height);
  if (r.x0 >= r.x1 || r.y0 >= r.y1)
    return DDI_OK;
  // A render target in the default pool cannot be locked, so the texels go into a system memory
  // twin and are copied from there.
  if (t->pool == POOL_DEFAULT && !t->staging) {
    if (FAILED(c->device->CreateTexture(t->width, t->height, t->Texture2d()->GetLevelCount(), 0,
                                        (D3DFORMAT)s_formats[t->m_format].d3d, D3DPOOL_SYSTEMMEM, &t->staging,
                                        nullptr))) {
      LogMsg(2, "Texture %u: no staging texture for an update\n", id);
      t->staging = nullptr;
      return DDI_OK;
    }
  }
  IDirect3DTexture9* target = t->staging ? t->staging : t->Texture2d();
  // The limit matches the two arrays handed to the callback.
  uint32_t           levels = std::min<uint32_t>(target->GetLevelCount(), 16);
  void*              bits[16];
  int32_t            pitches[16];
  // All levels are locked together because the callback writes the whole chain in one call.
  for (uint32_t level = 0; level < levels; ++level) {
    D3DLOCKED_RECT locked;
    // The flag stops the lock from marking the whole level as changed; the dirty rectangle added
    // below then limits the upload to the part that was rewritten.
    DX_CHECK(target->LockRect(level, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE));
    ASSERTMSG(locked.pBits, "lock.pBits");
    bits[level]    = locked.pBits;
    pitches[level] = locked.Pitch;
  }
  uint32_t dims[2] = {t->width, t->height};
  if (auto blt = Slot<DdiTextureBltRectProc>(DDI_SLOT_TEXTURE_BLT_RECT))
    blt(id, bits, t->m_format, pitches, dims, &r, levels);
  for (uint32_t level = 0; level < levels; ++level)
    DX_CHECK(target->UnlockRect(level));
  RECT dirty = {r.x0, r.y0, r.x1, r.y1};
  DX_CHECK(target->AddDirtyRect(&dirty));
  if (t->staging)
    DX_CHECK(c->device->UpdateTexture(t->staging, t->texture));
  return DDI_OK;
}

// Hands out the top level's surface, or for a render target with readBack a system memory copy of
// it. The caller owns the reference and has to release it. Format and size are filled in even when
// the call fails.
int IDxTextureGetSurface(CDxContext* c, uint32_t id, bool readBack, bool renderTargetsOnly, uint32_t* format,
                         uint32_t dims[2], IDirect3DSurface9** surface) {
  CDxTexture* t = GetOrCreate(c, id);
  *format       = t->m_format;
  dims[0]       = t->width;
  dims[1]       = t->height;
  *surface      = nullptr;
  if (renderTargetsOnly && !t->IsRenderTarget())
    return DDI_NOT_POSSIBLE;
  if (t->m_type != DDI_TEXTURE_2D || !t->texture)
    return DDI_OUT_OF_VIDMEM;
  IDirect3DSurface9* textureSurface = nullptr;
  DX_CHECK(t->Texture2d()->GetSurfaceLevel(0, &textureSurface));
  ASSERTMSG(textureSurface, "textureSurface");
  // A texture that is not a render target gives its own surface even when readBack is asked for.
  if (!readBack || !t->IsRenderTarget()) {
    *surface = textureSurface;
    return DDI_OK;
  }
  if (!t->staging &&
      FAILED(c->device->CreateTexture(t->width, t->height, 1, 0, (D3DFORMAT)s_formats[t->m_format].d3d,
                                      D3DPOOL_SYSTEMMEM, &t->staging, nullptr))) {
    t->staging = nullptr;
    textureSurface->Release();
    return DDI_OUT_OF_VIDMEM;
  }
  IDirect3DSurface9* stagingSurface = nullptr;
  DX_CHECK(t->staging->GetSurfaceLevel(0, &stagingSurface));
  // GetRenderTargetData copies only into a system memory surface of the same size and format,
  // which is why the staging texture is created to match.
  HRESULT hr = c->device->GetRenderTargetData(textureSurface, stagingSurface);
  textureSurface->Release();
  if (SUCCEEDED(hr)) {
    *surface = stagingSurface;
    return DDI_OK;
  }
  stagingSurface->Release();
  if (hr == D3DERR_DRIVERINTERNALERROR) {
    c->driverError = 1;
    return DDI_RESET_WANTED;
  }
  if (hr == D3DERR_DEVICELOST)
    return DDI_LOST;
  if (hr == D3DERR_NOTAVAILABLE)
    return DDI_NOT_POSSIBLE;
  // Other errors are logged and answered with DDI_OK while *surface stays null, so callers need to
  // look at the pointer as well.
  LogMsg(2, "Texture %u: read-back failed (0x%08x)\n", id, (unsigned)hr);
  return DDI_OK;
}

// Looks up without creating: an unknown id gives 0 and a size of 0 x 0.
int IDxTextureGetSize(CDxContext* c, uint32_t id, uint32_t dims[2]) {
  CDxTexture* t = Find(c, id);
  dims[0] = t ? t->width : 0;
  dims[1] = t ? t->height : 0;
  return t ? 1 : 0;
}

void IDxTextureSetDetail(CDxContext* c, uint32_t d) {
  if (d == c->texDetail)
    return;
  c->texDetail      = d;
  // Reset before the loop because SetLod compares against the new texDetail; its test for a zero
  // count then prevents a wrap when a texture comes back to the global level.
  c->texCoarseCount = 0;
  if (c->devLost)
    return;
  for (CDxTexture* t = c->texFirst; t; t = t->next)
    SetLod(t, (t->flags & TEX_FINER) && d ? d - 1 : d);
}

// Fits this frame's textures, resourceBytes, and the other memory a into the video memory b. Too
// much lowers up to LOWER_PER_FRAME textures by one level each; a long quiet spell with room to
// spare raises one texture by one level.
void IDxTextureBudget(CDxContext* c, uint64_t a) {
  uint64_t b = c->videoMemoryAtReset;
  // Nothing is done while the budget is unknown, or when the other memory alone takes seven
  // eighths of it: with 256 MB, from 224 MB up.
  if (!b || a * 8 >= b * 7)
    return;
  uint64_t u = c->resourceBytes;
  s_candidates.Clear();
  auto eligible = [c](const CDxTexture* t) {
    return t->lastUse == c->frameCounter && !(t->flags & (TEX_FIXED_DETAIL | TEX_NO_BUDGET)) &&
           t->pool == POOL_MANAGED && Adjustable(t);
  };
  if (u + a > b) {
    c->texLastReduction = c->frameCounter;
    for (CDxTexture* t = c->texFirst; t; t = t->next)
      if (eligible(t) && t->lodOffset + 1 < t->levels)
        s_candidates.Add(t);
    // The sharpest textures go first, and among equals the one with the largest priority value.
    // The stable sort leaves full ties in list order, least recently used first.
    std::stable_sort(s_candidates.begin(), s_candidates.end(), [](const CDxTexture* x, const CDxTexture* y) {
      return x->lodOffset != y->lodOffset ? x->lodOffset < y->lodOffset : x->priority > y->priority;
    });
    for (uint32_t i = 0; i < s_candidates.Count() && i < LOWER_PER_FRAME && u + a > b; ++i) {
      CDxTexture* t      = s_candidates[i];
      uint64_t    before = t->memorySize;
      // A 1024 x 1024 texture of 32 bits with mips drops from 5592405 to 1398101 bytes at offset
      // 1, which takes 4194304 off u.
      SetLod(t, t->lodOffset + 1);
      u = u - std::min(u, before) + t->memorySize;
    }
    c->resourceBytes = (uint32_t)std::min<uint64_t>(u, 0xFFFFFFFFu);
  } else if (c->texCoarseCount && c->frameCounter - c->texLastReduction > RAISE_DELAY && u + a + RAISE_MARGIN < b) {
    for (CDxTexture* t = c->texFirst; t; t = t->next)
      if (eligible(t) && t->lodOffset > c->texDetail)
        s_candidates.Add(t);
    std::stable_sort(s_candidates.begin(), s_candidates.end(), [](const CDxTexture* x, const CDxTexture* y) {
      return x->lodOffset != y->lodOffset ? x->lodOffset > y->lodOffset : x->priority < y->priority;
    });
    for (CDxTexture* t : s_candidates) {
      // Candidates lie above texDetail, so lodOffset is at least 1 and the subtraction cannot
      // wrap.
      uint64_t w = std::max<uint64_t>(t->width >> (t->lodOffset - 1), 1);
      uint64_t h = std::max<uint64_t>(t->height >> (t->lodOffset - 1), 1);
      uint64_t finer = w * h * t->bitsPerPixel / 8 * 4 / 3;
      // The finer size must fit with a margin to spare, so that raising a texture does not push
      // the next frame straight back over the budget.
      if (u - std::min(u, t->memorySize) + finer + a + RAISE_MARGIN < b) {
        uint64_t before = t->memorySize;
        SetLod(t, t->lodOffset - 1);
        c->resourceBytes = (uint32_t)std::min<uint64_t>(u - std::min(u, before) + t->memorySize, 0xFFFFFFFFu);
        break;
      }
    }
  }
  // The array outlives the call, and a texture may be destroyed before the next one, so no
  // pointers are left in it.
  s_candidates.Clear();
}

void IDxTextureReleaseDeviceTextures(CDxContext* c, bool all) {
  // The device keeps a reference to each bound texture, so they are unbound before being released.
  IDxTextureUnbindAll(c);
  if (all) {
    // Destroy unlinks the head each time, so the loop runs until the list is empty.
    while (c->texFirst)
      Destroy(c->texFirst);
    c->texArray.Clear();
    c->texArray.Trim();
    c->texCoarseCount = 0;
    return;
  }
  for (CDxTexture* t = c->texFirst; t; t = t->next)
    if (t->pool == POOL_DEFAULT) {
      if (t->texture)
        t->texture->Release();
      if (t->staging)
        t->staging->Release();
      // The entry stays in the array and the list with a null texture, which is how
      // IDxTextureRecreate knows it; managed textures survive the reset.
      t->texture = nullptr;
      t->staging = nullptr;
    }
}

void IDxTextureRecreate(CDxContext* c) {
  // The masks come first because Create chooses its formats by them.
  IDxTextureCheckFormats(c);
  // Collected beforehand, since Destroy and Create change the list that is being walked.
  CArray<CDxTexture*> lost;
  for (CDxTexture* t = c->texFirst; t; t = t->next)
    if (!t->texture)
      lost.Add(t);
  // Render targets are rebuilt first, then resident textures, then the rest by falling size, so
  // the most demanding ones meet the emptiest memory.
  std::stable_sort(lost.begin(), lost.end(), [](const CDxTexture* x, const CDxTexture* y) {
    if (x->IsRenderTarget() != y->IsRenderTarget())
      return x->IsRenderTarget();
    if (((x->flags ^ y->flags) & TEX_RESIDENT) != 0)
      return (x->flags & TEX_RESIDENT) != 0;
    return x->memorySize > y->memorySize;
  });
  for (CDxTexture* t : lost) {
    // Saved because Destroy frees t.
    uint32_t id = t->m_textureId;
    Destroy(t);
    Create(c, id);
  }
}

// Works out which formats can be textures and which render targets for the current display mode
// and depth buffer. The device must have a depth surface at this point.
void IDxTextureCheckFormats(CDxContext* c) {
  IDirect3DDevice9* d     = c->device;
  IDirect3D9*       d3d   = IDxBindGet();
  IDirect3DSurface9* depth = nullptr;
  D3DSURFACE_DESC    depthDesc{};
  d->GetDepthStencilSurface(&depth);
  ASSERTMSG(depth, "depthBuffer");
  depth->GetDesc(&depthDesc);
  depth->Release();
  D3DDISPLAYMODE mode;
  DX_CHECK(d->GetDisplayMode(0, &mode));
  // Cleared first so that nothing survives from an earlier mode; the loop sets the bits again.
  c->adapter.devCaps &= ~(uint32_t)(DX_CAPS_RENDER_TARGETS | DX_CAPS_RT_ALPHA);
  c->texSupportedFormats = c->texSupportedRenderTargets = 0;
  UINT        adapter = c->adapter.ordinal;
  D3DDEVTYPE  type    = (D3DDEVTYPE)c->adapter.deviceType;
  for (uint32_t f = 0; f < FORMATS; ++f) {
    D3DFORMAT d3dFormat = (D3DFORMAT)s_formats[f].d3d;
    if (!d3dFormat || ((c->adapter.compatFlags & 0x8000) && (f == 0 || f == 1 || f == 4)))
      continue;
    // Any failure means unsupported: drivers answer INVALIDCALL for formats they do not know.
    if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, type, mode.Format, 0, D3DRTYPE_TEXTURE, d3dFormat)))
      c->texSupportedFormats |= 1u << f;
    // A render target format must also work together with the current depth buffer's format, since
    // both are used at once.
    if (!(c->adapter.compatFlags & 0x1000) &&
        SUCCEEDED(d3d->CheckDeviceFormat(adapter, type, mode.Format, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                         d3dFormat)) &&
        SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, type, mode.Format, d3dFormat, depthDesc.Format))) {
      c->texSupportedRenderTargets |= 1u << f;
      c->adapter.devCaps |= DX_CAPS_RENDER_TARGETS;
      if (s_formats[f].alpha)
        c->adapter.devCaps |= DX_CAPS_RT_ALPHA;
    }
  }
}

// Adds no reference, so the pointer is good only while the texture lives. Null for an unknown id
// or a texture released for a reset.
IDirect3DBaseTexture9* IDxTextureGetD3D(CDxContext* c, uint32_t id) {
  CDxTexture* t = Find(c, id);
  return t ? t->texture : nullptr;
}

// Bytes at the current detail, not at full size; 0 for an unknown id.
uint64_t IDxTextureMemorySize(CDxContext* c, uint32_t id) {
  CDxTexture* t = Find(c, id);
  return t ? t->memorySize : 0;
}

uint32_t IDxTextureDetailOffset(CDxContext* c, uint32_t id) {
  CDxTexture* t = Find(c, id);
  return t ? t->lodOffset : 0;
}
