// Checks of a new e-mail address.
#include "ov/ui/account/email.h"

#include "base/rtl/str.h"
#include "net/gamelib/gamelib.h"

bool EmailChangeComplete(const wchar_t* next, const wchar_t* confirm, const wchar_t* password) {
  return next && next[0] && confirm && confirm[0] && password && password[0];
}

uint32_t EmailChangeCheck(const wchar_t* next, const wchar_t* confirm, const wchar_t* current, wchar_t* marked) {
  // The full pattern "*@*.*" over the address lowered (ASCII): it must name
  // a domain with a dot.
  wchar_t lowered[EMAIL_CHARS + 1];
  uint32_t n = 0;
  for (; next && next[n] && n < EMAIL_CHARS; ++n)
    lowered[n] = next[n] >= L'A' && next[n] <= L'Z' ? (wchar_t)(next[n] + 32) : next[n];
  lowered[n] = 0;
  if (GmNameValidateEmail(marked, lowered, EMAIL_CHARS, 0))
    return EMAIL_TEXT_BAD;
  // Both comparisons are exact: the server decides about letter case.
  if (current && !StrCmp(next, current))
    return EMAIL_TEXT_SAME;
  if (StrCmp(next, confirm ? confirm : L""))
    return EMAIL_TEXT_MISMATCH;
  return 0;
}
