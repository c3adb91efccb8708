// Second process of the single-instance tests: runs OsSingleInstance with the
// title given and exits with 10 * result + no-window flag; with "hold" it
// then keeps the mutex until the event named second is set, and exits
// without releasing it.
#include <windows.h>
#include <cstring>
#include <string>

#include "base/os/instance.h"

int main(int argc, char** argv) {
  if (argc < 2)
    return 99;
  bool noWindow = false;
  int result = OsSingleInstance(argv[1], &noWindow);
  if (argc >= 4 && !strcmp(argv[2], "hold")) {
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, (std::string(argv[3]) + "-ready").c_str());
    if (ready)
      SetEvent(ready);
    if (release)
      WaitForSingleObject(release, 60000);
  }
  return 10 * result + (noWindow ? 1 : 0);
}
