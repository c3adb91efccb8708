#pragma once
// The login and account screens: the login frame with its login dialog, the
// account and password control and the message of the day.

#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/account/accountname.h"
#include "ov/ui/account/email.h"

// ---------------------------------------------------------------------------
// Login frame

// The login frame, child 0 of the pregame screen. Its create parameter goes
// on to the login dialog, which takes its defaults from the preferences and
// the command line instead.
int  AccountLoginFrame(const FrameMsgHdr* hdr, void* data, void* result);
// Logs in with the password (and the account name typed on the login page)
// when the login dialog exists.
void AccountLoginFrameForward(FrameId frame, const wchar_t* email, const wchar_t* password,
                              const wchar_t* characterName);

// The login frame's dialogs by number; each is the frame's child number + 10.
enum : uint32_t {
  DLG_EULA = 0,
  DLG_LOGIN = 1,
  DLG_MATRIX_CARD = 2,
  DLG_RENAME = 3,
  DLG_VALIDATION_ERROR = 4,
  DLG_CHOOSE_ACCOUNT = 5,
  DLG_SECONDARY_AUTH = 6,
  DIALOGS = 7,
  ACCOUNT_DLG_CHILD_BASE = 10,
};
// Children of the login frame.
enum : int32_t {
  ACCOUNT_FRAME_BOTTOM_BAR = 0,
  ACCOUNT_FRAME_HIDE_UI = 1,
  ACCOUNT_FRAME_RATING = 2,
  ACCOUNT_FRAME_RATING_REASON = 3,
  ACCOUNT_FRAME_MOTD = 4,
  ACCOUNT_FRAME_OPTIONS = 5,
  ACCOUNT_FRAME_BOX_ADDRESS = 8,     // message box: the address was changed
  ACCOUNT_FRAME_BOX_MAIL_SENT = 6,   // message box: validation mail sent
  ACCOUNT_FRAME_BOX_REFUSED = 7,     // message box: matrix card answer refused
  ACCOUNT_FRAME_RATING_TEXT = 9,
};
// Notifications of the login frame to its parent.
enum : uint32_t {
  ACCOUNT_FRAME_NOTIFY_DONE = 6,    // data: the login record (UI_LOGIN_RECORD_BYTES)
  ACCOUNT_FRAME_NOTIFY_CREATE = 7,  // value: the rating territory
  ACCOUNT_FRAME_NOTIFY_OTHER = 8,
};
// The application records the login screens take.
enum : uint32_t {
  ACCOUNT_APP_AUTH_TERRITORY = 10,
  ACCOUNT_APP_LOGIN = 14,
  ACCOUNT_APP_MAIL_STATUS = 15,
  ACCOUNT_APP_MOTD_FILE = 51,
  ACCOUNT_APP_MATRIX_RESULT = 191,
  ACCOUNT_APP_SECONDARY_AUTH = 205,
};

// The login record of a login result (record 14), as the game-server
// client delivers it: byte offsets of the fields the screens read.
enum : uint32_t {
  LOGIN_RECORD_BYTES = 304,
  LOGIN_RECORD_AT_RESULT = 0,
  LOGIN_RECORD_AT_EMAIL = 4,    // 64 UTF-16 units
  LOGIN_RECORD_AT_EULA = 272,
  LOGIN_RECORD_AT_MATRIX = 288,
  LOGIN_RECORD_AT_CELLS = 292,  // three words
  LOGIN_MATRIX_CELLS = 81,
};
// Sent with the login dialog's notification 6.
struct LoginNotify {
  const uint8_t* record;  // LOGIN_RECORD_BYTES
  uint32_t       mailStatus;
};

// ---------------------------------------------------------------------------
// Login dialog, login page container and the account and password control

int AccountLoginDialog(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter of the login dialog and the login page: the account name
// and the security character name (either may be null).
struct AccountLoginParam {
  const wchar_t* email;
  const wchar_t* characterName;
};
enum : uint32_t {
  ACCOUNT_LOGIN_MSG_SUBMIT = 70,          // data: the password
  ACCOUNT_LOGIN_MSG_CLEAR_ALL = 71,
  ACCOUNT_LOGIN_MSG_CLEAR_PASSWORD = 72,
  ACCOUNT_LOGIN_MSG_GET_DATA = 73,        // data: LoginData*
};
// Notifications of the login dialog.
enum : uint32_t {
  ACCOUNT_LOGIN_NOTIFY_DONE = 6,          // data: const LoginNotify*
  ACCOUNT_LOGIN_NOTIFY_CREATE = 7,
  ACCOUNT_LOGIN_NOTIFY_OTHER = 8,
  ACCOUNT_LOGIN_NOTIFY_CHOOSE = 9,        // the portal account has several game accounts
  ACCOUNT_LOGIN_NOTIFY_SECONDARY = 10,    // value: the portal's request kind
};
// Children of the login dialog.
enum : int32_t {
  ACCOUNT_LOGIN_PAGES = 1,
  ACCOUNT_LOGIN_BTN_LOGIN = 2,
  ACCOUNT_LOGIN_BTN_CREATE = 3,
  ACCOUNT_LOGIN_DRP_TERRITORY = 4,
  ACCOUNT_LOGIN_TXT_TERRITORY = 5,
  ACCOUNT_LOGIN_BTN_FORGOT = 6,
  ACCOUNT_LOGIN_URL_SUPPORT = 8,
  ACCOUNT_LOGIN_BTN_NETDIAG = 9,
  ACCOUNT_LOGIN_NET_CANCEL = 11,
  ACCOUNT_LOGIN_ERROR = 12,
};

// The login page container ("Login", "CtlLogin"): a tab page holding the
// account and password control; create parameter const AccountLoginParam*.
int AccountLoginPages(const FrameMsgHdr* hdr, void* data, void* result);
// The account and password control and its account-name box.
int AccountLoginLegacyProc(const FrameMsgHdr* hdr, void* data, void* result);
int AccountLoginNameProc(const FrameMsgHdr* hdr, void* data, void* result);

// Control messages of the login page.
enum : uint32_t {
  ACT_LOGIN_MSG_GET_DATA = 1070,        // data: LoginData*
  ACT_LOGIN_MSG_CLEAR_ALL = 1071,
  ACT_LOGIN_MSG_CLEAR_PASSWORD = 1072,
  ACT_LOGIN_MSG_IS_COMPLETE = 1073,     // result: uint32_t
  ACT_LOGIN_MSG_FOCUS_ACCOUNT = 1074,
  ACT_LOGIN_MSG_FOCUS = 1075,
  ACT_LOGIN_MSG_SET_TERRITORY = 1076,   // data: the login territory 0..2
};
// Styles the page container hands to the control.
enum : uint32_t {
  ACCOUNT_LOGIN_STYLE_FIXED_NAME = 0x1000,
  ACCOUNT_LOGIN_STYLE_NO_REMEMBER = 0x4000,
  ACCOUNT_LOGIN_STYLES = 0x1000 | 0x2000 | 0x4000 | 0x10000,
};
// Children of the control.
enum : int32_t {
  ACCOUNT_CTL_TXT_ACCOUNT = 0,
  ACCOUNT_CTL_EDIT_ACCOUNT = 1,
  ACCOUNT_CTL_BTN_REMEMBER = 2,
  ACCOUNT_CTL_TXT_PASSWORD = 3,
  ACCOUNT_CTL_EDIT_PASSWORD = 4,
};
// The account-name box: 82 copies the full name, 83 sets the login territory.
struct AccountNameCopy {
  uint32_t chars;  // the buffer's size with the terminator
  wchar_t* buffer;
};
enum : uint32_t { ACCOUNT_NAME_MSG_GET_FULL = 82, ACCOUNT_NAME_MSG_SET_TERRITORY = 83 };
// The suffix label's child code and its user data when it shows no suffix.
enum : int32_t { ACCOUNT_NAME_SUFFIX = 0 };

// What the login page hands out: the full account name and the password.
struct LoginData {
  wchar_t account[ACCOUNT_NAME_CHARS];
  wchar_t password[ACCOUNT_PASSWORD_CHARS];
};

// Where the login dialog's network diagnostics button finds the report's
// file name and starts the diagnostics (the program sets them; without them
// the button only logs).
void AccountSetNetDiag(const wchar_t* (*logName)(), void (*run)(const wchar_t* reportPath));

// The authentication server's territory: 0..6 once it reported one, -1
// while it is pending or when there is no connection.
int AccountAuthTerritory();

// ---------------------------------------------------------------------------
// Message of the day

// The frame ("Motd") and its announcement items (create parameter: a
// const MotdItemParam*).
int AccountMotdProc(const FrameMsgHdr* hdr, void* data, void* result);
int AccountMotdItemProc(const FrameMsgHdr* hdr, void* data, void* result);
struct MotdItemParam {
  const wchar_t* header;  // literal, used when headerId is MOTD_LITERAL_TEXT
  const wchar_t* body;
  uint32_t       headerId;
  uint32_t       bodyId;
  bool           expanded;
};
enum : int32_t { MOTD_CHILD_ANNOUNCE = 0, MOTD_CHILD_LIST = 1 };
enum : int32_t { MOTD_ITEM_BUTTON = 0, MOTD_ITEM_HEADER = 1, MOTD_ITEM_BODY = 2 };
enum : uint32_t { MOTD_FILE_ID = 10 };

// ---------------------------------------------------------------------------
// Declared here for callers; built with the account screens.

int AccountCreateProc(const FrameMsgHdr* hdr, void* data, void* result);
int AccountManageProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiSkillOfferProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// The login's follow-up dialogs. The login frame creates them with these
// create parameters and answers their notifications.

// "Eula": create parameter the home territory (0..6). Notifications: 6
// accepted (value: the version), 7 declined. Accept stays disabled until
// the text is present (a missing file is requested and read on arrival).
int EulaDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
// "ValidationError": create parameter a LoginNotify* whose status is 2 or 3.
// Notifications: 6 change the address, 7 leave the login, 8 go on, 9 the
// validation mail was sent again.
int EmailValidationDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
// "Rename": the change of address. Notifications: 6 done (data: the 260-byte
// result record), 7 cancelled.
int EmailChangeProc(const FrameMsgHdr* hdr, void* data, void* result);
// "MatrixCard": declared in ov/ui/account/matrixcard.h (MatrixCardDlgProc);
// the login frame checks the record with MatrixCardReadChallenge first.
// "ChooseAccount": lists GcApiGetGameAccountName's names. Notifications: 6
// chosen (data: the name, for GcApiChooseGameAccount), 7 cancelled.
int GameAccountChooseProc(const FrameMsgHdr* hdr, void* data, void* result);
// The secondary authentication; create parameter the portal's request kind
// (record 205). Notifications: 6 cancelled by the player (cancel the portal
// login), 8 ended by a login result, value: the result (close it, cancel
// nothing; after a failure the login dialog shows again with its error).
enum : uint32_t { SECONDARY_AUTH_NOTIFY_CANCEL = 6, SECONDARY_AUTH_NOTIFY_FINISHED = 8 };
int GameAccountSecondaryAuthProc(const FrameMsgHdr* hdr, void* data, void* result);
