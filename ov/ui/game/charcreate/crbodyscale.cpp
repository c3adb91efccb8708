// The body-scale page: a vertical slider for the body scale (-8..7) that
// stands beside the character being created, kept at the character's
// height on the screen; a small model on its thumb bobs gently.
#include <cmath>
#include <initializer_list>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crpages.h"

namespace {

using UiCtlLooks::ClassMessage;

constexpr uint32_t TEXT_LABEL = 418;
// THUMB_LAYER_FLAGS goes to the thumb's material only. The strip passes 0, which StripMaterial
// turns into no layer flags at all.
constexpr uint32_t TEXTURE_FLAGS = 48, TEXTURE_OP = 7, MATERIAL_FLAGS = 992, THUMB_LAYER_FLAGS = 2048;
// These limits serve twice: as the slider's range in PageCreate and as the clamp in
// SetSliderFromContext.
constexpr int32_t  SCALE_MIN = -8, SCALE_MAX = 7;
enum : int32_t { CHILD_LABEL = 0, CHILD_SLIDER = 1, CHILD_MARKER = 2 };
// A vertex in this format is five floats: x, y, z, u, v. The arrays below are therefore sized as
// vertex count times 5.
enum : uint32_t { VERTEX_XYZ_UV = 257 };

// State of one page frame. The page and its slider talk both ways: the page sends values down with
// CTL_SLIDER_MSG_SET_VALUE, while the slider reports changes as notifications and hands up its
// thumb model by message.
struct Page {
  FrameId    frame = 0;
  CrContext* ctx   = nullptr;
  // The extent at the last layout made for a move. Render measures against it rather than against
  // the previous frame, so slow drift adds up until it counts.
  float      y0Used = 1, y1Used = 1;
  // An owned handle, separate from the one the slider put on its layer. It is replaced when the
  // slider rebuilds its thumb and released with the page.
  HGrModel   thumb = nullptr;
  float      phase = 0;
  ~Page() { HandleRelease(thumb); }
};

FrameId Slider(const Page* p) { return FrameGetChild(p->frame, CHILD_SLIDER); }

float RootWidth() {
  FramePoint size;
  FrameGetMetrics(0, nullptr, &size, nullptr, nullptr);
  return size.x;
}
float RootHeight() {
  FramePoint size;
  FrameGetMetrics(0, nullptr, &size, nullptr, nullptr);
  return size.y;
}

// Clamps the stored scale to the slider's range, so 9 becomes 7. The cast through intptr_t keeps
// the sign of negative values in the message parameter.
void SetSliderFromContext(const Page* p) {
  int32_t value = CrContextGetAppearanceValue(p->ctx, CHAR_APPEARANCE_BODY_SCALE);
  value = value < SCALE_MIN ? SCALE_MIN : value > SCALE_MAX ? SCALE_MAX : value;
  CtlSendValue(Slider(p), CTL_SLIDER_MSG_SET_VALUE, (uintptr_t)(intptr_t)value);
}

// Asks for the character's bottom and top in normalized screen coordinates. The array starts at
// zero, so a request that fills in nothing is reported as no extent. So is a top above 1 or a
// bottom below -1: {-0.5, 0.8} passes, {-0.5, 1.2} does not. Both outputs are written even when
// the result is false.
bool Extent(const Page* p, float* y0, float* y1) {
  float extent[2] = {0, 0};
  CrSendPregame(p->ctx, CR_PREGAME_MSG_EXTENT, nullptr, extent);
  *y0 = extent[0];
  *y1 = extent[1];
  return !((*y0 == 0 && *y1 == 0) || *y1 > 1 || *y0 < -1);
}

void Layout(Page* p) {
  float y0, y1;
  FrameId slider = Slider(p);
  if (!Extent(p, &y0, &y1)) {
    // Without a usable extent only the slider fades. The children keep their last places, since
    // the return comes before any placing.
    FrameFadeOpacity(slider, 1, 0, 1, 0);
    return;
  }
  // A slider already at full opacity is left alone; otherwise each layout would start its fade
  // again.
  if (FrameGetOpacity(slider) != 1)
    FrameFadeOpacity(slider, 0, 1, 1, 0);
  FrameId    parent = FrameGetParent(p->frame);
  FramePoint bottom, top;
  // Only the y of the mapped points is used; the x positions come from the root's width.
  FrameMapNormalizedPoint(&bottom, parent, FramePoint{0, y0});
  FrameMapNormalizedPoint(&top, parent, FramePoint{0, y1});
  CrBodyScaleLayout layout = CrBodyScaleLayoutFor(bottom.y, top.y, RootWidth());
  auto place = [&](int32_t code, const MathRect& r) {
    FrameSetRectOrigin(FrameGetChild(p->frame, code), FramePoint{r.x0, r.y0}, FramePoint{r.x1 - r.x0, r.y1 - r.y0});
  };
  place(CHILD_SLIDER, layout.slider);
  place(CHILD_MARKER, layout.marker);
  FrameSetPosition(FrameGetChild(p->frame, CHILD_LABEL), layout.label);
}

// Runs for each rendered frame. With no extent it puts the context's value back in the slider and
// lets Layout fade it out; otherwise it lays out again only when CrBodyScaleMoved says so.
void Render(Page* p, float seconds) {
  float y0, y1;
  if (!Extent(p, &y0, &y1)) {
    SetSliderFromContext(p);
    Layout(p);
  } else if (CrBodyScaleMoved(y1, p->y1Used, FrameGetOpacity(Slider(p)))) {
    p->y0Used = y0;
    p->y1Used = y1;
    Layout(p);
  }
  p->phase += seconds;
  if (p->thumb) {
    // The bob is a sideways shift of the thumb's texture, not of its frame: about 1.1% of the
    // texture's width each way, with a period of 2π / 5.737, roughly 1.1 seconds. The transform
    // has to be set between the push and the pop, while the shift is on the stack.
    GrTransformPush(3);
    GrTransformIdentity(3);
    GrTransformTranslate(3, GrPoint3{std::sin(p->phase * 5.737337f) * 0.011021f, 0, 0});
    GrModelSetTextureTransform(p->thumb, 0);
    GrTransformPop(3, 1);
  }
}

HGrMaterial StripMaterial(uint32_t textureFile, uint32_t layerFlags) {
  wchar_t name[3];
  FileIdToName(textureFile, name);
  HGrTexture  texture  = GrTextureLoad(name, TEXTURE_FLAGS);
  unsigned    op       = TEXTURE_OP;
  HGrMaterial material =
      GrMaterialCreate(1, &texture, &op, layerFlags ? &layerFlags : nullptr, nullptr, nullptr, MATERIAL_FLAGS, 0);
  HandleClose(texture);
  return material;
}

// Returns null if the geoset or the material could not be made. The local handles are released
// either way, and the caller owns the returned model.
HGrModel MakeModel(uint32_t vertexCount, const float* vertices, uint32_t indexCount, const uint16_t* indices,
                   uint32_t textureFile, uint32_t layerFlags) {
  HGrGeoset   geoset   = GrGeosetCreate(vertexCount, VERTEX_XYZ_UV, vertices, indexCount, indices, 0);
  HGrMaterial material = StripMaterial(textureFile, layerFlags);
  HGrModel    model    = geoset && material ? GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr) : nullptr;
  HandleRelease(material);
  HandleRelease(geoset);
  return model;
}

// The strip along the page's right edge, from its bottom to the root's height.
void Content(const Page* p, const FrameBuildRecord* build) {
  // Bit 1 of the mask stands for layer 1, the layer the strip is set on below.
  if (!(build->layers & 2))
    return;
  float W = build->clientWidth, top = RootHeight();
  const float vertices[4 * 5] = {W - 16, top, 0, 0, 0,          W - 16, 0, 0, 0, 0.6933594f,
                                 W,      top, 0, 1, 0,          W,      0, 0, 1, 0.6933594f};
  const uint16_t indices[6] = {0, 2, 3, 0, 3, 1};
  HGrModel model = MakeModel(4, vertices, 6, indices, CR_TEX_BODY_STRIP, 0);
  // A count of 0 when the model failed leaves the layer without models instead of passing a null
  // one.
  FrameSetLayerModels(p->frame, model ? 1 : 0, &model, 1);
  HandleRelease(model);
}

}  // namespace

// Takes the character's bottom and top and gives rectangles relative to the page, which is half
// the root wide. For b = 100, t = 300 and a root width of 800, the slider is x 0..400, y 52..284,
// the marker x 368..400, y 68..268, and the label stands at (256, 182).
CrBodyScaleLayout CrBodyScaleLayoutFor(float b, float t, float rootWidth) {
  float d = rootWidth / 2;
  CrBodyScaleLayout layout;
  layout.slider = MathRect{0, b - 48, d, b - 48 + (t - b + 32)};
  layout.marker = MathRect{d - 32, b - 32, d, b - 32 + (t - b)};
  layout.label  = FramePoint{d - 144, b + 82};
  return layout;
}

// A slider below 0.2 opacity counts as moved, so one that was faded out is laid out and shown
// again once the extent returns.
bool CrBodyScaleMoved(float y1, float y1Used, float sliderOpacity) {
  if (sliderOpacity < 0.2f || y1Used == 0)  // a remembered top of 0 gives no ratio: count it as moved
    return true;
  // The change is relative to the remembered top: from 0.5, a top of 0.54 gives 0.08 and is
  // ignored, while 0.56 gives 0.12 and counts.
  float t = (y1 - y1Used) / y1Used;
  return t > 0.1f || t < -0.1f;
}

namespace {

void PageCreate(Page* p, uintptr_t param) {
  p->ctx = reinterpret_cast<CrContext*>(param);
  FrameId label = CrCreateLabel(p->frame, 0x24000, CHILD_LABEL, TEXT_LABEL, L"Label", false);
  FrameSetMouseFlags(label, 0, 0xFFFFFFFF);
  const CtlSliderRange range = {SCALE_MIN, SCALE_MAX};
  FrameCreate(p->frame, 0, CHILD_SLIDER, CrBodyScaleSliderProc, (uintptr_t)&range, L"ScaleSlider");
  FrameId marker = FrameCreate(p->frame, 0, CHILD_MARKER, CrSliderMarkerProc, 0, L"SliderMarker");
  FrameSetMouseFlags(marker, 0, 0xFFFFFFFF);
  // Has to follow the creation of the slider, which it looks up by child code.
  SetSliderFromContext(p);
  FrameApplyForm(p->frame, L"CharCreate-AppearanceBodyScale");
  // Each message registered here has its case in PageMessage.
  for (uint32_t msg : std::initializer_list<uint32_t>{FRAME_MSG_RENDER, CR_MSG_APPEARANCE_CHANGED, CR_MSG_SEX_CHANGED,
                                                      CR_MSG_PROFESSION_CHANGED})
    FrameRegisterMessage(p->frame, msg);
}

// Returns true only for the thumb message, the one case that sets a result of its own.
bool PageMessage(Page* p, const FrameMsgHdr* hdr, void* data, void*, int* rc) {
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: Content(p, static_cast<const FrameBuildRecord*>(data)); break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->childCode == CHILD_SLIDER &&
          (note->notifyId == CTL_SLIDER_NOTIFY_CHANGED || note->notifyId == CTL_SLIDER_NOTIFY_RELEASED)) {
        CrContextSetAppearance(p->ctx, CHAR_APPEARANCE_BODY_SCALE, (int32_t)note->value);
        CrPlaySound(CR_SOUND_SLIDER);
      }
      break;
    }
    case FRAME_MSG_SHOW:
      if (reinterpret_cast<uintptr_t>(data)) {
        FrameFadeOpacity(p->frame, 0, 1, 1, 0);
        SetSliderFromContext(p);
      }
      break;
    // Resetting the remembered top to 1 makes the next render compare afresh: a top of 0.5 then
    // gives -0.5, and the children are laid out for the new size.
    case FRAME_MSG_ARRANGE: {
      // The right half of the root.
      p->y0Used = p->y1Used = 1;
      FramePoint root;
      FrameGetMetrics(0, nullptr, &root, nullptr, nullptr);
      FrameSetRectOrigin(p->frame, FramePoint{root.x / 2, 0}, FramePoint{root.x / 2, root.y});
      break;
    }
    case FRAME_MSG_RENDER: Render(p, static_cast<const FrameRenderRecord*>(data)->elapsed); break;
    // The sender gives up its handle here, so the page releases the previous thumb and keeps this
    // one without duplicating it.
    case CR_BODY_SCALE_MSG_THUMB:
      HandleRelease(p->thumb);
      p->thumb = reinterpret_cast<HGrModel>(data);
      *rc      = 1;
      return true;
    case CR_MSG_APPEARANCE_CHANGED:
    case CR_MSG_SEX_CHANGED:
    case CR_MSG_PROFESSION_CHANGED: SetSliderFromContext(p); break;
    default: break;
  }
  return false;
}

}  // namespace

int CrBodyScaleProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return CrStateProc<Page>(hdr, data, result, nullptr, PageCreate, PageMessage);
}

int CrBodyScaleSliderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
    *query->baseProc = CtlSliderProc;
    // The style is added with OR, so styles already asked for stay set.
    if (query->styles)
      *query->styles |= CTL_SLIDER_STYLE_VERTICAL;
    return 1;
  }
  if (ClassMessage(hdr, data, nullptr))
    return 0;
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* part = static_cast<const FrameAddRectRecord*>(data);
      // Claiming the track without making a model leaves it undrawn. Parts other than track and
      // thumb go on to the next procedure.
      if (part->force == CTL_SLIDER_RECT_TRACK)
        return 1;
      if (part->force != CTL_SLIDER_RECT_THUMB)
        break;
      const MathRect& r = part->rect;
      // Three columns of vertices split the thumb at w - 87. At a width of 400 from x 0 the split
      // is at 313: the right 87 units keep u from 0.83 on at any width, and only the left part
      // stretches. e insets the outer edges by half a unit's share of the texture, here 0.00125.
      float w = r.x1 - r.x0, e = 0.5f / w, mid = 0.8300781f;
      const float vertices[6 * 5] = {r.x0,   r.y0, 0, e,     1 / 64.0f, r.x0,   r.y1, 0, e,     63 / 64.0f,
                                     w - 87, r.y0, 0, mid,   1 / 64.0f, w - 87, r.y1, 0, mid,   63 / 64.0f,
                                     r.x1,   r.y0, 0, 1 - e, 1 / 64.0f, r.x1,   r.y1, 0, 1 - e, 63 / 64.0f};
      const uint16_t indices[12] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};
      // On the thumb's own layer, which is rebuilt with it (a layer left
      // standing would keep every older thumb).
      HGrModel model = MakeModel(6, vertices, 12, indices, CR_TEX_BODY_THUMB, THUMB_LAYER_FLAGS);
      FrameSetLayerModels(hdr->frameId, model ? 1 : 0, &model, part->layer);
      // The page gets a duplicate because it keeps and releases its own handle; the local one is
      // released below.
      if (model)
        FrameSendMessage(FrameGetParent(hdr->frameId), CR_BODY_SCALE_MSG_THUMB, HandleDuplicate(model), nullptr);
      HandleRelease(model);
      return 1;
    }
    case CTL_SLIDER_MSG_GET_LOOK: {
      float* look = static_cast<float*>(data);
      look[0] = 16;
      look[1] = 32;
      // The same half width that CrBodyScaleLayoutFor gives the slider, so the two must change
      // together.
      look[2] = RootWidth() / 2;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int CrSliderMarkerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  static const CrArtGrid kGrid = {CR_ART_SLIDER_MARKER, {32, 32}, {1, 3, 1, 3}, 1};
  return CrArtGridProc(hdr, data, result, kGrid);
}
