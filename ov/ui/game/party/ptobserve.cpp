// The observer party panel (PtObserveProc) of the party window while
// observing: a row of buttons, one per team of the observed game painted in
// its colour with a guild's emblem (PtObserveSwitchProc,
// PtObserveButtonProc), choosing whose roster is shown below it, and a last
// button asking the window's owner to show all parties.
#include <initializer_list>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptformrules.h"
#include "ov/ui/game/party/ptformwnd.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptutil.h"
#include "ov/ui/game/party/ptwnd.h"

namespace {

// Space between the button row and the roster; OnArrange and OnMeasure of the panel must both
// count it.
constexpr float kSwitchGap = 8;
enum : uint32_t {
  kArtButtons     = 158269,  // six 32 x 32 images on 128 x 64
  kArtHighlight   = 152636,
  kTextAll        = 1234,
  // Includes kFramedStyle: 0x850000 is 0x800000 + 0x40000 + 0x10000. The party buttons therefore
  // take the framed branch when their frame image is chosen.
  kButtonStyles   = 0x850000,
  kLastStyles     = 0x1000000,
  kColorNone      = 7,
  kTextureFlags   = 80,
  kSolid          = 0xFFFF0000,
  kFramedStyle    = 0x10000,
  kLayerFrame     = 1,
  kLayerHover     = 8,
  // Bounds the stack arrays in the switch's OnArrange and OnMeasure; Buttons stops filling there.
  kMaxButtons     = 64,
};

// ---- the observe button ----
HFrameImageList s_btnImageList, s_highlightImageList;
// Live buttons of all switches. The first loads the two shared image lists and the last releases
// them.
uint32_t        s_buttonUsers;

// State of one button, owned through its frame word. It holds one reference to the material, given
// up when SetUp builds a new one or the button is destroyed.
struct ObserveButton {
  uint32_t    party;
  HGrMaterial material;
};
ObserveButton* ButtonOf(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<ObserveButton*>(*hdr->param) : nullptr;
}

// The extra brightness is added to the shift's own, while the other four values pass unchanged.
// SetUp uses -0.3 for the ground and 0.6 for the emblem, so under the same team colour the emblem
// ends 0.9 brighter and stands out.
void Shift(HGrTexture texture, const ConstColorShift& s, float brightness) {
  GrTextureAdjustColor(texture, s.brightness + brightness, s.contrast, s.hue, s.saturation, s.lightness);
}

// The team colour (7 without one) over a solid texture, and the guild's
// emblem above it when the party plays as a guild. The graphics layer
// keeps an emblem's last level however many removals are asked.
void SetUp(ObserveButton* b, FrameId frame, uint32_t party) {
  // The message may come more than once; without this release the former material would leak.
  if (b->material) {
    HandleRelease(b->material);
    b->material = nullptr;
  }
  b->party         = party;
  uint32_t colorId = MissionCliPartyGetColor(party);
  if (!colorId)
    colorId = kColorNone;
  ConstColorShift shift = {};
  ConstColorGetFillParams(colorId, &shift);
  // Slot 0 is the coloured ground and slot 1 the emblem, which stays null without a tabard, an
  // emblem file or a loaded texture.
  HGrTexture textures[2] = {GrTextureCreateSolidColor(kSolid, kTextureFlags), nullptr};
  if (const uint32_t* tabard = MissionCliPartyGetTabard(party)) {
    const ConstTabard* t = reinterpret_cast<const ConstTabard*>(tabard);
    if (const uint32_t file = ConstGuildGetEmblem(t->emblem)) {
      // Textures are loaded by name, so the file id is first turned into its short name of three
      // wide characters at most, terminator included.
      wchar_t name[3];
      FileIdToName(file, name);
      textures[1] = GrTextureLoad(name, kTextureFlags);
      if (textures[1]) {
        GrTextureRemoveLevel(textures[1], true);
        GrTextureRemoveLevel(textures[1], true);
        GrTextureUnpackAlpha(textures[1], 1);
      }
    }
  }
  if (textures[0])
    Shift(textures[0], shift, -0.3f);
  if (textures[1])
    Shift(textures[1], shift, 0.6f);
  // One layer or two, matching the filled slots; ops has an entry for each. Without the ground
  // texture no material is made, and the button then paints no tile.
  const unsigned layers = textures[1] ? 2 : 1;
  const unsigned ops[2] = {7, 7};
  if (textures[0])
    b->material = GrMaterialCreate(layers, textures, ops, nullptr, nullptr, nullptr, 0, 0);
  // The local handles are closed whether or not a material came of them; the material is all the
  // button keeps.
  for (HGrTexture t : textures)
    if (t)
      HandleClose(t);
  FrameInvalidate(frame);
}

// The base button owns this state and is asked by message. The local starts at 0, so a question
// left unanswered reads as unchecked.
bool Checked(FrameId frame) {
  uint32_t checked = 0;
  FrameSendMessage(frame, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  return checked != 0;
}
bool Pushed(FrameId frame) {
  uint32_t pushed = 0;
  FrameSendMessage(frame, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
  return pushed != 0;
}

// ---- the switch ----
class CSwitch : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // Stays empty outside a game map, which leaves the switch with just its last button.
    CArray<uint32_t> tokens;
    if (MissionCliGetMap() == MISSION_MAP_GAME)
      MissionCliTeamListTokens(&tokens);
    // Held locally because creating a button may destroy the switch, after which its members must
    // not be read.
    const FrameId frame = m_frame;
    for (uint32_t token : tokens) {
      // A team whose parties have not arrived yet has no button.
      const uint32_t party = MissionCliTeamGetParty(token, 0);
      // The child code is party + 1, since 0 belongs to the last button. 0x7FFFFFFE still gives
      // 0x7FFFFFFF, but one more would become a negative code. An existing child with that code
      // means the party has its button already.
      if (!party || party >= 0x7FFFFFFF || FrameGetChild(frame, (int32_t)(party + 1))) {
        LogMsg(1, "Party switch: team %u without a usable first party (%u)", token, party);
        continue;
      }
      const FrameId b = FrameCreate(frame, kButtonStyles, (int32_t)(party + 1), PtObserveButtonProc, party, nullptr);
      if (!FrameIsValid(frame))
        return;
      if (!b)
        continue;
      // The button starts without a party; this message makes it build its colour and emblem.
      uint32_t id = party;
      FrameSendMessage(b, PT_OBSERVE_BUTTON_MSG_PARTY, &id, nullptr);
      ptform::SetTipText(b, PtGetTeamPartyName(party));
      FrameSetTipParams(b, 8, 1, FramePoint{0, 0});
      // The first button made becomes the chosen one. Choose sends no notify, so the panel asks
      // for the result after creating the switch.
      if (!m_party)
        Choose(party);
    }
    // Created after the party buttons, with code 0 and without a party message, so it has no
    // material and shows a picture from the art.
    if (FrameId last = FrameCreate(frame, kLastStyles, 0, PtObserveButtonProc, 0, nullptr)) {
      ptform::SetTipText(last, TextEncode(kTextAll));
      FrameSetTipParams(last, 8, 1, FramePoint{0, 0});
    }
  }

  void Choose(uint32_t party) {
    // Choosing the current party again changes nothing, and 0 cannot be used to clear the choice.
    if (!party || party == m_party)
      return;
    if (FrameId old = m_party ? FrameGetChild(m_frame, (int32_t)(m_party + 1)) : 0) {
      FrameSendMessage(old, CTL_BTN_MSG_SET_CHECKED, ptform::Word(0), nullptr);
      FrameSetLayer(old, 0);
    }
    FrameId chosen = FrameGetChild(m_frame, (int32_t)(party + 1));
    if (!chosen) {
      LogMsg(1, "Party switch: party %u has no button", party);
      return;
    }
    FrameSendMessage(chosen, CTL_BTN_MSG_SET_CHECKED, ptform::Word(1), nullptr);
    // The chosen tile is drawn 4 units larger on each side, so it goes to a layer above its
    // neighbours.
    FrameSetLayer(chosen, 1);
    m_party = party;
  }

  // The buttons in creation order (party buttons, then the last).
  uint32_t Buttons(FrameId* out) const {
    // Child 0 is skipped in the walk and appended afterwards, which fixes it as the last place
    // whatever the sibling order. The result is the number of entries written; the rest of out
    // stays unset.
    uint32_t n = 0;
    for (FrameId c = FrameGetRelative(m_frame, FRAME_REL_CHILD_FIRST, 0); c && n < kMaxButtons;
         c = FrameGetRelative(m_frame, FRAME_REL_CHILD_NEXT, c))
      if (FrameGetChildCode(c) != 0)
        out[n++] = c;
    if (FrameId last = FrameGetChild(m_frame, 0); last && n < kMaxButtons)
      out[n++] = last;
    return n;
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->notifyId != CTL_BTN_NOTIFY_CLICK)
      return;
    if (n->childCode == 0) {
      // The owner gets the button's rectangle and the chosen party. The record is a local, so it
      // must be read during the notify.
      MathRect r = {};
      FrameGetRect(&r, n->childId);  // root coordinates
      PtObserveAll all = {r.x0, r.y0, r.x1, r.y1, m_party};
      FrameNotify(m_frame, PT_OBSERVE_NOTIFY_ALL, 0, &all);
      return;
    }
    // Undoes the offset used for the child codes: code 4 is party 3.
    const uint32_t party = (uint32_t)n->childCode - 1;
    // The choice is stored before the notify goes out, so an owner asking the switch in reply gets
    // the new party. The click may also have destroyed the frame, hence the test.
    Choose(party);
    if (FrameIsValid(m_frame))
      FrameNotify(m_frame, PT_OBSERVE_NOTIFY_PARTY, party, nullptr);
  }

  void OnArrange(FrameArrangeRecord* a) override {
    FrameId       buttons[kMaxButtons];
    const uint32_t n = Buttons(buttons);
    PtSwitchPlace  places[kMaxButtons];
    PtSwitchLayoutOf(n, a->clientWidth, places);
    // The layout counts y from the top, frames from the bottom, and each button is 24 high. In a
    // height of 56, y 0 becomes 56 - 0 - 24 = 32 and y 28 becomes 4.
    for (uint32_t i = 0; i < n; ++i)
      FrameSetRectOrigin(buttons[i], FramePoint{places[i].x, a->clientHeight - places[i].y - 24},
                         FramePoint{24, 24});
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m->size)
      return;
    FrameId       buttons[kMaxButtons];
    PtSwitchPlace places[kMaxButtons];
    m->size[0] = m->availWidth;
    // Runs the same layout as OnArrange with the width on offer and uses just the height it
    // returns; the places are discarded.
    m->size[1] = PtSwitchLayoutOf(Buttons(buttons), m->availWidth, places);
  }

  // The chosen party, 0 while there is none. Choose is its one writer.
  uint32_t m_party = 0;
};

// ---- the panel ----
class CObserve : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    const FrameId sw = FrameCreate(m_frame, 0x300, PT_OBSERVE_CHILD_SWITCH, PtObserveSwitchProc, 0, nullptr);
    if (!FrameIsValid(m_frame) || !sw)
      return;
    // The switch picked its first party during its own creation without a notify, so the panel has
    // to ask; the answer stays 0 if no team had a usable party.
    uint32_t party = 0;
    FrameSendMessage(sw, PT_SWITCH_MSG_CHOSEN, nullptr, &party);
    Show(party);
  }

  // No roster until a party exists.
  void Show(uint32_t party) {
    if (!party) {
      LogMsg(1, "Party observer: no party to show yet");
      return;
    }
    // The old view must go first because the new one takes the same child code. This holds for the
    // same party too, whose roster is then built afresh.
    if (FrameId old = FrameGetChild(m_frame, PT_OBSERVE_CHILD_VIEW))
      FrameDestroy(old);
    const CtlViewChildParam page = {0x300, PtRosterProc, party};
    FrameCreate(m_frame, 0x20300, PT_OBSERVE_CHILD_VIEW, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
    // Sent up for each roster shown, including the one made at creation, so the owner learns the
    // party without asking.
    if (FrameIsValid(m_frame))
      FrameNotify(m_frame, PT_OBSERVE_NOTIFY_PARTY, party, nullptr);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == PT_OBSERVE_CHILD_SWITCH) {
      if (n->notifyId == PT_OBSERVE_NOTIFY_PARTY)
        Show(n->value);
      else if (n->notifyId == PT_OBSERVE_NOTIFY_ALL)
        FrameNotify(m_frame, PT_OBSERVE_NOTIFY_ALL, n->value, n->data);
    } else if (n->childCode == PT_OBSERVE_CHILD_VIEW && n->notifyId == CTL_VIEW_NOTIFY_RESIZE) {
      // The view's resize is passed on just when the roster says its contents changed. The local
      // starts at 0, so a view without a page reports nothing.
      uint32_t dirty = 0;
      if (FrameId roster = ptform::ViewPage(n->childId))
        FrameSendMessage(roster, PT_ROSTER_MSG_DIRTY, nullptr, &dirty);
      if (dirty)
        FrameNotify(m_frame, PT_OBSERVE_NOTIFY_CHANGED, 0, nullptr);
    }
  }

  void OnArrange(FrameArrangeRecord* a) override {
    // The switch is placed from the top and the roster gets what is left below it. With height 200
    // and a switch of 24, the switch sits at y 176 and the roster is 200 - 24 - 8 = 168 high; too
    // little room gives 0, not a negative height.
    float top = a->clientHeight;
    if (FrameId sw = FrameGetChild(m_frame, PT_OBSERVE_CHILD_SWITCH)) {
      const FramePoint s = ptform::MeasureOf(sw, a->clientWidth, 0);
      FrameSetRectOrigin(sw, FramePoint{0, top - s.y}, FramePoint{a->clientWidth, s.y});
      top -= s.y + kSwitchGap;
    }
    if (FrameId view = FrameGetChild(m_frame, PT_OBSERVE_CHILD_VIEW))
      FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{a->clientWidth, top > 0 ? top : 0});
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m->size)
      return;
    const FramePoint s = ptform::MeasureOf(FrameGetChild(m_frame, PT_OBSERVE_CHILD_SWITCH), m->availWidth, 0);
    const FramePoint v = ptform::MeasureOf(FrameGetChild(m_frame, PT_OBSERVE_CHILD_VIEW), m->availWidth, 0);
    m->size[0]         = m->availWidth;
    // The counterpart of OnArrange: a switch of 24 and a roster of 136 ask for 24 + 8 + 136 = 168,
    // and arranging in 168 gives the roster its 136 back.
    m->size[1]         = s.y + kSwitchGap + v.y;
  }

  // Height of the roster alone, measured without a width limit given; PT_OBSERVE_MSG_ROSTER_PART
  // hands it out.
  float RosterPart() const { return ptform::MeasureOf(FrameGetChild(m_frame, PT_OBSERVE_CHILD_VIEW), 0, 0).y; }
};

// Null until an instance is stored in the frame word, so early messages fall through to
// UiCtlInstanceProc. The cast is unchecked: T must be the class that the calling procedure passes
// to UiCtlInstanceNew.
template <class T>
T* InstanceOf(const FrameMsgHdr* hdr) {
  return hdr->param && *hdr->param ? static_cast<T*>(UiCtlInstanceGet(hdr)) : nullptr;
}

}  // namespace

// Answers the panel's own two messages and leaves the rest to UiCtlInstanceProc, which creates the
// object and calls its overrides.
int PtObserveProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (CObserve* o = InstanceOf<CObserve>(hdr)) {
    if (hdr->msgId == PT_OBSERVE_MSG_ROSTER_PART) {
      if (result)
        *static_cast<float*>(result) = o->RosterPart();
      return 1;
    }
    if (hdr->msgId == PT_OBSERVE_MSG_CHOOSE) {
      const FrameId sw = FrameGetChild(hdr->frameId, PT_OBSERVE_CHILD_SWITCH);
      if (!sw)
        return 1;
      FrameSendMessage(sw, PT_SWITCH_MSG_CHOOSE, data, nullptr);
      // The party is read back from the switch rather than taken from data, so the roster follows
      // what the switch holds afterwards.
      uint32_t party = 0;
      FrameSendMessage(sw, PT_SWITCH_MSG_CHOSEN, nullptr, &party);
      o->Show(party);
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CObserve>);
}

// CHOSEN and CHOOSE give the panel access to the choice without a notify; a click by the user goes
// through OnChildNotify instead.
int PtObserveSwitchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (CSwitch* s = InstanceOf<CSwitch>(hdr)) {
    if (hdr->msgId == PT_SWITCH_MSG_CHOSEN) {
      if (result)
        *static_cast<uint32_t*>(result) = s->m_party;
      return 1;
    }
    if (hdr->msgId == PT_SWITCH_MSG_CHOOSE) {
      if (data)
        s->Choose(*static_cast<const uint32_t*>(data));
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CSwitch>);
}

int PtObserveButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  ObserveButton* b = ButtonOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      auto* q      = static_cast<FrameBaseQuery*>(data);
      *q->baseProc = CtlBtnProc;
      if (q->baseParam)
        *q->baseParam = 0;  // no caption: the party id is this class's
      return 1;
    }
    case FRAME_MSG_CREATE: {
      // The base button is created first; the state is stored in the word after it returns, and
      // the party arrives later by its own message.
      const int rc = FrameCallNextProc(hdr, data, result);
      if (s_buttonUsers++ == 0) {
        s_btnImageList       = PtLoadArt(kArtButtons, 2, 7, 18, GrDims{32, 32}, GrDims{128, 64}, 6);
        s_highlightImageList = PtLoadArt(kArtHighlight, 21, 14, 0x100000, GrDims{32, 32}, GrDims{32, 32}, 1);
      }
      *hdr->param = reinterpret_cast<uintptr_t>(new ObserveButton{0, nullptr});
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      return rc;
    }
    case FRAME_MSG_DESTROY:
      // A button whose state was not stored skips the deletion but still lowers the count, and the
      // test there keeps it from wrapping below 0.
      if (b) {
        if (b->material)
          HandleRelease(b->material);
        delete b;
        *hdr->param = 0;
      }
      if (s_buttonUsers && --s_buttonUsers == 0) {
        PtReleaseArt(&s_btnImageList);
        PtReleaseArt(&s_highlightImageList);
      }
      break;
    case PT_OBSERVE_BUTTON_MSG_PARTY:
      if (b && data)
        SetUp(b, hdr->frameId, *static_cast<const uint32_t*>(data));
      return 1;
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (m && m->size) {
        // The image size in the art. Inside the switch the buttons are nevertheless set to 24 x 24
        // by its OnArrange.
        m->size[0] = 32;
        m->size[1] = 32;
      }
      return 1;
    }
    case FRAME_MSG_GET_INSETS: {
      // The last button leaves its insets to the base class.
      if (!b || !result || FrameGetChildCode(hdr->frameId) == 0)
        break;
      // Both sets of insets add up to 4 in each direction, so a 24 x 24 button keeps a 20 x 20
      // client area. When pushed or checked, that area just moves by one unit along y.
      const bool down = Pushed(hdr->frameId) || Checked(hdr->frameId);
      *static_cast<MathRect*>(result) = down ? MathRect{2, 1, 2, 3} : MathRect{2, 2, 2, 2};
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER:
      FrameInvalidate(hdr->frameId);
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* build = static_cast<const FrameBuildRecord*>(data);
      if (!build || !b)
        return 1;
      const FrameId frame   = hdr->frameId;
      const bool    last    = FrameGetChildCode(frame) == 0;
      // Asked afresh at each drawing, as ObserveButton stores none of these states.
      const bool    checked = Checked(frame), pushed = Pushed(frame), hover = FrameIsMouseOver(frame);
      if (build->layers & 1u) {
        if (last) {
          if (s_btnImageList)
            FrameAddImageListImage(frame, build->clientRect, s_btnImageList, pushed ? 5 : 4, 0, nullptr);
        } else if (b->material) {
          MathRect r = build->clientRect;
          // Turns the 20 x 20 client area of a 24 x 24 button into a 28 x 28 tile, reaching past
          // the frame's own edges.
          if (checked)
            r = MathRect{r.x0 - 4, r.y0 - 4, r.x1 + 4, r.y1 + 4};
          FrameAddMaterial(frame, r, b->material, FramePoint{1, 1}, FramePoint{0, 0}, 0, nullptr);
        }
      }
      if (!last && (build->layers & (1u << kLayerFrame)) && s_btnImageList) {
        // Frame images: 0 plain, 1 checked, 2 pushed, 3 under the mouse. Checked wins over the
        // rest. With the framed style being pushed makes no difference here; otherwise pushed wins
        // over hover.
        uint32_t image = 0;
        if (checked)
          image = 1;
        else if (FrameTestStyles(frame, kFramedStyle))
          image = hover ? 3 : 0;
        else
          image = pushed ? 2 : hover ? 3 : 0;
        // Drawn in the full frame rectangle, not the client one, so the frame stays put while the
        // tile moves with the insets.
        FrameAddImageListImage(frame, build->frameRect, s_btnImageList, image, kLayerFrame, nullptr);
      }
      // Applies to the last button too. Layer 8 is tested as 1u << 8 = 0x100 and has a higher
      // number than the tile's 0 and the frame's 1.
      if ((build->layers & (1u << kLayerHover)) && hover && s_highlightImageList)
        FrameAddImageListImage(frame, build->frameRect, s_highlightImageList, 0, kLayerHover, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
