#pragma once
// The login record of a login result as the login screens read it: a copy
// of bounded size whatever the server sent, its fields, and the follow-up
// steps a successful login takes before it is complete.

#include <cstdint>

#include "ov/ui/account/account.h"

// Copies the record into out (LOGIN_RECORD_BYTES). A record shorter than
// that, or none, is a failed login (logged): out holds a zeroed record
// with the client's "unexpected answer" result. Returns the result code.
uint32_t LoginRecordCopy(const void* data, uint32_t bytes, uint8_t out[LOGIN_RECORD_BYTES]);
uint32_t LoginRecordWord(const uint8_t* record, uint32_t at);
void     LoginRecordSetWord(uint8_t* record, uint32_t at, uint32_t value);
// The account name (64 UTF-16 units at byte 4), terminated.
void     LoginRecordEmail(const uint8_t* record, wchar_t out[ACCOUNT_NAME_CHARS + 1]);
// The matrix card challenge's three cells; false (logged) when one lies
// outside the card (above 80).
bool     LoginRecordCells(const uint8_t* record, uint32_t cells[3]);

// The follow-up steps of a successful login in their order.
enum LoginStep : uint32_t {
  LOGIN_STEP_VALIDATION,     // the e-mail status asks for the validation dialog
  LOGIN_STEP_EULA,           // the home territory's agreement is newer than the accepted one
  LOGIN_STEP_MATRIX,         // the matrix card challenge
  LOGIN_STEP_BAD_CHALLENGE,  // a challenge with cells off the card: refused
  LOGIN_STEP_DONE,
};
// The next step from `from` on (LOGIN_STEP_VALIDATION: the whole sequence);
// homeTerritory -1 is unknown. A territory outside 0..6 skips the EULA
// step, logged. eulaTerritory receives the territory for the EULA step.
LoginStep LoginRecordNextStep(const uint8_t* record, uint32_t mailStatus, int homeTerritory, LoginStep from,
                              uint32_t* eulaTerritory);
