#pragma once
// For tests that run a build of the program against the realm in their own
// process: whole files, the installation's registry path, and a run of the
// program in its own folder.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The file's bytes; empty when it cannot be read.
inline std::vector<uint8_t> MainTestReadBytes(const std::filesystem::path& path) {
  std::vector<uint8_t> out;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f)
    return out;
  uint8_t buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;)
    out.insert(out.end(), buffer, buffer + n);
  fclose(f);
  return out;
}

// Runs the program with the options from its folder; its exit code, -1 when
// it did not end in time (it is then ended), -2 when it did not start.
inline int MainTestRunProgram(const std::filesystem::path& program, const std::wstring& options, DWORD timeoutMs) {
  std::wstring line = L"\"" + program.wstring() + L"\" " + options;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, program.parent_path().c_str(), &si,
                      &pi)) {
    fprintf(stderr, "%ls did not start: error %lu\n", program.c_str(), (unsigned long)GetLastError());
    return -2;
  }
  DWORD code = (DWORD)-1;
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(pi.hProcess, &code);
  } else {
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, 10000);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return (int)code;
}

// The program is the installed copy while this lives: its update window
// then downloads the data set instead of offering to install it.
struct MainTestInstalledAs {
  explicit MainTestInstalledAs(const std::filesystem::path& program) {
    std::wstring path = L"Z:" + program.wstring();
    for (wchar_t& c : path)
      if (c == L'/')
        c = L'\\';
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Path", REG_SZ, path.c_str(), (DWORD)((path.size() + 1) * sizeof(wchar_t)));
  }
  ~MainTestInstalledAs() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"Path"); }
  static constexpr const wchar_t* kKey = L"Software\\Tarnwick\\Orvanta";
};
