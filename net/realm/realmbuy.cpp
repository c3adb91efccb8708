/*
 * Keeps the scripted state behind the store's buying answers: whether "not ready" was already
 * given, the next order number and whether a payment account is linked. A store open rearms only
 * the first of these, while a reset restores all three. One mutex guards them, so each call reads
 * and changes its state as one step.
 */
#include "net/realm/realmbuy.h"

#include <mutex>

#include "net/realm/realmauth.h"

namespace {

std::mutex s_mutex;
bool       s_answered;  // a "not ready" was given since the store opened
uint32_t   s_order = REALM_STORE_FIRST_ORDER;
bool       s_linked;  // a link or create succeeded

// Card types 1 and 8, the account type 12 and the stored option 13.
constexpr uint32_t kTypes[REALM_BUY_OPTIONS] = {1, 8, 12, 13};

}  // namespace

void RealmBuyOnStoreOpen() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_answered = false;
}

RealmBuySubtotal RealmBuyNextSubtotal() {
  RealmBuySubtotal s = {};
  std::lock_guard<std::mutex> lock(s_mutex);
  if (!s_answered) {
    s_answered = true;
    s.result   = REALM_BUY_NOT_READY;
    return s;
  }
  s.count = REALM_BUY_OPTIONS;
  for (uint32_t i = 0; i < REALM_BUY_OPTIONS; ++i) {
    s.types[i]  = kTypes[i];
    // Only the stored option carries a real value; the others get all ones. Entries past the four
    // stay zero from the initializer.
    s.values[i] = kTypes[i] == 13 ? uint32_t(REALM_BUY_STORED) : 0xFFFFFFFFu;
  }
  return s;
}

uint32_t RealmBuyNextOrder() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_order++;
}

void RealmBuyReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_answered = false;
  s_order    = REALM_STORE_FIRST_ORDER;
  s_linked   = false;
}

uint32_t RealmBuyLink(const std::string& name, const std::string& password) {
  const bool ok = name == REALM_BUY_LINK_NAME && password == REALM_BUY_LINK_PASSWORD;
  std::lock_guard<std::mutex> lock(s_mutex);
  // The |= keeps an earlier success when a later attempt is refused.
  s_linked |= ok;
  return ok ? 0 : uint32_t(REALM_BUY_REFUSED);
}

uint32_t RealmBuyCreate(const std::string& accountName) {
  const bool ok = accountName == REALM_BUY_CREATE_NAME;
  std::lock_guard<std::mutex> lock(s_mutex);
  s_linked |= ok;
  return ok ? 0 : uint32_t(REALM_BUY_REFUSED);
}

bool RealmBuyIsLinked() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_linked;
}
