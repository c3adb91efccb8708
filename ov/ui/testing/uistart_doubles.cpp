/*
 * Backs the start-up tests with one shared State. Getters answer from fields a test fills in
 * beforehand, while many of the calls with an effect append a formatted line to the call list.
 * Tests then use Count to see how many lines begin with a given text. The list keeps growing until
 * Reset, so lines from an earlier test would still be counted without it. Several setters do
 * nothing and leave no line.
 */
#include "ov/ui/uiicon.h"
#include "ov/ui/testing/uistart_doubles.h"

#include <cstdio>
#include <cstring>

#include "base/os/install.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"

namespace UiStartDouble {

State& S() {
  static State s;
  return s;
}

void Reset() { S() = State(); }

// The match is anchored at the start of the line: "gm" counts "gm create" and "gm reset" alike,
// and "gc language 1" also counts "gc language 12".
unsigned Count(const char* prefix) {
  unsigned n = 0;
  for (const std::string& c : S().calls)
    n += c.compare(0, strlen(prefix), prefix) == 0;
  return n;
}

// Formats may use fewer than three numbers, since snprintf ignores surplus arguments. Text beyond
// 95 characters is cut.
void Call(const char* format, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
  char text[96];
  snprintf(text, sizeof(text), format, a, b, c);
  S().calls.push_back(text);
}

}  // namespace UiStartDouble

using UiStartDouble::Call;
using UiStartDouble::S;

bool     GcApiIsAuthOpen() { return S().authOpen; }
// Records only whether an account was passed, as "login 1" or "login 0".
void     GcApiLogin(const wchar_t* account, const wchar_t*, const wchar_t*) { Call("login %u", account != nullptr); }
void     GcApiQueryDistricts(uint32_t a, uint32_t b, uint32_t c) { Call("districts %u %u %u", a, b, c); }
uint32_t GcApiGetHomeTerritory() { return S().homeTerritory; }
uint32_t GcApiGetTerritory() { return S().territory; }
void     GcApiSetLanguage(uint32_t language) { Call("gc language %u", language); }
void     GcApiSetAuthDataResultProc(void (*)(uint32_t)) {}
bool     GcApiSetAuthData(const void*, uint32_t) { return false; }
uint32_t GcApiGetAuthData(const uint8_t** data, uint32_t* bytes) {
  *data = nullptr;
  *bytes = 0;
  return 1;
}

int InGetTerritory() { return S().installTerritory; }

void     MissionCliSetMap(uint32_t) {}
bool     MissionCliIsGameMaster() { return S().gameMaster; }
void     MissionCliSetTextLanguage(uint32_t language) { Call("mission text %u", language); }
void     MissionCliSetAudioLanguage(uint32_t language) { Call("mission audio %u", language); }
uint32_t MissionCliGetDistrictLanguage() { return S().districtLanguage; }
bool     MissionCliIsAltContentTerritory() { return S().altContent; }
// The remainder gives values 0 to 6; mission 877 gives 2.
uint32_t MissionCliGetGameType(uint32_t mission, bool) { return mission % 7; }

// The bound keeps the index inside the 64 entries; larger features answer 0.
uint32_t AccountCliGetFeatureUnused(uint32_t feature) { return feature < 64 ? S().featureUnused[feature] : 0; }

// The icon caches hold nothing here.
void UiIconReleaseAll() {}
void GmContextCreate() { Call("gm create"); }
void GmContextDestroy() { Call("gm destroy"); }
void GmContextReset() { Call("gm reset"); }
void GmCamSetFovDegrees(float) {}
// The agent view (ov/agentview).
void AvActivate() {}
void AvSetShadowPref(uint32_t, uint32_t) {}
void GmCamSetSensitivity(float) {}
void GmSmallTableLookup(uint32_t, const UiPrefMappingPair** table, uint32_t* count) {
  *table = nullptr;
  *count = 0;
}

// The character preference block goes nowhere here.
void CharCliSendCharPrefs(uint32_t, const void*) {}
