/*
 * Compares the byte hash with a table of expected values, first in one call and then split in two
 * at every third offset.
 */
#include "base/rtl/hashbytes.h"

#include <gtest/gtest.h>

namespace {

struct Vector {
  const char* data;
  size_t bytes;
  uint32_t hash;
};
const Vector kVectors[] = {
#include "base/rtl/hashbytes_vectors.inc"
};

TEST(HashBytes, EqualsTheScript) {
  for (const Vector& v : kVectors)
    EXPECT_EQ(HashBytes(v.data, v.bytes), v.hash) << v.bytes;
  // The explicit length is needed because the literal holds zero bytes.
  EXPECT_EQ(HashDword(1), HashBytes("\x01\x00\x00\x00", 4));
  EXPECT_EQ(HashDword(0x12345678), HashBytes("\x78\x56\x34\x12", 4));
}

TEST(HashBytes, ContinuesAcrossPieces) {
  for (const Vector& v : kVectors)
    for (size_t cut = 0; cut <= v.bytes; cut += 3)
      EXPECT_EQ(HashBytesFrom(HashBytesFrom(kHashBytesStart, v.data, cut), v.data + cut, v.bytes - cut), v.hash)
          << v.bytes << " cut " << cut;
}

}  // namespace
