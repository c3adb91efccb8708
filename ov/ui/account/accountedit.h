#pragma once
// Account management: the wizard's navigation rules, its pages and frame.

#include <cstddef>
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/account/accountcreate.h"

enum : uint32_t {
  ACCOUNT_EDIT_STATES = 24,
  ACCOUNT_EDIT_STATE_ADDRESS = 2,
  ACCOUNT_EDIT_STATE_PASSWORD = 3,
  ACCOUNT_EDIT_STATE_EMAIL = 11,
  ACCOUNT_EDIT_STATE_RESET = 13,
  ACCOUNT_EDIT_STATE_RESET_WEB = 14,
  ACCOUNT_EDIT_STATE_MENU = 15,
  ACCOUNT_EDIT_STYLE_RESET = 0x2000,
  ACCOUNT_EDIT_URL_WEB = 17,
  ACCOUNT_EDIT_URL_SINDREL = 34,
};

// Children of the management frame.
enum : int32_t {
  ACCOUNT_EDIT_WEB = 1,
  ACCOUNT_EDIT_ADDRESS = 2,
  ACCOUNT_EDIT_BOTTOM_BAR = 3,
  ACCOUNT_EDIT_BTN_CANCEL = 7,
  ACCOUNT_EDIT_BTN_CHANGE = 8,
  ACCOUNT_EDIT_BTN_PREV = 9,
  ACCOUNT_EDIT_BTN_NEXT = 10,
  ACCOUNT_EDIT_BTN_RESET = 12,
  ACCOUNT_EDIT_TITLE = 13,
  ACCOUNT_EDIT_EMAIL = 14,
  ACCOUNT_EDIT_PASSWORD = 15,
  ACCOUNT_EDIT_PASSWORD_RESET = 16,
  ACCOUNT_EDIT_TYPE_EXPLAIN = 17,
  ACCOUNT_EDIT_TYPE_NAME_BTN = 18,
  ACCOUNT_EDIT_TYPE_PASSWORD_BTN = 20,
  ACCOUNT_EDIT_TYPE_ADDRESS_BTN = 21,
  ACCOUNT_EDIT_SINDREL = 23,
  ACCOUNT_EDIT_ERROR = 28,
  ACCOUNT_EDIT_MESSAGE = 29,
  ACCOUNT_EDIT_NET_CANCEL = 30,  // + the transaction kind
};
// Transaction kinds.
enum : uint32_t { ACCOUNT_KIND_EMAIL = 2, ACCOUNT_KIND_RESET = 4, ACCOUNT_KIND_PASSWORD = 5 };
enum : uint32_t { ACCOUNT_EDIT_NOTIFY_DONE = 6 };

// The first state: the password reset, or the menu of the account type.
uint32_t AccountEditStartState(uint32_t accountType, uint32_t styles);
// The menu button's next state from the current state (none for another
// child).
uint32_t AccountEditMenuNext(int32_t button, uint32_t state);
// Next states the account web page handles.
bool AccountEditOpensWeb(uint32_t nextState);
struct AccountEditLook {
  uint32_t       title;
  const wchar_t* form;
};
AccountEditLook AccountEditStateLook(uint32_t state);

// The pages that hand data to the wizard answer ACCOUNT_PAGE_MSG_GET_DATA:
// the reset page an address (ACCOUNT_EMAIL_CHARS units), the e-mail page an
// AccountCreateData (new address and password), the password page this.
struct AccountPasswordData {
  wchar_t current[ACCOUNT_NEW_PASSWORD_CHARS];
  wchar_t next[ACCOUNT_NEW_PASSWORD_CHARS];
};
// The checks of the data pages: the address rule, the password rule and
// exact repeats.
bool AccountResetIsValid(const wchar_t* email);
bool AccountEmailChangeIsValid(const wchar_t* email, const wchar_t* repeat, const wchar_t* password);
bool AccountPasswordChangeIsValid(const wchar_t* current, const wchar_t* next, const wchar_t* repeat);

// The explanation page of the web-handled changes: notifies 71 with a
// uint32_t* the wizard fills with its state (on creation and when shown),
// 70 when its child 0 reports 6.
int AccountWebPageProc(const FrameMsgHdr* hdr, void* data, void* result);
// The data pages: the explanation with entry boxes (children from 2, in
// order) and their check. The reset page notifies 7 when the address
// passes, 8 when not; the e-mail and password pages 6 and 7.
int AccountResetPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int AccountEmailChangePageProc(const FrameMsgHdr* hdr, void* data, void* result);
int AccountPasswordPageProc(const FrameMsgHdr* hdr, void* data, void* result);
enum : int32_t { ACCOUNT_PAGE_FIRST_EDIT = 2 };
enum : uint32_t { ACCOUNT_WEB_NOTIFY_CLOSE = 70, ACCOUNT_WEB_NOTIFY_STATE = 71 };

// The postal address record of the address page, field by field in this
// order (UTF-16 units, terminated within their sizes).
struct AccountAddress {
  uint32_t lead;
  wchar_t  first[28];
  wchar_t  last[28];
  wchar_t  line1[32];
  wchar_t  line2[32];
  wchar_t  postal[12];
  wchar_t  city[28];
  wchar_t  country[28];
};
// Names, city and postal code hold text and at least one address line does.
bool AccountAddressFieldsValid(const AccountAddress& address);
// Any country but the "choose one" row's "__".
bool AccountAddressCountryValid(const wchar_t* code);
// The country list's order: "__", "CA", "FR", "DE", "IT", "ES", "GB", "US"
// first, in this order; every other row after them by name, without case.
struct AccountCountry {
  const wchar_t* name;
  const wchar_t* code;
};
bool AccountCountryBefore(const AccountCountry& x, const AccountCountry& y);
void AccountCountrySort(AccountCountry* rows, size_t count);

// The postal address page ("ActCrAddress"): ACCOUNT_PAGE_MSG_GET_DATA fills
// an AccountAddress, ACCOUNT_ADDRESS_MSG_SET takes one. Notifies 6 after a
// change when all fields and the country are valid, else 7.
int AccountAddressPageProc(const FrameMsgHdr* hdr, void* data, void* result);
enum : uint32_t { ACCOUNT_ADDRESS_MSG_SET = 71 };
enum : int32_t {
  ACCOUNT_ADDRESS_FIRST = 1,
  ACCOUNT_ADDRESS_LAST = 3,
  ACCOUNT_ADDRESS_LINE1 = 6,
  ACCOUNT_ADDRESS_LINE2 = 8,
  ACCOUNT_ADDRESS_CITY = 10,
  ACCOUNT_ADDRESS_POSTAL = 12,
  ACCOUNT_ADDRESS_COUNTRY = 14,
  ACCOUNT_ADDRESS_ERROR_IMG = 16,
  ACCOUNT_ADDRESS_ERROR = 18,
};
