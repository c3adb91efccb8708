// The match-up display: when a competitive game map starts, a panel per
// team on a circle (its cape in the team's colour, name, territory, rank
// and rating), fading in one after another, staying 10 s and fading out;
// the display goes with its last panel. The teams come from the server: a
// team without a party is left out, a party without a colour gets colour 7.
#include <initializer_list>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/gmhudpanes.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/ui.h"

namespace {

enum : uint32_t {
  kDisplayStyles  = 0xA0,
  kPanelStyles    = 0x100,
  kCapeStyles     = 0xF100,
  kTerritoryStyles = 0x80100,
  // These codes are unique only within a panel. The panels themselves use their team's number as
  // child code under the display.
  kChildName      = 0,
  kChildTerritory = 1,
  kChildRank      = 2,
  kChildCape      = 3,
  kStyleName      = 8,
  kStyleTerritory = 7,
  kStyleRank      = 0,
  kTextRank       = 531,
  kTextRankKind16 = 61746,
  kTextUnranked   = 537,
  kTextNumber     = 4,  // the number alone
  kRatingNone     = 1000,
  kTimerFadeIn    = 0,
  kTimerFadeOut   = 1,
  // As an unsigned value this is 0xFFFFFF7F: every bit set except bit 7 (128).
  kCapePartMask   = (uint32_t)-129,
  kMapGame        = 1,
};
// The text column starts 4 units right of the cape and takes the rest of the panel, 300 - 100 =
// 200 units.
constexpr float kPanelWidth = 300, kPanelHeight = 96, kCapeSize = 96, kTextX = 100, kGap = 4;
constexpr float kFadeIn = 1.0f, kStay = 10.0f, kFadeOut = 0.5f;

// Borrowed by the display while it is being created: the teams stay the caller's array and must
// not be kept.
struct MatchCreate {
  const uint32_t* teams;
  uint32_t        count;
};

// The teams field holds the count at creation and isn't lowered when a panel goes, so the circle
// stays divided for the original number.
struct Match {
  FrameId  frame;
  uint32_t teams;
};

template <class T>
T* Obj(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}

// The rank the server gave the party's account or guild (0: none) and its
// rating.
uint32_t Rank(uint32_t party) { return MissionCliTeamGetPartyValue(party); }
uint32_t Rating(uint32_t party) { return MissionCliTeamGetPartyValue2(party); }

// The ranks are listed in the order of the teams, and GmMatchOrder fills order with indices into
// that list. With an order of {2, 0, 1} the third team's panel is created first. That sequence
// also sets the fade-in delays and the places on the circle, because ArrangeDisplay walks the
// children.
void BuildPanels(Match* m, const MatchCreate* rec) {
  CArray<uint32_t> ranks, order;
  ranks.SetCount(rec->count);
  order.SetCount(rec->count);
  for (uint32_t i = 0; i < rec->count; ++i)
    ranks[i] = Rank(MissionCliTeamGetParty(rec->teams[i], 0));
  GmMatchOrder(ranks.Ptr(), rec->count, order.Ptr());
  for (uint32_t n = 0; n < rec->count; ++n) {
    // A local whose address is the create parameter: the panel has to read it during FrameCreate,
    // as CreatePanel does when it sets the timer.
    const float delay = GmMatchDelay(n, rec->count);
    // The team's number becomes the child code, from which CreatePanel gets the team back.
    FrameCreate(m->frame, kPanelStyles, (int32_t)rec->teams[order[n]], GmMatchTeamProc,
                reinterpret_cast<uintptr_t>(&delay), nullptr);
    if (!FrameIsValid(m->frame))
      return;
  }
}

void ArrangeDisplay(const Match* m, const FrameArrangeRecord* a) {
  uint32_t n = 0;
  for (FrameId c = FrameGetRelative(m->frame, FRAME_REL_CHILD_FIRST, 0); c;
       c = FrameGetRelative(m->frame, FRAME_REL_CHILD_NEXT, c), ++n) {
    FramePoint size = {0, 0};
    FrameMeasureUnbounded(&size, c);
    float x, y;
    GmMatchPanelCentre(n, m->teams, a->clientWidth, a->clientHeight, &x, &y);
    // Turns the centre into an origin: a 300 by 96 panel centred on (400, 300) is placed at (250,
    // 252).
    FrameSetRectOrigin(c, FramePoint{x - size.x / 2, y - size.y / 2}, size);
  }
}

FrameId Text(FrameId panel, int32_t code, uint32_t styles, const wchar_t* coded, uint32_t textStyle) {
  const FrameId text = FrameCreate(panel, styles, code, CtlTextProc, reinterpret_cast<uintptr_t>(coded), nullptr);
  if (text)
    FrameSetTextStyle(text, textStyle);
  return text;
}

// Nests one coded text in another: the rank as a number, or the unranked text for 0, becomes a
// segment of the line that also carries the rating. A rating of 0 is replaced, so a party with
// rank 12 and no rating shows 12 and 1000.
const wchar_t* RankText(uint32_t party) {
  const uint32_t rank   = Rank(party);
  const uint32_t rating = Rating(party) ? Rating(party) : kRatingNone;
  const wchar_t* rankText = rank ? TextEncodeF(kTextNumber, TEXT_PARAM_NUM1, rank, 0) : TextEncode(kTextUnranked);
  const uint32_t id       = MissionCliGetMissionKind() == 16 ? kTextRankKind16 : kTextRank;
  return TextEncodeF(id, TEXT_PARAM_SEG1, rankText, TEXT_PARAM_NUM1, rating, 0);
}

void CreatePanel(const FrameMsgHdr* hdr, const float* delay) {
  const FrameId  panel = hdr->frameId;
  const uint32_t party = MissionCliTeamGetParty((uint32_t)FrameGetChildCode(panel), 0);
  FrameSetMouseFlags(panel, 0, ~0u);
  // Starts invisible, so that nothing shows during the delay before the fade-in timer fires.
  FrameSetOpacity(panel, 0);
  if (!party) {
    LogMsg(2, "GmMatch: team %d has no party: its panel stays empty", FrameGetChildCode(panel));
    return;
  }
  Text(panel, kChildName, 0, MissionCliTeamGetPartyName(party), kStyleName);
  Text(panel, kChildTerritory, kTerritoryStyles,
       TextEncode(UiGetTerritoryTextId((int32_t)MissionCliTeamGetPartyExtra(party))), kStyleTerritory);
  Text(panel, kChildRank, 0, RankText(party), kStyleRank);
  if (const FrameId cape = FrameCreate(panel, kCapeStyles, kChildCape, GmDollProc, 0, nullptr)) {
    FrameSubclass(cape, UiCtlPanelBorderProc, 1);
    FrameSetMouseFlags(cape, 0, ~0u);
    FrameSetRectOrigin(cape, FramePoint{0, 0}, FramePoint{kCapeSize, kCapeSize});
    // The fallback is chosen before the colour is used, because it is needed twice: converted to
    // ARGB for the background and as an index for the team colour.
    uint32_t colour = MissionCliPartyGetColor(party);
    if (!colour) {
      LogMsg(2, "GmMatch: party %u has no colour: colour %u", party, (uint32_t)GM_MATCH_TEAM_COLOR_NONE);
      colour = GM_MATCH_TEAM_COLOR_NONE;
    }
    CtlSendValue(cape, DOLL_MSG_SET_PART_MASK, kCapePartMask);
    uint32_t background[2] = {ConstColorGetArgb(colour), 1};
    FrameSendMessage(cape, DOLL_MSG_SET_BACKGROUND_COLOR, background, nullptr);
    FrameSendMessage(cape, DOLL_MSG_SET_EMBLEM, const_cast<uint32_t*>(MissionCliPartyGetTabard(party)), nullptr);
    CtlSendValue(cape, DOLL_MSG_SET_TEAM_COLOR, colour);
    uint32_t framing[2] = {1, 1};
    FrameSendMessage(cape, DOLL_MSG_SET_FRAMING, framing, nullptr);
    // The doll keeps a fade value of its own. It starts at 0 like the panel's opacity, and the
    // FRAME_MSG_TIME_ELAPSED case then copies the opacity into it.
    float fade = 0;
    FrameSendMessage(cape, DOLL_MSG_SET_FADE, &fade, nullptr);
  }
  // Creating the children and sending the messages above may have ended with the panel destroyed,
  // which leaves nothing to time.
  if (!FrameIsValid(panel))
    return;
  FrameRegisterMessage(panel, FRAME_MSG_TIME_ELAPSED);
  FrameKillTimer(panel, kTimerFadeIn);
  FrameSetTimer(panel, kTimerFadeIn, *delay);
}

// Stacks the texts upwards from the panel's lower edge: the name at the bottom, then the
// territory, then the rank. With heights of 20, 14 and 14 their tops are at 76, 58 and 40. A panel
// without a name has no texts to place.
void ArrangePanel(FrameId panel, const FrameArrangeRecord* a) {
  const FrameId name = FrameGetChild(panel, kChildName);
  if (!name)
    return;
  const float width = a->clientWidth - kTextX;
  FramePoint  size  = {0, 0};
  // Offers the name a height of two lines, so a long one can wrap once.
  FrameMeasure(&size, name, FramePoint{width, 2 * FrameGetTextStyleFontHeight(kStyleName)});
  float y = kPanelHeight - size.y;
  FrameSetRectOrigin(name, FramePoint{kTextX, y}, FramePoint{width, size.y});
  for (int32_t code : {(int32_t)kChildTerritory, (int32_t)kChildRank}) {
    const FrameId text = FrameGetChild(panel, code);
    if (!text)
      continue;
    FrameMeasure(&size, text, FramePoint{width, kPanelHeight});
    y -= kGap + size.y;
    FrameSetRectOrigin(text, FramePoint{kTextX, y}, FramePoint{width, size.y});
  }
}

}  // namespace

void GmMatchShow(FrameId parent) {
  if (MissionCliGetMap() != kMapGame)
    return;
  const uint32_t kind = MissionCliGetMissionKind();
  // Other mission kinds show no display, even on a game map.
  if (kind != 3 && kind != 12 && kind != 16)
    return;
  CArray<uint32_t> tokens, teams;
  MissionCliTeamListTokens(&tokens);
  // Several tokens can name the same team; 5, 6, 5 becomes 5, 6. Since the team's number is the
  // panel's child code, a repeated one would give two panels the same code.
  for (uint32_t token : tokens) {
    bool seen = false;
    for (uint32_t team : teams)
      seen = seen || team == token;
    if (!seen)
      teams.Add(token);
  }
  GmMatchShowTeams(parent, teams.Ptr(), teams.Count());
}

// Teams without a party are dropped before the count is taken, so the circle and the delays are
// worked out for the panels that will really appear.
void GmMatchShowTeams(FrameId parent, const uint32_t* teams, uint32_t count) {
  CArray<uint32_t> kept;
  for (uint32_t i = 0; i < count; ++i)
    if (MissionCliTeamGetParty(teams[i], 0))
      kept.Add(teams[i]);
    else
      LogMsg(2, "GmMatch: team %u has no party: left out", teams[i]);
  // One side alone is no match-up. Returning before the old display is destroyed leaves a display
  // that is already open untouched.
  if (kept.Count() < 2)
    return;
  if (FrameId old = FrameGetChild(parent, 0))
    FrameDestroy(old);
  // The record and the array it points to are locals, which is enough because the display builds
  // its panels while FrameCreate runs.
  MatchCreate rec = {kept.Ptr(), kept.Count()};
  FrameCreate(parent, kDisplayStyles, 0, GmMatchProc, reinterpret_cast<uintptr_t>(&rec), nullptr);
}

int GmMatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Match* m = Obj<Match>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!m, "!obj");
      const auto* create = static_cast<const FrameCreateRecord*>(data);
      ASSERTMSG(create && create->createParam, "data.createParam");
      const auto* rec = reinterpret_cast<const MatchCreate*>(create->createParam);
      ASSERTMSG(rec->count, "teamCount");
      // Set before BuildPanels, which needs the frame, and so that a notification from a panel
      // finds the object.
      m           = new Match{hdr->frameId, rec->count};
      *hdr->param = reinterpret_cast<uintptr_t>(m);
      FrameSetMouseFlags(m->frame, 0, ~0u);
      BuildPanels(m, rec);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete m;
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      // The panel being destroyed is still among the children here, so being both the first and
      // the last means no other is left. The display then goes through a fade of zero length
      // instead of being destroyed directly within its child's notification.
      if (m && n && n->notifyId == FRAME_NOTIFY_DESTROYING &&
          FrameGetRelative(m->frame, FRAME_REL_CHILD_FIRST, 0) == n->childId &&
          FrameGetRelative(m->frame, FRAME_REL_CHILD_LAST, 0) == n->childId)
        FrameFadeOpacity(m->frame, FrameGetOpacity(m->frame), 0, 0, FRAME_FADE_DESTROY);
      break;
    }
    case FRAME_MSG_ARRANGE:
      if (m && data)
        ArrangeDisplay(m, static_cast<const FrameArrangeRecord*>(data));
      // Returned even without data, so the next procedure doesn't arrange the panels.
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmMatchTeamProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlTipProc;
      return 1;
    case FRAME_MSG_CREATE: {
      const auto* create = static_cast<const FrameCreateRecord*>(data);
      ASSERTMSG(create && create->createParam, "data.createParam");
      CreatePanel(hdr, reinterpret_cast<const float*>(create->createParam));
      break;
    }
    case FRAME_MSG_TIMER: {
      const auto* t = static_cast<const FrameTimerMsg*>(data);
      if (!t)
        break;
      // The first timer starts the second, so each panel's stay counts from its own delay. The 10
      // seconds begin together with the fade-in and include its 1 second, which leaves about 9 at
      // full opacity before the half-second fade that destroys the panel.
      if (t->timerId == kTimerFadeIn) {
        FrameFadeOpacity(hdr->frameId, 0, 1, kFadeIn, 0);
        FrameKillTimer(hdr->frameId, kTimerFadeOut);
        FrameSetTimer(hdr->frameId, kTimerFadeOut, kStay);
      } else if (t->timerId == kTimerFadeOut) {
        FrameFadeOpacity(hdr->frameId, 1, 0, kFadeOut, FRAME_FADE_DESTROY);
      }
      return 1;
    }
    case FRAME_MSG_TIME_ELAPSED:
      // Runs as time passes, so the cape follows both fades. A panel without a cape has nothing to
      // update.
      if (FrameId cape = FrameGetChild(hdr->frameId, kChildCape)) {
        float opacity = FrameGetOpacity(hdr->frameId);
        FrameSendMessage(cape, DOLL_MSG_SET_FADE, &opacity, nullptr);
      }
      break;
    case FRAME_MSG_ARRANGE:
      if (data)
        ArrangePanel(hdr->frameId, static_cast<const FrameArrangeRecord*>(data));
      break;
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      if (m) {
        // A fixed size whatever room is offered. ArrangePanel measures upwards from kPanelHeight,
        // not from the client height, so the two have to agree.
        m->size[0] = kPanelWidth;
        m->size[1] = kPanelHeight;
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
