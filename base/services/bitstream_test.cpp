/*
 * Packs known fields into a byte array and reads them back, first against a hand-computed layout
 * and then with random widths. Other cases cover reads past the data and the assertions on wrong
 * use. The converter chain is run with one small converter that stamps its version number onto the
 * record, so the final bytes show which steps ran and in what order.
 */
#include "base/services/bitstream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
std::vector<uint8_t> Vec(const CArray<uint8_t>& a) { return std::vector<uint8_t>(a.begin(), a.end()); }
}  // namespace

TEST(BitStream, LayoutIsLeastSignificantBitFirst) {
  CArray<uint8_t> bytes;
  BitWriterRec w;
  BitWriterInit(&w, &bytes);
  // 5 fills bits 0 to 2 and 33 fills bits 3 to 8: 5 + 33 * 8 = 269 = 0x10D, so the second byte
  // holds a single used bit.
  BitWriterPut(&w, 3, 5);
  BitWriterPut(&w, 6, 33);
  BitWriterFlush(&w);
  EXPECT_EQ(Vec(bytes), (std::vector<uint8_t>{0x0D, 0x01}));
  BitWriterFlush(&w);  // nothing held: nothing appended
  EXPECT_EQ(bytes.Count(), 2u);
}

TEST(BitStream, RoundTripOverRandomFieldWidths) {
  std::mt19937 rng(144);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::pair<unsigned, uint32_t>> fields;
    CArray<uint8_t> bytes;
    BitWriterRec w;
    BitWriterInit(&w, &bytes);
    unsigned totalBits = 0;
    for (int i = 0, n = rng() % 200; i < n; ++i) {
      unsigned width = rng() % 33;
      // Width 32 is handled apart because shifting a 32-bit one by 32 is undefined. Width 0 gives
      // mask 0, so the value is 0 and the field takes no space.
      uint32_t value = width == 32 ? (uint32_t)rng() : (uint32_t)rng() & ((1u << width) - 1);
      fields.push_back({width, value});
      BitWriterPut(&w, width, value);
      totalBits += width;
    }
    BitWriterFlush(&w);
    ASSERT_EQ(bytes.Count(), (totalBits + 7) / 8);
    BitReaderRec r;
    BitReaderInit(&r, bytes);
    for (auto& f : fields)
      ASSERT_EQ(BitReaderGet(&r, f.first), f.second);
    EXPECT_FALSE(r.overrun);
    // A partly read last byte is expected to count as read, so 9 bits of fields give 2 bytes here.
    EXPECT_EQ(BitReaderBytesRead(&r), bytes.Count());
    // Only padding is left.
    BitReaderGet(&r, r.m_rackBitCount);
    EXPECT_TRUE(BitReaderIsAtEnd(&r));
    EXPECT_FALSE(r.overrun);
  }
}

TEST(BitStream, ReadingPastTheEndSetsOverrun) {
  BitReaderRec r;
  BitReaderInitBytes(&r, nullptr, 0);
  EXPECT_EQ(BitReaderGet(&r, 0), 0u);
  EXPECT_FALSE(r.overrun);
  EXPECT_EQ(BitReaderGet(&r, 8), 0u);
  EXPECT_TRUE(r.overrun);

  const uint8_t one[] = {0xA5};
  BitReaderInitBytes(&r, one, 1);
  // The 8 bits that exist are still returned, with zeros above them, although 12 were asked for.
  EXPECT_EQ(BitReaderGet(&r, 12), 0xA5u);
  EXPECT_TRUE(r.overrun);
  EXPECT_TRUE(BitReaderIsAtEnd(&r));

  const uint8_t five[] = {1, 2, 3, 4, 5};
  BitReaderInitBytes(&r, five, 5);
  EXPECT_EQ(BitReaderGet(&r, 32), 0x04030201u);
  EXPECT_EQ(BitReaderGet(&r, 4), 5u);
  // 36 of the 40 bits are used by now. The 4 left are the zero upper half of the last byte, so the
  // result is 0 and only the flag tells that data ran out.
  EXPECT_EQ(BitReaderGet(&r, 32), 0u);
  EXPECT_TRUE(r.overrun);
}

TEST(BitStream, MisuseAsserts) {
  CArray<uint8_t> bytes;
  BitWriterRec w;
  BitWriterInit(&w, &bytes);
  // 8 needs four bits, and a value must fit its width.
  EXPECT_DEATH(BitWriterPut(&w, 3, 8), "Assertion");
  EXPECT_DEATH(BitWriterPut(&w, 33, 0), "Assertion");
  BitWriterClear(&w);
  EXPECT_DEATH(BitWriterPut(&w, 1, 1), "m_targetArray");
  BitReaderRec r;
  // The writer only serves as one readable byte; the width of 33 is what must assert.
  BitReaderInitBytes(&r, &w, 1);
  EXPECT_DEATH(BitReaderGet(&r, 33), "Assertion");
}

namespace {
// Version v appends the byte v; version 2 refuses records longer than 3.
bool Step(size_t size, const uint8_t* data, void* context, CArray<uint8_t>* out) {
  // A converter is not told its version, so the context carries a counter. Each case must set it
  // to the chain's starting version.
  unsigned version = *(unsigned*)context;
  if (version == 2 && size > 3)
    return false;
  out->Add((uint32_t)size, data);
  out->Add((uint8_t)version);
  ++*(unsigned*)context;
  return true;
}
}  // namespace

TEST(BitStream, ConverterChain) {
  const ServicesConverter steps[] = {Step, Step, Step, Step, nullptr, Step};
  const uint8_t rec[] = {9};
  CArray<uint8_t> out;

  unsigned v = 6;
  EXPECT_EQ(ServicesRunConverterChain(1, rec, 6, 6, steps, &v, &out), 6u);
  EXPECT_EQ(Vec(out), (std::vector<uint8_t>{9}));

  v = 0;
  // Version 2 sees {9, 0, 1}, exactly the 3 bytes it still accepts.
  EXPECT_EQ(ServicesRunConverterChain(1, rec, 0, 4, steps, &v, &out), 4u);
  EXPECT_EQ(Vec(out), (std::vector<uint8_t>{9, 0, 1, 2, 3}));

  // The second step fails: the first step's output and version are kept.
  const uint8_t longer[] = {7, 7, 7};
  v = 1;
  // Version 1 makes the record 4 bytes long, which version 2 refuses, so the version reached is 2.
  EXPECT_EQ(ServicesRunConverterChain(3, longer, 1, 4, steps, &v, &out), 2u);
  EXPECT_EQ(Vec(out), (std::vector<uint8_t>{7, 7, 7, 1}));

  // A missing converter stops the chain; three steps end in the work array.
  v = 1;
  EXPECT_EQ(ServicesRunConverterChain(1, rec, 1, 6, steps, &v, &out), 4u);
  EXPECT_EQ(Vec(out), (std::vector<uint8_t>{9, 1, 2, 3}));

  // The input may be the output array itself.
  out.SetCount(0);
  out.Add(5);
  v = 3;
  EXPECT_EQ(ServicesRunConverterChain(out.Count(), out.Ptr(), 3, 4, steps, &v, &out), 4u);
  EXPECT_EQ(Vec(out), (std::vector<uint8_t>{5, 3}));
}
