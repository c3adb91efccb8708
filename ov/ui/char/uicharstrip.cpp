// The character selector strip: cards of characters on a card selector,
// each showing its character rendered over the picture of its region.
#include "ov/ui/char/uicharstrip.h"

#include <cmath>
#include <cwchar>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charsummary.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uicardselect.h"

namespace {

// Keeps one Card per slot of a card selector child and, on render messages, draws the visible ones
// into a ring of render targets whose materials are handed back to the selector. Control messages
// arrive through UiCharStripProc and change m_cards and the selector together, so one index names
// the same slot in both. Choices travel the other way: the selector notifies by index and the
// strip passes that on with the slot's name. Without a full set of render targets the drawing is
// switched off and cards stay on a shared placeholder. The free functions at the end hold the
// picture choice and the band geometry, apart from any frame.
constexpr uint32_t PLACEHOLDER_FILE = 164398, PLACEHOLDER_TEXTURE_FLAGS = 32;
constexpr uint32_t BAND_FILE = 200570, BAND_TEXTURE_FLAGS = 48, BAND_OP = 7, BAND_LAYER_FLAGS = 402;
constexpr uint32_t BAND_MATERIAL_FLAGS = 992, BAND_LAYER = 1;
constexpr uint32_t PICTURE_LAYER_FLAGS = 384, PICTURE_MATERIAL_FLAGS = 384;
constexpr uint32_t BACKGROUND_MATERIAL_FLAGS = 448, BACKGROUND_SORT = 1;
constexpr uint32_t METRIC_CAPS = 19, CAPS_RENDER_TARGETS = 0x80000;
constexpr uint32_t ATTACH_KEY = 39456, ATTACH_POINTS = 21;
constexpr uint32_t REGIONS = 27, FALLBACK_REGION = 7;
constexpr float    BAND_PIECE = 502, BAND_HEIGHT = 256;

// Indexed by region. Some regions share a file: 0, 25 and 26 all give 164400, and 13 and 22 both
// give 256674. A new region needs an entry here and a larger REGIONS, or it falls back to region
// 7's picture.
constexpr uint32_t kRegionPictures[REGIONS] = {
    164400, 164406, 164414, 164418, 164410, 164402, 164422, 164404, 164420, 164408, 164416, 164412, 256676, 256674,
    256670, 256672, 256678, 283980, 283986, 283982, 283984, 293931, 256674, 283984, 164412, 164400, 164400,
};

// Builds a material of one layer, so the addresses of the single texture, op and flags values
// serve as arrays of length one. The caller keeps its own reference on the texture and still has
// to release it.
HGrMaterial PictureMaterial(HGrTexture texture, uint32_t materialFlags, unsigned sort) {
  const unsigned op    = 0;
  const uint32_t flags = PICTURE_LAYER_FLAGS;
  return GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, materialFlags, sort);
}

HGrTexture LoadTexture(uint32_t fileId, uint32_t flags) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, flags);
}

// The bound matters: a name of exactly 20 units has no terminator in a record or a rename message,
// and the comparison must stop there. It is case-sensitive.
bool SameName(const wchar_t* a, const wchar_t* b) { return wcsncmp(a, b, UI_STRIP_NAME_CHARS) == 0; }

// One occupied slot. It owns a reference on the view and on the background quad, while info and
// name are copies, so the sender's record may go away after the add.
struct Card {
  HGrModel          background = nullptr;
  HCharModelView    view       = nullptr;
  CharacterInfo     info       = {};
  wchar_t           name[UI_STRIP_NAME_CHARS + 1] = {};  // the record's name, terminated
  CArray<HGrModel>  models;
  CArray<GrPoint3>  attach;

  Card(const CharacterInfo& record, HCharModelView modelView) : info(record) {
    models.SetGrowStep(64);
    attach.SetGrowStep(ATTACH_POINTS);
    SetName(record.characterName);
    // Takes a reference of the card's own, released in the destructor, so the sender can close its
    // handle at any time.
    if (modelView)
      view = HandleDuplicate(modelView);
    HGrTexture  texture  = LoadTexture(UiCharStripCardPicture(info), 0);
    HGrMaterial material = texture ? PictureMaterial(texture, BACKGROUND_MATERIAL_FLAGS, BACKGROUND_SORT) : nullptr;
    HandleRelease(texture);
    if (material) {
      background = GrBuildQuad(MathRect{-1, -1, 1, 1}, 0, 1, material);
      HandleRelease(material);
    }
    // The quad spans -1 to 1 and is captured here, once, under identity world and view and a
    // matching projection. RenderPicture therefore need not fit it to the character's camera: it
    // fills the picture wherever that camera looks. The pushes and pops leave the caller's
    // transforms as they were.
    if (background) {
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrTransformPush(GR_TRANSFORM_VIEW);
      GrTransformIdentity(GR_TRANSFORM_VIEW);
      GrTransformPush(GR_TRANSFORM_PROJECTION);
      GrTransformIdentity(GR_TRANSFORM_PROJECTION);
      GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-1, -1, 1, 1}, 1);
      GrModelSetTransform(background, 0);
      GrModelCaptureTransforms(background);
      GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
      GrTransformPop(GR_TRANSFORM_VIEW, 1);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
  }
  ~Card() {
    HandleRelease(view);
    HandleRelease(background);
  }
  // Reads all 20 units from source whatever its length, so source must be a full name array and
  // not a short string. Both copies change together; the extra unit in name gives notifications a
  // terminated string.
  void SetName(const wchar_t* source) {
    wmemcpy(info.characterName, source, UI_STRIP_NAME_CHARS);
    wmemcpy(name, source, UI_STRIP_NAME_CHARS);
    name[UI_STRIP_NAME_CHARS] = 0;
  }
};

class CUiCharStrip : public CUiCtlInstance {
 public:
  CUiCharStrip() {
    m_cards.SetGrowStep(64);
    // Stays true only if the device has the capability and CreateTargets succeeds, so while it is
    // set all eight targets and materials exist and OnRender can use them unchecked.
    m_enabled = (GrDeviceGetMetric(nullptr, METRIC_CAPS) & CAPS_RENDER_TARGETS) != 0;
    if (m_enabled)
      CreateTargets();
    HGrTexture placeholder = LoadTexture(PLACEHOLDER_FILE, PLACEHOLDER_TEXTURE_FLAGS);
    if (placeholder) {
      m_placeholder = PictureMaterial(placeholder, PICTURE_MATERIAL_FLAGS, 0);
      HandleRelease(placeholder);
    }
  }
  ~CUiCharStrip() override {
    DestroyCards();
    HandleRelease(m_placeholder);
    ReleaseTargets();
  }

  void OnCreate(FrameCreateRecord*) override {
    const UiCardSelectParams params = {0.4f, 0.4f, 0, 1.0f, 1.0f, 8};
    FrameCreate(m_frame, 128, UI_STRIP_CHILD_CARDS, UiCardSelectProc, (uintptr_t)&params, nullptr);
    // OnRender depends on this registration, as the pictures are redrawn from the render message.
    FrameRegisterMessage(m_frame, FRAME_MSG_RENDER);
  }

  void OnContent(FrameBuildRecord* build) override { AddBand(build->clientWidth, build->clientHeight); }

  void OnChildNotify(FrameNotifyRecord* notify) override {
    if (notify->childCode != UI_STRIP_CHILD_CARDS || notify->notifyId != UI_CARD_NOTIFY_SELECTED || !notify->data)
      return;
    const UiCardNotify* card = static_cast<const UiCardNotify*>(notify->data);
    ASSERTMSG(card->index < m_cards.Count(), "index < m_cards.Count()");
    // An emptied or null-added slot has no Card, so the parent gets a null name but still a valid
    // index.
    Card*             c    = m_cards[card->index];
    UiCharStripNotify note = {c ? c->name : nullptr, card->flag, card->index};
    FrameNotify(m_frame, UI_STRIP_NOTIFY_SELECTED, card->index, &note);
  }

  void OnRender(FrameRenderRecord*) override {
    if (!m_enabled || !FrameIsVisible(m_frame))
      return;
    FrameId cards = Cards();
    for (uint32_t i = 0; i < m_cards.Count(); ++i) {
      Card* card = m_cards[i];
      if (!card)
        continue;
      uint32_t onScreen = 0;
      FrameSendMessage(cards, UI_CARD_MSG_IS_ON_SCREEN, (void*)(uintptr_t)i, &onScreen);
      if (!onScreen)
        continue;
      // Advances before use, so from the initial 0 the first pass draws into target 1, and target
      // 0 comes after target 7.
      m_next = m_next == UI_STRIP_TARGETS - 1 ? 0 : m_next + 1;
      RenderPicture(card, m_targets[m_next]);
      // The target a card gets changes from pass to pass, so its material has to be sent again
      // after each one.
      UiCardMaterialMsg material = {i, m_materials[m_next]};
      FrameSendMessage(cards, UI_CARD_MSG_SET_MATERIAL, &material, nullptr);
    }
  }

  void OnShowChanged(uint32_t shown) override {
    if (shown)
      FrameSendMessage(Cards(), UI_CARD_MSG_RESTART_FADE, nullptr, nullptr);
  }

  bool Control(uint32_t msgId, void* data, void* result) {
    switch (msgId) {
      case UI_STRIP_MSG_ADD: Add(static_cast<const UiCharStripAddMsg*>(data)); return true;
      case UI_STRIP_MSG_CLEAR:
        // Both lists must be emptied together, or the indexes of later adds would no longer match.
        FrameSendMessage(Cards(), UI_CARD_MSG_CLEAR, nullptr, nullptr);
        DestroyCards();
        return true;
      case UI_STRIP_MSG_SELECT: {
        const wchar_t* name = static_cast<const wchar_t*>(data);
        uint32_t       index = name ? Find(name) : UI_CARD_NONE;
        // A null name sends UI_CARD_NONE and clears the selection, while an unknown name sends
        // nothing and leaves the current one alone.
        if (!name || index != UI_CARD_NONE)
          FrameSendMessage(Cards(), UI_CARD_MSG_SELECT, (void*)(uintptr_t)index, nullptr);
        return true;
      }
      case UI_STRIP_MSG_GET_SELECTED:
        FrameSendMessage(Cards(), UI_CARD_MSG_GET_SELECTED, nullptr, result);
        return true;
      case UI_STRIP_MSG_REMOVE: Remove(static_cast<const wchar_t*>(data)); return true;
      case UI_STRIP_MSG_RENAME: {
        const UiCharStripRenameMsg* rename = static_cast<const UiCharStripRenameMsg*>(data);
        uint32_t                    index  = rename ? Find(rename->oldName) : UI_CARD_NONE;
        // Find skips empty slots, so a found index always has a Card behind it.
        if (index != UI_CARD_NONE)
          m_cards[index]->SetName(rename->newName);
        return true;
      }
      default: return false;
    }
  }

 private:
  FrameId Cards() const { return FrameGetChild(m_frame, UI_STRIP_CHILD_CARDS); }

  // Returns the first match, so with duplicate names the lowest slot wins. Empty slots are passed
  // over, and a null name finds nothing.
  uint32_t Find(const wchar_t* name) const {
    if (!name)
      return UI_CARD_NONE;
    for (uint32_t i = 0; i < m_cards.Count(); ++i)
      if (m_cards[i] && SameName(m_cards[i]->name, name))
        return i;
    return UI_CARD_NONE;
  }

  void Add(const UiCharStripAddMsg* add) {
    // A null info still adds a null entry here and a card in the selector, which keeps the two
    // lists the same length.
    Card* card = add && add->info ? new Card(*add->info, add->view) : nullptr;
    m_cards.Add(card);
    UiCardAddMsg msg = {1, m_placeholder, MathRect{0, 0, 1, 1}};
    FrameSendMessage(Cards(), UI_CARD_MSG_ADD, &msg, nullptr);
  }

  void Remove(const wchar_t* name) {
    uint32_t index = Find(name);
    if (index == UI_CARD_NONE)
      return;
    delete m_cards[index];
    // The slot is emptied, not taken out, so the cards after it keep their indexes. The selector's
    // card goes back to the placeholder because its last picture showed the removed character.
    m_cards[index] = nullptr;
    UiCardMaterialMsg msg = {index, m_placeholder};
    FrameSendMessage(Cards(), UI_CARD_MSG_SET_MATERIAL, &msg, nullptr);
  }

  void DestroyCards() {
    for (Card* card : m_cards)
      delete card;
    m_cards.Clear();
  }

  // Eight render targets with their materials; any failure leaves none, so
  // that every card keeps the placeholder.
  void CreateTargets() {
    // One flush comes before the first target, one after each target is set and one after the back
    // buffer returns, ten in all when nothing fails. The first failure ends the loop.
    bool ok = GrDeviceFlush(nullptr);
    for (uint32_t i = 0; ok && i < UI_STRIP_TARGETS; ++i) {
      m_targets[i] = GrTextureCreateRenderTarget(GrDims{UI_STRIP_PICTURE_SIZE, UI_STRIP_PICTURE_SIZE}, false);
      if (!m_targets[i]) {
        ok = false;
        break;
      }
      GrDeviceSetRenderTarget(nullptr, m_targets[i], false);
      ok = GrDeviceFlush(nullptr);
      if (ok)
        m_materials[i] = PictureMaterial(m_targets[i], PICTURE_MATERIAL_FLAGS, 0);
      ok = ok && m_materials[i];
    }
    // Runs on failure too, so the device is not left drawing into a target that is about to be
    // released.
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    ok = GrDeviceFlush(nullptr) && ok;
    if (!ok) {
      LogMsg(2, "CharStrip: render targets refused, cards show the placeholder");
      ReleaseTargets();
      m_enabled = false;
    }
  }

  void ReleaseTargets() {
    for (uint32_t i = 0; i < UI_STRIP_TARGETS; ++i) {
      HandleRelease(m_materials[i]);
      HandleRelease(m_targets[i]);
      // Cleared so that a second call finds nothing to release: after a failed CreateTargets the
      // destructor comes through here again.
      m_materials[i] = nullptr;
      m_targets[i]   = nullptr;
    }
  }

  // Draws one card into target with a camera of its own, then restores the back buffer and the
  // three transforms. The order of capture, render, flush and unqueue below matters.
  void RenderPicture(Card* card, HGrTexture target) {
    GrPoint3 at = {0, 0, -60};
    card->attach.Clear();
    if (card->view) {
      // The array is sized before the call so that there is room to write into, then cut to the
      // count returned, at most 21. The first point becomes the camera's aim; without a view or
      // points the fixed default is used.
      card->attach.SetCount(ATTACH_POINTS);
      GrPoint3 directions[ATTACH_POINTS];
      uint32_t count = CharModelViewGetAttachPoints(card->view, ATTACH_KEY, card->attach.Ptr(), directions,
                                                    ATTACH_POINTS);
      card->attach.SetCount(count < ATTACH_POINTS ? count : ATTACH_POINTS);
      if (card->attach.Count())
        at = card->attach[0];
    }
    // The eye keeps a fixed offset from the aim, about 81.9 units long, so the division by len
    // below never meets zero.
    const GrPoint3 eye = {at.x, at.y + 77.07708f, at.z + 27.727728f};
    const GrPoint3 up  = {0, 0, -1};
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, at, up);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    // Half the width at depth 1000 of a view 0.21055 radians across: 1000 * tan(0.105275) is about
    // 105.67.
    const float half = 1000 * std::tan(0.21055f / 2);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-half, -half, half, half}, 1000);
    GrPoint3 dir = {at.x - eye.x, at.y - eye.y, at.z - eye.z};
    float    len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    ModelSetView(eye, GrPoint3{dir.x / len, dir.y / len, dir.z / len});
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    card->models.Clear();
    if (card->view)
      CharModelViewGetModels(card->view, &card->models);
    GrModelArrayCaptureTransforms(card->models.Count(), card->models.Ptr());
    // Added after the capture above, so the background keeps the transforms captured in the
    // constructor and does not take the character's camera.
    if (card->background)
      card->models.Add(card->background);
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, target, true);
    GrDeviceClear(nullptr, 2, 0);
    GrModelQueueRender(card->models.Count(), card->models.Ptr());
    GrDeviceRenderModels(nullptr, card->models.Count(), card->models.Ptr(), 0);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    // The flush comes before the unqueue, so the models stay queued until the drawing has been
    // submitted.
    GrDeviceFlush(nullptr);
    GrModelUnqueueRender(card->models.Count(), card->models.Ptr());
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
  }

  void AddBand(float w, float h) {
    HGrMaterial material = UiArtLoadMaterial(BAND_FILE, BAND_TEXTURE_FLAGS, BAND_OP, BAND_LAYER_FLAGS,
                                             BAND_MATERIAL_FLAGS);
    if (!material)
      return;
    float vertices[UI_STRIP_BAND_VERTICES][5];
    UiCharStripBand(w, h, vertices);
    UiArtSetBand(m_frame, vertices, material, BAND_LAYER);
    HandleRelease(material);
  }

  CArray<Card*> m_cards;
  HGrMaterial   m_placeholder = nullptr;
  uint32_t      m_next        = 0;
  HGrMaterial   m_materials[UI_STRIP_TARGETS] = {};
  HGrTexture    m_targets[UI_STRIP_TARGETS]   = {};
  bool          m_enabled     = false;
};

CUiCharStrip* Instance(const FrameMsgHdr* hdr) { return static_cast<CUiCharStrip*>(UiCtlInstanceGet(hdr)); }

}  // namespace

int UiCharStripProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Messages from FRAME_MSG_EX up go to the strip first, provided an instance is already stored
  // behind param. Those Control does not know, and all others, fall through to the common
  // procedure, which also creates the instance.
  if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && Instance(hdr)->Control(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CUiCharStrip>);
}

uint32_t UiCharStripRegionPicture(uint32_t region) {
  return kRegionPictures[region < REGIONS ? region : FALLBACK_REGION];
}

uint32_t UiCharStripCardPicture(const CharacterInfo& info) {
  CharSummary summary;
  CharSummaryInit(&summary);
  // The length comes from the record and may exceed the array, so it is capped before decoding:
  // 0xFFFFFFFF becomes NET_CHARACTER_SUMMARY_MAX.
  uint32_t bytes = info.summaryBytes < NET_CHARACTER_SUMMARY_MAX ? info.summaryBytes : NET_CHARACTER_SUMMARY_MAX;
  if (!CharSummaryDecode(&summary, bytes, info.summary, nullptr))
    return UiCharStripRegionPicture(FALLBACK_REGION);
  const ConstMission* row = ConstMissionFind(summary.mapId);
  return UiCharStripRegionPicture(row ? row->region : FALLBACK_REGION);
}

// Splits the band into two end pieces of 502 and a middle that stretches. For w = 1200 the edges
// are 0, 502, 698 and 1200. Below w = 1004 the end pieces would overlap, so they meet in the
// middle: w = 800 gives 0, 400, 400 and 800, with a middle of no width.
void UiCharStripBand(float w, float h, float out[UI_STRIP_BAND_VERTICES][5]) {
  float left = BAND_PIECE, right = w - BAND_PIECE, u = BAND_PIECE / 512;
  if (right < BAND_PIECE) {
    left = right = w / 2;
    u            = (w / 2) / BAND_PIECE;
  }
  const float xs[4] = {0, left, right, w};
  // The right piece runs back from u to 0, mirroring the left one, and the middle holds u
  // constant, so it repeats a single texture column.
  const float us[4] = {1.f / 1024, u, u, 0};
  for (int i = 0; i < 4; ++i) {
    float* top    = out[2 * i];
    float* bottom = out[2 * i + 1];
    top[0] = bottom[0] = xs[i];
    // The band hangs from the top edge, with y growing upward: for h = 600 it reaches from 600
    // down to 344, whatever the width.
    top[1]             = h;
    bottom[1]          = h - BAND_HEIGHT;
    top[2] = bottom[2] = 0;
    top[3] = bottom[3] = us[i];
    top[4]             = 1.f / 512;
    bottom[4]          = 511.f / 512;
  }
}
