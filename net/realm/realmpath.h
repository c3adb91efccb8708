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
