#pragma once
// Props: the placed scenery models of a map (rocks, trees, buildings, doors
// and the gadgets the server moves). One set per map, made by the map
// container from the props chunk (engine/map/props).

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/mapchunk.h"
#include "engine/model/model.h"

struct Props;

// A collision point of the path builder (24 bytes in the chunk and here).
struct PropCollisionPoint {
  float    x, y, z;     // x and y whole numbers
  uint32_t plane;       // 0 the ground, else a map-wide plane
  uint32_t flags;       // 0x01 seed, 0x02 last of an outline, 0x04 portal to the next point, 0x08/0x10 direction
  uint16_t portal;      // 0 none, else a map-wide portal
  uint16_t otherPlane;  // the plane beyond the portal
};
static_assert(sizeof(PropCollisionPoint) == 24, "collision point layout");

// A prop as the line-of-sight build sees it.
struct PropPlacement {
  const wchar_t* fileName;  // shared with the set
  GrPoint3       position, forward, up;
  float          scale;
  uint32_t       id;  // 0xFFFFFFFF: none
  uint32_t       flags;
  uint32_t       index;
};

// Paints a prop's texture: flag 1 for blit texture 2, 0 for blit texture 1.
typedef void (*PropsPaintCallback)(HGrTexture texture, uint32_t key, uint32_t flag);

Props* PropsCreate(const MathRect& mapRect);
// The expanded chunk; none when it is malformed (logged). keepPoints: the
// conversion keeps the collision points for the path builder.
Props* PropsCreateFromData(const MathRect& mapRect, uint32_t dataLength, const void* data, const wchar_t* stringPack,
                           bool keepPoints);
// The stripped chunk expanded and appended to the buffer; false when it is
// malformed (logged).
bool   PropsBloat(uint32_t dataLength, const void* stripData, const wchar_t* stringPack, CMsProgress* progress,
                  CArray<uint8_t>* buffer);
void   PropsDestroy(Props* props);
// Three angles in radians to the placement's forward and up vectors.
void   PropsAnglesToBasis(float a, float b, float c, GrPoint3* forward, GrPoint3* up);

// Process-wide, for sets made later: 0 counts as 1.
void     PropsSetDistanceScale(uint32_t scale);
void     PropsEnableOcclusionFade(Props* props, bool enable);
// Per frame: the lists of the main and reflection passes, then their
// models (pass 0 main, 1 reflection).
void     PropsUpdate(Props* props, const GrPoint3& eye, const GrPoint3& target, float farDistance);
void     PropsRender(Props* props, uint32_t pass, float seconds, uint32_t frame, CArray<HGrModel>* models,
                     CArray<HGrModel>* extra);
// Accepted and ignored (models are made as props come into view).
void     PropsSetStreaming(Props* props, bool on);
int32_t  PropsFindById(Props* props, uint32_t id);
void     PropsSetAction(Props* props, uint32_t index, uint32_t action, uint32_t flags);
// Five colour-shift parameters of the prop's texture.
void     PropsSetColor(Props* props, uint32_t index, const float color[5]);
void     PropsSetPaintCallback(Props* props, uint32_t index, uint32_t key, PropsPaintCallback callback);
void     PropsResetBlitTexture(Props* props, uint32_t index, uint32_t id);
void     PropsCycleDebugMode(Props* props);
uint32_t PropsGetDebugMode(Props* props);
uint32_t PropsGetCount(Props* props);
const wchar_t* PropsGetModelName(Props* props, uint32_t index);
// A new reference to the prop's model, or none.
HModel   PropsGetModel(Props* props, uint32_t index);
void     PropsGetPlacements(Props* props, CArray<PropPlacement>* placements);
bool     PropsQueryAltitude(Props* props, uint32_t index, uint32_t layer, const GrPoint3& point, float searchLength,
                            float* altitude);
bool     PropsIntersectSegment(Props* props, const GrPoint3& start, const GrPoint3& direction, float* distance,
                               uint32_t* propIndex, uint32_t* layer);
bool     PropsPickBounds(Props* props, uint32_t index, const GrPoint3& start, const GrPoint3& direction,
                         float* distance);
bool     PropsPickModel(Props* props, uint32_t index, const GrPoint3& start, const GrPoint3& direction,
                        float* distance);
const uint16_t* PropsGetPlaneOwners(Props* props, uint32_t* count);
void     PropsGetCollisionPoints(Props* props, CArray<PropCollisionPoint>* points, CArray<GrPoint2>* portalPoints);
