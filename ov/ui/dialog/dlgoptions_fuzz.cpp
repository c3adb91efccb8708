// The options dialog and its customize page under random stored window
// records (edges of any value, NaN and infinities included), random
// customizable windows and random player actions: page choices, drags,
// resets, reverts, check boxes and window changes from elsewhere. Nothing
// stops the program, and the record the dialog stores after a drag is its
// rectangle with finite edges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlfuzz.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/testing/dlgoptions_doubles.h"
#include "ov/ui/testing/rc1_doubles.h"

namespace {

uint32_t s_codes[8], s_flags[8], s_prefs[8], s_count;
FrameId  s_host;

int HostProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == DLG_MSG_CUSTOMIZE_COLLECT)
    *static_cast<DlgCustomizeWindows*>(data) = {s_host, s_count, s_codes, s_flags, s_prefs, 200};
  return 0;
}

int BareProc(const FrameMsgHdr*, void*, void*) { return 0; }

float Edge(uint32_t (*byte)(void*), void* ctx) {
  switch (byte(ctx) % 8) {
    case 0:
      return NAN;
    case 1:
      return INFINITY;
    case 2:
      return -1e30f;
    default: {
      int32_t v = (int32_t)(byte(ctx) | byte(ctx) << 8) - 12000;
      return (float)v / 4;
    }
  }
}

// The record the dialog stored after a drag: its own flags and the edges of
// its rectangle, all finite.
void CheckOwnRecord(FrameId dlg) {
  const uint32_t pref = FrameTestStyles(dlg, DLG_OPTIONS_STYLE_COMPACT) ? DLG_OPTIONS_PREF_WINDOW_COMPACT
                                                                         : DLG_OPTIONS_PREF_WINDOW;
  PrefWindow w;
  PrefGetWindow(pref, &w);
  FramePoint size;
  FrameGetMetrics(dlg, nullptr, &size, nullptr, nullptr);
  if ((w.flags & ~PREF_WINDOW_SHOWN) != 12 || !std::isfinite(w.e1) || !std::isfinite(w.e2) ||
      !std::isfinite(w.e3) || !std::isfinite(w.e4) || w.e3 - w.e1 != size.x || w.e4 - w.e2 != size.y)
    abort();
}

struct Input {
  const uint8_t* data;
  size_t         size, at;
};
uint32_t Byte(void* ctx) {
  Input* in = static_cast<Input*>(ctx);
  return in->at < in->size ? in->data[in->at++] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FrameId parent = UiCtlFuzzRoot();
  Input   in = {data, size, 0};
  auto    byte = [&] { return Byte(&in); };
  DlgOptDoubles::Reset();
  Rc1Doubles::Reset();
  if (!s_host) {
    s_host = FrameCreate(parent, 0, 60, HostProc, 0, nullptr);
    FrameRegisterMessage(s_host, DLG_MSG_CUSTOMIZE_COLLECT);
    for (int32_t code = 10; code < 14; ++code)
      FrameCreate(s_host, 0, code, BareProc, 0, nullptr);
    FrameLayoutPass();
  }
  // The game view lists each window preference once; some out of range.
  s_count = 0;
  for (uint32_t n = byte() % 9; n--;) {
    const uint32_t pref = byte() % 104;
    bool           listed = false;
    for (uint32_t i = 0; i < s_count; ++i)
      listed |= s_prefs[i] == pref;
    if (listed)
      continue;
    s_codes[s_count] = 8 + byte() % 8;  // some have no frame
    s_flags[s_count] = byte() % 2;
    s_prefs[s_count++] = pref;
  }
  for (uint32_t pref : {(uint32_t)DLG_OPTIONS_PREF_WINDOW, (uint32_t)DLG_OPTIONS_PREF_WINDOW_COMPACT, 20u, 21u})
    Rc1Doubles::SetWindow(pref, PrefWindow{byte() % 2 ? 12u | (byte() % 2) : byte() % 16, Edge(Byte, &in),
                                           Edge(Byte, &in), Edge(Byte, &in), Edge(Byte, &in)});
  // The full dialog brings the key page's 170 rows: now and then only.
  const uint32_t kind = byte();
  const uint32_t style = kind < 2   ? 0u
                         : kind < 6 ? (uint32_t)DLG_OPTIONS_STYLE_CUSTOMIZE
                                    : (uint32_t)DLG_OPTIONS_STYLE_COMPACT;
  FrameId dlg = FrameCreate(parent, 0x20 | style, 0, DlgOptionsProc, 0, L"Options");
  FrameSubclass(dlg, UiCtlDlgProc, 89);
  FrameLayoutPass();
  FrameId pages = FrameGetChild(dlg, DLG_OPTIONS_CHILD_PAGES);
  FrameId custom = FrameGetChild(pages, DLG_OPTIONS_PAGE_CUSTOMIZE);
  while (in.at < size && FrameIsValid(dlg)) {
    switch (byte() % 6) {
      case 0: {
        FrameId tab = FrameGetChild(pages, ~(int32_t)(byte() % DLG_OPTIONS_PAGES));
        if (tab && FrameIsEnabled(tab))
          FrameSendMessage(tab, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        break;
      }
      case 1:
        // The frame system moves it anywhere, partly off the root too.
        FrameSetRectOrigin(dlg, FramePoint{(float)byte() * 4 - 300, (float)byte() * 3 - 200},
                           FramePoint{(float)(byte() * 4), (float)(byte() * 3)});
        FrameLayoutPass();
        IFrame::Send(IFrame::Get(dlg), byte() % 2 ? FRAME_MSG_MOVE_END : FRAME_MSG_SIZE_END, nullptr, nullptr);
        CheckOwnRecord(dlg);
        break;
      case 2:
        if (custom && FrameHasClass(custom, DlgCustomizeProc)) {
          FrameId btn = FrameGetChild(custom, (int32_t)(byte() % 2));
          if (btn && FrameIsEnabled(btn))
            FrameSendMessage(btn, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        }
        break;
      case 3:
        if (custom && FrameHasClass(custom, DlgCustomizeProc)) {
          FrameId list = 0;
          FrameSendMessage(FrameGetChild(custom, DLG_CUSTOMIZE_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
          if (FrameId box = FrameGetChild(list, (int32_t)(byte() % 104)))
            FrameSendMessage(box, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        }
        break;
      case 4:
        PrefSetWindow(byte() % PREF_WINDOWS,
                      PrefWindow{byte() % 16, Edge(Byte, &in), Edge(Byte, &in), Edge(Byte, &in), Edge(Byte, &in)});
        break;
      default:
        FrameLayoutPass();
        break;
    }
  }
  FrameDestroy(dlg);
  FrameLayoutPass();
  TextDouble::CompleteAll();
  return 0;
}
