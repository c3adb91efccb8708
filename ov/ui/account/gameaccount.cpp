// The game account choice's rules.
#include "ov/ui/account/gameaccount.h"

#include "base/rtl/str.h"

bool GameAccountChooseEnabled(uint32_t flags, const wchar_t* selected, const wchar_t* known) {
  if (flags & FLAG_TRANSACTION_ISSUED)
    return false;
  // With no known account the answer is yes whatever is selected; otherwise a null selected gives
  // no.
  if (!known || !known[0])
    return true;
  return selected && StrCmp(selected, known) != 0;
}
