#pragma once
// The realm's way-finding (realmpath.cpp), as a game server walks agents:
// the game world's walls are polygons (the outpost's: the yard around its
// house, as worldgen places it); a way to a point goes from corner to
// corner around them, keeping a clearance, the shortest such way.

#include <cstdint>
#include <vector>

// How far ways keep from a wall's corners (along both of its edges' normals).
constexpr float kRealmPathClearance = 40.0f;

struct RealmPoint {
  float x, y;
};

// Sets the walls (closed outlines, the last point may repeat the first);
// none: every way is a straight line.
void RealmPathSetWalls(const std::vector<std::vector<RealmPoint>>& walls);
// The walls of the outpost's map: the yard outline about its house.
void RealmPathSetOutpostWalls();
// The legs from (sx, sy) to (tx, ty), the last one the target; false (no
// legs) when no way goes around the walls, a point lies inside one, or a
// value is not finite.
bool RealmPathFind(float sx, float sy, float tx, float ty, std::vector<RealmPoint>* legs);
// A start from which a walk of offset (dx, dy) crosses the first wall's
// middle: the wall's centre less half its chord along the offset and a
// margin past the clearance, so that the target lies as far beyond its far
// side; false without a wall or for an offset too short to clear it.
bool RealmPathStartAcrossWall(float dx, float dy, RealmPoint* start);
// A place clear of the first wall: 400 units west of its box and 300 north
// of it, where a walk east passes it by; false without a wall.
bool RealmPathBesideWall(RealmPoint* place);
