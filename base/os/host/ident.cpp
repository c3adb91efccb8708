// Host stand-ins for the machine's names, GUIDs and system record.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

#include "base/os/host/ident_host.h"
#include "base/os/ostime.h"
#include "base/os/sysinfo.h"

namespace {
// Answers identity queries with fixed or test-set values, except for GUIDs, which are sixteen
// random bytes. The mutex guards the computer name and the failure switch, so a test may change
// them while other threads ask.
std::mutex s_mutex;
std::wstring s_computer = L"HOSTPC";
bool s_guidFails;

// Cuts the name to fit with its terminator: "HOSTPC" with size 4 gives "HOS". Size zero must
// return first, since size - 1 would wrap.
void Copy(const std::wstring& from, unsigned size, wchar_t* dest) {
  if (!size)
    return;
  size_t n = from.size() < size - 1 ? from.size() : size - 1;
  memcpy(dest, from.data(), n * sizeof(wchar_t));
  dest[n] = 0;
}
}  // namespace

void HostSetComputerName(const wchar_t* name) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_computer = name;
}

void HostSetGuidFails(bool fails) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_guidFails = fails;
}

bool OsCreateGuid(uint8_t guid[16]) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_guidFails)
    return false;
  // Used only under the lock, because one random_device must not be called from two threads at
  // once.
  static std::random_device device;
  for (int i = 0; i < 16; ++i)
    guid[i] = (uint8_t)device();
  return true;
}

void OsGetComputerName(unsigned size, wchar_t* dest) {
  std::lock_guard<std::mutex> lock(s_mutex);
  Copy(s_computer, size, dest);
}

void OsGetUserName(unsigned size, wchar_t* dest) { Copy(L"hostuser", size, dest); }

void OsGetSystemInfo(OsSystemInfo* info) {
  memset(info, 0, sizeof(*info));
  info->version = 3;
  info->size = sizeof(*info);
  info->processorCount = 1;
  memcpy(info->processorVendor, "HostCPU     ", 12);
  info->osMajor = 6;
  info->osMinor = 1;
}
