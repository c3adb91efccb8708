// The effects and upkeep bars' frames: the bar (icons by sort group in a
// grid from the screen corner nearest it, dock flags, fly-ins) and its
// icons: a skill's effect (its instances by level, the duration sweep,
// dimming and blinking), an upheld effect, morale and the agent counter;
// each flies in over its hidden content.
#include <cmath>
#include <cwchar>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmeffect.h"
#include "ov/ui/game/gmeffectfloater.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmwindows.h"

namespace {

enum : uint32_t {
  kAnnounceCounter = 6,
  kAnnounceMorale  = 7,
  kAnnounceSkill   = 8,
  kAnnouncedSkill  = 2854,  // announced as kind 8
  kSkillTypeNoGuide = 8,
  kTextMoraleOwnLow   = 50503,
  kTextMoraleOwnHigh  = 50501,
  kTextMoraleOtherLow = 50502,
  kTextMoraleOtherHigh = 50500,
  kTextCounterOwn   = 50499,
  kTextCounterOther = 50498,
  kFloaterStyles    = 0x1080,
  kFrameSortKey     = 6,  // the frames' own models'
  kLayerFloaterSkill = 1, kLayerFloaterValue = 2, kLayerFloaterMission = 3,
  kTextLiteral      = 8,  // its literal parameter alone
};
enum : int32_t { CHILD_SKILL_IMAGE = 0, CHILD_SKILL_FLOATER = 1, CHILD_FLOATER = 0, CHILD_CONTENT = 1, CHILD_TEXT = 2 };

struct Bar {
  FrameId  frame;
  uint32_t agent;
  float    iconSize;
  int32_t  layerCounter;
  uint32_t dockFlags;
};
struct IconCreate {
  uint32_t   agent, skill;
  BuffSource source;  // upkeep icons
};
struct SkillIcon {
  FrameId           frame;
  uint32_t          agent, skill;
  GmEffectInstances instances;
  int32_t           shownLevel;
  GmEffectTimer     timer;
};
struct UpkeepIcon {
  FrameId    frame;
  uint32_t   sourceAgent;
  BuffSource buff;
};
struct ValueIcon {
  FrameId  frame;
  uint32_t agent;
};

// A data word of a message: small values come as the pointer itself.
uint32_t DataWord(const void* data) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(data);
  return v < 0x10000 ? uint32_t(v) : *static_cast<const uint32_t*>(data);
}

template <typename T>
T* Obj(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}

bool TipsOff() { return PrefGetFlag(GM_EFFECT_PREF_NO_TIPS) != 0; }

// ---- a text tip (morale and counter) ----

int TextTipProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlTipProc;
      break;
    case FRAME_MSG_CREATE: {
      const auto* rec = static_cast<const FrameCreateRecord*>(data);
      if (FrameId text = FrameCreate(hdr->frameId, 0x300, 0, CtlTextMlProc, 0, nullptr)) {
        FrameSetMouseFlags(text, 0, ~0u);
        if (rec && rec->createParam)
          CtlTextMlSetCodedText(text, reinterpret_cast<const wchar_t*>(rec->createParam));
      }
      break;
    }
    case FRAME_MSG_ARRANGE:
      if (FrameId text = FrameGetChild(hdr->frameId, 0)) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        FrameSetRectOrigin(text, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      }
      break;
    case FRAME_MSG_MEASURE:
      if (FrameId text = FrameGetChild(hdr->frameId, 0)) {
        const int rc = FrameCallNextProc(hdr, data, result);
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        FramePoint size = {0, 0};
        FrameMeasure(&size, text, FramePoint{m->availWidth < 400 ? m->availWidth : 400.0f, m->availHeight});
        m->size[0] = size.x;
        m->size[1] = size.y;
        return rc;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

void SetTextTip(FrameId icon, const wchar_t* coded) {
  if (!coded || TipsOff()) {
    FrameClearTip(icon);
    return;
  }
  const std::wstring copy = coded;
  FrameSetTip(icon, 0, TextTipProc, copy.c_str(), uint32_t((copy.size() + 1) * sizeof(wchar_t)));
}

// ---- fly-in ----

// An icon that flies in: its frame, its content (children first to last;
// the first gives the picture: a skill image or an image list), its
// floater's child code and layer.
struct IconFlyIn {
  FrameId icon;
  int32_t contentFirst, contentLast, floaterCode, layer;
  bool    skillImage;
};

// A picture of an image-list control's image: a unit quad over the image's
// part of its page.
GmSkillImageIconModel ImageListModel(FrameId content) {
  CtlImageListImage image = {nullptr, uint32_t(-1)};
  CtlImageListGetImage(content, &image);
  GmSkillImageIconModel out = {nullptr, 0, 0, 1, 1};
  if (!image.imageList)
    return out;
  if (image.index != uint32_t(-1)) {
    FramePoint dims = {0, 0}, pos = {0, 0};
    if (HGrMaterial material = FrameImageListGetImage(image.imageList, image.index, &dims, &pos)) {
      const float u0 = pos.x, v0 = pos.y, u1 = pos.x + dims.x, v1 = pos.y + dims.y;
      // Frame space grows upward, the page's rows downward.
      const float    vertices[4][5] = {{0, 0, 0, u0, v1}, {1, 0, 0, u1, v1}, {0, 1, 0, u0, v0}, {1, 1, 0, u1, v0}};
      const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
      HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices, 6, indices, 0);
      if (geoset) {
        out.model = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
        HandleRelease(reinterpret_cast<HandleRec*>(geoset));
      }
      HandleRelease(reinterpret_cast<HandleRec*>(material));
      if (out.model) {
        GrModelSetSortKey(out.model, kFrameSortKey);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetTransform(out.model, 0);
      }
    }
  }
  HandleRelease(reinterpret_cast<HandleRec*>(image.imageList));
  return out;
}

void ShowContent(const IconFlyIn& fly, bool show) {
  for (int32_t code = fly.contentFirst; code <= fly.contentLast; ++code)
    if (FrameId child = FrameGetChild(fly.icon, code))
      FrameShow(child, show);
}

// Plays the fly-in of an icon over its content: the content hidden, a
// floater of the content's picture until it reports done.
void FlyIn(const IconFlyIn& fly) {
  const FrameId picture = FrameGetChild(fly.icon, fly.contentFirst);
  if (!picture || FrameGetChild(fly.icon, fly.floaterCode))
    return;
  GmSkillImageIconModel image = {};
  if (fly.skillImage)
    FrameSendMessage(picture, GM_SKILL_IMAGE_MSG_ICON_MODEL, nullptr, &image);
  else
    image = ImageListModel(picture);
  if (!image.model)
    return;
  const GmTrackKey *alpha, *scale;
  const GmTrackPointKey* position;
  uint32_t na, np, ns;
  GmEffectFlyInTracks(FrameTestStyles(fly.icon, 0x1000) != 0, &alpha, &na, &position, &np, &scale, &ns);
  const GmEffectFloaterCreate c = {image.model, image.x0, image.y0, image.x1, image.y1, 1, 1, alpha, na, position,
                                   np, scale, ns};
  ShowContent(fly, false);
  if (FrameId floater = FrameCreate(fly.icon, kFloaterStyles, fly.floaterCode, GmEffectFloaterProc,
                                    reinterpret_cast<uintptr_t>(&c), nullptr)) {
    FrameSetLayer(floater, fly.layer);
    FrameSetRectOrigin(floater, FramePoint{0, 0}, FramePoint{1, 1});
  } else {
    ShowContent(fly, true);
  }
  HandleRelease(reinterpret_cast<HandleRec*>(image.model));
}

// The floater's notice: the content shows again.
bool FlyInDone(const IconFlyIn& fly, const FrameNotifyRecord* n) {
  if (!n || n->childCode != fly.floaterCode || n->notifyId != GM_FLOATER_NOTIFY_DONE)
    return false;
  ShowContent(fly, true);
  if (FrameId floater = FrameGetChild(fly.icon, fly.floaterCode))
    FrameDestroy(floater);
  return true;
}

// Places a floater (and the content) over the whole icon.
void ArrangeIcon(FrameId icon, const FrameArrangeRecord* a) {
  for (int32_t code : {0, 1, 2})
    if (FrameId child = FrameGetChild(icon, code))
      FrameSetRectOrigin(child, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
}

void PlaceTip(FrameId icon, uint32_t dockFlags) {
  uint32_t first, second;
  GmEffectTipPlacement(dockFlags, &first, &second);
  FrameSetTipParams(icon, first, second, FramePoint{0, 0});
}

// The messages every icon answers alike: the fly-in and its floater's notice
// (none without the icon's object), the tip placed by the dock flags and
// the children arranged. True when the procedure returns 1 at once; false
// when the next procedure gets the message.
bool IconMessage(const FrameMsgHdr* hdr, void* data, const IconFlyIn* fly,
                 void (*arrange)(FrameId, const FrameArrangeRecord*) = ArrangeIcon) {
  switch (hdr->msgId) {
    case GM_EFFECT_ICON_MSG_FLY_IN:
      if (fly)
        FlyIn(*fly);
      return true;
    case GM_EFFECT_ICON_MSG_DOCK:
      PlaceTip(hdr->frameId, uint32_t(reinterpret_cast<uintptr_t>(data)));
      return true;
    case FRAME_MSG_CHILD_NOTIFY:
      return fly && FlyInDone(*fly, static_cast<const FrameNotifyRecord*>(data));
    case FRAME_MSG_ARRANGE:
      if (data)
        arrange(hdr->frameId, static_cast<const FrameArrangeRecord*>(data));
      return false;
    default:
      return false;
  }
}

// ---- the skill icon ----

void SkillTip(SkillIcon* s) {
  if (TipsOff()) {
    FrameClearTip(s->frame);
    return;
  }
  const TipSkillMsgCreate tip = {s->skill, 0, TIP_SKILL_POWER_GIVEN, 0, s->shownLevel};
  FrameSetTip(s->frame, 0, GmTipSkillProc, &tip, sizeof(tip));
}

void ShownLevelChanged(SkillIcon* s) {
  const int32_t level = GmEffectShownLevel(s->instances);
  if (level != s->shownLevel) {
    s->shownLevel = level;
    SkillTip(s);
  }
}

void StartTimer(SkillIcon* s, float seconds) {
  if (!GmEffectTimerStart(&s->timer, seconds))
    return;
  FrameId image = FrameGetChild(s->frame, CHILD_SKILL_IMAGE);
  if (image) {
    FrameSetOpacity(image, 1);
    GmSkillImageTime sweep = {seconds, s->timer.total};
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DURATION, &sweep, nullptr);
  }
  FrameRegisterMessage(s->frame, FRAME_MSG_TIME_ELAPSED);
}

void AddInstance(SkillIcon* s, const BuffTarget& b) {
  if (!GmEffectInstanceAdd(&s->instances, {b.buffId, b.sourceAgent, int32_t(b.value)})) {
    LogMsg(1, "Effects: skill %u holds %u instances; buff %u is not shown", s->skill, s->instances.count, b.buffId);
    return;
  }
  if (b.duration > 0 && std::isfinite(b.duration)) {
    const float remaining = b.duration - float(TimeGetMs() - b.startTime) / 1000.0f;
    if (remaining > 0)
      StartTimer(s, remaining);
  }
  ShownLevelChanged(s);
  FrameNotify(s->frame, GM_EFFECT_NOTIFY_ACTIVATE, 0, nullptr);
}

void SkillMouseDown(SkillIcon* s, const FrameMouseMsg* m) {
  if (m->button != 0)
    return;
  const FrameId frame = s->frame;
  for (uint32_t i = s->instances.count; i-- > 0;) {
    const uint32_t source = s->instances.items[i].sourceAgent;
    if (AvValidate(source)) {
      UiMsgGameSelect sel = {UiMsgGameSelect::FLAG_DUE_TO_CLICK | UiMsgGameSelect::FLAG_NO_INTERACT |
                                 (m->doubleClick ? uint32_t(UiMsgGameSelect::FLAG_DBL_CLICK) : 0u),
                             source};
      FrameBroadcastMessage(UI_MSG_GAME_SELECT, &sel, nullptr);
      break;
    }
  }
  if (!FrameIsValid(frame))
    return;
  if (GmChatIsAnnounceKeyHeld()) {
    if (s->skill == kAnnouncedSkill)
      CharCliAnnounce(kAnnounceSkill, s->agent);
    else
      CharCliEffectRequest32(s->agent, s->skill);
  }
}

void CreateSkillIcon(const FrameMsgHdr* hdr, void* data) {
  const auto* rec = static_cast<const FrameCreateRecord*>(data);
  ASSERTMSG(rec && rec->createParam, "msg.createParam");
  const auto* c = reinterpret_cast<const IconCreate*>(rec->createParam);
  ASSERTMSG(c->agent, "m_agentId");
  ASSERTMSG(c->skill, "m_skillId");
  SkillIcon* s = new SkillIcon{};
  s->frame = hdr->frameId;
  s->agent = c->agent;
  s->skill = c->skill;
  *hdr->param = reinterpret_cast<uintptr_t>(s);
  if (FrameId image = FrameCreate(s->frame, 0x1080, CHILD_SKILL_IMAGE, GmCtlSkillImageProc, 0, nullptr)) {
    FrameSetMouseFlags(image, 0, ~0u);
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_SKILL, reinterpret_cast<void*>(uintptr_t(s->skill)), nullptr);
  }
  SkillTip(s);
  for (uint32_t msg : {uint32_t(CHAR_UI_BUFF_TARGET_ADDED), uint32_t(CHAR_UI_BUFF_TARGET_EXTENDED),
                       uint32_t(CHAR_UI_BUFF_TARGET_REMOVED), uint32_t(PREF_MSG_FLAG)})
    FrameRegisterMessage(s->frame, msg);
}

// ---- the upkeep icon ----

void CreateUpkeepIcon(const FrameMsgHdr* hdr, void* data) {
  const auto* rec = static_cast<const FrameCreateRecord*>(data);
  ASSERTMSG(rec && rec->createParam, "msg.createParam");
  const auto* c = reinterpret_cast<const IconCreate*>(rec->createParam);
  ASSERTMSG(c->agent, "m_sourceAgentId");
  ASSERTMSG(c->source.buffId, "m_sourceBuff.buffId");
  UpkeepIcon* u = new UpkeepIcon{hdr->frameId, c->agent, c->source};
  *hdr->param = reinterpret_cast<uintptr_t>(u);
  if (FrameId image = FrameCreate(u->frame, 0x80, CHILD_CONTENT, GmCtlSkillImageProc, 0, nullptr)) {
    FrameSetLayer(image, 0);
    FrameSetMouseFlags(image, 0, ~0u);
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_SKILL, reinterpret_cast<void*>(uintptr_t(u->buff.skill)), nullptr);
  }
  const GmUpkeepInfoCreate tip = {u->buff.buffId, u->buff.skill, u->buff.targetAgent};
  FrameSetTip(u->frame, 0, GmUpkeepInfoProc, &tip, sizeof(tip));
  FrameRegisterMessage(u->frame, CHAR_UI_BUFF_SOURCE_REMOVED);
}

// ---- morale and the counter ----

// Their image lists, made when the first icon's class starts: morale above
// 100 (image 0) and below (image 1), and the counter.
enum : uint32_t { kArtMoraleHigh = 0x010080E8, kArtMoraleLow = 0x010080E9, kArtCounter = 0x0102F58E };
HFrameImageList s_moraleLists[2], s_counterList;

void ListInit(HFrameImageList* list, uint32_t art) {
  ASSERTMSG(!*list, "!sm_imageList");
  wchar_t name[3];
  FileIdToName(art, name);
  *list = FrameImageListCreateFromArt(0, 7, 0, GrDims{64, 64}, GrDims{64, 64}, name, 1);
}
void ListShutdown(HFrameImageList* list) {
  if (*list)
    HandleRelease(*list);
  *list = nullptr;
}

void SetImage(ValueIcon* v, HFrameImageList list) {
  if (FrameId image = FrameGetChild(v->frame, CHILD_CONTENT))
    if (list)
      CtlImageListSetImage(image, list, 0);
}

void RefreshMorale(ValueIcon* v, bool notify) {
  const GmEffectMorale m = GmEffectMoraleFor(CharCliGetMorale(v->agent));
  if (!m.shown) {
    if (notify)
      FrameNotify(v->frame, GM_EFFECT_NOTIFY_REMOVE, 0, nullptr);
    return;
  }
  SetImage(v, s_moraleLists[m.image]);
  wchar_t text[16];
  swprintf(text, 16, L"%+i%%", m.percent);
  if (FrameId t = FrameGetChild(v->frame, CHILD_TEXT))
    CtlTextSetCodedText(t, TextEncodeF(kTextLiteral, TEXT_PARAM_STR1, text, 0));
  const bool own = v->agent == CharCliAgentGetControlled();
  const bool low = CharCliGetMorale(v->agent) <= 100;
  const wchar_t* name = CharCliGetCharacterName(v->agent);
  SetTextTip(v->frame, own ? TextEncode(low ? kTextMoraleOwnLow : kTextMoraleOwnHigh)
                           : TextEncodeF(low ? kTextMoraleOtherLow : kTextMoraleOtherHigh, TEXT_PARAM_SEG1,
                                         name ? name : TextEncode(GM_UPKEEP_TEXT_NOT_CHARACTER), 0));
  if (notify)
    FrameNotify(v->frame, GM_EFFECT_NOTIFY_ACTIVATE, 0, nullptr);
}

void RefreshCounter(ValueIcon* v, bool notify) {
  const uint32_t value = CharCliGetAgentPairValue(v->agent);
  if (!value) {
    if (notify)
      FrameNotify(v->frame, GM_EFFECT_NOTIFY_REMOVE, 0, nullptr);
    return;
  }
  SetImage(v, s_counterList);
  wchar_t text[16];
  swprintf(text, 16, L"%u", value);
  if (FrameId t = FrameGetChild(v->frame, CHILD_TEXT))
    CtlTextSetCodedText(t, TextEncodeF(kTextLiteral, TEXT_PARAM_STR1, text, 0));
  const bool own = v->agent == CharCliAgentGetControlled();
  const wchar_t* name = CharCliGetCharacterName(v->agent);
  SetTextTip(v->frame, own ? TextEncodeF(kTextCounterOwn, TEXT_PARAM_NUM1, value, 0)
                           : TextEncodeF(kTextCounterOther, TEXT_PARAM_NUM1, value, TEXT_PARAM_SEG1,
                                         name ? name : TextEncode(GM_UPKEEP_TEXT_NOT_CHARACTER), 0));
  if (notify)
    FrameNotify(v->frame, GM_EFFECT_NOTIFY_ACTIVATE, 0, nullptr);
}

void CreateValueIcon(const FrameMsgHdr* hdr, void* data, bool morale) {
  const auto* rec = static_cast<const FrameCreateRecord*>(data);
  ASSERTMSG(rec && rec->createParam, "msg.createParam");
  const auto* c = reinterpret_cast<const IconCreate*>(rec->createParam);
  ValueIcon* v = new ValueIcon{hdr->frameId, c->agent};
  *hdr->param = reinterpret_cast<uintptr_t>(v);
  if (FrameId image = FrameCreate(v->frame, 0x80, CHILD_CONTENT, CtlImageListProc, 0, nullptr)) {
    FrameSetLayer(image, 0);
    FrameSetMouseFlags(image, 0, ~0u);
  }
  if (FrameId text = FrameCreate(v->frame, 0x94080, CHILD_TEXT, CtlTextProc, 0, nullptr)) {
    FrameSetLayer(text, 1);
    FrameSetMouseFlags(text, 0, ~0u);
    if (!FrameTestStyles(v->frame, 0x1000))
      FrameSetTextStyle(text, 8);
  }
  FrameRegisterMessage(v->frame, morale ? uint32_t(CHAR_UI_MORALE) : uint32_t(CHAR_UI_AGENT_PAIR));
  FrameRegisterMessage(v->frame, PREF_MSG_FLAG);
}

// ---- the mission status ----

enum : uint32_t {
  kArtMission = 0x01047DA3,  // two 56 x 56 images on 128 x 64
  kMissionFlagCounted = 0x10000000,
  kAnnounceMission = 4,
  kTextMissionDone = 64875, kTextMissionMedals = 64876, kTextMissionOpen = 64877,
  kTextMissionNotCompletable = 64878, kTextMissionCount = 64879, kTextMissionLeft = 64880,
  kMissionDoneColour = 0xFFCCAA00, kMissionOpenColour = 0xFFCC0000,
};
enum : int32_t { CHILD_PROGRESS = 2, CHILD_NUMBER = 3 };
HFrameImageList s_missionList;

struct MissionIcon {
  FrameId  frame;
  uint32_t agent;
  uint32_t a, b;  // the mission counters shown
};

struct MissionState {
  bool completable, complete, medals, counted;
};

// The current mission's state. A mission type the table does not give a
// completable mission (another data set's) is taken as not completable,
// logged.
MissionState GmEffectGetMissionState() {
  MissionState st{};
  const uint32_t mission = MissionCliGetMissionId();
  const ConstMission* row = ConstMissionFind(mission);
  if (!row)
    return st;
  st.counted = (row->flags & kMissionFlagCounted) != 0;
  const uint32_t kind = MissionCliGetMissionKind();
  if (kind != 5 && kind != 6)
    return st;
  switch (row->type) {
    case 0:
      st.completable = true;
      st.complete = CharCliGetMissionsCompletedAlt().Get(mission) && CharCliGetMissionsBonusAlt().Get(mission);
      break;
    case 2:
    case 4:
    case 5:
    case 6:
      st.completable = st.medals = true;
      st.complete = CharCliTestMissionAlt(mission) == 3;
      break;
    default:
      LogMsg(1, "Effects: mission %u of type %u is taken as not completable", mission, row->type);
      break;
  }
  return st;
}

void RefreshMission(MissionIcon* m, bool counters) {
  const MissionState st = GmEffectGetMissionState();
  const uint32_t a = CharCliGetValue251a(), b = CharCliGetValue251b();
  const bool grew = a > m->a;
  m->a = a;
  m->b = b;
  const uint32_t image = (st.counted && b) ? 0u : (!st.completable || st.complete) ? 1u : 0u;
  if (FrameId list = FrameGetChild(m->frame, CHILD_CONTENT))
    if (s_missionList)
      CtlImageListSetImage(list, s_missionList, image);
  // The fly-in shows the content again when it ends.
  const bool flying = FrameGetChild(m->frame, CHILD_FLOATER) != 0;
  if (FrameId number = FrameGetChild(m->frame, CHILD_NUMBER)) {
    FrameShow(number, b != 0 && !flying);
    if (b)
      CtlTextSetCodedText(number, TextEncodeF(4, TEXT_PARAM_NUM1, a, 0));
  }
  if (FrameId progress = FrameGetChild(m->frame, CHILD_PROGRESS)) {
    // Counters from the server: their sum is kept within 32 bits.
    const uint64_t sum = uint64_t(a) + b;
    FrameShow(progress, sum != 0 && !flying);
    if (sum) {
      CtlSendValue(progress, CTL_PROGRESS_MSG_SET_MAX, uintptr_t(sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : sum));
      CtlSendValue(progress, CTL_PROGRESS_MSG_SET_CURRENT, a);
      if (grew)
        FrameSendMessage(progress, UI_CTL_PROGRESS_FLASH_MSG_FLASH, nullptr, nullptr);
      CtlSendValue(progress, UI_CTL_PROGRESS_FLASH_MSG_SET_COLOR,
                   (st.complete || !st.completable) ? kMissionDoneColour : kMissionOpenColour);
    }
  }
  if (TipsOff()) {
    FrameClearTip(m->frame);
  } else {
    uint32_t text = kTextMissionOpen;
    if (st.counted)
      text = b ? kTextMissionLeft : kTextMissionCount;
    else if (!st.completable)
      text = kTextMissionNotCompletable;
    else if (st.complete)
      text = kTextMissionDone;
    else if (st.medals)
      text = kTextMissionMedals;
    SetTextTip(m->frame, st.counted ? TextEncodeF(text, TEXT_PARAM_NUM1, a, 0) : TextEncode(text));
  }
  // A count reached with nothing left: the icon flies in again.
  if (counters && a && !b)
    FrameSendMessage(m->frame, GM_EFFECT_ICON_MSG_FLY_IN, nullptr, nullptr);
}

void ArrangeMission(FrameId icon, const FrameArrangeRecord* a) {
  const float w = a->clientWidth, h = a->clientHeight;
  if (FrameId floater = FrameGetChild(icon, CHILD_FLOATER))
    FrameSetRectOrigin(floater, FramePoint{0, 0}, FramePoint{w, h});
  if (FrameId image = FrameGetChild(icon, CHILD_CONTENT))
    FrameSetRectOrigin(image, FramePoint{0, 0}, FramePoint{w, h});
  if (FrameId progress = FrameGetChild(icon, CHILD_PROGRESS)) {
    FramePoint size = {0, 0};
    FrameMeasure(&size, progress, FramePoint{0.85f * w, h});
    FrameSetRectOrigin(progress, FramePoint{0.075f * w, std::floor(0.04f * h)}, FramePoint{0.85f * w, size.y});
  }
  if (FrameId number = FrameGetChild(icon, CHILD_NUMBER)) {
    FramePoint size = {0, 0};
    FrameMeasure(&size, number, FramePoint{w, h});
    FrameSetRectOrigin(number, FramePoint{0.89f * w - size.x, 0.125f * h}, size);
  }
}

// ---- the bar ----

uint32_t SkillType(uint32_t skill) {
  const ConstSkill* row = ConstSkillFind(skill);
  return row ? row->type : 0;
}

// Moves the icon to its group's end and plays its fly-in when it moved or
// is new.
void ActivateEffect(Bar* b, FrameId icon) {
  const int32_t code = FrameGetChildCode(icon);
  if (code <= 0 || uint32_t(code) >= GM_EFFECT_CODE_TERM)
    return;
  uint32_t group = FrameGetUserData(icon);
  bool assigned = false;
  if (group == GM_EFFECT_GROUP_NONE) {
    const uint32_t type = uint32_t(code) >= GM_EFFECT_CODE_SKILL && uint32_t(code) < GM_EFFECT_CODE_UPKEEP
                              ? SkillType(uint32_t(code) - GM_EFFECT_CODE_SKILL)
                              : 0;
    group = GmEffectSortGroup(uint32_t(code), type);
    if (group == GM_EFFECT_GROUP_NONE)
      LogMsg(2,
             "GmEffect::ActivateEffect() ERROR: Skill type %u could not be assigned to a sort group. (Skill: %u) \n "
             "PLEASE REPORT THIS ERROR IN THE FORUMS!",
             type, uint32_t(code) - GM_EFFECT_CODE_SKILL);
    FrameSetUserData(icon, group);
    assigned = true;
  }
  FrameId insertion = 0;
  for (FrameId c = FrameGetRelative(b->frame, FRAME_REL_CHILD_FIRST, 0); c;
       c = FrameGetRelative(b->frame, FRAME_REL_CHILD_NEXT, c)) {
    const int32_t cc = FrameGetChildCode(c);
    if (c == icon || cc <= 0 || uint32_t(cc) >= GM_EFFECT_CODE_TERM)
      continue;
    if (FrameGetUserData(c) > group) {
      insertion = c;
      break;
    }
  }
  const FrameId next = FrameGetRelative(b->frame, FRAME_REL_CHILD_NEXT, icon);
  if (insertion != next) {
    FrameSetRelation(icon, 1, insertion);
    FrameInvalidateSize(b->frame);
    FrameInvalidateLayout(b->frame);
  } else if (!assigned) {
    return;
  }
  FrameSendMessage(icon, GM_EFFECT_ICON_MSG_FLY_IN, nullptr, nullptr);
  if (FrameIsValid(icon))
    FrameSetLayer(icon, b->layerCounter++);
}

FrameId AddIcon(Bar* b, uint32_t code, FrameProc proc, const IconCreate& c) {
  if (FrameGetChild(b->frame, int32_t(code)))
    return 0;
  const uint32_t styles = FrameTestStyles(b->frame, GM_EFFECT_STYLE_ICON_1300) ? 0x1300 : 0x300;
  FrameId icon = FrameCreate(b->frame, styles, int32_t(code), proc, reinterpret_cast<uintptr_t>(&c), nullptr);
  if (!icon || !FrameIsValid(icon))
    return 0;
  FrameSetLayer(icon, b->layerCounter++);
  FrameSendMessage(icon, GM_EFFECT_ICON_MSG_DOCK, reinterpret_cast<void*>(uintptr_t(b->dockFlags)), nullptr);
  FrameSetUserData(icon, GM_EFFECT_GROUP_NONE);
  FrameSetRelation(icon, 1, 0);
  ActivateEffect(b, icon);
  return icon;
}

bool IsUpkeepBar(const Bar* b) { return FrameTestStyles(b->frame, GM_EFFECT_STYLE_UPKEEP) != 0; }

// From the broadcast an existing icon takes the record itself; from the
// enumeration it is handed every record.
void AddEffect(Bar* b, const BuffTarget& t, bool broadcast) {
  if (t.skill == GM_EFFECT_MISSION_SKILL) {
    if (!FrameGetChild(b->frame, GM_EFFECT_CODE_MISSION))
      AddIcon(b, GM_EFFECT_CODE_MISSION, GmEffectMissionProc, IconCreate{b->agent, 0, {}});
    return;
  }
  // Skill ids come from the server.
  if (!t.skill || t.skill >= SKILLS) {
    LogMsg(1, "Effects: skill %u of buff %u is beyond the table; not shown", t.skill, t.buffId);
    return;
  }
  const uint32_t code = GM_EFFECT_CODE_SKILL + t.skill;
  if (FrameId icon = FrameGetChild(b->frame, int32_t(code))) {
    if (!broadcast)
      FrameSendMessage(icon, GM_EFFECT_ICON_MSG_ADD, const_cast<BuffTarget*>(&t), nullptr);
  } else if (FrameId added = AddIcon(b, code, GmEffectSkillProc, IconCreate{b->agent, t.skill, {}})) {
    FrameSendMessage(added, GM_EFFECT_ICON_MSG_ADD, const_cast<BuffTarget*>(&t), nullptr);
  }
  if (SkillType(t.skill) != kSkillTypeNoGuide)
    HelpGuideAddSkill(t.skill);
}

void AddUpkeep(Bar* b, const BuffSource& s) {
  if (!s.buffId || s.buffId >= GM_EFFECT_IDS || !s.skill || s.skill >= SKILLS) {
    LogMsg(1, "Effects: upheld buff %u of skill %u is beyond the tables; not shown", s.buffId, s.skill);
    return;
  }
  AddIcon(b, GM_EFFECT_CODE_UPKEEP + s.buffId, GmEffectUpkeepProc, IconCreate{b->agent, s.skill, s});
}

void AddValueIcon(Bar* b, bool morale) {
  if (IsUpkeepBar(b) || !b->agent)
    return;
  const bool applies = morale ? GmEffectMoraleFor(CharCliGetMorale(b->agent)).shown
                              : CharCliGetAgentPairValue(b->agent) != 0;
  if (applies)
    AddIcon(b, morale ? GM_EFFECT_CODE_MORALE : GM_EFFECT_CODE_COUNTER,
            morale ? GmEffectMoraleProc : GmEffectCounterProc, IconCreate{b->agent, 0, {}});
}

void SetAgent(Bar* b, uint32_t agent) {
  if (agent == b->agent)
    return;
  b->agent = agent;
  while (FrameId c = FrameGetRelative(b->frame, FRAME_REL_CHILD_FIRST, 0))
    FrameDestroy(c);
  if (!agent)
    return;
  uint32_t index = 0;
  if (IsUpkeepBar(b)) {
    while (const BuffSource* s = CharCliEnumBuffSources(agent, &index))
      AddUpkeep(b, *s);
    return;
  }
  AddValueIcon(b, false);
  AddValueIcon(b, true);
  while (const BuffTarget* t = CharCliEnumBuffTargets(agent, &index))
    AddEffect(b, *t, false);
}

uint32_t IconCount(const Bar* b) {
  uint32_t n = 0;
  for (FrameId c = FrameGetRelative(b->frame, FRAME_REL_CHILD_FIRST, 0); c;
       c = FrameGetRelative(b->frame, FRAME_REL_CHILD_NEXT, c)) {
    const int32_t code = FrameGetChildCode(c);
    n += code > 0 && uint32_t(code) < GM_EFFECT_CODE_TERM;
  }
  return n;
}

void Arrange(const Bar* b, const FrameArrangeRecord* a) {
  const GmEffectGrid g = GmEffectGridFor(a->clientWidth, a->clientHeight, b->iconSize);
  uint32_t i = 0;
  for (FrameId c = FrameGetRelative(b->frame, FRAME_REL_CHILD_FIRST, 0); c;
       c = FrameGetRelative(b->frame, FRAME_REL_CHILD_NEXT, c)) {
    const int32_t code = FrameGetChildCode(c);
    if (code <= 0 || uint32_t(code) >= GM_EFFECT_CODE_TERM)
      continue;
    float x, y;
    GmEffectGridPlace(g, a->clientWidth, a->clientHeight, b->dockFlags, i++, &x, &y);
    FrameSetRectOrigin(c, FramePoint{x, y}, FramePoint{g.size, g.size});
  }
}

}  // namespace

int GmEffectsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Bar* b = Obj<Bar>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      ASSERTMSG(!b, "!obj");
      b = new Bar{hdr->frameId, 0, GM_EFFECT_ICON_SIZE, 0, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(b);
      FrameSetMouseFlags(b->frame, 0, ~0u);
      for (uint32_t msg : {uint32_t(CHAR_UI_AGENT_PAIR), uint32_t(CHAR_UI_MORALE), uint32_t(CHAR_UI_BUFF_TARGET_ADDED),
                           uint32_t(CHAR_UI_BUFF_SOURCE_ADDED)})
        FrameRegisterMessage(b->frame, msg);
      break;
    case FRAME_MSG_DESTROY:
      delete b;
      *hdr->param = 0;
      break;
    case GM_EFFECT_MSG_AGENT:
      if (b)
        SetAgent(b, DataWord(data));
      return 1;
    case GM_EFFECT_MSG_ICON_SIZE:
      if (b && data) {
        const float size = *static_cast<const float*>(data);
        if (std::isfinite(size) && size != b->iconSize) {
          b->iconSize = size;
          FrameInvalidateSize(b->frame);
          FrameInvalidateLayout(b->frame);
        }
      }
      return 1;
    case CHAR_UI_AGENT_PAIR:
    case CHAR_UI_MORALE:
      if (b && data && reinterpret_cast<uintptr_t>(data) >= 0x10000 && b->agent &&
          *static_cast<const uint32_t*>(data) == b->agent)
        AddValueIcon(b, hdr->msgId == CHAR_UI_MORALE);
      break;
    case CHAR_UI_BUFF_TARGET_ADDED:
      if (b && data && !IsUpkeepBar(b)) {
        const auto* m = static_cast<const CharCliBuffTargetMsg*>(data);
        if (m->agent && m->agent == b->agent && m->target)
          AddEffect(b, *m->target, true);
      }
      break;
    case CHAR_UI_BUFF_SOURCE_ADDED:
      if (b && data && IsUpkeepBar(b)) {
        const auto* m = static_cast<const CharCliBuffSourceMsg*>(data);
        if (m->agent && m->agent == b->agent && m->source)
          AddUpkeep(b, *m->source);
      }
      break;
    case FRAME_MSG_MOVED:
      if (b && data) {
        const auto* m = static_cast<const FrameMovedRecord*>(data);
        const uint32_t flags = GmEffectDockFlags(m->x + m->width / 2, m->y + m->height / 2, m->width, m->height,
                                                 m->parentWidth, m->parentHeight);
        if (flags != b->dockFlags) {
          b->dockFlags = flags;
          for (FrameId c = FrameGetRelative(b->frame, FRAME_REL_CHILD_FIRST, 0); c;
               c = FrameGetRelative(b->frame, FRAME_REL_CHILD_NEXT, c))
            FrameSendMessage(c, GM_EFFECT_ICON_MSG_DOCK, reinterpret_cast<void*>(uintptr_t(flags)), nullptr);
          FrameInvalidateSize(b->frame);
          FrameInvalidateLayout(b->frame);
        }
      }
      break;
    case FRAME_MSG_ARRANGE:
      if (b && data)
        Arrange(b, static_cast<const FrameArrangeRecord*>(data));
      break;
    case FRAME_MSG_MEASURE:
      if (b && data) {
        const int rc = FrameCallNextProc(hdr, data, result);
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        if (FrameTestStyles(b->frame, GM_EFFECT_STYLE_FILL)) {
          m->size[0] = m->availWidth;
          m->size[1] = m->availHeight;
        } else {
          GmEffectGridMeasure(GmEffectGridFor(m->availWidth, m->availHeight, b->iconSize), IconCount(b), &m->size[0],
                              &m->size[1]);
        }
        return rc;
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (b && data) {
        const auto* n = static_cast<const FrameNotifyRecord*>(data);
        const int32_t code = n->childCode;
        if (code > 0 && uint32_t(code) < GM_EFFECT_CODE_TERM && FrameGetChild(b->frame, code) == n->childId) {
          if (n->notifyId == GM_EFFECT_NOTIFY_ACTIVATE)
            ActivateEffect(b, n->childId);
          else if (n->notifyId == GM_EFFECT_NOTIFY_REMOVE) {
            FrameDestroy(n->childId);
            FrameInvalidateSize(b->frame);
            FrameInvalidateLayout(b->frame);
          }
        }
      }
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmEffectSkillProc(const FrameMsgHdr* hdr, void* data, void* result) {
  SkillIcon* s = Obj<SkillIcon>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      CreateSkillIcon(hdr, data);
      break;
    case FRAME_MSG_DESTROY:
      delete s;
      *hdr->param = 0;
      break;
    case GM_EFFECT_ICON_MSG_ADD:
      if (s && data) {
        const auto* t = static_cast<const BuffTarget*>(data);
        if (t->skill == s->skill)
          AddInstance(s, *t);
      }
      return 1;
    case CHAR_UI_BUFF_TARGET_ADDED:
      if (s && data) {
        const auto* m = static_cast<const CharCliBuffTargetMsg*>(data);
        if (m->agent == s->agent && m->target && m->target->skill == s->skill)
          AddInstance(s, *m->target);
      }
      break;
    case CHAR_UI_BUFF_TARGET_EXTENDED:
      if (s && data) {
        const auto* m = static_cast<const CharCliBuffExtendMsg*>(data);
        if (GmEffectInstanceExtend(&s->instances, m->buffId, int32_t(m->value))) {
          StartTimer(s, m->duration);
          ShownLevelChanged(s);
          FrameNotify(s->frame, GM_EFFECT_NOTIFY_ACTIVATE, 0, nullptr);
        }
      }
      break;
    case CHAR_UI_BUFF_TARGET_REMOVED:
      // The buff id comes as the data pointer's value.
      if (s && GmEffectInstanceRemove(&s->instances, uint32_t(reinterpret_cast<uintptr_t>(data)))) {
        ShownLevelChanged(s);
        if (!s->instances.count)
          FrameNotify(s->frame, GM_EFFECT_NOTIFY_REMOVE, 0, nullptr);
      }
      break;
    case FRAME_MSG_TIME_ELAPSED:
      if (s && data) {
        if (GmEffectTimerStep(&s->timer, static_cast<const FrameElapsedRecord*>(data)->elapsed))
          if (FrameId image = FrameGetChild(s->frame, CHILD_SKILL_IMAGE))
            FrameSetOpacity(image, s->timer.opacity);
        if (!s->timer.running)
          FrameUnregisterMessage(s->frame, FRAME_MSG_TIME_ELAPSED);
      }
      break;
    case PREF_MSG_FLAG:
      if (s && data && static_cast<const PrefFlagMsg*>(data)->id == GM_EFFECT_PREF_NO_TIPS)
        SkillTip(s);
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (s && data)
        SkillMouseDown(s, static_cast<const FrameMouseMsg*>(data));
      return 1;
    default: {
      const IconFlyIn fly = {s ? s->frame : FrameId(0), CHILD_SKILL_IMAGE, CHILD_SKILL_IMAGE, CHILD_SKILL_FLOATER,
                             kLayerFloaterSkill, true};
      if (IconMessage(hdr, data, s ? &fly : nullptr))
        return 1;
      break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmEffectUpkeepProc(const FrameMsgHdr* hdr, void* data, void* result) {
  UpkeepIcon* u = Obj<UpkeepIcon>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      CreateUpkeepIcon(hdr, data);
      break;
    case FRAME_MSG_DESTROY:
      delete u;
      *hdr->param = 0;
      break;
    case CHAR_UI_BUFF_SOURCE_REMOVED:
      if (u && data && static_cast<const CharCliBuffRemovedMsg*>(data)->buffId == u->buff.buffId)
        FrameNotify(u->frame, GM_EFFECT_NOTIFY_REMOVE, 0, nullptr);
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (u && data) {
        const auto* m = static_cast<const FrameMouseMsg*>(data);
        if (m->button != 0)
          return 1;
        if (m->doubleClick) {
          CharCliEffectRequest39(u->buff.buffId);
        } else if (AvValidate(u->buff.targetAgent)) {
          const UpkeepIcon copy = *u;
          AvSelectTarget(copy.buff.targetAgent);
          if (GmChatIsAnnounceKeyHeld())
            CharCliEffectRequest31(copy.sourceAgent, copy.buff.buffId);
        }
      }
      return 1;
    default: {
      const IconFlyIn fly = {u ? u->frame : FrameId(0), CHILD_CONTENT, CHILD_CONTENT, CHILD_FLOATER,
                             kLayerFloaterSkill, true};
      if (IconMessage(hdr, data, u ? &fly : nullptr))
        return 1;
      break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {
int ValueProc(const FrameMsgHdr* hdr, void* data, void* result, bool morale) {
  ValueIcon* v = Obj<ValueIcon>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      if (morale) {
        ListInit(&s_moraleLists[0], kArtMoraleHigh);
        ListInit(&s_moraleLists[1], kArtMoraleLow);
      } else {
        ListInit(&s_counterList, kArtCounter);
      }
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (morale) {
        ListShutdown(&s_moraleLists[0]);
        ListShutdown(&s_moraleLists[1]);
      } else {
        ListShutdown(&s_counterList);
      }
      break;
    case FRAME_MSG_CREATE:
      CreateValueIcon(hdr, data, morale);
      // Filled at once; the bar activates the new icon (its fly-in).
      if ((v = Obj<ValueIcon>(hdr)) != nullptr) {
        if (morale)
          RefreshMorale(v, false);
        else
          RefreshCounter(v, false);
      }
      break;
    case FRAME_MSG_DESTROY:
      delete v;
      *hdr->param = 0;
      break;
    case CHAR_UI_MORALE:
    case CHAR_UI_AGENT_PAIR:
      if (v && data && reinterpret_cast<uintptr_t>(data) >= 0x10000 &&
          *static_cast<const uint32_t*>(data) == v->agent && (hdr->msgId == CHAR_UI_MORALE) == morale) {
        if (morale)
          RefreshMorale(v, true);
        else
          RefreshCounter(v, true);
      }
      break;
    case PREF_MSG_FLAG:
      if (v && data && static_cast<const PrefFlagMsg*>(data)->id == GM_EFFECT_PREF_NO_TIPS) {
        if (morale)
          RefreshMorale(v, true);
        else
          RefreshCounter(v, true);
      }
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (v && data && static_cast<const FrameMouseMsg*>(data)->button == 0 && GmChatIsAnnounceKeyHeld())
        CharCliAnnounce(morale ? kAnnounceMorale : kAnnounceCounter, v->agent);
      return 1;
    default: {
      const IconFlyIn fly = {v ? v->frame : FrameId(0), CHILD_CONTENT, CHILD_TEXT, CHILD_FLOATER,
                             kLayerFloaterValue, false};
      if (IconMessage(hdr, data, v ? &fly : nullptr))
        return 1;
      break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace

int GmEffectMoraleProc(const FrameMsgHdr* hdr, void* data, void* result) { return ValueProc(hdr, data, result, true); }
int GmEffectCounterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return ValueProc(hdr, data, result, false);
}

int GmEffectMissionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  MissionIcon* m = Obj<MissionIcon>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_missionList, "!sm_imageList");
      wchar_t name[3];
      FileIdToName(kArtMission, name);
      s_missionList = FrameImageListCreateFromArt(0, 7, 0, GrDims{56, 56}, GrDims{128, 64}, name, 2);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      ListShutdown(&s_missionList);
      break;
    case FRAME_MSG_CREATE: {
      const auto* rec = static_cast<const FrameCreateRecord*>(data);
      ASSERTMSG(rec && rec->createParam, "msg.createParam");
      m = new MissionIcon{hdr->frameId, reinterpret_cast<const IconCreate*>(rec->createParam)->agent, 0, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(m);
      if (FrameId image = FrameCreate(m->frame, 0x100, CHILD_CONTENT, CtlImageListProc, 0, nullptr)) {
        FrameSetLayer(image, 0);
        FrameSetMouseFlags(image, 0, ~0u);
      }
      if (FrameId progress = FrameCreate(m->frame, 0x100, CHILD_PROGRESS, UiCtlProgressFlashProc, 0, nullptr)) {
        FrameSetLayer(progress, 2);
        FrameSetMouseFlags(progress, 0, ~0u);
      }
      if (FrameId number = FrameCreate(m->frame, 0x100, CHILD_NUMBER, CtlTextProc, 0, nullptr)) {
        const uint32_t white = 0xFFFFFFFF;
        CtlTextSetColor(number, &white);
        FrameSetTextStyle(number, 8);
        FrameSetLayer(number, 1);
        FrameSetMouseFlags(number, 0, ~0u);
      }
      for (uint32_t msg : {uint32_t(CHAR_UI_VALUES251), uint32_t(CHAR_UI_LOCATION), uint32_t(PREF_MSG_FLAG)})
        FrameRegisterMessage(m->frame, msg);
      RefreshMission(m, false);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete m;
      *hdr->param = 0;
      break;
    case CHAR_UI_VALUES251:
    case CHAR_UI_LOCATION:
      if (m)
        RefreshMission(m, hdr->msgId == CHAR_UI_VALUES251);
      break;
    case PREF_MSG_FLAG:
      if (m && data && static_cast<const PrefFlagMsg*>(data)->id == GM_EFFECT_PREF_NO_TIPS)
        RefreshMission(m, false);
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (m && data && static_cast<const FrameMouseMsg*>(data)->button == 0 && GmChatIsAnnounceKeyHeld())
        CharCliAnnounce(kAnnounceMission, m->agent);
      return 1;
    default: {
      // Its own children arranged; after its fly-in the counters again.
      const IconFlyIn fly = {m ? m->frame : FrameId(0), CHILD_CONTENT, CHILD_NUMBER, CHILD_FLOATER,
                             kLayerFloaterMission, false};
      if (IconMessage(hdr, data, m ? &fly : nullptr, ArrangeMission)) {
        if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && m)
          RefreshMission(m, false);
        return 1;
      }
      break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}
