/*
 * Drives the Direct3D 9 back end through the public device calls and checks the outcome in pixels
 * read back, in metrics and in the state of the window. The usual path is to set metrics for a
 * mode, apply them with GrDeviceValidate, clear, read the frame and only then end it. One fixture
 * adds a proxy that fails chosen Direct3D calls and counts them, and a scripted table takes the
 * place of the system's input method functions. Input records and quit messages outlive a single
 * test, so tests that depend on them empty the queues first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/gr/dx9/dxint.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/gr.h"

namespace {

// The three channels differ, so a swap of red and blue would show in the comparison.
constexpr uint32_t COLOR = 0xFF3366CC;

using Dx9Fixture = DxWindowFixture;

// Alpha of an X8R8G8B8 back buffer is not defined: compare colour only.
constexpr uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }

}  // namespace

TEST_F(Dx9Fixture, AWindowedClearReadsBackAsTheColourInBothFormats) {
  EXPECT_EQ(640u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  EXPECT_EQ(480u, GrDeviceGetMetric(device, GR_METRIC_HEIGHT));
  EXPECT_TRUE(GrDeviceGetWindow(device));
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, COLOR);
  std::vector<uint32_t> argb = ReadFrame(640, 480);
  // Filled with a value other than the expected one, so a read that writes nothing fails.
  std::vector<uint16_t> rgb565(640 * 480, 0x1234);
  GrDeviceReadFrame(device, GR_FORMAT_RGB_565, GrDims{640, 480}, rgb565.data());
  GrDeviceEndFrame(device);
  // Each channel loses its low bits: 0x33 gives 6, 0x66 gives 25 and 0xCC gives 25, which pack to
  // 0x3339.
  const uint16_t expected565 = (uint16_t)((0x33 >> 3) << 11 | (0x66 >> 2) << 5 | (0xCC >> 3));
  // Wrong pixels are counted and checked once, as a check for each of the 307,200 pixels could
  // flood the log.
  size_t         bad32 = 0, bad16 = 0;
  for (uint32_t p : argb)
    bad32 += Rgb(p) != Rgb(COLOR);
  for (uint16_t p : rgb565)
    bad16 += p != expected565;
  EXPECT_EQ(0u, bad32) << std::hex << argb[0];
  EXPECT_EQ(0u, bad16) << std::hex << rgb565[0];
}

TEST_F(Dx9Fixture, AQuarterViewportClearsExactlyTheLowerLeftQuarter) {
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  // Viewport coordinates are fractions with the origin at the lower left, while image rows run
  // from the top. The lower half is therefore rows 240 to 479.
  GrDeviceSetViewport(device, MathRect{0, 0, 0.5f, 0.5f});
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFFFFFFFF);
  std::vector<uint32_t> image = ReadFrame(640, 480);
  // The viewport stays set on the device after a clear, so the full one is put back before the
  // frame ends.
  GrDeviceSetViewport(device, MathRect{0, 0, 1, 1});
  GrDeviceEndFrame(device);
  size_t bad = 0;
  // Checks both sides of the edge: the 320 * 240 = 76,800 pixels of the quarter must be white and
  // all others still black from the first clear.
  for (uint32_t y = 0; y < 480; ++y)
    for (uint32_t x = 0; x < 640; ++x)
      bad += Rgb(image[y * 640 + x]) != ((x < 320 && y >= 240) ? 0xFFFFFFu : 0u);
  EXPECT_EQ(0u, bad);
}

TEST_F(Dx9Fixture, ASizeChangeResetsTheDeviceAndPublishesTheNewSize) {
  uint32_t resets = GrDeviceGetResetCount(device);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 320);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 200);
  // Applies both new metrics together: width and height cost one reset, not two, as the count
  // below requires.
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(320u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  EXPECT_EQ(200u, GrDeviceGetMetric(device, GR_METRIC_HEIGHT));
  EXPECT_EQ(resets + 1, GrDeviceGetResetCount(device));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  std::vector<uint32_t> image = ReadFrame(320, 200);
  GrDeviceEndFrame(device);
  // The first and last pixels are opposite corners, so an image that covers only part of the new
  // size is noticed.
  EXPECT_EQ(Rgb(COLOR), Rgb(image[0]));
  EXPECT_EQ(Rgb(COLOR), Rgb(image.back()));
}

TEST_F(Dx9Fixture, APresentRateOf30SpacesPresentsAtLeast33MsApart) {
  // No GrDeviceValidate follows: the rate has to work without one.
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_PRESENT_RATE, 30);
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  // This untimed frame gives the first timed present a predecessor to keep its distance from, so
  // the loop spans ten full intervals.
  GrDeviceEndFrame(device);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) {
    GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
    GrDeviceEndFrame(device);
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // One interval is 1000 / 30 = 33 ms in whole milliseconds, so ten make 330 and the bound is 320.
  // There is no upper bound, as a loaded machine may be slower.
  EXPECT_GE(ms, 10 * 33 - 10);  // Sleep granularity
}

TEST_F(Dx9Fixture, TheAdapterIsDescribedAndItsModesListed) {
  wchar_t  name[64];
  uint32_t caps = 0, memory = 0;
  EXPECT_EQ(1, GrDeviceGetAdapterInfo(1, 0, 64, name, &caps, &memory));
  EXPECT_TRUE(caps & DX_CAPS_ALWAYS);
  EXPECT_NE(L'\0', name[0]);
  uint32_t w = 0, h = 0, bits = 0, rate = 0;
  EXPECT_EQ(1, GrDeviceEnumMode(1, 0, 0, &w, &h, &bits, &rate));
  EXPECT_EQ(24u, bits);
  // An adapter number beyond those present answers 0. The test relies on the machine having fewer
  // than six adapters.
  EXPECT_EQ(0, GrDeviceGetAdapterInfo(1, 5, 64, name, &caps, &memory));
}

#include "base/os/input.h"
#include "engine/gr/dx9/testing/dxproxy.h"

namespace {

// The proxy goes in before the base fixture sets up, so that it is in place when the device comes
// up, and it is removed before the base tears down.
struct LostFixture : Dx9Fixture {
  void SetUp() override {
    DxProxy::Install();
    Dx9Fixture::SetUp();
  }
  void TearDown() override {
    DxProxy::Remove();
    Dx9Fixture::TearDown();
  }
  // Reads the queue to its end even after a match, so it also serves to empty it. The reader owns
  // the memory a record points to and has to free it.
  static bool SawInputKind(uint32_t kind) {
    bool          seen = false;
    OsInputRecord rec;
    while (OsInputNext(&rec)) {
      seen |= rec.kind == kind;
      if (rec.pointer)
        FREE(rec.pointer);
    }
    return seen;
  }
};

}  // namespace

TEST_F(LostFixture, ALostPresentMakesTheNextClearResetAndSkipsOnePresent) {
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  // The last argument is how many calls fail: this one present reports the loss, and later ones go
  // through.
  DxProxy::Fail(DxProxy::PRESENT, D3DERR_DEVICELOST, 1);
  GrDeviceEndFrame(device);
  uint32_t resets = GrDeviceGetResetCount(device);
  DxProxy::ClearCounts();
  // The answer is ignored: the call empties the queue, so the message found after the recovery
  // must come from that reset.
  SawInputKind(3);
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);  // recovers: resets the device
  GrDeviceEndFrame(device);
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::RESET));
  EXPECT_EQ(resets + 1, GrDeviceGetResetCount(device));
  EXPECT_TRUE(SawInputKind(3)) << "device-reset message";
  // The frame that recovers still presents. The next one is held back, leaving the count at 1, and
  // the one after it brings the count to 2.
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::PRESENT));
  // The present that follows the reset is skipped, once.
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  GrDeviceEndFrame(device);
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::PRESENT));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  GrDeviceEndFrame(device);
  EXPECT_EQ(2u, DxProxy::Count(DxProxy::PRESENT));
}

TEST_F(LostFixture, AFailingResetKeepsTheDeviceLostAndTheSettingsPending) {
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  DxProxy::Fail(DxProxy::PRESENT, D3DERR_DEVICELOST, 1);
  GrDeviceEndFrame(device);
  // A count this large keeps resets failing until the failure is taken back further down.
  DxProxy::Fail(DxProxy::RESET, D3DERR_DEVICELOST, 0xFFFFFFFF);
  DxProxy::ClearCounts();
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);  // cannot recover: skipped
  GrDeviceEndFrame(device);
  // While the device stays lost, neither the clear nor the present reaches Direct3D; the frame
  // calls just return.
  EXPECT_EQ(0u, DxProxy::Count(DxProxy::CLEAR));
  EXPECT_EQ(0u, DxProxy::Count(DxProxy::PRESENT));
  // A lower bound only, since a single recovery may call Reset more than once, for instance with
  // another depth format.
  EXPECT_GE(DxProxy::Count(DxProxy::RESET), 1u);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 600);
  EXPECT_FALSE(GrDeviceValidate(device));  // the settings update answers 1
  // A count of 0 ends the failures. The width is not set again: the next GrDeviceValidate must
  // still find the 600 pending from the failed one.
  DxProxy::Fail(DxProxy::RESET, S_OK, 0);
  EXPECT_TRUE(GrDeviceValidate(device));  // and goes again
  EXPECT_EQ(600u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  std::vector<uint32_t> image = ReadFrame(600, 480);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image[0]));
}

TEST_F(Dx9Fixture, FullScreenInTheReportedModeAndBackAlsoByAltEnter) {
  uint32_t w = 0, h = 0, bits = 0, rate = 0;
  // The full-screen size comes from the adapter's own mode list, so the switch does not ask for a
  // size the display lacks.
  ASSERT_EQ(1, GrDeviceEnumMode(1, 0, 0, &w, &h, &bits, &rate));
  GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, w);
  GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, h);
  GrDeviceSetMode(device, GR_MODE_FULLSCREEN);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(w, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  EXPECT_EQ(h, GrDeviceGetMetric(device, GR_METRIC_HEIGHT));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  std::vector<uint32_t> image = ReadFrame(w, h);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image[0]));
  EXPECT_EQ(Rgb(COLOR), Rgb(image.back()));
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  ASSERT_TRUE(GrDeviceValidate(device));
  // Each mode keeps its own metrics: the full-screen width was set for that mode alone, so the
  // windowed 640 comes back unasked.
  EXPECT_EQ(640u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));

  // Alt+Enter toggles into full screen and back.
  HWND window = static_cast<HWND>(GrDeviceGetWindow(device));
  ASSERT_TRUE(window);
  // Windows reports Alt with a key as SC_KEYMENU with the character in lParam. SendMessageW
  // returns after the window procedure has run, so the mode can be checked at once.
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
  EXPECT_EQ((unsigned)GR_MODE_FULLSCREEN, GrDeviceGetMode(device));
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
  EXPECT_EQ((unsigned)GR_MODE_WINDOWED, GrDeviceGetMode(device));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  image = ReadFrame(640, 480);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image[0]));
  // A hidden window ignores it.
  GrDeviceSetMode(device, GR_MODE_HIDDEN);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_FALSE(IsWindowVisible(window));
  // The switch would show the window, so the shortcut must leave the hidden mode as it is.
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
  EXPECT_EQ((unsigned)GR_MODE_HIDDEN, GrDeviceGetMode(device));
}

// ---- The device window's own messages ----

#include "base/os/ime.h"
#include "base/os/win32/ime/imeint.h"

namespace {

// For tests that need no fixture or more than one device. Returns null if creation fails;
// otherwise the caller owns the handle and ends it with HandleClose.
HGrDevice CreateWindowed(uint32_t width, uint32_t height) {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  if (!device)
    return nullptr;
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  EXPECT_TRUE(GrDeviceValidate(device));
  return device;
}

// The window's user data holds the context pointer, which lets a test reach back-end state that
// the public calls do not expose. Use it only while the window exists.
CDxContext* ContextOf(HWND window) {
  return reinterpret_cast<CDxContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Reading has effects beyond freeing memory: a pending close request is carried out once its
// record has been read, which the closing test relies on.
void DrainInput() {
  OsInputRecord rec;
  while (OsInputNext(&rec))
    FREE(rec.pointer);
}

// A scripted input method: contexts counted, associations followed.
namespace script {
// Made-up handles that are only compared, never used as real contexts. Two distinct values show
// whose context is in place.
const HIMC kWindowContext = reinterpret_cast<HIMC>(0x1230);
const HIMC kOwnContext    = reinterpret_cast<HIMC>(0x4560);
HIMC       s_associated;
int        s_created, s_destroyed;
HIMC WINAPI GetContext(HWND window) { return window ? kWindowContext : nullptr; }
BOOL WINAPI ReleaseContext(HWND, HIMC) { return TRUE; }
// Hands back the context it replaces, as the system function does, so the caller can restore it
// later.
HIMC WINAPI AssociateContext(HWND, HIMC himc) {
  HIMC previous = s_associated;
  s_associated  = himc;
  return previous;
}
HIMC WINAPI CreateContext() { return ++s_created, kOwnContext; }
BOOL WINAPI DestroyContext(HIMC) { return ++s_destroyed, TRUE; }
BOOL WINAPI GetOpenStatus(HIMC) { return TRUE; }
std::vector<DWORD> s_notified;
// Each call appends three numbers, so one flat list records both the arguments and the order of
// the calls.
BOOL WINAPI NotifyIme(HIMC, DWORD action, DWORD index, DWORD value) {
  s_notified.insert(s_notified.end(), {action, index, value});
  return TRUE;
}
BOOL WINAPI GetConversionStatus(HIMC, DWORD* conversion, DWORD* sentence) {
  *conversion = IME_CMODE_NATIVE;
  *sentence   = 0;
  return TRUE;
}
// Starts from the state of a fresh window, with its own context associated, and clears the counts
// so that the test can be repeated in one process. Table entries not set here stay null.
void Install() {
  s_associated = kWindowContext;
  s_created = s_destroyed = 0;
  s_notified.clear();
  ImeImmTable t{};
  t.getContext          = GetContext;
  t.releaseContext      = ReleaseContext;
  t.associateContext    = AssociateContext;
  t.createContext       = CreateContext;
  t.destroyContext      = DestroyContext;
  t.getOpenStatus       = GetOpenStatus;
  t.getConversionStatus = GetConversionStatus;
  t.notifyIME           = NotifyIme;
  ImeInstallTable(&t);
}
}  // namespace script

}  // namespace

TEST(DxWindow, TheInputMethodsServeTheDeviceWindowFromCreationToDestruction) {
  script::Install();
  ASSERT_STREQ("none", ImeBackEndName());
  HGrDevice device = CreateWindowed(320, 200);
  ASSERT_TRUE(device);
  EXPECT_STRNE("none", ImeBackEndName());
  HWND window = static_cast<HWND>(GrDeviceGetWindow(device));
  DrainInput();
  // A Korean input method becomes active: the message reaches the input
  // methods through the window procedure and comes out as a state record.
  SendMessageW(window, WM_INPUTLANGCHANGE, 0, (LPARAM)(intptr_t)(int32_t)0xE0010412);
  EXPECT_STREQ("IMM32", ImeBackEndName());
  EXPECT_EQ(1, script::s_created);
  EXPECT_EQ(nullptr, script::s_associated);  // taken over, input off until enabled
  OsInputRecord rec;
  bool          state = false;
  // The loop does not stop at the matching record, as the remaining ones must be freed too.
  while (OsInputNext(&rec)) {
    state |= rec.kind == OS_INPUT_IME_STATE && rec.b == IME_LANG_KOR && rec.a == 1;
    FREE(rec.pointer);
  }
  EXPECT_TRUE(state);
  // The device's input-method commands act on the window.
  EXPECT_TRUE(GrDeviceCommand(device, IME_CMD_ENABLE, 0, 0));
  EXPECT_EQ(script::kOwnContext, script::s_associated);
  GrDeviceCommand(device, IME_CMD_SELECT_CANDIDATE_PAGE, 1, 12);
  GrDeviceCommand(device, IME_CMD_COMPLETE_COMPOSITION, 0, 0);
  // Choosing a page makes two notifications, select and page start, both with list 1 and index 12;
  // completing makes the third. That is nine numbers in all.
  EXPECT_EQ((std::vector<DWORD>{NI_SELECTCANDIDATESTR, 1, 12, NI_SETCANDIDATE_PAGESTART, 1, 12, NI_COMPOSITIONSTR,
                                CPS_COMPLETE, 0}),
            script::s_notified);
  GrDeviceCommand(device, IME_CMD_DISABLE, 0, 0);
  EXPECT_EQ(nullptr, script::s_associated);
  // Enabled again so that the own context is associated when the window goes; the restoring
  // checked below then has something to undo.
  GrDeviceCommand(device, IME_CMD_ENABLE, 0, 0);
  HandleClose(device);
  // The window's destruction shuts the input methods down and gives the
  // window its context back.
  EXPECT_STREQ("none", ImeBackEndName());
  EXPECT_EQ(script::kWindowContext, script::s_associated);
  EXPECT_EQ(1, script::s_destroyed);
  DrainInput();
  // Takes the scripted functions out, so later tests do not run on them.
  ImeInstallTable(nullptr);
}

namespace {
int s_shellDestroys, s_shellNcDestroys;
// Counts the two messages and keeps them from the default procedure. The window itself lives on
// until the test destroys it.
LRESULT CALLBACK ShellProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY)
    return ++s_shellDestroys, 0;
  if (message == WM_NCDESTROY)
    return ++s_shellNcDestroys, 0;
  return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

TEST(DxWindow, TheMediaCentreShellIsHiddenAndToldToGo) {
  WNDCLASSW wc{};
  wc.lpfnWndProc   = ShellProc;
  wc.hInstance     = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"MOM Class";
  RegisterClassW(&wc);
  // The shell must exist before the device is created, since that is when it is looked for.
  HWND shell = CreateWindowExW(0, L"MOM Class", L"shell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(shell);
  // Zeroed after the window is made and read before DestroyWindow below, which sends the same two
  // messages and would raise the counts itself.
  s_shellDestroys = s_shellNcDestroys = 0;
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  ASSERT_TRUE(device);
  EXPECT_FALSE(IsWindowVisible(shell));
  // Device windows of other test programs on the same desktop may tell it too.
  EXPECT_GE(s_shellDestroys, 1);
  EXPECT_GE(s_shellNcDestroys, 1);
  HandleClose(device);
  DestroyWindow(shell);
  DrainInput();
}

TEST_F(Dx9Fixture, AClosedWindowGoesOnceTheGameHasReadTheRequest) {
  HWND window = static_cast<HWND>(GrDeviceGetWindow(device));
  DrainInput();
  MSG msg;
  // A quit message left in the queue would let the final check pass without this window having
  // posted one.
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }  // left by the devices of earlier tests
  // The close request becomes an input record; the window has to survive until that record is
  // read.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window)) << "closed before the game saw it";
  DrainInput();
  EXPECT_FALSE(IsWindow(window));
  // The last device window asks the program to end.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(Dx9Fixture, WithTheCursorCompatibilityBitTheCursorIsLeftAlone) {
  HWND        window  = static_cast<HWND>(GrDeviceGetWindow(device));
  CDxContext* context = ContextOf(window);
  ASSERT_TRUE(context);
  HCURSOR mine = LoadCursorW(nullptr, IDC_CROSS);
  SetCursor(mine);
  // Sets the bit directly on the context, so the test does not depend on an adapter that has it.
  // It is cleared again before the fixture tears down.
  context->adapter.compatFlags |= 0x2;
  // TRUE ends the handling of the message, so neither a parent nor the default procedure sets a
  // cursor afterwards.
  EXPECT_EQ(TRUE, SendMessageW(window, WM_SETCURSOR, (WPARAM)window, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(mine, GetCursor());
  context->adapter.compatFlags &= ~0x2u;
}

namespace {
HWND  s_parent;
// Stands in for the callback that names the parent window; it gives the same answer whatever its
// argument.
void* TestParent(uint32_t) { return s_parent; }
}  // namespace

TEST_F(Dx9Fixture, UnderAParentWindowTheDeviceWindowIsAFramelessChild) {
  s_parent = CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(s_parent);
  HWND window = static_cast<HWND>(GrDeviceGetWindow(device));
  auto saved  = g_dxCallbacks.deviceGetParentWindow;
  g_dxCallbacks.deviceGetParentWindow = TestParent;
  // The changed size gives GrDeviceValidate something to apply; the new parent is taken up along
  // with it.
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 400);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 300);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(s_parent, GetParent(window));
  // The mask also includes the caption and the sizing border, so equality with WS_CHILD proves
  // both absent.
  EXPECT_EQ((LONG)WS_CHILD, GetWindowLongW(window, GWL_STYLE) & (WS_CHILD | WS_CAPTION | WS_THICKFRAME));
  RECT frame;
  GetWindowRect(window, &frame);
  // Without a frame the outer rectangle equals the size asked for; any border would make it
  // larger.
  EXPECT_EQ(400, frame.right - frame.left);
  EXPECT_EQ(300, frame.bottom - frame.top);
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  std::vector<uint32_t> image = ReadFrame(400, 300);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image.back()));
  // Without the parent the window is back on the desktop with its frame.
  g_dxCallbacks.deviceGetParentWindow = saved;
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(nullptr, GetParent(window));
  EXPECT_EQ((LONG)WS_OVERLAPPEDWINDOW, GetWindowLongW(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW);
  // Destroying a parent destroys its children, so this must wait until the device window has left
  // it.
  DestroyWindow(s_parent);
  s_parent = nullptr;
}

TEST_F(LostFixture, FullScreenThatFailsTriesTheDefaultRateThenKeepsTheWindow) {
  uint32_t w = 0, h = 0, bits = 0, rate = 0;
  ASSERT_EQ(1, GrDeviceEnumMode(1, 0, 0, &w, &h, &bits, &rate));
  GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, w);
  GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, h);
  GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 75);
  HWND window = static_cast<HWND>(GrDeviceGetWindow(device));
  // Alt+Enter: both depth formats fail at 75 Hz; the default rate works.
  DxProxy::Fail(DxProxy::RESET, D3DERR_NOTAVAILABLE, 2);
  // Each rate is tried with two depth formats. The two failures use up 75 Hz, and the third reset,
  // at the default rate, succeeds; the stored rate then becomes 0.
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
  EXPECT_EQ((unsigned)GR_MODE_FULLSCREEN, GrDeviceGetMode(device));
  EXPECT_EQ(0u, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE));
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
  EXPECT_EQ((unsigned)GR_MODE_WINDOWED, GrDeviceGetMode(device));
  // Both rates fail: back to the window, the chosen rate kept.
  GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 75);
  // Four failures cover two rates with two depth formats each, so no full-screen attempt is left
  // to succeed.
  DxProxy::Fail(DxProxy::RESET, D3DERR_NOTAVAILABLE, 4);
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
  EXPECT_EQ((unsigned)GR_MODE_WINDOWED, GrDeviceGetMode(device));
  EXPECT_EQ(75u, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE));
  // Maximise switches to full screen, and back when that fails.
  DxProxy::Fail(DxProxy::RESET, D3DERR_NOTAVAILABLE, 2);
  // Two failures are enough here: unlike Alt+Enter, maximising does not go on to the default rate.
  // They are then used up, so the second attempt reaches full screen.
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ((unsigned)GR_MODE_WINDOWED, GrDeviceGetMode(device));
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ((unsigned)GR_MODE_FULLSCREEN, GrDeviceGetMode(device));
  // Ends in a window with a readable frame, to show that the failed switches left the device
  // usable.
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  ASSERT_TRUE(GrDeviceValidate(device));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  std::vector<uint32_t> image = ReadFrame(640, 480);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image[0]));
}

TEST(DxWindow, OnlyTheLastDeviceWindowEndsTheProgramAndTheInputMethods) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }  // left by the devices of earlier tests
  HGrDevice first  = CreateWindowed(200, 100);
  HGrDevice second = CreateWindowed(200, 100);
  ASSERT_TRUE(first && second);
  // The second window is still open, so closing the first must not post a quit message, which
  // would end a program that is still in use.
  HandleClose(first);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_STRNE("none", ImeBackEndName()) << "bound to the second window";
  HandleClose(second);
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_STREQ("none", ImeBackEndName());
  DrainInput();
}

// A monitor whose rectangle disagrees with its adapter's display mode (Wine
// answers 1,024 x 768 until its display devices are set up) takes the mode's
// size; the work area keeps its distances to the right and bottom edges,
// within the monitor.
TEST(DxWindow, AMonitorTakesTheSizeOfItsAdaptersDisplayMode) {
  // Inputs first, then the rectangles expected after the fit. Width and height are those of the
  // display mode.
  struct Case {
    RECT     monitor, work;
    uint32_t width, height;
    RECT     fitMonitor, fitWork;
  } cases[] = {
      {{0, 0, 1024, 768}, {0, 0, 1024, 768}, 1280, 1024, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
      {{0, 0, 1024, 768}, {0, 0, 1024, 728}, 1280, 1024, {0, 0, 1280, 1024}, {0, 0, 1280, 984}},  // a taskbar
      {{1280, 0, 2304, 768}, {1280, 0, 2304, 768}, 1920, 1080, {1280, 0, 3200, 1080}, {1280, 0, 3200, 1080}},
      {{0, 0, 1280, 1024}, {0, 30, 1280, 1024}, 1280, 1024, {0, 0, 1280, 1024}, {0, 30, 1280, 1024}},  // agrees
      {{0, 0, 1280, 1024}, {0, 0, 1280, 994}, 800, 600, {0, 0, 800, 600}, {0, 0, 800, 570}},             // smaller
      {{0, 0, 1024, 768}, {0, 700, 1024, 768}, 640, 400, {0, 0, 640, 400}, {0, 0, 640, 400}},  // work area gone
      {{0, 0, 1024, 768}, {0, 0, 1024, 768}, 0, 0, {0, 0, 1024, 768}, {0, 0, 1024, 768}},      // no mode
      {{0, 0, 1024, 768}, {0, 0, 1024, 768}, 0x10000, 768, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    RECT monitor = c.monitor, work = c.work;
    // Changes both rectangles in place. With the taskbar the bottom gap is 768 - 728 = 40, so the
    // new work bottom is 1024 - 40 = 984. The origin stays: a left edge of 1280 plus 1920 gives
    // 3200. A work area left empty, top 700 against bottom 400, becomes the whole monitor, and a
    // mode of 0 or 0x10000 changes nothing.
    IDxFitMonitorToMode(&monitor, &work, c.width, c.height);
    EXPECT_TRUE(EqualRect(&monitor, &c.fitMonitor))
        << c.width << "x" << c.height << ": " << monitor.left << "," << monitor.top << "," << monitor.right << ","
        << monitor.bottom;
    EXPECT_TRUE(EqualRect(&work, &c.fitWork))
        << c.width << "x" << c.height << ": " << work.left << "," << work.top << "," << work.right << ","
        << work.bottom;
  }
}

// Borderless style 2 fills the monitor: the window and the back buffer take
// the adapter's display mode, as Direct3D reports it; style 1 fills the work
// area (no larger than the monitor); style 0 brings the frame back.
TEST_F(Dx9Fixture, ABorderlessWindowFillsTheMonitorOfItsAdapter) {
  D3DDISPLAYMODE mode;
  ASSERT_EQ(D3D_OK, IDxBindGet()->GetAdapterDisplayMode(context->adapter.ordinal, &mode));
  HWND window = static_cast<HWND>(GrDeviceGetWindow(device));
  // Width and height are not set here: the style alone has to replace the fixture's 640 by 480.
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, 2);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(mode.Width, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  EXPECT_EQ(mode.Height, GrDeviceGetMetric(device, GR_METRIC_HEIGHT));
  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_EQ((LONG)mode.Width, frame.right - frame.left);
  EXPECT_EQ((LONG)mode.Height, frame.bottom - frame.top);
  EXPECT_EQ(0, GetWindowLongW(window, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  std::vector<uint32_t> image = ReadFrame(mode.Width, mode.Height);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image.back()));

  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, 1);
  ASSERT_TRUE(GrDeviceValidate(device));
  // The work area depends on the desktop the test runs on, so only its limits are checked.
  EXPECT_GT(GrDeviceGetMetric(device, GR_METRIC_WIDTH), 0u);
  EXPECT_LE(GrDeviceGetMetric(device, GR_METRIC_WIDTH), mode.Width);
  EXPECT_LE(GrDeviceGetMetric(device, GR_METRIC_HEIGHT), mode.Height);

  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, 0);
  // The size is given again, so the result does not depend on what the borderless styles left in
  // these metrics.
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(640u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  EXPECT_EQ((LONG)WS_OVERLAPPEDWINDOW, GetWindowLongW(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW);
}

// Wine answers for a 1,024 x 768 default screen until its display devices are
// set up and sends no WM_DISPLAYCHANGE when the screen takes its size; its own
// clip of a window that covered that screen keeps the cursor in it. A present
// that finds the virtual screen changed posts the display change (once), and
// its handling in a window releases such a clip.
TEST_F(Dx9Fixture, APresentThatFindsTheScreenChangedHandlesItAsADisplayChange) {
  HWND window = static_cast<HWND>(GrDeviceGetWindow(device));
  MSG  msg;
  // Looks for the message for this window only. PM_NOREMOVE just tests for it, while PM_REMOVE
  // takes it out and leaves it in msg for dispatching.
  auto displayChange = [&](UINT remove) {
    return PeekMessageW(&msg, window, WM_DISPLAYCHANGE, WM_DISPLAYCHANGE, remove) != 0;
  };
  // Removes display changes posted before the test, which would be mistaken for its own.
  while (displayChange(PM_REMOVE)) {
  }
  const RECT screen = IDxVirtualScreen();
  ASSERT_FALSE(IsRectEmpty(&screen));
  EXPECT_TRUE(EqualRect(&screen, &context->screen));
  GrDeviceEndFrame(device);
  EXPECT_FALSE(displayChange(PM_NOREMOVE)) << "the screen did not change";

  // Three stale values that must each count as a change: another size, an empty rectangle and one
  // just a pixel wider than the real screen.
  const RECT seenAtStart[] = {{0, 0, 1024, 768}, {0, 0, 0, 0}, {screen.left, screen.top, screen.right + 1, screen.bottom}};
  for (const RECT& seen : seenAtStart) {
    // Writing an old rectangle into the context imitates a screen that changed since the last
    // present.
    context->screen = seen;
    RECT small = {screen.left, screen.top, screen.left + 100, screen.top + 100};
    ASSERT_TRUE(ClipCursor(&small));
    GrDeviceEndFrame(device);
    // The present itself stores the new rectangle, before the message is handled; this is why the
    // following present posts nothing more.
    EXPECT_TRUE(EqualRect(&screen, &context->screen));
    ASSERT_TRUE(displayChange(PM_REMOVE)) << seen.right << " x " << seen.bottom;
    DispatchMessageW(&msg);
    RECT clip = {};
    GetClipCursor(&clip);
    // Once a clip is released, GetClipCursor reports the whole virtual screen rather than the 100
    // by 100 square.
    EXPECT_TRUE(EqualRect(&screen, &clip)) << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
    GrDeviceEndFrame(device);
    EXPECT_FALSE(displayChange(PM_NOREMOVE)) << "one display change a change";
    EXPECT_EQ(640u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  }
  // The clip belongs to the whole desktop, so it is released in case a failed check left one
  // behind.
  ClipCursor(nullptr);
  DrainInput();
}
