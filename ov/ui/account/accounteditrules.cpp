// The navigation rules of account management and its data pages' checks.
#include "ov/ui/account/accountedit.h"

#include <algorithm>

#include "base/rtl/str.h"

// The reset style is tested first, so it wins over every account type.
uint32_t AccountEditStartState(uint32_t accountType, uint32_t styles) {
  if (styles & ACCOUNT_EDIT_STYLE_RESET)
    return ACCOUNT_EDIT_STATE_RESET;
  switch (accountType) {
    case 4:
    case 13: return 19;
    case 8: return 21;
    case 9: return 18;
    // Every other type, any the server may send included, gets the plain
    // menu.
    default: return ACCOUNT_EDIT_STATE_MENU;
  }
}

// The target depends on the menu the button sits on. In state 19 both password and address give 6;
// in state 21 address gives 10 while password falls through to the common password page. An
// unknown button gives 0xFFFFFFFF, which AccountEditOpensWeb rejects.
uint32_t AccountEditMenuNext(int32_t button, uint32_t state) {
  switch (button) {
    case ACCOUNT_EDIT_TYPE_NAME_BTN: return state == 17 ? 5 : 11;
    case ACCOUNT_EDIT_TYPE_PASSWORD_BTN:
      return state == 18 ? 7 : state == 19 ? 6 : state == 20 ? 9 : (uint32_t)ACCOUNT_EDIT_STATE_PASSWORD;
    case ACCOUNT_EDIT_TYPE_ADDRESS_BTN:
      return state == 18 ? 7 : state == 19 ? 6 : state == 20 ? 8 : state == 21 ? 10 : (uint32_t)ACCOUNT_EDIT_STATE_ADDRESS;
    default: return 0xFFFFFFFFu;
  }
}

bool AccountEditOpensWeb(uint32_t nextState) { return nextState >= 2 && nextState <= 11; }

AccountEditLook AccountEditStateLook(uint32_t state) {
  switch (state) {
    case 2: return {147, L"ActEdit-Base"};
    case 3: return {146, L"ActEdit-Base"};
    case 5:
    case 11: return {148, L"ActEdit-Base"};
    case 13:
    case 14: return {339, L"ActEdit-Base"};
    case 15:
    case 17: return {149, L"ActEdit-TypeDefault"};
    case 18: return {151, L"ActEdit-TypePellix"};
    case 19: return {150, L"ActEdit-TypePellix"};
    case 20: return {152, L"ActEdit-TypePellix"};
    case 21: return {153, L"ActEdit-TypeSindrel"};
    default: return {80, L"ActEdit-Base"};
  }
}

bool AccountResetIsValid(const wchar_t* email) { return EmailIsValid(email); }

// The repeat must match exactly, letter case included, and is tested for null before StrCmp reads
// it. The password only has to be non-empty.
bool AccountEmailChangeIsValid(const wchar_t* email, const wchar_t* repeat, const wchar_t* password) {
  return EmailIsValid(email) && repeat && !StrCmp(email, repeat) && password && password[0];
}

// Only the new password has to pass PasswordIsValid; the current one merely has to be non-empty.
bool AccountPasswordChangeIsValid(const wchar_t* current, const wchar_t* next, const wchar_t* repeat) {
  return current && current[0] && PasswordIsValid(next) && repeat && !StrCmp(next, repeat);
}

bool AccountAddressFieldsValid(const AccountAddress& a) {
  return a.first[0] && a.last[0] && a.city[0] && a.postal[0] && (a.line1[0] || a.line2[0]);
}

// The code __ heads kFirstCountries, so its row sorts to the top, yet it does not count as a
// chosen country.
bool AccountAddressCountryValid(const wchar_t* code) { return code && code[0] && StrCmp(code, L"__"); }

namespace {
const wchar_t* const kFirstCountries[] = {L"__", L"CA", L"FR", L"DE", L"IT", L"ES", L"GB", L"US"};
constexpr size_t     FIRST_COUNTRIES = sizeof kFirstCountries / sizeof kFirstCountries[0];
// The rank is the index in kFirstCountries, so DE gives 3. A null or unlisted code gives 8, one
// past the last index, and sorts after all listed ones.
size_t CountryRank(const AccountCountry& c) {
  for (size_t i = 0; i < FIRST_COUNTRIES; ++i)
    if (c.code && !StrCmp(c.code, kFirstCountries[i]))
      return i;
  return FIRST_COUNTRIES;
}
}  // namespace

bool AccountCountryBefore(const AccountCountry& x, const AccountCountry& y) {
  const size_t rx = CountryRank(x), ry = CountryRank(y);
  if (rx != ry)
    return rx < ry;
  // Names decide only between two unlisted countries. Rows with the same listed code compare as
  // equal both ways, which keeps the ordering strict as the sort requires.
  return rx == FIRST_COUNTRIES && StrCmpI(x.name ? x.name : L"", y.name ? y.name : L"") < 0;
}

void AccountCountrySort(AccountCountry* rows, size_t count) {
  std::stable_sort(rows, rows + count, AccountCountryBefore);
}
