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
#include "engine/controls/testing/livetest.h"

namespace {

namespace live {

enum { SCAN_ESCAPE = 0x01, SCAN_ENTER = 0x1C };
constexpr uint32_t kMaxFrames = 1200;  // 20 s at 60 frames per second

struct Note {
  FrameId  child;
  uint32_t notifyId;
};

// Shared by the script and the parent's procedure. The dialog ids are kept because the checks
// compare them with the notes after the dialogs have closed.
struct Run : LiveTest::State {
  FrameId                  parent = 0, first = 0, second = 0;
  std::vector<Note>        notes;
} s_live;

using LiveTest::Check;
using LiveTest::Post;
using LiveTest::PostKey;

// Keeps only notifications from FRAME_NOTIFY_EX (6) up, the dialog's own codes. Lower ids belong
// to the frame system and would upset the exact counts in Script.
int ParentProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    auto* rec = static_cast<FrameNotifyRecord*>(data);
    if (rec->notifyId >= FRAME_NOTIFY_EX)
      s_live.notes.push_back({rec->childId, rec->notifyId});
  }
  return 0;
}

// Created without a message text, since only the buttons matter here. The measured size is applied
// at once, as nothing else lays out the parent's children.
FrameId Open() {
  FrameId dlg = FrameCreate(s_live.parent, DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL, 1, DlgMsgProc, 0, nullptr);
  FramePoint size;
  FrameMeasure(&size, dlg, FramePoint{800, 600});
  FrameSetRectOrigin(dlg, FramePoint{100, 100}, size);
  return dlg;
}

// A state machine that does one step per call. Each step sets wakeAt three frames ahead, so that
// posted input and new dialogs have frames to take effect before the next step checks them.
void Script() {
  Run& r = s_live;
  switch (r.step) {
    case 0:
      // WM_SIZE packs the width in the low word and the height in the high word, here matching the
      // parent built below.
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
      // Without this the Enter note would still be counted and the later check for exactly one
      // note would fail.
      r.notes.clear();
      r.second = Open();
      r.wakeAt = r.frames + 3;
      break;
    case 4:
      PostKey(VK_ESCAPE, SCAN_ESCAPE);
      r.wakeAt = r.frames + 3;
      break;
    // Reached at step 5, after steps 0 to 4 have each advanced the counter. It returns before the
    // increment, as no step follows.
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

void Build() {
  s_live.parent = FrameCreate(0, 0, 0, ParentProc, 0, nullptr);
  FrameSetRectOrigin(s_live.parent, FramePoint{0, 0}, FramePoint{800, 600});
}

}  // namespace live

// Build creates the parent and Script drives the steps. kMaxFrames bounds the run in case an
// answer never arrives.
TEST(DlgWin32, MessageBoxesAnsweredByPostedKeys) {
  CtlTesting::Reset();
  LiveTest::Run({&live::s_live, L"OvDlgLive", live::kMaxFrames, live::Build, live::Script});
}

}  // namespace
