// The program's own start-up and shut-down, run by the realm test
// (mainrealm_wine_test.cpp): the UI starts for real and creates its root
// frame, and a stand-in for the login screen logs the account of the start-up
// record in, and on the login result changes a local and an account
// preference and quits. The exit code is the
// program's, or 4 when the login did not succeed.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/os/exe.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "ov/main/main.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/ui.h"

const MainProcs* MainProductProcs();

namespace {

constexpr uint32_t kVolMaster = 37, kAccountValue = 5;

MainProcs s_procs;
bool s_loggedIn;
FILE* s_log;

// The log goes to "realmrun.log" in the working folder for the test to show.
void WriteLog(int, const wchar_t* text) {
  if (s_log) {
    fprintf(s_log, "%ls\n", text);
    fflush(s_log);
  }
}

// The first value preference kept with the account that takes any value (a
// mapped one accepts only its table's values).
uint32_t AccountValue() {
  for (uint32_t pref = 0; pref <= PREF_VALUE_VOL_MASTER; ++pref)
    if (PrefGetValueInfo(pref)->location == PREF_LOCATION_ACCT && !PrefGetValueInfo(pref)->mapped)
      return pref;
  return PREF_VALUE_VOL_MASTER;
}

void OnRecord(const EventHdr* hdr, const void* data) {
  EventAppHead head;
  if (hdr->bytes < sizeof(head))
    return;
  memcpy(&head, data, sizeof(head));
  if (head.code != GC_RECORD_LOGIN || head.bytes < 4 || hdr->bytes - sizeof(head) < head.bytes)
    return;
  uint32_t result;
  memcpy(&result, static_cast<const uint8_t*>(data) + sizeof(head) + GC_LOGIN_AT_RESULT, sizeof(result));
  LogMsg(1, "Realm run: login result %u", result);
  if (result == 0) {
    s_loggedIn = true;
    PrefSetValue(PREF_VALUE_VOL_MASTER, kVolMaster);
    PrefSetValue(AccountValue(), kAccountValue);
  }
  EventQuit();
}

void LoginScreen() {
  UiCreateRoot();
  LogMsg(1, "Realm run: the screen's form is %s", FrameFormExists(L"SCREEN") ? "loaded" : "missing");
  const MainStartupRecord* startup = UiGetStartupRecord();
  EventSetHandler(EVENT_APP, OnRecord, 2);
  GcApiLogin(startup->email, startup->password, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  s_log = _wfopen(L"realmrun.log", L"w");
  LogSinkRegister(WriteLog);
  s_procs = *MainProductProcs();
  s_procs.uiCreateRoot = LoginScreen;
  MainSetProcs(&s_procs);
  const int code = OsMain();
  LogSinkUnregister(WriteLog);
  if (s_log)
    fclose(s_log);
  return code ? code : s_loggedIn ? 0 : 4;
}
