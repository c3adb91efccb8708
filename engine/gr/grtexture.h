#pragma once
// Inside the graphics layer: texture owners and the shared texture data
// behind them. A handle names an owner; owners share one data object, which
// the back end reaches by its id (kind DDI_ID_TEXTURE_DATA).

#include <cstring>

#include "base/rtl/exe/file.h"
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

  // Textures read from files: the file's image with sides fit for a texture
  // (a block of the image library to take over), the file cannot be loaded
  // (message and the name as logged), and the request is going away.
  virtual void FileDecoded(void* bits, GrFormat format, const Coord2u& dims, unsigned levels) {
    (void)bits, (void)format, (void)dims, (void)levels;
  }
  virtual void FileFailed(const char* message, const wchar_t* shownName) { (void)message, (void)shownName; }
  virtual void FileForget() {}
};

// A texture file read over frames: one per kind, name and mip choice. A
// name is a path or an archive file name; lookups ignore case.
enum : unsigned { GR_TEXFILE_2D = 0, GR_TEXFILE_CUBE = 1, GR_TEXFILE_KINDS = 2 };
struct GrTexFile {
  wchar_t*         name;
  uint32_t         hash;  // of the case-folded name, XOR the mip key
  uint32_t         mipKey;
  uint32_t         stamp;  // frame of the last look
  CIGrTextureData* data;
  HFile            file;
  unsigned         kind;
  bool             pending;
  bool             hashed;  // found by later loads of the name
};
GrTexFile* IGrTexFileFind(unsigned kind, const wchar_t* name, uint32_t mipKey);
// A new request, found by name and waiting to be loaded.
GrTexFile* IGrTexFileCreate(unsigned kind, const wchar_t* name, uint32_t mipKey, CIGrTextureData* data);
void       IGrTexFileDelete(GrTexFile* record);
// Later loads of the name make a texture of their own.
void       IGrTexFileUnhash(GrTexFile* record);
// Waiting to be loaded again.
void       IGrTexFileRequeue(GrTexFile* record);
// One look: opens the file, and takes it once its read is complete (at once
// when waiting). False only when a path cannot be opened; an archive file
// that is not there yet is tried again later.
bool       IGrTexFileStep(GrTexFile* record, bool wait, uint32_t* bytesTaken);
// The first look at a new request, without waiting: the request its texture
// keeps, or none when the path cannot be opened (the request is deleted).
GrTexFile* IGrTexFileStart(GrTexFile* record);
// The per-frame look at the pending files of a kind: each at most every ten
// frames, and no more than about 64 KiB a frame.
void       IGrTexFilePoll(unsigned kind);
// The reason sides are refused, or none.
const char* IGrTextureCheckDims(const Coord2u& dims);

template <class T>
void IGrArrayRemove(CArray<T*>* list, const T* item) {
  for (uint32_t i = 0; i < list->Count(); ++i)
    if ((*list)[i] == item) {
      memmove(list->Ptr() + i, list->Ptr() + i + 1, (list->Count() - i - 1) * sizeof(T*));
      list->SetCount(list->Count() - 1);
      return;
    }
}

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
