// The animation sequence fallback table and sequence queries.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/agentview/avint.h"

namespace {

// Stands for no sequence, in the table as well as in results.
constexpr uint32_t NONE = 0xFFFFFFFFu;

// Rows 0, 4 and 14 every animation set has; the others are the world
// pack's (tools/worldgen/models/anim.py leaves these keys out): the back
// diagonals fall back to the back step, the combat run's diagonals to the
// run's, the side steps and the sprint to the run, then the walk.
const AvSeqRow s_rows[] = {
    {0, 0x337C96C1, 0x3712868A, NONE, 0x9F04883F},
    {1, 0x3712C1C2, 0x337428C9, 0x365BE353, NONE},
    {2, 0x372C6088, 0x337428C9, 0x365BE353, NONE},
    {3, 0x37136D6F, 0x371386DC, 0x365BEA51, NONE},
    {4, 0x33E47BF0, NONE, NONE, NONE},
    {5, 0x372D0C35, 0x372D25A2, 0x365BEA51, NONE},
    {6, 0x304ED229, 0x365BEA51, 0x365BE353, NONE},
    {7, 0x304FEF53, 0x365BEA51, 0x365BE353, NONE},
    {8, 0x365BF223, 0x365BEA51, 0x365BE353, NONE},
    {14, 0x365BD0E4, 0x365BEA51, 0x365BE353, NONE},
};
constexpr uint32_t ROWS = sizeof(s_rows) / sizeof(s_rows[0]);
static_assert(ROWS <= AV_SEQ_ROWS_MAX);

// The smallest power of two above the row count, doubled: 10 rows give 16, then 32. Less than half
// the slots are used, so probing meets an empty one, and a power of two lets a mask replace the
// modulo.
constexpr uint32_t TableSize() {
  uint32_t n = 1;
  while (n <= ROWS)
    n <<= 1;
  return n * 2;
}
constexpr uint32_t SLOTS = TableSize();

// The usual CRC-32 table for the reflected polynomial, built at compile time.
struct Crc {
  uint32_t t[256];
  constexpr Crc() : t() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
  }
};
constexpr Crc s_crc;

// CRC-32 of the id's four bytes, lowest first, taken by shifts so that the result does not depend
// on the machine's byte order.
uint32_t Hash(uint32_t id) {
  uint32_t c = 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i)
    c = s_crc.t[(c ^ (id >> (8 * i))) & 0xFF] ^ (c >> 8);
  return ~c;
}

// Open addressing with linear probing. The slots point into s_rows and nothing is ever removed, so
// a lookup may stop at the first empty slot.
struct Table {
  const AvSeqRow* slot[SLOTS] = {};
  Table() {
    for (const AvSeqRow& r : s_rows) {
      uint32_t i = Hash(r.id) & (SLOTS - 1);
      while (slot[i])
        i = (i + 1) & (SLOTS - 1);
      slot[i] = &r;
    }
  }
};

// Built on first use, so it does not depend on the order of static initialization.
const Table& GetTable() {
  static const Table s_table;
  return s_table;
}

bool s_registered;

}  // namespace

const AvSeqRow* AvSeqFindRow(uint32_t id) {
  const Table& t = GetTable();
  for (uint32_t i = Hash(id) & (SLOTS - 1), n = 0; n < SLOTS; i = (i + 1) & (SLOTS - 1), ++n) {
    if (!t.slot[i])
      return nullptr;
    if (t.slot[i]->id == id)
      return t.slot[i];
  }
  return nullptr;
}

// Attempt 0 is the id itself, even one without a row. NONE means that there is nothing more to
// try.
uint32_t AvSeqFallback(uint32_t id, uint32_t attempt) {
  ASSERTMSG(attempt <= SEQ_FALLBACKS, "attempt <= SEQ_FALLBACKS");
  if (attempt == 0)
    return id;
  const AvSeqRow* row = AvSeqFindRow(id);
  if (!row)
    return NONE;
  return attempt == 1 ? row->fallback1 : row->fallback2;
}

// Registered once per process: the model layer refuses a second list.
void AvSeqInit() {
  if (s_registered)
    return;
  s_registered = true;
  static const char     LETTERS[]  = "bhwsutpd";
  static const char     ALPHABET[] = "abcdefghiklmnopqrstuwxy";  // without j, v and z
  // A row adds at most 10 pairs, one fallback and nine style keys, so 11 per row is enough.
  ModelSequenceFallback pairs[ROWS * 11];
  uint32_t              count = 0;
  for (const AvSeqRow& r : s_rows) {
    if (r.fallback1 != NONE)
      pairs[count++] = {r.id, r.fallback1};
    if (r.styleKey == NONE)
      continue;
    // The style letters and the terminator (position 0).
    for (unsigned i = 0; i <= 8; ++i) {
      // Letters count from 0 in the alphabet: b is 1 and h is 7. The terminator keeps 0, the same
      // position as a.
      uint32_t position = 0;
      if (i < 8) {
        for (uint32_t k = 0; ALPHABET[k]; ++k)
          if (ALPHABET[k] == LETTERS[i])
            position = k;
      }
      // The alphabet has 23 letters, so this appends one base-23 digit to the id. The arithmetic
      // is unsigned and wraps at 32 bits on purpose of the key's width.
      pairs[count++] = {23 * r.id + position - 0x20000061u, r.styleKey};
    }
  }
  ModelSetSequenceFallbacks(count, pairs);
}

// NONE is tested before the model and counts as length 1; a missing model or a failed query gives
// 0, which callers must not divide by.
float AvSeqLength(HModel model, uint32_t sequence) {
  if (sequence == NONE)
    return 1.0f;
  ModelSequenceData data{};
  if (!model || !ModelQuerySequence(model, sequence, &data))
    return 0.0f;
  return data.length;
}

// Variants have consecutive ids from first on. A b above 0 picks by number from 1 and wraps: with
// 3 variants, 5 gives first + 1. With b 0 the pick is random, except that a single variant is
// returned without drawing a number.
uint32_t AvSeqVariant(HModel model, uint32_t action, uint32_t b) {
  uint32_t count = 0, first = 0;
  if (model)
    ModelGetActionSequences(model, action, &count, &first);
  if (!count)
    return NONE;
  if (count == 1)
    return first;
  if (b)
    return first + (b - 1) % count;
  return first + (uint32_t)std::rand() % count;
}

// The time of the first matching key in list order. Infinity for no match means that a comparison
// with elapsed time never reaches the event.
float AvSeqEventTime(HModel model, uint32_t sequence, uint32_t key) {
  CArray<ModelSequenceKey> keys;
  if (model)
    ModelGetSequenceInfo(model, sequence, &keys);
  for (const ModelSequenceKey& k : keys)
    if (k.value == key)
      return k.time;
  return INFINITY;
}

void AvLog(int severity, const char* format, ...) {
  char    text[256];
  va_list args;
  va_start(args, format);
  // Longer texts are cut to 255 characters and stay terminated.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // Passed as an argument, not as the format, so that percent signs in the finished text are not
  // interpreted again.
  LogMsg(severity, "%s", text);
}
