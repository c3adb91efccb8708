/*
 * Answers the account queries from one shared State and appends each broadcast to its sent list. A
 * test calls Reset, sets the masks and features, runs the cart and compares sent.
 */
#include "ov/ui/store/testing/cart_doubles.h"

#include <cstring>

#include "engine/frame/frame.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/store/storecart.h"

namespace StoreCartDoubles {
State& S() {
  static State s;
  return s;
}
void Reset() { S() = State(); }
}  // namespace StoreCartDoubles

using StoreCartDoubles::S;

uint64_t GcApiGetAccessMask(uint32_t) { return S().access; }
uint64_t GcApiGetExtraAccessMask(uint32_t) { return S().extra; }
uint32_t GcApiGetAccountFeatureCount(uint16_t feature) {
  auto it = S().features.find(feature);
  return it == S().features.end() ? 0 : it->second;
}

void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  StoreCartDoubles::Sent s = {msgId, 0, 0};
  if (data)
    memcpy(&s.a, data, 4);
  // Only these two messages are read past their first word; their data must be at least 8 bytes
  // long.
  if (msgId == STORE_MSG_QUANTITY || msgId == STORE_MSG_REGION_REPLACED)
    memcpy(&s.b, static_cast<const uint8_t*>(data) + 4, 4);
  S().sent.push_back(s);
}
