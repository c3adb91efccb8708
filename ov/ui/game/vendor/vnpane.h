#pragma once
// What the merchant's panes share: the refusal and success convention of a
// transaction, and the button and text helpers.

#include <cstdint>

#include "engine/frame/frame.h"

// A pane's transaction: pending from the request to the server's answer of
// the pane's own kind. Refusals show their text in the pane's error child;
// success plays the pane's sound.
struct VendorTransaction {
  uint32_t kind;
  int32_t  errorChild;
  uint32_t soundFile;
  bool     pending;
};
void VendorTransactionRegister(FrameId pane);
void VendorTransactionUnregister(FrameId pane);
// True when the message was one of the two results (whatever its kind).
bool VendorTransactionOnMessage(FrameId pane, VendorTransaction* t, uint32_t msgId, const void* data);
