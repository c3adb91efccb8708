// Rising texts (AtNumberFloaterProc), rising numbers (AtModelNumberFloaterProc)
// and rising model texts (AtModelTextFloaterProc): placed once beside the
// other rising texts, then rising and fading until their own tick destroys
// them.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "ov/agentview/avapi.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/agenttext/atframe.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiicon.h"

namespace {
// Runs three kinds of rising text through one procedure, FloatProc, told apart by Kind. Creation
// allocates an AtFloat and keeps it in the frame's slot; the text is then placed beside the listed
// ones, linked into the shared rising list and moved by its ticks until one of them destroys the
// frame. Model texts are placed only once their decoded text arrives. Ticks copy the new box into
// the list node, because later texts are placed against those boxes. The destroy message clears
// the slot and deletes the object.
constexpr uint32_t kFloatTextStyle = 0x184280;
constexpr uint32_t kLabelStyle = 0x184200;
constexpr uint32_t kNoImage = (uint32_t)-1;

enum class Kind { Text, Number, ModelText };

// One object per frame, deleted on the frame's destroy message. base and rising must stay direct
// members: AtTextOf and FloatOf get back to the object by subtracting their offsets.
struct AtFloat {
  Kind         kind = Kind::Text;
  AtBase       base;
  AtRisingNode rising;
  // Index into kAtRiseRows, used by plain texts only.
  uint32_t     row = 0;
  uint32_t     color = 0;
  // Model texts and numbers.
  HGrModel     model = nullptr;
  // The offset settled by Finish; ModelTick adds the height curve to baseOffY rather than to the
  // previous tick's offset.
  float        baseOffX = 0, baseOffY = 0;
  // Unscaled model units; users multiply them by baseScale.
  float        modelW = 0, modelH = 0;
  uint32_t     spline = 0;
  float        time = 0;
  float        baseScale = 1;
  // Model units from the model's origin to the frame's left edge: the
  // digits' cells are centred on 0, a text's layout starts at 0.
  float        originX = 0;
  // Numbers: the skill icon's image in its list.
  uint32_t        skillImage = kNoImage;
  // A reference of its own, released in Delete after the image is freed.
  HFrameImageList iconList = nullptr;
  // Model texts: the coded text followed by its decoded part.
  CArray<wchar_t> buffer;
  // Where the decoded part starts in buffer, or -1 for none. An index stays valid when the array
  // moves its storage.
  int32_t         decodedAt = -1;
  uint32_t        textStyle = 0;
  // How often Finish ran; ModelTextDecoded checks it so that a second decode does not place and
  // link the text again.
  uint32_t        finishes = 0;
  bool            empty = false;  // came without a text
};

AtFloat* Float(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<AtFloat*>(*hdr->param) : nullptr; }

// False for a model text still waiting for its decode, which Delete and the tick must allow for.
bool InList(const AtFloat* f) { return f->rising.m_risingLink.IsLinked(); }

// The rising list compares the texts' current boxes: copied after each
// update.
void ToNode(AtFloat* f) {
  f->rising.m_box = f->base.box;
  f->rising.m_offsetX = f->base.dx;
  f->rising.m_posX = f->base.posX;
}

// The way back from ToNode, taking over the shift AtRisingPlace made.
void FromNode(AtFloat* f) {
  f->base.box = f->rising.m_box;
  f->base.dx = f->rising.m_offsetX;
  f->base.posX = f->rising.m_posX;
}

void PlaceBeside(AtFloat* f, float gap) {
  ToNode(f);
  AtRisingPlace(AtGetRisingList(), &f->rising, gap, AtGetRisingSide());
  FromNode(f);
}

// Called after placement, so the text never meets itself in the list. The node is filled before it
// is linked, so others find a current box.
void Start(AtFloat* f) {
  ToNode(f);
  AtBaseHide(&f->base);
  FrameRegisterMessage(f->base.frame, FRAME_MSG_TICK);
  AtGetRisingList().LinkHead(&f->rising);
  FrameEnable(f->base.frame, false);
}

// Update of the model kinds: the box of the model at its base scale.
void ModelUpdate(AtFloat* f) {
  // When the agent does not project, the box keeps its last values.
  if (AtBaseProject(&f->base))
    AtBaseSetSize(&f->base, f->modelW * f->baseScale, f->modelH * f->baseScale);
}

// The offset is applied inside the scale, so the model moves by scale * originX and grows from the
// frame's left edge. The push and pop leave the caller's world transform as it was.
void SetModelScale(AtFloat* f, float scale) {
  if (!f->model)
    return;
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{f->originX, 0, 0});
  GrModelSetTransform(f->model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

float DistanceSq(uint32_t agent, bool* known) {
  float p[3];
  *known = AvValidate(agent) && AvGetPosition(p, agent);
  // With known false, AtModelBaseScale leaves out its distance term, so the 0 is not taken as an
  // agent at the camera.
  if (!*known)
    return 0;
  GrPoint3 eye, target;
  float    fov;
  GmCamGetView(&eye, &target, &fov);
  const float x = p[0] - eye.x, y = p[1] - eye.y, z = p[2] - eye.z;
  return x * x + y * y + z * z;
}

// The common finish of model texts and numbers: scale, place, start.
void Finish(AtFloat* f) {
  ++f->finishes;
  bool        known;
  const float d = DistanceSq(f->base.agent, &known);
  f->baseScale = AtModelBaseScale(FrameGetUiScale(), PrefGetValue(AT_PREF_FLOATER_SIZE), known, d);
  // Nothing shows before the first tick.
  SetModelScale(f, 0.0025f);
  f->base.flags |= AT_FLAG_THREE_QUARTERS;
  // The box must exist before placement, which compares boxes.
  ModelUpdate(f);
  AtBaseApplyPosition(&f->base);
  AtRisingList&       list = AtGetRisingList();
  // A lone text whose box is still all zeros gives the overlap test nothing to work with, so the
  // new one is moved aside by its own width plus 10: a two-glyph number at base scale 1 moves 42.
  const AtRisingNode* only = list.Head() && !list.Next(list.Head()) ? list.Head() : nullptr;
  if (only && !only->m_box.x0 && !only->m_box.y0 && !only->m_box.x1 && !only->m_box.y1) {
    const float d2 = f->modelW * f->baseScale + 10;
    // Offset, box and position shift together, as in AtRisingPlace, so that they keep describing
    // the same place.
    f->base.dx += d2;
    f->base.box.x0 += d2;
    f->base.box.x1 += d2;
    f->base.posX += d2;
  } else if (list.Head()) {
    // Skipped for an empty list, so a first model text stays over its agent and leaves the shared
    // side flag alone.
    PlaceBeside(f, 10);
  }
  // Stored after placement so the sideways shift is included.
  f->baseOffX = f->base.dx;
  f->baseOffY = f->base.dy;
  Start(f);
}

// Clearing the pointer lets this run again without a second release.
void ReleaseModel(AtFloat* f) {
  if (f->model)
    HandleRelease(f->model);
  f->model = nullptr;
}

void Delete(AtFloat* f) {
  // The list links through the object itself, so it must be unlinked before the delete.
  if (InList(f))
    AtGetRisingList().Unlink(&f->rising);
  ReleaseModel(f);
  // The image goes back while the list is still held.
  if (f->skillImage != kNoImage && f->iconList)
    FrameImageListFreeImage(f->iconList, f->skillImage);
  if (f->iconList)
    HandleRelease(reinterpret_cast<HandleRec*>(f->iconList));
  delete f;
}

// Needs a valid hdr->param. The object is in the slot before the caller creates children or sends
// messages, so the frame's procedure can already find it.
AtFloat* NewFloat(const FrameMsgHdr* hdr, Kind kind, uint32_t agent) {
  AtFloat* f = new AtFloat;
  f->kind = kind;
  f->base.frame = hdr->frameId;
  f->base.agent = agent;
  *hdr->param = reinterpret_cast<uintptr_t>(f);
  return f;
}

// ---- AtFloat ----
void TextCreate(const FrameMsgHdr* hdr, const UiMsgAtFloat* msg) {
  ASSERTMSG(msg, "msg.createParam");
  AtFloat* f = NewFloat(hdr, Kind::Text, msg->agent);
  f->color = msg->color;
  // The start AtRiseAlpha counts from: -15 + 15 is a climb of 0.
  f->base.dy = -15;
  f->row = msg->fast ? 0 : 1;
  const FrameId text = FrameCreate(hdr->frameId, kFloatTextStyle, AT_CHILD_TEXT, CtlTextProc, 0, nullptr);
  CtlTextSetColor(text, &msg->color);
  if (msg->text && msg->text[0])
    CtlTextSetCodedText(text, msg->text);
  FrameSendMessage(text, CTLTEXT_MSG_SET_EFFECTS, reinterpret_cast<void*>((uintptr_t)16), nullptr);
  FrameSetTextStyle(text, msg->style);
  f->base.flags |= AT_FLAG_ABOVE_HEAD;
  // Gives the text its box, which PlaceBeside then compares with the others.
  AtBaseUpdate(&f->base);
  AtBaseApplyPosition(&f->base);
  // Runs for an empty list too, which still flips the side for the next text.
  PlaceBeside(f, 4);
  Start(f);
}

void TextTick(AtFloat* f, float dt) {
  const AtRiseRow& r = kAtRiseRows[f->row];
  // At 25 a second, sixteen ticks of 0.125 s bring -15 to 35, exactly the travel of 50, and the
  // text still lives; the next tick ends it.
  f->base.dy += r.speed * dt;
  const int32_t alpha = AtRiseAlpha(f->row, f->base.dy);
  if (alpha < 0) {
    // The destroy message deletes f, so nothing may touch it afterwards.
    FrameDestroy(f->base.frame);
    return;
  }
  // The fade replaces the alpha byte of the message's colour and keeps its RGB.
  uint32_t colour = (f->color & 0xFFFFFF) | (uint32_t)alpha << 24;
  if (const FrameId text = FrameGetChild(f->base.frame, AT_CHILD_TEXT))
    FrameSendMessage(text, CTLTEXT_MSG_SET_MODEL_COLOR, &colour, nullptr);
  AtBaseUpdate(&f->base);
  AtBaseApplyPosition(&f->base);
  // Last, so that the list sees this tick's box.
  ToNode(f);
}

// ---- model texts and numbers ----
void ModelTick(AtFloat* f, float dt) {
  ASSERTMSG(f->spline < FLOATER_SPLINES, "m_spline < FLOATER_SPLINES");
  f->time += dt;
  // At exactly 1.25 s the curves are still evaluated; their opacity is 0 there, and the check
  // below ends the text.
  if (f->time > AtSplineDuration(f->spline)) {
    FrameDestroy(f->base.frame);
    return;
  }
  const AtSpline& s = AtGetSpline(f->spline);
  float           scale = AtCurveEval(s.scale, f->time) * f->baseScale;
  float           opacity = AtCurveEval(s.opacity, f->time);
  // A smooth curve can swing past its keys' values, so scale and opacity are clamped before use.
  scale = scale > 0 ? scale : 0;
  opacity = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
  // The height is scaled like the model, so large and small numbers rise in proportion.
  f->base.dy = f->baseOffY + AtCurveEval(s.height, f->time) * f->baseScale;
  if (opacity == 0 || scale == 0) {
    FrameDestroy(f->base.frame);
    return;
  }
  FrameSetOpacity(f->base.frame, opacity);
  SetModelScale(f, scale);
  ModelUpdate(f);
  AtBaseApplyPosition(&f->base);
  ToNode(f);
}

struct Vertex {
  float x, y, z, u, v;
};

void NumberCreate(const FrameMsgHdr* hdr, const UiMsgAtModelNumber* msg) {
  ASSERTMSG(msg, "msg.createParam");
  AtFloat* f = NewFloat(hdr, Kind::Number, msg->agent);
  f->base.dy = -20;
  // Without a related agent, or with one not known, the number counts as not friendly; this picks
  // the material of values up to 0 and the label's colour.
  const bool friendly = msg->related && AvValidate(msg->related) && AvGetAllegiance(msg->related) != 3;
  uint8_t    glyphs[AT_DIGITS_MAX];
  const uint32_t count = AtDigitGlyphs(msg->value, glyphs);
  AtQuadVertex   quads[4 * AT_DIGITS_MAX];
  AtDigitQuads(glyphs, count, quads);
  Vertex   v[4 * AT_DIGITS_MAX];
  uint16_t idx[6 * AT_DIGITS_MAX];
  for (uint32_t i = 0; i < 4 * count; ++i)
    v[i] = {quads[i].x, quads[i].y, 0, quads[i].u, quads[i].v};
  AtDigitQuadIndices(count, idx);
  // 16 units a glyph, the spacing AtDigitQuads uses: "+7" is 32 wide.
  f->modelW = 16.0f * (float)count;
  f->modelH = 52;
  // Each glyph's art fills the middle half of its cell: the art spans
  // 8 - 8 count to 8 + 8 count, moved to start at the frame's left edge
  // (the frame draws its models clipped to itself).
  f->originX = 8.0f * (float)count - 8.0f;
  HGrGeoset   geosets[2] = {GrGeosetCreate(4 * count, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), v, 6 * count, idx, 0),
                            nullptr};
  // The digit material belongs to the module and is not released here, unlike the icon's in slot
  // 1.
  HGrMaterial materials[2] = {AtGetDigitMaterial(AtDigitMaterial(msg->kind, msg->value, friendly)), nullptr};
  uint32_t    parts = 1;
  if (msg->iconMode == 1 && msg->skill && AtGetNumberIconList()) {
    ASSERTMSG(f->skillImage == kNoImage, "m_skillImage == (unsigned)-1");
    // Its own reference: the number may outlive the module's list.
    f->iconList = reinterpret_cast<HFrameImageList>(HandleDuplicate(reinterpret_cast<HandleRec*>(AtGetNumberIconList())));
    f->skillImage = FrameImageListAllocImage(f->iconList);
    UiIconSetSkillImage(f->iconList, f->skillImage, msg->skill, 0);
    FramePoint  texSize{0, 0}, texPos{0, 0};
    HGrMaterial icon = FrameImageListGetImage(f->iconList, f->skillImage, &texSize, &texPos);
    // For two glyphs the digits' art ends at 24 and the icon spans 26 to 58, before originX moves
    // both. The 42 added to modelW is the gap of 10 and the icon's 32.
    const float x0 = 8.0f * (float)count + 10, x1 = x0 + 32;
    // v runs downward in the texture, so the lower corners take v1, as in AtDigitQuads.
    const float u0 = texPos.x, u1 = texPos.x + texSize.x, v0 = texPos.y, v1 = texPos.y + texSize.y;
    const Vertex   q[4] = {{x0, 0, 0, u0, v1}, {x1, 0, 0, u1, v1}, {x0, 32, 0, u0, v0}, {x1, 32, 0, u1, v0}};
    const uint16_t qi[6] = {0, 1, 2, 2, 1, 3};
    geosets[1] = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), q, 6, qi, 0);
    materials[1] = icon;
    // Without the icon's geometry or material the digits are still drawn alone.
    parts = geosets[1] && icon ? 2 : 1;
    f->modelW += 42;
  }
  // A null model is allowed: SetModelScale and the content message skip it, and the number still
  // runs its time.
  if (geosets[0] && materials[0])
    f->model = GrModelCreateSimple(parts, geosets, materials, nullptr, nullptr);
  // The model keeps what it needs, so the references from creation are dropped here.
  for (HGrGeoset g : geosets) {
    if (g)
      HandleRelease(reinterpret_cast<HandleRec*>(g));
  }
  if (materials[1])
    HandleRelease(materials[1]);
  if (msg->iconMode == 2 && msg->skill) {
    const FrameId label = FrameCreate(hdr->frameId, kLabelStyle, AT_CHILD_TEXT, CtlTextProc, 0, nullptr);
    const uint32_t colour = friendly ? 0xFFFFFF00 : 0xFFFF8080;
    CtlTextSetColor(label, &colour);
    if (msg->label && msg->label[0])
      CtlTextSetCodedText(label, msg->label);
    FrameSendMessage(label, CTLTEXT_MSG_SET_EFFECTS, reinterpret_cast<void*>((uintptr_t)16), nullptr);
    FrameSetTextStyle(label, msg->labelStyle);
    FramePoint s;
    // Measured after the text and style are set, since both decide the size.
    FrameMeasure(&s, label, FramePoint{0, 0});
    // Centred on the model's width, so it must come before modelW grows: a label 100 wide over
    // digits 32 wide starts at -34.
    FrameSetRectOrigin(label, FramePoint{-(s.x - f->modelW) / 2, -20}, s);
    if (s.x > f->modelW)
      f->modelW = s.x;
    f->modelH += s.y;
  }
  // Positive values take spline 0; zero and negative ones take spline 1, which opens with a jump
  // in scale.
  f->spline = msg->value > 0 ? 0 : 1;
  // Last, because it sizes and places the box from modelW and modelH.
  Finish(f);
}

void ModelTextCreate(const FrameMsgHdr* hdr, const UiMsgAtModelText* msg) {
  ASSERTMSG(msg, "msg.createParam");
  AtFloat* f = NewFloat(hdr, Kind::ModelText, msg->agent);
  f->spline = 2;
  f->color = msg->color;
  f->textStyle = msg->style;
  FrameSetTextStyle(hdr->frameId, msg->style);
  const wchar_t* coded = msg->text ? msg->text : L"";
  uint32_t       n = 0;
  while (coded[n])
    ++n;
  // Copied with its terminator, since the message's text need not outlive creation.
  f->buffer.Add(n + 1, coded);
  if (n) {
    FrameDecodeText(hdr->frameId, f->buffer.Ptr(), 0);
    // Not placed, listed or ticking yet; ModelTextDecoded does that through Finish.
    return;
  }
  // Nothing to decode or show: the first tick ends it.
  f->empty = true;
  FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
}

// A decoded text (again after a language or scale change): the decoded
// part and its model are replaced and the text is finished only once; an
// empty decode leaves nothing to show and destroys the frame.
void ModelTextDecoded(AtFloat* f, const FrameDecodedText* decoded) {
  // Cuts off the previous decoded part and keeps the coded text with its terminator: for three
  // coded characters the decoded part starts at 4.
  if (f->decodedAt >= 0)
    f->buffer.SetCount((uint32_t)f->decodedAt);
  f->decodedAt = -1;
  ReleaseModel(f);
  const wchar_t* text = decoded ? decoded->text : nullptr;
  uint32_t       n = 0;
  while (text && text[n])
    ++n;
  if (!n) {
    // This deletes f, hence the return.
    FrameDestroy(f->base.frame);
    return;
  }
  f->decodedAt = (int32_t)f->buffer.Count();
  f->buffer.Add(n, text);
  // n left out the terminator, and AtModelTextDecoded hands this part out as a plain string.
  f->buffer.Add(0);
  const wchar_t* part = f->buffer.Ptr() + f->decodedAt;
  // Room for 32 units a character on one line; the size used for the box is the measured one.
  const MathRect box{0, 0, 32.0f * (float)n, 32};
  const FramePoint size = FrameMeasureText(f->base.frame, part, n, box, 0, (int32_t)f->textStyle, 0, nullptr);
  CArray<HGrModel> models;
  FrameBuildTextModels(f->base.frame, part, n, box, 64, (int32_t)f->textStyle, 0, f->color, nullptr, &models);
  // The array hands over a reference to each model: the first is kept, the others are released.
  for (uint32_t i = 0; i < models.Count(); ++i) {
    if (!i)
      f->model = models[i];
    else
      HandleRelease(models[i]);
  }
  f->modelW = size.x;
  f->modelH = size.y;
  if (!f->finishes) {
    Finish(f);
  } else {
    // Already placed and listed, so position and running time stay. The new model is kept tiny
    // until the next tick scales it, and layer 8 is rebuilt to show it.
    SetModelScale(f, 0.0025f);
    FrameInvalidateLayers(f->base.frame, 1u << 8);
  }
}

// Create and destroy come first because they must work without an object; for other messages a
// frame with an empty slot passes straight on.
int FloatProc(Kind kind, const FrameMsgHdr* hdr, void* data, void* result) {
  AtFloat* f = Float(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const uintptr_t p = static_cast<const FrameCreateRecord*>(data)->createParam;
      if (kind == Kind::Text)
        TextCreate(hdr, reinterpret_cast<const UiMsgAtFloat*>(p));
      else if (kind == Kind::Number)
        NumberCreate(hdr, reinterpret_cast<const UiMsgAtModelNumber*>(p));
      else
        ModelTextCreate(hdr, reinterpret_cast<const UiMsgAtModelText*>(p));
      return 1;
    }
    case FRAME_MSG_DESTROY:
      // The slot is cleared before the delete, so a later message finds no object.
      if (f) {
        *hdr->param = 0;
        Delete(f);
      }
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  if (!f)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_TICK: {
      const float dt = static_cast<const FrameTickRecord*>(data)->elapsed;
      // An empty model text was never listed, so it is ended here and not by ModelTick.
      if (f->empty)
        FrameDestroy(hdr->frameId);
      else if (kind == Kind::Text)
        TextTick(f, dt);
      else if (InList(f))
        ModelTick(f, dt);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      // Uses the base scale, not the animated one, so the frame keeps its size while the model
      // grows and shrinks inside it.
      FramePoint          s{f->modelW * f->baseScale, f->modelH * f->baseScale};
      if (kind == Kind::Text) {
        s = FramePoint{0, 0};
        if (const FrameId text = FrameGetChild(hdr->frameId, AT_CHILD_TEXT))
          FrameMeasure(&s, text, FramePoint{m->availWidth, m->availHeight});
      }
      m->size[0] = s.x;
      m->size[1] = s.y;
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT:
      // Layer 8 is the one ModelTextDecoded invalidates when it replaces the model.
      if (kind != Kind::Text && f->model)
        FrameSetLayerModels(hdr->frameId, 1, &f->model, 8);
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_DECODED_TEXT:
      if (kind == Kind::ModelText) {
        ModelTextDecoded(f, static_cast<const FrameDecodedText*>(data));
        return 1;
      }
      break;
    default:
      break;
  }
  return AtBaseProc(&f->base, hdr, data, result);
}
}  // namespace

int AtNumberFloaterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FloatProc(Kind::Text, hdr, data, result);
}
int AtModelNumberFloaterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FloatProc(Kind::Number, hdr, data, result);
}
int AtModelTextFloaterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FloatProc(Kind::ModelText, hdr, data, result);
}

// Looks among the avoiding texts first, then the rising ones. A model text not yet decoded is in
// neither and gives null.
AtBase* AtTextOf(FrameId frame) {
  if (AtAvoidRegistry* r = AtGetRegistry()) {
    if (AtAvoidNode* node = r->Find(frame))
      return &static_cast<AtAvoidText*>(node)->base;
  }
  for (AtRisingNode* n = AtGetRisingList().Head(); n; n = AtGetRisingList().Next(n)) {
    AtFloat* f = reinterpret_cast<AtFloat*>(reinterpret_cast<char*>(n) - offsetof(AtFloat, rising));
    if (f->base.frame == frame)
      return &f->base;
  }
  return nullptr;
}

namespace {
const AtFloat* FloatOf(FrameId frame) {
  AtBase* b = AtTextOf(frame);
  // The base may sit inside an AtAvoidText, so the class is checked before stepping back to an
  // AtFloat.
  if (!b || !FrameHasClass(frame, AtModelTextFloaterProc))
    return nullptr;
  return reinterpret_cast<const AtFloat*>(reinterpret_cast<const char*>(b) - offsetof(AtFloat, base));
}
}  // namespace

// Points into the text's own buffer, so it holds only until the next decode or the frame's end.
const wchar_t* AtModelTextDecoded(FrameId frame) {
  const AtFloat* f = FloatOf(frame);
  return f && f->decodedAt >= 0 ? f->buffer.Ptr() + f->decodedAt : nullptr;
}

// Also 0 while the first decode is pending, because the frame is not found in the list yet.
uint32_t AtModelTextFinishCount(FrameId frame) {
  const AtFloat* f = FloatOf(frame);
  return f ? f->finishes : 0;
}
