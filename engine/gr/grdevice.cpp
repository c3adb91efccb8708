// The graphics device: records every request as a command in one of three
// queues and hands the queues, in order, to the back end's single entry.

#include <cwchar>
#include <initializer_list>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/gr/fnt/fnt.h"
#include "engine/gr/grdebug.h"
#include "engine/gr/grdynaset.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grtex2d.h"
#include "engine/gr/grtexture.h"

namespace {

constexpr uint32_t KEY_DEVICE = HandleKey("grdv");
// Weight of a new sample in the smoothed frame time: each short frame moves the average an eighth
// of the way.
constexpr float    SMOOTH     = 0.125f;

// Pending bit raised by each metric when it changes in the current mode.
constexpr uint32_t s_metricPending[GR_METRICS] = {
    0x1,    0x4,    0x8,    0x10,   0x20,    0x100, 0x400, 0x400, 0x800, 0x1000, 0x2000, 0x2000, 0x4000,
    0x8000, 0x20000, 0x800, 0x82400, 0,      0,     0,     0,     0,     0,      0,      0,      0,
};

struct Haze {
  uint32_t color;
  float    zNear, zFar;
  float    fadeB, fadeA;
};

// Byte buffer of records laid end to end. A flush sets bytes back to 0 but keeps data and
// capacity, so later frames reuse the memory.
struct Queue {
  uint8_t* data     = nullptr;
  uint32_t capacity = 0;
  uint32_t bytes    = 0;
};

// State of one device and its three record queues. Requests append records through Alloc, and
// FlushQueues submits them. While it runs, the back end calls the Cb functions below, which find
// the device by its id and read or change these same fields.
class CIGrDevice : public CIGrIdObject {
 public:
  CIGrDevice();
  ~CIGrDevice() override;

  bool InSubFrame() const { return m_inSubFrame != 0; }
  void* Alloc(unsigned queue, uint32_t bytes);
  // Copies a whole record into the drawing queue. The record's first word must be its own size,
  // because the copy overwrites the size that Alloc wrote there.
  template <class T>
  void Queue2(const T& rec) { memcpy(Alloc(2, sizeof(T)), &rec, sizeof(T)); }
  bool FlushQueues();
  bool SendPending();
  void OpenSubFrame();
  void CloseSubFrame() { m_inSubFrame = 0; }
  void RaiseMetric(unsigned mode, unsigned metric);

  unsigned        m_debugMode  = 0;
  CIGrDebug*      m_debug      = nullptr;
  // Set by CbNotifyReset, sent with the next present record and then cleared.
  uint32_t        m_resetFlag  = 0;
  // Stack of haze and fade values. The constructor adds the bottom entry and GrDevicePopHaze must
  // leave it, so Top() has an entry to return.
  CArray<Haze>    m_haze;
  // Set by OpenSubFrame and cleared at the end of GrDeviceEndFrame. Several records carry it, and
  // state set while it is 0 also raises a pending bit.
  uint32_t        m_inFrame    = 0;
  // Set while drawing records may be queued. GrDeviceFlush and GrDeviceReadFrame clear it in
  // mid-frame while m_inFrame stays set, and the next draw or clear opens it again.
  uint32_t        m_inSubFrame = 0;
  unsigned        m_interface  = DDI_INVALID_ID;
  CArray<float>   m_constants;  // four floats per index
  uint32_t        m_metrics[GR_MODES][GR_METRICS] = {};
  // One bit per metric; a clear bit means the value in m_metrics was not set for that mode.
  uint32_t        m_metricValid[GR_MODES]          = {};
  // GR_MODES means that no mode has been set yet, so this must be checked before it is used as an
  // index.
  unsigned        m_mode          = GR_MODES;
  ::Queue         m_queues[GR_QUEUES];
  // The queue being submitted, or GR_QUEUES when no flush is running.
  unsigned        m_queueFlushing = GR_QUEUES;
  uint32_t        m_resetCount    = 0;
  char*           m_title         = nullptr;
  // Bits of state the back end has yet to be told of. They start all set, so the first SendPending
  // announces everything.
  uint32_t        m_pending       = GR_PENDING_ALL;
  uint64_t        m_lastFrame     = 0;
  HGrPerfGraph    m_frameGraph    = nullptr;
  // Set once the create record has succeeded. The destructor sends a destroy record only then.
  bool            m_created       = false;
  float           m_layerTriangles[GR_LAYERS] = {};
};

CArray<CIGrDevice*> s_devices;  // live devices
CIGrDevice*         s_default;
unsigned            s_deviceCount;
// Interface picked by GrDeviceSelectInterface, or 0 before the first pick.
unsigned            s_selected;
// Smoothing state of GrDeviceEndFrame, shared by the devices rather than kept in each.
float               s_frameAverage, s_frameCarry;

// Refuses every record, so a device on interface 2 fails to create and an adapter query there
// returns 0.
int StubSubmit(uint32_t, uint32_t, const void*) { return DDI_NOT_POSSIBLE; }

int Submit(unsigned iface, uint32_t deviceId, uint32_t bytes, const void* records) {
  switch (iface) {
    case 1:
      return DdiSubmit(deviceId, bytes, records);
    case 2:
      return StubSubmit(deviceId, bytes, records);
    default:
      ASSERT_NO_DEFAULT(interfaceId);
  }
}

// A null handle means the default device. Asserts when there is neither, so callers that must work
// without a device test s_default themselves.
CIGrDevice* Get(HGrDevice device) {
  CIGrDevice* ptr = device ? HandleGet<CIGrDevice>(device, KEY_DEVICE) : s_default;
  if (ptr && ptr->m_type != DDI_ID_DEVICE) {
    LogMsg(2, "Unexpected type on id object.  Expected %u, got %u.\n", DDI_ID_DEVICE, ptr->m_type);
    ASSERTMSG(ptr->m_type == DDI_ID_DEVICE, "ptr->m_type == type");
  }
  ASSERTMSG(ptr, "ptr");
  return ptr;
}

CIGrDevice* ById(uint32_t deviceId) { return static_cast<CIGrDevice*>(IGrIdLookup(DDI_ID_DEVICE, deviceId)); }

// Callback slots.
void CbNop() {}
// The array holds four floats per constant, so 12 stored floats are reported as a count of 3. The
// pointer refers to the device's own array, not to a copy.
void CbGetConstants(uint32_t deviceId, uint32_t* count, const float** constants) {
  CIGrDevice* d = ById(deviceId);
  *count        = d->m_constants.Count() / 4;
  *constants    = d->m_constants.Ptr();
}
// Returns 0 and leaves the output alone when the metric has no value in the current mode. A mode
// must have been set before.
int CbGetMetric(uint32_t deviceId, uint32_t metric, uint32_t* value) {
  CIGrDevice* d = ById(deviceId);
  ASSERTMSG(d->m_mode < GR_MODES, "mode < GR_MODES");
  ASSERTMSG(metric < GR_METRICS, "metric < GR_METRICS");
  if (!(d->m_metricValid[d->m_mode] >> metric & 1))
    return 0;
  *value = d->m_metrics[d->m_mode][metric];
  return 1;
}
int CbGetMode(uint32_t deviceId, uint32_t* mode) {
  CIGrDevice* d = ById(deviceId);
  if (d->m_mode >= GR_MODES)
    return 0;
  *mode = d->m_mode;
  return 1;
}
void*       CbGetParentWindow(uint32_t deviceId) { return ById(deviceId), nullptr; }
const char* CbGetTitle(uint32_t deviceId) {
  CIGrDevice* d = ById(deviceId);
  return d->m_title ? d->m_title : "Untitled";
}
// Stores metrics without the texture-size restriction of GrDeviceSetMetric. A pending bit is
// raised only on request and only for the current mode, as other modes do not affect what is shown
// now.
void CbSetMetric(uint32_t deviceId, uint32_t mode, uint32_t metric, uint32_t value, int notify) {
  CIGrDevice* d = ById(deviceId);
  ASSERTMSG(mode < GR_MODES, "mode < GR_MODES");
  ASSERTMSG(metric < GR_METRICS, "metric < GR_METRICS");
  d->m_metrics[mode][metric] = value;
  d->m_metricValid[mode] |= 1u << metric;
  if (notify && mode == d->m_mode)
    d->m_pending |= s_metricPending[metric];
}
// Setting the mode already in use does nothing, even with markAll. Without markAll the new mode is
// taken over but no settings are announced again.
void CbSetMode(uint32_t deviceId, uint32_t mode, int markAll) {
  CIGrDevice* d = ById(deviceId);
  ASSERTMSG(mode < GR_MODES, "mode < GR_MODES");
  if (d->m_mode == mode)
    return;
  d->m_mode = mode;
  if (markAll)
    d->m_pending = GR_PENDING_ALL;
}
// The count lets callers see that a reset happened, and the flag travels with the next present
// record.
void CbNotifyReset(uint32_t deviceId) {
  CIGrDevice* d = ById(deviceId);
  ++d->m_resetCount;
  d->m_resetFlag = 1;
}

// Model entries: slot 19, 39 to 43.
void SetModelSlots(DdiCallbacks& t) {
  t.modelGetTag = reinterpret_cast<DdiProc>(static_cast<DdiModelGetTagProc>(DdiModelGetTag));
  DdiSetSlot<DdiModelGetDepthPlanesProc>(t, DDI_SLOT_MODEL_DEPTH_PLANES, DdiModelGetDepthPlanes);
  DdiSetSlot<DdiModelGetTransformsProc>(t, DDI_SLOT_MODEL_TRANSFORMS, DdiModelGetTransformRecords);
  DdiSetSlot<DdiModelGetTransforms4x4Proc>(t, DDI_SLOT_MODEL_TRANSFORMS_4X4, DdiModelGetTransforms4x4);
  DdiSetSlot<DdiModelGetPerturbProc>(t, DDI_SLOT_MODEL_PERTURB, DdiModelGetPerturbMatrices);
  DdiSetSlot<DdiModelGetTextureProc>(t, DDI_SLOT_MODEL_TEXTURE, DdiModelGetTextureMatrices);
}

// Filled once, before any device exists. The create record carries the address of this table, so
// it has to be a global that outlives the devices.
const DdiCallbacks s_ddiCallbacks = [] {
  DdiCallbacks t{};
  t.nop                        = CbNop;
  t.deviceGetMaterialConstants = CbGetConstants;
  t.deviceGetMetric            = CbGetMetric;
  t.deviceGetMode              = CbGetMode;
  t.deviceGetParentWindow      = CbGetParentWindow;
  t.deviceGetTitle             = CbGetTitle;
  t.deviceSetMetric            = CbSetMetric;
  t.deviceSetMode              = CbSetMode;
  t.deviceNotifyReset          = CbNotifyReset;
  t.dynamicGetFvf              = DdiDynamicGetFvf;
  t.dynamicGetIndexCount       = DdiDynamicGetIndexCount;
  t.dynamicGetVertexCount      = DdiDynamicGetVertexCount;
  t.dynamicOutputVertices      = DdiDynamicOutputVertices;
  t.fvfPlaneDistances          = DdiFvfPlaneDistances;
  t.fvfConvert                 = DdiFvfConvert;
  t.geosetGetIndices           = DdiGeosetGetIndices;
  t.geosetGetVertices          = DdiGeosetGetVertices;
  t.idMarkKnown                = DdiIdMarkKnown;
  t.perfAddCounter             = IGrPerfAddCounter;
  t.perfGraphGetDesc           = DdiPerfGraphGetDesc;
  t.perfGraphSetToggles        = DdiPerfGraphSetToggles;
  t.materialGetLayers          = reinterpret_cast<DdiProc>(DdiMaterialGetLayers);
  // The material array begins at slot 23, so slot 38 is its element 15.
  t.material[38 - 23]          = reinterpret_cast<DdiProc>(DdiTransformStateGetMatrices);
  DdiSetSlot(t, 23, DdiShaderGetPass);
  // The named material constants: name to index (registering) and index to name.
  DdiSetSlot(t, 24, GrMatConstRegister);
  DdiSetSlot(t, 25, GrMatConstGetName);
  DdiSetSlot(t, 26, DdiShaderGetFileChunk);
  DdiSetSlot(t, 27, DdiProgramGet);
  DdiSetSlot(t, 28, DdiProgramGet1);
  DdiSetSlot(t, 29, DdiShaderIsBinary);
  DdiSetSlot(t, DDI_SLOT_TEXTURE_TRANSFERRED, DdiTextureTransferred);
  DdiSetSlot(t, DDI_SLOT_TEXTURE_BLT, DdiTextureBlt);
  DdiSetSlot(t, DDI_SLOT_TEXTURE_BLT_RECT, DdiTextureBltRect);
  DdiSetSlot(t, DDI_SLOT_TEXTURE_CUBE_BLT, DdiTextureCubeBlt);
  DdiSetSlot(t, DDI_SLOT_TEXTURE_GET_DESC, DdiTextureGetDesc);
  DdiSetSlot(t, DDI_SLOT_TEXTURE_GET_FORMAT, DdiTextureGetFormat);
  DdiSetSlot(t, DDI_SLOT_TEXTURE_GET_TYPE, DdiTextureGetType);
  DdiSetSlot(t, DDI_SLOT_TEXTURE_IS_VALID, DdiTextureIsValid);
  SetModelSlots(t);
  return t;
}();

// Read-back: converts the back end's surface into the caller's format,
// clipped to the smaller of the two sizes; without a surface the caller's
// image is zeroed.
void ReadFrameCopy(void* user, uint32_t format, const uint32_t destDims[2], int32_t pitch, uint32_t sourceFormat,
                   const uint32_t sourceDims[2], const void* bits) {
  uint32_t width = destDims[0], height = destDims[1];
  // Bits per pixel of the caller's format; it sizes both the zeroed image and the row pitch below.
  unsigned bitCount = ImgFmtGetBitCount(format);
  if (!bits || !pitch) {
    memset(user, 0, (size_t)ImgCalcLevelSize(bitCount, Coord2u{1, 1}, Coord2u{width, height}, 0));
    return;
  }
  // One level of the overlap, row pitches of both images: any size converts.
  uint32_t    cx        = sourceDims[0] < width ? sourceDims[0] : width;
  uint32_t    cy        = sourceDims[1] < height ? sourceDims[1] : height;
  // Rows of the caller's image are packed without padding: 640 pixels of 32 bits give 2560 bytes.
  // The pitch follows the full width, not the clipped one, so a narrower source still lands on the
  // right rows.
  int32_t     destPitch = (int32_t)(width * bitCount / 8);
  void*       dest[1]   = {user};
  const void* src[1]    = {bits};
  // With no overlap there is nothing to convert, and the caller's image stays as it was.
  if (!cx || !cy)
    return;
  ImgBltLevels(dest, nullptr, format, &destPitch, src, nullptr, sourceFormat, &pitch, Coord2u{cx, cy}, 1, 0,
               nullptr);
}

// The id is taken first because the back end's callbacks look the device up by it. Shader quality
// gets the value 3 in every mode, so it is valid before anyone sets it.
CIGrDevice::CIGrDevice() : m_haze(4), m_constants(16) {
  TakeId(DDI_ID_DEVICE);
  for (unsigned mode = 0; mode < GR_MODES; ++mode) {
    m_metrics[mode][GR_METRIC_SHADER_QUALITY] = 3;
    m_metricValid[mode] |= 1u << GR_METRIC_SHADER_QUALITY;
  }
  *m_haze.NewZero() = Haze{};
  static const wchar_t* const series[2] = {L"Time", L"Smooth time"};
  static const uint32_t       colors[2] = {0xFF4040FF, 0xFFFFFF00};
  static const float          range[2]  = {0, 100};
  m_frameGraph = GrPerfGraphCreate(L"Frame Time (ms)", 2, series, colors, range, 0, nullptr);
  // Without this the first frame's time would be measured from 0 instead of from the creation of
  // the device.
  m_lastFrame  = IGrClock100ns();
}

// Tears down in order: the destroy record goes out while id, queues and title still exist, then
// models, ids and fonts are let go, and the queue memory is freed last.
CIGrDevice::~CIGrDevice() {
  if (m_created) {
    DdiCmdHeader destroy{sizeof(DdiCmdHeader), DDI_CMD_DESTROY};
    memcpy(Alloc(2, sizeof(destroy)), &destroy, sizeof(destroy));
    FlushQueues();
  }
  // FlushQueues does this too, but it is skipped for a device whose creation failed.
  IGrModelEndRender(m_id);
  IGrIdDeviceReset(m_id);
  GrFontUpdate();
  if (m_debug)
    m_debug->Release();
  FontColorRampPurge(true);
  HandleRelease(m_frameGraph);
  delete[] m_title;
  // No other live device takes over as the default; GrDeviceSetDefault has to name one.
  if (s_default == this)
    s_default = nullptr;
  for (uint32_t i = 0; i < s_devices.Count(); ++i)
    if (s_devices[i] == this) {
      s_devices.Remove(i);
      break;
    }
  // The count covers failed devices as well, since GrDeviceCreate raises it before it can delete
  // one. The last device to go also shuts down the transform state.
  if (!--s_deviceCount)
    IGrTransformShutdown();
  for (::Queue& q : m_queues)
    FREE(q.data);
}

// Reserves room for one record and writes its size into the first word; the caller fills in the
// rest. The pointer holds only until the next Alloc on that queue, because growing may move the
// buffer.
void* CIGrDevice::Alloc(unsigned queue, uint32_t bytes) {
  ASSERTMSG(queue < GR_QUEUES, "type < GR_QUEUES");
  ASSERT(bytes >= DDI_RECORD_HEADER_BYTES && !(bytes & 3));
  // A record made while its queue is being read goes to the next queue.
  if (queue == m_queueFlushing)
    queue = (queue + 1) % GR_QUEUES;
  ::Queue& q = m_queues[queue];
  if (q.bytes + bytes > q.capacity) {
    // Doubling keeps a frame of many thousands of draws from copying its
    // queue over and over while it grows.
    uint32_t capacity = q.capacity > (uint32_t)GR_QUEUE_GROW ? q.capacity : (uint32_t)GR_QUEUE_GROW;
    // With a step of G and a need for 3G bytes, the capacity goes from G to 2G to 4G.
    while (capacity < q.bytes + bytes)
      capacity *= 2;
    q.data     = static_cast<uint8_t*>(REALLOC(q.data, capacity));
    q.capacity = capacity;
  }
  uint8_t* rec = q.data + q.bytes;
  q.bytes += bytes;
  memcpy(rec, &bytes, 4);
  return rec;
}

// Submits the queues in the order 0, 1, 2 and returns false if any of them fails, though the later
// ones are still sent. It must not be entered again from a callback. Dirty texture rectangles are
// flushed first, so that records they queue go out in this same pass.
bool CIGrDevice::FlushQueues() {
  ASSERTMSG(m_queueFlushing == GR_QUEUES, "m_queueFlushing == GR_QUEUES");
  IGrTextureFlushDirtyRects();
  IGrIdFrameSend(m_id);
  bool ok = true;
  for (unsigned q = 0; q < GR_QUEUES; ++q) {
    // Marks the queue as being read, so Alloc diverts new records. One made during queue 0 lands
    // in queue 1 and still goes out in this flush; one made during queue 2 lands in queue 0 and
    // waits for the next.
    m_queueFlushing = q;
    ::Queue& queue  = m_queues[q];
    if (queue.bytes) {
      int result = Submit(m_interface, m_id, queue.bytes, queue.data);
      // Emptied whatever the result, so failed records are not sent a second time.
      queue.bytes = 0;
      if (result != DDI_OK)
        ok = false;
    }
  }
  m_queueFlushing = GR_QUEUES;
  IGrIdFrameClear(m_id);
  // The back end has read every draw: the models drawn may go.
  IGrModelEndRender(m_id);
  return ok;
}

// Announces the pending bits in a settings record and flushes it at once. On failure the bits stay
// set, so the next call tries again.
bool CIGrDevice::SendPending() {
  if (!m_pending)
    return true;
  DdiCmdSettings cmd{sizeof(DdiCmdSettings), DDI_CMD_SETTINGS, m_pending};
  Queue2(cmd);
  if (!FlushQueues())
    return false;
  m_pending = 0;
  return true;
}

// Entry to everything that draws. The frame is marked as begun even when a sub-frame is already
// open, and the pending settings go out before the first drawing record is queued.
void CIGrDevice::OpenSubFrame() {
  m_inFrame = 1;
  if (m_inSubFrame)
    return;
  SendPending();
  m_inSubFrame = 1;
}

// A metric of another mode needs no pending bit: switching to that mode marks everything pending
// anyway.
void CIGrDevice::RaiseMetric(unsigned mode, unsigned metric) {
  if (mode == m_mode)
    m_pending |= s_metricPending[metric];
}

}  // namespace

void* IGrDeviceQueueAlloc(uint32_t deviceId, unsigned queue, uint32_t bytes) {
  return ById(deviceId)->Alloc(queue, bytes);
}

// Opening the sub-frame first makes sure that settings reach the back end ahead of the draws the
// caller is about to queue.
GrRenderDevice IGrDeviceBeginRender(HGrDevice device) {
  CIGrDevice* d = Get(device);
  d->OpenSubFrame();
  return GrRenderDevice{d->m_id, d->m_layerTriangles, d->m_debugMode != 0};
}

// Falls back to 3, the value the constructor stores, while no mode is set.
unsigned IGrDeviceGetShaderQuality(uint32_t deviceId) {
  const CIGrDevice* d = ById(deviceId);
  if (d->m_mode < GR_MODES && (d->m_metricValid[d->m_mode] >> GR_METRIC_SHADER_QUALITY & 1))
    return d->m_metrics[d->m_mode][GR_METRIC_SHADER_QUALITY];
  return 3;
}

uint32_t IGrDeviceGetCurrentId() { return s_default ? s_default->m_id : DDI_INVALID_ID; }
unsigned IGrDeviceGetCount() { return s_deviceCount; }

// The outputs are cleared first, so a refused query leaves an empty name and zeros. The record
// goes straight to Submit with device id 0, which lets it work before any device exists.
int GrDeviceGetAdapterInfo(unsigned interfaceId, unsigned adapter, unsigned nameChars, wchar_t* nameBuffer,
                           uint32_t* outCaps, uint32_t* outVideoMemory) {
  if (nameChars && nameBuffer)
    nameBuffer[0] = 0;
  if (outCaps)
    *outCaps = 0;
  if (outVideoMemory)
    *outVideoMemory = 0;
  // GrDeviceSelectInterface calls back into this function, but with an id that is not 0, so the
  // two do not recurse further.
  if (!interfaceId)
    interfaceId = GrDeviceSelectInterface();
  DdiCmdAdapterInfo cmd{sizeof(cmd), DDI_CMD_ADAPTER_INFO, adapter, nameChars, (uintptr_t)nameBuffer,
                        (uintptr_t)outCaps, (uintptr_t)outVideoMemory};
  return Submit(interfaceId, 0, sizeof(cmd), &cmd) == DDI_OK;
}

void GrDeviceGetAdapterInfo(HGrDevice device, uint32_t* outFlags) {
  GrDeviceGetAdapterInfo(GrDeviceGetInterface(device), 0, 0, nullptr, outFlags, nullptr);
}

// All four outputs are required, and their addresses travel in the record. Like the adapter query
// it needs no device and uses no queue.
int GrDeviceEnumMode(unsigned interfaceId, unsigned adapter, unsigned index, uint32_t* outWidth,
                     uint32_t* outHeight, uint32_t* outColorBits, uint32_t* outRefreshRate) {
  ASSERTMSG(outWidth, "width");
  ASSERTMSG(outHeight, "height");
  ASSERTMSG(outColorBits, "colorBits");
  ASSERTMSG(outRefreshRate, "refreshRate");
  if (!interfaceId)
    interfaceId = GrDeviceSelectInterface();
  DdiCmdEnumMode cmd{sizeof(cmd),           DDI_CMD_ENUM_MODE,       adapter,
                     index,                 (uintptr_t)outWidth,     (uintptr_t)outHeight,
                     (uintptr_t)outColorBits, (uintptr_t)outRefreshRate};
  return Submit(interfaceId, 0, sizeof(cmd), &cmd) == DDI_OK;
}

// Tries interface 2, then 1, and remembers the first that answers without capability bit 0x40000.
// As StubSubmit refuses 2, the choice falls on 1.
unsigned GrDeviceSelectInterface() {
  if (s_selected)
    return s_selected;
  // Fallback when neither interface qualifies; the loop replaces it only on success.
  s_selected = 1;
  for (unsigned id : {2u, 1u}) {
    uint32_t caps = 0;
    if (GrDeviceGetAdapterInfo(id, 0, 0, nullptr, &caps, nullptr) && !(caps & 0x40000)) {
      s_selected = id;
      break;
    }
  }
  return s_selected;
}

// Builds the device, copies metrics, mode and title from the template if there is one, and submits
// the create record. Returns null when the back end refuses it.
HGrDevice GrDeviceCreate(unsigned interfaceId, uint32_t createValue, HGrDevice templateDevice) {
  CIGrDevice* d = new CIGrDevice;
  ++s_deviceCount;
  d->m_interface = interfaceId ? interfaceId : GrDeviceSelectInterface();
  if (d->m_interface != 1 && d->m_interface != 2)
    ASSERT_NO_DEFAULT(interfaceId);
  if (templateDevice) {
    CIGrDevice* t = Get(templateDevice);
    memcpy(d->m_metrics, t->m_metrics, sizeof(d->m_metrics));
    memcpy(d->m_metricValid, t->m_metricValid, sizeof(d->m_metricValid));
    d->m_mode = t->m_mode;
    if (t->m_title) {
      size_t n   = strlen(t->m_title) + 1;
      // The title is copied into a buffer of its own, because each device deletes its title in the
      // destructor.
      d->m_title = new char[n];
      memcpy(d->m_title, t->m_title, n);
    }
  }
  s_devices.Add(d);
  // Metrics, mode and title are in place before this goes out, so callbacks made during creation
  // already see the template's values.
  DdiCmdCreate cmd{sizeof(cmd), DDI_CMD_CREATE, createValue, (uintptr_t)&s_ddiCallbacks};
  d->Queue2(cmd);
  if (!d->FlushQueues()) {
    // m_created is still false here, so the destructor sends no destroy record.
    delete d;
    return nullptr;
  }
  d->m_created = true;
  // The first device created becomes the default; later ones leave it as it is.
  if (!s_default)
    s_default = d;
  return HandleCreate(d, "HGrDevice", KEY_DEVICE);
}

// Accepts having no device at all and then returns 3, which is not an interface that Submit takes.
unsigned GrDeviceGetInterface(HGrDevice device) {
  CIGrDevice* d = device ? HandleGet<CIGrDevice>(device, KEY_DEVICE) : s_default;
  return d ? d->m_interface : 3;
}

bool     GrDeviceIsCreated() { return s_default != nullptr; }
void     GrDeviceSetDefault(HGrDevice device) { s_default = Get(device); }
uint32_t GrDeviceGetDefaultId() { return IGrDeviceGetCurrentId(); }

void GrDeviceSetMode(HGrDevice device, unsigned mode) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(mode < GR_MODES, "mode < GR_MODES");
  if (d->m_mode == mode)
    return;
  // Metrics are stored per mode, so after a switch every setting may differ and all bits are
  // raised.
  d->m_mode    = mode;
  d->m_pending = GR_PENDING_ALL;
}

unsigned GrDeviceGetMode(HGrDevice device) {
  CIGrDevice* d = device ? HandleGet<CIGrDevice>(device, KEY_DEVICE) : s_default;
  return d ? d->m_mode : (unsigned)GR_MODES;
}

// The two texture-size metrics are refused here; CbSetMetric, the back end's way in, accepts them.
// The value is stored for any mode but raises a pending bit only for the current one.
void GrDeviceSetMetric(HGrDevice device, unsigned mode, unsigned metric, uint32_t value) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(mode < GR_MODES, "mode < GR_MODES");
  ASSERTMSG(metric < GR_METRICS, "metric < GR_METRICS");
  ASSERTMSG(metric != GR_METRIC_TEXTURE_MAX_CX && metric != GR_METRIC_TEXTURE_MAX_CY,
            "metric != GR_METRIC_TEXTURE_MAX_CX && metric != GR_METRIC_TEXTURE_MAX_CY");
  d->m_metrics[mode][metric] = value;
  d->m_metricValid[mode] |= 1u << metric;
  d->RaiseMetric(mode, metric);
}

// Outside a frame the pending settings are sent first, since the back end can correct metrics
// through CbSetMetric while it handles them. Inside a frame the stored value is returned as it
// stands. A metric never set reads as 0.
uint32_t GrDeviceGetModeMetric(HGrDevice device, unsigned mode, unsigned metric) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(mode < GR_MODES, "mode < GR_MODES");
  ASSERTMSG(metric < GR_METRICS, "metric < GR_METRICS");
  if (!d->m_inFrame)
    d->SendPending();
  return d->m_metricValid[mode] >> metric & 1 ? d->m_metrics[mode][metric] : 0;
}

// Works as GrDeviceGetModeMetric does for the current mode. The mode is tested after SendPending
// because the back end may set one during that call.
uint32_t GrDeviceGetMetric(HGrDevice device, unsigned metric) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(metric < GR_METRICS, "metric < GR_METRICS");
  if (!d->m_inFrame)
    d->SendPending();
  if (d->m_mode >= GR_MODES)
    return 0;
  return d->m_metricValid[d->m_mode] >> metric & 1 ? d->m_metrics[d->m_mode][metric] : 0;
}

// Must be called between sub-frames. Returns true at once when nothing is pending, otherwise the
// result of the flush.
bool GrDeviceValidate(HGrDevice device) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(!d->InSubFrame(), "!ptr->InSubFrame()");
  if (d->InSubFrame())
    return false;
  return d->SendPending();
}

bool GrDeviceValidateMaterial(HGrDevice device, HGrMaterial material) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(material, "materialPtr");
  ASSERTMSG(!d->InSubFrame(), "!devicePtr->InSubFrame()");
  if (d->InSubFrame())
    return false;
  uint32_t shaderId = DDI_INVALID_ID;
  GrMaterialGetSortOrder(material, &shaderId, nullptr, nullptr, nullptr, nullptr);
  // The back end gets the shader's id alone. The flush below sends whatever else is queued too, so
  // a false result can come from another record.
  d->Queue2(DdiCmdValidateMaterial{sizeof(DdiCmdValidateMaterial), DDI_CMD_VALIDATE_MATERIAL, shaderId});
  return d->FlushQueues();
}

void GrDeviceClear(HGrDevice device, uint32_t clearFlags, uint32_t argb) {
  CIGrDevice* d = Get(device);
  d->OpenSubFrame();
  // The hook changes the local copies of flags and colour, so it has to run before they are put
  // into the record.
  if (d->m_debug)
    IGrDebugHookClear(d->m_debug, &clearFlags, &argb);
  d->Queue2(DdiCmdClear{sizeof(DdiCmdClear), DDI_CMD_CLEAR, clearFlags, argb});
}

// The hardware cursor: a cursor texture with its hot spot, or none.
void GrDeviceSetCursor(HGrDevice device, HGrTexture texture, const GrPoint2& hotSpot) {
  CIGrDevice* d = Get(device);
  uint32_t textureId = DDI_INVALID_ID;
  if (texture) {
    CIGrTexture* owner = IGrTextureGet(texture);
    // The texture is brought up to date before its id goes into the record.
    IGrTextureUpdate(owner);
    textureId = IGrTextureGetId(owner);
  }
  // The cast drops the fraction of the hot spot: 3.9 becomes 3.
  d->Queue2(DdiCmdCursor{sizeof(DdiCmdCursor), DDI_CMD_CURSOR, textureId, (int32_t)hotSpot.x, (int32_t)hotSpot.y});
}

// Draws into a render-target texture from now on, or into the back buffer
// for null.
void GrDeviceSetRenderTarget(HGrDevice device, HGrTexture texture, bool withDepth) {
  CIGrDevice* d = Get(device);
  d->OpenSubFrame();
  uint32_t textureId = DDI_INVALID_ID;
  if (texture) {
    CIGrTexture* owner = IGrTextureGet(texture);
    IGrTextureUpdate(owner);
    textureId = IGrTextureGetId(owner);
  }
  d->Queue2(DdiCmdRenderTarget{sizeof(DdiCmdRenderTarget), DDI_CMD_RENDER_TARGET, textureId, withDepth ? 1u : 0u});
}

// Copies the back buffer into a render-target texture of its size.
void GrDeviceCopyToTexture(HGrDevice device, HGrTexture texture) {
  CIGrDevice*  d     = Get(device);
  CIGrTexture* owner = IGrTextureGet(texture);
  d->OpenSubFrame();
  IGrTextureUpdate(owner);
  d->Queue2(DdiCmdCopyToTexture{sizeof(DdiCmdCopyToTexture), DDI_CMD_COPY_TO_TEXTURE, IGrTextureGetId(owner)});
}

// The rectangle is given in fractions of the target, from 0 to 1, with ordered edges. An empty
// one, where both edges are equal, is allowed.
void GrDeviceSetViewport(HGrDevice device, const MathRect& r) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(0 <= r.x0, "0 <= viewport.x0");
  ASSERTMSG(r.x0 <= r.x1, "viewport.x0 <= viewport.x1");
  ASSERTMSG(r.x1 <= 1, "viewport.x1 <= 1");
  ASSERTMSG(0 <= r.y0, "0 <= viewport.y0");
  ASSERTMSG(r.y0 <= r.y1, "viewport.y0 <= viewport.y1");
  ASSERTMSG(r.y1 <= 1, "viewport.y1 <= 1");
  d->Queue2(DdiCmdViewport{sizeof(DdiCmdViewport), DDI_CMD_VIEWPORT, r.x0, r.y0, r.x1, r.y1, d->m_inFrame});
  // Set between frames, the viewport also has to be part of the next settings record.
  if (!d->m_inFrame)
    d->m_pending |= GR_PENDING_VIEWPORT;
}

// The record's length varies: 16 bytes for each plane follow the fixed part, so 3 planes add 48. A
// count of 0 sends the fixed part alone, and planes may then be null.
void GrDeviceSetClipPlanes(HGrDevice device, unsigned count, const float* planes) {
  CIGrDevice* d = Get(device);
  ASSERT(!count || planes);
  uint32_t bytes = sizeof(DdiCmdClipPlanes) + 16 * count;
  uint8_t* rec   = static_cast<uint8_t*>(d->Alloc(2, bytes));
  uint32_t head[3] = {DDI_CMD_CLIP_PLANES, d->m_inFrame, count};
  // Written from byte 4 on, because Alloc has already put the size into the first word.
  memcpy(rec + 4, head, sizeof(head));
  if (count)
    memcpy(rec + sizeof(DdiCmdClipPlanes), planes, 16 * count);
  if (!d->m_inFrame)
    d->m_pending |= GR_PENDING_CLIP_PLANES;
}

// Sends the top of the stack, so it serves both a new value and the return to an older one after a
// pop.
static void QueueHaze(CIGrDevice* d) {
  const Haze& h = *d->m_haze.Top();
  d->Queue2(DdiCmdHaze{sizeof(DdiCmdHaze), DDI_CMD_HAZE, h.color, h.zNear, h.zFar, d->m_inFrame});
  if (!d->m_inFrame)
    d->m_pending |= GR_PENDING_HAZE;
}

static void QueueFade(CIGrDevice* d) {
  const Haze& h = *d->m_haze.Top();
  d->Queue2(DdiCmdFade{sizeof(DdiCmdFade), DDI_CMD_FADE, h.fadeA, h.fadeB, d->m_inFrame});
  // Fade and haze share a pending bit, as they share a stack entry.
  if (!d->m_inFrame)
    d->m_pending |= GR_PENDING_HAZE;
}

void GrDeviceSetHaze(HGrDevice device, uint32_t color, float zNear, float zFar) {
  CIGrDevice* d = Get(device);
  Haze&       h = *d->m_haze.Top();
  // Only the top entry changes; entries saved by GrDevicePushHaze keep their values.
  h.color       = color;
  h.zNear       = zNear;
  h.zFar        = zFar;
  QueueHaze(d);
}

void GrDeviceSetFadeRange(HGrDevice device, float a, float b) {
  CIGrDevice* d = Get(device);
  Haze&       h = *d->m_haze.Top();
  h.fadeA       = a;
  h.fadeB       = b;
  QueueFade(d);
}

void GrDevicePushHaze(HGrDevice device) {
  CIGrDevice* d   = Get(device);
  // Copied to a local first, because adding to the array may move the entry that Top() refers to.
  // Nothing is queued, since the current values stay the same.
  Haze        top = *d->m_haze.Top();
  d->m_haze.Add(top);
}

void GrDevicePopHaze(HGrDevice device) {
  CIGrDevice* d = Get(device);
  // The bottom entry must remain, so each pop needs an earlier push.
  ASSERTMSG(d->m_haze.Count() > 1, "m_count");
  d->m_haze.Remove(d->m_haze.Count() - 1);
  // The back end knows nothing of the stack, so both the haze and the fade of the uncovered entry
  // are sent again.
  QueueHaze(d);
  QueueFade(d);
}

// Grows the array to reach the index and zeroes the gap. With 4 floats stored, index 2 grows it to
// 12, clears floats 4 to 11 and writes 8 to 11. No record is queued; the back end reads the array
// through CbGetConstants.
void GrDeviceSetMaterialConstant(HGrDevice device, unsigned index, const float value[4]) {
  CIGrDevice* d   = Get(device);
  uint32_t    old = d->m_constants.Count();
  if (old < 4 * (index + 1)) {
    d->m_constants.SetCount(4 * (index + 1));
    memset(d->m_constants.Ptr() + old, 0, (4 * (index + 1) - old) * sizeof(float));
  }
  memcpy(&d->m_constants[4 * index], value, 4 * sizeof(float));
}

// Sends what has been drawn so far without ending the frame: the sub-frame closes but m_inFrame
// stays set. The next draw opens a new one and sends any settings raised meanwhile.
bool GrDeviceFlush(HGrDevice device) {
  CIGrDevice* d = Get(device);
  GrLightReleaseAllSlots();
  d->OpenSubFrame();
  bool ok = d->FlushQueues();
  d->CloseSubFrame();
  return ok;
}

// Samples the frame time, queues the present record behind the frame's draws, flushes, and then
// does the once-per-frame upkeep of textures, fonts, lights and counters. Works for a frame
// without draws too, since it opens the sub-frame itself.
void GrDeviceEndFrame(HGrDevice device) {
  CIGrDevice* d = Get(device);
  d->OpenSubFrame();
  ASSERTMSG(d->m_inFrame, "InFrame()");
  if (d->m_frameGraph) {
    uint64_t now     = IGrClock100ns();
    // The clock counts 100 ns steps, so 166667 of them give 16 whole milliseconds; the integer
    // division drops the rest.
    float    frameMs = (float)((now - d->m_lastFrame) / 10000);
    float    s       = frameMs / 1000;
    float    smoothed;
    if (s < 0.25f) {
      // Time not yet shown is carried over and fed back bit by bit. From zero, a frame of 0.016 s
      // gives an average of 0.002, a smoothed time of 0.002 and a carry of 0.014.
      s_frameAverage += (s - s_frameAverage) * SMOOTH;
      smoothed = s_frameAverage + s_frameCarry * SMOOTH;
      s_frameCarry += s - smoothed;
    } else {
      // A frame of a quarter second or more is shown in full with all the carry, and the average
      // is left alone, so one long stall does not distort the frames after it.
      smoothed     = s + s_frameCarry;
      s_frameCarry = 0;
    }
    // A negative smoothed time is held at 0, since converting it to unsigned would not give a
    // usable sample.
    uint32_t sample[2] = {(uint32_t)frameMs, (uint32_t)(smoothed * 1000 > 0 ? smoothed * 1000 : 0)};
    GrPerfGraphAddSample(d->m_frameGraph, sample);
    d->m_lastFrame = now;
  }
  d->Queue2(DdiCmdPresent{sizeof(DdiCmdPresent), DDI_CMD_PRESENT, d->m_resetFlag});
  d->m_resetFlag = 0;
  IGrMaterialFrame();
  if (d->InSubFrame()) {
    d->FlushQueues();
    d->CloseSubFrame();
  }
  // Cleared only after the flush, so state set from here on counts as set between frames.
  d->m_inFrame = 0;
  GrLightReleaseAllSlots();
  GrLightPerfFlush();
  IGrTextureResetModificationCount();
  IGrTextureUpdateFrame();
  GrFontUpdate();
  FontColorRampPurge(false);
  GrTextureCubePoll();
  IGrPerfFrame();
}

// Drawing queued so far is flushed first, then the read record in a flush of its own.
// ReadFrameCopy fills outBits during that flush, so the buffer must be large enough for dims in
// the given format. Compressed formats are refused.
void GrDeviceReadFrame(HGrDevice device, unsigned pixelFormat, const GrDims& dims, void* outBits) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(outBits, "bits");
  ASSERTMSG(!(ImgFmtClassify(pixelFormat) & IMG_FMT_COMPRESSED), "!(flags & IMG_FMT_COMPRESSED)");
  if (d->InSubFrame()) {
    d->FlushQueues();
    d->CloseSubFrame();
  }
  d->Queue2(DdiCmdReadFrame{sizeof(DdiCmdReadFrame), DDI_CMD_READ_FRAME, (uintptr_t)&ReadFrameCopy, pixelFormat,
                            dims.width, dims.height, (uintptr_t)outBits});
  d->FlushQueues();
  GrLightReleaseAllSlots();
}

int GrDeviceReset(HGrDevice device) {
  CIGrDevice* d = Get(device);
  // Queued records go out before the reset rather than after it.
  d->FlushQueues();
  DdiCmdHeader cmd{sizeof(DdiCmdHeader), DDI_CMD_RESET};
  int          result = Submit(d->m_interface, d->m_id, sizeof(cmd), &cmd);
  // Raised even when the reset fails, and CbNotifyReset may raise it as well. Compare the count
  // for a change; it does not tell how many resets there were.
  ++d->m_resetCount;
  return result;
}

uint32_t GrDeviceGetResetCount(HGrDevice device) { return Get(device)->m_resetCount; }

void GrDeviceSetDebugMode(HGrDevice device, unsigned debugMode) {
  ASSERTMSG(debugMode < GR_DEBUGS, "debugMode < GR_DEBUGS");
  CIGrDevice* d = Get(device);
  // The device holds one reference to its debug object and gives it up before taking the one
  // IGrDebugCreate returns. For modes 0 and 1 that is null, which the users of m_debug test for.
  if (d->m_debug)
    d->m_debug->Release();
  d->m_debug     = IGrDebugCreate(debugMode);
  d->m_debugMode = debugMode;
}
CIGrDebug* IGrDeviceGetDebug(uint32_t deviceId) { return ById(deviceId)->m_debug; }
unsigned GrDeviceGetDebugMode(HGrDevice device) { return Get(device)->m_debugMode; }

void GrDeviceSetTitle(HGrDevice device, const wchar_t* title) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(title, "title");
  // UTF-8: the back end turns it back into wide text for the window.
  size_t n = 0;
  // Three bytes for each character is the most the loop below writes, so the buffer may be larger
  // than needed but not too small.
  for (const wchar_t* p = title; *p; ++p)
    n += 3;
  char* out = new char[n + 1];
  char* w   = out;
  for (const wchar_t* p = title; *p; ++p) {
    // Units are taken as 16 bits, which one to three bytes can hold: 0xE9 becomes C3 A9, and
    // 0x20AC becomes E2 82 AC.
    uint32_t c = (uint16_t)*p;
    if (c < 0x80) {
      *w++ = (char)c;
    } else if (c < 0x800) {
      *w++ = (char)(0xC0 | c >> 6);
      *w++ = (char)(0x80 | (c & 0x3F));
    } else {
      *w++ = (char)(0xE0 | c >> 12);
      *w++ = (char)(0x80 | (c >> 6 & 0x3F));
      *w++ = (char)(0x80 | (c & 0x3F));
    }
  }
  *w = 0;
  delete[] d->m_title;
  d->m_title = out;
  // The text itself is not queued. The back end fetches it through CbGetTitle, so the new string
  // must be in place by the time the pending bit is sent.
  d->m_pending |= GR_PENDING_TITLE;
}

void* GrDeviceGetWindow(HGrDevice device) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(!d->InSubFrame(), "!ptr->InSubFrame()");
  if (d->InSubFrame())
    return nullptr;
  d->SendPending();
  void* window = nullptr;
  // The record carries the address of a local variable. That works because the flush below submits
  // it before this function returns; if nothing is written there, the result is null.
  d->Queue2(DdiCmdGetWindow{sizeof(DdiCmdGetWindow), DDI_CMD_GET_WINDOW, (uintptr_t)&window});
  d->FlushQueues();
  return window;
}

bool GrDeviceCommand(HGrDevice device, unsigned command, uint32_t a, uint32_t b) {
  CIGrDevice* d = Get(device);
  ASSERTMSG(!d->InSubFrame(), "!ptr->InSubFrame()");
  if (d->InSubFrame())
    return false;
  d->Queue2(DdiCmdWindowCommand{sizeof(DdiCmdWindowCommand), DDI_CMD_WINDOW_COMMAND, command, a, b});
  // As with the other flushing calls, the result covers all queued records, not this command
  // alone.
  return d->FlushQueues();
}

// Queued without a flush, so it takes effect with whatever sends the queues next.
void GrDeviceDisableCaps(HGrDevice device, uint32_t mask) {
  Get(device)->Queue2(DdiCmdDisableCaps{sizeof(DdiCmdDisableCaps), DDI_CMD_DISABLE_CAPS, mask});
}
