// Frames per second of a clear and a present through the device and the
// back end's single entry, beside a plain Direct3D 9 loop of the same calls;
// and how fast the back end walks submitted records.

#include <windows.h>
#include <d3d9.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/gr/ddiwalk.h"
#include "engine/gr/gr.h"

namespace {

// Both frame loops run this many frames, so their figures compare directly.
constexpr int FRAMES = 300;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Returns 0 when there is no device. The clock starts after GrDeviceValidate and is read before
// HandleClose, so setting up and tearing down are not counted.
double ThroughDevice() {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  if (!device)
    return 0;
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  GrDeviceValidate(device);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < FRAMES; ++i) {
    GrDeviceClear(device, 1, 0xFF3366CC);
    GrDeviceEndFrame(device);
  }
  double fps = FRAMES / Seconds(start);
  HandleClose(device);
  return fps;
}

// The yardstick: the same size, clear colour and frame count with Direct3D called directly.
// Returns 0 when Direct3D or the device cannot be created.
double PlainDirect3D() {
  HMODULE module = LoadLibraryW(L"d3d9.dll");
  auto    create = reinterpret_cast<IDirect3D9*(WINAPI*)(UINT)>(
      reinterpret_cast<void*>(GetProcAddress(module, "Direct3DCreate9")));
  IDirect3D9* d3d = create ? create(D3D_SDK_VERSION) : nullptr;
  if (!d3d)
    return 0;
  // The outer size leaves 16 by 39 pixels beyond the 640 by 480 back buffer for the frame and
  // caption.
  HWND window = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 656, 519, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  D3DDISPLAYMODE mode;
  d3d->GetAdapterDisplayMode(0, &mode);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth        = 640;
  pp.BackBufferHeight       = 480;
  pp.BackBufferFormat       = mode.Format;
  pp.SwapEffect             = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow          = window;
  pp.Windowed               = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  // With the default interval the present would wait for the vertical blank, and the refresh rate
  // would cap the result.
  pp.PresentationInterval   = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9* device  = nullptr;
  double            fps     = 0;
  if (SUCCEEDED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device))) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < FRAMES; ++i) {
      device->BeginScene();
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3366CC, 1, 0);
      device->EndScene();
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    fps = FRAMES / Seconds(start);
    device->Release();
  }
  DestroyWindow(window);
  d3d->Release();
  FreeLibrary(module);
  return fps;
}

// Does no work for a record, so the time measured is that of the walk itself.
int Nothing(void*, const uint8_t*, uint32_t) { return 0; }

// Each record is four words, and its first word is its size in bytes: 4 * 4 = 16. The buffer holds
// 10,000 records, or 160,000 bytes, and 200 walks make 2,000,000 records for the division. It is
// filled before the clock starts.
double WalkRecordsPerSecond() {
  std::vector<uint32_t> words;
  for (int i = 0; i < 10000; ++i)
    words.insert(words.end(), {16, DDI_CMD_CLEAR, 1, 0xFF3366CC});
  auto start = std::chrono::steady_clock::now();
  int  runs  = 200;
  for (int r = 0; r < runs; ++r)
    DdiWalk(words.data(), (uint32_t)(words.size() * 4), Nothing, nullptr);
  return 10000.0 * runs / Seconds(start);
}

}  // namespace

// Both frame measurements finish before the first line is printed, so console output does not fall
// into their timings.
int main() {
  double device = ThroughDevice();
  double plain  = PlainDirect3D();
  printf("clear + present, 640 x 480 windowed, vsync off\n");
  printf("  %-28s %10.1f frames/s\n", "through DdiSubmit", device);
  printf("  %-28s %10.1f frames/s\n", "plain Direct3D 9", plain);
  printf("record walk: %.1f million records/s\n", WalkRecordsPerSecond() / 1e6);
  return 0;
}
