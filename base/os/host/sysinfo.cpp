// Host stand-ins for the system's language queries: settable by tests; an
// English user on the Western code page by default.
#include "base/os/host/system_host.h"
#include "base/os/sysinfo.h"

namespace {
unsigned s_userLanguage = 0;
unsigned s_codePageLanguage = 1;
}  // namespace

void OsHostSetUserLanguage(unsigned language) { s_userLanguage = language; }
void OsHostSetCodePageLanguage(unsigned group) { s_codePageLanguage = group; }

unsigned OsGetUserLanguage() { return s_userLanguage; }
unsigned OsGetCodePageLanguage() { return s_codePageLanguage; }

// The sound device's description has no system record to go into here.
void OsSetSoundDeviceInfo(const char*, const char*, unsigned, unsigned, unsigned) {}
