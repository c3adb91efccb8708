// The height decoder: per chunk the DC and escape ranges, the Huffman table
// and 64 blocks of coefficients, inverted without rounding.
#include "engine/map/terrain/trncodecheight.h"

#include "base/rtl/mem.h"

constexpr uint32_t CHUNK_SIZE = 32;
// Fewer bytes than any chunk takes: 64 blocks of at least 16 bits (the
// ranges and the table come on top).
constexpr uint32_t CHUNK_MIN_BYTES = 64 * 2;

bool TrnHuffmanReadTable(TrnBitReader* reader, uint32_t fastBits, TrnHuffmanTable* table) {
  ASSERT(fastBits == 8);
  // Stored less one; a width above 31 bits is refused before any count is read.
  const uint32_t width = reader->Read(8) + 1;
  if (width > 31)
    return false;
  uint32_t counts[TRN_HUFFMAN_MAX_LENGTH + 1] = {};
  // 64 bits, because 18 counts of up to 31 bits can add up to more than 32 bits hold.
  uint64_t total = 0;
  for (uint32_t l = 1; l <= TRN_HUFFMAN_MAX_LENGTH; ++l)
    total += counts[l] = reader->Read(width);
  // Reads past the end give zeros, so a cut table could still show a plausible total. This has to
  // be tested before the counts are used.
  if (!reader->BitsRemain())
    return false;
  if (!total || total > TRN_HUFFMAN_SYMBOLS)
    return false;
  // Canonical codes of each length must fit into that length.
  uint64_t code = 0;
  // code is the number of codes taken up at length l, where a shorter code counts twice for each
  // further bit. Counts {1, 1, 3} reach 1, 3 and 9, and 9 exceeds the 8 codes of 3 bits. Unused
  // code space is allowed.
  for (uint32_t l = 1; l <= TRN_HUFFMAN_MAX_LENGTH; ++l) {
    code += counts[l];
    if (code > (1ull << l))
      return false;
    code <<= 1;
  }
  table->count = (uint32_t)total;
  // One bit per symbol. The 10-bit read keeps s below 1,024, inside the array.
  uint32_t seen[TRN_HUFFMAN_SYMBOLS / 32] = {};
  for (uint32_t i = 0; i < table->count; ++i) {
    const uint32_t s = reader->Read(TRN_HUFFMAN_SYMBOL_BITS);
    if (seen[s >> 5] & (1u << (s & 31)))
      return false;
    seen[s >> 5] |= 1u << (s & 31);
    table->symbols[i] = (uint16_t)s;
  }
  // Entries that no short code fills must keep length 0, which sends the decoder on to the longer
  // codes.
  MemZero(table->fast, sizeof(table->fast));
  uint32_t index = 0;
  int32_t  next  = 0;
  for (uint32_t l = 1; l <= TRN_HUFFMAN_MAX_LENGTH; ++l) {
    table->firstIndex[l] = index;
    table->firstCode[l]  = next;
    table->lastCode[l]   = counts[l] ? next + (int32_t)counts[l] - 1 : -1;
    for (uint32_t k = 0; k < counts[l]; ++k, ++index, ++next) {
      if (l > 8)
        continue;
      const uint32_t span = 1u << (8 - l);
      // A code of l bits owns every 8-bit index that starts with it. The 2-bit code 10 fills the
      // 64 entries from 2 << 6 = 128 to 191.
      for (uint32_t e = 0; e < span; ++e)
        table->fast[((uint32_t)next << (8 - l)) + e] = {table->symbols[index], (uint8_t)l};
    }
    next <<= 1;
  }
  return true;
}

uint32_t TrnHuffmanDecode(const TrnHuffmanTable* table, TrnBitReader* reader) {
  // Peeked, not read: only the matched code's own length may be consumed.
  const uint32_t v = reader->Peek(8);
  const TrnHuffmanEntry e = table->fast[v];
  if (e.length) {
    reader->Skip(e.length);
    return e.symbol;
  }
  reader->Skip(8);
  uint32_t code = v;
  for (uint32_t l = 9; l <= TRN_HUFFMAN_MAX_LENGTH; ++l) {
    code = code * 2 + reader->Read(1);
    // The test for -1 comes first, as -1 cast to unsigned would accept every code. No lower bound
    // is needed: a code below firstCode would have begun with a shorter code and matched earlier.
    if (table->lastCode[l] != -1 && code <= (uint32_t)table->lastCode[l]) {
      const uint32_t i = table->firstIndex[l] + code - (uint32_t)table->firstCode[l];
      return i < table->count ? table->symbols[i] : 0;
    }
  }
  return 0;
}

// Undoes the columns first, then the rows. In each line of four, a is the average, b the half
// difference between the two pairs, and p and q those inside the pairs: 3, 2, 1, 1 gives 0, 2, 4,
// 6. Only sums are taken, so nothing is rounded.
void TrnHaarInverse(const int32_t c[16], int32_t h[16]) {
  int32_t t[16];
  for (uint32_t k = 0; k < 4; ++k) {
    const int32_t a = c[k], b = c[4 + k], p = c[8 + k], q = c[12 + k];
    t[k]      = a - b - p;
    t[4 + k]  = a - b + p;
    t[8 + k]  = a + b - q;
    t[12 + k] = a + b + q;
  }
  for (uint32_t r = 0; r < 4; ++r) {
    const int32_t a = t[4 * r], b = t[4 * r + 1], p = t[4 * r + 2], q = t[4 * r + 3];
    h[4 * r]     = a - b - p;
    h[4 * r + 1] = a - b + p;
    h[4 * r + 2] = a + b - q;
    h[4 * r + 3] = a + b + q;
  }
}

static int32_t SignExtend16(uint32_t v) { return (int32_t)(int16_t)(uint16_t)v; }

// tile must have room for 1,024 floats. On failure it may be partly written, and TrnHeightDecode
// then takes the output back.
bool TrnHeightDecodeChunk(TrnBitReader* reader, float* tile) {
  const int32_t  dcBase  = SignExtend16(reader->Read(16));
  const uint32_t dcWidth = reader->Read(4) + 1;
  const int32_t  escBase = SignExtend16(reader->Read(16));
  const uint32_t escWidth = reader->Read(4) + 1;
  reader->Align();
  TrnHuffmanTable table;
  if (!TrnHuffmanReadTable(reader, 8, &table))
    return false;
  for (uint32_t by = 0; by < CHUNK_SIZE / 4; ++by) {
    for (uint32_t bx = 0; bx < CHUNK_SIZE / 4; ++bx) {
      int32_t c[16], h[16];
      if (!reader->BitsRemain())
        return false;
      c[0] = dcBase + (int32_t)reader->Read(dcWidth);
      for (uint32_t i = 1; i < 16; ++i) {
        // Tested before every symbol, since a stream that has run out would otherwise go on
        // decoding zeros.
        if (!reader->BitsRemain())
          return false;
        const uint32_t s = TrnHuffmanDecode(&table, reader);
        c[i] = s == TRN_HUFFMAN_ESCAPE ? escBase + (int32_t)reader->Read(escWidth) : (int32_t)s - TRN_HUFFMAN_BIAS;
      }
      TrnHaarInverse(c, h);
      // Block by = 1, bx = 2 starts at 4 * 32 + 8 = 136; its rows are 32 floats apart.
      float* out = tile + (4 * by) * CHUNK_SIZE + 4 * bx;
      for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t k = 0; k < 4; ++k)
          out[r * CHUNK_SIZE + k] = (float)h[4 * r + k];
    }
  }
  reader->Align();
  return true;
}

bool TrnHeightDecode(uint32_t dimsX, uint32_t dimsY, const uint8_t** pos, const uint8_t* end, CArray<float>* out) {
  ASSERTMSG(dimsX % CHUNK_SIZE == 0, "dims.x % CHUNK_SIZE == 0");
  ASSERTMSG(dimsY % CHUNK_SIZE == 0, "dims.y % CHUNK_SIZE == 0");
  ASSERT(pos && *pos <= end && out);
  const uint64_t chunks = (uint64_t)(dimsX / CHUNK_SIZE) * (dimsY / CHUNK_SIZE);
  // For 2,048 x 2,048 heights there are 4,096 chunks, which need at least 4,096 * 128 = 524,288
  // bytes. The 64-bit products keep large dimensions from wrapping in these checks.
  const uint64_t length = (uint64_t)(end - *pos);
  // A stream too short for its chunks is refused before the output grows.
  if (length > UINT32_MAX || length < chunks * CHUNK_MIN_BYTES || chunks * 1024 > UINT32_MAX - out->Count())
    return false;
  TrnBitReader reader;
  reader.Open(*pos, (uint32_t)length);
  const uint32_t first = out->Count();
  // Room for all chunks is made at once, so tile stays valid through the loop.
  float*         tile  = out->New((uint32_t)(chunks * 1024));
  for (uint64_t i = 0; i < chunks; ++i, tile += 1024) {
    if (!TrnHeightDecodeChunk(&reader, tile)) {
      // Drops the chunks already decoded too: the caller gets all the heights or none, and *pos is
      // not moved.
      out->SetCount(first);
      return false;
    }
  }
  reader.Align();
  *pos += reader.BytesUsed();
  return true;
}
