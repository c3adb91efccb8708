#pragma once
// Account-name rules of the login page: the login-domain suffix shown after
// a name without an at sign (and sent with it), the marks of characters an
// account name may not hold, and whether the input allows a login.

#include <cstdint>

enum : uint32_t {
  LOGIN_TERRITORIES = 3,       // login territories 0..2; 3 is none
  ACCOUNT_NO_SUFFIX = 7,       // suffix territory without a suffix
  ACCOUNT_NAME_CHARS = 64,
  ACCOUNT_PASSWORD_CHARS = 101,
};

// The suffix territory of a name without an at sign, from the login
// territory (0..2, else none), the text language and the authentication
// server's territory (-1 when unknown).
uint32_t       AccountSuffixTerritory(uint32_t loginTerritory, uint32_t language, int serverTerritory);
// "@" and the territory's login-domain word; null for territories without one.
const wchar_t* AccountSuffixText(uint32_t territory);
// The typed name (at most size - 1 units) followed by the suffix when the
// name holds no at sign, cut to size - 1 units and terminated.
void           AccountFullName(const wchar_t* typed, uint32_t suffixTerritory, wchar_t* out, uint32_t size);
// One mark per typed character (at most count): 1 when an account name may
// not hold it. Returns the characters marked out.
uint32_t       AccountNameMarks(const wchar_t* typed, uint8_t* marks, uint32_t count);
// Complete when a name is typed and either a password is typed or the full
// name holds a backslash.
bool           AccountLoginIsComplete(const wchar_t* typed, const wchar_t* fullName, const wchar_t* password);

// Rows of the login dialog's territory drop list; the item data is the
// login territory the row gives the account-name box.
struct AccountTerritoryRow {
  uint32_t textId;
  uint32_t territory;
  uint32_t loginTerritory;
};
enum : uint32_t { ACCOUNT_TERRITORY_ROWS = 3 };
extern const AccountTerritoryRow kAccountTerritoryRows[ACCOUNT_TERRITORY_ROWS];

// The drop list's selected row (language 7 wants territory 5; otherwise the
// server's territory when it is 5 or 6, else 7) and whether the list shows
// (installation territory 5 or 6, or language 7).
struct AccountTerritoryChoice {
  uint32_t row;
  bool     shown;
};
AccountTerritoryChoice AccountLoginTerritoryChoice(uint32_t language, int serverTerritory, int installTerritory);

// What the account-name box does with its suffix label after a change: a
// name with an at sign or without a suffix territory loses the label; a
// label already showing the territory stays unless forced; else the label
// (created when missing, its territory then 7) shows the territory's suffix.
enum AccountSuffixAction { ACCOUNT_SUFFIX_REMOVE, ACCOUNT_SUFFIX_KEEP, ACCOUNT_SUFFIX_SET };
AccountSuffixAction AccountSuffixUpkeep(const wchar_t* typed, uint32_t suffixTerritory, bool hasLabel,
                                        uint32_t labelTerritory, bool force);
