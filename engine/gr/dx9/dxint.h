#pragma once
// Inside the Direct3D 9 back end: the binding, the adapter records and the
// device context that every part of the back end works on.

#include <windows.h>
#include <d3d9.h>

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/ddi.h"
#include "engine/gr/dx9/shadergen/dxshadergen.h"
#include "engine/gr/dx9/shbin/dxshbin.h"

// One adapter as enumerated once per binding.
struct DxAdapter {
  uint32_t        ordinal;
  uint32_t        compatFlags;
  uint32_t        deviceType;
  uint32_t        devCaps;
  uint32_t        deviceId;
  uint32_t        vendorId;
  uint32_t        userClipPlanes;
  uint32_t        vsConstants;
  uint32_t        vsConstantBudget;
  uint32_t        nonMaskable;
  const uint32_t* msQuality;
  uint32_t        family[2];
  uint32_t        psVersion;
  uint32_t        textureStages;
  wchar_t         vendorName[32];
  uint32_t        vsVersion;
  uint32_t        videoMemory;
};

enum : uint32_t {
  DX_CAPS_CUBE_MIP         = 0x1,
  DX_CAPS_RENDER_TARGETS   = 0x80000,
  DX_CAPS_RT_ALPHA         = 0x100000,
  DX_CAPS_LINEAR_MIP       = 0x10,
  DX_CAPS_GAMMA            = 0x20,
  DX_CAPS_HARDWARE         = 0x40,
  DX_CAPS_HW_RASTER        = 0x80,
  DX_CAPS_HW_TNL           = 0x100,
  DX_CAPS_NONPOW2          = 0x4000,
  DX_CAPS_PS11             = 0x8000,
  DX_CAPS_PS14             = 0x10000,
  DX_CAPS_PS20             = 0x20000,
  DX_CAPS_REFERENCE        = 0x40000,
  DX_CAPS_STENCIL          = 0x200000,
  DX_CAPS_VS_IN_USE        = 0x400000,
  DX_CAPS_VS11             = 0x800000,
  DX_CAPS_ALWAYS           = 0x2000000,
};

// Pending-change bits of a settings update.
enum : uint32_t {
  DX_UPDATE_FPS        = 0x10,
  DX_UPDATE_GAMMA      = 0x20,
  DX_UPDATE_RECOVER    = 0x80,
  DX_UPDATE_POSITION   = 0x400,
  DX_UPDATE_SHADERS    = 0x1000,
  DX_UPDATE_FILTERING  = 0x24000,  // texture filter (metric 12) and trilinear (metric 14)
  DX_UPDATE_TITLE      = 0x10000,
  DX_UPDATE_RESET_ANY  = 0x2b8d,
  DX_UPDATE_DESKTOP    = 0x2005,
};

// The draw code's state on a device: what is set for the current draw, and
// shadows of the states and constants only the draw code sets.
struct DxDrawState {
  float          camera[4];
  const uint8_t* material;  // the current layer-set record, or none
  uint32_t       colorWrite, textureFactor, depthBias, zFunc, zWrite, zEnable;
  uint32_t       transformState;
  uint32_t       ambientColor;  // D3DRS_AMBIENT
  const uint8_t* item;          // the current draw record
  float          ambient[4];
  uint32_t       dirCount, dir[8], pointCount, point[8];
  uint32_t       fogFlags;  // item flags 0x100 and 0x200 as last applied
  float          projection[16], view[16], viewProj[16];
  uint32_t       pass;
  const uint8_t* shader;  // the current shader record
  uint32_t       samplerCount, texCoordCount;
  uint32_t       registers[54];  // per engine constant: register | count << 16, or -1
};

// Clip planes a device can enable: one bit each in its enable word.
enum : uint32_t { DX_MAX_CLIP_PLANES = 32 };

struct CDxContext {
  uint32_t           clipPlanes;
  uint32_t           deviceIndex;
  uint32_t           depthDisabled;
  DxAdapter          adapter;
  IDirect3DDevice9*  device;
  uint32_t           devLost;
  uint32_t           drawInBatch;
  uint32_t           resetRequested;
  uint32_t           frameCounter;
  uint32_t           videoMemoryAtReset;
  uint32_t           resourceBytes;
  float              hazeColor[4];
  uint32_t           hazeColorWord;
  uint32_t           hazeOn;
  float              hazeHeight[4];
  uint32_t           hazeHeightOn;
  float              hazeParams[4];
  uint32_t           inScene;
  uint32_t           lights[32][14];
  uint32_t           multisampleQuality;
  uint32_t           multisampleType;
  uint32_t           metric9;
  uint32_t           softwareVertexProcessing;
  uint32_t           stencil;
  uint32_t           trilinear;
  IDirect3DSurface9* backBuffer;
  D3DSURFACE_DESC    backBufferDesc;
  IDirect3DSurface9* scratch[2];
  CArray<float>      clipPlaneArray;  // four floats per plane
  uint32_t           clipFrustum;
  HCURSOR            cursor;
  int32_t            cursorHotSpot[2];
  uint32_t           cursorTexture;
  IDirect3DSurface9* autoDepth;
  IDirect3DSurface9* targetDepth;
  uint32_t           targetDepthSize[2];
  uint32_t           depthFormat;
  D3DDISPLAYMODE     displayMode;
  RECT               workArea;
  // The virtual screen as last seen: Wine sends no WM_DISPLAYCHANGE when its
  // screen takes its real size after start (see IDxDevicePresent).
  RECT               screen;
  D3DDISPLAYMODE     deviceMode;
  uint64_t           lastPresent;
  uint32_t           minFrameTime;
  uint32_t           devMode;
  STICKYKEYS         savedStickyKeys;
  RECT               client;
  RECT               margins;
  IDirect3DSurface9* readBack;
  uint32_t           readBackSize[2];
  uint32_t           readBackFormat;
  uint32_t           devRenderTarget;
  float              viewport[4];
  HMONITOR           monitor;
  HWND               devWindow;
  uint32_t           deferredBits;
  void*              declarations;     // vertex declaration cache, made on first need
  void*              bufferAllocator;  // vertex and index buffer allocator, made on first use
  // Device textures by texture id, and their list, least recently used first.
  CArray<struct CDxTexture*> texArray;
  struct CDxTexture*         texFirst;
  struct CDxTexture*         texLast;
  uint32_t                   texDetail;        // levels skipped at the top by the detail setting
  uint32_t                   texCoarseCount;   // textures coarser than the setting
  uint32_t                   texLastReduction; // frame of the last budget reduction
  uint32_t                   texBoundCount;
  uint32_t                   texBound[8];
  uint32_t                   texSupportedFormats;        // bit = pixel format
  uint32_t                   texSupportedRenderTargets;  // bit = pixel format
  uint32_t                   driverError;                // a read-back met a driver internal error
  // Device state shadows: per space, a mask of the states away from their
  // default and their values.
  uint32_t                   rsMask[2];
  uint32_t                   rsValue[64];
  uint32_t                   samplerMask[7];
  uint32_t                   samplerValue[7][32];
  uint32_t                   stageMask[7];
  uint32_t                   stageValue[7][32];
  float                      vsConstants[53][4];
  float                      psConstants[8][4];
  struct CDxShaderCache*     shaderCache;
  IDirect3DPixelShader9*     pixelShader;
  IDirect3DVertexShader9*    vertexShader;
  uint32_t                   vertexFormat;  // the extended FVF code last set for drawing
  // Shader objects by shader id, and their list.
  CArray<class CDxShader*>   shaderArray;
  class CDxShader*           shaderFirst;
  DxDrawState                draw;
  struct CDxPerfDisplay*     perfDisplay;  // made when first shown, gone with the device
};

// The graphics layer's callbacks, copied from the create record.
extern DdiCallbacks g_dxCallbacks;

// Binding.
bool               IDxBindLoad();
IDirect3D9*        IDxBindGet();
bool               IDxBindAcquire();
void               IDxBindRelease();
[[noreturn]] void  IDxCheckResultFailed(HRESULT result, const char* file, unsigned line);
#define DX_CHECK(expr)                                     \
  do {                                                     \
    HRESULT dxResult_ = (expr);                            \
    if (FAILED(dxResult_))                                 \
      IDxCheckResultFailed(dxResult_, __FILE__, __LINE__); \
  } while (0)
HRESULT IDxDeviceCreate(CDxContext* context, DWORD behaviour, D3DPRESENT_PARAMETERS* params);
void    IDxDeviceReleaseResources(CDxContext* context, bool withShaders);
void    IDxDeviceReleaseSurfaces(CDxContext* context, bool withDevice);
int     IDxDeviceDestroy(CDxContext* context);

// Adapters.
void     IDxEnumAdapters(IDirect3D9* d3d);
void     IDxEnumFree();
bool     IDxEnumGetAdapter(uint32_t index, DxAdapter* dest);
int      IDxEnumGetAdapterInfo(const uint8_t* record);
int      IDxEnumGetMode(const uint8_t* record);
uint32_t IDxSaturateVideoMemory(uint64_t bytes);

// Device window, modes, reset and present.
int  IDxDeviceInit(CDxContext* context, uint32_t adapter);
// The adapter's vendor name from the compatibility table, cut to maxChars
// with its terminator, and 1 in the flag when compatibility bit 0x400000 is
// clear.
void IDxDeviceGetAdapterName(CDxContext* context, uint32_t* flag, uint32_t maxChars, wchar_t* name);
int  IDxDeviceApplySettings(CDxContext* context, uint32_t bits);
bool IDxDeviceUpdate(CDxContext* context, uint32_t bits);
bool IDxDeviceReset(CDxContext* context);
// The monitor's rectangle and work area made to agree with the display mode
// of the adapter that drives that monitor (width x height).
void IDxFitMonitorToMode(RECT* monitor, RECT* work, uint32_t width, uint32_t height);
// The virtual screen as the system reports it now.
RECT IDxVirtualScreen();
int  IDxDeviceDestroyWindow(CDxContext* context);
int  IDxDeviceForceReset(CDxContext* context);
int  IDxDevicePresent(CDxContext* context, uint32_t skip);
int  IDxDeviceBeginScene(CDxContext* context);
void IDxDeviceEndScene(CDxContext* context);
void IDxDeviceRequestReset(CDxContext* context);

// Frame operations.
int  IDxDeviceClear(CDxContext* context, uint32_t flags, uint32_t color);
int  IDxDeviceSetClipPlanes(CDxContext* context, const uint8_t* record);
int  IDxDeviceApplyClipPlanes(CDxContext* context, const float* matrix);
int  IDxDeviceSetViewport(CDxContext* context, const uint8_t* record);
int  IDxDeviceApplyViewport(CDxContext* context);
int  IDxDeviceReadFrame(CDxContext* context, const uint8_t* record);
int  IDxDeviceSetRenderTarget(CDxContext* context, uint32_t textureId, uint32_t withDepth);
int  IDxDeviceCopyToTexture(CDxContext* context, uint32_t textureId);
int  IDxDeviceDisableCaps(CDxContext* context, uint32_t bits);
// The device's clip planes in clip space for a transform state: `matrix`
// takes world planes there (row vectors); frustum id -1 with no matrix sets
// them untransformed.
int      IDxDeviceSetClipFrustum(CDxContext* context, const float* matrix, uint32_t frustumId);
uint32_t IDxDeviceGetClipFrustum(const CDxContext* context);
void IDxDeviceSetGamma(CDxContext* context);
void IDxDeviceUpdateCursor(CDxContext* context);
uint32_t IDxFormatFromD3D(D3DFORMAT format);  // DDI_INVALID_ID for formats without a pixel format

// A metric of the device's current mode, or `otherwise` when it is not set.
uint32_t IDxGetMetric(const CDxContext* context, uint32_t metric, uint32_t otherwise);
void     IDxSetMetric(const CDxContext* context, uint32_t mode, uint32_t metric, uint32_t value);

// The performance display: one page per performance graph, drawn over the
// frame before present and read-back while shown.
CDxPerfDisplay* IDxPerfDisplayCreate(CDxContext* context);
void            IDxPerfDisplayDestroy(CDxPerfDisplay* display);
int             IDxDeviceShowPerfDisplay(CDxContext* context, uint32_t show);
int             IDxPerfGraphSample(CDxContext* context, const uint8_t* record);
void            IDxPerfGraphRelease(CDxContext* context, uint32_t graphId);
void            IDxPerfDisplayRender(CDxContext* context);
// Tab (backwards with Shift) and Alt with a digit or letter.
void            IDxPerfDisplayCycle(CDxPerfDisplay* display, bool backwards);
void            IDxPerfDisplayToggleKey(CDxPerfDisplay* display, wchar_t key);
// The graph id of the page shown, 0 when none (tests).
uint32_t        IDxPerfDisplayPage(const CDxContext* context);
// Grid value i of 1..10 as the display labels it.
void            IDxPerfFormatValue(float minimum, float maximum, unsigned i, wchar_t out[32]);

// Vertex declarations. Extended FVF codes (DX_FVF_TANGENT and the others):
// three bits of their own over the texture size bits of sets 0 and 1, never
// given to SetFVF.
uint32_t                     IDxFvfFromGr(uint32_t grfvf);
void                         IDxSetVertexFormat(CDxContext* context, uint32_t fvf);
IDirect3DVertexDeclaration9* IDxFvfCreateDeclaration(CDxContext* context, uint32_t fvf);
void                         IDxFvfReleaseDeclarations(CDxContext* context);
unsigned                     IDxFvfDeclarationCount(const CDxContext* context);

// Device textures.
enum : uint32_t { DX_SAMPLERS = 7 };
uint32_t IDxFormatBitsPerPixel(uint32_t d3dFormat);
uint64_t IDxSurfaceBytes(const D3DSURFACE_DESC& desc);
void     IDxTextureDelete(CDxContext* context, uint32_t textureId);
void     IDxTextureMarkUsed(CDxContext* context, const uint8_t* record);
void     IDxTextureBind(CDxContext* context, uint32_t samplerCount, const uint32_t* textureIds, float priority);
void     IDxTextureUnbindAll(CDxContext* context);
int      IDxTextureUpdateRect(CDxContext* context, uint32_t textureId, const DdiRect& rect);
int      IDxTextureGetSurface(CDxContext* context, uint32_t textureId, bool readBack, bool renderTargetsOnly,
                              uint32_t* format, uint32_t dims[2], IDirect3DSurface9** surface);
int      IDxTextureGetSize(CDxContext* context, uint32_t textureId, uint32_t dims[2]);
void     IDxTextureSetDetail(CDxContext* context, uint32_t detail);
void     IDxTextureBudget(CDxContext* context, uint64_t surfaceBytes);
void     IDxTextureReleaseDeviceTextures(CDxContext* context, bool all);
void     IDxTextureRecreate(CDxContext* context);
void     IDxTextureCheckFormats(CDxContext* context);
uint32_t IDxDeviceGetRenderTarget(const CDxContext* context);
D3DFORMAT IDxDeviceGetBackBufferFormat(CDxContext* context);

// Generated vertex shaders: the shader of a key, or none (logged) when the
// generator or the device refuses it; the constant map receives the engine
// constants it reads.
IDirect3DVertexShader9* IDxShaderCreateGenerated(CDxContext* context, uint32_t key, uint32_t fvf,
                                                 uint32_t descriptorCount, const uint32_t* descriptors,
                                                 uint32_t paletteSize, CArray<uint32_t>* constantMap);

// State blocks: mask words (two for render states, one otherwise), then one
// value per set bit in ascending order. A state outside the mask stands for
// its default. Applying a block sends only the states that differ from the
// shadows, and returns the states of the previous block to their defaults.
enum : uint32_t { DX_RS_COUNT = 64, DX_SAMPLER_STATE_COUNT = 32, DX_TSS_COUNT = 32, DX_STATE_UNITS = 7 };
void IDxShaderApplyRenderStates(CDxContext* context, uint32_t count, const uint32_t* block);
void IDxShaderApplySamplerStates(CDxContext* context, uint32_t sampler, uint32_t count, const uint32_t* block);
void IDxShaderApplyStageStates(CDxContext* context, uint32_t stage, uint32_t count, const uint32_t* block);
// One render or stage state through the same shadows.
void IDxShaderSetRenderState(CDxContext* context, uint32_t state, uint32_t value);
void IDxShaderSetStageState(CDxContext* context, uint32_t stage, uint32_t state, uint32_t value);
// After device creation or reset: every state with a default set, the
// shadows emptied, the constant shadows sent again.
void IDxShaderResetStates(CDxContext* context);
// Before the device draws its own overlays: alpha blending, point sampling
// and texture times diffuse on stage 0, no pixel shader.
void IDxShaderSetDefaultStates(CDxContext* context);

// The pixel shader (none: the fixed pipeline) through its shadow.
void IDxShaderSetPixelShader(CDxContext* context, IDirect3DPixelShader9* shader);

// The fog colour through the render-state shadow, outside its mask: blocks
// that leave the fog colour out keep it.
void IDxShaderSetFogColor(CDxContext* context, uint32_t color);

// What a pass hands the draw code.
struct DxPassData {
  const CArray<uint32_t>* pixelConstants;  // (id, register word) pairs, or none
  uint32_t                samplerCount;
  const uint32_t*         samplerLayers;    // the material layer each sampler reads
  uint32_t                coordCount;
  const uint32_t*         coordInfo;        // coordinate descriptors (0x10000: 3-D transform)
  const uint32_t*         coordGeneration;  // transform words: -1 none, 0x100 perturbation
  uint32_t                flags;
};
namespace IDx9 { struct DxStageDevice; }
// What the stage compiler needs of the context's device.
void IDxStageDeviceOf(CDxContext* context, IDx9::DxStageDevice* device);
// Applies a compiled pass (n stage records, the end record included; words
// as the stage compiler writes them) and fills out's stage fields; the
// pixel shader and its constants are the caller's.
void IDxStageApplyPass(CDxContext* context, const uint32_t* words, uint32_t n, DxPassData* out);
// A pass's pixel shader and optional vertex shader (-1: none) in the shader
// cache: whether the device took both; releasing both.
bool IDxShaderPairTaken(CDxContext* context, uint32_t pixelId, uint32_t vertexId);
void IDxShaderPairRelease(CDxContext* context, uint32_t pixelId, uint32_t vertexId);
// A material's shader on the device: a binary material shader or a stage
// program. Linked into its context's list and held in its shaderArray slot.
class CDxShader {
 public:
  CDxShader(CDxContext* context, uint32_t shaderId);
  virtual ~CDxShader();
  // Applies the pass's states; false when the pass cannot be drawn.
  virtual bool     BeginPass(uint32_t pass, DxPassData* out) = 0;
  virtual uint32_t GetPassCount() = 0;
  // Vertex shader id (-1 asks for a generated shader), key bits and the
  // texture-coordinate generation words of a pass.
  virtual void GetPassVertexInfo(uint32_t pass, uint32_t* vertexShaderId, uint32_t* keyBits, uint32_t* genCount,
                                 const uint32_t** genWords) = 0;
  virtual bool IsValid() = 0;

  CDxContext* m_context;
  uint32_t    m_id;
  CDxShader*  m_prev;
  CDxShader*  m_next;
};
// The shader object of an id, or none.
CDxShader* IDxShaderFind(CDxContext* context, uint32_t shaderId);
// The shader object of an id, made on first use: a binary material shader
// when the material has usable binary data, else a stage program; none
// (logged) for an id that names no shader.
CDxShader* IDxShaderGet(CDxContext* context, uint32_t shaderId);
// The answer to a material validation: DDI_OK when the shader can be drawn,
// else DDI_NOT_POSSIBLE.
int IDxShaderValidate(CDxContext* context, uint32_t shaderId);
// The two kinds of shader objects; a binary shader without passes is left
// for the caller to delete.
CDxShader* IDxStageProgramCreate(CDxContext* context, uint32_t shaderId);
CDxShader* IDxShaderBinaryCreate(CDxContext* context, uint32_t shaderId);
// The shader object of a material made of material programs (built, or
// without passes when the device cannot draw it); none for other materials.
CDxShader* IDxProgramShaderCreate(CDxContext* context, uint32_t shaderId);
// Applies the pass: false when the shader has no pass; sets *lastPass.
bool IDxShaderBeginPass(CDxContext* context, uint32_t shaderId, uint32_t pass, DxPassData* out, bool* lastPass);
void IDxShaderDelete(CDxContext* context, uint32_t shaderId);
// Every shader object, then the shader cache.
void IDxShaderReleaseAll(CDxContext* context);
// The checks of a binary shader's technique against this device, made when it
// is loaded: false, logged, for a pass that could break the device's states.
bool IDxShaderCheckBinaryTechnique(CDxContext* context, uint32_t shaderId, const DxShbinChunk& chunk,
                                   const DxShbinTechnique& technique);
// A material constant of a draw: {index, four floats}, lists sorted by index.
struct DxMaterialConstant {
  uint32_t index;
  float    value[4];
};
// A material constant's four floats: the draw's own (found by binary search),
// else the graphics device's when the index is below its count, else none.
const float* IDxMaterialConstant(CDxContext* context, uint32_t index, const DxMaterialConstant* list,
                                 uint32_t count);
// Sets the vertex shader of a pass and fills `registers` with the register
// word (register | count << 16) of each engine constant it reads, -1 for the
// others; its material constants are sent from `constants`, else from the
// graphics device's array. False when no vertex shader exists for the pass
// (the device refused even the simplest key): the draw is skipped.
bool IDxShaderSelectVertexShader(CDxContext* context, uint32_t shaderId, uint32_t itemFlags, uint32_t pass,
                                 uint32_t fvf, uint32_t dirLights, uint32_t pointLights,
                                 const DxMaterialConstant* constants, uint32_t constantCount,
                                 uint32_t registers[DX_VSC_COUNT]);
// Item flags the vertex shader choice reads.
enum : uint32_t { DX_ITEM_HALF_LAMBERT = 0x800, DX_ITEM_NO_HAZE = 0x100 };

// Bones a generated vertex shader may hold on this device: 0 without vertex
// shaders; geosets with more groups are skinned on the processor.
uint32_t IDxShaderMaxBones(const CDxContext* context);

// Draw batches.
int  IDxDrawBatch(CDxContext* context, const uint8_t* batch, uint32_t bytes);
// Places the batch's draws and orders them; tests read the order.
void IDxDrawBuildList(CDxContext* context, const uint8_t* batch, uint32_t bytes);
// Tests only: the draw records of the last list in draw order.
uint32_t IDxDrawGetOrder(const uint8_t** items, uint32_t max);
// Device reset: every draw shadow back to its default.
void IDxDrawResetState(CDxContext* context);
// After a present or a read-back: the next draw sets its vertex format again.
void IDxDrawInvalidateFormat(CDxContext* context);
// Vertex constants by register word (register | count << 16) and pixel
// constants, sent only when they differ from the shadows.
void IDxSetVertexConstant(CDxContext* context, uint32_t registerWord, const float value[4]);
void IDxSetVertexConstants(CDxContext* context, uint32_t registerWord, const float* values);
void IDxSetPixelConstant(CDxContext* context, uint32_t reg, const float value[4]);
// 4 x 4 matrices, row vectors: out = a x b; transpose in place; inverse by
// cofactors on the determinant's magnitude (mirrored matrices invert too),
// false and the zero matrix when it is at most 1e-8.
void DxMatrixMultiply(float out[16], const float a[16], const float b[16]);
void DxMatrixTranspose(float m[16]);
bool DxMatrixInverse(float out[16], const float m[16]);

// The graphics layer's slots for transform states and layer sets; the model
// slots (39-43) are declared with the records in ddi.h.
enum : uint32_t {
  DX_SLOT_STATE_MATRICES = 38,
};
typedef void (*DxLayerSetProc)(uint32_t layerSetId, uint32_t* count, const uint32_t** textureIds);  // slot 0
typedef void (*DxStateMatricesProc)(uint32_t stateId, float view[16], float projection[16], float eye[3]);

// The device's limits for binary passes.
DxShbinDeviceLimits IDxShaderDeviceLimits(const CDxContext* context);

// The context of a device index, or none (tests).
CDxContext* IDxContextGet(uint32_t deviceIndex);

// Tests only: wraps every Direct3D device the back end creates.
typedef IDirect3DDevice9* (*DxDeviceHook)(IDirect3DDevice9* device);
void IDxSetDeviceHook(DxDeviceHook hook);

// Tests only: a device texture's Direct3D texture, memory size and detail offset.
IDirect3DBaseTexture9* IDxTextureGetD3D(CDxContext* context, uint32_t textureId);
uint64_t               IDxTextureMemorySize(CDxContext* context, uint32_t textureId);
uint32_t               IDxTextureDetailOffset(CDxContext* context, uint32_t textureId);
