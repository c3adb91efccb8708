#pragma once
// Device-independent graphics layer: what the frame system calls. A device
// given as none means the default device. A function that returns a handle
// gives the caller one reference.

#include <cstdint>

#include "base/rtl/math.h"
#include "engine/gr/grhandle.h"
#include "engine/gr/img/img.h"

DECLARE_HANDLE_TYPE(HGrTexture);   // 'grtx'
DECLARE_HANDLE_TYPE(HGrMaterial);  // 'grmt'
DECLARE_HANDLE_TYPE(HGrModel);     // 'grmd'
DECLARE_HANDLE_TYPE(HGrGeoset);    // 'grgm'
DECLARE_HANDLE_TYPE(HGrFont);      // 'grfo'

enum {
  GR_MODES      = 3,
  GR_METRICS    = 26,
  GR_SORTS      = 17,
  GR_TRANSFORMS = 5,
};

enum {
  GR_METRIC_WIDTH  = 10,
  GR_METRIC_HEIGHT = 11,
};

enum {
  GR_TRANSFORM_PROJECTION = 0,
  GR_TRANSFORM_VIEW       = 1,
  GR_TRANSFORM_MODEL      = 2,
  GR_TRANSFORM_TEXTURE    = 3,
};

enum { GR_ADAPTER_HW_CURSOR = 0x40 };

enum EGrPerspectiveType {
  GR_PERSPECTIVE_0 = 0,
  GR_PERSPECTIVE_1 = 1,
  GR_PERSPECTIVE_2 = 2,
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

// Device.
void     GrDeviceGetAdapterInfo(HGrDevice device, uint32_t* outFlags);
uint32_t GrDeviceGetModeMetric(HGrDevice device, unsigned mode, unsigned metric);
void     GrDeviceSetMetric(HGrDevice device, unsigned mode, unsigned metric, uint32_t value);
unsigned GrDeviceGetMode(HGrDevice device);
void     GrDeviceSetMode(HGrDevice device, unsigned mode);
bool     GrDeviceValidate(HGrDevice device);
void     GrDeviceClear(HGrDevice device, uint32_t clearFlags, uint32_t argb);
void     GrDeviceSetViewport(HGrDevice device, const MathRect& rect);
void     GrDeviceRenderModels(HGrDevice device, unsigned count, const HGrModel* models, unsigned flags);
void     GrDeviceSetCursor(HGrDevice device, HGrTexture texture, const GrPoint2& hotSpot);
void     GrDeviceReadFrame(HGrDevice device, unsigned pixelFormat, const GrDims& dims, void* outBits);
void     GrDeviceEndFrame(HGrDevice device);
// The event loop's graphics hook, EvtGrAttachDevice, is declared in
// engine/event/evtgr/evtgr.h.

// Materials, geosets and models.
HGrMaterial GrMaterialCreate(unsigned layers, const HGrTexture* textures, const unsigned* textureOps,
                             const uint32_t* textureFlags, const void* reserved0, const void* reserved1,
                             uint32_t materialFlags, unsigned sortOrder);
HGrMaterial GrBuildSpriteColored(const uint32_t* argb, uint32_t materialFlags, uint32_t textureFlags);
HGrGeoset   GrGeosetCreate(unsigned vertexCount, uint32_t vertexFormat, const void* vertices,
                           unsigned indexCount, const uint16_t* indices, uint32_t flags);
HGrModel    GrModelCreateSimple(unsigned pairCount, const HGrGeoset* geosets, const HGrMaterial* materials,
                                const void* reserved0, const void* reserved1);
void        GrModelSetMaterial(HGrModel model, unsigned part, HGrMaterial material);
void        GrModelSetUserValue(HGrModel model, uint32_t value);
void        GrModelSetSortKey(HGrModel model, uint32_t value);
void        GrModelSetTransform(HGrModel model, unsigned slot);
void        GrModelCaptureTransforms(HGrModel model);
void        GrModelArrayCaptureTransforms(unsigned count, const HGrModel* models);
// The colour of every submodel; the alpha alone sets its top byte.
void        GrModelSetSubmodelColor(HGrModel model, uint32_t argb);
void        GrModelSetAlpha(HGrModel model, uint8_t alpha);
void        GrModelSetAllSubmodelFlags(HGrModel model, uint32_t value);
void        GrModelQueueRender(unsigned count, const HGrModel* models);
// Stores the current matrix of transform stack 3 in the model's texture
// transform slot.
void        GrModelSetTextureTransform(HGrModel model, unsigned slot);
void        GrModelUnqueueRender(unsigned count, const HGrModel* models);

// Textures and images.
HGrTexture GrTextureCreate(const void* bits, unsigned pixelFormat, const GrDims& dims, unsigned levels,
                           uint32_t flags);
HGrTexture GrTextureCreateEmpty(unsigned pixelFormat, const GrDims& dims, unsigned levels, uint32_t flags);
HGrTexture GrTextureCreateSolidColor(uint32_t argb, uint32_t flags);
HGrTexture GrTextureLoad(const wchar_t* fileName, uint32_t flags);
HGrTexture GrTextureGetHandle(HGrTexture texture);
void       GrTextureBlt(HGrTexture dest, const GrPoint2& destPos, HGrTexture source, const MathRect& sourceRect,
                        uint32_t passValue, uint32_t flags);
void       GrTextureBltAll(HGrTexture dest, const GrPoint2& destPos, HGrTexture source, unsigned blend);
void*      GrImageAlloc(unsigned pixelFormat, const GrDims& dims, unsigned levels, uint32_t* outBytes);
void       GrImageFree(void* bits);
void       GrImageBlt(void* destBits, const void* destPalette, unsigned destFormat, const void* sourceBits,
                      const void* sourcePalette, unsigned sourceFormat, const GrDims& dims, unsigned levels,
                      uint32_t flags);
bool       GrImageWriteFile(const wchar_t* path, const void* bits, const void* palette, unsigned pixelFormat,
                            const GrDims& dims, unsigned levelLimit);

// Transforms: GR_TRANSFORMS stacks of at most 96 matrices.
void  GrTransformIdentity(unsigned transform);
void  GrTransformScaleAbout(unsigned transform, const GrPoint3& scale, const GrPoint3& translation);
void  GrTransformTranslate(unsigned transform, const GrPoint3& point);
// Loads a 3 x 4 matrix given as three rows of four floats (the fourth
// column the translation).
void  GrTransformSet(unsigned transform, const float* row0, const float* row1, const float* row2);
void  GrTransformPerspective(unsigned transform, float fov, float zFar, float aspect, EGrPerspectiveType type);
float GrTransformConvertFov(float fov, float referenceAspect, EGrPerspectiveType fromType,
                            EGrPerspectiveType toType);
void  GrTransformProject(GrPoint3* out, float x, float y, unsigned flags);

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
