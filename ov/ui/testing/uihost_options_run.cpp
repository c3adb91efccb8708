// uihost_run's options dialog cases, started once the root exists:
// "options": the options key (F11) opens the dialog; each page's picture;
//   the key closes it; F5 bound to the options action opens it again.
// "options-expire", "options-keep": full screen 1024 x 768 (or the
//   display's size) chosen on the graphics page; its countdown runs out
//   (reverts) or is confirmed (kept).
// "options-reject": the same change with the device's next reset failing
//   through the fault proxy: the page reverts and shows its notice.
// "options-uisound" (run with "-mute"): the UI's button sound (archive file
//   91632, 0.15 s) plays on the silent device; the run logs when it has its
//   voice and when it was reaped, in ms after the play.

#include "base/os/clock.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/gr/dx9/testing/dxproxy.h"
#include "engine/gr/gr.h"
#include "engine/sound/snd.h"
#include "engine/sound/sndsound.h"
#include "ov/pref/pref.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/dlgoptpages.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

std::string s_case;
uint32_t    s_page;

FrameId Root() { return FrameGetChild(0, 0); }
FrameId Dialog() { return FrameGetChild(Root(), UI_ROOT_CHILD_OPTIONS); }
FrameId Pages() { return FrameGetChild(Dialog(), DLG_OPTIONS_CHILD_PAGES); }
FrameId PageFrame(int32_t page) {
  FrameId frame = 0;
  FrameSendMessage(Pages(), CTL_PAGE_MSG_GET_PAGE_FRAME, (void*)(intptr_t)page, &frame);
  return frame;
}

void LogDialog(const char* when) {
  const FrameId dialog = Dialog();
  LogMsg(1, "uihost: options %s %s", when, dialog && FrameIsShown(dialog) ? "shown" : "none");
}

void LogMode(const char* when) {
  const unsigned mode = GrDeviceGetMode(nullptr);
  LogMsg(1, "uihost: mode %s %u %ux%u", when, mode, GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH),
         GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT));
}

void Quit() { EventQuit(); }

// --- "options"

void Picture();

void NextPage() {
  if (s_page >= 3) {
    UiHostPressKey(VK_F11);
    UiHostAfter(1, [] {
      LogDialog("after the key");
      // F5 (key 36) bound to the options action.
      uint32_t map[DLG_KEY_KEYS_COUNT];
      for (uint32_t k = 0; k < DLG_KEY_KEYS_COUNT; ++k)
        map[k] = PrefGetKeyMap()[k];
      map[36] = UI_KEY_OPTIONS;
      PrefSetKeyMap(DLG_KEY_KEYS_COUNT, map);
      UiHostPressKey(VK_F5);
      UiHostAfter(1, [] {
        LogDialog("after F5");
        Quit();
      });
    });
    return;
  }
  CtlSendValue(Pages(), CTL_PAGE_MSG_SELECT, s_page);
  UiHostWhenArtReady(Picture);
}

void Picture() {
  static const char* const kNames[] = {"options-general", "options-graphics", "options-sound"};
  const FrameId page = PageFrame((int32_t)s_page);
  LogMsg(1, "uihost: page %u %s", s_page, page && FrameIsShown(page) ? "shown" : "none");
  MathRect r;
  FrameGetRect(&r, Dialog());
  UiHostLogRect("dialog", Dialog());
  UiHostPicture(kNames[s_page], &r, 4);
  // The general page at full size too, where the art's corner marks show.
  if (s_page == 0)
    UiHostPicture("options-general-art", &r, 1);
  ++s_page;
  UiHostAfter(0.5f, NextPage);
}

// --- full screen

// The first frame of the class below the frame.
FrameId FindClass(FrameId frame, FrameProc proc) {
  for (FrameId c = FrameGetRelative(frame, FRAME_REL_CHILD_FIRST, 0); c;
       c = FrameGetRelative(frame, FRAME_REL_CHILD_NEXT, c)) {
    if (FrameHasClass(c, proc))
      return c;
    if (FrameId found = FindClass(c, proc))
      return found;
  }
  return 0;
}

// The graphics page itself, inside its scrolling view.
FrameId GraphicsPage() { return Dialog() ? FindClass(Dialog(), DlgOptGrProc) : 0; }

// The graphics page's entry for full screen 1024 x 768, or where the
// display does not offer it (Xvfb offers its own size only) its largest
// size: the windowed entries come first, then the full-screen sizes as the
// page lists them, ascending.
int32_t FullScreenEntry(FrameId list) {
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  uint32_t sizes = 0, width, height, bits, rate;
  uint32_t seen[64][2];
  for (unsigned n = 0; GrDeviceEnumMode(0, 0, n, &width, &height, &bits, &rate) && sizes < 64; ++n) {
    if (bits < 24 || width < 800 || height < 600)
      continue;
    bool known = false;
    for (uint32_t i = 0; i < sizes; ++i)
      known |= seen[i][0] == width && seen[i][1] == height;
    if (!known) {
      seen[sizes][0] = width;
      seen[sizes][1] = height;
      ++sizes;
    }
  }
  if (!sizes || sizes > count)
    return -1;
  uint32_t want = 0;
  for (uint32_t i = 0; i < sizes; ++i)
    if ((seen[i][0] == 1024 && seen[i][1] == 768) ||
        (!(seen[want][0] == 1024 && seen[want][1] == 768) &&
         (seen[i][0] > seen[want][0] || (seen[i][0] == seen[want][0] && seen[i][1] > seen[want][1]))))
      want = i;
  uint32_t before = 0;
  for (uint32_t i = 0; i < sizes; ++i)
    before += seen[i][0] < seen[want][0] || (seen[i][0] == seen[want][0] && seen[i][1] < seen[want][1]);
  LogMsg(1, "uihost: full screen %ux%u", seen[want][0], seen[want][1]);
  return (int32_t)(count - sizes + before);
}

void ChooseFullScreen() {
  const FrameId list = FrameGetChild(GraphicsPage(), DLG_OPT_GR_CHILD_RESOLUTION);
  const int32_t entry = list ? FullScreenEntry(list) : -1;
  if (entry < 0) {
    LogMsg(1, "uihost: no full-screen size");
    Quit();
    return;
  }
  if (s_case == "options-reject") {
    LogMsg(1, "uihost: resets before %u", DxProxy::Count(DxProxy::RESET));
    // The mode and its retry at the default refresh rate, each with both
    // depth formats; the way back to the window succeeds.
    DxProxy::Fail(DxProxy::RESET, D3DERR_NOTAVAILABLE, 4);
  }
  CtlDropListSetSelection(list, (uint32_t)entry);
  FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, (uint32_t)entry, nullptr);
  UiHostAfter(1, [] {
    const FrameId page = GraphicsPage();
    LogMode("chosen");
    LogMsg(1, "uihost: countdown %s", FrameGetChild(page, DLG_OPT_GR_CHILD_COUNTDOWN) ? "shown" : "none");
    LogMsg(1, "uihost: notice %s", FrameGetChild(page, DLG_OPT_GR_CHILD_NOTICE) ? "shown" : "none");
    // Keep, as its button reports a click.
    if (s_case == "options-keep")
      if (FrameId countdown = FrameGetChild(page, DLG_OPT_GR_CHILD_COUNTDOWN))
        FrameNotify(FrameGetChild(countdown, DLG_MSG_CHILD_YES), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
    if (s_case == "options-reject") {
      LogMsg(1, "uihost: resets %u", DxProxy::Count(DxProxy::RESET));
      Quit();
      return;
    }
    // The countdown gives 15 seconds.
    UiHostAfter(17, [] {
      LogMode("later");
      LogMsg(1, "uihost: countdown later %s",
             FrameGetChild(GraphicsPage(), DLG_OPT_GR_CHILD_COUNTDOWN) ? "shown" : "none");
      Quit();
    });
  });
}

// --- "options-uisound"

HSound   s_sound;
uint32_t s_playedAt;
bool     s_voiced;
uint32_t s_lastPosition;

// Polled every frame; times on the sound clock (the updates' clock).
void WatchSound() {
  const uint32_t ms = ExeTimeGetMs() - s_playedAt;
  CSoundBase*    s = SndHandleInstance(s_sound);
  if (s && s->GetBuffer()) {
    uint32_t position = 0;
    SndGetDevice()->GetPlayPosition(s->GetBuffer(), &position);
    if (!s_voiced)
      LogMsg(1, "uihost: ui sound voiced %u", SndGetClock());
    s_voiced = true;
    s_lastPosition = position;
  }
  // The wall-clock limit only keeps a sound that is never reaped from
  // holding the run; the log tells the two apart.
  const bool ended = !SndIsPlaying(s_sound);
  if (ended || ms > 30000) {
    LogMsg(1, "uihost: ui sound reaped %u voiced %u position %u %s", SndGetClock(), s_voiced ? 1 : 0, s_lastPosition,
           ended ? "ended" : "still playing");
    HandleClose(s_sound);
    Quit();
    return;
  }
  UiHostAfter(0.005f, WatchSound);
}

void PlayUiSound() {
  LogMsg(1, "uihost: sound device %u", SndGetDeviceKind());
  wchar_t name[3];
  FileIdToName(91632, name);
  s_playedAt = ExeTimeGetMs();
  s_sound = SndPlay(name, 0x2002);  // the UI type with raised priority, as UiPlaySound plays it
  WatchSound();
}

}  // namespace

bool UiHostOptionsWantsProxy(const std::string& name) { return name == "options-reject"; }

bool UiHostOptionsStart(const std::string& name) {
  if (name.rfind("options", 0) != 0)
    return false;
  s_case = name;
  if (name == "options-uisound") {
    UiHostAfter(1, PlayUiSound);
    return true;
  }
  UiHostAfter(2, [] {
    LogMode("start");
    UiHostPressKey(VK_F11);
    UiHostAfter(1, [] {
      LogDialog("after the key");
      if (!Dialog()) {
        Quit();
      } else if (s_case == "options") {
        s_page = 0;
        NextPage();
      } else {
        CtlSendValue(Pages(), CTL_PAGE_MSG_SELECT, DLG_OPTIONS_PAGE_GRAPHICS);
        UiHostAfter(1, ChooseFullScreen);
      }
    });
  });
  return true;
}
