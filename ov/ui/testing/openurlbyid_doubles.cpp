// UiOpenUrlById records the ids it is asked to open; an object of its own so
// that tests of the real dialog classes can link it without the error boxes'
// stand-ins for those classes.
#include "ov/ui/testing/uierror_doubles.h"
#include "ov/ui/ui.h"

namespace UiErrorDoubles {

std::vector<uint32_t>& OpenedUrls() {
  static std::vector<uint32_t> urls;
  return urls;
}

}  // namespace UiErrorDoubles

void UiOpenUrlById(uint32_t urlId) { UiErrorDoubles::OpenedUrls().push_back(urlId); }
