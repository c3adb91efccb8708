#pragma once
// The walking tests' maps: expanded client maps whose ground is a path map
// with obstacles (tools/worldgen/chunks/pathworld.py), opened through the
// map core so that MapPathMoveTo, MapPathMoveDir, MapGetPathLength,
// MapPathIsWalkable, MapPathFixPoint and MapPathFindObstacle answer from
// the path code. pathworld.inc (in the generator's folder, on the include
// path of the library's users) holds the wall and the oracle's ways.

#include <cstdint>

namespace pathworld {
// Loads the named map ("open", "wall", "post300", "post600", "post300b")
// and makes it the current map of the current property context, closing
// one opened before; false (and no map) when it does not load.
bool Open(const char* name);
// Closes the map Open made current.
void Close();
}  // namespace pathworld
