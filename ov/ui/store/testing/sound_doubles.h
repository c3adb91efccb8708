#pragma once
// The UI sound the store's controls play, recorded by name.
#include <string>
#include <vector>

namespace StoreSoundDoubles {
std::vector<std::wstring>& Played();
}
