// Opens arbitrary bytes as a chunk container, reads every chunk and its
// strings, and checks that writing it back gives a container of the same
// chunks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/services/riff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size || !RiffGetType(size, data))
    return 0;
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, size, data);
  if (!riff)
    abort();
  CArray<uint8_t> written;
  RiffWrite(riff, &written);
  if (written.Count() != RiffSize(riff))
    abort();
  std::vector<uint8_t> out(written.begin(), written.end());
  HRiff again = RiffOpen(0, out.size(), out.data());
  CArray<uint8_t> out2;
  RiffWrite(again, &out2);
  if (std::vector<uint8_t>(out2.begin(), out2.end()) != out)
    abort();
  // Walk the chunks of the written form and read strings out of each.
  for (size_t off = RIFF_HEADER_BYTES; off + 8 <= out.size();) {
    uint32_t id, n;
    memcpy(&id, &out[off], 4);
    memcpy(&n, &out[off + 4], 4);
    size_t got;
    const uint8_t* p = RiffChunkLock(riff, id, &got);
    if (!p || got != n || memcmp(p, &out[off + 8], n))
      abort();
    const uint8_t* cur = p;
    std::wstring w;
    while (RiffReadString(&cur, p + got, &w)) {
    }
    cur = p;
    while (RiffReadStringA(&cur, p + got)) {
    }
    RiffChunkUnlock(riff, id);
    off += 8 + n;
  }
  HandleClose(again);
  HandleClose(riff);
  return 0;
}
