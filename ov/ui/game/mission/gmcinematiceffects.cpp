// The cut scene layer over the game view: letter-box bars, the skip button
// with its vote count, subtitles, titles and a full-screen colour overlay,
// all driven by the cinematic client's UI messages. The server orders
// them: a message that finds nothing to act on is logged and dropped.
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/cinematic/cinecli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"

namespace {

// The layer keeps almost no state of its own: bars, skip button, vote count, subtitle, label and
// overlay are child frames found by their codes, and whether a child exists tells what is showing.
// GmCineFxProc creates and frees the per-frame record, rejects payload messages that come without
// data, and passes the rest to the helpers, which create, reuse or destroy children. Handlers that
// change what must be placed then invalidate the layout, and Arrange measures and positions
// whatever exists. A start and its end belong together, since the end uses the word stored by the
// start. A file-wide id of the live layer serves the functions called from outside.
enum : uint32_t {
  UI_MSG_CINEMATIC_SKIP_COUNT    = 0x10000074,  // {votes, players}
  UI_MSG_CINEMATIC_START         = 0x10000075,  // the data word itself
  UI_MSG_CINEMATIC_SUBTITLE      = 0x10000076,  // {coded text, ms}
  UI_MSG_CINEMATIC_TITLE         = 0x10000077,  // {coded text, coded sub-text, ms}
  UI_MSG_CINEMATIC_BARS          = 0x10000078,  // {on}
  UI_MSG_CINEMATIC_END           = 0x10000079,
  UI_MSG_CINEMATIC_SKIP_DISABLE  = 0x1000007A,
  UI_MSG_CINEMATIC_FADE_IN       = 0x1000007B,  // {float seconds}
  UI_MSG_CINEMATIC_FADE          = 0x1000007C,  // {float seconds, ARGB, mode}
  UI_MSG_PRIVILEGES_CHANGED      = 0x1000008A,
  kKeyFlags                      = 0x29,
  kKeyModifiers                  = 6,  // Ctrl+Shift
  kTimerSubtitle                 = 0,
  kBlack                         = 0xFF000000,
  kModeBlack                     = 7,
  kTextSkip                      = 755,
  kTextVotes                     = 756,
  kTextLoadingTitle              = 47340,
  kTextLoadingSub                = 47341,
};

// The record behind the frame's parameter word. A startData of 0 marks a start that put up the
// loading title, which End has to take down.
struct CCinematicFrame {
  FrameId   frame     = 0;
  uintptr_t startData = 0;
};

// The payload structs are laid over the sender's data by a cast, so field order and sizes must
// match the message.
struct SubtitleMsg {
  const wchar_t* text;
  uint32_t       ms;
};
struct TitleMsg {
  const wchar_t* text;
  const wchar_t* subText;
  uint32_t       ms;
};
struct FadeMsg {
  float    seconds;
  uint32_t colour;
  uint32_t mode;
};

// The root frame's rectangle, found from a frame below it.
void GetRootRect(FrameId frame, MathRect* out) {
  // Climbs until a frame has no parent; a frame without one is its own root.
  while (FrameId parent = FrameGetParent(frame))
    frame = parent;
  FrameGetRect(out, frame);
}

void SetMaterial(FrameId image, HGrMaterial material) {
  const CtlImgDescription desc = {material, 1, 1, 0, 0, 1, 1};
  CtlImgSetImage(image, &desc);
}

// The caller owns the returned material and must release it. The result is null when the texture
// can't be made, so callers test it before releasing.
HGrMaterial SolidMaterial(uint32_t argb, uint32_t mode) {
  HGrTexture     texture = GrTextureCreateSolidColor(argb, 0);
  const unsigned op      = GmCineFadeOp(mode);
  const uint32_t flags   = 18;
  HGrMaterial    material =
      texture ? GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 0) : nullptr;
  // The texture reference is dropped whether or not the material was made.
  if (texture)
    HandleRelease(texture);
  return material;
}

// The bottom bar stands for the pair: if it exists, switching on does nothing, and the key handler
// reads it to toggle. Switching off removes each bar that exists, so repeating it is harmless.
void SetBars(CCinematicFrame* c, bool on) {
  const FrameId bottom = FrameGetChild(c->frame, GM_CINE_CHILD_BOTTOM);
  const FrameId top    = FrameGetChild(c->frame, GM_CINE_CHILD_TOP);
  if (on) {
    if (bottom)
      return;
    if (top)  // one bar without the other: make both again
      FrameDestroy(top);
    // Both bars share one material; the local reference is released after both have been given it.
    HGrMaterial black = SolidMaterial(kBlack, kModeBlack);
    for (uint32_t code : {(uint32_t)GM_CINE_CHILD_BOTTOM, (uint32_t)GM_CINE_CHILD_TOP})
      if (FrameId bar = FrameCreate(c->frame, 0x100, (int32_t)code, CtlImgProc, 0, nullptr)) {
        FrameSetLayer(bar, 1);
        SetMaterial(bar, black);
      }
    if (black)
      HandleRelease(black);
    return;
  }
  if (bottom)
    FrameDestroy(bottom);
  if (top)
    FrameDestroy(top);
}

void Fade(CCinematicFrame* c, uint32_t colour, uint32_t mode, float seconds) {
  // A mode that GmCineFadeOp doesn't return unchanged is replaced by its result, so the fade still
  // runs and only the log shows the difference.
  if (mode != GmCineFadeOp(mode))
    LogMsg(1, "Cut scene: fade mode %u shown as 7", mode);
  seconds         = GmCineFadeSeconds(seconds);
  FrameId overlay = FrameGetChild(c->frame, GM_CINE_CHILD_OVERLAY);
  if (!overlay) {
    overlay = FrameCreate(c->frame, 0x80, GM_CINE_CHILD_OVERLAY, CtlImgProc, 0, nullptr);
    if (!overlay)
      return;
    // A new overlay starts transparent so that it doesn't cover the view before the fade begins.
    // Its layer is the lowest used here: the label has 0, the bars 1, and the skip button, count
    // and subtitle 2.
    FrameSetOpacity(overlay, 0);
    FrameSetLayer(overlay, -1);
  }
  HGrMaterial material = SolidMaterial(colour, mode);
  SetMaterial(overlay, material);
  if (material)
    HandleRelease(material);
  // Without a duration the overlay covers at once. A timed fade runs from 0 to 1 even when the
  // overlay is reused.
  if (seconds <= 0)
    FrameSetOpacity(overlay, 1);
  else
    FrameFadeOpacity(overlay, 0, 1, seconds, 0);
}

// Uncovers the picture: only an overlay that a fade made fades out.
void FadeOut(CCinematicFrame* c, float seconds) {
  const FrameId overlay = FrameGetChild(c->frame, GM_CINE_CHILD_OVERLAY);
  // An overlay already being destroyed is left alone, so a second order doesn't bring it back to
  // full opacity.
  if (!overlay || FrameIsDestroying(overlay))
    return;
  FrameFadeOpacity(overlay, 1, 0, GmCineFadeSeconds(seconds), FRAME_FADE_DESTROY);
}

void RemoveSubtitle(CCinematicFrame* c) {
  // The timer goes first, so that one set for an old subtitle can't remove the subtitle that
  // replaces it.
  FrameKillTimer(c->frame, kTimerSubtitle);
  if (FrameId subtitle = FrameGetChild(c->frame, GM_CINE_CHILD_SUBTITLE))
    FrameDestroy(subtitle);
}

void ShowTitle(CCinematicFrame* c, const wchar_t* text, const wchar_t* subText, float seconds) {
  const GmLabelInfo info = {text, subText, 0, seconds, 0xFFFFFFFF};
  if (FrameId label = GmLabelCreate(c->frame, GM_CINE_CHILD_LABEL, info))
    FrameSetLayer(label, 0);
}

// Registers nothing for an unprivileged player. It runs at creation and again after each change of
// privileges.
void RegisterKeys(CCinematicFrame* c) {
  if (MissionCliIsPrivileged())
    FrameRegisterKey(c->frame, GM_CINE_KEY_BARS, kKeyFlags);
}

// The word is the message's data pointer taken as a plain number and never dereferenced. The value
// 0 selects the loading screen.
void Start(CCinematicFrame* c, uintptr_t word) {
  FrameId skip  = FrameGetChild(c->frame, GM_CINE_CHILD_SKIP);
  FrameId count = FrameGetChild(c->frame, GM_CINE_CHILD_COUNT);
  if (skip || count)
    LogMsg(1, "Cut scene: a second start; its children are reused");
  if (!skip)
    skip = FrameCreate(c->frame, 0x222100, GM_CINE_CHILD_SKIP, UiCtlBtnProc, (uintptr_t)TextEncode(kTextSkip), nullptr);
  // Enabled again on a reused button too, since a click or the disable message may have turned it
  // off.
  if (skip) {
    FrameSetLayer(skip, 2);
    FrameEnable(skip, true);
  }
  if (!count)
    count = FrameCreate(c->frame, 0x101, GM_CINE_CHILD_COUNT, CtlTextProc, 0, nullptr);
  if (count)
    FrameSetLayer(count, 2);
  SetBars(c, true);
  // The loading start covers the view in black with no fade and shows its own title over it.
  if (word == 0) {
    Fade(c, kBlack, kModeBlack, 0);
    ShowTitle(c, TextEncode(kTextLoadingTitle), TextEncode(kTextLoadingSub), 5000);
  }
  c->startData = word;
}

void End(CCinematicFrame* c) {
  const FrameId skip  = FrameGetChild(c->frame, GM_CINE_CHILD_SKIP);
  const FrameId count = FrameGetChild(c->frame, GM_CINE_CHILD_COUNT);
  // The skip button and the count serve as the sign that a start took place. Without either, bars
  // and overlays set by their own messages stay untouched.
  if (!skip && !count) {
    LogMsg(1, "Cut scene: an end without a start, ignored");
    return;
  }
  if (skip)
    FrameDestroy(skip);
  if (count)
    FrameDestroy(count);
  SetBars(c, false);
  RemoveSubtitle(c);
  FadeOut(c, 0.5f);
  // Only the loading title is taken down here. After a start with another word, a label is left to
  // its own duration.
  if (!c->startData)
    if (FrameId label = FrameGetChild(c->frame, GM_CINE_CHILD_LABEL))
      FrameDestroy(label);
}

void Arrange(CCinematicFrame* c, const FrameArrangeRecord& a) {
  MathRect root;
  GetRootRect(c->frame, &root);
  const float   w = a.clientWidth, h = a.clientHeight;
  // The bar height follows the root's size, not the layer's, as GmCinematicGetBarInsets also
  // computes it.
  const float   b        = GmCineBarHeight(root.x1 - root.x0, root.y1 - root.y0);
  const FrameId skip     = FrameGetChild(c->frame, GM_CINE_CHILD_SKIP);
  const FrameId count    = FrameGetChild(c->frame, GM_CINE_CHILD_COUNT);
  const FrameId subtitle = FrameGetChild(c->frame, GM_CINE_CHILD_SUBTITLE);
  FramePoint    ss = {}, cs = {}, ts = {};
  // Children are measured before the layout is computed, because GmCineArrange needs their sizes;
  // a missing child counts as 0.
  if (skip)
    FrameMeasure(&ss, skip, FramePoint{w, b});
  if (count)
    FrameMeasure(&cs, count, FramePoint{w, b});
  // A subtitle may take four fifths of the width: 800 of a client 1000 wide.
  if (subtitle)
    FrameMeasure(&ts, subtitle, FramePoint{0.8f * w, b});
  const GmCineLayout l = GmCineArrange(w, h, root.x1 - root.x0, root.y1 - root.y0, ss.x, cs.x, cs.y, ts.x, ts.y);
  // In the returned bars, x1 and y1 hold width and height, not the opposite corner.
  if (FrameId bottom = FrameGetChild(c->frame, GM_CINE_CHILD_BOTTOM))
    FrameSetRectOrigin(bottom, FramePoint{l.bottomBar.x0, l.bottomBar.y0}, FramePoint{l.bottomBar.x1, l.bottomBar.y1});
  if (FrameId top = FrameGetChild(c->frame, GM_CINE_CHILD_TOP))
    FrameSetRectOrigin(top, FramePoint{l.topBar.x0, l.topBar.y0}, FramePoint{l.topBar.x1, l.topBar.y1});
  if (skip)
    FrameSetRectOrigin(skip, FramePoint{l.skipX, l.skipY}, ss);
  if (count)
    FrameSetRectOrigin(count, FramePoint{l.countX, l.countY}, cs);
  if (subtitle)
    FrameSetRectOrigin(subtitle, FramePoint{l.subtitleX, l.subtitleY}, ts);
  for (int32_t code : {(int32_t)GM_CINE_CHILD_OVERLAY, (int32_t)GM_CINE_CHILD_LABEL})
    if (FrameId child = FrameGetChild(c->frame, code))
      FrameSetRectOrigin(child, FramePoint{0, 0}, FramePoint{w, h});
}

const uint32_t* Words(void* data) { return static_cast<const uint32_t*>(data); }

// Messages that carry a payload.
bool NeedsData(uint32_t msg) {
  // The start message is left out on purpose: null data is a valid word there and means the
  // loading screen.
  switch (msg) {
    case UI_MSG_CINEMATIC_SKIP_COUNT: case UI_MSG_CINEMATIC_SUBTITLE: case UI_MSG_CINEMATIC_TITLE:
    case UI_MSG_CINEMATIC_BARS: case UI_MSG_CINEMATIC_FADE_IN: case UI_MSG_CINEMATIC_FADE:
      return true;
    default:
      return false;
  }
}

// The live layer: the game view (its parent) is where the map's name shows.
FrameId s_layer;

}  // namespace

void GmMapLabelShow() {
  // The id is checked as well as tested for 0, because it is kept outside the frame it names.
  if (!s_layer || !FrameIsValid(s_layer)) {
    LogMsg(1, "Title label: no game view for the map's name");
    return;
  }
  GmLabelShowMapName(FrameGetParent(s_layer));
}

void GmMapLabelReset() { GmLabelHideAll(); }

void GmCinematicGetBarInsets(MathRect* out) {
  MathRect root = {};
  // Without a live layer the height is computed from an empty root. Whether the bars are showing
  // plays no part.
  if (s_layer && FrameIsValid(s_layer))
    GetRootRect(s_layer, &root);
  const float b = GmCineBarHeight(root.x1 - root.x0, root.y1 - root.y0);
  *out          = MathRect{0, b, 0, b};
}

// The first switch manages the record's lifetime and the second acts on it. Create and destroy
// also reach the next procedure.
int GmCineFxProc(const FrameMsgHdr* hdr, void* data, void* result) {
  auto* c = hdr->param ? reinterpret_cast<CCinematicFrame*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!c, "!*hdr.param");
      c          = new CCinematicFrame;
      c->frame   = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(c);
      s_layer     = c->frame;
      FrameSetMouseFlags(c->frame, 0, ~0u);
      RegisterKeys(c);
      if (FrameTestStyles(c->frame, GM_CINE_STYLE_BLACK))
        Fade(c, kBlack, kModeBlack, 0);
      // This loop relies on the cinematic ids being consecutive, from 0x10000074 to 0x1000007C,
      // nine in all. An id outside that run needs its own registration, as the privileges message
      // has.
      for (uint32_t msg = UI_MSG_CINEMATIC_SKIP_COUNT; msg <= UI_MSG_CINEMATIC_FADE; ++msg)
        FrameRegisterMessage(c->frame, msg);
      FrameRegisterMessage(c->frame, UI_MSG_PRIVILEGES_CHANGED);
      break;
    }
    case FRAME_MSG_DESTROY:
      // Cleared only if it still names this frame, so destroying an old layer doesn't drop a newer
      // one.
      if (s_layer == hdr->frameId)
        s_layer = 0;
      delete c;
      // With c null, the check below hands the message on instead of using the freed record.
      c           = nullptr;
      *hdr->param = 0;
      break;
    default:
      break;
  }
  if (!c)
    return FrameCallNextProc(hdr, data, result);
  // Checked once here so that the handlers below can read their payload without testing it.
  if (NeedsData(hdr->msgId) && !data) {
    LogMsg(1, "Cut scene: message %08X without its data", hdr->msgId);
    return 1;
  }
  switch (hdr->msgId) {
    case FRAME_MSG_KEY_DOWN: {
      const auto* k = static_cast<const FrameKeyRecord*>(data);
      // The privilege is tested again at the key press, not only when the key was registered.
      if (k->key == GM_CINE_KEY_BARS && k->modifiers == kKeyModifiers && MissionCliIsPrivileged()) {
        SetBars(c, !FrameGetChild(c->frame, GM_CINE_CHILD_BOTTOM));
        return 1;
      }
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (n->childCode == (int32_t)GM_CINE_CHILD_SKIP && n->notifyId == 6) {
        // Disabled before the request goes out, so one start yields one request from the button
        // until something enables it again.
        FrameEnable(n->childId, false);
        CinematicCliRequestSkip();
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(c, *static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      // The layer takes all the space it is offered.
      m->size[0]    = m->availWidth;
      m->size[1]    = m->availHeight;
      return 1;
    }
    case FRAME_MSG_TIMER:
      if (static_cast<const FrameTimerMsg*>(data)->timerId == kTimerSubtitle)
        RemoveSubtitle(c);
      return 1;
    case UI_MSG_CINEMATIC_SKIP_COUNT: {
      const FrameId count = FrameGetChild(c->frame, GM_CINE_CHILD_COUNT);
      if (!count) {
        LogMsg(1, "Cut scene: a skip count without a start, ignored");
        return 1;
      }
      const uint32_t votes = Words(data)[0], players = Words(data)[1];
      // With no votes the count is hidden and keeps its old text; with 2 votes among 5 players it
      // shows both numbers.
      FrameShow(count, votes != 0);
      if (votes)
        CtlTextSetCodedText(count, TextEncodeF(kTextVotes, TEXT_PARAM_NUM1, votes, TEXT_PARAM_NUM1 + 1, players, 0));
      FrameInvalidateLayout(c->frame);
      return 1;
    }
    case UI_MSG_CINEMATIC_START:
      Start(c, reinterpret_cast<uintptr_t>(data));
      FrameInvalidateLayout(c->frame);
      return 1;
    case UI_MSG_CINEMATIC_SUBTITLE: {
      const auto* m = static_cast<const SubtitleMsg*>(data);
      // The old subtitle must go first, as the new one takes the same child code.
      RemoveSubtitle(c);
      FrameId subtitle = FrameCreate(c->frame, 0x100, GM_CINE_CHILD_SUBTITLE, CtlTextMlProc, 0, nullptr);
      if (subtitle) {
        FrameSetLayer(subtitle, 2);
        FrameSetTextStyle(subtitle, 11);
        CtlSendValue(subtitle, CTL_TEXTML_MSG_SET_EFFECTS, 16);
        if (m->text && *m->text)
          FrameSendMessage(subtitle, CTL_TEXTML_MSG_SET_CODED, const_cast<wchar_t*>(m->text), nullptr);
      }
      // Milliseconds become seconds, so 2500 gives 2.5. The timer runs even if no subtitle was
      // created, which RemoveSubtitle tolerates.
      FrameSetTimer(c->frame, kTimerSubtitle, (float)m->ms / 1000.0f);
      FrameInvalidateLayout(c->frame);
      return 1;
    }
    case UI_MSG_CINEMATIC_TITLE: {
      const auto* m = static_cast<const TitleMsg*>(data);
      // A null title becomes an empty one, while a null sub-text is passed on as it is.
      ShowTitle(c, m->text ? m->text : L"", m->subText, (float)m->ms / 1000.0f);
      FrameInvalidateLayout(c->frame);
      return 1;
    }
    case UI_MSG_CINEMATIC_BARS:
      SetBars(c, Words(data)[0] != 0);
      FrameInvalidateLayout(c->frame);
      return 1;
    case UI_MSG_CINEMATIC_END:
      End(c);
      return 1;
    case UI_MSG_CINEMATIC_SKIP_DISABLE:
      if (FrameId skip = FrameGetChild(c->frame, GM_CINE_CHILD_SKIP))
        FrameEnable(skip, false);
      return 1;
    case UI_MSG_CINEMATIC_FADE_IN:
      FadeOut(c, *static_cast<const float*>(data));
      return 1;
    case UI_MSG_CINEMATIC_FADE: {
      const auto* m = static_cast<const FadeMsg*>(data);
      Fade(c, m->colour, m->mode, m->seconds);
      FrameInvalidateLayout(c->frame);
      return 1;
    }
    case UI_MSG_PRIVILEGES_CHANGED:
      // All keys are dropped before registering again: a player who lost the privilege loses the
      // key, and one who kept it doesn't register it twice.
      FrameUnregisterAllKeys(c->frame);
      RegisterKeys(c);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
