#include "ov/ui/store/testing/sound_doubles.h"

#include "ov/ui/ui.h"

namespace StoreSoundDoubles {
std::vector<std::wstring>& Played() {
  static std::vector<std::wstring> played;
  return played;
}
}  // namespace StoreSoundDoubles

uintptr_t UiPlaySound(const wchar_t* soundName, bool) {
  StoreSoundDoubles::Played().push_back(soundName ? soundName : L"");
  return 0;
}
