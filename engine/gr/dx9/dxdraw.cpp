// Draw batches: the draws of a batch ordered (formats regrouped within a
// run), every pass of every shader walked over its run of draws, textures,
// vertex shaders, engine constants and draw-dependent states set through
// shadows, then the triangle lists drawn.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dxbuffer.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/dx9/dxshcache.h"
#include "engine/gr/gr.h"

using namespace IDx9;

// DrawEntry and SetPixelConstants reinterpret the constants pointer of a draw as an array of
// DxMaterialConstant, so the stride of both records has to match. Only the size is checked here: a
// reordering of fields has to be made in both.
static_assert(sizeof(DdiMatConst) == sizeof(DxMaterialConstant), "material constant records");

namespace {

// Stands for "none" in several roles: an unbound constant register, an empty sampler layer or
// texture id, an unused light index, and a shadow value that forces the first real setting
// through.
constexpr uint32_t kNone      = 0xFFFFFFFF;
constexpr uint32_t kMaxPasses = 8;
// Sizes the local threeD array in SetTextureCoordinates, which clamps its count to this before
// filling the array.
constexpr uint32_t kMaxCoords = 7;

// Shader flags.
enum : uint32_t {
  SHADER_NO_DEPTH_TEST      = 0x80,
  SHADER_NO_DEPTH_WRITE     = 0x100,
  SHADER_FACTOR_COLOR       = 0x20000,
  SHADER_FACTOR_ZERO        = 0x40000,
  SHADER_LIT                = 0x80000,
  SHADER_DEPTH_KEEP         = 0x400000,
  // Three bits, not one: the test is a plain AND, so a single one of them is enough to switch
  // depth writes off.
  SHADER_DEPTH_OFF_ALWAYS   = 0x3800000,
  // Turns depth writes off unless SHADER_DEPTH_KEEP is also set and the item has no sort bits; see
  // SetDepthStates.
  SHADER_DEPTH_OFF_UNLESS   = 0x4000000,
  SHADER_DEPTH_BIAS_BY_PASS = 0x40000000,
};
// Item flags.
enum : uint32_t {
  ITEM_DEPTH_EQUAL   = 0x4,
  ITEM_KEEP_LESS     = 0x40,
  ITEM_NO_FOG        = 0x100,
  ITEM_NO_MULTISAMPLE = 0x200,
  ITEM_NO_DIR_LIGHTS = 0x1000,
};
// Pass flags.
enum : uint32_t {
  PASS_NO_COLOR      = 0x4,
  PASS_ALPHA_ONLY    = 0x8,
  PASS_KEEP_LESS     = 0x10,
  PASS_NO_DEPTH_TEST = 0x20,
  PASS_NO_DEPTH_WRITE = 0x40,
  PASS_PERTURB       = 0x400,
  PASS_TEX_TRANSFORM = 0x800,
  // Belongs to the generation word of a single coordinate, not to the pass flags:
  // SetTextureCoordinates tests it against gen[i] once PASS_PERTURB has let the pass in.
  GEN_PERTURB        = 0x100,
};

// One draw of the batch, in arrival order; `next` links the draw order.
struct Entry {
  // Points into the batch, as do material and shader, so the batch memory has to outlive the use
  // of the list. The walk compares material and shader by address: two records with the same
  // contents still count as different.
  const uint8_t*    item;
  DdiCmdDraw        draw;
  const uint8_t*    material;
  DdiCmdBatchLayers layers;
  const uint8_t*    shader;
  DdiCmdBatchShader shaderRecord;
  // Filled when the vertices are placed. Nonzero means they need no model transform, so
  // SetTransforms leaves the world matrix at identity and sends no bones.
  uint32_t          worldSpace;
  DxBufferAlloc*    vertices;
  DxBufferAlloc*    indices;
  // An index into s_entries rather than a pointer, so links survive the array growing; -1 ends the
  // chain.
  int32_t           next;
};

// Entries stay in arrival order and the draw order runs only through `next`, starting at s_first.
// IDxDrawBuildList rebuilds both, and IDxDrawGetOrder reads what the last build left.
CArray<Entry> s_entries(256);
int32_t       s_first = -1;
// Filled by IDxShaderBeginPass when a pass starts, then read by the helpers below for the draws of
// that pass. It must not be refilled in the middle of a pass.
DxPassData    s_pass;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kZero[4]      = {0, 0, 0, 0};

// Fetches an entry of the callback table as the given function type. Callers test the result for
// null and fall back to defaults, such as identity matrices, when the slot is empty.
template <class Proc>
Proc Slot(uint32_t slot) {
  return DdiSlot<Proc>(g_dxCallbacks, slot);
}

// Logs a fault of the data once per process and kind.
void LogOnce(bool* logged, const char* text, uint32_t a = 0, uint32_t b = 0) {
  if (*logged)
    return;
  *logged = true;
  LogMsg(2, text, a, b);
}
bool s_loggedBadRecord, s_loggedNoShader, s_loggedPasses, s_loggedLayer, s_loggedLightType, s_loggedClipPlanes,
    s_loggedNoTransforms, s_loggedBones, s_loggedCoords, s_loggedPerturb;

// Copies the bits through memcpy, which avoids the undefined behaviour of a pointer cast. Render
// states such as D3DRS_DEPTHBIAS take a float in this form.
uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}
float Float(uint32_t u) {
  float f;
  memcpy(&f, &u, 4);
  return f;
}

// Sets an engine constant the current vertex shader reads, at most
// `registers` registers of `values`.
void SetNamed(CDxContext* context, uint32_t id, const float* values, uint32_t registers = 1) {
  // The word holds the first register in its low half and the register count in its high half.
  // With 0x0003000A and registers = 4, three registers are written from register 10; a count of 0
  // is raised to 1. The table belongs to the selected vertex shader, so
  // IDxShaderSelectVertexShader has to run first.
  uint32_t word = context->draw.registers[id];
  if (word == kNone)
    return;
  uint32_t count = std::max<uint32_t>(1, std::min(word >> 16, registers));
  IDxSetVertexConstants(context, (word & 0xFFFF) | count << 16, values);
}
bool Bound(const CDxContext* context, uint32_t id) { return context->draw.registers[id] != kNone; }
// A matrix constant: the transpose, so that each register holds a column.
void SetMatrix(CDxContext* context, uint32_t id, const float m[16]) {
  if (!Bound(context, id))
    return;
  float t[16];
  memcpy(t, m, sizeof(t));
  DxMatrixTranspose(t);
  SetNamed(context, id, t, 4);
}

// Takes packed ARGB and gives red, green, blue, alpha: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void ColorToFloats(uint32_t color, float out[4]) {
  const float k = 1.0f / 255;
  out[0]        = (float)(color >> 16 & 0xFF) * k;
  out[1]        = (float)(color >> 8 & 0xFF) * k;
  out[2]        = (float)(color & 0xFF) * k;
  out[3]        = (float)(color >> 24) * k;
}

// The shadow must mirror the device: a state changed on the device behind its back would make a
// later call with the old value be skipped. IDxDrawResetState sets the starting values.
void SetRender(CDxContext* context, uint32_t* shadow, D3DRENDERSTATETYPE state, uint32_t value) {
  if (*shadow == value)
    return;
  *shadow = value;
  DX_CHECK(context->device->SetRenderState(state, value));
}

// Draw order.

struct FormatSlot {
  uint32_t fvf;
  int32_t  first, last;
};

// Appends the chains in slot order to the draw order and empties the slots. The last entry of a
// chain still has next = -1, so the list is properly ended after each append. A run with no placed
// draws changes nothing.
void Flush(FormatSlot slots[4], int32_t* tail) {
  for (int s = 0; s < 4; ++s) {
    if (slots[s].first < 0)
      continue;
    if (*tail < 0)
      s_first = slots[s].first;
    else
      s_entries[(uint32_t)*tail].next = slots[s].first;
    *tail    = slots[s].last;
    slots[s] = FormatSlot{0, -1, -1};
  }
}

// Places the draw's vertices; false when it draws nothing this time.
bool PlaceDraw(CDxContext* context, Entry* e, uint32_t* fvf) {
  const DdiCmdDraw& d       = e->draw;
  const GrMatrix*   records = nullptr;
  uint32_t          recordCount = 0;
  if (auto proc = Slot<DdiModelGetTransformsProc>(DDI_SLOT_MODEL_TRANSFORMS))
    proc(d.modelId, d.submodel, &recordCount, &records);
  // A count of zero is passed on as a null pointer, whatever the callback stored there.
  if (!recordCount)
    records = nullptr;
  e->indices = nullptr;
  if (d.code == DDI_CMD_DRAW_DYNAMIC) {
    // The index count is not kept, since DrawEntry asks the allocation for its range when it
    // draws.
    uint32_t count;
    return IDxBufferBuildDynamic(context, d.sourceId, d.transformState, records, &e->worldSpace, fvf, &e->vertices,
                                 &e->indices, &count);
  }
  const float* planes = nullptr;
  if (d.itemFlags & DX_SORT_MASK)
    if (auto proc = Slot<DdiModelGetDepthPlanesProc>(DDI_SLOT_MODEL_DEPTH_PLANES))
      proc(d.transformState, d.modelId, d.submodel, &planes);
  // Without the view's depth planes the triangles keep their order.
  DxGeosetDraw g{d.sourceId,
                 e->shaderRecord.shaderFlags,
                 planes ? d.itemFlags : d.itemFlags & ~DX_SORT_MASK,
                 IDxShaderMaxBones(context),
                 records,
                 recordCount,
                 reinterpret_cast<const GrPlane*>(planes)};
  uint32_t indexCount;
  return IDxBufferGetGeoset(context, g, &e->worldSpace, fvf, &e->vertices, &e->indices, &indexCount);
}

}  // namespace

// Walks the nested records and turns draws into entries. Layer and shader records are state: each
// stays in force for the draws after it until the next of its kind. Draws are regrouped by vertex
// format, but only inside a run, so the order of runs is kept. It replaces the previous list
// completely.
void IDxDrawBuildList(CDxContext* context, const uint8_t* batch, uint32_t bytes) {
  s_entries.SetCount(0);  // the storage stays for the next batch
  s_first                 = -1;
  DdiCmdDrawBatch header  = DdiRead<DdiCmdDrawBatch>(batch);
  uint32_t        end     = std::min(header.end, bytes);
  uint32_t        pos     = header.size;
  FormatSlot      slots[4] = {{0, -1, -1}, {0, -1, -1}, {0, -1, -1}, {0, -1, -1}};
  int32_t         tail    = -1;
  bool            anyDraw = false;
  uint32_t        run     = 0;
  const uint8_t*  material = nullptr;
  const uint8_t*  shader   = nullptr;
  DdiCmdBatchLayers layers{};
  DdiCmdBatchShader shaderRecord{};
  while (pos + DDI_RECORD_HEADER_BYTES <= end) {
    const uint8_t* record = batch + pos;
    DdiCmdHeader   h      = DdiRead<DdiCmdHeader>(record);
    // The sizes come from the data, so they are checked before pos moves. A size below the header
    // could stall the loop, and pos is at most end here, so end - pos cannot wrap. After a bad
    // size the start of the next record is unknown, so the walk ends and keeps the entries it has.
    if (h.size < DDI_RECORD_HEADER_BYTES || (h.size & 3) || h.size > end - pos) {
      LogOnce(&s_loggedBadRecord, "Draw batch: nested record of %u bytes (code %u) does not fit\n", h.size, h.code);
      break;
    }
    pos += h.size;
    // Inside this switch `continue` means the record was handled, while `break` leads to the log
    // line below it and skips the record. A record too short for its structure takes the `break`.
    switch (h.code) {
      case DDI_CMD_BATCH_LAYERS:
        if (h.size < sizeof(DdiCmdBatchLayers))
          break;
        material = record;
        layers   = DdiRead<DdiCmdBatchLayers>(record);
        continue;
      case DDI_CMD_BATCH_SHADER:
        if (h.size < sizeof(DdiCmdBatchShader))
          break;
        shader       = record;
        shaderRecord = DdiRead<DdiCmdBatchShader>(record);
        continue;
      case DDI_CMD_DRAW_DYNAMIC:
      case DDI_CMD_DRAW_GEOSET: {
        if (h.size < sizeof(DdiCmdDraw))
          break;
        if (!shader) {
          LogOnce(&s_loggedNoShader, "Draw batch: a draw before any shader record is skipped\n");
          continue;
        }
        Entry e{};
        e.item         = record;
        e.draw         = DdiRead<DdiCmdDraw>(record);
        e.material     = material;
        e.layers       = layers;
        e.shader       = shader;
        e.shaderRecord = shaderRecord;
        e.next         = -1;
        // Closes the run before the first draw of the next one is placed. The run number is taken
        // over even if this draw turns out to place nothing, so the boundary is not lost.
        if (anyDraw && e.draw.run != run)
          Flush(slots, &tail);
        anyDraw = true;
        run     = e.draw.run;
        uint32_t fvf = 0;
        if (!PlaceDraw(context, &e, &fvf) || !e.vertices)
          continue;  // nothing to draw
        int32_t index = (int32_t)s_entries.Count();
        s_entries.Add(e);
        int s = 0;
        // The search stops at slot 3 without comparing its format, so that slot takes whatever the
        // first three do not. Formats A, B, A, C in one run come out as A, A, B, C; with A, B, C,
        // D, E, D the last slot holds D, E, D in arrival order.
        while (s < 3 && slots[s].first >= 0 && slots[s].fvf != fvf)
          ++s;
        FormatSlot& slot = slots[s];
        slot.fvf         = fvf;
        if (slot.first < 0)
          slot.first = index;
        else
          s_entries[(uint32_t)slot.last].next = index;
        slot.last = index;
        continue;
      }
      default:
        break;
    }
    LogOnce(&s_loggedBadRecord, "Draw batch: nested record of %u bytes with code %u skipped\n", h.size, h.code);
  }
  // The last run has no following draw to close it, so its chains are linked here.
  Flush(slots, &tail);
}

namespace {

// State of the walk shared by IDxDrawBatch and DrawEntry. The loop sets newPass, and DrawEntry
// clears it and answers with lastPass and passOk. A failed pass also counts as the last one.
// passMaterials counts texture bindings of pass 0 only, materials those of all passes.
struct Walk {
  uint32_t draws, materials, passMaterials;
  bool     newPass, lastPass, passOk;
};

// Picks the lights of a draw from its mask. It has to run before the vertex shader is selected,
// because the counts take part in that choice, and before the pixel constants, which read dir[0]
// and the ambient sum. Unlit shaders and vertices with their own diffuse colour leave with no
// lights and black ambient.
void SelectLights(CDxContext* context, const Entry& e, uint32_t fvf) {
  DxDrawState& st = context->draw;
  st.dirCount = st.pointCount = 0;
  for (uint32_t i = 0; i < 8; ++i)
    st.dir[i] = st.point[i] = kNone;
  memset(st.ambient, 0, sizeof(st.ambient));
  if (!(e.shaderRecord.shaderFlags & SHADER_LIT) || (fvf & D3DFVF_DIFFUSE))
    return;
  for (uint32_t mask = e.draw.lightMask; mask;) {
    // Takes the highest set bit first: mask 0x16 gives slots 4, 2, 1. The loop condition keeps
    // zero away from __builtin_clz, which is undefined for it.
    uint32_t n = 31 - (uint32_t)__builtin_clz(mask);
    mask &= ~(1u << n);
    const uint32_t* slot = context->lights[n];
    if (slot[0] == GR_LIGHT_DIRECTIONAL) {
      if (st.dirCount < 8 && !(e.draw.itemFlags & ITEM_NO_DIR_LIGHTS))
        st.dir[st.dirCount++] = n;
    } else if (slot[0] == GR_LIGHT_OMNI) {
      if (st.pointCount < 8)
        st.point[st.pointCount++] = n;
    } else {
      LogOnce(&s_loggedLightType, "Light slot %u has type %u: not drawn\n", n, slot[0]);
      continue;
    }
    // The ambient part of a directional or omni light is added even when the light got no place of
    // its own in the lists.
    for (int c = 0; c < 3; ++c)
      st.ambient[c] += Float(slot[8 + c]);
  }
}

void SetLightConstants(CDxContext* context) {
  DxDrawState& st = context->draw;
  SetNamed(context, DX_VSC_LIGHT_AMBIENT, st.ambient);
  for (uint32_t n = 0; n < st.dirCount; ++n) {
    const uint32_t* slot = context->lights[st.dir[n]];
    float dir[4] = {Float(slot[1]), Float(slot[2]), Float(slot[3]), 0};
    float diffuse[4];
    memcpy(diffuse, slot + 4, sizeof(diffuse));
    SetNamed(context, DX_VSC_DIR_DIR0 + n, dir);
    SetNamed(context, DX_VSC_DIR_DIFFUSE0 + n, diffuse);
  }
  // With no directional light the first pair of registers is cleared; otherwise a shader that
  // reads it would still see the light of an earlier draw.
  if (!st.dirCount) {
    SetNamed(context, DX_VSC_DIR_DIR0, kZero);
    SetNamed(context, DX_VSC_DIR_DIFFUSE0, kZero);
  }
  for (uint32_t n = 0; n < st.pointCount; ++n) {
    const uint32_t* slot = context->lights[st.point[n]];
    // The fourth component carries the reciprocal of slot[12], so the shader can multiply instead
    // of divide.
    float pos[4]     = {Float(slot[1]), Float(slot[2]), Float(slot[3]), 1 / Float(slot[12])};
    float diffuse[4] = {Float(slot[4]), Float(slot[5]), Float(slot[6]), Float(slot[13])};
    SetNamed(context, DX_VSC_PT_POS0 + n, pos);
    SetNamed(context, DX_VSC_PT_DIFFUSE0 + n, diffuse);
  }
}

// Later passes normally test for equal depth, so they touch only the pixels the first pass left
// visible. The KEEP_LESS flags of pass or item prevent that, but ITEM_DEPTH_EQUAL is tested last
// and wins over both.
void SetDepthStates(CDxContext* context, const Entry& e, uint32_t pass) {
  DxDrawState& st     = context->draw;
  uint32_t     sflags = e.shaderRecord.shaderFlags, item = e.draw.itemFlags, pflags = s_pass.flags;
  uint32_t     func = D3DCMP_LESSEQUAL, write = TRUE, enable = D3DZB_TRUE;
  // The depth unit stays enabled here, but a test that passes everything and a disabled write have
  // the effect of no depth at all. Item, shader and pass flags are then not consulted.
  if (context->depthDisabled) {
    func  = D3DCMP_ALWAYS;
    write = FALSE;
  } else {
    if (pass && !(pflags & PASS_KEEP_LESS) && !(item & ITEM_KEEP_LESS))
      func = D3DCMP_EQUAL;
    // For SHADER_DEPTH_OFF_UNLESS, writes survive only with SHADER_DEPTH_KEEP set and no sort bits
    // in the item; sorted items lose their depth writes even with the keep flag.
    if ((sflags & SHADER_DEPTH_OFF_ALWAYS) ||
        ((sflags & SHADER_DEPTH_OFF_UNLESS) && (!(sflags & SHADER_DEPTH_KEEP) || (item & DX_SORT_MASK))))
      write = FALSE;
    if ((sflags & SHADER_NO_DEPTH_WRITE) || (pflags & PASS_NO_DEPTH_WRITE))
      write = FALSE;
    if ((sflags & SHADER_NO_DEPTH_TEST) || (pflags & PASS_NO_DEPTH_TEST))
      enable = D3DZB_FALSE;
    if (item & ITEM_DEPTH_EQUAL)
      func = D3DCMP_EQUAL;
  }
  SetRender(context, &st.zFunc, D3DRS_ZFUNC, func);
  SetRender(context, &st.zWrite, D3DRS_ZWRITEENABLE, write);
  SetRender(context, &st.zEnable, D3DRS_ZENABLE, enable);
  // A negative bias pulls the pass toward the viewer, growing with the pass: pass 2 gives
  // -2/65535, about -0.00003. Pass 0, and shaders without the flag, put the bias back to zero.
  float bias = pass && (sflags & SHADER_DEPTH_BIAS_BY_PASS) ? -(float)pass / 65535 : 0.0f;
  SetRender(context, &st.depthBias, D3DRS_DEPTHBIAS, Bits(bias));
}

// The clip-space form of world planes under view x projection: the
// inverse-transpose, taking a plane as a row vector.
void ClipSpaceMatrix(const float viewProj[16], float out[16]) {
  DxMatrixInverse(out, viewProj);
  DxMatrixTranspose(out);
}

// Fetches view, projection and eye of one transform state and caches them in the draw state.
// SetTransforms calls it only when the state id changes, and the end of a batch forgets the id, so
// the next batch fetches the matrices again. Without the callback, view and projection are
// identity and the eye is the origin.
void SetTransformState(CDxContext* context, uint32_t stateId) {
  DxDrawState& st = context->draw;
  st.transformState = stateId;
  float view[16], projection[16], eye[3] = {0, 0, 0};
  memcpy(view, kIdentity, sizeof(view));
  memcpy(projection, kIdentity, sizeof(projection));
  if (auto proc = Slot<DxStateMatricesProc>(DX_SLOT_STATE_MATRICES))
    proc(stateId, view, projection, eye);
  st.camera[0] = eye[0], st.camera[1] = eye[1], st.camera[2] = eye[2], st.camera[3] = 1;
  bool fold = context->clipPlanes && (context->adapter.compatFlags & 0x1);
  if (fold) {
    // This device clips with the near plane only: the first plane becomes
    // the near plane of the projection.
    if (context->clipPlanes > 1)
      LogOnce(&s_loggedClipPlanes, "%u clip planes: this device clips with the first only\n", context->clipPlanes);
    float vp[16], m[16];
    DxMatrixMultiply(vp, view, projection);
    ClipSpaceMatrix(vp, m);
    const float* p = context->clipPlaneArray.Ptr();
    float        fold[16];
    memcpy(fold, kIdentity, sizeof(fold));
    // Replaces the z column of an identity by the plane in clip space, so the new z of a vertex is
    // its clip position dotted with the plane. Direct3D cuts away z < 0, which is the wrong side
    // of the plane. Depth values change with it, while x, y and w stay.
    for (int j = 0; j < 4; ++j)
      fold[j * 4 + 2] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
    float folded[16];
    DxMatrixMultiply(folded, projection, fold);
    memcpy(projection, folded, sizeof(projection));
  }
  memcpy(st.view, view, sizeof(view));
  memcpy(st.projection, projection, sizeof(projection));
  DxMatrixMultiply(st.viewProj, view, projection);
  // Devices that do not fold get the planes in clip space, and only when the ones last set belong
  // to another transform state.
  if (context->clipPlanes && !fold && IDxDeviceGetClipFrustum(context) != stateId) {
    float m[16];
    ClipSpaceMatrix(st.viewProj, m);
    IDxDeviceSetClipFrustum(context, m, stateId);
  }
}

// Sends the matrices the current vertex shader reads. World space draws get an identity world
// matrix; others use the first transform of the model as world and the whole list as bone palette.
void SetTransforms(CDxContext* context, const Entry& e) {
  DxDrawState& st = context->draw;
  if (e.draw.transformState != st.transformState)
    SetTransformState(context, e.draw.transformState);
  SetMatrix(context, DX_VSC_VIEW, st.view);
  SetMatrix(context, DX_VSC_PROJECTION, st.projection);
  SetMatrix(context, DX_VSC_VIEW_PROJ, st.viewProj);
  float world[16];
  memcpy(world, kIdentity, sizeof(world));
  if (!e.worldSpace) {
    uint32_t     count    = 0;
    const float* matrices = nullptr;
    if (auto proc = Slot<DdiModelGetTransforms4x4Proc>(DDI_SLOT_MODEL_TRANSFORMS_4X4))
      proc(e.draw.modelId, e.draw.submodel, &count, &matrices);
    if (!count || !matrices) {
      LogOnce(&s_loggedNoTransforms, "Model %u, submodel %u has no transforms: drawn untransformed\n",
              e.draw.modelId, e.draw.submodel);
    } else {
      memcpy(world, matrices, sizeof(world));
      uint32_t word = st.registers[DX_VSC_BONES];
      if (word != kNone) {
        // Three rows per bone, never past the registers the shader declared.
        uint32_t bones = std::min(count, (word >> 16) / 3);
        if (bones < count)
          LogOnce(&s_loggedBones, "%u transforms for a palette of %u bones: the rest are dropped\n", count, bones);
        static CArray<float> s_bones(64 * 12);
        if (s_bones.Count() < 12 * bones)
          s_bones.SetCount(12 * bones);
        float* out = s_bones.Ptr();
        // Keeps the first three columns of each matrix as rows, so the translation ends up in the
        // fourth component: for bone 1, out[15] comes from matrices[28]. The dropped fourth column
        // is 0, 0, 0, 1 in an affine transform.
        for (uint32_t b = 0; b < bones; ++b)
          for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
              out[12 * b + 4 * r + c] = matrices[16 * b + 4 * c + r];
        if (bones)
          IDxSetVertexConstants(context, (word & 0xFFFF) | (3 * bones) << 16, out);
      }
    }
  }
  SetNamed(context, DX_VSC_CAMERA_POSITION, st.camera);
  SetMatrix(context, DX_VSC_WORLD, world);
  // The products are worth computing only when the shader reads at least one of them.
  if (Bound(context, DX_VSC_WORLD_VIEW) || Bound(context, DX_VSC_WORLD_VIEW_PROJ)) {
    float worldView[16], worldViewProj[16];
    DxMatrixMultiply(worldView, world, st.view);
    DxMatrixMultiply(worldViewProj, worldView, st.projection);
    SetMatrix(context, DX_VSC_WORLD_VIEW, worldView);
    SetMatrix(context, DX_VSC_WORLD_VIEW_PROJ, worldViewProj);
  }
}

// The map is a list of pairs, constant id and register word, and one register is written for each
// pair used. Ids from DX_VSC_COUNT upward are shader or material constants, looked up first as
// fixed constants, then among the material's and the draw's own.
void SetPixelConstants(CDxContext* context, const Entry& e) {
  const CArray<uint32_t>& map = *s_pass.pixelConstants;
  const DxDrawState&      st  = context->draw;
  for (uint32_t i = 0; i + 1 < map.Count(); i += 2) {
    uint32_t     id = map[i], reg = map[i + 1] & 0xFFFF;
    float        v[4] = {0, 0, 0, 0};
    const float* from = v;
    const uint32_t* dir = st.dirCount ? context->lights[st.dir[0]] : nullptr;
    switch (id) {
      case DX_VSC_LIGHT_AMBIENT:
        from = st.ambient;
        break;
      case DX_VSC_DIR_DIFFUSE0:
        if (dir && !(e.draw.itemFlags & ITEM_NO_DIR_LIGHTS))
          memcpy(v, dir + 4, sizeof(v));
        break;
      case DX_VSC_DIR_DIR0:
        if (dir)
          v[0] = Float(dir[1]), v[1] = Float(dir[2]), v[2] = Float(dir[3]);
        break;
      case DX_VSC_MODEL_COLOR:
        ColorToFloats(e.draw.color, v);
        break;
      case DX_VSC_HAZE_COLOR:
        from = context->hazeColor;
        break;
      default:
        // A named engine constant without a case above is not supplied to pixel shaders, and its
        // register keeps its value.
        if (id < DX_VSC_COUNT)
          continue;
        from = IDxShaderFixedConstant(id);
        if (!from)
          from = IDxMaterialConstant(context, id - DX_VSC_COUNT,
                                     DdiPtr<const DxMaterialConstant>(e.draw.constants), e.draw.constantCount);
        // A constant found nowhere is written as zeros, so the value of an earlier draw does not
        // remain in the register.
        if (!from)
          from = v;
        break;
    }
    IDxSetPixelConstant(context, reg, from);
  }
}

void SetTextureCoordinates(CDxContext* context, const Entry& e) {
  uint32_t count = context->draw.texCoordCount;
  if (count > kMaxCoords) {
    LogOnce(&s_loggedCoords, "A pass with %u texture coordinates: the first %u are used\n", count, kMaxCoords);
    count = kMaxCoords;
  }
  const uint32_t* gen = s_pass.coordGeneration;
  if (!count || !gen)
    return;
  if (s_pass.flags & PASS_TEX_TRANSFORM) {
    uint32_t threeD[kMaxCoords];
    // Bit 16 of the coordinate info tells the callback that this coordinate wants a
    // three-dimensional transform.
    for (uint32_t i = 0; i < count; ++i)
      threeD[i] = s_pass.coordInfo ? s_pass.coordInfo[i] >> 16 & 1 : 0;
    const float* out = nullptr;
    if (auto proc = Slot<DdiModelGetTextureProc>(DDI_SLOT_MODEL_TEXTURE))
      proc(e.draw.modelId, count, gen, threeD, &out);
    // Without a result from the callback the registers stay untouched. Coordinates that are not
    // generated are skipped, but the matrices are still indexed by coordinate, 16 floats apart.
    for (uint32_t i = 0; out && i < count; ++i)
      if (gen[i] != kNone)
        SetMatrix(context, DX_VSC_TEX_TRANS0 + i, out + 16 * i);
  }
  if (s_pass.flags & PASS_PERTURB) {
    const float* out = nullptr;
    if (auto proc = Slot<DdiModelGetPerturbProc>(DDI_SLOT_MODEL_PERTURB))
      proc(e.draw.modelId, count, gen, &out);
    for (uint32_t i = 0; i < count; ++i) {
      if (gen[i] == kNone || !(gen[i] & GEN_PERTURB))
        continue;
      // Matrices come from material files and animation: an unset one is
      // the identity, elements outside -1..1 are clamped.
      float m[4] = {1, 0, 0, 1};
      // An unset matrix is marked by the bit pattern kNone in its first element. That pattern is a
      // NaN, which equals nothing as a float, hence the comparison of bits.
      if (out && Bits(out[4 * i]) != kNone) {
        for (int k = 0; k < 4; ++k) {
          float v = out[4 * i + k];
          // Written as a negated range test so that a NaN is caught too; it fails both comparisons
          // in the clamp and becomes 0.
          if (!(v >= -1 && v <= 1)) {
            LogOnce(&s_loggedPerturb, "Perturbation matrix of coordinate %u out of range: clamped\n", i);
            v = v > 1 ? 1 : v < -1 ? -1 : 0;
          }
          m[k] = v;
        }
      } else {
        LogOnce(&s_loggedPerturb, "Perturbation matrix of coordinate %u unset: identity\n", i);
      }
      // The four states D3DTSS_BUMPENVMAT00, 01, 10 and 11 have consecutive numbers, in the order
      // of the elements of m.
      for (int k = 0; k < 4; ++k)
        IDxShaderSetStageState(context, i, D3DTSS_BUMPENVMAT00 + k, Bits(m[k]));
    }
  }
}

// Translates the sampler layers of the pass into texture ids through the layer set of the draw. A
// sampler without a layer, or with one outside the set, is still passed on as kNone, so that it
// does not keep the texture of the previous material.
void BindTextures(CDxContext* context, const Entry& e) {
  uint32_t        ids[DX_SAMPLERS];
  uint32_t        n     = std::min<uint32_t>(s_pass.samplerCount, DX_SAMPLERS);
  uint32_t        count = 0;
  const uint32_t* table = nullptr;
  if (e.material && n)
    if (auto proc = reinterpret_cast<DxLayerSetProc>(g_dxCallbacks.materialGetLayers))
      proc(e.layers.layerSetId, &count, &table);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t layer = s_pass.samplerLayers ? s_pass.samplerLayers[i] : kNone;
    ids[i]         = kNone;
    if (layer == kNone)
      continue;
    if (layer < count && table)
      ids[i] = table[layer];
    else
      LogOnce(&s_loggedLayer, "Sampler layer %u of a layer set of %u textures: no texture\n", layer, count);
  }
  IDxTextureBind(context, n, ids, e.layers.priority);
}

// Draws one entry in one pass. The order matters: the pass fills s_pass, the lights give the
// counts that choose the vertex shader, and the shader gives the register table that the constants
// after it are sent through. If the pass or the vertex shader is not available, it returns without
// drawing.
void DrawEntry(CDxContext* context, const Entry& e, uint32_t pass, Walk* w) {
  DxDrawState& st     = context->draw;
  uint32_t     sflags = e.shaderRecord.shaderFlags, item = e.draw.itemFlags;
  bool         began  = false;
  // The pass is set up once for a group of draws with the same shader; the following draws reuse
  // s_pass and the stored passOk.
  if (w->newPass || st.shader != e.shader) {
    w->newPass = false;
    st.shader  = e.shader;
    bool last  = true;
    // A material nobody validated, or whose shader object a setting
    // released, gets its object on its first draw.
    if (!pass)
      IDxShaderGet(context, e.shaderRecord.shaderId);
    w->passOk = IDxShaderBeginPass(context, e.shaderRecord.shaderId, pass, &s_pass, &last);
    // Passes run from 0 to 7. At pass 7 a shader that wants more is cut off by pretending that
    // this was its last.
    if (w->passOk && !last && pass + 1 >= kMaxPasses) {
      LogOnce(&s_loggedPasses, "Shader %u has more than %u passes: the rest are not drawn\n",
              e.shaderRecord.shaderId, kMaxPasses);
      last = true;
    }
    w->lastPass = last || !w->passOk;
    st.samplerCount  = s_pass.samplerCount;
    st.texCoordCount = s_pass.coordCount;
    began            = true;
  }
  if (!w->passOk)
    return;
  st.item = e.item;
  // A new pass maps samplers to other layers, so textures are bound again even if the material
  // stayed the same. Within a pass, neighbouring draws that share a layer record skip this.
  if (began || e.material != st.material || pass != st.pass) {
    st.material = e.material;
    st.pass     = pass;
    BindTextures(context, e);
    ++w->materials;
    if (!pass)
      ++w->passMaterials;
  }
  uint32_t fvf = DxBufferAllocGetFvf(e.vertices);
  SelectLights(context, e, fvf);
  if (!IDxShaderSelectVertexShader(context, e.shaderRecord.shaderId, item, pass, fvf, st.dirCount, st.pointCount,
                                   DdiPtr<const DxMaterialConstant>(e.draw.constants), e.draw.constantCount,
                                   st.registers))
    return;
  if (sflags & SHADER_LIT)
    SetLightConstants(context);
  // The mask is 8 for alpha alone and 15 for all four channels; PASS_NO_COLOR wins if both flags
  // are set.
  uint32_t colorWrite = (s_pass.flags & PASS_NO_COLOR) ? 0 : (s_pass.flags & PASS_ALPHA_ONLY) ? 8 : 15;
  SetRender(context, &st.colorWrite, D3DRS_COLORWRITEENABLE, colorWrite);
  if (sflags & SHADER_FACTOR_ZERO)
    SetRender(context, &st.textureFactor, D3DRS_TEXTUREFACTOR, 0);
  else if (sflags & SHADER_FACTOR_COLOR)
    SetRender(context, &st.textureFactor, D3DRS_TEXTUREFACTOR, e.draw.color);
  if (Bound(context, DX_VSC_MODEL_COLOR)) {
    float color[4];
    ColorToFloats(e.draw.color, color);
    SetNamed(context, DX_VSC_MODEL_COLOR, color);
  }
  // Both bits mean "off". With haze off the fog bit is forced on: an item with 0x200 then gives
  // 0x300, and coming from 0x100 only the multisample bit differs, so only that state is sent.
  uint32_t fog = (item & (ITEM_NO_FOG | ITEM_NO_MULTISAMPLE)) | (context->hazeOn ? 0u : (uint32_t)ITEM_NO_FOG);
  if (fog != st.fogFlags) {
    uint32_t changed = fog ^ st.fogFlags;
    st.fogFlags      = fog;
    if (changed & ITEM_NO_FOG)
      DX_CHECK(context->device->SetRenderState(D3DRS_FOGENABLE, (fog & ITEM_NO_FOG) ? FALSE : TRUE));
    if ((changed & ITEM_NO_MULTISAMPLE) && context->multisampleType)
      DX_CHECK(
          context->device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, (fog & ITEM_NO_MULTISAMPLE) ? FALSE : TRUE));
  }
  SetDepthStates(context, e, pass);
  SetNamed(context, DX_VSC_HAZE_COLOR, context->hazeColor);
  SetNamed(context, DX_VSC_HAZE_HEIGHT, context->hazeHeight);
  SetNamed(context, DX_VSC_HAZE_PARAMS, context->hazeParams);
  SetTransforms(context, e);
  if (s_pass.pixelConstants)
    SetPixelConstants(context, e);
  if (Bound(context, DX_VSC_TIME)) {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    uint64_t now = (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
    // The clock counts units of 100 ns, so the remainder wraps after 28800 seconds, eight hours.
    // Staying below 32768 keeps float steps near 2 ms; the full clock value would be far too
    // coarse. Shaders see a jump back to zero at the wrap.
    float    t   = (float)((double)(now % 288000000000ull) / 10000000.0);
    float    v[4] = {t, t, t, t};
    SetNamed(context, DX_VSC_TIME, v);
  }
  if (s_pass.flags & (PASS_TEX_TRANSFORM | PASS_PERTURB))
    SetTextureCoordinates(context, e);

  uint32_t first, count;
  IDxBufferSelectVertices(context, e.vertices);
  DxBufferAllocGetRange(e.vertices, &first, &count);
  HRESULT hr = D3D_OK;
  if (e.indices) {
    uint32_t firstIndex, indexCount;
    IDxBufferSelectIndices(context, e.indices);
    DxBufferAllocGetRange(e.indices, &firstIndex, &indexCount);
    // `first` is the base vertex, so the indices count from the start of this draw's own vertices.
    // Fewer than three indices draw nothing, and a remainder is dropped: 8 indices give 2
    // triangles.
    if (indexCount >= 3)
      hr = context->device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, (INT)first, 0, count, firstIndex,
                                                 indexCount / 3);
  } else if (count >= 3) {
    hr = context->device->DrawPrimitive(D3DPT_TRIANGLELIST, first, count / 3);
  }
  // This error is remembered rather than handled here. It ends the loop in IDxDrawBatch, which
  // then answers DDI_RESET_WANTED.
  if (hr == D3DERR_DRIVERINTERNALERROR)
    context->driverError = 1;
  ++w->draws;
}

}  // namespace

// Builds the draw list, walks it and puts the bindings back to empty. Entries that follow one
// another with the same shader record form a group, and the group is repeated for each pass before
// the next begins. For A, A, B where A has two passes: A, A in pass 0, A, A in pass 1, then B.
int IDxDrawBatch(CDxContext* context, const uint8_t* batch, uint32_t bytes) {
  if (!context || !context->device)
    return DDI_NO_DEVICE;
  int result = IDxDeviceBeginScene(context);
  if (result != DDI_OK)
    return result;
  if (context->devLost)
    return DDI_LOST;
  DxDrawState& st      = context->draw;
  uint32_t     ambient = DdiRead<DdiCmdDrawBatch>(batch).ambient;
  SetRender(context, &st.ambientColor, D3DRS_AMBIENT, ambient);
  IDxDrawBuildList(context, batch, bytes);
  // An empty list ends here, before any buffer, texture or shader has been bound by the walk, so
  // there is nothing to undo.
  if (s_first < 0)
    return DDI_OK;
  if (context->driverError)
    return DDI_RESET_WANTED;

  context->drawInBatch = 1;
  Walk           w{};
  int32_t        index = s_first, groupStart = -1;
  const uint8_t* groupShader = nullptr;
  uint32_t       pass        = 0;
  // Must start as true: the first entry differs from the null groupShader, and with false the loop
  // would try to go back to a groupStart of -1.
  w.lastPass                 = true;
  // A lost device or a driver error stops the walk between draws; the cleanup below runs all the
  // same.
  while (index >= 0 && !context->devLost && !context->driverError) {
    const Entry& e = s_entries[(uint32_t)index];
    if (e.shader != groupShader) {
      if (!w.lastPass) {
        // The group has passes left: over its draws again with the next.
        index = groupStart;
        ++pass;
        w.newPass = true;
        continue;
      }
      groupShader = e.shader;
      groupStart  = index;
      pass        = 0;
      w.newPass   = true;
    }
    DrawEntry(context, e, pass, &w);
    index = e.next;
    // The last group has no following shader to trigger its remaining passes, so the end of the
    // list sends it back to its start.
    if (index < 0 && !w.lastPass) {
      index = groupStart;
      ++pass;
      w.newPass = true;
    }
  }

  DxBufferAllocator* a = IDxBufferGetAllocator(context);
  // The device binding and its shadow are cleared together. If only one were cleared, the next
  // batch would skip a binding it needs.
  if (a->m_currentVertices) {
    DX_CHECK(context->device->SetStreamSource(0, nullptr, 0, 0));
    a->m_currentVertices = nullptr;
    a->m_currentStride   = 0;
  }
  if (a->m_currentIndices) {
    DX_CHECK(context->device->SetIndices(nullptr));
    a->m_currentIndices = nullptr;
  }
  context->drawInBatch = 0;
  IDxTextureUnbindAll(context);
  IDxShaderSetPixelShader(context, nullptr);
  if (context->vertexShader) {
    DX_CHECK(context->device->SetVertexShader(nullptr));
    context->vertexShader = nullptr;
  }
  // The shadows hold addresses inside this batch. The next batch may lie at the same address, and
  // without the reset its first material or shader could be taken for one already set.
  st.material       = nullptr;
  st.transformState = kNone;
  st.item           = nullptr;
  st.shader         = nullptr;
  st.samplerCount = st.texCoordCount = 0;
  if (g_dxCallbacks.perfAddCounter) {
    g_dxCallbacks.perfAddCounter(GR_COUNTER_DRAW_CALLS, w.draws);
    g_dxCallbacks.perfAddCounter(GR_COUNTER_MATERIALS, w.passMaterials);
    g_dxCallbacks.perfAddCounter(GR_COUNTER_MATERIAL_PASSES, w.materials);
  }
  return context->driverError ? DDI_RESET_WANTED : DDI_OK;
}

// Brings the shadows to the values of a fresh device without calling the device, so it fits only
// when the device itself has just been put in that state. What is not named below, such as depth
// bias and ambient colour, starts at zero.
void IDxDrawResetState(CDxContext* context) {
  DxDrawState& st = context->draw;
  memset(&st, 0, sizeof(st));
  st.camera[3]      = 1;
  // No colour mask computed by DrawEntry has this value, so the first draw is certain to send its
  // own.
  st.colorWrite     = kNone;
  st.textureFactor  = kNone;
  st.zFunc          = D3DCMP_LESSEQUAL;
  st.zWrite         = TRUE;
  st.zEnable        = D3DZB_TRUE;
  st.transformState = kNone;
  st.fogFlags       = ITEM_NO_FOG;  // the device starts without fog, with multisampling
  for (uint32_t i = 0; i < 8; ++i)
    st.dir[i] = st.point[i] = kNone;
  for (uint32_t& r : st.registers)
    r = kNone;
  IDxDrawInvalidateFormat(context);
}

void IDxDrawInvalidateFormat(CDxContext* context) { context->vertexFormat = kNone; }

void IDxSetVertexConstant(CDxContext* context, uint32_t registerWord, const float value[4]) {
  IDxSetVertexConstants(context, (registerWord & 0xFFFF) | 1u << 16, value);
}

// The word has the layout used by SetNamed: first register below, count above. A count of zero
// comes from an empty range and is dropped before the device sees it.
void IDxSetVertexConstants(CDxContext* context, uint32_t registerWord, const float* values) {
  uint32_t reg = registerWord & 0xFFFF, count = registerWord >> 16;
  if (!count)
    return;
  if (reg + count <= 53) {
    // Compares bytes rather than floats, so a NaN that is already set counts as equal, while 0 and
    // -0 count as different.
    if (!memcmp(context->vsConstants[reg], values, 16 * (size_t)count))
      return;
    memcpy(context->vsConstants[reg], values, 16 * (size_t)count);
  }
  DX_CHECK(context->device->SetVertexShaderConstantF(reg, values, count));
}

void IDxSetPixelConstant(CDxContext* context, uint32_t reg, const float value[4]) {
  // Only the first eight registers have a shadow; higher ones go to the device on each call. The
  // comparison is by float, so a NaN never matches and is sent again.
  if (reg < 8) {
    float* shadow = context->psConstants[reg];
    if (shadow[0] == value[0] && shadow[1] == value[1] && shadow[2] == value[2] && shadow[3] == value[3])
      return;
    memcpy(shadow, value, 16);
  }
  DX_CHECK(context->device->SetPixelShaderConstantF(reg, value, 1));
}

// Row-major a * b, which for row vectors applies a first and then b. The product is built in a
// local array, so out may be the same as a or b.
void DxMatrixMultiply(float out[16], const float a[16], const float b[16]) {
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
  memcpy(out, r, sizeof(r));
}

void DxMatrixTranspose(float m[16]) {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      std::swap(m[i * 4 + j], m[j * 4 + i]);
}

// Divides the adjugate by the determinant. The cofactors go to a local array first, so out and m
// may be the same. On failure it returns false and fills out with zeros, which callers that ignore
// the result then work with.
bool DxMatrixInverse(float out[16], const float m[16]) {
  float inv[16];
  inv[0]  = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4]  = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8]  = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1]  = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5]  = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9]  = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2]  = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6]  = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3]  = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7]  = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Mirrored views have a negative determinant: only a vanishing one fails.
  if (!(fabsf(det) > 1e-8f)) {
    memset(out, 0, 16 * sizeof(float));
    return false;
  }
  float k = 1 / det;
  for (int i = 0; i < 16; ++i)
    out[i] = inv[i] * k;
  return true;
}

// Writes the draw records of the last built list in drawing order, each once whatever its number
// of passes. It returns how many were written, at most max, so a result equal to max may mean the
// list is longer. The pointers lead into the batch and are valid only as long as its memory.
uint32_t IDxDrawGetOrder(const uint8_t** items, uint32_t max) {
  uint32_t n = 0;
  for (int32_t i = s_first; i >= 0; i = s_entries[(uint32_t)i].next)
    if (n < max)
      items[n++] = s_entries[(uint32_t)i].item;
  return n;
}
