// Controls in a dialog of a live event context, driven by window messages
// posted to a window of the game thread: the platform's input ring, the
// event system's translation and the frame system's input deliver them;
// the scroll bar repeats on real frame timers. A program of its own: the
// platform's run loop runs once per process.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/os/exe.h"
#include "base/os/input.h"
#include "engine/controls/controls.h"
#include "engine/controls/testing/ctltesting.h"
#include "engine/event/evtcontext.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/controls/testing/livetest.h"

namespace {

namespace live {

enum { SCAN_ESCAPE = 0x01, SCAN_TAB = 0x0F, SCAN_ENTER = 0x1C, SCAN_SHIFT = 0x2A };
constexpr uint32_t kMaxFrames = 1800;  // 30 s at 60 frames per second

struct Note {
  FrameId  child;
  uint32_t notifyId;
  double   seconds;
};

struct Run : LiveTest::State {
  FrameId           dialog = 0, ok = 0, cancel = 0, bar = 0, link = 0;
  std::vector<Note> notes;
  std::vector<FrameId>     focus;  // after each Tab
  size_t            arrowNotes = 0, afterRelease = 0;
  double            firstRepeat = 0;
} s_live;

using LiveTest::Check;
using LiveTest::Post;
using LiveTest::PostKey;

double Now() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return (double)c.QuadPart / (double)f.QuadPart;
}

int DialogProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    auto* rec = static_cast<FrameNotifyRecord*>(data);
    if (rec->notifyId >= FRAME_NOTIFY_EX)
      s_live.notes.push_back({rec->childId, rec->notifyId, Now()});
  }
  return FrameCallNextProc(hdr, data, result);
}

// Client pixels of a point in UI units (y up).
LPARAM At(FramePoint p) {
  FramePoint screen;
  FrameGetScreenSize(&screen);
  int x = (int)(p.x * 800 / screen.x), y = (int)(600 - p.y * 600 / screen.y);
  return MAKELPARAM(x, y);
}

size_t NotesOf(FrameId child, uint32_t notifyId) {
  size_t n = 0;
  for (const Note& note : s_live.notes)
    n += note.child == child && note.notifyId == notifyId;
  return n;
}

// The script: each step acts once, then the next waits the given frames.
void Script() {
  Run& r = s_live;
  switch (r.step) {
    case 0:  // the window's size reaches the frame system
      Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
      r.wakeAt = r.frames + 3;
      break;
    case 1:  // a click on OK
      Post(WM_MOUSEMOVE, 0, At({150, 125}));
      Post(WM_LBUTTONDOWN, MK_LBUTTON, At({150, 125}));
      Post(WM_LBUTTONUP, 0, At({150, 125}));
      r.wakeAt = r.frames + 3;
      break;
    case 2:
      Check(NotesOf(r.ok, CTL_BTN_NOTIFY_CLICK) == 1 && r.notes.size() == 1, "a click on OK clicks it once");
      Check(FrameGetFocus() == r.ok, "a click focuses OK");
      PostKey(VK_TAB, SCAN_TAB);
      r.wakeAt = r.frames + 3;
      break;
    case 3:
      r.focus.push_back(FrameGetFocus());
      Post(WM_KEYDOWN, VK_SHIFT, (LPARAM)(1 | (SCAN_SHIFT << 16)));
      PostKey(VK_TAB, SCAN_TAB);
      Post(WM_KEYUP, VK_SHIFT, (LPARAM)(1 | (SCAN_SHIFT << 16) | (1u << 30) | (1u << 31)));
      r.wakeAt = r.frames + 3;
      break;
    case 4:
      r.focus.push_back(FrameGetFocus());
      r.notes.clear();
      PostKey(VK_RETURN, SCAN_ENTER);
      PostKey(VK_ESCAPE, SCAN_ESCAPE);
      r.wakeAt = r.frames + 3;
      break;
    case 5:
      Check(r.notes.size() == 2 && r.notes[0].child == r.ok && r.notes[1].child == r.cancel,
            "Enter clicks the default button, Escape the cancel button");
      // Press on Cancel, move off, release: no click.
      r.notes.clear();
      Post(WM_MOUSEMOVE, 0, At({240, 125}));
      Post(WM_LBUTTONDOWN, MK_LBUTTON, At({240, 125}));
      Post(WM_MOUSEMOVE, MK_LBUTTON, At({240, 300}));
      Post(WM_LBUTTONUP, 0, At({240, 300}));
      r.wakeAt = r.frames + 3;
      break;
    case 6:
      Check(r.notes.empty(), "a press moved off before its release clicks nothing");
      // Hold the bar's end arrow.
      Post(WM_MOUSEMOVE, 0, At({486, 155}));
      Post(WM_LBUTTONDOWN, MK_LBUTTON, At({486, 155}));
      r.wakeAt = r.frames + 1;
      break;
    case 7:  // held until the repeats have begun
      if (NotesOf(r.bar, CTL_SCROLL_NOTIFY_LINE_FORWARD) < 3) {
        r.wakeAt = r.frames + 1;
        return;
      }
      r.firstRepeat = r.notes[1].seconds - r.notes[0].seconds;
      Post(WM_LBUTTONUP, 0, At({486, 155}));
      r.wakeAt = r.frames + 3;
      break;
    case 8:
      r.arrowNotes = r.notes.size();
      r.wakeAt = r.frames + 30;  // half a second without the button
      break;
    case 9:
      r.afterRelease = r.notes.size() - r.arrowNotes;
      // The pointer over the text button.
      Post(WM_MOUSEMOVE, 0, At({300, 125}));
      r.wakeAt = r.frames + 3;
      break;
    default:
      Check(FrameIsMouseOver(r.link), "the pointer is over the text button");
      r.done = true;
      EventQuit();
      return;
  }
  ++r.step;
}

void Build() {
  Run& r = s_live;
  r.dialog = FrameCreate(0, 0, 0, CtlDefDlgProc, 0, nullptr);
  FrameSubclass(r.dialog, DialogProc, 0);
  FrameSetRectOrigin(r.dialog, FramePoint{100, 100}, FramePoint{400, 300});
  r.ok = FrameCreate(r.dialog, (uint32_t)CTL_BTN_STYLE_DEFAULT | CTL_STYLE_TAB_STOP, 1, CtlBtnProc, 0, nullptr);
  r.cancel = FrameCreate(r.dialog, (uint32_t)CTL_BTN_STYLE_CANCEL | CTL_STYLE_TAB_STOP, 2, CtlBtnProc, 0, nullptr);
  r.bar = FrameCreate(r.dialog, 0, 3, CtlScrollProc, 0, nullptr);
  r.link = FrameCreate(r.dialog, 0, 4, CtlTextBtnProc, 0, nullptr);
  FrameSetRectOrigin(r.ok, FramePoint{10, 10}, FramePoint{80, 30});
  FrameSetRectOrigin(r.cancel, FramePoint{100, 10}, FramePoint{80, 30});
  FrameSetRectOrigin(r.bar, FramePoint{380, 50}, FramePoint{12, 224});
  FrameSetRectOrigin(r.link, FramePoint{190, 10}, FramePoint{40, 30});
  CtlScrollRange range = {0, 99};
  FrameSendMessage(r.bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
}

}  // namespace live

TEST(CtlWin32, ControlsInADialogTakePostedWindowInput) {
  CtlTesting::Reset();
  LiveTest::Run({&live::s_live, L"OvCtlLive", live::kMaxFrames, live::Build, live::Script});
  const live::Run& r = live::s_live;
  EXPECT_EQ(r.focus, (std::vector<FrameId>{r.cancel, r.ok}));  // Tab, then Shift+Tab
  // The repeat waits half a second after the first step, which came at once.
  EXPECT_GE(r.arrowNotes, 3u);
  EXPECT_GE(r.firstRepeat, 0.45);
  EXPECT_EQ(r.afterRelease, 0u);
}

}  // namespace
