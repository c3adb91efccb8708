// A program that patches itself, for the self-patching tests: "launch"
// writes its own image with a marker appended as the new executable; the
// final process writes its command line to "done.txt" beside it.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/os/install.h"
#include "base/rtl/path.h"

int main() {
  if (!OsPatchFinish())
    return 0;
  const wchar_t* commandLine = GetCommandLineW();
  wchar_t self[MAX_PATH];
  PathGetProgramFile(self, MAX_PATH);
  if (wcsstr(commandLine, L" launch") && !wcsstr(commandLine, L"-image")) {
    HANDLE file = CreateFileW(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD size = GetFileSize(file, nullptr);
    std::string image(size, '\0');
    DWORD read = 0;
    ReadFile(file, &image[0], size, &read, nullptr);
    CloseHandle(file);
    image += "PATCHED-IMAGE";
    OsPatchLaunch(image.data(), (unsigned)image.size(), nullptr, true);
    return 0;
  }
  wchar_t done[MAX_PATH];
  PathGetDir(done, self, MAX_PATH);
  wcscat(done, L"done.txt");
  HANDLE file = CreateFileW(done, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(file, commandLine, (DWORD)(wcslen(commandLine) * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
  return 0;
}
