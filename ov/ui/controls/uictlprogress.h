#pragma once
// What the progress bar skins share: fill sources and the fill strip, the
// placeholder fill, easing and colour fades, rate arrows, the models each
// skin keeps per content layer and its use of the elapsed-time broadcast.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"

// Content layers of the skins.
enum : uint32_t {
  UI_CTL_PROGRESS_LAYER_FILL    = 4,
  UI_CTL_PROGRESS_LAYER_OVERLAY = 5,  // fade or marker
  UI_CTL_PROGRESS_LAYER_ART     = 6,  // text or frame art
  UI_CTL_PROGRESS_LAYER_TOP     = 8,  // border, or text and arrows
  UI_CTL_PROGRESS_LAYER_STATUS  = 9,  // pulse or status overlay
};

// One fill art: its material, texture rectangle, size in pixels and head
// columns. The art column headStart sits at the bar's value position.
struct UiCtlFillSource {
  HGrMaterial material;
  float       texLeft, texTop, texRight, texBottom;
  float       width, height;
  float       headStart, headEnd;
};

// The fill strip across the whole bar: the art's filled look left of the
// head, its empty look right of it. The fraction is clamped to [0, 1].
HGrModel UiCtlProgressBuildFill(const MathRect& rect, const UiCtlFillSource& source, uint32_t current,
                                uint32_t maximum);
// Two solid quads for a skin whose art is missing.
HGrModel UiCtlProgressPlaceholderFill(const MathRect& rect, uint32_t current, uint32_t maximum);
// Rate arrows flanking a centred text of the given width: negative counts
// fall (left of the text, running leftward), positive ones rise. Nothing is
// drawn for an invalid rectangle, no arrows or a height that is not above 0.
void     UiCtlProgressAddRateArrows(FrameId frameId, uint32_t layer, const MathRect& rect, int32_t arrows,
                                    float arrowHeight, float textWidth, CArray<HGrModel>* models);
// The ease 3c^2 - 2c^3 of c = 1 - a / b, 1 when b <= 0.
float    UiCtlProgressSmooth(float a, float b);
// From `from` (remaining 0.5 s) to `to` (remaining 0), eased per channel.
uint32_t UiCtlProgressBlendColor(float remaining, uint32_t from, uint32_t to);
// The shared rate-arrow image list, counted per skin class.
void     UiCtlProgressAcquireRateArrows();
void     UiCtlProgressReleaseRateArrows();
// A family's fill sources, built on one image list of ARGB fill images
// (listWidth x 16): art rows artFirst.. show fills 0.., then `more` may place
// further images. Each fill takes its image's material and texture rectangle
// and the family's head columns.
struct UiCtlFillBuilder {
  enum : uint32_t { MAX_FILLS = 32 };
  HFrameImageList list;
  uint32_t        lut[MAX_FILLS];  // image i shows fill lut[i]
  uint32_t        images;
  // Puts the art (the reference is taken) into the next image, showing fill fillIndex.
  void Place(HGrTexture art, uint32_t fillIndex);
};
void UiCtlProgressBuildFills(UiCtlFillSource* fills, uint32_t count, uint32_t listWidth, uint32_t artFirst,
                             uint32_t artRows, float headStart, float headEnd,
                             void (*more)(UiCtlFillBuilder* builder));
HGrTexture UiCtlProgressLoadArt(uint32_t artId, uint32_t flags);
// A copy of the art tinted with team colour 1..7's fill parameters.
HGrTexture UiCtlProgressTintedCopy(HGrTexture art, uint32_t colorId);
// Action family fills 0..3 (4: none).
void     UiCtlProgressInitActionFills();
void     UiCtlProgressReleaseActionFills();
const UiCtlFillSource* UiCtlProgressActionFill(uint32_t index);
// Stat family fills 0..17 (18: none): ten arts and a team-health art tinted
// per team colour; the rate arrows are acquired with them.
void     UiCtlProgressInitStatFills();
const UiCtlFillSource* UiCtlProgressStatFill(uint32_t index);
// Layer 4's model for a fill source, or the placeholder without one.
HGrModel UiCtlProgressFillOrPlaceholder(const MathRect& rect, const UiCtlFillSource* source, uint32_t current,
                                        uint32_t maximum);

// One step of the flash bar's critically damped spring toward the target.
void     UiCtlProgressSpringStep(float* level, float* velocity, float target, float smoothing, float dt);

// Alpha byte of a float 0..255 (rounded, clamped).
uint8_t  UiCtlProgressAlpha(float value);

// The models a skin put in each content layer (its own references).
struct UiCtlLayerModels {
  CArray<HGrModel> layers[FRAME_CONTENT_LAYERS];
  // Releases the models of the layers in the mask.
  void Release(uint32_t mask);
  // Hands the frame a model built here for the layer and keeps it.
  void Put(FrameId frameId, uint32_t layer, HGrModel model);
  void SetAlpha(uint32_t mask, uint8_t alpha);
  // A vertical bar is built turned horizontal: the layers' models turn back.
  void TurnBack(uint32_t mask);
};

// A skin's use of the elapsed-time broadcast: registered while its own
// animation runs or while the engine control runs its value toward a
// target, which the skin sees pass by.
struct UiCtlProgressClock {
  bool baseRunning = false;
  bool registered  = false;
  void Update(FrameId frameId, bool skinRunning);
  // Passes a message on to the engine control, following its speed changes
  // and its arrival notification.
  int  PassOn(const FrameMsgHdr* hdr, void* data, void* result, bool skinRunning);
};

// The request's rectangle turned horizontal for a vertical bar.
MathRect UiCtlProgressWorkRect(const MathRect& rect, bool* vertical);
