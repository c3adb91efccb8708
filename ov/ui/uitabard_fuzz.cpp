// The cape registry under random requests and releases, held by eight
// stand-in controls the way the control holds its id (the new one acquired
// before the old one is released), checked against a small model: one
// record per description, references as held, freed ids reused last-first,
// nothing left at the end.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "base/rtl/err.h"
#include "ov/const/const.h"
#include "ov/ui/uitabard.h"

namespace {

struct Model {
  std::map<std::vector<uint8_t>, uint32_t> ids;  // description -> id
  std::map<uint32_t, uint32_t>             refs;  // id -> references
  std::vector<uint32_t>                    freed;
  uint32_t                                 next = 1;
};

std::vector<uint8_t> Bytes(const UiTabardDesc& d) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&d);
  return std::vector<uint8_t>(p, p + sizeof(d));
}

void Release(Model& m, std::vector<uint8_t>& key, uint32_t& held) {
  if (!held)
    return;
  UiTabardRelease(held);
  if (!--m.refs[held]) {
    m.refs.erase(held);
    m.ids.erase(key);
    m.freed.push_back(held);
  }
  held = 0;
  key.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int CONTROLS = 8;
  static Model m;  // the registry lives for the process: its freed ids carry over
  uint32_t held[CONTROLS] = {};
  std::vector<uint8_t> keys[CONTROLS];
  for (size_t at = 0; at + 3 <= size; at += 3) {
    const uint8_t op = data[at], a = data[at + 1], b = data[at + 2];
    const int     c  = op % CONTROLS;
    if ((op >> 3) % 4 == 3) {
      Release(m, keys[c], held[c]);
    } else {
      // A few colours, designs and styles, so that descriptions repeat.
      ConstTabard     design = {a % 3u, 0, 0, b % 2u, 0, 0, (a >> 4) % 2u};
      UiTabardRequest request = {(b >> 1) % 3u, (a & 8) ? &design : nullptr};
      const uint32_t  styles  = ((b >> 4) & 3u) << 13;  // none, 0x2000, 0x4000, both
      UiTabardDesc    desc;
      uint32_t        id = 0;
      std::vector<uint8_t> key;
      if (UiTabardDescribe(request, styles, &desc)) {
        key = Bytes(desc);
        id  = UiTabardAcquire(desc);
        auto found = m.ids.find(key);
        if (found != m.ids.end()) {
          ASSERT(found->second == id);
        } else {
          uint32_t want = m.next;
          if (!m.freed.empty()) {
            want = m.freed.back();
            m.freed.pop_back();
          } else {
            ++m.next;
          }
          ASSERT(want == id);
          m.ids[key] = id;
        }
        ++m.refs[id];
      } else {
        ASSERT(!request.teamColorId && !request.design);
      }
      Release(m, keys[c], held[c]);
      held[c] = id;
      keys[c] = key;
    }
    ASSERT(UiTabardRecordCount() == m.ids.size());
    for (const auto& r : m.refs)
      ASSERT(UiTabardRefCount(r.first) == r.second);
  }
  for (int c = 0; c < CONTROLS; ++c)
    Release(m, keys[c], held[c]);
  ASSERT(UiTabardRecordCount() == 0);
  return 0;
}
