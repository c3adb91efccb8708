#pragma once
// Inside the graphics layer: 2-D texture data, its file requests and its
// chain of pending modifications.

#include "engine/gr/grtexture.h"

struct GrTexMod;

// Flags the graphics layer stores and passes to the back end.
enum : uint32_t {
  GR_TEXTURE_SINGLE_LEVEL = 0x10,   // set with GR_TEXTURE_NO_MIPS
  GR_TEXTURE_TARGET_EXTRA = 0x200,  // render targets made with the extra flag
};

class CIGrTexture2dData : public CIGrTextureData {
 public:
  explicit CIGrTexture2dData(uint32_t flags);
  ~CIGrTexture2dData() override;

  void             AddOwner(CIGrTexture* owner, bool readOnly) override;
  void             RemoveOwner(CIGrTexture* owner) override;
  void             TransferToDevice() override;
  CIGrTextureData* Clone(uint32_t flags) override;
  void             Update() override;
  void             GetDesc(uint32_t dims[2], uint32_t* levels, uint32_t* flags) override;
  uint32_t         GetFlags() override { return m_flags; }
  GrFormat         GetFormat() override;
  uint32_t         GetType() override { return DDI_TEXTURE_2D; }
  bool             IsReady() override { return m_ready && !m_modHead; }
  bool             PrepareForModification() override;
  bool             SaveToFile(const wchar_t* fileName) override;
  void             FileDecoded(void* bits, GrFormat format, const Coord2u& dims, unsigned levels) override;
  // A load that failed: logged, not valid, transparent placeholder.
  void             FileFailed(const char* message, const wchar_t* name) override;
  void             FileForget() override { m_file = nullptr; }

  // Internal references (modification records, chain processing); the data
  // goes when the last owner and the last reference are gone.
  void Hold() { ++m_refs; }
  void Drop();

  bool IsRenderTarget() const { return (m_flags & DDI_TEXTURE_RENDER_TARGET) != 0; }
  // Levels from the given image: adopted when take is set and the block has
  // exactly this layout, else converted (and a given block freed).
  void SetBits(void** bits, GrFormat format, const Coord2u& dims, unsigned given, unsigned wanted, bool take);
  // Dropped bits come back from the file (waiting for the read).
  void RestoreBits();
  // Completes a pending file read, waiting for it.
  void FinishLoad();
  // The whole texture changed: devices drop their copies.
  void MarkChanged();
  void MarkDirty(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
  Coord2u LevelDims(unsigned level) const;
  unsigned LevelRule(const Coord2u& dims, unsigned wanted) const;

  void**       m_bits  = nullptr;
  Coord2u      m_dims  = {0, 0};
  uint32_t     m_dirty[4] = {0, 0, 0, 0};
  GrTexFile*   m_file  = nullptr;
  uint32_t     m_flags = 0;
  GrFormat     m_format = GR_FORMATS;
  unsigned     m_levels = 0;
  unsigned     m_ownerCount = 0;
  CIGrTexture* m_readOnlyTexture = nullptr;
  bool         m_ready   = false;
  bool         m_changed = false;
  bool         m_valid   = true;
  bool         m_dropped = false;  // bits given back after upload
  bool         m_inDirtyList   = false;
  bool         m_inPendingList = false;
  GrTexMod*    m_modHead = nullptr;
  GrTexMod*    m_modTail = nullptr;
  unsigned     m_refs    = 0;
};

CIGrTexture2dData* IGrTexture2dGet(HGrTexture texture);

// The modification chain (grtexmod.cpp).
// Applies a texture's pending modifications; with budget only while the
// frame's count is below its limit.
void IGrTextureProcessChain(CIGrTexture2dData* data, bool budget);
// Drops the records that target the data (it is being destroyed).
void IGrTextureDropChain(CIGrTexture2dData* data);
// The last owner went: records at the end of the chain that no one will see
// are dropped.
void IGrTextureDiscardUnseen(CIGrTexture2dData* data);
// A copy of source into the new data target, at once or queued.
void IGrTextureQueueCopy(CIGrTexture2dData* target, CIGrTexture2dData* source);
// Textures with pending modifications, within the frame's budget.
void IGrTextureUpdateModifications();
void IGrTextureResetModificationCount();
// Sends every dirty rectangle (start of a device flush).
void IGrTextureFlushDirtyRects();
// Leaves the module's lists (the data is being destroyed).
void IGrTextureLeaveLists(CIGrTexture2dData* data);
// Blits an image into a ready texture at once (texture sheets).
void IGrTextureBltImmediate(CIGrTexture2dData* target, void* const* bits, GrFormat format, const Coord2u& dims,
                            unsigned levels, uint32_t x, uint32_t y, const ImgRect& rect);
// Reports a conversion that took two passes.
void IGrTextureNoteSlowBlt(const char* where, GrFormat dest, GrFormat source, uint32_t flags);
// Live 2-D data objects (tests).
unsigned IGrTexture2dCount();
// Per frame (the device's end of frame): loads and modifications.
void IGrTextureUpdateFrame();

// Texture sheets of other formats and flags (fonts), and allocation with an
// image blitted at once into the rectangle's corner.
HGrTextureSheet IGrTextureSheetCreate(const GrDims& dims, unsigned pixelFormat, uint32_t flags);
HGrTexture      IGrTextureSheetAllocImage(HGrTextureSheet sheet, const GrDims& dataDims, void* const* bits,
                                          unsigned pixelFormat, const GrDims& dims, unsigned levels, ImgRect* outRect);
