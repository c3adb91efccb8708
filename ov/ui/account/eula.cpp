// The EULA step's rules.
#include "ov/ui/account/eula.h"

#include "base/rtl/log.h"
#include "ov/const/const.h"

bool EulaNeeded(int32_t territory, uint32_t accepted, uint32_t* version) {
  *version = 0;
  // The sign is tested before the cast; -1 would otherwise be looked up as 4294967295.
  const ConstEula* row = territory >= 0 ? ConstEulaFind((uint32_t)territory) : nullptr;
  if (!row) {
    LogMsg(1, "Eula: no agreement for territory %d, step skipped", territory);
    return false;
  }
  *version = row->version;
  // Version 0 asks for nothing, whatever was accepted.
  return row->version && row->version != accepted;
}

const wchar_t* EulaFileName(uint32_t territory, uint32_t language) {
  const ConstEula* row = ConstEulaFind(territory);
  if (!row)
    return nullptr;
  return row->files[language < EULA_LANGUAGES ? language : 0];
}

// Builds each unit from two bytes, low byte first: 3B D5 gives 0xD53B.
size_t EulaDecode(const void* bytes, size_t count, wchar_t* out) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  size_t n = count / 2;
  for (size_t i = 0; i < n; ++i)
    out[i] = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
  out[n] = 0;
  return n;
}

// The result points into text, so whoever frees the text must keep the original pointer.
const wchar_t* EulaTextStart(const wchar_t* text) { return text[0] == 0xFEFF ? text + 1 : text; }
