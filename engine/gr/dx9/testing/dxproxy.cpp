#include "engine/gr/dx9/testing/dxproxy.h"

#include <cstring>

#include "engine/gr/dx9/dxint.h"

namespace DxProxy {
namespace {

// Methods of the device: 119 entries in the real table.
constexpr unsigned VTABLE_ENTRIES = 119;

void*    s_original[VTABLE_ENTRIES];
void*    s_table[VTABLE_ENTRIES];
unsigned s_counts[METHODS];
HRESULT  s_result[METHODS];
uint32_t s_times[METHODS];

bool Inject(Method m, HRESULT* out) {
  ++s_counts[m];
  if (!s_times[m])
    return false;
  if (s_times[m] != 0xFFFFFFFF)
    --s_times[m];
  *out = s_result[m];
  return true;
}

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

IDirect3DDevice9* Hook(IDirect3DDevice9* device) {
  void** vptr = *reinterpret_cast<void***>(device);
  memcpy(s_original, vptr, sizeof(s_original));
  memcpy(s_table, vptr, sizeof(s_table));
  s_table[TEST_COOPERATIVE_LEVEL] = reinterpret_cast<void*>(TestCooperativeLevel);
  s_table[RESET]                  = reinterpret_cast<void*>(Reset);
  s_table[PRESENT]                = reinterpret_cast<void*>(Present);
  s_table[BEGIN_SCENE]            = reinterpret_cast<void*>(BeginScene);
  s_table[CLEAR]                  = reinterpret_cast<void*>(Clear);
  *reinterpret_cast<void***>(device) = s_table;
  ClearCounts();
  return device;
}

}  // namespace

void Install() { IDxSetDeviceHook(Hook); }
void Remove() {
  IDxSetDeviceHook(nullptr);
  memset(s_times, 0, sizeof(s_times));
}
unsigned Count(Method method) { return s_counts[method]; }
void     ClearCounts() { memset(s_counts, 0, sizeof(s_counts)); }
void     Fail(Method method, HRESULT result, uint32_t times) {
  s_result[method] = result;
  s_times[method]  = times;
}

}  // namespace DxProxy
