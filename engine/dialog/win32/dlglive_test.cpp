// Message dialogs of a live event context answered by keys posted to a
// window of the game thread: the platform's input ring, the event system's
// translation and the frame system's input deliver them. A program of its
// own: the platform's run loop runs once per process.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/os/exe.h"
#include "base/os/input.h"
#include "engine/controls/controls.h"
#include "engine/controls/testing/ctltesting.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/evtcontext.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace {

namespace live {

enum { SCAN_ESCAPE = 0x01, SCAN_ENTER = 0x1C };
constexpr uint32_t kMaxFrames = 1200;  // 20 s at 60 frames per second

struct Note {
  FrameId  child;
  uint32_t notifyId;
};

struct Run {
  HWND                     window = nullptr;
  uint32_t                 frames = 0;
  uint32_t                 step = 0;
  uint32_t                 wakeAt = 0;
  FrameId                  parent = 0, first = 0, second = 0;
  std::vector<Note>        notes;
  std::vector<std::string> failures;
  bool                     done = false;
} s_live;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OsInputRecordMessage(window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

int ParentProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    auto* rec = static_cast<FrameNotifyRecord*>(data);
    if (rec->notifyId >= FRAME_NOTIFY_EX)
      s_live.notes.push_back({rec->childId, rec->notifyId});
  }
  return 0;
}

void Post(UINT message, WPARAM wParam, LPARAM lParam) { PostMessageW(s_live.window, message, wParam, lParam); }

void PostKey(WPARAM vKey, UINT scan) {
  Post(WM_KEYDOWN, vKey, (LPARAM)(1 | (scan << 16)));
  Post(WM_KEYUP, vKey, (LPARAM)(1 | (scan << 16) | (1u << 30) | (1u << 31)));
}

void Check(bool ok, const char* what) {
  if (!ok)
    s_live.failures.push_back(what);
}

FrameId Open() {
  FrameId dlg = FrameCreate(s_live.parent, DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL, 1, DlgMsgProc, 0, nullptr);
  FramePoint size;
  FrameMeasure(&size, dlg, FramePoint{800, 600});
  FrameSetRectOrigin(dlg, FramePoint{100, 100}, size);
  return dlg;
}

void Script() {
  Run& r = s_live;
  switch (r.step) {
    case 0:
      Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
      r.wakeAt = r.frames + 3;
      break;
    case 1:
      r.first = Open();
      r.wakeAt = r.frames + 3;
      break;
    case 2:
      PostKey(VK_RETURN, SCAN_ENTER);
      r.wakeAt = r.frames + 3;
      break;
    case 3:
      Check(r.notes.size() == 1 && r.notes[0].child == r.first && r.notes[0].notifyId == DLG_MSG_NOTIFY_OK,
            "Enter answers OK");
      Check(!FrameIsValid(r.first), "the answer closes the dialog");
      r.notes.clear();
      r.second = Open();
      r.wakeAt = r.frames + 3;
      break;
    case 4:
      PostKey(VK_ESCAPE, SCAN_ESCAPE);
      r.wakeAt = r.frames + 3;
      break;
    default:
      Check(r.notes.size() == 1 && r.notes[0].child == r.second && r.notes[0].notifyId == DLG_MSG_NOTIFY_CANCEL,
            "Escape answers Cancel");
      Check(!FrameIsValid(r.second), "the answer closes the second dialog");
      r.done = true;
      EventQuit();
      return;
  }
  ++r.step;
}

void OnQuit(const EventHdr*, const void*) {
  FrameShutdown();
  IFrame::ReleaseFreedIds();
  DestroyWindow(s_live.window);
  EventSetMaxFps(0);
}

void OnFrame(const EventHdr*, const void*) {
  ++s_live.frames;
  if (s_live.frames >= kMaxFrames) {
    EventQuit();
    return;
  }
  if (s_live.frames >= s_live.wakeAt)
    Script();
}

void OnStart(const EventHdr*, const void*) {
  EventSetMaxFps(60);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"OvDlgLive";
  RegisterClassW(&wc);
  s_live.window = CreateWindowExW(0, wc.lpszClassName, L"dialogs", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                  nullptr, wc.hInstance, nullptr);
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(800, 600);
  s_live.parent = FrameCreate(0, 0, 0, ParentProc, 0, nullptr);
  FrameSetRectOrigin(s_live.parent, FramePoint{0, 0}, FramePoint{800, 600});
  EventSetHandler(EVENT_FRAME, OnFrame, -100);
  EventSetHandler(EVENT_QUIT, OnQuit, 0);
}

}  // namespace live

TEST(DlgWin32, MessageBoxesAnsweredByPostedKeys) {
  CtlTesting::Reset();
  ASSERT_EQ(0u, EvtSchedulerContextCount());
  EvtSetEnv(nullptr);
  EvtSchedulerReset();
  EventContextCreate(live::OnStart, 0, nullptr, nullptr);
  ExeRun();
  EXPECT_EQ(0u, EvtSchedulerContextCount());
  EvtSchedulerReset();
  const live::Run& r = live::s_live;
  EXPECT_TRUE(r.done) << "stopped at step " << r.step;
  for (const std::string& failure : r.failures)
    ADD_FAILURE() << failure;
}

}  // namespace
