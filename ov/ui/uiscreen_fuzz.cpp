// File names found in the screenshot folder are whatever the disk holds: any
// list of names gives a number of 0 to 999 without a crash, 0 only when every
// number is taken, and any data folder gives a bounded path or a refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "ov/ui/uiscreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::wstring> names(1);
  for (size_t i = 0; i + 1 < size; i += 2) {
    wchar_t c = (wchar_t)(data[i] | data[i + 1] << 8);
    if (c)
      names.back().push_back(c);
    else
      names.emplace_back();
  }
  std::vector<const wchar_t*> list;
  bool used[UI_SCREENSHOT_NUMBERS + 1] = {};
  for (const std::wstring& n : names) {
    list.push_back(n.c_str());
    int32_t number = UiScreenshotNameNumber(n.c_str());
    if (number < -1 || number > 999)
      abort();
    if (number >= 0)
      used[number] = true;
  }
  uint32_t chosen = UiScreenshotChooseNumber((unsigned)list.size(), list.data());
  if (chosen > UI_SCREENSHOT_NUMBERS)
    abort();
  if (!chosen)
    for (uint32_t n = 1; n <= UI_SCREENSHOT_NUMBERS; ++n)
      if (!used[n])
        abort();
  wchar_t folder[MAX_PATH];
  if (UiScreenshotFolder(names[0].c_str(), MAX_PATH, folder) && StrLen(folder) + 14 > MAX_PATH - 1)
    abort();
  return 0;
}
