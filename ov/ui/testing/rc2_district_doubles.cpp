// The UI shell's district counts and primary languages: settable answers,
// and the count requests in call order.
#include "ov/ui/testing/rc2_doubles.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidistrict.h"
#include "ov/ui/uilang.h"

using Rc2Doubles::ShellState;
uint32_t UiDistrictCountsGet(uint32_t mission, int32_t territory) {
  auto it = ShellState().countState.find({mission, territory});
  return it == ShellState().countState.end() ? UI_DISTRICT_NONE : it->second;
}
void UiDistrictCountsRequest(uint32_t mission, int32_t territory) {
  ShellState().requests.push_back({mission, territory});
}
uint32_t UiDistrictCountsGetCount(uint32_t mission, int32_t territory, uint32_t language) {
  auto it = ShellState().counts.find({mission, territory, language});
  return it == ShellState().counts.end() ? 0 : it->second;
}
uint32_t UiLanguageGetPrimary(uint32_t use) { return use ? ShellState().speechLanguage : ShellState().textLanguage; }
