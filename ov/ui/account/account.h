#pragma once
// Declared here for callers; built with the login and account screens.

#include "engine/frame/frame.h"

int AccountCreateProc(const FrameMsgHdr* hdr, void* data, void* result);
int AccountManageProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiSkillOfferProc(const FrameMsgHdr* hdr, void* data, void* result);

// The login frame, child 0 of the pregame screen, and the password it logs
// in with when the game root logs in automatically.
int  AccountLoginFrame(const FrameMsgHdr* hdr, void* data, void* result);
void AccountLoginFrameForward(FrameId frame, const wchar_t* email, const wchar_t* password,
                              const wchar_t* characterName);

// Declared here for callers; built with the login's follow-up dialogs (EULA,
// e-mail validation and change, matrix card, game account choice and
// secondary authentication). Each is a frame procedure the login frame
// opens as one of its dialogs.

// What the login dialog hands the login frame after a login: the login
// record (304 bytes) and the e-mail status of record 15.
struct LoginNotify {
  const void* record;
  uint32_t    emailStatus;
};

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
// The secondary authentication; create parameter the value of record 205.
// Notifications: 6 cancelled by the player (cancel the portal login), 8
// ended by a login result (close it, cancel nothing).
enum : uint32_t { SECONDARY_AUTH_NOTIFY_CANCEL = 6, SECONDARY_AUTH_NOTIFY_FINISHED = 8 };
int GameAccountSecondaryAuthProc(const FrameMsgHdr* hdr, void* data, void* result);
