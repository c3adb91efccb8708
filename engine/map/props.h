#pragma once
// The props' map chunk operations, as the map container calls them. Until
// the props are built: no prop set is made and their chunks do not load.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/mapchunk.h"
#include "engine/model/model.h"

struct Props;

Props* PropsCreate(const MathRect& mapRect);
// keepPoints: the conversion keeps the collision points for the path.
Props* PropsCreateFromData(const MathRect& mapRect, uint32_t dataLength, const void* data, const wchar_t* stringPack,
                           bool keepPoints);
bool   PropsBloat(uint32_t dataLength, const void* stripData, const wchar_t* stringPack, CMsProgress* progress,
                  CArray<uint8_t>* buffer);
void   PropsDestroy(Props* props);

// Per frame and queries (not built yet: no prop set is ever made).
void     PropsUpdate(Props* props, const GrPoint3& eye, const GrPoint3& target, float drawDistance);
void     PropsRender(Props* props, uint32_t pass, float time, uint32_t frame, CArray<HGrModel>* models,
                     CArray<HGrModel>* extra);
void     PropsSetStreaming(Props* props, bool on);
int32_t  PropsFindById(Props* props, uint32_t id);
uint32_t PropsGetCount(Props* props);
// A new reference to the prop's model, or none.
HModel   PropsGetModel(Props* props, uint32_t index);
bool     PropsHitBounds(Props* props, uint32_t index, const GrPoint3& start, const GrPoint3& direction, float* distance);
bool     PropsHitModel(Props* props, uint32_t index, const GrPoint3& start, const GrPoint3& direction, float* distance);
bool     PropsIntersect(Props* props, const GrPoint3& start, const GrPoint3& direction, float* distance,
                        uint32_t* propIndex, uint32_t* layer);
bool     PropsQueryAltitude(Props* props, uint32_t index, uint32_t layer, const GrPoint3& point, float z,
                            float* altitude);

