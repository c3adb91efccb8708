// Event 35 notices come from the authentication server through the
// game-server client: any sequence of records of codes 38, 39, 40 and 44,
// of any length, with local adds, moves and removals between them, leaves
// the friend list's ids, counters and hashes in agreement, without a crash
// or an assertion. Each step: a byte choosing the step, a length byte, the
// record's bytes (names drawn from few letters so that they meet).
#include <cstdlib>
#include <vector>

#include "base/rtl/propctx.h"
#include "ov/friend/friendcli.h"
#include "ov/friend/testing/friend_doubles.h"

namespace {
const uint32_t kCodes[4] = {38, 39, 40, 44};

// Record bytes: a byte b becomes b (keys and words) or, at the offsets of
// name units, one of four letters or the terminator.
void Fill(std::vector<uint8_t>* r, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < r->size(); ++i) {
    const uint8_t b = i < n ? p[i] : 0;
    (*r)[i]         = (b & 0x80) ? (uint8_t)("ABab"[b & 3]) : (uint8_t)(b & 7);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The game thread's property context: refused requests encode their texts.
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  friend_doubles::Reset();
  FriendCliStart();
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t step = data[at];
    const uint8_t len  = data[at + 1];
    at += 2;
    const size_t   avail = size - at < len ? size - at : len;
    const uint8_t* p     = data + at;
    at += avail;
    if (step < 0xC0) {
      // A record of the chosen code, up to 120 bytes long.
      std::vector<uint8_t> r(len % 121);
      Fill(&r, p, avail);
      FriendOnRecord(kCodes[step & 3], (uint32_t)r.size(), r.data());
    } else {
      const wchar_t names[4][2] = {L"A", L"B", L"a", L"C"};
      uint32_t      index       = 0;
      const FriendEntry* f       = nullptr;
      for (uint32_t k = 0; k <= (uint32_t)(len & 7); ++k)
        if (!(f = FriendEnum(&index)))
          break;
      switch (step & 3) {
        case 0: FriendAdd(names[len & 3], names[(len >> 2) & 3], (len >> 4) % 6); break;
        case 1:
          if (f)
            FriendMove(f->friendId, (len >> 3) % 5);
          break;
        case 2:
          if (f)
            FriendRemove(f->friendId);
          break;
        default: FriendIsCategory2(names[len & 3]); break;
      }
    }
    if (!FriendCheckTables())
      abort();
  }
  FriendClear();
  if (!FriendCheckTables())
    abort();
  FriendCliStop();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
