#pragma once
// The world map screen's frames (gmmapworld.cpp, gmmaptag.cpp,
// gmmaptagimages.cpp, gmmapinfo.cpp): the location tag and its image
// control, the image lists they draw from, the travel panel.

#include <cstdint>

#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/map/gmmapworld.h"

enum : uint32_t {
  GM_MAP_TAG_MSG_MISSION = 70,  // result: uint32_t, the tag's mission
  GM_MAP_TAG_MSG_STYLE   = 71,  // data: uint32_t, 0 normal, 1 overview style
  GM_MAP_TAG_CHILD_IMAGE = 0,
  GM_MAP_TAG_CHILD_NAME  = 1,
  GM_MAP_TAG_IMAGE_FIRST = 0x1000000,
  GM_MAP_TAG_IMAGE_TERM  = 0x2000000,
  GM_MAP_INFO_MSG_DESTINATION = 70,  // result: GmMapTravelDestination
};

// A token resolved with its texture: the material (a new reference, null
// when there is nothing to draw), the texture rectangle's size and origin,
// the extra texture transform (the emblem's turn).
struct GmMapTokenImage {
  GmMapTokenGeometry            geometry;
  HGrMaterial                   material;
  float                         uv[4];
  uint32_t                      layerCount;
  const CtlImgTextureTransform* layers;
};

void          GmMapLocationImageListsCreate();
void          GmMapLocationImageListsRelease();
bool          GmMapLocationImageListsReady();
GmMapTagState GmMapTagGatherState(uint32_t mission, bool hover, bool overview);
bool          GmMapTagResolveTexture(const GmMapImageToken& t, uint32_t mission, GmMapTokenImage* out);

int GmMapLocationTagProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMapLocationTagImageProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMapInfoProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMapInfoTabardProc(const FrameMsgHdr* hdr, void* data, void* result);

// The create parameter of the travel panel.
struct GmMapInfoParam {
  uint32_t mission;
  float    x, y;
};

// What the screen holds, for tests.
struct GmMapWorldProbe {
  int32_t         state, tagPhase;
  float           phase, blend;
  GmMapCameraRect rect;
  GmMapPoint      target, center, iconDirection;
  bool            large;
  uint32_t        world;
  uint32_t        drawn;  // models of the continent's last render
};
enum : uint32_t { GM_MAP_WORLD_MSG_PROBE = 0x7F0001 };
bool GmMapWorldGetProbe(FrameId frame, GmMapWorldProbe* out);
