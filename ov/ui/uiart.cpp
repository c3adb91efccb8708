// The art helpers.
#include "ov/ui/uiart.h"

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"

namespace {

// Turns archive art into frame content, either directly through the frame system's art calls or as
// geometry built here. The loading bar goes through a material and a band of quads that becomes
// its layer's model. The frame procedures draw when the frame system asks for content and hand
// messages they do not answer to the next procedure. Both button classes keep one shared image
// list, filled at class init and dropped at class shutdown, so drawing between the two finds its
// images there.
enum : uint32_t {
  ART_HIGHLIGHTED   = 122679,
  ART_SELECTED      = 122681,
  ART_BOTH          = 122683,
  ART_BANNER        = 164426,
  ART_LOADING_BAR   = 205455,
  ART_TITLE_BUTTONS = 143762,
  ART_SMALL_BUTTON  = 151338,
  ART_PANEL         = 164437,
  ART_MARKER        = 192402,
  TEXTURE_OP        = 7,
  TEXTURE_FLAGS     = 18,
  BAR_TEXTURE_FLAGS = 32,
  BAR_MATERIAL_FLAGS = 992,
  MARKER_LAYER      = 4,
  MAX_TEX_SETS      = 8,
};
constexpr float kBarPiece = 384, kBarHeight = 128;

// The name is stored inside the object, so art.name is valid only while the ArtName lives; callers
// keep it as a local across the call that reads it.
struct ArtName {
  wchar_t name[3];
  explicit ArtName(uint32_t fileId) { FileIdToName(fileId, name); }
};

HFrameImageList s_titleImages;
HFrameImageList s_smallImages;

// Clearing the pointer makes a second call do nothing, which lets class init call this before it
// has ever made a list.
void ReleaseList(HFrameImageList* list) {
  if (*list)
    HandleRelease(*list);
  *list = nullptr;
}

uint32_t Ask(FrameId frameId, uint32_t msgId) {
  // Starts at 0 so that a message nobody answers counts as "no".
  uint32_t answer = 0;
  FrameSendMessage(frameId, msgId, nullptr, &answer);
  return answer;
}

// Content building of layer 0 asks for the frame's rectangle first.
const FrameAddRectRecord* OwnRect(const FrameMsgHdr* hdr, void* data) {
  if (hdr->msgId != FRAME_MSG_ADD_RECT)
    return nullptr;
  const FrameAddRectRecord* add = static_cast<const FrameAddRectRecord*>(data);
  // A record with force set is declined here, and the button procedures then pass the message on.
  return add->force == 0 ? add : nullptr;
}

// Content building with bit 0 set that also rebuilds the layer drawn on.
const FrameBuildRecord* Building(const FrameMsgHdr* hdr, void* data, uint32_t layer) {
  if (hdr->msgId != FRAME_MSG_BUILD_CONTENT)
    return nullptr;
  const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
  // For the marker's layer 4 both bit 0 and bit 4 must be set (0x11); for the panel's layer 0 the
  // two tests are the same bit.
  return (build->layers & 1) && (build->layers & (1u << layer)) ? build : nullptr;
}

}  // namespace

bool UiArtDrawHighlight(FrameId frameId, const MathRect& rect, uint32_t layer, bool selected, bool highlighted,
                        HGrModel* outModel) {
  if (!selected && !highlighted)
    return false;
  ArtName  art(selected ? (highlighted ? ART_BOTH : ART_SELECTED) : ART_HIGHLIGHTED);
  MathRect grown = {rect.x0 - 2, rect.y0 - 2, rect.x1 + 2, rect.y1 + 2};
  FrameAddArtGrid(frameId, grown, art.name, FramePoint{16, 16}, TEXTURE_OP, 0, layer, outModel);
  // True means the state called for a frame; the outcome of FrameAddArtGrid is not looked at.
  return true;
}

void UiArtAddBanner(FrameId frameId, const FramePoint& size, uint32_t layer) {
  ArtName art(ART_BANNER);
  // The 256 x 64 art is stretched across size.x at a fixed height of 64; size.y plays no part.
  FrameAddArt(frameId, MathRect{0, 0, size.x, 64}, art.name, FramePoint{256, 64}, FramePoint{0, 0},
              FramePoint{256, 64}, TEXTURE_OP, TEXTURE_FLAGS, layer, nullptr);
}

void UiArtDrawLoadingBar(FrameId frameId, const FramePoint& size, uint32_t layer) {
  HGrMaterial material = UiArtLoadMaterial(ART_LOADING_BAR, BAR_TEXTURE_FLAGS, TEXTURE_OP, TEXTURE_FLAGS,
                                           BAR_MATERIAL_FLAGS);
  if (!material)
    return;
  float w = size.x, h = size.y;
  float left = kBarPiece, right = w - kBarPiece, u1 = 0.75f;
  // At width 1000 the inner edges are 384 and 616. At width 600 the pieces would overlap, so both
  // edges move to 300 and the middle quad has no width.
  if (w - kBarPiece < kBarPiece) {
    left = right = w / 2;
    u1 = (w / 2) / kBarPiece;
  }
  float x0 = FrameSnapToPixel(0), x3 = FrameSnapToPixel(w);
  // Y grows upwards here: with h 200 the bar spans 200 down to 72.
  float top = FrameSnapToPixel(h), bottom = FrameSnapToPixel(h - kBarHeight);
  const float xs[] = {x0, left, right, x3};
  // Both inner edges share u1, so the middle quad stretches a single texture column; running from
  // u1 back to 0 is what mirrors the right end.
  const float us[] = {1.f / 1024, u1, u1, 0};
  float       vertices[8][5];
  for (int i = 0; i < 4; ++i) {
    // Even vertices are top and odd ones bottom, the order that the index table in UiArtSetBand
    // relies on.
    float* t = vertices[2 * i];
    float* b = vertices[2 * i + 1];
    t[0] = b[0] = xs[i];
    t[1] = top;
    b[1] = bottom;
    t[2] = b[2] = 0;
    t[3] = b[3] = us[i];
    t[4] = 1.f / 256;
    b[4] = 255.f / 256;
  }
  UiArtSetBand(frameId, vertices, material, layer);
  // UiArtSetBand releases only the geoset and model it makes, so the material stays this
  // function's to release.
  HandleRelease(material);
}

HGrMaterial UiArtLoadMaterial(uint32_t fileId, uint32_t textureFlags, unsigned textureOp, uint32_t layerFlags,
                              uint32_t materialFlags) {
  ArtName    art(fileId);
  HGrTexture texture = GrTextureLoad(art.name, textureFlags);
  if (!texture)
    return nullptr;
  HGrMaterial material = GrMaterialCreate(1, &texture, &textureOp, &layerFlags, nullptr, nullptr, materialFlags, 0);
  // Released whether or not the material was made; the caller owns only the returned material.
  HandleRelease(texture);
  return material;
}

void UiArtSetBand(FrameId frameId, const float (*vertices)[5], HGrMaterial material, uint32_t layer) {
  // Quad i uses vertices 2i to 2i+3, so neighbouring quads share an edge: the first is 0, 2, 3 and
  // 0, 3, 1, the second starts at 2.
  static const uint16_t kIndices[] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5};
  HGrGeoset geoset = GrGeosetCreate(8, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices, arrsize(kIndices),
                                    kIndices, 0);
  HGrModel  model  = geoset ? GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr) : nullptr;
  if (model) {
    // The model's transform is set while the world transform is identity, so the band's
    // coordinates are taken as they are; the pop gives the caller's world transform back.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    FrameSetLayerModels(frameId, 1, &model, layer);
    HandleRelease(model);
  }
  if (geoset)
    HandleRelease(geoset);
}

HGrGeoset UiArtCreateQuad(const FramePoint& size, uint32_t count, const FramePoint* extents,
                          const FramePoint* origins) {
  // The limit guards the fixed buffer below, which holds 4 vertices of at most 3 + 2 * 8 = 19
  // floats. A count of 0 is allowed, with null arrays, and gives positions only.
  ASSERTMSG(count <= MAX_TEX_SETS, "count <= 8");
  ASSERTMSG(!count || (extents && origins), "extents && origins");
  const uint32_t stride = 3 + 2 * count;
  float          vertices[4 * (3 + 2 * MAX_TEX_SETS)];
  const float    corners[4][2] = {{0, size.y}, {size.x, size.y}, {0, 0}, {size.x, 0}};
  for (uint32_t v = 0; v < 4; ++v) {
    float* p = vertices + v * stride;
    p[0] = corners[v][0];
    p[1] = corners[v][1];
    p[2] = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // Bit 0 of v picks the right side and bit 1 the lower one, matching the corner order: vertex
      // 0 (top left) gets the origin, vertex 3 (bottom right) the origin plus the whole extent.
      p[3 + 2 * i] = origins[i].x + (v & 1 ? extents[i].x : 0);
      p[4 + 2 * i] = origins[i].y + (v & 2 ? extents[i].y : 0);
    }
  }
  static const uint16_t kIndices[] = {0, 1, 2, 1, 3, 2};
  return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(count), vertices, arrsize(kIndices), kIndices, 0);
}

int UiArtTitleButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlBtnProc;
      return 1;
    case FRAME_MSG_CLASS_INIT: {
      ArtName art(ART_TITLE_BUTTONS);
      // Drops a list left by an earlier init before the pointer is overwritten, which would
      // otherwise leak it.
      ReleaseList(&s_titleImages);
      s_titleImages = FrameImageListCreateFromArt(17, TEXTURE_OP, TEXTURE_FLAGS, GrDims{21, 21}, GrDims{128, 32},
                                                  art.name, 6);
      return 1;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      ReleaseList(&s_titleImages);
      return 1;
    case FRAME_MSG_GET_INSETS:
      return 1;
    default:
      break;
  }
  if (const FrameAddRectRecord* add = OwnRect(hdr, data)) {
    // Base counts from 1, so minimise gives images 4 and 5, the second while pushed. Minimise is
    // tested first and wins if both styles are set.
    uint32_t base = FrameTestStyles(frameId, UI_ART_TITLE_MINIMIZE)  ? 5
                    : FrameTestStyles(frameId, UI_ART_TITLE_RESTORE) ? 3
                                                                     : 1;
    uint32_t image = base - 1 + (Ask(frameId, CTL_BTN_MSG_GET_PUSHED) ? 1 : 0);
    // Without a list nothing is drawn, yet the message still counts as handled.
    if (s_titleImages)
      FrameAddImageListImage(frameId, add->rect, s_titleImages, image, add->layer, add->outModel);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiArtSmallButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      ArtName art(ART_SMALL_BUTTON);
      ReleaseList(&s_smallImages);
      s_smallImages = FrameImageListCreateFromArt(19, TEXTURE_OP, 0, GrDims{32, 16}, GrDims{64, 32}, art.name, 3);
      return 1;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      ReleaseList(&s_smallImages);
      return 1;
    case FRAME_MSG_GET_INSETS:
      return 1;
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      // The same 32 x 16 as one image of the list; keep the two in step.
      m->size[0] = 32;
      m->size[1] = 16;
      return 1;
    }
    default:
      break;
  }
  if (const FrameAddRectRecord* add = OwnRect(hdr, data)) {
    uint32_t image = 0;
    // Disabled outranks the other states, so a checked button that is disabled still shows image
    // 2.
    if (!FrameIsEnabled(frameId))
      image = 2;
    else if (FrameIsMouseOver(frameId) || Ask(frameId, CTL_BTN_MSG_GET_CHECKED) ||
             Ask(frameId, CTL_BTN_MSG_GET_PUSHED))
      image = 1;
    if (s_smallImages)
      FrameAddImageListImage(frameId, add->rect, s_smallImages, image, add->layer, add->outModel);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiArtPanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_GET_INSETS: {
      MathRect* insets = static_cast<MathRect*>(result);
      if (insets)
        *insets = MathRect{8, 14, 16, 10};
      return 1;
    }
    case FRAME_MSG_HIT_TEST:
      // Returns without touching the hit code, so the value the sender put there stands.
      return 1;
    default:
      break;
  }
  if (const FrameBuildRecord* build = Building(hdr, data, 0)) {
    ArtName art(ART_PANEL);
    FrameAddArtGrid(hdr->frameId, build->frameRect, art.name, FramePoint{128, 128}, TEXTURE_OP, TEXTURE_FLAGS, 0,
                    nullptr);
  }
  // Unlike the button procedures, the panel passes the build message on after drawing, so later
  // procedures can add their content.
  return FrameCallNextProc(hdr, data, result);
}

int UiArtMarkerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (const FrameBuildRecord* build = Building(hdr, data, MARKER_LAYER)) {
    ArtName        art(ART_MARKER);
    const MathRect& r = build->clientRect;
    // The icon sits just left of the client area, level with its top. A client rectangle with x0
    // 20 and y1 100 puts it at (4, 88)-(20, 104).
    FrameAddArt(hdr->frameId, MathRect{r.x0 - 16, r.y1 - 12, r.x0, r.y1 + 4}, art.name, FramePoint{16, 16},
                FramePoint{0, 0}, FramePoint{16, 16}, TEXTURE_OP, TEXTURE_FLAGS, MARKER_LAYER, nullptr);
  }
  return FrameCallNextProc(hdr, data, result);
}
