// The program's start-up with the UI for real, run by uihost.exe once per
// case (variable OV_UIHOST_CASE): the game thread's sequence on the graphics
// device with the data set's forms, art, strings and fonts, and a case of
// its own in place of the first screen. Doubles: the modifier keys held at
// start, the user data folder (in the run's folder), the alert windows
// (recorded), and for "fallback=N" a device whose
// first N resets fail (the Direct3D fault proxy). "screenshot" presses the
// print-screen key and reads the frame back after; "error7" shows a lost
// connection's box with two addresses, "errorbox" two boxes under parents
// of different places; the login screen's cases are
// uihost_login.h's. What the case sees goes to
// "uihost.log" in the working folder as lines beginning "uihost: ".
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/os/exe.h"
#include "base/os/input.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/gr/dx9/testing/dxproxy.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/main/main.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidevice.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiroot.h"
#include "ov/ui/uiscreen.h"
#include "ov/ui/testing/uihost_login.h"

const MainProcs* MainProductProcs();
bool             UiHostCharSelCase(const std::string& name);
bool             UiHostCharSelTick(const std::string& name, unsigned tick);
bool             UiHostWorldCase(const std::string& name);
bool             UiHostWorldTick(const std::string& name, unsigned tick);

namespace {

MainProcs     s_procs;
UiDeviceProcs s_device;
FILE*         s_log;
std::string   s_case;
unsigned      s_ticks;

void WriteLog(int, const wchar_t* text) {
  if (s_log) {
    fprintf(s_log, "%ls\n", text);
    fflush(s_log);
  }
}

// The user data folder (log, crash reports, screenshots) stays in the run's
// folder instead of the Wine prefix's documents, which lead to the home.
void UserDataInRunFolder(wchar_t* path, unsigned chars) {
  wchar_t here[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, here);
  _snwprintf(path, chars, L"%ls\\userdata", here);
  path[chars - 1] = 0;
}

// Error 7's two addresses: the request's and the reconnect record's.
const uint8_t kRequestAddress[24] = {2, 0, 0x17, 0xE0, 10, 1, 2, 3};
const uint8_t kReconnectAddress[24] = {2, 0, 0, 80, 127, 0, 0, 2};

void OnErrorText(uintptr_t, const wchar_t* text) { LogMsgW(1, L"uihost: error text %s", text); }

// A lost connection (kind 29, code 7) in its box under the root, and its
// text decoded from the string files.
void ShowError7(FrameId root) {
  std::vector<uint8_t> record(84);
  record[0] = 7;
  memcpy(record.data() + 56, kRequestAddress, sizeof(kRequestAddress));
  const FrameId box = UiErrorCreateBox(root, 16, 29, record.data(), (uint32_t)record.size());
  LogMsg(1, "uihost: error box %s", box && FrameIsValid(box) && FrameGetChild(root, 16) == box ? "shown" : "none");
  uint32_t code = 0;
  const wchar_t* coded = UiErrorGetResultText(29, record.data(), (uint32_t)record.size(), &code);
  wchar_t shown[16];
  UiErrorFormatCode(code, shown);
  LogMsgW(1, L"uihost: error code %s", shown);
  TextDecode(coded, OnErrorText, 0);
}

// Error boxes as character select and the login dialog open them: code 100
// (a character that cannot play) under a frame over the whole root, and the
// refused password's code 7 under a small frame at the root's bottom left.
// Their dialogs, once laid out, and the first one's text decoded from the
// string files.
FrameId s_errorParents[2];

void ShowErrorBoxes(FrameId root) {
  s_errorParents[0] = FrameCreate(root, FRAME_STYLE_FILL_PARENT, 17, CtlDefProc, 0, nullptr);
  s_errorParents[1] = FrameCreate(root, 0, 18, CtlDefProc, 0, nullptr);
  FrameSetRect(s_errorParents[1], FramePoint{0, 0}, FramePoint{300, 230}, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
  UiErrorCreateForCode(s_errorParents[0], 26, 100);
  UiErrorCreateForCode(s_errorParents[1], 12, 7);
  wchar_t shown[16];
  UiErrorFormatCode(100, shown);
  TextDecode(TextEncodeF(1240, TEXT_PARAM_SEG1, UiErrorGetCodeText(100, nullptr, nullptr), TEXT_PARAM_STR1 + 1,
                         shown, 0),
             OnErrorText, 0);
}

void LogErrorBoxes() {
  // The screen in UI units: the root covers it.
  MathRect screen = {};
  FrameGetRect(&screen, FrameGetChild(0, 0));
  LogMsg(1, "uihost: screen %d %d", (int)(screen.x1 - screen.x0), (int)(screen.y1 - screen.y0));
  for (int i = 0; i < 2; ++i) {
    const FrameId box = FrameGetChild(s_errorParents[i], i ? 12 : 26);
    const FrameId dialog = box ? FrameGetChild(box, 0) : 0;
    MathRect r = {};
    if (dialog)
      FrameGetRect(&r, dialog);
    LogMsg(1, "uihost: error dialog %d %s %d %d %d %d", i, dialog && FrameIsShown(dialog) ? "shown" : "none",
           (int)r.x0, (int)r.y0, (int)r.x1, (int)r.y1);
  }
}

bool AllKeysDown(uint32_t) { return true; }
bool NoKeyDown(uint32_t) { return false; }

void RecordAlert(const char*, unsigned urlId) { LogMsg(1, "uihost: alert %u", urlId); }
int RecordQuestion(const char*, const char*, unsigned urlId) {
  LogMsg(1, "uihost: ask %u", urlId);
  return 1;
}
void RecordMinimize(HGrDevice) { LogMsg(1, "uihost: minimize"); }
void RecordRestore(HGrDevice) { LogMsg(1, "uihost: restore"); }

// The device with its Direct3D device up (windowed), so that the fault
// proxy sits between the UI's mode choice and the driver.
HGrDevice CreateValidated() {
  HGrDevice device = UiProgramDeviceProcs()->create();
  if (!device)
    return nullptr;
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  if (!GrDeviceValidate(device)) {
    LogMsg(2, "uihost: the windowed device did not validate");
    return device;
  }
  const unsigned fails = (unsigned)atoi(s_case.c_str() + strlen("fallback="));
  DxProxy::Fail(DxProxy::RESET, D3DERR_NOTAVAILABLE, fails);
  return device;
}

void LogDevice() {
  const unsigned mode = GrDeviceGetMode(nullptr);
  LogMsg(1, "uihost: mode %u size %ux%u borderless %u fullscreen %ux%u", mode,
         GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_WIDTH), GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_HEIGHT),
         GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_BORDERLESS),
         GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH),
         GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT));
  LogMsg(1, "uihost: card %04x:%04x", GrDeviceGetMetric(nullptr, GR_METRIC_VENDOR_ID),
         GrDeviceGetMetric(nullptr, GR_METRIC_DEVICE_ID));
}

// The root's children as laid out: shown or not, and their rectangles.
void LogFrames() {
  const FrameId root = FrameGetChild(0, 0);
  if (!root) {
    LogMsg(1, "uihost: no root");
    return;
  }
  MathRect r;
  for (int32_t code : {(int32_t)UI_ROOT_CHILD_GAME, (int32_t)UI_ROOT_CHILD_BTN_EXIT, (int32_t)UI_ROOT_CHILD_BTN_RESTORE,
                       (int32_t)UI_ROOT_CHILD_BTN_MIN}) {
    const FrameId child = FrameGetChild(root, code);
    if (!child) {
      LogMsg(1, "uihost: frame %d none", code);
      continue;
    }
    FrameGetRect(&r, child);
    LogMsg(1, "uihost: frame %d %s %d %d %d %d", code, FrameIsShown(child) ? "shown" : "hidden", (int)r.x0, (int)r.y0,
           (int)r.x1, (int)r.y1);
  }
}

// The frame the screenshot key's picture took, written to "readback.raw"
// ({width, height}, then ARGB rows as read). This frame hears of a render's
// end before the root, which writes the picture: each armed render's frame
// is kept, and the one kept when the picture first shows is the picture's
// (none kept: the root heard first, and this render is the picture's).
bool                  s_readBackArmed;
std::vector<uint32_t> s_kept;
GrDims                s_keptDims;
bool ScreenshotWritten() {
  wchar_t folder[MAX_PATH];
  UserDataInRunFolder(folder, MAX_PATH);
  for (const wchar_t* name : {L"\\Screens\\ov001.jpg", L"\\Screens\\ov001.jpg.bmp"}) {
    const std::wstring path = std::wstring(folder) + name;
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      return true;
  }
  return false;
}
void WriteReadBack(const GrDims& dims, const std::vector<uint32_t>& pixels) {
  if (FILE* f = _wfopen(L"readback.raw", L"wb")) {
    fwrite(&dims.width, 4, 1, f);
    fwrite(&dims.height, 4, 1, f);
    fwrite(pixels.data(), 4, pixels.size(), f);
    fclose(f);
  }
  LogMsg(1, "uihost: read back %ux%u", dims.width, dims.height);
}
int ReadBackProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_RENDER_DONE && s_readBackArmed) {
    if (ScreenshotWritten()) {
      s_readBackArmed = false;
      if (!s_kept.empty()) {
        WriteReadBack(s_keptDims, s_kept);
        return FrameCallNextProc(hdr, data, result);
      }
    }
    s_keptDims = {GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT)};
    s_kept.assign((size_t)s_keptDims.width * s_keptDims.height, 0);
    GrDeviceReadFrame(nullptr, GR_FORMAT_ARGB_8888, s_keptDims, s_kept.data());
    if (!s_readBackArmed)
      WriteReadBack(s_keptDims, s_kept);
  }
  return FrameCallNextProc(hdr, data, result);
}

void PressKey(UINT vKey) {
  HWND window = static_cast<HWND>(GrDeviceGetWindow(nullptr));
  PostMessageW(window, WM_KEYDOWN, vKey, 1);
  PostMessageW(window, WM_KEYUP, vKey, (LPARAM)0xC0000001);
}

// Every half second once the root exists: at the fourth the frames have
// been laid out; the case acts and ends, or ends by itself by the twelfth.
// The loading screen's, character select's, the account screens' and the
// login's cases run their own course (uihost_loading_run.cpp,
// uihost_charsel_run.cpp, uihost_account_run.cpp, uihost_login_run.cpp).
void OnTick(const EventHdr*, const void*) {
  ++s_ticks;
  if (const int step = UiHostLoadingStep(s_case.c_str(), s_ticks)) {
    if (step < 0)
      EventQuit();
    else
      EventSetTimer(0.5f, OnTick, 0);
    return;
  }
  if (s_ticks >= 4 && UiHostCharSelCase(s_case)) {
    if (UiHostCharSelTick(s_case, s_ticks))
      EventSetTimer(0.5f, OnTick, 0);
    return;
  }
  if (s_ticks >= 4 && UiHostWorldCase(s_case)) {
    if (UiHostWorldTick(s_case, s_ticks))
      EventSetTimer(0.5f, OnTick, 0);
    return;
  }
  for (UiHostCaseStep (*step)(const char*, unsigned) : {UiHostAccountCase, UiHostStoreCase, UiHostMissionCase,
                                                             UiHostGuildCase, UiHostItemCase, UiHostChatCase,
                                                             UiHostAgentsCase, UiHostCharCase, UiHostCinematicCase,
                                                             UiHostGmCtlCase, UiHostGmQuestCase, UiHostWalkCase, UiHostGmGoldCase,
                                                             UiHostGmSkBarCase,
                                                             UiHostVendorCase, UiHostMonsterCase, UiHostChestCase,
                                                             UiHostVnGuildCase,
                                                             UiHostVnTradeCase,
                                                             UiHostVnUnlockCase,
                                                             UiHostGmCoreActionCase,
                                                             UiHostAttribCase, UiHostGmMapCase,
                                                             UiHostInventoryCase, UiHostGmHudCase,
                                                             UiHostAutoTournCase, UiHostGmAgentCase,
                                                             UiHostLooksCase,
                                                             UiHostPartyCase, UiHostCompassCase, UiHostMapWndCase,
                                                             UiHostPartyWindowCase,
                                                             UiHostPartySearchCase,
                                                             UiHostPartyBattleCase,
                                                             UiHostMapWndObserveCase,
                                                             UiHostWorldMapCase,
                                                             UiHostPopupCase,
                                                             UiHostMissionHudCase,
                                                             UiHostHelpGuideCase, UiHostDeckCase,
                                                             UiHostSkillDlgCase,
                                                             UiHostGuildWindowCase,
                                                             UiHostTemplatesBrowseCase, UiHostBookCase,
                                                             UiHostPopupCase, UiHostTemplatesCase,
                                                             UiHostObserveCase, UiHostAgentTextCase,
                                                             UiHostAvEffectsCase, UiHostPvpItemCase,
                                                             UiHostFightCase}) {
    switch (step(s_case.c_str(), s_ticks)) {
      case UIHOST_CASE_GOES_ON: EventSetTimer(0.5f, OnTick, 0); return;
      case UIHOST_CASE_DONE: EventQuit(); return;
      case UIHOST_CASE_NOT_MINE: break;
    }
  }
  if (UiHostLoginCase(s_case.c_str())) {
    if (!UiHostLoginTick(s_ticks)) {
      EventQuit();
      return;
    }
    EventSetTimer(0.5f, OnTick, 0);
    return;
  }
  if (s_ticks == 3 && s_case == "screenshot") {
    // The caret blinks on its own clock: without a focused edit box the
    // screenshot and the frame read back a second later agree exactly.
    FrameSetFocus(0);
  }
  if (s_ticks == 4 && s_case == "screenshot" && !UiHostArtReady()) {
    // The tick waits until the screen's art is in.
    --s_ticks;
    EventSetTimer(0.1f, OnTick, 0);
    return;
  }
  if (s_ticks == 4) {
    LogDevice();
    LogFrames();
    if (s_case == "driver") {
      // What the graphics layer reports on a driver error.
      OsInputRecordMessage(GrDeviceGetWindow(nullptr), OS_MSG_DEVICE_LOST, 0, 0);
    } else if (s_case == "screenshot") {
      // The pregame's scene moves from frame to frame: the frame is read
      // back in the render that writes the key's picture.
      PressKey(VK_SNAPSHOT);
      s_readBackArmed = true;
    } else if (s_case == "error7") {
      ShowError7(FrameGetChild(0, 0));
    } else if (s_case == "errorbox") {
      ShowErrorBoxes(FrameGetChild(0, 0));
    } else {
      EventQuit();
      return;
    }
  } else if (s_ticks == 6 && s_case == "errorbox") {
    LogErrorBoxes();
  } else if (s_ticks == 8 && (s_case == "screenshot" || s_case == "error7" || s_case == "errorbox")) {
    EventQuit();
    return;
  } else if (s_ticks >= 12) {
    LogMsg(1, "uihost: case ended by its timer");
    EventQuit();
    return;
  }
  EventSetTimer(0.5f, OnTick, 0);
}

// Cases kept in files of their own (uihost_cases.h) run themselves.
bool StartCaseOfItsOwnFile() {
  return UiHostOptionsStart(s_case) || UiHostPregameStart(s_case) || UiHostPregame2Start(s_case) ||
         UiHostCharCreateStart(s_case);
}

}  // namespace

void UiHostArmReadBack() { s_readBackArmed = true; }

namespace {

void CreateRoot() {
  static wchar_t folder[MAX_PATH] = L"";
  s_procs.getUserDataPath(folder, MAX_PATH);
  UiScreenshotSetDataFolder(folder);
  LogMsgW(1, L"uihost: data folder %s", folder);
  UiCreateRoot();
  LogMsg(1, "uihost: root created");
  if (FrameId reader = FrameCreate(FrameGetChild(0, 0), 0, 100, ReadBackProc, 0, L"UiHostReadBack"))
    FrameRegisterMessage(reader, FRAME_MSG_RENDER_DONE);
  if (StartCaseOfItsOwnFile())
    return;
  EventSetTimer(0.5f, OnTick, 0);
}

}  // namespace

// The reconnect record's address (the mission client's, absent so far):
// linked before the absent form, it stands in for it.
void MissionCliGetRecordAddress(uint8_t out[24]) {
  static const uint8_t kNone[24] = {};
  memcpy(out, s_case == "error7" ? kReconnectAddress : kNone, 24);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  s_log = _wfopen(L"uihost.log", L"w");
  LogSinkRegister(WriteLog);
  const char* which = getenv("OV_UIHOST_CASE");
  s_case = which ? which : "";
  LogMsg(1, "uihost: case %s", s_case.c_str());

  s_procs = *MainProductProcs();
  s_procs.uiCreateRoot = CreateRoot;
  s_procs.getUserDataPath = UserDataInRunFolder;
  s_procs.isKeyDown = s_case == "safe" ? AllKeysDown : NoKeyDown;
  MainSetProcs(&s_procs);
  s_device = *UiProgramDeviceProcs();
  s_device.alertShow = RecordAlert;
  s_device.alertAsk = RecordQuestion;
  s_device.minimize = RecordMinimize;
  s_device.restore = RecordRestore;
  // The pregame's scene moves on the frames' time: its pictures need the
  // same moment on every run. Character creation draws it behind its pages,
  // and its picker fades are judged at fixed times after a step: on the
  // real clock a slow frame left them part way.
  if (s_case == "pregame" || s_case == "pregame-mouse" || s_case == "charcreate-create")
    UiHostSteadyClock(16);
  if (UiHostOptionsWantsProxy(s_case))
    DxProxy::Install();
  if (s_case.rfind("fallback=", 0) == 0) {
    DxProxy::Install();
    s_device.create = CreateValidated;
  }
  UiSetDeviceProcs(&s_device);

  const int code = OsMain();
  if (s_case.rfind("fallback=", 0) == 0)
    LogMsg(1, "uihost: resets %u", DxProxy::Count(DxProxy::RESET));
  LogMsg(1, "uihost: exit %d", code);
  UiSetDeviceProcs(nullptr);
  DxProxy::Remove();
  LogSinkUnregister(WriteLog);
  if (s_log)
    fclose(s_log);
  return code;
}
