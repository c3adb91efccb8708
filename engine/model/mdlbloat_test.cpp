// Expansion of stored model files into an archive in the build tree: the
// container's chunks and streams, the skeleton with combined animation
// files, and a test per unsafe input the expansion refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/model/mdlbloat.h"
#include "engine/model/mdlint.h"
#include "engine/model/model.h"

namespace {

using Bytes = std::vector<uint8_t>;

void P32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b->push_back((uint8_t)(v >> (8 * i)));
}
void P16(Bytes* b, uint32_t v) {
  b->push_back((uint8_t)v);
  b->push_back((uint8_t)(v >> 8));
}
uint32_t L32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t L16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
void     Name(Bytes* b, const std::wstring& s) {
  for (wchar_t c : s)
    P16(b, c);
  P16(b, 0);
}

Bytes Riff(unsigned type, const std::vector<std::pair<uint32_t, Bytes>>& chunks) {
  Bytes b = {'f', 'f', 'w', 't', (uint8_t)type};
  for (const auto& c : chunks) {
    if (c.second.empty())
      continue;
    P32(&b, c.first);
    P32(&b, (uint32_t)c.second.size());
    b.insert(b.end(), c.second.begin(), c.second.end());
  }
  return b;
}

// The chunks of a container ({} when absent).
Bytes Chunk(const Bytes& riff, uint32_t id) {
  for (size_t at = 5; at + 8 <= riff.size();) {
    uint32_t cid = L32(&riff[at]), size = L32(&riff[at + 4]);
    if (cid == id)
      return Bytes(riff.begin() + at + 8, riff.begin() + at + 8 + size);
    at += 8 + size;
  }
  return {};
}
bool HasChunk(const Bytes& riff, uint32_t id) {
  for (size_t at = 5; at + 8 <= riff.size(); at += 8 + L32(&riff[at + 4]))
    if (L32(&riff[at]) == id)
      return true;
  return false;
}

// A stored sequence: id, first and end key-time index.
struct Seq {
  uint32_t id;
  uint8_t  first, end;
};
// A stored sound key: time, sequence id, variant.
struct Sound {
  uint32_t t, id;
  uint8_t  variant;
};

// A stored skeleton: one bone without keys, key times, sequences, sound
// keys; flags announce the sections written.
struct Skel {
  uint32_t           signature = 0x1111, vis = 0x2222, classFlags = 0x5, bones = 1;
  uint32_t           timeCount = 4;
  std::vector<Seq>   seqs      = {{0x10, 0, 2}, {0x20, 2, 4}};
  std::vector<Sound> sounds;
  uint32_t           cylinders = 1;
  Bytes              extra;  // appended after the last section (flags given)
  uint32_t           extraFlags = 0;

  Bytes Build() const {
    uint32_t flags = 0x10 | 0x100 | (sounds.empty() ? 0 : 0x200) | extraFlags;
    Bytes    b;
    P32(&b, 38);
    P32(&b, 7);
    P32(&b, flags);
    P32(&b, signature);
    P32(&b, vis);
    P32(&b, cylinders);
    P32(&b, (uint32_t)seqs.size());
    P32(&b, classFlags);
    P32(&b, 0x3F800000);
    P32(&b, 8);
    P32(&b, 9);
    for (uint32_t i = 0; i < std::min(cylinders, 3u); ++i) {
      P32(&b, i);
      P32(&b, 0x41000000);
      P32(&b, 0x42000000);
      P32(&b, 0);
    }
    P32(&b, bones);
    P32(&b, 0);
    for (uint32_t i = 0; i < bones; ++i) {
      for (int k = 0; k < 16; ++k)
        b.push_back(k == 12 ? (i ? 1 : 0) : 0);
      P16(&b, 0), P16(&b, 0), P16(&b, 0);
    }
    P32(&b, timeCount);
    for (uint32_t i = 0; i < timeCount; ++i)
      P32(&b, 1000 * (i + 1));
    for (uint32_t i = 0; i < timeCount; ++i)
      b.push_back((uint8_t)(i + 1));
    for (const Seq& s : seqs) {
      P32(&b, s.id);
      P32(&b, 0);
      P32(&b, 50000);
      b.push_back(s.first);
      b.push_back(s.end);
      P32(&b, 0x3F800000);  // float
      P32(&b, 0);           // loop
    }
    if (!sounds.empty()) {
      P32(&b, (uint32_t)sounds.size());
      P32(&b, 1);
      for (const Sound& s : sounds) {
        P32(&b, s.t);
        P32(&b, s.id);
        b.push_back(s.variant);
        b.push_back(0);
        P32(&b, 0x3F800000);
        P16(&b, 1), P16(&b, 2), P16(&b, 3);
      }
      for (int i = 0; i < 12; ++i)
        b.push_back((uint8_t)i);
    }
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
  }
};

Bytes AnimList(const std::vector<std::wstring>& refs) {
  Bytes b;
  P32(&b, 1);
  P32(&b, (uint32_t)refs.size());
  for (const std::wstring& r : refs)
    Name(&b, r);
  return b;
}

std::wstring IdName(uint32_t id) {
  wchar_t n[3];
  FileIdToName(id, n);
  return std::wstring(n, 2);
}

class Bloat : public ::testing::Test {
 protected:
  void SetUp() override {
    FileDeletePath(kArchive, nullptr);
    archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
  }
  void TearDown() override {
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(kArchive, nullptr);
  }
  void Put(uint32_t id, unsigned stream, const Bytes& b) {
    HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, b.data(), (uint32_t)b.size()));
    FileClose(f);
  }
  bool Has(uint32_t id, unsigned stream) { return FileExists(nullptr, id, stream); }
  Bytes Get(uint32_t id, unsigned stream) {
    Bytes   out;
    wchar_t name[4];
    FileIdStreamToName(id, stream, name);
    HFile f = FileOpenPath(name, FILE_OPEN_READ, nullptr);
    if (!f)
      return out;
    uint32_t    n = 0;
    const void* d = FileReadAll(f, &n);
    if (d) {
      out.assign((const uint8_t*)d, (const uint8_t*)d + n);
      FileFreeBuffer(f, d);
    }
    FileClose(f);
    return out;
  }
  // Stores the file as stream 0 and expands it in one call.
  bool Expand(uint32_t id, const Bytes& stored) {
    Put(id, 0, stored);
    return MdlBloatFile(id, (uint32_t)stored.size(), stored.data(), nullptr);
  }
  // The expanded skeleton of the file.
  Bytes Skeleton(uint32_t id) { return Chunk(Get(id, 2), 4001); }

  static constexpr const wchar_t* kArchive = L"mdlbloat_test.dat";
  HArchive                        archive  = nullptr;
};

// The sequences of an expanded skeleton: {source, id, first, end}.
struct OutSeq {
  uint32_t source, id, first, end;
  bool     operator==(const OutSeq& o) const {
    return source == o.source && id == o.id && first == o.first && end == o.end;
  }
};
std::vector<OutSeq> Sequences(const Bytes& skel) {
  MdlSkelSource s;
  std::vector<OutSeq> out;
  if (!PartialSkeleton(skel.data(), skel.data() + skel.size(), &s))
    return out;
  for (uint32_t i = 0; i < s.sequenceCount; ++i) {
    const uint8_t* r = s.sequences + i * 23;
    out.push_back({r[0], L32(r + 1), r[13], r[14]});
  }
  return out;
}

}  // namespace

TEST(BloatReport, ChecksumOfAbc) {
  const uint8_t abc[3] = {'a', 'b', 'c'};
  EXPECT_EQ(0x105ABCF6u, MdlDecompChecksum(abc, 3));
}

TEST_F(Bloat, FileWithoutSkeleton) {
  ASSERT_TRUE(Expand(0x20001, Riff(2, {{3003, [] { Bytes b; P32(&b, 1); P32(&b, 1); Name(&b, L"t"); return b; }()}})));
  Bytes s2 = Get(0x20001, 2);
  EXPECT_EQ(2, s2[4]);
  EXPECT_FALSE(HasChunk(s2, 4001));
  EXPECT_FALSE(HasChunk(s2, 4008));
  Bytes names = Chunk(s2, 4005);
  ASSERT_EQ(8u, names.size());
  EXPECT_EQ(1u, L32(names.data()));
  Bytes info = Chunk(Get(0x20001, 11), 4012);
  ASSERT_EQ(12u, info.size());
  EXPECT_EQ(1u, L32(info.data()));
  EXPECT_EQ(0u, L32(info.data() + 4));
  EXPECT_EQ(0u, L32(info.data() + 8));
}

// A failed chunk is reported with its checksum, the result is false and
// nothing is written, so the download and the loader see no stream 2.
TEST_F(Bloat, ShortNameListIsReportedAndWritesNothing) {
  LogCapture log;
  Bytes      three = {'a', 'b', 'c'};
  EXPECT_FALSE(Expand(0x20002, Riff(2, {{3003, three}, {3001, Skel().Build()}})));
  EXPECT_TRUE(log.Has(L"Model Decomp failed on '0x020002' chunk 3003 size 3 flags 0"));
  EXPECT_TRUE(log.Has(L"checksum 105abcf6"));
  EXPECT_FALSE(Has(0x20002, 2));
  EXPECT_FALSE(Has(0x20002, 11));
}

TEST_F(Bloat, NameListsAreCheckedInside) {
  struct Case {
    const char* what;
    Bytes       chunk;
  };
  Bytes more, open, tail;
  P32(&more, 1), P32(&more, 3), Name(&more, L"a"), Name(&more, L"b");
  P32(&open, 1), P32(&open, 1), P16(&open, 'a'), P16(&open, 'b');
  P32(&tail, 1), P32(&tail, 1), Name(&tail, L"a"), P16(&tail, 'x');
  for (const Case& c : {Case{"count above the strings", more}, Case{"no terminator", open},
                        Case{"bytes after the strings", tail}}) {
    for (uint32_t id : {3003u, 3004u, 3008u, 3009u}) {
      SCOPED_TRACE(std::string(c.what) + " in " + std::to_string(id));
      EXPECT_FALSE(Expand(0x20003, Riff(2, {{id, c.chunk}})));
      EXPECT_FALSE(Has(0x20003, 2));
    }
  }
}

TEST_F(Bloat, CollisionRecordsAndPlanes) {
  Bytes v2, v1, planes0, planes4, wrap, planeWrap;
  P32(&v2, 2), P32(&v2, 0);
  P32(&v1, 1), P32(&v1, 0);
  P32(&planes0, 1), P32(&planes0, 0);
  P32(&planes4, 1);
  P32(&wrap, 2), P32(&wrap, 0x10000000);  // x 16 wraps to 0 in 32 bits
  P32(&planeWrap, 1), P32(&planeWrap, 1), P32(&planeWrap, 0), P32(&planeWrap, 0x10000000);
  ASSERT_TRUE(Expand(0x20004, Riff(2, {{3002, v2}, {3007, planes4}})));
  Bytes s11 = Get(0x20004, 11);
  EXPECT_EQ(v2, Chunk(s11, 4004));
  EXPECT_FALSE(HasChunk(s11, 4011));
  LogCapture log;
  EXPECT_FALSE(Expand(0x20005, Riff(2, {{3002, v1}})));
  EXPECT_TRUE(log.Has(L"chunk 3002 size 8"));
  EXPECT_FALSE(Expand(0x20006, Riff(2, {{3007, planes0}})));
  EXPECT_TRUE(log.Has(L"chunk 3007 size 8"));
  EXPECT_FALSE(Expand(0x20007, Riff(2, {{3002, wrap}})));
  EXPECT_FALSE(Expand(0x20008, Riff(2, {{3007, planeWrap}})));
  for (uint32_t id : {0x20005u, 0x20006u, 0x20007u, 0x20008u})
    EXPECT_FALSE(Has(id, 2));
}

TEST_F(Bloat, NotAModelIsRefused) {
  LogCapture log;
  EXPECT_FALSE(Expand(0x20009, Riff(3, {{3003, {1, 0, 0, 0}}})));
  Bytes junk = {1, 2, 3};
  EXPECT_FALSE(Expand(0x2000A, junk));
  EXPECT_EQ(2, log.Count(L"is not a model file"));
  EXPECT_FALSE(Has(0x20009, 2));
  EXPECT_FALSE(Has(0x20009, 11));
}

TEST_F(Bloat, InterfaceImagesTakeASecondCall) {
  Bytes img = {1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0, 'T', 'G', 'A'};
  Bytes second = {7, 7, 7};
  struct Case {
    uint32_t id;
    Bytes    file;
    bool     one, twelve;
  } cases[] = {{0x2000B, Riff(5, {{3001, Skel().Build()}, {4003, img}, {4010, second}}), true, true},
               {0x2000C, Riff(5, {{3001, Skel().Build()}, {4003, img}}), true, false},
               {0x2000D, Riff(5, {{3001, Skel().Build()}}), false, false}};
  for (const Case& c : cases) {
    Put(c.id, 0, c.file);
    void* state = nullptr;
    ASSERT_TRUE(MdlBloatFile(c.id, (uint32_t)c.file.size(), c.file.data(), &state));
    ASSERT_TRUE(state);
    EXPECT_TRUE(Has(c.id, 2));
    EXPECT_TRUE(Has(c.id, 11));
    EXPECT_FALSE(Has(c.id, 1));
    EXPECT_TRUE(MdlBloatFile(c.id, (uint32_t)c.file.size(), c.file.data(), &state));
    EXPECT_FALSE(state);
    EXPECT_EQ(c.one, Has(c.id, 1));
    EXPECT_EQ(c.twelve, Has(c.id, 12));
    if (c.one) {
      EXPECT_EQ(img, Get(c.id, 1));
    }
    if (c.twelve) {
      EXPECT_EQ(second, Get(c.id, 12));
    }
    EXPECT_EQ(5, Get(c.id, 2)[4]);
  }
  // The interface image loader's own call.
  EXPECT_TRUE(IMdlDecompUnpackUiImpostor(0x2000C));
  EXPECT_FALSE(IMdlDecompUnpackUiImpostor(0x2000D));
  LogCapture log;
  EXPECT_FALSE(IMdlDecompUnpackUiImpostor(0x2FFFF));
  EXPECT_TRUE(log.Has(L"IMdlDecompUnpackUiImpostor: unable to lock file 2ffff"));
  // An abandoned expansion frees its state.
  void* state = nullptr;
  ASSERT_TRUE(MdlBloatFile(0x2000B, (uint32_t)cases[0].file.size(), cases[0].file.data(), &state));
  MdlBloatAbort(&state);
  EXPECT_FALSE(state);
}

TEST_F(Bloat, ResumableModelCompletesInOneCall) {
  Bytes file  = Riff(2, {{3001, Skel().Build()}});
  void* state = &file;
  state       = nullptr;
  Put(0x2000E, 0, file);
  ASSERT_TRUE(MdlBloatFile(0x2000E, (uint32_t)file.size(), file.data(), &state));
  EXPECT_FALSE(state);
  EXPECT_TRUE(Has(0x2000E, 2));
  Bytes cyl = Chunk(Get(0x2000E, 11), 4007);
  ASSERT_EQ(24u, cyl.size());
  EXPECT_EQ(1u, L32(cyl.data()));
  EXPECT_EQ(1u, L32(cyl.data() + 4));
  EXPECT_EQ(5u, L32(Chunk(Get(0x2000E, 11), 4012).data() + 8));
}

// The expanded skeleton of a model alone: its layout, sequences and sound
// keys, and the loader reads it.
TEST_F(Bloat, SkeletonAloneLoads) {
  Skel s;
  s.sounds = {{30, 0x20, 0}, {10, MDL_SOUND_ANY_SEQUENCE, 0}, {5, 0x10, 0}, {7, 0x99, 0}, {1, 0x10, 1}};
  LogCapture log;
  ASSERT_TRUE(Expand(0x20010, Riff(2, {{3001, s.Build()}})));
  EXPECT_TRUE(log.Has(L"Model (0x020010): Sound effect missing sequence 153:0"));
  EXPECT_TRUE(log.Has(L"Model (0x020010): Sound effect missing sequence 16:1"));
  Bytes k = Skeleton(0x20010);
  EXPECT_FALSE(HasChunk(Get(0x20010, 2), 4008));
  ASSERT_FALSE(k.empty());
  EXPECT_EQ(38u, L32(k.data()));
  EXPECT_EQ(1u, L32(k.data() + 44));
  EXPECT_EQ(4u, L16(k.data() + 60));
  EXPECT_EQ(3u, L32(k.data() + 64));
  EXPECT_EQ(1u, L32(k.data() + 68));
  std::vector<OutSeq> want = {{0, 0x10, 0, 2}, {0, 0x20, 2, 4}};
  EXPECT_EQ(want, Sequences(k));
  // Sound keys by sequence index, then time: 0x10 (t 5), 0x20 (t 30), any.
  size_t at = k.size() - 3 * 22 - 12;
  EXPECT_EQ(0u, L32(&k[at]));
  EXPECT_EQ(1u, L32(&k[at + 4]));
  EXPECT_EQ(0x10000u, L32(&k[at + 8]));
  EXPECT_EQ(5u, L32(&k[at + 12]));
  EXPECT_EQ(30u, L32(&k[at + 30]));
  EXPECT_EQ(0u, L32(&k[at + 48]));
  MdlSkeleton skel;
  EXPECT_EQ(0u, ModelSkeletonRead(&skel, k.data(), k.data() + k.size()));
  EXPECT_EQ(2u, skel.sequences.size());
  EXPECT_EQ(3u, skel.sounds.size());
}

// The combination: the model's sequences win, then the earliest file's; a
// file of another skeleton is left out of the list.
TEST_F(Bloat, AnimationFilesCombine) {
  const uint32_t a = 0x20021, b = 0x20022, c = 0x20023;
  Skel           sa;
  sa.seqs = {{0x10, 0, 1}, {0x30, 1, 3}, {0x40, 3, 4}};
  Skel sb;
  sb.seqs = {{0x30, 0, 1}, {0x50, 1, 4}};
  Skel sc = sb;
  sc.signature = 0x9999;
  ASSERT_TRUE(Expand(a, Riff(2, {{3001, sa.Build()}})));
  ASSERT_TRUE(Expand(b, Riff(2, {{3001, sb.Build()}})));
  ASSERT_TRUE(Expand(c, Riff(2, {{3001, sc.Build()}})));
  Skel model;
  model.sounds = {{0, 0x50, 0}, {0, MDL_SOUND_ANY_SEQUENCE, 0}};
  LogCapture log;
  ASSERT_TRUE(Expand(0x20020, Riff(2, {{3001, model.Build()}, {3005, AnimList({IdName(a), IdName(c), IdName(b)})}})));
  EXPECT_TRUE(log.Has(L"MdlBloat: Model signatures differ"));
  Bytes list = Chunk(Get(0x20020, 2), 4008);
  Bytes want;
  P32(&want, 2);
  Name(&want, IdName(a));
  Name(&want, IdName(b));
  EXPECT_EQ(want, list);
  Bytes k = Skeleton(0x20020);
  // 0x10 and 0x20 the model's, 0x30 and 0x40 file a's, 0x50 file b's.
  std::vector<OutSeq> seqs = {{0, 0x10, 0, 2}, {0, 0x20, 2, 4}, {1, 0x30, 4, 6}, {1, 0x40, 6, 7}, {2, 0x50, 7, 10}};
  EXPECT_EQ(seqs, Sequences(k));
  EXPECT_EQ(10u, L16(k.data() + 60));
  EXPECT_EQ(5u, L32(k.data() + 24));
  // Times: the model's four, then a's 0x30 (its keys 1, 2) and 0x40 (3), b's 0x50 (1..3).
  MdlSkelSource src;
  ASSERT_TRUE(PartialSkeleton(k.data(), k.data() + k.size(), &src));
  const uint32_t times[10] = {1000, 2000, 3000, 4000, 2000, 3000, 4000, 2000, 3000, 4000};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(times[i], L32(src.times + 4 * i)) << i;
  const uint8_t values[10] = {1, 2, 3, 4, 2, 3, 4, 2, 3, 4};
  EXPECT_EQ(0, memcmp(values, src.times + 40, 10));
  // The sound key of 0x50 resolves to the combined index 4.
  size_t at = k.size() - 2 * 22 - 12;
  EXPECT_EQ(4u, L32(&k[at]));
  EXPECT_EQ(0x10000u, L32(&k[at + 4]));
}

// Nested files join one list; a file named twice, a file naming itself and
// A -> B -> A stop; non-archive references are refused.
TEST_F(Bloat, NestedFilesCyclesAndPaths) {
  const uint32_t a = 0x20031, b = 0x20032;
  Skel           sa;
  sa.seqs = {{0x30, 0, 1}};
  Skel sb;
  sb.seqs = {{0x40, 0, 1}};
  // Stored forms only: the model's expansion expands them on the way.
  Put(a, 0, Riff(2, {{3001, sa.Build()}, {3005, AnimList({IdName(a), IdName(b)})}}));
  Put(b, 0, Riff(2, {{3001, sb.Build()}, {3005, AnimList({IdName(a), IdName(0x20030)})}}));
  LogCapture log;
  ASSERT_TRUE(Expand(0x20030, Riff(2, {{3001, Skel().Build()},
                                       {3005, AnimList({IdName(a), L"..\\x.mdl", L"C:\\x.mdl", L"x.mdl",
                                                        IdName(b)})}})));
  EXPECT_EQ(3, log.Count(L"not an archive file; skipped"));
  EXPECT_GE(log.Count(L"again; skipped"), 3);
  Bytes want;
  P32(&want, 2);
  Name(&want, IdName(a));
  Name(&want, IdName(b));
  EXPECT_EQ(want, Chunk(Get(0x20030, 2), 4008));
  std::vector<OutSeq> seqs = {{0, 0x10, 0, 2}, {0, 0x20, 2, 4}, {1, 0x30, 4, 5}, {2, 0x40, 5, 6}};
  EXPECT_EQ(seqs, Sequences(Skeleton(0x20030)));
  EXPECT_TRUE(Has(a, 2));
  EXPECT_TRUE(Has(b, 2));
}

TEST_F(Bloat, FilesPastTheKeyTimeIndicesAreSkipped) {
  const uint32_t a = 0x20041;
  Skel           sa;
  sa.timeCount = 255;
  sa.seqs      = {{0x30, 0, 253}};
  ASSERT_TRUE(Expand(a, Riff(2, {{3001, sa.Build()}})));
  LogCapture log;
  ASSERT_TRUE(Expand(0x20040, Riff(2, {{3001, Skel().Build()}, {3005, AnimList({IdName(a)})}})));
  EXPECT_TRUE(log.Has(L"would pass 256 key times; skipped"));
  EXPECT_FALSE(HasChunk(Get(0x20040, 2), 4008));
  std::vector<OutSeq> seqs = {{0, 0x10, 0, 2}, {0, 0x20, 2, 4}};
  EXPECT_EQ(seqs, Sequences(Skeleton(0x20040)));
}

// Skeleton chunks the expansion refuses: each fails the chunk, logged, and
// nothing is written.
TEST_F(Bloat, UnsafeSkeletonsFail) {
  struct Case {
    const char* what;
    Skel        skel;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change) {
    Skel s;
    change(&s);
    cases.push_back({what, s});
  };
  add("end index past the key times", [](Skel* s) { s->seqs = {{0x10, 0, 5}}; });
  add("first index after the end", [](Skel* s) { s->seqs = {{0x10, 3, 2}}; });
  add("cylinders wrapping 32 bits", [](Skel* s) { s->cylinders = 0x10000000; });
  add("a byte left over", [](Skel* s) { s->extra = {0}; });
  add("key times past 16 bits", [](Skel* s) { s->timeCount = 0x10000; s->seqs = {}; });
  add("256 groups of 0x400", [](Skel* s) { s->extraFlags = 0x400; P32(&s->extra, 256); s->extra.resize(4 + 256 * 8); });
  add("256 groups of 0x800", [](Skel* s) { s->extraFlags = 0x800; P32(&s->extra, 256); s->extra.resize(4 + 256 * 8); });
  add("0x80 with m past 16 bits", [](Skel* s) {
    s->extraFlags = 0x80;
    P32(&s->extra, 1), P32(&s->extra, 0), P32(&s->extra, 0), P32(&s->extra, 0x10000);
    s->extra.resize(s->extra.size() + 0x10000 * 4);
  });
  add("0x4000 with count 0", [](Skel* s) { s->extraFlags = 0x4000; P32(&s->extra, 0); });
  add("0x8000 past 16 bits", [](Skel* s) { s->extraFlags = 0x8000; P32(&s->extra, 0x10000); s->extra.resize(4 + 0x10000 * 6); });
  add("0x40 heads wrapping", [](Skel* s) { s->extraFlags = 0x40; P32(&s->extra, 1), P32(&s->extra, 0), P32(&s->extra, 0x20000000); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    EXPECT_FALSE(Expand(0x20050, Riff(2, {{3001, c.skel.Build()}})));
    EXPECT_TRUE(log.Has(L"chunk 3001"));
    EXPECT_FALSE(Has(0x20050, 2));
  }
  // The largest counts that fit expand.
  Skel ok;
  ok.extraFlags = 0x400;
  P32(&ok.extra, 255);
  ok.extra.resize(4 + 255 * 8);
  ASSERT_TRUE(Expand(0x20051, Riff(2, {{3001, ok.Build()}})));
  EXPECT_EQ(255, Skeleton(0x20051)[84]);
}

// An animation file whose expanded skeleton breaks its own key ranges is
// skipped, not read outside its times.
TEST_F(Bloat, DamagedAnimationFileIsSkipped) {
  const uint32_t a = 0x20061;
  ASSERT_TRUE(Expand(a, Riff(2, {{3001, Skel().Build()}})));
  Bytes s2 = Get(a, 2);
  Bytes k  = Chunk(s2, 4001);
  k[88 + 16 + 16 + 6 + 20 + 14] = 200;  // sequence 0's end index
  Put(a, 2, Riff(2, {{4001, k}}));
  LogCapture log;
  ASSERT_TRUE(Expand(0x20060, Riff(2, {{3001, Skel().Build()}, {3005, AnimList({IdName(a)})}})));
  EXPECT_TRUE(log.Has(L"MdlBloat: Parse error"));
  EXPECT_FALSE(HasChunk(Get(0x20060, 2), 4008));
}

// Generated files (storedskel.py): every file of each set expanded twice
// (the second pass sees every animation file expanded) gives expand.py's
// streams; quaternions agree within single precision; the loader reads
// the expanded file.
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bloat.inc"

namespace {
Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(Bloat, GeneratedFilesGiveTheExpectedStreams) {
  for (int set = 0; set < kBloatSets; ++set) {
    char dir[64];
    snprintf(dir, sizeof dir, OV_MODEL_BLOAT_DIR "/set%02d", set);
    std::istringstream manifest(std::string([&] {
      Bytes m = ReadFile(std::string(dir) + ".manifest");
      return std::string(m.begin(), m.end());
    }()));
    std::vector<std::pair<uint32_t, unsigned>>             files;
    std::vector<std::tuple<uint32_t, uint32_t, bool>>      quats;
    std::string                                            kind;
    bool                                                   loads = false;
    while (manifest >> kind) {
      uint32_t id, a;
      if (kind == "loads") {
        manifest >> a;
        loads = a != 0;
        continue;
      }
      manifest >> id >> a;
      if (kind == "file") {
        files.push_back({id, a});
      } else {
        int amb;
        manifest >> amb;
        quats.push_back({id, a, amb != 0});
      }
    }
    ASSERT_FALSE(files.empty());
    auto path = [&](uint32_t id, unsigned s) { return std::string(dir) + "/" + std::to_string(id) + ".s" + std::to_string(s); };
    for (const auto& f : files)
      Put(f.first, 0, ReadFile(path(f.first, 0)));
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& f : files) {
        Bytes stored = ReadFile(path(f.first, 0));
        void* state  = nullptr;
        ASSERT_TRUE(MdlBloatFile(f.first, (uint32_t)stored.size(), stored.data(), &state)) << set << " " << f.first;
        if (state)
          ASSERT_TRUE(MdlBloatFile(f.first, (uint32_t)stored.size(), stored.data(), &state));
        ASSERT_FALSE(state);
      }
    }
    for (const auto& f : files) {
      SCOPED_TRACE("set " + std::to_string(set) + " file " + std::to_string(f.first));
      Bytes s2 = Get(f.first, 2), want = ReadFile(path(f.first, 2));
      ASSERT_EQ(want.size(), s2.size());
      for (const auto& q : quats) {
        if (std::get<0>(q) != f.first)
          continue;
        float got[4], exp[4];
        memcpy(got, &s2[std::get<1>(q)], 16);
        memcpy(exp, &want[std::get<1>(q)], 16);
        float sign = std::get<2>(q) && got[0] * exp[0] + got[1] * exp[1] + got[2] * exp[2] + got[3] * exp[3] < 0 ? -1.f : 1.f;
        for (int i = 0; i < 4; ++i)
          EXPECT_NEAR(exp[i], sign * got[i], 2e-5f) << "quaternion at " << std::get<1>(q);
        memcpy(&s2[std::get<1>(q)], exp, 16);
      }
      EXPECT_TRUE(s2 == want) << "stream 2 differs";
      if (s2 != want) {
        for (size_t i = 0; i < s2.size(); ++i)
          if (s2[i] != want[i]) {
            ADD_FAILURE() << "first difference at " << i;
            break;
          }
      }
      EXPECT_EQ(ReadFile(path(f.first, 11)), Get(f.first, 11));
      for (unsigned s : {1u, 12u}) {
        Bytes w = ReadFile(path(f.first, s));
        EXPECT_EQ(!w.empty(), Has(f.first, s));
        if (!w.empty()) {
          EXPECT_EQ(w, Get(f.first, s));
        }
      }
      if (!loads)
        continue;
      // The loader reads the expanded file with its animation files.
      HRiff riff = RiffOpen(RIFF_CREATE_BORROW, s2.size(), s2.data());
      ASSERT_TRUE(riff);
      MdlSkeleton skel;
      EXPECT_EQ(0u, ModelSkeletonLoad(&skel, IdName(f.first).c_str(), riff));
      MdlSkelSource src;
      Bytes         k = Chunk(s2, 4001);
      ASSERT_TRUE(PartialSkeleton(k.data(), k.data() + k.size(), &src));
      EXPECT_EQ(src.sequenceCount, skel.sequences.size());
      HandleClose(riff);
    }
  }
}

// Nesting stops at depth 8 and the combination at 255 skeletons, logged.
TEST_F(Bloat, NestingAndSourcesAreBounded) {
  const uint32_t first = 0x20100;
  for (uint32_t i = 10; i >= 1; --i) {
    Skel s;
    s.seqs = {{0x100 + i, 0, 0}};
    ASSERT_TRUE(Expand(first + i, Riff(2, {{3001, s.Build()}, {3005, AnimList({IdName(first + i + 1)})}})));
  }
  LogCapture log;
  ASSERT_TRUE(Expand(first, Riff(2, {{3001, Skel().Build()}, {3005, AnimList({IdName(first + 1)})}})));
  EXPECT_TRUE(log.Has(L"nested deeper than 8"));
  Bytes list = Chunk(Get(first, 2), 4008);
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(8u, L32(list.data()));
  EXPECT_EQ(10u, Sequences(Skeleton(first)).size());

  std::vector<std::wstring> refs;
  for (uint32_t i = 1; i <= 300; ++i) {
    Skel s;
    s.timeCount = 0;
    s.seqs      = {{0x1000 + i, 0, 0}};
    Put(0x21000 + i, 0, Riff(2, {{3001, s.Build()}}));
    refs.push_back(IdName(0x21000 + i));
  }
  LogCapture many;
  ASSERT_TRUE(Expand(0x21000, Riff(2, {{3001, Skel().Build()}, {3005, AnimList(refs)}})));
  EXPECT_TRUE(many.Has(L"combines more than 255 skeletons"));
  list = Chunk(Get(0x21000, 2), 4008);
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(254u, L32(list.data()));
  std::vector<OutSeq> seqs = Sequences(Skeleton(0x21000));
  ASSERT_EQ(256u, seqs.size());
  EXPECT_EQ((OutSeq{254, 0x1000 + 254, 4, 4}), seqs.back());
}

// A generated set as the download receives it: each file is expanded on
// arrival, then stored (stream 0 after the expansion, as the file client
// writes it).
namespace {
struct GeneratedSet {
  std::string                                       dir;
  std::vector<uint32_t>                             files;
  std::vector<std::tuple<uint32_t, uint32_t, bool>> quats;

  explicit GeneratedSet(int set) {
    char d[64];
    snprintf(d, sizeof d, OV_MODEL_BLOAT_DIR "/set%02d", set);
    dir = d;
    Bytes              m = ReadFile(dir + ".manifest");
    std::istringstream manifest(std::string(m.begin(), m.end()));
    std::string        kind;
    while (manifest >> kind) {
      uint32_t id, a;
      if (kind == "loads") {
        manifest >> a;
        continue;
      }
      manifest >> id >> a;
      if (kind == "file") {
        files.push_back(id);
      } else {
        int amb;
        manifest >> amb;
        quats.push_back({id, a, amb != 0});
      }
    }
  }
  Bytes Stream(uint32_t id, unsigned s) const { return ReadFile(dir + "/" + std::to_string(id) + ".s" + std::to_string(s)); }
  // Stream 2 as expanded equals the generator's, quaternions within 2e-5.
  bool Matches(uint32_t id, Bytes got) const {
    Bytes want = Stream(id, 2);
    if (got.size() != want.size())
      return false;
    for (const auto& q : quats) {
      if (std::get<0>(q) != id)
        continue;
      float g[4], e[4];
      memcpy(g, &got[std::get<1>(q)], 16);
      memcpy(e, &want[std::get<1>(q)], 16);
      float sign = std::get<2>(q) && g[0] * e[0] + g[1] * e[1] + g[2] * e[2] + g[3] * e[3] < 0 ? -1.f : 1.f;
      for (int i = 0; i < 4; ++i)
        if (std::fabs(e[i] - sign * g[i]) > 2e-5f)
          return false;
      memcpy(&got[std::get<1>(q)], e, 16);
    }
    return got == want;
  }
};
}  // namespace

// Whatever order the files of a set arrive in, every file ends with the
// sequences of all the animation files it names (the set's model names one
// that never arrives): a model expanded before a file it names is expanded
// again when that file arrives, and an animation file stored but not
// expanded is expanded first.
TEST_F(Bloat, OrderOfArrivalLosesNoSequences) {
  for (int set = 0; set < kBloatSets; ++set) {
    GeneratedSet g(set);
    ASSERT_GE(g.files.size(), 5u);
    const uint32_t model = g.files.front();
    std::vector<std::vector<uint32_t>> orders = {g.files, {g.files.rbegin(), g.files.rend()}};
    // The model between its files.
    orders.push_back(g.files);
    std::rotate(orders.back().begin(), orders.back().begin() + 1, orders.back().begin() + 3);
    for (size_t o = 0; o < orders.size(); ++o) {
      TearDown();
      SetUp();
      for (uint32_t id : orders[o]) {
        Bytes stored = g.Stream(id, 0);
        void* state  = nullptr;
        ASSERT_TRUE(MdlBloatFile(id, (uint32_t)stored.size(), stored.data(), &state));
        if (state)
          ASSERT_TRUE(MdlBloatFile(id, (uint32_t)stored.size(), stored.data(), &state));
        Put(id, 0, stored);
      }
      for (uint32_t id : g.files) {
        EXPECT_TRUE(g.Matches(id, Get(id, 2))) << "set " << set << " order " << o << " file " << id;
        EXPECT_EQ(g.Stream(id, 11), Get(id, 11)) << "set " << set << " order " << o << " file " << id;
      }
      // The model still waits for the file that never came.
      EXPECT_EQ(8u, Get(model, 13).size()) << "set " << set;
    }
  }
}

// In a later session (or when a file was stored without its expansion) the
// loader expands the model again once a file it waited for is there, and
// the stored file is expanded first; a model whose files are all there, or
// whose missing file is still missing, is read as it is.
TEST_F(Bloat, TheLoaderExpandsAgainAModelWhoseFileArrived) {
  GeneratedSet g(0);
  const uint32_t model = g.files.front();
  Bytes          stored = g.Stream(model, 0);
  ASSERT_TRUE(Expand(model, stored));
  const Bytes alone = Get(model, 2);
  ASSERT_FALSE(g.Matches(model, alone));
  ASSERT_FALSE(Get(model, 13).empty());
  auto load = [&] {
    MdlSkeleton* skel = nullptr;
    ModelLoad(IdName(model).c_str(), nullptr, &skel);
    ASSERT_TRUE(skel);
    ModelRecordAddRef(skel);
    ModelRecordRelease(skel, true);
  };
  LogCapture quiet;
  load();
  EXPECT_FALSE(quiet.Has(L"is expanded again"));
  EXPECT_TRUE(Get(model, 2) == alone);

  for (uint32_t id : g.files)
    if (id != model)
      Put(id, 0, g.Stream(id, 0));
  LogCapture log;
  load();
  EXPECT_TRUE(log.Has(L"is expanded again"));
  EXPECT_TRUE(g.Matches(model, Get(model, 2)));
  for (uint32_t id : g.files)
    EXPECT_TRUE(g.Matches(id, Get(id, 2))) << id;
  EXPECT_EQ(8u, Get(model, 13).size());  // only the absent file is left

  // A damaged list is ignored, logged.
  Put(model, 13, Bytes{1, 0, 0});
  LogCapture damaged;
  load();
  EXPECT_TRUE(damaged.Has(L"damaged"));
  EXPECT_FALSE(damaged.Has(L"is expanded again"));
}
