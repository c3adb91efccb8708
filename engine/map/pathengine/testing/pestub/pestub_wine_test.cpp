// The path engine binding with the stand-in PathEngine.dll beside the test
// program: loaded by full path from the program's folder while the current
// folder holds a decoy of the same name (never loaded), walks, paths and
// altitudes over the generator's test mesh equal to peoracle.py's, the
// library freed with its object; a folder without the library, with a
// damaged one or with one lacking ordinal 1 leaves the object without a
// mesh; the library's errors logged as "Path error (type): description";
// the generator's map carrying the mesh as its chunk 22 loads with the
// library's mesh, and, opened as the current map, its walks, paths and
// altitudes are the library's.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grtest.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/pathengine.h"
#include "engine/map/pathengine/pebind.h"
#include "engine/map/pathengine/testing/pestub/pecases.h"

namespace {

std::wstring WinPath(const char* unixPath) {
  std::wstring w = L"Z:";
  for (const char* p = unixPath; *p; ++p)
    w += *p == '/' ? L'\\' : (wchar_t)*p;
  return w;
}

std::wstring ProgramLibrary() {
  wchar_t folder[MAX_PATH];
  PathGetProgramDir(folder, MAX_PATH);
  return std::wstring(folder) + PE_LIBRARY_NAME;
}

TEST(PeStub, ProgramFolderLibraryAnswersAsTheOracle) {
  const std::string mesh = PeReadFile(PE_ORACLE_DIR "/mesh.tok");
  ASSERT_FALSE(mesh.empty());
  const std::wstring decoyFolder = WinPath(PESTUB_DIR "/decoy");
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((decoyFolder + L"\\PathEngine.dll").c_str()));
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(ProgramLibrary().c_str()));
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(decoyFolder.c_str()));
  LogCapture log;
  PeObject*  pe = PeCreateFromData((uint32_t)mesh.size(), mesh.data());
  SetCurrentDirectoryW(previous);
  ASSERT_NE(nullptr, pe);
  EXPECT_EQ(0, log.Count("decoy"));
  EXPECT_EQ(nullptr, GetModuleHandleW((decoyFolder + L"\\PathEngine.dll").c_str()));
  EXPECT_NE(nullptr, GetModuleHandleW(ProgramLibrary().c_str()));
  PeExpectOracleAnswers(pe);
  EXPECT_EQ(0, log.Count("Path error"));
  PeDestroy(pe);
  EXPECT_EQ(nullptr, GetModuleHandleW(ProgramLibrary().c_str()));

  // Without a mesh: loaded, nothing answered.
  pe = PeCreate();
  ASSERT_NE(nullptr, pe);
  EXPECT_FALSE(PeHasMesh(pe));
  PeDestroy(pe);
}

TEST(PeStub, MissingLibraryOrOrdinalLeavesNoMesh) {
  const std::string mesh = PeReadFile(PE_ORACLE_DIR "/mesh.tok");
  struct Case {
    const char* what;
    const char* folder;
    const char* logged;
  };
  const Case cases[] = {
      {"no library", PESTUB_DIR "/lib/", "Path engine: no library"},
      {"a damaged library", PESTUB_DIR "/damaged/", "Path engine: no library"},
      {"no ordinal 1", PESTUB_DIR "/noordinal/", "Path engine: the library has no entry point (ordinal 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture         log;
    const std::wstring folder = WinPath(c.folder);
    PeObject* pe = PeCreateIn(PeSystemLibrary(), folder.c_str(), true, (uint32_t)mesh.size(), mesh.data());
    ASSERT_NE(nullptr, pe);
    EXPECT_FALSE(PeHasMesh(pe));
    EXPECT_EQ(1, log.Count(c.logged));
    PathPoint   points[2];
    uint32_t    n       = 5;
    const float move[2] = {10, 0};
    PeMoveDir(pe, PathPoint{500, 500, 0, 0}, move, false, 2, &n, points);
    EXPECT_EQ(0u, n);
    PeDestroy(pe);
    EXPECT_EQ(nullptr, GetModuleHandleW((folder + L"PathEngine.dll").c_str()));
  }
}

TEST(PeStub, LibraryErrorsAreLogged) {
  LogCapture        log;
  const std::string mesh = "tok 1\nc 3 0 1 2\n";
  EXPECT_EQ(nullptr, PeCreateFromData((uint32_t)mesh.size(), mesh.data()));
  EXPECT_EQ(1, log.Count("Path error (Stub): the mesh does not load: a cell names no vertex (line 2)"));
  EXPECT_EQ(nullptr, GetModuleHandleW(ProgramLibrary().c_str()));
}

TEST(PeStub, MapChunkLoadsTheLibrarysMesh) {
  const std::string file = PeReadFile(PE_ORACLE_DIR "/pemesh.bloat");
  ASSERT_FALSE(file.empty());
  LogCapture log;
  MapData*   map = MapDataLoad(MAP_TYPE_CLIENT, L"pemesh", (uint32_t)file.size(), file.data(), nullptr);
  ASSERT_NE(nullptr, map);
  ASSERT_NE(nullptr, map->pathEngine);
  PeExpectOracleAnswers(map->pathEngine);
  MapDataDestroy(map);
  EXPECT_EQ(nullptr, GetModuleHandleW(ProgramLibrary().c_str()));
  EXPECT_EQ(0, log.Count("Path error"));
}

// The map opened by the map core as the game opens it, from a scratch
// archive holding its two streams.
class PeStubMap : public GrFixture {
 protected:
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    FileDeletePath(kPath, nullptr);
    archive = ArchiveFileOpen(kPath, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    previous = PropContextGet();
    context  = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
  }
  void TearDown() override {
    MapClose();
    PropContextSet(previous);
    PropContextDestroy(context);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(kPath, nullptr);
    GrFixture::TearDown();
  }
  static constexpr const wchar_t* kPath = L"pestub_map.dat";
  HArchive     archive  = nullptr;
  PropContext* previous = nullptr;
  PropContext* context  = nullptr;
};

TEST_F(PeStubMap, OpenMapsQueriesAreTheLibrarys) {
  const char* streams[] = {PE_ORACLE_DIR "/pemesh.strip", PE_ORACLE_DIR "/pemesh.bloat"};
  for (unsigned stream = 0; stream < 2; ++stream) {
    const std::string data = PeReadFile(streams[stream]);
    ASSERT_FALSE(data.empty());
    HFile f = FileOpenIdStream(nullptr, kPeMapFileId, stream, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
    FileClose(f);
  }
  // The archive's two-character name of the file id.
  const uint32_t n       = kPeMapFileId - 1;
  const wchar_t  name[3] = {(wchar_t)(256 + n % 65280), (wchar_t)(256 + n / 65280), 0};
  LogCapture     log;
  ASSERT_TRUE(MapOpen(name, nullptr, nullptr));
  PeExpectAnswers(
      [](const PathPoint& s, const float* m, bool stop, uint32_t max, uint32_t* count, PathPoint* p) {
        MapPathMoveDir(s, GrPoint2{m[0], m[1]}, stop ? 1 : 0, max, count, p);
      },
      [](const PathPoint& s, const PathPoint& g, uint32_t max, uint32_t* count, PathPoint* p) {
        MapPathMoveTo(s, g, 100000, max, count, p);
      },
      [](const PathPoint& at, float* out) { return MapQueryAltitude(at, 0, out, nullptr); });
  EXPECT_EQ(0, log.Count("Path error"));
}

}  // namespace
