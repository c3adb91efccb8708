/*
 * Records the sounds played and the art files asked for. A test puts file ids into ArtReady to
 * decide which files count as read.
 */
#include "ov/ui/store/testing/sound_doubles.h"

#include "ov/ui/store/storeart.h"
#include "ov/ui/ui.h"

namespace StoreSoundDoubles {
std::vector<std::wstring>& Played() {
  static std::vector<std::wstring> played;
  return played;
}
std::vector<uint32_t>& ArtAsked() {
  static std::vector<uint32_t> asked;
  return asked;
}
std::set<uint32_t>& ArtReady() {
  static std::set<uint32_t> ready;
  return ready;
}
}  // namespace StoreSoundDoubles

bool StoreArtIsReady(uint32_t fileId) {
  // Logged before the answer, so files that are not ready appear too, and repeated questions are
  // all kept.
  StoreSoundDoubles::ArtAsked().push_back(fileId);
  return StoreSoundDoubles::ArtReady().count(fileId) != 0;
}

uintptr_t UiPlaySound(const wchar_t* soundName, bool) {
  StoreSoundDoubles::Played().push_back(soundName ? soundName : L"");
  return 0;
}

// The text language the start page's region is read with.
uint32_t UiLanguageGet(uint32_t) { return 0; }
