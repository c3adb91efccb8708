#pragma once
// Doubles for the card selector's and the PvP page's tests: the UI sounds
// played, and the model calls the frame system's graphics double leaves out.
#include <string>
#include <vector>

namespace Pg2Doubles {

void Reset();
// UiPlaySound's sound names in call order.
std::vector<std::wstring>& Sounds();

}  // namespace Pg2Doubles
