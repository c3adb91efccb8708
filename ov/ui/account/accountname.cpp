/*
 * Works out which login-domain suffix belongs to a typed account name, builds the full name from
 * it, and judges the input for the login page. The suffix territory comes from the login
 * territory, language and server; that number then selects the suffix text and tells the label
 * upkeep whether to remove, keep or set the label. The drop list's table supplies the login
 * territories that feed the first step. The functions hold no state, so callers pass in
 * everything, the label's present territory included.
 */
#include "ov/ui/account/accountname.h"

#include "base/rtl/str.h"

namespace {

bool HasChar(const wchar_t* text, wchar_t c) {
  for (; text && *text; ++text)
    if (*text == c) return true;
  return false;
}

// Characters of an account name: a-z, 0-9 and + - . _ @ ; and backslash,
// upper-case ASCII letters counting as lower case.
bool IsAccountChar(wchar_t c) {
  if (c >= L'A' && c <= L'Z') c = (wchar_t)(c - L'A' + L'a');
  if ((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9')) return true;
  return HasChar(L"+-._@;\\", c);
}

}  // namespace

// The first match wins: login territory, then language, then server. With login territory 0,
// language 6 and server 4 the result is 3, because the language is asked before the server.
uint32_t AccountSuffixTerritory(uint32_t loginTerritory, uint32_t language, int serverTerritory) {
  if (loginTerritory == 2) return 6;
  if (loginTerritory == 1) return 5;
  if (language == 1) return 1;
  if (language == 6) return 3;
  if (language == 8) return 4;
  if (serverTerritory == 1 || serverTerritory == 3 || serverTerritory == 4) return (uint32_t)serverTerritory;
  return ACCOUNT_NO_SUFFIX;
}

const wchar_t* AccountSuffixText(uint32_t territory) {
  switch (territory) {
    case 1: return L"@korea.orvanta.example";
    case 3: return L"@taiwan.orvanta.example";
    case 4: return L"@japan.orvanta.example";
    case 5: return L"@partner-kr.orvanta.example";
    case 6: return L"@partner-cn.orvanta.example";
    default: return nullptr;
  }
}

void AccountFullName(const wchar_t* typed, uint32_t suffixTerritory, wchar_t* out, uint32_t size) {
  if (!size) return;
  // The length is both the place where the suffix starts and the part of size already used. For
  // "me", territory 1 and size 8, six units remain and the result is "me@kore".
  const unsigned length = StrCopyLen(out, typed ? typed : L"", size);
  const wchar_t* suffix = HasChar(out, L'@') ? nullptr : AccountSuffixText(suffixTerritory);
  if (suffix) StrCopy(out + length, suffix, size - length);
}

uint32_t AccountNameMarks(const wchar_t* typed, uint8_t* marks, uint32_t count) {
  uint32_t n = 0;
  for (; typed && typed[n] && n < count; ++n) marks[n] = IsAccountChar(typed[n]) ? 0 : 1;
  return n;
}

bool AccountLoginIsComplete(const wchar_t* typed, const wchar_t* fullName, const wchar_t* password) {
  // The typed name is tested, not the full one, because the full name of an empty box can still
  // hold the suffix.
  if (!typed || !*typed) return false;
  return (password && *password) || HasChar(fullName, L'\\');
}

const AccountTerritoryRow kAccountTerritoryRows[ACCOUNT_TERRITORY_ROWS] = {
    {47369, 7, 0}, {47368, 5, 1}, {47759, 6, 2}};

AccountTerritoryChoice AccountLoginTerritoryChoice(uint32_t language, int serverTerritory, int installTerritory) {
  // Language 7 overrides the server. Territory 7 is the fallback and matches row 0, which is also
  // the starting row.
  uint32_t wanted = 7;
  if (language == 7) wanted = 5;
  else if (serverTerritory == 5 || serverTerritory == 6) wanted = (uint32_t)serverTerritory;
  AccountTerritoryChoice choice = {0, installTerritory == 5 || installTerritory == 6 || language == 7};
  for (uint32_t i = 0; i < ACCOUNT_TERRITORY_ROWS; ++i)
    if (kAccountTerritoryRows[i].territory == wanted) choice.row = i;
  return choice;
}

AccountSuffixAction AccountSuffixUpkeep(const wchar_t* typed, uint32_t suffixTerritory, bool hasLabel,
                                        uint32_t labelTerritory, bool force) {
  if (HasChar(typed, L'@') || suffixTerritory == ACCOUNT_NO_SUFFIX) return ACCOUNT_SUFFIX_REMOVE;
  // A missing label counts as showing no suffix. That value was ruled out for suffixTerritory
  // above, so the comparison fails and a label gets set.
  const uint32_t shown = hasLabel ? labelTerritory : ACCOUNT_NO_SUFFIX;
  return shown == suffixTerritory && !force ? ACCOUNT_SUFFIX_KEEP : ACCOUNT_SUFFIX_SET;
}
