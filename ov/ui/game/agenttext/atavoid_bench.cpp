// One avoidance pass over 50, 200 and 800 texts: the intrusive registry and
// sorted lists beside the same algorithm on std::vector with
// std::stable_sort, with the allocations each makes per pass. Printed, not
// asserted: the intrusive pass is meant to take at most 1.1 times the
// vector's time and to allocate nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/rtl/mem.h"
#include "ov/ui/game/agenttext/agenttext.h"

namespace {
std::atomic<uint64_t> g_allocs{0};
}
// Counted, then the program's own heap (the link lets this definition win).
void* operator new(size_t n) {
  ++g_allocs;
  return MemNew(n);
}
void operator delete(void* p) noexcept { MemDelete(p); }
void operator delete(void* p, size_t) noexcept { MemDelete(p); }

namespace {
struct Text : AtAvoidNode {
  float ax = 0, ay = 0;
  void  AvoidUpdate() override {
    m_hidden = false;
    m_box = AtBoxAround(ax, ay, 0, 0, 43, 13, 1280);
    m_posX = m_box.x0;
    m_posY = m_box.y0;
  }
  void AvoidApply() override {}
};

struct Plain {
  float    ax, ay;
  MathRect box;
  float    posY;
};

uint32_t VectorPass(std::vector<Plain>& texts, std::vector<Plain*>& order) {
  order.clear();
  for (Plain& t : texts) {
    t.box = AtBoxAround(t.ax, t.ay, 0, 0, 43, 13, 1280);
    t.posY = t.box.y0;
    order.push_back(&t);
  }
  std::stable_sort(order.begin(), order.end(), [](const Plain* a, const Plain* b) {
    return (a->box.y0 + a->box.y1) / 2 < (b->box.y0 + b->box.y1) / 2;
  });
  uint32_t pushes = 0;
  for (size_t k = 1; k < order.size(); ++k) {
    Plain* r = order[k];
    for (size_t j = k; j-- > 0;) {
      const Plain* a = order[j];
      if (AtBoxesOverlap(a->box, r->box)) {
        const float d = a->box.y1 - r->box.y0;
        r->box.y0 = a->box.y1;
        r->box.y1 += d;
        r->posY += d;
        ++pushes;
        j = k;
      }
    }
  }
  return pushes;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}
}  // namespace

int main() {
  printf("%6s %14s %14s %7s %12s %12s\n", "texts", "intrusive us", "vector us", "ratio", "allocs/pass", "vec allocs");
  for (unsigned n : {50u, 200u, 800u}) {
    srand(132);
    AtAvoidRegistry    reg;
    std::vector<Text>  texts(n);
    std::vector<Plain> plain(n);
    for (unsigned i = 0; i < n; ++i) {
      const float x = 200 + (float)(rand() % 880), y = 100 + (float)(rand() % 500);
      texts[i].ax = plain[i].ax = x;
      texts[i].ay = plain[i].ay = y;
      reg.Add(&texts[i], i + 1);
    }
    std::vector<Plain*> order;
    order.reserve(n);
    const unsigned passes = n <= 50 ? 5000 : n <= 200 ? 500 : 15;
    reg.Update();
    VectorPass(plain, order);
    // Alternating rounds, so that neither gains from the machine's state.
    double   s1 = 0, s2 = 0;
    uint64_t n1 = 0, n2 = 0;
    uint32_t p1 = 0, p2 = 0;
    for (unsigned round = 0; round < 4; ++round) {
      uint64_t a0 = g_allocs.load();
      auto     t0 = std::chrono::steady_clock::now();
      for (unsigned k = 0; k < passes; ++k)
        p1 += reg.Update();
      auto     t1 = std::chrono::steady_clock::now();
      uint64_t a1 = g_allocs.load();
      for (unsigned k = 0; k < passes; ++k)
        p2 += VectorPass(plain, order);
      auto     t2 = std::chrono::steady_clock::now();
      uint64_t a2 = g_allocs.load();
      s1 += Seconds(t0, t1), s2 += Seconds(t1, t2);
      n1 += a1 - a0, n2 += a2 - a1;
    }
    const unsigned total = 4 * passes;
    const double us1 = s1 / total * 1e6, us2 = s2 / total * 1e6;
    printf("%6u %14.1f %14.1f %7.2f %12.1f %12.1f%s\n", n, us1, us2, us1 / us2, (double)n1 / total,
           (double)n2 / total, p1 == p2 ? "" : "  (push counts differ)");
    for (Text& t : texts)
      reg.Remove(&t);
  }
  return 0;
}
