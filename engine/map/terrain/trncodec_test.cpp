// The height and shadow codecs against the generator's encoder and decoder
// (tools/worldgen/chunks/terrain.py) and known vectors.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/map/terrain/trncodecheight.h"
#include "engine/map/terrain/trncodecshadow.h"
#include "engine/map/terrain/trntest.h"

namespace {

// Heights by rows from a tile-order decode.
std::vector<float> Untile(const float* tiles, uint32_t dx, uint32_t dy) {
  std::vector<float> out((size_t)dx * dy);
  // The result has plain rows of dx samples, the layout of the generator's .heights files, so the
  // two can be compared as vectors.
  for (uint32_t y = 0; y < dy; ++y)
    for (uint32_t x = 0; x < dx; ++x)
      out[(size_t)y * dx + x] = tiles[TrnTileOrderIndex(dx, x, y)];
  return out;
}

TEST(TrnHeightCodec, StrippedChunksDecodeToTheGeneratorsHeights) {
  for (const WorldgenTerrain& w : kWorldgenTerrains) {
    SCOPED_TRACE(w.name);
    std::vector<uint8_t> strip = TrnTestFile(std::string(w.name) + ".strip");
    std::vector<float>   expect = TrnTestValues<float>(std::string(w.name) + ".heights");
    ASSERT_EQ(expect.size(), (size_t)w.dims[0] * w.dims[1]);
    // magic, version, header tag and 9 bytes, heights tag.
    ASSERT_GT(strip.size(), 19u);
    EXPECT_EQ(strip[8], TRN_TAG_HEADER);
    EXPECT_EQ(strip[18], TRN_TAG_HEIGHTS);
    const uint8_t* pos = strip.data() + 19;
    CArray<float>  out;
    out.Add(7.0f);  // decoding appends
    ASSERT_TRUE(TrnHeightDecode(w.dims[0], w.dims[1], &pos, strip.data() + strip.size(), &out));
    ASSERT_EQ(out.Count(), 1 + expect.size());
    EXPECT_EQ(out[0], 7.0f);
    // Exact comparison is right here: the decoder works in integers and converts to float only at
    // the end. The first element is the 7 added above, hence the + 1.
    EXPECT_EQ(Untile(out.Ptr() + 1, w.dims[0], w.dims[1]), expect);
    // The stream ends on a byte boundary: the next field's tag follows.
    EXPECT_EQ(*pos, TRN_TAG_TILE_IDS);
  }
}

TEST(TrnHeightCodec, CodeStreamsEndWhereTheGeneratorsDo) {
  for (const char* name : {"outpost", "flat", "hills", "extremes"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> code = TrnTestFile(std::string(name) + ".hcode");
    ASSERT_GT(code.size(), 2u);
    // The two leading bytes hold the chunks along x and y less one, so a byte of 7 means 8 chunks
    // or 256 samples.
    const uint32_t dx = (code[0] + 1) * 32u, dy = (code[1] + 1) * 32u;
    const uint8_t* pos = code.data() + 2;
    CArray<float>  out;
    ASSERT_TRUE(TrnHeightDecode(dx, dy, &pos, code.data() + code.size(), &out));
    // The decoder must use up the whole file, including the padding of the last chunk to a full
    // byte.
    EXPECT_EQ(pos, code.data() + code.size());
    // Cut short, the stream fails and nothing is appended.
    pos = code.data() + 2;
    out.Clear();
    // Whether the length check or a chunk part way through refuses the stream, the output must
    // return to its former count and pos must stay where it was.
    EXPECT_FALSE(TrnHeightDecode(dx, dy, &pos, code.data() + code.size() - 40, &out));
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_EQ(pos, code.data() + 2);
  }
}

// The first chunk's ranges and table of a generated code stream.
struct ChunkHead {
  int32_t         dcBase;
  uint32_t        dcWidth;
  int32_t         escBase;
  uint32_t        escWidth;
  TrnHuffmanTable table;
  bool            ok;
};
// Repeats the opening steps of TrnHeightDecodeChunk, after the two dimension bytes, and stops
// before the blocks. The fields must be read in this order because the reader only moves forward.
ChunkHead ReadHead(const std::vector<uint8_t>& code) {
  ChunkHead    h;
  TrnBitReader r;
  r.Open(code.data() + 2, (uint32_t)code.size() - 2);
  h.dcBase  = (int16_t)r.Read(16);
  h.dcWidth = r.Read(4) + 1;
  h.escBase = (int16_t)r.Read(16);
  h.escWidth = r.Read(4) + 1;
  // The table starts on a byte boundary after the 40 bits of ranges.
  r.Align();
  // The result is handed back for the test to assert, since gtest's ASSERT macros need a function
  // that returns void.
  h.ok = TrnHuffmanReadTable(&r, 8, &h.table);
  return h;
}

TEST(TrnHeightCodec, GeneratedTablesAndRanges) {
  // Flat ground: DC-only blocks, the single symbol 512 as a 1-bit code in
  // entries 0..127 of the 8-bit table.
  ChunkHead flat = ReadHead(TrnTestFile("flat.hcode"));
  ASSERT_TRUE(flat.ok);
  EXPECT_EQ(flat.table.count, 1u);
  // Symbol 512 less the bias of 512 is coefficient 0, so every coefficient but the DC is zero.
  EXPECT_EQ(flat.table.symbols[0], 512);
  for (uint32_t i = 0; i < 256; ++i) {
    // The code is the single bit 0, so it owns each index whose top bit is clear. The upper half
    // must keep length 0, which tells the decoder that no short code matches.
    EXPECT_EQ(flat.table.fast[i].length, i < 128 ? 1 : 0) << i;
    if (i < 128) {
      EXPECT_EQ(flat.table.fast[i].symbol, 512);
    }
  }
  // Constant blocks over the whole 16-bit range: DC width 16 from -32,768.
  ChunkHead ext = ReadHead(TrnTestFile("extremes.hcode"));
  ASSERT_TRUE(ext.ok);
  EXPECT_EQ(ext.dcBase, -32768);
  // 16 bits above -32,768 reach -32,768 + 65,535 = 32,767, the maximum checked below.
  EXPECT_EQ(ext.dcWidth, 16u);
  std::vector<float> h = TrnTestValues<float>("extremes.heights");
  EXPECT_EQ(*std::min_element(h.begin(), h.end()), -32768.0f);
  EXPECT_EQ(*std::max_element(h.begin(), h.end()), 32767.0f);
  // Hills escape some values inside -512..510 too; their table holds the
  // escape symbol.
  ChunkHead hills = ReadHead(TrnTestFile("hills.hcode"));
  ASSERT_TRUE(hills.ok);
  bool escape = false;
  for (uint32_t i = 0; i < hills.table.count; ++i)
    escape |= hills.table.symbols[i] == TRN_HUFFMAN_ESCAPE;
  EXPECT_TRUE(escape);
  EXPECT_LE(hills.escBase, 7);
}

// A table from its count width, counts of lengths 1..18 and symbols.
std::vector<uint8_t> Table(uint32_t k, std::vector<uint32_t> counts, std::vector<uint32_t> symbols,
                           std::vector<std::pair<uint32_t, uint32_t>> tail = {}) {
  TrnTestBits b;
  b.Put(8, k);
  // The reader takes a count for each of the 18 lengths, so the lengths a case leaves out are
  // written as zeros.
  counts.resize(18);
  // Counts take k + 1 bits, but never more than 31. For k = 31 the reader refuses the width of 32
  // before it gets to the counts.
  for (uint32_t c : counts)
    b.Put(k + 1 > 31 ? 31 : k + 1, c);
  for (uint32_t s : symbols)
    b.Put(10, s);
  for (auto [n, v] : tail)
    b.Put(n, v);
  // The spare zero bits make sure the reader still has bits after the counts, so a table without
  // symbols is refused for its total and not for running out.
  b.Put(32, 0);
  return b.bytes;
}

TEST(TrnHuffman, TablesThatCannotDecodeAreRefused) {
  struct Case {
    const char*           what;
    std::vector<uint8_t>  bytes;
    bool                  ok;
  };
  // One symbol more than allowed. The values wrap, so the last repeats 0, but the total is refused
  // before any symbol is read.
  std::vector<uint32_t> many(1025);
  for (uint32_t i = 0; i < 1025; ++i)
    many[i] = i & 1023;
  // Counts {1, 1, 3} fail at length 3: (1 * 2 + 1) * 2 + 3 = 9 codes, where 3 bits allow 8. The
  // 1,025 codes would fit into 11 bits, so only the symbol limit stops them. The bytes 00 40 give
  // 1-bit counts with a single code of length 2, a valid total, so that case hangs on the check
  // for remaining bits.
  const Case cases[] = {
      {"complete", Table(1, {1, 2}, {5, 6, 7}), true},
      {"incomplete", Table(1, {1, 1}, {5, 6}), true},
      {"over-subscribed length 1", Table(1, {3}, {5, 6, 7}), false},
      {"over-subscribed length 3", Table(2, {1, 1, 3}, {1, 2, 3, 4, 5}), false},
      {"symbol twice", Table(1, {1, 1}, {9, 9}), false},
      {"no code", Table(0, {}, {}), false},
      {"more than 1,024 symbols", Table(10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1025}, many), false},
      {"count width above 31", Table(31, {1}, {5}), false},
      {"no bits after the counts", {0x00, 0x40}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrnBitReader r;
    r.Open(c.bytes.data(), (uint32_t)c.bytes.size());
    TrnHuffmanTable t;
    EXPECT_EQ(TrnHuffmanReadTable(&r, 8, &t), c.ok);
  }
}

TEST(TrnHuffman, DecodesShortLongAndUnmatchedCodes) {
  // Codes: 0 -> 40; 1000000000 and 1000000001 (length 10) -> 41, 42.
  // Then 11111111 11 matches no length and gives symbol 0.
  std::vector<uint8_t> bytes =
      Table(1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 2}, {40, 41, 42}, {{1, 0}, {10, 0x201}, {10, 0x200}, {1, 0}, {10, 0x3FF}});
  TrnBitReader r;
  r.Open(bytes.data(), (uint32_t)bytes.size());
  TrnHuffmanTable t;
  ASSERT_TRUE(TrnHuffmanReadTable(&r, 8, &t));
  EXPECT_EQ(TrnHuffmanDecode(&t, &r), 40u);
  // 0x201 begins with 10000000, and entry 128 of the fast table is empty, so the decoder goes on
  // bit by bit. Length 9 has no codes; at length 10 the code is 513, and index 1 + 513 - 512 = 2
  // gives symbol 42.
  EXPECT_EQ(TrnHuffmanDecode(&t, &r), 42u);
  EXPECT_EQ(TrnHuffmanDecode(&t, &r), 41u);
  EXPECT_EQ(TrnHuffmanDecode(&t, &r), 40u);
  // The decoder tries every length up to 18 here, using the ten ones and eight of the closing zero
  // bits.
  EXPECT_EQ(TrnHuffmanDecode(&t, &r), 0u);
}

TEST(TrnHeightCodec, InverseTransformOfKnownBlocks) {
  // A constant block is its DC alone.
  int32_t c[16] = {-700}, h[16];
  TrnHaarInverse(c, h);
  // With b, p and q zero, both passes hand a through unchanged to all 16 heights.
  for (int32_t v : h)
    EXPECT_EQ(v, -700);
  // Heights 2x by rows: row r = {0, 2, 4, 6} + 8r. Rows: a = 3 + 8r, b = 2,
  // p = q = 1; columns of those: a = 15, b = 8, p = q = 4 for column 0;
  // b, p, q constant down the columns give b = p = q = 0 there.
  int32_t d[16] = {15, 2, 1, 1, 8, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0};
  // The column pass turns 15, 8, 4, 4 into 3, 11, 19, 27, the row averages. The row pass then
  // makes 3, 2, 1, 1 into 0, 2, 4, 6 for the first row.
  TrnHaarInverse(d, h);
  for (int32_t i = 0; i < 16; ++i)
    EXPECT_EQ(h[i], 2 * (i % 4) + 8 * (i / 4)) << i;
}

TEST(TrnBitReader, ReadsAlignsAndCountsBytes) {
  const uint8_t data[] = {0xA5, 0xFF, 0x01, 0x80, 0x7E};
  TrnBitReader  r;
  r.Open(data, sizeof(data));
  // Bits come from the top of each byte: 0xA5 is 10100101, and its first three bits are 101.
  EXPECT_EQ(r.Read(3), 5u);
  // A byte that has been started counts as used.
  EXPECT_EQ(r.BytesUsed(), 1u);
  r.Align();
  EXPECT_EQ(r.Read(16), 0xFF01u);
  // Only 16 bits are left. They fill the upper half of the result, and the missing bits must not
  // count in BytesUsed, which stays at the 5 bytes of the data.
  EXPECT_EQ(r.Read(32), 0x807E0000u);  // zeros past the end
  EXPECT_FALSE(r.BitsRemain());
  EXPECT_EQ(r.BytesUsed(), 5u);
}

// Shadow rows of 272 bits.
std::vector<uint8_t> Row(const std::vector<std::pair<uint32_t, int>>& runs) {
  std::vector<uint8_t> row(TRN_SHADOW_STRIDE, 0);
  // x carries on from one run to the next, so the runs together must not exceed the row. Bit 0 is
  // the top bit of byte 0.
  uint32_t             x = 0;
  for (auto [n, bit] : runs)
    for (uint32_t i = 0; i < n; ++i, ++x)
      if (bit)
        row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
  return row;
}

TEST(TrnShadowCodec, KnownRows) {
  std::vector<std::pair<uint32_t, int>> alt0, alt1;
  std::vector<uint8_t>                  ones(272, 1);
  std::vector<uint8_t>                  ones1 = ones;
  // A row's code starts with a clear run, so a row whose first bit is set needs an empty run, the
  // byte 0, in front.
  ones1.insert(ones1.begin(), 0);
  // The colour changes at every bit, so each of the 272 runs is one bit long.
  for (uint32_t i = 0; i < 272; ++i)
    alt0.push_back({1, (int)(i & 1)}), alt1.push_back({1, (int)!(i & 1)});
  // A byte of 255 means 254 bits with no change of colour after them; any other byte is a run that
  // ends in a change. So 272 equal bits are 255, 18, a run of exactly 254 is the single byte 254,
  // and a run of 255 is 255, 1.
  struct Case {
    const char*                           what;
    std::vector<std::pair<uint32_t, int>> runs;
    std::vector<uint8_t>                  code;
  } cases[] = {
      {"zeros", {{272, 0}}, {255, 18}},
      {"ones", {{272, 1}}, {0, 255, 18}},
      {"alternating from 0", alt0, ones},
      {"alternating from 1", alt1, ones1},
      {"254 and 18", {{254, 0}, {18, 1}}, {254, 18}},
      {"255 and 17", {{255, 1}, {17, 0}}, {0, 255, 1, 17}},
      {"two runs", {{100, 0}, {172, 1}}, {100, 172}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> row = Row(c.runs);
    uint8_t              out[600];
    const uint32_t       n = TrnShadowEncode(row.data(), 272, TRN_SHADOW_STRIDE, 1, out, sizeof(out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.code);
    // Filled with a pattern so that the comparison also shows whether the decoder writes the clear
    // bytes, not just the set ones.
    std::vector<uint8_t> back(TRN_SHADOW_STRIDE, 0xEE);
    ASSERT_TRUE(TrnShadowDecode(c.code.data(), (uint32_t)c.code.size(), back.data(), 272, TRN_SHADOW_STRIDE, 1));
    EXPECT_EQ(back, row);
  }
  // A run of 508 bits in a wider row.
  std::vector<uint8_t> wide(64, 0);
  uint8_t              out[8];
  // 508 is twice 254. The last piece is written as 254, which ends the run, so no empty run
  // follows.
  EXPECT_EQ(TrnShadowEncode(wide.data(), 508, 64, 1, out, sizeof(out)), 2u);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 254);
}

TEST(TrnShadowCodec, BadCodesFailAndExtraBytesAreIgnored) {
  uint8_t image[TRN_SHADOW_STRIDE * 2];
  // All cases are decoded as two rows of 272 bits, each needing 255, 18. In the row that passes
  // the width, 254 + 19 = 273.
  struct Case {
    std::vector<uint8_t> code;
    bool                 ok;
  } cases[] = {
      {{255, 18, 255, 18}, true},
      {{255, 18, 255, 18, 7, 7, 7}, true},  // extra bytes
      {{255, 18, 255}, false},              // ends mid-row
      {{255, 18}, false},                   // a row missing
      {{255, 19, 255, 17}, false},          // runs past the width
      {{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrnShadowDecode(c.code.data(), (uint32_t)c.code.size(), image, 272, TRN_SHADOW_STRIDE, 2), c.ok);
  // Too small an output drops the excess.
  std::vector<uint8_t> row = Row({{1, 1}, {271, 0}});
  uint8_t              out[2];
  // The full code would be 0, 1, 255, 17. The returned count is what was stored, not what was
  // needed.
  EXPECT_EQ(TrnShadowEncode(row.data(), 272, TRN_SHADOW_STRIDE, 1, out, 2), 2u);
}

TEST(TrnShadowStore, BlankCodeIs544BytesOfEmptyRows) {
  TrnShadowStore store;
  TrnShadowStoreInit(&store, 3, 2);
  // A mask byte that is not zero, to show that blanking clears the masks too.
  store.masks[5] = 0xFF;
  TrnShadowStoreBlank(&store);
  ASSERT_EQ(store.m_shadowData.Count(), 544u);
  // Each of the 272 rows is 255, 18: 254 + 18 clear bits in two bytes.
  for (uint32_t i = 0; i < 544; ++i)
    EXPECT_EQ(store.m_shadowData[i], i & 1 ? 18 : 255);
  for (uint8_t m : store.masks)
    EXPECT_EQ(m, 0);
  std::vector<uint8_t> image(TRN_SHADOW_BYTES, 0xEE);
  // The last chunk of the 3 x 2 store; its record points to the same code as the other five.
  ASSERT_TRUE(TrnShadowStoreDecode(&store, 2, 1, image.data()));
  EXPECT_EQ(image, std::vector<uint8_t>(TRN_SHADOW_BYTES, 0));
  CArray<uint8_t> out;
  TrnShadowStoreWrite(&store, &out);
  // Written out, each of the 6 records carries its own copy of the shared code, after a 4-byte
  // count and before a 128-byte mask.
  EXPECT_EQ(out.Count(), 6u * (4 + 544 + 128));
  TrnShadowStoreFree(&store);
}

TEST(TrnShadowStore, RecordsMustLieInsideTheirField) {
  std::vector<uint8_t> field;
  // Two records, with 3 code bytes and with none; each mask is filled with its record's count. The
  // field is 135 + 132 = 267 bytes.
  for (uint32_t n : {3u, 0u}) {
    TrnTestChunk::Put32(&field, n);
    field.insert(field.end(), n, 0x55);
    field.insert(field.end(), 128, (uint8_t)n);
  }
  // 200 bytes are fewer than the 2 * (4 + 128) = 264 that the counts and masks alone take.
  // 0xFFFFFFC0 + 128 would be just 64 in 32 bits and look as if it fitted, so the reader must add
  // in 64 bits.
  struct Case {
    const char* what;
    size_t      cut;     // bytes of the field
    uint32_t    firstCount;
    bool        ok;
  } cases[] = {
      {"whole", field.size(), 3, true},
      {"mask of the last record cut", field.size() - 1, 3, false},
      {"count past the field", field.size(), 0x7FFFFFF0, false},
      {"count wraps with the mask", field.size(), 0xFFFFFFC0, false},
      {"too short for the counts and masks", 200, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> f = field;
    // Puts the case's count into the first record, lowest byte first; the rest of the field stays
    // the same.
    f[0] = (uint8_t)c.firstCount, f[1] = (uint8_t)(c.firstCount >> 8), f[2] = (uint8_t)(c.firstCount >> 16),
    f[3] = (uint8_t)(c.firstCount >> 24);
    TrnShadowStore store;
    TrnShadowStoreInit(&store, 2, 1);
    const uint8_t* pos = f.data();
    EXPECT_EQ(TrnShadowStoreRead(&store, &pos, f.data() + c.cut), c.ok);
    if (c.ok) {
      EXPECT_EQ(pos, f.data() + f.size());
      EXPECT_EQ(store.records[0].bytes, 3u);
      EXPECT_EQ(store.records[0].data[2], 0x55);
      EXPECT_EQ(store.records[1].mask[127], 0);
      EXPECT_EQ(store.records[0].mask[0], 3);
    }
    TrnShadowStoreFree(&store);
  }
}

}  // namespace

namespace {

// The generator computes intensities with its own copy of the runtime's
// table approximations; both must agree to the bit.
TEST(TrnGenerator, FastMathMatchesTheRuntime) {
  // Comparing the bit patterns also tells 0.0 from -0.0, which == on floats does not.
  auto bits = [](float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  };
  for (const WorldgenFastMath& v : kWorldgenFastMath) {
    // The functions work in place, so each one gets its own copy of the input.
    float r = v.x, q = v.x, s = v.x;
    MathFastRecip(&r);
    MathFastRecipSqrt(&q);
    MathFastSqrt(&s);
    EXPECT_EQ(bits(r), bits(v.recip)) << v.x;
    EXPECT_EQ(bits(q), bits(v.recipSqrt)) << v.x;
    EXPECT_EQ(bits(s), bits(v.sqrt)) << v.x;
  }
}

}  // namespace
