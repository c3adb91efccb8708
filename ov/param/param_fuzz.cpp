// The command line is untrusted input: any text parses without a crash.
#include "ov/param/param.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring line;
  for (size_t i = 0; i + 1 < size; i += 2)
    line.push_back((wchar_t)(data[i] | data[i + 1] << 8));
  ParamResetForTest();
  ParamInitFrom(line.c_str());
  for (uint32_t id = PARAM_STRING_FIRST; id < PARAM_STRING_FIRST + PARAM_STRINGS; ++id)
    (void)ParamGetString(id);
  return 0;
}
