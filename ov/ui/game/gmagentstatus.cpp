// The agent status pane (GmStatProc, the view's "StatHealth" and
// "StatEnergy" and the target pane's child): an agent's name, health and
// energy bars and marks.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/controls/controls.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmagentbar.h"
#include "ov/ui/game/gmcoreaction.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Keeps a heap record of agent, player and state flags for each pane and drives its child frames
// from it. OnCreate builds the children that the style bits ask for, then passes through SetAgent,
// which works out the flags afresh and hands the agent to the children. Later messages change
// single flags and call UpdateLook for the colours, while UpdateBars reads health and energy again
// on each time tick. Children are optional, so they are looked up by code and skipped when absent.
enum : uint32_t {
  kFlagDead     = 1,
  kFlagInactive = 2,
  kFlagHover    = 4,
  kFlagInvalid  = 8,
  kFlagTarget   = 16,
  kMouseFlags   = 17,
  kAvMsgCharFlags = 0x10000009,  // {agent, character flags, changed flags}
};
enum : int32_t { kChildAction = 0, kChildMark = 1, kChildName = 2, kChildHealth = 3, kChildEnergy = 4, kChildDot = 5 };
enum : uint32_t {
  kMsgBarValue = CTL_PROGRESS_MSG_SET_CURRENT,  // 72
  kMsgBarText  = CTL_PROGRESS_MSG_SET_CODED,    // 76
  kMsgBarCap   = UI_CTL_PROGRESS_STAT_MSG_SET_CAP,
  kMsgBarPips  = UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS,
  kMsgBarSkin  = UI_CTL_PROGRESS_STAT_MSG_SET_SKIN,
  kMsgBarBack  = UI_CTL_PROGRESS_STAT_MSG_SET_COLOR,
  kMsgBarHover = UI_CTL_PROGRESS_STAT_MSG_STATUS_0,
  kMsgBarTarget = UI_CTL_PROGRESS_STAT_MSG_STATUS_1,
  kMsgNameColour = 71,
  kMsgNameActive = 72,
  kMsgNameFlags  = 73,
  kMsgNameAgent  = 70,
  kMsgNamePlayer = 74,
};
// Indexed by UpdateLook: 0 plain, 1 inactive, 2 dead, 3 invalid, 4 target.
const uint32_t kNameColour[] = {0xFFFFFFFF, 0xFF808080, 0xFFA0A0A0, 0xFFC0C0C0, 0xFFFFEB46};

// The frame's param slot owns this record: OnCreate allocates it and the destroy message deletes
// it. A player other than 0 means the pane follows a player, and agent is then the one looked up
// for that player.
struct StatusRecord {
  FrameId  frame;
  uint32_t agent, player, flags;
};

// Null when there is no param slot and also when the slot holds 0, as it does once the pane is
// destroyed.
StatusRecord* Rec(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<StatusRecord*>(*hdr->param) : nullptr; }
// Packs a plain number into the message pointer. The receiver has to cast it back and must not
// dereference it.
void*         Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }
bool          Style(const StatusRecord* rec, uint32_t s) { return FrameTestStyles(rec->frame, s) != 0; }
bool          InOutpost() { return MissionCliGetMap() == MISSION_MAP_OUTPOST; }

// The party mark: a ready member of the own party, beside the name.
HFrameImageList s_markImages;
// Counts the living marks, which share one image list: the first loads it and the last releases
// it.
uint32_t        s_markUsers;

int MarkProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      if (s_markUsers++ == 0) {
        wchar_t name[3];
        FileIdToName(301080, name);
        s_markImages = FrameImageListCreateFromArt(2, 7, 18, GrDims{32, 32}, GrDims{128, 32}, name, 3);
      }
      break;
    case FRAME_MSG_DESTROY:
      // The test before the decrement keeps an unmatched destroy from wrapping the unsigned count.
      if (s_markUsers && --s_markUsers == 0) {
        HandleRelease(s_markImages);
        s_markImages = nullptr;
      }
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (s_markImages && (build->layers & 1u))
        FrameAddImageListImage(hdr->frameId, MathRect{0, 0, build->clientWidth, build->clientHeight}, s_markImages, 1,
                               0, nullptr);
      break;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      if (m && m->size)
        m->size[0] = m->size[1] = 24;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Only for another member of the own party, in an outpost, not observing;
// shown while the member is ready.
void UpdateMark(const StatusRecord* rec) {
  const uint32_t party = PartyCliGetOwnPartyId();
  uint32_t       index = 0;
  // The own player is left out, and a pane that follows only an agent has player 0 and gets no
  // mark. The index is filled in by the lookup but not used.
  const bool     wanted = rec->player && rec->player != MissionCliGetPlayerId() && InOutpost() &&
                      !MissionCliIsObserver() && PartyCliFindPlayer(party, rec->player, &index);
  FrameId mark = FrameGetChild(rec->frame, kChildMark);
  // The mark is destroyed, not just hidden, because Arrange reserves its 24 units whenever the
  // child exists. A member who isn't ready keeps a hidden mark, so the name stays at 27 and
  // doesn't jump when readiness changes.
  if (!wanted) {
    if (mark)
      FrameDestroy(mark);
    return;
  }
  if (!mark && (mark = FrameCreate(rec->frame, 0, kChildMark, MarkProc, 0, nullptr)) != 0)
    FrameSetLayer(mark, 1);
  if (mark)
    FrameShow(mark, PartyCliIsPlayerReady(party, rec->player));
}

void SendBar(FrameId bar, const GmAgentBar& b) {
  FrameSendMessage(bar, kMsgBarValue, Word(b.value), nullptr);
  // A null text is sent when there is no number, so a number shown earlier doesn't stay on the
  // bar.
  FrameSendMessage(bar, kMsgBarText,
                   b.hasNumber ? const_cast<wchar_t*>(TextEncodeF(4, TEXT_PARAM_NUM1, b.number, 0)) : nullptr, nullptr);
  FrameSendMessage(bar, kMsgBarCap, Word(b.lowMax), nullptr);
  FrameSendMessage(bar, kMsgBarPips, Word((uint32_t)b.pips), nullptr);
  FrameSendMessage(bar, kMsgBarBack, Word(b.backColour), nullptr);
  FrameSendMessage(bar, kMsgBarSkin, Word(b.colour), nullptr);
}

// Sends the current stats to whichever bars exist. The inactive test comes first, so time ticks
// can't bring values back to an inactive pane. Reset colour 2 marks inactive, 8 an agent without
// stats.
void UpdateBars(const StatusRecord* rec) {
  const bool inactive = rec->flags & kFlagInactive;
  const bool numbers  = Style(rec, 0x80000);
  if (FrameId bar = FrameGetChild(rec->frame, kChildEnergy)) {
    AvCharStat stat = {};
    if (inactive)
      SendBar(bar, GmAgentBarReset(2));
    else if (rec->agent && AvIsCharacter(rec->agent) && AvGetEnergy(rec->agent, &stat))
      SendBar(bar, GmAgentBarSet(stat, 3, 8, 0.33f, 0, 0, numbers));
    else
      SendBar(bar, GmAgentBarReset(8));
  }
  if (FrameId bar = FrameGetChild(rec->frame, kChildHealth)) {
    AvCharStat stat = {};
    if (inactive) {
      SendBar(bar, GmAgentBarReset(2));
    } else if (rec->agent && AvIsCharacter(rec->agent) && AvGetHealth(rec->agent, &stat)) {
      uint32_t colour = GmAgentHealthColour(stat.flags), back = 8;
      // With this style the health colour from the stat flags is overridden by 5, and the team
      // shows in the background instead, or 7 once the agent no longer validates.
      if (Style(rec, 0x100000)) {
        colour = 5;
        back   = AvValidate(rec->agent) ? AvGetTeamColorIndex(rec->agent) : 7;
      }
      // The 2 is the health one pip stands for: a rate of 0.25 on a maximum of 480 gives 0.25 *
      // 480 / 2 = 60 pips. Energy uses 0.33 above. Stat flag 0x20 scales the bar to 0.8, so half
      // health is 819 instead of 1024.
      SendBar(bar, GmAgentBarSet(stat, colour, back, 2, 1, GmAgentHealthScale(stat.flags), numbers));
    } else if (Style(rec, 0x400000)) {
      // Panes with this style show a made-up full stat, 1 of 1, where the others would show an
      // empty bar.
      SendBar(bar, GmAgentBarSet(AvCharStat{1, 1, 0, 1, 0}, 5, 8, 2, 1, 0, numbers));
    } else {
      SendBar(bar, GmAgentBarReset(8));
    }
  }
}

// Derives everything from rec->flags, so callers change the flags first and then call this. Only
// one name colour applies and the first match wins: inactive, dead, invalid, target. A dead target
// is therefore drawn in the dead colour, and the target colour also needs style 0x8000.
void UpdateLook(const StatusRecord* rec) {
  if (Style(rec, 0x8000))
    for (int32_t code : {kChildHealth, kChildEnergy})
      if (FrameId bar = FrameGetChild(rec->frame, code)) {
        FrameSendMessage(bar, kMsgBarHover, Word((rec->flags & kFlagHover) ? 1 : 0), nullptr);
        FrameSendMessage(bar, kMsgBarTarget, Word((rec->flags & kFlagTarget) ? 1 : 0), nullptr);
      }
  uint32_t colour = kNameColour[0];
  if (rec->flags & kFlagInactive)
    colour = kNameColour[1];
  else if (rec->flags & kFlagDead)
    colour = kNameColour[2];
  else if (rec->flags & kFlagInvalid)
    colour = kNameColour[3];
  else if ((rec->flags & kFlagTarget) && Style(rec, 0x8000))
    colour = kNameColour[4];
  if (FrameId name = FrameGetChild(rec->frame, kChildName))
    FrameSendMessage(name, kMsgNameColour, Word(colour), nullptr);
}

void ApplyManualTarget(StatusRecord* rec, uint32_t manual) {
  // The agent test matters because a manual target of 0 means none; without it an empty pane would
  // count as the target.
  const bool isTarget = rec->agent && rec->agent == manual;
  // In an outpost, losing the manual target leaves the flag as it is; message 73 or a new SetAgent
  // can still clear it.
  if (!isTarget && InOutpost())
    return;
  const uint32_t flags = isTarget ? rec->flags | kFlagTarget : rec->flags & ~kFlagTarget;
  // Stops here when nothing changed, so the notification below goes out once per change and not on
  // every target message.
  if (flags == rec->flags)
    return;
  rec->flags = flags;
  UpdateLook(rec);
  if (isTarget && InOutpost())
    FrameNotify(rec->frame, 6, 1, nullptr);
}

// Points the pane at another agent or player. The children must exist already, since each one is
// sent its new agent here and isn't told again.
void SetAgent(StatusRecord* rec, uint32_t agent, uint32_t player) {
  // Only a real change empties the bars first; sending the same agent again goes straight to the
  // refresh at the end.
  if (agent != rec->agent)
    for (int32_t code : {kChildHealth, kChildEnergy})
      if (FrameId bar = FrameGetChild(rec->frame, code))
        SendBar(bar, GmAgentBarReset(8));
  rec->agent  = agent;
  rec->player = player;
  // Only hover carries over, as it depends on the mouse and not on the agent. Dead, invalid and
  // target are worked out again and inactive is dropped, so a pane given an agent is active once
  // more.
  uint32_t flags = rec->flags & kFlagHover;
  if (agent && (AvGetCharFlags(agent) & 0x10))
    flags |= kFlagDead;
  if (Style(rec, 0x40000) && !AvValidate(agent))
    flags |= kFlagInvalid;
  if (agent && agent == AvGetManualTarget())
    flags |= kFlagTarget;
  rec->flags = flags;
  UpdateLook(rec);
  // The name child takes players and agents by different messages, so the number sent has to match
  // the message chosen.
  if (FrameId name = FrameGetChild(rec->frame, kChildName))
    FrameSendMessage(name, player ? kMsgNamePlayer : kMsgNameAgent, Word(player ? player : agent), nullptr);
  UpdateMark(rec);
  if (FrameId action = FrameGetChild(rec->frame, kChildAction))
    FrameSendMessage(action, GM_CORE_ACTION_MSG_AGENT, Word(agent), nullptr);
  if (FrameId dot = FrameGetChild(rec->frame, kChildDot)) {
    FrameSendMessage(dot, 70, Word(agent), nullptr);
    FrameShow(dot, !(rec->flags & kFlagInactive));
  }
  // Gives back the mouse input that SetActive may have taken away.
  FrameSetMouseFlags(rec->frame, kMouseFlags, 0);
  UpdateBars(rec);
  // The mark may have come or gone and the dot may have been shown, and both move the edges of the
  // name.
  FrameInvalidateLayout(rec->frame);
}

void SetActive(StatusRecord* rec, uint32_t v) {
  const uint32_t flags = v ? rec->flags & ~kFlagInactive : rec->flags | kFlagInactive;
  if (flags == rec->flags)
    return;
  rec->flags = flags;
  if (FrameId dot = FrameGetChild(rec->frame, kChildDot))
    FrameShow(dot, v != 0);
  if (FrameId name = FrameGetChild(rec->frame, kChildName))
    FrameSendMessage(name, kMsgNameActive, Word(v), nullptr);
  // An inactive pane ignores the mouse only in a game map; elsewhere it can still be clicked.
  if (v || MissionCliGetMap() != MISSION_MAP_GAME)
    FrameSetMouseFlags(rec->frame, kMouseFlags, 0);
  else
    FrameSetMouseFlags(rec->frame, 0, ~0u);
  // Refreshes at once, so the bars don't keep old values until the next tick.
  UpdateBars(rec);
  UpdateLook(rec);
}

// Announces the agent if the key is held, and in either case broadcasts a selection. Bars-only
// panes (0x80000) send 6 for a click and 7 for a double click; the others send 6 and 3.
void Click(StatusRecord* rec, bool doubleClick) {
  const bool bars = Style(rec, 0x30000);
  uint32_t   flags;
  if (Style(rec, 0x80000)) {
    flags = 6 | (doubleClick ? 1 : 0);
    if (bars && rec->agent && GmChatIsAnnounceKeyHeld() && AvIsCharacter(rec->agent)) {
      // A dead agent gets the single announcement 0 in place of its bars. Otherwise each bar style
      // adds its own, so a pane with both health and energy announces 5 and then 1.
      if (rec->flags & kFlagDead) {
        CharCliAnnounce(0, rec->agent);
      } else {
        if (Style(rec, 0x20000))
          CharCliAnnounce(5, rec->agent);
        if (Style(rec, 0x10000))
          CharCliAnnounce(1, rec->agent);
      }
    }
  } else {
    flags = doubleClick ? 3 : 6;
  }
  // The second field carries a player number or an agent number, and the message id chosen below
  // tells the receiver which.
  UiMsgGameSelect msg = {flags, rec->player ? rec->player : rec->agent};
  FrameBroadcastMessage(rec->player ? UI_MSG_GAME_SELECT_PLAYER : UI_MSG_GAME_SELECT, &msg, nullptr);
  if (InOutpost())
    FrameNotify(rec->frame, 6, 1, nullptr);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  StatusRecord* rec = new StatusRecord{hdr->frameId, 0, 0, 0};
  *hdr->param       = reinterpret_cast<uintptr_t>(rec);
  const FrameId frame = hdr->frameId;
  // Bars-only panes get no name here and no dot further down.
  if (!Style(rec, 0x80000)) {
    uint32_t nameStyles = Style(rec, 0x1000) ? 0x1100 : 0x100;
    if (Style(rec, 0x200000))
      nameStyles |= 0x4000;
    if (Style(rec, 0x400000))
      nameStyles |= 0x8000;
    if (FrameId name = FrameCreate(frame, nameStyles, kChildName, GmAgentDollNameProc, 0, nullptr))
      FrameSendMessage(name, kMsgNameFlags, Word(0x10), nullptr);
  }
  uint32_t barStyles = Style(rec, 0x2000) ? 0x18100 : 0x8100;
  if (Style(rec, 0x200000))
    barStyles |= 0x20000;
  for (auto [style, code] : {std::pair{0x20000u, kChildHealth}, std::pair{0x10000u, kChildEnergy}})
    if (Style(rec, style))
      if (FrameId bar = FrameCreate(frame, barStyles, code, UiCtlProgressStatProc, 0, nullptr)) {
        FrameSetLayer(bar, -1);
        // The maximum is set before SetAgent below sends the first values, which are measured
        // against it.
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, Word(GM_AGENT_BAR_FULL), nullptr);
      }
  if (Style(rec, 0x4000))
    FrameCreate(frame, 256, kChildAction, GmCoreActionProc, 0, nullptr);
  if (!Style(rec, 0x80000) && !Style(rec, 0x1000))
    FrameCreate(frame, 256, kChildDot, GmAgentStatusDotProc, 0, nullptr);
  // Runs after the children are created because it sends them the agent. The pane always starts
  // without a player.
  SetAgent(rec, c ? (uint32_t)c->createParam : 0, 0);
  // Only panes with a bar need the tick, as the stats are polled there.
  if (Style(rec, 0x30000))
    FrameRegisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
  for (uint32_t m : {(uint32_t)AV_MSG_CHAR_CREATED, (uint32_t)AV_MSG_CHAR_REMOVED, (uint32_t)kAvMsgCharFlags, (uint32_t)AV_MSG_TARGET,
                     (uint32_t)UI_MSG_PARTY_PLAYER_READY})
    FrameRegisterMessage(frame, m);
}

void Arrange(const StatusRecord* rec, float w, float h) {
  const FrameId health = FrameGetChild(rec->frame, kChildHealth), energy = FrameGetChild(rec->frame, kChildEnergy);
  float         barsBottom = h;
  // With both bars, energy takes the last 12 units and health the rest: at a height of 30, health
  // gets 0 to 18 and energy 18 to 30. A single bar fills the pane.
  if (energy && health) {
    FrameSetRectOrigin(energy, FramePoint{0, h - 12}, FramePoint{w, 12});
    barsBottom = h - 12;
  } else if (energy) {
    FrameSetRectOrigin(energy, FramePoint{0, 0}, FramePoint{w, h});
  }
  if (health)
    FrameSetRectOrigin(health, FramePoint{0, 0}, FramePoint{w, barsBottom});
  float right = w - 4;
  if (FrameId action = FrameGetChild(rec->frame, kChildAction)) {
    FrameSetRectOrigin(action, FramePoint{right - barsBottom, 0}, FramePoint{barsBottom, barsBottom});
    right -= barsBottom;
  }
  float       nameRight = right;
  if (FrameId dot = FrameGetChild(rec->frame, kChildDot)) {
    // A hidden dot takes no room, so the name may run through to the right edge.
    if (FrameIsShown(dot)) {
      FramePoint m = {0, 0};
      FrameMeasure(&m, dot, FramePoint{w, barsBottom});
      FrameSetRectOrigin(dot, FramePoint{right - m.x, (barsBottom - m.y) / 2}, m);
      nameRight = right - m.x;
    }
  }
  float nameLeft = 3;
  if (FrameId mark = FrameGetChild(rec->frame, kChildMark)) {
    FrameSetRectOrigin(mark, FramePoint{3, (barsBottom - 24) / 2}, FramePoint{24, 24});
    nameLeft = 3 + 24;
  }
  // The width stops at 0 when a narrow pane leaves no room between the left and right edges.
  if (FrameId name = FrameGetChild(rec->frame, kChildName))
    FrameSetRectOrigin(name, FramePoint{nameLeft, 0},
                       FramePoint{nameRight > nameLeft ? nameRight - nameLeft : 0, barsBottom});
}

}  // namespace

// Messages answered with 1 end here; those that break out are also passed to the next procedure.
// Broadcast handlers test the record for null, whereas those for messages sent to the pane rely on
// creation having stored it.
int GmStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      // The slot is zeroed after the delete so that a later Rec gives null and not a dangling
      // pointer.
      delete Rec(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_TIME_ELAPSED:
      if (StatusRecord* rec = Rec(hdr))
        UpdateBars(rec);
      break;
    case FRAME_MSG_ENABLE:
      FrameSetMouseFlags(hdr->frameId, data ? kMouseFlags : 0, data ? 0 : ~0u);
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // Other buttons do nothing but are still consumed by the return below.
      if (m && m->button == 0)
        Click(Rec(hdr), m->doubleClick != 0);
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER: {
      StatusRecord* rec = Rec(hdr);
      rec->flags        = data ? rec->flags | kFlagHover : rec->flags & ~kFlagHover;
      UpdateLook(rec);
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Arrange(Rec(hdr), a->clientWidth, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      if (!m || !m->size)
        break;
      const StatusRecord* rec = Rec(hdr);
      float w = m->availWidth, h = 22;
      if (Style(rec, 0x2000)) {
        // The longer side stays; the other is 0.08 of it, 4 at least.
        const bool  wide  = m->availWidth >= m->availHeight;
        const float avail = wide ? m->availHeight : m->availWidth;
        float       other = (wide ? m->availWidth : m->availHeight) * 0.08f;
        // Capped by the room first, then raised to 4, so the minimum wins. At 200 x 30 the height
        // is 200 * 0.08 = 16; at 1000 x 30 the 80 is cut to 30; at 40 x 30 the 3.2 becomes 4.
        other             = other > avail ? avail : other;
        other             = other < 4 ? 4 : other;
        w                 = wide ? m->availWidth : other;
        h                 = wide ? other : m->availHeight;
      }
      // Adds the 12 units that Arrange takes for energy, so health keeps the height worked out
      // above: 22 becomes 34.
      if (FrameGetChild(rec->frame, kChildHealth) && FrameGetChild(rec->frame, kChildEnergy))
        h += 12;
      m->size[0] = w;
      m->size[1] = h;
      return 1;
    }
    case 70:
      // Passing player 0 also ends the following of a player set by message 72.
      SetAgent(Rec(hdr), (uint32_t)reinterpret_cast<uintptr_t>(data), 0);
      return 1;
    case 71:
      SetActive(Rec(hdr), (uint32_t)reinterpret_cast<uintptr_t>(data));
      return 1;
    case 72: {
      const uint32_t player = (uint32_t)reinterpret_cast<uintptr_t>(data);
      // The player's agent is looked up once, now; the pane keeps that agent until it is sent
      // another.
      SetAgent(Rec(hdr), player ? CharCliGetPlayerAgent(player) : 0, player);
      return 1;
    }
    case 73: {
      StatusRecord* rec = Rec(hdr);
      // Sets the mark as told, without comparing against the manual target. A later SetAgent works
      // it out again.
      rec->flags        = data ? rec->flags | kFlagTarget : rec->flags & ~kFlagTarget;
      UpdateLook(rec);
      return 1;
    }
    case 74:
    case 75:
      // Forwarded one number higher, 74 as 75 and 75 as 76, because the name child already uses 74
      // for its player.
      if (FrameId name = FrameGetChild(hdr->frameId, kChildName))
        FrameSendMessage(name, hdr->msgId + 1, data, nullptr);
      return 1;
    case AV_MSG_CHAR_CREATED:
    case AV_MSG_CHAR_REMOVED: {
      StatusRecord*  rec   = Rec(hdr);
      // The agent view points at its agent; other senders pass the word.
      const uintptr_t v     = reinterpret_cast<uintptr_t>(data);
      // Null counts as a small number here, so it gives agent 0, which the test below rejects, and
      // is not dereferenced.
      const uint32_t  agent = v < 0x10000 ? (uint32_t)v : *static_cast<const uint32_t*>(data);
      if (rec && Style(rec, 0x40000) && agent && agent == rec->agent) {
        rec->flags = hdr->msgId == AV_MSG_CHAR_CREATED ? rec->flags & ~kFlagInvalid : rec->flags | kFlagInvalid;
        UpdateLook(rec);
      }
      break;
    }
    case kAvMsgCharFlags: {
      StatusRecord*   rec = Rec(hdr);
      const uint32_t* m   = static_cast<const uint32_t*>(data);
      // The third word says which bits changed. Unless it holds 0x10, the dead bit is left alone,
      // whatever the second word says.
      if (rec && m && m[0] == rec->agent && (m[2] & 0x10)) {
        rec->flags = (m[1] & 0x10) ? rec->flags | kFlagDead : rec->flags & ~kFlagDead;
        UpdateLook(rec);
      }
      break;
    }
    case AV_MSG_TARGET: {
      if (StatusRecord* rec = Rec(hdr))
        ApplyManualTarget(rec, AvGetManualTarget());
      break;
    }
    case UI_MSG_PARTY_PLAYER_READY: {
      StatusRecord*         rec = Rec(hdr);
      const PartyMsgPlayer* m   = static_cast<const PartyMsgPlayer*>(data);
      // Party 0 is accepted as the own party. Readiness of other players or parties leaves the
      // mark untouched.
      if (rec && rec->player && m && m->player && m->player->playerId == rec->player &&
          (m->party == 0 || m->party == PartyCliGetOwnPartyId())) {
        UpdateMark(rec);
        FrameInvalidateLayout(rec->frame);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
