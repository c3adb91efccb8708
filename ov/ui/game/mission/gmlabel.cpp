// Title labels: a centred text and a smaller one beneath, fading in one
// after the other, staying and fading out. The live labels are kept in a
// sorted list so that a new label can hide the others at once.
#include <algorithm>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"

namespace {

// Child codes and timer ids are separate number ranges that both start at 0. GmLabelHideAll kills
// ids 0 to 2 by counting, so a further timer id needs a higher bound there.
enum : uint32_t {
  kChildText    = 0,
  kChildSubText = 1,
  kTimerDelay   = 0,
  kTimerSubText = 1,
  kTimerFadeOut = 2,
  kTextStyles   = 0x24100,
  kTextStyle    = 10,
  kGap          = 12,
};

// The list is built on first use and handed out by reference. It must stay sorted by frame id,
// since both Forget and the insertion at creation search it with lower_bound.
std::vector<FrameId>& Live() {
  static std::vector<FrameId> s_live;
  return s_live;
}

void Forget(FrameId frame) {
  std::vector<FrameId>& live = Live();
  auto                  it   = std::lower_bound(live.begin(), live.end(), frame);
  if (it != live.end() && *it == frame)  // GmLabelHideAll may have dropped it already
    live.erase(it);
}

// Null and empty text both give a child without text, not a missing child, because Arrange places
// nothing unless it finds both. The child starts at opacity 0 and stays unseen until FadeIn;
// colour 0 keeps the control's own colour.
FrameId MakeText(FrameId label, int32_t code, const wchar_t* text, uint32_t style, uint32_t colour) {
  FrameId child =
      FrameCreate(label, kTextStyles, code, CtlTextProc, text && *text ? (uintptr_t)text : 0, nullptr);
  if (!child)
    return 0;
  FrameSetTextStyle(child, style);
  FrameSetOpacity(child, 0);
  if (colour)
    CtlTextSetColor(child, &colour);
  return child;
}

// GmLabelArrange picks the two heights from the measured ones, and the widths are centred here: a
// text 200 wide in a client area of 800 starts at x = 300.
void Arrange(FrameId label, const FrameArrangeRecord& a) {
  const FrameId text = FrameGetChild(label, kChildText);
  const FrameId sub  = FrameGetChild(label, kChildSubText);
  if (!text || !sub)
    return;
  FramePoint ts, ss;
  FrameMeasure(&ts, text, FramePoint{a.clientWidth, a.clientHeight});
  FrameMeasure(&ss, sub, FramePoint{a.clientWidth, a.clientHeight});
  float textY, subY;
  GmLabelArrange(a.clientHeight, ts.y, ss.y, &textY, &subY);
  FrameSetRectOrigin(text, FramePoint{(a.clientWidth - ts.x) / 2, textY}, ts);
  FrameSetRectOrigin(sub, FramePoint{(a.clientWidth - ss.x) / 2, subY}, ss);
}

void FadeIn(FrameId label, int32_t code, float seconds) {
  if (FrameId child = FrameGetChild(label, code))
    FrameFadeOpacity(child, 0, 1, seconds, 0);
}

}  // namespace

int GmLabelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->styles |= FRAME_STYLE_FILL_PARENT;
      break;
    case FRAME_MSG_CREATE: {
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      // The parameter block lives on the creator's stack, so all that is needed from it is used
      // before this message ends. Only the show and fade times are kept, packed into the frame's
      // own word, which leaves nothing to free.
      ASSERTMSG(c && c->createParam, "data.createParam");
      const auto*           p    = reinterpret_cast<const GmLabelParam*>(c->createParam);
      std::vector<FrameId>& live = Live();
      live.insert(std::lower_bound(live.begin(), live.end(), frame), frame);
      FrameSetMouseFlags(frame, 0, ~0u);
      MakeText(frame, kChildText, p->text, kTextStyle, p->colour);
      MakeText(frame, kChildSubText, p->subText, p->subStyle, p->colour);
      *hdr->param = GmLabelPackTimes(p->show, p->fade);
      FrameKillTimer(frame, kTimerDelay);
      FrameSetTimer(frame, kTimerDelay, GmCineFadeSeconds(p->delay));
      break;
    }
    case FRAME_MSG_DESTROY:
      Forget(frame);
      break;
    case FRAME_MSG_ARRANGE:
      Arrange(frame, *static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_TIMER: {
      const uint32_t packed = (uint32_t)*hdr->param;
      const float    fade   = (float)GmLabelPackedFade(packed);
      switch (static_cast<const FrameTimerMsg*>(data)->timerId) {
        // Both follow-up timers start together with the main text's fade-in, so the show time
        // includes that fade. With a show time of 6 and a fade of 2, the text is full at 2, the
        // smaller one fades from 1 to 3, and the label fades out from 6 to 8.
        case kTimerDelay:
          FadeIn(frame, kChildText, fade);
          FrameKillTimer(frame, kTimerSubText);
          FrameSetTimer(frame, kTimerSubText, 1);
          FrameKillTimer(frame, kTimerFadeOut);
          FrameSetTimer(frame, kTimerFadeOut, (float)GmLabelPackedShow(packed));
          break;
        case kTimerSubText: FadeIn(frame, kChildSubText, fade); break;
        case kTimerFadeOut: FrameFadeOpacity(frame, 1, 0, fade, FRAME_FADE_DESTROY); break;
        default: break;
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The list is swapped into a local first, so a label destroyed meanwhile edits the emptied shared
// list and not the one being walked. The hidden labels leave the count at once, though they take
// another second to fade.
void GmLabelHideAll() {
  std::vector<FrameId> live;
  live.swap(Live());
  for (FrameId frame : live) {
    if (!FrameIsValid(frame))
      continue;
    // With its timers stopped, a label caught halfway through its sequence can't start another
    // fade over this one.
    for (uint32_t timer = 0; timer < 3; ++timer)
      FrameKillTimer(frame, timer);
    FrameFadeOpacity(frame, 1, 0, 1, FRAME_FADE_DESTROY);
  }
}

uint32_t GmLabelLiveCount() { return (uint32_t)Live().size(); }

// Hiding comes before creating, because the new label enters the live list during FrameCreate and
// would otherwise be faded out with the old ones.
FrameId GmLabelCreate(FrameId parent, int32_t childCode, const GmLabelInfo& info) {
  GmLabelHideAll();
  const bool   hasSub = info.subText && *info.subText;
  GmLabelParam p      = {info.text, info.subText, GmLabelSubStyle(hasSub, info.subTextFlag != 0), info.colour,
                         0, GmLabelShowTime(info.seconds), 2};
  return FrameCreate(parent, 0, childCode, GmLabelProc, (uintptr_t)&p, nullptr);
}

void GmLabelShowMapName(FrameId parent) {
  const uint32_t mission = MissionCliGetMissionId();
  const uint32_t kind    = GmMissionGetLabelKind(mission);
  if (!GmLabelMapNameShown(mission, MissionCliGetMap() != MISSION_MAP_OUTPOST, kind))
    return;
  const ConstMission* row = ConstMissionFind(mission);
  if (!row) {
    LogMsg(2, "Title label: no row of mission %u", mission);
    return;
  }
  const uint32_t subId    = GmLabelMapSubText(kind);
  const wchar_t* subText  = nullptr;
  uint32_t       subStyle = GM_LABEL_SUB_STYLE_SMALL;
  if (subId == GM_LABEL_TEXT_GUILD) {
    // A guild hall: the guild's name and tag; a player without a guild (the
    // hall of a guild being left) sees them empty.
    const uint32_t guild = GuildCliGetOwnGuildIndex();
    // Guild index 0 means no guild: both lookups are skipped and the null results become empty
    // strings in the encoded text.
    const wchar_t* name  = guild ? GuildCliGetGuildName(guild) : nullptr;
    const wchar_t* tag   = guild ? GuildCliGetGuildTag(guild) : nullptr;
    if (!guild)
      LogMsg(1, "Title label: a guild hall without a guild");
    subText  = TextEncodeF(subId, TEXT_PARAM_STR1, name ? name : L"", TEXT_PARAM_STR1 + 1, tag ? tag : L"", 0);
    subStyle = GM_LABEL_SUB_STYLE_LARGE;
  } else if (subId) {
    subText = TextEncode(subId);
  }
  // The old labels are hidden only after the early returns above, so a map whose name isn't shown,
  // or a mission without a row, leaves them running.
  GmLabelHideAll();
  GmLabelParam p = {TextEncode(row->name), subText, subStyle, 0, 3, 6, 2};
  FrameCreate(parent, 0, 0, GmLabelProc, (uintptr_t)&p, nullptr);
}
