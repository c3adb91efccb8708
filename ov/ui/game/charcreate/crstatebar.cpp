// The creation window's state bar and its state frames.
#include "ov/ui/game/charcreate/crstatebar.h"

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/game/charcreate/crwizard.h"
#include "ov/ui/uiart.h"

namespace {

// Lays out one frame per creation state in a centred row and keeps them in step with the context.
// CStateBar creates the frames and turns a click into a new context state; its Update then sends
// the current state to each frame and a camera framing to the pregame frame. The CStateFrame that
// is current widens to show its label on a strip, while the others show an icon, checked if their
// state comes before the current one. CrStateProc makes the icon list at class init, ahead of the
// frames that draw from it, and closes it at class shutdown.
enum : uint32_t {
  LAYOUT_TYPES     = 3,
  LAYOUT_TYPE_BAR  = 1,
  CHILD_LABEL      = 1,
  LABEL_STYLES     = 0x20300,
  LABEL_TEXT_STYLE = 7,
  FRAME_TEXT_STYLE = 8,
  IMAGE_CHECK      = 1,
  IMAGE_STATE      = 2,
  STRIP_OP         = 7,
  STRIP_LAYER_FLAGS = 18,
  STRIP_SORT       = 992,
  STRIP_TEXTURE_FLAGS = 32,
  STRIP_LAYER      = 1,
};
constexpr float kLabelLift = 9;

// Label texts by state.
constexpr uint32_t kLabels[CREATE_STATES] = {348, 349, 351, 346, 347, 350};

// Passed by address from a local of the bar's OnCreate, so a state frame copies what it needs
// during its own OnCreate and must not keep the pointer.
struct StateFrameParam {
  uint32_t index;
  uint32_t state;
  uint32_t layoutType;
};

// Shared by the state frames; null before class init and after class shutdown, which OnContent
// checks.
HFrameImageList s_images;

// ---------------------------------------------------------------------------
// A state frame

class CStateFrame : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const StateFrameParam* p = reinterpret_cast<const StateFrameParam*>(create->createParam);
    ASSERTMSG(p, "createParam");
    ASSERTMSG(p->layoutType < LAYOUT_TYPES, "createParam.layoutType < LAYOUT_TYPES");
    ASSERTMSG(p->state < CREATE_STATES, "createParam.state < CREATE_STATES");
    m_state      = p->state;
    m_layoutType = p->layoutType;
    FrameSetMouseFlags(m_frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT | FRAME_MOUSE_HOVER, 0);
    FrameId label = FrameCreate(m_frame, LABEL_STYLES, CHILD_LABEL, CtlTextProc,
                                (uintptr_t)TextEncode(kLabels[m_state]), nullptr);
    if (label) {
      FrameSetTextStyle(label, LABEL_TEXT_STYLE);
      // Clears each mouse flag on the label, so that the state frame beneath it takes the hover
      // and the clicks.
      FrameSetMouseFlags(label, 0, 0xFFFFFFFF);
      // Hidden until SetCurrent names this frame's state.
      FrameShow(label, false);
    }
  }

  void OnMouseHover(uint32_t entered) override { m_hover = entered != 0; }

  // An icon's square, plus the label's width when this state is current. The bar sums these
  // widths, so a change of state needs a new layout.
  void OnMeasure(FrameMeasureRecord* measure) override {
    measure->size[0] = CR_STATE_BAR_ICON;
    measure->size[1] = CR_STATE_BAR_ICON;
    if (m_current == m_state)
      measure->size[0] += LabelSize().x;
  }

  void OnArrange(FrameArrangeRecord* arrange) override {
    FrameId label = FrameGetChild(m_frame, CHILD_LABEL);
    ASSERTMSG(label, "labelFrame");
    FramePoint size = LabelSize();
    FrameSetRectOrigin(label,
                       FramePoint{(arrange->clientWidth - size.x) / 2,
                                  (arrange->clientHeight - CR_STATE_BAR_ICON) / 2 + kLabelLift},
                       size);
    FrameInvalidate(m_frame);
  }

  // The bits of build->layers tell which layers to fill. The current state puts its strip on layer
  // 1 and has no icon; the others put the icon on layer 0 and the check on layer 1.
  void OnContent(FrameBuildRecord* build) override {
    const float w = build->clientWidth, h = build->clientHeight;
    if (m_current == m_state) {
      if (build->layers & (1u << STRIP_LAYER))
        Strip(w, h);
      return;
    }
    const MathRect icon = {(w - CR_STATE_BAR_ICON) / 2, (h - CR_STATE_BAR_ICON) / 2, (w + CR_STATE_BAR_ICON) / 2,
                           (h + CR_STATE_BAR_ICON) / 2};
    if (!s_images)
      return;
    if (build->layers & 1)
      FrameAddImageListImage(m_frame, icon, s_images, IMAGE_STATE, 0, nullptr);
    // With state 3 current, states 0, 1 and 2 get the check, and 4 and 5 do not. The range test
    // keeps checks away while m_current still has its starting value.
    if ((build->layers & 2) && m_current < CREATE_STATES && m_state < m_current)
      FrameAddImageListImage(m_frame, icon, s_images, IMAGE_CHECK, 1, nullptr);
  }

  // Redraws the frame but does not ask for a new size; the bar's Update does that once, after each
  // frame has been told.
  void SetCurrent(uint32_t state) {
    if (FrameId label = FrameGetChild(m_frame, CHILD_LABEL))
      FrameShow(label, state == m_state);
    m_current = state;
    FrameInvalidate(m_frame);
  }

 private:
  FramePoint LabelSize() {
    FramePoint size = {0, 0};
    if (FrameId label = FrameGetChild(m_frame, CHILD_LABEL))
      FrameMeasureUnbounded(&size, label);
    return size;
  }

  // Loads the material at each rebuild and gives up its own handle after setting the band. Without
  // the material there is no strip, and the label stands alone.
  void Strip(float w, float h) {
    HGrMaterial material =
        UiArtLoadMaterial(CR_STATE_BAR_STRIP_ART, STRIP_TEXTURE_FLAGS, STRIP_OP, STRIP_LAYER_FLAGS, STRIP_SORT);
    if (!material)
      return;
    float vertices[8][5];
    CrStateBarStrip(LabelSize().x, w, h, vertices);
    UiArtSetBand(m_frame, vertices, material, STRIP_LAYER);
    HandleRelease(material);
  }

  // Starts one past the last state, which matches no frame, so none counts as current before the
  // first SetCurrent.
  uint32_t m_current    = CREATE_STATES;
  bool     m_hover      = false;
  uint32_t m_layoutType = 0;
  uint32_t m_state      = 0;
};

// ---------------------------------------------------------------------------
// The bar

class CStateBar : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    m_context = reinterpret_cast<CrContext*>(create->createParam);
    ASSERTMSG(m_context, "m_context");
    for (uint32_t i = 0; i < CREATE_STATES; ++i) {
      // The position i becomes the child code, while the state comes from kOrder. OnChildNotify
      // uses the same table to get from code back to state.
      StateFrameParam p = {i, kOrder[i], LAYOUT_TYPE_BAR};
      if (FrameId f = FrameCreate(m_frame, 0, (int32_t)i, CrStateProc, (uintptr_t)&p, nullptr))
        FrameSetTextStyle(f, FRAME_TEXT_STYLE);
    }
    // Runs after the loop because Update asserts that each state frame exists.
    Update();
    FrameRegisterMessage(m_frame, CR_MSG_STATE_CHANGED);
    FrameRegisterMessage(m_frame, CR_MSG_PROFESSION_CHANGED);
    FrameSetLayer(m_frame, 1);
  }

  void OnContent(FrameBuildRecord* build) override {
    if (build->layers & 1)
      UiArtAddBanner(m_frame, FramePoint{build->clientWidth, build->clientHeight}, 0);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // The child code indexes kOrder below, so codes outside 0..CREATE_STATES - 1 are turned away,
    // negative ones included.
    if (n->notifyId != FRAME_NOTIFY_CLICK || n->childCode < 0 || n->childCode >= (int32_t)CREATE_STATES)
      return;
    const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(n->data);
    if (!mouse || mouse->button != 0)
      return;
    CrContextSetState(m_context, kOrder[n->childCode]);
    Update();
    CrWizardPlaySound();
  }

  // Takes two passes, since the first x depends on the total width. Five frames of 32 and a
  // current one of 122 add up to 282, so in a client 800 wide the row starts at 259.
  void OnArrange(FrameArrangeRecord* arrange) override {
    FramePoint sizes[CREATE_STATES];
    float      total = 0;
    for (uint32_t i = 0; i < CREATE_STATES; ++i) {
      FrameId f = FrameGetChild(m_frame, (int32_t)i);
      ASSERTMSG(f, "stateFrames[state]");
      FrameMeasureUnbounded(&sizes[i], f);
      total += sizes[i].x;
    }
    float x = (arrange->clientWidth - total) / 2;
    for (uint32_t i = 0; i < CREATE_STATES; ++i) {
      FrameSetRectOrigin(FrameGetChild(m_frame, (int32_t)i), FramePoint{x, 0}, sizes[i]);
      x += sizes[i].x;
    }
  }

  // Brings the frames and the camera in line with the context's state. A state that is not in
  // kOrder changes nothing, and the bar keeps showing the previous one.
  void Update() {
    const uint32_t state = CrContextGetState(m_context);
    uint32_t       at    = 0;
    while (at < CREATE_STATES && kOrder[at] != state)
      ++at;
    if (at == CREATE_STATES)
      return;
    for (uint32_t i = 0; i < CREATE_STATES; ++i) {
      FrameId f = FrameGetChild(m_frame, (int32_t)i);
      ASSERTMSG(f, "stateFrame");
      FrameSendMessage(f, CR_STATE_MSG_SET, (void*)(uintptr_t)state, nullptr);
    }
    // The label's width has moved from one frame to another. This follows the messages because
    // OnMeasure compares against the state they set.
    FrameInvalidateSize(m_frame);
    const uint32_t framing = CrStateBarFraming(state, &m_reachedAppearance);
    if (FrameId pregame = CrContextGetPregameFrame(m_context))
      FrameSendMessage(pregame, CR_PREGAME_MSG_CAMERA, (void*)(uintptr_t)framing, nullptr);
  }

 private:
  // The states in display order.
  static constexpr uint32_t kOrder[CREATE_STATES] = {0, 1, 2, 3, 4, 5};

  CrContext* m_context           = nullptr;
  // Set by CrStateBarFraming and not cleared in the bar, so it lasts as long as the bar does.
  bool       m_reachedAppearance = false;
};

}  // namespace

// Chooses the framing from the state and from whether appearance, body or name was reached before.
// An earlier state gives 0 at first, but 3 once the player has been to appearance and come back.
// The flag is the caller's, so each bar remembers its own progress.
uint32_t CrStateBarFraming(uint32_t state, bool* reachedAppearance) {
  switch (state) {
    case CREATE_STATE_APPEARANCE: *reachedAppearance = true; return 2;
    case CREATE_STATE_BODY: *reachedAppearance = true; return 1;
    case CREATE_STATE_NAME: *reachedAppearance = true; return 3;
    default: return *reachedAppearance ? 3 : 0;
  }
}

// Fills four columns of two vertices, each as x, y, z, u, v; column 2 is vertices 4 and 5. The two
// middle columns share u = 0.5, so the stretch behind the label repeats one column of the texture
// at any label width, while the ends keep their shape. Texture coordinates stop 1/64 short of the
// edges.
void CrStateBarStrip(float labelWidth, float width, float height, float vertices[8][5]) {
  const float xs[4] = {0, CR_STATE_BAR_CAP, labelWidth + CR_STATE_BAR_CAP, width};
  const float us[4] = {1.f / 64, 0.5f, 0.5f, 63.f / 64};
  for (int i = 0; i < 4; ++i) {
    float* top    = vertices[2 * i];
    float* bottom = vertices[2 * i + 1];
    top[0] = bottom[0] = xs[i];
    top[1]             = height;
    bottom[1]          = 0;
    top[2] = bottom[2] = 0;
    top[3] = bottom[3] = us[i];
    top[4]             = 1.f / 64;
    bottom[4]          = 63.f / 64;
  }
}

// Class init and shutdown concern the shared icon list rather than one frame, so they are answered
// here without an instance.
int CrStateProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(CR_STATE_BAR_ICONS_ART, name);
      s_images = FrameImageListCreateFromArt(17, 7, 0, GrDims{CR_STATE_BAR_ICON, CR_STATE_BAR_ICON}, GrDims{64, 64},
                                             name, 4);
      return 1;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_images)
        HandleClose(s_images);
      // Cleared so that OnContent's check holds after shutdown.
      s_images = nullptr;
      return 1;
    case CR_STATE_MSG_SET:
      // The state travels in the data pointer's value itself, not in memory it points to. Without
      // an instance the message goes on to UiCtlInstanceProc.
      if (hdr->param && *hdr->param) {
        static_cast<CStateFrame*>(UiCtlInstanceGet(hdr))->SetCurrent((uint32_t)(uintptr_t)data);
        return 1;
      }
      break;
    default: break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CStateFrame>);
}

// Both wizard messages lead to the same Update, which reads the state from the context and needs
// nothing from the message. Before the bar exists they pass on to UiCtlInstanceProc.
int CrStateProcRow(const FrameMsgHdr* hdr, void* data, void* result) {
  if ((hdr->msgId == CR_MSG_STATE_CHANGED || hdr->msgId == CR_MSG_PROFESSION_CHANGED) && hdr->param && *hdr->param) {
    static_cast<CStateBar*>(UiCtlInstanceGet(hdr))->Update();
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CStateBar>);
}
