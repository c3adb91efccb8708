// The doubles of testing/browse_doubles.h.
#include "ov/ui/store/testing/browse_doubles.h"

#include "ov/net/cli/gcstore.h"
#include "ov/ui/ui.h"

namespace StoreBrowseDoubles {
std::vector<uint32_t>& Links() {
  static std::vector<uint32_t> links;
  return links;
}
std::vector<std::string>& Requests() {
  static std::vector<std::string> requests;
  return requests;
}
}  // namespace StoreBrowseDoubles

uint32_t UiGetSkillIconFileId(uint32_t skill) { return 500000 + skill; }
void     UiOpenUrlById(uint32_t urlId) { StoreBrowseDoubles::Links().push_back(urlId); }
