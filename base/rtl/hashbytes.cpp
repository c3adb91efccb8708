// The program's small table-driven byte hash.
#include "base/rtl/hashbytes.h"

namespace {

const uint32_t kTable[256] = {
#include "base/rtl/hashbytes_table.inc"
};

}  // namespace

uint32_t HashBytes(const void* data, size_t bytes) { return HashBytesFrom(kHashBytesStart, data, bytes); }

// The running state is itself the result, with no final step, so a later call can carry on from
// it; zero bytes return it unchanged.
uint32_t HashBytesFrom(uint32_t h, const void* data, size_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i)
    h += kTable[h >> 24] ^ kTable[p[i]] ^ (h >> 6);
  return h;
}

uint32_t HashDword(uint32_t key) {
  // Shifts give 78 56 34 12 for 0x12345678 whatever the host's byte order.
  uint8_t b[4] = {(uint8_t)key, (uint8_t)(key >> 8), (uint8_t)(key >> 16), (uint8_t)(key >> 24)};
  return HashBytes(b, 4);
}
