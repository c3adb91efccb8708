// The equipment panel: the shown character's nine equipment slots around
// its doll, the gold, the cape slot and, for the player only, the costume
// slots and the four visibility toggles; and the toggles themselves.
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/game/templates/templates.h"
#include "ov/ui/uitip.h"

namespace {

// Runs the equipment panel as a frame procedure whose state, one Panel, hangs from the frame's
// param word. The agent arrives by FRAME_MSG_EX; Show then looks up its inventory, hides or shows
// the children meant for the player and has the slots, cape, doll and template menu follow. Slot
// contents are read from the item client at each update, so an equip request is only broadcast
// here and the slot changes when the item messages come back. The visibility toggles are separate
// frames with their own procedure: they keep just their index in the frame's user data and share
// three counted image lists.
enum : int32_t {
  CHILD_CONFIG_SETS = 1,
  CHILD_DOLL = 2,
  CHILD_SLOT_FIRST = 3,  // equipment slots 0 to 8
  CHILD_GOLD = 13,
  CHILD_PVP_ITEM = 14,
  CHILD_CAPE = 15,
  CHILD_SAVE_LOAD = 16,
  CHILD_TOGGLE_FIRST = 17,  // toggles 0 to 3
};
enum : uint32_t {
  ART_PLAYER = 134757,
  ART_HERO = 229440,
  TEXT_CONFIG_SETS = 1160,
  TEXT_PVP_ITEM = 50515,
  TEXT_SAVE_LOAD_TIP = 54245,
  TEMPLATE_TYPE_EQUIPMENT = 1,
  NOTIFY_PVP_ITEM = 7,
  TEXT_CAPE_GUILD = 804,
  TEXT_CAPE = 805,
  GUILD_CAPE_STATUS = 20,
  NOTIFY_CONFIG_SETS = 6,
};
// The position in this list is the equipment slot number: it is what ItemCliGetEquippedItem is
// asked for, the bit in the slot's equip mask and the offset from CHILD_SLOT_FIRST. Reordering the
// names would put them on the wrong slots.
constexpr const wchar_t* kSlotNames[INV_EQUIP_SLOTS] = {L"PrimaryHand", L"SecondaryHand", L"ChestArmor",
                                                         L"LegArmor",    L"Helm",          L"Boots",
                                                         L"Gloves",      L"Costume1",      L"Costume2"};
constexpr const wchar_t* kToggleNames[INV_VIS_TOGGLES] = {L"VisCape", L"VisHelm", L"VisCostume1", L"VisCostume2"};
// Create registers from this list and the destroy case unregisters from it, which keeps the two
// paired. A message added here also needs a case in InvEquipmentProc.
constexpr uint32_t kMessages[] = {UI_MSG_INV_EQUIP_AGENT, UI_MSG_GUILD_JOINED,   UI_MSG_GUILD_RESET,
                                  UI_MSG_GUILD_STATUS,    UI_MSG_ITEM_CHANGED,   UI_MSG_ITEM_EQUIPPED,
                                  UI_MSG_ITEM_UNEQUIPPED};

struct Panel {
  FrameId  frame = 0;
  uint32_t agent = 0;
  uint32_t inventory = 0;  // the shown agent's inventory (0: none)
  // The item last sent to each slot, written by UpdateSlot alone. It lets OnItemMessage find the
  // slot an item has just left, and OnNotify drop a request for an item already in place.
  uint32_t shown[INV_EQUIP_SLOTS] = {};
};

// A tooltip of coded text (copied with the tip).
void TextTip(FrameId frame, const wchar_t* coded) {
  // The size goes in bytes, so the coded length is multiplied by the size of a wide character.
  FrameSetTip(frame, 0, UiTipTextProc, coded, (uint32_t)(TextCodedLength(coded) * sizeof(wchar_t)));
}

// Null before Create has stored the panel and after the destroy case has zeroed the word; the
// procedure's default branch relies on this.
Panel* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Panel*>(*hdr->param) : nullptr; }
void*  W(uint32_t v) { return (void*)(uintptr_t)v; }

// Agent 0 means nobody is shown. It is ruled out first, so it can't match a controlled agent that
// is 0 as well.
bool IsPlayer(const Panel* p) { return p->agent != 0 && p->agent == CharCliAgentGetControlled(); }

// Reads one slot afresh from the item client and sends its frame the item, the flags and the
// background, in that order. Without an inventory the slot is shown as empty.
void UpdateSlot(Panel* p, uint32_t s) {
  const FrameId slot = FrameGetChild(p->frame, CHILD_SLOT_FIRST + (int32_t)s);
  if (!slot)
    return;
  uint32_t       active = 0;
  const uint32_t item = p->inventory ? ItemCliGetEquippedItem(p->inventory, s, &active) : 0;
  p->shown[s] = item;
  // Any shown agent other than the controlled one counts as a hero here; with no agent the slot is
  // treated as neither.
  const bool hero = p->agent != 0 && !IsPlayer(p);
  FrameSendMessage(slot, INV_SLOT_MSG_ITEM, W(item), nullptr);
  FrameSendMessage(slot, INV_SLOT_MSG_FLAGS, W(InvEquipSlotFlags(s, item != 0, active != 0, hero)), nullptr);
  FrameSendMessage(slot, INV_SLOT_MSG_BACKGROUND, W(InvEquipSlotKind(s, item != 0)), nullptr);
}

void UpdateSlots(Panel* p) {
  for (uint32_t s = 0; s < INV_EQUIP_SLOTS; ++s)
    UpdateSlot(p, s);
}

// The cape slot's look and the cape toggle both depend on the guild status reaching
// GUILD_CAPE_STATUS. The toggle also needs the player to be the one shown.
void UpdateCape(const Panel* p) {
  const bool guild = GuildCliGetOwnStatus() >= GUILD_CAPE_STATUS;
  if (FrameId toggle = FrameGetChild(p->frame, CHILD_TOGGLE_FIRST))
    FrameShow(toggle, guild && IsPlayer(p));
  if (FrameId cape = FrameGetChild(p->frame, CHILD_CAPE)) {
    FrameSendMessage(cape, INV_SLOT_MSG_BACKGROUND, W(guild ? INV_BG_CAPE_GUILD : INV_BG_CAPE), nullptr);
    TextTip(cape, TextEncode(guild ? TEXT_CAPE_GUILD : TEXT_CAPE));
  }
}

// Switches the panel to another agent. The same agent again returns at once without rereading
// anything; changes to its items come through OnItemMessage instead.
void Show(Panel* p, uint32_t agent) {
  if (agent == p->agent)
    return;
  p->agent = agent;
  p->inventory = GmItemGetAgentBag(agent);
  // IsPlayer compares p->agent, so this must follow the assignment above.
  const bool player = IsPlayer(p);
  // Slots 7 and 8, the costumes, have child codes 10 and 11; slots 0 to 6 stay visible for heroes.
  const int32_t playerOnly[] = {CHILD_CONFIG_SETS,      CHILD_SLOT_FIRST + 7,   CHILD_SLOT_FIRST + 8,
                                CHILD_GOLD,             CHILD_CAPE,             CHILD_TOGGLE_FIRST,
                                CHILD_TOGGLE_FIRST + 1, CHILD_TOGGLE_FIRST + 2, CHILD_TOGGLE_FIRST + 3};
  for (int32_t code : playerOnly)
    if (FrameId c = FrameGetChild(p->frame, code))
      FrameShow(c, player);
  UpdateSlots(p);
  // Must come after the loop above, which shows toggle 0 for the player whatever the guild status;
  // this call hides it again when there is no guild cape.
  UpdateCape(p);
  if (FrameId doll = FrameGetChild(p->frame, CHILD_DOLL))
    FrameSendMessage(doll, AGENT_DOLL_MSG_AGENT, W(agent), nullptr);
  if (FrameId menu = FrameGetChild(p->frame, CHILD_SAVE_LOAD))
    FrameSendMessage(menu, TEMPLATES_MENU_MSG_AGENT, W(agent), nullptr);
  // The background art depends on the agent, so the panel itself has to be redrawn too.
  FrameInvalidate(p->frame);
}

void Create(const FrameMsgHdr* hdr) {
  Panel* p = new Panel;
  p->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(p);
  FrameSetMouseFlags(p->frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT | FRAME_MOUSE_MIDDLE, 0);
  for (uint32_t m : kMessages)
    FrameRegisterMessage(p->frame, m);
  FrameCreate(p->frame, 0, CHILD_DOLL, GmAgentDollProc, 0, L"Doll");
  // Each slot is told which single equipment position it stands for: slot 4, the helm, gets 1 << 4
  // = 16.
  for (uint32_t s = 0; s < INV_EQUIP_SLOTS; ++s)
    if (FrameId slot = FrameCreate(p->frame, 0, CHILD_SLOT_FIRST + (int32_t)s, InvSlotProc, 0, kSlotNames[s]))
      FrameSendMessage(slot, INV_SLOT_MSG_EQUIP_MASK, W(1u << s), nullptr);
  // The toggle's number travels as the create parameter, and InvVisibilityStatusProc stores it as
  // the frame's user data.
  for (uint32_t i = 0; i < INV_VIS_TOGGLES; ++i)
    FrameCreate(p->frame, 0, CHILD_TOGGLE_FIRST + (int32_t)i, InvVisibilityStatusProc, i, kToggleNames[i]);
  FrameCreate(p->frame, 0, CHILD_CONFIG_SETS, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CONFIG_SETS),
              L"ConfigEquipSets");
  FrameCreate(p->frame, GOLD_STYLE_CHARACTER, CHILD_GOLD, GmGoldProc, 0, L"Gold");
  FrameCreate(p->frame, 0, CHILD_CAPE, InvSlotProc, 0, L"Cape");
  const bool pvp = CharCliIsPvpCharacter() != 0;
  if (pvp && MissionCliGetMap() == MISSION_MAP_OUTPOST)
    FrameCreate(p->frame, 0x20000, CHILD_PVP_ITEM, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_PVP_ITEM), L"PvpItem");
  if (FrameId menu = FrameCreate(p->frame, pvp ? 0u : 0x1u, CHILD_SAVE_LOAD, TemplatesStorageMenuProc, 0, L"SaveLoad")) {
    TextTip(menu, TextEncode(TEXT_SAVE_LOAD_TIP));
    FrameSendMessage(menu, TEMPLATES_MENU_MSG_TYPE, W(TEMPLATE_TYPE_EQUIPMENT), nullptr);
  }
  if (!FrameIsValid(p->frame))
    return;
  FrameApplyForm(p->frame, L"Inventory-Equipment");
  // The agent is still 0, so this gives every slot its empty look and hides the cape toggle. Show
  // would not do it for agent 0, since it returns when the agent is unchanged.
  UpdateSlots(p);
  UpdateCape(p);
}

// Passes the two buttons' clicks on to the panel's parent under the panel's own notify ids, and
// turns an equip notice from a slot into a broadcast.
void OnNotify(Panel* p, const FrameNotifyRecord* n) {
  if (n->childCode == CHILD_CONFIG_SETS && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
    FrameNotify(p->frame, NOTIFY_CONFIG_SETS, 0, nullptr);
    return;
  }
  if (n->childCode == CHILD_PVP_ITEM && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
    FrameNotify(p->frame, NOTIFY_PVP_ITEM, 0, nullptr);
    return;
  }
  // Child code 7 gives slot 4. The gold, code 13, gives 10 and the config button, code 1, gives
  // -2; both fall outside the range and are dropped.
  const int32_t s = n->childCode - CHILD_SLOT_FIRST;
  if (s < 0 || s >= (int32_t)INV_EQUIP_SLOTS || n->notifyId != INV_SLOT_NOTIFY_EQUIP)
    return;
  if (n->value && n->value != p->shown[s]) {
    // The receiver needs the agent as well, because the item may be meant for a hero. p->shown is
    // left alone until the item messages report the result.
    uint32_t words[2] = {n->value, p->agent};
    FrameBroadcastMessage(UI_MSG_INV_EQUIP_ITEM, words, nullptr);
  }
}

void OnItemMessage(Panel* p, uint32_t item) {
  // Item 0 would match p->shown of every empty slot.
  if (!item)
    return;
  for (uint32_t s = 0; s < INV_EQUIP_SLOTS; ++s) {
    uint32_t active = 0;
    // The first test finds the slot the item was in, the second the one it is in now. If item 50
    // moves from slot 0 to slot 1, shown[0] is still 50 and slot 1 now reports 50, so both are
    // updated.
    if (p->shown[s] == item || (p->inventory && ItemCliGetEquippedItem(p->inventory, s, &active) == item))
      UpdateSlot(p, s);
  }
}

void Draw(const Panel* p, const FrameBuildRecord* b) {
  if (!(b->layers & 1))
    return;
  wchar_t name[3];
  // With no agent yet, the player's art is used.
  FileIdToName(IsPlayer(p) || !p->agent ? ART_PLAYER : ART_HERO, name);
  FrameAddArt(p->frame, b->clientRect, name, FramePoint{256, 256}, FramePoint{0, 0}, FramePoint{256, 256}, 7, 0, 0,
              nullptr);
}

// ---- the visibility toggles ----

HFrameImageList s_toggleBackground, s_toggleHighlight, s_toggleIcons;
// The number of live toggle frames. The three lists above are loaded when it leaves 0 and released
// when it returns to 0.
uint32_t        s_toggles;

// Cuts one art file into count images: the 64 by 32 background yields two of 32 by 32.
HFrameImageList List(uint32_t file, GrDims image, GrDims art, uint32_t count) {
  wchar_t name[3];
  FileIdToName(file, name);
  return FrameImageListCreateFromArt(2, 7, 0, image, art, name, count);
}

void AcquireToggleArt() {
  if (s_toggles++)
    return;
  s_toggleBackground = List(157732, GrDims{32, 32}, GrDims{64, 32}, 2);
  s_toggleHighlight = List(152636, GrDims{32, 32}, GrDims{32, 32}, 1);
  s_toggleIcons = List(157730, GrDims{24, 24}, GrDims{128, 64}, 8);
}

void ReleaseToggleArt() {
  // The first test keeps the count from wrapping below 0; the second lets only the last toggle go
  // on to release the lists.
  if (!s_toggles || --s_toggles)
    return;
  for (HFrameImageList* l : {&s_toggleBackground, &s_toggleHighlight, &s_toggleIcons})
    if (*l) {
      HandleRelease(reinterpret_cast<HandleRec*>(*l));
      *l = nullptr;
    }
}

// The toggle's drop-menu button: the parts the drop menu asks of it.
int ToggleButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    // Names the stock drop-menu button as the base, so what is not answered here is left to it
    // through FrameCallNextProc.
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlDropMenuButtonProc;
      return 1;
    case FRAME_MSG_MEASURE:
      if (data) {
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        m->size[0] = 24;
        m->size[1] = 24;
        return 1;
      }
      break;
    case FRAME_MSG_ADD_RECT:
      if (data) {
        // Kinds 1 to 5 with the rectangle; the word of 4 and 5 is the state.
        const auto*     r = static_cast<const FrameAddRectRecord*>(data);
        // The part to draw comes in the record's force field.
        const uint32_t  kind = r->force;
        HFrameImageList list = nullptr;
        uint32_t        image = 0;
        if (kind == UI_DROPMENU_RECT_OPEN || kind == UI_DROPMENU_RECT_CLOSED) {
          list = s_toggleBackground;
          image = kind == UI_DROPMENU_RECT_OPEN ? 1 : 0;
        } else if (kind == UI_DROPMENU_RECT_HOT) {
          list = s_toggleHighlight;
        } else if (kind == UI_DROPMENU_RECT_ICON_OPEN || kind == UI_DROPMENU_RECT_ICON_CLOSED) {
          uint32_t first = 0, second = 0;
          // Each state has a pair of icons: the first is for the closed menu, the second for the
          // open one.
          InvVisIcons(r->word, &first, &second);
          list = s_toggleIcons;
          image = kind == UI_DROPMENU_RECT_ICON_OPEN ? second : first;
        }
        if (list)
          FrameAddImageListImage(hdr->frameId, r->rect, list, image, r->layer, nullptr);
        // Returns 1 even when nothing was added, so an unknown kind or a list that failed to load
        // leaves that part undrawn and the base is not asked.
        return 1;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

uint32_t ToggleIndex(FrameId frame) { return FrameGetUserData(frame); }

void ToggleTip(FrameId frame, uint32_t state) {
  const uint32_t index = ToggleIndex(frame);
  TextTip(frame, TextEncodeF(InvVisLabelText(index), TEXT_PARAM_SEG1, TextEncode(InvVisStateText(state)), 0));
}

// Takes the state from the character client's current flags, not from the menu, and brings the
// menu's value and the tip in line with it.
void ToggleShow(FrameId frame) {
  const uint32_t state = InvVisCurrent(ToggleIndex(frame), CharCliGetDisplayFlags());
  if (FrameId menu = FrameGetChild(frame, 0))
    FrameSendMessage(menu, UI_DROPMENU_MSG_SET_VALUE, W(state), nullptr);
  ToggleTip(frame, state);
}

}  // namespace

int InvEquipmentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Panel* p = Get(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Create(hdr);
      return 0;
    case FRAME_MSG_DESTROY:
      if (p) {
        // Unregistering and deleting come before the next procedure runs; the zeroed word makes
        // later messages skip the panel branch.
        for (uint32_t m : kMessages)
          FrameUnregisterMessage(hdr->frameId, m);
        delete p;
        *hdr->param = 0;
      }
      break;
    default:
      if (!p)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_BUILD_CONTENT:
          if (data)
            Draw(p, static_cast<const FrameBuildRecord*>(data));
          break;
        case FRAME_MSG_CHILD_NOTIFY:
          if (data)
            OnNotify(p, static_cast<const FrameNotifyRecord*>(data));
          return 1;
        // The agent id is carried in the data pointer itself, so 0 is a valid value and there is
        // no null test.
        case FRAME_MSG_EX:
          Show(p, (uint32_t)(uintptr_t)data);
          return 1;
        // A query: the asker gets the shown agent in result, and the message still goes on to the
        // next procedure.
        case UI_MSG_INV_EQUIP_AGENT:
          if (result)
            *static_cast<uint32_t*>(result) = p->agent;
          break;
        case UI_MSG_GUILD_JOINED:
        case UI_MSG_GUILD_RESET:
          UpdateCape(p);
          break;
        case UI_MSG_GUILD_STATUS:
          // Status messages name a guild, and those about other guilds don't affect the cape.
          if (data && static_cast<const uint32_t*>(data)[0] == GuildCliGetOwnGuildIndex())
            UpdateCape(p);
          break;
        case UI_MSG_ITEM_CHANGED:
          if (data)
            OnItemMessage(p, static_cast<const uint32_t*>(data)[0]);
          break;
        case UI_MSG_ITEM_EQUIPPED:
        case UI_MSG_ITEM_UNEQUIPPED:
          // Here the item is the second word; in UI_MSG_ITEM_CHANGED it is the first.
          if (data)
            OnItemMessage(p, static_cast<const uint32_t*>(data)[1]);
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}

int InvVisibilityStatusProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const uint32_t index = data ? (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam : 0;
      // An index out of range falls back to toggle 0, so later lookups by ToggleIndex stay within
      // INV_VIS_TOGGLES.
      FrameSetUserData(hdr->frameId, index < INV_VIS_TOGGLES ? index : 0);
      // Comes before the menu is created, because ToggleButtonProc draws from these lists.
      AcquireToggleArt();
      const UiDropMenuParam menu = {ToggleButtonProc, 0};
      FrameCreate(hdr->frameId, 0, 0, UiCtlDropMenuProc, (uintptr_t)&menu, nullptr);
      FrameRegisterMessage(hdr->frameId, CHAR_UI_DISPLAY_FLAGS);
      ToggleShow(hdr->frameId);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, CHAR_UI_DISPLAY_FLAGS);
      ReleaseToggleArt();
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data) {
        const auto*    n = static_cast<const FrameNotifyRecord*>(data);
        const uint32_t index = ToggleIndex(hdr->frameId);
        if (n->notifyId == UI_DROPMENU_NOTIFY_OPENED) {
          // The entries are built anew at each opening; without the clear they would pile up.
          FrameSendMessage(n->childId, UI_DROPMENU_MSG_CLEAR, nullptr, nullptr);
          for (uint32_t e = 0; e < INV_VIS_STATES; ++e) {
            const uint32_t        state = InvVisState(index, e);
            const UiDropMenuEntry entry = {state, {nullptr, nullptr, 0, TextEncode(InvVisStateText(state))}};
            FrameSendMessage(n->childId, UI_DROPMENU_MSG_ADD, (void*)&entry, nullptr);
          }
        } else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN) {
          uint32_t value = 0, mask = 0;
          // The chosen state becomes a value and a mask of flag bits, and a request goes out only
          // if InvVisChoose agrees. The tip changes later, when CHAR_UI_DISPLAY_FLAGS arrives.
          if (InvVisChoose(index, CharCliGetDisplayFlags(), n->value, &value, &mask))
            CharCliAttribTipRequest(value, mask);
        }
      }
      return 1;
    case CHAR_UI_DISPLAY_FLAGS:
      // All toggles get this message; each one reacts only if the first word holds a bit of its
      // own mask.
      if (data && (static_cast<const uint32_t*>(data)[0] & InvVisMask(ToggleIndex(hdr->frameId))))
        ToggleShow(hdr->frameId);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
