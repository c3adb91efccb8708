// The five kinds of account unlock the UI offers and the account features
// behind them.
#include "base/rtl/err.h"
#include "ov/account/acctcli.h"
#include "ov/const/const.h"
#include "ov/ui/uidistrict.h"

namespace {

// Maps each unlock type, used as an index into one constant table, to the feature whose text it
// shows and the one or two features whose unused amounts are added up. The reverse lookup searches
// the same table, so both directions agree.
struct Unlock {
  uint32_t textFeature;
  uint32_t features[2];  // summed; 0: none
};
constexpr Unlock kUnlocks[UI_UNLOCK_TYPES] = {
    {5, {5, 0}}, {36, {36, 0}}, {4, {4, 0}}, {2, {44, 2}}, {3, {45, 3}},
};

const Unlock& Get(uint32_t unlockType) {
  ASSERTMSG(unlockType < UI_UNLOCK_TYPES, "No valid case for switch variable '\"\"'");
  return kUnlocks[unlockType];
}

}  // namespace

uint32_t UiAccountFeatureGetText(uint32_t unlockType) {
  return ConstAccountGetFeatureText(Get(unlockType).textFeature);
}

uint32_t UiAccountFeatureGetState(uint32_t unlockType) {
  const Unlock& u = Get(unlockType);
  uint32_t amount = 0;
  for (uint32_t feature : u.features)
    if (feature)
      amount += AccountCliGetFeatureUnused(feature);
  return amount;
}

// Features 44 and 2 both give type 3; feature 0 marks an empty slot and matches nothing.
uint32_t UiAccountFeatureToUnlockType(uint32_t feature) {
  for (uint32_t type = 0; type < UI_UNLOCK_TYPES; ++type)
    for (uint32_t f : kUnlocks[type].features)
      if (f && f == feature)
        return type;
  return UI_UNLOCK_NONE;
}
