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
