// Throughput of the string and container primitives that every module uses:
// formatting, hashing, UTF-8 conversion, array appends and list relinking.
#include <chrono>
#include <cstdio>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/str.h"

namespace {

// Times the whole loop with two clock reads and divides by the rounds, so the printed figure is an
// average that includes the loop and the call to the body. The body gets the round number to vary
// its input. Rounds must not be 0, as it is the divisor.
template <class F>
void Bench(const char* name, unsigned rounds, F body) {
  auto start = std::chrono::steady_clock::now();
  for (unsigned i = 0; i < rounds; ++i)
    body(i);
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  printf("%-28s %10.1f ns per call (%u calls)\n", name, ns / rounds, rounds);
}

struct CNode {
  CListLink m_link;
};

// Being volatile, it forces each stored result to be written, so the compiler cannot drop the
// measured work as unused.
volatile uint32_t s_sink;

}  // namespace

int main() {
  wchar_t buf[256];
  Bench("StrPrintf int+string", 200000, [&](unsigned i) {
    s_sink = (uint32_t)StrPrintf(buf, 256, L"Frame %u: %s (%d)", i, L"name of the frame", -(int)i);
  });
  Bench("StrPrintf float", 200000, [&](unsigned i) { s_sink = (uint32_t)StrPrintf(buf, 256, L"%.3f", i * 0.25); });
  const wchar_t* text = L"Interface\\Frames\\CharacterSelect.frm";
  Bench("StrHash 36 chars", 1000000, [&](unsigned) { s_sink = StrHash(text); });
  char utf8[256];
  Bench("StrToUtf8 36 chars", 1000000, [&](unsigned) { s_sink = StrToUtf8(utf8, text, sizeof(utf8)); });
  // Reads the UTF-8 text left by the StrToUtf8 run above, so the two must stay in this order.
  Bench("StrFromUtf8 36 chars", 1000000, [&](unsigned) { s_sink = StrFromUtf8(buf, utf8, 256); });
  // One call here is 1000 appends to a fresh array, including its growth and destruction.
  Bench("CArray Add x1000", 2000, [&](unsigned i) {
    CArray<uint32_t> a;
    for (uint32_t k = 0; k < 1000; ++k)
      a.Add(k + i);
    s_sink = a.Count();
  });
  static CNode nodes[1024];
  LIST_DECLARE(CNode, m_link) list;
  for (CNode& n : nodes)
    list.LinkTail(&n);
  Bench("list relink", 2000000, [&](unsigned i) {
    // Both indexes agree when i is a multiple of 512 (512 * 7 = 3584, and 3584 & 1023 = 512). Null
    // is passed then, so a node is never named as its own neighbour.
    list.Link(&nodes[i & 1023], LIST_LINK_AFTER, &nodes[(i * 7) & 1023] == &nodes[i & 1023] ? nullptr
                                                                                              : &nodes[(i * 7) & 1023]);
  });
  list.UnlinkAll();
  return 0;
}
