// Login records of any size through the follow-up checks: the matrix
// challenge, the EULA step and the address checks on server text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ov/ui/account/email.h"
#include "ov/ui/account/eula.h"
#include "ov/ui/account/matrixcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t cells[MATRIX_CHALLENGES] = {};
  if (MatrixCardReadChallenge(data, (uint32_t)size, cells) == MATRIX_CHALLENGE_ASKED)
    for (uint32_t c : cells) {
      uint32_t cell = 0;
      if (!MatrixCardGridCell(c, &cell) || cell % 10 == 0 || cell < 11 || cell > 99)
        abort();
    }
  if (size >= 8) {
    uint32_t version;
    int32_t territory = (int32_t)(data[0] | data[1] << 8 | data[2] << 16 | (uint32_t)data[3] << 24);
    EulaNeeded(territory, data[4], &version);
    EulaFileName((uint32_t)territory, data[5]);
  }
  // The server's texts (the record's account name) as addresses.
  std::vector<wchar_t> text(size / 2 + 1);
  EulaDecode(data, size, text.data());
  const wchar_t* start = EulaTextStart(text.data());
  wchar_t marked[EMAIL_CHARS];
  EmailChangeCheck(start, start, L"old@mail.example", marked);
  return 0;
}
