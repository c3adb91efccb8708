// The merchant panes' transaction convention.
#include "ov/ui/game/vendor/vnpane.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

void VendorTransactionRegister(FrameId pane) {
  FrameRegisterMessage(pane, VENDOR_UI_REFUSED);
  FrameRegisterMessage(pane, VENDOR_UI_DONE);
}

void VendorTransactionUnregister(FrameId pane) {
  FrameUnregisterMessage(pane, VENDOR_UI_REFUSED);
  FrameUnregisterMessage(pane, VENDOR_UI_DONE);
}

bool VendorTransactionOnMessage(FrameId pane, VendorTransaction* t, uint32_t msgId, const void* data) {
  if (msgId != VENDOR_UI_REFUSED && msgId != VENDOR_UI_DONE)
    return false;
  const uint32_t* w = static_cast<const uint32_t*>(data);
  // Another pane's result, or none of ours outstanding: not ours to act on.
  if (!w || w[0] != t->kind || !t->pending)
    return true;
  t->pending = false;
  if (msgId == VENDOR_UI_REFUSED) {
    // The error text replaces the pane's earlier one.
    if (FrameId old = FrameGetChild(pane, t->errorChild))
      FrameDestroy(old);
    UiErrorCreateText(pane, t->errorChild, TextEncode(VendorTransactErrorText(w[0], w[1])), false, false);
    return true;
  }
  wchar_t sound[3];
  FileIdToName(t->soundFile, sound);
  UiPlaySound(sound, false);
  return true;
}
