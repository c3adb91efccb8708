// Single instance: a named mutex per product title that the running
// instance owns and never releases; a second instance brings the first one's
// window forward and quits. The mutex is abandoned whenever its owner ends,
// normally or not, and a waiting instance then takes it over.
#include "base/os/instance.h"

#include <windows.h>
#include <cstdio>
#include <cstring>

#include "base/rtl/log.h"

namespace {

struct WindowSearch {
  const char* title;
  HWND found;
};

BOOL CALLBACK FindInstanceWindow(HWND window, LPARAM param) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
  char className[64];
  if (!GetClassNameA(window, className, sizeof(className)) || strncmp(className, "Tarnwick", 8))
    return TRUE;
  char title[256];
  if (GetWindowTextA(window, title, sizeof(title)) < 0)
    return TRUE;
  if (strncmp(title, search->title, 255))
    return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

int OsSingleInstance(const char* productTitle, bool* noWindow) {
  *noWindow = false;
  char name[16 + 257];
  snprintf(name, sizeof(name), "TW-Mutex-Window-%.256s", productTitle);

  // No access list: any process of any user may open the mutex.
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};

  HANDLE mutex = CreateMutexA(&attributes, TRUE, name);
  DWORD error = GetLastError();
  if (mutex && error != ERROR_ALREADY_EXISTS)
    return 0;
  if (!mutex) {
    LogMsg(2, "CreateMutexA() failed with GetLastError() %x", (unsigned)error);
    mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (!mutex)
      LogMsg(2, "OpenMutexA() failed with GetLastError() %x", (unsigned)GetLastError());
  }

  if (mutex) {
    for (DWORD waited = 0; waited < 60000; waited += 250) {
      WindowSearch search{productTitle, nullptr};
      EnumWindows(FindInstanceWindow, reinterpret_cast<LPARAM>(&search));
      if (search.found) {
        HWND popup = GetLastActivePopup(search.found);
        if (!popup)
          popup = search.found;
        SetForegroundWindow(popup);
        if (IsWindowVisible(popup))
          ShowWindow(popup, SW_SHOW);
        CloseHandle(mutex);
        return 1;
      }
      // An instance that ended left the mutex abandoned: it is ours now.
      // (A released one would be ours as well, though no instance releases it.)
      DWORD wait = WaitForSingleObject(mutex, 250);
      if (wait == WAIT_ABANDONED || wait == WAIT_OBJECT_0)
        return 0;
    }
    CloseHandle(mutex);
  }
  *noWindow = true;
  return 1;
}
