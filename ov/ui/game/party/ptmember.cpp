// The member entries of a party roster: the player entry (PtPlayerProc)
// with its status bar, the local player's ready menu and add-hero list,
// the called target's assist button and one hero entry (PtHeroProc) per
// hero the player brought; and the henchman entry (PtHenchmanProc). Each
// turns a click on its bar into a selection request and shows the
// roster's selection.
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptutil.h"
#include "ov/ui/game/party/ptwnd.h"

namespace {

// kChildButton and kChildReady share the value 1 without clashing, since the first is a child of a
// hero entry and the second of a player entry. Hero entries under a player use agent +
// PT_HERO_CHILD_BASE instead.
enum : int32_t { kChildBar = 0, kChildReady = 1, kChildAssist = 2, kChildAddHero = 3, kChildButton = 1 };
enum : uint32_t {
  kMouseFlags       = 17,
  kBarSelected      = 73,  // to the status bar: data the selected flag
  kBarActive        = 71,  // data: active
  kBarPlayer        = 72,  // data: the player
  kBarClicked       = 6,   // the status bar's notification
  kTextNumber       = 4,   // {1: number}
  kTextReady        = 65933,
  kTextNotReady     = 68603,
  kStyleNoInvalid   = 0x40000,  // the status bar's "agent may be gone" look
  kMsgHeroClosed    = 0x10000181,  // the agent as the data word
  kMsgHeroIsOpen    = 0x10000182,  // data the agent, result a flag
  kMsgHeroOpened    = 0x10000183,  // the agent as the data word
  kMsgHeroClose     = 0x10000197,  // const uint32_t* {hero}
  kMsgHeroOpen      = 0x10000198,  // const uint32_t* {hero}
  kHeroAll          = 38,
};

// Carries a 32-bit value in the data pointer itself. The receiver must read it back as WordOf does
// and must not dereference it.
void*    Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }
uint32_t WordOf(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }
bool     InOutpost() { return MissionCliGetMap() == MISSION_MAP_OUTPOST; }
void     MouseFlags(FrameId frame, bool on) { FrameSetMouseFlags(frame, on ? (uint32_t)kMouseFlags : 0u, on ? 0u : ~0u); }
// sel is a by-value parameter, so the pointer sent up is good only during the call; a receiver
// that wants to keep the selection must copy it.
void     Notify(FrameId frame, PartySelection sel) { FrameNotify(frame, PT_NOTIFY_SELECT, 0, &sel); }

// extraClear is taken off last and so wins over both the agent bar style and the added 0x300. The
// bar copies the entry's enabled state here; later changes reach it through FRAME_MSG_ENABLE.
// Returns 0 if the bar could not be made.
FrameId MakeBar(FrameId entry, uint32_t extraClear, uint32_t agent) {
  const uint32_t styles = (PtTeamAgentGetBarStyle(entry) | 0x300) & ~extraClear;
  const FrameId  bar    = FrameCreate(entry, styles, kChildBar, PtTeamAgentBarProc, agent, nullptr);
  if (bar)
    FrameEnable(bar, FrameIsEnabled(entry));
  return bar;
}

// ---- the hero entry ----
struct Hero {
  FrameId  frame;
  // Half of the selection key, and what the opened and closed messages are matched against.
  uint32_t agent;
  uint32_t hero;   // kHeroAll until set
  int32_t  index;  // -1 until set
  // 0 if the entry was created without a hero record; it then gets no commander button.
  uint32_t owner;
};
// The Hero is allocated by HeroCreate and its address kept in the frame's param slot.
// FRAME_MSG_DESTROY frees it and zeroes the slot, so this gives null afterwards and handlers have
// to test for it.
Hero* HeroOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Hero*>(*hdr->param) : nullptr; }

void HeroCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  // A missing record is tolerated at each step: the entry then has agent 0, hero kHeroAll and
  // owner 0.
  const PartyMsgHero* msg  = c ? reinterpret_cast<const PartyMsgHero*>(c->createParam) : nullptr;
  const PartyHero*    h    = msg ? msg->hero : nullptr;
  Hero*               hero = new Hero{hdr->frameId, h ? h->agentId : 0, h ? h->heroId : (uint32_t)kHeroAll, -1,
                            h ? h->ownerId : 0};
  *hdr->param = reinterpret_cast<uintptr_t>(hero);
  // In an outpost the kStyleNoInvalid bit is stripped from the bar's style; elsewhere nothing is
  // stripped.
  MakeBar(hdr->frameId, InOutpost() ? (uint32_t)kStyleNoInvalid : 0u, hero->agent);
  // Only heroes of the player at this client get the button. The test for a nonzero owner keeps an
  // entry without a record from matching a player id of 0.
  if (hero->owner && hero->owner == MissionCliGetPlayerId())
    if (FrameId button = FrameCreate(hdr->frameId, 0x300, kChildButton, PtAgentCommanderBtnProc, 0, nullptr)) {
      // The opened and closed messages report changes only, so the present state is asked for
      // once. If nobody answers the broadcast, open stays 0 and the button starts unchecked.
      uint32_t open = 0;
      FrameBroadcastMessage(kMsgHeroIsOpen, Word(hero->agent), &open);
      FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, Word(open != 0), nullptr);
      FrameRegisterMessage(hdr->frameId, kMsgHeroOpened);
      FrameRegisterMessage(hdr->frameId, kMsgHeroClosed);
    }
}

void HeroArrange(FrameId frame, float w, float h) {
  // 20 is the indent kept when there is no button. With w 200, h 24 and a button of 24 x 20, the
  // button sits at (0, 2) and the bar starts at x 26 and is 174 wide; without a button the bar
  // starts at 22 and is 178 wide.
  float left = 20;
  if (FrameId button = FrameGetChild(frame, kChildButton)) {
    FramePoint m = {0, 0};
    FrameMeasure(&m, button, FramePoint{w, h});
    FrameSetRectOrigin(button, FramePoint{0, (h - m.y) / 2}, m);
    left = m.x;
  }
  left += 2;
  if (FrameId bar = FrameGetChild(frame, kChildBar))
    FrameSetRectOrigin(bar, FramePoint{left, 0}, FramePoint{w > left ? w - left : 0, h});
}

void HeroMeasure(FrameId frame, FrameMeasureRecord* m) {
  // Has to work out left the same way as HeroArrange, or the bar would be measured for another
  // width than it gets. The height is the larger of button and bar, as they stand side by side.
  float left = 20, h = 0;
  if (FrameId button = FrameGetChild(frame, kChildButton)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, button, FramePoint{m->availWidth, m->availHeight});
    left = s.x;
    h    = s.y;
  }
  left += 2;
  if (FrameId bar = FrameGetChild(frame, kChildBar)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, bar, FramePoint{m->availWidth > left ? m->availWidth - left : 0, m->availHeight});
    h = s.y > h ? s.y : h;
  }
  m->size[0] = m->availWidth;
  m->size[1] = h;
}

// ---- the player entry ----
struct Player {
  FrameId     frame;
  uint32_t    party;
  uint32_t    player;
  // Agents in row order. The loops over it stop at the first 0, so used slots have to stay
  // together at the front.
  PtHeroSlots heroes;
  // Follows PT_MSG_SELECTION, not the click, and lets RemoveHero withdraw a selection whose hero
  // is leaving.
  uint32_t    selectedHero;  // agent, 0: none
  PtAssist    assist;
  // Side of the screen last found by FRAME_MSG_MOVED; it decides on which side of the entry the
  // assist button is placed.
  bool        isRight;
  bool        lockMsg;  // 0x10000128 registered for the add-hero list
};
Player* PlayerOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Player*>(*hdr->param) : nullptr; }

// The test for a nonzero player keeps an entry created without its player from passing as the
// local one.
bool IsLocal(const Player* p) { return CharCliGetPlayerAgent(p->player) == CharCliAgentGetControlled() && p->player; }

// Brings the button in line with p->assist, so callers update p->assist first and then call this.
void ShowAssist(const Player* p) {
  if (FrameId assist = FrameGetChild(p->frame, kChildAssist)) {
    FrameShow(assist, p->assist.shown);
    FrameSendMessage(assist, PT_MSG_ASSIST_SET_HIGHLIGHT, Word(p->assist.highlighted), nullptr);
  }
  FrameInvalidateLayout(p->frame);
}

// Called both for the heroes found at creation and for later add messages. The slot is taken
// first, because its number is needed for the entry, and is given back if the entry cannot be
// made.
void AddHero(Player* p, const PartyMsgHero* msg) {
  const uint32_t agent = msg && msg->hero ? msg->hero->agentId : 0;
  // The lookup is made only for agents in range. Agent 0 and agents at or above the limit skip it
  // and are left to PtHeroSlotsAdd, where a negative slot ends the add.
  if (agent < PT_HERO_AGENT_LIMIT && agent && FrameGetChild(p->frame, (int32_t)(agent + PT_HERO_CHILD_BASE))) {
    LogMsg(1, "Party: hero agent %u has an entry already", agent);
    return;
  }
  const int32_t slot = PtHeroSlotsAdd(&p->heroes, agent);
  if (slot < 0)
    return;
  // The hero entry takes over the roster entry styles that the player entry itself was created
  // with.
  const uint32_t styles = (FrameTestStyles(p->frame, ROSTER_ENTRY_STYLES) | 0x300);
  const FrameId  entry  = FrameCreate(p->frame, styles, (int32_t)(agent + PT_HERO_CHILD_BASE), PtHeroProc,
                                      reinterpret_cast<uintptr_t>(msg), nullptr);
  if (!entry) {
    // Otherwise the slot list would name an agent without a frame, and the heroes after it would
    // be numbered one too high.
    PtHeroSlotsRemove(&p->heroes, agent);
    return;
  }
  FrameEnable(entry, FrameIsEnabled(p->frame));
  // The creation parameter does not carry the position, so it follows as a message. The entry
  // shows it plus one: slot 0 is labelled 1.
  FrameSendMessage(entry, PT_MSG_HERO_INDEX, Word((uint32_t)slot), nullptr);
  FrameInvalidateLayout(p->frame);
}

void RemoveHero(Player* p, uint32_t agent) {
  const int32_t at = PtHeroSlotsFind(p->heroes, agent);
  if (at < 0) {
    LogMsg(1, "Party: hero agent %u of player %u has no entry", agent, p->player);
    return;
  }
  // The selection is withdrawn while the hero still has its entry and slot: a request with
  // selected 0 goes up under the same key a click would use.
  if (agent == p->selectedHero) {
    uint32_t key = 0;
    if (PtMakeHeroKey(p->player, agent, &key))
      Notify(p->frame, PartySelection{MEMBER_TYPE_HERO, 0, key});
    p->selectedHero = 0;
    if (!FrameIsValid(p->frame))
      return;
  }
  if (FrameId entry = FrameGetChild(p->frame, (int32_t)(agent + PT_HERO_CHILD_BASE)))
    FrameDestroy(entry);
  PtHeroSlotsRemove(&p->heroes, agent);
  // Heroes behind the removed one have moved up a slot and need new numbers. With agents 11, 12,
  // 13, removing 12 at slot 1 leaves 13 in slot 1, and its label changes from 3 to 2. Heroes
  // before the gap keep theirs.
  for (uint32_t i = (uint32_t)at; i < PT_HERO_SLOTS && p->heroes.agent[i]; ++i)
    if (FrameId moved = FrameGetChild(p->frame, (int32_t)(p->heroes.agent[i] + PT_HERO_CHILD_BASE)))
      FrameSendMessage(moved, PT_MSG_HERO_INDEX, Word(i), nullptr);
  FrameInvalidateLayout(p->frame);
}

uint32_t PoolCount() {
  // The enumerator advances cursor itself; it has to start at 0 and be left alone between calls.
  uint32_t cursor = 0, n = 0;
  while (CharCliHeroEnumPool(&cursor))
    ++n;
  return n;
}

// Can be called at any time: it creates the list if it is due and missing, destroys it if it is
// there and no longer due, and otherwise just asks for a new layout.
void UpdateAddHero(Player* p) {
  const bool    present = PtAddHeroPresentOf(IsLocal(p), MissionCliGetMap(), MissionCliGetMissionFlags(), PoolCount());
  const FrameId list    = FrameGetChild(p->frame, kChildAddHero);
  if (present && !list) {
    // A list made while entering is locked starts hidden; the lock message, registered just below,
    // shows it later.
    if (FrameId made = FrameCreate(p->frame, 0x300, kChildAddHero, PtAddHeroProc, 0, nullptr))
      FrameShow(made, !PartyCliIsEnterLocked() && FrameIsShown(made));
    // The flag keeps registering and unregistering paired, so creating the list repeatedly does
    // not register the message twice.
    if (!p->lockMsg) {
      FrameRegisterMessage(p->frame, UI_MSG_PARTY_LOCK);
      p->lockMsg = true;
    }
  } else if (!present && list) {
    FrameDestroy(list);
    if (p->lockMsg) {
      FrameUnregisterMessage(p->frame, UI_MSG_PARTY_LOCK);
      p->lockMsg = false;
    }
  }
  FrameInvalidateLayout(p->frame);
}

// The Player is stored in the slot before any child is made. Heroes already in the party are
// pulled in by hand, and the messages registered at the end keep the entry up to date from then
// on.
void PlayerCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  const PartyMsgPlayer* msg = c ? reinterpret_cast<const PartyMsgPlayer*>(c->createParam) : nullptr;
  const PartyPlayer*    pp  = msg ? msg->player : nullptr;
  Player* p   = new Player{hdr->frameId, msg ? msg->party : 0, pp ? pp->playerId : 0, {}, 0, {}, false, false};
  *hdr->param = reinterpret_cast<uintptr_t>(p);
  if (!pp)
    LogMsg(1, "Party: a player entry without its player");
  // The ready menu is for the local player alone, in an outpost and not while observing.
  // PlayerArrange and PlayerMeasure therefore have to cope with its absence.
  if (IsLocal(p) && InOutpost() && !MissionCliIsObserver()) {
    const UiDropMenuParam face = {PtReadyIconProc, 0};
    FrameCreate(hdr->frameId, 0x300, kChildReady, UiCtlDropMenuProc, reinterpret_cast<uintptr_t>(&face), nullptr);
  }
  // Made for all players and hidden, because a target may be called at any later time; ShowAssist
  // then only has to show it.
  if (FrameId assist = FrameCreate(hdr->frameId, 0x20, kChildAssist, PtAssistButtonProc, 0, nullptr))
    FrameShow(assist, false);
  // The bar is created with agent 0 and is told its player by message instead, unlike the bars of
  // heroes and henchmen, which get their agent at creation.
  if (FrameId bar = MakeBar(hdr->frameId, 0, 0)) {
    FrameSendMessage(bar, kBarPlayer, Word(p->player), nullptr);
    // Bit 0 clear at creation is treated like UI_MSG_PARTY_PLAYER_BIT0_CLR later: the bar is told
    // it is not active.
    if (pp && !(pp->flags & 1))
      FrameSendMessage(bar, kBarActive, Word(0), nullptr);
  }
  // The called target, highlighted when this player's call is the latest.
  uint32_t latestPlayer = 0, latestAgent = 0;
  PartyCliGetAssistEntry(0, &latestPlayer, &latestAgent);
  PtAssistStart(&p->assist, p->player, pp ? pp->agentId : 0, latestPlayer);
  if (p->assist.shown)
    ShowAssist(p);
  // The list holds the heroes of the whole party, so those of other owners have to be skipped.
  for (uint32_t i = 0, n = PartyCliGetHeroCount(p->party); i < n; ++i) {
    const PartyHero* h = PartyCliGetHeroEntry(p->party, i);
    if (h && h->ownerId == p->player) {
      // add lasts for one pass only. That is enough because HeroCreate copies the ids it needs
      // while the entry is being created.
      const PartyMsgHero add{p->party, h};
      AddHero(p, &add);
    }
  }
  UpdateAddHero(p);
  // A hero that is both in the list read above and announced by a later add message does no harm:
  // AddHero finds the existing entry and returns.
  for (uint32_t m : {(uint32_t)CHAR_UI_HERO_ADDED, (uint32_t)UI_MSG_PARTY_HERO_ADD, (uint32_t)UI_MSG_PARTY_HERO_REMOVE,
                     (uint32_t)UI_MSG_PARTY_AGENT_ORDER, (uint32_t)UI_MSG_PARTY_PLAYER_BIT0_SET,
                     (uint32_t)UI_MSG_PARTY_PLAYER_BIT0_CLR})
    FrameRegisterMessage(hdr->frameId, m);
}

// Each player entry may be given a selection meant for another member, so it is matched first: the
// player's own goes to the bar, one for a hero of this player goes down to that hero's entry, and
// the rest is ignored.
void PlayerSelection(Player* p, const PartySelection* sel) {
  if (!sel)
    return;
  if (sel->memberType == MEMBER_TYPE_PLAYER && sel->id == p->player) {
    if (FrameId bar = FrameGetChild(p->frame, kChildBar))
      FrameSendMessage(bar, kBarSelected, Word(sel->selected), nullptr);
    return;
  }
  uint32_t owner = 0, agent = 0;
  // The split is made before the member type is known, so owner and agent mean something only
  // after the test below has passed.
  PtSplitHeroKey(sel->id, &owner, &agent);
  if (sel->memberType != MEMBER_TYPE_HERO || owner != p->player)
    return;
  p->selectedHero = sel->selected ? agent : 0;
  if (PtHeroSlotsFind(p->heroes, agent) < 0)
    return;
  if (FrameId hero = FrameGetChild(p->frame, (int32_t)(agent + PT_HERO_CHILD_BASE)))
    FrameSendMessage(hero, PT_MSG_SELECTION, const_cast<PartySelection*>(sel), nullptr);
}

// Frame coordinates grow upward: the top row first, the rest below it.
void PlayerArrange(const Player* p, float w, float h) {
  // top is the upper edge of the free space and moves down row by row. With w 200, h 60, a ready
  // menu of 30 x 20, a bar 24 high and one hero 16 high: the menu goes to (0, 40), the bar to (30,
  // 36) with width 170, the hero to (30, 20), and top ends at 20.
  float         left = 0, top = h;
  const FrameId ready = FrameGetChild(p->frame, kChildReady);
  float         readyW = 0;
  float         barH   = 0;
  if (FrameId bar = FrameGetChild(p->frame, kChildBar)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, bar, FramePoint{w, h});
    barH = s.y;
  }
  // A hidden menu leaves left and readyW at 0, so the bar and the heroes use the full width.
  if (ready && FrameIsShown(ready)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, ready, FramePoint{w, h});
    readyW = s.x < w ? s.x : w;
    FrameSetRectOrigin(ready, FramePoint{0, top - s.y}, FramePoint{readyW, s.y});
    left = readyW;
  }
  if (FrameId bar = FrameGetChild(p->frame, kChildBar))
    FrameSetRectOrigin(bar, FramePoint{left, top - barH}, FramePoint{w - left, barH});
  if (FrameId assist = FrameGetChild(p->frame, kChildAssist)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, assist, FramePoint{w, h});
    // Both positions lie outside the entry's own width, at w or at a negative x, which is why
    // PlayerMeasure leaves the button out.
    const float x = p->isRight ? w : -(s.x + readyW);
    // Centred on the bar's row: a button 20 high beside a bar 24 high sits 2 above the bar's lower
    // edge.
    FrameSetRectOrigin(assist, FramePoint{x, top - barH + (barH - s.y) / 2}, s);
  }
  top -= barH;
  for (uint32_t i = 0; i < PT_HERO_SLOTS && p->heroes.agent[i]; ++i)
    if (FrameId hero = FrameGetChild(p->frame, (int32_t)(p->heroes.agent[i] + PT_HERO_CHILD_BASE))) {
      FramePoint s = {0, 0};
      FrameMeasure(&s, hero, FramePoint{w - left, top});
      FrameSetRectOrigin(hero, FramePoint{left, top - s.y}, FramePoint{w - left, s.y});
      top -= s.y;
    }
  // Placed last, under the heroes, so nothing has to be moved down for it.
  if (FrameId list = FrameGetChild(p->frame, kChildAddHero))
    if (FrameIsShown(list)) {
      FramePoint s = {0, 0};
      FrameMeasure(&s, list, FramePoint{w - left, top});
      FrameSetRectOrigin(list, FramePoint{left, top - s.y}, FramePoint{w - left, s.y});
    }
}

// Adds up the same rows that PlayerArrange stacks: the bar, the heroes and the add-hero list. The
// ready menu stands beside the bar and only narrows the width the rows are measured with. A bar of
// 24 and one hero of 16 give 40.
void PlayerMeasure(const Player* p, FrameMeasureRecord* m) {
  float left = 0, h = 0;
  if (FrameId ready = FrameGetChild(p->frame, kChildReady))
    if (FrameIsShown(ready)) {
      FramePoint s = {0, 0};
      FrameMeasure(&s, ready, FramePoint{m->availWidth, m->availHeight});
      left = s.x;
    }
  const float rest = m->availWidth > left ? m->availWidth - left : 0;
  // Missing and hidden children count for nothing, so a locked add-hero list leaves no gap.
  auto        add  = [&](FrameId f) {
    if (!f || !FrameIsShown(f))
      return;
    FramePoint s = {0, 0};
    FrameMeasure(&s, f, FramePoint{rest, m->availHeight});
    h += s.y;
  };
  add(FrameGetChild(p->frame, kChildBar));
  for (uint32_t i = 0; i < PT_HERO_SLOTS && p->heroes.agent[i]; ++i)
    add(FrameGetChild(p->frame, (int32_t)(p->heroes.agent[i] + PT_HERO_CHILD_BASE)));
  add(FrameGetChild(p->frame, kChildAddHero));
  m->size[0] = m->availWidth;
  m->size[1] = h;
}

// The choice is compared with the player's present state, and a request goes out only if
// PtReadyRequestOf returns true and fills in send.
void ReadyChosen(const Player* p, uint32_t value) {
  uint32_t send = 0;
  if (PtReadyRequestOf(value, PartyCliIsPlayerReady(0, p->player), &send))
    PartyCliSetReady(send);
}

// Runs each time the menu reports that it has opened. Each entry is a local that lasts for one
// pass, so the menu has to take it over while the message is handled.
void ReadyFill(FrameId menu) {
  for (uint32_t value : {(uint32_t)PT_READY_ITEM_READY, (uint32_t)PT_READY_ITEM_NOT_READY}) {
    const UiDropMenuEntry e = {
        value, {nullptr, PtReadyIconProc, value, TextEncode(value == PT_READY_ITEM_READY ? kTextReady : kTextNotReady)}};
    FrameSendMessage(menu, UI_DROPMENU_MSG_ADD, const_cast<UiDropMenuEntry*>(&e), nullptr);
  }
}

}  // namespace

// Cases that return 1 end the message here; those that break go on to FrameCallNextProc. p is null
// once the slot has been cleared, so the cases that need it test it first.
int PtPlayerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Player* p = PlayerOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      PlayerCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY:
      // Deleting a null p is harmless, and zeroing the slot makes PlayerOf return null for
      // messages that still arrive afterwards.
      delete p;
      *hdr->param = 0;
      break;
    case FRAME_MSG_ENABLE:
      // data is used as a plain flag here: null means disabled, anything else enabled.
      MouseFlags(hdr->frameId, data != nullptr);
      if (FrameId bar = FrameGetChild(hdr->frameId, kChildBar))
        FrameEnable(bar, data != nullptr);
      break;
    case FRAME_MSG_MOVED: {
      const auto* m = static_cast<const FrameMovedRecord*>(data);
      if (!p || !m)
        break;
      // The middle of the entry is mapped out of the frame and compared with the screen width to
      // find the side it lies on.
      FramePoint centre = {0, 0}, root = {0, 0};
      FrameMapPoint(&centre, hdr->frameId, FramePoint{m->width / 2, m->height / 2}, 0);
      FrameGetScreenSize(&root);
      const bool right = PtAssistIsRightOf(centre.x, root.x);
      // Moves can come often, so the button is told and the size redone only when the entry
      // changes sides.
      if (right != p->isRight) {
        p->isRight = right;
        if (FrameId assist = FrameGetChild(hdr->frameId, kChildAssist))
          FrameSendMessage(assist, PT_MSG_ASSIST_SET_RIGHT, Word(right), nullptr);
        FrameInvalidateSize(hdr->frameId);
      }
      break;
    }
    case FRAME_MSG_ARRANGE:
      if (p) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        PlayerArrange(p, a->clientWidth, a->clientHeight);
      }
      return 1;
    case FRAME_MSG_MEASURE:
      if (p && data && static_cast<FrameMeasureRecord*>(data)->size)
        PlayerMeasure(p, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!p || !n)
        break;
      if (n->childCode == kChildBar && n->notifyId == kBarClicked) {
        // A click changes nothing here. It sends a request upward with the wanted state in
        // n->value, and the bar is marked only when PT_MSG_SELECTION comes back down.
        Notify(hdr->frameId, PartySelection{MEMBER_TYPE_PLAYER, n->value, p->player});
      } else if (n->childCode == kChildReady && n->notifyId == UI_DROPMENU_NOTIFY_OPENED) {
        ReadyFill(n->childId);
      } else if (n->childCode == kChildReady && n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN) {
        ReadyChosen(p, n->value);
      } else if (n->childCode == kChildAssist && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
        // The called target may have gone since the call was made, so it is checked again before
        // it is selected.
        if (p->assist.target && AvValidate(p->assist.target))
          AvSelectTarget(p->assist.target);
      } else if ((n->childCode >= (int32_t)PT_HERO_CHILD_BASE || n->childCode < 0) &&
                 n->notifyId == PT_NOTIFY_SELECT && n->data) {
        // Child codes are signed, and agent + PT_HERO_CHILD_BASE can come out negative after the
        // cast to int32_t; hence codes below 0 are taken for heroes as well.
        Notify(hdr->frameId, *static_cast<const PartySelection*>(n->data));  // a hero's request, passed on
      }
      return 1;
    }
    case PT_MSG_SELECTION:
      if (p)
        PlayerSelection(p, static_cast<const PartySelection*>(data));
      return 1;
    case CHAR_UI_HERO_ADDED:
      if (p)
        UpdateAddHero(p);
      break;
    case UI_MSG_PARTY_HERO_ADD: {
      const auto* m = static_cast<const PartyMsgHero*>(data);
      // The message reaches the entries of other players too, so both party and owner have to
      // match before a hero is taken in.
      if (p && m && m->hero && m->party == p->party && m->hero->ownerId == p->player)
        AddHero(p, m);
      break;
    }
    case UI_MSG_PARTY_HERO_REMOVE: {
      const auto* m = static_cast<const PartyMsgHeroRemoved*>(data);
      if (p && m && m->party == p->party && m->owner == p->player)
        RemoveHero(p, m->agentId);
      break;
    }
    case UI_MSG_PARTY_AGENT_ORDER: {
      const auto* m = static_cast<const PartyMsgAgentOrder*>(data);
      if (p && m) {
        // Not limited to this player's own calls: a call by someone else can also change this
        // entry, for instance its highlight, which marks the latest call.
        PtAssistOnCall(&p->assist, p->player, m->playerId, m->agentId, m->releasedPlayerId);
        ShowAssist(p);
      }
      break;
    }
    case UI_MSG_PARTY_PLAYER_BIT0_SET:
    case UI_MSG_PARTY_PLAYER_BIT0_CLR: {
      const auto* m = static_cast<const PartyMsgPlayer*>(data);
      if (!p || !m || !m->player || m->party != p->party || m->player->playerId != p->player)
        break;
      const FrameId bar = FrameGetChild(hdr->frameId, kChildBar);
      if (hdr->msgId == UI_MSG_PARTY_PLAYER_BIT0_SET) {
        // Sending the player again brings the bar back after the clear case below has told it that
        // it is not active.
        if (bar)
          FrameSendMessage(bar, kBarPlayer, Word(p->player), nullptr);
      } else {
        if (bar)
          FrameSendMessage(bar, kBarActive, Word(0), nullptr);
        if (FrameId assist = FrameGetChild(hdr->frameId, kChildAssist))
          FrameShow(assist, false);
      }
      break;
    }
    case UI_MSG_PARTY_LOCK:
      if (FrameId list = FrameGetChild(hdr->frameId, kChildAddHero)) {
        // The list is only hidden during the lock, not destroyed; UpdateAddHero alone decides
        // whether it exists.
        FrameShow(list, !PartyCliIsEnterLocked());
        FrameInvalidateLayout(hdr->frameId);
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Selection requests go up to the player entry, which passes them on; the commander button instead
// talks to the hero windows by broadcast.
int PtHeroProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Hero* hero = HeroOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      HeroCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY:
      delete hero;
      *hdr->param = 0;
      break;
    case FRAME_MSG_ENABLE:
      MouseFlags(hdr->frameId, data != nullptr);
      if (FrameId bar = FrameGetChild(hdr->frameId, kChildBar))
        FrameEnable(bar, data != nullptr);
      break;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      HeroArrange(hdr->frameId, a->clientWidth, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_MEASURE:
      if (data && static_cast<FrameMeasureRecord*>(data)->size)
        HeroMeasure(hdr->frameId, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!hero || !n)
        break;
      if (n->childCode == kChildBar && n->notifyId == kBarClicked) {
        // The key joins owner and agent in one id, which PlayerSelection splits again to find the
        // hero. If no key can be made, no request is sent.
        uint32_t key = 0;
        if (PtMakeHeroKey(hero->owner, hero->agent, &key))
          Notify(hdr->frameId, PartySelection{MEMBER_TYPE_HERO, n->value, key});
      } else if (n->childCode == kChildButton && n->notifyId == CTL_BTN_NOTIFY_CHECKED) {
        // Sent by address from a local, so receivers have to read the hero id during the
        // broadcast.
        uint32_t id = hero->hero;
        FrameBroadcastMessage(kMsgHeroOpen, &id, nullptr);
      } else if (n->childCode == kChildButton && n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) {
        uint32_t id = hero->hero;
        FrameBroadcastMessage(kMsgHeroClose, &id, nullptr);
      }
      return 1;
    }
    case PT_MSG_HERO_INDEX:
      if (hero) {
        hero->index = (int32_t)WordOf(data);
        // Only heroes with a commander button show their number; for the others the index is just
        // stored.
        if (FrameId button = FrameGetChild(hdr->frameId, kChildButton))
          CtlBtnSetCodedText(button, TextEncodeF(kTextNumber, TEXT_PARAM_NUM1, (uint32_t)hero->index + 1, 0));
      }
      return 1;
    case PT_MSG_SELECTION: {
      const auto* sel = static_cast<const PartySelection*>(data);
      if (sel)
        if (FrameId bar = FrameGetChild(hdr->frameId, kChildBar))
          FrameSendMessage(bar, kBarSelected, Word(sel->selected), nullptr);
      return 1;
    }
    case kMsgHeroOpened:
    case kMsgHeroClosed:
      // Opening and closing are asked for by hero id but reported by agent, so the comparison is
      // with hero->agent. This keeps the button right when the window was opened or closed from
      // elsewhere.
      if (hero && WordOf(data) == hero->agent)
        if (FrameId button = FrameGetChild(hdr->frameId, kChildButton))
          FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, Word(hdr->msgId == kMsgHeroOpened), nullptr);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Needs no allocated state: the param slot holds the henchman's agent id itself, 0 if it was
// created without a record, so there is nothing to free on destroy.
int PtHenchmanProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto*    c     = static_cast<const FrameCreateRecord*>(data);
      const auto*    msg   = c ? reinterpret_cast<const PartyMsgHenchman*>(c->createParam) : nullptr;
      const uint32_t agent = msg && msg->henchman ? msg->henchman->agentId : 0;
      *hdr->param          = agent;
      MakeBar(hdr->frameId, 0, agent);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      *hdr->param = 0;
      break;
    case FRAME_MSG_ENABLE:
      MouseFlags(hdr->frameId, data != nullptr);
      if (FrameId bar = FrameGetChild(hdr->frameId, kChildBar))
        FrameEnable(bar, data != nullptr);
      break;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (FrameId bar = FrameGetChild(hdr->frameId, kChildBar))
        FrameSetRectOrigin(bar, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (!m || !m->size)
        return 1;
      // Stays {0, 0} if there is no bar, which gives the entry a height of 0.
      FramePoint s = {0, 0};
      if (FrameId bar = FrameGetChild(hdr->frameId, kChildBar))
        FrameMeasure(&s, bar, FramePoint{m->availWidth, m->availHeight});
      m->size[0] = m->availWidth;
      m->size[1] = s.y;
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      // A henchman has no owner in its id: the agent from the slot is sent as it is, without the
      // key that heroes use.
      if (n && n->childCode == kChildBar && n->notifyId == kBarClicked)
        Notify(hdr->frameId, PartySelection{MEMBER_TYPE_HENCHMAN, n->value, (uint32_t)*hdr->param});
      return 1;
    }
    case PT_MSG_SELECTION: {
      const auto* sel = static_cast<const PartySelection*>(data);
      if (sel)
        if (FrameId bar = FrameGetChild(hdr->frameId, kChildBar))
          FrameSendMessage(bar, kBarSelected, Word(sel->selected), nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
