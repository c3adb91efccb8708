#pragma once
// Inside the graphics layer: texture owners and the shared texture data
// behind them. A handle names an owner; owners share one data object, which
// the back end reaches by its id (kind DDI_ID_TEXTURE_DATA).

#include "engine/gr/grint.h"

class CIGrTexture;

class CIGrTextureData : public CIGrIdObject {
 public:
  ~CIGrTextureData() override {}
  virtual void             AddOwner(CIGrTexture* owner, bool readOnly) = 0;
  virtual void             RemoveOwner(CIGrTexture* owner)             = 0;
  virtual void             TransferToDevice()                          = 0;
  virtual CIGrTextureData* Clone(uint32_t flags)                       = 0;
  virtual void             Update()                                    = 0;
  virtual void             GetDesc(uint32_t dims[2], uint32_t* levels, uint32_t* flags) = 0;
  virtual uint32_t         GetFlags()                                  = 0;
  virtual GrFormat         GetFormat()                                 = 0;
  virtual uint32_t         GetType()                                   = 0;
  virtual bool             IsReady()                                   = 0;
  virtual bool             PrepareForModification()                    = 0;
  virtual bool             SaveToFile(const wchar_t* fileName)         = 0;
};

typedef void (*GrTextureReleaseProc)(CIGrTexture* owner, uintptr_t user);

class CIGrTexture : public CHandleObject {
 public:
  ~CIGrTexture() override;
  CIGrTextureData*     m_data    = nullptr;
  GrTextureReleaseProc m_release = nullptr;
  uintptr_t            m_user    = 0;
};

constexpr uint32_t GR_TEXTURE_KEY = HandleKey("grtx");

CIGrTexture* IGrTextureCreateOwner(CIGrTextureData* data, bool readOnly);
// Creation flags as stored: ownership transfer dropped, cursors and render
// targets single-level, single-level textures marked for the back end, and
// modifiable textures usable as blit sources.
uint32_t     IGrTextureNormalizeFlags(uint32_t flags);
CIGrTexture* IGrTextureGet(HGrTexture texture);
uint32_t     IGrTextureGetType(CIGrTexture* owner);
uint32_t     IGrTextureGetId(CIGrTexture* owner);
bool         IGrTextureIsReady(CIGrTexture* owner);
void         IGrTextureUpdate(CIGrTexture* owner);
// Copy-on-write: the owner gets data of its own unless it may change the
// data it shares in place.
void         IGrTextureMakeWritable(CIGrTexture* owner);
unsigned     IGrTextureCloneCount();
void         GrTextureSetReleaseCallback(CIGrTexture* owner, GrTextureReleaseProc proc, uintptr_t user);

// Alternative `index` of a texture format that a device may use in its
// place: 0 is the format itself; GR_FORMATS past the last one.
GrFormat IGrTextureFormatAlternative(GrFormat format, unsigned index);

// The back end's texture entries.
void     DdiTextureTransferred(uint32_t textureId);
void     DdiTextureBlt(uint32_t textureId, void* dest, uint32_t format, int32_t pitch, uint32_t level);
void     DdiTextureBltRect(uint32_t textureId, void* const* levelBits, uint32_t format, const int32_t* pitches,
                           const uint32_t dims[2], const DdiRect* rect, uint32_t levelCount);
void     DdiTextureCubeBlt(uint32_t textureId, uint32_t face, void* const* destLevels, uint32_t format, int32_t pitch,
                           uint32_t level);
void     DdiTextureGetDesc(uint32_t textureId, uint32_t dims[2], uint32_t* levels, uint32_t* flags);
int      DdiTextureGetFormat(uint32_t textureId, uint32_t index, uint32_t* format, uint32_t* bitsPerPixel);
uint32_t DdiTextureGetType(uint32_t textureId);
int      DdiTextureIsValid(uint32_t textureId);

// Live cube data objects (tests).
unsigned IGrTextureCubeCount();
