#pragma once
// What store browsing calls beside the frame system in its tests: the
// skill icons' file ids (500,000 + the skill) and image lists, the web links opened by id, and the phone
// payment's requests (recorded).
#include <cstdint>
#include <string>
#include <vector>

namespace StoreBrowseDoubles {
std::vector<uint32_t>&    Links();     // UiOpenUrlById
std::vector<std::wstring>& Addresses();  // UiOpenUrlW
std::vector<std::string>& Requests();  // "price item flag", "buy item flag kind number"
}
