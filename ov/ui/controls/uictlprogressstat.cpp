// The stat bar (health and energy: a fill chosen by skin and team colour
// with a cross-fade, a cap overlay, a frame, centred text with rate arrows
// and status overlays) and the bordered bar (a coloured fill and marker
// with a coloured border, both colours fading, and rate arrows).
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/ui/controls/uictlart.h"
#include "ov/ui/controls/uictlprogress.h"

namespace {

// Slots 0 to 9 of s_statFills hold the art fills and 10 to 17 the tinted team-health copies. 18 is
// both the size of the array and the value for no art, so an index has to be tested against it
// before it is used.
enum : uint32_t {
  FILL_SOURCE_INDICES                 = 18,  // 18: no art
  FILL_SOURCE_INDEX_CAP               = 7,
  FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST = 10,
  FILL_SOURCE_INDEX_TEAM_HEALTH_TERM  = 18,
  STAT_ART_FILLS                      = 10,
  STAT_DIMMED_ALPHA                   = 60,
  TEAM_COLOR_LAST                     = 7,  // team colour 0 is drawn as 7
};

const float STAT_FADE   = 0.2f;
const float COLOR_FADE  = 0.5f;

// Filled at class init and released at class shutdown. The bars share these entries and keep only
// an index into them, so a bar must not release a material itself.
UiCtlFillSource s_statFills[FILL_SOURCE_INDICES];
UiCtlFillSource s_borderBase;
UiCtlFillSource s_borderMarker;

// No art (18) comes out as null, which StatBuild hands on to UiCtlProgressFillOrPlaceholder as it
// is.
const UiCtlFillSource* StatSource(uint32_t fill) { return fill < FILL_SOURCE_INDICES ? &s_statFills[fill] : nullptr; }

// Each entry is reset after its release, so no stale material handle stays behind and the asserts
// in the bordered bar's class init hold when the class is set up again.
void ReleaseFills(UiCtlFillSource* fills, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    HandleRelease(fills[i].material);
    fills[i] = UiCtlFillSource{};
  }
}

// ---------------------------------------------------------------------------
// Stat bar.

struct StatBar {
  FrameId            frame = 0;
  UiCtlLayerModels   models;
  // Time left in the cross-fade: set to STAT_FADE when the fill changes, counted down by the time
  // message, and 0 when no fade runs.
  float              fade         = 0;
  uint32_t           previousFill = FILL_SOURCE_INDICES;
  HGrModel           fadeModel    = nullptr;  // kept in layer 5's list
  uint32_t           currentFill  = FILL_SOURCE_INDICES;
  // Drawn only while below the bar's maximum; the high starting value keeps the cap off until one
  // is set.
  uint32_t           cap          = 0xFFFFFFFF;
  int32_t            arrows       = 0;
  uint32_t           skin         = UI_CTL_PROGRESS_STAT_SKINS;
  uint32_t           m_teamColorId = COLOR_IDS;
  float              textWidth    = 0;
  // Two independent bits, 1 and 2, one for each status message; with neither set no status overlay
  // is drawn.
  uint32_t           status       = 0;
  UiCtlProgressClock clock;
};

// Picks the slot from the skin alone when there is no team colour (COLOR_IDS), otherwise from the
// team colour, which has art for skin 5 only.
uint32_t StatFillFor(uint32_t skin, uint32_t colorId) {
  if (colorId == COLOR_IDS) {
    // The table steps over slot 7, which belongs to the cap: skin 6 gives fill 6, skin 7 gives 8
    // and skin 8 gives 9. The entry after that is no art, the state of a bar whose skin has not
    // been set.
    static const uint8_t fills[UI_CTL_PROGRESS_STAT_SKINS + 1] = {0, 1, 2, 3, 4, 5, 6, 8, 9, FILL_SOURCE_INDICES};
    return fills[skin];
  }
  // Another skin combined with a team colour gets no art rather than its untinted fill.
  if (skin != 5)
    return FILL_SOURCE_INDICES;
  ASSERTMSG(colorId < FILL_SOURCE_INDEX_TEAM_HEALTH_TERM - FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST,
            "m_teamColorId < (FILL_SOURCE_INDEX_TEAM_HEALTH_TERM - FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST)");
  // Team colour 3 gives slot 13, where PlaceTeamFills put its copy.
  return FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST + colorId;
}

// Shared by the rebuild and the time message, so a model rebuilt in the middle of a fade gets the
// same alpha as one that was merely stepped.
uint8_t StatFadeAlpha(const StatBar* bar) {
  return UiCtlProgressAlpha((1 - UiCtlProgressSmooth(bar->fade, STAT_FADE)) * 255);
}

// Called after a change of skin or team colour. Both can lead to the same slot as before, and then
// nothing is rebuilt and a running fade goes on.
void StatChooseFill(FrameId frameId, StatBar* bar) {
  uint32_t fill = StatFillFor(bar->skin, bar->m_teamColorId);
  if (fill == bar->currentFill)
    return;
  // A change during a fade starts again from the fill that was fading in; the older one is
  // dropped.
  bar->previousFill = bar->currentFill;
  bar->currentFill  = fill;
  bool bothArt      = bar->previousFill < FILL_SOURCE_INDICES && fill < FILL_SOURCE_INDICES;
  // A fade needs art on both sides, so the first skin a bar gets appears at once. A dimmed bar
  // does not fade either, because StatBuild gives its models one fixed alpha.
  bar->fade         = bothArt && !FrameTestStyles(frameId, UI_CTL_PROGRESS_STAT_STYLE_DIMMED) ? STAT_FADE : 0;
  bar->clock.Update(frameId, bar->fade > 0);
  // The new fill goes into the fill layer and the old one into the overlay layer above it, so both
  // have to be rebuilt, also when there is no fade and an old overlay must go.
  FrameInvalidateLayers(frameId, (1u << UI_CTL_PROGRESS_LAYER_FILL) | (1u << UI_CTL_PROGRESS_LAYER_OVERLAY));
}

// The model goes into the caller's list, which is what releases it later. The returned handle is
// the same one without a further reference: a caller that keeps it must forget it when the list is
// released. Null means that nothing was added.
HGrModel AddGrid(FrameId frameId, const MathRect& rect, uint32_t artId, float size, uint32_t layer,
                 CArray<HGrModel>* models) {
  wchar_t name[3];
  FileIdToName(artId, name);
  HGrModel model = nullptr;
  FrameAddArtGrid(frameId, rect, name, FramePoint{size, size}, 7, 26, layer, &model);
  if (model)
    models->Add(model);
  return model;
}

MathRect Grown(const MathRect& r, float dx, float dy) { return {r.x0 - dx, r.y0 - dy, r.x1 + dx, r.y1 + dy}; }

// Rebuilds just the layers marked in the draw record: releases their models, builds new ones in
// the work rect, turns them for a vertical bar and sets the alphas last, when the new models
// exist.
void StatBuild(FrameId frameId, StatBar* bar, const CtlProgressDrawData* draw) {
  uint32_t dirty = draw->build->layers;
  bar->models.Release(dirty);
  // The fade model belongs to the overlay's list, which was just released, so the pointer would
  // dangle.
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_OVERLAY))
    bar->fadeModel = nullptr;
  bool     vertical = false;
  MathRect r        = UiCtlProgressWorkRect(draw->build->clientRect, &vertical);
  // The old models are already gone here, so a bar without a usable rect shows nothing in these
  // layers.
  if (!MathRectIsValid(r))
    return;
  uint32_t styles = FrameTestStyles(frameId, 0xFFFFFFFF);
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_FILL))
    bar->models.Put(frameId, UI_CTL_PROGRESS_LAYER_FILL,
                    UiCtlProgressFillOrPlaceholder(r, StatSource(bar->currentFill), draw->current, draw->max));
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_OVERLAY)) {
    // Cap and old fill share this layer and the cap wins: with a cap of 80 and a maximum of 100
    // the cap fill is built at 80 of 100, and a change of fill then shows without a visible fade.
    if (bar->cap < draw->max) {
      bar->models.Put(frameId, UI_CTL_PROGRESS_LAYER_OVERLAY,
                      UiCtlProgressBuildFill(r, s_statFills[FILL_SOURCE_INDEX_CAP], bar->cap, draw->max));
    } else if (bar->fade > 0) {
      bar->models.Put(frameId, UI_CTL_PROGRESS_LAYER_OVERLAY,
                      UiCtlProgressFillOrPlaceholder(r, StatSource(bar->previousFill), draw->current, draw->max));
      // Remembered so that the time message can change its alpha without rebuilding the layer.
      bar->fadeModel = *bar->models.layers[UI_CTL_PROGRESS_LAYER_OVERLAY].Top();
    }
  }
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_ART)) {
    CArray<HGrModel>* art = &bar->models.layers[UI_CTL_PROGRESS_LAYER_ART];
    AddGrid(frameId, Grown(r, 2, 2), UI_CTL_ART_STAT_FRAME, 16, UI_CTL_PROGRESS_LAYER_ART, art);
    if (styles & UI_CTL_PROGRESS_STAT_STYLE_WIDE_FRAME)
      AddGrid(frameId, Grown(r, 7, 2), UI_CTL_ART_STAT_FRAME_WIDE, 32, UI_CTL_PROGRESS_LAYER_ART, art);
  }
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_TOP)) {
    float fontHeight = FrameGetFontHeight(frameId);
    bool  always     = (styles & UI_CTL_PROGRESS_STAT_STYLE_TEXT_ALWAYS) != 0;
    // Text needs a horizontal bar at least 0.85 of the font height tall: a font height of 20 needs
    // 17. The text-always style skips both tests.
    bool  drawn      = draw->text && (always || (!vertical && 0.85f * fontHeight <= r.y1 - r.y0));
    if (drawn) {
      // Widening the rect by the same amount on both sides keeps the text centred on the bar while
      // letting it run past the ends.
      float    wide = always ? 5000 : 0;
      MathRect text = {r.x0 - wide, r.y0 - 1, r.x1 + wide, r.y1 - 1};
      MathRect bounds = {0, 0, 0, 0};
      FrameTextParams params = {FRAME_TEXT_OUT_BOUNDS, &bounds, nullptr, nullptr, nullptr};
      FrameAddText(frameId, draw->text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, text, 21, FRAME_TEXT_STYLE_DEFAULT, 16,
                   0xFFF0F0F0, &params, &bar->models.layers[UI_CTL_PROGRESS_LAYER_TOP], UI_CTL_PROGRESS_LAYER_TOP);
      // If the frame was destroyed while the text was added, SkinBar has deleted the bar with it,
      // so nothing of the bar may be touched from here on.
      if (!FrameIsValid(frameId))
        return;
      // The widest text so far: the arrows stay put when the text shortens.
      float width = bounds.x1 - bounds.x0;
      if (width > bar->textWidth)
        bar->textWidth = width;
    }
    // The arrows share the text's layer because their place depends on the text width; without
    // text they are placed for a width of 0.
    if (bar->arrows)
      UiCtlProgressAddRateArrows(frameId, UI_CTL_PROGRESS_LAYER_TOP, r, bar->arrows, fontHeight,
                                 drawn ? bar->textWidth : 0, &bar->models.layers[UI_CTL_PROGRESS_LAYER_TOP]);
  }
  if ((dirty & (1u << UI_CTL_PROGRESS_LAYER_STATUS)) && bar->status) {
    // Both bits give A, bit 2 alone gives B and bit 1 alone gives C.
    uint32_t art = (bar->status & 2) ? ((bar->status & 1) ? UI_CTL_ART_STAT_STATUS_A : UI_CTL_ART_STAT_STATUS_B)
                                     : UI_CTL_ART_STAT_STATUS_C;
    AddGrid(frameId, Grown(r, 2, 2), art, 16, UI_CTL_PROGRESS_LAYER_STATUS,
            &bar->models.layers[UI_CTL_PROGRESS_LAYER_STATUS]);
  }
  // Only the layers rebuilt now are turned; the others were turned when they were built.
  if (vertical)
    bar->models.TurnBack(dirty);
  // Dimming takes precedence over the fade alpha. It is applied to the rebuilt layers only, since
  // the remaining models still carry it from their own build.
  if (styles & UI_CTL_PROGRESS_STAT_STYLE_DIMMED)
    bar->models.SetAlpha(dirty, STAT_DIMMED_ALPHA);
  else if (bar->fadeModel)
    GrModelSetAlpha(bar->fadeModel, StatFadeAlpha(bar));
}

// A status bit; when it changes the overlay is rebuilt.
void StatSetStatus(FrameId frameId, StatBar* bar, uint32_t bit, uintptr_t value) {
  uint32_t status = value ? bar->status | bit : bar->status & ~bit;
  if (status == bar->status)
    return;
  bar->status = status;
  FrameInvalidateLayers(frameId, 1u << UI_CTL_PROGRESS_LAYER_STATUS);
}

// ---------------------------------------------------------------------------
// Bordered bar.

struct ColorFade {
  // Time left, counted down from COLOR_FADE; at 0 the target colour is shown exactly.
  float    fade = 0;
  uint32_t from = 0xFFFFFFFF, to = 0xFFFFFFFF;
  HGrModel model = nullptr;  // kept in the layer's list

  uint32_t Shown() const { return fade > 0 ? UiCtlProgressBlendColor(fade, from, to) : to; }
  void     Start(uint32_t color) {
    // The colour on screen has to be read before the target and the time are overwritten. A fade
    // interrupted halfway then goes on from its blended colour instead of jumping.
    from = Shown();
    to   = color;
    fade = COLOR_FADE;
    Apply();
  }
  void Step(float dt) {
    if (fade <= 0)
      return;
    // Stops at exactly 0: steps of 0.3 take 0.5 to 0.2 and then to 0, not to -0.1.
    fade = fade - dt > 0 ? fade - dt : 0;
    Apply();
  }
  void Apply() const {
    // Without a model the colour is merely kept; BorderBuild applies it once the model is built.
    if (model)
      GrModelSetSubmodelColor(model, Shown());
  }
};

struct BorderBar {
  FrameId            frame  = 0;
  UiCtlLayerModels   models;
  int32_t            arrows = 0;
  ColorFade          border, fill;
  UiCtlProgressClock clock;

  // The two colours fade independently but share one clock, which has to run until both are done.
  bool Running() const { return border.fade > 0 || fill.fade > 0; }
};

// Makes one of the two border fills, using the whole texture. The texture handle is given up once
// the material is made, so the material is all that ReleaseFills has to release.
void InitBorderFill(UiCtlFillSource* fill, uint32_t artId) {
  HGrTexture texture = UiCtlProgressLoadArt(artId, 48);
  unsigned   op      = 7;
  uint32_t   flags   = 410;
  fill->material     = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 0);
  HandleRelease(texture);
  fill->texLeft = 0, fill->texTop = 0, fill->texRight = 1, fill->texBottom = 1;
  fill->width = 16, fill->height = 16, fill->headStart = 6, fill->headEnd = 5;
}

void BorderBuild(FrameId frameId, BorderBar* bar, const CtlProgressDrawData* draw) {
  uint32_t dirty = draw->build->layers;
  bar->models.Release(dirty);
  // Both colour fades point at models in the lists just released. Clearing them before the rect
  // test means that a later colour change finds null, not a dead handle.
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_FILL))
    bar->fill.model = nullptr;
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_TOP))
    bar->border.model = nullptr;
  bool     vertical = false;
  MathRect r        = UiCtlProgressWorkRect(draw->build->clientRect, &vertical);
  if (!MathRectIsValid(r))
    return;
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_FILL)) {
    // Base and marker are built from the same value and maximum so that they line up; only the
    // base takes the fading fill colour.
    HGrModel model = UiCtlProgressBuildFill(r, s_borderBase, draw->current, draw->max);
    bar->models.Put(frameId, UI_CTL_PROGRESS_LAYER_FILL, model);
    bar->fill.model = model;
    // A new model does not know the current colour, which may be in the middle of a fade.
    bar->fill.Apply();
  }
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_OVERLAY))
    bar->models.Put(frameId, UI_CTL_PROGRESS_LAYER_OVERLAY,
                    UiCtlProgressBuildFill(r, s_borderMarker, draw->current, draw->max));
  // This skin draws no text, so the arrows get a text width of 0.
  if ((dirty & (1u << UI_CTL_PROGRESS_LAYER_ART)) && bar->arrows)
    UiCtlProgressAddRateArrows(frameId, UI_CTL_PROGRESS_LAYER_ART, r, bar->arrows, FrameGetFontHeight(frameId), 0,
                               &bar->models.layers[UI_CTL_PROGRESS_LAYER_ART]);
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_TOP)) {
    bar->border.model = AddGrid(frameId, Grown(r, 3, 3), UI_CTL_ART_BORDER_FRAME, 16, UI_CTL_PROGRESS_LAYER_TOP,
                                &bar->models.layers[UI_CTL_PROGRESS_LAYER_TOP]);
    // AddGrid may have returned null, which Apply accepts.
    bar->border.Apply();
  }
  if (vertical)
    bar->models.TurnBack(dirty);
}

// The skin's per-bar object, made on creation and freed on destruction;
// null for those two messages (and when there is none).
template <class T>
T* SkinBar(const FrameMsgHdr* hdr) {
  // The frame's parameter slot holds the pointer between messages. Callers deal with the class
  // messages before coming here, so the slot is not read for those.
  T* bar = reinterpret_cast<T*>(*hdr->param);
  if (hdr->msgId == FRAME_MSG_CREATE) {
    ASSERTMSG(!bar, "!*hdr.param");
    bar         = new T;
    bar->frame  = hdr->frameId;
    *hdr->param = reinterpret_cast<uintptr_t>(bar);
    return nullptr;
  }
  if (hdr->msgId == FRAME_MSG_DESTROY) {
    if (bar) {
      // The models of all layers are released before the object that lists them goes away.
      bar->models.Release(~0u);
      delete bar;
      *hdr->param = 0;
    }
    return nullptr;
  }
  return bar;
}

// The next procedure measures first and only the height is then replaced, so its width stays. A
// font height of 20 gives 22.
int MeasureFontHeight(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameCallNextProc(hdr, data, result);
  static_cast<FrameMeasureRecord*>(data)->size[1] = FrameGetFontHeight(hdr->frameId) + 2;
  return 1;
}

}  // namespace

// One tinted copy of the team-health art per team colour (colour 0 as 7).
static void PlaceTeamFills(UiCtlFillBuilder* builder) {
  HGrTexture team = UiCtlProgressLoadArt(UI_CTL_ART_STAT_TEAM_HEALTH, 112);
  // Colours 0 to 7 go to slots 10 to 17, the order StatFillFor counts on; slots 10 and 17 end up
  // with the same tint.
  for (uint32_t c = 0; c < FILL_SOURCE_INDEX_TEAM_HEALTH_TERM - FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST; ++c)
    builder->Place(UiCtlProgressTintedCopy(team, c ? c : TEAM_COLOR_LAST), FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST + c);
  HandleRelease(team);
}

// Sets up the shared fills and takes the rate arrows; the class shutdown message gives both back.
void UiCtlProgressInitStatFills() {
  UiCtlProgressBuildFills(s_statFills, FILL_SOURCE_INDICES, 16, UI_CTL_ART_STAT_FILL_FIRST, STAT_ART_FILLS, 5, 4,
                          PlaceTeamFills);
  UiCtlProgressAcquireRateArrows();
}

const UiCtlFillSource* UiCtlProgressStatFill(uint32_t index) { return StatSource(index); }

int UiCtlProgressStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlProgressProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
      UiCtlProgressInitStatFills();
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ReleaseFills(s_statFills, FILL_SOURCE_INDICES);
      UiCtlProgressReleaseRateArrows();
      return 0;
    default:
      break;
  }
  // Creation and destruction also come back null, so the base control still gets those messages.
  StatBar* bar = SkinBar<StatBar>(hdr);
  if (!bar)
    return FrameCallNextProc(hdr, data, result);
  // The setter messages carry their value in the data pointer itself; the others use it as a real
  // pointer.
  uintptr_t value = reinterpret_cast<uintptr_t>(data);
  switch (hdr->msgId) {
    case FRAME_MSG_GET_INSETS:
      ASSERTMSG(result, "clientBorder");
      // The inset of 2 matches the frame art, which StatBuild draws 2 outside the work rect. With
      // the wide frame no room is reserved.
      if (FrameTestStyles(frameId, UI_CTL_PROGRESS_STAT_STYLE_WIDE_FRAME))
        *static_cast<MathRect*>(result) = {0, 0, 0, 0};
      else
        *static_cast<MathRect*>(result) = {2, 2, 2, 2};
      return 1;
    case FRAME_MSG_MEASURE:
      return MeasureFontHeight(hdr, data, result);
    case FRAME_MSG_TIME_ELAPSED:
      // While the fade runs only the old fill's alpha changes. When it reaches 0 the layers are
      // rebuilt, and StatBuild then leaves the old fill out.
      if (bar->fade > 0) {
        float dt  = static_cast<const FrameElapsedRecord*>(data)->elapsed;
        bar->fade = bar->fade - dt > 0 ? bar->fade - dt : 0;
        if (bar->fade == 0)
          FrameInvalidateLayers(frameId, (1u << UI_CTL_PROGRESS_LAYER_FILL) | (1u << UI_CTL_PROGRESS_LAYER_OVERLAY));
        else if (bar->fadeModel)
          GrModelSetAlpha(bar->fadeModel, StatFadeAlpha(bar));
        // Passes false on the last step, as no fade is left to be timed.
        bar->clock.Update(frameId, bar->fade > 0);
      }
      // The base control gets the elapsed time as well.
      break;
    case CTL_PROGRESS_MSG_DRAW_BAR:
      StatBuild(frameId, bar, static_cast<const CtlProgressDrawData*>(data));
      return 1;
    case CTL_PROGRESS_MSG_REBUILD: {
      // Value 1 rebuilds the fill, 2 the fill and the overlay, 4 the text layer. The bits add up:
      // 5 rebuilds fill and text but leaves the overlay.
      uint32_t layers = ((value & 1) ? 1u << UI_CTL_PROGRESS_LAYER_FILL : 0) |
                        ((value & 2) ? (1u << UI_CTL_PROGRESS_LAYER_FILL) | (1u << UI_CTL_PROGRESS_LAYER_OVERLAY) : 0) |
                        ((value & 4) ? 1u << UI_CTL_PROGRESS_LAYER_TOP : 0);
      if (layers)
        FrameInvalidateLayers(frameId, layers);
      return 1;
    }
    case FRAME_MSG_DECODED_TEXT:
    case CTL_PROGRESS_MSG_SET_CODED: {
      // The engine control rebuilds its own text layer; this skin draws the
      // text over the frame, in layer 8.
      int answer = FrameCallNextProc(hdr, data, result);
      // The base control's handling may have destroyed the frame.
      if (FrameIsValid(frameId))
        FrameInvalidateLayers(frameId, 1u << UI_CTL_PROGRESS_LAYER_TOP);
      return answer;
    }
    case UI_CTL_PROGRESS_STAT_MSG_STATUS_0:
      StatSetStatus(frameId, bar, 1, value);
      return 1;
    case UI_CTL_PROGRESS_STAT_MSG_STATUS_1:
      StatSetStatus(frameId, bar, 2, value);
      return 1;
    case UI_CTL_PROGRESS_STAT_MSG_SET_CAP:
      if ((uint32_t)value != bar->cap) {
        bar->cap = (uint32_t)value;
        FrameInvalidateLayers(frameId, 1u << UI_CTL_PROGRESS_LAYER_OVERLAY);
      }
      return 1;
    case UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS:
      if ((int32_t)value != bar->arrows) {
        bar->arrows = (int32_t)value;
        FrameInvalidateLayers(frameId, 1u << UI_CTL_PROGRESS_LAYER_TOP);
      }
      return 1;
    case UI_CTL_PROGRESS_STAT_MSG_SET_SKIN:
      ASSERTMSG(value <= UI_CTL_PROGRESS_STAT_SKINS, "skin <= UI_CTL_PROGRESS_STAT_SKINS");
      if (value != bar->skin) {
        bar->skin = (uint32_t)value;
        StatChooseFill(frameId, bar);
      }
      return 1;
    case UI_CTL_PROGRESS_STAT_MSG_SET_COLOR: {
      // Team colours come from the game server: an unknown id shows no colour.
      uint32_t colorId = (uint32_t)value;
      // The full value is tested before it is cut to 32 bits, so a large one cannot pass as a
      // known colour. COLOR_IDS itself is accepted and means no team colour.
      if (value > COLOR_IDS) {
        // One flag for all bars, so a repeated bad id does not flood the log.
        static bool s_logged;
        if (!s_logged) {
          s_logged = true;
          LogMsg(2, "UiCtlProgressStat: team colour %u unknown, shown as none", (unsigned)colorId);
        }
        colorId = COLOR_IDS;
      }
      if (colorId != bar->m_teamColorId) {
        bar->m_teamColorId = colorId;
        StatChooseFill(frameId, bar);
      }
      return 1;
    }
    default:
      return bar->clock.PassOn(hdr, data, result, bar->fade > 0);
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlProgressBorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlProgressProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
      // A second init without a shutdown between would overwrite live materials; ReleaseFills
      // clears them, so init after shutdown passes.
      ASSERTMSG(!s_borderBase.material, "!sm_fillBaseFillSource.material");
      ASSERTMSG(!s_borderMarker.material, "!sm_fillMarkerFillSource.material");
      InitBorderFill(&s_borderBase, UI_CTL_ART_BORDER_BASE);
      InitBorderFill(&s_borderMarker, UI_CTL_ART_BORDER_MARKER);
      UiCtlProgressAcquireRateArrows();
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ReleaseFills(&s_borderBase, 1);
      ReleaseFills(&s_borderMarker, 1);
      UiCtlProgressReleaseRateArrows();
      return 0;
    default:
      break;
  }
  BorderBar* bar = SkinBar<BorderBar>(hdr);
  if (!bar)
    return FrameCallNextProc(hdr, data, result);
  uintptr_t value = reinterpret_cast<uintptr_t>(data);
  switch (hdr->msgId) {
    case FRAME_MSG_GET_INSETS:
      ASSERTMSG(result, "clientBorder");
      *static_cast<MathRect*>(result) = {2, 2, 2, 2};
      return 1;
    case FRAME_MSG_MEASURE:
      return MeasureFontHeight(hdr, data, result);
    case FRAME_MSG_TIME_ELAPSED:
      // Step changes the colours on the existing models, so no layer is rebuilt for a fade.
      if (bar->Running()) {
        float dt = static_cast<const FrameElapsedRecord*>(data)->elapsed;
        bar->border.Step(dt);
        bar->fill.Step(dt);
        bar->clock.Update(frameId, bar->Running());
      }
      break;
    case CTL_PROGRESS_MSG_DRAW_BAR:
      BorderBuild(frameId, bar, static_cast<const CtlProgressDrawData*>(data));
      return 1;
    case CTL_PROGRESS_MSG_REBUILD:
      // Base and marker both depend on value and maximum, so either bit rebuilds both. Bit 4 alone
      // does nothing, as there is no text here.
      if (value & 3)
        FrameInvalidateLayers(frameId, (1u << UI_CTL_PROGRESS_LAYER_FILL) | (1u << UI_CTL_PROGRESS_LAYER_OVERLAY));
      return 1;
    case UI_CTL_PROGRESS_BORDER_MSG_SET_BORDER_COLOR:
      ASSERTMSG(value, "borderColor");
      // Colour 0 is ruled out by the assert. Setting the colour already shown still runs a full
      // fade, though nothing visibly changes.
      bar->border.Start((uint32_t)value);
      bar->clock.Update(frameId, true);
      return 1;
    case UI_CTL_PROGRESS_BORDER_MSG_SET_FILL_COLOR:
      ASSERTMSG(value, "fillColor");
      bar->fill.Start((uint32_t)value);
      bar->clock.Update(frameId, true);
      return 1;
    case UI_CTL_PROGRESS_BORDER_MSG_SET_ARROWS:
      if ((int32_t)value != bar->arrows) {
        bar->arrows = (int32_t)value;
        // The arrows are in the art layer here, not in the top layer as on the stat bar.
        FrameInvalidateLayers(frameId, 1u << UI_CTL_PROGRESS_LAYER_ART);
      }
      return 1;
    default:
      return bar->clock.PassOn(hdr, data, result, bar->Running());
  }
  return FrameCallNextProc(hdr, data, result);
}
