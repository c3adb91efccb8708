// The key bindings page under random stored key maps (as the account's
// server data may hold), keys pressed in the capture field, action choices,
// key list picks and buttons. The page never stops the program, and every
// map it stores binds each key to an action or leaves it unbound.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlfuzz.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/testing/dlgoptions_doubles.h"

namespace {

void CheckStored() {
  const uint32_t* map = DlgOptDoubles::Get().keyMap;
  if (!DlgOptDoubles::Get().keyMapStores)
    return;
  for (uint32_t key = 0; key < DLG_KEY_KEYS_COUNT; ++key)
    if (map[key] != key && !(map[key] >= CONST_KEY_FIRST && map[key] < CONST_KEY_TERM))
      abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FrameId parent = UiCtlFuzzRoot();
  size_t  at = 0;
  auto    byte = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
  auto    word = [&]() -> uint32_t { return byte() | byte() << 8 | byte() << 16 | byte() << 24; };
  // The page (with its 170 action rows) lives on between runs; now and then
  // it opens anew on a stored map with some entries replaced by any value.
  FrameId page = FrameGetChild(parent, 3);
  if (!page || byte() == 0) {
    if (page)
      FrameDestroy(page);
    DlgOptDoubles::Reset();
    for (uint32_t n = byte() % 16; n--;)
      DlgOptDoubles::Get().keyMap[byte() % DLG_KEY_KEYS_COUNT] = byte() & 1 ? word() : word() % 400;
    page = FrameCreate(parent, 0, 3, DlgKeyProc, 0, nullptr);
    FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{(float)(byte() * 4), (float)(byte() * 3)});
    FrameLayoutPass();
  }
  FrameId keys = FrameGetChild(page, DLG_KEY_KEYS);
  FrameId actions = 0;
  FrameSendMessage(FrameGetChild(page, DLG_KEY_ACTIONS), CTL_VIEW_MSG_GET_PAGE, nullptr, &actions);
  while (at < size) {
    switch (byte() % 6) {
      case 0: {
        FrameKeyRecord key = {byte() & 0x80 ? word() : byte() % 130, 0, 0};
        IFrame::Send(IFrame::Get(FrameGetChild(page, DLG_KEY_CAPTURE)), FRAME_MSG_KEY_DOWN, &key, nullptr);
        break;
      }
      case 1:
        CtlFrameListSelectItem(actions, (int32_t)(CONST_KEY_FIRST + byte() % (CONST_KEY_TERM - CONST_KEY_FIRST)));
        break;
      case 2: {
        uint32_t count = 0, row = byte() % 8;
        FrameSendMessage(keys, CTL_LIST_MSG_GET_COUNT, nullptr, &count);
        if (row < count) {
          FrameSendMessage(keys, CTL_LIST_MSG_SELECT, (void*)(uintptr_t)row, nullptr);
          FrameNotify(keys, CTL_LIST_NOTIFY_SELECTED, row, nullptr);
        }
        break;
      }
      default: {
        // Buttons as the player presses them: only enabled ones answer.
        FrameId btn = FrameGetChild(page, DLG_KEY_ASSIGN + (int32_t)(byte() % 4));
        if (FrameIsEnabled(btn))
          FrameSendMessage(btn, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        break;
      }
    }
    CheckStored();
  }
  // The names asked for arrive, as the text layer delivers them.
  TextDouble::CompleteAll();
  return 0;
}
