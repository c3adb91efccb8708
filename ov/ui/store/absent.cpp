// The store's pages that are not built yet: each is a plain frame that
// passes every message on and says once that it is missing.
#include "base/rtl/log.h"
#include "ov/ui/store/store.h"

namespace {

void NotBuilt(const char* name, bool* logged) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "Store: %s not built", name);
  }
}

}  // namespace

#define OV_STORE_ABSENT_ROW(proc, name)                        \
  int proc(const FrameMsgHdr* hdr, void* data, void* result) { \
    static bool s_logged;                                      \
    NotBuilt(name, &s_logged);                                 \
    return FrameCallNextProc(hdr, data, result);               \
  }

OV_STORE_ABSENT_ROW(StorePhoneProc, "phone payment page")
