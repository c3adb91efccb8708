// The edit control under random streams of characters, keys with modifiers,
// clicks, pastes, messages 74, 77 and 78, input-method records with
// arbitrary indices, and the wheel and scroll bar of multi-line edits in
// boxes from lower than a line to many lines, on single- and multi-line
// edits of many filter styles: the text model's invariants hold after every
// step.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/controls/controls.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/testing/ctltesting.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace {

FrameId Parent() {
  static FrameId s_parent = [] {
    GrDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
    FrameId parent = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{800, 600});
    return parent;
  }();
  return s_parent;
}

// Style sets the creation rules allow.
const uint32_t kStyles[] = {
    0,
    CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA,
    CTL_EDIT_STYLE_LOWER | CTL_EDIT_STYLE_UPPER,
    CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_NO_WHITESPACE,
    CTL_EDIT_STYLE_PASSWORD | CTL_EDIT_STYLE_KEEP_SELECTION,
    CTL_EDIT_STYLE_MULTILINE,
    CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_LOWER,
    CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_NO_NEWLINE | CTL_EDIT_STYLE_ENABLE_IME,
};

// Delivers any message, the frame system's own included, as the frame
// system does.
int Send(FrameId frameId, uint32_t msgId, void* data) {
  if (msgId >= FRAME_MSG_EX)
    return FrameSendMessage(frameId, msgId, data, nullptr);
  return IFrame::Send(IFrame::Get(frameId), msgId, data, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  FrameId parent = Parent();
  FrameId edit = FrameCreate(parent, kStyles[data[0] & 7], 0, CtlEditProc, 0, nullptr);
  FrameSetRectOrigin(edit, FramePoint{0, 0}, FramePoint{200, 10 + (float)(data[0] >> 3) * 5});
  size_t at = 1;
  auto byte = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
  auto unit = [&]() -> uint32_t { return byte() | byte() << 8; };
  while (at < size) {
    CtlEditState state;
    CtlEditGetState(edit, &state);
    switch (byte() % 13) {
      case 0:
      case 1: {
        // Mostly letters, spaces and controls; sometimes any unit.
        uint32_t ch = byte();
        if (ch >= 0xF0)
          ch = unit();
        FrameCharRecord rec = {ch, 0, 0};
        Send(edit, FRAME_MSG_CHAR, &rec);
        break;
      }
      case 2: {
        uint32_t       key = byte() % 110, mods = byte() & 7;
        FrameKeyRecord rec = {key, 0, mods};
        Send(edit, FRAME_MSG_KEY_DOWN, &rec);
        break;
      }
      case 3: {
        std::wstring clip;
        for (uint32_t n = byte() % 24; n; --n)
          clip.push_back((wchar_t)(byte() < 0xE0 ? data[at - 1] : unit()));
        CtlTesting::Clipboard() = clip;
        FrameKeyRecord rec = {86, 0, 2};
        Send(edit, FRAME_MSG_KEY_DOWN, &rec);
        break;
      }
      case 4:
        Send(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)(1 + byte() % 40));
        break;
      case 5: {
        CtlEditSelection sel = {byte() % state.count, byte() % state.count};
        Send(edit, CTL_EDIT_MSG_SET_SELECTION, &sel);
        break;
      }
      case 6: {
        std::wstring text;
        for (uint32_t n = byte() % 32; n; --n)
          text.push_back((wchar_t)(byte() < 0xE0 ? data[at - 1] : unit()));
        CtlEditSetTextEx(edit, text.c_str());
        break;
      }
      case 7: {
        FrameMouseMsg rec = {byte() & 1, byte() & 1, (float)byte() - 8, (float)byte() - 8, 1, 1, byte() & 7};
        Send(edit, FRAME_MSG_MOUSE_DOWN, &rec);
        rec.x += 20;
        Send(edit, FRAME_MSG_MOUSE_MOVE, &rec);
        break;
      }
      case 8: {
        FrameId bar = FrameGetChild(edit, 0);
        if (byte() & 1 || !bar) {
          FrameMouseMsg rec = {byte() & 1 ? 0x80000000u : 120u, 0, 1, 1, 1, 0, 0};
          Send(edit, FRAME_MSG_MOUSE_WHEEL, &rec);
        } else {
          FrameNotify(bar, CTL_SCROLL_NOTIFY_LINE_FORWARD + byte() % 5, byte(), nullptr);
        }
        break;
      }
      case 9: {
        FrameImeStateRecord rec = {byte(), byte() % 5};
        Send(edit, FRAME_MSG_IME_STATE, &rec);
        break;
      }
      case 10: {
        // A composition with arbitrary indices and clauses.
        std::wstring text;
        for (uint32_t n = byte() % 12; n; --n)
          text.push_back((wchar_t)(0x3040 + byte()));
        uint32_t clauses[12];
        uint32_t clauseCount = byte() % 5;
        for (uint32_t i = 0; i < clauseCount * 3; ++i)
          clauses[i] = byte() >= 0xF0 ? 0xFFFFFFF0u + byte() % 16 : data[at - 1] % 16;
        FrameImeCompositionRecord rec = {{byte() % 20, byte() % 20, 0, byte() & 1, byte() & 1}, text.c_str(),
                                         (uint32_t)text.size(), clauses, clauseCount};
        Send(edit, FRAME_MSG_IME_COMPOSITION, &rec);
        break;
      }
      case 11: {
        FrameImeNoticeRecord rec = {{byte() % 40, byte() % 40, byte() >= 0x80 ? 0xFFFFFFFFu : data[at - 1] % 40}};
        Send(edit, FRAME_MSG_IME_NOTICE, &rec);
        break;
      }
      default:
        FrameSetFocus(byte() & 1 ? edit : parent);
        // A content pass draws what the step left.
        FrameLayoutPass();
        IFrame::ContentStep(0.02f);
        break;
    }
    CtlEditCheck(edit);
  }
  FrameDestroy(edit);
  // The graphics layer lets go of what the input's frames drew at the end
  // of a frame, as the program's loop ends each one.
  FrameLayoutPass();
  IFrame::ContentStep(0.02f);
  GrDouble::EndFrame();
  return 0;
}
