// The back end's single entry: the device table, the one-thread and
// single-precision rules, and the dispatch of every record.

#include <new>

#include "base/os/ime.h"
#include "base/os/ostime.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/ddiwalk.h"
#include "engine/gr/dx9/dxbuffer.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

namespace {

// Runs submitted command records against Direct3D device contexts held in a table indexed by
// device number. DdiSubmit checks the owner, grows the table to cover the index, lowers the FPU
// precision and walks the records. For each record Dispatch looks up the context and either
// changes its state here or passes it on to the device, draw, shader, texture and enumeration
// code. A null slot means no device, so several commands must cope with a null context. Create and
// Destroy fill and clear slots, and TrimTable shrinks the table and gives up ownership once it is
// empty.
CArray<CDxContext*> s_contexts;

// Drops null slots from the end only, because a device's index is its position: with devices 0 and
// 2, destroying 0 leaves the count at 3, and destroying 2 then empties the table.
void TrimTable() {
  while (s_contexts.Count() && !*s_contexts.Top())
    s_contexts.Remove(s_contexts.Count() - 1);
  // With no slot left, no device ties the back end to its owner, so the ownership that DdiSubmit
  // checks is given up.
  if (!s_contexts.Count())
    DdiOwnerRelease();
}

// Gives null both for an index past the table and for an empty slot, so callers need a single
// test.
CDxContext* Context(uint32_t deviceIndex) {
  return deviceIndex < s_contexts.Count() ? s_contexts[deviceIndex] : nullptr;
}

void Destroy(uint32_t deviceIndex);

// Relies on DdiSubmit having grown the table to cover deviceIndex.
int Create(uint32_t deviceIndex, const uint8_t* record) {
  DdiCmdCreate c = DdiRead<DdiCmdCreate>(record);
  // The callback table is copied into one global, so the latest create sets the callbacks for all
  // devices.
  memcpy(&g_dxCallbacks, DdiPtr<const DdiCallbacks>(c.callbacks), sizeof(DdiCallbacks));
  CDxContext* context = static_cast<CDxContext*>(ALLOCZERO(sizeof(CDxContext)));
  // The context is raw zeroed memory, so its arrays are constructed in place; Destroy must run a
  // matching destructor for each one added here.
  new (&context->clipPlaneArray) CArray<float>(16);
  new (&context->texArray) CArray<CDxTexture*>(64);
  new (&context->shaderArray) CArray<CDxShader*>(64);
  // Stored before initialisation so that Destroy can find the context through the table if
  // IDxDeviceInit fails.
  s_contexts[deviceIndex] = context;
  context->deviceIndex    = deviceIndex;
  int result              = IDxDeviceInit(context, c.createValue);
  if (result != DDI_OK)
    Destroy(deviceIndex);  // the graphics layer drops a refused device without telling us
  return result;
}

void Destroy(uint32_t deviceIndex) {
  CDxContext* context = Context(deviceIndex);
  if (!context)
    return;
  // The device goes first, while the context's arrays are still constructed; only then are they
  // destroyed and the memory freed.
  IDxDeviceDestroy(context);
  context->clipPlaneArray.~CArray<float>();
  context->texArray.~CArray<CDxTexture*>();
  context->shaderArray.~CArray<CDxShader*>();
  FREE(context);
  s_contexts[deviceIndex] = nullptr;
  TrimTable();
}

// A zero far distance, or one nearer than the near distance, turns haze off and leaves the old
// colour and parameters in place.
int SetHaze(CDxContext* context, const uint8_t* record) {
  DdiCmdHaze c     = DdiRead<DdiCmdHaze>(record);
  context->hazeOn  = c.zFar != 0 && c.zFar >= c.zNear;
  if (!context->hazeOn)
    return DDI_OK;
  context->hazeColor[0]  = ((c.color >> 16) & 0xFF) / 255.0f;
  context->hazeColor[1]  = ((c.color >> 8) & 0xFF) / 255.0f;
  context->hazeColor[2]  = (c.color & 0xFF) / 255.0f;
  context->hazeColor[3]  = 1.0f;
  context->hazeColorWord = c.color;
  float range            = c.zFar - c.zNear;
  context->hazeParams[0] = c.zNear;
  context->hazeParams[1] = c.zFar;
  // For near 10 and far 50 the range is 40, giving 0.025 and 1.25, so params[3] - z * params[2]
  // falls from 1 at near to 0 at far. Equal distances pass the test above, hence the guards
  // against dividing by zero.
  context->hazeParams[2] = range ? 1 / range : 0;
  context->hazeParams[3] = range ? c.zFar / range : 0;
  return DDI_OK;
}

int SetHazeHeight(CDxContext* context, const uint8_t* record) {
  // Adapters with this compatibility flag keep their height haze state untouched, and the caller
  // still sees success.
  if (context->adapter.compatFlags & 0x8)
    return DDI_OK;
  DdiCmdFade c          = DdiRead<DdiCmdFade>(record);
  float       low = c.zNear, high = c.zFar;
  context->hazeHeightOn = high > low;
  if (context->hazeHeightOn) {
    // The strict comparison keeps d above zero. For low 2 and high 6, d is 4 and the last three
    // values are 0.125, 0.25 and 1.5.
    float d                = high - low;
    context->hazeHeight[0] = low;
    context->hazeHeight[1] = 1 / (2 * d);
    context->hazeHeight[2] = 1 / d;
    context->hazeHeight[3] = high / d;
  }
  return DDI_OK;
}

// Repacks thirteen words into the fourteen-word layout of context->lights. The first stored word
// is copied as raw bits, and the rest are floats moved with memcpy so that their bits survive in
// the integer array.
int SetLight(CDxContext* context, const uint8_t* record) {
  uint32_t w[13];
  memcpy(w, record + 8, sizeof(w));
  uint32_t slot = w[0];
  ASSERT(slot < 32);
  float f[11];
  memcpy(f, &w[2], sizeof(f));
  float     out[14];
  uint32_t* o = context->lights[slot];
  o[0]        = w[1];
  out[1] = f[6], out[2] = f[7], out[3] = f[8];
  // Both triples are stored in reverse order, f[2], f[1], f[0] and then f[5], f[4], f[3], each
  // padded with a zero fourth component.
  out[4] = f[2], out[5] = f[1], out[6] = f[0], out[7] = 0;
  out[8] = f[5], out[9] = f[4], out[10] = f[3], out[11] = 0;
  // For f[10] of 16 this gives 2. Zero gives infinity, since the product of the two constants
  // overflows a float.
  out[12] = f[10] != 0 ? 32 / f[10] : 1e30f * 1e30f;
  // Capped at 1e19, whose square of 1e38 still fits in a float.
  out[13] = f[10] < 1e19f ? f[10] : 1e19f;
  memcpy(o + 1, out + 1, 13 * sizeof(float));
  return DDI_OK;
}

int WindowCommand(CDxContext* context, const uint8_t* record) {
  DdiCmdWindowCommand c = DdiRead<DdiCmdWindowCommand>(record);
  // Without a window the command is ignored and reported as success.
  if (!context->devWindow)
    return DDI_OK;
  ImeCommand(c.command, c.a, c.b);
  return DDI_OK;
}

int Dispatch(void* param, const uint8_t* record, uint32_t bytes) {
  uint32_t    deviceIndex = *static_cast<uint32_t*>(param);
  // Looked up again for each record, because an earlier record in the same submission may have
  // created or destroyed the device.
  CDxContext* context     = Context(deviceIndex);
  uint32_t    code        = DdiRead<DdiCmdHeader>(record).code;
  switch (code) {
    case DDI_CMD_CLEAR: {
      DdiCmdClear c = DdiRead<DdiCmdClear>(record);
      return IDxDeviceClear(context, c.flags, c.color);
    }
    case DDI_CMD_CLIP_PLANES:
      return IDxDeviceSetClipPlanes(context, record);
    case DDI_CMD_DESTROY_WINDOW:
      return IDxDeviceDestroyWindow(context);
    case DDI_CMD_COPY_TO_TEXTURE:
      return IDxDeviceCopyToTexture(context, DdiRead<DdiCmdCopyToTexture>(record).textureId);
    case DDI_CMD_CURSOR: {
      if (!(context->adapter.devCaps & DX_CAPS_HARDWARE))
        return DDI_NOT_POSSIBLE;
      // The fields are stored before the update call, which is given nothing but the context.
      DdiCmdCursor c            = DdiRead<DdiCmdCursor>(record);
      context->cursorTexture    = c.textureId;
      context->cursorHotSpot[0] = c.hotSpotX;
      context->cursorHotSpot[1] = c.hotSpotY;
      IDxDeviceUpdateCursor(context);
      return DDI_OK;
    }
    case DDI_CMD_DESTROY:
      Destroy(deviceIndex);
      return DDI_OK;
    case DDI_CMD_DISABLE_CAPS:
      return IDxDeviceDisableCaps(context, DdiRead<DdiCmdDisableCaps>(record).mask);
    case DDI_CMD_GET_WINDOW:
      ASSERTMSG(IDxBindGet(), "d3d");
      *DdiPtr<void*>(DdiRead<DdiCmdGetWindow>(record).outWindow) = context ? context->devWindow : nullptr;
      return DDI_OK;
    case DDI_CMD_HAZE:
      return SetHaze(context, record);
    case DDI_CMD_FADE:
      return SetHazeHeight(context, record);
    case DDI_CMD_WINDOW_COMMAND:
      return WindowCommand(context, record);
    case DDI_CMD_CREATE:
      return Create(deviceIndex, record);
    case DDI_CMD_RESET:
      return IDxDeviceForceReset(context);
    case DDI_CMD_DEBUG:
      return IDxDeviceShowPerfDisplay(context, DdiRead<DdiCmdDebug>(record).showPerfDisplay);
    case DDI_CMD_PRESENT:
      return IDxDevicePresent(context, DdiRead<DdiCmdPresent>(record).skip);
    case DDI_CMD_READ_FRAME:
      return IDxDeviceReadFrame(context, record);
    case DDI_CMD_SETTINGS:
      return IDxDeviceApplySettings(context, DdiRead<DdiCmdSettings>(record).mask);
    case DDI_CMD_RENDER_TARGET: {
      DdiCmdRenderTarget c = DdiRead<DdiCmdRenderTarget>(record);
      return IDxDeviceSetRenderTarget(context, c.textureId, c.withDepth);
    }
    case DDI_CMD_VIEWPORT:
      return IDxDeviceSetViewport(context, record);
    case DDI_CMD_DRAW_BATCH:
      if (!context || !context->device)
        return DDI_NO_DEVICE;
      // Nothing draws while the device is lost, nor in a scene that met a
      // driver error: the next present resets it.
      if (context->devLost || (context->driverError && context->inScene))
        return DDI_OK;
      return IDxDrawBatch(context, record, bytes);
    // These records belong inside a batch, which IDxDrawBatch receives whole with its byte count,
    // so meeting one at this level is fatal.
    case DDI_CMD_BATCH_LAYERS:
    case DDI_CMD_DRAW_DYNAMIC:
    case DDI_CMD_DRAW_GEOSET:
      FATAL("Encountered draw command outside of draw batch");
    case DDI_CMD_ADAPTER_NAME: {
      if (!context)
        return DDI_NO_DEVICE;
      DdiCmdAdapterName c = DdiRead<DdiCmdAdapterName>(record);
      IDxDeviceGetAdapterName(context, DdiPtr<uint32_t>(c.outFlag), c.maxChars, DdiPtr<wchar_t>(c.outName));
      return DDI_OK;
    }
    case DDI_CMD_ADAPTER_INFO: {
      int result = IDxEnumGetAdapterInfo(record);
      // DdiSubmit may have grown the table just for this query, which needs no device. Trimming
      // removes the empty slots again and, if no device exists, gives up ownership.
      TrimTable();
      return result;
    }
    case DDI_CMD_ENUM_MODE:
      return IDxEnumGetMode(record);
    case DDI_CMD_RELEASE_ID: {
      DdiCmdReleaseId c = DdiRead<DdiCmdReleaseId>(record);
      switch (c.type) {
        case DDI_ID_GEOSET:
          // An id may be released when its device no longer exists; there is then nothing to free
          // and the release succeeds. A geoset's vertices and indices share one id, so both are
          // released.
          if (context) {
            IDxBufferReleaseGeosetVertices(context, c.id);
            IDxBufferReleaseGeosetIndices(context, c.id);
          }
          return DDI_OK;
        case DDI_ID_PERF_GRAPH:
          IDxPerfGraphRelease(context, c.id);
          return DDI_OK;
        case DDI_ID_SHADER:
          if (context)
            IDxShaderDelete(context, c.id);
          return DDI_OK;
        case DDI_ID_TEXTURE_DATA:
          if (context)
            IDxTextureDelete(context, c.id);
          return DDI_OK;
        default:
          ASSERT_NO_DEFAULT(cmd.type);
      }
    }
    case DDI_CMD_LIGHTS:
      return SetLight(context, record);
    case DDI_CMD_GRAPH_SAMPLE:
      return IDxPerfGraphSample(context, record);
    case DDI_CMD_VALIDATE_MATERIAL:
      if (!context || !context->device)
        return DDI_NO_DEVICE;
      if (context->devLost)
        return DDI_LOST;
      return IDxShaderValidate(context, DdiRead<DdiCmdValidateMaterial>(record).shaderId);
    case DDI_CMD_PRELOAD_TEXTURES:
      // Marking textures is skipped without a usable device, and the result is success either way.
      if (context && context->device && !context->devLost)
        IDxTextureMarkUsed(context, record);
      return DDI_OK;
    case DDI_CMD_TEXTURE_DIRTY: {
      if (!context || !context->device)
        return DDI_OK;
      DdiCmdTextureRegion c = DdiRead<DdiCmdTextureRegion>(record);
      // On a lost device the whole texture is dropped instead of updating the changed rectangle.
      if (context->devLost)
        IDxTextureDelete(context, c.textureId);
      else
        IDxTextureUpdateRect(context, c.textureId, c.rect);
      return DDI_OK;
    }
    default:
      return DDI_FAILED;
  }
}

}  // namespace

CDxContext* IDxContextGet(uint32_t deviceIndex) { return Context(deviceIndex); }

// The value is read only when the callback reports success; otherwise the caller's fallback is
// returned.
uint32_t IDxGetMetric(const CDxContext* context, uint32_t metric, uint32_t otherwise) {
  uint32_t value;
  return g_dxCallbacks.deviceGetMetric(context->deviceIndex, metric, &value) ? value : otherwise;
}

void IDxSetMetric(const CDxContext* context, uint32_t mode, uint32_t metric, uint32_t value) {
  g_dxCallbacks.deviceSetMetric(context->deviceIndex, mode, metric, value, 0);
}

int DdiSubmit(uint32_t deviceIndex, uint32_t byteCount, const void* records) {
  // Must come before the table is touched, as nothing here locks it.
  DdiOwnerCheck();
  if (deviceIndex >= s_contexts.Count()) {
    uint32_t old = s_contexts.Count();
    // The new slots are set to null by hand, since null is what marks a slot as empty. Submitting
    // to device 2 on an empty table gives three null slots.
    s_contexts.SetCount(deviceIndex + 1);
    for (uint32_t i = old; i <= deviceIndex; ++i)
      s_contexts[i] = nullptr;
  }
  // The caller's precision is put back after the walk, whatever its result, so the caller's own
  // arithmetic is unaffected.
  unsigned precision = OsFpuSetPrecision(0);
  int      result    = DdiWalk(records, byteCount, Dispatch, &deviceIndex);
  OsFpuSetPrecision(precision);
  return result;
}
