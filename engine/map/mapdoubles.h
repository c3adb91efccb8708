#pragma once
// Recording doubles of the terrain, zones, props, path, path engine and sight
// chunk operations for the container's tests (mapdoubles_test.cpp). Until a
// test turns them on they behave as the absent modules: nothing is made.

#include <string>
#include <vector>

struct MapDoubles {
  bool                     on = false;  // make objects and expand chunks
  std::vector<std::string> calls;       // in call order
  bool                     engineMesh = false;  // path engine objects made with data hold a mesh
};

MapDoubles& MapDoublesGet();
