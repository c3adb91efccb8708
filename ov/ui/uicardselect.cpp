// The card selector: cards on a curved track, their fade-in, scrolling,
// hovering, selection by mouse and keyboard, and their captions.
#include "ov/ui/uicardselect.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/gr/img/img.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/ui.h"
#include "ov/ui/uispring.h"

namespace {

constexpr uint32_t FADE_SOUND_FILE      = 175326;
constexpr uint32_t HIGHLIGHT_SOUND_FILE = 175324;
constexpr uint32_t SELECT_SOUND_FILE    = 175330;
constexpr uint32_t BACK_TEXTURE_FILE    = 164307;
constexpr uint32_t FRAME_TEXTURE_FILE   = 164397;

// Card flags.
enum : uint32_t {
  // Set once the card's fade sound has played, so that it sounds once per fade; RestartFade clears
  // it.
  CARD_FADE_SOUND  = 0x01,
  CARD_ENABLED     = 0x02,
  // The pointer is on the card or the card is m_selected. Update alone changes this flag and
  // notifies when it flips.
  CARD_HIGHLIGHTED = 0x04,
  // Set by a single click, a key or a move of the selection, but not by a double click or by the
  // parent's select message. It can therefore sit on another card than m_selected.
  CARD_SELECTED    = 0x08,
  CARD_VERTICAL    = 0x10,
  // The card is on the track and its fade has begun. Update decides this and CollectDrawList goes
  // by it.
  CARD_DRAWN       = 0x20,
};

// UiCardTrackBuild holds numbers derived from this distance: 0.3836635 is 1 / (2 * 1.3032253), and
// 1.3089970 is 2 * atan(1 / 1.3032253), or 75 degrees. Changing the distance means changing those
// too.
constexpr float    kCameraDistance = 1.3032253f;
// How far in from each corner of the inner rectangle PlaceModels puts the pivot of that corner's
// vertex group.
constexpr float    kCornerInset    = 0.18036f;
constexpr float    kFrameBorder    = 0.0234375f;
constexpr float    kPi             = 3.14159265f;
constexpr uint32_t kVerticalLanguage = 7;  // captions laid out one character at a time

// Rows of the mesh table are read into this struct and handed to the geoset as raw bytes, so the
// field order is part of the vertex format: nine fields of 4 bytes make the 36 asserted below.
struct CardMeshVertex {
  float    x, y, z;
  uint32_t group;
  float    nx, ny, nz, u, v;
};
static_assert(sizeof(CardMeshVertex) == 36, "the mesh's vertex format 0x107 is 36 bytes");

#include "ov/ui/uicardmesh.inc"

// Built when the first card is added and cloned for the rest. The count covers the cards of every
// selector, and the card that brings it to 0 releases the model.
HGrModel s_cardModel;
uint32_t s_cardCount;

class CUiCardSelect;
// The live selectors, for UiCardSelectDrawList.
CArray<CUiCardSelect*> s_live;

void PlaySound(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  UiPlaySound(name, false);
}

HGrTexture LoadTexture(uint32_t fileId, uint32_t flags) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, flags);
}

// The back texture and a 32 x 32 glow, grey falling off with the square of
// the distance from the middle.
HGrMaterial CreateCardMaterial() {
  const GrDims dims = {32, 32};
  void**       bits = static_cast<void**>(GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, nullptr));
  uint32_t*    texel = static_cast<uint32_t*>(bits[0]);
  for (uint32_t i = 0; i < 32; ++i)
    for (uint32_t j = 0; j < 32; ++j) {
      // Maps the texel to -1..1 around the middle. At i = 16, j = 16 the distance is 0 and the
      // grey is 200; at i = 16, j = 8 it is 0.5, which gives 200 * 0.25 = 50.
      float x = ((float)j / 32 - 0.5f) * 2, y = ((float)i / 32 - 0.5f) * 2;
      float f = 1 - sqrtf(x * x + y * y);
      // Beyond distance 1, as in the corners, f is negative. Without this its square would make
      // the corners light up again.
      f = f > 0 ? f : 0;
      uint32_t grey = (uint32_t)floorf(200 * f * f);
      texel[i * 32 + j] = 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
  HGrTexture glow = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, dims, 1, 0);
  GrImageFree(bits);
  HGrTexture     textures[2] = {LoadTexture(BACK_TEXTURE_FILE, 0), glow};
  const unsigned ops[2]      = {0, 3};
  const uint32_t flags[2]    = {100, 0xE00};
  const int32_t  third[2]    = {0, -3};
  const int32_t  fourth[2]   = {-1, 0};
  HGrMaterial    material    = GrMaterialCreate(2, textures, ops, flags, third, fourth, 0x180, 1);
  HandleClose(textures[0]);
  HandleClose(textures[1]);
  return material;
}

// The shared card: one grouped geoset whose four corner groups follow the
// model's transforms 0 to 3.
HGrModel CreateCardModel() {
  // Geosets keep their vertices sorted by group: a stable sort of the table
  // with its indices renumbered.
  constexpr uint32_t kVertices = sizeof(kCardMeshVertices) / sizeof(kCardMeshVertices[0]);
  constexpr uint32_t kIndices  = sizeof(kCardMeshIndices) / sizeof(kCardMeshIndices[0]);
  static CardMeshVertex sorted[kVertices];
  static uint16_t       indices[kIndices];
  uint16_t              newIndex[kVertices];
  uint32_t              next = 0;
  // One pass per group keeps the table's order inside a group. The table's first row is in group 3
  // and comes after the 49 + 49 + 43 vertices of the others, so its new index is 141; the second
  // row opens group 2 and becomes 98.
  for (uint32_t group = 0; group < 4; ++group)
    for (uint32_t v = 0; v < kVertices; ++v)
      if (kCardMeshVertices[v].group == group) {
        newIndex[v]    = (uint16_t)next;
        sorted[next++] = kCardMeshVertices[v];
      }
  // A vertex with a group above 3 would be passed over and leave its newIndex entry unset, which
  // the renumbering below would then read.
  ASSERTMSG(next == kVertices, "card mesh groups");
  for (uint32_t i = 0; i < kIndices; ++i)
    indices[i] = newIndex[kCardMeshIndices[i]];
  // One bone per group, and group g follows bone g. PlaceModels sets the four bones in the same
  // order.
  const uint32_t perGroup[4] = {1, 1, 1, 1};
  const uint32_t bones[4]    = {0, 1, 2, 3};
  HGrGeoset      geoset = GrGeosetCreateGrouped(kVertices, 0x107, sorted, kIndices, indices, 4, perGroup, 4, bones, 0);
  if (!geoset) {
    LogMsg(2, "UiCardSelect: the card mesh was refused");
    // AddCard copes with a null model: the card gets no mesh but keeps its picture, and the next
    // card added tries to build the mesh again.
    return nullptr;
  }
  HGrMaterial material = CreateCardMaterial();
  HGrModel    model    = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
  HandleClose(geoset);
  HandleRelease(material);
  return model;
}

// Two rings of strips around the inner rectangle, the frame texture
// crawling along them.
HGrModel CreateHighlightFrame(const MathRect& r) {
  struct V {
    float x, y, z, u, v;
  };
  const float     b       = kFrameBorder;
  // The corners go round from the top left, and the first is repeated as the fifth. That lets u
  // run from 0 to 1 in steps of 0.25 without a jump back at the closing corner.
  const float     outer[5][2] = {{r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}, {r.x0, r.y0}, {r.x0, r.y1}};
  const float     inner[5][2] = {{r.x0 + b, r.y1 - b}, {r.x1 - b, r.y1 - b}, {r.x1 - b, r.y0 + b},
                                 {r.x0 + b, r.y0 + b}, {r.x0 + b, r.y1 - b}};
  // Vertices 0 to 4 are the outer ring and 5 to 9 the inner one. Each side of the frame takes two
  // triangles: the top is 0 1 6 and 0 6 5.
  const uint16_t  indices[24] = {0, 1, 6, 0, 6, 5, 6, 1, 2, 6, 2, 7, 8, 7, 2, 8, 2, 3, 4, 9, 8, 4, 8, 3};
  // Both geosets have the same shape but use different halves of the texture: v goes from 0.5 to 1
  // across the first and from 0 to 0.5 across the second.
  const float     vs[2][2]    = {{0.5f, 1.0f}, {0.0f, 0.5f}};
  HGrGeoset       geosets[2];
  for (int s = 0; s < 2; ++s) {
    V v[10];
    for (int k = 0; k < 5; ++k) {
      // The camera looks along +z, so a smaller z is nearer to it. At -0.015 the frame lies in
      // front of the picture, which is at -0.005.
      v[k]     = V{outer[k][0], outer[k][1], -0.015f, 0.25f * (float)k, vs[s][0]};
      v[k + 5] = V{inner[k][0], inner[k][1], -0.015f, 0.25f * (float)k, vs[s][1]};
    }
    geosets[s] = GrGeosetCreate(10, 0x101, v, 24, indices, 0);
  }
  HGrTexture     texture    = LoadTexture(FRAME_TEXTURE_FILE, 0x20);
  const unsigned op         = 3;
  const uint32_t flags[2]   = {0x300, 0xB00};
  const int32_t  fourth     = 0;
  HGrMaterial    materials[2] = {GrMaterialCreate(1, &texture, &op, &flags[0], nullptr, nullptr, 0x180, 15),
                                 GrMaterialCreate(1, &texture, &op, &flags[1], nullptr, &fourth, 0x180, 15)};
  HGrModel model = geosets[0] && geosets[1] ? GrModelCreateSimple(2, geosets, materials, nullptr, nullptr) : nullptr;
  for (int s = 0; s < 2; ++s) {
    HandleRelease(geosets[s]);
    HandleRelease(materials[s]);
  }
  HandleClose(texture);
  return model;
}

HGrModel CreatePictureQuad(const MathRect& r, const MathRect& t, HGrMaterial material) {
  struct V {
    float x, y, z, u, v;
  };
  // y runs upwards and the texture's v downwards, so the lower edge y0 takes t.y1.
  const V        v[4]       = {{r.x0, r.y0, -0.005f, t.x0, t.y1}, {r.x0, r.y1, -0.005f, t.x0, t.y0},
                               {r.x1, r.y0, -0.005f, t.x1, t.y1}, {r.x1, r.y1, -0.005f, t.x1, t.y0}};
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  HGrGeoset      geoset     = GrGeosetCreate(4, 0x101, v, 6, indices, 0);
  if (!geoset)
    return nullptr;
  HGrModel model = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
  HandleClose(geoset);
  return model;
}

GrPoint3 Cross(const GrPoint3& a, const GrPoint3& b) {
  return GrPoint3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

GrPoint3 Unit(const GrPoint3& v) {
  float len = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  // A vector of length 0 is returned as it is, so that nothing is divided by 0.
  return len > 0 ? GrPoint3{v.x / len, v.y / len, v.z / len} : v;
}

// Owns its models and caption text. Its destructor lowers s_cardCount, so whoever creates a card
// has to raise the count, as AddCard does.
struct Card {
  HGrModel         cardModel = nullptr;
  uint32_t         flags     = 0;
  HGrModel         quad      = nullptr;
  MathRect         picRect   = {};
  MathSpring1      scale     = {0.1f, 1, 1, 0};
  // Kept in 0 to 1, one full turn of the frame's texture.
  float            framePhase = 0;
  HGrModel         frame     = nullptr;
  // Runs parallel to captions, one box for each caption model; PlaceModels reads the two with the
  // same index.
  CArray<MathRect> glyphBoxes{128};
  // Holds the coded caption with its terminator and, once decoded, the decoded caption with its
  // own terminator behind it. Keeping the coded part allows a new decode after a scale change.
  CArray<wchar_t>  text{16};
  CArray<HGrModel> captions;
  // Where the decoded caption begins in text, or UI_CARD_NONE while there is none.
  uint32_t         decodedStart = UI_CARD_NONE;
  GrPoint3         captionPos   = {0, 0, 0};
  bool             awaitingText = false;  // a decode was asked for and has not arrived

  // The highlight frame's texture moved along by the phase.
  void StoreFramePhase() {
    if (!frame)
      return;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // Only the texture moves and the vertices stay put. The matrix is pushed and popped around it
    // so that the caller's texture transform survives.
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{-framePhase, 0, 0});
    GrModelSetTextureTransform(frame, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
  }
  // The text is kept, so the caption can be laid out again without asking for a new decode.
  void ReleaseCaptions() {
    for (HGrModel m : captions)
      HandleClose(m);
    captions.SetCount(0);
    glyphBoxes.SetCount(0);
  }
  ~Card() {
    ReleaseCaptions();
    HandleRelease(cardModel);
    HandleRelease(quad);
    HandleRelease(frame);
    ASSERTMSG(s_cardCount, "s_cardCount");
    if (!--s_cardCount) {
      HandleRelease(s_cardModel);
      // Cleared so that the next card added builds the model again and does not clone a released
      // one.
      s_cardModel = nullptr;
    }
  }
};

// Messages reach Control and the On methods, which change cards, selection and scroll target. Each
// rendered frame then runs Update, which advances the springs, places the models and works out the
// highlight; OnCustomDraw draws what Update marked as visible. m_cards and m_fadeIn run parallel
// and grow and empty together. A notification may destroy the selector, so after each one the code
// either returns or checks the frame before touching a member.
class CUiCardSelect : public CUiCtlInstance {
 public:
  CUiCardSelect() { s_live.Add(this); }
  ~CUiCardSelect() override {
    RemoveCards();
    for (uint32_t i = 0; i < s_live.Count(); ++i)
      if (s_live[i] == this) {
        // The last entry fills the gap. The order of the list does not matter, as lookups go by
        // frame id.
        s_live[i] = s_live[s_live.Count() - 1];
        s_live.SetCount(s_live.Count() - 1);
        break;
      }
  }

  void OnCreate(FrameCreateRecord* create) override {
    ASSERTMSG(create->createParam, "msg.createParam");
    m_params = *reinterpret_cast<const UiCardSelectParams*>(create->createParam);
    // The track maths divides by visibleCards - 1.
    ASSERTMSG(m_params.visibleCards >= 2, "m_params.visibleCards >= 2");
    const float w = m_params.cardWidth, h = m_params.cardHeight;
    m_cardRect  = MathRect{-w / 2, -h / 2, w / 2, h / 2};
    // The inner rectangle, which holds the picture, is 7/8 of the card: a card 0.6 wide has a
    // picture 0.525 wide.
    m_innerRect = MathRect{0.875f * m_cardRect.x0, 0.875f * m_cardRect.y0, 0.875f * m_cardRect.x1,
                           0.875f * m_cardRect.y1};
    // A square frame stands in until OnArrange brings the real size, so the track already has
    // points if an update comes first.
    UiCardTrackBuild(m_params, 1, 1, &m_trackWidth, &m_fov, &m_track);
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
    FrameRegisterMessage(m_frame, FRAME_MSG_RENDER);
    for (uint32_t key = 28; key <= 31; ++key)
      FrameRegisterKey(m_frame, key, FRAME_KEY_ANY_MODIFIERS);
  }

  void OnKey(FrameKeyRecord* key) override {
    uint32_t c = m_cards.Count();
    if (!c)
      return;
    bool forward = key->key == 30 || key->key == 31;
    if (!forward && key->key != 28 && key->key != 29)
      return;
    // With nothing selected the search starts one step outside the row: forward from the last
    // card, so that step 1 reaches card 0, and backward from card 0, so that step 1 reaches the
    // last.
    uint32_t from = m_selected != UI_CARD_NONE ? m_selected : forward ? c - 1 : 0;
    for (uint32_t step = 1; step <= c; ++step) {
      // Adding c before subtracting keeps the unsigned value from wrapping below 0: from card 0 of
      // 4, one step back is (0 + 4 - 1) % 4 = 3. The last step returns to the start, so a sole
      // enabled card is selected and notified again.
      uint32_t i = forward ? (from + step) % c : (from + c - step % c) % c;
      if (m_cards[i]->flags & CARD_ENABLED)
        return Select(i, 0);
    }
  }

  void OnScaleChanged(FrameScaleChangedRecord*) override {
    for (uint32_t i = 0; i < m_cards.Count(); ++i)
      if (m_cards[i]->text.Count())
        RequestDecode(i);
  }

  void OnMouseDown(FrameMouseMsg* mouse) override {
    GrPoint3 origin, dir;
    // The unprojection, the pick ray and the hit tests need the selector's camera. It is popped
    // before Select, whose notification may end the selector and would leave the transform stacks
    // unbalanced.
    PushCamera();
    GrTransformUnprojectPoint(&origin, mouse->x, mouse->y, false);
    GrTransformGetPickRay(&dir, mouse->x, mouse->y);
    uint32_t hit = UI_CARD_NONE;
    for (uint32_t i = 0; i < m_cards.Count() && hit == UI_CARD_NONE; ++i)
      if (OnScreen(i) && HitTest(*m_cards[i], origin, dir))
        hit = i;
    PopCamera();
    if (hit == UI_CARD_NONE)
      return;
    if (m_cards[hit]->flags & CARD_ENABLED)
      Select(hit, mouse->doubleClick ? 1 : 0);
    else
      FrameNotify(m_frame, UI_CARD_NOTIFY_DISABLED_CLICK, hit, nullptr);
  }

  void OnMouseMove(FrameMouseMsg* mouse) override {
    // Only remembered here. Update does the hit test, so the highlight also follows cards that
    // scroll under a resting pointer.
    m_mouse[0] = mouse->x;
    m_mouse[1] = mouse->y;
  }

  void OnRender(FrameRenderRecord* render) override { Update(render->elapsed); }

  void OnCustomDraw(void*) override {
    CollectDrawList();
    PushCamera();
    // The transforms are captured while the camera is in place. The models' world placement comes
    // from the last Update.
    GrModelArrayCaptureTransforms(m_models.Count(), m_models.Ptr());
    GrDeviceClear(nullptr, 2, 0);
    GrDeviceRenderModels(nullptr, m_models.Count(), m_models.Ptr(), 0);
    PopCamera();
  }

  void OnArrange(FrameArrangeRecord* arrange) override {
    m_frameSize[0] = arrange->clientWidth;
    m_frameSize[1] = arrange->clientHeight;
    // The size is stored first and the track built second, because PushCamera takes its aspect
    // from m_frameSize and its angle from m_fov.
    UiCardTrackBuild(m_params, m_frameSize[0], m_frameSize[1], &m_trackWidth, &m_fov, &m_track);
    // The inner rectangle's width and height on screen at the far depth.
    PushCamera();
    GrPoint3 p[3] = {{m_innerRect.x0, m_innerRect.y0, m_params.farDepth},
                     {m_innerRect.x1, m_innerRect.y0, m_params.farDepth},
                     {m_innerRect.x0, m_innerRect.y1, m_params.farDepth}};
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 3, p);
    const GrMatrix& proj = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    float           sx[3], sy[3];
    for (int k = 0; k < 3; ++k) {
      const float(*m)[4] = proj.m;
      float x = m[0][0] * p[k].x + m[0][1] * p[k].y + m[0][2] * p[k].z + m[0][3];
      float y = m[1][0] * p[k].x + m[1][1] * p[k].y + m[1][2] * p[k].z + m[1][3];
      float w = m[2][0] * p[k].x + m[2][1] * p[k].y + m[2][2] * p[k].z + m[2][3];
      // A divisor of 0 gives a screen position of 0 and no infinity. The caption factors below
      // test for the zero scale that can follow.
      sx[k] = w != 0 ? x / w : 0;
      sy[k] = w != 0 ? y / w : 0;
    }
    PopCamera();
    // Projected positions run from -1 to 1, hence the half. A difference of 0.5 on a frame 800
    // wide is 200 pixels, and with a text size of 1 the caption box is 200 wide.
    m_captionScale[0] = (sx[1] - sx[0]) * 0.5f * m_frameSize[0] / m_params.textSize;
    m_captionScale[1] = (sy[2] - sy[0]) * 0.5f * m_frameSize[1] / m_params.textSize;
    // The way back from layout units to card units: a picture 0.525 wide over a box of 200 gives
    // 0.002625 per unit.
    m_captionFactor   = GrPoint3{m_captionScale[0] != 0 ? (m_innerRect.x1 - m_innerRect.x0) / m_captionScale[0] : 0,
                                 m_captionScale[1] != 0 ? (m_innerRect.y1 - m_innerRect.y0) / m_captionScale[1] : 0, 1};
    for (uint32_t i = 0; i < m_cards.Count(); ++i)
      LayoutCaption(*m_cards[i]);
  }

  void OnText(FrameDecodedText* text) override {
    // Only a card that waits for its caption takes one: a late decode of a
    // caption replaced or removed since is dropped.
    if (text->slot >= m_cards.Count() || !m_cards[text->slot]->awaitingText)
      return;
    Card& card = *m_cards[text->slot];
    card.awaitingText = false;
    uint32_t start = card.text.Count();
    uint32_t length = 0;
    while (text->text[length])
      ++length;
    card.text.Add(length, text->text);
    card.text.Add(L'\0');
    // The decoded text goes behind the coded one. A coded caption of three characters and its
    // terminator fill places 0 to 3, so the decoded text starts at 4.
    card.decodedStart = start;
    LayoutCaption(card);
  }

  // Control messages; false for one the selector does not know.
  bool Control(uint32_t msgId, void* data, void* result) {
    // Some messages carry a card index in the pointer value itself. For those that pass a real
    // pointer this number is not used.
    uint32_t word = (uint32_t) reinterpret_cast<uintptr_t>(data);
    switch (msgId) {
      case UI_CARD_MSG_ADD: AddCard(*static_cast<const UiCardAddMsg*>(data)); return true;
      case UI_CARD_MSG_CLEAR: RemoveCards(); return true;
      case UI_CARD_MSG_DISABLE:
        if (CheckIndex(word, "disable"))
          Disable(word);
        return true;
      case UI_CARD_MSG_ENABLE:
        if (CheckIndex(word, "enable")) {
          m_cards[word]->flags |= CARD_ENABLED;
          // The caption's colour is fixed when it is laid out, so it has to be rebuilt to turn
          // from grey to white.
          LayoutCaption(*m_cards[word]);
        }
        return true;
      case UI_CARD_MSG_GET_SELECTED: *static_cast<uint32_t*>(result) = m_selected; return true;
      case UI_CARD_MSG_IS_ON_SCREEN:
        *static_cast<uint32_t*>(result) = CheckIndex(word, "query") && OnScreen(word) ? 1 : 0;
        return true;
      case UI_CARD_MSG_RESTART_FADE: RestartFade(); return true;
      case UI_CARD_MSG_SELECT:
        if (word == UI_CARD_NONE || CheckIndex(word, "select")) {
          // The parent's own choice plays no sound, sends no notification and leaves CARD_SELECTED
          // alone. The card is highlighted at scale 1.1, not enlarged to 1.2.
          m_selected = word;
          if (word != UI_CARD_NONE)
            ScrollIntoView();
        }
        return true;
      case UI_CARD_MSG_SET_MATERIAL: {
        const UiCardMaterialMsg& msg = *static_cast<const UiCardMaterialMsg*>(data);
        if (CheckIndex(msg.index, "material") && m_cards[msg.index]->quad)
          GrModelSetMaterial(m_cards[msg.index]->quad, 0, msg.material);
        return true;
      }
      case UI_CARD_MSG_SET_CAPTION: {
        const UiCardCaptionMsg& msg = *static_cast<const UiCardCaptionMsg*>(data);
        if (CheckIndex(msg.index, "caption"))
          SetCaption(msg);
        return true;
      }
      default: return false;
    }
  }

  // Rebuilds the list from the flags the last Update left. For each drawn card the picture comes
  // first, then the captions, the highlight frame if it is the current selection, and the card
  // mesh last.
  void CollectDrawList() {
    m_models.SetCount(0);
    for (uint32_t i = 0; i < m_cards.Count(); ++i) {
      Card& card = *m_cards[i];
      if (!(card.flags & CARD_DRAWN))
        continue;
      if (card.quad)
        m_models.Add(card.quad);
      if (card.captions.Count())
        m_models.Add(card.captions.Count(), card.captions.Ptr());
      if (i == m_selected && card.frame)
        m_models.Add(card.frame);
      if (card.cardModel)
        m_models.Add(card.cardModel);
    }
  }
  // The handles are borrowed from the cards, and the list is valid until it is next collected or
  // the cards are removed.
  const CArray<HGrModel>& Models() const { return m_models; }

 private:
  bool CheckIndex(uint32_t index, const char* what) {
    if (index < m_cards.Count())
      return true;
    LogMsg(2, "UiCardSelect: %s of card %u refused, %u cards", what, index, m_cards.Count());
    return false;
  }

  float TrackPos(uint32_t i) const {
    // Uses the scroll's current value and not its target, so a card counts as on screen by where
    // it is now, even in the middle of a scroll.
    return UiCardTrackPos(i, m_cards.Count(), m_params.visibleCards, m_scroll.value);
  }
  bool OnScreen(uint32_t i) const {
    float t = TrackPos(i);
    return t >= 0 && t <= 1;
  }

  void PushCamera() {
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 0, -kCameraDistance}, GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
    // Before the first arrange the size is 0, and a square view avoids the division.
    float a = m_frameSize[0] != 0 && m_frameSize[1] != 0 ? m_frameSize[0] / m_frameSize[1] : 1;
    // Half the width of the view at distance 100, so m_fov is the horizontal angle and the height
    // follows from the aspect. Each push must be matched by one PopCamera.
    float d = 100 * tanf(m_fov / 2);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, MathRect{-d, -d / a, d, d / a}, 100);
  }
  void PopCamera() {
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
  }

  bool HitTest(const Card& card, const GrPoint3& origin, const GrPoint3& dir) {
    if (!card.quad)
      return false;
    // The test uses the quad's last placement under the current camera, so PushCamera must be in
    // effect. Only the picture counts as a hit, not the border around it.
    GrModelCaptureTransforms(card.quad);
    float dist = 1000;
    return GrModelRayTest(card.quad, origin, dir, 0, &dist, 0) != 0;
  }

  void AddCard(const UiCardAddMsg& msg) {
    if (!s_cardModel)
      s_cardModel = CreateCardModel();
    Card* card    = new Card;
    ++s_cardCount;
    card->picRect = m_innerRect;
    card->frame   = CreateHighlightFrame(m_innerRect);
    card->StoreFramePhase();
    card->quad      = CreatePictureQuad(m_innerRect, msg.texRect, msg.material);
    // Each card needs its own copy because the four corner transforms are stored in the model.
    card->cardModel = s_cardModel ? GrModelClone(s_cardModel) : nullptr;
    card->flags     = msg.enabled ? (uint32_t)CARD_ENABLED : 0u;
    m_cards.Add(card);
    // Added along with the card to keep the two arrays in step. A card added after the fade clock
    // has passed its start time begins to fade on the next update.
    m_fadeIn.Add(MathSpring1{0.2f, 0, 1, 0});
  }

  void RemoveCards() {
    for (Card* card : m_cards)
      delete card;
    m_cards.SetCount(0);
    m_fadeIn.SetCount(0);
    // The draw list holds handles of the cards just deleted, so it is emptied with them.
    m_models.SetCount(0);
  }

  void Disable(uint32_t index) {
    m_cards[index]->flags &= ~CARD_ENABLED;
    LayoutCaption(*m_cards[index]);
    if (m_selected != index)
      return;
    uint32_t c = m_cards.Count();
    // Goes once round the row, up to the disabled card itself. If none is enabled, the selection
    // stays where it was.
    for (uint32_t step = 1; step <= c; ++step) {
      uint32_t i = (index + step) % c;
      if (m_cards[i]->flags & CARD_ENABLED)
        return Select(i, 0);
    }
  }

  void RestartFade() {
    ASSERTMSG(m_fadeIn.Count() == m_cards.Count(), "m_fadeIn.Count() == m_cards.Count()");
    // With the state at 0 the next two updates leave the clock at 0, so even card 0 waits until
    // the third. Values of 0 also hide the cards at the next Update.
    m_fadeState = 0;
    m_fadeClock = 0;
    for (uint32_t i = 0; i < m_cards.Count(); ++i) {
      m_fadeIn[i].value    = 0;
      m_fadeIn[i].target   = 1;
      m_fadeIn[i].velocity = 0;
      m_cards[i]->flags &= ~CARD_FADE_SOUND;
    }
  }

  // The notification may end the frame, and the selector with it.
  void Select(uint32_t index, uint32_t doubleClick) {
    PlaySound(SELECT_SOUND_FILE);
    m_selected = index;
    // A copy on the stack, since m_frame cannot be read if the notification destroys the selector.
    FrameId      frame = m_frame;
    UiCardNotify note  = {doubleClick, index};
    FrameNotify(frame, UI_CARD_NOTIFY_SELECTED, index, &note);
    // The frame is checked before m_cards, which may no longer exist, and the index is checked in
    // case the handler removed cards. A double click stops here, without moving the flag or
    // scrolling.
    if (doubleClick || !FrameIsValid(frame) || FrameIsDestroying(frame) || index >= m_cards.Count())
      return;
    for (Card* card : m_cards)
      card->flags &= ~CARD_SELECTED;
    m_cards[index]->flags |= CARD_SELECTED;
    ScrollIntoView();
  }

  void ScrollIntoView() {
    int32_t first = -1;
    for (uint32_t i = 0; i < m_cards.Count() && first < 0; ++i)
      if (OnScreen(i))
        first = (int32_t)i;
    // Needs m_selected to be the index of an existing card; callers see to that before the call.
    float   t = TrackPos(m_selected);
    int32_t target;
    if (t > 0.9f)
      target = (int32_t)m_params.visibleCards + first - 3;
    else if (t < 0.1f)
      target = first + 1;
    else
      return;
    // The same formula as UiCardTrackPos, for a target that may be negative. With six cards over
    // four positions and card 0 selected, first is 1 and target is 2: t is -1/3, tTarget is 1/3,
    // and the scroll target becomes 2/3. Update clamps it.
    float tTarget = 0.5f - 0.5f * (float)(m_cards.Count() - 1) / (float)(m_params.visibleCards - 1) +
                    (float)target / (float)(m_params.visibleCards - 1) + m_scroll.value;
    m_scroll.target = m_scroll.value - (t - tTarget);
  }

  void RequestDecode(uint32_t index) {
    Card& card = *m_cards[index];
    if (card.decodedStart != UI_CARD_NONE)
      card.text.SetCount(card.decodedStart);  // back to the coded text and its terminator
    card.decodedStart = UI_CARD_NONE;
    // Set before the request, so that an answer is accepted however soon it comes. The old caption
    // models stay on show until the new text is laid out.
    card.awaitingText = true;
    FrameDecodeText(m_frame, card.text.Ptr(), index);
  }

  void SetCaption(const UiCardCaptionMsg& msg) {
    Card& card = *m_cards[msg.index];
    card.text.SetCount(0);
    card.decodedStart = UI_CARD_NONE;
    uint32_t length = 0;
    // A null text counts as empty and leaves just the terminator.
    while (msg.codedText && msg.codedText[length])
      ++length;
    card.text.Add(length, msg.codedText);
    card.text.Add(L'\0');
    card.flags = msg.flags & UI_CARD_CAPTION_VERTICAL ? card.flags | CARD_VERTICAL : card.flags & ~CARD_VERTICAL;
    RequestDecode(msg.index);
  }

  void LayoutCaption(Card& card) {
    if (card.decodedStart == UI_CARD_NONE)
      return;
    card.ReleaseCaptions();
    const wchar_t*  text     = card.text.Ptr() + card.decodedStart;
    uint32_t        length   = card.text.Count() - card.decodedStart - 1;
    uint32_t        color    = card.flags & CARD_ENABLED ? 0xFFFFFFFFu : 0xFFA0A0A0u;
    bool            vertical = (card.flags & CARD_VERTICAL) != 0;
    const float     sx = m_captionScale[0], sy = m_captionScale[1];
    // Width and height change places for a vertical caption, because PlaceModels turns the
    // finished line by a quarter turn.
    MathRect        box    = vertical ? MathRect{0, 0, sy, sx} : MathRect{0, 0, sx, sy};
    MathRect        bounds = {0, 0, 0, 0};
    FrameTextParams params = {FRAME_TEXT_OUT_BOUNDS, &bounds, nullptr, nullptr, nullptr};
    if (vertical && TextGetLanguage() == kVerticalLanguage) {
      float heights = 0;
      for (uint32_t k = 0; k < length; ++k) {
        uint32_t before = card.captions.Count();
        bounds          = MathRect{0, 0, 0, 0};
        FrameBuildTextModels(m_frame, text + k, 1, box, 0, FRAME_TEXT_STYLE_DEFAULT, 0, color, &params,
                             &card.captions);
        // One character may yield several models or none. Each model gets a box, so that the
        // arrays stay parallel.
        for (uint32_t m = before; m < card.captions.Count(); ++m)
          card.glyphBoxes.Add(bounds);
        heights += bounds.y1 - bounds.y0;
      }
      // PlaceModels moves down by a box height before it places each glyph, so the column starts
      // its total height above its foot. The foot is at -0.46875 of the box height, 1/32 inside
      // the edge at -0.5.
      card.captionPos = GrPoint3{-(bounds.x0 + bounds.x1) / 2, heights - bounds.y0 - 0.46875f * sy, 0};
      return;
    }
    FrameBuildTextModels(m_frame, text, length, box, 0, FRAME_TEXT_STYLE_DEFAULT, 0, color, &params,
                         &card.captions);
    for (uint32_t m = 0; m < card.captions.Count(); ++m)
      card.glyphBoxes.Add(bounds);
    // Centres a horizontal line and puts its foot 1/32 of the height above the lower edge: for a
    // height of 320 that is -150, with the edge at -160. For a vertical line the two extents are
    // swapped to suit the later rotation.
    card.captionPos = vertical ? GrPoint3{-0.46875f * sy - bounds.x0, -bounds.y0 - 0.46875f * sx, 0}
                               : GrPoint3{-(bounds.x0 + bounds.x1) / 2, -bounds.y0 - 0.46875f * sy, 0};
  }

  // Expects the card's place on top of the world stack and changes it by scaling; the caller
  // pushes before and pops after.
  void PlaceModels(Card& card) {
    if (card.cardModel) {
      GrTransformPush(GR_TRANSFORM_TEXTURE);
      GrTransformIdentity(GR_TRANSFORM_TEXTURE);
      // Turns coordinates of -1..1 into 0..1 with the second axis reversed: (-1, 1) becomes (0, 0)
      // and (1, -1) becomes (1, 1).
      GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{0.5f, 0.5f, 0});
      GrTransformScale(GR_TRANSFORM_TEXTURE, GrPoint3{0.5f, -0.5f, 1});
      GrModelSetTextureTransform(card.cardModel, 0);
      GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }
    const MathRect& r = m_innerRect;
    const float     k = kCornerInset;
    // Top left, top right, bottom left, bottom right, in the order of the mesh's groups 0 to 3. A
    // card 0.6 by 0.6 has bone 3 at about (0.082, -0.082). The corners keep their size whatever
    // the card's, as only the pivots move.
    const GrPoint3  corners[4] = {{r.x0 + k, r.y1 - k, 0}, {r.x1 - k, r.y1 - k, 0}, {r.x0 + k, r.y0 + k, 0},
                                  {r.x1 - k, r.y0 + k, 0}};
    // Card, picture, frame and caption all grow with the card's scale.
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, card.scale.value);
    if (card.cardModel)
      for (unsigned bone = 0; bone < 4; ++bone) {
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, corners[bone]);
        GrModelSetTransform(card.cardModel, bone);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
      }
    if (card.quad)
      GrModelSetTransform(card.quad, 0);
    if (card.frame)
      GrModelSetTransform(card.frame, 0);
    // Also protects the read of glyphBoxes[0] below, which needs at least one caption model.
    if (!card.captions.Count())
      return;
    GrTransformScale(GR_TRANSFORM_WORLD, m_captionFactor);
    bool vertical = (card.flags & CARD_VERTICAL) != 0;
    if (vertical && TextGetLanguage() == kVerticalLanguage) {
      GrTransformTranslate(GR_TRANSFORM_WORLD, card.captionPos);
      const MathRect& first = card.glyphBoxes[0];
      GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{(first.x1 - first.x0) / 2, 0, 0});
      for (uint32_t m = 0; m < card.captions.Count(); ++m) {
        const MathRect& box = card.glyphBoxes[m];
        // The translations add up, so each glyph lands below the one before it.
        GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{0, -(box.y1 - box.y0), 0});
        GrModelSetTransform(card.captions[m], 0);
      }
      return;
    }
    if (vertical)
      GrTransformRotate(GR_TRANSFORM_WORLD, -kPi / 2, GrPoint3{0, 0, 1});
    GrTransformTranslate(GR_TRANSFORM_WORLD, card.captionPos);
    for (HGrModel m : card.captions)
      GrModelSetTransform(m, 0);
  }

  void Update(float dt) {
    const uint32_t c = m_cards.Count(), v = m_params.visibleCards;
    // The state goes from 0 to 1 to 2 over the first two updates after a start, and the clock
    // advances only from the third. State 1 also marks the update in which highlights are silent.
    if (m_fadeState == 0)
      m_fadeState = 1;
    else if (m_fadeState == 1)
      m_fadeState = 2;
    else
      m_fadeClock += dt;
    for (uint32_t i = 0; i < c; ++i) {
      if (!UiCardFadeStarted(m_fadeClock, i, c))
        continue;
      MathSpringStep1(&m_fadeIn[i], dt);
      if (!(m_cards[i]->flags & CARD_FADE_SOUND)) {
        m_cards[i]->flags |= CARD_FADE_SOUND;
        PlaySound(FADE_SOUND_FILE);
      }
    }
    PushCamera();
    GrPoint3 origin, dir;
    GrTransformUnprojectPoint(&origin, m_mouse[0], m_mouse[1], false);
    GrTransformGetPickRay(&dir, m_mouse[0], m_mouse[1]);
    MathSpringStep1(&m_scroll, dt);
    bool mouseOver = FrameIsMouseOver(m_frame);
    // Edge scrolling waits until the spring has settled. Value and target then move together, as
    // otherwise the spring would pull the row back.
    if (mouseOver && fabsf(m_scroll.value - m_scroll.target) < 0.001f) {
      float delta = UiCardEdgeScroll(m_mouse[0], v, dt);
      m_scroll.value += delta;
      m_scroll.target += delta;
    }
    m_scroll.value  = UiCardClampScroll(m_scroll.value, c, v);
    // The target is clamped as well as the value. Left beyond the limit, it would keep the two
    // apart and so block the edge scroll above.
    m_scroll.target = UiCardClampScroll(m_scroll.target, c, v);
    FrameId frame = m_frame;
    for (uint32_t i = 0; i < c; ++i) {
      Card& card = *m_cards[i];
      float t    = TrackPos(i);
      // UiCardTrackPoint asserts this range. A selected card off the track therefore gets its
      // highlight and the notification only when it scrolls into view.
      if (!(t >= 0 && t <= 1)) {
        card.flags &= ~CARD_DRAWN;
        continue;
      }
      card.flags = m_fadeIn[i].value > 0 ? card.flags | CARD_DRAWN : card.flags & ~CARD_DRAWN;
      card.scale.target = card.flags & CARD_SELECTED ? 1.2f : card.flags & CARD_HIGHLIGHTED ? 1.1f : 1.0f;
      MathSpringStep1(&card.scale, dt);
      // Half a turn a second, so the texture goes round once in 2 s. The remainder keeps the phase
      // below 1.
      card.framePhase = fmodf(card.framePhase + 0.5f * dt, 1.0f);
      card.StoreFramePhase();
      GrPoint3 p, tangent;
      UiCardTrackPoint(m_track.Ptr(), m_track.Count(), t, &p, &tangent);
      float lenSq = tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z;
      // At t = 0 the spline's neighbours coincide and the tangent is 0. The x axis is used there,
      // since a zero vector would collapse the card's axes.
      tangent     = lenSq < 1e-8f ? GrPoint3{1, 0, 0} : Unit(tangent);
      // With the tangent along +x, n is +z and b is +y, so the card faces the camera upright.
      GrPoint3 n  = Unit(Cross(tangent, GrPoint3{0, 1, 0}));
      GrPoint3 b  = Cross(n, tangent);
      const float row0[4] = {tangent.x, b.x, n.x, p.x}, row1[4] = {tangent.y, b.y, n.y, p.y},
                  row2[4] = {tangent.z, b.z, n.z, p.z};
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrTransformMultiply(GR_TRANSFORM_WORLD, row0, row1, row2);
      // The fade value tips the card about its own x axis: 0 gives -90 degrees, lying flat, and 1
      // gives 0, upright.
      GrTransformRotate(GR_TRANSFORM_WORLD, (m_fadeIn[i].value - 1) * kPi / 2, GrPoint3{1, 0, 0});
      // Has to come before the hit test, which uses the quad's placement from this frame.
      PlaceModels(card);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
      bool hit         = mouseOver && HitTest(card, origin, dir);
      bool highlighted = hit || i == m_selected;
      if (highlighted != ((card.flags & CARD_HIGHLIGHTED) != 0)) {
        card.flags ^= CARD_HIGHLIGHTED;
        // The first field tells the parent whether the pointer is on the card. It is 0 when the
        // highlight comes from the selection or is being lost.
        UiCardNotify note = {hit ? 1u : 0u, i};
        if (m_fadeState != 1)
          PlaySound(HIGHLIGHT_SOUND_FILE);
        // The handler must not run with the selector's camera on the stacks, and it may end the
        // selector. The early return below is balanced because the camera has already been popped.
        PopCamera();
        FrameNotify(frame, UI_CARD_NOTIFY_HIGHLIGHT, i, &note);
        // If the handler changed the number of cards, c no longer holds, so the rest of the row
        // waits for the next update.
        if (!FrameIsValid(frame) || FrameIsDestroying(frame) || c != m_cards.Count())
          return;
        PushCamera();
      }
    }
    PopCamera();
  }

  UiCardSelectParams m_params       = {};
  MathRect           m_innerRect    = {};
  MathRect           m_cardRect     = {};
  CArray<Card*>      m_cards{64};
  float              m_frameSize[2] = {0, 0};
  CArray<MathSpring1> m_fadeIn{16};
  float              m_fov          = 0;
  // Last pointer position in the -1..1 range that the pick ray and UiCardEdgeScroll take.
  float              m_mouse[2]     = {0, 0};
  CArray<HGrModel>   m_models{64};
  uint32_t           m_selected     = UI_CARD_NONE;
  // In track lengths: one card's spacing is 1 / (visibleCards - 1). A positive value moves the row
  // to the right.
  MathSpring1        m_scroll       = {0.5f, 0, 0, 0};
  CArray<GrPoint3>   m_track;
  uint32_t           m_fadeState    = 0;
  float              m_captionScale[2] = {0, 0};
  GrPoint3           m_captionFactor   = {0, 0, 0};
  float              m_fadeClock    = 0;
  float              m_trackWidth   = 0;
};

CUiCardSelect* Instance(const FrameMsgHdr* hdr) { return static_cast<CUiCardSelect*>(UiCtlInstanceGet(hdr)); }

}  // namespace

int UiCardSelectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->styles |= FRAME_STYLE_VIEWPORT;
    return 1;
  }
  // Control runs only once an instance exists. Messages it does not know go on to the shared
  // instance procedure.
  if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && Instance(hdr)->Control(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CUiCardSelect>);
}

// Builds the list afresh without advancing time. The pointer is into the selector's own array, so
// it must not be kept past the next call, a draw or the removal of the cards. An unknown frame
// gives null and a count of 0.
const HGrModel* UiCardSelectDrawList(FrameId frameId, uint32_t* count) {
  for (CUiCardSelect* select : s_live)
    if (select->m_frame == frameId) {
      select->CollectDrawList();
      *count = select->Models().Count();
      return select->Models().Ptr();
    }
  *count = 0;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Track maths

void UiCardTrackBuild(const UiCardSelectParams& params, float w, float h, float* trackWidth, float* fov,
                      CArray<GrPoint3>* points) {
  // Both w and h must be other than 0. The view is 2 wide at depth 0 unless its height, 2 / a,
  // would not exceed 1.2 card heights. At 800 x 600 with cards 0.6 high, 1.5 exceeds 0.72 and the
  // width stays 2; at an aspect of 4, 0.5 does not, so the width becomes 2.88 and the angle about
  // 96 degrees.
  float a = w / h, b = 1.2f * params.cardHeight;
  if (2 / a > b) {
    *trackWidth = 2;
    *fov        = 1.3089970f;
  } else {
    *trackWidth = a * b;
    *fov        = 2 * atanf(0.3836635f * a * b);
  }
  // Four visible cards give three points, at 0, 90 and 180 degrees of half an ellipse. The ends
  // lie half a card beyond the track width at nearDepth: with a width of 2 and cards 0.6 wide, x
  // is -1.3, 0 and 1.3.
  uint32_t n = params.visibleCards - 1;
  float    e = params.cardWidth / 2 + *trackWidth / 2;
  float    f = e * (params.farDepth - params.nearDepth);
  points->SetCount(n);
  for (uint32_t k = 0; k < n; ++k) {
    // A single point is the ellipse's middle.
    float g = n > 1 ? (float)k / (float)(n - 1) * kPi : kPi / 2;
    (*points)[k] = GrPoint3{-e * cosf(g), 0, f * sinf(g) + params.nearDepth};
  }
}

float UiCardTrackPos(uint32_t index, uint32_t count, uint32_t visible, float scroll) {
  float span = (float)(visible - 1);
  // Centres the row on 0.5 and spaces the cards 1 / (visible - 1) apart. Three cards over four
  // positions without scroll sit at 1/6, 1/2 and 5/6. Results outside 0..1 are off the track.
  return 0.5f - 0.5f * ((float)count - 1) / span + (float)index / span + scroll;
}

void UiCardTrackPoint(const GrPoint3* pts, uint32_t m, float t, GrPoint3* pos, GrPoint3* tangent) {
  ASSERTMSG(t >= 0.0f && t <= 1.0f, "t >= 0.0f && t <= 1.0f");
  // A Catmull-Rom spline through the points. With three points, t = 1/3 gives p = 2/3: the stretch
  // from point 0 to point 1, two thirds along. At t = 1 both i0 and i1 are the last point, so no
  // index passes the end.
  float    p  = t * (float)(m - 1);
  uint32_t i0 = (uint32_t)floorf(p), i1 = (uint32_t)ceilf(p);
  ASSERTMSG(i0 < m, "i0 < count");
  ASSERTMSG(i1 < m, "i1 < count");
  // At either end the missing neighbour is replaced by the end point itself.
  uint32_t prev = i0 > 0 ? i0 - 1 : 0, next = i1 + 1 < m ? i1 + 1 : i1;
  float    u    = p - (float)i0;
  // The loop below reads x, y and z as elements 0 to 2, which relies on GrPoint3 holding them one
  // after the other.
  const float* P0 = &pts[prev].x;
  const float* P1 = &pts[i0].x;
  const float* P2 = &pts[i1].x;
  const float* P3 = &pts[next].x;
  float out[3], dir[3];
  for (int k = 0; k < 3; ++k) {
    float A = 0.5f * (-P0[k] + 3 * P1[k] - 3 * P2[k] + P3[k]);
    float B = P0[k] - 2.5f * P1[k] + 2 * P2[k] - 0.5f * P3[k];
    float C = 0.5f * (P2[k] - P0[k]);
    float D = P1[k];
    out[k]  = ((A * u + B) * u + C) * u + D;
    dir[k]  = (3 * A * u + 2 * B) * u + C;
  }
  *pos     = GrPoint3{out[0], out[1], out[2]};
  *tangent = GrPoint3{dir[0], dir[1], dir[2]};
}

float UiCardScrollLimit(uint32_t count, uint32_t visible) {
  // Six cards over four positions give (2.5 - 0) / 3 = 0.833, which brings card 0 from -1/3 to the
  // middle of the track.
  return (0.5f * ((float)count - 1) - (0.5f * (float)visible - 2)) / (float)(visible - 1);
}

float UiCardClampScroll(float scroll, uint32_t count, uint32_t visible) {
  float m = UiCardScrollLimit(count, visible);
  // A row at least two cards short of the visible count does not scroll: two over four stay
  // centred, while three over four may move by 1/3. A negative limit would turn the range inside
  // out.
  if (m < 0 || count + 2 <= visible)
    return 0;
  return scroll > m ? m : scroll < -m ? -m : scroll;
}

float UiCardEdgeScroll(float x, uint32_t visible, float dt) {
  // Nothing happens within 0.75 of the middle; from there the speed grows with the square of the
  // distance. At x = -1 with four visible cards, k is 1 and the scroll gains 2 a second, or 0.04
  // in 20 ms.
  if (x < -0.75f) {
    float k = (-0.75f - x) * 4;
    return k * k * 8 / (float)visible * dt;
  }
  if (x > 0.75f) {
    float k = (x - 0.75f) * 4;
    return -k * k * 8 / (float)visible * dt;
  }
  return 0;
}

bool UiCardFadeStarted(float clock, uint32_t index, uint32_t count) {
  // Also keeps the division below from a zero divisor with a single card.
  if (count <= 1)
    return true;
  // The starts are spread over half a second: three cards begin at 0, 0.25 and 0.5 s. The strict
  // comparison keeps card 0 waiting while the clock is still 0.
  return clock - 0.5f * (float)index / (float)(count - 1) > 0;
}
