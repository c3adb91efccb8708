// The checks of a new account's address and password, and the look of the
// account pages' panel background.
#include "ov/ui/account/accountcreate.h"

#include "base/rtl/str.h"
#include "net/gamelib/gamelib.h"

// Works on a copy lowered in ASCII only, so the caller's text stays as typed. Null and empty text
// both leave n at 0 and fail. GmNameValidateEmail answers zero for an address it accepts.
bool EmailIsValid(const wchar_t* email) {
  wchar_t lowered[ACCOUNT_EMAIL_CHARS + 1];
  uint32_t n = 0;
  for (; email && email[n] && n < ACCOUNT_EMAIL_CHARS; ++n)
    lowered[n] = email[n] >= L'A' && email[n] <= L'Z' ? (wchar_t)(email[n] + 32) : email[n];
  lowered[n] = 0;
  // Longer than the box holds: never valid.
  if (email && email[n])
    return false;
  wchar_t marked[ACCOUNT_EMAIL_CHARS + 1];
  return n && !GmNameValidateEmail(marked, lowered, ACCOUNT_EMAIL_CHARS + 1, 0);
}

// Counting stops at the minimum, so a long password is not read to its end. Null counts as empty.
bool PasswordIsValid(const wchar_t* password) {
  uint32_t n = 0;
  while (password && password[n] && n < ACCOUNT_PASSWORD_MIN)
    ++n;
  return n >= ACCOUNT_PASSWORD_MIN;
}

AccountEntryChecks AccountCheckEntries(const wchar_t* email, const wchar_t* emailVerify, const wchar_t* password,
                                       const wchar_t* passwordVerify) {
  AccountEntryChecks c;
  c.email = EmailIsValid(email);
  // A repeat passes only if the entry it repeats passes too.
  c.emailVerify = c.email && emailVerify && !StrCmp(email, emailVerify);
  c.password = PasswordIsValid(password);
  c.passwordVerify = c.password && passwordVerify && !StrCmp(password, passwordVerify);
  return c;
}

AccountPanelLook AccountPanelRow(uint32_t p) {
  static const float kRows[6][2] = {{0, 1}, {-3, 1}, {-1.6f, 0.46f}, {0, 1}, {-3, 1}, {-2.5f, 1}};
  // The value 4 wins over 8 when both are set. For p = 9 the variant is 2 and the row 1 * 3 + 2 =
  // 5, giving 191400 with -2.5 and 1.
  const uint32_t variant = (p & 4) ? 1 : (p & 8) ? 2 : 0;
  const uint32_t row = (p & 1) * 3 + variant;
  return AccountPanelLook{(p & 1) ? 191400u : 191398u, kRows[row][0], kRows[row][1]};
}
