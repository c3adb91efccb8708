// The mission status pane ("MissionStatus"'s placement item): up to three
// status lines (the party's redirect line 1, the party-wait line 2 and the
// game clock line 3), each with a text, a clock and up to three buttons,
// over the score boxes, which show only while neither line 1 nor line 2
// does. Three lines, which three independent server messages can make,
// are all laid out.
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"
#include "ov/ui/game/score/scorebox.h"

namespace {

// The two timer ids may both be 0 because they belong to different frames: the clock timer to a
// line, the fade-in timer to the pane.
enum : uint32_t {
  UI_MSG_STATUS_BUTTON2_QUERY = 0x10000186,  // reply word: 0 enables button 2
  UI_MSG_STATUS_BUTTON2       = 0x10000187,  // {line id}
  UI_MSG_STATUS_BUTTON2_STATE = 0x10000188,  // {value}: 0 enables button 2
  UI_MSG_STATUS_BUTTON0       = 0x100001A2,  // {line id}
  kTimerClock                 = 0,
  kTimerFadeIn                = 0,
  kTextNoName                 = 3,
  kTextLeaderWait             = 59834,
};
constexpr float    kTextMaxWidth   = 300;
constexpr float    kButtonMinWidth = 100;
constexpr uint32_t kButtonText[3] = {1210, 24, 63139};
// Buttons in their order down the line.
constexpr int32_t  kButtonOrder[3] = {GM_STATUS_CHILD_BUTTON2, GM_STATUS_CHILD_BUTTON0, GM_STATUS_CHILD_BUTTON1};

// State of one line frame, allocated at its creation and deleted with it. A null classProc means
// that no look has been installed yet; shown starts at a value that stands for no displayed time
// so far.
struct Line {
  FrameId  frame     = 0;
  uint32_t classIndex = 0;
  FrameProc classProc = nullptr;
  uint32_t lineId    = 0;
  uint32_t flags     = 0;
  uint32_t timerType = GM_TIMER_NONE;
  double   t         = 0;
  uint32_t shown     = ~0u;
};

int InsetsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_GET_INSETS && result) {
    *static_cast<MathRect*>(result) = MathRect{7, 9, 7, 9};
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// A missing child is simply ignored, so callers can ask for a removal without checking first.
void DestroyChild(FrameId frame, int32_t code) {
  if (FrameId child = FrameGetChild(frame, code))
    FrameDestroy(child);
}

// Returns the existing child if there is one, so a new record changes the text in place. The
// styles take effect only when the child is created.
FrameId TextChild(FrameId frame, int32_t code, uint32_t styles) {
  if (FrameId child = FrameGetChild(frame, code))
    return child;
  FrameId child = FrameCreate(frame, styles, code, CtlTextProc, 0, nullptr);
  if (child) {
    FrameSetTextStyle(child, 8);
    CtlSendValue(child, CTLTEXT_MSG_SET_EFFECTS, 8);
  }
  return child;
}

// All three buttons are destroyed and those in the flags made anew. This also drops their enabled
// and blinking states, which is why button 2 asks for its state again below.
void RebuildButtons(Line* l) {
  for (int32_t code : kButtonOrder)
    DestroyChild(l->frame, code);
  if (l->flags & GM_STATUS_BUTTON_2) {
    if (FrameId b = FrameCreate(l->frame, 0x20300, GM_STATUS_CHILD_BUTTON2, UiCtlBtnProc,
                                (uintptr_t)TextEncode(kButtonText[2]), nullptr)) {
      uint32_t reply = 0;
      // The reply starts at 0, so the button is enabled when nobody answers the query.
      FrameBroadcastMessage(UI_MSG_STATUS_BUTTON2_QUERY, nullptr, &reply);
      FrameEnable(b, reply == 0);
    }
  }
  if (l->flags & GM_STATUS_BUTTON_0) {
    if (FrameId b = FrameCreate(l->frame, 0x20300, GM_STATUS_CHILD_BUTTON0, UiCtlBtnProc,
                                (uintptr_t)TextEncode(kButtonText[0]), nullptr))
      if (l->flags & GM_STATUS_FLASHING) {
        float seconds = 0.5f;
        FrameSendMessage(b, CTL_BTN_MSG_BLINK, &seconds, nullptr);
      }
  }
  if (l->flags & GM_STATUS_BUTTON_1)
    FrameCreate(l->frame, 0x20300, GM_STATUS_CHILD_BUTTON1, UiCtlBtnProc, (uintptr_t)TextEncode(kButtonText[1]),
                nullptr);
  FrameInvalidateLayout(l->frame);
}

// Advances the clock by the elapsed time and starts the next quarter-second wait. Only the mission
// type reads the mission clock; for the other types GmStatusClockStep gets 0 milliseconds.
void RefreshClock(Line* l, bool forced, double elapsed) {
  uint32_t ms = 0;
  if (l->timerType == GM_TIMER_MISSION)
    MissionCliGetClock(&ms);
  l->t                 = GmStatusClockStep(l->timerType, l->t, elapsed, ms);
  const uint32_t shown = GmStatusClockShown(l->t);
  // The timer fires about four times for each second of the clock, so the text is written only
  // when the displayed value changes, or when a new record forces it.
  if (forced || shown != l->shown) {
    l->shown             = shown;
    const uint32_t flags = GmStatusClockFlags(l->flags, l->timerType, l->t);
    // The time can change which flags apply. The buttons are rebuilt only if it does, since a
    // rebuild on every change of the clock would keep resetting them.
    if (flags != l->flags) {
      l->flags = flags;
      RebuildButtons(l);
    }
    if (FrameId clock = FrameGetChild(l->frame, GM_STATUS_CHILD_CLOCK))
      CtlTextSetCodedText(clock, ConstTimeFormatDuration(shown));
  }
  FrameKillTimer(l->frame, kTimerClock);
  FrameSetTimer(l->frame, kTimerClock, 0.25f);
}

// Brings a line to the state of a record, whatever it showed before. The record is taken by value
// because GmStatusSanitize works on it in place while the caller's copy is const.
void Apply(Line* l, GmStatusLineRecord r) {
  if (GmStatusSanitize(&r))
    LogMsg(1, "Status line %u: clock of %u s with timer type %u shown without it", r.lineId, r.clockSeconds,
           r.timerType);
  // 1. The frame's look: a tip frame (tinted with 0x01) or plain insets.
  l->flags            = r.flags;
  l->lineId           = r.lineId;
  const FrameProc look = r.flags & GM_STATUS_TIP_FRAME ? UiCtlTipProc : InsetsProc;
  // The first record adds the look as a subclass and keeps its index. Later ones swap the
  // procedure at that index, so looks replace each other and don't pile up.
  if (!l->classProc)
    l->classIndex = FrameSubclass(l->frame, look, 0);
  else if (l->classProc != look)
    FrameSetClassProc(l->frame, l->classIndex, look, 0);
  l->classProc = look;
  // The tint message is meant for the tip frame's procedure, so it can be sent only after that
  // look has been installed above.
  if ((r.flags & GM_STATUS_TIP_FRAME) && (r.flags & GM_STATUS_TINT)) {
    uint32_t tint = 0x40FF0000;
    FrameSendMessage(l->frame, UI_CTL_MSG_SET_COLOR, &tint, nullptr);
  }
  // 2. The clock.
  FrameKillTimer(l->frame, kTimerClock);
  l->timerType = r.timerType;
  // A countdown starts from the record's seconds; the other types start at 0 and get their time
  // from the first step.
  l->t         = r.timerType == GM_TIMER_COUNTDOWN ? (double)r.clockSeconds : 0.0;
  if (r.timerType != GM_TIMER_NONE) {
    // The clock child must exist before the forced refresh, which finds it by code to write the
    // first time. That refresh may also alter l->flags, and the rebuild at the end uses the
    // altered ones.
    TextChild(l->frame, GM_STATUS_CHILD_CLOCK, 0x80300);
    RefreshClock(l, true, 0);
  } else {
    DestroyChild(l->frame, GM_STATUS_CHILD_CLOCK);
  }
  // 3. The text.
  if (r.text && *r.text) {
    if (FrameId text = TextChild(l->frame, GM_STATUS_CHILD_TEXT, 0x4300))
      CtlTextSetCodedText(text, r.text);
  } else {
    DestroyChild(l->frame, GM_STATUS_CHILD_TEXT);
  }
  // 4. The buttons.
  RebuildButtons(l);
}

// The line's parts from the top: text (at most 300 wide), clock, buttons 2,
// 0 and 1 (at least 100 wide), each centred.
template <typename Place>
float Stack(FrameId frame, float w, float h, Place place) {
  // Works down from the top edge and returns the height used. With h = 200, a text 30 high goes to
  // y = 170 and a clock 20 high to y = 146, after the gap of 4; with the gap below the clock, 58
  // is returned.
  float top = h;
  for (int32_t code : {(int32_t)GM_STATUS_CHILD_TEXT, (int32_t)GM_STATUS_CHILD_CLOCK, kButtonOrder[0],
                       kButtonOrder[1], kButtonOrder[2]}) {
    const FrameId child = FrameGetChild(frame, code);
    if (!child)
      continue;
    FramePoint size;
    if (code == GM_STATUS_CHILD_TEXT) {
      FrameMeasure(&size, child, FramePoint{kTextMaxWidth, h});
      if (size.x > kTextMaxWidth)
        size.x = kTextMaxWidth;
    } else {
      FrameMeasureUnbounded(&size, child);
      // Buttons are widened to the minimum, while the clock keeps its measured width.
      if (code != GM_STATUS_CHILD_CLOCK && size.x < kButtonMinWidth)
        size.x = kButtonMinWidth;
    }
    place(child, FramePoint{(w - size.x) / 2, top - size.y}, size);
    top -= size.y;
    // The gap follows the text and the clock but not the buttons, which stack directly on each
    // other.
    if (code == GM_STATUS_CHILD_TEXT || code == GM_STATUS_CHILD_CLOCK)
      top -= 4;
  }
  return h - top;
}

}  // namespace

int GmMissionStatusLineProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The first switch creates and deletes the state; the second handles the messages that need it.
  // The second has no case for the destroy message, so that goes on to the next procedure without
  // l being used.
  Line* l = hdr->param ? reinterpret_cast<Line*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      l           = new Line;
      l->frame    = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(l);
      FrameRegisterMessage(l->frame, UI_MSG_STATUS_BUTTON2_STATE);
      FrameSetMouseFlags(l->frame, 0, ~0u);
      return 1;
    case FRAME_MSG_DESTROY:
      delete l;
      *hdr->param = 0;
      break;
    default:
      break;
  }
  if (!l)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_EX:
      if (data)
        Apply(l, *static_cast<const GmStatusLineRecord*>(data));
      return 1;
    case UI_MSG_STATUS_BUTTON2_STATE:
      if (data)
        if (FrameId b = FrameGetChild(l->frame, GM_STATUS_CHILD_BUTTON2))
          FrameEnable(b, *static_cast<const uint32_t*>(data) == 0);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      // Notifications with another id leave the switch and reach the next procedure.
      if (n->notifyId != 6)
        break;
      uint32_t id = l->lineId;
      switch (n->childCode) {
        case GM_STATUS_CHILD_BUTTON0: FrameBroadcastMessage(UI_MSG_STATUS_BUTTON0, &id, nullptr); break;
        case GM_STATUS_CHILD_BUTTON1:
          // Disabling the button before the request keeps a second press from sending it twice. It
          // stays disabled until RebuildButtons makes a new one.
          FrameEnable(n->childId, false);
          PartyCliStatusPaneRequest();
          break;
        case GM_STATUS_CHILD_BUTTON2: FrameBroadcastMessage(UI_MSG_STATUS_BUTTON2, &id, nullptr); break;
        default: break;
      }
      return 1;
    }
    case FRAME_MSG_TIMER: {
      const auto* t = static_cast<const FrameTimerMsg*>(data);
      if (t->timerId == kTimerClock && l->timerType != GM_TIMER_NONE)
        RefreshClock(l, false, t->elapsed);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      Stack(l->frame, a->clientWidth, a->clientHeight,
            [](FrameId child, const FramePoint& pos, const FramePoint& size) { FrameSetRectOrigin(child, pos, size); });
      return 1;
    }
    // Runs the same Stack as the arrange case but with a callback that only records the widest
    // child, so the measured and the placed layout can't drift apart. A line without children
    // measures 0 by 0.
    case FRAME_MSG_MEASURE: {
      const auto* m     = static_cast<const FrameMeasureRecord*>(data);
      float       width = 0;
      m->size[1]        = Stack(l->frame, m->availWidth, m->availHeight,
                                [&width](FrameId, const FramePoint&, const FramePoint& size) {
                           if (size.x > width)
                             width = size.x;
                         });
      m->size[0] = width;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the pane ----
namespace {

// Visibility follows from which line children exist, so this has to run after a line is made or
// removed. The clock line has no say in it.
void UpdateBoxes(FrameId pane) {
  if (FrameId boxes = FrameGetChild(pane, GM_STATUS_CHILD_BOXES))
    FrameShow(boxes, !FrameGetChild(pane, GM_STATUS_LINE_REDIRECT) && !FrameGetChild(pane, GM_STATUS_LINE_WAIT));
  FrameInvalidateLayout(pane);
}

// Creates the line on first use and otherwise updates it. The const_cast does no harm to the
// record, as the line's procedure hands it to Apply by value.
void SetLine(FrameId pane, uint32_t code, const GmStatusLineRecord& record) {
  FrameId line = FrameGetChild(pane, (int32_t)code);
  if (!line)
    line = FrameCreate(pane, 0x300, (int32_t)code, GmMissionStatusLineProc, 0, nullptr);
  if (line)
    FrameSendMessage(line, FRAME_MSG_EX, const_cast<GmStatusLineRecord*>(&record), nullptr);
  UpdateBoxes(pane);
}

void RemoveLine(FrameId pane, uint32_t code) {
  DestroyChild(pane, (int32_t)code);
  UpdateBoxes(pane);
}

void LeaderWait(FrameId pane, uint32_t value) {
  if (PartyCliIsLeader())
    return;
  if (!value) {
    RemoveLine(pane, GM_STATUS_LINE_REDIRECT);
    return;
  }
  // The leader's name; a party without a first player (server order) or a
  // name not known yet shows text 3.
  const PartyPlayer* leader = PartyCliGetPlayerEntry(0, 0);
  const wchar_t*     name   = leader ? CharCliGetPlayerName(leader->playerId) : nullptr;
  if (!leader)
    LogMsg(1, "Mission status: the party has no leader entry");
  // A known name goes in as a plain string; the substitute is itself an encoded text, so it goes
  // in as a segment.
  const wchar_t* text = name ? TextEncodeF(kTextLeaderWait, TEXT_PARAM_STR1, name, 0)
                             : TextEncodeF(kTextLeaderWait, TEXT_PARAM_SEG1, TextEncode(kTextNoName), 0);
  SetLine(pane, GM_STATUS_LINE_REDIRECT, GmStatusLeaderWaitLine(text));
}

bool Empty(const wchar_t* text) { return !text || !*text; }

// A server's text for a line: a coded text that is not well formed is
// logged and shown as none (the text control would take it as codes).
const wchar_t* ServerText(const wchar_t* text, const char* what) {
  // Empty text is returned before the validation, so a null pointer never gets that far. Callers
  // still need their own test, since the result can be null or empty.
  if (Empty(text) || TextValidateCoded(text))
    return text;
  LogMsg(1, "Mission status: the %s is not a coded text: no line", what);
  return nullptr;
}

// Measure and arrange share this function so that both work from the same sizes. out is written
// only when place is false, which is why the arrange case can pass null.
void Layout(FrameId pane, float w, float h, bool place, float out[2]) {
  float      sizes[3][2] = {};
  bool       present[3]  = {};
  FrameId    lines[3]    = {};
  for (uint32_t i = 0; i < 3; ++i)
    if ((lines[i] = FrameGetChild(pane, (int32_t)(i + 1)))) {
      FramePoint size;
      FrameMeasure(&size, lines[i], FramePoint{w, h});
      sizes[i][0] = size.x;
      sizes[i][1] = size.y;
      present[i]  = true;
    }
  const FrameId boxes = FrameGetChild(pane, GM_STATUS_CHILD_BOXES);
  FramePoint    bs    = {};
  if (boxes)
    FrameMeasure(&bs, boxes, FramePoint{w, h});
  if (!place) {
    GmStatusMeasure(w, h, sizes, present, bs.x, bs.y, out);
    return;
  }
  const GmStatusPaneLayout l = GmStatusArrange(w, h, sizes, present, bs.x, bs.y);
  // x1 and y1 go in as width and height here, not as the far corner.
  for (uint32_t i = 0; i < 3; ++i)
    if (lines[i])
      FrameSetRectOrigin(lines[i], FramePoint{l.line[i].x0, l.line[i].y0}, FramePoint{l.line[i].x1, l.line[i].y1});
  // When the layout has no room for the boxes or leaves them out, they keep their last rectangle.
  if (boxes && l.boxesShown)
    FrameSetRectOrigin(boxes, FramePoint{l.boxes.x0, l.boxes.y0}, FramePoint{l.boxes.x1, l.boxes.y1});
}

}  // namespace

// The pane keeps no state of its own: which lines are up is read from its children. Server
// messages become line records, and SetLine or RemoveLine brings the boxes into step.
int GmMissionStatusProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId pane = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      FrameSetMouseFlags(pane, 0, ~0u);
      FrameCreate(pane, 0x300, GM_STATUS_CHILD_BOXES, ScoreBoxContainerProc, 0, nullptr);
      for (uint32_t msg : {(uint32_t)UI_MSG_PARTY_WAIT_TEXT, (uint32_t)UI_MSG_PARTY_WAIT,
                           (uint32_t)UI_MSG_PARTY_ENTERING, (uint32_t)UI_MSG_TOURN_NOTICE,
                           (uint32_t)UI_MSG_CLOCK_CHANGED, (uint32_t)UI_MSG_CLOCK_REMOVED})
        FrameRegisterMessage(pane, msg);
      return 1;
    case UI_MSG_PARTY_WAIT_TEXT: {
      const auto*    m    = static_cast<const PartyMsgWaitText*>(data);
      const wchar_t* text = m ? ServerText(m->text, "party's wait text") : nullptr;
      // A missing message, an empty text and a text that is not well formed all end in the same
      // way: the line is removed.
      if (!Empty(text))
        SetLine(pane, GM_STATUS_LINE_REDIRECT, GmStatusRedirectLine(text, m->shown != 0, m->value));
      else
        RemoveLine(pane, GM_STATUS_LINE_REDIRECT);
      return 1;
    }
    case UI_MSG_PARTY_WAIT:
      if (data && *static_cast<const uint32_t*>(data) == 0) {
        RemoveLine(pane, GM_STATUS_LINE_REDIRECT);
        if (PartyCliIsEnteringMission())
          LeaderWait(pane, 1);
      }
      return 1;
    case UI_MSG_PARTY_ENTERING:
    case FRAME_MSG_EX:
      if (data)
        LeaderWait(pane, *static_cast<const uint32_t*>(data));
      return 1;
    case UI_MSG_TOURN_NOTICE: {
      const auto*    m    = static_cast<const MissionCliTournNotice*>(data);
      const wchar_t* text = m ? ServerText(m->text, "tournament notice") : nullptr;
      if (!Empty(text))
        SetLine(pane, GM_STATUS_LINE_WAIT, GmStatusPartyWaitLine(text, m->code, m->tournamentId, m->seconds));
      else
        RemoveLine(pane, GM_STATUS_LINE_WAIT);
      return 1;
    }
    case UI_MSG_CLOCK_CHANGED: {
      const auto* m = static_cast<const MissionCliClockMsg*>(data);
      if (!m)
        return 1;
      // Unlike the two lines above, this one is set even when its text is refused, because the
      // clock is worth showing alone. It goes away only with the removal message.
      SetLine(pane, GM_STATUS_LINE_CLOCK,
              GmStatusClockLine(ServerText(m->text, "clock text"), m->display0, m->display1, MissionCliGetMap() == MISSION_MAP_OUTPOST,
                                MissionCliGetMissionKind(), PartyCliIsWaiting(), PartyCliIsLeader()));
      return 1;
    }
    case UI_MSG_CLOCK_REMOVED:
      RemoveLine(pane, GM_STATUS_LINE_CLOCK);
      return 1;
    case FRAME_MSG_TIMER:
      // Only the boxes and the clock line are faded in here; whichever of the two doesn't exist is
      // skipped.
      if (static_cast<const FrameTimerMsg*>(data)->timerId == kTimerFadeIn)
        for (int32_t code : {(int32_t)GM_STATUS_CHILD_BOXES, (int32_t)GM_STATUS_LINE_CLOCK})
          if (FrameId child = FrameGetChild(pane, code))
            FrameFadeOpacity(child, 0, 1, 0.25f, FRAME_FADE_FROM_SOURCE);
      return 1;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      Layout(pane, a->clientWidth, a->clientHeight, true, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      Layout(pane, m->availWidth, m->availHeight, false, m->size);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
