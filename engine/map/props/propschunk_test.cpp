// The props chunk: every stripped chunk of tools/worldgen/chunks/props.py
// expanded and compared byte for byte with gen_propscollision.py's
// expansion (records, collision points, plane owners, portal points), the
// expanded chunks imported with and without their collision points, the
// refused chunks, and the faults the import and the collision pass refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/map/props/propsint.h"
#include "propsref.inc"

namespace {

using Bytes = std::vector<uint8_t>;

// An unopened stream reads as empty, so a missing reference file gives an empty vector here and
// shows up only as a mismatch or a refused chunk in the test that uses it.
Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
Bytes Strip(const char* name) { return ReadFile(std::string(OV_PROPSREF_DIR "/chunks/") + name + ".strip"); }
Bytes Bloat(const char* name) { return ReadFile(std::string(OV_PROPSREF_DIR "/chunks/") + name + ".bloat"); }

// Lookup logs this id with %08x, so the text 00123456 that CollisionPassFaults looks for must
// change with it.
const uint32_t kMissingId = 0x00123456;
const MathRect kRect{-6144, -6144, 6144, 6144};

// The string pack: the collision files by path, the missing model as an
// archive file name.
const std::wstring& Pack() {
  // Built on the first call and kept for the whole run, so the pointers that Convert and Import
  // take from c_str() stay valid.
  static std::wstring pack;
  if (pack.empty()) {
    // The order of kPropsNames fixes the string numbers: a record's 16-bit name field counts
    // strings in this pack, and NameIndex returns the same position.
    for (const char* n : kPropsNames) {
      std::string s(n);
      if (s == "MISSING") {
        wchar_t id[3];
        FileIdToName(kMissingId, id);
        // Only the two name characters are appended; the terminating zero comes from the push_back
        // shared with the path names.
        pack.append(id, 2);
      } else {
        s = std::string(OV_PROPSREF_DIR "/props/") + s;
        pack.append(s.begin(), s.end());
      }
      pack.push_back(0);
    }
    // A second zero makes an empty string, at which PropsStringPack::Index stops.
    pack.push_back(0);
  }
  return pack;
}

// Runs each test with a new, empty default archive, to which nothing here adds a file, so the
// model named by kMissingId cannot be found. Convert and Import wrap expansion and import with the
// shared string pack.
class PropsChunk : public ::testing::Test {
 protected:
  void SetUp() override {
    // An archive left by an earlier, aborted run would otherwise be opened again with its content.
    FileDeletePath(L"props_test.arc", nullptr);
    archive = ArchiveFileOpen(L"props_test.arc", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
  }
  void TearDown() override {
    // The default is reset before the handle closes, so it never names a closed archive.
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"props_test.arc", nullptr);
  }
  // Expands a stripped chunk and copies whatever the buffer holds into out, also when the
  // expansion fails, so callers check the result first. Without a progress of the caller's, a
  // local one with no callback and no pushed task is used.
  bool Convert(const Bytes& strip, Bytes* out, CMsProgress* progress = nullptr) {
    CMsProgress local;
    MsProgressInit(&local, nullptr, nullptr);
    CArray<uint8_t> buffer;
    bool ok = PropsBloat((uint32_t)strip.size(), strip.data(), Pack().c_str(), progress ? progress : &local, &buffer);
    out->assign(buffer.begin(), buffer.end());
    return ok;
  }
  // Returns null for a refused chunk; otherwise the caller owns the set and must pass it to
  // PropsDestroy.
  Props* Import(const Bytes& bloat, bool keep) {
    return PropsCreateFromData(kRect, (uint32_t)bloat.size(), bloat.data(), Pack().c_str(), keep);
  }
  HArchive archive = nullptr;
};

// Copies the bytes because chunk fields are not aligned: the up vector of record 0 starts at byte
// 12 + 14 = 26. The caller must make sure that four bytes follow the position.
float F32(const Bytes& b, size_t at) {
  float v;
  memcpy(&v, b.data() + at, 4);
  return v;
}

// Runs each reference case through expansion, byte comparison and two imports. A case marked as
// not converting must fail and log, and is then left out of the import.
TEST_F(PropsChunk, ExpansionMatchesTheReferenceAndImports) {
  LogCapture log;
  for (const PropsChunkCase& c : kPropsChunks) {
    SCOPED_TRACE(c.name);
    Bytes out;
    ASSERT_EQ(c.converts, Convert(Strip(c.name), &out));
    if (!c.converts) {
      EXPECT_TRUE(log.Has("Props:"));
      continue;
    }
    EXPECT_EQ(Bloat(c.name), out);
    // Without keep the import still reads past the three collision fields but stores nothing, so
    // the counts are 0 for the same bytes.
    for (bool keep : {false, true}) {
      Props* props = Import(out, keep);
      ASSERT_TRUE(props);
      CArray<PropCollisionPoint> points;
      CArray<GrPoint2>           portals;
      PropsGetCollisionPoints(props, &points, &portals);
      uint32_t owners = 0;
      PropsGetPlaneOwners(props, &owners);
      EXPECT_EQ(keep ? c.points : 0u, points.Count());
      EXPECT_EQ(keep ? c.owners : 0u, owners);
      // Each portal is stored as two points, its start and its end.
      EXPECT_EQ(keep ? 2 * c.portals : 0u, portals.Count());
      PropsDestroy(props);
    }
  }
}

// Pins the smallest chunk byte by byte, checks that an empty set can be updated and rendered
// without yielding a model, and that the version of the source does not change the expansion.
TEST_F(PropsChunk, EmptyChunkAndVersion18) {
  Bytes out;
  ASSERT_TRUE(Convert(Strip("empty"), &out));
  // Header, tag 0 with count 0, tags 1 to 3 with count 0, tag 4, tag 255.
  const Bytes expect = {0x92, 0x33, 0x58, 0x39, 17, 0, 2, 0, 0, 0, 0, 0, 1, 4, 0, 0, 0, 0, 0, 0, 0,
                        2,    4,    0,    0,    0, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 4, 2, 0,
                        0,    0,    0,    0,    255, 0, 0, 0, 0};
  // Each field is a tag byte, a 32-bit little-endian length and its content: 5 bytes of header, 7
  // for tag 0, 3 x 9 for tags 1 to 3, 7 for tag 4 and 5 for tag 255 make 51.
  EXPECT_EQ(expect, out);
  Props* props = Import(out, false);
  ASSERT_TRUE(props);
  EXPECT_EQ(0u, PropsGetCount(props));
  CArray<HGrModel> models;
  PropsUpdate(props, {0, 0, -100}, {0, 100, 0}, 30000);
  PropsRender(props, 0, 0.1f, 1, &models, nullptr);
  PropsRender(props, 1, 0.1f, 1, &models, nullptr);
  EXPECT_EQ(0u, models.Count());
  PropsDestroy(props);
  // Version 18 writes 17 and the same content.
  Bytes a, b;
  ASSERT_TRUE(Convert(Strip("scene"), &a));
  ASSERT_TRUE(Convert(Strip("scene18"), &b));
  // Byte 4, after the magic, is the version. Without this check the comparison below could pass on
  // two version 17 files.
  EXPECT_EQ(18, Strip("scene18")[4]);
  EXPECT_EQ(a, b);
}

// Fixes the byte offsets within a record: name 0, position 2, up 14, forward 26, scale 38, radius
// 42, flags 46, point count 47, then 8 bytes for each outline point.
TEST_F(PropsChunk, RecordVectorsScaleAndOutline) {
  Bytes out;
  ASSERT_TRUE(Convert(Strip("scene"), &out));
  // Record 0 follows the header (5), tag 0's tag and length (5) and count (2).
  const size_t r = 12;
  EXPECT_EQ(0.0f, F32(out, r + 14));  // up
  EXPECT_EQ(0.0f, F32(out, r + 18));
  EXPECT_EQ(-1.0f, F32(out, r + 22));
  EXPECT_EQ(0.0f, F32(out, r + 26));  // forward
  EXPECT_EQ(1.0f, F32(out, r + 30));
  EXPECT_EQ(0.0f, F32(out, r + 34));
  // 1.00390625 is 257/256, which a float holds exactly, so the test can compare for equality.
  EXPECT_EQ(1.00390625f, F32(out, r + 38));
  EXPECT_EQ(3, out[r + 47]);
  // The first outline point follows the 48 fixed bytes: x at 48, y at 52.
  EXPECT_EQ(97.5f, F32(out, r + 48));
  EXPECT_EQ(205.0f, F32(out, r + 52));
  GrPoint3 f, u;
  // Zero angles must give the basis checked in record 0: forward along +y and up along -z.
  PropsAnglesToBasis(0, 0, 0, &f, &u);
  EXPECT_TRUE(f.x == 0 && f.y == 1 && f.z == 0 && u.x == 0 && u.y == 0 && u.z == -1);
}

// Follows ids from the chunk to the lookup and the placements, which must keep the order of the
// records.
TEST_F(PropsChunk, IdsFlagsAndTextures) {
  Bytes out;
  ASSERT_TRUE(Convert(Strip("scene"), &out));
  Props* props = Import(out, false);
  ASSERT_TRUE(props);
  ASSERT_EQ(10u, PropsGetCount(props));
  CArray<PropPlacement> placements;
  PropsGetPlacements(props, &placements);
  ASSERT_EQ(10u, placements.Count());
  // Id 9 names the rock with flag 0x04: the id, no flag 0x10.
  EXPECT_EQ(2, PropsFindById(props, 9));
  EXPECT_EQ(9u, placements[2].id);
  EXPECT_EQ(0x04u, placements[2].flags);
  EXPECT_EQ(3, PropsFindById(props, 7));
  // Flag 0x08 comes from the record and 0x10 is added by the import because the prop has an id.
  EXPECT_EQ(0x18u, placements[3].flags);
  // A prop without an id reports 32 set bits, a value no 16-bit id can take; so 65535 below is
  // still an ordinary id.
  EXPECT_EQ(0xFFFFFFFFu, placements[1].id);
  EXPECT_EQ(9, PropsFindById(props, 65535));
  EXPECT_EQ(-1, PropsFindById(props, 12345));
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(i, placements[i].index);
  EXPECT_EQ(1.00390625f, placements[0].scale);
  PropsDestroy(props);
}

// A bloated chunk with one rock record whose fields the case changes.
Bytes OneRecord(float scale, float x, float radius = 0, uint32_t tag1Count = 0) {
  Bytes b = {0x92, 0x33, 0x58, 0x39, 17};
  // Appends one expanded field: the tag, the content's length in four bytes with the lowest first,
  // then the content.
  auto  field = [&](uint8_t tag, const Bytes& body) {
    b.push_back(tag);
    for (int k = 0; k < 4; ++k)
      b.push_back((uint8_t)(body.size() >> (8 * k)));
    b.insert(b.end(), body.begin(), body.end());
  };
  auto put = [](Bytes* o, const void* p, size_t n) { o->insert(o->end(), (const uint8_t*)p, (const uint8_t*)p + n); };
  // A prop count of 1, then string number 2 as the model name, both 16-bit little-endian.
  Bytes       rec = {1, 0, 2, 0};
  // Position, up, forward, scale and radius: 11 floats or 44 bytes. With the name before them and
  // the two zero bytes for flags and point count after them, the record has 48.
  const float v[] = {x, 0, 0, 0, 0, -1, 0, 1, 0, scale, radius};
  put(&rec, v, sizeof v);
  rec.push_back(0), rec.push_back(0);
  field(0, rec);
  Bytes count1(4);
  memcpy(count1.data(), &tag1Count, 4);
  // Tag 1 holds its count and no points, so a count other than 0 must be refused.
  field(1, count1);
  field(2, Bytes(4));
  field(3, Bytes(4));
  field(4, Bytes(2));
  field(255, Bytes());
  return b;
}

// Changes one value at a time in an otherwise valid chunk. The good case guards the others: if
// OneRecord itself were malformed, each refusal would pass for the wrong reason.
TEST_F(PropsChunk, ImportRefusesPlacementsTheModelsAndPartitionAssertOn) {
  LogCapture log;
  const struct {
    const char* what;
    float       scale, x, radius;
    uint32_t    tag1;
    bool        ok;
  } cases[] = {
      {"good", 1.5f, 10, 0, 0, true},
      {"scale 0", 0, 10, 0, 0, false},
      {"scale 10,000", 10000.0f, 10, 0, 0, false},
      {"scale just below 10,000", 9999.0f, 10, 0, 0, true},
      {"scale not finite", NAN, 10, 0, 0, false},
      {"position not finite", 1, INFINITY, 0, 0, false},
      {"position NaN", 1, NAN, 0, 0, false},
      {"radius not finite", 1, 10, NAN, 0, false},
      // 0x0AAAAAAB x 24 is 2^32 + 8: past the field in 64 bits.
      {"collision count wraps in 32 bits", 1, 10, 0, 0x0AAAAAABu, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes  b     = OneRecord(c.scale, c.x, c.radius, c.tag1);
    // The checks must not depend on keeping the points, so both ways have to give the same answer.
    for (bool keep : {false, true}) {
      Props* props = Import(b, keep);
      EXPECT_EQ(c.ok, props != nullptr);
      if (props) {
        EXPECT_EQ(1u, PropsGetCount(props));
        PropsDestroy(props);
      }
    }
  }
}

// Bloated records for the collision pass.
Bytes Record(uint16_t name, GrPoint3 pos, float fx, float fy, float scale, uint8_t flags = 0) {
  // The zero fill sets flags and the outline point count to 0. The result is a bare record without
  // header or field tag, as PropsCollisionPass takes it.
  Bytes r(PROPS_BLOAT_RECORD, 0);
  memcpy(r.data(), &name, 2);
  const float v[] = {pos.x, pos.y, pos.z, 0, 0, -1, fx, fy, 0, scale, 0};
  memcpy(r.data() + 2, v, sizeof v);
  r[46] = flags;
  return r;
}

// Turns a name of kPropsNames into the string number used in records. An unknown name marks the
// test as failed but returns 0, so the test goes on with the first model.
uint16_t NameIndex(const char* name) {
  for (uint16_t i = 0; i < std::size(kPropsNames); ++i)
    if (!strcmp(kPropsNames[i], name))
      return i;
  ADD_FAILURE() << name;
  return 0;
}

// Checks the numbers of small passes by hand. The output vectors are reused from call to call,
// which works because the pass clears them on entry.
TEST_F(PropsChunk, CollisionPassPointsPlanesAndPortals) {
  LogCapture                      log;
  std::vector<PropCollisionPoint> points;
  std::vector<uint16_t>           owners;
  std::vector<GrPoint3>           ends;
  // (1000.4, 20.6), forward (0, 1), scale 1: model point (1, 1) is (1001,
  // 22), and its repeats are emitted once.
  Bytes r = Record(NameIndex("point.col"), {1000.4f, 20.6f, 0}, 0, 1, 1);
  ASSERT_TRUE(PropsCollisionPass(1, r.data(), (uint32_t)r.size(), Pack().c_str(), nullptr, &points, &owners, &ends));
  ASSERT_EQ(1u, points.size());
  EXPECT_EQ(1001.0f, points[0].x);
  EXPECT_EQ(22.0f, points[0].y);
  // The pass writes the radius into the caller's record, which is why r is not const.
  EXPECT_EQ(2.0f, F32(r, PROPS_BLOAT_RADIUS));
  // Flag 0x01: the prop's own outline points only.
  Bytes own = Record(NameIndex("house.col"), {0, 0, 0}, 0, 1, 1, PROP_NO_OUTLINE);
  // Byte 47 is the number of the prop's own points; the two pairs must follow the record directly.
  own[47]   = 2;
  const float xy[] = {1, 2, 3, 4};
  own.insert(own.end(), (const uint8_t*)xy, (const uint8_t*)xy + sizeof xy);
  ASSERT_TRUE(PropsCollisionPass(1, own.data(), (uint32_t)own.size(), Pack().c_str(), nullptr, &points, &owners,
                                 &ends));
  ASSERT_EQ(2u, points.size());
  EXPECT_TRUE(points[0].x == 1 && points[0].y == 2 && points[0].flags == 0);
  // The last own point carries 0x02, the mark of an outline's end.
  EXPECT_TRUE(points[1].x == 3 && points[1].y == 4 && points[1].flags == 2);
  EXPECT_TRUE(owners.empty() && ends.empty());
  EXPECT_EQ(250.0f, F32(own, PROPS_BLOAT_RADIUS));  // the house's record of key 0
  // Two houses (layers 1 and 2): planes 1, 2 and 3, 4.
  Bytes two = Record(NameIndex("house.col"), {0, 0, 0}, 0, 1, 1);
  Bytes b   = Record(NameIndex("house.col"), {5000, 0, 0}, 0, 1, 1);
  two.insert(two.end(), b.begin(), b.end());
  ASSERT_TRUE(PropsCollisionPass(2, two.data(), (uint32_t)two.size(), Pack().c_str(), nullptr, &points, &owners,
                                 &ends));
  EXPECT_EQ(std::vector<uint16_t>(std::begin(kTwoHousesOwners), std::end(kTwoHousesOwners)), owners);
  // Indexed by plane: entry 0 is the ground, planes 1 and 2 belong to prop 0, planes 3 and 4 to
  // prop 1.
  EXPECT_EQ((std::vector<uint16_t>{0, 0, 0, 1, 1}), owners);
  uint32_t maxPlane = 0;
  for (const PropCollisionPoint& p : points)
    maxPlane = std::max(maxPlane, p.plane);
  EXPECT_EQ(4u, maxPlane);
  // Props but no string pack; a record past the given length.
  EXPECT_FALSE(PropsCollisionPass(1, r.data(), (uint32_t)r.size(), nullptr, nullptr, &points, &owners, &ends));
  // One byte less than a full record must be refused before its fields are read.
  EXPECT_FALSE(PropsCollisionPass(1, r.data(), (uint32_t)r.size() - 1, Pack().c_str(), nullptr, &points, &owners,
                                  &ends));
}

// Covers input that the pass logs and passes over, and the number overflow that makes it fail.
TEST_F(PropsChunk, CollisionPassFaults) {
  LogCapture                      log;
  std::vector<PropCollisionPoint> points;
  std::vector<uint16_t>           owners;
  std::vector<GrPoint3>           ends;
  // A last ground point that begins a portal: its end is skipped, logged.
  Bytes r = Record(NameIndex("portal_last.col"), {0, 0, 0}, 0, 1, 1);
  ASSERT_TRUE(PropsCollisionPass(1, r.data(), (uint32_t)r.size(), Pack().c_str(), nullptr, &points, &owners, &ends));
  EXPECT_EQ(2u, points.size());
  EXPECT_TRUE(points[1].flags & 0x04);
  EXPECT_TRUE(ends.empty());
  EXPECT_TRUE(log.Has("its end is skipped"));
  // Planes past 65,535: each house adds two planes and two portals.
  for (uint32_t houses : {32767u, 32768u}) {
    Bytes many;
    for (uint32_t i = 0; i < houses; ++i) {
      // Rows of 100 houses, 100 units apart, keep the largest coordinate near 32,700, far below
      // the range check, so only the numbering can fail.
      Bytes h = Record(NameIndex("house.col"), {(float)(i % 100) * 100, (float)(i / 100) * 100, 0}, 0, 1, 1);
      many.insert(many.end(), h.begin(), h.end());
    }
    const bool ok = PropsCollisionPass(houses, many.data(), (uint32_t)many.size(), Pack().c_str(), nullptr, &points,
                                       &owners, &ends);
    EXPECT_EQ(houses == 32767u, ok) << houses;
    if (ok) {
      EXPECT_EQ(65534u + 1, owners.size());
    }  // planes 1 to 65,534 and the ground
  }
  EXPECT_TRUE(log.Has("more than 65,535 planes or portals"));
  // A missing archive model: logged, no outline, radius 0; the pass goes on.
  LogCapture::Clear();
  // NameIndex finds the literal entry MISSING, while Pack holds the archive file name at the same
  // position.
  Bytes m = Record(NameIndex("MISSING"), {0, 0, 0}, 0, 1, 1);
  ASSERT_TRUE(PropsCollisionPass(1, m.data(), (uint32_t)m.size(), Pack().c_str(), nullptr, &points, &owners, &ends));
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(0.0f, F32(m, PROPS_BLOAT_RADIUS));
  EXPECT_TRUE(log.Has("Prop FileExists: 00123456"));
}

void Progress(uint32_t, void* user, float value) { static_cast<std::vector<float>*>(user)->push_back(value); }

TEST_F(PropsChunk, ProgressWithinTheTask) {
  std::vector<float> seen;
  CMsProgress        progress;
  // The vector passes through the progress as the user pointer, which Progress casts back; the two
  // types must agree.
  MsProgressInit(&progress, Progress, &seen);
  MsProgressPushTask(&progress, 0.5f);
  Bytes out;
  ASSERT_TRUE(Convert(Strip("scene"), &out, &progress));
  // The scene has ten props and the pass reports once after each.
  ASSERT_EQ(10u, seen.size());
  for (size_t i = 1; i < seen.size(); ++i)
    EXPECT_LT(seen[i - 1], seen[i]);
  // The share done is a sum of ten steps of 0.1 in floats, so the end is compared with a
  // tolerance.
  EXPECT_NEAR(0.5f, seen.back(), 1e-6f);
}

}  // namespace
