// The test account's account-management requests: results and the last
// request, for tests.
#include "net/realm/realmacctreq.h"

#include <mutex>

#include "base/rtl/log.h"

namespace {

std::mutex  s_mutex;
std::string s_last;

}  // namespace

uint32_t RealmAcctAccountRequest(uint32_t id, const std::string& address) {
  const uint32_t result = id == 24 && address.rfind(kRealmAcctWebResetPrefix, 0) == 0 ? 84 : 0;
  LogMsg(1, "Realm: account request %u \"%s\": result %u", id, address.c_str(), result);
  std::lock_guard<std::mutex> lock(s_mutex);
  s_last = std::to_string(id) + " " + address;
  return result;
}

std::string RealmAcctLastAccountRequest() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_last;
}
