#pragma once
// Polygon helpers of the world modules.

#include <cstdint>

// Whether the point lies inside the polygon (closed with its first point)
// by the winding number; an edge counts only when the cross product of the
// edge and the point, truncated to a whole number, has the crossing's sign,
// so points within a unit-area of an edge's line are not counted by it.
bool PolygonContainsPoint(const float point[2], uint32_t count, const float (*points)[2]);
// The mean of the points as centre and the largest squared distance of a
// point from it; at least one point.
void PointsBoundingCircle(uint32_t count, const float (*points)[2], float centre[2], float* radiusSq);
