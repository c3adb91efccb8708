// Random buffers through the record walk: every record it dispatches lies
// within the buffer, and malformed runs end with result 9.

#include <cstddef>
#include <cstdint>

#include "base/rtl/err.h"
#include "engine/gr/ddiwalk.h"

namespace {

struct Span {
  const uint8_t* begin;
  const uint8_t* end;
};

int Check(void* param, const uint8_t* rec, uint32_t bytes) {
  const Span* span = static_cast<const Span*>(param);
  ASSERT(rec >= span->begin && bytes >= 8 && !(bytes & 3) && rec + bytes <= span->end);
  uint32_t code = DdiRead<DdiCmdHeader>(rec).code;
  return (int)(code % 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Span span{data, data + size};
  int  result = DdiWalk(data, (uint32_t)size, Check, &span);
  ASSERT(result >= 0 && result <= 9 && result != 2 && result != 3);
  return 0;
}
