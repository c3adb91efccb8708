// The UI shell's address services: opening records the address, the wiki
// test compares the host prefix without regard to case.
#include "ov/ui/testing/rc2_doubles.h"

#include "base/rtl/str.h"
#include "ov/ui/ui.h"

namespace Rc2Doubles {

std::vector<std::string>& OpenedAddresses() {
  static std::vector<std::string> addresses;
  return addresses;
}

Account& AccountState() {
  static Account account;
  return account;
}

Shell& ShellState() {
  static Shell shell;
  return shell;
}

void Reset() {
  OpenedAddresses().clear();
  AccountState() = Account();
  ShellState()   = Shell();
}

}  // namespace Rc2Doubles

bool UiOpenUrl(const char* address) {
  Rc2Doubles::OpenedAddresses().push_back(address ? address : "(null)");
  return true;
}

bool UiUrlIsWiki(const char* address) { return address && !StrCmpIA(address, "wiki.orvanta.example", 20); }
