// Login results of any size through the copy, the field reads and the
// follow-up steps, for every e-mail status and home territory they branch on.
#include <cstddef>
#include <cstdint>

#include "ov/ui/account/loginrecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t  record[LOGIN_RECORD_BYTES];
  uint32_t bytes = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)size;
  LoginRecordCopy(data, bytes, record);
  wchar_t email[ACCOUNT_NAME_CHARS + 1];
  LoginRecordEmail(record, email);
  uint32_t cells[3];
  if (LoginRecordCells(record, cells))
    for (uint32_t cell : cells)
      if (cell >= LOGIN_MATRIX_CELLS)
        __builtin_trap();
  for (uint32_t status = 0; status < 4; ++status)
    for (int territory = -2; territory < 9; ++territory)
      for (uint32_t from = LOGIN_STEP_VALIDATION; from <= LOGIN_STEP_MATRIX; ++from) {
        uint32_t  eula = 0;
        LoginStep step = LoginRecordNextStep(record, status, territory, (LoginStep)from, &eula);
        if (step == LOGIN_STEP_EULA && eula > 6)
          __builtin_trap();
        if (step < from)
          __builtin_trap();
      }
  return 0;
}
