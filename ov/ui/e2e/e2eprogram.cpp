// Ov.exe for the end-to-end test: the program's own start-up and services,
// unchanged, with one more log sink that writes every log line to "Ov.log"
// in the working folder, so that the test can read what the program said.
#include <windows.h>

#include <cstdio>

#include "base/os/exe.h"
#include "base/rtl/log.h"
#include "ov/main/main.h"

const MainProcs* MainProductProcs();

namespace {

FILE* s_log;

void WriteLog(int severity, const wchar_t* text) {
  if (s_log) {
    fprintf(s_log, "[%d] %ls\n", severity, text);
    fflush(s_log);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  s_log = _wfopen(L"Ov.log", L"w");
  LogSinkRegister(WriteLog);
  MainSetProcs(MainProductProcs());
  const int code = OsMain();
  LogSinkUnregister(WriteLog);
  if (s_log)
    fclose(s_log);
  return code;
}
