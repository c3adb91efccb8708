#pragma once
// The login screen's cases of uihost_run.exe: the case name says what the
// player does on the login frame the pregame shows; the account is the
// program's "-email" option, the password the variable OV_UIHOST_PASSWORD,
// put into the password box as typed text. Lines of uihost.log the cases write (after
// "uihost: "):
//   login dialog shown|hidden, account <name>
//   record <code> <first word>      application records 10, 14, 15, 51, 191
//   dialog <name> open|closed        the login frame's dialogs
//   net cancel shown                 the network-wait dialog showed
//   box <code> shown                 a message or error box of the screens
//   game root notified <id>          the pregame's notifications
//   motd items <n>                   the message of the day's items, as they change
//   picture <name> <x0> <y0> <x1> <y1>   dialog <name>'s rectangle, read back
//                                    into "<name>.raw" ({width, height}, ARGB rows)
//
// Cases: "login-screen" (nothing typed), "login" (password, then Log In),
// "login-cancel" (and cancel the wait), "login-eula-accept",
// "login-eula-decline", "login-matrix" (keypad 1, 2, 3, then Submit),
// "login-matrix-cancel", "login-choose" (the first game account),
// "login-validate" (the validation dialog's "continue", then Accept, then
// the keypad), "login-motd" (nothing typed; ends two seconds after the
// screen showed).

// Whether the case is one of these.
bool UiHostLoginCase(const char* name);
// Acts at each half-second tick from the fourth on; false once the case has
// ended.
bool UiHostLoginTick(unsigned tick);

#include <string>

#include "engine/frame/frame.h"

// What uihost_login_run.cpp's cases share with those of
// uihost_login2_run.cpp, which run in the same course.
namespace uihost_login {
FrameId LoginFrame();
FrameId Dialog(uint32_t dialog);
// The message of the day's list of items (item n is its child n).
FrameId MotdItems();
// A click as the player's: only on a shown and enabled button.
bool Click(FrameId button, const char* what);
// Text put into an edit box as typed.
void Type(FrameId edit, const wchar_t* text);
// The dialog's picture at the end of the next render, once per name; true
// while one is pending.
void Picture(FrameId dialog, const char* name);
bool PicturePending();
// Whether the application record `code` (one of those logged) came.
bool RecordSeen(uint32_t code);
// The case's course has ended: the run stops two ticks later unless a step
// still holds it.
void End();
}  // namespace uihost_login

// uihost_login2_run.cpp's cases: "login-secondary" (the code 246810, then
// Submit), "login-secondary-wrong" (the code 000000), "login-secondary-cancel"
// (Cancel), "login-resend" (the validation mail again, then OK and on),
// "login-change" (a new address), "login-choose-cancel" (the choice of game
// account cancelled), "login-keys" (F9 before and after the
// login), "login-controls" (the hide-interface toggle and the support link;
// no login), "login-motd-links" (a web link and a "file:" link of the
// message of the day; no login), "login-motd-late" (until the file arrives
// and two ticks more; no login). Lines (after "uihost: "):
//   open <address>              an address the shell was asked to open
//   web link asked              the root asked before opening a link
//   box address shown           the box of the changed address
//   bottom bar shown|none       the login frame's bottom bar
//   login dialog visible|hidden after the secondary code's dialog closed
bool UiHostLogin2Case(const std::string& name);
// Whether the case logs in (types the password and clicks Log In).
bool UiHostLogin2LogsIn(const std::string& name);
// Each tick once the screen showed; true while the case still acts.
bool UiHostLogin2Step(const std::string& name, unsigned tick);
