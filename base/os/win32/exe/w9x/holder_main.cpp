// Test helper: holds a file open without sharing until told to let go.
//   ov_w9x_holder PATH READY_EVENT RELEASE_EVENT
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4)
    return 2;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 3;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  if (!ready || !release)
    return 4;
  SetEvent(ready);
  WaitForSingleObject(release, 30000);
  CloseHandle(file);
  return 0;
}
