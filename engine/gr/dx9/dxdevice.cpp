// The device window, the settings update that keeps window and Direct3D
// device in step with the device's mode and metrics, reset after loss, and
// the present with its frame-rate cap.

#include <cstring>
#include <initializer_list>

#include "base/os/ime.h"
#include "base/os/input.h"
#include "base/os/ostime.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/dx9/dxbuffer.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

// Keeps one device window and its Direct3D 9 device in line with the mode and metrics reached
// through g_dxCallbacks. IDxDeviceInit makes only the window; an update that asks for a reset
// makes the Direct3D device. IDxDeviceUpdate reads the mode, computes the client rectangle, resets
// the device to that size, writes the size it got back into the metrics and then places the
// window. Window messages turn the user's moves and resizes into metrics or start an update, with
// s_updating holding back those the update causes itself. A failed reset sets devLost, and
// IDxDeviceBeginScene tries again before it opens a scene.
LRESULT CALLBACK IDxDeviceWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

const wchar_t* const CLASS_NAME = L"Tarnwick_Dx_Window_Class";

// Shared by all device windows: set while an update or a teardown runs, so that the window
// messages these cause are neither written back as metrics nor start a second update inside the
// first.
bool     s_updating;
// The number of contexts whose devMode is not GR_MODE_HIDDEN. Whoever changes devMode must keep
// the count in step, because WM_DESTROY quits the program when it falls to zero.
unsigned s_shownWindows;
HWND     s_imeWindow;  // the device window the input methods are bound to

// A FILETIME counts units of 100 ns, so 10,000 of them make the millisecond that the frame cap in
// IDxDevicePresent works in.
uint64_t Now100ns() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
}

// Null until WM_CREATE has stored the context in the window, and null again after WM_DESTROY has
// cleared it.
CDxContext* FromWindow(HWND window) {
  return reinterpret_cast<CDxContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// In full screen the cursor stays in the client area while the program is
// active; otherwise it is free.
void ClipCursorToWindow(CDxContext* context, bool active) {
  if (active && context->devMode == GR_MODE_FULLSCREEN) {
    RECT r;
    GetClientRect(context->devWindow, &r);
    // ClipCursor wants screen coordinates, while GetClientRect answers relative to the window; the
    // two corners are mapped as two points.
    MapWindowPoints(context->devWindow, nullptr, reinterpret_cast<POINT*>(&r), 2);
    ClipCursor(&r);
  } else {
    ClipCursor(nullptr);
  }
}

void ReadDisplayMode(CDxContext* context) {
  HRESULT hr = IDxBindGet()->GetAdapterDisplayMode(context->adapter.ordinal, &context->displayMode);
  if (hr == D3DERR_DEVICELOST) {
    // A lost device still leaves a usable mode behind, since the window and back buffer sizes are
    // derived from it. Its refresh rate is 0, which is then published as the display metric.
    context->displayMode = D3DDISPLAYMODE{1024, 768, 0, D3DFMT_X8R8G8B8};
  } else {
    DX_CHECK(hr);
  }
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &context->workArea, 0);
  uint32_t mode;
  if (g_dxCallbacks.deviceGetMode(context->deviceIndex, &mode))
    IDxSetMetric(context, mode, GR_METRIC_DISPLAY_REFRESH, context->displayMode.RefreshRate);
}

HWND ParentWindow(CDxContext* context) {
  return static_cast<HWND>(g_dxCallbacks.deviceGetParentWindow(context->deviceIndex));
}

// A framed window: windowed, on the desktop and not borderless.
bool HasFrame(CDxContext* context) {
  return !ParentWindow(context) && !IDxGetMetric(context, GR_METRIC_BORDERLESS, 0);
}

uint32_t CurrentMode(CDxContext* context) {
  uint32_t mode = GR_MODE_HIDDEN;
  // GR_MODE_HIDDEN stands when the callback fails and leaves the variable untouched.
  g_dxCallbacks.deviceGetMode(context->deviceIndex, &mode);
  return mode;
}

}  // namespace

// Wine, until its display devices are set up, answers for a default monitor
// of 1,024 x 768 whatever the screen's size, and no message tells the window
// when that changes; the adapter's display mode, which Direct3D reads from
// the screen itself, is right from the start. So on the monitor of the
// device's adapter the monitor is the display mode's size, and the work area
// keeps its distances to the monitor's right and bottom edges (within it).
RECT IDxVirtualScreen() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void IDxFitMonitorToMode(RECT* monitor, RECT* work, uint32_t width, uint32_t height) {
  // A size of zero or above 32,767 is not taken as a real mode, and both rectangles stay as the
  // system reported them.
  if (!width || !height || width > 0x7FFF || height > 0x7FFF)
    return;
  const LONG dx = (LONG)width - (monitor->right - monitor->left);
  const LONG dy = (LONG)height - (monitor->bottom - monitor->top);
  if (!dx && !dy)
    return;
  monitor->right += dx;
  monitor->bottom += dy;
  // For example a monitor of 1024 x 768 with a work area of 1024 x 728 and a mode of 1920 x 1080
  // gives dx 896 and dy 312: the work area becomes 1920 x 1040 and the 40 pixels at the bottom
  // stay reserved.
  RECT fitted = {work->left, work->top, work->right + dx, work->bottom + dy};
  // When the mode is so much smaller that nothing of the shifted work area is left on the monitor,
  // the whole monitor serves as the work area.
  if (!IntersectRect(work, &fitted, monitor))
    *work = *monitor;
}

namespace {

// Works out context->client, the client area in screen coordinates, from the metrics and the
// monitor. The window itself is not touched here: BuildParams takes the back buffer size from the
// result and PlaceWindow moves the window to it afterwards.
void ComputeWindowRect(CDxContext* context, uint32_t bits) {
  int32_t x = 0, y = 0, cx = 256, cy = 256;
  if (context->devMode == GR_MODE_FULLSCREEN) {
    cx = context->displayMode.Width;
    cy = context->displayMode.Height;
  } else if (context->devMode == GR_MODE_WINDOWED) {
    cx = context->client.right - context->client.left;
    cy = context->client.bottom - context->client.top;
    x  = (int32_t)IDxGetMetric(context, GR_METRIC_WINDOW_X, 0);
    y  = (int32_t)IDxGetMetric(context, GR_METRIC_WINDOW_Y, 0);
  }
  // The sizes chosen above serve as fallbacks; a width or height held in the metrics takes their
  // place, in full screen too.
  cx = (int32_t)IDxGetMetric(context, GR_METRIC_WIDTH, (uint32_t)cx);
  cy = (int32_t)IDxGetMetric(context, GR_METRIC_HEIGHT, (uint32_t)cy);
  uint32_t style   = IDxGetMetric(context, GR_METRIC_BORDERLESS, 0);
  // The monitor is stored here so that WM_MOVE can tell when the window has crossed to another
  // one.
  context->monitor = MonitorFromWindow(context->devWindow, MONITOR_DEFAULTTONEAREST);
  if (context->devMode == GR_MODE_WINDOWED) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT        monitor = {0, 0, (LONG)context->displayMode.Width, (LONG)context->displayMode.Height};
    RECT        work    = context->workArea;
    if (context->monitor && GetMonitorInfoW(context->monitor, &info)) {
      monitor = info.rcMonitor;
      work    = info.rcWork;
      // The default adapter drives the primary monitor.
      const UINT     adapter = context->adapter.ordinal;
      D3DDISPLAYMODE mode;
      if ((IDxBindGet()->GetAdapterMonitor(adapter) == context->monitor ||
           (adapter == D3DADAPTER_DEFAULT && (info.dwFlags & MONITORINFOF_PRIMARY))) &&
          SUCCEEDED(IDxBindGet()->GetAdapterDisplayMode(adapter, &mode))) {
        IDxFitMonitorToMode(&monitor, &work, mode.Width, mode.Height);
        if (!EqualRect(&monitor, &info.rcMonitor))
          LogMsg(1, "Dx: the monitor reports %ld x %ld, its adapter %u x %u: the window takes the adapter's size\n",
                 info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top, mode.Width,
                 mode.Height);
      }
    }
    // Style 1 fills the work area and style 2 the whole monitor, both overriding the position and
    // size read from the metrics. Any other value keeps the requested rectangle, within the limits
    // below.
    if (style == 1) {
      x = work.left, y = work.top, cx = work.right - work.left, cy = work.bottom - work.top;
    } else if (style == 2) {
      x = monitor.left, y = monitor.top, cx = monitor.right - monitor.left, cy = monitor.bottom - monitor.top;
    } else {
      // The top margin is the height of the caption and upper border. It is kept free above the
      // client area so that the caption stays on the screen; a child window has no caption and
      // needs none.
      int32_t margin   = ParentWindow(context) ? 0 : context->margins.top;
      int32_t maxWidth = work.right - work.left;
      // The wider of the two work areas sets the limit, so a window on a narrower monitor may keep
      // a width that fits the work area stored in the context.
      if (context->workArea.right - context->workArea.left > maxWidth)
        maxWidth = context->workArea.right - context->workArea.left;
      if (cx > maxWidth)
        cx = maxWidth;
      if (cy > work.bottom - work.top - margin)
        cy = work.bottom - work.top - margin;
      if (bits & 0x80000) {
        y = work.top + margin;
      } else if (context->monitor) {
        // At least a caption's height of the client area stays reachable at either side: with a
        // margin of 30, a width of 800 and a work area starting at 0, x may go down to -770 and no
        // further.
        if (x < work.left + margin - cx)
          x = work.left + margin - cx;
        if (x > work.right - margin)
          x = work.right - margin;
        if (y < work.top + margin)
          y = work.top + margin;
        if (y > work.bottom)
          y = work.bottom;
      }
    }
  }
  // The adjusted rectangle is written back to the metrics, so a later update starts from the
  // values in use and not from the ones first asked for.
  context->client = RECT{x, y, x + cx, y + cy};
  uint32_t mode   = context->devMode;
  IDxSetMetric(context, mode, GR_METRIC_WINDOW_X, (uint32_t)x);
  IDxSetMetric(context, mode, GR_METRIC_WINDOW_Y, (uint32_t)y);
  IDxSetMetric(context, mode, GR_METRIC_WIDTH, (uint32_t)cx);
  IDxSetMetric(context, mode, GR_METRIC_HEIGHT, (uint32_t)cy);
}

// The window's style and stacking for the mode: a child of the parent
// window when there is one, else a topmost popup in full screen and a
// desktop window otherwise. A hidden window keeps its style.
void SetWindowStyle(CDxContext* context, uint32_t mode) {
  HWND  window  = context->devWindow;
  DWORD style   = (DWORD)GetWindowLongW(window, GWL_STYLE);
  // The new style replaces every style bit, so the visible bit has to be carried over or the
  // window's state would no longer match what is on the screen.
  DWORD visible = style & WS_VISIBLE;
  HWND  parent  = ParentWindow(context);
  HWND  order   = HWND_NOTOPMOST;
  if (parent) {
    style = WS_CHILD;
  } else if (mode == GR_MODE_FULLSCREEN) {
    style = WS_POPUP | WS_SYSMENU;
    order = HWND_TOPMOST;
  } else if (mode == GR_MODE_WINDOWED) {
    ClipCursor(nullptr);
    style = IDxGetMetric(context, GR_METRIC_BORDERLESS, 0) ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  } else {
    return;
  }
  SetWindowLongW(window, GWL_STYLE, (LONG)(style | visible));
  if (GetParent(window) != parent)
    SetParent(window, parent);
  // SWP_FRAMECHANGED makes the system work out the frame again, without which the new style would
  // not fully take effect. Position and size are left to PlaceWindow.
  SetWindowPos(window, order, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
}

void PlaceWindow(CDxContext* context) {
  const RECT& c = context->client;
  switch (context->devMode) {
    case GR_MODE_HIDDEN:
      return;
    // The message is sent by hand with SIZE_MAXIMIZED, a value the WM_SIZE case ignores, so it
    // does not come back as a new width and height.
    case GR_MODE_FULLSCREEN:
      // A full-screen window sits at the origin: sized, never moved.
      SendMessageW(context->devWindow, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
      return;
    default: {
      RECT r = c;
      // MoveWindow takes the outer rectangle, so the frame is added around the client area: with
      // margins of 8, 31, 8 and 8 a client area from (100, 100) to (900, 700) gives a window from
      // (92, 69) to (908, 708).
      if (HasFrame(context)) {
        r.left -= context->margins.left;
        r.top -= context->margins.top;
        r.right += context->margins.right;
        r.bottom += context->margins.bottom;
      }
      MoveWindow(context->devWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
  }
}

// A cursor of the system cursor size that shows nothing: the device sets
// its own cursor image.
HCURSOR CreateBlankCursor(HINSTANCE instance) {
  int      cx     = GetSystemMetrics(SM_CXCURSOR);
  int      cy     = GetSystemMetrics(SM_CYCURSOR);
  // Each row has one bit per pixel, rounded up to whole 32-bit words: a width of 32 takes 4 bytes,
  // a width of 48 takes 8.
  uint32_t stride = ((uint32_t)cx + 31) / 32 * 4;
  uint32_t bytes  = stride * (uint32_t)cy;
  uint8_t* andPlane = static_cast<uint8_t*>(ALLOC(bytes * 2));
  uint8_t* xorPlane = andPlane + bytes;
  // Ones in the AND plane keep the screen's pixels and zeros in the XOR plane change none of them,
  // which makes the cursor transparent. Both planes share one allocation, so the single FREE
  // covers them.
  memset(andPlane, 0xFF, bytes);
  memset(xorPlane, 0, bytes);
  HCURSOR cursor = CreateCursor(instance, 0, 0, cx, cy, andPlane, xorPlane);
  FREE(andPlane);
  return cursor;
}

bool CreateDxWindow(CDxContext* context) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HCURSOR   blank    = CreateBlankCursor(instance);
  // The media-centre shell's window gives way to the game.
  if (HWND shell = FindWindowW(L"MOM Class", nullptr)) {
    ShowWindow(shell, SW_HIDE);
    SendMessageW(shell, WM_DESTROY, 0, 0);
    SendMessageW(shell, WM_NCDESTROY, 0, 0);
  }
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  if (!icon)
    icon = LoadIconW(nullptr, IDI_WINLOGO);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &context->workArea, 0);
  ImeInitialize();
  WNDCLASSW wc{};
  wc.style         = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc   = IDxDeviceWndProc;
  wc.hInstance     = instance;
  wc.hIcon         = icon;
  wc.hCursor       = blank;
  wc.lpszClassName = CLASS_NAME;
  RegisterClassW(&wc);
  const char* title = g_dxCallbacks.deviceGetTitle(context->deviceIndex);
  wchar_t     wide[256];
  // The conversion fails on a title that does not fit in 256 characters with its terminator, and
  // the window then starts with an empty title.
  if (!MultiByteToWideChar(CP_UTF8, 0, title, -1, wide, 256))
    wide[0] = 0;
  wide[255]      = 0;
  const RECT& wa = context->workArea;
  // The context travels as the creation parameter. WM_CREATE arrives before this call returns and
  // stores it in the window, sets devWindow and reads the display mode, so the adapter must
  // already be filled in.
  HWND window = CreateWindowExW(0, CLASS_NAME, wide, WS_OVERLAPPEDWINDOW, wa.left, wa.top, wa.right - wa.left,
                                wa.bottom - wa.top, nullptr, nullptr, instance, context);
  if (blank)
    DestroyCursor(blank);
  if (!window)
    return false;
  ImeAttachWindow(window);
  s_imeWindow = window;
  RECT client, frame;
  // Both rectangles are brought to screen coordinates, and their differences are the frame's
  // widths. They are measured once, on the overlapped style the window is created with, and reused
  // for every framed placement.
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(window, &frame);
  context->margins = RECT{client.left - frame.left, client.top - frame.top, frame.right - client.right,
                          frame.bottom - client.bottom};
  return true;
}

// The dialog-box mode (a lockable back buffer for dialogs over a full-screen
// device) exists only up to Windows 5.x; later systems ignore the setting.
uint32_t DialogBoxMode(CDxContext* context) {
  if (LOBYTE(LOWORD(GetVersion())) > 5)
    return 0;
  return IDxGetMetric(context, GR_METRIC_BACKBUFFER_FLAG, 0);
}

D3DFORMAT DepthFormatFirst(CDxContext* context) {
  // In a window, compatibility flag 0x4000 asks for 16-bit depth from the start. Otherwise D24S8
  // is tried first and IDxDeviceReset falls back to D16 if that fails.
  return (context->devMode != GR_MODE_FULLSCREEN && (context->adapter.compatFlags & 0x4000)) ? (D3DFORMAT)D3DFMT_D16
                                                                                            : (D3DFORMAT)D3DFMT_D24S8;
}

// Fills the parameters from scratch for the current client rectangle and metrics, so
// ComputeWindowRect must have run before. In full screen it also writes the chosen colour depth
// back to the metrics.
void BuildParams(CDxContext* context, D3DPRESENT_PARAMETERS* pp, D3DFORMAT depth) {
  *pp                  = D3DPRESENT_PARAMETERS{};
  pp->BackBufferWidth  = (UINT)(context->client.right - context->client.left);
  pp->BackBufferHeight = (UINT)(context->client.bottom - context->client.top);
  // In a window a zero size would make Direct3D take the size from the window itself; one pixel
  // keeps the size under this code's control.
  if (!pp->BackBufferWidth)
    pp->BackBufferWidth = 1;
  if (!pp->BackBufferHeight)
    pp->BackBufferHeight = 1;
  bool full = context->devMode == GR_MODE_FULLSCREEN;
  if (full) {
    uint32_t desktopBits = context->displayMode.Format == D3DFMT_X8R8G8B8 ||
                                   context->displayMode.Format == D3DFMT_A8R8G8B8
                               ? 32
                               : 16;
    // Only two depths are used: a metric of 24 becomes 32 and one of 16 or less becomes 16. The
    // desktop's depth is the fallback.
    uint32_t bits        = IDxGetMetric(context, GR_METRIC_COLOR_BITS, desktopBits) > 16 ? 32 : 16;
    IDxSetMetric(context, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, bits);
    pp->BackBufferFormat = bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    pp->FullScreen_RefreshRateInHz = IDxGetMetric(context, GR_METRIC_REFRESH_RATE, 0);
  } else {
    pp->BackBufferFormat = context->displayMode.Format;
  }
  pp->BackBufferCount    = 0;
  pp->MultiSampleType    = D3DMULTISAMPLE_NONE;
  uint32_t level         = IDxGetMetric(context, GR_METRIC_MULTISAMPLE, 0);
  // Levels 1 to 4 mean 2, 3, 4 and 8 samples, so the level is an index and not a sample count. A
  // level of 0 or above 4, or compatibility flag 0x200, leaves multisampling off.
  if (!(context->adapter.compatFlags & 0x200) && level && level <= 4) {
    static const D3DMULTISAMPLE_TYPE types[5] = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES,
                                                 D3DMULTISAMPLE_3_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                                 D3DMULTISAMPLE_8_SAMPLES};
    // For non-maskable adapters the level picks a quality value instead, and the type is the same
    // for every level.
    if (context->adapter.nonMaskable) {
      pp->MultiSampleType    = D3DMULTISAMPLE_NONMASKABLE;
      pp->MultiSampleQuality = context->adapter.msQuality[level];
    } else {
      pp->MultiSampleType = types[level];
    }
  }
  if (DialogBoxMode(context))
    pp->Flags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  pp->SwapEffect             = D3DSWAPEFFECT_DISCARD;
  pp->hDeviceWindow          = context->devWindow;
  pp->Windowed               = !full;
  pp->EnableAutoDepthStencil = TRUE;
  pp->AutoDepthStencilFormat = depth;
  uint32_t vsync;
  // Without a vsync metric the driver's default interval applies; only a metric that is present
  // and zero turns the wait off.
  if (!g_dxCallbacks.deviceGetMetric(context->deviceIndex, GR_METRIC_VSYNC, &vsync))
    pp->PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  else
    pp->PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

bool CreateWithFlags(CDxContext* context, D3DPRESENT_PARAMETERS* pp) {
  bool software = (context->adapter.compatFlags & 0x40) || !(context->adapter.devCaps & DX_CAPS_VS11);
  DWORD list[3];
  unsigned n = 0;
  if (context->adapter.deviceType == D3DDEVTYPE_HAL) {
    list[n++] = software ? 0x30 : 0x50;
    list[n++] = software ? 0x20 : 0x40;
  }
  list[n++] = 0x20;
  // The flag sets stand in order of preference and the first that creates a device wins. Only a
  // HAL device gets the two extra candidates; other device types try 0x20 alone.
  for (unsigned i = 0; i < n; ++i)
    if (SUCCEEDED(IDxDeviceCreate(context, list[i], pp))) {
      context->softwareVertexProcessing = list[i] == 0x20 && i == n - 1;
      return true;
    }
  return false;
}

// The stencil capability depends on the depth format the last reset ended up with, so this must
// run after context->stencil is set.
void PublishCaps(CDxContext* context) {
  uint32_t mode;
  if (g_dxCallbacks.deviceGetMode(context->deviceIndex, &mode))
    IDxSetMetric(context, mode, GR_METRIC_CAPS, context->adapter.devCaps | (context->stencil ? (uint32_t)DX_CAPS_STENCIL : 0u));
}

// While the game is active the sticky-keys hot key (five Shift presses) is
// off; the user's setting comes back when it is not. A setting saved once
// stays saved until it is given back, however often activation repeats.
void SuspendStickyKeysHotKey(CDxContext* context) {
  STICKYKEYS keys{};
  keys.cbSize = sizeof(keys);
  // After a first call the system reports the hot key as off, so a repeated activation returns
  // here and cannot overwrite the saved setting with the changed one.
  if (!SystemParametersInfoW(SPI_GETSTICKYKEYS, sizeof(keys), &keys, 0) || !(keys.dwFlags & SKF_HOTKEYACTIVE))
    return;
  context->savedStickyKeys = keys;
  keys.dwFlags &= ~(DWORD)SKF_HOTKEYACTIVE;
  SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(keys), &keys, 0);
}

void RestoreStickyKeys(CDxContext* context) {
  // The hot-key bit in the saved copy doubles as the mark that something was saved; clearing the
  // copy afterwards makes a second restore do nothing.
  if (!(context->savedStickyKeys.dwFlags & SKF_HOTKEYACTIVE))
    return;
  SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(context->savedStickyKeys), &context->savedStickyKeys, 0);
  context->savedStickyKeys = STICKYKEYS{};
}

// The mode goes out through the callback first, because IDxDeviceUpdate does not take it as an
// argument but reads it back through CurrentMode.
bool SwitchMode(CDxContext* context, uint32_t mode) {
  g_dxCallbacks.deviceSetMode(context->deviceIndex, mode, 1);
  return IDxDeviceUpdate(context, DX_UPDATE_RECOVER);
}

// Full screen at the chosen refresh rate, else at the default one, else
// back to the window with the rate the user chose.
void EnterFullScreen(CDxContext* context) {
  if (SwitchMode(context, GR_MODE_FULLSCREEN))
    return;
  // The mode is still full screen after the failed attempt, so only the rate changes for the
  // second one. If that succeeds the rate metric stays 0; if not, the saved rate is put back
  // before the return to the window.
  uint32_t rate = 0;
  g_dxCallbacks.deviceGetMetric(context->deviceIndex, GR_METRIC_REFRESH_RATE, &rate);
  g_dxCallbacks.deviceSetMetric(context->deviceIndex, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 0, 1);
  if (IDxDeviceUpdate(context, DX_UPDATE_RECOVER))
    return;
  g_dxCallbacks.deviceSetMetric(context->deviceIndex, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, rate, 1);
  SwitchMode(context, GR_MODE_WINDOWED);
}

}  // namespace

LRESULT CALLBACK IDxDeviceWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The previous floating-point precision is kept and set again on both ways out, so that code
  // which pumps messages gets its own setting back.
  unsigned    precision = OsFpuSetPrecision(0);
  CDxContext* context   = FromWindow(window);
  LRESULT     result    = 0;
  bool        handled   = false;
  if (message == WM_CREATE) {
    context = static_cast<CDxContext*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
    context->devWindow = window;
    ReadDisplayMode(context);
    context->screen = IDxVirtualScreen();
  }
  if (!context) {
    // Messages before WM_CREATE have no context yet.
    OsFpuSetPrecision(precision);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_DESTROY:
      // Guarding on the mode makes each context leave the count only once. The last one to go
      // restores the normal process priority and ends the message loop.
      if (context->devMode != GR_MODE_HIDDEN) {
        context->devMode = GR_MODE_HIDDEN;
        if (s_shownWindows && !--s_shownWindows) {
          SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
          PostQuitMessage(0);
        }
      }
      if (window == s_imeWindow) {
        ImeShutdown(window);
        s_imeWindow = nullptr;
      }
      RestoreStickyKeys(context);
      // Clearing the link sends later messages for this window to the default handler.
      // IDxDeviceDestroy and IDxDeviceDestroyWindow rely on devWindow being null once
      // DestroyWindow returns.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      context->devWindow = nullptr;
      context->monitor   = nullptr;
      ClipCursor(nullptr);
      break;
    case WM_MOVE:
      // A full-screen window is never moved: only windowed moves are metrics.
      if (!s_updating && !IsIconic(window) && context->devMode == GR_MODE_WINDOWED) {
        // The halves of lParam are signed: a window left of the primary monitor may report 0xFF9C,
        // which must become -100 and not 65,436.
        g_dxCallbacks.deviceSetMetric(context->deviceIndex, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X,
                                      (uint32_t)(int16_t)LOWORD(lParam), 1);
        g_dxCallbacks.deviceSetMetric(context->deviceIndex, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y,
                                      (uint32_t)(int16_t)HIWORD(lParam), 1);
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        // context->monitor is not updated here but in ComputeWindowRect, so the width is set again
        // on further moves until an update has stored the new monitor.
        if (monitor != context->monitor)
          g_dxCallbacks.deviceSetMetric(context->deviceIndex, GR_MODE_WINDOWED, GR_METRIC_WIDTH,
                                        IDxGetMetric(context, GR_METRIC_WIDTH, 0), 1);
      }
      break;
    case WM_SIZE:
      if (!s_updating && wParam != SIZE_MINIMIZED && wParam != SIZE_MAXIMIZED) {
        g_dxCallbacks.deviceSetMetric(context->deviceIndex, context->devMode, GR_METRIC_WIDTH, LOWORD(lParam), 1);
        g_dxCallbacks.deviceSetMetric(context->deviceIndex, context->devMode, GR_METRIC_HEIGHT, HIWORD(lParam), 1);
      }
      break;
    case WM_CLOSE:
      // The default handler would destroy the window at once; marking the message handled leaves
      // the decision to whoever reads the recorded request.
      handled = true;
      break;
    case WM_ERASEBKGND:
      // Reporting the background as erased keeps the default handler from painting over the
      // rendered picture.
      handled = true;
      result  = 1;
      break;
    case WM_ACTIVATEAPP:
      if (wParam) {
        SuspendStickyKeysHotKey(context);
      } else {
        RestoreStickyKeys(context);
      }
      ClipCursorToWindow(context, wParam != 0);
      break;
    case WM_SETCURSOR:
      if (context->adapter.compatFlags & 0x2) {
        handled = true;
        result  = TRUE;
      }
      break;
    case WM_DISPLAYCHANGE:
      context->screen = IDxVirtualScreen();
      if (context->devMode == GR_MODE_WINDOWED) {
        // IDxDeviceUpdate must not run inside itself. The bit is kept instead, and the next update
        // merges it into its own.
        if (s_updating)
          context->deferredBits = DX_UPDATE_DESKTOP;
        else
          IDxDeviceUpdate(context, DX_UPDATE_DESKTOP);
      } else if (context->devMode == GR_MODE_FULLSCREEN) {
        ReadDisplayMode(context);
        // A clip set while the screen was smaller was cut to it: the
        // cursor would miss the rest of the window.
        ClipCursorToWindow(context, GetActiveWindow() == window);
      }
      break;
    case WM_NCHITTEST:
      if (context->devMode == GR_MODE_FULLSCREEN) {
        // The whole window counts as client area, so no part of it acts as a border or caption
        // that could be dragged.
        handled = true;
        result  = HTCLIENT;
      }
      break;
    case WM_SYSCOMMAND: {
      // The system uses the low four bits of the command for itself, so they are masked off before
      // comparing.
      uint32_t cmd = wParam & 0xFFF0;
      if (cmd == SC_MAXIMIZE) {
        handled = true;
        if (IsIconic(window))
          ShowWindow(window, SW_RESTORE);
        // Maximizing means full screen here. The former mode is remembered first, because a failed
        // switch has already changed devMode.
        uint32_t from = context->devMode;
        if (!SwitchMode(context, GR_MODE_FULLSCREEN))
          SwitchMode(context, from);
      } else if (cmd == SC_KEYMENU) {
        // Taking the command keeps a press of Alt from opening the window menu, which would hold
        // up the message loop.
        handled = true;
        // Alt+Enter toggles between the window and full screen.
        if (lParam != VK_RETURN)
          break;
        if (context->devMode == GR_MODE_WINDOWED)
          EnterFullScreen(context);
        else if (context->devMode == GR_MODE_FULLSCREEN && !SwitchMode(context, GR_MODE_WINDOWED))
          SwitchMode(context, GR_MODE_FULLSCREEN);
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (context->cursor)
        SetCursor(context->cursor);
      break;
    case WM_CHAR:
      if (wParam == L'\t' && context->perfDisplay)
        IDxPerfDisplayCycle(context->perfDisplay, GetKeyState(VK_SHIFT) < 0);
      break;
    case WM_SYSCHAR:
      if (context->perfDisplay)
        IDxPerfDisplayToggleKey(context->perfDisplay, (wchar_t)wParam);
      break;
  }
  // Handled messages are recorded too: the input layer carries out a close
  // request once the game has seen it.
  if (context->devMode != GR_MODE_HIDDEN && OsInputRecordMessage(window, message, wParam, lParam))
    handled = true;
  if (!handled)
    result = DefWindowProcW(window, message, wParam, lParam);
  OsFpuSetPrecision(precision);
  return result;
}

// Makes the window and the starting state, but no Direct3D device. The order matters: the binding
// and the adapter must be ready before the window, since WM_CREATE reads that adapter's display
// mode through the binding.
int IDxDeviceInit(CDxContext* context, uint32_t adapter) {
  context->devMode = GR_MODE_HIDDEN;
  if (!IDxBindAcquire())
    return DDI_NO_D3D;
  if (!IDxEnumGetAdapter(adapter, &context->adapter))
    return DDI_NO_DEVICE;
  if (!CreateDxWindow(context))
    return DDI_NO_DEVICE;
  // Matches the change of devMode to windowed below; until then the mode is hidden, so messages
  // during creation are not recorded as input.
  ++s_shownWindows;
  context->viewport[0] = context->viewport[1] = 0;
  context->viewport[2] = context->viewport[3] = 1;
  context->frameCounter    = 1;
  context->clipFrustum     = DDI_INVALID_ID;
  context->cursorTexture   = DDI_INVALID_ID;
  context->devRenderTarget = DDI_INVALID_ID;
  context->devMode         = GR_MODE_WINDOWED;
  context->metric9         = 3;
  return DDI_OK;
}

int IDxDeviceApplySettings(CDxContext* context, uint32_t bits) {
  ASSERTMSG(IDxBindGet(), "d3d");
  // Without a window there is nothing to apply and that counts as success here, whereas
  // IDxDeviceUpdate itself answers false.
  if (!context->devWindow)
    return DDI_OK;
  return IDxDeviceUpdate(context, bits) ? DDI_OK : DDI_SETTINGS_FAILED;
}

// Applies the settings named by the bits, in an order where each step feeds the next. It must not
// be entered again while it runs, and it returns false only without a window or after a failed
// reset.
bool IDxDeviceUpdate(CDxContext* context, uint32_t bits) {
  if (!context->devWindow)
    return false;
  bits |= context->deferredBits;
  context->deferredBits = 0;
  IDxDeviceEndScene(context);
  ASSERTMSG(!s_updating, "!s_updating");
  s_updating = true;
  // The context leaves the count under its old mode and joins it again under the new one, so
  // switching between modes neither doubles nor loses it.
  if (context->devMode != GR_MODE_HIDDEN && s_shownWindows)
    --s_shownWindows;
  uint32_t mode = CurrentMode(context);
  // Compatibility flag 0x40000 turns a windowed request into full screen, and the callback below
  // reports the mode really used.
  if (mode == GR_MODE_WINDOWED && (context->adapter.compatFlags & 0x40000))
    mode = GR_MODE_FULLSCREEN;
  g_dxCallbacks.deviceSetMode(context->deviceIndex, mode, 0);
  context->devMode = mode;
  if (mode != GR_MODE_HIDDEN)
    ++s_shownWindows;
  if (mode == GR_MODE_WINDOWED || (bits & 0x880))
    ReadDisplayMode(context);
  // Shader objects bake in the shader detail: they are made again on use.
  if (bits & DX_UPDATE_SHADERS)
    IDxShaderReleaseAll(context);
  if (bits & DX_UPDATE_TITLE) {
    wchar_t wide[256];
    if (MultiByteToWideChar(CP_UTF8, 0, g_dxCallbacks.deviceGetTitle(context->deviceIndex), -1, wide, 256)) {
      wide[255] = 0;
      SetWindowTextW(context->devWindow, wide);
    }
  }
  if (bits & DX_UPDATE_FPS) {
    // The cap is kept in whole milliseconds, rounded down: 60 frames per second give 16 and 144
    // give 6. A metric of 0, or one above 1,000, gives 0, which means no cap.
    uint32_t fps          = IDxGetMetric(context, GR_METRIC_PRESENT_RATE, 0);
    context->minFrameTime = fps ? 1000 / fps : 0;
  }
  HWND window = context->devWindow;
  // A minimized window is not reset; it takes the other branch, which does no more than place it
  // and refresh the shader states.
  if ((bits & DX_UPDATE_RESET_ANY) && !IsIconic(window)) {
    ASSERTMSG(IsWindow(window), "IsWindow(context->devWindow)");
    // The rectangle has to be known before the reset, because the back buffer is made to its size.
    // The window is placed and shown only once the reset has worked.
    SetWindowStyle(context, mode);
    ComputeWindowRect(context, bits);
    bool ok = IDxDeviceReset(context);
    // After a failed reset the old back buffer says nothing: the requested
    // size stays, to be tried again with the settings.
    if (ok && context->device) {
      IDirect3DSurface9* bb = nullptr;
      if (SUCCEEDED(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb))) {
        bb->GetDesc(&context->backBufferDesc);
        bb->Release();
      }
      // The metrics take the size the back buffer really has, which can differ from the request: a
      // client height of 0, for instance, was raised to 1.
      IDxSetMetric(context, mode, GR_METRIC_WIDTH, context->backBufferDesc.Width);
      IDxSetMetric(context, mode, GR_METRIC_HEIGHT, context->backBufferDesc.Height);
    } else if (!context->device) {
      context->backBufferDesc.Width = context->backBufferDesc.Height = 0;
    }
    if (!ok) {
      // The new mode and size stay in place after a failure. With devLost set, IDxDeviceBeginScene
      // repeats the update with DX_UPDATE_RECOVER.
      ASSERTMSG(context->devLost, "context->devLost");
      s_updating = false;
      return false;
    }
    PlaceWindow(context);
    ShowWindow(window, mode == GR_MODE_HIDDEN ? SW_HIDE : SW_SHOW);
  } else {
    if (bits & DX_UPDATE_POSITION) {
      ComputeWindowRect(context, bits);
      PlaceWindow(context);
    }
    // Only needed on this branch, as a reset sets the shader states up itself.
    if ((bits & DX_UPDATE_SHADERS) && context->device && !context->devLost)
      IDxShaderResetStates(context);
  }
  // The steps below talk to the device directly and are left out when it is missing or lost.
  if (!context->devLost && context->device) {
    if (bits & 0x2082)
      IDxDeviceApplyClipPlanes(context, nullptr);
    if (bits & 0x2080)
      IDxDeviceUpdateCursor(context);
    if (bits & 0x20a0)
      IDxDeviceSetGamma(context);
    if (bits & 0x42080)
      IDxDeviceApplyViewport(context);
  }
  if (bits & DX_UPDATE_FILTERING) {
    // Stage programs bake in the filtering.
    context->trilinear = IDxGetMetric(context, GR_METRIC_SHADER_OPTION, 0) && (context->adapter.devCaps & 0x10);
    IDxShaderReleaseAll(context);
    if (context->device && !context->devLost)
      IDxShaderResetStates(context);
  }
  if (bits & DX_UPDATE_SHADERS)
    context->metric9 = IDxGetMetric(context, GR_METRIC_SHADER_QUALITY, 3);
  if (bits & 0x8000)
    IDxTextureSetDetail(context, IDxGetMetric(context, GR_METRIC_TEXTURE_REDUCE, 0));
  s_updating = false;
  return true;
}

// Creates the device when there is none and resets it otherwise, then rebuilds the state and
// resources it needs. On failure it sets devLost and returns false; a device that already existed
// is kept for another try.
bool IDxDeviceReset(CDxContext* context) {
  IDxDeviceReleaseResources(context, false);
  ASSERTMSG(IDxBindGet(), "d3d");
  // In full screen the input methods' own windows cannot show: the game
  // draws their user interface.
  ImeSetProgramDrawsUi(context->devMode == GR_MODE_FULLSCREEN);
  D3DPRESENT_PARAMETERS pp;
  D3DFORMAT             depth   = DepthFormatFirst(context);
  bool                  existed = context->device != nullptr;
  bool                  ok      = false;
  if (existed) {
    // Direct3D refuses a reset while surfaces from its default pool are still held, so they are
    // given up before the first attempt.
    IDxDeviceReleaseSurfaces(context, false);
    BuildParams(context, &pp, depth);
    context->device->TestCooperativeLevel();
    ok = SUCCEEDED(context->device->Reset(&pp));
    if (!ok && depth == D3DFMT_D24S8) {
      depth = D3DFMT_D16;
      // The parameters are built again and not just patched, because Direct3D may write to the
      // structure during a failed attempt.
      BuildParams(context, &pp, depth);
      ok = SUCCEEDED(context->device->Reset(&pp));
    }
  } else {
    BuildParams(context, &pp, depth);
    ok = CreateWithFlags(context, &pp);
    if (!ok && depth == D3DFMT_D24S8) {
      depth = D3DFMT_D16;
      BuildParams(context, &pp, depth);
      ok = CreateWithFlags(context, &pp);
    }
  }
  if (!ok) {
    context->devLost = 1;
    return false;
  }
  // Taken from the format that worked: after the fallback to D16 there is no stencil, and
  // PublishCaps below passes that on.
  context->stencil = depth == D3DFMT_D24S8;
  context->devLost = 0;
  if (context->devMode == GR_MODE_FULLSCREEN)
    context->device->SetDialogBoxMode(DialogBoxMode(context) != 0);
  DX_CHECK(context->device->GetDisplayMode(0, &context->deviceMode));
  context->depthFormat        = depth;
  context->multisampleType    = pp.MultiSampleType;
  context->multisampleQuality = pp.MultiSampleQuality;
  context->videoMemoryAtReset = context->adapter.videoMemory;
  IDirect3DDevice9* d         = context->device;
  // A reset puts the render states and the material back to Direct3D's defaults, so they are set
  // again each time, for a new device and an old one alike.
  d->SetRenderState(D3DRS_NORMALIZENORMALS, (context->adapter.devCaps & DX_CAPS_HW_TNL) ? TRUE : FALSE);
  d->SetRenderState(D3DRS_DITHERENABLE, context->displayMode.Format != D3DFMT_X8R8G8B8 ? TRUE : FALSE);
  d->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
  D3DMATERIAL9 material{};
  material.Diffuse = material.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
  DX_CHECK(d->SetMaterial(&material));
  // These small surfaces lie in the default pool, whose contents do not outlive a reset, so they
  // are made afresh here.
  for (IDirect3DSurface9*& s : context->scratch)
    d->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &s, nullptr);
  IDxShaderResetStates(context);
  IDxDrawResetState(context);
  IDxDeviceSetGamma(context);
  IDxTextureRecreate(context);
  PublishCaps(context);
  // Only the reset of an existing device is announced; the first creation passes without a notice.
  if (existed) {
    OsInputRecordMessage(context->devWindow, OS_MSG_DEVICE_RESET, 0, 0);
    g_dxCallbacks.deviceNotifyReset(context->deviceIndex);
  }
  return true;
}

void IDxDeviceEndScene(CDxContext* context) {
  if (context->inScene && context->device)
    context->device->EndScene();
  // Cleared even when there is no device, so a stale mark cannot keep IDxDeviceBeginScene from
  // opening the next scene.
  context->inScene = 0;
}

// Can be called repeatedly within a frame: an open scene is simply kept. This is also where a lost
// device is recovered, and DDI_LOST tells the caller not to draw.
int IDxDeviceBeginScene(CDxContext* context) {
  if (context->inScene)
    return DDI_OK;
  if (context->devLost && !IDxDeviceUpdate(context, DX_UPDATE_RECOVER))
    return DDI_LOST;
  if (!context->device || FAILED(context->device->BeginScene()))
    return DDI_LOST;
  context->inScene = 1;
  return DDI_OK;
}

// Only sets a mark. IDxDevicePresent clears it at the end of the frame and records a device-lost
// message; no reset happens here.
void IDxDeviceRequestReset(CDxContext* context) { context->resetRequested = 1; }

int IDxDeviceDestroyWindow(CDxContext* context) {
  if (context->devWindow) {
    // DestroyWindow delivers WM_DESTROY before it returns, and that handler clears devWindow,
    // which the assertion checks.
    DestroyWindow(context->devWindow);
    ASSERTMSG(!context->devWindow, "!context->devWindow");
  }
  return DDI_OK;
}

// Resets with the client rectangle already computed, without going through IDxDeviceUpdate. The
// result is DDI_OK even if the reset fails; the failure shows in devLost.
int IDxDeviceForceReset(CDxContext* context) {
  IDxDeviceEndScene(context);
  if (!context->devLost && !(context->adapter.compatFlags & 0x2000) && context->device)
    IDxDeviceReset(context);
  return DDI_OK;
}

int IDxDeviceDestroy(CDxContext* context) {
  ASSERTMSG(!s_updating, "!s_updating");
  // Set for the whole teardown, so that messages sent while the window goes down write no metrics.
  s_updating = true;
  IDxDeviceEndScene(context);
  // Resources and surfaces go before the window they were shown in, and the Direct3D binding is
  // released last.
  IDxDeviceReleaseResources(context, true);
  IDxDeviceReleaseSurfaces(context, true);
  if (context->devWindow) {
    DestroyWindow(context->devWindow);
    ASSERTMSG(!context->devWindow, "!context->devWindow");
  } else {
    ASSERTMSG(context->devMode == GR_MODE_HIDDEN, "context->devMode == GR_MODE_HIDDEN");
  }
  s_updating = false;
  IDxBindRelease();
  return DDI_OK;
}

// Ends the frame: accounting, the present itself, the frame-rate cap and the counters for the next
// frame. A nonzero skip leaves out the present and the cap but still does the rest; without a
// window only the buffers' end of frame runs.
int IDxDevicePresent(CDxContext* context, uint32_t skip) {
  IDxBufferEndFrame(context);  // this frame's allocations are drawn
  if (!context->devWindow)
    return DDI_OK;
  IDxDeviceEndScene(context);
  uint32_t bpp   = (context->deviceMode.Format == D3DFMT_X8R8G8B8 || context->deviceMode.Format == D3DFMT_A8R8G8B8 ||
                  context->deviceMode.Format == D3DFMT_R8G8B8)
                       ? 4
                       : 2;
  // The estimate starts with the visible screen, for example 1920 x 1080 x 4 = 8,294,400 bytes,
  // and adds the back buffer and depth surfaces that are held.
  uint64_t bytes = (uint64_t)context->deviceMode.Width * context->deviceMode.Height * bpp;
  for (IDirect3DSurface9* s : {context->backBuffer, context->autoDepth, context->targetDepth}) {
    D3DSURFACE_DESC desc;
    if (s && SUCCEEDED(s->GetDesc(&desc)))
      bytes += IDxSurfaceBytes(desc);
  }
  g_dxCallbacks.perfAddCounter(GR_COUNTER_VIDMEM_RESOURCES, context->resourceBytes);
  g_dxCallbacks.perfAddCounter(GR_COUNTER_VIDMEM_TOTAL, context->resourceBytes + IDxSaturateVideoMemory(bytes));
  // Released only after their sizes were counted above. A back buffer reference still held would
  // make a later device reset fail.
  for (IDirect3DSurface9** s : {&context->backBuffer, &context->autoDepth})
    if (*s) {
      (*s)->Release();
      *s = nullptr;
    }
  IDxPerfDisplayRender(context);
  if (!skip && context->device && !context->devLost) {
    // A loss is only noted here; the recovery waits for the next IDxDeviceBeginScene.
    HRESULT hr = context->device->Present(nullptr, nullptr, nullptr, nullptr);
    if (hr == D3DERR_DEVICELOST)
      context->devLost = 1;
    if (context->minFrameTime) {
      uint64_t now     = Now100ns();
      uint64_t elapsed = (now - context->lastPresent) / 10000;
      // The next frame is measured from the end of this one's wait, so that
      // the frames average at least the minimum time.
      if (elapsed < context->minFrameTime) {
        // With a minimum of 16 ms and 10 ms gone, this sleeps 6 ms and moves the stored time
        // 60,000 units ahead. The planned end is stored, not the time of waking, so an overlong
        // sleep shortens the next wait.
        Sleep((DWORD)(context->minFrameTime - elapsed));
        now += (uint64_t)(context->minFrameTime - elapsed) * 10000;
      }
      context->lastPresent = now;
    }
  }
  // Wine answers for a 1,024 x 768 default screen until its display devices
  // are set up and sends no WM_DISPLAYCHANGE when the screen then takes its
  // size; meanwhile its own clip of a window that covers that default screen
  // keeps the cursor in it. A change of the virtual screen is handled as the
  // display change it is, with the window's messages.
  const RECT screen = IDxVirtualScreen();
  if (!EqualRect(&screen, &context->screen)) {
    // Stored before posting, so that one change is posted once even if several frames pass before
    // the message is handled.
    context->screen = screen;
    PostMessageW(context->devWindow, WM_DISPLAYCHANGE, bpp * 8,
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  }
  IDxTextureBudget(context, bytes);
  IDxDrawInvalidateFormat(context);
  context->driverError = 0;
  // Zero is skipped when the counter wraps round; IDxDeviceInit starts it at 1 as well, so no
  // frame carries the number 0.
  if (!++context->frameCounter)
    context->frameCounter = 1;
  // The sum covers a single frame: it was reported to the counters above and starts again from
  // nothing.
  context->resourceBytes = 0;
  OsInputAgeOut(context->devWindow);
  if (context->resetRequested) {
    context->resetRequested = 0;
    OsInputRecordMessage(context->devWindow, OS_MSG_DEVICE_LOST, 0, 0);
  }
  return DDI_OK;
}
