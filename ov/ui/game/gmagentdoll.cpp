// The agent doll's frame (gmagentdoll.h): an agent as the 3-D doll's
// figure wearing its equipment, its tabard and display flags, highlights,
// and a drop target for items and storage gold.
#include "ov/ui/game/gmagentdoll.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uitip.h"

namespace {

// DRAG_EQUIPPED must stay equal to DOLL_DROP_EQUIP (6) in the header, because the drop handler
// compares the drop rule's answer with it. The two HIGHLIGHT values are single bits that are
// combined in one word.
enum : uint32_t {
  HERO_CLOSE_FRAMING = 16,  // this hero's figure takes the close framing
  PART_MASK_NONE     = 0xFF70,
  ART_SELECTED       = 257163,
  ART_HOVER          = 265544,
  HIGHLIGHT_HOVER    = 1,
  HIGHLIGHT_SELECTED = 2,
  DOLL_NOTIFY_CLICK  = 6,
  DOLL_NOTIFY_HOVER  = 7,
  DRAG_GOLD_TAKEN    = 5,
  DRAG_EQUIPPED      = 6,
};

// The frame's parameter word owns this record from create to destroy. Agent 0 means that no agent
// is shown. The tabard is a copy and counts only while hasTabard is set; changing the agent does
// not reset it.
struct AgentDoll {
  FrameId     frame;
  uint32_t    agent;
  bool        hasTabard;
  ConstTabard tabard;
};

// Reads through hdr->param, so the caller must know that it is not null; the result is still null
// when no record is stored.
AgentDoll* DollOf(const FrameMsgHdr* hdr) { return reinterpret_cast<AgentDoll*>(*hdr->param); }
FrameId    Doll3d(const AgentDoll* d) { return FrameGetChild(d->frame, AGENT_DOLL_CHILD_DOLL); }

// Looks the child up for each message and drops the message when there is no doll. Depending on
// the message, data is an address or the value itself cast to a pointer.
void ToDoll(const AgentDoll* d, uint32_t msg, const void* data) {
  if (FrameId doll = Doll3d(d))
    FrameSendMessage(doll, msg, const_cast<void*>(data), nullptr);
}

// Agent 0 is tested first, so an empty doll never counts as the player's, even if the client
// answers 0.
bool Controlled(uint32_t agent) { return agent && agent == CharCliAgentGetControlled(); }

// The message wants the address of a handle, not the handle. Clearing the composite therefore
// still sends a valid pointer, to a word that holds null.
void SetComposite(const AgentDoll* d, uint32_t msg, HandleRec* composite) {
  HandleRec* const words[1] = {composite};
  ToDoll(d, msg, words);
}

// Gathers what the clients know of the agent, lets GmAgentDollFigureOf choose one source and sends
// only that one. It leaves the worn slots to Show and SetSlot, so the look can be refreshed on its
// own.
void RefreshFigure(const AgentDoll* d) {
  const uint32_t           agent = d->agent;
  CharCliFixedAppearance   fixed = {};
  const CharCliActiveHero* hero  = CharCliGetActiveHero(agent);
  CharCliPetInfo           pet   = {};
  GmAgentDollAgent         a     = {};
  a.controlled      = Controlled(agent);
  a.fixedAppearance = !a.controlled && CharCliGetAgentAppearance(agent, &fixed);
  a.activeHero      = hero != nullptr;
  // Kept apart from activeHero: a hero still listed without its data must end as no figure, not
  // fall through to the pet or model.
  a.heroData        = hero && CharCliGetHeroData(hero->hero);
  a.pet             = CharCliGetPetInfo(agent, &pet);
  void* model       = nullptr;
  // The agent view is asked only when no earlier source applies, so model stays null for the
  // player, a fixed appearance, a hero or a pet.
  if (!a.controlled && !a.fixedAppearance && !a.activeHero && !a.pet)
    model = AvGetAgentModel(agent);
  a.model = model != nullptr;
  switch (GmAgentDollFigureOf(a)) {
    case DOLL_FIGURE_PLAYER: {
      SetComposite(d, DOLL_MSG_SET_COMPOSITE, nullptr);
      CompositeSummary summary = {};
      CompositeGetSummary(nullptr, &summary);
      // The appearance travels as the pointer's value, not as an address, so the local summary
      // need not outlive the call.
      ToDoll(d, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)summary.appearance);
      return;
    }
    case DOLL_FIGURE_APPEARANCE:
      SetComposite(d, DOLL_MSG_SET_COMPOSITE, nullptr);
      ToDoll(d, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)fixed.appearance);
      for (const auto& part : fixed.parts)
        if (part[0]) {
          // The first word of a part packs two 16-bit values: 0x00020033 is sent as 0x33 and 2,
          // followed by the part's second word.
          const uint32_t words[3] = {part[0] & 0xFFFF, part[0] >> 16, part[1]};
          ToDoll(d, DOLL_MSG_SET_COMPONENT_ITEM, words);
        }
      return;
    case DOLL_FIGURE_HERO:
    case DOLL_FIGURE_PET: {
      uint32_t   modelFile = 0, geometryFile = 0;
      // The test is on activeHero because hero is null for a pet. If no files are found the
      // composite stays null, and sending it empties the doll.
      const bool files     = a.activeHero ? CharCliGetHeroFiles(hero->hero, &modelFile, &geometryFile)
                                          : CharCliGetPetFiles(agent, &modelFile, &geometryFile);
      HComposite composite = files ? CompositeCreate(modelFile, geometryFile, GrPoint3{0, 0, 0}, nullptr, nullptr) : nullptr;
      SetComposite(d, a.activeHero && hero->hero == HERO_CLOSE_FRAMING ? DOLL_MSG_SET_COMPOSITE_ALT : DOLL_MSG_SET_COMPOSITE,
                   composite);
      // The doll keeps its own handle.
      if (composite)
        HandleClose(composite);
      return;
    }
    case DOLL_FIGURE_MODEL:
      SetComposite(d, DOLL_MSG_SET_COMPOSITE, static_cast<HandleRec*>(model));
      return;
    case DOLL_FIGURE_NONE:
      // An active hero whose hero data is gone: nothing rather than a
      // figure of no files.
      SetComposite(d, DOLL_MSG_SET_COMPOSITE, nullptr);
      return;
  }
}

// A tabard set by message wins over the guild's, and the guild's is used only for the player's own
// figure. In other cases null is sent, so an emblem from the agent before does not stay.
void RefreshTabard(const AgentDoll* d) {
  const ConstTabard* tabard = d->hasTabard ? &d->tabard : nullptr;
  if (!tabard && Controlled(d->agent))
    tabard = GuildCliGetGuildTabard(GuildCliGetOwnGuildIndex());
  ToDoll(d, DOLL_MSG_SET_EMBLEM, tabard);
}

// Must run again whenever the agent, the tabard override or the character's flags change, since
// all three enter the result. In a town with no character flags the player's figure gets 0xF; with
// an override tabard bit 0 goes and it gets 0xE.
void RefreshDisplayFlags(const AgentDoll* d) {
  const bool     controlled = Controlled(d->agent);
  const uint32_t flags = GmAgentDollDisplayFlags(controlled, MissionCliGetMap(), controlled ? CharCliGetDisplayFlags() : 0,
                                                 MissionCliGetMissionFlags(), d->hasTabard);
  uint32_t       visible = 0;
  // Only the player and active heroes have an inventory to ask (not a pet
  // or another agent: the item client holds none for them); the item
  // client knows it by the inventory's id, a hero's differs from its agent.
  const uint32_t bag  = d->agent ? GmItemGetAgentBag(d->agent) : 0;
  const uint32_t item = bag ? ItemCliGetEquippedItem(bag, 7, &visible) : 0;
  const uint32_t words[3] = {0xFFFFFFFF, flags, item};
  ToDoll(d, DOLL_MSG_SET_OPTIONS, words);
}

// Item 0 empties the slot.
void SetSlot(const AgentDoll* d, uint32_t slot, uint32_t item) {
  const uint32_t words[3] = {item, slot, 0};
  ToDoll(d, DOLL_MSG_SET_ITEM, words);
}

// Switches the figure to another agent. Showing the same agent again does nothing, so later
// changes reach the doll only through the broadcast handlers in GmAgentDollProc.
void Show(AgentDoll* d, uint32_t agent) {
  if (agent == d->agent)
    return;
  // Stored before anything is refreshed, because the Refresh helpers read the agent from the
  // record.
  d->agent            = agent;
  const FrameId doll  = Doll3d(d);
  if (doll)
    FrameShow(doll, agent != 0);
  if (!agent) {
    if (doll)
      FrameClearTip(doll);
    return;
  }
  // All slots are emptied first, since the loop further down fills only two for a fixed appearance
  // and none for an agent without an inventory; the former agent's items would stay on.
  for (uint32_t slot = 0; slot < DOLL_SLOTS; ++slot)
    SetSlot(d, slot, 0);
  RefreshFigure(d);
  RefreshTabard(d);
  RefreshDisplayFlags(d);
  CharCliFixedAppearance fixed = {};
  // A fixed appearance brings its own parts, already sent by RefreshFigure, so only slots 0 and 1
  // are taken from the inventory.
  const uint32_t         slots = !Controlled(agent) && CharCliGetAgentAppearance(agent, &fixed) ? 2 : DOLL_SLOTS;
  if (const uint32_t bag = GmItemGetAgentBag(agent))
    for (uint32_t slot = 0; slot < slots; ++slot) {
      uint32_t       visible = 0;
      const uint32_t item    = ItemCliGetEquippedItem(bag, slot, &visible);
      // An item that is worn but not visible is sent as 0, which leaves its slot empty on the
      // figure.
      SetSlot(d, slot, visible ? item : 0);
    }
  if (doll && FrameTestStyles(d->frame, AGENT_DOLL_STYLE_NAME_TIP))
    if (const wchar_t* name = CharCliGetCharacterName(agent)) {
      // The tip takes its size in bytes, hence the length times sizeof(wchar_t).
      FrameSetTip(doll, 0, UiTipTextProc, name, (uint32_t)(TextCodedLength(name) * sizeof(wchar_t)));
      FrameSetTipParams(doll, 4, 2, FramePoint{0, 0});
    }
}

// Created on the first hover or selected message and found again as a child afterwards. Its mouse
// flags are all cleared so that, lying over the doll, it does not take the doll's clicks and
// drags.
FrameId Highlight(const AgentDoll* d) {
  if (FrameId h = FrameGetChild(d->frame, AGENT_DOLL_CHILD_HIGHLIGHT))
    return h;
  const FrameId h = FrameCreate(d->frame, 128, AGENT_DOLL_CHILD_HIGHLIGHT, GmAgentDollHighlightProc, 0, nullptr);
  if (h) {
    FrameSetLayer(h, 2);
    FrameSetMouseFlags(h, 0, ~0u);
  }
  return h;
}

// Collects the facts for the drop rule, for both drag-over and drop, so the two follow the same
// rule. With the test's items, 62 with slot mask 0x10 is refused by a hero but taken by the
// player, while 61 with mask 0x1 is taken by the hero too.
uint32_t DragAnswer(const AgentDoll* d, const FrameDragMsg* m) {
  GmAgentDollDrag drag = {};
  drag.kind            = (uint32_t)m->userValue;
  drag.controlled      = Controlled(d->agent);
  drag.hasInventory    = d->agent && GmItemGetAgentBag(d->agent) != 0;
  drag.hero            = CharCliGetActiveHero(d->agent) != nullptr;
  // The data is read as an item id only for item drags. Id 0 then skips the item client, and
  // ItemCliValidate comes before each question about the item.
  const uint32_t item  = drag.kind == DOLL_DRAG_ITEM && m->data ? *static_cast<const uint32_t*>(m->data) : 0;
  drag.equippable      = item && ItemCliValidate(item) && ItemCliIsEquippable(item);
  drag.equipMask       = item && ItemCliValidate(item) ? ItemCliGetEquipSlotMask(item) : 0;
  drag.withdrawMax     = drag.kind == DOLL_DRAG_STORAGE_GOLD ? GmGoldGetWithdrawMax() : 0;
  return GmAgentDollDropAnswer(drag);
}

// Starts with no agent and a hidden doll; Show reveals it when it gets an agent.
void OnCreate(const FrameMsgHdr* hdr) {
  AgentDoll* d = new AgentDoll{hdr->frameId, 0, false, {}};
  *hdr->param  = reinterpret_cast<uintptr_t>(d);
  const FrameId frame = hdr->frameId;
  if (hdr->styles & AGENT_DOLL_STYLE_BORDER)
    if (FrameId border = FrameCreate(frame, 128, AGENT_DOLL_CHILD_BORDER, UiCtlPanelBorderProc, 0, nullptr)) {
      FrameSetLayer(border, 1);
      FrameSetMouseFlags(border, 0, ~0u);
    }
  // The two values differ only in 0x1000, the bit that AGENT_DOLL_STYLE_BACKGROUND also uses.
  const uint32_t styles = (hdr->styles & AGENT_DOLL_STYLE_BACKGROUND) ? 0x5080 : 0x4080;
  if (FrameId doll = FrameCreate(frame, styles, AGENT_DOLL_CHILD_DOLL, GmDollProc, 0, nullptr)) {
    FrameSetLayer(doll, 0);
    FrameShow(doll, false);
  }
  FrameSetMouseFlags(frame, FRAME_MOUSE_DROP, 0);
  // This list must match the one in the destroy case of GmAgentDollProc, which unregisters the
  // same messages.
  for (uint32_t msg : {0x10000007u, 0x1000003Eu, 0x1000006Bu, 0x100000C9u, 0x100000CAu, 0x100000DEu, 0x100000EDu,
                       0x100000F0u})
    FrameRegisterMessage(frame, msg);
}

// The first word of the data names the agent. An empty doll matches nothing, not even a message
// that names agent 0.
bool Concerns(const AgentDoll* d, const void* data) {
  return d->agent && data && *static_cast<const uint32_t*>(data) == d->agent;
}

// The item client names an equipment change by its inventory, whose id is
// not the agent's (a hero's inventory has its own id).
bool ConcernsBag(const AgentDoll* d, const void* data) {
  // Asked anew for each message; an agent without an inventory gives 0 and matches nothing. In the
  // test the player is agent 10 with inventory 110, so a change that names 10 is ignored.
  const uint32_t bag = d->agent ? GmItemGetAgentBag(d->agent) : 0;
  return bag && data && *static_cast<const uint32_t*>(data) == bag;
}

}  // namespace

// Create and destroy are handled before the record is read, as it does not exist yet or is about
// to go. Every case below them may rely on d being set.
int GmAgentDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr);
      return 0;
    case FRAME_MSG_DESTROY:
      for (uint32_t msg : {0x10000007u, 0x1000003Eu, 0x1000006Bu, 0x100000C9u, 0x100000CAu, 0x100000DEu, 0x100000EDu,
                           0x100000F0u})
        FrameUnregisterMessage(hdr->frameId, msg);
      delete DollOf(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  AgentDoll* d = hdr->param ? DollOf(hdr) : nullptr;
  if (!d)
    return FrameCallNextProc(hdr, data, result);
  const uint32_t  msg   = hdr->msgId;
  // Only usable for messages whose data is an address; AGENT_DOLL_MSG_AGENT, for one, carries the
  // agent itself in the pointer.
  const uint32_t* words = static_cast<const uint32_t*>(data);
  if (msg >= FRAME_MSG_EX && msg < AGENT_DOLL_MSG_AGENT) {
    // The 3-D doll's own messages are not the agent doll's.
    LogMsg(1, "Agent doll: message %u is the 3-D doll's; ignored", msg);
    return 1;
  }
  switch (msg) {
    case AGENT_DOLL_MSG_AGENT:
      Show(d, (uint32_t)(uintptr_t)data);
      return 1;
    case AGENT_DOLL_MSG_BACKGROUND:
      if (!words)
        return 1;
      if (!FrameTestStyles(d->frame, AGENT_DOLL_STYLE_BACKGROUND)) {
        LogMsg(1, "Agent doll: a background without the background style; ignored");
        return 1;
      }
      ToDoll(d, DOLL_MSG_SET_BACKGROUND_COLOR, words);
      // With no agent there is no source for a figure, so a default appearance with the full part
      // mask is sent.
      if (!d->agent) {
        ToDoll(d, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)CharCliAppearancePack(3, 1, 0));
        ToDoll(d, DOLL_MSG_SET_PART_MASK, (void*)(uintptr_t)0xFFFFFFFFu);
      }
      return 1;
    case AGENT_DOLL_MSG_HOVER:
      // 70 and 71 are the highlight frame's own numbers here. The 3-D doll uses the same numbers
      // for other things, so they must go to the highlight child only.
      if (FrameId h = Highlight(d))
        FrameSendMessage(h, 70, data, nullptr);
      return 1;
    case AGENT_DOLL_MSG_SELECTED:
      if (FrameId h = Highlight(d))
        FrameSendMessage(h, 71, data, nullptr);
      return 1;
    case AGENT_DOLL_MSG_CONTROLS:
      if (words)
        ToDoll(d, DOLL_MSG_SET_CONTROLS, words);
      return 1;
    case AGENT_DOLL_MSG_TABARD:
      // Null data ends the override, and RefreshTabard falls back to the guild's. The display
      // flags depend on hasTabard, so they are refreshed as well.
      d->hasTabard = data != nullptr;
      if (data)
        d->tabard = *static_cast<const ConstTabard*>(data);
      RefreshTabard(d);
      RefreshDisplayFlags(d);
      return 1;
    case AGENT_DOLL_MSG_FRAMING:
      if (words) {
        ToDoll(d, DOLL_MSG_SET_FRAMING, words);
        // The mask follows the framing: {3, 1} sends 0xFF70, while {3, 0} or another first word
        // sends 0.
        ToDoll(d, DOLL_MSG_SET_PART_MASK, (void*)(uintptr_t)(words[1] && words[0] == 3 ? PART_MASK_NONE : 0u));
      }
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // The 3-D doll's notifications 6 and 7 go on to the parent as 8 and 9, with value and data
      // unchanged.
      if (n->childCode == (int32_t)AGENT_DOLL_CHILD_DOLL && n->notifyId == DOLL_NOTIFY_CLICK)
        FrameNotify(d->frame, AGENT_DOLL_NOTIFY_CLICK, n->value, n->data);
      else if (n->childCode == (int32_t)AGENT_DOLL_CHILD_DOLL && n->notifyId == DOLL_NOTIFY_HOVER)
        FrameNotify(d->frame, AGENT_DOLL_NOTIFY_HOVER, n->value, n->data);
      return 1;
    }
    case FRAME_MSG_DRAG_OVER: {
      const FrameDragMsg* m = static_cast<const FrameDragMsg*>(data);
      if (m && m->result)
        *reinterpret_cast<uint32_t*>(m->result) = DragAnswer(d, m);
      return 1;
    }
    case FRAME_MSG_DROP: {
      const FrameDragMsg* m = static_cast<const FrameDragMsg*>(data);
      // The answer is worked out again at the drop, as the agent or item may have changed since
      // the last drag-over. The equipping is left to whoever receives the broadcast; a gold drop
      // sends nothing from here.
      if (m && m->userValue == DOLL_DRAG_ITEM && DragAnswer(d, m) == DRAG_EQUIPPED && m->data) {
        uint32_t equip[2] = {*static_cast<const uint32_t*>(m->data), d->agent};
        FrameBroadcastMessage(UI_MSG_AGENT_DOLL_EQUIP, equip, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // The children share the whole client area; those not created are skipped.
      for (int32_t code : {(int32_t)AGENT_DOLL_CHILD_BORDER, (int32_t)AGENT_DOLL_CHILD_DOLL, (int32_t)AGENT_DOLL_CHILD_HIGHLIGHT})
        if (FrameId c = FrameGetChild(d->frame, code))
          FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    // The agent's look, the player's display flags, the guild, equipment.
    case 0x10000007:
      if (Concerns(d, data))
        RefreshFigure(d);
      return 1;
    case 0x1000003E: {
      const CharCliHeroData* hero = static_cast<const CharCliHeroData*>(data);
      // Here the agent is a field of the hero data, so Concerns, which reads the first word, does
      // not fit.
      if (d->agent && hero && hero->agent == d->agent)
        RefreshFigure(d);
      return 1;
    }
    case 0x1000006B:
      RefreshDisplayFlags(d);
      return 1;
    case 0x100000C9:
    case 0x100000CA:
    case 0x100000DE:
      RefreshTabard(d);
      RefreshDisplayFlags(d);
      return 1;
    // The slot comes from the message and is checked against DOLL_SLOTS before use. For the
    // player's figure {110, 57, 4, 1} puts item 57 in slot 4; with a last word of 0 the slot would
    // be emptied.
    case 0x100000ED:
      // {inventory, item, equipment slot, visible} of the shown agent's inventory.
      if (ConcernsBag(d, data) && words[2] < DOLL_SLOTS)
        SetSlot(d, words[2], words[3] ? words[1] : 0);
      return 1;
    // The slot is again the third word: {110, 57, 4} empties slot 4.
    case 0x100000F0:
      if (ConcernsBag(d, data) && words[2] < DOLL_SLOTS)
        SetSlot(d, words[2], 0);
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// Keeps its state as two bits in the frame's parameter word, with nothing allocated, so it needs
// no create or destroy case.
int GmAgentDollHighlightProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case 70:
    case 71: {
      const uint32_t bit = hdr->msgId == 70 ? HIGHLIGHT_HOVER : HIGHLIGHT_SELECTED;
      *hdr->param        = data ? (*hdr->param | bit) : (*hdr->param & ~(uintptr_t)bit);
      // The art is added only when the content is built, so a changed bit shows only after this.
      FrameInvalidate(hdr->frameId);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* b = static_cast<const FrameBuildRecord*>(data);
      if (!(b->layers & 1))
        return 1;
      // Reaches 4 units beyond the client area on each side: a 100 by 200 figure gets a 108 by 208
      // highlight.
      const MathRect r = {b->clientRect.x0 - 4, b->clientRect.y0 - 4, b->clientRect.x1 + 4, b->clientRect.y1 + 4};
      wchar_t        name[3];
      if (*hdr->param & HIGHLIGHT_SELECTED) {
        FileIdToName(ART_SELECTED, name);
        FrameAddArtGrid(hdr->frameId, r, name, FramePoint{32, 32}, 0, 0, 0, nullptr);
      }
      // Not an else: with both bits set, both grids are added, the hover art after the selected
      // art.
      if (*hdr->param & HIGHLIGHT_HOVER) {
        FileIdToName(ART_HOVER, name);
        FrameAddArtGrid(hdr->frameId, r, name, FramePoint{32, 32}, 0, 0, 0, nullptr);
      }
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
