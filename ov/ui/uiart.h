#pragma once
// Art helpers that give the UI's windows their look: the highlight frame
// around selected items, the banner strip, the loading screen's three-piece
// bar, a textured quad with several texture-coordinate sets, and the frame
// procedures of title-bar buttons, a small three-state button, panel
// backgrounds and a marker icon. Art comes from archive files named by id.
// Game thread only.

#include <cstdint>

#include "engine/frame/frame.h"

// Styles of the title-bar buttons: the minimise and restore images; any
// other button shows the exit images.
enum : uint32_t {
  UI_ART_TITLE_MINIMIZE = 0x800000,
  UI_ART_TITLE_RESTORE  = 0x1000000,
};

// Draws the highlight frame 2 units outside the rectangle by state; false
// (nothing drawn) when the item is neither selected nor highlighted. The
// content functions' rules apply: the layer must be being rebuilt.
bool UiArtDrawHighlight(FrameId frameId, const MathRect& rect, uint32_t layer, bool selected, bool highlighted,
                        HGrModel* outModel);
// The banner strip over (0, 0)-(width, 64).
void UiArtAddBanner(FrameId frameId, const FramePoint& size, uint32_t layer);
// The loading bar as the layer's only model: two 384-unit end pieces (the
// right one mirrored), the middle stretched, 128 units high at the top of
// the size; the ends share the width when it is below 768.
void UiArtDrawLoadingBar(FrameId frameId, const FramePoint& size, uint32_t layer);
// Makes the layer's only model a band of three quads side by side over
// eight vertices {x, y, z, u, v}, top and bottom of each edge in turn from
// left to right.
void UiArtSetBand(FrameId frameId, const float (*vertices)[5], HGrMaterial material, uint32_t layer);
// The archive texture of the file id (loaded with the texture flags) in a
// one-layer material (texture op, layer flags, material flags); null when
// either cannot be made.
HGrMaterial UiArtLoadMaterial(uint32_t fileId, uint32_t textureFlags, unsigned textureOp, uint32_t layerFlags,
                              uint32_t materialFlags);
// A w x h quad with `count` texture-coordinate sets (at most 8), set i from
// origins[i] over extents[i]; null when the graphics layer refuses it.
HGrGeoset UiArtCreateQuad(const FramePoint& size, uint32_t count, const FramePoint* extents,
                          const FramePoint* origins);

int UiArtTitleButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiArtSmallButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiArtPanelProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiArtMarkerProc(const FrameMsgHdr* hdr, void* data, void* result);
