// The unlock blurb (UnlockBlurbProc, the panels of the game view's queue
// "UnlockBlurb"): what the account or character has just gained (a hero, a
// custom unlock, a mission, a skill) with its picture, header, name and
// description; it fades in, stays for a time that follows the description's
// length, fades out, and writes its line into the chat when it is shown.
// Ids of the server that name no hero, mission or skill give no blurb. A
// blurb faded out is destroyed: unlocks do not pile up.
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/comm/commcli.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmskhelpers.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/popup/gmpopupint.h"
#include "ov/ui/uimissionthumb.h"
#include "ov/ui/uiplace.h"

namespace {

// Shows one unlock as a queue panel: creation allocates a record kept in the frame's parameter
// slot, builds the header, name and description, and fills them and a picture from the data. The
// time on screen is known only once the description is decoded, so showing needs two things in
// either order, the queue's show message and that decoded text; whichever comes second starts the
// fade. A timer or the queue's hide then fades the panel out and destroys it, and the destruction
// frees the record. Refused data sets the record's type to GM_UNLOCK_TYPES, which decoding,
// showing and layout test before they look up the kind.
enum : int32_t {
  kChildImage = 0,
  kChildDoll = 1,
  kChildSkill = 2,
  kChildMission = 3,
  kChildHeader = 4,
  kChildName = 5,
  kChildDescription = 6,
};
enum : uint32_t {
  kTimerShown = 0,
  kTimerGone = 1,  // a blurb of unusable data goes
  kMsgShow = 70,
  kMsgHide = 71,
  kNameColour = 0xFFFFEAB8,
  kTextOp = 7,
  kTextureFlags = 18,
  kMaterialFlags = 0x3E0,
};

// Owned by the frame: allocated in OnCreate, deleted on FRAME_MSG_DESTROY. A zero in seconds makes
// kMsgShow do nothing, and a nonzero one makes later decode notices of the description be ignored.
struct Unlock {
  FrameId      frame;
  uint32_t     type;
  float        seconds;  // 0 until known
  std::wstring name;     // the name's coded text, for the chat line
};

// Gives null both when the message carries no slot and when the slot holds 0, as it does after
// destruction, so callers test the result.
Unlock* Rec(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Unlock*>(*hdr->param) : nullptr; }

// Message payloads are plain void*. Some of what goes through here is a const local, which a
// receiver must not write to.
void* Ptr(const void* p) { return const_cast<void*>(p); }

// Fill makes at most one picture, so the first one found is the only one. 0 means that none was
// made, for example because its file id was refused.
FrameId Picture(FrameId frame) {
  for (int32_t code : {kChildImage, kChildDoll, kChildSkill, kChildMission})
    if (FrameId p = FrameGetChild(frame, code))
      return p;
  return 0;
}

void Show(Unlock* u) {
  // A timer left from an earlier show would end this one too soon. Callers must have checked that
  // the type is below GM_UNLOCK_TYPES, as the kind is used below without a null test, and that the
  // seconds are known.
  FrameKillTimer(u->frame, kTimerShown);
  FrameFadeOpacity(u->frame, 0, 1, GM_POPUP_FADE_SECONDS, 0);
  FrameSetTimer(u->frame, kTimerShown, GmUnlockTimerSeconds(u->seconds));
  const GmUnlockKind* kind = GmUnlockGetKind(u->type);
  CommCliPostCoded(GM_UNLOCK_CHAT_CHANNEL, TextEncodeF(kind->chat, TEXT_PARAM_SEG1, u->name.c_str(), 0));
  if (FrameIsValid(u->frame))
    FrameBringToFront(u->frame);
}

FrameId Text(FrameId frame, int32_t code, uint32_t styles, uint32_t textStyle, const wchar_t* coded) {
  FrameId text = FrameCreate(frame, styles, code, CtlTextMlProc, (uintptr_t)coded, nullptr);
  if (text) {
    FrameSetMouseFlags(text, 0, ~0u);
    FrameSetTextStyle(text, textStyle);
  }
  return text;
}

// The custom unlock's picture: the UI texture of its file at 52 x 64.
void CreateImage(FrameId frame, uint32_t fileId) {
  // The id comes from the unlock's data. Refusing it costs only the picture: the texts still show,
  // and layout treats the blurb as one without a picture.
  if (!GmPopupFileIdIsValid(fileId)) {
    LogMsg(2, "Unlock blurb: picture file %u refused", fileId);
    return;
  }
  HGrTexture texture = LoadUiTexture(fileId, 0, 0, 0);
  if (!texture)
    return;
  const unsigned op       = kTextOp;
  const uint32_t flags    = kTextureFlags;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, kMaterialFlags, 0);
  // Dropped before the material is tested, so the texture handle is released whether or not the
  // material was made.
  HandleRelease(texture);
  if (!material)
    return;
  if (FrameId img = FrameCreate(frame, 0x2000, kChildImage, CtlImgProc, 0, nullptr)) {
    FrameSetMouseFlags(img, 0, ~0u);
    CtlImgDescription desc = {material, 1, 1, 0, 0, 52, 64};
    FrameSendMessage(img, CTL_IMG_MSG_SET_IMAGE, &desc, nullptr);
  }
  HandleRelease(material);
}

// The hero's figure from its two files.
void CreateDoll(FrameId frame, uint32_t modelFile, uint32_t geometryFile) {
  // Both files are needed for a figure, so one bad id drops the doll but not the blurb.
  if (!GmPopupFileIdIsValid(modelFile) || !GmPopupFileIdIsValid(geometryFile)) {
    LogMsg(2, "Unlock blurb: hero files %u and %u refused", modelFile, geometryFile);
    return;
  }
  FrameId doll = FrameCreate(frame, 0xD000, kChildDoll, GmDollProc, 0, nullptr);
  if (!doll)
    return;
  FrameSubclass(doll, UiCtlPanelBorderProc, 0);
  FrameSetMouseFlags(doll, 0, ~0u);
  HComposite composite = CompositeCreate(modelFile, geometryFile, GrPoint3{0, 0, 0}, nullptr, nullptr);
  const HandleRec* figure = composite;
  // A composite that could not be made is sent on as a null figure; only the close below is
  // skipped for it.
  FrameSendMessage(doll, DOLL_MSG_SET_COMPOSITE, &figure, nullptr);
  if (composite)
    HandleClose(composite);  // the doll keeps its own
  // OnCreate sets the panel's opacity to 0 before it calls Fill, so the figure starts out
  // invisible together with the panel.
  float opacity = FrameGetOpacity(frame);
  FrameSendMessage(doll, DOLL_MSG_SET_FADE, &opacity, nullptr);
  const uint32_t background[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 1};
  FrameSendMessage(doll, DOLL_MSG_SET_BACKGROUND_COLOR, Ptr(background), nullptr);
  const uint32_t controls[3] = {0, 0, 14};
  FrameSendMessage(doll, DOLL_MSG_SET_CONTROLS, Ptr(controls), nullptr);
  const uint32_t framing[2] = {3, 1};
  FrameSendMessage(doll, DOLL_MSG_SET_FRAMING, Ptr(framing), nullptr);
  // Without this the panel would not get the elapsed-time messages through which UnlockBlurbProc
  // passes its opacity to the doll. Only blurbs with a doll ask for them.
  FrameRegisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
}

// The name, description and picture by type; false when the data names
// nothing this client knows.
bool Fill(Unlock* u, const GmUnlockCreate& c) {
  // How the data is laid out depends on the type. A hero has its id in word 0 and its files in
  // words 2 and 3, a mission or skill has its id in word 0, and a custom unlock is a notice
  // structure, for which these words are not read.
  const uint32_t* w           = static_cast<const uint32_t*>(c.data);
  const wchar_t*  name        = nullptr;
  const wchar_t*  description = nullptr;
  switch (c.type) {
    case GM_UNLOCK_HERO: {
      // Hero 0 stands for none.
      const ConstHero* hero = w[0] ? ConstHeroFind(w[0]) : nullptr;
      if (!hero) {
        LogMsg(2, "Unlock blurb: hero %u refused", w[0]);
        return false;
      }
      name        = TextEncode(hero->name);
      description = TextEncode(hero->text1);
      CreateDoll(u->frame, w[2], w[3]);
      break;
    }
    case GM_UNLOCK_CUSTOM: {
      const auto* n = static_cast<const AccountCliUnlockNotice*>(c.data);
      // The name must be present, not empty and validly coded. The description may be null or
      // empty, but one that has text must be valid too, or the whole blurb is refused.
      if (!n->name || !*n->name || !TextValidateCoded(n->name) ||
          (n->description && *n->description && !TextValidateCoded(n->description))) {
        LogMsg(2, "Unlock blurb: unlock %u without sound texts refused", n->unlock);
        return false;
      }
      name        = n->name;
      // An empty description is turned into null so that the end of Fill sets the display time at
      // once instead of waiting for a decoded text.
      description = n->description && *n->description ? n->description : nullptr;
      CreateImage(u->frame, n->rowWord);
      break;
    }
    case GM_UNLOCK_MISSION: {
      const ConstMission* mission = ConstMissionFind(w[0]);
      if (!mission) {
        LogMsg(2, "Unlock blurb: mission %u refused", w[0]);
        return false;
      }
      name        = TextEncode(mission->name);
      description = TextEncode(mission->description);
      if (FrameId thumb = FrameCreate(u->frame, UI_THUMB_STYLE_NO_TEXT | UI_THUMB_STYLE_NO_HIGHLIGHT, kChildMission,
                                      UiMissionThumbProc, w[0], nullptr))
        FrameSetMouseFlags(thumb, 0, ~0u);
      break;
    }
    // OnCreate calls Fill only for types that GmUnlockGetKind knows, so what arrives here is a
    // known kind other than the three above, and its id is looked up as a skill.
    default: {
      const ConstSkill* skill = ConstSkillFind(w[0]);
      if (!skill) {
        LogMsg(2, "Unlock blurb: skill %u refused", w[0]);
        return false;
      }
      name        = TextEncode(skill->name);
      description = GmSkDescribeShort(w[0]);
      if (FrameId image = FrameCreate(u->frame, 0, kChildSkill, GmCtlSkillImageProc, 0, nullptr)) {
        FrameSetMouseFlags(image, 0, ~0u);
        // The skill id travels in the pointer value itself, not behind an address.
        FrameSendMessage(image, GM_SKILL_IMAGE_MSG_SKILL, (void*)(uintptr_t)w[0], nullptr);
      }
      break;
    }
  }
  // Copied into the record because Show may need it long after the creation data and the encoded
  // text have gone.
  u->name = name;
  if (FrameId n = FrameGetChild(u->frame, kChildName)) {
    FrameSendMessage(n, CTL_TEXTML_MSG_SET_CODED, Ptr(name), nullptr);
    FrameSetUserData(n, u->type);
  }
  // Setting the description leads to CTL_TEXTML_NOTIFY_DECODED, whose handler works out the
  // seconds. Without a description they are set here, and must not be 0, or kMsgShow would take
  // them as still unknown.
  if (description) {
    if (FrameId d = FrameGetChild(u->frame, kChildDescription))
      FrameSendMessage(d, CTL_TEXTML_MSG_SET_CODED, Ptr(description), nullptr);
  } else {
    u->seconds = GmUnlockDisplaySeconds(0);
  }
  return true;
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  ASSERTMSG(c && c->createParam, "msg.createParam");
  const auto* create = reinterpret_cast<const GmUnlockCreate*>(c->createParam);
  ASSERTMSG(create->data, "unlock.data");
  // Stored in the slot before any child is made, so that a notification from a child already finds
  // the record. It keeps no pointer into the creation data, which need only last through this
  // call.
  Unlock* u   = new Unlock{hdr->frameId, create->type, 0, {}};
  *hdr->param = reinterpret_cast<uintptr_t>(u);
  const GmUnlockKind* kind = GmUnlockGetKind(create->type);
  if (kind) {
    Text(u->frame, kChildHeader, 0x80300, 9, TextEncode(kind->header));
    if (FrameId name = Text(u->frame, kChildName, 0x80300, 8, TextEncode(1))) {
      const uint32_t colour = kNameColour;
      FrameSendMessage(name, CTL_TEXTML_MSG_SET_TEXT_COLOR, Ptr(&colour), nullptr);
    }
    Text(u->frame, kChildDescription, 0x300, 0, TextEncode(1));
  }
  // Must come before Fill, because CreateDoll reads this opacity for the figure.
  FrameSetOpacity(u->frame, 0);
  if (!kind || !Fill(u, *create)) {
    if (!kind)
      LogMsg(2, "Unlock blurb: kind %u refused", create->type);
    // Nothing to show: out of the queue, and gone once the creation is over.
    u->type = GM_UNLOCK_TYPES;
    // The type has been overwritten by now, so a show that the queue sends in answer is ignored.
    FrameNotify(u->frame, UI_QUEUE_NOTIFY_DONE, 0, nullptr);
    FrameSetTimer(u->frame, kTimerGone, 0);
  }
}

// Cuts the free rectangle down step by step: picture off the left, then header and name off the
// top, and the description takes what remains. The order of the calls is therefore the order on
// screen.
void Arrange(Unlock* u, float w, float h) {
  MathRect margins = {0, 0, w > 0 ? w : 0, h > 0 ? h : 0};
  if (FrameId pic = Picture(u->frame)) {
    const GmUnlockKind* kind   = GmUnlockGetKind(u->type);
    // The picture takes its size from the kind's table, the same numbers Measure reserves for it,
    // so a change there moves both.
    FrameMarginsParams  params = {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT,
                                  kind->picture[0], kind->picture[1], 0, 0, 0, 0};
    FrameMarginsPlace(pic, LEFT | TOP | MARGINS_CONSUME_H, &margins, &params);
  }
  FrameMarginsInset(8, LEFT, &margins);
  if (FrameId header = FrameGetChild(u->frame, kChildHeader))
    FrameMarginsPlace(header, TOP | FILL_H | MARGINS_CONSUME_V, &margins, nullptr);
  FrameMarginsInset(2, TOP, &margins);
  if (FrameId name = FrameGetChild(u->frame, kChildName))
    FrameMarginsPlace(name, TOP | FILL_H | MARGINS_CONSUME_V, &margins, nullptr);
  FrameMarginsInset(FrameGetFontHeight(u->frame), TOP, &margins);
  if (FrameId d = FrameGetChild(u->frame, kChildDescription))
    FrameMarginsPlace(d, FILL_H | FILL_V, &margins, nullptr);
}

// The wider of header and name sets the width the description wraps at, but at least 200. Header
// 120 x 16, name 150 x 20, description 190 x 30 wrapped at 200 and font height 12 give 190 x 82; a
// picture of 52 x 64 widens that to 250 and leaves the height, since 82 exceeds 64.
void Measure(Unlock* u, const FrameMeasureRecord* m) {
  FramePoint header = {0, 0}, name = {0, 0}, description = {0, 0};
  const FramePoint room = {m->availWidth, 100000.0f};
  if (FrameId c = FrameGetChild(u->frame, kChildHeader))
    FrameMeasure(&header, c, room);
  if (FrameId c = FrameGetChild(u->frame, kChildName))
    FrameMeasure(&name, c, room);
  float width  = header.x > name.x ? header.x : name.x;
  float height = header.y + name.y + 4;
  if (FrameId c = FrameGetChild(u->frame, kChildDescription))
    FrameMeasure(&description, c, FramePoint{width > 200 ? width : 200, 100000.0f});
  if (description.x > width)
    width = description.x;
  height += description.y + FrameGetFontHeight(u->frame);
  if (Picture(u->frame)) {
    const GmUnlockKind* kind = GmUnlockGetKind(u->type);
    width += kind->picture[0] + 8;
    if (height < kind->picture[1])
      height = kind->picture[1];
  }
  m->size[0] = width;
  m->size[1] = height;
}

}  // namespace

// Cases that return 1 end the message here. Those that break, creation and destruction among them,
// go on to the next procedure, so the tip base sees them as well.
int UnlockBlurbProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlTipProc;
      return 1;
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      // The slot is cleared because messages that still arrive find no record through Rec and do
      // nothing with it.
      delete Rec(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      Unlock*     u = Rec(hdr);
      if (!n || !u || u->type >= GM_UNLOCK_TYPES || n->childCode != kChildDescription ||
          n->notifyId != CTL_TEXTML_NOTIFY_DECODED || u->seconds != 0)
        break;
      CArray<wchar_t> decoded;
      FrameSendMessage(n->childId, CTL_TEXTML_MSG_GET_DECODED_TEXT, nullptr, &decoded);
      u->seconds = GmUnlockDisplaySeconds(GmTextDisplaySeconds(decoded.Count() ? decoded.Ptr() : L""));
      // If the queue's show came before the text was decoded, kMsgShow skipped it, so the queue is
      // asked now whether this panel is its active one. If not, its later show will find the
      // seconds set. The answer stays 0 when nobody writes it.
      uint32_t active = 0;
      FrameNotify(u->frame, UI_QUEUE_NOTIFY_IS_ACTIVE, 0, &active);
      if (active)
        Show(u);
      return 1;
    }
    case FRAME_MSG_TIME_ELAPSED:
      // The hero's figure fades with the panel.
      if (FrameId doll = FrameGetChild(hdr->frameId, kChildDoll)) {
        float opacity = FrameGetOpacity(hdr->frameId);
        FrameSendMessage(doll, DOLL_MSG_SET_FADE, &opacity, nullptr);
      }
      break;
    case kMsgShow:
      if (Unlock* u = Rec(hdr))
        if (u->seconds != 0 && u->type < GM_UNLOCK_TYPES)
          Show(u);
      return 1;
    case kMsgHide:
      // Written before the record is looked up, so the sender gets its 0 even from a panel without
      // one.
      if (result)
        *static_cast<uint32_t*>(result) = 0;
      if (Unlock* u = Rec(hdr)) {
        // Otherwise the display timer could run out during this fade, start a second one and
        // notify the queue again.
        FrameKillTimer(u->frame, kTimerShown);
        FrameFadeOpacity(u->frame, 1, 0, GM_POPUP_FADE_SECONDS, FRAME_FADE_DESTROY);
      }
      return 1;
    case FRAME_MSG_TIMER: {
      const auto* t = static_cast<const FrameTimerMsg*>(data);
      Unlock*     u = Rec(hdr);
      if (!t || !u)
        return 1;
      // Set only for refused data, so the panel goes at once, without a fade.
      if (t->timerId == kTimerGone) {
        FrameDestroy(u->frame);
      } else if (t->timerId == kTimerShown) {
        // Stopped first so that it cannot fire again during the fade and dequeue the panel twice.
        // Unlike kMsgHide, which is sent to the panel, this end starts here, so the queue has to
        // be told.
        FrameKillTimer(u->frame, kTimerShown);
        FrameFadeOpacity(u->frame, 1, 0, GM_POPUP_FADE_SECONDS, FRAME_FADE_DESTROY);
        FrameNotify(u->frame, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      // Only a double click of button 0 inside the panel dismisses it, at once and without a fade.
      // It returns straight away because the frame must not be handed to the next procedure after
      // its destruction.
      if (m && m->button == 0 && (m->doubleClick & 1) && m->inside) {
        FrameDestroy(hdr->frameId);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (Unlock* u = Rec(hdr); a && u && u->type < GM_UNLOCK_TYPES)
        Arrange(u, a->clientWidth, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      // A refused blurb leaves the size as the sender set it; Measure would otherwise look up a
      // kind for GM_UNLOCK_TYPES.
      if (Unlock* u = Rec(hdr); m && m->size && u && u->type < GM_UNLOCK_TYPES)
        Measure(u, m);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
