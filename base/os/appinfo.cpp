// The application's name and flags word, as the crash report prints them.
#include "base/os/ostime.h"

#include <cstdio>

static char     s_appName[257] = "The application";
static uint32_t s_appFlags;

void OsSetAppInfo(const char* name, uint32_t flags) {
  snprintf(s_appName, sizeof(s_appName), "%s", name ? name : "");
  s_appFlags = flags;
}

const char* OsGetAppName() { return s_appName; }
uint32_t    OsGetAppFlags() { return s_appFlags; }
