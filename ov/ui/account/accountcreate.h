#pragma once
// Account creation: the checks of the e-mail and password page, the panel
// background of the account pages, and the creation wizard's frames.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  ACCOUNT_EMAIL_CHARS = 64,
  ACCOUNT_NEW_PASSWORD_CHARS = 101,
  ACCOUNT_PASSWORD_MIN = 7,
};

// The address rule "*@*.*" over the address lowered (ASCII letters).
bool EmailIsValid(const wchar_t* email);
// A new password: at least ACCOUNT_PASSWORD_MIN characters.
bool PasswordIsValid(const wchar_t* password);

// The page's four checks, in the order they are shown.
struct AccountEntryChecks {
  bool email, emailVerify, password, passwordVerify;
  bool All() const { return email && emailVerify && password && passwordVerify; }
};
// The repeated entries must equal the first ones exactly, case included.
AccountEntryChecks AccountCheckEntries(const wchar_t* email, const wchar_t* emailVerify, const wchar_t* password,
                                       const wchar_t* passwordVerify);

// The panel background of an account page with parameter p: its texture
// file and the colour adjustment's last two values (hue, saturation).
struct AccountPanelLook {
  uint32_t fileId;
  float    a, b;
};
AccountPanelLook AccountPanelRow(uint32_t p);
// The subclass that draws it (p = 4, 5, 8 or 9; others draw as 4).
FrameProc AccountPanelBackgroundProc(uint32_t p);

// What an entry page answers to ACCOUNT_PAGE_MSG_GET_DATA.
struct AccountCreateData {
  wchar_t email[ACCOUNT_EMAIL_CHARS];
  wchar_t password[ACCOUNT_NEW_PASSWORD_CHARS];
};
enum : uint32_t {
  ACCOUNT_PAGE_MSG_GET_DATA = 70,  // data: AccountCreateData*
  ACCOUNT_PAGE_NOTIFY_VALID = 6,
  ACCOUNT_PAGE_NOTIFY_INVALID = 7,
};
// The e-mail and password page ("ActCrEmail").
int AccountEmailPageProc(const FrameMsgHdr* hdr, void* data, void* result);
// Children of the page.
enum : int32_t {
  ACCOUNT_EMAIL_EDIT = 4,
  ACCOUNT_EMAIL_VERIFY_EDIT = 6,
  ACCOUNT_PASSWORD_EDIT = 8,
  ACCOUNT_PASSWORD_VERIFY_EDIT = 10,
  ACCOUNT_EMAIL_ERROR_IMG = 12,   // 12..15: one image per check
  ACCOUNT_EMAIL_ERROR_TEXT = 17,  // 17..20: one text per check
};
// The status image list all entry pages share: made with the first page,
// released with the last.
void            AccountStatusImagesAcquire();
void            AccountStatusImagesRelease();
HFrameImageList AccountStatusImages();
// Cells of the status images.
enum : uint32_t { ACCOUNT_CELL_PASSED = 1, ACCOUNT_CELL_FAILED = 3 };

// Children of the creation frame.
enum : int32_t {
  ACCOUNT_CREATE_BOTTOM_BAR = 0,
  ACCOUNT_CREATE_EMAIL = 4,
  ACCOUNT_CREATE_BTN_CREATE = 7,
  ACCOUNT_CREATE_TITLE = 13,
  ACCOUNT_CREATE_BTN_CANCEL = 14,
  ACCOUNT_CREATE_NET_CANCEL = 15,
  ACCOUNT_CREATE_ERROR = 17,
  ACCOUNT_CREATE_SUCCESS = 18,
};
// The creation frame notifies its parent when it is finished.
enum : uint32_t { ACCOUNT_CREATE_NOTIFY_DONE = 6 };
