// What uihost_run's cases in files of their own share: keys as the device
// window gets them, pictures of the frame, a one-shot clock, a steady clock.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/event/event.h"
#include "engine/event/evtcontext.h"
#include "engine/gr/gr.h"
#include "net/filecli/fcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/testing/uihost_cases.h"

namespace {

HWND Window() { return static_cast<HWND>(GrDeviceGetWindow(nullptr)); }

// Pictures asked for, taken at the end of the next render.
struct Wanted {
  std::string name;
  bool        whole;
  MathRect    rect;
  uint32_t    step;
};
std::vector<Wanted> s_wanted;

void WriteBmp(const Wanted& w, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height) {
  // Frame rectangles run up from the bottom; rows run down from the top.
  int32_t x0 = 0, y0 = 0, x1 = (int32_t)width, y1 = (int32_t)height;
  if (!w.whole) {
    float sx, sy;
    UiHostPixelsPerUnit(&sx, &sy);
    x0 = (int32_t)(w.rect.x0 * sx + 0.5f);
    x1 = (int32_t)(w.rect.x1 * sx + 0.5f);
    y0 = (int32_t)height - (int32_t)(w.rect.y1 * sy + 0.5f);
    y1 = (int32_t)height - (int32_t)(w.rect.y0 * sy + 0.5f);
  }
  x0 = x0 < 0 ? 0 : x0;
  y0 = y0 < 0 ? 0 : y0;
  x1 = x1 > (int32_t)width ? (int32_t)width : x1;
  y1 = y1 > (int32_t)height ? (int32_t)height : y1;
  const uint32_t step = w.step ? w.step : 1;
  const int32_t  ow = (x1 - x0) / (int32_t)step, oh = (y1 - y0) / (int32_t)step;
  if (ow <= 0 || oh <= 0) {
    LogMsg(2, "uihost: picture %s has no pixels", w.name.c_str());
    return;
  }
  const uint32_t           stride = ((uint32_t)ow * 3 + 3) & ~3u;
  std::vector<uint8_t>     rows((size_t)stride * (uint32_t)oh);
  for (int32_t y = 0; y < oh; ++y)
    for (int32_t x = 0; x < ow; ++x) {
      uint32_t sum[3] = {0, 0, 0};
      for (uint32_t dy = 0; dy < step; ++dy)
        for (uint32_t dx = 0; dx < step; ++dx) {
          const uint32_t p = pixels[(size_t)(y0 + y * (int32_t)step + (int32_t)dy) * width +
                                    (uint32_t)(x0 + x * (int32_t)step) + dx];
          for (int c = 0; c < 3; ++c)
            sum[c] += p >> (8 * c) & 0xFF;
        }
      // BMP rows run up from the bottom, blue first.
      uint8_t* out = &rows[(size_t)(oh - 1 - y) * stride + (size_t)x * 3];
      for (int c = 0; c < 3; ++c)
        out[c] = (uint8_t)((sum[c] + step * step / 2) / (step * step));
    }
  const std::string file = w.name + ".bmp";
  FILE*             f = fopen(file.c_str(), "wb");
  if (!f)
    return;
  const uint32_t imageBytes = (uint32_t)rows.size(), fileBytes = 54 + imageBytes;
  uint8_t        header[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      header[at + i] = (uint8_t)(v >> (8 * i));
  };
  put32(2, fileBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)ow);
  put32(22, (uint32_t)oh);
  header[26] = 1;
  header[28] = 24;
  put32(34, imageBytes);
  fwrite(header, 1, sizeof(header), f);
  fwrite(rows.data(), 1, rows.size(), f);
  fclose(f);
  LogMsg(1, "uihost: picture %s", w.name.c_str());
}

int PictureProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_RENDER_DONE && !s_wanted.empty()) {
    const GrDims dims = {GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT)};
    std::vector<uint32_t> pixels((size_t)dims.width * dims.height);
    GrDeviceReadFrame(nullptr, GR_FORMAT_ARGB_8888, dims, pixels.data());
    const std::vector<Wanted> wanted = std::move(s_wanted);
    s_wanted.clear();
    for (const Wanted& w : wanted)
      WriteBmp(w, pixels, dims.width, dims.height);
  }
  return FrameCallNextProc(hdr, data, result);
}

void (*s_after[16])();

void OnAfter(const EventHdr*, const void*);

}  // namespace

void UiHostPixelsPerUnit(float* sx, float* sy) {
  FramePoint screen = {0, 0};
  FrameGetScreenSize(&screen);
  *sx = screen.x > 0 ? (float)GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH) / screen.x : 1;
  *sy = screen.y > 0 ? (float)GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT) / screen.y : 1;
}

void UiHostPressKey(UINT vKey, bool extended) {
  const UINT   scan = MapVirtualKeyW(vKey, MAPVK_VK_TO_VSC);
  const LPARAM down = (LPARAM)(1 | scan << 16 | (extended ? 1u << 24 : 0));
  PostMessageW(Window(), WM_KEYDOWN, vKey, down);
  PostMessageW(Window(), WM_KEYUP, vKey, down | (LPARAM)0xC0000000);
}

POINT UiHostScreenPoint(FrameId frame, float fx, float fy) {
  MathRect   r      = {0, 0, 0, 0};
  FramePoint screen = {0, 0};
  RECT       client = {0, 0, 0, 0};
  FrameGetRect(&r, frame);
  FrameGetScreenSize(&screen);
  GetClientRect(Window(), &client);
  const float sx = screen.x > 0 ? (float)client.right / screen.x : 1;
  const float sy = screen.y > 0 ? (float)client.bottom / screen.y : 1;
  const float x = r.x0 + fx * (r.x1 - r.x0), y = r.y0 + fy * (r.y1 - r.y0);
  // Frame rectangles run up from the bottom; the window's rows run down.
  POINT p = {(LONG)(x * sx), (LONG)((float)client.bottom - y * sy)};
  ClientToScreen(Window(), &p);
  return p;
}

float UiHostListRowMiddle(FrameId list, uint32_t row) {
  MathRect r = {0, 0, 0, 0};
  if (list)
    FrameGetClientRect(&r, list);
  float low = -1, high = -1;
  for (float fy = 0.0125f; fy < 1; fy += 0.0125f) {
    const FramePoint p    = {(r.x1 - r.x0) * 0.5f, (r.y1 - r.y0) * fy};
    CtlListCell      cell = {0xFFFFFFFFu, 0xFFFFFFFFu};
    FrameSendMessage(list, CTL_LIST_MSG_HIT_TEST, const_cast<FramePoint*>(&p), &cell);
    if (cell.row == row) {
      low  = low < 0 ? fy : low;
      high = fy;
    }
  }
  return low < 0 ? -1 : (low + high) / 2;
}

void UiHostMouse(DWORD flags, POINT p) {
  INPUT in = {};
  in.type  = INPUT_MOUSE;
  // Absolute positions run from 0 to 65535 across the primary screen.
  in.mi.dx      = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy      = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  if (SendInput(1, &in, sizeof(in)) != 1)
    LogMsg(2, "uihost: mouse input refused (%lu)", GetLastError());
}

namespace {
POINT s_pointerKept;
bool  s_pointerIsKept;
}  // namespace

void UiHostPointerKeep() { s_pointerIsKept = GetCursorPos(&s_pointerKept) != 0; }

void UiHostPointerRestore() {
  if (s_pointerIsKept)
    UiHostMouse(0, s_pointerKept);
}

void UiHostPicture(const char* name, const MathRect* rect, uint32_t step) {
  static FrameId s_reader;
  if (!s_reader || !FrameIsValid(s_reader)) {
    s_reader = FrameCreate(FrameGetChild(0, 0), 0, 101, PictureProc, 0, L"UiHostPictures");
    FrameRegisterMessage(s_reader, FRAME_MSG_RENDER_DONE);
  }
  s_wanted.push_back(Wanted{name, rect == nullptr, rect ? *rect : MathRect{0, 0, 0, 0}, step});
}

bool UiHostPicturePending() { return !s_wanted.empty(); }

bool UiHostCameraStill(float tolerance) {
  static GrPoint3 s_eye, s_target;
  static float    s_fov = -1.0f;
  GrPoint3        eye{}, target{};
  float           fov = 0.0f;
  GmCamGetView(&eye, &target, &fov);
  auto within = [tolerance](const GrPoint3& a, const GrPoint3& b) {
    return fabsf(a.x - b.x) <= tolerance && fabsf(a.y - b.y) <= tolerance && fabsf(a.z - b.z) <= tolerance;
  };
  const bool still = fov == s_fov && within(eye, s_eye) && within(target, s_target);
  s_eye = eye, s_target = target, s_fov = fov;
  return still;
}

namespace {
void OnAfter(const EventHdr*, const void* data) {
  EventTimer timer;
  memcpy(&timer, data, sizeof(timer));
  const uint32_t slot = timer.tag;
  void (*next)() = slot < 16 ? s_after[slot] : nullptr;
  if (slot < 16)
    s_after[slot] = nullptr;
  if (next)
    next();
}
}  // namespace

void UiHostAfter(float seconds, void (*next)()) {
  for (uint32_t slot = 0; slot < 16; ++slot)
    if (!s_after[slot]) {
      s_after[slot] = next;
      EventSetTimer(seconds, OnAfter, slot);
      return;
    }
  LogMsg(2, "uihost: too many waits");
}

namespace {
EvtEnv   s_steadyEnv;
uint32_t s_steadyMs, s_steadyTicks;

// The tick sees its context's last time plus the steady step; the context
// then keeps the real time, by which the scheduler paces the next tick (a
// context that quit is gone).
int SteadyTick(EventContext* context, uint32_t now) {
  const int alive = EvtDefaultEnv()->runTick(context, context->now + s_steadyMs);
  ++s_steadyTicks;
  if (alive)
    context->now = now;
  return alive;
}
}  // namespace

uint32_t UiHostSteadyTicks() { return s_steadyTicks; }

void UiHostSteadyClock(uint32_t ms) {
  s_steadyMs          = ms;
  s_steadyEnv         = *EvtDefaultEnv();
  s_steadyEnv.runTick = SteadyTick;
  EvtSetEnv(&s_steadyEnv);
  LogMsg(1, "uihost: steady clock %u ms a tick", ms);
}

void UiHostLogRect(const char* name, FrameId frame) {
  if (!frame || !FrameIsValid(frame)) {
    LogMsg(1, "uihost: %s none", name);
    return;
  }
  MathRect r;
  FrameGetRect(&r, frame);
  LogMsg(1, "uihost: %s %d %d %d %d", name, (int)r.x0, (int)r.y0, (int)r.x1, (int)r.y1);
}

namespace {

// Frames drawn since the first wait for the art.
unsigned s_drawn;

int DrawnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_RENDER_DONE)
    ++s_drawn;
  return FrameCallNextProc(hdr, data, result);
}

// The current wait: when it was first asked, and the count of frames drawn
// when the art was first found in (none while it is not).
DWORD    s_askedAt;
bool     s_asked;
bool     s_in;
unsigned s_inAt;

void (*s_whenReady)();
uint32_t s_whenReadyFile;

void PollArt() {
  if (!UiHostArtReady(s_whenReadyFile)) {
    UiHostAfter(0.1f, PollArt);
    return;
  }
  void (*next)() = s_whenReady;
  s_whenReady = nullptr;
  if (next)
    next();
}

}  // namespace

bool UiHostArtReady(uint32_t fileId) {
  static FrameId s_counter;
  if (!s_counter || !FrameIsValid(s_counter)) {
    s_counter = FrameCreate(FrameGetChild(0, 0), 0, 103, DrawnProc, 0, L"UiHostArtWatch");
    FrameRegisterMessage(s_counter, FRAME_MSG_RENDER_DONE);
  }
  const DWORD now = GetTickCount();
  if (!s_asked) {
    s_asked = true;
    s_askedAt = now;
    s_in = false;
  }
  FileCliProgress progress = {};
  const bool in = FileCliGetProgress(&progress) == FILECLI_STATE_DONE && (!fileId || FileExists(nullptr, fileId, 0)) &&
                  !GrTextureFilesWaiting();
  if (!in) {
    s_in = false;
  } else if (!s_in) {
    s_in = true;
    s_inAt = s_drawn;
  }
  if (s_in && s_drawn - s_inAt >= kUiHostArtFrames) {
    s_asked = false;
    return true;
  }
  if (now - s_askedAt >= kUiHostArtWaitMs) {
    LogMsg(2, "uihost: art not in (file client at %u of %u files, file %u %s, %u texture files waiting)",
           progress.downloadIndex, progress.totalFileCount, fileId,
           !fileId || FileExists(nullptr, fileId, 0) ? "there" : "missing", GrTextureFilesWaiting());
    s_asked = false;
    return true;
  }
  return false;
}

bool UiHostArtWaitPending() { return s_whenReady != nullptr; }

void UiHostWhenArtReady(void (*next)(), uint32_t fileId) {
  if (s_whenReady) {
    LogMsg(2, "uihost: a wait for the art is already on");
    return;
  }
  s_whenReady = next;
  s_whenReadyFile = fileId;
  PollArt();
}

namespace {

bool    s_loggedIn;
uint8_t s_loginRecord[GC_LOGIN_RESULT_BYTES];

int LoginWatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    uint32_t              word0 = 0xFFFFFFFF;
    if (r->data && r->bytes >= 4)
      memcpy(&word0, r->data, 4);
    if (r->code == GC_RECORD_LOGIN && !word0 && r->bytes >= GC_LOGIN_RESULT_BYTES) {
      memcpy(s_loginRecord, r->data, GC_LOGIN_RESULT_BYTES);
      s_loggedIn = true;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

void UiHostLogin(const wchar_t* watchName) {
  if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 104, LoginWatchProc, 0, watchName))
    FrameRegisterMessage(watch, FRAME_MSG_APP);
  GcApiLogin(L"tester", L"secret", nullptr);
}

const uint8_t* UiHostLoginRecord() { return s_loggedIn ? s_loginRecord : nullptr; }

FrameId UiHostGameFrame() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }

FrameId UiHostPregameScreen() {
  FrameId game    = UiHostGameFrame();
  FrameId pregame = game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
  return pregame ? FrameGetChild(pregame, 1) : 0;
}

unsigned UiHostPlay(const wchar_t* character, unsigned tick) {
  static unsigned s_shownAt, s_playAt;
  if (!UiHostLoginRecord())
    return 0;
  if (!s_shownAt) {
    if (!UiHostPregameScreen())
      UiGameOnLoginComplete(UiHostGameFrame(), UiHostLoginRecord());
    s_shownAt = tick;
    return 0;
  }
  if (!s_playAt) {
    if (tick == s_shownAt + 2) {
      FrameSendMessage(UiHostPregameScreen(), UI_CHAR_SELECT_MSG_PLAY, (void*)character, nullptr);
      s_playAt = tick;
    }
    return 0;
  }
  return s_playAt;
}

UiHostCaseStep UiHostPlayCaseStart(const char* name, const char* mine, unsigned tick, unsigned ticksMax,
                                   const wchar_t* watchName, const wchar_t* character, bool* inPlay) {
  *inPlay = false;
  if (strcmp(name, mine))
    return UIHOST_CASE_NOT_MINE;
  if (tick == 4)
    UiHostLogin(watchName);
  if (tick <= 4)
    return UIHOST_CASE_GOES_ON;
  if (tick >= ticksMax) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  *inPlay = UiHostPlay(character, tick) != 0;
  return UIHOST_CASE_GOES_ON;
}
