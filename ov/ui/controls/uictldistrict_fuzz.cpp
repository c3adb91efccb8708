// The district chooser under random server data and random orders of the
// player's and the shell's messages: shown districts of any value, counts
// of any size, home and current territories of any value, item choices,
// list openings, the selection dialog's lists and buttons, confirmations,
// count arrivals and travel results, and a shell that may destroy the
// window while it handles a travel request. Every reported or travelled
// district is complete and every listed number is at most 4095.
#include <cstdint>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlfuzz.h"
#include "ov/ui/testing/rc2_doubles.h"
#include "ov/ui/testing/uierror_doubles.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidistrict.h"

namespace {

// Drawn from the input just before a button of the dialog or the confirmation is clicked, and read
// by ShellProc during the travel message that click may cause.
bool s_destroyOnTravel = false;
// The id stays set after the window is destroyed, so ShellProc and the end of a run ask
// FrameIsValid before using it.
FrameId s_window = 0;

void CheckDistrict(const void* data) {
  const UiDistrict* d = static_cast<const UiDistrict*>(data);
  // Mission 876 passes and 877 traps. A territory passes as an index or as the separate
  // international value, so a single upper bound would not do.
  if (!d || d->mission >= 877 || d->language >= UI_CTL_DISTRICT_LANGUAGES || d->instance > UI_DISTRICT_NUMBER_MAX ||
      !((d->territory >= 0 && d->territory < UI_CTL_TERRITORIES) || d->territory == UI_CTL_TERRITORY_INTERNATIONAL))
    __builtin_trap();
}

int WindowProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    auto* rec = static_cast<FrameNotifyRecord*>(data);
    if (rec->notifyId == UI_DISTRICT_NOTIFY_CHOSEN)
      CheckDistrict(rec->data);
  }
  return 0;
}

int ShellProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == UI_MSG_DISTRICT_TRAVEL) {
    CheckDistrict(data);
    // The destruction happens inside the chooser's own send, which then returns to code whose
    // frame is gone. The shell hangs from the root and not from the window, so it outlives this.
    if (s_destroyOnTravel && s_window && FrameIsValid(s_window))
      FrameDestroy(s_window);
  }
  return 0;
}

FrameId Root() {
  // Runs once per process: one shell serves every input, while each input makes its own window.
  static FrameId s_root = [] {
    FrameId root  = UiCtlFuzzRoot();
    FrameId shell = FrameCreate(root, 0, 1, ShellProc, 0, nullptr);
    FrameRegisterMessage(shell, UI_MSG_DISTRICT_TRAVEL);
    return root;
  }();
  return s_root;
}

uint32_t Count(FrameId list) {
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  return count;
}

void CheckList(FrameId list) {
  for (uint32_t i = 0, n = Count(list); i < n; ++i) {
    // The low 12 bits hold the number and the next four the kind: 0x3001 is kind 3, number 1.
    uint32_t word = CtlDropListGetItemData(list, i);
    uint32_t kind = word >> 12 & 0xF;
    if (kind != 0 && kind != 2 && kind != 3)
      __builtin_trap();
    // Kind 3 is a numbered district, so its number must lie between 1 and 4095.
    if (kind == 3 && (word & 0xFFF) == 0)
      __builtin_trap();
  }
}

// The list's choice of a random item, as the player makes it.
void Choose(FrameId list, uint32_t pick) {
  uint32_t n = Count(list);
  if (!n)
    return;
  // The selection is set before the notification, so the chooser's handler finds the new item
  // already selected.
  CtlDropListSetSelection(list, pick % n);
  FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, pick % n, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FrameId root = Root();
  size_t  at   = 0;
  // Past the end of the input this gives zeros, so a step begun on the last bytes still finishes.
  auto    byte = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
  auto    word = [&]() -> uint32_t { return byte() | byte() << 8 | byte() << 16 | byte() << 24; };
  // A first byte with its top bit set lets any 32-bit value through; otherwise the value stays
  // below the limit. With limit 900, a word of 1000 gives 100.
  auto    small = [&](uint32_t limit) -> uint32_t { return byte() & 0x80 ? word() : word() % limit; };
  Rc2Doubles::Reset();
  UiErrorDoubles::HomeTerritory() = (int32_t)(byte() % 10) - 1;
  s_destroyOnTravel = false;
  s_window          = FrameCreate(root, 0, 2, WindowProc, 0, nullptr);
  uint32_t styles   = (byte() & 1) ? (uint32_t)UI_DISTRICT_STYLE_TRAVEL : 0u;
  FrameId  ch       = FrameCreate(s_window, styles, 1, UiCtlDistrictProc, 0, nullptr);
  // Each step takes at least one byte, so the loop ends even when the chooser survives.
  while (at < size && FrameIsValid(ch)) {
    // Looked up anew in each round, because the previous step may have opened or closed the dialog
    // or the confirmation.
    FrameId list   = FrameGetChild(ch, 0);
    FrameId dialog = FrameGetChild(ch, 1);
    FrameId conf   = FrameGetChild(ch, 2);
    switch (byte() % 12) {
      case 0: {
        // Even the limited values overshoot: missions reach 899, territories run from -2 to 7 and
        // numbers reach 4999.
        UiDistrict d = {small(900), (int32_t)small(10) - 2, small(20), small(5000)};
        FrameSendMessage(ch, UI_DISTRICT_MSG_SET, &d, nullptr);
        break;
      }
      case 1: {
        uint32_t mission = small(900);
        int32_t  territory = (int32_t)small(10) - 2;
        Rc2Doubles::ShellState().countState[{mission, territory}] = byte() % 3;
        Rc2Doubles::ShellState().counts[{mission, territory, small(12)}] = small(6000);
        break;
      }
      case 2:
        // No message tells the chooser of these changes; it meets them at its next rebuild.
        Rc2Doubles::AccountState().territory = (int32_t)small(10) - 2;
        Rc2Doubles::ShellState().textLanguage = small(20);
        Rc2Doubles::ShellState().prefValues[byte() & 1 ? 5 : 6] = small(20);
        break;
      case 3:
        if (list)
          Choose(list, byte());
        break;
      case 4:
        if (list)
          FrameNotify(list, CTL_DROPLIST_NOTIFY_OPENED, 0, nullptr);
        break;
      case 5: {
        // The territory travels as an unsigned word, so -2 is sent as 0xFFFFFFFE.
        uint32_t words[2] = {small(900), small(10) - 2};
        FrameBroadcastMessage(UI_MSG_DISTRICT_COUNTS, words, nullptr);
        break;
      }
      case 6: {
        static const uint32_t kResults[] = {0x10000117, 0x10000171, 0x1000012E};
        // A result may arrive with no travel under way.
        uint32_t payload = byte() & 1;
        FrameBroadcastMessage(kResults[byte() % 3], &payload, nullptr);
        break;
      }
      case 7:
        if (dialog)
          Choose(FrameGetChild(dialog, 2 + byte() % 3), byte());
        break;
      case 8:
        if (dialog)
          FrameNotify(FrameGetChild(dialog, 2), CTL_DROPLIST_NOTIFY_OPENED, 0, nullptr);
        break;
      case 9:
        if (dialog) {
          s_destroyOnTravel = byte() & 1;
          FrameNotify(FrameGetChild(dialog, byte() & 1), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
        }
        break;
      case 10:
        if (conf) {
          s_destroyOnTravel = byte() & 1;
          FrameNotify(FrameGetChild(conf, byte() & 1 ? 6 : 4), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
        }
        break;
      default:
        FrameEnable(ch, byte() & 1);
        break;
    }
    // The list must hold well-formed items after every step, whatever the step was.
    if (FrameIsValid(ch))
      if (FrameId l = FrameGetChild(ch, 0))
        CheckList(l);
  }
  if (FrameIsValid(s_window))
    FrameDestroy(s_window);
  // Inputs share one process, so freed ids and scratch text are given back before the next one.
  IFrame::ReleaseFreedIds();
  TextFreeScratch();
  return 0;
}
