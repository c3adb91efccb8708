// Progress bar skins: the fill strip, placeholder fill, easing, colour fades
// and rate arrows they share, and the action bar (skill activation and
// recharge): four fill arts with a cross-fade between them, a border and a
// pulse overlay.
#include "ov/ui/controls/uictlprogress.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/img/img.h"
#include "ov/ui/controls/uictlart.h"

namespace {

const uint32_t FILL_VERTEX_FORMAT = 0x101;  // x, y, z, u, v
const float    ACTION_FADE        = 0.3f;
// Both times count from the start of the pulse, so it brightens for 0.2 and then dims for the
// remaining 1.0.
const float    PULSE_RISE         = 0.2f;
const float    PULSE_END          = 1.2f;

// Arrays of this struct go straight to GrGeosetCreate, so its fields must stay in step with
// FILL_VERTEX_FORMAT.
struct FillVertex {
  float x, y, z, u, v;
};

// One image list serves every user of the rate arrows. The first acquire creates it and the last
// release drops it, so it may be used only while the count is above zero.
HFrameImageList s_rateArrows;
uint32_t        s_rateArrowRefs;

// A model of one geoset over the vertices with the material, placed by the
// identity and drawn in sort group 6 like the frame's own models.
HGrModel StripModel(const FillVertex* vertices, unsigned vertexCount, const uint16_t* indices, unsigned indexCount,
                    HGrMaterial material);

// Filled share of the bar from 0 to 1: 5 of 20 gives 0.25, 30 of 20 gives 1. A maximum of zero
// counts as empty, which avoids the division.
float Fraction(uint32_t current, uint32_t maximum) {
  if (!maximum)
    return 0;
  float f = (float)current / (float)maximum;
  return f < 1 ? f : 1;  // a value above the maximum (mid-update) stays in the bar
}

// ---------------------------------------------------------------------------
// Action family fills.

enum : uint32_t { ACTION_FILLS = 4 };
// Shared by all action bars: loaded at class init, released at class shutdown. Bars keep an index
// and look the entry up on each build, so they own no material.
UiCtlFillSource s_actionFills[ACTION_FILLS];

// ---------------------------------------------------------------------------
// The action bar.

struct ActionBar {
  FrameId            frame       = 0;
  // Holds the handles of all models the bar has built. fadeModel and pulseModel below only point
  // at entries in these lists and must not be released on their own.
  UiCtlLayerModels   models;
  float              opacity     = 1;
  // Time left in the cross-fade, counting down from ACTION_FADE; 0 means that no fade is running.
  float              fade        = 0;
  // ACTION_FILLS is one past the last index and stands for no fill, for which ActionSource returns
  // null.
  uint32_t           previousFill = ACTION_FILLS;
  HGrModel           fadeModel   = nullptr;  // kept in layer 5's list
  uint32_t           currentFill = ACTION_FILLS;
  float              pulseTime   = 0;
  HGrModel           pulseModel  = nullptr;  // kept in layer 9's list
  float              pulseAlpha  = 0;
  // 0 and 1 pick one of the two pulse arts.
  uint32_t           pulseState  = 2;  // 2: idle
  uint32_t           skin        = UI_CTL_PROGRESS_ACTION_SKINS;
  UiCtlProgressClock clock;

  // Tells the clock whether the bar itself still needs elapsed-time messages, apart from what the
  // base control needs.
  bool Running() const { return fade > 0 || pulseState != 2; }
};

// The frame's parameter slot holds the ActionBar pointer. It is zero until FRAME_MSG_CREATE and
// again after FRAME_MSG_DESTROY, so callers have to expect null.
ActionBar* Action(const FrameMsgHdr* hdr) { return reinterpret_cast<ActionBar*>(*hdr->param); }

const UiCtlFillSource* ActionSource(uint32_t fill) { return fill < ACTION_FILLS ? &s_actionFills[fill] : nullptr; }

// Sets all layers to the bar's opacity first, then gives the two animated models their own alpha;
// the other way round the general value would overwrite them. The old fill fades out above a new
// fill at full strength: with opacity 1 and half the fade left, Smooth gives 0.5, and 127.5 rounds
// to 128.
void ActionUpdateAlphas(ActionBar* bar) {
  float    full  = bar->opacity * 255;
  uint8_t  alpha = UiCtlProgressAlpha(full);
  bar->models.SetAlpha(~0u, alpha);
  if (bar->fadeModel)
    GrModelSetAlpha(bar->fadeModel, UiCtlProgressAlpha(full * (1 - UiCtlProgressSmooth(bar->fade, ACTION_FADE))));
  if (bar->pulseModel)
    GrModelSetAlpha(bar->pulseModel, UiCtlProgressAlpha(full * bar->pulseAlpha));
}

// Rebuilds just the layers marked dirty; the others keep their models. A vertical bar is laid out
// as a horizontal one and its models are turned back at the end.
void ActionBuild(FrameId frameId, ActionBar* bar, const CtlProgressDrawData* draw) {
  uint32_t dirty = draw->build->layers;
  // Comes before the rectangle check, so a bar with no valid area ends up with empty layers
  // instead of stale models. The borrowed pointers are cleared along with their layers, since the
  // alpha update would otherwise use released handles.
  bar->models.Release(dirty);
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_OVERLAY))
    bar->fadeModel = nullptr;
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_STATUS))
    bar->pulseModel = nullptr;
  bool     vertical = false;
  MathRect r        = UiCtlProgressWorkRect(draw->build->clientRect, &vertical);
  if (!MathRectIsValid(r))
    return;
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_FILL))
    bar->models.Put(frameId, UI_CTL_PROGRESS_LAYER_FILL,
                    UiCtlProgressFillOrPlaceholder(r, ActionSource(bar->currentFill), draw->current, draw->max));
  if ((dirty & (1u << UI_CTL_PROGRESS_LAYER_OVERLAY)) && bar->fade > 0) {
    bar->models.Put(frameId, UI_CTL_PROGRESS_LAYER_OVERLAY,
                    UiCtlProgressFillOrPlaceholder(r, ActionSource(bar->previousFill), draw->current, draw->max));
    // Put has just appended the model, so it is the top of the list.
    bar->fadeModel = *bar->models.layers[UI_CTL_PROGRESS_LAYER_OVERLAY].Top();
  }
  // The text is left out when the bar is vertical or too low for it: a font height of 20 needs a
  // bar at least 17 high.
  if ((dirty & (1u << UI_CTL_PROGRESS_LAYER_ART)) && draw->text && !vertical &&
      r.y1 - r.y0 >= 0.85f * FrameGetFontHeight(frameId)) {
    MathRect text = {r.x0, r.y0 - 1, r.x1, r.y1 - 1};
    FrameAddText(frameId, draw->text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, text, 21, FRAME_TEXT_STYLE_DEFAULT, 64,
                 0xFFF0F0F0, nullptr, &bar->models.layers[UI_CTL_PROGRESS_LAYER_ART], UI_CTL_PROGRESS_LAYER_ART);
    // If the frame went away while the text was added, its destroy message has deleted bar as
    // well, so neither may be touched again.
    if (!FrameIsValid(frameId))
      return;
  }
  // The border and pulse art reach beyond the bar: 3 to the left and below, 4 to the right and 2
  // above.
  MathRect       grown   = {r.x0 - 3, r.y0 - 3, r.x1 + 4, r.y1 + 2};
  const MathRect borders = {16, 16, 16, 16};
  wchar_t        name[3];
  if (dirty & (1u << UI_CTL_PROGRESS_LAYER_TOP)) {
    HGrModel model = nullptr;
    FileIdToName(UI_CTL_ART_ACTION_BORDER, name);
    FrameAddArtGridEx(frameId, grown, borders, name, FramePoint{32, 32}, 7, 26, UI_CTL_PROGRESS_LAYER_TOP, &model);
    if (model)
      bar->models.layers[UI_CTL_PROGRESS_LAYER_TOP].Add(model);
  }
  if ((dirty & (1u << UI_CTL_PROGRESS_LAYER_STATUS)) && bar->pulseState != 2) {
    HGrModel model = nullptr;
    FileIdToName(bar->pulseState ? UI_CTL_ART_ACTION_PULSE_1 : UI_CTL_ART_ACTION_PULSE_0, name);
    FrameAddArtGridEx(frameId, grown, borders, name, FramePoint{32, 32}, 4, 26, UI_CTL_PROGRESS_LAYER_STATUS,
                      &model);
    if (model) {
      bar->models.layers[UI_CTL_PROGRESS_LAYER_STATUS].Add(model);
      bar->pulseModel = model;
    }
  }
  if (vertical)
    bar->models.TurnBack(dirty);
  // Newly built models need the current opacity and fade, which they would otherwise not get
  // before the next change.
  ActionUpdateAlphas(bar);
}

// Advances the fade and the pulse by dt, then lets the clock drop its registration once neither is
// running.
void ActionElapsed(FrameId frameId, ActionBar* bar, float dt) {
  bool changed = false;
  if (bar->fade > 0) {
    // Clamped to exactly 0, which the equality test below and Running() rely on.
    bar->fade = bar->fade - dt > 0 ? bar->fade - dt : 0;
    // The fade has ended: with fade at 0 the rebuild puts nothing in the overlay layer, and the
    // old fill disappears.
    if (bar->fade == 0)
      FrameInvalidateLayers(frameId, (1u << UI_CTL_PROGRESS_LAYER_FILL) | (1u << UI_CTL_PROGRESS_LAYER_OVERLAY));
    changed = true;
  }
  if (bar->pulseState != 2) {
    bar->pulseTime += dt;
    if (bar->pulseTime < PULSE_RISE) {
      // The argument is the time left in the rise, so the alpha climbs: 0.1 into the pulse it is
      // 0.5. In the next branch it is the time already spent, so the alpha falls, from 1 at 0.2 to
      // 0.5 at 0.7.
      bar->pulseAlpha = UiCtlProgressSmooth(PULSE_RISE - bar->pulseTime, PULSE_RISE);
    } else if (bar->pulseTime < PULSE_END) {
      bar->pulseAlpha = UiCtlProgressSmooth(bar->pulseTime - PULSE_RISE, PULSE_END - PULSE_RISE);
    } else {
      // The state must be idle before the layer is rebuilt, because ActionBuild adds pulse art for
      // any other state.
      bar->pulseState = 2;
      bar->pulseAlpha = 0;
      FrameInvalidateLayers(frameId, 1u << UI_CTL_PROGRESS_LAYER_STATUS);
    }
    changed = true;
  }
  if (changed)
    ActionUpdateAlphas(bar);
  bar->clock.Update(frameId, bar->Running());
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared pieces.

uint8_t UiCtlProgressAlpha(float value) {
  // Written as a negation so that NaN gives 0 too and never reaches the cast.
  if (!(value > 0))
    return 0;
  if (value >= 255)
    return 255;
  return (uint8_t)std::nearbyint(value);
}

// Eases from 1 at a = 0 down to 0 at a = b along 3c² - 2c³, where c = 1 - a / b. With a a quarter
// of b, c is 0.75 and the result 0.84375. A length b that is not positive counts as a finished
// transition and gives 1.
float UiCtlProgressSmooth(float a, float b) {
  if (!(b > 0))
    return 1;
  float c = 1 - a / b;
  float s = 3 * c * c - 2 * c * c * c;
  if (!(s > 0))  // NaN too
    return 0;
  return s < 1 ? s : 1;
}

// remaining runs from 0.5 down to 0, and both ends return their colour exactly. Between them each
// of the four bytes is blended on its own and rounded down: from 0x00 to 0xFF with 0.25 left, t is
// 0.5 and 127.5 becomes 127.
uint32_t UiCtlProgressBlendColor(float remaining, uint32_t from, uint32_t to) {
  if (remaining == 0)
    return to;
  if (remaining == 0.5f)
    return from;
  float    t      = UiCtlProgressSmooth(remaining, 0.5f);
  uint32_t result = 0;
  for (unsigned shift = 0; shift < 32; shift += 8) {
    float a = (float)((from >> shift) & 0xFF), b = (float)((to >> shift) & 0xFF);
    float c = std::floor(a + t * (b - a));
    c       = c < 0 ? 0 : c > 255 ? 255 : c;
    result |= (uint32_t)c << shift;
  }
  return result;
}

// Slides the art so that its head marks the value, cuts it to the bar and stretches its outer
// columns over any gap. Take a bar from 0 to 300, art 256 wide, head 180 to 186, half full: p =
// 147, so the art spans -33 to 223. It is cut at 0, and its last column is stretched from 223 to
// 300.
HGrModel UiCtlProgressBuildFill(const MathRect& rect, const UiCtlFillSource& source, uint32_t current,
                                uint32_t maximum) {
  float f = Fraction(current, maximum);
  float h = source.headEnd - source.headStart;
  // The head's width is taken off the travel, so the whole head stays inside the bar at both ends:
  // in a bar from 0 to 300 with a head of 6, p runs from 0 to 294. Rounding keeps the art on whole
  // units.
  float p = std::nearbyint(rect.x0 + (rect.x1 - rect.x0 - h) * f);
  // The art lies so that its column headStart is at p.
  float a0 = p - source.headStart;
  float a1 = p + h + (source.width - source.headEnd);
  // The clamps keep x0 <= a <= b <= x1 for a bar with x0 <= x1, so no quad is turned inside out.
  float a  = std::fmin(std::fmax(a0, rect.x0), rect.x1);
  float b  = std::fmax(std::fmin(a1, rect.x1), a);
  float du = source.texRight - source.texLeft;
  // Where the art is cut, the texture coordinate moves in by the same share, so the visible part
  // keeps its scale. With 33 of 256 cut off on the left, ua lies 33/256 of the way across.
  float ua = source.texLeft + (a - a0) / source.width * du;
  float ub = source.texRight - du * (a1 - b) / source.width;
  // Columns: the stretched first column, the art, the stretched last column.
  float    xs[4], us[4];
  // There are two to four columns, the outer two only where a gap exists. Four columns make 8
  // vertices and three quads of 6 indices, which sets the array sizes below.
  unsigned columns = 0;
  if (rect.x0 < a) {
    xs[columns] = rect.x0;
    us[columns++] = source.texLeft;
  }
  xs[columns] = a;
  us[columns++] = ua;
  xs[columns] = b;
  us[columns++] = ub;
  if (b < rect.x1) {
    xs[columns] = rect.x1;
    us[columns++] = source.texRight;
  }
  FillVertex vertices[8];
  uint16_t   indices[18];
  for (unsigned c = 0; c < columns; ++c) {
    // Each column gives its upper vertex an even index and its lower one an odd index; the quads
    // below count on that order.
    vertices[2 * c]     = {xs[c], rect.y1, 0, us[c], source.texTop};
    vertices[2 * c + 1] = {xs[c], rect.y0, 0, us[c], source.texBottom};
  }
  for (unsigned q = 0; q + 1 < columns; ++q) {
    uint16_t k   = (uint16_t)(2 * q);
    uint16_t quad[6] = {(uint16_t)(k + 1), k, (uint16_t)(k + 3), (uint16_t)(k + 3), k, (uint16_t)(k + 2)};
    for (unsigned i = 0; i < 6; ++i)
      indices[6 * q + i] = quad[i];
  }
  return StripModel(vertices, 2 * columns, indices, 6 * (columns - 1), source.material);
}

namespace {

// The caller owns the returned geoset and has to release it once its model is built.
HGrGeoset QuadGeoset(const MathRect& r) {
  const FillVertex v[4]   = {{r.x0, r.y1, 0, 0, 0}, {r.x0, r.y0, 0, 0, 1}, {r.x1, r.y1, 0, 1, 0}, {r.x1, r.y0, 0, 1, 1}};
  const uint16_t   idx[6] = {1, 0, 3, 3, 0, 2};
  HGrGeoset        geoset = GrGeosetCreate(4, FILL_VERTEX_FORMAT, v, 6, idx, 0);
  ASSERTMSG(geoset, "geoset");
  return geoset;
}

HGrModel PlacedModel(unsigned count, const HGrGeoset* geosets, const HGrMaterial* materials) {
  HGrModel model = GrModelCreateSimple(count, geosets, materials, nullptr, nullptr);
  ASSERTMSG(model, "model");
  // GrModelSetTransform takes the current world transform, so the identity has to be set first or
  // the model would inherit whatever was left there.
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrModelSetTransform(model, 0);
  GrModelSetSortKey(model, 6);
  return model;
}

HGrModel StripModel(const FillVertex* vertices, unsigned vertexCount, const uint16_t* indices, unsigned indexCount,
                    HGrMaterial material) {
  HGrGeoset geoset = GrGeosetCreate(vertexCount, FILL_VERTEX_FORMAT, vertices, indexCount, indices, 0);
  ASSERTMSG(geoset, "geoset");
  HGrModel model = PlacedModel(1, &geoset, &material);
  // Only the geoset created here is released. The material belongs to the caller's fill source and
  // is used again for later builds.
  HandleRelease(geoset);
  return model;
}

}  // namespace

// Drawn when no fill art is at hand: a bright quad up to the value and a darker one for the rest.
// 1 of 4 in a bar 200 wide splits it 50 from the left.
HGrModel UiCtlProgressPlaceholderFill(const MathRect& rect, uint32_t current, uint32_t maximum) {
  float          xm        = rect.x0 + Fraction(current, maximum) * (rect.x1 - rect.x0);
  const uint32_t colors[2] = {0xFFFF00FF, 0xFF800080};
  HGrGeoset      geosets[2] = {QuadGeoset({rect.x0, rect.y0, xm, rect.y1}), QuadGeoset({xm, rect.y0, rect.x1, rect.y1})};
  HGrMaterial    materials[2] = {GrBuildSpriteColored(&colors[0], 0x3E0, 0), GrBuildSpriteColored(&colors[1], 0x3E0, 0)};
  HGrModel       model = PlacedModel(2, geosets, materials);
  for (unsigned i = 0; i < 2; ++i) {
    HandleRelease(geosets[i]);
    HandleRelease(materials[i]);
  }
  return model;
}

HGrModel UiCtlProgressFillOrPlaceholder(const MathRect& rect, const UiCtlFillSource* source, uint32_t current,
                                        uint32_t maximum) {
  return source && source->material ? UiCtlProgressBuildFill(rect, *source, current, maximum)
                                    : UiCtlProgressPlaceholderFill(rect, current, maximum);
}

void UiCtlProgressAcquireRateArrows() {
  // The increment comes after the test, so only the first caller sees 0 and goes on to load the
  // art.
  if (s_rateArrowRefs++) {
    ASSERTMSG(s_rateArrows, "sm_rateArrowImageList");
    return;
  }
  ASSERTMSG(!s_rateArrows, "!sm_rateArrowImageList");
  wchar_t name[3];
  FileIdToName(UI_CTL_ART_RATE_ARROWS, name);
  s_rateArrows = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{10, 16}, GrDims{32, 16}, name, 2);
}

void UiCtlProgressReleaseRateArrows() {
  ASSERTMSG(s_rateArrowRefs, "sm_referenceCount");
  if (--s_rateArrowRefs)
    return;
  HandleRelease(s_rateArrows);
  s_rateArrows = nullptr;
}

// Draws one arrow per unit: to the right of the centred text for positive counts, to the left for
// negative ones. In a bar from 0 to 200 with step 10 and text 40 wide, the gap is 60, so 3 start
// at 130, 140 and 150, and -3 at 60, 50 and 40.
void UiCtlProgressAddRateArrows(FrameId frameId, uint32_t layer, const MathRect& rect, int32_t arrows,
                                float arrowHeight, float textWidth, CArray<HGrModel>* models) {
  ASSERTMSG(frameId, "frameId");
  ASSERTMSG(layer < FRAME_CONTENT_LAYERS, "contentLayer < FRAME_CONTENT_LAYERS");
  ASSERTMSG(s_rateArrows, "sm_rateArrowImageList");
  // Layout may hand over an empty or inverted rectangle: nothing to draw.
  if (!arrows || !MathRectIsValid(rect) || !(arrowHeight > 0) || !std::isfinite(arrowHeight))
    return;
  // Catches NaN as well as negative widths; both are treated as no text, which leaves a gap of 3
  // steps in the middle.
  if (!(textWidth >= 0))
    textWidth = 0;
  uint32_t   n    = arrows < 0 ? 0u - (uint32_t)arrows : (uint32_t)arrows;  // INT_MIN too
  FramePoint dims = FrameImageListGetImageDims(s_rateArrows);
  float      step = arrowHeight * (dims.x / dims.y);
  float      cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
  // One step more than the arrows take, which leaves a step free at the end of the bar. When space
  // is short, this limit pulls the row towards the middle.
  float      span = (float)n * step + step;
  float      gap  = textWidth > 0 ? 2 * step + textWidth : 3 * step;
  bool       falling = arrows < 0;
  float      first = falling ? std::fmax(rect.x0 + span, cx - gap / 2) : std::fmin(rect.x1 - span, cx + gap / 2);
  float      y0    = cy - arrowHeight / 2;
  float      last  = NAN;
  for (uint32_t i = 0; i < n; ++i) {
    float x0 = falling ? first - (float)(i + 1) * step : first + (float)i * step;
    float x1 = x0 + step;
    // Stop outside the bar, or where the positions no longer move.
    if (!(x0 >= rect.x0 && x1 <= rect.x1) || x0 == last)
      break;
    last = x0;
    HGrModel model = nullptr;
    FrameAddImageListImage(frameId, MathRect{x0, y0, x1, y0 + arrowHeight}, s_rateArrows, falling ? 0 : 1, layer,
                           models ? &model : nullptr);
    if (model)
      models->Add(model);
  }
}

HGrTexture UiCtlProgressLoadArt(uint32_t artId, uint32_t flags) {
  wchar_t name[3];
  FileIdToName(artId, name);
  return GrTextureLoad(name, flags);
}

// Takes over the caller's reference to art and releases it once the image is set. Images must be
// allocated in sequence, because lut is indexed by image number.
void UiCtlFillBuilder::Place(HGrTexture art, uint32_t fillIndex) {
  uint32_t image = FrameImageListAllocImage(list);
  ASSERTMSG(image == images && images < MAX_FILLS, "imageIndexToFillSourceIndexLut.Count() == imageIndex");
  lut[images++] = fillIndex;
  FrameImageListSetImage(list, image, art, FramePoint{0, 0}, 0, 0);
  HandleRelease(art);
}

// Packs the arts into one image list, then gives each fill the material and texture area of its
// image. The checks demand that every fill is empty beforehand and set exactly once.
void UiCtlProgressBuildFills(UiCtlFillSource* fills, uint32_t count, uint32_t listWidth, uint32_t artFirst,
                             uint32_t artRows, float headStart, float headEnd,
                             void (*more)(UiCtlFillBuilder* builder)) {
  for (uint32_t i = 0; i < count; ++i)
    ASSERTMSG(!fills[i].material, "!ptr->material");
  UiCtlFillBuilder builder;
  builder.list = FrameImageListCreate(GR_FORMAT_ARGB_8888, 7, 18, GrDims{listWidth, 16});
  ASSERTMSG(builder.list, "imageList");
  builder.images = 0;
  for (uint32_t row = 0; row < artRows; ++row)
    builder.Place(UiCtlProgressLoadArt(artFirst + row, 48), row);
  // The callback can place further images, for fills past artRows or art from elsewhere. It must
  // run before the read-back loop, which covers only images placed by then.
  if (more)
    more(&builder);
  FramePoint size = FrameImageListGetImageDims(builder.list);
  for (uint32_t image = 0; image < builder.images; ++image) {
    uint32_t fillIndex = builder.lut[image];
    ASSERTMSG(fillIndex < count && !fills[fillIndex].material, "!fillSource->material");
    FramePoint dims, pos;
    fills[fillIndex] = {FrameImageListGetImage(builder.list, image, &dims, &pos), pos.x, pos.y, pos.x + dims.x,
                        pos.y + dims.y, size.x, size.y, headStart, headEnd};
  }
  HandleRelease(builder.list);
  for (uint32_t i = 0; i < count; ++i)
    ASSERTMSG(fills[i].material, "ptr->material");
}

void UiCtlProgressInitActionFills() {
  UiCtlProgressBuildFills(s_actionFills, ACTION_FILLS, 256, UI_CTL_ART_ACTION_FILL_FIRST, ACTION_FILLS, 180, 186,
                          nullptr);
}

void UiCtlProgressReleaseActionFills() {
  // Resetting each entry lets a later init pass its check for empty materials, and makes bars fall
  // back to the placeholder.
  for (UiCtlFillSource& fill : s_actionFills) {
    HandleRelease(fill.material);
    fill = UiCtlFillSource{};
  }
}

const UiCtlFillSource* UiCtlProgressActionFill(uint32_t index) { return ActionSource(index); }

// Returns the rectangle to lay out in: turned for a vertical bar, unchanged otherwise. An invalid
// rectangle is handed back as it is with vertical false, so the caller still has to check it.
MathRect UiCtlProgressWorkRect(const MathRect& rect, bool* vertical) {
  *vertical = MathRectIsValid(rect) && CtlProgressRectIsVertical(rect);
  MathRect r = rect;
  if (*vertical)
    CtlProgressRotateRect(&r);
  return r;
}

// Emptying each list along with its handles keeps SetAlpha and TurnBack from reaching released
// models.
void UiCtlLayerModels::Release(uint32_t mask) {
  for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer)
    if (mask & (1u << layer)) {
      for (HGrModel model : layers[layer])
        HandleRelease(model);
      layers[layer].SetCount(0);
    }
}

// The list keeps the caller's handle, which Release later gives up, so the caller must not release
// the model itself.
void UiCtlLayerModels::Put(FrameId frameId, uint32_t layer, HGrModel model) {
  FrameSetLayerModels(frameId, 1, &model, layer);
  layers[layer].Add(model);
}

void UiCtlLayerModels::SetAlpha(uint32_t mask, uint8_t alpha) {
  for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer)
    if (mask & (1u << layer))
      for (HGrModel model : layers[layer])
        GrModelSetAlpha(model, alpha);
}

void UiCtlLayerModels::TurnBack(uint32_t mask) {
  // (x, y) was turned into (y, -x); the turn back maps (u, v) to (-v, u).
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformRotate(GR_TRANSFORM_WORLD, -1.57079633f, GrPoint3{0, 0, 1});
  for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer)
    if (mask & (1u << layer))
      for (HGrModel model : layers[layer])
        GrModelSetTransform(model, 0);
  // The world transform is shared state, so the rotation must not be left behind for whatever is
  // drawn or placed next.
  GrTransformIdentity(GR_TRANSFORM_WORLD);
}

// Registers when the bar or the base control first needs time and unregisters when neither does.
// Acting only on a change keeps calls paired.
void UiCtlProgressClock::Update(FrameId frameId, bool skinRunning) {
  bool want = skinRunning || baseRunning;
  if (want && !registered)
    FrameRegisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
  else if (!want && registered)
    FrameUnregisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
  registered = want;
}

int UiCtlProgressClock::PassOn(const FrameMsgHdr* hdr, void* data, void* result, bool skinRunning) {
  FrameId frameId = hdr->frameId;
  // The base control handles the message first, so its own registration change is done before the
  // flags below are brought into line with it.
  int     answer  = FrameCallNextProc(hdr, data, result);
  if (hdr->msgId == CTL_PROGRESS_MSG_SET_SPEED && data) {
    // The engine control registers by itself whenever the speed changes.
    baseRunning = *static_cast<const float*>(data) != 0;
    // Noting that registration lets Update undo it: if the speed is now 0 and the bar is idle,
    // Update sees a registered clock that nobody wants and unregisters it.
    registered  = true;
  } else if (hdr->msgId == FRAME_MSG_NOTIFY_SELF && data &&
             static_cast<const FrameNotifyRecord*>(data)->notifyId == CTL_PROGRESS_NOTIFY_DONE) {
    baseRunning = false;
  } else {
    return answer;
  }
  if (FrameIsValid(frameId))
    Update(frameId, skinRunning);
  return answer;
}

// ---------------------------------------------------------------------------
// The action bar's class procedure.

int UiCtlProgressActionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlProgressProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
      UiCtlProgressInitActionFills();
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      UiCtlProgressReleaseActionFills();
      return 0;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      ActionBar* bar = new ActionBar;
      bar->frame = frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(bar);
      FrameSetOwnOpacity(frameId, true);
      // Leaving the switch passes the message on, so the base control gets its create and destroy
      // messages too.
      break;
    }
    case FRAME_MSG_DESTROY: {
      if (ActionBar* bar = Action(hdr)) {
        bar->models.Release(~0u);
        delete bar;
        *hdr->param = 0;
      }
      break;
    }
    default: {
      ActionBar* bar = Action(hdr);
      if (!bar)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_GET_INSETS:
          ASSERTMSG(result, "clientBorder");
          *static_cast<MathRect*>(result) = {4, 2, 4, 2};
          return 1;
        case FRAME_MSG_OPACITY: {
          float opacity = *static_cast<const float*>(data);
          if (opacity != bar->opacity) {
            bar->opacity = opacity;
            ActionUpdateAlphas(bar);
          }
          return 1;
        }
        case FRAME_MSG_MEASURE: {
          FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
          measure->size[0] = measure->availWidth;
          measure->size[1] = FrameGetFontHeight(frameId) + 2;
          return 1;
        }
        case FRAME_MSG_TIME_ELAPSED:
          // The clock may be running for the base control alone, so the bar's own step is skipped
          // when it is idle. The message still goes on to the base control afterwards.
          if (bar->Running()) {
            ActionElapsed(frameId, bar, static_cast<const FrameElapsedRecord*>(data)->elapsed);
            if (!FrameIsValid(frameId))
              return 1;
          }
          break;
        case CTL_PROGRESS_MSG_DRAW_BAR:
          ActionBuild(frameId, bar, static_cast<const CtlProgressDrawData*>(data));
          return 1;
        case CTL_PROGRESS_MSG_REBUILD: {
          uint32_t bits   = (uint32_t)reinterpret_cast<uintptr_t>(data);
          // Bits 1 and 2 rebuild both fills, since the fading one shows the same value as the
          // current one; bit 4 rebuilds the text.
          uint32_t layers = ((bits & 3) ? (1u << UI_CTL_PROGRESS_LAYER_FILL) | (1u << UI_CTL_PROGRESS_LAYER_OVERLAY) : 0) |
                            ((bits & 4) ? 1u << UI_CTL_PROGRESS_LAYER_ART : 0);
          if (layers)
            FrameInvalidateLayers(frameId, layers);
          return 1;
        }
        case UI_CTL_PROGRESS_ACTION_MSG_PULSE_0:
        case UI_CTL_PROGRESS_ACTION_MSG_PULSE_1:
          // The two message numbers are consecutive, so the difference is the state, 0 or 1. A
          // pulse already running starts again from time 0.
          bar->pulseState = hdr->msgId - UI_CTL_PROGRESS_ACTION_MSG_PULSE_0;
          bar->pulseTime  = 0;
          bar->pulseAlpha = 0;
          bar->clock.Update(frameId, true);
          FrameInvalidateLayers(frameId, 1u << UI_CTL_PROGRESS_LAYER_STATUS);
          return 1;
        case UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN: {
          uint32_t skin = (uint32_t)reinterpret_cast<uintptr_t>(data);
          ASSERTMSG(skin <= UI_CTL_PROGRESS_ACTION_SKINS, "skin <= UI_CTL_PROGRESS_ACTION_SKINS");
          if (skin == bar->skin)
            return 1;
          bar->skin         = skin;
          bar->previousFill = bar->currentFill;
          bar->currentFill  = skin;
          // A fade needs a real fill on both sides. The first skin a bar gets replaces
          // ACTION_FILLS and therefore shows at once.
          bar->fade = bar->previousFill < ACTION_FILLS && bar->currentFill < ACTION_FILLS ? ACTION_FADE : 0;
          bar->clock.Update(frameId, bar->Running());
          FrameInvalidateLayers(frameId, (1u << UI_CTL_PROGRESS_LAYER_FILL) | (1u << UI_CTL_PROGRESS_LAYER_OVERLAY));
          return 1;
        }
        default:
          // Messages not handled here go through the clock, which watches for speed changes and
          // the done notice on their way to the base control.
          return bar->clock.PassOn(hdr, data, result, bar->Running());
      }
      break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}
