// Decoder of the compressed stream format. Every check on the stream is a
// result, never an assertion: the stream comes from disk or the network.
#include <cstring>

#include "base/compress/cmp.h"
#include "base/compress/cmpformat.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"

using namespace cmp;

namespace {

enum : unsigned {
  HASH_BITS = 8,
  HASH_SIZE = 1 << HASH_BITS,
  LONG_CODE = 0xFF,  // first-level entry that starts a code longer than 8 bits
  MAX_ROWS  = MAX_CODE_BITS - HASH_BITS,
  MAX_ALPHABET = ITEM_SYMBOLS > LITLEN_DELTA ? ITEM_SYMBOLS : LITLEN_DELTA,
};

inline uint32_t Load32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Reads fields most significant bit first from little-endian 32-bit words.
// Past the last whole word it supplies zero bits; Overrun() tells whether any
// of them were consumed.
class BitReader {
public:
  BitReader(const uint8_t* data, uint32_t words) : m_data(data), m_words(words) {}

  void Refill() {
    if (m_bits <= 32) {
      uint32_t w = m_next < m_words ? Load32(m_data + 4 * m_next) : 0;
      ++m_next;
      m_rack |= (uint64_t)w << (32 - m_bits);
      m_bits += 32;
    }
  }
  // The next 32 bits; valid after Refill.
  uint32_t Peek32() const { return (uint32_t)(m_rack >> 32); }
  void Consume(unsigned bits) {
    m_rack <<= bits;
    m_bits -= bits;
  }
  // n <= 32 bits as an unsigned number.
  uint32_t Read(unsigned n) {
    Refill();
    uint32_t v = (uint32_t)((m_rack >> 32) >> (32 - n));
    Consume(n);
    return v;
  }
  uint64_t Consumed() const { return m_next * 32 - m_bits; }
  bool Overrun() const { return Consumed() > (uint64_t)m_words * 32; }
  bool AtEnd() const { return Consumed() >= (uint64_t)m_words * 32; }

private:
  const uint8_t* m_data;
  uint64_t m_words;
  uint64_t m_next = 0;  // index of the next word to load, counting zero words past the end
  uint64_t m_rack = 0;  // unread bits, aligned to the top
  unsigned m_bits = 0;
};

// Lookup for one prefix code: codes of up to 8 bits in one table step, longer
// ones through one row per length, shortest first. Codes of a length are given
// in falling order from the length's first code, so the longer the code, the
// lower its value aligned to the top of 32 bits.
class DecodeTable {
public:
  // False when the lengths over-fill the code space. n symbols with no
  // nonzero length make symbol n - 1 a code of zero bits; n = 0 decodes nothing.
  bool Build(const uint8_t* lengths, unsigned n) {
    unsigned count[MAX_CODE_BITS + 1] = {};
    for (unsigned s = 0; s < n; ++s)
      ++count[lengths[s]];
    uint64_t space = 0;
    for (unsigned L = 1; L <= MAX_CODE_BITS; ++L)
      space += (uint64_t)count[L] << (MAX_CODE_BITS - L);
    if (space > (1ull << MAX_CODE_BITS))
      return false;

    m_rows = 0;
    if (count[0] == n) {
      uint32_t entry = n ? ((n - 1) << 8) : LONG_CODE;
      for (uint32_t& e : m_first)
        e = entry;
      return true;
    }
    for (uint32_t& e : m_first)
      e = LONG_CODE;

    // Symbols in code order: by length, then by rising symbol.
    unsigned offset[MAX_CODE_BITS + 2];
    offset[1] = 0;
    for (unsigned L = 1; L <= MAX_CODE_BITS; ++L)
      offset[L + 1] = offset[L] + count[L];
    unsigned fill[MAX_CODE_BITS + 1];
    memcpy(fill, offset, sizeof(fill));
    for (unsigned s = 0; s < n; ++s) {
      if (lengths[s])
        m_symbols[fill[lengths[s]]++] = (uint16_t)s;
    }

    int64_t c = 1;
    for (unsigned L = 1; L <= MAX_CODE_BITS; ++L) {
      if (count[L]) {
        if (L <= HASH_BITS) {
          for (unsigned k = 0; k < count[L]; ++k) {
            uint32_t code = (uint32_t)(c - k);
            uint32_t entry = ((uint32_t)m_symbols[offset[L] + k] << 8) | L;
            unsigned shift = HASH_BITS - L;
            for (uint32_t i = code << shift; i < ((code + 1) << shift); ++i)
              m_first[i] = entry;
          }
        } else {
          Row& row = m_row[m_rows++];
          row.bits = L;
          row.firstCode = (uint32_t)c;
          row.minTop = (uint32_t)(c - count[L] + 1) << (32 - L);
          row.symbolBase = offset[L];
          row.count = count[L];
        }
      }
      c = 2 * (c - count[L]) + 1;
    }
    return true;
  }

  // The next symbol, or -1 for a bit pattern that is no code.
  int Decode(BitReader& br) const {
    br.Refill();
    uint32_t peek = br.Peek32();
    uint32_t e = m_first[peek >> (32 - HASH_BITS)];
    if ((e & 0xFF) != LONG_CODE) {
      br.Consume(e & 0xFF);
      return (int)(e >> 8);
    }
    for (unsigned r = 0; r < m_rows; ++r) {
      const Row& row = m_row[r];
      if (peek >= row.minTop) {
        uint32_t k = row.firstCode - (peek >> (32 - row.bits));
        if (k >= row.count)
          return -1;
        br.Consume(row.bits);
        return m_symbols[row.symbolBase + k];
      }
    }
    return -1;
  }

private:
  struct Row {
    uint32_t minTop;     // smallest code of this length, aligned to the top
    uint32_t firstCode;  // code of the first (lowest) symbol of this length
    uint32_t bits;
    uint32_t symbolBase;
    uint32_t count;
  };
  uint32_t m_first[HASH_SIZE];  // (symbol << 8) | bits, or LONG_CODE
  Row m_row[MAX_ROWS];
  unsigned m_rows = 0;
  uint16_t m_symbols[MAX_ALPHABET];
};

const DecodeTable& ItemTable() {
  static const DecodeTable* s_table = [] {
    static DecodeTable table;
    bool ok = table.Build(s_itemCodeBits, ITEM_SYMBOLS);
    ASSERT(ok);
    return &table;
  }();
  return *s_table;
}

// Reads one code table of at most `alphabet` symbols into `table`.
bool ReadTable(BitReader& br, unsigned alphabet, DecodeTable* table) {
  unsigned n = br.Read(16);
  if (n > alphabet)
    return false;
  uint8_t lengths[MAX_ALPHABET];
  const DecodeTable& items = ItemTable();
  for (unsigned left = n; left;) {
    int item = items.Decode(br);
    if (item < 0)
      return false;
    unsigned run = ((unsigned)item >> 5) + 1;
    if (run > left)
      return false;
    for (; run; --run)
      lengths[--left] = (uint8_t)(item & 31);
  }
  return table->Build(lengths, n);
}

struct Decoder {
  uint8_t* out;
  uint32_t outBytes;
  const uint8_t* old;
  uint32_t oldBytes;
  BitReader br;
  DecodeTable litLen, dist, delta;

  bool Run() {
    unsigned method = br.Read(4);
    if (method > CMP_METHOD_DELTA)
      return false;
    bool isDelta = method == CMP_METHOD_DELTA;
    const unsigned a = br.Read(4);
    const unsigned b = isDelta ? br.Read(4) : 0;
    const unsigned alphabet = isDelta ? LITLEN_DELTA : LITLEN_PLAIN;
    // Old-source position the next delta offset is relative to, and the
    // position of the last delta copy. 64 bits: E + offset must not wrap.
    int64_t expected = 0, lastDelta = 0;
    uint32_t pos = 0;
    while (pos < outBytes) {
      if (br.AtEnd())
        return false;
      if (!ReadTable(br, alphabet, &litLen) || !ReadTable(br, DIST_WINDOW, &dist))
        return false;
      if (isDelta && !ReadTable(br, DIST_DELTA, &delta))
        return false;
      uint32_t symbols = (br.Read(4) + 1) * SYMBOL_GROUP;
      for (; symbols && pos < outBytes; --symbols) {
        int sym = litLen.Decode(br);
        if (sym < 0)
          return false;
        if (sym < 256) {
          out[pos++] = (uint8_t)sym;
          ++expected;
          continue;
        }
        unsigned code = (unsigned)sym - 256;
        bool window = code < LENGTH_CODES;
        if (!window)
          code -= LENGTH_CODES;  // a symbol past both ranges fails below
        if (code >= LENGTH_CODES)
          return false;
        uint32_t length = s_baseLength[code] + br.Read(s_extraBitsLength[code]) + 1 + (window ? a : b);
        if (length > outBytes - pos)
          return false;
        if (window) {
          int dsym = dist.Decode(br);
          if (dsym < 0 || dsym >= (int)DIST_WINDOW_USED)
            return false;
          uint32_t d = ClassBase(dsym) + br.Read(ClassExtraBits(dsym));
          if (d >= pos)
            return false;
          uint8_t* dst = out + pos;
          const uint8_t* src = dst - d - 1;
          // An overlapping copy repeats the last d + 1 bytes: copy them in
          // pieces that never overlap their own source.
          uint32_t step = d + 1;
          if (step == 1) {
            memset(dst, *src, length);
          } else {
            for (uint32_t done = 0; done < length; done += step)
              memcpy(dst + done, src + done, length - done < step ? length - done : step);
          }
          expected += length;
        } else {
          int osym = delta.Decode(br);
          if (osym < 0)
            return false;  // the table holds at most DIST_DELTA symbols
          unsigned m = (unsigned)osym >> 1;
          int64_t magnitude = ClassBase(m) + br.Read(ClassExtraBits(m));
          int64_t p = expected + ((osym & 1) ? -magnitude : magnitude);
          if (p < 0 || p + length > oldBytes)
            return false;
          memcpy(out + pos, old + p, length);
          int64_t gap = p - lastDelta;
          if (gap <= (int64_t)b + 256 && -gap <= (int64_t)b + 256)
            expected = p + length;
          else
            expected += length;
          lastDelta = p;
        }
        pos += length;
      }
      if (br.Overrun())
        return false;
    }
    return !br.Overrun();
  }
};

}  // namespace

bool CmpDecompress(void* outputData, uint32_t outputBytes,
                   const void* compressedData, uint32_t compressedBytes,
                   const void* oldSourceData, uint32_t oldSourceBytes) {
  ASSERT(outputData || !outputBytes);
  ASSERT(compressedData || !compressedBytes);
  ASSERT(oldSourceData || !oldSourceBytes);
  uintptr_t o = (uintptr_t)outputData, c = (uintptr_t)compressedData, s = (uintptr_t)oldSourceData;
  ASSERTMSG(!outputBytes || !compressedBytes || o + outputBytes <= c || c + compressedBytes <= o,
            "output overlaps compressed data");
  ASSERTMSG(!outputBytes || !oldSourceBytes || o + outputBytes <= s || s + oldSourceBytes <= o,
            "output overlaps old source data");

  // Sizes come from disk: a stored buffer larger than its output, or an output
  // too large to exist, is damage, not a caller's mistake.
  if (compressedBytes <= outputBytes && outputBytes <= CMP_MAX_BYTES) {
    if (compressedBytes == outputBytes) {
      if (outputBytes)
        memcpy(outputData, compressedData, outputBytes);
      return true;
    }
    Decoder dec{static_cast<uint8_t*>(outputData), outputBytes,
                static_cast<const uint8_t*>(oldSourceData), oldSourceBytes,
                BitReader(static_cast<const uint8_t*>(compressedData), compressedBytes / 4),
                {}, {}, {}};
    bool ok = dec.Run();
    if (ok)
      return true;
  }
  LogMsg(2, "CmpDecompress(): corrupt data");
  return false;
}
