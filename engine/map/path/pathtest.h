/*
 * Lets tests build path state from static tables. Records turns a layout into the record view that
 * LinkPathMap takes, TestPath owns a PathState with room for a fixed number of maps, and ReadChunk
 * loads a file from the data directory. A test links each map by its index and then calls Finish.
 */
#pragma once
// Test helpers: path maps from the generator's layouts.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/map/path/pathint.h"

struct PathTestLayout {
  const char*                name;
  uint32_t                   trapezoidCount;
  const PathStoredTrapezoid* trapezoids;
  uint32_t                   vertexCount;
  const PathSeed*            vertices;
  uint32_t                   xNodeCount;
  const PathStoredXNode*     xNodes;
  uint32_t                   yNodeCount;
  const PathStoredYNode*     yNodes;
  uint32_t                   sinkCount;
  const uint32_t*            sinks;
  uint8_t                    rootKind;
};

// Only pointers are copied, so the layout's arrays must outlive the records.
inline PathMapRecords Records(const PathTestLayout& l) {
  PathMapRecords r = {};
  r.vertexCount    = l.vertexCount;
  r.trapezoidCount = l.trapezoidCount;
  r.xNodeCount     = l.xNodeCount;
  r.yNodeCount     = l.yNodeCount;
  r.sinkNodeCount  = l.sinkCount;
  r.vertices       = l.vertices;
  r.trapezoids     = l.trapezoids;
  r.xNodes         = l.xNodes;
  r.yNodes         = l.yNodes;
  r.sinkNodes      = l.sinks;
  r.rootKind       = l.rootKind;
  return r;
}

// A path whose path maps are the given records.
struct TestPath {
  PathState*                path = nullptr;
  IPath::PortalTable        portals;
  // Handed with portals to each Link call, so maps linked one after another share one counter and
  // one portal table.
  uint32_t                  nextId = 1;
  explicit TestPath(uint32_t maps) {
    const uint32_t guid[4] = {1, 2, 3, 4};
    path                   = PathCreate(guid, 0, nullptr);
    path->staticData->map.NewZero(maps);
  }
  bool Link(uint32_t i, const PathMapRecords& r) { return IPath::LinkPathMap(path->staticData, i, r, &nextId, &portals); }
  void Finish() { IPath::PrepareScratch(path); }
  ~TestPath() { PathDestroy(path); }
};


// An expanded chunk the generator wrote (empty when missing).
inline std::vector<uint8_t> ReadChunk(const char* name) {
  std::string path = std::string(OV_PATH_DATA_DIR) + "/" + name + ".bloat";
  FILE*       f    = fopen(path.c_str(), "rb");
  std::vector<uint8_t> bytes;
  if (!f)
    return bytes;
  // An int, so that a 0xFF byte stays distinct from EOF.
  int c;
  while ((c = fgetc(f)) != EOF)
    bytes.push_back((uint8_t)c);
  fclose(f);
  return bytes;
}
