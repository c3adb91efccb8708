/*
 * Turns the bytes of a login result into a fixed-size local record and decides from it which
 * follow-up step comes next. LoginRecordCopy has to run first: the other readers take a bare
 * pointer without a length and index it at fixed offsets, so they need a full LOGIN_RECORD_BYTES
 * buffer. LoginRecordNextStep keeps no state between calls; the caller passes the step to resume
 * from.
 */
#include "ov/ui/account/loginrecord.h"

#include <cstring>

#include "base/rtl/log.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"

// Built byte by byte, lowest first, so neither alignment nor host byte order matters: 01 02 00 00
// reads as 513.
uint32_t LoginRecordWord(const uint8_t* record, uint32_t at) {
  return (uint32_t)record[at] | (uint32_t)record[at + 1] << 8 | (uint32_t)record[at + 2] << 16 |
         (uint32_t)record[at + 3] << 24;
}

void LoginRecordSetWord(uint8_t* record, uint32_t at, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i)
    record[at + i] = (uint8_t)(value >> (8 * i));
}

uint32_t LoginRecordCopy(const void* data, uint32_t bytes, uint8_t out[LOGIN_RECORD_BYTES]) {
  // Zeroing comes before the check so that a refused record reads as an empty name and no matrix
  // challenge.
  memset(out, 0, LOGIN_RECORD_BYTES);
  if (!data || bytes < LOGIN_RECORD_BYTES) {
    LogMsg(2, "Login: result of %u bytes refused", data ? bytes : 0);
    LoginRecordSetWord(out, LOGIN_RECORD_AT_RESULT, GC_LOGIN_UNEXPECTED);
    return GC_LOGIN_UNEXPECTED;
  }
  memcpy(out, data, LOGIN_RECORD_BYTES);
  return LoginRecordWord(out, LOGIN_RECORD_AT_RESULT);
}

void LoginRecordEmail(const uint8_t* record, wchar_t out[ACCOUNT_NAME_CHARS + 1]) {
  for (uint32_t i = 0; i < ACCOUNT_NAME_CHARS; ++i)
    out[i] = (wchar_t)(record[LOGIN_RECORD_AT_EMAIL + 2 * i] | record[LOGIN_RECORD_AT_EMAIL + 2 * i + 1] << 8);
  out[ACCOUNT_NAME_CHARS] = 0;
}

bool LoginRecordCells(const uint8_t* record, uint32_t cells[3]) {
  bool good = true;
  // The loop runs on after a bad cell, because the log line below prints all three.
  for (uint32_t i = 0; i < 3; ++i) {
    cells[i] = LoginRecordWord(record, LOGIN_RECORD_AT_CELLS + 4 * i);
    good = good && cells[i] < LOGIN_MATRIX_CELLS;
  }
  if (!good)
    LogMsg(2, "Login: matrix card challenge %u, %u, %u refused", cells[0], cells[1], cells[2]);
  return good;
}

LoginStep LoginRecordNextStep(const uint8_t* record, uint32_t mailStatus, int homeTerritory, LoginStep from,
                              uint32_t* eulaTerritory) {
  if (from <= LOGIN_STEP_VALIDATION &&
      (mailStatus == NET_MAIL_VALIDATION_RETURNED || mailStatus == NET_MAIL_VALIDATION_REJECTED))
    return LOGIN_STEP_VALIDATION;
  if (from <= LOGIN_STEP_EULA && homeTerritory != -1) {
    // The sign is tested before the cast, which would turn -5 into a huge territory number.
    const ConstEula* row = homeTerritory >= 0 ? ConstEulaFind((uint32_t)homeTerritory) : nullptr;
    if (!row)
      LogMsg(2, "Login: no agreement for home territory %d, skipped", homeTerritory);
    else if (row->version && row->version != LoginRecordWord(record, LOGIN_RECORD_AT_EULA)) {
      if (eulaTerritory)
        *eulaTerritory = (uint32_t)homeTerritory;
      return LOGIN_STEP_EULA;
    }
  }
  if (from <= LOGIN_STEP_MATRIX && LoginRecordWord(record, LOGIN_RECORD_AT_MATRIX)) {
    uint32_t cells[3];
    return LoginRecordCells(record, cells) ? LOGIN_STEP_MATRIX : LOGIN_STEP_BAD_CHALLENGE;
  }
  return LOGIN_STEP_DONE;
}
