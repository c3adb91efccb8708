// The observer game card: the selected game's teams (names in their
// colours, capes), the mission's name and the running time, advanced by
// whole minutes while shown. A game the table no longer holds hides the
// card (the mission client replaces the table between the list's refreshes).
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/observe/obint.h"
#include "ov/ui/game/observe/observe.h"
#include "ov/ui/uitabard.h"

namespace {

// The codes index kNames in OnCreate and bound the loop in ShowAll, so they have to stay
// contiguous from 0 and in the order of that array.
enum : int32_t {
  CARD_TEAM1 = 0, CARD_TEAM2 = 1, CARD_VERSUS = 2, CARD_MISSION = 3, CARD_TIME = 4, CARD_TABARD1 = 5,
  CARD_TABARD2 = 6, CARD_CHILDREN = 7,
};
enum : uint32_t { TIMER_MINUTES = 0, TEXT_VERSUS = 833, TEXT_TIME = 829, TEXT_ONE_TEAM = 834, CAPE_NONE = 7 };

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// A zero frame is skipped, so callers hand over FrameGetChild's result unchecked. Colour 0 turns
// into CAPE_NONE, and a null or invalid design sends the colour alone. The request and the tabard
// live on this stack frame and are gone once the send returns.
void SetCape(FrameId cape, uint32_t colorId, const uint32_t* design) {
  if (!cape)
    return;
  // The copy takes sizeof(ConstTabard) bytes, so a design that is not null must have at least that
  // many behind it.
  ConstTabard tabard = {};
  if (design)
    memcpy(&tabard, design, sizeof(tabard));
  // A design the tables do not know is drawn as none.
  const bool            valid   = design && ConstTabardIsValid(tabard);
  const UiTabardRequest request = {colorId ? colorId : CAPE_NONE, valid ? &tabard : nullptr};
  FrameSendMessage(cape, UI_TABARD_MSG_SET, const_cast<UiTabardRequest*>(&request), nullptr);
}

class CObGameCard : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    static const wchar_t* const kNames[CARD_CHILDREN] = {L"TxtTeam1", L"TxtTeam2", L"TxtVersus", L"TxtMission",
                                                         L"TxtTime",  L"TabardTeam1", L"TabardTeam2"};
    for (int32_t code : {CARD_TEAM1, CARD_TEAM2})
      if (FrameId t = FrameCreate(m_frame, 0xA0000, code, CtlTextProc, 0, kNames[code]))
        FrameSetTextStyle(t, 8);
    if (FrameId v = FrameCreate(m_frame, 0xA4000, CARD_VERSUS, CtlTextProc, 0, kNames[CARD_VERSUS])) {
      CtlTextSetCodedText(v, TextEncode(TEXT_VERSUS));
      FrameSendMessage(v, OB_TEXT_EFFECTS_MSG, Ptr(OB_TEXT_EFFECTS), nullptr);
    }
    if (FrameId c = FrameCreate(m_frame, 0, CARD_TABARD1, UiTabardProc, 0, kNames[CARD_TABARD1]))
      FrameSetLayer(c, -2);
    if (FrameId c = FrameCreate(m_frame, 0, CARD_TABARD2, UiTabardProc, 0, kNames[CARD_TABARD2]))
      FrameSetLayer(c, -1);
    if (FrameId t = FrameCreate(m_frame, 0xA0000, CARD_MISSION, CtlTextProc, 0, kNames[CARD_MISSION]))
      FrameSetTextStyle(t, 7);
    FrameCreate(m_frame, 0xA0000, CARD_TIME, CtlTextProc, 0, kNames[CARD_TIME]);
    // Nothing is visible until Show finds a game in the table.
    ShowAll(false);
    FrameApplyForm(m_frame, L"ObGameCard");
  }
  void OnTimer(FrameTimerMsg* t) override {
    if (!t || t->timerId != TIMER_MINUTES)
      return;
    // The tick gets the address of m_time and may advance it; the text is encoded again only when
    // the tick reports a change.
    if (ObCardTimeTick(&m_time, TimeGetMs()))
      ShowTime();
    // Killed and set anew under the same id, so the next interval starts from this tick. The cast
    // to float comes before the division, so 1500 ms would give 1.5 s and not 1.
    FrameKillTimer(m_frame, TIMER_MINUTES);
    FrameSetTimer(m_frame, TIMER_MINUTES, (float)OB_CARD_TIMER_MS / 1000.0f);
  }
  // Key 0 and a key missing from the table both hide the card, but only the missing one is logged.
  // The timer is killed first, so a hidden card does not tick and a second Show starts a full
  // interval.
  void Show(uint32_t key) {
    FrameKillTimer(m_frame, TIMER_MINUTES);
    const MissionCliObserveRecord* game = key ? MissionCliObserveGetByKey(key) : nullptr;
    if (!game) {
      if (key)
        LogMsg(2, "Observer: the card's game %08x is gone from the table", key);
      ShowAll(false);
      return;
    }
    ShowAll(true);
    // Pairs the table's minutes with the present clock, the base from which OnTimer counts on.
    // ShowTime reads m_time, so this has to come first.
    m_time = {game->minutes, TimeGetMs()};
    ShowTime();
    FrameSetTimer(m_frame, TIMER_MINUTES, (float)OB_CARD_TIMER_MS / 1000.0f);
    if (game->teamCount == 2 || game->teamCount == 1) {
      ShowTeam(CARD_TEAM1, CARD_TABARD1, game->teams[0]);
      if (game->teamCount == 2) {
        ShowTeam(CARD_TEAM2, CARD_TABARD2, game->teams[1]);
      } else {
        // The frames are reused from game to game: without the reset this line would keep the
        // colour ShowTeam gave an earlier second team, and the cape below its design.
        if (FrameId t = FrameGetChild(m_frame, CARD_TEAM2)) {
          const uint32_t color = OB_COLOR_PLAIN;
          CtlTextSetColor(t, &color);
          CtlTextSetCodedText(t, TextEncode(TEXT_ONE_TEAM));
        }
        SetCape(FrameGetChild(m_frame, CARD_TABARD2), CAPE_NONE, nullptr);
      }
    } else {
      // Neither one team nor two: no names and no capes.
      for (int32_t code : {CARD_TEAM1, CARD_TEAM2})
        if (FrameId t = FrameGetChild(m_frame, code))
          CtlTextSetCodedText(t, TextEncode(OB_TEXT_NONE));
      for (int32_t code : {CARD_TABARD1, CARD_TABARD2})
        SetCape(FrameGetChild(m_frame, code), CAPE_NONE, nullptr);
    }
    if (FrameId t = FrameGetChild(m_frame, CARD_MISSION)) {
      // Ids from OB_MISSION_UNKNOWN up are not looked up; they end like an id without a row,
      // logged and shown as OB_TEXT_NONE.
      const ConstMission* m = game->missionId < OB_MISSION_UNKNOWN ? ConstMissionFind(game->missionId) : nullptr;
      if (!m)
        LogMsg(2, "Observer: game %08x names mission %u, which has no row", key, game->missionId);
      CtlTextSetCodedText(t, TextEncode(m ? m->name : OB_TEXT_NONE));
    }
  }
  uint32_t Minutes() const { return m_time.minutes; }

 private:
  // Switches the children and leaves the card's own frame as it is, so a card without a game still
  // measures 100 high.
  void ShowAll(bool show) {
    for (int32_t code = 0; code < CARD_CHILDREN; ++code)
      if (FrameId c = FrameGetChild(m_frame, code))
        FrameShow(c, show);
  }
  void ShowTime() {
    if (FrameId t = FrameGetChild(m_frame, CARD_TIME)) {
      const ObElapsed        e    = ObCardElapsed(m_time.minutes);
      const ConstElapsedDesc desc = {e.unit, e.count};
      CtlTextSetCodedText(t, TextEncodeF(TEXT_TIME, TEXT_PARAM_SEG1, ConstTimeFormatElapsedDesc(desc), 0));
    }
  }
  void ShowTeam(int32_t text, int32_t cape, const MissionCliObserveTeam& team) {
    if (FrameId t = FrameGetChild(m_frame, text)) {
      const uint32_t color = team.colorId ? ConstColorGetArgb(team.colorId) : OB_COLOR_PLAIN;
      CtlTextSetColor(t, &color);
      CtlTextSetCodedText(t, ObTeamName(team.name));
    }
    SetCape(FrameGetChild(m_frame, cape), team.colorId, team.hasTabard ? team.tabard : nullptr);
  }

  ObCardTime m_time = {0, 0};
};

}  // namespace

// Until the slot behind hdr->param holds an instance, messages go straight to UiCtlInstanceProc,
// which gets the factory; afterwards it still receives what the switch does not answer.
int ObGameCardProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CObGameCard* card = static_cast<CObGameCard*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case OB_CARD_SHOW:
        card->Show((uint32_t)(uintptr_t)data);
        return 1;
      case FRAME_MSG_MEASURE: {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        m->size[0]            = m->availWidth;
        m->size[1]            = 100;
        return 1;
      }
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CObGameCard>);
}
