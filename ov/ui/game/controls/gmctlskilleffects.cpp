// The skill image's overlays, one frame procedure per kind: marks and
// highlights (one image each), the charge fill, the capture animation, the
// duration bar, the key label, the pending-file mark, the active animation,
// the recharge clock and the requirement marks.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctlint.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Sixteen images at 1/16 s each make a cycle of about one second.
constexpr float    kAnimStep   = 0.0625f;
constexpr uint32_t kLayer0     = 1;  // content layer 0's flag
// Must be 16 to match the `& 15` that picks a random first image at creation.
constexpr uint32_t kAnimImages = 16;

// Clears the handle as well, so a second call on the same variable does nothing.
void Release(HandleRec** h) {
  if (*h) {
    HandleRelease(*h);
    *h = nullptr;
  }
}

// An image list cut from art, made at class initialisation.
struct ArtList {
  uint32_t art;
  // The size of one image, the size of the whole art, and how many images to use. The art may have
  // room for more: 24 by 24 images in 128 by 128 fit five by five, and kKeyArt uses 22 of those
  // 25.
  uint32_t imageW, imageH, artW, artH, images;
  unsigned format, op;
  uint32_t flags;
};

HFrameImageList CreateList(const ArtList& a) {
  wchar_t name[3];
  FileIdToName(a.art, name);
  return FrameImageListCreateFromArt(a.format, a.op, a.flags, GrDims{a.imageW, a.imageH}, GrDims{a.artW, a.artH},
                                     name, a.images);
}

void ListInit(HFrameImageList* list, const ArtList& a) {
  // A list belongs to its window class, not to a frame, so it is made once and must be gone before
  // the class is initialised again.
  ASSERTMSG(!*list, "!sm_imageList");
  *list = CreateList(a);
}
void ListShutdown(HFrameImageList* list) {
  ASSERTMSG(*list, "sm_imageList");
  Release(list);
}

template <class R>
R* Record(const FrameMsgHdr* hdr) {
  // Fails on a frame whose record is not yet made or is already freed. Some callers drop the
  // result and use it for this check alone.
  R* r = reinterpret_cast<R*>(*hdr->param);
  ASSERTMSG(r, "ptr");
  return r;
}
template <class R>
R* NewRecord(const FrameMsgHdr* hdr) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  // The braces zero the record, so a field that the caller does not set starts at 0 or null. R
  // must have a member named frame.
  R* r        = new R{};
  r->frame    = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(r);
  return r;
}
template <class R>
void FreeRecord(const FrameMsgHdr* hdr) {
  delete Record<R>(hdr);
  *hdr->param = 0;
}

// A build can ask for some layers only, and content added for a layer that was not asked for would
// be out of place.
bool AskedLayer0(const void* data) { return (static_cast<const FrameBuildRecord*>(data)->layers & kLayer0) != 0; }
const MathRect& ContentRect(const void* data) { return static_cast<const FrameBuildRecord*>(data)->clientRect; }

// ---- one-image overlays ----
struct PlainRecord {
  FrameId frame;
};

template <int32_t C>
struct Plain {
  static HFrameImageList sm_imageList;
};
template <int32_t C>
HFrameImageList Plain<C>::sm_imageList;

const ArtList kMarkArt      = {157942, 32, 32, 64, 64, 4, 0, 7, 410};
const ArtList kHighlightArt = {265557, 56, 56, 64, 64, 1, 2, 7, 0x180};
const ArtList kHoverArt     = {144753, 64, 64, 64, 64, 1, 21, 14, 0x100180};
const ArtList kStandbyArt   = {143776, 64, 64, 64, 64, 1, 21, 14, 0x100180};
const ArtList kSelectedArt  = {265562, 56, 56, 64, 64, 1, 2, 7, 410};
const ArtList kPendingArt   = {257172, 56, 56, 64, 64, 1, 19, 7, 410};
const ArtList kChargeArt    = {143772, 64, 64, 256, 256, 16, 15, 13, 394};
const ArtList kKeyArt       = {143032, 24, 24, 128, 128, 22, 17, 7, 10};
const ArtList kActiveArt    = {143774, 64, 64, 256, 256, 16, 21, 14, 0x100180};
const ArtList kProvidedArt  = {164476, 32, 32, 128, 64, 6, 0, 7, 410};
const ArtList kRequiredArt  = {164477, 32, 32, 128, 64, 6, 0, 7, 410};
const ArtList kWeaponArt    = {158160, 21, 64, 128, 128, 9, 19, 7, 410};
const ArtList kFailedArt    = {158162, 56, 56, 64, 64, 1, 0, 7, 410};
constexpr uint32_t kDisallowedArt = 122685;

// The common procedure of the one-image overlays: C picks the class's list, art says how to make
// it and image which picture of it to draw. Messages go on to the next procedure after being
// handled here.
template <int32_t C>
int PlainProc(const FrameMsgHdr* hdr, void* data, void* result, const ArtList& art, uint32_t image) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ListInit(&Plain<C>::sm_imageList, art);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ListShutdown(&Plain<C>::sm_imageList);
      break;
    case FRAME_MSG_CREATE:
      NewRecord<PlainRecord>(hdr);
      break;
    case FRAME_MSG_DESTROY:
      FreeRecord<PlainRecord>(hdr);
      break;
    case FRAME_MSG_BUILD_CONTENT:
      Record<PlainRecord>(hdr);
      // The list is tested because making it may have failed; the overlay then draws nothing.
      if (AskedLayer0(data) && Plain<C>::sm_imageList)
        FrameAddImageListImage(hdr->frameId, ContentRect(data), Plain<C>::sm_imageList, image, 0, nullptr);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Takes image 3 of the four in kMarkArt; MarkOtherProc takes image 1 of the same art.
int MarkProc(const FrameMsgHdr* h, void* d, void* r) { return PlainProc<GM_SKFX_MARK>(h, d, r, kMarkArt, 3); }
int MarkOtherProc(const FrameMsgHdr* h, void* d, void* r) {
  return PlainProc<GM_SKFX_MARK_OTHER>(h, d, r, kMarkArt, 1);
}
int HighlightProc(const FrameMsgHdr* h, void* d, void* r) {
  return PlainProc<GM_SKFX_HIGHLIGHT>(h, d, r, kHighlightArt, 0);
}
int HoverProc(const FrameMsgHdr* h, void* d, void* r) { return PlainProc<GM_SKFX_HOVER>(h, d, r, kHoverArt, 0); }
int StandbyProc(const FrameMsgHdr* h, void* d, void* r) {
  return PlainProc<GM_SKFX_STANDBY>(h, d, r, kStandbyArt, 0);
}
int SelectedProc(const FrameMsgHdr* h, void* d, void* r) {
  return PlainProc<GM_SKFX_SELECTED>(h, d, r, kSelectedArt, 0);
}

// ---- dimming (child 4): its image copied from a texture, drawn tinted ----
HFrameImageList s_disallowedList;
int DisallowedProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_disallowedList, "!sm_imageList");
      s_disallowedList = FrameImageListCreate(15, 7, 410, GrDims{56, 56});
      if (s_disallowedList) {
        // The first image of a new list; the drawing below asks for it as image 0.
        const uint32_t index = FrameImageListAllocImage(s_disallowedList);
        wchar_t        name[3];
        FileIdToName(kDisallowedArt, name);
        HGrTexture texture = GrTextureLoad(name, 0x10);
        if (texture) {
          FrameImageListSetImage(s_disallowedList, index, texture, FramePoint{0, 0}, 0, 0);
          // Only this function's reference to the texture is given up; the list has had its image
          // set by then.
          Release(&texture);
        }
      }
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      ListShutdown(&s_disallowedList);
      break;
    case FRAME_MSG_CREATE:
      NewRecord<PlainRecord>(hdr);
      break;
    case FRAME_MSG_DESTROY:
      FreeRecord<PlainRecord>(hdr);
      break;
    case FRAME_MSG_BUILD_CONTENT:
      Record<PlainRecord>(hdr);
      if (AskedLayer0(data) && s_disallowedList) {
        HGrModel model = nullptr;
        // Passing the model pointer hands back the drawn model, so that it can be tinted. That
        // reference has to be released here after use.
        FrameAddImageListImage(hdr->frameId, ContentRect(data), s_disallowedList, 0, 0, &model);
        if (model) {
          // The top byte 0x80 is 128 of 255, about half, and the other three are full, so the
          // picture keeps its colours at half strength.
          GrModelSetSubmodelColor(model, 0x80FFFFFF);
          Release(&model);
        }
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- charge fill (child 1) ----
struct ChargeRecord {
  FrameId       frame;
  // Kept within 0 to 1 by GM_SKFX_MSG_SET.
  float         fraction;
  uint32_t      image;
  float         timer;
  GmChargeBlink blink;
};
HFrameImageList s_chargeList;

// One animation step: true when the image advanced.
bool AnimStep(uint32_t* image, float* timer, float dt) {
  *timer += dt;
  // Moves by one image at most and drops the time left over. At 60 frames a second the step comes
  // on the fourth frame, after 0.067 s, so a cycle takes slightly over a second; a half-second
  // stall also moves just one image.
  if (!(*timer >= kAnimStep))
    return false;
  *image = (*image + 1) % kAnimImages;
  *timer = 0;
  return true;
}

void DrawCharge(const ChargeRecord* c, const MathRect& r) {
  if (!s_chargeList)
    return;
  FramePoint  size = {0, 0}, pos = {0, 0};
  // Besides the material this fills in the image's size and its position within the shared
  // texture, which the quads need for their coordinates.
  HGrMaterial material = FrameImageListGetImage(s_chargeList, c->image, &size, &pos);
  if (!material)
    return;
  GmChargeQuad quads[2];
  // The fill is two quads over the same image; GmChargeFillQuads decides where one ends and the
  // other begins.
  GmChargeFillQuads(r, c->fraction, c->blink.blink, size, quads);
  for (const GmChargeQuad& q : quads)
    FrameAddMaterial(c->frame, q.rect, material, q.uvSize, pos, 0, nullptr);
  Release(&material);
}

int ChargeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ListInit(&s_chargeList, kChargeArt);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ListShutdown(&s_chargeList);
      break;
    case FRAME_MSG_CREATE: {
      ChargeRecord* c = NewRecord<ChargeRecord>(hdr);
      // Starts full until GM_SKFX_MSG_SET gives a fraction.
      c->fraction     = 1;
      // A random image and a random part of a step keep several overlays on screen from moving in
      // unison.
      c->image        = RandGet() & 15;
      c->timer        = RandGetFloatRange(0, kAnimStep);
      c->blink        = GmChargeBlink{};
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_TIME_ELAPSED);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRecord<ChargeRecord>(hdr);
      break;
    case FRAME_MSG_TIME_ELAPSED: {
      ChargeRecord* c  = Record<ChargeRecord>(hdr);
      const float   dt = static_cast<const FrameElapsedRecord*>(data)->elapsed;
      bool changed     = AnimStep(&c->image, &c->timer, dt);
      // The call stands on the left of the || on purpose: the other way round, an advanced image
      // would skip it and the countdown would lose that time.
      changed          = GmChargeBlinkStep(&c->blink, dt) || changed;
      if (changed)
        FrameInvalidateLayers(hdr->frameId, kLayer0);
      break;
    }
    case FRAME_MSG_BUILD_CONTENT:
      if (AskedLayer0(data))
        DrawCharge(Record<ChargeRecord>(hdr), ContentRect(data));
      break;
    case GM_SKFX_MSG_SET: {
      ChargeRecord* c = Record<ChargeRecord>(hdr);
      // The value arrives through a pointer to a float, and a null pointer counts as 0. Values
      // beyond the ends are clamped, so 1.2 becomes 1.
      float         f = data ? *static_cast<const float*>(data) : 0.f;
      f               = f >= 0 ? (f <= 1 ? f : 1.f) : 0.f;  // NaN reads as 0
      // An unchanged value costs no redraw.
      if (f != c->fraction) {
        c->fraction = f;
        FrameInvalidateLayers(hdr->frameId, kLayer0);
      }
      return 1;
    }
    case GM_SKFX_MSG_SET2:
      if (data)
        GmChargeBlinkSet(&Record<ChargeRecord>(hdr)->blink, *static_cast<const float*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- capture animation (child 2) ----
struct CaptureRecord {
  FrameId  frame;
  HGrModel model;
  float    elapsed;
};
constexpr float    kCaptureSeconds = 3;
constexpr uint32_t kCaptureArt     = 85012;
// A layer number, to be shifted into a flag, unlike kLayer0, which is the flag itself.
constexpr uint32_t kCaptureLayer   = 4;

// Builds three quads in one model, each in a transform group of its own so that PlaceCapture can
// turn them separately. Returns null when geometry or material can't be made. The caller owns the
// model.
HGrModel BuildCaptureModel() {
  wchar_t name[3];
  FileIdToName(kCaptureArt, name);
  HGrTexture texture = GrTextureLoad(name, 0);
  // The first two quads show the same part of the texture and differ only in their movement; the
  // third shows a larger part.
  const float rects[3][4] = {{-0.0078125f, 0.0234375f, 0.3984375f, 0.4296875f},
                             {-0.0078125f, 0.0234375f, 0.3984375f, 0.4296875f},
                             {0.390625f, 0.375f, 1.015625f, 1.0f}};
  // Position, group, coordinates.
  float    vertices[12][6];
  uint16_t indices[18];
  for (uint32_t g = 0; g < 3; ++g) {
    const float* t = rects[g];
    // The last coordinate is swapped against y: the lower corners take t[3] and the upper ones
    // t[1], since texture rows run downward.
    const float  corners[4][4] = {{-1, -1, t[0], t[3]}, {1, -1, t[2], t[3]}, {-1, 1, t[0], t[1]}, {1, 1, t[2], t[1]}};
    for (uint32_t k = 0; k < 4; ++k) {
      float* v = vertices[g * 4 + k];
      v[0] = corners[k][0];
      v[1] = corners[k][1];
      v[2] = 0;
      uint32_t group = g;
      // The group number goes in as the bits of an integer; a plain assignment would convert it to
      // a float with other bits.
      memcpy(&v[3], &group, 4);
      v[4] = corners[k][2];
      v[5] = corners[k][3];
    }
    const uint16_t base = (uint16_t)(g * 4);
    // Two triangles sharing the edge between corners 1 and 2. For the second quad the base is 4,
    // giving 4, 6, 5 and 5, 6, 7.
    const uint16_t q[6] = {0, 2, 1, 1, 2, 3};
    for (uint32_t k = 0; k < 6; ++k)
      indices[g * 6 + k] = (uint16_t)(base + q[k]);
  }
  const uint32_t groupCounts[3] = {1, 1, 1};
  // Quad g uses transform g, which is the index PlaceCapture passes to GrModelSetTransform.
  const uint32_t transforms[3]  = {0, 1, 2};
  HGrGeoset geoset = GrGeosetCreateGrouped(12, GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_TEXCOORDS(1), vertices, 18,
                                           indices, 3, groupCounts, 3, transforms, 0);
  const unsigned op    = 4;
  const uint32_t flags = 410;
  HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 0);
  HGrModel    model    = (geoset && material) ? GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr) : nullptr;
  if (model)
    GrModelSetSortKey(model, 6);
  // The model keeps what it needs, so the local references are dropped whether or not it was made;
  // Release passes over a null handle.
  Release(&geoset);
  Release(&material);
  Release(&texture);
  return model;
}

void PlaceCapture(CaptureRecord* c) {
  FramePoint pos, size, parent;
  FrameGetMetrics(c->frame, &pos, &size, &parent, nullptr);
  // Progress from 0 to 1 over kCaptureSeconds, capped because the last frame usually lands beyond
  // the end.
  const float t = std::fmin(c->elapsed / kCaptureSeconds, 1.f);
  // Fades in over the first tenth, holds, and fades out over the last. At 0.15 s t is 0.05 and a
  // is 0.5.
  float       a = t <= 0.1f ? t / 0.1f : t <= 0.9f ? 1.f : 1.f - (t - 0.9f) / 0.1f;
  // Rounding can carry the last fade slightly below 0, and a negative float has no defined
  // conversion to the unsigned byte below.
  a             = std::fmax(0.f, std::fmin(a, 1.f));
  const uint32_t byte = (uint32_t)(a * 255);
  // The product repeats the byte in all four colour bytes: 127, or 0x7F, becomes 0x7F7F7F7F.
  GrModelSetSubmodelColor(c->model, byte * 0x01010101u);
  const float pi      = 3.14159265358979f;
  // Scale and angle for each quad. The first two shrink from 1 to 0.75 while turning opposite
  // ways, by 180 and 108 degrees; the third shrinks from 1.5 to 0.75 over a quarter turn.
  const float kr[3][2] = {{1 - 0.25f * t, pi * t}, {1 - 0.25f * t, -3 * pi * t / 5}, {((1 - t) * 0.5f + 0.5f) * 1.5f, pi * t / 2}};
  // The quads reach from -1 to 1, so this is half a side at scale 1: a 56 by 56 frame gives 0.8 x
  // 112 / 2 = 44.8.
  const float base = 0.8f * (size.x + size.y) / 2;
  if (!(base > 0))
    return;  // not placed yet: nothing to show
  for (uint32_t g = 0; g < 3; ++g) {
    // The world transform serves as a scratch pad: it is built up, copied into the model's slot g,
    // and popped so that the stack is left as found. Moving to the centre comes before scale and
    // turn, which keeps both about the frame's middle.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{size.x / 2, size.y / 2, 0});
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, base * kr[g][0]);
    GrTransformRotate(GR_TRANSFORM_WORLD, kr[g][1], GrPoint3{0, 0, -1});
    GrModelSetTransform(c->model, g);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }
}

int CaptureProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      CaptureRecord* c = NewRecord<CaptureRecord>(hdr);
      // May be null. The frame then shows nothing but still counts its time and goes.
      c->model         = BuildCaptureModel();
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
      break;
    }
    case FRAME_MSG_DESTROY: {
      // The record holds the only handle to the model, so the model is released before the record
      // is freed.
      CaptureRecord* c = Record<CaptureRecord>(hdr);
      Release(&c->model);
      FreeRecord<CaptureRecord>(hdr);
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      CaptureRecord* c = Record<CaptureRecord>(hdr);
      if ((static_cast<const FrameBuildRecord*>(data)->layers & (1u << kCaptureLayer)) && c->model)
        FrameSetLayerModels(hdr->frameId, 1, &c->model, kCaptureLayer);
      break;
    }
    case FRAME_MSG_RENDER: {
      CaptureRecord* c = Record<CaptureRecord>(hdr);
      c->elapsed += static_cast<const FrameRenderRecord*>(data)->elapsed;
      if (c->model)
        PlaceCapture(c);
      if (c->elapsed > kCaptureSeconds)
        FrameDestroy(hdr->frameId);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- duration bar (child 3) ----
enum : int32_t { kBarCode = 0 };
// Far more units than the bar has pixels, so that it shrinks smoothly.
constexpr uint32_t kBarRange = 10000;

int DurationProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      NewRecord<PlainRecord>(hdr);
      FrameId bar = FrameCreate(hdr->frameId, FRAME_STYLE_REMEASURE_PARENT, kBarCode, UiCtlProgressFlashProc, 0,
                                nullptr);
      if (bar && FrameIsValid(bar)) {
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, reinterpret_cast<void*>(uintptr_t(kBarRange)), nullptr);
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURRENT, nullptr, nullptr);
      }
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_TIME_ELAPSED);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRecord<PlainRecord>(hdr);
      break;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      if (FrameId bar = FrameGetChild(hdr->frameId, kBarCode)) {
        FramePoint measured;
        FrameMeasureUnbounded(&measured, bar);
        // The bar takes 85% of the width, centred, a little above the lower edge. In a 56 by 56
        // frame at scale 1 it is 47.6 wide and starts at x 4.2 and y 2.
        const float w = a->clientWidth * 0.85f;
        const float s = FrameGetUiScale();
        // Rounded down to a whole multiple of the interface scale, so that the bar begins on an
        // even step. A scale of 0 would divide by zero and gives 0 instead.
        const float y = s > 0 ? std::floor(a->clientHeight * 0.04f / s) * s : 0.f;
        FrameSetRectOrigin(bar, FramePoint{(a->clientWidth - w) / 2, y}, FramePoint{w, measured.y});
      }
      return 1;
    }
    case GM_SKFX_MSG_SET:
      if (FrameId bar = FrameGetChild(hdr->frameId, kBarCode))
        FrameSendMessage(bar, UI_CTL_PROGRESS_FLASH_MSG_SET_COLOR, data, nullptr);
      return 1;
    case GM_SKFX_MSG_SET2: {
      FrameId bar = FrameGetChild(hdr->frameId, kBarCode);
      if (!bar || !data)
        return 1;
      const GmSkillImageTime t = *static_cast<const GmSkillImageTime*>(data);
      if (!GmSkillTimeIsSound(t)) {
        LogMsg(1, "Skill image: a duration of %g s of %g s is not a time; none shown", (double)t.remaining,
               (double)t.total);
        return 1;
      }
      uint32_t current = 0, range = 0;
      // The bar runs down by itself, so its present value has to be asked for; it decides below
      // whether to flash. Both answers stay 0 if the bar gives none.
      FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
      FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_MAX, nullptr, &range);
      float    rate   = 0;
      uint32_t target = range;
      // Time without end: a full bar that stands still, as rate remains 0. Tested first so that it
      // does not reach the division.
      if (t.remaining == __builtin_huge_valf()) {
        target = range;
      } else if (t.total == 0) {
        // A total of 0 leaves nothing to show a share of, so the bar is emptied and stopped.
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURRENT, nullptr, nullptr);
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_SPEED, &rate, nullptr);
        return 1;
      } else {
        // With 5 s left of 20 and a range of 10,000, target is 2,500 and rate is -500 a second, so
        // the bar is empty after just those 5 s.
        const double f = std::fmin(std::fmax((double)t.remaining / t.total, 0.0), 1.0);
        target         = (uint32_t)std::floor(f * range);
        rate           = -(float)range / t.total;
      }
      // Flashes only when the bar grows, as when the effect is renewed. This comes before the new
      // value is set.
      if (current < target)
        FrameSendMessage(bar, UI_CTL_PROGRESS_FLASH_MSG_FLASH, nullptr, nullptr);
      FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURRENT, reinterpret_cast<void*>(uintptr_t(target)), nullptr);
      FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_SPEED, &rate, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- key label (child 6) ----
struct KeyRecord {
  FrameId  frame;
  uint32_t key;
};
HFrameImageList s_keyList;
int KeyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ListInit(&s_keyList, kKeyArt);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ListShutdown(&s_keyList);
      break;
    case FRAME_MSG_CREATE:
      // Until the first GM_SKFX_MSG_SET the record holds GM_SKILL_KEYS, the highest value that
      // message accepts.
      NewRecord<KeyRecord>(hdr)->key = GM_SKILL_KEYS;
      break;
    case FRAME_MSG_DESTROY:
      FreeRecord<KeyRecord>(hdr);
      break;
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      // Asks for 24 by 24 at most, the size of one image in kKeyArt, and for less where space is
      // short.
      m->size[0] = std::fmin(m->availWidth, 24.f);
      m->size[1] = std::fmin(m->availHeight, 24.f);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const KeyRecord* k = Record<KeyRecord>(hdr);
      // A key without a picture gives -1, and then nothing is drawn.
      const int32_t glyph = GmSkillKeyGlyph(k->key);
      if (AskedLayer0(data) && glyph >= 0 && s_keyList)
        FrameAddImageListImage(hdr->frameId, ContentRect(data), s_keyList, (uint32_t)glyph, 0, nullptr);
      break;
    }
    case GM_SKFX_MSG_SET: {
      KeyRecord*     k   = Record<KeyRecord>(hdr);
      const uint32_t key = (uint32_t)reinterpret_cast<uintptr_t>(data);
      // A code that is too large is logged and leaves the present label as it is.
      if (key > GM_SKILL_KEYS) {
        LogMsg(1, "Skill image: key code %u is beyond the keys; no label", key);
        return 1;
      }
      if (key != k->key) {
        k->key = key;
        FrameInvalidate(hdr->frameId);
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- pending-file mark (child 7) ----
struct PendingRecord {
  FrameId  frame;
  uint32_t m_pendingFileId;
};
HFrameImageList s_pendingList;
int PendingProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ListInit(&s_pendingList, kPendingArt);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ListShutdown(&s_pendingList);
      break;
    case FRAME_MSG_CREATE: {
      // The file to wait for comes as the creation parameter itself, not through a pointer, and
      // must not be 0.
      const uint32_t file = (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam;
      ASSERTMSG(file, "m_pendingFileId");
      NewRecord<PendingRecord>(hdr)->m_pendingFileId = file;
      // Clears timer 0 before setting it, so that only one is running under that number.
      FrameKillTimer(hdr->frameId, 0);
      FrameSetTimer(hdr->frameId, 0, 1.0f);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRecord<PendingRecord>(hdr);
      break;
    case FRAME_MSG_TIMER: {
      const PendingRecord* p = Record<PendingRecord>(hdr);
      // Timers with other numbers are left to the next procedure.
      if (static_cast<const FrameTimerMsg*>(data)->timerId != 0)
        break;
      if (FileExists(nullptr, p->m_pendingFileId, 0)) {
        // The mark fades out and stays, spent, until the skill changes or
        // the image goes: a destroyed mark would come back with the next
        // draw of an icon whose file went missing again.
        FrameFadeOpacity(hdr->frameId, 1, 0, 1.5f, 0);
      } else {
        // Not there yet: look again in a second. The branch above does not set the timer again,
        // and so the polling stops there.
        FrameKillTimer(hdr->frameId, 0);
        FrameSetTimer(hdr->frameId, 0, 1.0f);
      }
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT:
      Record<PendingRecord>(hdr);
      if (AskedLayer0(data) && s_pendingList)
        FrameAddImageListImage(hdr->frameId, ContentRect(data), s_pendingList, 0, 0, nullptr);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- active animation (child 9) ----
struct ActiveRecord {
  FrameId  frame;
  uint32_t image;
  float    timer;
};
HFrameImageList s_activeList;
int ActiveProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ListInit(&s_activeList, kActiveArt);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ListShutdown(&s_activeList);
      break;
    case FRAME_MSG_CREATE: {
      ActiveRecord* a = NewRecord<ActiveRecord>(hdr);
      a->image        = RandGet() & 15;
      a->timer        = RandGetFloatRange(0, kAnimStep);
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_TIME_ELAPSED);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRecord<ActiveRecord>(hdr);
      break;
    case FRAME_MSG_TIME_ELAPSED: {
      ActiveRecord* a = Record<ActiveRecord>(hdr);
      if (AnimStep(&a->image, &a->timer, static_cast<const FrameElapsedRecord*>(data)->elapsed))
        FrameInvalidateLayers(hdr->frameId, kLayer0);
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const ActiveRecord* a = Record<ActiveRecord>(hdr);
      if (AskedLayer0(data) && s_activeList)
        FrameAddImageListImage(hdr->frameId, ContentRect(data), s_activeList, a->image, 0, nullptr);
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- recharge clock (child 12) ----
struct ClockRecord {
  FrameId  frame;
  GmClock* clock;
  HGrModel model;
  // True while the frame is registered for elapsed time, so that a clock set again midway is not
  // registered twice.
  bool     running;
};
int RechargeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ClockRecord* c = NewRecord<ClockRecord>(hdr);
      c->clock       = GmClockCreate(6);
      // Built in a unit square and scaled to the frame when drawn, so a change of size needs no
      // new model.
      c->model       = c->clock ? GmClockBuildModel(c->clock, MathRect{0, 0, 1, 1}) : nullptr;
      break;
    }
    case FRAME_MSG_DESTROY: {
      ClockRecord* c = Record<ClockRecord>(hdr);
      Release(&c->model);
      if (c->clock)
        GmClockDestroy(c->clock);
      FreeRecord<ClockRecord>(hdr);
      break;
    }
    case GM_SKFX_MSG_SET: {
      ClockRecord* c = Record<ClockRecord>(hdr);
      if (!data)
        return 1;
      const GmSkillImageTime t = *static_cast<const GmSkillImageTime*>(data);
      if (!GmSkillTimeIsSound(t)) {
        LogMsg(1, "Skill image: a recharge of %g s of %g s is not a time; none shown", (double)t.remaining,
               (double)t.total);
        return 1;
      }
      // The clock counts time gone by while the message has time remaining, so it is converted
      // first.
      if (c->clock)
        GmClockSetTime(c->clock, GmSkillClockElapsed(t.remaining, t.total), t.total);
      if (!c->running) {
        // Set even without a clock. The first elapsed message then ends the run at once, and the
        // owner still gets its notification.
        c->running = true;
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_TIME_ELAPSED);
      }
      return 1;
    }
    case FRAME_MSG_TIME_ELAPSED: {
      ClockRecord* c = Record<ClockRecord>(hdr);
      if (!c->running)
        break;
      const bool more = c->clock && GmClockAdvance(c->clock, static_cast<const FrameElapsedRecord*>(data)->elapsed);
      if (!more) {
        // The run is closed and unregistered before the owner hears of it. The owner may start a
        // new recharge from the notification, which must not be undone here, or destroy the frame,
        // so the record is not touched afterwards.
        c->running = false;
        FrameUnregisterMessage(hdr->frameId, FRAME_MSG_TIME_ELAPSED);
        FrameNotify(hdr->frameId, GM_SKILL_IMAGE_NOTIFY_CLOCK, 0, nullptr);
        return 1;
      }
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      ClockRecord* c = Record<ClockRecord>(hdr);
      const FrameBuildRecord* b = static_cast<const FrameBuildRecord*>(data);
      if ((b->layers & kLayer0) && c->model) {
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        // Stretches the unit square over the frame's client area.
        GrTransformScale(GR_TRANSFORM_WORLD, GrPoint3{b->clientWidth, b->clientHeight, 1});
        GrModelSetTransform(c->model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        FrameSetLayerModels(hdr->frameId, 1, &c->model, 0);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- requirement marks (child 13) ----
struct RequirementRecord {
  FrameId             frame;
  GmSkillRequirements req;
};
HFrameImageList s_providedList, s_requiredList, s_weaponList, s_failedList;

constexpr uint32_t kMarksLayer = 1u << 5;
void DrawRequirements(const RequirementRecord* q, const MathRect& r, uint32_t layers) {
  // Three are enough: the failed mark, the provided mark, and either the weapon or the required
  // mark.
  GmSkillMark marks[3];
  const uint32_t  n = GmSkillRequirementMarks(q->req, r, marks);
  // Indexed by a mark's list value, so the order here must follow the GM_SKILL_MARK constants.
  const HFrameImageList lists[4] = {s_failedList, s_providedList, s_weaponList, s_requiredList};
  for (uint32_t i = 0; i < n; ++i) {
    // The failed image goes on layer 0 and the smaller marks on layer 5, and a build may ask for
    // either without the other.
    const uint32_t layer = marks[i].list == GM_SKILL_MARK_FAILED ? 0 : 5;
    if (!(layers & (1u << layer)) || !lists[marks[i].list])
      continue;
    FrameAddImageListImage(q->frame, marks[i].rect, lists[marks[i].list], marks[i].image, layer, nullptr);
  }
}

int RequirementProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ListInit(&s_providedList, kProvidedArt);
      ListInit(&s_requiredList, kRequiredArt);
      ListInit(&s_weaponList, kWeaponArt);
      ListInit(&s_failedList, kFailedArt);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ListShutdown(&s_providedList);
      ListShutdown(&s_requiredList);
      ListShutdown(&s_weaponList);
      ListShutdown(&s_failedList);
      break;
    case FRAME_MSG_CREATE:
      // Starts as failed, so the failed image shows until the first GM_SKFX_MSG_SET2 says
      // otherwise.
      NewRecord<RequirementRecord>(hdr)->req = {GM_SKILL_COMBO_NONE, GM_SKILL_COMBO_NONE, GM_SKILL_WEAPON_NONE, 1};
      break;
    case FRAME_MSG_DESTROY:
      FreeRecord<RequirementRecord>(hdr);
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* b = static_cast<const FrameBuildRecord*>(data);
      const MathRect&         r = b->clientRect;
      ASSERTMSG(r.x1 >= r.x0 && r.y1 >= r.y0, "rect valid");
      DrawRequirements(Record<RequirementRecord>(hdr), r, b->layers);
      break;
    }
    // Here this message reads instead of sets: it returns the failed flag through result.
    case GM_SKFX_MSG_SET: {
      uint32_t* out = static_cast<uint32_t*>(result);
      ASSERTMSG(out, "requirementsFailed");
      *out = Record<RequirementRecord>(hdr)->req.failed;
      return 1;
    }
    case GM_SKFX_MSG_SET2: {
      RequirementRecord*         q = Record<RequirementRecord>(hdr);
      // The data must not be null; it is read without a test.
      const GmSkillRequirements& m = *static_cast<const GmSkillRequirements*>(data);
      ASSERTMSG(m.weapon <= GM_SKILL_WEAPON_NONE, "msg.requiredWeaponType <= SKILL_STIPULATIONS_WEAPON_TYPES");
      // failed is compared as yes or no, so 2 after 1 is no change, and it is stored as 0 or 1.
      const bool changed = m.provided != q->req.provided || m.required != q->req.required ||
                           m.weapon != q->req.weapon || (m.failed != 0) != (q->req.failed != 0);
      if (changed) {
        q->req        = m;
        q->req.failed = m.failed != 0;
        FrameInvalidate(hdr->frameId);
      }
      // The caller may leave result null; otherwise it learns whether a redraw was started.
      if (result)
        *static_cast<uint32_t*>(result) = changed ? 1 : 0;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Indexed by child code, so the order must follow the GM_SKFX constants; kLayers runs parallel to
// it.
const FrameProc kProcs[GM_SKFX_CHILDREN] = {MarkProc,    ChargeProc,    CaptureProc,  DurationProc,  DisallowedProc,
                                            HighlightProc, KeyProc,     PendingProc,  HoverProc,     ActiveProc,
                                            MarkOtherProc, StandbyProc, RechargeProc, RequirementProc, SelectedProc};
// Each number from 0 to 14 occurs once, so no two overlays share a layer. A new overlay needs an
// entry in both tables and a number of its own.
const int32_t kLayers[GM_SKFX_CHILDREN] = {8, 3, 14, 2, 11, 12, 10, 0, 13, 6, 9, 7, 4, 1, 5};

}  // namespace

FrameProc GmSkillEffectProc(int32_t child) {
  ASSERT(child >= 0 && child < GM_SKFX_CHILDREN);
  return kProcs[child];
}
int32_t GmSkillEffectLayer(int32_t child) {
  ASSERT(child >= 0 && child < GM_SKFX_CHILDREN);
  return kLayers[child];
}

// ---- rules ----
void GmChargeBlinkSet(GmChargeBlink* b, float seconds) {
  if (seconds != seconds) {
    LogMsg(1, "Skill image: a charge countdown that is not a number; none");
    // An endless countdown does not come down to nextBlink, so it does not blink.
    seconds = __builtin_huge_valf();
  }
  if (seconds < 0)
    seconds = 0;
  b->countdown = seconds;
  // Blinking starts when 4 s are left, or with the next step if the countdown is shorter than
  // that.
  b->nextBlink = std::fmin(seconds, 4.f);
  b->blink     = false;
}

// Returns true when the picture has to be redrawn. A countdown that is 0 or has run out does
// nothing more.
bool GmChargeBlinkStep(GmChargeBlink* b, float dt) {
  if (!(b->countdown > 0))
    return false;
  b->countdown -= dt;
  if (b->countdown <= 0) {
    // At the end blink stays on, since later calls return above.
    b->blink = true;
    return true;
  }
  if (b->countdown > b->nextBlink)
    return false;
  b->blink   = !b->blink;
  // The pause is an eighth of the time left, between 1/16 and 1/3 s, so the blinking quickens. At
  // 4 s an eighth is 0.5, cut to 1/3; at 1 s it is 0.125; at 0.4 s it is 0.05, raised to 1/16.
  float step = b->countdown * 0.125f;
  step       = std::fmin(std::fmax(step, 0.0625f), 1.f / 3);
  b->nextBlink = std::fmax(b->countdown - step, 0.f);
  return true;
}

// Maps two runs of key codes to the same images 0 to 8, two single codes to 9 and a third run to
// 10 to 21. 0x2B gives 43 - 32 + 10 = 21, the last of the 22 images in kKeyArt.
int32_t GmSkillKeyGlyph(uint32_t key) {
  if (key >= 0x31 && key <= 0x39)
    return (int32_t)(key - 0x31);
  if (key >= 0x60 && key <= 0x68)
    return (int32_t)(key - 0x60);
  if (key == 0x30 || key == 0x5F)
    return 9;
  if (key >= 0x20 && key <= 0x2B)
    return (int32_t)(key - 0x20 + 10);
  return -1;
}

float GmSkillClockElapsed(float remaining, float total) {
  // Tested first because two infinite times would subtract to a NaN.
  if (remaining == total)
    return 0;
  const float elapsed = total - remaining;
  // Written as a negation so that a NaN is caught along with more time remaining than the total.
  if (!(elapsed >= 0))
    return 0;
  // A remaining time below 0 would give more than the total and is cut to it. In the plain case 3
  // s left of 10 give 7.
  return elapsed <= total ? elapsed : total;
}

int32_t GmSkillProvidedImage(uint32_t provided) {
  // The art has its images in another order than the values. Values past the table give -1, which
  // GmSkillRequirementMarks takes as no mark.
  const int32_t map[6] = {3, 0, 1, 2, 4, 5};
  return provided < 6 ? map[provided] : -1;
}
int32_t GmSkillRequiredImage(uint32_t required) {
  const int32_t map[5] = {3, 0, 1, 2, 4};
  return required < 5 ? map[required] : -1;
}
int32_t GmSkillWeaponImage(uint32_t weapon) {
  // Uses each of the nine images in kWeaponArt once.
  const int32_t map[9] = {3, 0, 4, 2, 5, 7, 8, 6, 1};
  return weapon < 9 ? map[weapon] : -1;
}

// Fills out from the front and returns how many marks were written; the entries after that are
// left untouched. The positions are shares of the rectangle, so the marks grow with the image.
uint32_t GmSkillRequirementMarks(const GmSkillRequirements& req, const MathRect& r, GmSkillMark out[3]) {
  const float w = r.x1 - r.x0, h = r.y1 - r.y0;
  uint32_t    n = 0;
  if (req.failed)
    out[n++] = {GM_SKILL_MARK_FAILED, 0, r};
  const int32_t provided = GmSkillProvidedImage(req.provided);
  // A 56 by 56 image gives 4 x 56 / 7 = 32, the size of the art, so the mark covers 24 to 56 both
  // ways, in the upper right.
  if (provided >= 0)
    out[n++] = {GM_SKILL_MARK_PROVIDED, (uint32_t)provided, MathRect{r.x1 - 4 * w / 7, r.y1 - 4 * h / 7, r.x1, r.y1}};
  const int32_t weapon = GmSkillWeaponImage(req.weapon);
  if (weapon >= 0) {
    // At 56 by 56 this is 21 wide and 64 high, the art's own size, and reaches 8 below the image.
    // It takes the left side, so the required mark is placed only when there is no weapon mark.
    out[n++] = {GM_SKILL_MARK_WEAPON, (uint32_t)weapon, MathRect{0, r.y1 - 8 * h / 7, 3 * w / 8, r.y1}};
  } else {
    const int32_t required = GmSkillRequiredImage(req.required);
    if (required >= 0)
      out[n++] = {GM_SKILL_MARK_REQUIRED, (uint32_t)required, MathRect{0, r.y1 - 4 * h / 7, 4 * w / 7, r.y1}};
  }
  return n;
}

void GmChargeFillQuads(const MathRect& r, float fraction, bool blink, const FramePoint& texSize, GmChargeQuad out[2]) {
  // The height doubles as the y coordinate of the border between the quads, which presumes a
  // rectangle that starts at y 0.
  const float h = blink ? 0.f : (r.y1 - r.y0) * fraction;
  // The part above the fill has a texture height of 0, so a single row of the image is stretched
  // over it. While blinking h is 0 and this quad covers the whole rectangle.
  out[0]        = {MathRect{r.x0, h, r.x1, r.y1}, FramePoint{texSize.x, 0}};
  // The filled part shows the same share of the image as of the height: at 0.25 and 56 high it
  // runs from 0 to 14 with a quarter of the image.
  out[1]        = {MathRect{r.x0, r.y0, r.x1, h}, FramePoint{texSize.x, texSize.y * fraction}};
}
