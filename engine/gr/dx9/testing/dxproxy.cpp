/*
 * Stands between the back end and a Direct3D 9 device by giving the device a copy of its method
 * table with some entries replaced. A replacement counts the call, returns a failure if Fail has
 * ordered one, and otherwise forwards the arguments to the original method. State setters also
 * compare the new value with the last one noted, which finds redundant calls, and state calls and
 * draws are logged in order for a test to read. Everything is kept in statics, so one device is
 * watched at a time.
 */
#include "engine/gr/dx9/testing/dxproxy.h"

#include <array>
#include <cstring>
#include <map>

#include "engine/gr/dx9/dxint.h"

namespace DxProxy {
namespace {

// Methods of the device.
constexpr unsigned VTABLE_ENTRIES = METHODS;

// The device's own methods, indexed by Method; its values are therefore positions in the method
// table.
void*    s_original[VTABLE_ENTRIES];
// The table the hooked device points to. It is static because the device uses it for as long as it
// lives.
void*    s_table[VTABLE_ENTRIES];
// Calls per method, including those that were made to fail.
unsigned s_counts[METHODS];
HRESULT  s_result[METHODS];
// How many more calls of the method fail; 0xFFFFFFFF never counts down.
uint32_t s_times[METHODS];
constexpr unsigned MAX_CALLS = 4096;
// State calls in the order made. Once MAX_CALLS are held, later ones are still counted and
// forwarded but not logged.
StateCall s_calls[MAX_CALLS];
unsigned  s_callCount;

// Draws reuse StateCall: unit holds the start or base vertex, state the primitive count and value
// the vertex count.
StateCall s_draws[MAX_CALLS];
unsigned  s_drawCount;
unsigned  s_redundant[METHODS];
StateCall s_firstRedundant;
unsigned  s_redundantTotal;

// What the device holds, by method and key: a set call equal to it is redundant.
using Value = std::array<uint32_t, 4>;
// The key has the stage, sampler or stream where there is one. For stage and sampler states it is
// the unit in the high half and the state in the low: sampler 1, state 5 is 0x100000005.
std::map<std::pair<unsigned, uint64_t>, Value> s_held;

// Compares a value with the one held under the same method and key, and replaces it if it differs.
// The first value under a key is never redundant, as what the device held before is unknown.
void Note(Method m, uint64_t key, Value v) {
  auto [it, fresh] = s_held.try_emplace({m, key}, v);
  if (fresh)
    return;
  if (it->second == v) {
    ++s_redundant[m];
    // The post-increment lets only the first match since ClearCounts be kept, with its key split
    // back into unit and state.
    if (!s_redundantTotal++)
      s_firstRedundant = StateCall{m, (uint32_t)(key >> 32), (uint32_t)key, v[0]};
  } else {
    it->second = v;
  }
}
// Splits the address into two words so that 64-bit pointers compare in full. The last two words
// stay free for the caller, as SetStreamSource uses them.
Value Ptr(const void* p) {
  uint64_t u = (uint64_t)(uintptr_t)p;
  return Value{(uint32_t)u, (uint32_t)(u >> 32), 0, 0};
}

// Counts the call, then decides whether it fails. After Fail(PRESENT, D3DERR_DEVICELOST, 2) the
// next two calls return true with that result in out, and the third returns false and goes to the
// device.
bool Inject(Method m, HRESULT* out) {
  ++s_counts[m];
  if (!s_times[m])
    return false;
  if (s_times[m] != 0xFFFFFFFF)
    --s_times[m];
  *out = s_result[m];
  return true;
}

// F has to match the method's exact signature and calling convention, with the device as the first
// argument, since the cast checks nothing.
template <class F>
F Original(Method m) {
  return reinterpret_cast<F>(s_original[m]);
}

HRESULT STDMETHODCALLTYPE TestCooperativeLevel(IDirect3DDevice9* self) {
  HRESULT r;
  if (Inject(TEST_COOPERATIVE_LEVEL, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*)>(TEST_COOPERATIVE_LEVEL)(self);
}
HRESULT STDMETHODCALLTYPE Reset(IDirect3DDevice9* self, D3DPRESENT_PARAMETERS* pp) {
  // A reset puts the device's states back to their defaults, so a value set again afterwards is
  // not redundant.
  s_held.clear();
  HRESULT r;
  if (Inject(RESET, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*)>(RESET)(self, pp);
}
HRESULT STDMETHODCALLTYPE Present(IDirect3DDevice9* self, const RECT* a, const RECT* b, HWND w, const RGNDATA* d) {
  HRESULT r;
  if (Inject(PRESENT, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, const RECT*, const RECT*, HWND, const RGNDATA*)>(
      PRESENT)(self, a, b, w, d);
}
HRESULT STDMETHODCALLTYPE BeginScene(IDirect3DDevice9* self) {
  HRESULT r;
  if (Inject(BEGIN_SCENE, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*)>(BEGIN_SCENE)(self);
}
HRESULT STDMETHODCALLTYPE Clear(IDirect3DDevice9* self, DWORD n, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                                float z, DWORD stencil) {
  HRESULT r;
  if (Inject(CLEAR, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, DWORD, const D3DRECT*, DWORD, D3DCOLOR, float,
                                              DWORD)>(CLEAR)(self, n, rects, flags, color, z, stencil);
}

// Shared path of the three state setters: log, compare, maybe fail, forward. A call made to fail
// is therefore still in the log. Render states have no unit and pass 0.
HRESULT RecordState(IDirect3DDevice9* self, Method m, uint32_t unit, uint32_t state, uint32_t value) {
  HRESULT r;
  if (s_callCount < MAX_CALLS)
    s_calls[s_callCount++] = StateCall{m, unit, state, value};
  Note(m, (uint64_t)unit << 32 | state, Value{value, 0, 0, 0});
  if (Inject(m, &r))
    return r;
  if (m == SET_RENDER_STATE)
    return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DRENDERSTATETYPE, DWORD)>(m)(
        self, (D3DRENDERSTATETYPE)state, value);
  if (m == SET_STAGE_STATE)
    return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, DWORD, D3DTEXTURESTAGESTATETYPE, DWORD)>(m)(
        self, unit, (D3DTEXTURESTAGESTATETYPE)state, value);
  // The remaining method is SET_SAMPLER_STATE, as the three callers pass no other.
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, DWORD, D3DSAMPLERSTATETYPE, DWORD)>(m)(
      self, unit, (D3DSAMPLERSTATETYPE)state, value);
}
HRESULT STDMETHODCALLTYPE SetRenderState(IDirect3DDevice9* self, D3DRENDERSTATETYPE state, DWORD value) {
  return RecordState(self, SET_RENDER_STATE, 0, state, value);
}
HRESULT STDMETHODCALLTYPE SetTextureStageState(IDirect3DDevice9* self, DWORD stage, D3DTEXTURESTAGESTATETYPE state,
                                               DWORD value) {
  return RecordState(self, SET_STAGE_STATE, stage, state, value);
}
HRESULT STDMETHODCALLTYPE SetSamplerState(IDirect3DDevice9* self, DWORD sampler, D3DSAMPLERSTATETYPE state,
                                          DWORD value) {
  return RecordState(self, SET_SAMPLER_STATE, sampler, state, value);
}
HRESULT STDMETHODCALLTYPE CreateVertexShader(IDirect3DDevice9* self, const DWORD* tokens,
                                             IDirect3DVertexShader9** shader) {
  HRESULT r;
  if (Inject(CREATE_VERTEX_SHADER, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, const DWORD*, IDirect3DVertexShader9**)>(
      CREATE_VERTEX_SHADER)(self, tokens, shader);
}
HRESULT STDMETHODCALLTYPE CreatePixelShader(IDirect3DDevice9* self, const DWORD* tokens,
                                            IDirect3DPixelShader9** shader) {
  HRESULT r;
  if (Inject(CREATE_PIXEL_SHADER, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, const DWORD*, IDirect3DPixelShader9**)>(
      CREATE_PIXEL_SHADER)(self, tokens, shader);
}
HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DDevice9* self, IDirect3DVertexShader9* shader) {
  Note(SET_VERTEX_SHADER, 0, Ptr(shader));
  HRESULT r;
  if (Inject(SET_VERTEX_SHADER, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DVertexShader9*)>(SET_VERTEX_SHADER)(
      self, shader);
}
// Compares register by register, so a range matches even if its registers were last set by
// different calls. The bits are compared, not the numbers: 0.0 and -0.0 differ.
void NoteConstants(Method m, UINT reg, const float* v, UINT count) {
  // Registers set together count once.
  unsigned before = s_redundant[m], same = 0;
  for (UINT i = 0; i < count; ++i) {
    Value value;
    memcpy(value.data(), v + 4 * i, 16);
    Note(m, reg + i, value);
    // Note raises the count by one for each register that matches, so the count moves ahead of
    // before + same exactly when this one did.
    same += s_redundant[m] != before + same;
  }
  // Replaces the per-register matches with one for the whole call, and only if all matched. Four
  // registers with three equal leave the count at before; four equal make it before + 1.
  s_redundant[m] = before + (same == count && count ? 1 : 0);
}
HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(IDirect3DDevice9* self, UINT reg, const float* v, UINT count) {
  NoteConstants(SET_VS_CONSTANT_F, reg, v, count);
  HRESULT r;
  if (Inject(SET_VS_CONSTANT_F, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, const float*, UINT)>(SET_VS_CONSTANT_F)(
      self, reg, v, count);
}
HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(IDirect3DDevice9* self, UINT reg, const float* v, UINT count) {
  NoteConstants(SET_PS_CONSTANT_F, reg, v, count);
  HRESULT r;
  if (Inject(SET_PS_CONSTANT_F, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, const float*, UINT)>(SET_PS_CONSTANT_F)(
      self, reg, v, count);
}
HRESULT STDMETHODCALLTYPE SetTexture(IDirect3DDevice9* self, DWORD stage, IDirect3DBaseTexture9* texture) {
  Note(SET_TEXTURE, stage, Ptr(texture));
  HRESULT r;
  if (Inject(SET_TEXTURE, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, DWORD, IDirect3DBaseTexture9*)>(SET_TEXTURE)(
      self, stage, texture);
}
HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DDevice9* self, IDirect3DVertexDeclaration9* decl) {
  Note(SET_VERTEX_DECLARATION, 0, Ptr(decl));
  Note(SET_FVF, 0, Value{0xFFFFFFFF, 0, 0, 0});  // the declaration replaces the code
  HRESULT r;
  if (Inject(SET_VERTEX_DECLARATION, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DVertexDeclaration9*)>(
      SET_VERTEX_DECLARATION)(self, decl);
}
HRESULT STDMETHODCALLTYPE SetFVF(IDirect3DDevice9* self, DWORD fvf) {
  Note(SET_FVF, 0, Value{fvf, 0, 0, 0});
  // A vertex format code replaces the declaration on the device, so setting the earlier
  // declaration again after this has to count as a change.
  Note(SET_VERTEX_DECLARATION, 0, Value{0xFFFFFFFF, 0, 0, 0});
  HRESULT r;
  if (Inject(SET_FVF, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, DWORD)>(SET_FVF)(self, fvf);
}
HRESULT STDMETHODCALLTYPE SetStreamSource(IDirect3DDevice9* self, UINT stream, IDirect3DVertexBuffer9* vb,
                                          UINT offset, UINT stride) {
  Value v = Ptr(vb);
  // Buffer, offset and stride must all match for the call to be redundant; the same buffer at a
  // new offset is a change.
  v[2] = offset, v[3] = stride;
  Note(SET_STREAM_SOURCE, stream, v);
  HRESULT r;
  if (Inject(SET_STREAM_SOURCE, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, IDirect3DVertexBuffer9*, UINT, UINT)>(
      SET_STREAM_SOURCE)(self, stream, vb, offset, stride);
}
HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DDevice9* self, IDirect3DIndexBuffer9* ib) {
  Note(SET_INDICES, 0, Ptr(ib));
  HRESULT r;
  if (Inject(SET_INDICES, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DIndexBuffer9*)>(SET_INDICES)(self, ib);
}
HRESULT STDMETHODCALLTYPE DrawPrimitive(IDirect3DDevice9* self, D3DPRIMITIVETYPE type, UINT start, UINT count) {
  if (s_drawCount < MAX_CALLS)
    s_draws[s_drawCount++] = StateCall{DRAW_PRIMITIVE, start, count, 3 * count};
  HRESULT r;
  if (Inject(DRAW_PRIMITIVE, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT, UINT)>(DRAW_PRIMITIVE)(
      self, type, start, count);
}
HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(IDirect3DDevice9* self, D3DPRIMITIVETYPE type, INT base, UINT minIndex,
                                               UINT vertices, UINT start, UINT count) {
  if (s_drawCount < MAX_CALLS)
    s_draws[s_drawCount++] = StateCall{DRAW_INDEXED_PRIMITIVE, (uint32_t)base, count, vertices};
  HRESULT r;
  if (Inject(DRAW_INDEXED_PRIMITIVE, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT)>(
      DRAW_INDEXED_PRIMITIVE)(self, type, base, minIndex, vertices, start, count);
}
HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DDevice9* self, IDirect3DPixelShader9* shader) {
  Note(SET_PIXEL_SHADER, 0, Ptr(shader));
  HRESULT r;
  if (Inject(SET_PIXEL_SHADER, &r))
    return r;
  return Original<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DPixelShader9*)>(SET_PIXEL_SHADER)(self,
                                                                                                           shader);
}

// Copies the device's table twice, once to call through and once to alter, and points the device
// at the altered copy. The original table is not written, so other objects that share it are
// unaffected. The device must not be hooked already: s_original would then hold the replacements,
// and they would call themselves.
IDirect3DDevice9* Hook(IDirect3DDevice9* device) {
  void** vptr = *reinterpret_cast<void***>(device);
  memcpy(s_original, vptr, sizeof(s_original));
  memcpy(s_table, vptr, sizeof(s_table));
  s_table[TEST_COOPERATIVE_LEVEL] = reinterpret_cast<void*>(TestCooperativeLevel);
  s_table[RESET]                  = reinterpret_cast<void*>(Reset);
  s_table[PRESENT]                = reinterpret_cast<void*>(Present);
  s_table[BEGIN_SCENE]            = reinterpret_cast<void*>(BeginScene);
  s_table[CLEAR]                  = reinterpret_cast<void*>(Clear);
  s_table[SET_RENDER_STATE]       = reinterpret_cast<void*>(SetRenderState);
  s_table[SET_STAGE_STATE]        = reinterpret_cast<void*>(SetTextureStageState);
  s_table[SET_SAMPLER_STATE]      = reinterpret_cast<void*>(SetSamplerState);
  s_table[CREATE_VERTEX_SHADER]   = reinterpret_cast<void*>(CreateVertexShader);
  s_table[SET_VERTEX_SHADER]      = reinterpret_cast<void*>(SetVertexShader);
  s_table[SET_VS_CONSTANT_F]      = reinterpret_cast<void*>(SetVertexShaderConstantF);
  s_table[CREATE_PIXEL_SHADER]    = reinterpret_cast<void*>(CreatePixelShader);
  s_table[SET_PIXEL_SHADER]       = reinterpret_cast<void*>(SetPixelShader);
  s_table[SET_PS_CONSTANT_F]      = reinterpret_cast<void*>(SetPixelShaderConstantF);
  s_table[SET_TEXTURE]            = reinterpret_cast<void*>(SetTexture);
  s_table[SET_VERTEX_DECLARATION] = reinterpret_cast<void*>(SetVertexDeclaration);
  s_table[SET_FVF]                = reinterpret_cast<void*>(SetFVF);
  s_table[SET_STREAM_SOURCE]      = reinterpret_cast<void*>(SetStreamSource);
  s_table[SET_INDICES]            = reinterpret_cast<void*>(SetIndices);
  s_table[DRAW_PRIMITIVE]         = reinterpret_cast<void*>(DrawPrimitive);
  s_table[DRAW_INDEXED_PRIMITIVE] = reinterpret_cast<void*>(DrawIndexedPrimitive);
  // Nothing is known of the new device's states yet, and the counts start from zero. Failures
  // ordered by Fail beforehand stay in force.
  s_held.clear();
  *reinterpret_cast<void***>(device) = s_table;
  ClearCounts();
  return device;
}

}  // namespace

void Install() { IDxSetDeviceHook(Hook); }
// Stops further hooking and cancels pending failures. A device already hooked keeps the altered
// table, so its calls still pass through here and are counted.
void Remove() {
  IDxSetDeviceHook(nullptr);
  memset(s_times, 0, sizeof(s_times));
}
unsigned Count(Method method) { return s_counts[method]; }
// Starts a new measuring span. The held values stay, so a call repeating a state from before the
// clear still counts as redundant, and pending failures stay too.
void     ClearCounts() {
  memset(s_counts, 0, sizeof(s_counts));
  memset(s_redundant, 0, sizeof(s_redundant));
  s_redundantTotal = 0;
  s_callCount = 0;
  s_drawCount = 0;
}
unsigned         Redundant(Method method) { return s_redundant[method]; }
StateCall        FirstRedundant() { return s_firstRedundant; }
unsigned         DrawCount() { return s_drawCount; }
// Points to the static array, of which the first DrawCount entries are valid; after ClearCounts
// new draws overwrite it from the start.
const StateCall* Draws() { return s_draws; }
unsigned         StateCallCount() { return s_callCount; }
const StateCall* StateCalls() { return s_calls; }
// Returns a copy of the log and then clears every count, not just the state calls, so read the
// draw log and the redundant counts first.
std::vector<Call> TakeStateCalls() {
  std::vector<Call> calls;
  for (unsigned i = 0; i < s_callCount; ++i)
    calls.emplace_back(s_calls[i].method, s_calls[i].unit, s_calls[i].state, s_calls[i].value);
  ClearCounts();
  return calls;
}
// Makes the next calls of the method return the result without reaching the device. A count of 0
// cancels, 0xFFFFFFFF lasts until changed or Remove. It acts only on methods whose table entry
// Hook replaces.
void     Fail(Method method, HRESULT result, uint32_t times) {
  s_result[method] = result;
  s_times[method]  = times;
}

}  // namespace DxProxy
