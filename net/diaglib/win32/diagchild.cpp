// A tool for the diagnostics' tests: "line N" writes N 'x' and a line end,
// then "end" without one, and "oops" on its error output; "exit C" ends with
// code C; "hold EVENT" leaves a child of its own holding the output pipe
// until the named event is set, and ends at once.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3)
    return 99;
  if (!strcmp(argv[1], "line")) {
    std::string line(atoi(argv[2]), 'x');
    fwrite(line.data(), 1, line.size(), stdout);
    fputs("\nend", stdout);
    fputs("oops\n", stderr);
    return 0;
  }
  if (!strcmp(argv[1], "exit"))
    return atoi(argv[2]);
  if (!strcmp(argv[1], "wait")) {
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    if (release)
      WaitForSingleObject(release, 600000);
    return 0;
  }
  if (!strcmp(argv[1], "hold")) {
    std::string command = std::string("diagchild.exe wait ") + argv[2];
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
      return 98;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    puts("held");
    return 0;
  }
  return 99;
}
