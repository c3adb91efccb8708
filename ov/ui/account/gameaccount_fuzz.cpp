// The login library's notification 4 as the game thread takes it: any bytes
// after the notification's head become the offered game accounts, or are
// refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "ov/net/cli/gcsession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > GC_PORTAL_NOTICE_MAX + 16)
    return 0;
  std::vector<uint8_t> payload(data, data + size);
  if (size >= 4) {
    payload[0] = 4;  // the account-list notification
    payload[1] = payload[2] = payload[3] = 0;
  }
  GcPortalHandleNotice(payload.data(), (uint32_t)payload.size());
  uint32_t n = GcApiGetGameAccountCount();
  if (n > GC_GAME_ACCOUNTS_MAX)
    abort();
  for (uint32_t i = 0; i < n; ++i)
    if (wcslen(GcApiGetGameAccountName(i)) >= GC_EMAIL_CHARS)
      abort();
  if (n)
    GcApiChooseGameAccount(GcApiGetGameAccountName(n - 1));
  GcSessionReset();
  return 0;
}
