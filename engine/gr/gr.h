#pragma once
// Device-independent graphics layer: what the frame system calls. A device
// given as none means the default device. A function that returns a handle
// gives the caller one reference.

#include <cstdint>

#include "base/rtl/math.h"
#include "engine/gr/grhandle.h"
#include "engine/gr/img/img.h"

DECLARE_HANDLE_TYPE(HGrTexture);   // 'grtx'
DECLARE_HANDLE_TYPE(HGrTextureCube);  // 'grtx'
DECLARE_HANDLE_TYPE(HGrTextureSheet);  // 'grts'
DECLARE_HANDLE_TYPE(HGrMaterial);  // 'grmt'
DECLARE_HANDLE_TYPE(HGrMaterialProgram);  // 'grmp'
DECLARE_HANDLE_TYPE(HGrModel);     // 'grmd'
DECLARE_HANDLE_TYPE(HGrGeoset);    // 'grgm'
DECLARE_HANDLE_TYPE(HGrDynaset);   // 'grgm'
DECLARE_HANDLE_TYPE(HGrLightning); // 'grgm'
DECLARE_HANDLE_TYPE(HGrStreak);    // 'grgm'
DECLARE_HANDLE_TYPE(HGrFont);      // 'grfo'
DECLARE_HANDLE_TYPE(HGrPerfGraph); // 'grpg'
DECLARE_HANDLE_TYPE(HGrLight);     // 'grlt'
DECLARE_HANDLE_TYPE(HGrLightZone); // 'grlz'

enum {
  GR_MODES      = 3,
  GR_METRICS    = 26,
  GR_SORTS      = 17,
  GR_TRANSFORMS = 5,
};

enum {
  GR_METRIC_COLOR_BITS        = 0,
  GR_METRIC_SPARE_1           = 1,
  GR_METRIC_BACKBUFFER_FLAG   = 2,
  GR_METRIC_PRESENT_RATE      = 3,
  GR_METRIC_GAMMA             = 4,
  GR_METRIC_MULTISAMPLE       = 5,
  GR_METRIC_WINDOW_X          = 6,
  GR_METRIC_WINDOW_Y          = 7,
  GR_METRIC_REFRESH_RATE      = 8,
  GR_METRIC_SHADER_QUALITY    = 9,
  GR_METRIC_WIDTH             = 10,
  GR_METRIC_HEIGHT            = 11,
  GR_METRIC_TEXTURE_FILTER    = 12,
  GR_METRIC_TEXTURE_REDUCE    = 13,
  GR_METRIC_SHADER_OPTION     = 14,
  GR_METRIC_VSYNC             = 15,
  GR_METRIC_BORDERLESS        = 16,
  GR_METRIC_DEVICE_ID         = 17,
  GR_METRIC_VENDOR_ID         = 18,
  GR_METRIC_CAPS              = 19,
  GR_METRIC_SHADER_LEVEL_A    = 20,
  GR_METRIC_SHADER_LEVEL_B    = 21,
  GR_METRIC_DISPLAY_REFRESH   = 22,
  GR_METRIC_TEXTURE_MAX_CX    = 23,
  GR_METRIC_TEXTURE_MAX_CY    = 24,
  GR_METRIC_VIDEO_MEMORY      = 25,
};

// Device modes; GR_MODES also means "no mode chosen".
enum {
  GR_MODE_FULLSCREEN = 0,
  GR_MODE_HIDDEN     = 1,
  GR_MODE_WINDOWED   = 2,
};

enum { GR_DEBUGS = 6 };

// Pending-settings bits that no metric raises.
enum : uint32_t {
  GR_PENDING_CLIP_PLANES = 0x2,
  GR_PENDING_HAZE        = 0x40,
  GR_PENDING_TITLE       = 0x10000,
  GR_PENDING_VIEWPORT    = 0x40000,
  GR_PENDING_ALL         = 0xFFF7FFFF,
};

// Performance counters and the periods they are read over.
enum {
  GR_COUNTER_RENDER_CALLS                = 0,
  GR_COUNTER_TRANSFORMS                  = 1,
  GR_COUNTER_DRAW_CALLS                  = 2,
  GR_COUNTER_FONT_PAGES                  = 3,
  GR_COUNTER_FRAMES                      = 4,
  GR_COUNTER_LIGHTS                      = 5,
  GR_COUNTER_MATERIALS                   = 6,
  GR_COUNTER_MATERIAL_PASSES             = 7,
  GR_COUNTER_MODELS                      = 8,
  GR_COUNTER_CLOUDS                      = 9,
  GR_COUNTER_SUBMODELS                   = 10,
  GR_COUNTER_SUBMODELS_DRAWN             = 11,
  GR_COUNTER_TRIANGLES                   = 12,
  GR_COUNTER_VERTICES                    = 13,
  GR_COUNTER_VERTICES_HARDWARE_TRANSFORM = 14,
  GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM = 15,
  GR_COUNTER_VIDMEM_RESOURCES            = 16,
  GR_COUNTER_VIDMEM_TOTAL                = 17,
  GR_COUNTERS                            = 18,
};
enum {
  GR_PERIOD_AVERAGE    = 0,  // per frame over the last second
  GR_PERIOD_CURRENT    = 1,  // the unfinished frame
  GR_PERIOD_LAST_FRAME = 2,
  GR_PERIOD_WINDOW     = 3,  // total over the last second
  GR_PERIOD_TOTAL      = 4,
  GR_PERIODS           = 5,
};

// Transform stacks: projection (camera to projection space, z' = z / far),
// view (world to camera: x right, y up, z forward), world (object to world),
// and the texture and 2 x 2 perturbation transforms.
enum {
  GR_TRANSFORM_PROJECTION = 0,
  GR_TRANSFORM_VIEW       = 1,
  GR_TRANSFORM_WORLD      = 2,
  GR_TRANSFORM_TEXTURE    = 3,
  GR_TRANSFORM_PERTURB    = 4,
};

enum { GR_ADAPTER_HW_CURSOR = 0x40 };


// What a field of view spans: the diagonal, the width or the height.
enum EGrPerspectiveType {
  GR_PERSPECTIVE_DIAGONAL   = 0,
  GR_PERSPECTIVE_HORIZONTAL = 1,
  GR_PERSPECTIVE_VERTICAL   = 2,
};

struct GrPoint2 {
  float x, y;
};

struct GrPoint3 {
  float x, y, z;
};

struct GrDims {
  uint32_t width, height;
};

struct GrColor {
  uint32_t argb;
};

// Matrices, planes and bounds. A point p maps to m * (p, 1); column 3 is the
// translation and the fourth row is implied (0, 0, 0, 1).
enum : uint32_t {
  GR_MATRIX_ROTATION          = 0x01,
  GR_MATRIX_SCALE             = 0x02,
  GR_MATRIX_NON_UNIFORM_SCALE = 0x04,
  GR_MATRIX_SHEAR             = 0x08,
  GR_MATRIX_ORTHOGRAPHIC      = 0x10,
};
struct GrMatrix {
  float    m[3][4];
  uint32_t flags;
};
struct GrPlane {
  float nx, ny, nz, d;  // signed distance of p: n . p + d
};
struct GrSphere {
  float x, y, z, radius;
};
// A box and a sphere about one centre; all zero is the empty bound.
struct GrBound {
  GrPoint3 center;
  float    m_sphereRadius;
  GrPoint3 m_boxExtent;  // half sizes of the box
};
// out[r] = m[r][0..2] . v; the translation is not applied.
void GrMatrixRotateVector(const GrMatrix& m, const float v[3], float out[3]);

// Matrix operations. Out may not alias an input unless stated. Lengths use
// the approximate square roots except in GrMatrixLookAlong.
void      GrMatrixIdentity(GrMatrix* m);
// Copies the rows and classifies them: rotation when an off-diagonal term is
// set, scale when a row's squared length differs from 1 by more than 0.01.
void      GrMatrixSetRows(GrMatrix* m, const float row0[4], const float row1[4], const float row2[4]);
// Rows (a.x, a.y, 0, a.z), (b.x, b.y, 0, b.z), (0, 0, 1, 0).
void      GrMatrixSet2d(GrMatrix* m, const float a[3], const float b[3]);
// A view looking along f from p, up hint h.
void      GrMatrixLookAlong(GrMatrix* m, const GrPoint3& p, const GrPoint3& f, const GrPoint3& h);
// out = a * b (b applies first).
void      GrMatrixMultiply(GrMatrix* out, const GrMatrix& a, const GrMatrix& b);
GrMatrix* GrMatrixMultiplyInto(GrMatrix* out, const GrMatrix& a, const GrMatrix& b);
// out = m * N and out = N * m, N the given rows; flags are ORed in.
void      GrMatrixPostMultiplyRows(GrMatrix* out, const GrMatrix& m, const float row0[4], const float row1[4],
                                   const float row2[4], uint32_t flags);
void      GrMatrixPreMultiplyRows(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4],
                                  uint32_t flags, const GrMatrix& m);
// out = translation(v) * m and out = m * translation(v); out may be m.
void      GrMatrixPreTranslate(GrMatrix* out, const GrPoint3& v, const GrMatrix& m);
void      GrMatrixPostTranslate(GrMatrix* out, const GrMatrix& m, const GrPoint3& v);
// In place. The rigid inverse takes a rotation with uniform scale; the
// general one gives the zero matrix for a singular 3 x 3. Flags are kept.
void      GrMatrixInverseRigid(GrMatrix* m);
void      GrMatrixInverse(GrMatrix* m);
float     GrMatrixGetMaxScale(const GrMatrix& m);
// Strip flags: 1 drops the translation, 2 the rotation (leaving the row
// lengths on the diagonal), 4 the scale.
enum : uint32_t { GR_STRIP_TRANSLATION = 1, GR_STRIP_ROTATION = 2, GR_STRIP_SCALE = 4 };
void      GrMatrixStrip(GrMatrix* m, uint32_t stripFlags);
// R^T (p - T) and R^T v, divided by the squared scale of a scaled matrix.
void      GrMatrixInverseTransformPoint(const GrMatrix& m, GrPoint3* out, const GrPoint3& p);
void      GrMatrixInverseTransformVector(const GrMatrix& m, GrPoint3* out, const GrPoint3& v);
// The plane through three points, n = normalised (p2 - p1) x (p0 - p1); the
// zero plane when they span none.
void      GrPlaneFromPoints(GrPlane* out, const GrPoint3& p0, const GrPoint3& p1, const GrPoint3& p2);

// Bounds. A builder given a non-finite value gives the empty bound.
constexpr float GR_BOUND_TOLERANCE = 1.0f;
void  GrBoundClear(GrBound* b);
void  GrBoundFromBox(GrBound* b, const GrPoint3& min, const GrPoint3& max);
void  GrBoundFromPoints(GrBound* b, unsigned count, const GrPoint3* first, unsigned strideBytes);
void  GrBoundFromSpheres(GrBound* b, unsigned count, const GrSphere* spheres);
float GrBoundPlaneDistance(const GrBound& b, const GrPlane& plane);
// True when the box overlaps min..max on every axis (strictly).
bool  GrBoundOverlapsBox(const GrBound& b, const GrPoint3& min, const GrPoint3& max);
// True when the sphere reaches the cone whose radius grows by slope per unit
// along the unit axis from the apex.
bool  GrSphereTouchesCone(const GrSphere& s, const GrPoint3& apex, const GrPoint3& axis, float slope);
// Distance along the ray to its entry into the sphere: 0 from inside,
// +infinity when it misses.
float GrSphereRayEntry(const GrSphere& s, const GrPoint3& origin, const GrPoint3& dir);
// Frustum planes left, bottom, right, top, far (normals out) and occluder
// planes in groups of five. True when the bound may be visible; then
// outSortDepth is the projection depth of its nearest point. A non-finite
// bound is culled.
bool  GrBoundCull(const GrBound& b, const GrPlane planes[5], float depth, unsigned occluderPlaneCount,
                  const GrPlane* occluders, float* outSortDepth);

// Vertex formats: elements are packed in the order of these bits, then the
// texture sets 0 to 7 (0x100 << k).
enum : uint32_t {
  GR_FVF_POSITION      = 0x1,
  GR_FVF_GROUP         = 0x2,
  GR_FVF_NORMAL        = 0x4,
  GR_FVF_DIFFUSE       = 0x8,
  GR_FVF_TANGENT       = 0x10,
  GR_FVF_BITANGENT     = 0x20,
  GR_FVF_TANGENT_FRAME = 0x40,
};
constexpr uint32_t GR_FVF_TEXCOORDS(unsigned n) {
  return ((1u << n) - 1) << 8;
}
// The number of texture sets: the index of the highest set bit of bits 8-15
// less 7, 0 without texture bits.
constexpr unsigned GR_FVF_TEXCOORD_COUNT(uint32_t fvf) {
  unsigned n = 0;
  for (uint32_t bits = (fvf & 0xFF00) >> 8; bits; bits >>= 1)
    ++n;
  return n;
}
// Bytes of one vertex of the format; the one size every module uses.
unsigned GrFvfGetVertexSize(uint32_t fvf);
// Whether a format from data may be used: a position, texture sets in one run
// from set 0, neither bit 7 nor bits 16-31. Only such formats have one size.
bool     GrFvfIsValid(uint32_t fvf);
// Whether every group word of count vertices of a grouped format is below
// 256, the groups the converters can tell apart.
bool     GrFvfGroupsValid(const void* vertices, uint32_t fvf, unsigned count);
// The format of a geoset: position, n texture sets, a normal when asked, a
// group index when there is more than one group.
void     GrFvfBuild(bool normal, unsigned texCount, unsigned groupCount, uint32_t* outFvf, unsigned* outSize);
// A unit vector as 0x00XXYYZZ, each component c as floor(((float)(1.5 +
// 0.4999995 c) - 1) * 256): -1 gives 0, 0 gives 128, 1 gives 255.
uint32_t GrFvfPackVector(const float v[3]);
// Writes count vertices of destFvf, from vertex first of dest on, from count
// vertices of sourceFvf. Elements the source lacks are zero; a tangent frame
// is packed from a source normal, tangent and bitangent. With transform, or
// when groups are dropped, positions and direction vectors go through the
// matrix of each vertex's group (low byte of the group word; matrix 0
// without groups). A grouped destination is never transformed into.
void     ConvertFvf(void* dest, unsigned first, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                    unsigned count, const GrMatrix* matrices, bool transform);
// Transforms texture set texCoord of count vertices from first on in place by
// the 2-D part of m (rows 0 and 1, translation in column 3).
void     GrFvfTransformTexCoord(void* vertices, unsigned first, uint32_t fvf, unsigned texCoord, unsigned count,
                                const GrMatrix& m);
// Back-end callbacks: conversion without transform, and per-vertex distances
// to plane 0 or, for a grouped format, to the plane of the group word.
void     DdiFvfConvert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, unsigned count,
                       const GrMatrix* matrices);
void     DdiFvfPlaneDistances(float* out, const void* vertices, uint32_t fvf, unsigned count,
                              const GrPlane* planes);

// Device.
void     GrDeviceGetAdapterInfo(HGrDevice device, uint32_t* outFlags);
uint32_t GrDeviceGetModeMetric(HGrDevice device, unsigned mode, unsigned metric);
void     GrDeviceSetMetric(HGrDevice device, unsigned mode, unsigned metric, uint32_t value);
unsigned GrDeviceGetMode(HGrDevice device);
void     GrDeviceSetMode(HGrDevice device, unsigned mode);
bool     GrDeviceValidate(HGrDevice device);
// Whether the back end can draw the material; outside a sub-frame.
bool     GrDeviceValidateMaterial(HGrDevice device, HGrMaterial material);
void     GrDeviceClear(HGrDevice device, uint32_t clearFlags, uint32_t argb);
void     GrDeviceSetViewport(HGrDevice device, const MathRect& rect);
// Draws into a render-target texture from now on, or into the back buffer
// for null.
void     GrDeviceSetRenderTarget(HGrDevice device, HGrTexture texture, bool withDepth);
// Copies the back buffer into a render-target texture of its size.
void     GrDeviceCopyToTexture(HGrDevice device, HGrTexture texture);
void     GrDeviceRenderModels(HGrDevice device, unsigned count, const HGrModel* models, unsigned flags);
void     GrDeviceSetCursor(HGrDevice device, HGrTexture texture, const GrPoint2& hotSpot);
void     GrDeviceReadFrame(HGrDevice device, unsigned pixelFormat, const GrDims& dims, void* outBits);
void     GrDeviceEndFrame(HGrDevice device);

// Creation and identity. interfaceId 0 chooses; the first device becomes the
// default. Null when the back end refuses the device.
HGrDevice GrDeviceCreate(unsigned interfaceId, uint32_t createValue, HGrDevice templateDevice);
unsigned  GrDeviceSelectInterface();
unsigned  GrDeviceGetInterface(HGrDevice device);  // 3 for no device
bool      GrDeviceIsCreated();
void      GrDeviceSetDefault(HGrDevice device);
uint32_t  GrDeviceGetDefaultId();  // DDI_INVALID_ID when none

// Adapter queries, without a device; 1 on success.
int GrDeviceGetAdapterInfo(unsigned interfaceId, unsigned adapter, unsigned nameChars, wchar_t* nameBuffer,
                           uint32_t* outCaps, uint32_t* outVideoMemory);
int GrDeviceEnumMode(unsigned interfaceId, unsigned adapter, unsigned index, uint32_t* outWidth,
                     uint32_t* outHeight, uint32_t* outColorBits, uint32_t* outRefreshRate);

uint32_t GrDeviceGetMetric(HGrDevice device, unsigned metric);
void     GrDeviceSetClipPlanes(HGrDevice device, unsigned count, const float* planes);
void     GrDeviceSetHaze(HGrDevice device, uint32_t color, float zNear, float zFar);
void     GrDeviceSetFadeRange(HGrDevice device, float a, float b);
void     GrDevicePushHaze(HGrDevice device);
void     GrDevicePopHaze(HGrDevice device);
void     GrDeviceSetMaterialConstant(HGrDevice device, unsigned index, const float value[4]);
// The id of a named material constant (registered on first use), for
// GrDeviceSetMaterialConstant and GrModelSetTexture.
uint32_t GrMatConstGet(const char* name);
bool     GrDeviceFlush(HGrDevice device);
int      GrDeviceReset(HGrDevice device);
uint32_t GrDeviceGetResetCount(HGrDevice device);
void     GrDeviceSetDebugMode(HGrDevice device, unsigned debugMode);
unsigned GrDeviceGetDebugMode(HGrDevice device);
void     GrDeviceSetTitle(HGrDevice device, const wchar_t* title);
void*    GrDeviceGetWindow(HGrDevice device);
bool     GrDeviceCommand(HGrDevice device, unsigned command, uint32_t a, uint32_t b);
void     GrDeviceDisableCaps(HGrDevice device, uint32_t mask);

// Performance counters and graphs.
uint32_t     GrPerfGetCounter(unsigned counter, unsigned period);
HGrPerfGraph GrPerfGraphCreate(const wchar_t* title, unsigned seriesCount, const wchar_t* const* seriesNames,
                               const uint32_t* seriesColors, const float range[2], unsigned toggleCount,
                               const wchar_t* const* toggleNames);
void         GrPerfGraphAddSample(HGrPerfGraph graph, const uint32_t* values);

// The event loop's graphics hook, EvtGrAttachDevice, is declared in
// engine/event/evtgr/evtgr.h.

// Materials, geosets and models.
// Materials are shared: equal creation arguments give the same object.
// Layered: one texture operation per layer (below 16), optional per-layer
// flags, texture indices and texture transforms (missing ones read as 0).
HGrMaterial GrMaterialCreate(unsigned layers, const HGrTexture* textures, const unsigned* textureOps,
                             const uint32_t* textureFlags, const int32_t* texArray, const int32_t* texTransform,
                             uint32_t materialFlags, unsigned sortOrder);
// Explicit passes of stages: bufferOp and stageCount per pass, the other
// arrays per stage. A null texture leaves its stage without one.
HGrMaterial GrMaterialCreatePasses(unsigned passCount, const unsigned* bufferOp, const unsigned* stageCount,
                                   unsigned stageTotalCount, const HGrTexture* textures, const uint32_t* argMask,
                                   const unsigned* colorOp, const unsigned* alphaOp, const uint32_t* texFlags,
                                   const int32_t* texArray, const int32_t* texTransform, uint32_t materialFlags,
                                   unsigned sortOrder);
// Material programs, one pass each: textureCount per program, the textures
// of every program in order, one frame blend per program.
HGrMaterial GrMaterialCreateProgram(unsigned programCount, const HGrMaterialProgram* pixelPrograms,
                                    const HGrMaterialProgram* secondPrograms, const unsigned* textureCount,
                                    const HGrTexture* textures, const uint32_t* texFlags, const int32_t* texArray,
                                    const int32_t* texTransform, const unsigned* frameBlend, uint32_t materialFlags,
                                    unsigned sortOrder);
// A material file (path or archive file name) read in the background; its
// header is applied when the material is first drawn or asked for its sort
// order. A missing or bad file leaves the material disabled.
HGrMaterial GrMaterialLoad(const wchar_t* fileName, unsigned textureCount, const HGrTexture* textures,
                           unsigned texTransformCount, const int32_t* texTransforms, uint32_t materialFlags);
// The same for a material file image in memory (copied); applied at once.
HGrMaterial GrMaterialCreateFromData(uint32_t bytes, const void* data, unsigned textureCount,
                                     const HGrTexture* textures, unsigned texTransformCount,
                                     const int32_t* texTransforms, uint32_t materialFlags);
// A compiled pixel program (kind 0 or 1) with its named constants; equal
// programs are shared.
HGrMaterialProgram GrMaterialProgramCreate(unsigned kind, uint32_t size, const void* data, unsigned constantCount,
                                           const char* const* constantNames);
// False for a disabled material, or one whose textures or file are not
// loaded yet.
bool        GrMaterialIsRenderable(HGrMaterial material);
// What the back end draws the material with (ids given on first use); any
// output may be null.
void        GrMaterialGetSortOrder(HGrMaterial material, uint32_t* outShaderId, uint32_t* outShaderFlags,
                                   uint32_t* outLayerSetId, uint32_t* outFlags, unsigned* outSortOrder);
HGrMaterial GrBuildSpriteColored(const uint32_t* argb, uint32_t materialFlags, uint32_t textureFlags);
// Geosets: triangles over vertices stored sorted by group. Flags: the geoset
// takes over the index or vertex block (from MemAlloc) instead of copying.
// Data that is not sound (format, counts, groups, indices) is refused with
// a log line: creation gives null, GrGeosetSetData false and no change.
enum : uint32_t { GR_GEOSET_OWN_INDICES = 0x1, GR_GEOSET_OWN_VERTICES = 0x2 };
HGrGeoset   GrGeosetCreate(unsigned vertexCount, uint32_t vertexFormat, const void* vertices,
                           unsigned indexCount, const uint16_t* indices, uint32_t flags);
HGrGeoset   GrGeosetCreateGrouped(unsigned vertexCount, uint32_t vertexFormat, const void* vertices,
                                  unsigned indexCount, const uint16_t* indices, unsigned groupCount,
                                  const uint32_t* groupTransformCounts, unsigned transformIndexCount,
                                  const uint32_t* transformIndices, uint32_t flags);
HGrGeoset   GrGeosetCreateCopy(HGrGeoset source, unsigned indexCount, const uint16_t* indices, uint32_t flags);
// New indices over the first activeVertexCount vertices; devices read the
// geoset again.
bool        GrGeosetSetData(HGrGeoset geoset, unsigned indexCount, const uint16_t* indices,
                            unsigned activeVertexCount, uint32_t flags);
// Hit queries on the geoset placed by the current matrix of transform 2:
// the nearest front-facing triangle along the unit direction nearer than
// *dist, which then becomes its depth; 1 when found. A spread widens the ray
// to the cone of radius spread * depth, a radius to a cylinder.
int         GrGeosetRayTest(HGrGeoset geoset, const GrPoint3& origin, const GrPoint3& dir, float spread,
                            float* dist);
int         GrGeosetCylinderTest(HGrGeoset geoset, const GrPoint3& origin, const GrPoint3& dir, float radius,
                                 float* dist);
// Appends the stored positions of every front-facing triangle that the ray
// or cylinder meets in front of the origin, three per triangle.
void        GrGeosetCollectTriangles(HGrGeoset geoset, const GrPoint3& origin, const GrPoint3& dir, float radius,
                                     CArray<GrPoint3>* out);
// Dynasets: vertices and indices that game code rewrites, in one format
// (refused with null when it is not sound), placed by one model transform.
// Each lock is followed by its unlock. A lock beyond 64 MiB gives null and
// leaves the dynaset empty; unlocking the vertices sets the bounds, empty
// when a point is not finite or lies beyond +-1,000,000.
HGrDynaset  GrDynasetCreate(uint32_t vertexFormat, uint32_t transformIndex);
void*       GrDynasetLockVertices(HGrDynaset dynaset, unsigned vertexCount);
void        GrDynasetUnlockVertices(HGrDynaset dynaset, const GrPoint3& min, const GrPoint3& max);
uint16_t*   GrDynasetLockIndices(HGrDynaset dynaset, unsigned count);
void        GrDynasetUnlock(HGrDynaset dynaset);
// Count 0 frees the indices; the lock is neither tested nor changed.
void        GrDynasetSetIndices(HGrDynaset dynaset, unsigned count, const uint16_t* indices);
// Lightning: bolts fired from sources at their periods toward a random
// eligible target (target mask bit i), zigzagged and flickering, coloured
// over their age. Sizes are {min, max}; positions three floats. Unusable
// effect data is refused (null, -1 or false, logged): a lifetime whose max is
// not above 0, no segments, unknown shapes, values not finite, a 33rd target.
// Source periods are at least 0.01 s; bolts stop being born while their
// vertices would pass 16-bit indices; a source without an eligible target
// fires nothing. An update covers at most 1 s; true while bolts live.
enum : uint32_t {
  GR_LIGHTNING_SHAPE_RING       = 0,
  GR_LIGHTNING_SHAPE_HEMISPHERE = 1,
  GR_LIGHTNING_SHAPE_BALL       = 2,
  GR_LIGHTNING_PHASE            = 1,  // flag: each bolt's own texture phase
};
HGrLightning GrLightningCreate(uint32_t group, const float* lifetime, float flickerRate, uint32_t numSegments,
                               float scrollRate, float textureLength, float width, float jitter, uint32_t flags);
int          GrLightningAddSource(HGrLightning lightning, uint32_t shape, float period, const float* size,
                                  const float* position, uint32_t targetMask);
int          GrLightningAddTarget(HGrLightning lightning, uint32_t shape, const float* size, const float* position);
// Moving a source or target drags the ends of its live bolts along.
bool         GrLightningSetSource(HGrLightning lightning, uint32_t index, uint32_t shape, float period,
                                  const float* size, const float* position, uint32_t targetMask);
bool         GrLightningSetTarget(HGrLightning lightning, uint32_t index, uint32_t shape, const float* size,
                                  const float* position);
bool         GrLightningSetColorRamp(HGrLightning lightning, uint32_t count, const float* times,
                                     const uint32_t* colors);
bool         GrLightningUpdate(HGrLightning lightning, float elapsed, uint32_t sourceMask, uint32_t targetMask);
// Streaks: emitters following an edge A-B drop copies of it at a period of
// time (or of the distance A travels) that move on with their velocities and
// fade over the lifetime. An emitter's ring holds at most 16,384 points; an
// emitter whose points would pass 16-bit indices is not drawn. Unusable values
// are refused (-1 or false, logged).
enum : uint32_t {
  GR_STREAK_NO_FADE          = 1,
  GR_STREAK_ABSOLUTE_TEXTURE = 2,
  GR_STREAK_DISTANCE_CLOCK   = 4,
};
HGrStreak GrStreakCreate(uint32_t group);
int       GrStreakAddEmitter(HGrStreak streak, float lifeTime, float period, float textureScale, uint32_t flags);
bool      GrStreakUpdateEmitter(HGrStreak streak, uint32_t emitter, float elapsed, const GrPoint3& A,
                                const GrPoint3& velocityA, const GrPoint3& B, const GrPoint3& velocityB);
bool      GrStreakSetEmitterColor(HGrStreak streak, uint32_t emitter, uint32_t color);
void      GrStreakUpdateBounds(HGrStreak streak);
// Models: submodels pairing geometry (a geoset, or a dynamic source such as a
// dynaset) with a material, placed by the model's world transforms. Models
// are held by the device from drawing until its next flush; while held,
// their geometry, materials, captured transforms and light zone must not
// change. Creation refuses (null, logged) geometry whose groups no model can
// combine.
HGrModel    GrModelCreateSimple(unsigned pairCount, const HGrGeoset* geosets, const HGrMaterial* materials,
                                const uint32_t* enabled, const uint32_t* colors);
// One submodel of the geosets (each of at most one group) merged under
// their world transforms (x, y, z rows per geoset) and texture transforms
// (u' = a u + b v + c; x and y rows per geoset). Texture instruction nibble k
// fills set k: 1 with the geoset's world translation x, y; 2 with zeros.
// Null, logged, when the merged vertices pass 65,536.
HGrModel    GrModelCreate(unsigned count, const HGrGeoset* geosets, HGrMaterial material, const float (*xWorld)[4],
                          const float (*yWorld)[4], const float (*zWorld)[4], const float (*xTexture)[3],
                          const float (*yTexture)[3], uint32_t texInstructions);
// Copies every submodel and transform; tag, layer and hold counts start at 0.
HGrModel    GrModelClone(HGrModel model);
// World transform slot from the current matrix of transform 2 (a matrix that
// is not finite, sheared or translated by 1,000,000 or more becomes the
// identity, logged), and back onto transform 2.
void        GrModelSetTransform(HGrModel model, unsigned slot);
void        GrModelPushTransform(HGrModel model, unsigned slot);
// Stores the current matrix of transform stack 3 (4 for the secondary ones)
// in the model's texture transform slot.
void        GrModelSetTextureTransform(HGrModel model, unsigned slot);
void        GrModelSetSecondaryTextureTransform(HGrModel model, unsigned slot);
void        GrModelSetGeoset(HGrModel model, unsigned part, HGrGeoset geoset);
void        GrModelSetGeosets(HGrModel model, unsigned count, const HGrGeoset* geosets);
void        GrModelSetMaterial(HGrModel model, unsigned part, HGrMaterial material);
void        GrModelSetAllMaterials(HGrModel model, HGrMaterial material);
// The colour of every submodel (or of one); the alpha alone sets its top byte.
void        GrModelSetSubmodelColor(HGrModel model, uint32_t argb);
void        GrModelSetSubmodelValue(HGrModel model, unsigned part, uint32_t argb);
void        GrModelSetAlpha(HGrModel model, uint8_t alpha);
// Shows (1) or hides (0) one or every submodel.
void        GrModelSetSubmodelFlags(HGrModel model, unsigned part, uint32_t enabled);
void        GrModelSetAllSubmodelFlags(HGrModel model, uint32_t value);
// A material constant of one submodel, given to the back end with its draws.
void        GrModelSetTexture(HGrModel model, unsigned part, uint32_t constantIndex, const float value[4]);
void        GrModelSetUserValue(HGrModel model, uint32_t value);
// The layer (0 to 31) whose triangle counter the model adds to; the sort
// key is the same value.
void        GrModelSetLayer(HGrModel model, uint32_t layer);
void        GrModelSetSortKey(HGrModel model, uint32_t value);
// The current transform state (view and projection) the model is culled
// and drawn with; a model is drawn only after a capture.
void        GrModelCaptureTransforms(HGrModel model);
void        GrModelArrayCaptureTransforms(unsigned count, const HGrModel* models);
void        GrModelArraySetCurrentLightZone(unsigned count, const HGrModel* models);
// The bound test of a draw list: the horizontal radius around the centre
// (x, y) that takes in every shown submodel's box and the lowest z of those
// boxes; of the first model alone the z range of its box (bottom the lowest
// z, top the highest), which gives a figure's height. False, with bottom and
// top 0, when the first model shows nothing to bound (radius and lowest are
// those of the rest, 0 when nothing shows).
struct GrBoundTest {
  const HGrModel* models;
  unsigned        count;
  float           centerX, centerY;
  float           radius, lowest;  // out
  float           bottom, top;     // out: the first model's z range
};
bool        GrBoundTestModel(GrBoundTest* test);
// The nearest hit of the model's submodels along a unit direction (a cone
// of that spread), nearer than *dist, which becomes its distance; non-zero
// when hit. Flag 1 skips submodels whose material asks hit tests to.
int         GrModelRayTest(HGrModel model, const GrPoint3& origin, const GrPoint3& dir, float spread, float* dist,
                           uint32_t flags);
// Holds for cached frame content: a cached model must be uncached before its
// last handle is closed. Uncache returns the last model's new count.
void        GrModelArrayCache(unsigned count, const HGrModel* models);
unsigned    GrModelArrayUncache(unsigned count, const HGrModel* models);
void        GrModelQueueRender(unsigned count, const HGrModel* models);
void        GrModelUnqueueRender(unsigned count, const HGrModel* models);

// Textures and images.
enum : uint32_t {
  GR_TEXTURE_TRANSFER_OWNERSHIP = 0x1,    // take over the given bits (never stored)
  GR_TEXTURE_BLIT_SOURCE        = 0x2,
  GR_TEXTURE_CURSOR             = 0x4,
  GR_TEXTURE_NO_MIPS            = 0x20,   // one level only
  GR_TEXTURE_ENABLE_MODIFICATION = 0x40,
  GR_TEXTURE_FORCE_MIP_LEVELS   = 0x100,  // the given level count, not the full chain
};
// Cube textures: six faces in the image library's face order. Faces are six
// level tables (with GR_TEXTURE_TRANSFER_OWNERSHIP a cube block of the image
// library, taken over when it has the full chain's layout).
HGrTextureCube GrTextureCubeCreate(void* const* const* faces, unsigned pixelFormat, const GrDims& dims,
                                   unsigned levels, uint32_t flags);
// A DDS cube file (path or archive file name), read over the following
// frames; missing or bad files give a transparent 4 x 4 cube and a log line.
HGrTextureCube GrTextureCubeLoad(const wchar_t* fileName, uint32_t flags);
// Per-frame loading of pending cube files (the device's end of frame).
void           GrTextureCubePoll();
HGrTexture GrTextureCreate(const void* bits, unsigned pixelFormat, const GrDims& dims, unsigned levels,
                           uint32_t flags);
HGrTexture GrTextureCreateEmpty(unsigned pixelFormat, const GrDims& dims, unsigned levels, uint32_t flags);
HGrTexture GrTextureCreateSolidColor(uint32_t argb, uint32_t flags);
// Ready-made geometry (vertex format POSITION | NORMAL | one texture set)
// and one-colour textures and materials. A texture of one colour is a 4 x 4
// DXT1 block (opaque or fully transparent) or DXT5 block in three levels;
// GR_TEXTURE_TRANSFER_OWNERSHIP is ignored. Mapping 1 puts texture
// coordinates in 0..1, any other value in -1..1. Discs and cylinders need
// at least 3 segments and give none when their vertices would not fit
// 16-bit indices.
HGrTexture     GrTextureCreateColor(uint32_t argb);
HGrTextureCube GrTextureCubeCreateSolidColor(uint32_t argb, uint32_t flags);
HGrMaterial    GrMaterialCreateFromColor(uint32_t argb);
HGrMaterial    GrMaterialCreateFromColorEx(uint32_t argb, uint32_t materialFlags, uint32_t textureFlags);
HGrGeoset      GrBuildBox(const GrPoint3& minPoint, const GrPoint3& maxPoint);
HGrModel       GrBuildDisc(const GrPoint3& centre, float radius, unsigned segments, unsigned mapping,
                           HGrMaterial material);
HGrGeoset      GrBuildCylinderGeoset(const GrPoint2& centre, float radius, float z0, float z1, unsigned segments);
HGrModel       GrBuildCylinder(const GrPoint2& centre, float radius, float z0, float z1, unsigned segments,
                               HGrMaterial material);
HGrGeoset      GrBuildQuadGeoset(const MathRect& rect, float z, unsigned mapping);
HGrModel       GrBuildQuad(const MathRect& rect, float z, unsigned mapping, HGrMaterial material);
HGrTexture GrTextureLoad(const wchar_t* fileName, uint32_t flags);
// Texture files loaded in the background whose bytes are there (in the
// archive, or a named file) but not yet taken into their texture.
unsigned GrTextureFilesWaiting();
HGrTexture GrTextureGetHandle(HGrTexture texture);
void       GrTextureBlt(HGrTexture dest, const GrPoint2& destPos, HGrTexture source, const MathRect& sourceRect,
                        uint32_t passValue, uint32_t flags);
void       GrTextureBltAll(HGrTexture dest, const GrPoint2& destPos, HGrTexture source, unsigned blend);
// A colour shift (brightness, contrast, hue, saturation, value) of a
// modifiable texture's texels. Not built yet (engine/gr/absent.cpp).
void       GrTextureFill(HGrTexture texture, const float params[5]);
// Changes of textures made with GR_TEXTURE_ENABLE_MODIFICATION (a handle
// that shares its texture gets a copy first). Blits, colour changes and
// alpha unpacking are limited per frame (60 units, a blending blit of a
// source above 64 texels counting 10) unless the limit is lifted; what does
// not fit, or waits for a texture still loading, runs in a later frame.
void       GrTextureAdjustColor(HGrTexture texture, float brightness, float contrast, float hue, float saturation,
                                float value);
void       GrTextureRemoveLevel(HGrTexture texture, bool notify);
// half 1 doubles alpha 0-127, half 0 maps 128-255 to 0-254.
void       GrTextureUnpackAlpha(HGrTexture texture, unsigned half);
void       GrTextureSetModificationLimit(bool throttle);
// The alpha (0-255) at u, v (taken into 0..1) of a level (at most the last);
// 0 for a texture without an image.
unsigned   GrTextureSampleAlpha(HGrTexture texture, float u, float v, unsigned level);
// Render targets: one level, no image in memory; the back end draws into
// them. Resizing makes every device rebuild its copy.
HGrTexture GrTextureCreateRenderTarget(const GrDims& dims, bool alpha);
HGrTexture GrTextureCreateRenderTargetEx(const GrDims& dims, unsigned pixelFormat, bool extra);
void       GrTextureResizeRenderTarget(HGrTexture texture, const GrDims& dims, unsigned pixelFormat);
// Texture sheets: one texture cut at run time into rectangles, each handed
// out as a texture handle whose release gives the rectangle back.
HGrTextureSheet GrTextureSheetCreate(const GrDims& dims);
HGrTexture      GrTextureSheetAlloc(HGrTextureSheet sheet, const GrDims& dims, ImgRect* outRect);
bool            GrTextureSheetCanAlloc(HGrTextureSheet sheet, const GrDims& dims);
bool            GrTextureSheetIsFull(HGrTextureSheet sheet);
HGrTexture      GrTextureSheetGetTexture(HGrTextureSheet sheet);
// Images: blocks of the image library (a table of level pointers, level 0
// the largest, then the levels; a palette of 256 ARGB 8888 entries for
// paletted formats). Sides of decoded files are 1 to IMG_MAX_SIDE.
void*      GrImageAlloc(unsigned pixelFormat, const GrDims& dims, unsigned levels, uint32_t* outBytes);
void       GrImageFree(void* bits);
unsigned   GrImageCalcLevels(const GrDims& dims);
// Decodes an image file held in memory (texture container, DDS, BMP, DCX,
// PCX, PSD, TGA) into new image bits with room for the full chain;
// outLevels is the number of levels the file holds. A paletted image is
// flattened to RGB 888 (ARGB 8888 when its palette has alpha) unless its
// palette is asked for. False, with no image, when no reader accepts it.
bool       GrImageDecode(uint32_t byteCount, const void* bytes, void** outBits, uint32_t** outPalette,
                         unsigned* outFormat, GrDims* outDims, unsigned* outLevels);
// Reads a whole file (a path or an archive file name) and decodes it.
bool       GrImageLoad(const wchar_t* fileName, void** outBits, uint32_t** outPalette, unsigned* outFormat,
                       GrDims* outDims, unsigned* outLevels);
// DDS cube maps only: a cube block of six faces with room for the full chain.
bool       GrImageDecodeCube(uint32_t byteCount, const void* bytes, void** outBits, unsigned* outFormat,
                             GrDims* outDims, unsigned* outLevels);
// Hands an 'ATEX' container to the conversion job (see ImgAtexConvertStep);
// 0 for anything else.
int        GrImageConvertContainer(uint32_t byteCount, const void* bytes, CArray<uint8_t>* out, void** job);
// Encodes min(full chain, maxLevels (0: all)) levels into out with the
// writer of the name's extension (atex, attx, bmp, dcx, dds, jpg, pcx, psd,
// raw, rle, tga; case ignored; a name without a dot is the extension).
bool       GrImageEncode(CArray<uint8_t>* out, const wchar_t* fileName, const void* bits, const void* palette,
                         unsigned pixelFormat, const GrDims& dims, unsigned maxLevels);
bool       GrImageSave(CArray<uint8_t>* out, const wchar_t* name, const void* bits, const void* palette,
                       unsigned pixelFormat, const GrDims& dims, unsigned levels);
// Encodes and writes a file; false without a writer or when it cannot be opened.
bool       GrImageSave(const wchar_t* fileName, const void* bits, const void* palette, unsigned pixelFormat,
                       const GrDims& dims, unsigned maxLevels);
// Converts whole levels: the full chain of dims, at most maxLevels (0: all).
void       GrImageBlt(void* destBits, const void* destPalette, unsigned destFormat, const void* sourceBits,
                      const void* sourcePalette, unsigned sourceFormat, const GrDims& dims, unsigned maxLevels,
                      uint32_t flags);
// Converts sourceRect of every level to destPos (dimensions powers of two,
// edges on the destination format's blocks).
void       GrImageBltRect(void* destBits, const void* destPalette, unsigned destFormat, const GrDims& destPos,
                          const GrDims& destDims, const void* sourceBits, const void* sourcePalette,
                          unsigned sourceFormat, const ImgRect& sourceRect, const GrDims& sourceDims,
                          unsigned maxLevels, uint32_t flags);
// Makes levels levelsProvided .. levelsWanted - 1 (0: full chain), each the
// cubic scaling of the one above with the filter parameter.
void       GrImageGenerateMips(void* bits, const void* palette, unsigned format, const GrDims& dims,
                               unsigned levelsProvided, unsigned levelsWanted, float filter);
// Scales one level (pixel data) to other dimensions with the cubic scaler.
void       GrImageScale(void* destBits, const void* destPalette, unsigned destFormat, const GrDims& destDims,
                        const void* sourceBits, const void* sourcePalette, unsigned sourceFormat,
                        const GrDims& sourceDims, float sharpness);

// Transforms: GR_TRANSFORMS stacks of at most 96 matrices and 30 marks. A
// multiplying operation post-multiplies the top (new top = top x N) into the
// next slot, so that a pop returns to the matrix below it.
void      GrTransformPush(unsigned transform);
unsigned  GrTransformPop(unsigned transform, unsigned popCount);
void      GrTransformRestore(unsigned transform, unsigned popCount);  // a pop, then a push
void      GrTransformIdentity(unsigned transform);
void      GrTransformLoadMatrix(unsigned transform, const GrMatrix& m);
const GrMatrix* GrTransformGetMatrix(unsigned transform);
// Pops one mark; the top becomes the inverse of what was accumulated since.
void      GrTransformPopInverse(unsigned transform);
void      GrTransformStrip(unsigned transform, uint32_t stripFlags);
// A rotation with translation given as three rows of four floats.
void      GrTransformMultiply(unsigned transform, const float row0[4], const float row1[4], const float row2[4]);
void      GrTransformTranslate(unsigned transform, const GrPoint3& v);
void      GrTransformRotate(unsigned transform, float angle, const GrPoint3& unitAxis);
void      GrTransformScale(unsigned transform, const GrPoint3& scale);
void      GrTransformScaleUniform(unsigned transform, float scale);
// Scales, then moves by the translation.
void      GrTransformScaleTranslate(unsigned transform, const GrPoint3& scale, const GrPoint3& translation);
void      GrTransformLookAt(unsigned transform, const GrPoint3& eye, const GrPoint3& target, const GrPoint3& up);
// Projections. The rectangle of a frustum is the visible area at the far
// distance. Degenerate or non-finite input leaves the stack as it was.
void      GrTransformFrustum(unsigned transform, const MathRect& rect, float zFar);
void      GrTransformOrtho(unsigned transform, const MathRect& rect, float depth);
// Maps rectangle a onto rectangle b, then scales and offsets; with the
// perspective flag the offset grows with depth.
void      GrTransformCrop(unsigned transform, const MathRect& a, const MathRect& b, const float offset[2],
                          const float scale[2], bool perspective);
void      GrTransformMultiplyViewInverse(unsigned transform);
void      GrTransformPerspective(unsigned transform, float fov, float zFar, float aspect, EGrPerspectiveType type);
// As GrTransformPerspective with the aspect of the current device's drawing
// area.
void      GrTransformPerspectiveDevice(unsigned transform, float fov, float zFar, EGrPerspectiveType type);
float     GrTransformConvertFov(float fov, float aspect, EGrPerspectiveType fromType, EGrPerspectiveType toType);
// The tangents of the projection's half angles, x and y.
void      GrTransformGetFovTangents(float out[2]);
// The world point under a screen position (-1 to 1 across the view) on the
// far plane, or on the near plane when atFar is false.
void      GrTransformUnprojectPoint(GrPoint3* out, float x, float y, bool atFar);
// The unit world direction of the eye ray through a screen position.
void      GrTransformGetPickRay(GrPoint3* out, float x, float y);
// In place: points (3 floats) through the top, or through its inverse.
void      GrTransformPoints(unsigned transform, bool inverse, unsigned count, GrPoint3* points);
void      GrTransformVectors(unsigned transform, bool inverse, unsigned count, GrPoint3* vectors);
// In place: points of 4 floats times the device form of the projection.
void      GrTransformProjectPoints(unsigned count, float (*points)[4]);
// Occluder quads (4 points each) of the current transform state.
void      GrTransformSetOccluders(unsigned count, const GrPoint3 (*quads)[4]);

// Lights and light zones. A zone keeps its directional and unlimited lights
// in a list and its ranged point lights in a spatial partition over a
// world rectangle (x-y), once it has one. Colours are bytes times the
// intensity over 255.
enum { GR_LIGHT_DIRECTIONAL = 0, GR_LIGHT_OMNI = 1, GR_LIGHTTYPES = 2 };
// Draws that use an exclusive zone do not take the default zone's lights.
enum : uint32_t { LIGHT_ZONE_EXCLUSIVE = 1 };
// A new enabled light in the default zone (made on first use).
HGrLight     GrLightCreate(unsigned type, const uint8_t color[3], float intensity);
HGrLight     GrLightCreateInZone(HGrLightZone zone, unsigned type, const uint8_t color[3], float intensity);
void         GrLightEnable(HGrLight light);
void         GrLightDisable(HGrLight light);
void         GrLightSetColor(HGrLight light, const uint8_t color[3], float intensity);
void         GrLightSetAmbient(HGrLight light, const uint8_t color[3], float intensity);
// Point lights: within near the light is full, it fades out at far. An
// infinite (or negative or non-finite) far leaves the light unattenuated.
void         GrLightSetRange(HGrLight light, float nearDist, float farDist);
// With throughWorld the direction or position is first mapped by the
// current world transform.
void         GrLightSetDirection(HGrLight light, const GrPoint3& direction, bool throughWorld);
void         GrLightSetPosition(HGrLight light, const GrPoint3& position, bool throughWorld);
HGrLightZone GrLightZoneCreate(uint32_t flags);
// (Re)makes the zone's partition (none: the default zone's); chunk sides of
// a power of two from 2 to 32 tiles.
void         GrLightZoneSetBounds(HGrLightZone zone, const MathRect& rect, uint32_t chunkTiles);
void         GrLightZoneSetCurrent(HGrLightZone zone);
void         GrLightZoneResetCurrent();
// A new handle to the current zone, or none.
HGrLightZone GrLightZoneGetCurrent();
// A new zone with copies of all the zone's lights.
HGrLightZone GrLightZoneClone(HGrLightZone zone);
// Always 0: no operation changes the global ambient colour.
uint32_t     GrLightGetGlobalAmbient();

// Fonts.
HGrFont GrFontCreate(uint32_t reserved, const GrPoint2& cellExtents);
HGrFont GrFontCreateDefault();
void    GrFontAddRange(HGrFont font, unsigned firstChar, unsigned lastChar, const wchar_t* fileName);
void    GrFontGetCellSize(GrPoint2* outSize, HGrFont font);
void    GrFontMeasure(HGrFont font, const wchar_t* text, unsigned count, float availableWidth, float height,
                      uint32_t fontFlags, unsigned* outChars, float* outWidth);
HGrModel GrFontBuildTextModel(HGrFont font, const wchar_t* textStart, const wchar_t* textEnd, float height,
                              const GrPoint3& origin, const MathRect& lineRect, const uint32_t* argb,
                              uint32_t fontFlags);
// Frees the glyphs of ranges unused for five minutes (the UI, periodically).
void    GrFontUnloadIdleRanges();
// End of frame and device destruction: glyph page housekeeping.
void    GrFontUpdate();

// ---------------------------------------------------------------------------
// The light zone the models are lit from, or none.
void         GrModelLightZoneSet(unsigned count, const HGrModel* models, HGrLightZone zone);
