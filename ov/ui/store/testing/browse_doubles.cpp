// The doubles of testing/browse_doubles.h.
#include "ov/ui/store/testing/browse_doubles.h"

#include "ov/net/cli/gcstore.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiicon.h"

namespace StoreBrowseDoubles {
// Built on first use and kept for the whole process, like the two lists below. Nothing here
// empties them, so a test that counts entries clears them first.
std::vector<uint32_t>& Links() {
  static std::vector<uint32_t> links;
  return links;
}
std::vector<std::wstring>& Addresses() {
  static std::vector<std::wstring> addresses;
  return addresses;
}
std::vector<std::string>& Requests() {
  static std::vector<std::string> requests;
  return requests;
}
}  // namespace StoreBrowseDoubles

// The offset makes the skill readable in the file id: skill 12 gives 500012.
uint32_t UiGetSkillIconFileId(uint32_t skill) { return 500000 + skill; }
// An icon list of 56 x 56 cells with a second layer, as the UI's.
HFrameImageList UiIconCreateImageList(uint32_t) {
  HFrameImageList list = FrameImageListCreate(GR_FORMAT_ARGB_8888, 0, 0, GrDims{56, 56});
  FrameImageListAddLayer(list, GR_FORMAT_ARGB_8888, 7, 0);
  return list;
}
void     UiOpenUrlById(uint32_t urlId) { StoreBrowseDoubles::Links().push_back(urlId); }
bool     UiOpenUrlW(const wchar_t* address) {
  // A wstring cannot be built from a null pointer, so a null address is recorded as an empty one.
  StoreBrowseDoubles::Addresses().push_back(address ? address : L"");
  return true;
}
void GcApiStorePhonePrice(uint32_t item, uint32_t flag) {
  StoreBrowseDoubles::Requests().push_back("price " + std::to_string(item) + " " + std::to_string(flag));
}
void GcApiStorePhoneCheckout(uint32_t item, uint32_t flag, uint32_t kind, const wchar_t* number) {
  std::string digits;
  // A null number leaves digits empty, and the line then ends in a space. The cast suits plain
  // ASCII digits only.
  for (const wchar_t* c = number; c && *c; ++c)
    digits += (char)*c;
  // Item 12, flag 0, kind 1 and number 123 give "buy 12 0 1 123".
  StoreBrowseDoubles::Requests().push_back("buy " + std::to_string(item) + " " + std::to_string(flag) + " " +
                                           std::to_string(kind) + " " + digits);
}
