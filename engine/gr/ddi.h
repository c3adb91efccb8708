#pragma once
// The device driver interface between the graphics layer and its back end:
// command records, their codes and payloads, the result codes, the typed ids
// and the table of functions through which the back end reads the graphics
// layer's objects.
//
// A record is a run of little-endian 32-bit words: its byte size (header
// included), its code, then the payload. Records lie back to back. Fields that
// carry an address or a window handle are pointer-sized, so they fit on 64-bit
// builds; on 32-bit builds every record keeps its 32-bit word layout.

#include <cstdint>
#include <cstring>

struct GrMatrix;
struct GrPlane;

enum : uint32_t {
  DDI_INVALID_ID = 0xFFFFFFFF,
  DDI_IDS        = 11,
  DDI_CALLBACKS  = 44,
  DDI_RECORD_HEADER_BYTES = 8,
};

// Id kinds.
enum : uint32_t {
  DDI_ID_LAYERS       = 0,
  DDI_ID_DEVICE       = 1,
  DDI_ID_DYNAMIC      = 2,
  DDI_ID_TRANSFORM    = 3,
  DDI_ID_GEOSET       = 4,
  DDI_ID_MODEL        = 5,
  DDI_ID_PERF_GRAPH   = 6,
  DDI_ID_SHADER       = 7,
  DDI_ID_PROGRAM_0    = 8,
  DDI_ID_PROGRAM_1    = 9,
  DDI_ID_TEXTURE_DATA = 10,
};

enum : uint32_t {
  DDI_CMD_CLEAR             = 0,
  DDI_CMD_CLIP_PLANES       = 1,
  DDI_CMD_DESTROY_WINDOW    = 2,
  DDI_CMD_COPY_TO_TEXTURE   = 3,
  DDI_CMD_CURSOR            = 4,
  DDI_CMD_DESTROY           = 5,
  DDI_CMD_DISABLE_CAPS      = 6,
  DDI_CMD_ADAPTER_NAME      = 7,
  DDI_CMD_GET_WINDOW        = 8,
  DDI_CMD_HAZE              = 9,
  DDI_CMD_FADE              = 10,
  DDI_CMD_WINDOW_COMMAND    = 11,
  DDI_CMD_CREATE            = 12,
  DDI_CMD_RESET             = 13,
  DDI_CMD_DEBUG             = 14,
  DDI_CMD_PRESENT           = 15,
  DDI_CMD_READ_FRAME        = 16,
  DDI_CMD_SETTINGS          = 17,
  DDI_CMD_RENDER_TARGET     = 18,
  DDI_CMD_VIEWPORT          = 20,
  DDI_CMD_DRAW_BATCH        = 21,
  DDI_CMD_BATCH_LAYERS      = 22,
  DDI_CMD_DRAW_DYNAMIC      = 23,
  DDI_CMD_DRAW_GEOSET       = 24,
  DDI_CMD_BATCH_SHADER      = 25,
  DDI_CMD_ADAPTER_INFO      = 26,
  DDI_CMD_ENUM_MODE         = 27,
  DDI_CMD_RELEASE_ID        = 28,
  DDI_CMD_LIGHTS            = 29,
  DDI_CMD_GRAPH_SAMPLE      = 30,
  DDI_CMD_VALIDATE_MATERIAL = 32,
  DDI_CMD_PRELOAD_TEXTURES  = 33,
  DDI_CMD_TEXTURE_DIRTY     = 34,
  DDI_CMDS                  = 35,
};

// Results of a record and of a submission.
enum : int {
  DDI_OK             = 0,
  DDI_SETTINGS_FAILED = 1,
  DDI_LOST           = 2,
  DDI_RESET_WANTED   = 3,
  DDI_NO_DEVICE      = 4,
  DDI_NO_D3D         = 5,
  DDI_BAD_MODE_INDEX = 6,
  DDI_NOT_POSSIBLE   = 7,
  DDI_OUT_OF_VIDMEM  = 8,
  DDI_FAILED         = 9,
};

// Texture kinds and the texture flags the back end reads.
enum : uint32_t {
  DDI_TEXTURE_2D              = 0,
  DDI_TEXTURE_CUBE            = 2,
  DDI_TEXTURE_RENDER_TARGET   = 0x10000,
  DDI_TEXTURE_TRANSFER_DEVICE = 0x20000,
  DDI_TEXTURE_FACES           = 6,
};

// Clear flags of DDI_CMD_CLEAR.
enum : uint32_t { DDI_CLEAR_COLOR = 1, DDI_CLEAR_DEPTH = 2, DDI_CLEAR_STENCIL = 4 };

// The back end's single entry: runs the records for one device; 0 when every
// record was accepted, otherwise the first failure.
int DdiSubmit(uint32_t deviceId, uint32_t byteCount, const void* records);

// Read-back: the back end calls the copy function of DDI_CMD_READ_FRAME with
// the record's user value, the destination format and size, then its locked
// surface: pitch, pixel format, size and bits; pitch 0 and null bits when it
// has no surface to give (the destination is then cleared).
typedef void (*DdiReadFrameProc)(void* user, uint32_t destFormat, const uint32_t destDims[2], int32_t pitch,
                                 uint32_t sourceFormat, const uint32_t sourceDims[2], const void* bits);

#pragma pack(push, 4)
struct DdiCmdHeader {
  uint32_t size, code;
};
struct DdiCmdClear {
  uint32_t size, code, flags, color;
};
struct DdiCmdPresent {
  uint32_t size, code, skip;
};
struct DdiCmdSettings {
  uint32_t size, code, mask;
};
struct DdiCmdDebug {
  uint32_t size, code, showPerfDisplay;
};
struct DdiCmdViewport {
  uint32_t size, code;
  float    x0, y0, x1, y1;
  uint32_t inFrame;
};
struct DdiCmdHaze {
  uint32_t size, code, color;
  float    zNear, zFar;
  uint32_t inFrame;
};
struct DdiCmdFade {
  uint32_t size, code;
  float    zNear, zFar;
  uint32_t inFrame;
};
struct DdiCmdCreate {
  uint32_t  size, code, createValue;
  uintptr_t callbacks;  // const DdiCallbacks*
};
struct DdiCmdGetWindow {
  uint32_t  size, code;
  uintptr_t outWindow;  // void**
};
struct DdiCmdReadFrame {
  uint32_t  size, code;
  uintptr_t proc;  // DdiReadFrameProc
  uint32_t  format, width, height;
  uintptr_t user;  // the caller's image
};
struct DdiCmdAdapterInfo {
  uint32_t  size, code, adapter, nameChars;
  uintptr_t outName, outCaps, outVideoMemory;  // wchar_t*, uint32_t*, uint32_t*
};
// The adapter's vendor name (at most maxChars characters with the
// terminator) and a flag that is 1 when the adapter's driver is trusted.
struct DdiCmdAdapterName {
  uint32_t  size, code;
  uintptr_t outFlag;  // uint32_t*
  uint32_t  maxChars;
  uintptr_t outName;  // wchar_t*
};
struct DdiCmdEnumMode {
  uint32_t  size, code, adapter, index;
  uintptr_t outWidth, outHeight, outColorBits, outRefreshRate;  // uint32_t* each
};
struct DdiCmdReleaseId {
  uint32_t size, code, type, id;
};
struct DdiCmdValidateMaterial {
  uint32_t size, code, shaderId;
};
struct DdiCmdWindowCommand {
  uint32_t size, code, command, a, b;
};
// Followed by valueCount 32-bit sample values.
struct DdiCmdGraphSample {
  uint32_t size, code, graphId, valueCount;
};
struct DdiCmdClipPlanes {
  uint32_t size, code, inFrame, count;  // then count planes of four floats
};
struct DdiCmdDisableCaps {
  uint32_t size, code, mask;
};
struct DdiCmdCopyToTexture {
  uint32_t size, code, textureId;
};
struct DdiCmdCursor {
  uint32_t size, code, textureId;
  int32_t  hotSpotX, hotSpotY;
};
struct DdiCmdRenderTarget {
  uint32_t size, code, textureId, withDepth;
};
// Followed by wordCount 32-bit masks: bit b of word w names texture 32 w + b.
struct DdiCmdTextureUsage {
  uint32_t size, code, wordCount;
};
struct DdiRect {
  int32_t x0, y0, x1, y1;
};
struct DdiCmdTextureRegion {
  uint32_t size, code, textureId;
  DdiRect  rect;
};
// A draw batch: the header, then nested records up to `end` bytes from the
// header's start (the first nested record starts at the header's own size):
// layer-set (material) records, shader records and draw records.
struct DdiCmdDrawBatch {
  uint32_t size, code;
  uint32_t ambient;  // D3DCOLOR; the global ambient colour, 0
  uint32_t end;
};
struct DdiCmdBatchLayers {
  uint32_t size, code, layerSetId;
  float    priority;  // nearest view depth of the layer set this pass
};
struct DdiCmdBatchShader {
  uint32_t size, code, shaderId, shaderFlags;
};
// One of a draw's material constants; a draw's list is sorted by index.
struct DdiMatConst {
  uint32_t index;
  float    value[4];
};
// Draw of a dynamic geometry source (DDI_CMD_DRAW_DYNAMIC) or of a geoset
// (DDI_CMD_DRAW_GEOSET).
struct DdiCmdDraw {
  uint32_t  size, code;
  uint32_t  modelId, submodel;
  uint32_t  sourceId;       // dynamic source id or geoset id
  uint32_t  transformState;
  uint32_t  itemFlags;      // the material flags
  uint32_t  color;          // D3DCOLOR
  uint32_t  run;            // draws of one run may be regrouped by vertex format
  uint32_t  lightMask;      // bit n: light slot n
  uintptr_t constants;      // const DdiMatConst*
  uint32_t  constantCount;
};
#pragma pack(pop)

static_assert(sizeof(void*) != 4 || sizeof(DdiCmdCreate) == 16, "create record");
static_assert(sizeof(void*) != 4 || sizeof(DdiCmdGetWindow) == 12, "window record");
static_assert(sizeof(void*) != 4 || sizeof(DdiCmdReadFrame) == 28, "read-back record");
static_assert(sizeof(void*) != 4 || sizeof(DdiCmdAdapterInfo) == 28, "adapter record");
static_assert(sizeof(void*) != 4 || sizeof(DdiCmdEnumMode) == 32, "mode record");
static_assert(sizeof(void*) != 4 || sizeof(DdiCmdAdapterName) == 20, "adapter name record");
static_assert(sizeof(DdiCmdCursor) == 20 && sizeof(DdiCmdRenderTarget) == 16 && sizeof(DdiCmdTextureRegion) == 28,
              "texture records");
static_assert(sizeof(void*) != 4 || sizeof(DdiCmdDraw) == 48, "draw record");
static_assert(sizeof(DdiCmdDrawBatch) == 16 && sizeof(DdiCmdBatchLayers) == 16 && sizeof(DdiCmdBatchShader) == 16 &&
                  sizeof(DdiMatConst) == 20,
              "batch records");
static_assert(sizeof(DdiCmdViewport) == 28 && sizeof(DdiCmdHaze) == 24 && sizeof(DdiCmdFade) == 20, "records");

// Records are only 4-byte aligned: read and write them by copy.
template <class T>
inline T DdiRead(const void* record) {
  T value;
  memcpy(&value, record, sizeof(T));
  return value;
}
template <class T>
inline T* DdiPtr(uintptr_t field) {
  return reinterpret_cast<T*>(field);
}

// The functions the back end calls, by slot. Slots of modules that are not
// built yet stay empty.
typedef void (*DdiProc)();
struct DdiCallbacks {
  DdiProc materialGetLayers;                                                     // 0
  void (*nop)();                                                                 // 1
  void (*deviceGetMaterialConstants)(uint32_t deviceId, uint32_t* count, const float** constants);  // 2
  int (*deviceGetMetric)(uint32_t deviceId, uint32_t metric, uint32_t* value);  // 3
  int (*deviceGetMode)(uint32_t deviceId, uint32_t* mode);                       // 4
  void* (*deviceGetParentWindow)(uint32_t deviceId);                             // 5
  const char* (*deviceGetTitle)(uint32_t deviceId);                              // 6
  void (*deviceSetMetric)(uint32_t deviceId, uint32_t mode, uint32_t metric, uint32_t value, int notify);  // 7
  void (*deviceSetMode)(uint32_t deviceId, uint32_t mode, int markAll);          // 8
  void (*deviceNotifyReset)(uint32_t deviceId);                                  // 9
  // 10-13: dynamic geometry sources by id. Output writes the source's
  // vertices and indices; 0 when the source cannot be drawn (skip the draw).
  uint32_t (*dynamicGetFvf)(uint32_t sourceId);                                  // 10
  uint32_t (*dynamicGetIndexCount)(uint32_t sourceId);                           // 11
  uint32_t (*dynamicGetVertexCount)(uint32_t sourceId);                          // 12
  int (*dynamicOutputVertices)(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                               uint16_t* indices, uint32_t sourceId, uint32_t stateId,
                               const GrMatrix* modelTransforms, uint32_t* transformed, uint32_t passThrough);  // 13
  // 14-15: per-vertex plane distances and vertex conversion (no transform).
  void (*fvfPlaneDistances)(float* out, const void* vertices, uint32_t fvf, unsigned count,
                            const GrPlane* planes);                              // 14
  void (*fvfConvert)(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, unsigned count,
                     const GrMatrix* matrices);                                  // 15
  // 16-17: a geoset's indices (each below the active vertex count) and
  // vertices.
  void (*geosetGetIndices)(uint32_t geosetId, uint32_t* indexCount, const uint16_t** indices,
                           uint32_t* activeVertexCount);                         // 16
  void (*geosetGetVertices)(uint32_t geosetId, uint32_t* vertexCount, const void** vertices,
                            uint32_t* fvf);                                      // 17
  void (*idMarkKnown)(uint32_t deviceId, uint32_t type, uint32_t id);            // 18
  DdiProc modelGetTag;                                                           // 19
  void (*perfAddCounter)(uint32_t counter, uint32_t amount);                     // 20
  // 21: a graph's description; the series and toggle counts are 0 for a
  // graph that is gone, and nothing else is written then.
  void (*perfGraphGetDesc)(uint32_t graphId, const wchar_t** title, uint32_t* seriesCount,
                           const wchar_t* const** seriesNames, const uint32_t** seriesColors, float* rangeMin,
                           float* rangeMax, uint32_t* toggleCount, const wchar_t* const** toggleNames,
                           uint32_t* toggleMask);
  void (*perfGraphSetToggles)(uint32_t graphId, uint32_t mask);                  // 22
  DdiProc material[21];                                                          // 23-43
};
static_assert(sizeof(DdiCallbacks) == DDI_CALLBACKS * sizeof(void*), "44 slots");

// The texture entries among slots 23-43, each taking a texture data id (id
// kind 10). Pitches are in bytes; levels count from the largest.
enum : uint32_t {
  DDI_SLOT_TEXTURE_TRANSFERRED = 30,
  DDI_SLOT_TEXTURE_BLT         = 31,
  DDI_SLOT_TEXTURE_BLT_RECT    = 32,
  DDI_SLOT_TEXTURE_CUBE_BLT    = 33,
  DDI_SLOT_TEXTURE_GET_DESC    = 34,
  DDI_SLOT_TEXTURE_GET_FORMAT  = 35,
  DDI_SLOT_TEXTURE_GET_TYPE    = 36,
  DDI_SLOT_TEXTURE_IS_VALID    = 37,
};
// The device holds its own copy now: the graphics layer may drop its memory copy.
typedef void (*DdiTextureTransferredProc)(uint32_t textureId);
// One level of a 2-D texture, converted to `format`, written at `dest` rows
// `pitch` bytes apart.
typedef void (*DdiTextureBltProc)(uint32_t textureId, void* dest, uint32_t format, int32_t pitch, uint32_t level);
// The rectangle (of level 0; halved per level, at least one texel) of every
// level: levelBits and pitches hold levelCount entries; dims is level 0's size.
typedef void (*DdiTextureBltRectProc)(uint32_t textureId, void* const* levelBits, uint32_t format,
                                      const int32_t* pitches, const uint32_t dims[2], const DdiRect* rect,
                                      uint32_t levelCount);
// One level of one face (0-5) of a cube texture; destLevels holds the
// destination of each level, of which `level` is written.
typedef void (*DdiTextureCubeBltProc)(uint32_t textureId, uint32_t face, void* const* destLevels, uint32_t format,
                                      int32_t pitch, uint32_t level);
typedef void (*DdiTextureGetDescProc)(uint32_t textureId, uint32_t dims[2], uint32_t* levels, uint32_t* flags);
// Alternative `index` of the texture's formats: 1 with a format, 0 past the
// last one (format 23 and 0 bits then).
typedef int (*DdiTextureGetFormatProc)(uint32_t textureId, uint32_t index, uint32_t* format,
                                       uint32_t* bitsPerPixel);
typedef uint32_t (*DdiTextureGetTypeProc)(uint32_t textureId);  // DDI_TEXTURE_2D or DDI_TEXTURE_CUBE
typedef int (*DdiTextureIsValidProc)(uint32_t textureId);

// A typed entry of slots 23-43, or null when the slot is empty.
template <class Proc>
inline Proc DdiSlot(const DdiCallbacks& table, uint32_t slot) {
  return reinterpret_cast<Proc>(table.material[slot - 23]);
}
template <class Proc>
inline void DdiSetSlot(DdiCallbacks& table, uint32_t slot, Proc proc) {
  table.material[slot - 23] = reinterpret_cast<DdiProc>(proc);
}

// Model entries, by model id (id kind 5) and submodel index. Each answers
// from a buffer of its own, valid until its next call. Index words of -1
// leave their entry unwritten; a word whose low byte reaches the model's
// list is logged and gives zeros (perturbation) or the identity (texture).
enum : uint32_t {
  DDI_SLOT_MODEL_DEPTH_PLANES  = 39,
  DDI_SLOT_MODEL_TRANSFORMS    = 40,
  DDI_SLOT_MODEL_TRANSFORMS_4X4 = 41,
  DDI_SLOT_MODEL_PERTURB       = 42,
  DDI_SLOT_MODEL_TEXTURE       = 43,
};
// Slot 19: the model's tag.
typedef uint32_t (*DdiModelGetTagProc)(uint32_t modelId);
// One row per transform of the submodel: its product with (local point, 1)
// is the projection depth under the transform state (id kind 3).
typedef void (*DdiModelGetDepthPlanesProc)(uint32_t stateId, uint32_t modelId, uint32_t submodel,
                                           const float** out);
// The submodel's transforms as matrix records (one per vertex group).
typedef void (*DdiModelGetTransformsProc)(uint32_t modelId, uint32_t submodel, uint32_t* count,
                                          const GrMatrix** out);
// The same as device 4 x 4 matrices (row vectors).
typedef void (*DdiModelGetTransforms4x4Proc)(uint32_t modelId, uint32_t submodel, uint32_t* count,
                                             const float** out);
// Four floats (m00, m10, m01, m11) per word, from the model's perturbation
// matrix (word & 0xFF).
typedef void (*DdiModelGetPerturbProc)(uint32_t modelId, uint32_t count, const uint32_t* words, const float** out);
// 16 floats per word from the model's texture matrix (word & 0xFF): the
// device form when its flag is set, else the 2-D form.
typedef void (*DdiModelGetTextureProc)(uint32_t modelId, uint32_t count, const uint32_t* words,
                                       const uint32_t* flags, const float** out);
// Called directly: the submodel's transforms, 12 floats each (three rows).
void DdiModelGetTransforms3x4(uint32_t modelId, uint32_t submodel, uint32_t* count, const float** out);
