// Encoder of the compressed stream format: hash-chain match search with one
// step of lazy evaluation, blocks cut by match density, Huffman codes limited
// to 31 bits.
#include <algorithm>
#include <cstring>

#include "base/compress/cmp.h"
#include "base/compress/cmpformat.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"

using namespace cmp;

namespace {

enum : unsigned {
  WINDOW_HASH_MASK = 0x7FFF,
  WINDOW_MASK      = WINDOW_SIZE - 1,
  DELTA_HASH_SIZE  = 1u << 18,
  MAX_BLOCK        = 16 * SYMBOL_GROUP,
  CUT_MATCHES      = 5120,
  MAX_POSSIBLE_BITS = 48,
  CHAIN_LIMIT      = 256,  // the 256th candidate is never examined
  LONG_KEY         = 8,    // bytes of the second chains' key
  WALK_FIRST       = 2,    // old-source places walked before anything else
  WALK_LONGER      = 24,   // buckets this small are always walked
  VIEW_AFTER       = 16,   // walks of a bucket before it is sorted
  LONG_DELTA       = 64,   // a match this long: the data is much like the old source
  STATE_WALK       = 0xFE,
  STATE_VIEW       = 0xFF,
};
constexpr int32_t EMPTY_WINDOW_HEAD = -(int32_t)WINDOW_SIZE - 1;  // always out of reach

// Distinct pseudo-random values summed over a few bytes to hash them.
struct HashTable {
  uint32_t t[256];
  constexpr HashTable() : t() {
    t[0] = 0x2EB3C21D;
    t[1] = 0xA6F1D482;
    t[2] = 0xBE24628F;
    t[3] = 0x35699E30;
    uint32_t x = 0x9E3779B9;
    for (unsigned i = 4; i < 256;) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      bool seen = false;
      for (unsigned j = 0; j < i; ++j)
        seen |= t[j] == x;
      if (!seen)
        t[i++] = x;
    }
  }
};
constexpr HashTable s_hash;

inline uint32_t Hash3(const uint8_t* p) {
  return (s_hash.t[p[0]] + s_hash.t[p[1]] + s_hash.t[p[2]]) & WINDOW_HASH_MASK;
}
inline uint32_t LongHash(uint64_t bytes) {
  return (uint32_t)((bytes * 0x9E3779B97F4A7C15ull) >> 49);  // 15 bits
}
inline uint32_t Hash6(const uint8_t* p) {
  return (s_hash.t[p[0]] + s_hash.t[p[1]] + s_hash.t[p[2]] + s_hash.t[p[3]] + s_hash.t[p[4]] +
          s_hash.t[p[5]]) & (DELTA_HASH_SIZE - 1);
}

}  // namespace

uint32_t cmp::g_packedIndexLimit = 1u << 24;  // positions fit in 24 bits

// Code assignment: per length, rising symbols take falling codes, starting
// from 1 at length 1; after each length the next start is 2c + 1.
void cmp::AssignCodes(const uint8_t* lengths, unsigned n, uint32_t* codes) {
  unsigned count[MAX_CODE_BITS + 1] = {};
  for (unsigned s = 0; s < n; ++s)
    ++count[lengths[s]];
  int64_t next[MAX_CODE_BITS + 1] = {};
  int64_t c = 1;
  for (unsigned L = 1; L <= MAX_CODE_BITS; ++L) {
    next[L] = c;
    c = 2 * (c - count[L]) + 1;
  }
  for (unsigned s = 0; s < n; ++s)
    codes[s] = lengths[s] ? (uint32_t)next[lengths[s]]-- : 0;
}

namespace {

struct ItemCode {
  uint32_t codes[ITEM_SYMBOLS];
  ItemCode() { AssignCodes(s_itemCodeBits, ITEM_SYMBOLS, codes); }
};

const ItemCode& Items() {
  static const ItemCode s_items;
  return s_items;
}

}  // namespace

unsigned cmp::BuildLengths(const uint32_t* counts, unsigned N, uint8_t* lengths) {
  ASSERT(N <= LITLEN_DELTA);
  unsigned n = N;
  while (n && !counts[n - 1])
    --n;
  memset(lengths, 0, n);
  uint16_t order[LITLEN_DELTA];
  unsigned m = 0;
  for (unsigned s = 0; s < n; ++s)
    order[s] = (uint16_t)s;
  std::sort(order, order + n, [&](uint16_t a, uint16_t b) {
    return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
  });
  while (m < n && counts[order[m]])
    ++m;
  if (m < 2)
    return n;

  // One array of 2m - 1 nodes in rising weight: leaves in rising count order
  // interleaved with sums of the two oldest nodes not yet combined.
  struct Node { uint32_t weight; int16_t left, right; };
  Node nodes[2 * LITLEN_DELTA];
  unsigned size = 0, leaf = 0, comb = 0;
  auto leafWeight = [&](unsigned i) { return counts[order[m - 1 - i]]; };
  auto addLeaf = [&] {
    nodes[size++] = {leafWeight(leaf), -1, (int16_t)(m - 1 - leaf)};
    ++leaf;
  };
  addLeaf();
  addLeaf();
  while (size < 2 * m - 1) {
    bool canSum = comb + 1 < size;
    if (canSum && (leaf == m || nodes[comb].weight + nodes[comb + 1].weight < leafWeight(leaf))) {
      nodes[size++] = {nodes[comb].weight + nodes[comb + 1].weight, (int16_t)comb, (int16_t)(comb + 1)};
      comb += 2;
    } else {
      addLeaf();
    }
  }

  // Leaves per depth, walking down from the root (children come before parents).
  uint8_t depth[2 * LITLEN_DELTA];
  int groupCount[MAX_POSSIBLE_BITS] = {};
  depth[size - 1] = 0;
  for (unsigned i = size; i--;) {
    ASSERT(depth[i] < MAX_POSSIBLE_BITS);
    if (nodes[i].left < 0) {
      ++groupCount[depth[i]];
    } else {
      depth[nodes[i].left] = depth[nodes[i].right] = (uint8_t)(depth[i] + 1);
    }
  }
  // Limit lengths to 31 bits; every move keeps the code complete.
  for (unsigned g = MAX_POSSIBLE_BITS - 1; g > MAX_CODE_BITS; --g) {
    while (groupCount[g] > 0) {
      unsigned j = g - 2;
      while (j && !groupCount[j])
        --j;
      groupCount[g] -= 2;
      groupCount[g - 1] += 1;
      groupCount[j + 1] += 2;
      groupCount[j] -= 1;
    }
  }
  ASSERT(!groupCount[0]);
  unsigned next = 0;
  for (unsigned L = 1; L <= MAX_CODE_BITS; ++L)
    for (int k = 0; k < groupCount[L]; ++k)
      lengths[order[next++]] = (uint8_t)L;
  ASSERT(next == m);
  return n;
}

namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return v;
}

// The first byte, in memory order, where two loaded words differ (diff != 0).
inline uint32_t FirstDifference(uint64_t diff) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return (uint32_t)__builtin_clzll(diff) / 8;
#else
  return (uint32_t)__builtin_ctzll(diff) / 8;
#endif
}

// Bytes equal at a and b from `len` on, up to `limit` (both readable there).
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t len, uint32_t limit) {
  while (len + 8 <= limit) {
    uint64_t diff = Load64(a + len) ^ Load64(b + len);
    if (diff)
      return len + FirstDifference(diff);
    len += 8;
  }
  while (len < limit && a[len] == b[len])
    ++len;
  return len;
}

inline void Store32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

// Entries of the old source's index: a position with a tag of its first four
// bytes; a candidate whose tag differs cannot match.
struct WideEntry {
  uint32_t pos, head;  // head: the four bytes themselves
  static WideEntry Make(uint32_t pos, uint32_t bytes) { return {pos, bytes}; }
  static uint32_t Tag(uint32_t bytes) { return bytes; }
  uint32_t Pos() const { return pos; }
  uint32_t TagOf() const { return head; }
};
struct PackedEntry {
  uint32_t v;  // position << 8 | an 8-bit mix of the four bytes
  static PackedEntry Make(uint32_t pos, uint32_t bytes) { return {pos << 8 | Tag(bytes)}; }
  static uint32_t Tag(uint32_t bytes) { return (bytes * 0x9E3779B1u) >> 24; }
  uint32_t Pos() const { return v >> 8; }
  uint32_t TagOf() const { return v & 0xFF; }
};
// A place of a sorted bucket.
struct ViewEntry {
  uint64_t key;    // eight bytes after those the bucket's places share
  uint64_t key2;   // and the eight after them
  uint32_t pos;    // in the old source
  uint16_t lcp;    // bytes in common with the place before
  uint8_t place;   // within the bucket
  uint8_t unused;
};
// The first bytes that a sorted bucket's places share.
struct ViewHead {
  uint8_t bytes[8];
};
struct Match {
  uint32_t length = 0;  // 0: none
  uint32_t from = 0;    // window: coded distance; delta: old-source position
  bool delta = false;
};

class Encoder {
public:
  Encoder(uint8_t* out, uint32_t outLimit, const uint8_t* src, uint32_t n, const uint8_t* old,
          uint32_t oldN, bool delta)
      : m_out(out), m_wp(out), m_end(out + (outLimit & ~3u)), m_src(src), m_n(n), m_old(old),
        m_oldN(oldN), m_delta(delta) {
    // A block lists at most one entry per byte; positions below the window
    // size index the chains directly.
    size_t listEntries = std::min<uint32_t>(MAX_BLOCK, n);
    m_lit = static_cast<uint16_t*>(ALLOC(listEntries * sizeof(uint16_t)));
    m_dist = static_cast<uint16_t*>(ALLOC(listEntries * sizeof(uint16_t)));
    m_head = static_cast<int32_t*>(ALLOC(WINDOW_SIZE * sizeof(int32_t)));
    m_prev = static_cast<uint16_t*>(ALLOC(std::min<uint32_t>(WINDOW_SIZE, n) * sizeof(uint16_t)));
    m_order = static_cast<uint16_t*>(ALLOC(std::min<uint32_t>(WINDOW_SIZE, n) * sizeof(uint16_t)));
    m_inserted = static_cast<uint16_t*>(ALLOCZERO(WINDOW_SIZE * sizeof(uint16_t)));
    m_longHead = static_cast<int32_t*>(ALLOC(WINDOW_SIZE * sizeof(int32_t)));
    m_longPrev = static_cast<uint16_t*>(ALLOC(std::min<uint32_t>(WINDOW_SIZE, n) * sizeof(uint16_t)));
    for (unsigned i = 0; i < WINDOW_SIZE; ++i)
      m_head[i] = m_longHead[i] = EMPTY_WINDOW_HEAD;
    if (delta) {
      // The old source's index: each bucket's positions side by side, the
      // latest first (the order of a chain built by inserting in rising
      // order), each with a tag of its first four bytes, so that a search
      // reads one run of memory and touches the old data only for likely
      // matches. Sources below 16 MiB pack position and tag in one word. A
      // search never looks past a bucket's first CHAIN_LIMIT - 1 places, so
      // only those are kept.
      m_offs = static_cast<int32_t*>(ALLOC(listEntries * sizeof(int32_t)));
      m_dstart = static_cast<uint32_t*>(ALLOCZERO((DELTA_HASH_SIZE + 1) * sizeof(uint32_t)));
      uint32_t indexed = oldN > 6 ? oldN - 6 : 0;
      m_packed = oldN < g_packedIndexLimit;
      // The sum over six bytes rolls: one byte enters and one leaves, forward
      // to count the buckets and backward to fill them.
      uint32_t sum = indexed ? s_hash.t[old[0]] + s_hash.t[old[1]] + s_hash.t[old[2]] + s_hash.t[old[3]] +
                                   s_hash.t[old[4]] + s_hash.t[old[5]]
                             : 0;
      for (uint32_t i = 0; i < indexed; ++i) {
        ++m_dstart[(sum & (DELTA_HASH_SIZE - 1)) + 1];
        sum += s_hash.t[old[i + 6]] - s_hash.t[old[i]];
      }
      for (unsigned h = 0; h < DELTA_HASH_SIZE; ++h)
        m_dstart[h + 1] = m_dstart[h] + std::min<uint32_t>(m_dstart[h + 1], CHAIN_LIMIT - 1);
      uint32_t kept = m_dstart[DELTA_HASH_SIZE];
      // Which six-byte strings the kept places begin with, as bits of a
      // table about eight times their count: most searches in unrelated data
      // end at one bit.
      m_seenShift = 64 - 16;
      while (m_seenShift > 64 - 30 && (1ull << (64 - m_seenShift)) < 8ull * kept)
        --m_seenShift;
      m_seen = static_cast<uint64_t*>(ALLOCZERO(((1ull << (64 - m_seenShift)) / 64) * sizeof(uint64_t)));
      m_bucketState = static_cast<uint8_t*>(ALLOCZERO(DELTA_HASH_SIZE));
      // Filled from the latest position down, each bucket from its start.
      uint32_t* fill = static_cast<uint32_t*>(ALLOC(DELTA_HASH_SIZE * sizeof(uint32_t)));
      memcpy(fill, m_dstart, DELTA_HASH_SIZE * sizeof(uint32_t));
      if (m_packed)
        m_dpacked = static_cast<PackedEntry*>(ALLOC((size_t)(kept ? kept : 1) * sizeof(PackedEntry)));
      else
        m_dwide = static_cast<WideEntry*>(ALLOC((size_t)(kept ? kept : 1) * sizeof(WideEntry)));
      for (uint32_t i = indexed; i--;) {
        sum += s_hash.t[old[i]] - s_hash.t[old[i + 6]];
        uint32_t h = sum & (DELTA_HASH_SIZE - 1);
        if (fill[h] == m_dstart[h + 1])
          continue;
        if (m_packed)
          m_dpacked[fill[h]++] = PackedEntry::Make(i, Load32(old + i));
        else
          m_dwide[fill[h]++] = WideEntry::Make(i, Load32(old + i));
        uint32_t bit = SeenBit(old + i);
        m_seen[bit / 64] |= 1ull << (bit % 64);
      }
      // With less new data than old, a candidate at or past the new data's
      // size less the best length so far is passed by; that best changes
      // during a search, so buckets holding places that near keep the plain
      // walk (places past it are always passed by).
      if (n < oldN) {
        for (uint32_t i = n > MAX_DELTA_LENGTH ? n - MAX_DELTA_LENGTH : 0; i < indexed && i + MIN_DELTA_LENGTH - 1 < n; ++i)
          m_bucketState[Hash6(old + i)] = STATE_WALK;
      }
      FREE(fill);
    }
    ClearBlock();
  }
  ~Encoder() {
    FREE(m_lit);
    FREE(m_dist);
    FREE(m_head);
    FREE(m_prev);
    FREE(m_order);
    FREE(m_inserted);
    FREE(m_longHead);
    FREE(m_longPrev);
    FREE(m_offs);
    FREE(m_dstart);
    FREE(m_dpacked);
    FREE(m_dwide);
    FREE(m_seen);
    FREE(m_bucketState);
    FREE(m_view);
    FREE(m_viewHead);
  }

  // The stream's size in bytes, or 0 when it did not fit.
  uint32_t Run() {
    m_word = (m_delta ? CMP_METHOD_DELTA : CMP_METHOD_PLAIN) << 28;
    m_free = 28;
    Put(HEADER_A, 4);
    if (m_delta)
      Put(HEADER_B, 4);

    Match pending;
    uint32_t cur = 0;
    while (cur < m_n && !m_overflow) {
      if (m_delta && pending.length) {
        // The old source's tables are far larger than the caches: past a
        // match the searches jump, so fetch ahead for those that likely
        // come next, the bucket of the next one and the bounds of the one
        // after. (Step by step, the search fetches ahead itself.)
        PrefetchBucket(cur - 1 + pending.length);
        PrefetchBounds(cur + pending.length);
      }
      // A delta match longer than any window match leaves nothing to find.
      Match d = m_delta ? FindDelta(cur) : Match();
      if (d.length && !pending.length)
        PrefetchBounds(cur + d.length);  // after the next step, unless it finds longer
      // A window match changes the outcome only when it is as long as the
      // delta match (it wins ties) and longer than the pending one.
      uint32_t wanted = std::max(d.length, pending.length + 1);
      Match w = d.length > MAX_LENGTH ? Match() : FindWindow(cur, wanted);
      const Match& found = d.length > w.length ? d : w;
      if (!pending.length) {
        if (!found.length)
          Literal(m_src[cur]);
        pending = found;
        Insert(cur, 1);
        ++cur;
      } else if (found.length > pending.length) {
        Literal(m_src[cur - 1]);
        pending = found;
        Insert(cur, 1);
        ++cur;
      } else {
        Emit(pending);
        Insert(cur, pending.length - 1);
        cur += pending.length - 1;
        pending = Match();
      }
    }
    ASSERT(m_overflow || !pending.length);
    WriteBlock();
    if (m_free < 32)
      FlushWord();
    return m_overflow ? 0 : (uint32_t)(m_wp - m_out);
  }

private:
  // --- bit writer
  void FlushWord() {
    if (m_wp + 4 <= m_end) {
      Store32(m_wp, m_word);
      m_wp += 4;
    } else {
      m_overflow = true;
    }
    m_word = 0;
    m_free = 32;
  }
  void Put(uint32_t value, unsigned bits) {
    if (!bits)
      return;
    if (bits < 32)
      value &= (1u << bits) - 1;
    if (bits < m_free) {
      m_free -= bits;
      m_word |= value << m_free;
    } else {
      unsigned rest = bits - m_free;
      m_word |= (uint32_t)((uint64_t)value >> rest);
      FlushWord();
      if (rest) {
        m_free = 32 - rest;
        m_word = value << m_free;
      }
    }
  }

  // --- match search
  // The longest window match at cur, or any result shorter than `wanted`
  // when the longest is shorter than that.
  Match FindWindow(uint32_t cur, uint32_t wanted) const {
    Match m;
    if (cur + MIN_LENGTH > m_n)
      return m;
    const uint8_t* s = m_src + cur;
    uint32_t best = MIN_LENGTH - 1;
    uint32_t limit = std::min<uint32_t>(m_n - cur, MAX_LENGTH);
    // A candidate can only improve when all its bytes up to `best` agree,
    // so whole words are compared (the same candidates win as byte by
    // byte); near the end of the data bytes are compared one at a time.
    const bool words = cur + 8 <= m_n;
    const uint64_t head = words ? Load64(s) : 0;
    int32_t cand = m_head[Hash3(s)];
    if (cur + best >= m_n)
      return m;
    const int32_t first = cand;
    if (words && wanted >= LONG_KEY) {
      // Only a match of LONG_KEY bytes or more matters, and the longest one
      // of those is on the chain of its first LONG_KEY bytes.
      if ((int64_t)cur - first <= WINDOW_SIZE)
        FollowLongChain(cur, first, m_longHead[LongHash(head)], 0, LONG_KEY - 1, m);
      return m;
    }
    for (unsigned count = 1; (int64_t)cur - cand <= WINDOW_SIZE; ++count) {
      if (count == CHAIN_LIMIT || ((count & 63) == 0 && best > 9))
        break;
      const uint8_t* c = m_src + cand;
      uint32_t len = 0;
      if (words) {
        if (best < 8) {
          uint64_t diff = Load64(c) ^ head;
          len = diff ? FirstDifference(diff) : MatchLength(c, s, 8, limit);
        } else if (((Load64(c + best - 7) ^ Load64(s + best - 7)) | (Load64(c) ^ head)) == 0) {
          len = MatchLength(c, s, 8, limit);
        }
      } else if (c[best] == s[best] && c[0] == s[0] && c[1] == s[1] && c[2] == s[2]) {
        len = MatchLength(c, s, 3, limit);
      }
      if (len > best) {
        if (TakeWindow(m, best, len, cur, cand))
          break;
        if (best >= LONG_KEY) {
          FollowLongChain(cur, first, LongPrev(cand), count, best, m);
          break;
        }
      }
      uint32_t step = m_prev[(uint32_t)cand & WINDOW_MASK];
      if (!step)
        break;
      cand -= (int32_t)step;
    }
    return m;
  }

  // The position before cand on its chain of the first LONG_KEY bytes, or
  // one out of reach.
  int32_t LongPrev(int32_t cand) const {
    uint32_t step = m_longPrev[(uint32_t)cand & WINDOW_MASK];
    return step ? cand - (int32_t)step : EMPTY_WINDOW_HEAD;
  }

  // The search of FindWindow from the candidate cand on, once only matches
  // of more than `best` >= LONG_KEY - 1 bytes matter: every candidate that
  // can improve shares the first LONG_KEY bytes, so their chain holds all of
  // them, in the same order. Each one's place in the full chain (from the
  // insertion counts) keeps the full walk's limits, so the same candidate
  // wins as when every position with the same hash is compared. count is
  // the place of the last candidate compared, 0 for none.
  void FollowLongChain(uint32_t cur, int32_t first, int32_t cand, unsigned count, uint32_t best,
                       Match& m) const {
    const uint8_t* s = m_src + cur;
    const uint64_t head = Load64(s);
    const uint32_t limit = std::min<uint32_t>(m_n - cur, MAX_LENGTH);
    const uint16_t firstOrder = m_order[(uint32_t)first & WINDOW_MASK];
    for (;; cand = LongPrev(cand)) {
      if ((int64_t)cur - cand > WINDOW_SIZE)
        return;
      const uint8_t* c = m_src + cand;
      if (Load64(c) != head)
        continue;  // a key collision: fewer than LONG_KEY bytes agree
      // Counts modulo 2^16: both positions lie within the window.
      unsigned at = (uint16_t)(firstOrder - m_order[(uint32_t)cand & WINDOW_MASK]) + 1u;
      // The full walk stops at its limit, or at a multiple of 64 on the way
      // when its best is long.
      if (at >= CHAIN_LIMIT || (best > 9 && at / 64 > count / 64))
        return;
      count = at;
      if (Load64(c + best - 7) != Load64(s + best - 7))
        continue;
      uint32_t len = MatchLength(c, s, 8, limit);
      if (len > best && TakeWindow(m, best, len, cur, cand))
        return;
    }
  }

  // Takes a longer window match; true when it is the longest possible or no
  // longer match fits.
  bool TakeWindow(Match& m, uint32_t& best, uint32_t len, uint32_t cur, int32_t cand) const {
    best = len;
    m.length = len;
    m.from = cur - (uint32_t)cand - 1;
    return len == MAX_LENGTH || cur + best >= m_n;
  }

  Match FindDelta(uint32_t cur) {
    Match m = m_packed ? FindDeltaIn(cur, m_dpacked) : FindDeltaIn(cur, m_dwide);
    m_lastDeltaLong = m.length >= LONG_DELTA;
    return m;
  }

  template <class Entry>
  Match FindDeltaIn(uint32_t cur, const Entry* index) {
    Match m;
    if (cur + MIN_DELTA_LENGTH > m_n)
      return m;
    const uint8_t* s = m_src + cur;
    // Through data unlike the old source every position is searched: fetch
    // what the positions ahead need, their bits first and their buckets a
    // step later.
    if (cur + 32 + MIN_DELTA_LENGTH <= m_n) {
      uint32_t bit = SeenBit(s + 32);
      __builtin_prefetch(m_seen + bit / 64);
      __builtin_prefetch(m_dstart + Hash6(s + 32));
    }
    if (cur + 16 + MIN_DELTA_LENGTH <= m_n)
      PrefetchBucket(cur + 16);
    // Every candidate that can match agrees in its first six bytes.
    if (!Seen(s))
      return m;
    uint32_t h = Hash6(s);
    const Entry* e = index + m_dstart[h];
    const Entry* end = index + m_dstart[h + 1];
    unsigned count = 1;
    uint32_t best = MIN_DELTA_LENGTH - 1;
    // A few places first while the data is much like the old source: it
    // finds its longest match there. Else a sorted bucket answers alone.
    uint8_t& state = m_bucketState[h];
    if ((state != STATE_VIEW || m_lastDeltaLong) &&
        Walk(cur, e, std::min(end, e + WALK_FIRST), end, count, best, m))
      return m;
    if (state == STATE_WALK || end - e + count - 1 <= WALK_LONGER || state < VIEW_AFTER) {
      if (state < VIEW_AFTER)
        ++state;
      Walk(cur, e, end, end, count, best, m);
      return m;
    }
    // Searched often: the bucket's places sorted by their bytes answer with
    // the same candidate as the walk.
    const Entry* bucket = index + m_dstart[h];
    if (state != STATE_VIEW) {
      BuildView(bucket, (uint32_t)(end - bucket), h);
      state = STATE_VIEW;
    }
    return ViewSearch(cur, (uint32_t)(end - bucket), h);
  }

  // What a search at pos reads first: its bit and its bucket's bounds.
  void PrefetchBounds(uint32_t pos) const {
    if (pos + MIN_DELTA_LENGTH > m_n)
      return;
    const uint8_t* p = m_src + pos;
    uint32_t h = Hash6(p);
    __builtin_prefetch(m_seen + SeenBit(p) / 64);
    __builtin_prefetch(m_dstart + h);
    __builtin_prefetch(m_bucketState + h);
  }
  // Then, once those are in the cache, the bucket's first lines, or the
  // sorted search's first steps.
  void PrefetchBucket(uint32_t pos) const {
    if (pos + MIN_DELTA_LENGTH > m_n || !Seen(m_src + pos))
      return;
    uint32_t h = Hash6(m_src + pos);
    uint32_t first = m_dstart[h], k = m_dstart[h + 1] - first;
    if (m_bucketState[h] == STATE_VIEW) {
      const ViewEntry* v = m_view + first;
      __builtin_prefetch(m_viewHead + h);
      __builtin_prefetch(v);
      __builtin_prefetch(v + k / 2);
      __builtin_prefetch(v + k / 4);
      __builtin_prefetch(v + 3 * k / 4);
      return;
    }
    const uint8_t* e = m_packed ? (const uint8_t*)(m_dpacked + first) : (const uint8_t*)(m_dwide + first);
    const uint8_t* end = m_packed ? (const uint8_t*)(m_dpacked + first + k) : (const uint8_t*)(m_dwide + first + k);
    for (unsigned line = 0; line < 4 && e + 64 * line < end; ++line)
      __builtin_prefetch(e + 64 * line);
  }

  // The walk along a bucket from e, count being e's place + 1, up to stop;
  // true when the search is over (the walk's end or one of its limits).
  template <class Entry>
  bool Walk(uint32_t cur, const Entry*& e, const Entry* stop, const Entry* end, unsigned& count,
            uint32_t& best, Match& m) const {
    const uint8_t* s = m_src + cur;
    const uint32_t shorter = std::min(m_oldN, m_n);
    const uint32_t head = Load32(s);
    const uint32_t tag = Entry::Tag(head);
    const bool words = cur + 8 <= m_n;
    const uint64_t head8 = words ? Load64(s) : 0;
    for (; e < stop; ++count, ++e) {
      if (count == CHAIN_LIMIT || ((count & 63) == 0 && best > 12))
        return true;
      if (cur + best >= m_n)
        return true;
      // The likely candidates a few entries on are read from memory meanwhile.
      if (e + 8 < end && e[8].TagOf() == tag)
        __builtin_prefetch(m_old + e[8].Pos() + best);
      // The same candidates pass as when comparing byte by byte: only one
      // that agrees in every byte up to `best` can improve.
      if (e->TagOf() != tag)
        continue;
      uint32_t cand = e->Pos();
      if (cand + best >= shorter)
        continue;
      const uint8_t* c = m_old + cand;
      uint32_t limit = std::min({m_oldN - cand, m_n - cur, (uint32_t)MAX_DELTA_LENGTH});
      uint32_t len = 0;
      if (words && cand + 8 <= m_oldN) {
        if (best < 8) {
          uint64_t diff = Load64(c) ^ head8;
          len = diff ? FirstDifference(diff) : MatchLength(c, s, 8, limit);
        } else if (Load64(c + best - 7) == Load64(s + best - 7) && Load64(c) == head8) {
          len = MatchLength(c, s, 8, limit);
        }
      } else if (c[best] == s[best] && Load32(c) == head && c[4] == s[4] && c[5] == s[5]) {
        len = MatchLength(c, s, 6, limit);
      }
      if (len > best) {
        best = len;
        m.length = len;
        m.from = cand;
        m.delta = true;
        if (len == MAX_DELTA_LENGTH)
          return true;
      }
    }
    return e == end;
  }

  // Orders old-source strings of up to `la` and `lb` bytes; *common gets the
  // bytes they share.
  static int CompareBytes(const uint8_t* a, uint32_t la, const uint8_t* b, uint32_t lb, uint32_t* common) {
    uint32_t shortest = std::min(la, lb);
    uint32_t l = MatchLength(a, b, 0, shortest);
    *common = l;
    if (l == shortest)
      return la < lb ? -1 : la > lb;
    return a[l] < b[l] ? -1 : 1;
  }
  uint32_t OldBytes(uint32_t pos) const { return std::min<uint32_t>(m_oldN - pos, MAX_DELTA_LENGTH); }

  // Sorts the k places of a bucket by the bytes a match can take, ties in
  // bucket order, each with its bytes in common with the one before and,
  // high byte first, its two words of eight bytes after those that all
  // places share, so that most steps of a search compare these instead of
  // the old data (0 for a word that the place's bytes end before).
  template <class Entry>
  void BuildView(const Entry* bucket, uint32_t k, uint32_t h) {
    if (!m_view) {
      uint32_t kept = m_dstart[DELTA_HASH_SIZE];
      m_view = static_cast<ViewEntry*>(ALLOC(kept * sizeof(ViewEntry)));
      m_viewHead = static_cast<ViewHead*>(ALLOC(DELTA_HASH_SIZE * sizeof(ViewHead)));
    }
    ViewEntry* v = m_view + m_dstart[h];
    for (uint32_t i = 0; i < k; ++i)
      v[i] = ViewEntry{0, 0, bucket[i].Pos(), 0, (uint8_t)i, 0};
    SortPlaces(v, k, 0);
    uint32_t shared = MAX_DELTA_LENGTH;
    for (uint32_t i = 1; i < k; ++i) {
      uint32_t pa = v[i - 1].pos, pb = v[i].pos;
      v[i].lcp = (uint16_t)MatchLength(m_old + pa, m_old + pb, 0, std::min(OldBytes(pa), OldBytes(pb)));
      shared = std::min<uint32_t>(shared, v[i].lcp);
    }
    v[0].lcp = (uint16_t)shared;  // the first has none before it
    ViewHead head = {};
    memcpy(head.bytes, m_old + v[0].pos, std::min<uint32_t>(shared, sizeof(ViewHead)));
    m_viewHead[h] = head;
    for (uint32_t i = 0; i < k; ++i) {
      const uint8_t* p = m_old + v[i].pos + shared;
      uint32_t bytes = OldBytes(v[i].pos);
      v[i].key = bytes >= shared + 8 ? __builtin_bswap64(Load64(p)) : 0;
      v[i].key2 = bytes >= shared + 16 ? __builtin_bswap64(Load64(p + 8)) : 0;
    }
  }

  // Sorts places whose first `depth` bytes agree by their next eight bytes
  // (those past a place's end count as below any byte, a place that ends
  // first comes first), then each run that agrees in all eight by the eight
  // after them; places that agree to their ends keep bucket order. Most
  // steps compare keys in the cache instead of reading the old data.
  void SortPlaces(ViewEntry* v, uint32_t k, uint32_t depth) const {
    for (uint32_t i = 0; i < k; ++i) {
      uint32_t bytes = OldBytes(v[i].pos);
      uint32_t n = bytes > depth ? std::min<uint32_t>(bytes - depth, 8) : 0;
      const uint8_t* p = m_old + v[i].pos + depth;
      uint64_t key = 0;
      if (n == 8) {
        key = __builtin_bswap64(Load64(p));
      } else {
        for (uint32_t j = 0; j < n; ++j)
          key |= (uint64_t)p[j] << (56 - 8 * j);
      }
      v[i].key = key;
      v[i].lcp = (uint16_t)n;  // bytes of the key that the place has
    }
    std::sort(v, v + k, [](const ViewEntry& a, const ViewEntry& b) {
      if (a.key != b.key)
        return a.key < b.key;
      return a.lcp != b.lcp ? a.lcp < b.lcp : a.place < b.place;
    });
    for (uint32_t first = 0; first < k;) {
      uint32_t last = first + 1;
      while (last < k && v[last].key == v[first].key && v[last].lcp == v[first].lcp)
        ++last;
      if (last - first > 1 && v[first].lcp == 8)
        SortPlaces(v + first, last - first, depth + 8);
      first = last;
    }
  }

  // The walk's result from the sorted places. The walk takes, among the
  // places it reaches, the first of the longest matches; it stops at each
  // 64th count once its best is longer than 12 bytes. So each quarter's
  // first longest match is found, and the quarters are taken in order as the
  // walk would. A place's match with the searched bytes is the least of the
  // bytes in common along the sorted order, so each side is followed only
  // while it can still change the result.
  Match ViewSearch(uint32_t cur, uint32_t k, uint32_t h) const {
    const uint8_t* s = m_src + cur;
    const uint32_t sBytes = std::min<uint32_t>(m_n - cur, MAX_DELTA_LENGTH);
    const uint32_t shorter = std::min(m_oldN, m_n);
    const ViewEntry* v = m_view + m_dstart[h];
    // The searched bytes against the bytes all places share: outside them
    // the searched bytes come before or after every place.
    const uint32_t shared = v[0].lcp;
    uint32_t lo = 0, hi = k, common, leftCommon = 0, rightCommon = 0;
    {
      uint32_t p = v[0].pos;
      uint32_t within = std::min(shared, sBytes);
      // The shared bytes' start is kept with the bucket: the old data is
      // read only past it.
      const uint8_t* head = m_viewHead[h].bytes;
      uint32_t near = std::min<uint32_t>(within, sizeof(ViewHead));
      if (sBytes >= 8) {
        uint64_t diff = Load64(head) ^ Load64(s);
        common = diff ? std::min(FirstDifference(diff), near) : near;
      } else {
        common = MatchLength(head, s, 0, near);
      }
      if (common == sizeof(ViewHead))
        common = MatchLength(m_old + p, s, common, within);
      if (common < within) {
        if ((common < sizeof(ViewHead) ? head[common] : m_old[p + common]) < s[common])
          lo = k, leftCommon = common;
        else
          hi = 0, rightCommon = common;
      } else if (common < shared) {
        hi = 0, rightCommon = common;  // the searched bytes end first
      }
    }
    const bool keyed = lo < hi && sBytes >= shared + 8;
    const uint64_t sKey = keyed ? __builtin_bswap64(Load64(s + shared)) : 0;
    const bool keyed2 = keyed && sBytes >= shared + 16;
    const uint64_t sKey2 = keyed2 ? __builtin_bswap64(Load64(s + shared + 8)) : 0;
    while (lo < hi) {
      uint32_t mid = (lo + hi) / 2;
      uint64_t key = v[mid].key, key2 = v[mid].key2;
      int c;
      if (keyed && key && key != sKey) {
        common = shared + (uint32_t)__builtin_clzll(key ^ sKey) / 8;
        c = key < sKey ? -1 : 1;
      } else if (keyed2 && key && key2 && key2 != sKey2) {
        common = shared + 8 + (uint32_t)__builtin_clzll(key2 ^ sKey2) / 8;
        c = key2 < sKey2 ? -1 : 1;
      } else {
        uint32_t p = v[mid].pos;
        c = CompareBytes(m_old + p, OldBytes(p), s, sBytes, &common);
      }
      if (c < 0)
        lo = mid + 1, leftCommon = common;
      else
        hi = mid, rightCommon = common;
    }
    enum { QUARTERS = 4 };
    uint32_t qBest[QUARTERS], qPlace[QUARTERS], qPos[QUARTERS];
    for (unsigned q = 0; q < QUARTERS; ++q)
      qBest[q] = MIN_DELTA_LENGTH - 1, qPlace[q] = 0, qPos[q] = 0;
    // Places matching fewer bytes than `floor` can no longer change the
    // result: below the first quarter's best once that passes 12 bytes,
    // else up to 12 bytes once any quarter passes 12, else below the best
    // so far (and always below the shortest match).
    uint32_t floor = MIN_DELTA_LENGTH;
    auto consider = [&](const ViewEntry& e, uint32_t len) {
      if (e.pos + MIN_DELTA_LENGTH - 1 >= shorter)
        return;  // passed by for any best
      unsigned q = (e.place + 1u) / 64;
      if (len > qBest[q] || (len == qBest[q] && e.place < qPlace[q])) {
        qBest[q] = len, qPlace[q] = e.place, qPos[q] = e.pos;
        if (qBest[0] > 12)
          floor = qBest[0];
        else if (len > 12)
          floor = 13;
        else
          floor = std::max(floor, len);
      }
    };
    // The last steps of the search met both neighbours of the searched bytes.
    if (lo > 0) {
      common = leftCommon;
      for (uint32_t i = lo; i-- > 0;) {
        if (common < floor)
          break;
        consider(v[i], common);
        if (i)
          common = std::min<uint32_t>(common, v[i].lcp);
      }
    }
    if (lo < k) {
      common = rightCommon;
      for (uint32_t i = lo; i < k; ++i) {
        if (i > lo)
          common = std::min<uint32_t>(common, v[i].lcp);
        if (common < floor)
          break;
        consider(v[i], common);
      }
    }
    Match m;
    uint32_t best = MIN_DELTA_LENGTH - 1;
    for (unsigned q = 0; q < QUARTERS; ++q) {
      if (qBest[q] > best) {
        best = qBest[q];
        m.length = best;
        m.from = qPos[q];
        m.delta = true;
      }
      if (best > 12)
        break;
    }
    return m;
  }

  uint32_t SeenBit(const uint8_t* p) const {
    uint64_t six = Load32(p) | (uint64_t)p[4] << 32 | (uint64_t)p[5] << 40;
    return (uint32_t)((six * 0x9E3779B97F4A7C15ull) >> m_seenShift);
  }
  bool Seen(const uint8_t* p) const {
    uint32_t bit = SeenBit(p);
    return (m_seen[bit / 64] >> (bit % 64)) & 1;
  }

  void Insert(uint32_t cur, uint32_t count) {
    int64_t stop = std::min<int64_t>((int64_t)cur + count, (int64_t)m_n - 3);
    for (int64_t p = cur; p < stop; ++p) {
      uint32_t h = Hash3(m_src + p);
      // The step back to the previous position with the hash; 0 when that
      // one lies beyond the reach of any later search.
      int64_t step = p - m_head[h];
      m_prev[p & WINDOW_MASK] = (uint16_t)(step < (int64_t)WINDOW_SIZE ? step : 0);
      m_head[h] = (int32_t)p;
      m_order[p & WINDOW_MASK] = m_inserted[h]++;
      if (p + LONG_KEY <= m_n) {
        uint32_t k = LongHash(Load64(m_src + p));
        step = p - m_longHead[k];
        m_longPrev[p & WINDOW_MASK] = (uint16_t)(step < (int64_t)WINDOW_SIZE ? step : 0);
        m_longHead[k] = (int32_t)p;
      }
    }
  }

  // --- symbol lists
  void Literal(uint8_t b) {
    m_lit[m_litCount++] = b;
    ++m_litFreq[b];
    ++m_expected;
    AfterEntry();
  }
  void Emit(const Match& m) {
    if (!m.delta) {
      ASSERT(m.length >= MIN_LENGTH && m.length <= MAX_LENGTH);
      uint32_t v = m.length - MIN_LENGTH;
      m_lit[m_litCount++] = (uint16_t)(0x100 + v);
      ++m_litFreq[256 + s_codeLength.t[v]];
      m_dist[m_distCount++] = (uint16_t)m.from;
      ++m_distFreq[ClassOf(m.from)];
      m_expected += m.length;
    } else {
      ASSERT(m.length >= MIN_DELTA_LENGTH && m.length <= MAX_DELTA_LENGTH);
      uint32_t v = m.length - MIN_DELTA_LENGTH;
      int64_t offset = (int64_t)m.from - m_expected;
      ASSERT(offset >= -0x7FFFFFFF && offset <= 0x7FFFFFFF);
      m_lit[m_litCount++] = (uint16_t)(0x200 + v);
      ++m_litFreq[LITLEN_PLAIN + s_codeLength.t[v]];
      m_offs[m_offCount++] = (int32_t)offset;
      ++m_offFreq[OffsetSymbol((int32_t)offset)];
      int64_t gap = (int64_t)m.from - m_lastDelta;
      if (gap <= NEAR_DELTA && -gap <= NEAR_DELTA)
        m_expected = (int64_t)m.from + m.length;
      else
        m_expected += m.length;
      m_lastDelta = m.from;
    }
    ++m_matches;
    AfterEntry();
  }
  static unsigned OffsetSymbol(int32_t offset) {
    uint32_t magnitude = offset < 0 ? 0u - (uint32_t)offset : (uint32_t)offset;
    return 2 * ClassOf(magnitude) + (offset <= 0);
  }
  void AfterEntry() {
    if (m_litCount % SYMBOL_GROUP)
      return;
    if (m_litCount == MAX_BLOCK || 2 * m_matches - m_lastCheck >= CUT_MATCHES)
      WriteBlock();
    else
      m_lastCheck = m_matches;
  }

  void ClearBlock() {
    m_litCount = m_distCount = m_offCount = 0;
    memset(m_litFreq, 0, sizeof(m_litFreq));
    memset(m_distFreq, 0, sizeof(m_distFreq));
    memset(m_offFreq, 0, sizeof(m_offFreq));
    m_matches = m_lastCheck = 0;
  }

  void WriteTable(const uint8_t* lengths, unsigned n) {
    Put(n, 16);
    const ItemCode& items = Items();
    for (unsigned top = n; top;) {
      unsigned run = 1;
      while (run < 8 && run < top && lengths[top - 1 - run] == lengths[top - 1])
        ++run;
      unsigned item = (run - 1) * 32 + lengths[top - 1];
      Put(items.codes[item], s_itemCodeBits[item]);
      top -= run;
    }
  }

  void WriteBlock() {
    if (!m_litCount || m_overflow)
      return;
    uint8_t litLen[LITLEN_DELTA], dist[DIST_WINDOW], offs[DIST_DELTA];
    uint32_t litCode[LITLEN_DELTA], distCode[DIST_WINDOW], offCode[DIST_DELTA];
    unsigned nLit = BuildLengths(m_litFreq, m_delta ? LITLEN_DELTA : LITLEN_PLAIN, litLen);
    unsigned nDist = BuildLengths(m_distFreq, DIST_WINDOW, dist);
    AssignCodes(litLen, nLit, litCode);
    AssignCodes(dist, nDist, distCode);
    WriteTable(litLen, nLit);
    WriteTable(dist, nDist);
    if (m_delta) {
      unsigned nOff = BuildLengths(m_offFreq, DIST_DELTA, offs);
      AssignCodes(offs, nOff, offCode);
      WriteTable(offs, nOff);
    }
    uint32_t totalCode = (m_litCount + SYMBOL_GROUP - 1) / SYMBOL_GROUP - 1;
    ASSERT(totalCode < 0x10);
    Put(totalCode, 4);

    uint32_t di = 0, oi = 0;
    for (uint32_t i = 0; i < m_litCount && !m_overflow; ++i) {
      uint32_t e = m_lit[i];
      if (e < 0x100) {
        Put(litCode[e], litLen[e]);
      } else if (e < 0x200) {
        uint32_t v = e - 0x100;
        unsigned code = s_codeLength.t[v];
        Put(litCode[256 + code], litLen[256 + code]);
        Put(v - s_baseLength[code], s_extraBitsLength[code]);
        uint32_t d = m_dist[di++];
        unsigned c = ClassOf(d);
        ASSERT(c < DIST_WINDOW_USED);
        Put(distCode[c], dist[c]);
        Put(d - ClassBase(c), ClassExtraBits(c));
      } else {
        uint32_t v = e - 0x200;
        unsigned code = s_codeLength.t[v];
        Put(litCode[LITLEN_PLAIN + code], litLen[LITLEN_PLAIN + code]);
        Put(v - s_baseLength[code], s_extraBitsLength[code]);
        int32_t o = m_offs[oi++];
        unsigned sym = OffsetSymbol(o);
        uint32_t magnitude = o < 0 ? 0u - (uint32_t)o : (uint32_t)o;
        Put(offCode[sym], offs[sym]);
        Put(magnitude - ClassBase(sym / 2), ClassExtraBits(sym / 2));
      }
    }
    ClearBlock();
  }

  uint8_t* m_out;
  uint8_t* m_wp;
  uint8_t* m_end;
  uint32_t m_word = 0;
  unsigned m_free = 32;
  bool m_overflow = false;

  const uint8_t* m_src;
  uint32_t m_n;
  const uint8_t* m_old;
  uint32_t m_oldN;
  bool m_delta;

  uint16_t* m_lit = nullptr;
  uint16_t* m_dist = nullptr;
  int32_t* m_offs = nullptr;
  uint32_t m_litCount = 0, m_distCount = 0, m_offCount = 0;
  uint32_t m_litFreq[LITLEN_DELTA];
  uint32_t m_distFreq[DIST_WINDOW];
  uint32_t m_offFreq[DIST_DELTA];
  uint32_t m_matches = 0, m_lastCheck = 0;

  int32_t* m_head = nullptr;
  uint16_t* m_prev = nullptr;  // steps back along each hash chain: half the cache lines
  // Per position its insertion count within its hash's chain, and per hash
  // the positions inserted; chains of the first LONG_KEY bytes.
  uint16_t* m_order = nullptr;
  uint16_t* m_inserted = nullptr;
  int32_t* m_longHead = nullptr;
  uint16_t* m_longPrev = nullptr;
  // Bucket h holds entries m_dstart[h] to m_dstart[h + 1] - 1.
  uint32_t* m_dstart = nullptr;
  bool m_packed = false;
  // Bits of the six-byte strings that kept places begin with.
  uint64_t* m_seen = nullptr;
  unsigned m_seenShift = 0;
  // Per bucket: searches that walked it, or STATE_WALK / STATE_VIEW; and the
  // sorted places of buckets searched often, at the bucket's own offsets
  // (the first one's bytes in common: those all share).
  uint8_t* m_bucketState = nullptr;
  ViewEntry* m_view = nullptr;
  ViewHead* m_viewHead = nullptr;  // per bucket
  bool m_lastDeltaLong = false;    // the last search found LONG_DELTA bytes or more
  PackedEntry* m_dpacked = nullptr;
  WideEntry* m_dwide = nullptr;
  // Old-source position the next delta offset is relative to, and the last
  // delta copy position: kept exactly as the decoder keeps them.
  int64_t m_expected = 0;
  int64_t m_lastDelta = 0;
};

}  // namespace

void CmpCompress(void* outputData, uint32_t* outputBytes, const void* sourceData, uint32_t sourceBytes,
                 const void* oldSourceData, uint32_t oldSourceBytes, uint32_t flags) {
  ASSERT(!flags);
  ASSERT(outputBytes);
  ASSERT(outputData || !sourceBytes);
  ASSERT(sourceData || !sourceBytes);
  ASSERT(oldSourceData || !oldSourceBytes);
  ASSERT(sourceBytes <= CMP_MAX_BYTES && oldSourceBytes <= CMP_MAX_BYTES);
  uintptr_t o = (uintptr_t)outputData, s = (uintptr_t)sourceData, old = (uintptr_t)oldSourceData;
  ASSERTMSG(!sourceBytes || o + sourceBytes <= s || s + sourceBytes <= o, "output overlaps source data");
  ASSERTMSG(!sourceBytes || !oldSourceBytes || o + sourceBytes <= old || old + oldSourceBytes <= o,
            "output overlaps old source data");

  uint32_t size = 0;
  if (sourceBytes >= 8) {
    bool delta = oldSourceBytes && 2ull * oldSourceBytes >= sourceBytes && 2ull * sourceBytes >= oldSourceBytes;
    Encoder* enc = new Encoder(static_cast<uint8_t*>(outputData), sourceBytes,
                               static_cast<const uint8_t*>(sourceData), sourceBytes,
                               static_cast<const uint8_t*>(oldSourceData), oldSourceBytes, delta);
    size = enc->Run();
    delete enc;
  }
  if (!size || size + 4 > sourceBytes) {
    if (sourceBytes)
      memcpy(outputData, sourceData, sourceBytes);
    size = sourceBytes;
  }
  ASSERT(size <= sourceBytes);
  *outputBytes = size;
}
