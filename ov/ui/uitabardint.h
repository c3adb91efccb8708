#pragma once
// The cape registry's records, for the control's rendering.
#include "base/rtl/hash.h"
#include "ov/ui/uitabard.h"

struct UiTabardRecord {
  UiTabardDesc desc;
  CHashLink    link;
  uint32_t     refCount = 0;
  HGrMaterial  material = nullptr;  // none until first drawn
  bool         failed   = false;    // drawing failed once (logged): not tried again
  uint32_t     id       = 0;
};

// The record of a held id (asserts it is held).
UiTabardRecord* UiTabardRecordOf(uint32_t tabardId);
