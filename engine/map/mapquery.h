#pragma once
// Queries over the ground of the current map: altitude and normals,
// intersections, surfaces, path moves and lengths, line of sight, terrain
// data. Up is -z: a flat ground's normal is (0, 0, -1). A map without path
// data answers as open ground.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/path.h"

constexpr float    MAP_INTERSECT_RANGE = 25000.0f;
constexpr uint32_t MAP_ELEMENTS        = 2;
// The largest walkable tile map shown, in tiles a side.
constexpr uint32_t MAP_TILE_MAP_MAX = 4096;

bool  MapQueryAltitude(const PathPoint& point, float z, float* altitude, GrPoint3* normal);
float MapQueryAltitudeSimple(const PathPoint& point, float z);
float MapQueryTerrainAltitude(const GrPoint2& point, float z);
void  MapGetGroundNormal(const PathPoint& point, float z, GrPoint3* normal);

bool MapIntersectSegment(const GrPoint3& start, const GrPoint3& direction, GrPoint3* hit, uint32_t* portal);
bool MapIntersectProps(const GrPoint3& start, const GrPoint3& direction, float* distance, uint32_t* propIndex);
bool MapIntersectTerrain(const GrPoint3& start, const GrPoint3& direction, float* distance);
// Appends the polyline that the line from start to end follows over the
// drawn terrain (at least two points; flat ones without a terrain).
void MapTerrainFollowLine(const GrPoint2& start, const GrPoint2& end, CArray<GrPoint3>* points);
// The terrain's vertex index bounds {x0, y0, x1, y1} (ends exclusive); all
// 0 without a terrain.
void MapGetTerrainBounds(uint32_t rect[4]);
// The terrain's height grid, holding the vertex heights of the cells
// {x0, y0, x1, y1} (ends exclusive) in blocks of 32 x 32 values addressed by
// column and row; null without a terrain or for cells beyond the bounds.
template <class T>
struct CTiled2d;
CTiled2d<float>* MapGetTerrainRect(const uint32_t cellRect[4]);
bool MapSightTest(const GrPoint3& from, const GrPoint3& to, uint32_t flags, float* distance, float limit);
void MapSightSetFlags(uint32_t a, uint32_t b);

uint32_t MapGetSurfaceType(const PathPoint& point);

void  MapPathMoveDir(const PathPoint& start, const GrPoint2& displacement, uint32_t mode, uint32_t maxCount,
                     uint32_t* count, PathPoint* points);
void  MapPathMoveTo(const PathPoint& start, const PathPoint& target, float maxLength, uint32_t maxCount,
                    uint32_t* count, PathPoint* points);
float MapGetPathLength(const PathPoint& a, const PathPoint& b, float limit, bool straight);
bool  MapPathIsWalkable(const PathPoint& point);
// Seconds until a circle of the radius at the point, moving at the velocity,
// meets the first barrier within the search rectangle (0 when blocked now),
// with the barrier's centre and radius; a huge value when there is none.
float MapPathFindObstacle(const PathPoint& position, const GrPoint2& velocity, float radius,
                          const MathRect& searchRect, GrPoint2* obstacleCentre, float* obstacleRadius);
bool  MapPathFixPoint(PathPoint* point);
void  MapPropSetBlocking(uint32_t propId, uint32_t layer, bool block);
// Declared here for callers; built with the props (nothing when no prop has
// the id): an animation by hash with its mode bits, state 1 or 2, a colour
// shift (brightness, contrast, hue, saturation, lightness), visibility with
// an optional filler of team-coloured textures.
typedef void (*MapPropTextureFiller)(HGrTexture texture, uint32_t teamToken, uint32_t flag);
void MapPropSetAnim(uint32_t propId, uint32_t animHash, uint32_t mode);
void MapPropSetState(uint32_t propId, uint32_t state);
void MapPropSetColor(uint32_t propId, const float shift[5]);
void MapPropSetVisible(uint32_t propId, uint32_t flag, MapPropTextureFiller filler);

void MapGetElementSize(GrPoint2* out, uint32_t element);
// Toggles a red overlay of the walkable area on the terrain.
void MapShowWalkableArea();
// Fills a power-of-two RGB 5:6:5 image from a tile map (one byte a tile).
void MapBlitToPow2(const uint32_t srcDims[2], const uint8_t* tiles, const uint32_t dstDims[2], uint16_t* pixels);
// The texture size of a tile map of w x h tiles: {0, 0} when it is refused.
void MapTileMapTextureDims(uint32_t w, uint32_t h, uint32_t out[2]);
