// The store's per-frame art prefetch on the start page (both categories)
// with every file ready, beside the same lookups in a std::unordered_map of
// the same nodes: the time of one frame's prefetch and the ratio.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "ov/ui/store/storeart.h"
#include "ov/ui/store/testing/art_doubles.h"

namespace {

struct StdNode {
  uint32_t fileId;
  void*    file;
  uint32_t ready;
};

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// CPU seconds per call of fn over at least 0.05 s.
template <class F>
double CpuTime(F fn) {
  unsigned     runs  = 0;
  const double start = CpuSeconds();
  double       elapsed;
  do {
    for (int i = 0; i < 64; ++i)
      fn();
    runs += 64;
    elapsed = CpuSeconds() - start;
  } while (elapsed < 0.05);
  return elapsed / runs;
}

// The shortest of several runs of each, the two taking turns so that both
// meet the same load of the machine.
template <class F, class G>
void Compare(F ours, G theirs, double* oursTime, double* theirsTime) {
  *oursTime = *theirsTime = 1e9;
  for (int run = 0; run < 15; ++run) {
    *oursTime   = std::min(*oursTime, CpuTime(ours));
    *theirsTime = std::min(*theirsTime, CpuTime(theirs));
  }
}

}  // namespace

int main() {
  const uint32_t region = 1;
  // The files of both categories, in prefetch order; all present and read.
  std::vector<uint32_t> ids;
  for (uint32_t c = 0; c < 2; ++c) {
    const ConstStoreCategory* category = ConstStoreGetCategory(c);
    for (const ConstStoreProduct* const* p = category->first; p <= category->last; ++p)
      if ((*p)->region == region || (*p)->region == 0)
        for (uint32_t id : {(*p)->image, (*p)->art[0], (*p)->art[1], (*p)->art[2]})
          if (id)
            ids.push_back(id);
  }
  auto& s = StoreArtDoubles::S();
  s.present.insert(ids.begin(), ids.end());
  s.read.insert(ids.begin(), ids.end());
  for (uint32_t c = 0; c < 2; ++c)
    StoreArtPrefetchCategory(ConstStoreGetCategory(c), region);

  std::unordered_map<uint32_t, StdNode> map;
  for (uint32_t id : ids)
    map.emplace(id, StdNode{id, nullptr, 1});

  volatile uint32_t sink = 0;
  double            ours, std_;
  Compare([&] {
    for (uint32_t c = 0; c < 2; ++c)
      StoreArtPrefetchCategory(ConstStoreGetCategory(c), region);
  },
  [&] {
    uint32_t ready = 0;
    for (uint32_t c = 0; c < 2; ++c) {
      const ConstStoreCategory* category = ConstStoreGetCategory(c);
      for (const ConstStoreProduct* const* p = category->first; p <= category->last; ++p) {
        if ((*p)->region != region && (*p)->region != 0)
          continue;
        for (uint32_t id : {(*p)->image, (*p)->art[0], (*p)->art[1], (*p)->art[2]}) {
          if (!id)
            continue;
          auto found = map.find(id);
          ready += found != map.end() && found->second.ready;
        }
      }
    }
    sink = sink + ready;
  },
  &ours, &std_);
  // CPU time, the shortest of 15 runs of each.
  std::printf("%-28s %12s %14s\n", "prefetch, both categories", "files", "ns per frame");
  std::printf("%-28s %12zu %14.1f\n", "store art cache", ids.size(), ours * 1e9);
  std::printf("%-28s %12zu %14.1f\n", "std::unordered_map", ids.size(), std_ * 1e9);
  std::printf("ratio (cache / unordered_map): %.2f\n", ours / std_);
  StoreArtClear();
  return 0;
}
