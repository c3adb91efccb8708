// Collision files and layer queries against gen_mdlcollision.py (numpy ray
// and triangle tests written from the query rules); cluster model info and
// preloading on the generator's models.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdlint.h"
#include "engine/model/mdlpreload.h"
#include "engine/sound/testing/snddouble.h"

namespace {

#include "mdlcollision.inc"

// Each byte becomes one wide character with no decoding, so the result is right only for ASCII
// paths and names.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string  Dir() { return std::string(OV_MODEL_COLLISION_DIR) + "/collision/"; }
std::wstring Path(const std::string& name) { return Wide(Dir() + name); }
// A file that cannot be opened gives an empty vector, not an error, so a wrong name shows up only
// in what a test does with the bytes.
std::vector<uint8_t> Bytes(const std::string& name) {
  std::ifstream f(Dir() + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The base of these tests: models created through Make are owned by the fixture and closed at the
// end, and each test starts from freshly reset sound doubles.
struct Collision : GrFixture {
  std::vector<HModel> models;
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    SndDouble::Reset();
    ModelSetKeepRecords(0);
  }
  // The order matters: handles are closed first, then the model system shuts down, and the live
  // count is read while the graphics fixture still stands. The count is what tells a leaked model
  // reference from a closed one.
  void TearDown() override {
    for (HModel m : models)
      HandleClose(m);
    models.clear();
    ModelShutdown();
    EXPECT_EQ(0u, ModelLiveCount());
    GrFixture::TearDown();
  }
  // The handle is recorded for TearDown to close, so a test must not close it as well. It is
  // recorded before any validity check; tests that depend on the model check it themselves.
  HModel Make(const std::wstring& name) {
    HModel m = ModelCreate(name.c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
    models.push_back(m);
    return m;
  }
  // Position, both axes and scale are set on each call, so a model reused from case to case keeps
  // nothing of the previous placement.
  static void Place(HModel m, const Placement& p) {
    ModelSetPosition(m, GrPoint3{p.position[0], p.position[1], p.position[2]},
                     GrPoint3{p.forward[0], p.forward[1], p.forward[2]}, GrPoint3{p.up[0], p.up[1], p.up[2]});
    ModelSetScale(m, p.scale);
  }
};

// The tolerance is relative to the expected value b once its size passes 1, and absolute below
// that. With tol 1e-4, b = 200 allows 0.02 and b = 0.5 allows 0.0001. A NaN on the left side
// compares false and fails.
bool Near(float a, float b, float tol) { return std::fabs(a - b) <= tol * std::fmax(1.0f, std::fabs(b)); }

// --- readers -----------------------------------------------------------------

TEST_F(Collision, HouseFileReadsItsWordsOutlinesRecordsAndPlanes) {
  HFile f = ModelOpenCollisionFile(Path("house.col").c_str(), nullptr);
  ASSERT_TRUE(f);
  uint32_t                     second = 1, flag = 1;
  CArray<ModelOutlineEntry>    outlines;
  CArray<ModelCollisionRecord> records;
  ModelReadCollisionInfo(f, &second, &flag, &outlines, &records);
  EXPECT_EQ(kHouseFlagWord, flag);
  EXPECT_EQ(kHouseSecondWord, second);
  // This must stop the test when it fails, since the loop below indexes the expected table by the
  // count that was read.
  ASSERT_EQ(std::size(kHouseOutlines), outlines.Count());
  for (uint32_t i = 0; i < outlines.Count(); ++i) {
    const ModelOutlineEntry &a = outlines[i], &e = kHouseOutlines[i];
    EXPECT_TRUE(a.plane == e.plane && a.flags == e.flags && a.portal == e.portal && a.otherPlane == e.otherPlane &&
                a.x == e.x && a.y == e.y && a.z == e.z)
        << i;
  }
  ASSERT_EQ(std::size(kHouseRecords), records.Count());
  for (uint32_t i = 0; i < records.Count(); ++i)
    EXPECT_TRUE(records[i].kind == kHouseRecords[i].kind && records[i].radius == kHouseRecords[i].radius &&
                records[i].height == kHouseRecords[i].height && records[i].word == kHouseRecords[i].word)
        << i;
  // Appending: a second read adds the same items again.
  ModelReadCollisionInfo(f, nullptr, nullptr, &outlines, nullptr);
  EXPECT_EQ(2 * std::size(kHouseOutlines), outlines.Count());

  CArray<uint8_t>             flags;
  CArray<uint32_t>            counts;
  CArray<ModelCollisionPlane> planes;
  // Read from the same handle after two info reads, so the plane reader may not depend on where an
  // earlier read left the file.
  ModelReadCollisionPlanes(f, &flags, &counts, &planes);
  ASSERT_EQ(std::size(kHousePlaneFlags), flags.Count());
  for (uint32_t i = 0; i < flags.Count(); ++i) {
    EXPECT_EQ(kHousePlaneFlags[i], flags[i]) << i;  // kinds 0..4: 12, 13, 14, 4, 8
    EXPECT_EQ(kHousePlaneCounts[i], counts[i]) << i;
  }
  // The planes of all records lie in one flat list, divided by the counts above. They are compared
  // as bytes, so the whole record has to match, not only chosen fields as with the outlines.
  ASSERT_EQ(std::size(kHousePlanes), planes.Count());
  for (uint32_t i = 0; i < planes.Count(); ++i)
    EXPECT_TRUE(!memcmp(&kHousePlanes[i], &planes[i], sizeof(ModelCollisionPlane))) << i;
  FileClose(f);

  HFile fence = ModelOpenCollisionFile(Path("fence.col").c_str(), nullptr);
  ASSERT_TRUE(fence);
  // Any output that is not wanted may be null; here only the flag word is asked for.
  ModelReadCollisionInfo(fence, nullptr, &flag, nullptr, nullptr);
  EXPECT_EQ(kFenceFlagWord, flag);
  // The bit is checked apart from the generated constant, so a regenerated fence without it would
  // fail even if both sides agreed.
  EXPECT_TRUE(flag & 0x40);
  FileClose(fence);
}

// Wrong versions and short chunks are skipped; counts of 0 in 4007 and 4011
// are ignored; a truncated plane record or one of a kind past 4 ends the
// plane reading (logged) with what came before it kept; counts whose
// 32-bit product with the item size would wrap are refused.
TEST_F(Collision, DamagedFilesGiveWhatFitsAndNothingElse) {
  for (const ReaderFixture& fx : kReaderFixtures) {
    SCOPED_TRACE(fx.name);
    HFile f = ModelOpenCollisionFile(Path(std::string("fixtures/") + fx.name + ".col").c_str(), nullptr);
    ASSERT_TRUE(f);
    // Two different marker values, so an output that the reader leaves alone can be told from one
    // it wrote, and the two words cannot be swapped unnoticed. A fixture with touched unset
    // expects exactly these back.
    uint32_t                     second = 0xAAAA, flag = 0xBBBB;
    CArray<ModelOutlineEntry>    outlines;
    CArray<ModelCollisionRecord> records;
    ModelReadCollisionInfo(f, &second, &flag, &outlines, &records);
    EXPECT_EQ(fx.touched ? fx.flag : 0xBBBBu, flag);
    EXPECT_EQ(fx.touched ? fx.second : 0xAAAAu, second);
    EXPECT_EQ(fx.outlines, outlines.Count());
    EXPECT_EQ(fx.records, records.Count());
    CArray<uint8_t>             flags;
    CArray<uint32_t>            counts;
    CArray<ModelCollisionPlane> planes;
    ModelReadCollisionPlanes(f, &flags, &counts, &planes);
    ASSERT_EQ(fx.planeRecords, flags.Count());
    // The sum of the per-record counts must equal the flat list's length, so a record that was
    // given up may leave no planes behind. Kept records of 3 and 4 planes must give exactly 7.
    uint32_t total = 0;
    for (uint32_t i = 0; i < fx.planeRecords; ++i) {
      EXPECT_EQ(fx.planeFlags[i], flags[i]);
      EXPECT_EQ(fx.planeCounts[i], counts[i]);
      total += counts[i];
    }
    EXPECT_EQ(total, planes.Count());
    FileClose(f);
  }
}

// A null file must leave the two words at their old values and the arrays empty, while a file that
// cannot be opened must also set the error and log once.
TEST_F(Collision, NullAndMissingFiles) {
  uint32_t                     second = 5, flag = 6;
  CArray<ModelOutlineEntry>    outlines;
  CArray<ModelCollisionRecord> records;
  ModelReadCollisionInfo(nullptr, &second, &flag, &outlines, &records);
  CArray<uint8_t>             flags;
  CArray<uint32_t>            counts;
  CArray<ModelCollisionPlane> planes;
  ModelReadCollisionPlanes(nullptr, &flags, &counts, &planes);
  EXPECT_EQ(5u, second);
  EXPECT_EQ(6u, flag);
  // The counts are unsigned and tiny, so a zero sum means that each of these arrays is empty.
  EXPECT_EQ(0u, outlines.Count() + records.Count() + flags.Count() + planes.Count());

  LogCapture log;
  unsigned   error = 0;
  EXPECT_FALSE(ModelOpenCollisionFile(Path("absent.col").c_str(), &error));
  EXPECT_NE(0u, error);
  // Only the start of the message is given, so the match is on part of a line. It is counted
  // before the second open below logs another message with the same start.
  EXPECT_EQ(1, log.Count(L"Model: collision data for model file '"));
  // An archive name without an archive: absent, logged with the id's form.
  wchar_t name[3];
  // The id 0x1234 has to appear in the log as 0x001234, padded to six digits, and not as the
  // characters of the name made here.
  FileIdToName(0x1234, name);
  EXPECT_FALSE(ModelOpenCollisionFile(name, nullptr));
  EXPECT_EQ(1, log.Count(L"Model: collision data for model file '0x001234' could not be opened"));
}

TEST_F(Collision, ArchiveStream11) {
  const wchar_t* kArchive = L"mdlcollision_test.dat";
  // An archive left behind by a run that stopped early would otherwise bring its old contents into
  // this one.
  FileDeletePath(kArchive, nullptr);
  HArchive archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(archive);
  // Set before the write and the open below, neither of which names an archive.
  FileSetDefaultArchive(archive);
  std::vector<uint8_t> col = Bytes("fence.col");
  // The collision bytes go in as stream 11 of file 700. Opening by the bare id's name must then
  // find that stream without being told its number.
  HFile                w   = FileOpenIdStream(nullptr, 700, 11, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(w);
  FileWriteAll(w, col.data(), (uint32_t)col.size());
  FileClose(w);
  wchar_t name[3];
  FileIdToName(700, name);
  HFile f = ModelOpenCollisionFile(name, nullptr);
  ASSERT_TRUE(f);
  uint32_t flag = 0;
  ModelReadCollisionInfo(f, nullptr, &flag, nullptr, nullptr);
  EXPECT_EQ(kFenceFlagWord, flag);
  FileClose(f);
  // Cleared before the archive is closed, so the default does not go on naming a closed handle.
  FileSetDefaultArchive(nullptr);
  FileClose(archive);
  FileDeletePath(kArchive, nullptr);
}

// --- queries -----------------------------------------------------------------

TEST_F(Collision, HeightUnderAPoint) {
  HModel house = Make(Path("house.mdl"));
  ASSERT_TRUE(ModelIsValid(house));
  ASSERT_EQ(3u, ModelGet(house)->m_geom->collisionLayers);
  int hits = 0;
  for (const HeightCase& c : kHeightCases) {
    Place(house, kPlacements[c.placement]);
    // A marker value: a query that misses must leave the height as it was, which the else branch
    // below checks.
    float h  = 12345.0f;
    bool  ok = ModelQueryHeight(house, GrPoint3{c.point[0], c.point[1], c.point[2]}, c.layer, 0, &h);
    EXPECT_EQ(c.hit, ok) << c.placement << " " << c.layer << " " << c.point[0] << ", " << c.point[1];
    if (c.hit)
      EXPECT_TRUE(Near(h, c.height, 1e-4f)) << h << " " << c.height;
    else
      EXPECT_EQ(12345.0f, h);
    hits += ok;
  }
  // Guards the table itself: if nearly all cases were misses, the height comparison above would
  // hardly run.
  EXPECT_GT(hits, 20);
  // A layer past the model's answers 0 and leaves the height.
  float h = 1;
  EXPECT_FALSE(ModelQueryHeight(house, GrPoint3{0, 0, 0}, 4, 0, &h));
  EXPECT_EQ(1.0f, h);
}

TEST_F(Collision, FirstLayerAlongASegment) {
  HModel house = Make(Path("house.mdl"));
  int    both  = 0;
  for (const LineCase& c : kLineCases) {
    Place(house, kPlacements[c.placement]);
    float    d     = 1e30f;
    // Unlike the height query, a miss here must write its output: the layer has to come back as 0
    // and not keep this 99.
    uint32_t layer = 99;
    bool     hit   = ModelIntersectLine(house, GrPoint3{c.from[0], c.from[1], c.from[2]},
                                        GrPoint3{c.to[0], c.to[1], c.to[2]}, 0, &d, &layer);
    EXPECT_EQ(c.layer != 0, hit);
    EXPECT_EQ(c.layer, layer);
    if (c.layer)
      EXPECT_TRUE(Near(d, c.dist, 1e-4f)) << d << " " << c.dist;
    // Counts only segments that cross both layers and expect layer 1, so the check after the loop
    // proves that the choice between layers was put to the test.
    both += c.bothLayers && c.layer == 1;
  }
  EXPECT_GT(both, 10);  // segments meeting both layers report layer 1
}

// The geoset and checksum are passed back in at each step, so the query can compare with its last
// answer. The steps therefore depend on their order and cannot be run singly.
TEST_F(Collision, GeosetBelowAPointChangesOnlyWithItsTriangles) {
  HModel    house    = Make(Path("house.mdl"));
  HGrGeoset geoset   = nullptr;
  uint32_t  checksum = 0;
  HGrGeoset previous = nullptr;
  for (const GeosetStep& s : kGeosetSteps) {
    SCOPED_TRACE(&s - kGeosetSteps);
    Place(house, kPlacements[s.placement]);
    bool changed = false;
    bool result  = ModelQueryGeoset(house, GrPoint3{s.point[0], s.point[1], s.point[2]}, s.layer, s.radius, &geoset,
                                    &checksum, &changed);
    // The return value and the changed output must agree in both directions.
    EXPECT_EQ(s.changed != 0, result);
    EXPECT_EQ(s.changed != 0, changed);
    // With no triangles below the point, the old geoset and its checksum must both be cleared.
    // Nothing remains to compare, and previous keeps the handle of the last step that had
    // triangles.
    if (!s.triangles) {
      EXPECT_FALSE(geoset);
      EXPECT_EQ(0u, checksum);
      continue;
    }
    ASSERT_TRUE(geoset);
    EXPECT_NE(0u, checksum);
    if (!s.changed)
      EXPECT_EQ(previous, geoset);  // kept
    // Kept for comparing handles only; it holds no reference of its own.
    previous                 = geoset;
    const CIGrGeosetData& d  = *IGrGeosetGet(geoset)->m_data;
    // Vertices are not shared between triangles, so both counts are three per triangle: 2
    // triangles give 6 vertices and 6 indices.
    ASSERT_EQ(s.triangles * 3, d.m_vertexCount);
    ASSERT_EQ(s.triangles * 3, d.m_indexCount);
    for (uint32_t v = 0; v < d.m_vertexCount; ++v) {
      float p[3];
      // The position is the first 12 bytes of a vertex, whatever else the stride covers. The
      // expected corner is found from the step's first triangle: first 2, v 1, k 2 reads float (2
      // * 3 + 1) * 3 + 2 = 23.
      memcpy(p, d.m_vertices + (size_t)v * d.m_stride, 12);
      for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Near(p[k], kGeosetTriangles[(s.first * 3 + v) * 3 + k], 1e-4f)) << v << " " << k;
    }
  }
  // One handle was carried through the steps, so only the one left at the end is released here.
  HandleRelease(geoset);
}

// --- cluster info --------------------------------------------------------------

TEST_F(Collision, ClusterInfoSharesTexturesAndRefusesComplexFiles) {
  // One record already used by a model and one idle in the unused list:
  // both are kept as they were.
  HModel   user = Make(Path("clusters/grass1/tuft.mdl"));
  // Taken after the user model exists and before the call, so its records belong to the baseline
  // that must be found again afterwards.
  unsigned records = ModelRecordCount(), unused = ModelRecordUnusedCount();
  const size_t n = std::size(kClusterCases);
  std::vector<std::wstring>   names;
  std::vector<const wchar_t*> ptrs;
  for (const ClusterCase& c : kClusterCases)
    names.push_back(Path(std::string("clusters/") + c.file));
  // The pointers are taken only once names has stopped growing; a reallocation would move the
  // strings and leave earlier pointers dangling.
  for (const std::wstring& w : names)
    ptrs.push_back(w.c_str());
  // The outputs start as non-null junk, so a refused file's geoset and an unused texture slot pass
  // only if the call really clears them.
  std::vector<HGrGeoset>  geosets(n, (HGrGeoset)1);
  std::vector<uint32_t>   indices(n, 77), flags(n, 0xEEEE);
  std::vector<HGrTexture> textures(n, (HGrTexture)1);
  uint32_t                count = 0;
  LogCapture              log;
  GetClusterInfo((uint32_t)n, ptrs.data(), geosets.data(), &count, indices.data(), textures.data(), flags.data());
  EXPECT_EQ(kClusterTextures, count);
  for (size_t i = 0; i < n; ++i) {
    const ClusterCase& c = kClusterCases[i];
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.geoset != 0, geosets[i] != nullptr);
    EXPECT_EQ(c.texture, indices[i]);
    if (c.geoset)
      EXPECT_EQ(c.flags, flags[i]);
    std::string display(names[i].begin(), names[i].end());
    // Each file is checked for both messages: log 1 expects the culling line once, log 2 the
    // failure line once, and a file expecting one must not have caused the other.
    EXPECT_EQ(c.log == 1 ? 1 : 0, log.Count("ClusterModel '" + display + "' doesn't use GR_MATERIAL_DISABLE_CULLING"));
    EXPECT_EQ(c.log == 2 ? 1 : 0, log.Count("Model: GetClusterInfo failed on '" + display + "' (undefined)"));
  }
  // The shared textures fill the front of the array without gaps, and the slots from count on are
  // null.
  for (size_t t = 0; t < n; ++t)
    EXPECT_EQ(t < count, textures[t] != nullptr) << t;
  // The record table holds what it held before; the used record is intact.
  EXPECT_EQ(records, ModelRecordCount());
  EXPECT_EQ(unused, ModelRecordUnusedCount());
  EXPECT_TRUE(ModelIsValid(user));
  for (HGrGeoset g : geosets)
    HandleRelease(g);
  // One reference per distinct texture, however many files share its index.
  for (uint32_t t = 0; t < count; ++t)
    HandleRelease(textures[t]);
}

// A file named twice and a file without parts: every record is let go once.
TEST_F(Collision, ClusterInfoReleasesEachRecordOnce) {
  std::wstring   empty = Path("clusters/grass1/empty.mdl"), tuft = Path("clusters/grass2/tuft.mdl");
  const wchar_t* names[] = {empty.c_str(), tuft.c_str(), empty.c_str(), tuft.c_str()};
  // The outputs are left uninitialized and count starts at 9, so the call has to write them, for
  // the files without parts too.
  HGrGeoset      geosets[4];
  HGrTexture     textures[4];
  uint32_t       indices[4], flags[4], count = 9;
  unsigned       records = ModelRecordCount();
  GetClusterInfo(4, names, geosets, &count, indices, textures, flags);
  // Both mentions of the tuft share one texture and the empty file adds none, so four names give a
  // count of 1. That is also why a single texture is released at the end.
  EXPECT_EQ(1u, count);
  EXPECT_FALSE(geosets[0] || geosets[2]);
  EXPECT_TRUE(geosets[1] && geosets[3]);
  EXPECT_EQ(records, ModelRecordCount());
  EXPECT_EQ(0u, ModelRecordUnusedCount());
  for (HGrGeoset g : geosets)
    HandleRelease(g);
  HandleRelease(textures[0]);
}

// --- preloading ----------------------------------------------------------------

bool s_readsDone = true;
// A gate in front of the true state: while s_readsDone is false a preload stays pending however
// fast the worker reads; when it is true, the file itself decides. This takes the timing out of
// the pending tests.
bool Probe(HFile file) { return s_readsDone && FileIsReadComplete(file); }

// Asks until the preload has its model (the archive's reads complete on its
// worker); false after five seconds.
bool PreloadUntilDone(const wchar_t* name) {
  for (int i = 0; i < 5000; ++i) {
    if (ModelPreload(name))
      return true;
    // A sleep may last longer than asked, so five seconds is the least time before giving up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Adds a default archive and the read gate to the model fixture, so the tests can store files by
// id and decide when their reads count as finished.
struct Preloads : Collision {
  const wchar_t* kArchive = L"mdlpreload_test.dat";
  HArchive       archive  = nullptr;
  void SetUp() override {
    Collision::SetUp();
    FileDeletePath(kArchive, nullptr);
    archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    s_readsDone = true;
    ModelPreloadSetReadProbe(Probe);
  }
  void TearDown() override {
    Collision::TearDown();  // shuts the models and the preloads down
    // Done only after the shutdown above, when no pending preload is left to ask the probe. The
    // archive goes last because pending entries may still have files open in it.
    ModelPreloadSetReadProbe(nullptr);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(kArchive, nullptr);
  }
  // File ids from 100 on with stream 2, or stream 0 only.
  void Put(uint32_t id, unsigned stream = 2) {
    // Read once and kept for the whole run; the ids all get the same model bytes.
    static std::vector<uint8_t> rock = Bytes("rock.mdl");
    HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
    // A failed assert returns from this helper only, and the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(f);
    FileWriteAll(f, rock.data(), (uint32_t)rock.size());
    FileClose(f);
  }
  static std::wstring Name(uint32_t id) {
    wchar_t n[3];
    FileIdToName(id, n);
    return n;
  }
};

TEST_F(Preloads, PathsLoadedFilesAndUnexpandedFilesNeedNoEntry) {
  // An answer of 1 means that there is nothing to wait for, not that a model is loaded: the absent
  // file below answers 1 as well.
  EXPECT_EQ(1u, ModelPreload(Path("rock.mdl").c_str()));
  Put(100);
  HModel loaded = Make(Name(100));
  EXPECT_TRUE(ModelIsValid(loaded));
  EXPECT_EQ(1u, ModelPreload(Name(100).c_str()));
  Put(101, 0);  // stored only: would need expanding
  EXPECT_EQ(1u, ModelPreload(Name(101).c_str()));
  EXPECT_EQ(1u, ModelPreload(Name(102).c_str()));  // absent
  EXPECT_EQ(0u, ModelPreloadCount());
}

TEST_F(Preloads, PendingUntilTheReadCompletesThenKept) {
  Put(110);
  s_readsDone = false;
  EXPECT_EQ(0u, ModelPreload(Name(110).c_str()));
  EXPECT_EQ(1u, ModelPreloadPendingCount());
  EXPECT_FALSE(ModelIsLoaded(MDL_KIND_GEOMETRY, Name(110).c_str()));
  // Asked again while pending: 0, still one entry (the file is not opened again).
  EXPECT_EQ(0u, ModelPreload(Name(110).c_str()));
  EXPECT_EQ(1u, ModelPreloadCount());
  ModelAdvanceTime(0.01f);
  EXPECT_EQ(1u, ModelPreloadPendingCount());
  s_readsDone = true;
  // The loop does not ask for the model again, so it shows that frames alone finish a preload. It
  // is bounded so that a read that does not complete fails the check below and does not hang.
  for (int i = 0; i < 5000 && ModelPreloadPendingCount(); ++i) {
    ModelAdvanceTime(0.001f);  // a frame finishes it once the read is in
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(0u, ModelPreloadPendingCount());
  EXPECT_TRUE(ModelIsLoaded(MDL_KIND_GEOMETRY, Name(110).c_str()));
  EXPECT_EQ(1u, ModelPreload(Name(110).c_str()));
  // The records stay while the preload holds its model, past their expiry.
  for (int i = 0; i < 30; ++i)
    ModelAdvanceTime(1.0f);
  EXPECT_TRUE(ModelIsLoaded(MDL_KIND_GEOMETRY, Name(110).c_str()));
}

TEST_F(Preloads, TrimFreesTheOldestFinishedEntries) {
  for (uint32_t i = 0; i < 33; ++i) {
    Put(200 + i);
    EXPECT_TRUE(PreloadUntilDone(Name(200 + i).c_str()));
  }
  EXPECT_EQ(33u, ModelPreloadCount());
  // Asking does not trim; the frame does. 33 entries against a bound of 32 free exactly one, the
  // first that was asked for.
  ModelAdvanceTime(0.01f);
  EXPECT_EQ(32u, ModelPreloadCount());
  EXPECT_FALSE(ModelPreloadHas(200));
  EXPECT_TRUE(ModelPreloadHas(201));
}

TEST_F(Preloads, TrimSkipsPendingEntries) {
  // 40 entries: the first 10 asked for are pending, the other 30 finished.
  s_readsDone = false;
  for (uint32_t i = 0; i < 10; ++i) {
    Put(300 + i);
    EXPECT_EQ(0u, ModelPreload(Name(300 + i).c_str()));
  }
  // No frame runs while the gate is open here, so the first ten are not finished by accident.
  s_readsDone = true;
  for (uint32_t i = 10; i < 40; ++i) {
    Put(300 + i);
    EXPECT_TRUE(PreloadUntilDone(Name(300 + i).c_str()));
  }
  s_readsDone = false;  // the pending ones stay pending over the frame
  // The 40 entries need 8 freed. The trim passes over the pending 300 to 309 and takes the oldest
  // finished ones, 310 to 317, so 318 is the first finished entry to stay.
  ModelAdvanceTime(0.01f);
  EXPECT_EQ(32u, ModelPreloadCount());
  EXPECT_EQ(10u, ModelPreloadPendingCount());
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_TRUE(ModelPreloadHas(300 + i));
  for (uint32_t i = 10; i < 18; ++i)
    EXPECT_FALSE(ModelPreloadHas(300 + i)) << i;
  EXPECT_TRUE(ModelPreloadHas(318));
  // More pending than the bound: the trim runs to the list's end.
  for (uint32_t i = 40; i < 70; ++i) {
    Put(300 + i);
    EXPECT_EQ(0u, ModelPreload(Name(300 + i).c_str()));
  }
  // Now 40 entries are pending beside the 22 finished ones, 62 in all. The trim wants 30 gone but
  // may free only the 22, and stops at 40, above its bound.
  ModelAdvanceTime(0.01f);
  EXPECT_EQ(40u, ModelPreloadCount());
  EXPECT_EQ(40u, ModelPreloadPendingCount());
  s_readsDone = true;
}

}  // namespace
