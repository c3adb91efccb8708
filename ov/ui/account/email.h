#pragma once
// Change of the account's e-mail address: the checks made before anything
// is sent, and the transactions the validation dialog cancels.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  EMAIL_CHARS = 64,
  EMAIL_PASSWORD_CHARS = 101,
  EMAIL_TEXT_BAD = 1276,       // parameter: the checked copy, '#' at bad characters
  EMAIL_TEXT_SAME = 317,       // the new address is the current one
  EMAIL_TEXT_MISMATCH = 316,   // the confirmation differs
  // Transaction kinds: the resend of the validation mail and the change.
  EMAIL_KIND_RESEND = 3,
  EMAIL_KIND_CHANGE = 2,
};
// E-mail status of a login (record 15): the validation mail came back or was refused.
enum : uint32_t { NET_MAIL_VALIDATION_RETURNED = 2, NET_MAIL_VALIDATION_REJECTED = 3 };

// Submit is offered when all three boxes hold text.
bool     EmailChangeComplete(const wchar_t* next, const wchar_t* confirm, const wchar_t* password);
// 0 when the change may be sent; else the error text to show. marked (at
// least EMAIL_CHARS units) gets the checked copy of the new address.
uint32_t EmailChangeCheck(const wchar_t* next, const wchar_t* confirm, const wchar_t* current, wchar_t* marked);
