// Archive engine: format checks, space, changes, commit, repair; a model test
// across reopens; crash and write-failure injection; random damage.
#include "base/rtl/exe/archive.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "base/rtl/crc32.h"
#include "base/rtl/exe/archive_testdisk.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Streams = std::map<unsigned, Bytes>;

// What the archive should hold: ids naming shared files.
struct Model {
  std::map<uint32_t, std::shared_ptr<Streams>> ids;

  void Write(uint32_t id, unsigned stream, const Bytes& bytes) {
    auto& file = ids[id];
    if (!file)
      file = std::make_shared<Streams>();
    (*file)[stream] = bytes;
  }
  bool Delete(uint32_t id) { return ids.erase(id) != 0; }
  bool Link(uint32_t link, uint32_t existing) {
    auto it = ids.find(existing);
    if (it == ids.end())
      return false;
    ids[link] = it->second;
    return true;
  }
  // A deep copy that keeps the sharing.
  Model Snapshot() const {
    Model copy;
    std::map<const Streams*, std::shared_ptr<Streams>> done;
    for (auto& [id, file] : ids) {
      auto& c = done[file.get()];
      if (!c)
        c = std::make_shared<Streams>(*file);
      copy.ids[id] = c;
    }
    return copy;
  }
};

Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (auto& x : b)
    x = (uint8_t)rng();
  return b;
}

// Reads one stream back, checking its CRC.
bool ReadStream(TestDisk& disk, uint32_t id, unsigned stream, Bytes* out, uint32_t* extra = nullptr) {
  uint32_t index, bytes, extraBytes;
  if (!ArchiveOpenStream(disk.archive, id, stream, &index, &bytes, &extraBytes))
    return false;
  out->assign(bytes, 0);
  uint32_t crc;
  EXPECT_TRUE(ArchiveReadStream(disk.archive, index, out->data(), &crc));
  if (crc && crc != CrcCompute(0, out->data(), bytes))
    return false;
  if (extra)
    *extra = extraBytes;
  return true;
}

// The archive holds exactly the model: every stream, the links, nothing more.
void ExpectHolds(TestDisk& disk, const Model& model, const char* where) {
  SCOPED_TRACE(where);
  size_t records = 0;
  std::map<const Streams*, std::pair<uint32_t, uint32_t>> ranges;
  for (auto& [id, file] : model.ids) {
    auto& r = ranges[file.get()];
    r.first = r.first ? std::min(r.first, id) : id;
    r.second = std::max(r.second, id);
  }
  for (auto& [file, range] : ranges)
    records += file->size();
  for (auto& [id, file] : model.ids) {
    for (auto& [stream, bytes] : *file) {
      Bytes got;
      ASSERT_TRUE(ReadStream(disk, id, stream, &got)) << id << ":" << stream;
      ASSERT_EQ(got, bytes) << id << ":" << stream;
    }
    uint32_t low, high;
    ASSERT_TRUE(ArchiveGetIdRange(disk.archive, id, &low, &high));
    EXPECT_EQ(low, ranges[file.get()].first);
    EXPECT_EQ(high, ranges[file.get()].second);
  }
  std::vector<ArchiveEnumRecord> list;
  ArchiveEnumerate(disk.archive, &list);
  EXPECT_EQ(list.size(), records);
  for (auto& r : list)
    EXPECT_TRUE(model.ids.count(r.lowId) && model.ids.count(r.highId)) << r.lowId;
}

// Places of the header's MFT and a way to rewrite it with its CRC fixed.
struct MftImage {
  uint64_t offset;
  uint32_t size;
  uint8_t* At(Bytes& image, uint32_t index) { return image.data() + offset + index * 24; }
  static uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
  static void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> 8 * i); }
  static MftImage Of(const Bytes& image) {
    MftImage m;
    m.offset = Get32(&image[16]) | (uint64_t)Get32(&image[20]) << 32;
    m.size = Get32(&image[24]);
    return m;
  }
  void FixCrc(Bytes& image) {
    uint8_t* p = image.data() + offset;
    uint32_t crc = CrcCompute(0, p, 72);
    crc = CrcCompute(crc, p + 96, size - 96);
    Put32(p + 3 * 24 + 20, crc);
  }
};

TestDisk* NewArchive() {
  TestDisk* disk = new TestDisk;
  EXPECT_TRUE(disk->Open(true));
  disk->Pump();
  return disk;
}

Bytes ReopenedImage(TestDisk& disk) {
  disk.Close();
  return disk.View();
}

TEST(Archive, NewArchiveLayoutAndShortFiles) {
  for (size_t size : {0, 5, 31}) {
    TestDisk ro(Bytes(size, 0x55));
    EXPECT_FALSE(ro.Open(false)) << size;
    TestDisk rw(Bytes(size, 0x55));
    ASSERT_TRUE(rw.Open(true)) << size;
    rw.Pump();
    EXPECT_EQ(ArchiveGetGeneration(rw.archive), 1u);
    Bytes image = ReopenedImage(rw);
    MftImage mft = MftImage::Of(image);
    EXPECT_EQ(mft.offset, 512u);
    EXPECT_EQ(mft.size, 384u);
    EXPECT_EQ(MftImage::Get32(&image[0]), 0x1A575433u);
    EXPECT_EQ(MftImage::Get32(&image[28]), 0u);  // no change pending
  }
}

TEST(Archive, WriteReadDeleteLinkAcrossReopen) {
  std::unique_ptr<TestDisk> disk(NewArchive());
  Bytes a(1000, 1), b(5, 2), c(0);
  EXPECT_NE(ArchiveWriteStream(disk->archive, 100, 0, a.data(), (uint32_t)a.size(), 0), 0u);
  EXPECT_NE(ArchiveWriteStream(disk->archive, 100, 3, b.data(), (uint32_t)b.size(), 0), 0u);
  EXPECT_NE(ArchiveWriteStream(disk->archive, 100, 7, c.data(), 0, 0), 0u);
  EXPECT_TRUE(ArchiveLink(disk->archive, 200, 100));
  EXPECT_TRUE(ArchiveLink(disk->archive, 100, 100));
  EXPECT_FALSE(ArchiveLink(disk->archive, 300, 999));
  disk->Pump();
  Model m;
  m.Write(100, 0, a);
  m.Write(100, 3, b);
  m.Write(100, 7, c);
  m.Link(200, 100);
  ExpectHolds(*disk, m, "written");
  uint32_t index, bytes, extra;
  ASSERT_TRUE(ArchiveOpenStream(disk->archive, 100, 7, &index, &bytes, &extra));
  EXPECT_EQ(bytes, 0u);

  TestDisk again(ReopenedImage(*disk));
  ASSERT_TRUE(again.Open(true));
  ExpectHolds(again, m, "reopened");
  EXPECT_TRUE(ArchiveDelete(again.archive, 100));
  EXPECT_FALSE(ArchiveDelete(again.archive, 100));
  m.Delete(100);
  again.Pump();
  ExpectHolds(again, m, "one name deleted");
  EXPECT_TRUE(ArchiveDelete(again.archive, 200));
  again.Pump();
  ExpectHolds(again, Model{}, "all deleted");
  again.Close();
}

TEST(Archive, SpaceIsReusedOnlyAfterTheCommitCompletes) {
  std::unique_ptr<TestDisk> disk(NewArchive());
  ArchiveSetAutoCommit(disk->archive, false);
  Bytes data(3000, 9);
  uint32_t index = ArchiveWriteStream(disk->archive, 5, 0, data.data(), 3000, 0);
  ArchiveSetAutoCommit(disk->archive, true);  // commits the pending change
  disk->Pump();
  uint32_t i, n, x;
  ASSERT_TRUE(ArchiveOpenStream(disk->archive, 5, 0, &i, &n, &x));
  EXPECT_EQ(i, index);
  std::vector<ArchiveEnumRecord> before;
  ArchiveEnumerate(disk->archive, &before);
  ASSERT_EQ(before.size(), 1u);
  // Rewriting with the same size takes new space while the old is referenced,
  // and so does every write until the commit that drops it has completed.
  auto overlapsOld = [&](uint32_t id) {
    std::vector<ArchiveEnumRecord> list;
    ArchiveEnumerate(disk->archive, &list);
    for (auto& r : list)
      if (r.lowId == id && r.offset < before[0].offset + 3072 && before[0].offset < r.offset + r.bytes) return true;
    return false;
  };
  ArchiveSetAutoCommit(disk->archive, false);
  ArchiveWriteStream(disk->archive, 5, 0, data.data(), 3000, 0);
  EXPECT_FALSE(overlapsOld(5));
  ArchiveCommit(disk->archive);
  for (uint32_t id = 7; id < 10; ++id) {
    ArchiveWriteStream(disk->archive, id, 0, data.data(), 3000, 0);
    EXPECT_FALSE(overlapsOld(id)) << id;
    disk->PumpOne();
  }
  ArchiveSetAutoCommit(disk->archive, true);
  disk->Pump();
  bool reused = false;
  for (uint32_t id = 10; id < 16 && !reused; ++id) {
    ArchiveWriteStream(disk->archive, id, 0, data.data(), 3000, 0);
    disk->Pump();
    reused = overlapsOld(id);
  }
  EXPECT_TRUE(reused);
}

TEST(Archive, TrailerWalk) {
  struct Case {
    Bytes trailer;
    bool ok;
    bool hasSize;
    uint32_t size;
  } cases[] = {
      {{}, true, false, 0},
      {{8, 0, 1, 0x80, 0x10, 0, 0, 0}, true, true, 16},
      {{4, 0, 1, 0x80}, false, false, 0},                         // size record of length 4
      {{6, 0, 5, 0, 0xAA, 0xBB}, true, false, 0},                 // skipped type
      {{6, 0, 5, 0, 0xAA, 0xBB, 8, 0, 1, 0x80, 1, 0, 0, 0}, true, true, 1},
      {{0, 0, 5, 0}, false, false, 0},                            // length 0 would stall
      {{2, 0, 5, 0}, false, false, 0},                            // shorter than its head
      {{8, 0, 5, 0, 1}, false, false, 0},                         // runs past the end
      {{4, 0, 2, 0x80}, false, false, 0},                         // unknown high type
      {{4, 0, 5}, false, false, 0},                               // partial head
      {{8, 0, 1, 0x80, 1, 0, 0, 0, 8, 0, 1, 0x80, 1, 0, 0, 0}, false, false, 0},  // two sizes
  };
  for (auto& c : cases) {
    bool hasSize;
    uint32_t size;
    EXPECT_EQ(ArchiveParseTrailer(c.trailer.data(), (uint32_t)c.trailer.size(), &hasSize, &size), c.ok)
        << c.trailer.size();
    if (c.ok) {
      EXPECT_EQ(hasSize, c.hasSize);
      EXPECT_EQ(size, c.size);
    }
  }
}

// Builds an archive with a few files and returns its image.
Bytes SampleImage(Model* model) {
  std::unique_ptr<TestDisk> disk(NewArchive());
  std::mt19937 rng(3);
  for (uint32_t id = 20; id < 26; ++id) {
    for (unsigned stream : {0u, 2u}) {
      Bytes b = RandomBytes(rng, 100 + id * 37 + stream);
      ArchiveWriteStream(disk->archive, id, stream, b.data(), (uint32_t)b.size(), 0);
      model->Write(id, stream, b);
    }
  }
  ArchiveLink(disk->archive, 40, 21);
  model->Link(40, 21);
  ArchiveDelete(disk->archive, 22);  // leaves unused entries between files
  model->Delete(22);
  return ReopenedImage(*disk);
}

// An MFT that passes its CRC but whose pieces or links cannot be trusted at
// all is not loaded: the open falls back to an older generation (or none),
// never to the broken one. Damage confined to one file's entries costs only
// that file (archive_damaged_test.cpp).
TEST(Archive, StructurallyBrokenMftIsRejected) {
  Model model;
  const Bytes good = SampleImage(&model);
  MftImage mft = MftImage::Of(good);
  uint32_t count = mft.size / 24;
  ASSERT_GE(count, 28u);
  struct Mutation {
    const char* name;
    void (*apply)(Bytes&, MftImage&);
  } mutations[] = {
      {"offset plus size wraps",
       [](Bytes& img, MftImage& m) { uint8_t* e = m.At(img, 17); memset(e, 0xFF, 8); e[0] = 0; e[1] = 0xFE; }},
      {"pieces overlap",
       [](Bytes& img, MftImage& m) { memcpy(m.At(img, 18), m.At(img, 17), 8); }},
      {"entry 3 names another place",
       [](Bytes& img, MftImage& m) { m.At(img, 3)[0] ^= 0x02; }},
      {"chain loops",
       [](Bytes& img, MftImage& m) {
         uint32_t n = m.size / 24;
         for (uint32_t i = 16; i < n; ++i) {
           uint8_t* e = m.At(img, i);
           if (e[14] == 3 && MftImage::Get32(e + 16)) { MftImage::Put32(m.At(img, MftImage::Get32(e + 16)) + 16, i); return; }
         }
       }},
      {"link below 16",
       [](Bytes& img, MftImage& m) { MftImage::Put32(m.At(img, 17) + 16, 5); }},
  };
  TestDisk ref(good);
  ASSERT_TRUE(ref.Open(false));
  uint32_t current = ArchiveGetGeneration(ref.archive);
  ref.Close();
  for (auto& mu : mutations) {
    SCOPED_TRACE(mu.name);
    Bytes image = good;
    MftImage m = mft;
    mu.apply(image, m);
    m.FixCrc(image);
    for (bool writable : {false, true}) {
      TestDisk disk(image);
      if (disk.Open(writable)) {
        EXPECT_LT(ArchiveGetGeneration(disk.archive), current + (writable ? 1 : 0));
        disk.Close();
      }
    }
  }
}

TEST(Archive, DirectoryMends) {
  Model model;
  Bytes image = SampleImage(&model);
  MftImage mft = MftImage::Of(image);
  uint8_t* dirEntry = mft.At(image, 2);
  uint64_t dirOffset = MftImage::Get32(dirEntry);
  uint32_t dirSize = MftImage::Get32(dirEntry + 8);
  ASSERT_GE(dirSize, 16u);
  // A slot naming a non-first entry is dropped at load; a file id twice makes
  // the directory invalid.
  {
    Bytes bad = image;
    uint8_t* slot = bad.data() + dirOffset;
    uint32_t first = MftImage::Get32(slot + 4);
    uint32_t second = MftImage::Get32(mft.At(bad, first) + 16);
    ASSERT_NE(second, 0u);
    uint32_t droppedId = MftImage::Get32(slot);
    MftImage::Put32(slot + 4, second);
    MftImage::Put32(mft.At(bad, 2) + 20, CrcCompute(0, slot, dirSize));
    mft.FixCrc(bad);
    TestDisk disk(bad);
    ASSERT_TRUE(disk.Open(true));
    uint32_t i, n, x;
    EXPECT_FALSE(ArchiveOpenStream(disk.archive, droppedId, 0, &i, &n, &x));
    disk.Pump();
    // The mend holds in memory (and reaches the disk with the next commit).
    model.Delete(droppedId);
    TestDisk again(ReopenedImage(disk));
    ASSERT_TRUE(again.Open(false));
    // The file behind the dropped slot lost its only name and is gone.
    Model expect = model;
    ExpectHolds(again, expect, "after mend");
    again.Close();
  }
  {
    Bytes bad = image;
    uint8_t* slot = bad.data() + dirOffset;
    MftImage::Put32(slot + 8, MftImage::Get32(slot));
    MftImage::Put32(mft.At(bad, 2) + 20, CrcCompute(0, slot, dirSize));
    mft.FixCrc(bad);
    TestDisk disk(bad);
    if (disk.Open(false)) {
      EXPECT_LT(ArchiveGetGeneration(disk.archive), MftImage::Get32(mft.At(bad, 0) + 4));
      disk.Close();
    }
  }
}

TEST(Archive, BadHeaderIsRepairedNotDiscarded) {
  Model model;
  Bytes good = SampleImage(&model);
  struct {
    size_t at;
    uint8_t value;
  } damage[] = {{8, 0}, {8, 3}, {10, 2}, {12, 0x77}, {0, 0}, {20, 0x40}, {24, 0x11}};
  for (auto& d : damage) {
    Bytes image = good;
    image[d.at] = d.value;
    TestDisk ro(image);
    ASSERT_TRUE(ro.Open(false)) << d.at;
    ExpectHolds(ro, model, "read-only repair");
    ro.Close();
    TestDisk rw(image);
    ASSERT_TRUE(rw.Open(true)) << d.at;
    TestDisk again(ReopenedImage(rw));
    ASSERT_TRUE(again.Open(false));
    ExpectHolds(again, model, "rewritten header");
    again.Close();
  }
  // A file of junk holds no archive: read-only fails, writable starts anew.
  std::mt19937 rng(5);
  TestDisk junk(RandomBytes(rng, 5000));
  EXPECT_FALSE(junk.Open(false));
  ASSERT_TRUE(junk.Open(true));
  junk.Pump();
  ExpectHolds(junk, Model{}, "new over junk");
  junk.Close();
}

TEST(Archive, GenerationWrapsToOneAndSearchPrefersIt) {
  Model model;
  Bytes image = SampleImage(&model);
  MftImage mft = MftImage::Of(image);
  // Only the current MFT stays findable, so the search compares 0xFFFFFFFF
  // with 1 and nothing else.
  for (size_t at = 512; at + 4 <= image.size(); at += 512)
    if (at != mft.offset && MftImage::Get32(&image[at]) == 0x1A74664D) image[at] = 0;
  MftImage::Put32(mft.At(image, 0) + 4, 0xFFFFFFFF);
  mft.FixCrc(image);
  TestDisk disk(image);
  ASSERT_TRUE(disk.Open(true));
  EXPECT_EQ(ArchiveGetGeneration(disk.archive), 0xFFFFFFFFu);
  Bytes b(10, 1);
  ArchiveWriteStream(disk.archive, 77, 0, b.data(), 10, 0);
  model.Write(77, 0, b);
  EXPECT_EQ(ArchiveGetGeneration(disk.archive), 1u);
  Bytes after = ReopenedImage(disk);
  // Break the newest MFT's place in the header: the search finds both the
  // 0xFFFFFFFF and the 1 generation and keeps 1.
  after[16] ^= 0x80;
  TestDisk again(after);
  ASSERT_TRUE(again.Open(false));
  EXPECT_EQ(ArchiveGetGeneration(again.archive), 1u);
  ExpectHolds(again, model, "wrapped");
  again.Close();
}

TEST(Archive, CheckDropsDamagedFilesAndOrphans) {
  Model model;
  Bytes image = SampleImage(&model);
  MftImage mft = MftImage::Of(image);
  // Make the last entry an orphan (used, not first, linked from nowhere) with
  // a wrong CRC, and damage the data of file 23.
  {
    TestDisk disk(image);
    ASSERT_TRUE(disk.Open(false));
    uint32_t index, bytes, extra;
    ASSERT_TRUE(ArchiveOpenStream(disk.archive, 23, 2, &index, &bytes, &extra));
    std::vector<ArchiveEnumRecord> list;
    ArchiveEnumerate(disk.archive, &list);
    for (auto& r : list)
      if (r.lowId == 23 && r.stream == 2) image[r.offset + 5] ^= 1;
    disk.Close();
  }
  uint32_t n = mft.size / 24;
  Bytes withOrphan = image;
  withOrphan.resize(withOrphan.size() + 24 * 0);  // MFT size stays; reuse the last unused entry if any
  uint32_t orphan = 0;
  for (uint32_t i = 16; i < n; ++i)
    if (!mft.At(withOrphan, i)[14]) orphan = i;
  if (orphan) {
    uint8_t* e = mft.At(withOrphan, orphan);
    e[14] = 1;
    e[15] = 9;
    MftImage::Put32(e + 20, 0x1234);
  }
  withOrphan[28] |= 2;  // HEADER_FLAG_VERIFY: check every stream at open
  mft.FixCrc(withOrphan);
  TestDisk disk(withOrphan);
  ASSERT_TRUE(disk.Open(true));
  model.Delete(23);
  ExpectHolds(disk, model, "after check");
  TestDisk again(ReopenedImage(disk));
  ASSERT_TRUE(again.Open(false));
  ExpectHolds(again, model, "check committed");
  again.Close();
}

TEST(Archive, CheckDropsTheFileInTheLastEntry) {
  // The damaged file's only entry is the MFT's last: dropping it shrinks the
  // MFT below the entry being dropped.
  std::unique_ptr<TestDisk> disk(NewArchive());
  Model model;
  for (uint32_t id : {16u, 17u}) {
    Bytes b(100, (uint8_t)id);
    ASSERT_TRUE(ArchiveWriteStream(disk->archive, id, 0, b.data(), (uint32_t)b.size(), 0));
    model.Write(id, 0, b);
    disk->Pump();
  }
  ASSERT_TRUE(ArchiveLink(disk->archive, 18, 17));
  model.Link(18, 17);
  disk->Pump();
  ASSERT_EQ(ArchiveStreamExists(disk->archive, 17, 0), 17u);
  Bytes image = ReopenedImage(*disk);
  ASSERT_EQ(MftImage::Of(image).size, 18u * 24);
  {
    TestDisk ro(image);
    ASSERT_TRUE(ro.Open(false));
    std::vector<ArchiveEnumRecord> list;
    ArchiveEnumerate(ro.archive, &list);
    for (auto& r : list)
      if (r.lowId == 17) image[r.offset + 5] ^= 1;
    ro.Close();
  }
  image[28] |= 2;  // HEADER_FLAG_VERIFY
  model.Delete(17);
  model.Delete(18);
  TestDisk rw(image);
  ASSERT_TRUE(rw.Open(true));
  ExpectHolds(rw, model, "after check");
  TestDisk again(ReopenedImage(rw));
  ASSERT_TRUE(again.Open(false));
  ExpectHolds(again, model, "check committed");
  again.Close();
}

// ---------------------------------------------------------------------------
// Random changes: the model test and the crash and failure injection.

struct Scenario {
  std::mt19937 rng;
  Model model;
  std::map<uint32_t, Model> generations;  // what each commit holds
  uint32_t completed = 0;                 // newest generation known on disk

  explicit Scenario(unsigned seed, const Model& start = Model{}) : rng(seed), model(start.Snapshot()) {}

  void Note(TestDisk& disk) {
    uint32_t g = ArchiveGetGeneration(disk.archive);
    if (!generations.count(g))
      generations[g] = model.Snapshot();
  }

  // One random change; returns false when the archive refused it.
  bool Step(TestDisk& disk) {
    uint32_t id = 16 + rng() % 24;
    unsigned stream = rng() % 3 ? 0 : rng() % 4;
    unsigned op = rng() % 20;
    CArchive* a = disk.archive;
    bool ok = true;
    if (op < 11) {
      size_t n = rng() % 4 == 0 ? 0 : rng() % 3 == 0 ? 600 + rng() % 5000 : rng() % 300;
      Bytes b = RandomBytes(rng, n);
      uint32_t extra = n >= 8 && rng() % 4 == 0 ? 6 : 0;
      if (extra) {
        // A trailer of one record of a skipped type.
        b[n - 6] = 6, b[n - 5] = 0, b[n - 4] = 0x10, b[n - 3] = 0;
      }
      ok = ArchiveWriteStream(a, id, stream, b.data(), (uint32_t)n, extra) != 0;
      if (ok)
        model.Write(id, stream, b);
    } else if (op < 15) {
      bool had = model.ids.count(id) != 0;
      bool done = ArchiveDelete(a, id);
      ok = done == had || ArchiveHasFailed(a);
      EXPECT_TRUE(ok);
      if (done)
        model.Delete(id);
      ok = !ArchiveHasFailed(a);
    } else if (op < 18) {
      uint32_t existing = 16 + rng() % 24;
      bool had = model.ids.count(existing) != 0;
      bool done = ArchiveLink(a, id, existing);
      if (done)
        model.Link(id, existing);
      EXPECT_TRUE(done == had || ArchiveHasFailed(a));
      ok = !ArchiveHasFailed(a);
    } else {
      ArchiveSetAutoCommit(a, rng() % 2);
    }
    Note(disk);
    return ok;
  }

  void Pump(TestDisk& disk, bool all) {
    if (all) {
      disk.Pump();
    } else {
      for (unsigned k = rng() % 4; k; --k)
        disk.PumpOne();
    }
    Note(disk);
    if (ArchiveIsReady(disk.archive) && !ArchiveHasFailed(disk.archive) && disk.queue.empty() && !disk.crashed)
      completed = ArchiveGetGeneration(disk.archive);
  }
};

TEST(Archive, ModelAcrossReopens) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    Scenario s(seed);
    TestDisk disk;
    ASSERT_TRUE(disk.Open(true));
    for (int round = 0; round < 8; ++round) {
      for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(s.Step(disk));
        s.Pump(disk, s.rng() % 3 == 0);
      }
      ArchiveSetAutoCommit(disk.archive, true);
      disk.Pump();
      ExpectHolds(disk, s.model, "before reopen");
      Bytes image = ReopenedImage(disk);
      disk.image = image;
      disk.cache.clear();
      ASSERT_TRUE(disk.Open(true));
      ExpectHolds(disk, s.model, "after reopen");
    }
    disk.Close();
  }
}

// Runs a fixed scenario on a copy of `start`; returns the number of requests.
long RunScenario(const Bytes& start, unsigned seed, long budget, long failAt, bool reorder, Scenario* s,
                 TestDisk* disk) {
  disk->image = start;
  disk->budget = budget;
  disk->failAt = failAt;
  disk->reorder = reorder;
  disk->rng.seed(seed * 31 + (unsigned)budget);
  EXPECT_TRUE(disk->Open(true));
  s->Note(*disk);
  s->completed = ArchiveGetGeneration(disk->archive);
  for (int i = 0; i < 40; ++i) {
    if (!s->Step(*disk))
      break;
    s->Pump(*disk, s->rng() % 4 == 0);
  }
  ArchiveSetAutoCommit(disk->archive, true);
  s->Pump(*disk, true);
  return disk->executed;
}

// After the crash or failure, the disk holds exactly one committed
// generation, no older than the last one known complete, and every stream of
// it reads back with a good CRC.
void ExpectGeneration(const Bytes& image, const Scenario& s, const char* what) {
  SCOPED_TRACE(what);
  TestDisk after(image);
  ASSERT_TRUE(after.Open(false));
  uint32_t g = ArchiveGetGeneration(after.archive);
  ASSERT_TRUE(s.generations.count(g)) << "generation " << g;
  EXPECT_GE((int32_t)(g - s.completed), 0) << g << " older than " << s.completed;
  ExpectHolds(after, s.generations.at(g), "generation content");
  after.Close();
}

Bytes StartImage(unsigned seed, Model* model) {
  Scenario s(seed + 100);
  TestDisk disk;
  EXPECT_TRUE(disk.Open(true));
  for (int i = 0; i < 30; ++i)
    s.Step(disk), s.Pump(disk, true);
  ArchiveSetAutoCommit(disk.archive, true);
  *model = s.model.Snapshot();
  return ReopenedImage(disk);
}

TEST(Archive, CrashAfterEveryRequest) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    Model startModel;
    Bytes start = StartImage(seed, &startModel);
    long total;
    {
      Scenario s(seed, startModel);
      TestDisk disk;
      total = RunScenario(start, seed, -1, -1, false, &s, &disk);
      disk.Close();
    }
    ASSERT_GT(total, 20);
    for (bool reorder : {false, true}) {
      for (long k = 0; k <= total; ++k) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " crash after " << k << " reorder " << reorder);
        Scenario s(seed, startModel);
        TestDisk disk;
        RunScenario(start, seed, k, -1, reorder, &s, &disk);
        Bytes crashed = disk.CrashImage();
        disk.Pump();
        ArchiveClose(disk.archive);
        disk.archive = nullptr;
        ExpectGeneration(crashed, s, "crashed");
        if (HasFatalFailure())
          return;
      }
    }
  }
}

TEST(Archive, FailedWriteKeepsPreviousGeneration) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    Model startModel;
    Bytes start = StartImage(seed, &startModel);
    long total;
    {
      Scenario s(seed, startModel);
      TestDisk disk;
      total = RunScenario(start, seed, -1, -1, false, &s, &disk);
      disk.Close();
    }
    for (long k = 1; k <= total; ++k) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " request " << k << " fails");
      Scenario s(seed, startModel);
      TestDisk disk;
      RunScenario(start, seed, -1, k, false, &s, &disk);
      bool failed = ArchiveHasFailed(disk.archive);
      disk.Pump();
      ArchiveClose(disk.archive);
      disk.archive = nullptr;
      Bytes image = disk.View();
      if (failed) {
        // Everything after the failure was refused; the disk holds a whole
        // generation no older than the last completed one.
        ExpectGeneration(image, s, "after failure");
      } else {
        // The failed request was not needed by any later commit (the
        // header's flag write, say): the newest generation is complete.
        TestDisk after(image);
        ASSERT_TRUE(after.Open(false));
        ExpectHolds(after, s.model, "unharmed");
        after.Close();
      }
      if (HasFatalFailure())
        return;
    }
  }
}

TEST(Archive, RandomDamageIsRepaired) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Scenario s(seed);
    TestDisk disk;
    ASSERT_TRUE(disk.Open(true));
    for (int i = 0; i < 50; ++i)
      s.Step(disk), s.Pump(disk, true);
    ArchiveSetAutoCommit(disk.archive, true);
    disk.Pump();
    Model newest = s.model.Snapshot();
    std::vector<ArchiveEnumRecord> list;
    ArchiveEnumerate(disk.archive, &list);
    Bytes image = ReopenedImage(disk);
    // Damage stream data only, then ask for a check: exactly the files hit
    // are dropped and the generation is kept.
    std::mt19937 rng(seed);
    Bytes damaged = image;
    Model expect = newest.Snapshot();
    for (int hits = 0; hits < 3 && !list.empty(); ++hits) {
      auto& r = list[rng() % list.size()];
      if (!r.bytes)
        continue;
      damaged[r.offset + rng() % r.bytes] ^= (uint8_t)(1 + rng() % 255);
      // Drop every name of the hit file.
      auto it = newest.ids.find(r.lowId);
      ASSERT_NE(it, newest.ids.end());
      for (auto& [other, file] : newest.ids)
        if (file == it->second) expect.ids.erase(other);
    }
    damaged[28] |= 2;
    TestDisk checked(damaged);
    ASSERT_TRUE(checked.Open(true));
    ExpectHolds(checked, expect, "data damage");
    checked.Close();

    // Damage anywhere: the open never fails, and what it shows is a
    // committed generation minus damaged files.
    Bytes anywhere = image;
    for (int hits = 0; hits < 1 + (int)(rng() % 4); ++hits)
      anywhere[rng() % anywhere.size()] ^= (uint8_t)(1 + rng() % 255);
    anywhere[28] |= 2;
    TestDisk any(anywhere);
    ASSERT_TRUE(any.Open(true));
    any.Pump();
    uint32_t g = ArchiveGetGeneration(any.archive);
    std::vector<ArchiveEnumRecord> got;
    ArchiveEnumerate(any.archive, &got);
    const Model* from = g == 1 || !s.generations.count(g - 1) ? nullptr : &s.generations[g - 1];
    if (from) {
      for (auto& r : got) {
        Bytes data;
        ASSERT_TRUE(ReadStream(any, r.lowId, r.stream, &data));
        auto it = from->ids.find(r.lowId);
        ASSERT_NE(it, from->ids.end());
        ASSERT_TRUE(it->second->count(r.stream));
        EXPECT_EQ(it->second->at(r.stream), data);
      }
    }
    any.Close();
  }
}

}  // namespace
