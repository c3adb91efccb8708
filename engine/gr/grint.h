#pragma once
// Inside the graphics layer: typed ids, the device queues and the
// performance bookkeeping that the device and its back end share.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "engine/gr/ddi.h"
#include "engine/gr/gr.h"

// Base of every object that a back end knows by id. An object without an id
// has m_id DDI_INVALID_ID and m_type DDI_IDS.
class CIGrIdObject : public CHandleObject {
 public:
  CIGrIdObject() : m_id(DDI_INVALID_ID), m_type(DDI_IDS) {}
  ~CIGrIdObject() override;
  // Gives the object the next id of its kind.
  void TakeId(uint32_t type);
  // Tells every device that copied the object to forget it and frees the id.
  void ReleaseId();

  uint32_t m_id;
  uint32_t m_type;
};

// Id managers: ids start at 1 and the most recently freed id is reused first.
uint32_t      IdManagerAdd(uint32_t type, CIGrIdObject* object);
void          IdManagerRemove(uint32_t type, uint32_t id);
CIGrIdObject* IdManagerGet(uint32_t type, uint32_t id);
bool          IdManagerIsValid(uint32_t type, uint32_t id);
// The live object of that kind; a dead id or another kind is fatal.
CIGrIdObject* IGrIdLookup(uint32_t type, uint32_t id);
// References held inside the graphics layer; the last release deletes the
// object, and releasing none does nothing.
inline void IGrAddRef(CHandleObject* o) { __atomic_add_fetch(&o->m_refCount, 1, __ATOMIC_SEQ_CST); }
void        IGrRelease(CHandleObject* o);
// The object of a handle with that tag, which must be of that kind (logged,
// then fatal).
CIGrIdObject* IGrIdFromHandle(HandleRec* handle, uint32_t accessKey, uint32_t type);

// Which ids each device holds a copy of, and the ids it uses this flush.
void DdiIdMarkKnown(uint32_t deviceId, uint32_t type, uint32_t id);
bool IGrIdIsKnown(uint32_t deviceId, uint32_t type, uint32_t id);
void IGrIdForget(uint32_t type, uint32_t id);
void IGrIdFrameMark(uint32_t deviceId, unsigned count, const uint32_t* ids, uint32_t mask, float depth);
void IGrIdFrameSend(uint32_t deviceId);
void IGrIdFrameClear(uint32_t deviceId);
uint32_t IGrIdFrameCount(uint32_t deviceId);
void IGrIdNotifyTextureRegion(uint32_t textureId, const uint32_t region[4]);
void IGrIdDeviceReset(uint32_t deviceId);

// Queues of a device (by id): a new record of `bytes` with its size written.
enum { GR_QUEUES = 3, GR_QUEUE_GROW = 65536 };
void* IGrDeviceQueueAlloc(uint32_t deviceId, unsigned queue, uint32_t bytes);
uint32_t IGrDeviceGetCurrentId();
unsigned IGrDeviceGetCount();
// The model render pass's view of a device, whose sub-frame it opens: its
// id, its triangle totals per model layer (32) and whether a debug mode is
// on.
struct GrRenderDevice {
  uint32_t id;
  float*   layerTriangles;
  bool     debug;
};
GrRenderDevice IGrDeviceBeginRender(HGrDevice device);
// The current mode's shader quality, 3 when unset.
unsigned IGrDeviceGetShaderQuality(uint32_t deviceId);

// Performance counters: the end-of-frame step, and the back end's slots.
void IGrPerfFrame();
void IGrPerfAddCounter(uint32_t counter, uint32_t amount);
void IGrPerfAdd(uint32_t counter, uint32_t amount);  // any counter, for the graphics layer itself
void DdiPerfGraphGetDesc(uint32_t graphId, const wchar_t** title, uint32_t* seriesCount,
                         const wchar_t* const** seriesNames, const uint32_t** seriesColors, float* rangeMin,
                         float* rangeMax, uint32_t* toggleCount, const wchar_t* const** toggleNames,
                         uint32_t* toggleMask);
void DdiPerfGraphSetToggles(uint32_t graphId, uint32_t mask);

// Clocks, replaceable by tests: milliseconds for the counters' window and
// 100-nanosecond units for the frame time.
typedef uint64_t (*GrClockProc)();
void IGrSetClocks(GrClockProc milliseconds, GrClockProc ticks100ns);
uint64_t IGrClockMs();
uint64_t IGrClock100ns();

// Resets the process-wide counters and the frame history (tests only).
void IGrPerfResetForTest();

// Transform states: a frozen copy of the view and the projection with the
// world-space frustum (planes left, bottom, right, top, far, normals out;
// points eye and the far corners) and the frame's occluder planes. Models
// hold references; states are recycled through a spare list.
class CIGrTransformState : public CIGrIdObject {
 public:
  CIGrTransformState();
  ~CIGrTransformState() override;
  // Drops one reference (IGrTransformReleaseState); virtual so that the
  // stacks drop their state without linking the state code.
  virtual void Release();

  float            m_depth = 0;
  GrMatrix         m_view{}, m_projection{};
  GrPlane          m_planes[5]{};
  GrPoint3         m_points[5]{};
  CArray<GrPlane>  m_occluders;
  CListLink        m_spareLink;
};
// The current state, or none: one reference, dropped by every operation on
// the projection or the view.
extern CIGrTransformState* g_grTransformCurrent;

CIGrTransformState* IGrTransformGetState();
void                IGrTransformReleaseState(CIGrTransformState* state);
void IGrTransformStateGetFrustum(CIGrTransformState* state, const GrPlane** planes, const GrPoint3** points);
void IGrTransformStateGetCullData(CIGrTransformState* state, uint32_t* id, const GrPlane** planes, float* depth,
                                  unsigned* occluderPlaneCount, const GrPlane** occluders);
// When the last device is destroyed.
void IGrTransformShutdown();
// Callback slot 38: the state's view and projection as device matrices (row
// vectors) and the eye.
void DdiTransformStateGetMatrices(uint32_t stateId, float view[16], float projection[16], float eye[3]);

// Device forms of a matrix: row-vector 4 x 4, a point multiplies as
// (x, y, z, 1) x D. The projection form divides and maps depth 0 to
// far / 1024 and 1 to far.
void IGrMatrixToDevice(const GrMatrix& m, float d[16]);
void IGrProjectionToDevice(const GrMatrix& m, float d[16]);
// The top of the projection's companion stack (the projection's inverse).
const GrMatrix* IGrTransformGetCompanion();
// Puts every stack back to its initial identity and drops the current state
// (tests only).
void IGrTransformResetForTest();

// Lights of one draw: zone b, then zone a or the current zone, then the
// default zone unless the zone used is exclusive. Each light gets one of 32
// device slots and is sent only when it lost its slot. False when the slots
// ran out.
bool GrLightSelect(uint32_t deviceId, HGrLightZone a, HGrLightZone b, const GrBound& bound, bool omniAllowed,
                   uint32_t* outSlotMask, uint32_t* usedSlotMask);
// Frees every slot (the device flushed, ended a frame or changed target).
void GrLightReleaseAllSlots();
// Adds the frame's largest per-draw light count to its counter.
void GrLightPerfFlush();

// What the back end's model transform callbacks return, from a model's
// lists of matrices. Each returns a buffer of its own, valid until its next
// call. Index words of -1 leave their entry unwritten; words whose low byte
// reaches the list's count give no perturbation (zeros) or the identity,
// logged once while *logged is false (the model's own flag: the back end
// asks again at every draw).
// One row per transform: its product with (local point, 1) is the
// projection depth z' under the state.
const float* IGrModelDepthPlanes(const CIGrTransformState* state, unsigned count, const GrMatrix* transforms);
const float* IGrModelTransforms4x4(unsigned count, const GrMatrix* transforms);
const float* IGrModelTransforms3x4(unsigned count, const GrMatrix* transforms);
// (m00, m10, m01, m11) of perturbation matrix (word & 0xFF).
const float* IGrModelPerturbMatrices(unsigned listCount, const GrMatrix* list, unsigned count, const uint32_t* words,
                                     bool* logged);
// 4 x 4 of texture matrix (word & 0xFF): the device form with the flag set,
// else the 2-D form.
const float* IGrModelTextureMatrices(unsigned listCount, const GrMatrix* list, unsigned count, const uint32_t* words,
                                     const uint32_t* flags, bool* logged);
