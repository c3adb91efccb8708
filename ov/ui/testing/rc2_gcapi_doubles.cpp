// The game-server client's account answers: home and current territory,
// access masks and feature counts, all settable.
#include "ov/net/cli/gcsession.h"
#include "ov/ui/testing/rc2_doubles.h"
#include "ov/ui/testing/uierror_doubles.h"

namespace UiErrorDoubles {

int32_t& HomeTerritory() {
  static int32_t home = -1;
  return home;
}

}  // namespace UiErrorDoubles

uint32_t GcApiGetHomeTerritory() { return (uint32_t)UiErrorDoubles::HomeTerritory(); }
uint32_t GcApiGetTerritory() { return (uint32_t)Rc2Doubles::AccountState().territory; }
uint64_t GcApiGetAccessMask(uint32_t) { return Rc2Doubles::AccountState().access; }
uint64_t GcApiGetExtraAccessMask(uint32_t) { return Rc2Doubles::AccountState().extra; }
uint32_t GcApiGetAccountFeatureCount(uint16_t feature) {
  auto it = Rc2Doubles::AccountState().features.find(feature);
  return it == Rc2Doubles::AccountState().features.end() ? 0 : it->second;
}
