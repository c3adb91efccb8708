// The test account's account-management requests. The client sends the
// reset address in message 24 and the new address (empty when it is the
// current one) in message 5; a password change carries hashes alone.
#include "net/realm/realmacctreq.h"

#include <cstring>
#include <mutex>

#include "base/rtl/log.h"

namespace {

std::mutex  s_mutex;
std::string s_last;

// A fixed text field of `units` UTF-16 units at `offset`, as ASCII.
std::string Text(const void* msg, uint32_t offset, uint32_t units) {
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  std::string out;
  for (uint32_t i = 0; i < units; ++i) {
    const uint32_t u = p[2 * i] | p[2 * i + 1] << 8;
    if (!u)
      break;
    out += u < 0x80 ? (char)u : '?';
  }
  return out;
}

}  // namespace

uint32_t RealmAcctAccountRequest(uint32_t id, const void* msg) {
  std::string address;
  if (id == 24)
    address = Text(msg, 8, 64);
  else if (id == 5)
    address = Text(msg, 52, 64);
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
