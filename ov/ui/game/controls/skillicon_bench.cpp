// Skill icon cache acquisitions and lookups per second: the game's cache
// (hash table of intrusive records whose full list is the use order, bound
// by trims) beside the usual libstdc++ LRU, a std::unordered_map of
// std::list iterators with the same reference counts, on the same key trace
// with the same capacity (100, the trim of the game view's close). An acquisition is Acquire with an
// output and Release, a miss followed by a trim to the capacity; a lookup is
// GetTexture of a held icon. Loading a texture costs nothing here (the
// graphics layer's loads are stood in for), so only the bookkeeping is
// timed. The hit rates printed are those of the trace, measured by both.
#include <cstdint>
#include <cstdio>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/rtl/bench.h"
#include "ov/ui/game/controls/gmtexcache.h"

// The graphics layer and the file names, stood in for: no texture is made.
HGrTexture GrTextureLoad(const wchar_t*, uint32_t) { return nullptr; }
HGrTexture GrTextureCreateEmpty(unsigned, const GrDims&, unsigned, uint32_t) { return nullptr; }
void       GrTextureBltAll(HGrTexture, const GrPoint2&, HGrTexture, unsigned) {}
void       FileIdToName(uint32_t id, wchar_t name[3]) {
  name[0] = (wchar_t)(0x100 + id % 0xFF00);
  name[1] = (wchar_t)(0x100 + id / 0xFF00);
  name[2] = 0;
}

namespace {

constexpr uint32_t CAPACITY = 100, LOOKUPS = 1 << 20;

// The same contract on the standard containers: records counted by their
// holders, kept in order of last request, unheld ones evicted oldest first.
class CStdLru {
 public:
  struct Entry {
    uint32_t   key;
    HGrTexture texture;
    uint32_t   references;
  };
  using List = std::list<Entry>;
  HGrTexture Acquire(uint32_t key) {
    auto found = m_map.find(key);
    if (found == m_map.end()) {
      ++m_loads;
      m_list.push_back({key, nullptr, 0});
      found = m_map.emplace(key, std::prev(m_list.end())).first;
    } else {
      m_list.splice(m_list.end(), m_list, found->second);
    }
    ++found->second->references;
    return found->second->texture;
  }
  void Release(uint32_t key) { --m_map.find(key)->second->references; }
  void Trim(uint32_t limit) {
    size_t toFree = m_map.size() > limit ? m_map.size() - limit : 0;
    for (auto it = m_list.begin(); it != m_list.end() && toFree;) {
      if (it->references) {
        ++it;
        continue;
      }
      m_map.erase(it->key);
      it = m_list.erase(it);
      --toFree;
    }
  }
  HGrTexture Get(uint32_t key) {
    const uint64_t before = m_loads;
    HGrTexture     t      = Acquire(key);
    Release(key);
    if (m_loads != before)
      Trim(CAPACITY);
    return t;
  }
  HGrTexture Lookup(uint32_t key) {
    auto found = m_map.find(key);
    m_list.splice(m_list.end(), m_list, found->second);
    return found->second->texture;
  }
  uint64_t m_loads = 0;

 private:
  List                                         m_list;
  std::unordered_map<uint32_t, List::iterator> m_map;
};

// The game's cache used as an LRU of the same capacity.
struct COurs {
  Controls::TextureCache cache;
  uint64_t               loads = 0;
  HGrTexture Get(uint32_t key) {
    const uint32_t before = cache.Count();
    HGrTexture     t      = nullptr;
    cache.Acquire(key, &t);
    cache.Release(key);
    if (cache.Count() != before) {
      ++loads;
      cache.Trim(CAPACITY);
    }
    return t;
  }
};

uint32_t Next(uint64_t* state) {
  *state = *state * 6364136223846793005ull + 1442695040888963407ull;
  return (uint32_t)(*state >> 33);
}

// Icon file ids: a hot set that stays cached (all 100 at 100 %, 8
// otherwise) asked with the hit rate, and ids never asked before.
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
  std::printf("%-16s %10s %18s %18s %8s\n", "", "measured", "TextureCache/s", "std LRU/s", "ratio");
  uintptr_t sink = 0;
  for (uint32_t percent : {100u, 90u, 50u}) {
    const std::vector<uint32_t> keys = Trace(percent);
    COurs                       ours;
    CStdLru                     ref;
    uint64_t                    ourLoads = 0, stdLoads = 0;
    for (uint32_t k : keys)
      sink += (uintptr_t)ours.Get(k) + (uintptr_t)ref.Get(k);
    const double ourTime = BenchTime([&] {
      ours.loads = 0;
      for (uint32_t k : keys)
        sink += (uintptr_t)ours.Get(k);
      ourLoads = ours.loads;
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
    std::printf("acquire %5u%%   %9.1f%% %18.0f %18.0f %8.2f\n", percent, measured, LOOKUPS / ourTime,
                LOOKUPS / stdTime, stdTime / ourTime);
  }
  // Lookups of held icons (every one a hit, as GetTexture requires).
  {
    const std::vector<uint32_t> keys = Trace(100);
    COurs                       ours;
    CStdLru                     ref;
    for (uint32_t k = 0; k < CAPACITY; ++k) {
      ours.cache.Acquire(1 + k * 7919, nullptr);
      ref.Acquire(1 + k * 7919);
    }
    const double ourTime = BenchTime([&] {
      for (uint32_t k : keys) {
        HGrTexture t;
        ours.cache.GetTexture(k, &t);
        sink += (uintptr_t)t;
      }
    });
    const double stdTime = BenchTime([&] {
      for (uint32_t k : keys)
        sink += (uintptr_t)ref.Lookup(k);
    });
    std::printf("lookup  %5u%%   %9.1f%% %18.0f %18.0f %8.2f\n", 100u, 100.0, LOOKUPS / ourTime, LOOKUPS / stdTime,
                stdTime / ourTime);
    // Let the held icons go, so that the cache ends empty of references.
    for (uint32_t k = 0; k < CAPACITY; ++k)
      ours.cache.Release(1 + k * 7919);
  }
  return sink ? 1 : 0;
}
