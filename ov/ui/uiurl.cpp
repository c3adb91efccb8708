// Web links from the UI go to the root frame, which opens them: only
// http and https addresses with something after the scheme.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/frame/frame.h"
#include "ov/ui/ui.h"

namespace {

constexpr uint32_t kMsgOpenUrl = 0x1000017B;  // payload: the UTF-8 address; the root frame opens it

bool IsWebLink(const char* address) {
  return address && (StrCmpIA(address, "http://", 7) == 0 || StrCmpIA(address, "https://", 8) == 0) &&
         address[address[4] == ':' ? 7 : 8] != 0;
}

}  // namespace

bool UiOpenUrl(const char* address) {
  if (!IsWebLink(address)) {
    LogMsg(2, "Ui: web link refused: \"%.64s\"", address ? address : "");
    return false;
  }
  FrameBroadcastMessage(kMsgOpenUrl, const_cast<char*>(address), nullptr);
  return true;
}

bool UiOpenUrlW(const wchar_t* address) {
  if (!address || !address[0]) {
    LogMsg(2, "Ui: empty web link refused");
    return false;
  }
  const unsigned bytes = StrUtf8Bytes(address);
  char* text = static_cast<char*>(MemAlloc(bytes, 0, __FILE__, __LINE__));
  StrToUtf8(text, address, bytes);
  const bool sent = UiOpenUrl(text);
  MemFree(text);
  return sent;
}

void UiOpenUrlById(uint32_t urlId) {
  ASSERTMSG(urlId > 0 && urlId < UI_URL_IDS, "urlId && urlId < URL_IDS");
  wchar_t base[256];
  UrlBuildBase(urlId, 256, base);
  char text[256];
  StrToUtf8(text, base, sizeof(text));
  UiOpenUrl(text);
}

bool UiUrlIsWiki(const char* address) {
  ASSERT(address);
  return strstr(address, "wiki.") != nullptr;
}
