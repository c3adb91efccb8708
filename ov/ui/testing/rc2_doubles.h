#pragma once
// Doubles of the UI shell's and the clients' services that the web links,
// the district chooser and the purchase panel use: what they were asked, and
// settable answers.
#include <cstdint>
#include <string>
#include <vector>

namespace Rc2Doubles {

void Reset();
// UiOpenUrl's addresses in call order.
std::vector<std::string>& OpenedAddresses();

}  // namespace Rc2Doubles
