#pragma once
// Doubles of the UI shell's and the clients' services that the web links,
// the district chooser and the purchase panel use: what they were asked, and
// settable answers.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Rc2Doubles {

// Clears every record and answer below.
void Reset();
// UiOpenUrl's addresses in call order.
std::vector<std::string>& OpenedAddresses();

// The account (GcApi*): territories, masks and feature counts.
struct Account {
  int32_t                      territory = 0;
  uint64_t                     access = 0, extra = 0;
  std::map<uint16_t, uint32_t> features;
};
Account& AccountState();

// District counts, languages, the current district and preference values.
struct Shell {
  std::map<std::pair<uint32_t, int32_t>, uint32_t>                    countState;
  std::map<std::tuple<uint32_t, int32_t, uint32_t>, uint32_t>         counts;
  std::vector<std::pair<uint32_t, int32_t>>                           requests;
  uint32_t                                                            textLanguage = 0, speechLanguage = 0;
  uint32_t                                                            currentMission = 877;
  uint32_t                                                            currentLanguage = 0, currentInstance = 0;
  std::map<uint32_t, uint32_t>                                        prefValues;
};
Shell& ShellState();

}  // namespace Rc2Doubles
