/*
 * Checks the container code against bytes built by hand in Container, so the layout is tested
 * independently of RiffWrite. The cases cover type detection, opening and writing back, damaged or
 * repeated chunks, locking and replacement, and strings inside chunk data. Broken preconditions
 * are checked with death tests, which run the failing call in a child process and leave the
 * handles of the parent as they were.
 */
#include "base/services/riff.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Lays out 5 header bytes, then id, size and data for each pair, low byte first: Container(7, {{5,
// "first"}}) gives 5 + 8 + 5 = 18 bytes.
std::vector<uint8_t> Container(unsigned type,
                               std::vector<std::pair<uint32_t, std::string>> chunks) {
  std::vector<uint8_t> b = {'f', 'f', 'w', 't', (uint8_t)type};
  for (auto& c : chunks) {
    for (uint32_t v : {c.first, (uint32_t)c.second.size()})
      for (int i = 0; i < 4; ++i)
        b.push_back((uint8_t)(v >> (8 * i)));
    b.insert(b.end(), c.second.begin(), c.second.end());
  }
  return b;
}

std::vector<uint8_t> Vec(const CArray<uint8_t>& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

std::string Chunk(HRiff riff, uint32_t id) {
  size_t size;
  const uint8_t* p = RiffChunkLock(riff, id, &size);
  // Nothing was locked in this case, so there is nothing to unlock; the other path releases its
  // lock and leaves the chunk replaceable.
  if (!p)
    return "<none>";
  std::string s((const char*)p, size);
  RiffChunkUnlock(riff, id);
  return s;
}
}  // namespace

TEST(Riff, GetType) {
  std::vector<uint8_t> c = Container(7, {});
  EXPECT_EQ(RiffGetType(c.size(), c.data()), 7u);
  // One byte short of the header.
  EXPECT_EQ(RiffGetType(4, c.data()), 0u);
  c[4] = 9;
  EXPECT_EQ(RiffGetType(c.size(), c.data()), 0u);
  c[4] = 1;
  c[0] = 'F';
  EXPECT_EQ(RiffGetType(c.size(), c.data()), 0u);
}

TEST(Riff, OpenAndWriteRoundTrip) {
  for (unsigned flags : {0u, (unsigned)RIFF_CREATE_BORROW}) {
    std::vector<uint8_t> in = Container(2, {{1, "hello"}, {0xFFFFFFFF, std::string("\0x\0", 3)}});
    HRiff riff = RiffOpen(flags, in.size(), in.data());
    ASSERT_TRUE(riff);
    EXPECT_EQ(RiffType(riff), 2u);
    EXPECT_EQ(Chunk(riff, 1), "hello");
    EXPECT_EQ(Chunk(riff, 0xFFFFFFFF), std::string("\0x\0", 3));
    EXPECT_EQ(Chunk(riff, 2), "<none>");
    CArray<uint8_t> out;
    out.Add(0xEE);  // appended after what the array holds
    RiffWrite(riff, &out);
    // Must follow RiffWrite: in the borrowing round the container points into this vector, and
    // inserting shifts or moves the bytes.
    in.insert(in.begin(), 0xEE);
    EXPECT_EQ(Vec(out), in);
    HandleClose(riff);
  }
  // Header only.
  std::vector<uint8_t> hdr = Container(3, {});
  HRiff riff = RiffOpen(0, hdr.size(), hdr.data());
  CArray<uint8_t> out;
  RiffWrite(riff, &out);
  EXPECT_EQ(Vec(out), hdr);
  HandleClose(riff);
}

TEST(Riff, TruncatedZeroAndDuplicateChunks) {
  std::vector<uint8_t> in =
      Container(7, {{5, "first"}, {6, ""}, {8, "eight"}, {5, "second!"}, {9, "cut off"}});
  // Truncate the last chunk's data, then its header.
  for (size_t cut : {3u, 10u, 14u}) {
    // The last chunk takes 8 + 7 = 15 bytes: cutting 3 leaves 4 of its 7 data bytes, cutting 10
    // leaves 5 header bytes, and cutting 14 leaves 1.
    std::vector<uint8_t> data(in.begin(), in.end() - cut);
    HRiff riff = RiffOpen(0, data.size(), data.data());
    ASSERT_TRUE(riff);
    EXPECT_EQ(Chunk(riff, 5), "second!");  // the later chunk of an id wins
    EXPECT_EQ(Chunk(riff, 6), "<none>");   // zero-size chunks are dropped
    EXPECT_EQ(Chunk(riff, 9), "<none>");
    CArray<uint8_t> out;
    RiffWrite(riff, &out);
    // Order of first appearance: 5 before 8.
    EXPECT_EQ(Vec(out), Container(7, {{5, "second!"}, {8, "eight"}}));
    EXPECT_EQ(RiffSize(riff), out.Count());
    HandleClose(riff);
  }
  // A chunk size near 4 GB must not wrap the bounds check.
  std::vector<uint8_t> huge = Container(1, {{1, "abc"}});
  // Bytes 9 to 12 hold the chunk's size. Adding 0xFFFFFFFF to offset 13 in 32 bits would wrap to
  // 12, inside the 16-byte input, and look valid.
  huge[9] = huge[10] = huge[11] = huge[12] = 0xFF;
  HRiff riff = RiffOpen(0, huge.size(), huge.data());
  EXPECT_EQ(Chunk(riff, 1), "<none>");
  HandleClose(riff);
}

TEST(Riff, InvalidHeaderIsRefused) {
  std::vector<uint8_t> bad = Container(9, {});
  EXPECT_EQ(RiffOpen(0, bad.size(), bad.data()), nullptr);
  EXPECT_EQ(RiffOpen(0, 4, bad.data()), nullptr);
  bad[4] = 1;
  bad[1] = 0;
  EXPECT_EQ(RiffOpen(0, bad.size(), bad.data()), nullptr);
}

TEST(Riff, CreateReplaceAndLocks) {
  HRiff riff = RiffCreate(4);
  CArray<uint8_t>* a = RiffChunkCreate(riff, 10);
  a->Add(2, (const uint8_t*)"aa");
  RiffChunkCommit(riff, 10);
  CArray<uint8_t>* b = RiffChunkCreate(riff, 20);
  b->Add('b');
  RiffChunkCommit(riff, 20);
  // Replacing 10 keeps its place in the order.
  a = RiffChunkCreate(riff, 10);
  a->Add(3, (const uint8_t*)"AAA");
  RiffChunkCommit(riff, 10);
  CArray<uint8_t> out;
  RiffWrite(riff, &out);
  EXPECT_EQ(Vec(out), Container(4, {{10, "AAA"}, {20, "b"}}));

  // Locked twice, unlocked twice, then replaceable.
  size_t size;
  RiffChunkLock(riff, 20, &size);
  RiffChunkLock(riff, 20, &size);
  RiffChunkUnlock(riff, 20);
  // One of the two read locks is still held here.
  EXPECT_DEATH(RiffChunkCreate(riff, 20), "readLock");
  RiffChunkUnlock(riff, 20);
  EXPECT_DEATH(RiffChunkUnlock(riff, 20), "readLock");
  // Committed empty: gone from the written form.
  RiffChunkCreate(riff, 20);
  EXPECT_DEATH(RiffChunkLock(riff, 20, &size), "WRITE_LOCK");
  RiffChunkCommit(riff, 20);
  out.SetCount(0);
  RiffWrite(riff, &out);
  EXPECT_EQ(Vec(out), Container(4, {{10, "AAA"}}));
  EXPECT_EQ(RiffSize(riff), out.Count());
  HandleClose(riff);

  EXPECT_DEATH(RiffCreate(0), "Assertion");
  EXPECT_DEATH(RiffCreate(9), "Assertion");
  std::vector<uint8_t> in = Container(2, {{1, "x"}});
  HRiff ro = RiffOpen(0, in.size(), in.data());
  // Opened with no flags, the container refuses even an id it does not have yet.
  EXPECT_DEATH(RiffChunkCreate(ro, 2), "RIFF_CREATE_WRITE");
  HandleClose(ro);
  HRiff app = RiffOpen(RIFF_CREATE_APPEND, in.size(), in.data());
  RiffChunkCreate(app, 2)->Add(1);
  RiffChunkCommit(app, 2);
  // Id 2 was new and went through; id 1 came with the data.
  EXPECT_DEATH(RiffChunkCreate(app, 1), "RIFF_CREATE_APPEND");
  // A closed container is caught, not read (while other handles keep the
  // records allocated).
  HRiff other = RiffCreate(1);
  HandleClose(app);
  EXPECT_DEATH(RiffSize(app), "rec->object");
  HandleClose(other);
}

TEST(Riff, ReadStrings) {
  const uint8_t data[] = {'a', 0, 'b', 0, 0, 0, 'x', 'y', 0, 'z'};
  const uint8_t* cur = data;
  std::wstring w;
  // Two units and the zero unit fill bytes 0 to 5, so the cursor lands on 'x'.
  ASSERT_TRUE(RiffReadString(&cur, data + 6, &w));
  EXPECT_EQ(w, L"ab");
  EXPECT_EQ(cur, data + 6);
  EXPECT_STREQ(RiffReadStringA(&cur, data + sizeof(data)), "xy");
  EXPECT_EQ(cur, data + 9);
  // Only 'z' is left, with no zero after it.
  EXPECT_EQ(RiffReadStringA(&cur, data + sizeof(data)), nullptr);
  EXPECT_EQ(cur, data + 9);
  cur = data;
  EXPECT_FALSE(RiffReadString(&cur, data + 5, &w));  // odd byte before the zero unit
  EXPECT_EQ(cur, data);
}
