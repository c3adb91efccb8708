// The path engine binding over libraries of the test's own: the stand-in
// library in-process (walks, paths and altitudes over the test mesh equal
// peoracle.py's), and a lying library whose answers the binding refuses
// (positions out of range, heights that are not finite, paths without
// their points, a zero-length blocking edge); loading by full path from the
// given folder, a missing library or entry point, a library that gives no
// engine, shape or mesh, the error handler's log line, and the release of
// everything on destroy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/map/pathengine/pebind.h"
#include "engine/map/pathengine/testing/pestub/pecases.h"
#include "engine/map/pathengine/testing/pestub/pestub.h"

namespace {

// A loader of libraries that are functions of this test.
struct FakeLoader {
  // Paths in call order, recorded even when the load is then refused.
  std::vector<std::wstring> loaded;
  int                       released = 0;
  PeEntryPoint              entry    = nullptr;
  // False makes FakeLoad answer null, as for a file that cannot be loaded.
  bool                      present  = true;
};
FakeLoader g_loader;
// Only its address counts: a handle that is not null, which FakeEntry and FakeRelease ignore.
int        g_token;

void* FakeLoad(const wchar_t* path) {
  g_loader.loaded.push_back(path);
  return g_loader.present ? &g_token : nullptr;
}
PeEntryPoint FakeEntry(void*) { return g_loader.entry; }
void         FakeRelease(void*) { ++g_loader.released; }
// The entries follow the field order of PeLibraryOps: load, entry, release.
const PeLibraryOps kFakeOps = {FakeLoad, FakeEntry, FakeRelease};

iPeEngine* StubEntry(iPeErrorHandler* handler) { return PeStubCreateEngine(handler); }

// The loader's record is replaced before each creation, so the loads and releases counted
// afterwards belong to this object alone. The entry is set after the reset, which would clear it.
PeObject* WithMesh(PeEntryPoint entry, const std::string& mesh) {
  g_loader       = FakeLoader{};
  g_loader.entry = entry;
  return PeCreateIn(&kFakeOps, L"C:\\Game\\", true, (uint32_t)mesh.size(), mesh.data());
}

TEST(PeBind, StubAnswersAsTheOracle) {
  const std::string mesh = PeReadFile(PE_ORACLE_DIR "/mesh.tok");
  ASSERT_FALSE(mesh.empty());
  // Capturing starts before the creation, so errors raised while the mesh loads are counted too.
  LogCapture log;
  PeObject*  pe = WithMesh(StubEntry, mesh);
  ASSERT_NE(nullptr, pe);
  ASSERT_EQ(1u, g_loader.loaded.size());
  EXPECT_EQ(L"C:\\Game\\PathEngine.dll", g_loader.loaded[0]);
  // A fatal failure inside this helper leaves only the helper, so the destroy and the release
  // check below still run.
  PeExpectOracleAnswers(pe);
  // The stub reports any slot outside the tables and any unprepared query.
  EXPECT_EQ(0, log.Count("Path error"));
  PeDestroy(pe);
  EXPECT_EQ(1, g_loader.released);
}

TEST(PeBind, LibraryMissingOrIncomplete) {
  struct Case {
    const char*  what;
    bool         present;
    PeEntryPoint entry;
    const char*  mesh;
    // In order: PeCreateIn gives an object, that object has a mesh, and at least one line is
    // logged.
    bool         object, mesh_, logged;
    int          released;
  };
  auto noEngine = [](iPeErrorHandler*) -> iPeEngine* { return nullptr; };
  // A missing library is not released (0), while one that loaded is released once, whatever fails
  // after it. Only a refused mesh gives no object; without a library, ordinal 1 or an engine the
  // object exists but has no mesh.
  const Case cases[] = {
      {"no library", false, StubEntry, "tok 1\n", true, false, true, 0},
      {"no ordinal 1", true, nullptr, "tok 1\n", true, false, true, 1},
      {"no engine", true, noEngine, "tok 1\n", true, false, true, 1},
      {"a mesh the library refuses", true, StubEntry, "tok 2\n", false, false, true, 1},
      {"no chunk bytes", true, StubEntry, "", true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    g_loader         = FakeLoader{};
    g_loader.present = c.present;
    g_loader.entry   = c.entry;
    PeObject* pe     = PeCreateIn(&kFakeOps, L"D:\\", true, (uint32_t)strlen(c.mesh), c.mesh);
    EXPECT_EQ(c.object, pe != nullptr);
    // For the refused mesh pe is null here and in PeDestroy below, so both calls have to accept
    // null.
    EXPECT_EQ(c.mesh_, PeHasMesh(pe));
    if (pe) {
      PathPoint   points[2];
      // Starts at 5, as the altitude does below, so that the expected 0 must have been written by
      // the call even though there is no mesh.
      uint32_t    n       = 5;
      const float move[2] = {10, 0};
      PeMoveDir(pe, PathPoint{1, 1, 0, 0}, move, false, 2, &n, points);
      EXPECT_EQ(0u, n);
      float altitude = 5;
      EXPECT_FALSE(PeQueryAltitude(pe, PathPoint{1, 1, 0, 0}, &altitude));
      EXPECT_EQ(0.0f, altitude);
    }
    PeDestroy(pe);
    EXPECT_EQ(c.released, g_loader.released);
    // The sum is taken before the comparison: a line of the binding's own or one from the error
    // handler is enough.
    EXPECT_EQ(c.logged, log.Count("Path engine:") + log.Count("Path error") > 0);
  }
  // The library's own errors: "Path error (type): description".
  LogCapture log;
  // "high" is not a number, and it stands on the second line of the mesh. The stub reports type
  // "Stub" with "the mesh does not load: " before the parser's text, which together make the line
  // expected below.
  PeObject*  pe = WithMesh(StubEntry, "tok 1\nv 0 0 high\n");
  EXPECT_EQ(nullptr, pe);
  EXPECT_EQ(1, log.Count("Path error (Stub): the mesh does not load: a bad vertex (line 2)"));
}

TEST(PeBind, NoLibraryOffWindows) {
  // The host's loader finds none: the object has no mesh, the map's own
  // path data answers.
  PeObject* pe = PeCreate();
  // A library that cannot be loaded still gives an object; only its mesh is absent.
  ASSERT_NE(nullptr, pe);
  EXPECT_FALSE(PeHasMesh(pe));
  PeDestroy(pe);
  const char mesh[] = "tok 1\n";
  // The length leaves out the terminating zero: 6 bytes.
  pe                = PeCreateFromData(sizeof mesh - 1, mesh);
  ASSERT_NE(nullptr, pe);
  EXPECT_FALSE(PeHasMesh(pe));
  PeDestroy(pe);
  // A length without data gives no object at all, unlike the missing library above.
  EXPECT_EQ(nullptr, PeCreateFromData(10, nullptr));
}

// A library that answers what the test sets, with the counts of its calls.
struct Lies {
  // Cell 3 by default, so a point counts as on the mesh unless a case says otherwise.
  PePosition              position{0, 0, 3};
  float                   height = 1;
  std::vector<PePosition> path;
  bool                    pathWithoutPoints = false;
  // Kept apart from path, so that the size told can disagree with the points held.
  uint32_t                pathSize          = 0;
  int32_t                 edge[4]           = {0, 0, 0, 0};
  bool                    collide           = false;
  int                     deleteAll = 0, released = 0, handlerCalls = 0;
};
// Each case assigns a fresh Lies before its query, which also sets the counters back to 0.
Lies g_lies;

// A call that lands in a placeholder fails the test but does not stop it. Each placeholder must be
// overridden, or the class would stay abstract.
#define LIE_SLOT(n) \
  void Slot##n() override { ADD_FAILURE() << "slot " #n; }

// Made with new for each blocked query and deleted by its own Release, so the released count shows
// whether the binding hands back each object exactly once.
class LyingCollision final : public iPeCollision {
 public:
  void Release(int32_t flags) override {
    EXPECT_EQ(1, flags);
    ++g_lies.released;
    delete this;
  }
  LIE_SLOT(1)
  void CollidingLine(int32_t line[4]) override {
    for (int i = 0; i < 4; ++i)
      line[i] = g_lies.edge[i];
  }
};
class LyingPath final : public iPePath {
 public:
  void Release(int32_t flags) override {
    EXPECT_EQ(1, flags);
    ++g_lies.released;
    delete this;
  }
  LIE_SLOT(1)
  uint32_t Size() override { return g_lies.pathSize; }
  LIE_SLOT(3)
  LIE_SLOT(4)
  const PePosition* Positions() override { return g_lies.pathWithoutPoints ? nullptr : g_lies.path.data(); }
};
// Holds no state: answers come from g_lies at the time of the call, so one mesh serves all cases.
class LyingMesh final : public iPeMesh {
 public:
  LIE_SLOT(0) LIE_SLOT(1) LIE_SLOT(2) LIE_SLOT(3) LIE_SLOT(4) LIE_SLOT(5) LIE_SLOT(6) LIE_SLOT(7) LIE_SLOT(8)
  LIE_SLOT(9) LIE_SLOT(10) LIE_SLOT(11) LIE_SLOT(12) LIE_SLOT(13) LIE_SLOT(14) LIE_SLOT(15) LIE_SLOT(16)
  LIE_SLOT(17)
  void PositionFor3DPoint(PePosition* out, const int32_t point[3]) override {
    // The answer ignores the x and y asked for; only the lookup height is checked.
    EXPECT_EQ(PE_LOOKUP_HEIGHT, point[2]);
    *out = g_lies.position;
  }
  LIE_SLOT(19) LIE_SLOT(20) LIE_SLOT(21) LIE_SLOT(22) LIE_SLOT(23) LIE_SLOT(24) LIE_SLOT(25) LIE_SLOT(26)
  LIE_SLOT(27) LIE_SLOT(28) LIE_SLOT(29)
  float HeightAtPosition(const PePosition&) override { return g_lies.height; }
  LIE_SLOT(31) LIE_SLOT(32) LIE_SLOT(33) LIE_SLOT(34) LIE_SLOT(35) LIE_SLOT(36) LIE_SLOT(37) LIE_SLOT(38)
  LIE_SLOT(39) LIE_SLOT(40) LIE_SLOT(41) LIE_SLOT(42) LIE_SLOT(43)
  void PrepareCollision(iPeShape*, const char* const*) override {}
  // Preparing leaves no trace here; the stub library's mesh is the one that refuses queries made
  // before it.
  void PreparePathfinding(iPeShape*, const char* const*) override {}
  LIE_SLOT(46) LIE_SLOT(47) LIE_SLOT(48) LIE_SLOT(49) LIE_SLOT(50) LIE_SLOT(51) LIE_SLOT(52) LIE_SLOT(53)
  LIE_SLOT(54) LIE_SLOT(55) LIE_SLOT(56) LIE_SLOT(57) LIE_SLOT(58) LIE_SLOT(59) LIE_SLOT(60) LIE_SLOT(61)
  LIE_SLOT(62)
  iPeCollision* FirstCollision(iPeShape*, void*, const PePosition&, int32_t, int32_t, int32_t*) override {
    // With collide set every move is blocked, a slide's too, so ending the walk is left to the
    // caller.
    return g_lies.collide ? new LyingCollision : nullptr;
  }
  LIE_SLOT(64) LIE_SLOT(65)
  iPePath* FindShortestPath(iPeShape*, void*, const PePosition&, const PePosition&) override {
    // Never null, even for a path of no points, so there is always an object to release.
    return new LyingPath;
  }
};
class LyingEngine final : public iPeEngine {
 public:
  LIE_SLOT(0) LIE_SLOT(1) LIE_SLOT(2) LIE_SLOT(3) LIE_SLOT(4) LIE_SLOT(5) LIE_SLOT(6) LIE_SLOT(7)
  iPeShape* NewShape(int32_t count, const int32_t* c) override {
    EXPECT_EQ(6, count);
    // Six (x, y) pairs, clockwise with y upwards, starting at (0, 10). The order is checked as
    // well as the values.
    const int32_t hexagon[12] = {0, 10, 10, 3, 10, -3, 0, -10, -10, -3, -10, 3};
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(hexagon[i], c[i]);
    // iPeShape is only declared, so an address serves as the handle; nothing here reads through
    // it.
    return reinterpret_cast<iPeShape*>(&shape_);
  }
  iPeMesh* LoadMesh(const char* format, const char*, uint32_t, const char* const*) override {
    EXPECT_STREQ("tok", format);
    // The bytes are ignored, which is why the test can pass any text as its mesh. The mesh is a
    // member of the engine and is not freed by DeleteAllObjects.
    return &mesh_;
  }
  LIE_SLOT(10) LIE_SLOT(11) LIE_SLOT(12) LIE_SLOT(13) LIE_SLOT(14) LIE_SLOT(15) LIE_SLOT(16) LIE_SLOT(17)
  void DeleteAllObjects() override { ++g_lies.deleteAll; }

 private:
  int       shape_ = 0;
  LyingMesh mesh_;
};
#undef LIE_SLOT

LyingEngine g_lyingEngine;
iPeEngine*  LyingEntry(iPeErrorHandler*) { return &g_lyingEngine; }

TEST(PeBind, UntrustedAnswersRefused) {
  PeObject* pe = WithMesh(LyingEntry, "anything");
  ASSERT_TRUE(PeHasMesh(pe));
  const PathPoint at{100, 100, 0, 0};
  // Carries over from case to case: the first leaves -25.5, so the 0 expected of the second has to
  // be written by the failing query.
  float           altitude = 7;
  LogCapture      log;

  struct AltitudeCase {
    const char* what;
    PePosition  position;
    float       height;
    bool        found;
    float       altitude;
  };
  // The altitude is the library's height with its sign turned: 25.5 gives -25.5. Any negative cell
  // counts as off the mesh, not only -1.
  const AltitudeCase altitudes[] = {
      {"on the mesh", {100, 100, 3}, 25.5f, true, -25.5f},
      {"off the mesh", {100, 100, -1}, 25.5f, false, 0},
      {"another negative cell", {100, 100, -7}, 25.5f, false, 0},
      {"placed out of range", {0x7FFFFFFF, 100, 3}, 25.5f, false, 0},
      {"a height not a number", {100, 100, 3}, NAN, false, 0},
      {"an infinite height", {100, 100, 3}, INFINITY, false, 0},
  };
  for (const AltitudeCase& c : altitudes) {
    SCOPED_TRACE(c.what);
    g_lies          = Lies{};
    g_lies.position = c.position;
    g_lies.height   = c.height;
    EXPECT_EQ(c.found, PeQueryAltitude(pe, at, &altitude));
    EXPECT_EQ(c.altitude, altitude);
  }
  EXPECT_FALSE(PeQueryAltitude(pe, PathPoint{NAN, 0, 0, 0}, &altitude));
  // 3,000,000 lies beyond the coordinate limit 0x1FFFFF, which is 2,097,151.
  EXPECT_FALSE(PeQueryAltitude(pe, PathPoint{3e6f, 0, 0, 0}, &altitude));

  struct PathCase {
    const char*             what;
    std::vector<PePosition> path;
    uint32_t                size;
    bool                    withoutPoints;
    uint32_t                count;
  };
  // The query asks for at most 4 points, so five are cut to the first four. One point out of range
  // drops the whole path, including the good point before it.
  const PathCase paths[] = {
      {"three points", {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}, 3, false, 3},
      {"more than asked for", {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}, {9, 9, 0}}, 5, false, 4},
      {"a size without points", {}, 1000000, true, 0},
      {"a point out of range", {{1, 2, 0}, {-0x40000000, 4, 0}}, 2, false, 0},
      {"no points", {}, 0, false, 0},
  };
  for (const PathCase& c : paths) {
    SCOPED_TRACE(c.what);
    g_lies                   = Lies{};
    g_lies.path              = c.path;
    g_lies.pathSize          = c.size;
    g_lies.pathWithoutPoints = c.withoutPoints;
    PathPoint points[4];
    uint32_t  n = 99;
    PeFindPath(pe, at, PathPoint{200, 200, 0, 0}, 4, &n, points);
    EXPECT_EQ(c.count, n);
    for (uint32_t i = 0; i < n; ++i)
      EXPECT_EQ((float)c.path[i].x, points[i].x);
    // The path object is released once even when its points are refused.
    EXPECT_EQ(1, g_lies.released);
  }

  // Walks: an edge of zero length ends the walk at its stop point; an edge
  // out of range ends it with nothing more.
  struct WalkCase {
    const char* what;
    int32_t     edge[4];
    uint32_t    count;
  };
  // In PeWalk the first edge gives a cross product of 0, so the stop point stays at the start
  // (100, 100) and is written before the zero length ends the walk: 1 point. The second edge is
  // refused before anything is written: 0 points.
  const WalkCase walks[] = {
      {"a zero-length edge", {150, 50, 150, 50}, 1},
      {"an edge out of range", {150, -0x7FFFFFFF, 150, 0x7FFFFFFF}, 0},
  };
  for (const WalkCase& c : walks) {
    SCOPED_TRACE(c.what);
    g_lies          = Lies{};
    g_lies.collide  = true;
    g_lies.position = PePosition{100, 100, 3};
    for (int i = 0; i < 4; ++i)
      g_lies.edge[i] = c.edge[i];
    PathPoint   points[4];
    uint32_t    n       = 99;
    const float move[2] = {100, 0};
    PeMoveDir(pe, at, move, false, 4, &n, points);
    EXPECT_EQ(c.count, n);
    // The collision object is released even when its edge is refused.
    EXPECT_EQ(1, g_lies.released);
    for (uint32_t i = 0; i < n; ++i)
      EXPECT_TRUE(std::isfinite(points[i].x) && std::isfinite(points[i].y));
  }
  // Counted over all the tables above; the capture began after the object was made, so creation
  // adds nothing.
  EXPECT_GE(log.Count("Path engine:"), 5);
  g_lies = Lies{};
  PeDestroy(pe);
  EXPECT_EQ(1, g_lies.deleteAll);
  // The loader's record was last reset in WithMesh, so this covers the object's whole life.
  EXPECT_EQ(1, g_loader.released);
}

}  // namespace
