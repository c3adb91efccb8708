// The Direct3D 9 binding: d3d9.dll loaded by name, one IDirect3D9 object for
// the process, held by the device contexts; creation and release of a
// context's Direct3D device.

#include <cstdio>

#include "base/os/err.h"
#include "base/os/guard.h"
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dxbuffer.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

// Brings Direct3D 9 up on demand and shares one IDirect3D9 object between contexts by a reference
// count, then creates and takes down the device of a context. The load and the device creation run
// as callbacks under OsGuardedCall, and their outcome travels back through the void pointer they
// are given. IDxBindAcquire and IDxBindRelease must be paired, and the object must exist before
// IDxDeviceCreate is called. A context's resources and its surfaces have separate release
// routines, and the second can drop the device too.
DdiCallbacks g_dxCallbacks;

namespace {

typedef IDirect3D9*(WINAPI* Direct3DCreate9Proc)(UINT sdkVersion);

struct Binding {
  IDirect3D9* d3d;
  HMODULE     module;
  uint32_t    refCount;
  // IDxBindLoad and IDxBindGet can load without taking a count, so the object may still be held
  // here with refCount at zero. It is released before FreeLibrary because its code lives in the
  // module.
  ~Binding() {
    ASSERTMSG(!refCount, "!m_refCount");
    IDxEnumFree();
    if (d3d)
      d3d->Release();
    if (module)
      FreeLibrary(module);
  }
} s_binding;

bool         s_reported;
DxDeviceHook s_deviceHook;

// Each step is skipped if an earlier call got that far: a module that loaded without yielding an
// object is reused on the next try. The flag is set only at the end, so an early return reads as
// failure.
void LoadProc(void* param) {
  bool* ok = static_cast<bool*>(param);
  if (!s_binding.module)
    s_binding.module = LoadLibraryW(L"d3d9.dll");
  if (!s_binding.module)
    return;
  if (!s_binding.d3d) {
    auto create = reinterpret_cast<Direct3DCreate9Proc>(reinterpret_cast<void*>(GetProcAddress(s_binding.module, "Direct3DCreate9")));
    if (!create)
      return;
    s_binding.d3d = create(D3D_SDK_VERSION);
    if (!s_binding.d3d)
      return;
    IDxEnumAdapters(s_binding.d3d);
  }
  *ok = true;
}

struct CreateArgs {
  CDxContext*            context;
  DWORD                  behaviour;
  D3DPRESENT_PARAMETERS* params;
  HRESULT                result;
};

// The device pointer is written straight into the context, so IDxDeviceCreate clears it again when
// the call fails.
void CreateProc(void* param) {
  CreateArgs* a = static_cast<CreateArgs*>(param);
  a->result = s_binding.d3d->CreateDevice(a->context->adapter.ordinal, (D3DDEVTYPE)a->context->adapter.deviceType,
                                          a->context->devWindow, a->behaviour, a->params, &a->context->device);
}

void Report(CDxContext* context) {
  D3DADAPTER_IDENTIFIER9 id;
  DX_CHECK(s_binding.d3d->GetAdapterIdentifier(context->adapter.ordinal, 0, &id));
  char text[768];
  // The driver version is four 16-bit parts: HighPart 0x0009000F with LowPart 0x000A03E8 prints
  // 9.15.0010.1000. Video memory is rounded to the nearest MB, so 0x0FF80000 bytes gives 256, and
  // the 64-bit sum keeps sizes near 4 GB from wrapping.
  snprintf(text, sizeof(text),
           "VendorId    = 0x%04x\r\nDeviceId    = 0x%04x\r\nVersion     = %u.%u.%04u.%04u\r\nDescription = "
           "%s\r\nCompat      = 0x%08x\r\nVidMem      = %u MB\r\n",
           (unsigned)id.VendorId, (unsigned)id.DeviceId, (unsigned)HIWORD(id.DriverVersion.HighPart),
           (unsigned)LOWORD(id.DriverVersion.HighPart), (unsigned)HIWORD(id.DriverVersion.LowPart),
           (unsigned)LOWORD(id.DriverVersion.LowPart), id.Description, (unsigned)context->adapter.compatFlags,
           (unsigned)(((uint64_t)context->adapter.videoMemory + 0x80000) >> 20));
  ErrReportAddSection("DirectX Device Info", text);
}

}  // namespace

// The hook is read only while a device is being created, so it has to be set before that. Null
// turns it off.
void IDxSetDeviceHook(DxDeviceHook hook) { s_deviceHook = hook; }

[[noreturn]] void IDxCheckResultFailed(HRESULT result, const char* file, unsigned line) {
  char text[64];
  snprintf(text, sizeof(text), "!FAILED(result), result = 0x%x", (unsigned)result);
  ErrAssert(text, file, line);
}

bool IDxBindLoad() {
  if (s_binding.d3d)
    return true;
  bool     ok = false;
  uint32_t code;
  if (!OsGuardedCall(LoadProc, &ok, nullptr, nullptr, &code)) {
    LogMsg(2, "Direct3D9 initialization exception caught\n");
    // Clearing both pointers makes the next call start again from LoadLibraryW.
    s_binding.d3d    = nullptr;
    s_binding.module = nullptr;
    return false;
  }
  return ok;
}

IDirect3D9* IDxBindGet() {
  if (!s_binding.d3d)
    IDxBindLoad();
  return s_binding.d3d;
}

// The count goes up even when loading fails, so a failed acquire needs its IDxBindRelease as well.
bool IDxBindAcquire() {
  bool ok = IDxBindLoad();
  ++s_binding.refCount;
  return ok;
}

void IDxBindRelease() {
  ASSERTMSG(s_binding.refCount, "m_refCount");
  // With two holders the first release takes the count from 2 to 1 and stops here; the second
  // reaches 0 and unloads.
  if (--s_binding.refCount)
    return;
  IDxEnumFree();
  if (s_binding.d3d)
    s_binding.d3d->Release();
  if (s_binding.module)
    FreeLibrary(s_binding.module);
  s_binding.d3d    = nullptr;
  s_binding.module = nullptr;
}

HRESULT IDxDeviceCreate(CDxContext* context, DWORD behaviour, D3DPRESENT_PARAMETERS* params) {
  ASSERTMSG(s_binding.d3d, "d3d");
  // E_FAIL stands as the result until CreateProc overwrites it, and it is put back if the guarded
  // call did not complete.
  CreateArgs args{context, behaviour, params, E_FAIL};
  if (!OsGuardedCall(CreateProc, &args, nullptr, nullptr, nullptr))
    args.result = E_FAIL;
  if (FAILED(args.result)) {
    context->device = nullptr;
    return args.result;
  }
  // The hook may return a different pointer, which the context then uses as its device from here
  // on.
  if (s_deviceHook)
    context->device = s_deviceHook(context->device);
  for (uint32_t mode = 0; mode < GR_MODES; ++mode) {
    IDxSetMetric(context, mode, GR_METRIC_VIDEO_MEMORY, context->adapter.videoMemory);
    IDxSetMetric(context, mode, GR_METRIC_SHADER_LEVEL_A, context->adapter.family[0]);
    IDxSetMetric(context, mode, GR_METRIC_SHADER_LEVEL_B, context->adapter.family[1]);
    IDxSetMetric(context, mode, GR_METRIC_DEVICE_ID, context->adapter.deviceId);
    IDxSetMetric(context, mode, GR_METRIC_VENDOR_ID, context->adapter.vendorId);
  }
  // The adapter is reported for the first device created in the process, not for later ones or
  // after a reset.
  if (!s_reported) {
    s_reported = true;
    Report(context);
  }
  return args.result;
}

// The pointers are nulled as they are released, so a second call finds nothing left to free here.
// Without the all flag the shaders stay.
void IDxDeviceReleaseResources(CDxContext* context, bool all) {
  if (all)
    IDxShaderReleaseAll(context);
  IDxTextureReleaseDeviceTextures(context, all);
  IDxFvfReleaseDeclarations(context);
  IDxBufferDestroyAll(context);
  if (context->cursor) {
    DestroyCursor(context->cursor);
    context->cursor = nullptr;
  }
  if (context->targetDepth) {
    context->targetDepth->Release();
    context->targetDepth = nullptr;
  }
  context->targetDepthSize[0] = context->targetDepthSize[1] = 0;
  for (IDirect3DSurface9*& s : context->scratch)
    if (s) {
      s->Release();
      s = nullptr;
    }
}

void IDxDeviceReleaseSurfaces(CDxContext* context, bool withDevice) {
  for (IDirect3DSurface9** s : {&context->backBuffer, &context->autoDepth, &context->readBack})
    if (*s) {
      (*s)->Release();
      *s = nullptr;
    }
  // The device goes last, after its surfaces and the performance display.
  if (withDevice) {
    IDxPerfDisplayDestroy(context->perfDisplay);
    context->perfDisplay = nullptr;
  }
  if (withDevice && context->device) {
    context->device->Release();
    context->device = nullptr;
  }
}
