// The avoid registry and the rising list under random creation, update and
// destruction of texts with arbitrary anchors and sizes (NaN and infinities
// among them): the pass ends, the registry, its count and the sorted list
// stay consistent, and rising placement ends.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "ov/ui/game/agenttext/agenttext.h"

namespace {
struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  float Float() {
    float v = 0;
    if (n >= 4) {
      memcpy(&v, p, 4);
      p += 4;
      n -= 4;
    }
    return v;
  }
};

struct Text : AtAvoidNode {
  float ax = 0, ay = 0, w = 0, h = 0;
  bool  inView = true;
  void  AvoidUpdate() override {
    m_hidden = !inView;
    if (!m_hidden) {
      m_box = AtBoxAround(ax, ay, 0, 0, w, h, 1024);
      m_posX = m_box.x0;
      m_posY = m_box.y0;
    }
  }
  void AvoidApply() override {}
};
void Detach(AtAvoidNode*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader             in{data, size};
  AtAvoidRegistry*   reg = new AtAvoidRegistry;
  std::vector<Text*> live;
  AtRisingList       rising;
  std::vector<AtRisingNode*> floats;
  bool               side = false;
  uint32_t           nextKey = 1;
  for (int step = 0; step < 256 && in.n; ++step) {
    switch (in.Byte() % 6) {
      case 0: {
        if (live.size() >= 64)
          break;
        Text* t = new Text;
        t->ax = in.Float(), t->ay = in.Float(), t->w = in.Float(), t->h = in.Float();
        t->inView = in.Byte() & 1;
        reg->Add(t, nextKey++);
        live.push_back(t);
        break;
      }
      case 1:
        if (!live.empty()) {
          const size_t i = in.Byte() % live.size();
          reg->Remove(live[i]);
          delete live[i];
          live.erase(live.begin() + (ptrdiff_t)i);
        }
        break;
      case 2:
        if (!live.empty()) {
          Text* t = live[in.Byte() % live.size()];
          t->ax = in.Float(), t->ay = in.Float();
          t->inView = in.Byte() & 1;
        }
        break;
      case 3: {
        const uint32_t n = (uint32_t)live.size();
        const uint32_t pushes = reg->Update();
        ASSERT(pushes <= n * (n ? n - 1 : 0) / 2);
        uint32_t shown = 0;
        for (AtAvoidNode* s = reg->SortedHead(); s; s = reg->SortedNext(s)) {
          ASSERT(!s->m_hidden);
          ++shown;
        }
        uint32_t want = 0;
        for (Text* t : live)
          want += t->inView ? 1 : 0;
        ASSERT(shown == want);
        break;
      }
      case 4: {
        if (floats.size() >= 32)
          break;
        AtRisingNode* f = new AtRisingNode;
        const float   x = in.Float(), y = in.Float(), w = in.Float(), h = in.Float();
        f->m_box = {x, y, x + w, y + h};
        AtRisingPlace(rising, f, 4, &side);
        rising.LinkHead(f);
        floats.push_back(f);
        break;
      }
      default:
        if (!floats.empty()) {
          const size_t i = in.Byte() % floats.size();
          delete floats[i];  // the link takes itself out
          floats.erase(floats.begin() + (ptrdiff_t)i);
        }
        break;
    }
    uint32_t count = 0;
    for (AtAvoidNode* a = reg->Head(); a; a = reg->Next(a)) {
      ASSERT(reg->Find(a->m_key) == a);
      ++count;
    }
    ASSERT(count == reg->Count() && count == live.size());
  }
  ASSERT(reg->DeleteAll(Detach) == live.size());
  ASSERT(reg->Count() == 0);
  delete reg;
  for (AtRisingNode* f : floats)
    delete f;
  return 0;
}
