// Icon cache lookups per second at 100, 90 and 50 % hits: the UI's cache
// (hash table of intrusive nodes and an intrusive LRU list) beside the
// usual libstdc++ LRU, a std::unordered_map of std::list iterators, on the
// same key trace with the same capacity (54, the item icons'). Loading an
// icon costs nothing in either, so only the bookkeeping is timed. The hit
// rates printed are those of the trace, measured by both caches.
#include <cstdint>
#include <cstdio>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/rtl/bench.h"
#include "ov/ui/uiicon.h"

namespace {

constexpr uint32_t CAPACITY = UI_ICON_ITEM_CAPACITY, LOOKUPS = 1 << 20;

class CBenchCache : public CUiIconCache {
 public:
  CBenchCache() : CUiIconCache(CAPACITY) {}
  HGrTexture LoadIcon(uint32_t) override {
    ++m_loads;
    return nullptr;
  }
  uint64_t m_loads = 0;
};

class CStdLru {
 public:
  HGrTexture Get(uint32_t key) {
    auto found = m_map.find(key);
    if (found != m_map.end()) {
      m_list.splice(m_list.begin(), m_list, found->second);
      return found->second->second;
    }
    ++m_loads;
    if (m_map.size() == CAPACITY) {
      m_map.erase(m_list.back().first);
      m_list.pop_back();
    }
    m_list.emplace_front(key, nullptr);
    m_map.emplace(key, m_list.begin());
    return nullptr;
  }
  uint64_t m_loads = 0;

 private:
  std::list<std::pair<uint32_t, HGrTexture>>                                      m_list;
  std::unordered_map<uint32_t, std::list<std::pair<uint32_t, HGrTexture>>::iterator> m_map;
};

uint32_t Next(uint64_t* state) {
  *state = *state * 6364136223846793005ull + 1442695040888963407ull;
  return (uint32_t)(*state >> 33);
}

// Keys of item icons: a hot set that stays cached (all 54 at 100 %, 8
// otherwise) asked with the hit rate, and keys never asked before.
std::vector<uint32_t> Trace(uint32_t hitPercent) {
  uint64_t              state = 177 + hitPercent;
  const uint32_t        hot   = hitPercent == 100 ? CAPACITY : 8;
  uint32_t              fresh = 1000000;
  std::vector<uint32_t> keys(LOOKUPS);
  for (uint32_t& k : keys)
    k = Next(&state) % 100 < hitPercent ? 1 + Next(&state) % hot * 7919 : fresh++;
  return keys;
}

}  // namespace

int main() {
  std::printf("%-6s %10s %18s %18s %8s\n", "hits", "measured", "UiIconCache/s", "std LRU/s", "ratio");
  for (uint32_t percent : {100u, 90u, 50u}) {
    const std::vector<uint32_t> keys = Trace(percent);
    CBenchCache                 ours;
    CStdLru                     ref;
    uint64_t                    ourLoads = 0, stdLoads = 0;
    uintptr_t                   sink     = 0;
    // One pass first, so that every timed pass starts from the same state.
    for (uint32_t k : keys)
      sink += (uintptr_t)ours.Get(k) + (uintptr_t)ref.Get(k);
    const double                ourTime  = BenchTime([&] {
      ours.m_loads = 0;
      for (uint32_t k : keys)
        sink += (uintptr_t)ours.Get(k);
      ourLoads = ours.m_loads;
    });
    const double stdTime = BenchTime([&] {
      ref.m_loads = 0;
      for (uint32_t k : keys)
        sink += (uintptr_t)ref.Get(k);
      stdLoads = ref.m_loads;
    });
    if (ourLoads != stdLoads) {
      std::printf("the caches disagree: %llu and %llu loads\n", (unsigned long long)ourLoads,
                  (unsigned long long)stdLoads);
      return 1;
    }
    const double measured = 100.0 * (double)(LOOKUPS - ourLoads) / LOOKUPS;
    std::printf("%5u%% %9.1f%% %18.0f %18.0f %8.2f\n", percent, measured, LOOKUPS / ourTime, LOOKUPS / stdTime,
                stdTime / ourTime);
    ours.Clear();
    if (sink)
      return 1;
  }
  return 0;
}
