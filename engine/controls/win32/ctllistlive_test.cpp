// The list, the drop list and a marked-up link in a dialog of a live event
// context, driven by mouse messages posted to a window of the game thread:
// the platform's input ring, the event system's translation and the frame
// system's input deliver them. A program of its own: the platform's run
// loop runs once per process.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/os/exe.h"
#include "base/os/input.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/testing/ctltesting.h"
#include "engine/event/evtcontext.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/controls/testing/livetest.h"

namespace {

namespace live {

constexpr uint32_t kMaxFrames = 1800;  // 30 s at 60 frames per second

struct Note {
  FrameId  child;
  uint32_t notifyId;
  uint32_t value;
};

struct Run : LiveTest::State {
  FrameId                  dialog = 0, drop = 0, list = 0, ml = 0;
  std::vector<Note>        notes;
  std::wstring             texts[3];
} s_live;

using LiveTest::Check;
using LiveTest::Post;
using LiveTest::PostKey;

// The text double decodes each unit lowered by 0x100.
std::wstring Coded(const wchar_t* text) {
  std::wstring coded;
  for (; *text; ++text)
    coded.push_back((wchar_t)(*text + 0x100));
  return coded;
}

int DialogProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    auto* rec = static_cast<FrameNotifyRecord*>(data);
    if (rec->notifyId >= FRAME_NOTIFY_EX)
      s_live.notes.push_back({rec->childId, rec->notifyId, rec->value});
  }
  return FrameCallNextProc(hdr, data, result);
}

// Client pixels of a point of a frame.
LPARAM At(FrameId frameId, FramePoint p) {
  FramePoint root, screen;
  FrameMapPoint(&root, frameId, p, 0);
  FrameGetScreenSize(&screen);
  int x = (int)(root.x * 800 / screen.x), y = (int)(600 - root.y * 600 / screen.y);
  return MAKELPARAM(x, y);
}

// A point of the list over the row, found by its own hit test.
FramePoint OverRow(FrameId list, uint32_t row) {
  MathRect rect;
  FrameGetRect(&rect, list);
  for (float y = rect.y1 - rect.y0; y > 0; y -= 1) {
    FramePoint  point = {10, y};
    CtlListCell cell = {CTL_LIST_INDEX_NULL, CTL_LIST_INDEX_NULL};
    FrameSendMessage(list, CTL_LIST_MSG_HIT_TEST, &point, &cell);
    if (cell.row == row) {
      // The middle of the row: on until it ends.
      float top = y;
      while (y > 0 && cell.row == row) {
        y -= 1;
        point.y = y;
        FrameSendMessage(list, CTL_LIST_MSG_HIT_TEST, &point, &cell);
      }
      return FramePoint{10, (top + y) / 2};
    }
  }
  return FramePoint{-100, -100};
}

std::vector<Note> NotesFrom(FrameId child) {
  std::vector<Note> out;
  for (const Note& note : s_live.notes)
    if (note.child == child)
      out.push_back(note);
  return out;
}

FrameId LinkChild() {
  for (FrameId id = 1; id < 0x1000; ++id)
    if (IFrame::Find(id) && FrameGetParent(id) == s_live.ml)
      return id;
  return 0;
}

// The script: each step acts once, then the next waits the given frames.
void Script() {
  Run& r = s_live;
  switch (r.step) {
    case 0:  // the window's size reaches the frame system
      Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
      r.wakeAt = r.frames + 3;
      break;
    case 1:  // a press on the drop list opens it
      Post(WM_MOUSEMOVE, 0, At(r.drop, {10, 10}));
      Post(WM_LBUTTONDOWN, MK_LBUTTON, At(r.drop, {10, 10}));
      r.wakeAt = r.frames + 5;
      break;
    case 2: {
      FrameId popup = FrameGetChild(r.drop, CTL_DROPLIST_LIST);
      Check(popup != 0, "a press opens the drop list");
      if (!popup) {
        r.step = 99;
        return;
      }
      // Dragged over the third row and released there.
      LPARAM at = At(popup, OverRow(popup, 2));
      Post(WM_MOUSEMOVE, MK_LBUTTON, at);
      Post(WM_LBUTTONUP, 0, at);
      r.wakeAt = r.frames + 3;
      break;
    }
    case 3: {
      Check(!CtlDropListIsOpen(r.drop), "a release over a row closes the drop list");
      Check(CtlDropListGetSelection(r.drop) == 2, "the row released over is chosen");
      std::vector<Note> notes = NotesFrom(r.drop);
      Check(notes.size() == 3 && notes[0].notifyId == CTL_DROPLIST_NOTIFY_OPENED &&
                notes[1].notifyId == CTL_DROPLIST_NOTIFY_SELECTED && notes[1].value == 2 &&
                notes[2].notifyId == CTL_DROPLIST_NOTIFY_CLOSED,
            "the drop list reports opened, selected 2, closed");
      r.notes.clear();
      LPARAM at = At(r.list, OverRow(r.list, 1));
      Post(WM_MOUSEMOVE, 0, at);
      Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
      Post(WM_LBUTTONUP, 0, at);
      Post(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
      Post(WM_LBUTTONUP, 0, at);
      r.wakeAt = r.frames + 3;
      break;
    }
    case 4: {
      size_t doubles = 0;
      for (const Note& note : NotesFrom(r.list))
        doubles += note.notifyId == CTL_LIST_NOTIFY_DOUBLE_CLICK && note.value == 1;
      Check(doubles == 1, "a double click on row 1 is reported once");
      int32_t selection = -1;
      FrameSendMessage(r.list, CTL_LIST_MSG_GET_SELECTION, nullptr, &selection);
      Check(selection == 1, "the double-clicked row is selected");
      r.notes.clear();
      FrameId link = LinkChild();
      Check(link != 0, "the marked-up text has its link");
      if (!link) {
        r.step = 99;
        return;
      }
      LPARAM at = At(link, {3, 3});
      Post(WM_MOUSEMOVE, 0, at);
      Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
      Post(WM_LBUTTONUP, 0, at);
      r.wakeAt = r.frames + 3;
      break;
    }
    case 5: {
      std::vector<Note> notes = NotesFrom(r.ml);
      Check(notes.size() == 1 && notes[0].notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK && notes[0].value == 5,
            "a click on the link reports its value");
      r.step = 99;
      return;
    }
    default:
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
  FrameSetRectOrigin(r.dialog, FramePoint{100, 100}, FramePoint{500, 400});

  std::wstring items = Coded(L"alpha") + L'\0' + Coded(L"beta") + L'\0' + Coded(L"gamma") + L'\0' + L'\0';
  r.drop = FrameCreate(r.dialog, 0, 1, CtlDropListProc, (uintptr_t)items.c_str(), nullptr);
  FrameSetRectOrigin(r.drop, FramePoint{10, 350}, FramePoint{150, 20});

  r.list = FrameCreate(r.dialog, 0, 2, CtlListProc, 0, nullptr);
  FrameSetRectOrigin(r.list, FramePoint{250, 150}, FramePoint{200, 200});
  for (const wchar_t* text : {L"first", L"second", L"third"}) {
    std::wstring   coded = Coded(text);
    CtlListItemMsg row = {};
    row.fieldMask = CTL_LIST_FIELD_TEXT;
    row.text = coded.data();
    FrameSendMessage(r.list, CTL_LIST_MSG_INSERT, &row, nullptr);
  }

  std::wstring markup = Coded(L"Read <a=5>the note</a>");
  r.ml = FrameCreate(r.dialog, 0, 3, CtlTextMlProc, (uintptr_t)markup.c_str(), nullptr);
  FrameSetRectOrigin(r.ml, FramePoint{10, 20}, FramePoint{200, 60});
}

void Quit() { TextDouble::Reset(); }

void EachFrame() { TextDouble::CompleteAll(); }

}  // namespace live

TEST(CtlListLive, DropListListAndLinkTakePostedMouseInput) {
  CtlTesting::Reset();
  TextDouble::Reset();
  LiveTest::Run({&live::s_live, L"OvListLive", live::kMaxFrames, live::Build, live::Script, live::EachFrame, live::Quit});
}

}  // namespace
