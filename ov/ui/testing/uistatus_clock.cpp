// The clock preference and, on the host, the locale's time format for the
// clock tests.
#include "base/os/ostime.h"
#include "ov/pref/pref.h"
#include "ov/ui/testing/uistatus_doubles.h"

uint32_t PrefGetValue(uint32_t pref) { return pref == PREF_VALUE_CLOCK_MODE ? UiStatusDoubles::Get().clockMode : 0; }

#ifndef _WIN32
unsigned OsTimeGetLocaleFormat() { return OS_TIME_24HOUR | OS_TIME_HH; }
#endif
