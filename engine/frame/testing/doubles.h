#pragma once
// The tests' view of the real graphics layer, and a double of coded text.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gr/gr.h"

class CIGrTexture;
#include "engine/text/text.h"

namespace GrDouble {

// The tests run on the real graphics layer over its recording back end
// (engine/gr/testing/ddirec.h), on one windowed device. Its calls and those
// of models are watched on their way to the layer.
//
// Every watched device call, in order: "validate", "clear 2 0",
// "viewport x0 y0 x1 y1", "metric mode metric value", "render n flags",
// "endframe", "attach". Transforms are the graphics layer's own stacks.
std::vector<std::string>& Log();
void                      ClearLog();
HGrDevice                 Device();
// Ends a frame the test left open, forgets the watched calls, sets the
// metrics set since back to 0 and clears the back end's records.
void                      Reset();
// Ends the frame drawn, as the program's loop does after drawing (not in
// the log): models drawn stay held by the device until then.
void                      EndFrame();

struct ModelInfo {
  std::vector<HGrGeoset>   geosets;
  std::vector<HGrMaterial> materials;
  uint8_t                  alpha         = 255;
  uint32_t                 color         = 0xFFFFFFFF;  // submodel colour; alpha is its top byte
  uint32_t                 submodelFlags = 1;
  uint32_t                 userValue     = 0;
  uint32_t                 sortKey       = 0;
  uint32_t                 cachedCount   = 0;  // GrModelQueueRender less GrModelUnqueueRender
  unsigned                 transformSlot = ~0u;
  unsigned                 captures      = 0;
  GrMatrix                 world = {};  // the world matrix at GrModelSetTransform
  GrMatrix                 view  = {};  // the view matrix at the last capture
  unsigned                 renderRefCount = 0;  // drawn, until the device's frame ends
  // What a text model (GrFontBuildTextModel's) was built from.
  std::wstring             text;
  GrPoint3                 origin   = {0, 0, 0};
  MathRect                 lineRect = {0, 0, 0, 0};
  float                    height   = 0;
  uint32_t                 argb = 0, fontFlags = 0;
};
// The models of each GrDeviceRenderModels call since the last reset.
std::vector<std::vector<const struct ModelInfo*>>& RenderCalls();
// The view and projection matrices in force at each GrDeviceRenderModels call.
struct RenderTransform {
  GrMatrix view, projection;
};
std::vector<RenderTransform>& RenderTransforms();
// Asserts that the handle is a live model.
ModelInfo& Model(HGrModel model);

// Geosets keep their vertices (floats) and indices for inspection.
struct GeosetInfo {
  uint32_t              vertexFormat = 0;
  std::vector<float>    vertices;
  std::vector<uint16_t> indices;
};
GeosetInfo& Geoset(HGrGeoset geoset);

// What a material of the graphics layer was made of: its textures, the kept
// layers' operations and flags, its flags and resolved sort order.
struct MaterialInfo {
  std::vector<CIGrTexture*> textures;
  std::vector<unsigned>   textureOps;
  std::vector<uint32_t>   textureFlags;
  uint32_t                materialFlags = 0;
  unsigned                sortOrder     = 0;
  uint32_t                spriteColor   = 0;  // the colour of a first layer of one colour (a sprite's), as drawn
};
MaterialInfo& Material(HGrMaterial material);

struct BlitInfo {
  unsigned source;  // serial of the source texture
  GrPoint2 destPos;
  MathRect sourceRect;
  uint32_t passValue, flags;
};
// A texture of the graphics layer: its data as the layer holds it now, with
// what the texture calls told of it.
struct TextureInfo {
  unsigned              serial = 0;  // 1, 2, ... in creation order
  unsigned              format = 0;
  GrDims                dims   = {0, 0};
  uint32_t              flags  = 0;  // as stored (IGrTextureNormalizeFlags)
  std::wstring          file;   // GrTextureLoad's name
  std::vector<uint32_t> argb;   // level 0 in ARGB 8888
  std::vector<uint8_t>  dxt1;   // level 0 in DXT1
  std::vector<uint8_t>  dxt5;   // level 0 in DXT5
  unsigned              copyOf = 0;  // GrTextureGetHandle's copy: the source's serial
  std::vector<BlitInfo> blits;  // GrTextureBlt and GrTextureBltAll into this texture
};
TextureInfo& Texture(HGrTexture texture);
TextureInfo& Texture(CIGrTexture* owner);
// Number of GrTextureLoad calls for a file name since the last reset.
unsigned TextureLoads(const wchar_t* fileName);
// Objects alive now, by kind: "model" (a model drawn is held until the
// frame ends), "geoset", "material", "texture" (texture data: owners may
// share one), "font".
unsigned Live(const char* kind);
// Fonts are the layer's own. What a font holds now (ranges by their first
// and last character and file; isDefault: made by GrFontCreateDefault).
struct FontRange {
  unsigned     first, last;
  std::wstring file;
};
struct FontInfo {
  bool                   isDefault = false;
  GrPoint2               cell      = {0, 0};
  std::vector<FontRange> ranges;
};
// One entry per font: handles of one font give the same.
FontInfo& Font(HGrFont font);
// GrFontCreateDefault makes the test font (cell 16 x 16; MakeTestFont(true)
// where the calls are not watched), whose glyphs are
// blocks: at a text height h a character is h/2 wide, a wide East Asian one
// (U+1100 and up) h, a space or a control character (the font has none) h/4.
// A letter straight after a character that is not a letter (a digit, a
// sign, a wide character) takes h/16 more, the font's spacing.
HGrFont MakeTestFont(bool asDefault = false);
float   CharWidth(wchar_t ch, float height);

// Capability flags that the back end reports for the adapter, through
// GrDeviceGetAdapterInfo (Reset keeps them): GR_ADAPTER_HW_CURSOR unless a
// test sets others.
void SetAdapterFlags(uint32_t flags);
// Every GrDeviceSetCursor call: "cursor <texture serial> <hot x> <hot y>",
// or "cursor none".
std::vector<std::string>& CursorCalls();

// A texture of the given size for blitting from.
HGrTexture MakeTexture(uint32_t width, uint32_t height);

}  // namespace GrDouble

namespace TextDouble {

// Decodes wait until the test completes them; the decoded text is the coded
// text with each unit lowered by 0x100.
unsigned Pending();
void     CompleteAll();
void     Reset();

}  // namespace TextDouble
