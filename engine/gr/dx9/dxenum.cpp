// Adapter enumeration: one record per hardware adapter, with the back end's
// capability word, limits, identity and the video memory size.

#include <ddraw.h>
#include <initguid.h>
// The DxDiag ids are defined here: no import library carries them.
#include <dxdiag.h>
#include <oleauto.h>

#include <cwchar>

#include "base/os/guard.h"
#include "base/rtl/err.h"
#include "engine/gr/dx9/compat/dxcompat.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dxint.h"

namespace {

// Builds a list of usable hardware adapters and answers queries from it. IDxEnumAdapters clears
// the list and calls EnumAdapter for each Direct3D adapter, which turns the driver's caps and the
// compatibility lookup into one DxAdapter record. The video memory size is found once, by flag,
// DxDiag or DirectDraw, and shared by all records. The query functions take a position in this
// list, which can differ from the Direct3D ordinal because unsuitable adapters are skipped.
CArray<DxAdapter> s_adapters;
// Neither this nor the size is reset by IDxEnumFree or a new enumeration, so the slow probing
// happens at most once per process.
bool              s_videoMemoryKnown;
uint32_t          s_videoMemory;

// Records keep a pointer to one of these tables, not a copy, so the tables must outlive every
// DxAdapter, including those handed out by IDxEnumGetAdapter.
const uint32_t s_qualityNvidia[5] = {0, 0, 1, 2, 2};
const uint32_t s_qualityOther[5]  = {0, 0, 0, 1, 1};

typedef HRESULT(WINAPI* DirectDrawCreateProc)(GUID*, IDirectDraw**, IUnknown*);

// The fallback for when DxDiag gives nothing. DirectDraw is loaded at run time, and a failure at
// any step leaves the result at 0.
uint64_t DirectDrawVideoMemory() {
  HMODULE module = LoadLibraryW(L"ddraw.dll");
  if (!module)
    return 0;
  uint64_t bytes  = 0;
  auto     create = reinterpret_cast<DirectDrawCreateProc>(reinterpret_cast<void*>(GetProcAddress(module, "DirectDrawCreate")));
  IDirectDraw* dd = nullptr;
  if (create && SUCCEEDED(create(nullptr, &dd, nullptr)) && dd) {
    IDirectDraw7* dd7 = nullptr;
    if (SUCCEEDED(dd->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd7))) && dd7) {
      DDSCAPS2 caps{};
      // Asks for local video memory only, which leaves out system memory reached over the bus.
      caps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_LOCALVIDMEM;
      DWORD total = 0, avail = 0;
      if (SUCCEEDED(dd7->GetAvailableVidMem(&caps, &total, &avail)))
        bytes = total;
      dd7->Release();
    }
    dd->Release();
  }
  // Unloaded only after both interfaces are released, since their code lives in this module.
  FreeLibrary(module);
  return bytes;
}

// Local video memory as DxDiag reports it, in megabytes; 0 when unknown.
void DxDiagProc(void* param) {
  uint64_t* megabytes = static_cast<uint64_t*>(param);
  // A failure here does not stop the query: COM may already be initialised on this thread in
  // another mode and is then still usable.
  HRESULT   init      = CoInitialize(nullptr);
  IDxDiagProvider* provider = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider,
                                 reinterpret_cast<void**>(&provider))) &&
      provider) {
    DXDIAG_INIT_PARAMS params{};
    params.dwSize                 = sizeof(params);
    params.dwDxDiagHeaderVersion  = DXDIAG_DX9_SDK_VERSION;
    // Driver signature checks can be slow and are not needed for a memory size.
    params.bAllowWHQLChecks       = FALSE;
    IDxDiagContainer* root = nullptr;
    if (SUCCEEDED(provider->Initialize(&params)) && SUCCEEDED(provider->GetRootContainer(&root)) && root) {
      IDxDiagContainer* devices = nullptr;
      if (SUCCEEDED(root->GetChildContainer(L"DxDiag_DisplayDevices", &devices)) && devices) {
        IDxDiagContainer* first = nullptr;
        // Reads the first display device only, whichever adapter is being enumerated.
        if (SUCCEEDED(devices->GetChildContainer(L"0", &first)) && first) {
          VARIANT value;
          VariantInit(&value);
          // The property is text. Parsing stops at the first character that is not part of a
          // number, so "256.0 MB" gives 256, and text without a leading number gives 0.
          if (SUCCEEDED(first->GetProp(L"szDisplayMemoryEnglish", &value)) && value.vt == VT_BSTR && value.bstrVal)
            *megabytes = wcstoul(value.bstrVal, nullptr, 0);
          VariantClear(&value);
          first->Release();
        }
        devices->Release();
      }
      root->Release();
    }
    provider->Release();
  }
  // Only a successful initialisation is balanced.
  if (SUCCEEDED(init))
    CoUninitialize();
}

// Runs the query under a guard, so that an exception inside DxDiag becomes a logged 0 and the
// caller moves on to DirectDraw.
uint64_t DxDiagVideoMemory() {
  uint64_t megabytes = 0;
  if (!OsGuardedCall(DxDiagProc, &megabytes, nullptr, nullptr, nullptr)) {
    LogMsg(2, "Exception while retrieving local video memory from dxdiag.\n");
    return 0;
  }
  return megabytes << 20;  // 64 bits: 4 GiB and more saturate, never wrap
}

// Adds one record, or none when the caps cannot be read or do not suit the device type. Capability
// bits are gathered first and then masked by compatibility flags, so the order of the steps
// matters.
void EnumAdapter(IDirect3D9* d3d, uint32_t ordinal, D3DDEVTYPE type) {
  D3DCAPS9 caps;
  if (FAILED(d3d->GetDeviceCaps(ordinal, type, &caps)))
    return;
  bool hwRaster = (caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0;
  // A HAL device must rasterise in hardware and any other type must not; a mismatch is skipped.
  if ((type == D3DDEVTYPE_HAL) != hwRaster)
    return;
  DxAdapter* a      = s_adapters.NewZero();
  a->ordinal        = ordinal;
  a->deviceType     = type;
  a->userClipPlanes = caps.MaxUserClipPlanes;
  a->psVersion      = caps.PixelShaderVersion;
  // Takes the smaller limit, as a stage needs both: 8 blend stages with 4 simultaneous textures
  // give 4.
  a->textureStages  = caps.MaxTextureBlendStages < caps.MaxSimultaneousTextures ? caps.MaxTextureBlendStages
                                                                                 : caps.MaxSimultaneousTextures;
  a->vsVersion = caps.VertexShaderVersion;
  a->family[0] = a->family[1] = 2;
  if (type == D3DDEVTYPE_HAL) {
    D3DADAPTER_IDENTIFIER9 id;
    DX_CHECK(d3d->GetAdapterIdentifier(ordinal, 0, &id));
    a->vendorId     = id.VendorId;
    a->deviceId     = id.DeviceId;
    // GetVersion holds the major version in the lowest byte and the minor in the next, so 6.1 is
    // passed as 6 and 1.
    DWORD    v      = GetVersion();
    uint64_t driver = (uint64_t)(uint32_t)id.DriverVersion.HighPart << 32 | (uint32_t)id.DriverVersion.LowPart;
    DxCompat compat = DxCompatLookup(true, id.VendorId, id.DeviceId, DxCompatOs(LOBYTE(v), HIBYTE(LOWORD(v))), driver);
    a->compatFlags  = compat.flags;
    a->family[0]    = compat.values[0];
    a->family[1]    = compat.values[1];
    if (compat.vendorName)
      wcsncpy(a->vendorName, compat.vendorName, 31);
  }
  if (!a->userClipPlanes)
    a->compatFlags |= 0x1;
  // Only the first accepted adapter gets here, so its compatibility flags decide the size for all.
  // The two flags fix it at 16 MiB or 64 MiB without probing.
  if (!s_videoMemoryKnown) {
    s_videoMemoryKnown = true;
    if (a->compatFlags & 0x8000000)
      s_videoMemory = 0x1000000;
    else if (a->compatFlags & 0x10000000)
      s_videoMemory = 0x4000000;
    else {
      uint64_t bytes = DxDiagVideoMemory();
      s_videoMemory  = IDxSaturateVideoMemory(bytes ? bytes : DirectDrawVideoMemory());
    }
  }
  a->videoMemory = s_videoMemory;

  uint32_t dc = DX_CAPS_ALWAYS;
  if (type == D3DDEVTYPE_HAL) {
    dc |= DX_CAPS_HARDWARE | DX_CAPS_HW_RASTER;
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
      dc |= DX_CAPS_HW_TNL;
  } else {
    dc |= DX_CAPS_REFERENCE;
  }
  if (caps.CubeTextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT)
    dc |= DX_CAPS_CUBE_MIP;
  if ((caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && !(a->compatFlags & 0x10)) {
    // The bits add up: a limit of 16 sets all three, 8 sets two, and 2 sets none.
    if (caps.MaxAnisotropy >= 4)
      dc |= 0x2;
    if (caps.MaxAnisotropy >= 8)
      dc |= 0x4;
    if (caps.MaxAnisotropy >= 16)
      dc |= 0x8;
  }
  if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR)
    dc |= DX_CAPS_LINEAR_MIP;
  if (caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA)
    dc |= DX_CAPS_GAMMA;
  // The POW2 cap is a restriction, so its absence means that other sizes work freely; the
  // conditional cap allows them with limits.
  if ((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) || !(caps.TextureCaps & D3DPTEXTURECAPS_POW2))
    dc |= DX_CAPS_NONPOW2;
  // Versions compare as numbers, so a card with pixel shader 2.0 gets the 1.1 and 1.4 bits too.
  if (a->psVersion >= D3DPS_VERSION(1, 1))
    dc |= DX_CAPS_PS11;
  if (a->psVersion >= D3DPS_VERSION(1, 4))
    dc |= DX_CAPS_PS14;
  if (a->psVersion >= D3DPS_VERSION(2, 0))
    dc |= DX_CAPS_PS20;
  if (a->vsVersion >= D3DVS_VERSION(1, 1))
    dc |= DX_CAPS_VS11;
  if (a->compatFlags & 0x4000000) {
    ASSERTMSG(a->compatFlags & 0x40, "device->compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING");
    a->vsVersion = D3DVS_VERSION(1, 1);
    dc |= 0x800100;
  }
  // Vertex shaders are dropped when the card lacks pixel shaders. This comes before the 0x800
  // mask, so a card that loses pixel shaders through that flag keeps its vertex shaders unless
  // 0x10000 is set as well.
  if (!(dc & DX_CAPS_PS11))
    dc &= ~DX_CAPS_VS11;
  if (a->compatFlags & 0x800)
    dc &= ~DX_CAPS_PS11;
  if (a->compatFlags & 0x10000)
    dc &= ~DX_CAPS_VS11;
  if (dc & DX_CAPS_VS11) {
    dc |= DX_CAPS_VS_IN_USE;
    a->vsConstantBudget = 128;
    uint32_t n          = caps.MaxVertexShaderConst;
    // Clamped to 96 to 256: a reported 0 becomes 96 and 8192 becomes 256.
    a->vsConstants      = n < 96 ? 96 : n > 256 ? 256 : n;
  }
  if (!(a->compatFlags & 0x200)) {
    static const D3DMULTISAMPLE_TYPE types[4] = {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES,
                                                 D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES};
    // Each supported type sets its own bit, from 0x400 for 2 samples to 0x2000 for 8.
    for (unsigned i = 0; i < 4; ++i)
      if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(ordinal, type, D3DFMT_X8R8G8B8, FALSE, types[i], nullptr)))
        dc |= 0x400u << i;
    DWORD levels = 0;
    // Tried only when 2, 3 and 4 samples are all unsupported; 8 samples alone does not prevent it.
    // With 4 levels an Nvidia card ends with 0x1C00, while another vendor's card with 1 level gets
    // 0x1400.
    if (!(dc & 0x1C00) && SUCCEEDED(d3d->CheckDeviceMultiSampleType(ordinal, type, D3DFMT_X8R8G8B8, FALSE,
                                                                     D3DMULTISAMPLE_NONMASKABLE, &levels))) {
      dc |= 0x400;
      a->nonMaskable = 1;
      bool nvidia    = a->vendorId == 0x10DE;
      a->msQuality   = nvidia ? s_qualityNvidia : s_qualityOther;
      if (nvidia && levels >= 1)
        dc |= 0x800;
      if ((nvidia && levels >= 2) || (!nvidia && levels >= 1))
        dc |= 0x1000;
    }
  }
  a->devCaps = dc;
}

}  // namespace

// 4096 MB is 0x100000000 bytes, one more than 32 bits hold, and would wrap to 0; it becomes
// 0xFFFFFFFF instead.
uint32_t IDxSaturateVideoMemory(uint64_t bytes) { return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)bytes; }

void IDxEnumAdapters(IDirect3D9* d3d) {
  ASSERTMSG(d3d, "d3d");
  s_adapters.Clear();
  UINT count = d3d->GetAdapterCount();
  for (UINT i = 0; i < count; ++i)
    EnumAdapter(d3d, i, D3DDEVTYPE_HAL);
}

void IDxEnumFree() { s_adapters.Clear(); }

// Copies the record out, so the caller's copy stays valid after the list is cleared. On a bad
// index dest is left untouched.
bool IDxEnumGetAdapter(uint32_t index, DxAdapter* dest) {
  if (index >= s_adapters.Count())
    return false;
  *dest = s_adapters[index];
  return true;
}

int IDxEnumGetAdapterInfo(const uint8_t* record) {
  DdiCmdAdapterInfo c = DdiRead<DdiCmdAdapterInfo>(record);
  // Direct3D must be loaded before the list is consulted and before IDxBindGet is used below.
  if (!IDxBindLoad())
    return DDI_NO_D3D;
  if (c.adapter >= s_adapters.Count())
    return DDI_NO_DEVICE;
  const DxAdapter&       a = s_adapters[c.adapter];
  D3DADAPTER_IDENTIFIER9 id;
  DX_CHECK(IDxBindGet()->GetAdapterIdentifier(a.ordinal, 0, &id));
  if (c.outName && c.nameChars) {
    wchar_t* out = DdiPtr<wchar_t>(c.outName);
    int      n   = MultiByteToWideChar(CP_ACP, 0, id.Description, -1, out, (int)c.nameChars);
    // The conversion fails when the buffer is too small, so a name that does not fit comes back
    // empty, not cut short.
    if (n <= 0)
      out[0] = 0;
    out[c.nameChars - 1] = 0;
  }
  if (c.outCaps)
    *DdiPtr<uint32_t>(c.outCaps) = a.devCaps;
  if (c.outVideoMemory)
    *DdiPtr<uint32_t>(c.outVideoMemory) = a.videoMemory;
  return DDI_OK;
}

// Callers can count c.index up from 0 until DDI_BAD_MODE_INDEX marks the end. All four output
// pointers are required, unlike those of the adapter query.
int IDxEnumGetMode(const uint8_t* record) {
  DdiCmdEnumMode c = DdiRead<DdiCmdEnumMode>(record);
  if (!IDxBindLoad())
    return DDI_NO_D3D;
  if (c.adapter >= s_adapters.Count())
    return DDI_NO_DEVICE;
  IDirect3D9* d3d     = IDxBindGet();
  UINT        ordinal = s_adapters[c.adapter].ordinal;
  if (c.index >= d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8))
    return DDI_BAD_MODE_INDEX;
  D3DDISPLAYMODE mode;
  // Only X8R8G8B8 modes are listed, and their depth is reported as 24 because the unused byte is
  // not counted.
  DX_CHECK(d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, c.index, &mode));
  *DdiPtr<uint32_t>(c.outWidth)       = mode.Width;
  *DdiPtr<uint32_t>(c.outHeight)      = mode.Height;
  *DdiPtr<uint32_t>(c.outColorBits)   = (mode.Format == D3DFMT_R8G8B8 || mode.Format == D3DFMT_A8R8G8B8 ||
                                       mode.Format == D3DFMT_X8R8G8B8)
                                            ? 24
                                            : 16;
  *DdiPtr<uint32_t>(c.outRefreshRate) = mode.RefreshRate;
  return DDI_OK;
}
