/*
 * Opens addresses through s_openProc, which starts as the real shell call and can be replaced.
 * UrlOpen and UrlOpenAddressA both end in UrlOpenAddress, so a replacement receives every address
 * as wide text.
 */
#include <windows.h>
#include <shellapi.h>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/services/url.h"

namespace {

intptr_t ShellOpen(const wchar_t* address) {
  return (intptr_t)ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWDEFAULT);
}

UrlShellOpenProc s_openProc = ShellOpen;

}  // namespace

UrlShellOpenProc UrlSetShellOpenProc(UrlShellOpenProc proc) {
  UrlShellOpenProc old = s_openProc;
  s_openProc = proc ? proc : ShellOpen;
  return old;
}

intptr_t UrlOpenAddress(const wchar_t* address) {
  ASSERT(address);
  ASSERTMSG(address[0], "url[0]");
  return s_openProc(address);
}

intptr_t UrlOpenAddressA(const char* address) {
  ASSERT(address);
  ASSERTMSG(address[0], "url[0]");
  // With a length of -1 the count includes the terminator, so wide needs no extra place.
  int chars = MultiByteToWideChar(CP_ACP, 0, address, -1, nullptr, 0);
  ASSERT(chars > 0);
  CArray<wchar_t> wide;
  wide.SetCount((uint32_t)chars);
  MultiByteToWideChar(CP_ACP, 0, address, -1, wide.Ptr(), chars);
  return UrlOpenAddress(wide.Ptr());
}

intptr_t UrlOpen(unsigned urlId) {
  wchar_t address[256];
  UrlBuildBase(urlId, arrsize(address), address);
  return UrlOpenAddress(address);
}
