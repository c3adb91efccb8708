// Content layers: each frame's models in ten layers, rebuilt on demand once
// per rendered frame; frame opacity and fades, the blinking caret layer, the
// dimming behind modal frames and the deferred destruction of faded frames.

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

namespace {

// Keeps the models of each frame's layers up to date. Invalidation merely collects layer bits and
// lists the frame; ContentStep later rebuilds listed frames by sending them messages, whose
// handlers add models back through ContentAddModels. The same step then destroys faded frames,
// blinks the caret, and advances fades and dimming. Changes to the set of models drop the render
// cache's commands, while alpha, caret flags and recaptured transforms are changed on the models
// in place. Handlers may destroy frames, so code that continues after a message looks the frame up
// again by id.
const uint32_t ALL_LAYERS    = (1u << FRAME_CONTENT_LAYERS) - 1;
// Bits 0 to 3 and 9. CLIENT_LAYERS has bits 4 to 8, so the two cover each layer once; they must
// agree with the pass ranges in cache.cpp.
const uint32_t FRAME_LAYERS  = 0x20F;  // drawn under the frame viewport
const uint32_t CLIENT_LAYERS = 0x1F0;  // drawn under the client viewport
const uint32_t CARET_LAYER   = 7;
// A frame that keeps invalidating itself (or others) while it builds is
// rebuilt at most this often per content step; the rest waits a frame.
const uint32_t MAX_REBUILDS  = 4;

// Indexed by layer; the fill FrameDefProc uses when a frame doesn't answer the add-rect message
// itself.
const uint32_t s_layerColor[FRAME_CONTENT_LAYERS] = {0xFF000000, 0xFF202020, 0xFF808080, 0xFFFFFFFF,
                                                      0xFF808080, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF,
                                                      0x20000000, 0x20000000};

LIST_DECLARE(Frame, contentInvalidLink) s_invalidList;
LIST_DECLARE(Frame, contentFadeLink) s_fadeList;
// Shares contentFadeLink with s_fadeList, so a frame is in one of the two at most and linking it
// here takes it off the other.
LIST_DECLARE(Frame, contentFadeLink) s_destroyList;
LIST_DECLARE(DimRecord, link) s_dimList;

// Layers of the frame being rebuilt now. Zero outside Rebuild, which makes ContentAddModels assert
// on models added at other times.
uint32_t    s_layerInvalid;
uint32_t    s_stepSerial;
Frame*      s_caretFrame;
bool        s_caretVisible;
float       s_caretSeconds;
// Shared by the dimming of all modal frames; exists while s_dimCount is above zero.
HGrMaterial s_material;
uint32_t    s_dimCount;

// Rounds to the nearest step, so an opacity below about 0.002 becomes 0 and counts as transparent.
uint8_t AlphaByte(float opacity) { return (uint8_t)lrintf(opacity * 255.0f); }

// Eases the alpha in over a quarter second, fast at first. At t = 0, c is 1 and the result 0; at
// 0.125, c is 0.5 and the result 38; from 0.25 on, c is 0 and the result stays 51.
uint8_t DimAlpha(float t) {
  float c = fmaxf((0.25f - t) * 4, 0);
  return (uint8_t)lrintf((0.2f - 0.2f * c * c) * 255.0f);
}

void SnapRect(MathRect* r) {
  r->x0 = FrameSnapToPixel(r->x0);
  r->y0 = FrameSnapToPixel(r->y0);
  r->x1 = FrameSnapToPixel(r->x1);
  r->y1 = FrameSnapToPixel(r->y1);
}

Frame* ContentFrame(FrameId frameId, uint32_t layer) {
  ASSERTMSG(frameId, "frameId");
  ASSERTMSG(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
  return Get(frameId);
}

// Empty layers are passed over, so the command list is dropped only when models really go.
// layerCount isn't lowered.
void ReleaseLayers(Frame* frame, uint32_t mask) {
  Content& c = frame->content;
  for (uint32_t layer = 0; layer < c.layerCount; ++layer) {
    CArray<HGrModel>& models = c.layers[layer];
    if (!(mask & 1u << layer) || !models.Count())
      continue;
    FrCacheInvalidateCommands();
    for (uint32_t i = models.Count(); i--;)
      HandleRelease(models[i]);
    models.Clear();
  }
}

// Switches flags on the existing models, so a blink costs neither a rebuild nor new commands.
void ShowCaretLayer(Frame* frame, bool show) {
  Content& c = frame->content;
  if (CARET_LAYER >= c.layerCount)
    return;
  for (HGrModel model : c.layers[CARET_LAYER])
    GrModelSetAllSubmodelFlags(model, show ? 1 : 0);
}

// Captures the current transforms into the models of the layers of a mask:
// frame layers under the parent's clip, client layers under the frame's own.
void Recapture(Frame* frame, uint32_t mask) {
  Content& c = frame->content;
  for (int pass = 0; pass < 2; ++pass) {
    uint32_t passMask = mask & (pass ? CLIENT_LAYERS : FRAME_LAYERS);
    bool     set      = false;
    for (uint32_t layer = 0; layer < c.layerCount; ++layer) {
      CArray<HGrModel>& models = c.layers[layer];
      if (!(passMask & 1u << layer) || !models.Count())
        continue;
      // The transforms are set once per pass, and not at all if the pass has no models.
      if (!set) {
        if (pass)
          FrameSetClientTransforms(frame->msg.frameId);
        else
          FrameSetParentTransforms(frame->msg.frameId);
        set = true;
      }
      GrModelArrayCaptureTransforms(models.Count(), models.Ptr());
    }
  }
}

// Requests pile up in the mask, so several before the next step lead to one rebuild. Linking a
// listed frame again just moves it to the tail.
void Invalidate(Frame* frame, uint32_t mask) {
  frame->content.invalid |= mask;
  s_invalidList.LinkTail(frame);
}

// Each child's subtree is listed before the frame itself.
void InvalidateTree(Frame* frame) {
  for (CRelation* r = frame->relation.m_childList.Head(); r; r = frame->relation.m_childList.Next(r))
    if (r->owner)
      InvalidateTree(r->owner);
  Invalidate(frame, ALL_LAYERS);
}

// Multiplies the opacities up to and including the nearest top-level frame, whose own parents
// don't count. A frame at 0.5 in a parent at 0.5 gives 0.25.
float EffectiveOpacity(const Frame* frame) {
  float opacity = 1;
  for (const Frame* f = frame; f; f = Parent(f)) {
    opacity *= f->content.opacity;
    if (f->styles & FRAME_STYLE_TOP_LEVEL_MASK)
      break;
  }
  return fminf(fmaxf(opacity, 0), 1);
}

// Takes the effective opacity, not the frame's own, and hands each child its product, so the
// recursion needn't climb the parents again.
void ApplyOpacity(Frame* frame, float opacity) {
  FrameId id = frame->msg.frameId;
  uint8_t a  = AlphaByte(opacity);
  // The state is changed only when it disagrees with the alpha, so repeated calls cause no further
  // state changes.
  if ((a == 0) != !!(frame->state & FRAME_STATE_TRANSPARENT))
    ChangeState(frame, 0, 0, FRAME_STATE_TRANSPARENT);
  if (frame->state & FRAME_STATE_OWN_OPACITY) {
    // Such a frame applies the opacity to its models itself. Its handler may destroy it, hence the
    // lookup before going on to the children.
    Send(frame, FRAME_MSG_OPACITY, &opacity, nullptr);
    if (Find(id) != frame)
      return;
  } else {
    Content& c = frame->content;
    for (uint32_t layer = 0; layer < c.layerCount; ++layer)
      for (HGrModel model : c.layers[layer])
        GrModelSetAlpha(model, a);
  }
  // Message 33 may destroy children: go by id.
  CArray<FrameId> children;
  for (CRelation* r = frame->relation.m_childList.Head(); r; r = frame->relation.m_childList.Next(r))
    if (r->owner && !(r->owner->styles & FRAME_STYLE_TOP_LEVEL_MASK))
      children.Add(r->owner->msg.frameId);
  for (FrameId childId : children)
    if (Frame* child = Find(childId))
      ApplyOpacity(child, fminf(fmaxf(child->content.opacity * opacity, 0), 1));
}

void ApplyEffectiveOpacity(Frame* frame) { ApplyOpacity(frame, EffectiveOpacity(frame)); }

void BuildDimModel(Frame* frame) {
  DimRecord* dim = frame->content.dim;
  if (dim->m_model) {
    FrCacheInvalidateCommands();
    HandleRelease(dim->m_model);
    dim->m_model = nullptr;
  }
  Frame* root = Root();
  ASSERTMSG(s_material, "s_material");
  // The root's outer rect in its client coordinates. With the rect at 0,0 to 1920,1080 and the
  // client origin at 10,20, the quad runs from -10,-20 to 1910,1060.
  MathRect r = {root->m_rect.x0 - root->m_clientRect.x0, root->m_rect.y0 - root->m_clientRect.y0,
                root->m_rect.x1 - root->m_clientRect.x0, root->m_rect.y1 - root->m_clientRect.y0};
  dim->m_model = ModelQuad(r, FramePoint{0, 0}, FramePoint{1, 1}, s_material);
  ASSERTMSG(dim->m_model, "m_model");
  // The root's transforms are captured, so the quad covers the root wherever the modal frame
  // stands.
  FrameSetClientTransforms(root->msg.frameId);
  GrModelCaptureTransforms(dim->m_model);
  // Uses the time already elapsed, so a rebuild halfway doesn't restart the dimming.
  GrModelSetAlpha(dim->m_model, DimAlpha(dim->elapsed));
  FrCacheInvalidateCommands();
}

// The flag keeps a frame that goes on cycling from logging at each step.
void LogCycle(Frame* frame, uint32_t mask) {
  if (frame->content.cycleLogged)
    return;
  frame->content.cycleLogged = true;
  LogMsg(1, "Frame: Cyclical model invalidation detected (layers:%u)", mask);
}

void Rebuild(Frame* frame) {
  FrameId  id = frame->msg.frameId;
  Content& c  = frame->content;
  MathRect cr = frame->m_clientRect, fr = frame->m_rect;
  if (!FrameIsVisible(id) || !(fr.x0 < fr.x1 && fr.y0 < fr.y1)) {
    // The invalid bits are kept although the frame has left the list. A later change of its
    // visibility lists the whole subtree again.
    ReleaseLayers(frame, ALL_LAYERS);
    return;
  }
  float            w = cr.x1 - cr.x0, h = cr.y1 - cr.y0;
  // Both rects are relative to the client origin, so a frame rect with a border on the left and
  // top starts at negative coordinates.
  FrameBuildRecord record = {c.invalid, w, h, {0, 0, w, h},
                             {fr.x0 - cr.x0, fr.y0 - cr.y0, fr.x1 - cr.x0, fr.y1 - cr.y0}, 0, 0};
  FrameGetNonclientElements(frame, &record.nonclientClick, &record.nonclientTrack);
  uint32_t mask = c.invalid;
  ReleaseLayers(frame, mask);
  s_layerInvalid = mask;
  // Cleared before any handler runs, so bits found afterwards were set during this build.
  c.invalid      = 0;
  // Layer 0 carries the background, so its rebuild also renews the dimming quad and asks for a
  // fill of the frame rect.
  if (mask & 1) {
    if (c.dim)
      BuildDimModel(frame);
    FrameAddRectRecord add = {0, 0, record.frameRect, 0, nullptr};
    Send(frame, FRAME_MSG_ADD_RECT, &add, nullptr);
  }
  if (Find(id) == frame) {
    Send(frame, FRAME_MSG_BUILD_CONTENT, &record, nullptr);
    if (Find(id) == frame) {
      Recapture(frame, mask);
      // The frame invalidated itself while building. It is back in the list, and ContentStep
      // decides whether to build it again.
      if (c.invalid)
        LogCycle(frame, c.invalid);
    }
  }
  s_layerInvalid = 0;
}

// Without outModel the layer takes over the handle. With it the layer holds a duplicate, and the
// handle written to outModel is the caller's to release.
HGrModel* AddOne(Frame* frame, uint32_t layer, HGrModel model, HGrModel* outModel) {
  if (outModel)
    *outModel = model;
  ContentAddModels(frame, layer, &model, 1, outModel != nullptr);
  return outModel;
}

bool IsPow2(float v) {
  // The range check comes first so that the cast is defined; it also turns away NaN.
  if (!(v >= 1 && v <= 65536))
    return false;
  uint32_t n = (uint32_t)v;
  // Fractions fail the comparison. A power of two shares no bit with its predecessor: 64 & 63 is
  // 0, while 96 & 95 is 64.
  return (float)n == v && !(n & (n - 1));
}

// A frame waiting to be destroyed uses the same link, so fadeEnded tells the two apart.
bool Fading(const Frame* frame) { return frame->contentFadeLink.IsLinked() && !frame->content.fadeEnded; }

void CheckArt(const wchar_t* artFilename, const FramePoint& artDims) {
  ASSERTMSG(artFilename, "artFilename");
  ASSERTMSG(IsPow2(artDims.x), "MathIsPow2(artDims.x)");
  ASSERTMSG(IsPow2(artDims.y), "MathIsPow2(artDims.y)");
  ASSERTMSG(artDims.x >= artDims.y, "artDims.x >= artDims.y");
}

}  // namespace

namespace IFrame {

void ContentInit(Frame* frame) { s_invalidList.LinkTail(frame); }

void ContentDimSetup(Frame* frame) {
  if (!(frame->styles & FRAME_STYLE_MODAL))
    return;
  DimRecord* dim        = new DimRecord;
  frame->content.dim    = dim;
  s_dimList.LinkTail(dim);
  // The first modal frame creates the shared material; ContentRelease drops it with the last.
  if (!s_dimCount++) {
    ASSERTMSG(!s_material, "!s_material");
    HGrTexture texture = GrTextureCreateSolidColor(0xFF000000, 0);
    unsigned   op      = 7;
    uint32_t   flags   = 0x12;
    s_material         = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 10);
    HandleRelease(texture);
  }
}

void ContentRelease(Frame* frame) {
  Content& c = frame->content;
  // The command list may hold these models queued: drop it first.
  FrCacheInvalidateCommands();
  ReleaseLayers(frame, ALL_LAYERS);
  if (DimRecord* dim = c.dim) {
    HandleRelease(dim->m_model);
    dim->link.Unlink();
    delete dim;
    c.dim = nullptr;
    ASSERT(s_dimCount);
    if (!--s_dimCount) {
      HandleRelease(s_material);
      s_material = nullptr;
    }
  }
  // The frame must leave the lists before it goes, or the next ContentStep would reach it through
  // them.
  frame->contentInvalidLink.Unlink();
  frame->contentFadeLink.Unlink();
  if (s_caretFrame == frame)
    s_caretFrame = nullptr;
}

// Elements 0 and 2 schedule a full rebuild, 1 and 3 keep the models and recapture their transforms
// at once, and 4 schedules the layers named in layerFlags, which the others ignore.
void ContentGeometry(Frame* frame, unsigned element, uint32_t layerFlags) {
  switch (element) {
    case 0:
    case 2: Invalidate(frame, ALL_LAYERS); break;
    case 1:
    case 3: Recapture(frame, ALL_LAYERS); break;
    case 4:
      ASSERTMSG(layerFlags, "layerFlags");
      Invalidate(frame, layerFlags);
      break;
    default: FATAL("No valid case for switch variable 'element'");
  }
}

void ContentStateChanged(Frame* frame, uint32_t newState, uint32_t changed) {
  if (changed & FRAME_STATE_FOCUSED) {
    bool focused = newState & FRAME_STATE_FOCUSED;
    ShowCaretLayer(frame, focused);
    // Restarts the blink, so a newly focused caret shows for a full half second.
    s_caretVisible = true;
    s_caretSeconds = 0;
    if (focused)
      s_caretFrame = frame;
    else if (s_caretFrame == frame)
      s_caretFrame = nullptr;
  }
  // Hidden frames give up their models in Rebuild, and descendants are hidden with them, so the
  // whole subtree is listed.
  if (changed & FRAME_STATE_INVISIBLE_MASK)
    InvalidateTree(frame);
}

// Appends to a layer that is being rebuilt. With keep the layer duplicates each handle; without it
// the layer takes over the caller's.
void ContentAddModels(Frame* frame, uint32_t layer, const HGrModel* models, uint32_t count, bool keep) {
  ASSERTMSG(count, "modelCount");
  ASSERTMSG(models, "models");
  ASSERTMSG(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
  ASSERTMSG(s_layerInvalid & 1u << layer, "s_layerInvalid & 1 << layer");
  Content& c = frame->content;
  if (c.layerCount <= layer)
    c.layerCount = layer + 1;
  CArray<HGrModel>& list  = c.layers[layer];
  // Marks where the new models start, so models already in the layer keep their alpha and flags.
  uint32_t          first = list.Count();
  for (uint32_t i = 0; i < count; ++i) {
    ASSERTMSG(models[i], "grModel");
    list.Add(keep ? HandleDuplicate(models[i]) : models[i]);
  }
  if (!(frame->state & FRAME_STATE_OWN_OPACITY)) {
    uint8_t a = AlphaByte(EffectiveOpacity(frame));
    if (a != 255)
      for (uint32_t i = first; i < list.Count(); ++i)
        GrModelSetAlpha(list[i], a);
  }
  FrCacheInvalidateCommands();
  // Caret models start hidden unless this frame owns the caret and the blink is in its visible
  // half.
  if (layer == CARET_LAYER && !(frame == s_caretFrame && s_caretVisible))
    for (uint32_t i = first; i < list.Count(); ++i)
      GrModelSetAllSubmodelFlags(list[i], 0);
}

void ContentStep(float seconds) {
  // A new serial makes each frame's rebuild count restart when the frame is first met in this
  // step.
  ++s_stepSerial;
  // 1. Rebuilds, each frame at most MAX_REBUILDS times; frames held back
  // stay invalid for the next step.
  LIST_DECLARE(Frame, contentInvalidLink) held;
  while (Frame* frame = s_invalidList.Head()) {
    Content& c = frame->content;
    if (c.stepSerial != s_stepSerial) {
      c.stepSerial = s_stepSerial;
      c.rebuilds   = 0;
    }
    // Linking into held takes the frame off the invalid list, which lets the loop end. A frame
    // that invalidates itself in every build is built four times and held at the fifth visit.
    if (c.rebuilds == MAX_REBUILDS) {
      LogCycle(frame, c.invalid);
      held.LinkTail(frame);
      continue;
    }
    ++c.rebuilds;
    // Unlinked before the build, so that an invalidation by a handler can list the frame again.
    s_invalidList.Unlink(frame);
    Rebuild(frame);
  }
  while (Frame* frame = held.Head())
    s_invalidList.LinkTail(frame);

  // 2. Frames whose fade-out ended.
  while (Frame* frame = s_destroyList.Head()) {
    // Fades ended by stage 4 wait here until the next step, which leaves time to render the final
    // opacity.
    s_destroyList.Unlink(frame);
    DestroyRecord(frame);
  }

  // 3. Caret blink.
  s_caretSeconds += seconds;
  // At most one toggle per step, however long the step; the surplus time is dropped.
  if (s_caretSeconds > 0.5f) {
    if (s_caretFrame)
      ShowCaretLayer(s_caretFrame, !s_caretVisible);
    s_caretVisible = !s_caretVisible;
    s_caretSeconds = 0;
  }

  // 4. Fades, by id: handlers of message 33 may destroy frames.
  CArray<FrameId> fading;
  for (Frame* f = s_fadeList.Head(); f; f = s_fadeList.Next(f))
    fading.Add(f->msg.frameId);
  for (FrameId id : fading) {
    Frame* frame = Find(id);
    // An earlier handler may have destroyed this frame.
    if (!frame || !Fading(frame))
      continue;
    Content& c = frame->content;
    c.fadeElapsed += seconds;
    // Linear, capped at the target: from 1 to 0 over 2 seconds, 0.5 seconds in gives 0.75. A zero
    // duration jumps to the target and ends in this step.
    c.opacity = c.fadeDuration > 0
                    ? c.fadeSource + fminf(c.fadeElapsed / c.fadeDuration, 1) * (c.fadeTarget - c.fadeSource)
                    : c.fadeTarget;
    ApplyEffectiveOpacity(frame);
    if (Find(id) != frame || c.fadeElapsed < c.fadeDuration)
      continue;
    // Keyboard focus at the end of a fade waits for the focus code.
    if (c.fadeFlags & FRAME_FADE_DESTROY) {
      // The frame moves from the fade list to the destroy list, with fadeEnded keeping Fading
      // false meanwhile.
      c.fadeEnded = true;
      s_destroyList.LinkTail(frame);
    } else
      frame->contentFadeLink.Unlink();
  }

  // 5. Dimming.
  for (DimRecord* dim = s_dimList.Head(); dim;) {
    // Fetched before the record may be unlinked below.
    DimRecord* next = s_dimList.Next(dim);
    dim->elapsed += seconds;
    if (dim->m_model)
      GrModelSetAlpha(dim->m_model, DimAlpha(dim->elapsed));
    // The final alpha has just been set, so the record needs no more steps. It stays alive until
    // ContentRelease.
    if (dim->elapsed >= 0.25f)
      dim->link.Unlink();
    dim = next;
  }
}

void ContentReset() {
  s_caretFrame   = nullptr;
  s_caretVisible = false;
  s_caretSeconds = 0;
}

}  // namespace IFrame

// Answers the add-rect message with a plain quad in the layer's default colour and passes other
// messages on.
int FrameDefProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId != FRAME_MSG_ADD_RECT)
    return FrameCallNextProc(hdr, data, result);
  const FrameAddRectRecord* add = (const FrameAddRectRecord*)data;
  ASSERTMSG(add->layer < FRAME_CONTENT_LAYERS, "add.layer < arrsize(s_layerColor)");
  HGrMaterial material = GrBuildSpriteColored(&s_layerColor[add->layer], 0x3E0, 0);
  FrameAddMaterial(hdr->frameId, add->rect, material, FramePoint{1, 1}, FramePoint{0, 0}, add->layer,
                   add->outModel);
  HandleRelease(material);
  return 0;
}

// Goes through a message rather than adding a model directly, so a frame's own procedure can draw
// something else.
void FrameAddRect(FrameId frameId, uint32_t force, uint32_t word, const MathRect& rect, uint32_t layer,
                  HGrModel* outModel) {
  FrameAddRectRecord record = {force, word, rect, layer, outModel};
  Send(Get(frameId), FRAME_MSG_ADD_RECT, &record, nullptr);
}

// The caller keeps its reference to the material; callers here release theirs afterwards.
void FrameAddMaterial(FrameId frameId, const MathRect& rect, HGrMaterial material, const FramePoint& uvSize,
                      const FramePoint& uvOrigin, uint32_t layer, HGrModel* outModel) {
  Frame*   frame = ContentFrame(frameId, layer);
  MathRect r     = rect;
  SnapRect(&r);
  FramePoint uvEnd = {uvOrigin.x + uvSize.x, uvOrigin.y + uvSize.y};
  AddOne(frame, layer, ModelQuad(r, uvOrigin, uvEnd, material), outModel);
}

void FrameAddArt(FrameId frameId, const MathRect& rect, const wchar_t* artFilename, const FramePoint& artDims,
                 const FramePoint& artPos, const FramePoint& artSize, unsigned textureOp, uint32_t textureFlags,
                 uint32_t layer, HGrModel* outModel) {
  Frame* frame = ContentFrame(frameId, layer);
  CheckArt(artFilename, artDims);
  // An empty or inverted rect adds no model, and outModel is set to null so that the caller can
  // tell.
  if (!(rect.x0 < rect.x1 && rect.y0 < rect.y1)) {
    if (outModel)
      *outModel = nullptr;
    return;
  }
  MathRect r = rect;
  SnapRect(&r);
  AddOne(frame, layer, ModelArtQuad(r, artFilename, artDims, artPos, artSize, textureOp, textureFlags), outModel);
}

void FrameAddArtGridEx(FrameId frameId, const MathRect& rect, const MathRect& borders, const wchar_t* artFilename,
                       const FramePoint& artDims, unsigned textureOp, uint32_t textureFlags, uint32_t layer,
                       HGrModel* outModel) {
  Frame* frame = ContentFrame(frameId, layer);
  CheckArt(artFilename, artDims);
  MathRect r = rect;
  SnapRect(&r);
  AddOne(frame, layer, ModelArtGrid(r, borders, artFilename, artDims, textureOp, textureFlags), outModel);
}

void FrameAddArtGrid(FrameId frameId, const MathRect& rect, const wchar_t* artFilename, const FramePoint& artDims,
                     unsigned textureOp, uint32_t textureFlags, uint32_t layer, HGrModel* outModel) {
  // Each border is a third of the art: 128 by 64 gives about 42.7 at the sides and 21.3 at top and
  // bottom.
  MathRect borders = {artDims.x / 3, artDims.y / 3, artDims.x / 3, artDims.y / 3};
  FrameAddArtGridEx(frameId, rect, borders, artFilename, artDims, textureOp, textureFlags, layer, outModel);
}

void FrameAddBorder(const FrameBorderRecord& record) {
  Frame*   frame = ContentFrame(record.frameId, record.layer);
  MathRect r     = record.rect;
  SnapRect(&r);
  AddOne(frame, record.layer, ModelBorder(r, record.argb, record.pattern), record.outModel);
}

void FrameAddImageListImage(FrameId frameId, const MathRect& rect, HFrameImageList imageList, uint32_t imageIndex,
                            uint32_t layer, HGrModel* outModel) {
  Frame*      frame = ContentFrame(frameId, layer);
  FramePoint  dims, pos;
  HGrMaterial material = FrameImageListGetImage(imageList, imageIndex, &dims, &pos);
  MathRect    r        = rect;
  SnapRect(&r);
  HGrModel model = ModelQuad(r, pos, FramePoint{pos.x + dims.x, pos.y + dims.y}, material);
  // FrameImageListGetImage handed out a reference, given back once the quad is built.
  HandleRelease(material);
  AddOne(frame, layer, model, outModel);
}

// Appends to what the layer already holds, and the caller keeps its own references. A count of
// zero does nothing.
void FrameSetLayerModels(FrameId frameId, uint32_t modelCount, const HGrModel* models, uint32_t layer) {
  Frame* frame = ContentFrame(frameId, layer);
  ASSERTMSG(!modelCount || models, "!modelCount || models");
  if (modelCount)
    ContentAddModels(frame, layer, models, modelCount, true);
}

void FrameInvalidate(FrameId frameId) {
  ASSERTMSG(frameId, "frameId");
  ContentGeometry(Get(frameId), 4, ALL_LAYERS);
}

void FrameInvalidateLayers(FrameId frameId, uint32_t layerFlags) {
  ASSERTMSG(frameId, "frameId");
  ASSERTMSG(layerFlags, "flags");
  ContentGeometry(Get(frameId), 4, layerFlags);
}

void FrameSetOpacity(FrameId frameId, float opacity) {
  Frame* frame = Get(frameId);
  ASSERTMSG(opacity >= 0, "opacity >= 0");
  ASSERTMSG(opacity <= 1, "opacity <= 1");
  Content& c = frame->content;
  if (opacity == c.opacity)
    return;
  c.opacity = opacity;
  if (Fading(frame)) {
    bool flat     = c.fadeDuration == 0 || c.fadeSource == c.fadeTarget;
    // Moves the fade's clock to where it would show this opacity, so the fade goes on from there.
    // In a fade from 0 to 1 over 2 seconds, setting 0.25 gives 0.5 elapsed. A flat fade would
    // divide by zero, so it counts as finished.
    c.fadeElapsed = flat ? c.fadeDuration : c.fadeDuration * (opacity - c.fadeSource) / (c.fadeTarget - c.fadeSource);
  }
  ApplyEffectiveOpacity(frame);
}

// Sets up the fade; the first change of alpha comes with the next ContentStep.
void FrameFadeOpacity(FrameId frameId, float sourceOpacity, float targetOpacity, float seconds, uint32_t flags) {
  Frame* frame = Get(frameId);
  ASSERTMSG(sourceOpacity >= 0, "sourceOpacity >= 0");
  ASSERTMSG(sourceOpacity <= 1, "sourceOpacity <= 1");
  ASSERTMSG(targetOpacity >= 0, "targetOpacity >= 0");
  ASSERTMSG(targetOpacity <= 1, "targetOpacity <= 1");
  ASSERTMSG(seconds >= 0, "seconds >= 0");
  Content& c = frame->content;
  if (flags & FRAME_FADE_FROM_SOURCE)
    c.opacity = sourceOpacity;
  c.fadeDuration = seconds;
  c.fadeFlags    = flags;
  c.fadeSource   = sourceOpacity;
  c.fadeTarget   = targetOpacity;
  // Unless the flag forces the source, the fade joins at the current opacity: from 1 to 0 over 2
  // seconds, a frame at 0.5 starts with 1 second elapsed. An opacity outside the range on the
  // source side gives a negative time and a longer fade.
  c.fadeElapsed  = seconds > 0 && targetOpacity != sourceOpacity
                       ? seconds * (c.opacity - sourceOpacity) / (targetOpacity - sourceOpacity)
                       : seconds;
  c.fadeEnded    = false;
  // Linking here also takes the frame off the destroy list, so a new fade cancels a pending
  // destruction.
  s_fadeList.LinkTail(frame);
}

// The frame's own factor, without its parents'.
float FrameGetOpacity(FrameId frameId) { return Get(frameId)->content.opacity; }
