// The flash bar, a thin flat bar that flashes white and settles back on a
// critically damped spring, and the game's scroll bar skin.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/img/img.h"
#include "ov/ui/controls/uictlart.h"
#include "ov/ui/controls/uictlprogress.h"

namespace {

// The white unit quad every bar copies: its geometry and material.
HGrGeoset   s_whiteRectangle;
HGrMaterial s_whiteMaterial;

// The spring is put to rest once it no longer changes a colour byte.
const float FLASH_REST_LEVEL    = 0.5f / 255;
// Both limits must hold: on black a level below 0.5 / 255 adds less than half a step to a byte,
// but a bar still moving fast through its target has not settled.
const float FLASH_REST_VELOCITY = 0.01f;

// One per frame, held in the frame's parameter from FRAME_MSG_CREATE to FRAME_MSG_DESTROY. It owns
// a reference to each of its two models and moves and recolours them in place, so a flash or a new
// value builds no geometry.
struct FlashBar {
  FrameId  frame            = 0;
  // The spring's time scale in seconds. It is a divisor in UiCtlProgressSpringStep and must stay
  // above 0.
  float    smoothing        = 0.5f;
  // 0 shows the bar's own colour, 1 pure white.
  float    level            = 0;
  float    target           = 0;
  float    velocity         = 0;
  float    opacity          = 1;
  HGrModel m_backgroundModel = nullptr;
  HGrModel m_foregroundModel = nullptr;
  // Only the three colour bytes are used; the top byte is ignored, as alpha comes from the
  // opacity.
  uint32_t color            = 0xFFFFFFFF;
  UiCtlProgressClock clock;

  // The exact comparisons work because Step sets level and velocity to their rest values. Velocity
  // counts too, since the level may be just crossing the target.
  bool Running() const { return level != target || velocity != 0; }
};

// Null before the create message and after the destroy message.
FlashBar* Flash(const FrameMsgHdr* hdr) { return reinterpret_cast<FlashBar*>(*hdr->param); }

// Must follow a change of level, colour or opacity, and needs both models to exist.
void Recolor(FlashBar* bar) {
  ASSERTMSG(bar->m_backgroundModel, "m_backgroundModel");
  ASSERTMSG(bar->m_foregroundModel, "m_foregroundModel");
  // The opacity is squared: 0.5 gives 63.75, an alpha of 64. Both quads get it, the background as
  // plain black.
  uint32_t alpha = UiCtlProgressAlpha(bar->opacity * bar->opacity * 255);
  GrModelSetSubmodelColor(bar->m_backgroundModel, alpha << 24);
  uint32_t argb = alpha << 24;
  for (unsigned shift = 0; shift < 24; shift += 8) {
    float c = (float)((bar->color >> shift) & 0xFF);
    // Moves the channel toward 255 by the level: 100 at level 0.25 becomes 100 + 38.75, rounded to
    // 139. A channel already at 255 does not change, so a white bar shows no flash.
    argb |= (uint32_t)UiCtlProgressAlpha(c + bar->level * (255 - c)) << shift;
  }
  GrModelSetSubmodelColor(bar->m_foregroundModel, argb);
}

// A model sharing the unit quad's geometry and material.
HGrModel CopyQuad() {
  // The class must have been initialised first. The caller owns the returned model and releases
  // it.
  ASSERTMSG(s_whiteRectangle, "sm_whiteRectangleModel");
  HGrModel model = GrModelCreateSimple(1, &s_whiteRectangle, &s_whiteMaterial, nullptr, nullptr);
  ASSERTMSG(model, "model");
  GrModelSetSortKey(model, 6);
  return model;
}

// Places the unit quad over the rectangle (sides kept above 0).
void Place(HGrModel model, float x0, float y0, float x1, float y1) {
  // An empty or reversed side becomes 0.001, so the scale does not collapse to zero. The bar
  // relies on this before its first layout.
  float w = x1 - x0 > 0.001f ? x1 - x0 : 0.001f;
  float h = y1 - y0 > 0.001f ? y1 - y0 : 0.001f;
  // The matrix is put together in the shared world transform, captured by the model and then
  // cleared, so nothing of it leaks into the next model built.
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformScaleTranslate(GR_TRANSFORM_WORLD, GrPoint3{w, h, 1}, GrPoint3{x0, y0, 0});
  GrModelSetTransform(model, 0);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
}

// Fits both quads to the client size and the engine control's current value. It sends messages, so
// the caller must check that the frame is still valid before using it or the bar again.
void Relayout(FrameId frameId, FlashBar* bar) {
  MathRect rect;
  FrameGetClientRect(&rect, frameId);
  uint32_t current = 0, maximum = 0;
  FrameSendMessage(frameId, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
  FrameSendMessage(frameId, CTL_PROGRESS_MSG_GET_MAX, nullptr, &maximum);
  // A handler may have destroyed the frame, and with it the bar, while answering.
  if (!FrameIsValid(frameId))
    return;
  float s = FrameGetUiScale();
  // Written this way round so that a NaN scale also falls back to 1.
  if (!(s > 0))
    s = 1;
  // Sizes are rounded to whole UI units: at scale 1.5 a width of 100 is 66.67 units, so 67, or
  // 100.5 pixels.
  float W = std::nearbyint((rect.x1 - rect.x0) / s) * s;
  float H = std::nearbyint((rect.y1 - rect.y0) / s) * s;
  // A maximum of 0 counts as empty and a value above the maximum as full.
  float f = maximum ? (float)current / (float)maximum : 0;
  f       = f < 1 ? f : 1;
  // One unit on either side stays background. At scale 1, a width of 100 and 40 of 100, this is 98
  // x 0.4 = 39.2, so 39, and the foreground runs from 1 to 40.
  float units = std::nearbyint((W - 2 * s) * f / s);
  Place(bar->m_backgroundModel, 0, 0, W, H);
  Place(bar->m_foregroundModel, s, s, s + (units > 0.001f ? units : 0.001f) * s, H - s);
}

void Step(FlashBar* bar, float dt) {
  UiCtlProgressSpringStep(&bar->level, &bar->velocity, bar->target, bar->smoothing, dt);
  if (std::fabs(bar->level - bar->target) < FLASH_REST_LEVEL && std::fabs(bar->velocity) < FLASH_REST_VELOCITY) {
    // The spring only approaches its target, so without this jump Running would stay true and the
    // clock registered long after the last visible change.
    bar->level    = bar->target;
    bar->velocity = 0;
  }
}

// ---------------------------------------------------------------------------
// Scroll bar skin.

HFrameImageList s_scrollArrows[2];  // normal look, style 0x2000

// The result also serves as the index into s_scrollArrows.
bool AltLook(FrameId frameId) { return FrameTestStyles(frameId, CTL_SCROLL_STYLE_HORIZONTAL) != 0; }

}  // namespace

void UiCtlProgressSpringStep(float* level, float* velocity, float target, float smoothing, float dt) {
  // The spring's rate: a smoothing of 0.5 s gives 4 per second.
  float w     = 2 / smoothing;
  float x     = w * dt;
  // Stands in for exp(-x) using the first four terms of exp(x). For x >= 0 it lies between 0 and
  // 1, so a long step cannot blow the level up.
  float decay = 1 / (1 + x + x * x / 2 + x * x * x / 6);
  float d     = *level - target;
  // d and k are taken from the old state before either output is written. From level 1 at rest
  // with target 0, w = 4 and dt = 1/60, k is 0.0667 and decay 0.9355, giving level 0.9979 and
  // velocity -0.2495.
  float k     = (*velocity + w * d) * dt;
  *level      = target + (d + k) * decay;
  *velocity   = (*velocity - w * k) * decay;
}

// Works in two stages: the first switch handles the class messages and the bar's creation and
// destruction, which must work without a FlashBar, and the second runs only once there is one.
int UiCtlProgressFlashProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlProgressProc;
      return 1;
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_whiteRectangle, "!sm_whiteRectangleModel");
      HGrTexture texture = GrTextureCreateSolidColor(0xFFFFFFFF, 0);
      unsigned   op      = 7;
      uint32_t   flags   = 26;
      s_whiteMaterial = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 0);
      // The material keeps the texture alive from here, so the local reference can go.
      HandleRelease(texture);
      // x, y, z, u, v of a 1 x 1 square, so the scale in Place is directly the size in pixels. v
      // runs against y.
      const float    v[4][5] = {{0, 1, 0, 0, 0}, {0, 0, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, 0, 0, 1, 1}};
      const uint16_t idx[6]  = {1, 0, 3, 3, 0, 2};
      s_whiteRectangle = GrGeosetCreate(4, 0x101, v, 6, idx, 0);
      ASSERTMSG(s_whiteRectangle, "sm_whiteRectangleModel");
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      HandleRelease(s_whiteRectangle);
      HandleRelease(s_whiteMaterial);
      // Cleared so that a later class initialisation passes its assertion and creates them anew.
      s_whiteRectangle = nullptr;
      s_whiteMaterial  = nullptr;
      return 0;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      ASSERTMSG(s_whiteRectangle, "sm_whiteRectangleModel");
      FlashBar* bar = new FlashBar;
      bar->frame = frameId;
      // Both models must exist before Recolor, which asserts them.
      bar->m_backgroundModel = CopyQuad();
      bar->m_foregroundModel = CopyQuad();
      *hdr->param = reinterpret_cast<uintptr_t>(bar);
      // The skin works the opacity into its model colours itself, on FRAME_MSG_OPACITY.
      FrameSetOwnOpacity(frameId, true);
      Recolor(bar);
      // The engine control's values cannot be read yet, so the quads stay 0.001 in size until
      // FRAME_MSG_CREATED lays them out.
      Place(bar->m_backgroundModel, 0, 0, 0, 0);
      Place(bar->m_foregroundModel, 0, 0, 0, 0);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      if (FlashBar* bar = Flash(hdr)) {
        HandleRelease(bar->m_backgroundModel);
        HandleRelease(bar->m_foregroundModel);
        delete bar;
        *hdr->param = 0;
      }
      return 0;
    default:
      break;
  }
  FlashBar* bar = Flash(hdr);
  // Messages outside the bar's lifetime go straight on.
  if (!bar)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
      // The engine control below is complete now: its values can be read.
      Relayout(frameId, bar);
      break;
    case FRAME_MSG_GET_INSETS:
      ASSERTMSG(result, "clientBorder");
      *static_cast<MathRect*>(result) = {0, 0, 0, 0};
      return 1;
    case FRAME_MSG_MEASURE: {
      // The engine control measures first and only the height is replaced: three units, one for
      // the fill and one of background above and below it.
      FrameCallNextProc(hdr, data, result);
      static_cast<FrameMeasureRecord*>(data)->size[1] = 3 * FrameGetUiScale();
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      Relayout(frameId, bar);
      // Relayout may have ended with the frame destroyed, in which case the message must not be
      // passed on.
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_OPACITY: {
      float opacity = *static_cast<const float*>(data);
      if (opacity != bar->opacity) {
        bar->opacity = opacity;
        Recolor(bar);
      }
      return 1;
    }
    case FRAME_MSG_TIME_ELAPSED:
      // The broadcast also arrives while only the engine control's value is running, and the
      // spring is then left alone.
      if (bar->Running()) {
        Step(bar, static_cast<const FrameElapsedRecord*>(data)->elapsed);
        Recolor(bar);
        // Asked after the step, so the registration can be dropped in the same broadcast that
        // brings the spring to rest.
        bar->clock.Update(frameId, bar->Running());
      }
      break;
    case CTL_PROGRESS_MSG_DRAW_BAR: {
      // A bit per content layer: 0 is the background, 1 the foreground. The same two models are
      // handed over again.
      uint32_t dirty = static_cast<const CtlProgressDrawData*>(data)->build->layers;
      if (dirty & 1)
        FrameSetLayerModels(frameId, 1, &bar->m_backgroundModel, 0);
      if (dirty & 2)
        FrameSetLayerModels(frameId, 1, &bar->m_foregroundModel, 1);
      return 1;
    }
    case CTL_PROGRESS_MSG_REBUILD:
      // A change of value or maximum only moves the existing quads, so no layer has to be rebuilt.
      if (reinterpret_cast<uintptr_t>(data) & 3)
        Relayout(frameId, bar);
      return 1;
    case UI_CTL_PROGRESS_FLASH_MSG_FLASH:
      // The velocity is kept, so a flash during an earlier one starts from white with the speed
      // the spring had.
      bar->level = 1;
      Recolor(bar);
      bar->clock.Update(frameId, bar->Running());
      return 1;
    case UI_CTL_PROGRESS_FLASH_MSG_SET_COLOR: {
      uint32_t color = (uint32_t)reinterpret_cast<uintptr_t>(data);
      if (color != bar->color) {
        bar->color = color;
        Recolor(bar);
      }
      return 1;
    }
    default:
      // The clock sees the remaining messages, so it can follow the engine control's speed changes
      // and its arrival.
      return bar->clock.PassOn(hdr, data, result, bar->Running());
  }
  return FrameCallNextProc(hdr, data, result);
}

// Keeps no data per frame: the look follows from the style and the pressed part is asked of the
// engine control while drawing.
int UiCtlScrollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlScrollProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
      for (unsigned look = 0; look < 2; ++look) {
        wchar_t name[3];
        FileIdToName(look ? UI_CTL_ART_SCROLL_ARROWS_ALT : UI_CTL_ART_SCROLL_ARROWS, name);
        // The 64 x 16 art is cut into four 16 x 16 images: 0 and 1 are the start and end arrows, 2
        // and 3 the same two pressed.
        s_scrollArrows[look] =
            FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{16, 16}, GrDims{64, 16}, name, 4);
      }
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      for (HFrameImageList& list : s_scrollArrows) {
        HandleRelease(list);
        list = nullptr;
      }
      return 0;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* part = static_cast<const FrameAddRectRecord*>(data);
      // Parts other than the two arrows, the track and the thumb are left to the engine control.
      if (part->force < CTL_SCROLL_RECT_END_ARROW || part->force > CTL_SCROLL_RECT_THUMB)
        break;
      bool alt = AltLook(frameId);
      // Relies on the order of the part values: the end arrow, then the start arrow, then the
      // track and thumb.
      if (part->force <= CTL_SCROLL_RECT_START_ARROW) {
        uint32_t pressed = 0;
        FrameSendMessage(frameId, CTL_SCROLL_MSG_GET_ELEMENT, nullptr, &pressed);
        // The query may have destroyed the frame, so nothing may be added to it unchecked.
        if (!FrameIsValid(frameId))
          return 1;
        uint32_t image = part->force == CTL_SCROLL_RECT_END_ARROW ? (pressed == part->force ? 3 : 1)
                                                                  : (pressed == part->force ? 2 : 0);
        FrameAddImageListImage(frameId, part->rect, s_scrollArrows[alt], image, part->layer, part->outModel);
        return 1;
      }
      wchar_t name[3];
      if (part->force == CTL_SCROLL_RECT_TRACK) {
        FileIdToName(alt ? UI_CTL_ART_SCROLL_TRACK_ALT : UI_CTL_ART_SCROLL_TRACK, name);
        FrameAddArt(frameId, part->rect, name, FramePoint{16, 16}, FramePoint{0, 0}, FramePoint{16, 16}, 7, 0,
                    part->layer, part->outModel);
      } else {
        FileIdToName(alt ? UI_CTL_ART_SCROLL_THUMB_ALT : UI_CTL_ART_SCROLL_THUMB, name);
        FrameAddArtGrid(frameId, part->rect, name, FramePoint{16, 16}, 7, 0, part->layer, part->outModel);
      }
      return 1;
    }
    case CTL_SCROLL_MSG_GET_SIZES: {
      float* sizes = static_cast<float*>(data);
      // Must match the 16 pixel arrow images above; the engine control takes the bar's thickness
      // from it.
      sizes[0] = 16;
      sizes[1] = 16;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
