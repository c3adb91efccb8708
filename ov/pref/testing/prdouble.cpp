// Doubles of the services the preferences use from subsystems that the
// tests leave out.
#include "ov/pref/testing/prdouble.h"

#include <iterator>

#include "ov/char/charcli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"

namespace PrefDouble {

Gc s_gc;
std::vector<std::vector<uint8_t>> s_charSent;

Gc& GcState() { return s_gc; }
std::vector<std::vector<uint8_t>>& CharSent() { return s_charSent; }

void Reset() {
  // Assigns in place, so references handed out by GcState stay valid. It also drops the registered
  // resultProc, which is why the fixture resets before PrefInit.
  s_gc = Gc{};
  s_charSent.clear();
}

}  // namespace PrefDouble

using PrefDouble::s_gc;

void UiPrefMapping(uint32_t pref, const UiPrefMappingPair** table, uint32_t* count) {
  // Four preferences share the one table; any other gets a null table and a count of 0.
  bool mapped = pref == 0 || pref == 16 || pref == 17 || pref == 18;
  *table = mapped ? PrefDouble::kMapping : nullptr;
  *count = mapped ? (uint32_t)std::size(PrefDouble::kMapping) : 0;
}

// The first adapter: 64 MiB, no capabilities.
void PrefDetectGraphics(PrefGraphics* out) { PrefDetectGraphicsFrom(0, 64u << 20, 1, 1, out); }

void CharCliSendCharPrefs(uint32_t bytes, const void* data) {
  // Copies the bytes, since PrefSendServer's block is gone once it returns.
  const uint8_t* p = static_cast<const uint8_t*>(data);
  PrefDouble::s_charSent.emplace_back(p, p + bytes);
}

uint32_t GcApiGetHomeTerritory() { return s_gc.homeTerritory; }

bool GcApiSetAuthData(const void* data, uint32_t bytes) {
  // A refused block is not recorded. True means only that it was taken; tests report the store's
  // outcome by calling resultProc themselves.
  if (s_gc.pending)
    return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s_gc.stored.emplace_back(p, p + bytes);
  return true;
}

uint32_t GcApiGetAuthData(const uint8_t** data, uint32_t* bytes) {
  *data = nullptr;
  *bytes = 0;
  return s_gc.pending ? GC_PENDING : 0;
}

void GcApiSetAuthDataResultProc(void (*proc)(uint32_t result)) { s_gc.resultProc = proc; }

bool GcApiIsAuthOpen() { return s_gc.open; }
