// The game view's key commands: their registration, the fixed order in
// which a press is offered (game master, free camera, cinematic, start
// menu, world map, walking, the command switch), the releases of held
// keys, targets, hero flags and skills, party selection and name labels.
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/mapvis.h"
#include "engine/model/model.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/chat/chatcli.h"
#include "ov/cinematic/cinecli.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"

namespace {
// Turns key events into game view actions. GmViewRegisterKeys claims the keys that fit the role,
// game-master right and camera mode; GmViewOnKey then passes each press through a fixed chain of
// handlers, where the first to take it ends the chain, and GmViewOnKeyUp undoes what held keys
// switched on. The handlers act through messages to child frames, broadcasts, or direct calls to
// the targeting, camera, walking and party code. Held states live in the flags of the shared view
// state, so press and release must agree on the same bits. The value 219 appears twice below, once
// as an agent kind and once as a key.
enum : uint32_t {
  kKeyPress      = FRAME_KEY_ANY_MODIFIERS,                                   // 4
  kKeyGameMaster = FRAME_KEY_PRIORITY | FRAME_KEY_CTRL | FRAME_KEY_SHIFT,     // 41
  kKeyHeld       = FRAME_KEY_PRIORITY | FRAME_KEY_ANY_MODIFIERS,              // 5
  kModCtrl       = 2,
  kModShift      = 4,
  kModGameMaster = kModCtrl | kModShift,
  kKindChar      = 219,
  kCharDead      = 0x10,
  kHeroNone      = 38,
  kAvFlags       = 8,
  kFlagCancel    = 8,
  kKeyCancel     = 175,  // CONST_KEY_ACTION_CANCEL
  kKeyPartyCancel = 219, // CONST_KEY_COMMAND_PARTY_CANCEL
  kKeyWorldMap   = 140,
  kKeyQuickSkill = 68,
  kPrefConcise   = 50,
  kPrefNamesFirst  = 89,
  kPrefNamesSecond = 90,
  kPrefNameLabels  = 59,
  kViewQuickSkill  = 0x20000,
  kViewEcho        = 0x4,
  kViewExamine     = 0x8,
  kUiMsgHeroCommanderToggle = 0x10000199,
  kUiMsgPetCommanderToggle  = 0x100001af,
  kUiMsgTemplateShown  = 0x100001b5,
  kUiMsgTemplateClose  = 0x100001b4,
  kUiMsgTemplateLoad   = 0x100001b6,
  kUiMsgTemplateManage = 0x100001b7,
  kUiMsgTemplateSave   = 0x100001b8,
};

// Claimed only when not observing, so a command meant for players alone belongs here and not in
// the common list. A key also needs its case in GmViewOnKey.
const uint32_t kPlayerKeys[] = {175, 204, 129, 130, 131, 132, 178, 179, 180, 181, 205, 134, 143, 138, 139, 194, 253, 142,
                                202, 203, 184, 301};
// Then the skill keys 164..171 and the hero skill keys of slots 0..6.
const uint32_t kCommonKeys[] = {128, 176, 206, 207, 133, 140, 185, 186, 228, 194, 191, 189, 182, 302, 303, 209, 210,
                                211, 212, 213, 144, 208, 218, 136, 190, 161, 137, 148, 304, 150, 151, 152, 153, 154,
                                155, 156, 157, 198, 199, 200, 201, 147, 188, 195, 149, 227, 158, 196, 197, 159, 160,
                                300, 305, 306, 214, 215, 216, 217, 258, 259, 260, 261, 219, 220, 221, 222, 294, 295,
                                296, 297, 223, 224, 225, 226, 254, 255, 256, 257};
// Registered for exactly Ctrl and Shift, and numbered apart from the commands above;
// OnGameMasterKey gives them their meaning.
const uint32_t kGameMasterKeys[] = {65, 68, 69, 70, 75, 76, 79, 80, 82, 83, 84, 86, 90,
                                    33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 26, 27};
// The first key of each hero's skills, slots 0..6.
const uint32_t kHeroSkillKeys[GM_CONTEXT_COMMANDER_SLOTS] = {229, 237, 245, 262, 270, 278, 286};

GmViewState& V() { return GmViewGetState(); }
bool InGame() { return V().mapKind == MISSION_MAP_GAME; }

// The target masks depend on the map kind, so they are worked out on each use instead of being
// stored.
uint32_t FoeMask() { return InGame() ? 8200 : 0x2000001; }
uint32_t AllyMask() { return 0x1000600; }
uint32_t ObjectMask() { return InGame() ? (V().observer ? 0x8000093 : 0xA000093) : 160; }

// A missing child is silently ignored, which lets key cases address HUD parts that this role or
// map does not create.
void Send(FrameId frame, uint32_t code, uint32_t msg, uint32_t word) {
  if (FrameId child = FrameGetChild(frame, (int32_t)code))
    FrameSendMessage(child, msg, &word, nullptr);
}

// The no-interact flag makes this a pure selection. What the id means depends on the message: a
// player id for the player message, an agent id for the other.
void BroadcastSelect(uint32_t msg, uint32_t id) {
  UiMsgGameSelect select = {UiMsgGameSelect::FLAG_NO_INTERACT, id};
  FrameBroadcastMessage(msg, &select, nullptr);
}

// The hero of commander slot h; false for none.
bool HeroOfSlot(uint32_t slot, uint32_t* hero) {
  GmContext* context = GmContextGet();
  if (!context)
    return false;
  for (const GmHeroCommander& commander : context->heroCommanders) {
    // The first empty entry ends the list, so entries behind it are not looked at. On false the
    // output is left untouched.
    if (commander.hero == kHeroNone)
      return false;
    if (commander.slotIndex == slot) {
      *hero = commander.hero;
      return true;
    }
  }
  return false;
}

// Goes from hero id to agent id through the active heroes. The enumerator advances the index
// itself, and 0 means the hero is not active.
uint32_t HeroAgent(uint32_t hero) {
  uint32_t index = 0;
  while (const CharCliActiveHero* active = CharCliActiveHeroEnum(&index))
    if (active->hero == hero)
      return active->agent;
  return 0;
}

// The first pet whose owner is the agent; 0 for none.
uint32_t PetOf(uint32_t owner) {
  // Owner 0 is refused up front because it would match a pet whose reported owner is 0.
  if (!owner)
    return 0;
  uint32_t index = 0;
  while (uint32_t pet = CharCliPetEnum(&index)) {
    uint32_t       petOwner = 0, mode = 0, target = 0;
    const wchar_t* name     = nullptr;
    if (CharCliPetGet(pet, &petOwner, &name, &mode, &target) && petOwner == owner)
      return pet;
  }
  return 0;
}

void TogglePetCommander(uint32_t owner) {
  if (uint32_t pet = PetOf(owner))
    FrameBroadcastMessage(kUiMsgPetCommanderToggle, &pet, nullptr);
}

// Translates flag keys into compass messages: 75 for the party cancel key, 74 with a flag number
// for the rest. Keys 214 to 217 give 0 to 3, keys 258 to 261 give 4 to 7, and the cancel key gives
// 8; key 259 is therefore flag 5. Without a compass, as for observers, nothing happens.
void OnHeroFlagKey(FrameId frame, uint32_t key) {
  FrameId compass = FrameGetChild(frame, GM_CHILD_COMPASS);
  if (!compass)
    return;
  if (key == kKeyPartyCancel) {
    uint32_t zero = 0;
    FrameSendMessage(compass, 75, &zero, nullptr);
    return;
  }
  uint32_t flag = kAvFlags;
  if (key >= 214 && key <= 217)
    flag = key - 214;
  else if (key >= 258 && key <= 261)
    flag = key - 258 + 4;
  else if (key != kKeyCancel) {
    LogMsg(2, "Game view: hero flag key %u refused", key);
    return;
  }
  (void)kFlagCancel;
  FrameSendMessage(compass, 74, &flag, nullptr);
}

// Template windows: kinds 2..6 for the keys 209..213.
void OnTemplateKey(uint32_t key) {
  const uint32_t kind     = key - 209 + 2;
  // The second word is an answer slot: a receiver of the broadcast sets it when that window is
  // already open. It must start at 0, so that no answer counts as closed.
  uint32_t       shown[2] = {kind, 0};
  FrameBroadcastMessage(kUiMsgTemplateShown, shown, nullptr);
  if (shown[1]) {
    uint32_t close = kind;
    FrameBroadcastMessage(kUiMsgTemplateClose, &close, nullptr);
    return;
  }
  const uint32_t controlled = CharCliAgentGetControlled();
  // Kinds pair up into one message with a leading switch: 2 and 3 load with 1 and 0, 5 and 6 save
  // with 1 and 0, and 4 alone manages. Key 212 is kind 5, so it sends a save with 1.
  if (kind == 2 || kind == 3) {
    uint32_t load[2] = {kind == 2 ? 1u : 0u, controlled};
    FrameBroadcastMessage(kUiMsgTemplateLoad, load, nullptr);
  } else if (kind == 4) {
    uint32_t manage = 2;
    FrameBroadcastMessage(kUiMsgTemplateManage, &manage, nullptr);
  } else {
    // The save window's payload holds a record after the two words, read
    // when no agent is given (no controlled agent yet): an empty one.
    uint32_t save[2 + 50] = {kind == 5 ? 1u : 0u, controlled};
    FrameBroadcastMessage(kUiMsgTemplateSave, save, nullptr);
  }
}

void CycleTarget(uint32_t mask, bool forward) {
  if (forward)
    AvTargetNext(mask);
  else
    AvTargetPrevious(mask);
}

// Game-master keys with exactly Ctrl and Shift held; true when taken.
uint32_t s_startPoint;
// Returning true ends the handling of the press, even where the key did nothing; false lets
// GmViewOnKey go on with the same key.
bool OnGameMasterKey(FrameId frame, uint32_t key) {
  GmViewState& v = V();
  switch (key) {
    case 26:
    case 27: {
      // A map without start points has nowhere to walk to.
      const uint32_t count = MapGetStartPointCount(0);
      if (!count)
        return true;
      // Key 27 steps forward and key 26 back, both wrapping. With four points and the index at 0,
      // 27 gives 1 and 26 gives (0 + 4 - 1) % 4 = 3. Adding the count first avoids unsigned
      // underflow, and the remainder also brings an index kept from a larger map back into range.
      s_startPoint = key == 27 ? (s_startPoint + 1) % count : (s_startPoint + count - 1) % count;
      if (const MapMissionStart* point = MapGetStartPoint(0, s_startPoint))
        WalkMoveToMapPoint(point->x, point->y);
      return true;
    }
    case 33: MapResetVisibility(); return true;
    case 65: AvLogSaved(); return true;
    case 75: MapFlushTerrain(); return true;
    case 41: CommCliSendChat(L"/.write", 0); return true;
    case 68:
      // A repeated press while the key is held must not flip the preference again; the flag stays
      // set until GmViewOnKeyUp clears it.
      if (v.flags & kViewQuickSkill)
        return true;
      LogMsg(1, "Engaging quick-toggle of concise skill descriptions.");
      PrefSetFlag(kPrefConcise, !PrefGetFlag(kPrefConcise));
      v.flags |= kViewQuickSkill;
      // While held, the key is registered for any modifiers instead of exactly Ctrl and Shift, so
      // letting those go first does not lose it. GmViewOnKeyUp swaps the registration back.
      FrameUnregisterKey(frame, kKeyQuickSkill, kKeyGameMaster);
      FrameRegisterKey(frame, kKeyQuickSkill, kKeyHeld);
      return true;
    case 69: return true;
    case 70:
      GmCamSetMode(GM_CAM_MODE_FREE, !GmCamGetMode(GM_CAM_MODE_FREE));
      // The set of registered keys depends on the camera mode, so it is dropped and rebuilt after
      // the switch; the flying keys are added only in free mode.
      FrameUnregisterAllKeys(frame);
      GmViewRegisterKeys(frame);
      return true;
    case 76: {
      v.flags ^= kViewEcho;
      // Registration follows the flag just flipped, for the five messages 0x10000023 to
      // 0x10000027. Flag and registrations must change together, or the next press would add or
      // remove them twice.
      for (uint32_t msg = 0x10000023; msg <= 0x10000027; ++msg) {
        if (v.flags & kViewEcho)
          FrameRegisterMessage(frame, msg);
        else
          FrameUnregisterMessage(frame, msg);
      }
      return true;
    }
    case 84:
      WalkMoveToScreenPoint(v.mouse[0], v.mouse[1]);
      return true;
    case 90: CommCliSendChat(L"/.hotkey 1 4", 0); return true;
    case 34: {
      // Forced highest detail with impostors bypassed; the counts are the
      // model system's, so the switch outlives the view.
      static bool s_forced;
      s_forced = !s_forced;
      ModelPushMaxDetail(s_forced ? 1 : 0);
      ModelPushRenderMode(s_forced ? 1 : 0);
      return true;
    }
    case 79: MapShowWalkableArea(); return true;
    case 83: AvRefreshAllCharViews(); return true;
    case 35: case 36: case 37: case 38: case 39: case 40: case 42:
    case 80: case 86: {
      // The developer switches whose services do not exist: animation debug,
      // the sound and text dialogs, the post-processing test, the props'
      // visibility mode and picking, cloth and path debug, the occluder dump.
      static bool s_logged;
      // One latch serves all the keys of this group, so only the first one pressed is logged.
      if (!s_logged) {
        s_logged = true;
        LogMsg(1, "Game view: game-master key %u not built", key);
      }
      return true;
    }
    default:
      return false;
  }
}
}  // namespace

// Rebuilds the whole mask from the two name flags, so it has to be called after every change to
// them. The second flag gives the same set as FoeMask, and the first gives ObjectMask plus 0x600.
// For a player in a game map with both flags set, 0x2008 and 0xA000693 combine to 0xA00269B.
void GmViewApplyNameLabels() {
  const GmViewState& v    = V();
  uint32_t           mask = 0;
  if (v.flags & GM_VIEW_NAMES_SECOND)
    mask = InGame() ? 8200 : 0x2000001;
  if (v.flags & GM_VIEW_NAMES_FIRST)
    mask |= InGame() ? (v.observer ? 0x8000693 : 0xA000693) : 1696;
  AvSetAlwaysNamed(mask);
}

void GmViewApplySecondaryLabels() {
  GmViewState& v = V();
  // The wide mask needs all three: the preference, a game map, and bit 0x40000 in the mission's
  // flags. Otherwise the mask falls back to 0x404.
  if (PrefGetFlag(kPrefNameLabels) && InGame() && (v.missionFlags & 0x40000))
    v.nameMask = v.observer ? 0x800249F : 0xA00249F;
  else
    v.nameMask = 0x404;
  AvSetNearNamed(v.nameMask);
}

// Adds registrations without removing old ones, so a caller that rebuilds the set has to
// unregister everything first, as game-master key 70 does.
void GmViewRegisterKeys(FrameId frame) {
  const GmViewState& v = V();
  if (!v.observer) {
    for (uint32_t key : kPlayerKeys)
      FrameRegisterKey(frame, key, kKeyPress);
    for (uint32_t key = 164; key <= 171; ++key)
      FrameRegisterKey(frame, key, kKeyPress);
    for (uint32_t first : kHeroSkillKeys)
      for (uint32_t key = first; key < first + 8; ++key)
        FrameRegisterKey(frame, key, kKeyPress);
    WalkRegisterKeys(frame);
  }
  for (uint32_t key : kCommonKeys)
    FrameRegisterKey(frame, key, kKeyPress);
  if (MissionCliIsGameMaster())
    for (uint32_t key : kGameMasterKeys)
      FrameRegisterKey(frame, key, key == kKeyQuickSkill && (v.flags & kViewQuickSkill) ? kKeyHeld : kKeyGameMaster);
  if (GmCamGetMode(GM_CAM_MODE_FREE))
    GmCamFlyRegisterKeys(frame);
}

// Resolves slot to hero, hero to agent, and agent to the skill in that position, and gives up
// quietly where a link is missing.
void GmViewUseHeroSkill(uint32_t heroSlot, uint32_t skillSlot) {
  uint32_t hero = 0;
  if (!HeroOfSlot(heroSlot, &hero))
    return;
  const uint32_t agent = HeroAgent(hero);
  if (!agent)
    return;
  uint32_t skill = 0, copy = 0;
  CharCliGetHotKeySkill(agent, skillSlot, &skill, &copy);
  if (!skill)
    return;
  // While key 208 is held the press toggles the skill instead of using it. This comes before the
  // map test, so it also works outside game maps, where using a skill does not.
  if (V().flags & GM_VIEW_ACTIONS_OFF) {
    CharCliHeroSkillToggle(agent, skillSlot);
    return;
  }
  if (!InGame())
    return;
  // A second press during use cancels the skill. Otherwise it is used on the current target of the
  // view, not on one of the hero's own.
  if (CharCliHeroIsUsingSkill(agent, skill))
    CharCliHeroSkillCancel(agent, skillSlot);
  else
    CharCliHeroSkillUse(agent, skillSlot, AvGetTarget());
}

void GmViewSelectPartyMember(uint32_t index) {
  const PartyMember* member = PartyCliGetMemberEntry(PartyCliGetOwnPartyId(), index);
  if (!member)
    return;
  // A member of kind 0 is a player and carries a player id; other kinds carry an agent id. The
  // message must match, or the id would be read as the wrong sort.
  BroadcastSelect(member->kind == 0 ? UI_MSG_GAME_SELECT_PLAYER : UI_MSG_GAME_SELECT, member->id);
}

void GmViewCyclePartyMember(bool forward) {
  const uint32_t party = PartyCliGetOwnPartyId();
  const uint32_t count = PartyCliGetPlayerCount(party) + PartyCliGetHenchmanCount(party) +
                         PartyCliGetHeroCount(party) + PartyCliGetMinionCount(party);
  if (!count)
    return;
  const uint32_t controlled = CharCliAgentGetControlled();
  // No controlled agent counts as dead. Then the agent in focus is the starting point instead of
  // the target, and the step below accepts members without a valid agent.
  const bool     dead       = !controlled || (AvGetCharFlags(controlled) & kCharDead);
  const uint32_t reference  = dead ? AvGetFocusAgent() : AvGetTarget();
  // The count itself marks "not found". From there forward wraps to 0 and backward goes to the
  // last member, so cycling with no party member selected starts at an end of the list.
  uint32_t       position   = count;
  for (uint32_t i = 0; i < count; ++i) {
    const PartyMember* member = PartyCliGetMemberEntry(party, i);
    if (!member)
      continue;
    const uint32_t agent = member->kind == 0 ? CharCliGetPlayerAgent(member->id) : member->id;
    if (reference && agent == reference) {
      position = i;
      break;
    }
  }
  const uint32_t start = position;
  // Steps until a member can be selected. With four members starting at 2, forward tries 3, 0, 1
  // and then 2 itself before giving up. If the start was "not found", the position cannot return
  // to it, and the step limit ends the loop.
  for (uint32_t steps = 0; steps <= count; ++steps) {
    if (forward)
      position = position + 1 >= count ? 0 : position + 1;
    else
      position = position == 0 || position > count ? count - 1 : position - 1;
    // The party may have changed since it was counted: a missing entry is
    // skipped.
    const PartyMember* member = PartyCliGetMemberEntry(party, position);
    if (member) {
      const uint32_t agent = member->kind == 0 ? CharCliGetPlayerAgent(member->id) : member->id;
      if (dead || AvValidate(agent)) {
        BroadcastSelect(member->kind == 0 ? UI_MSG_GAME_SELECT_PLAYER : UI_MSG_GAME_SELECT, member->id);
        return;
      }
    }
    if (position == start)
      return;
  }
}

void GmViewOnKey(FrameId frame, const FrameKeyRecord* record) {
  if (!record)
    return;
  GmViewState&   v     = V();
  const uint32_t key   = record->key;
  // Keeps the three low modifier bits, so the game-master test below demands exactly Ctrl and
  // Shift: a third modifier gives 7 instead of 6 and fails.
  const uint32_t mods  = record->modifiers & 7;
  const bool     shift = (mods & kModShift) != 0;
  // Stands before the cinematic and world map tests, so these keys work during both.
  if (MissionCliIsGameMaster() && mods == kModGameMaster && OnGameMasterKey(frame, key))
    return;
  const bool freeCamera = GmCamGetMode(GM_CAM_MODE_FREE);
  if (freeCamera) {
    bool handled = false;
    GmCamFlyKeyDown(key, &handled);
    if (handled)
      return;
  }
  if (CinematicCliIsRunning())
    return;
  // A key bound to start-menu items is dropped when none of them is available. If at least one is,
  // the press goes on to the switch, which does the work; this block opens nothing.
  if (const uint32_t items = GmViewStartMenuItemsOfKey(key)) {
    bool available = false;
    for (uint32_t item = 0; item < GM_START_MENU_ITEMS; ++item)
      if ((items & (1u << item)) && StartMenuItemIsAvailable(item))
        available = true;
    if (!available)
      return;
  }
  // Must come before the test for a shown map, or the key that opened the map could not close it.
  if (key == kKeyWorldMap) {
    GmViewToggleWorldMap(frame);
    return;
  }
  if (GmViewWorldMapShown(frame))
    return;
  // A press taken by walking closes the dialogs tied to an agent. In free camera mode walking is
  // not offered the key.
  if (!v.observer && !freeCamera && WalkOnAction(key)) {
    GmViewCloseAgentDialogs(frame);
    return;
  }
  const uint32_t controlled = CharCliAgentGetControlled();
  switch (key) {
    case 128: GmViewSelect(AvGetTarget(), false, 0); break;
    case 129: case 130: case 131: case 132: Send(frame, GM_CHILD_WEAPON_BAR, 70, key - 129); break;
    case 133: GmViewCloseAllDialogs(frame); break;
    case 134: Send(frame, GM_CHILD_WEAPON_BAR, 71, shift ? 0 : 1); break;
    case 136:
      if (!(mods & kModCtrl)) {
        if (FrameId chat = FrameGetChild(frame, GM_CHILD_CHAT)) {
          FrameSendMessage(chat, 74, nullptr, nullptr);
          // The first message can destroy the chat frame, so it is checked before the second is
          // sent.
          if (FrameIsValid(chat))
            FrameSendMessage(chat, 71, nullptr, nullptr);
        }
      } else {
        const uint32_t target = AvGetTarget();
        // Only a character with a player id has a name to whisper to; other targets leave the chat
        // alone.
        if (AvValidate(target) && AvGetKind(target) == kKindChar)
          if (const uint32_t player = AvGetPlayerId(target))
            if (const wchar_t* name = CharCliGetPlayerWhisperName(player))
              if (FrameId chat = FrameGetChild(frame, GM_CHILD_CHAT))
                FrameSendMessage(chat, 75, (void*)name, nullptr);
      }
      break;
    case 137:
      // Holding the key inverts the preference: with names normally on, it hides them. The release
      // sets the flag from the preference again.
      v.flags = PrefGetFlag(kPrefNamesFirst) ? v.flags & ~GM_VIEW_NAMES_FIRST : v.flags | GM_VIEW_NAMES_FIRST;
      GmViewApplyNameLabels();
      break;
    case 138: GmViewToggleDialog(frame, DLG_ATTRIBUTES, 0); break;
    case 139: GmViewToggleDialog(frame, DLG_INVENTORY, 0); break;
    case 142: GmViewToggleDialog(frame, DLG_QUEST, 0); break;
    case 143: GmViewToggleDialog(frame, DLG_DECK_BUILDER, 0); break;
    case 144: GmCamSetLookBehind(true); break;
    case 147: AvTargetNearest(FoeMask()); break;
    case 148:
      v.flags = PrefGetFlag(kPrefNamesSecond) ? v.flags & ~GM_VIEW_NAMES_SECOND : v.flags | GM_VIEW_NAMES_SECOND;
      GmViewApplyNameLabels();
      break;
    case 149: CycleTarget(FoeMask(), !shift); break;
    case 150: case 151: case 152: case 153: case 154: case 155: case 156: case 157:
      GmViewSelectPartyMember(key - 150);
      break;
    case 158: CycleTarget(FoeMask(), shift); break;
    case 159: {
      uint32_t player = 0, agent = 0;
      if (PartyCliGetAssistEntry(0, &player, &agent))
        BroadcastSelect(UI_MSG_GAME_SELECT, agent);
      break;
    }
    case 160:
      if (AvValidate(controlled))
        AvSelectTarget(controlled);
      break;
    case 161:
      if (FrameId chat = FrameGetChild(frame, GM_CHILD_CHAT)) {
        // The chat writes its answer into this word, and that decides which of the two messages
        // follows.
        uint32_t state = 0;
        FrameSendMessage(chat, 72, &state, nullptr);
        if (FrameIsValid(chat))
          FrameSendMessage(chat, state ? 73 : 70, nullptr, nullptr);
      }
      break;
    case 164: case 165: case 166: case 167: case 168: case 169: case 170: case 171:
      GmSkUseHotkey(controlled, key - 164);
      break;
    case kKeyCancel:
      // Cancelling covers the action, the current walk, auto-run and a pending hero flag, each
      // held by different code, so all four calls are needed.
      CharCliCancelAction();
      WalkStop();
      WalkSetAutoRun(false);
      OnHeroFlagKey(frame, key);
      break;
    case 176: GmCamSetFreeLook(true); break;
    case 178: case 179: case 180: case 181:
      // Acts only when the inventory is not already open. Keys 178 to 181 then open it and pass on
      // bag 0 to 3.
      if (!FrameGetChild(frame, DLG_INVENTORY + GM_DIALOG_CODE0) && !MissionCliIsChapter5Map())
        if (FrameId inventory = GmViewOpenDialog(frame, DLG_INVENTORY, true, 0)) {
          uint32_t bag = key - 178;
          FrameSendMessage(inventory, 72, &bag, nullptr);
        }
      break;
    case 182: GmViewToggleDialog(frame, DLG_MAP_WINDOW, 0); break;
    case 184: GmViewToggleDialog(frame, DLG_INV_AGGREGATE, 0); break;
    case 185: GmViewToggleDialog(frame, DLG_FRIENDS, 0); break;
    case 186: GmViewToggleDialog(frame, DLG_GUILD, 0); break;
    case 188: AvTargetNearest(ObjectMask()); break;
    case 189: GmViewToggleDialog(frame, DLG_SCORE_CHART, 0); break;
    case 190:
      if (FrameId chat = FrameGetChild(frame, GM_CHILD_CHAT)) {
        FrameSendMessage(chat, 74, nullptr, nullptr);
        if (FrameIsValid(chat))
          FrameSendMessage(chat, 75, (void*)ChatEditGetLastWhisperName(), nullptr);
      }
      break;
    case 191:
      if (InGame())
        GmViewTogglePartyWindow(frame);
      else
        GmViewToggleDialog(frame, DLG_PARTY_SEARCH, 0);
      break;
    case 194:
      if (v.observer)
        GmViewActivateStartMenuItem(frame, 11);
      else
        GmViewToggleDialog(frame, DLG_OBSERVE_SELECT, 0);
      break;
    case 195: AvTargetNearest(AllyMask()); break;
    case 196: CycleTarget(AllyMask(), !shift); break;
    case 197: CycleTarget(AllyMask(), shift); break;
    // Continues the selection keys above: 150 to 157 are members 0 to 7, and 198 to 201 are 8 to
    // 11.
    case 198: case 199: case 200: case 201: GmViewSelectPartyMember(key - 198 + 8); break;
    case 202: GmViewCyclePartyMember(!shift); break;
    case 203: GmViewCyclePartyMember(shift); break;
    case 204: GmViewSelect(AvGetTarget(), true, 0); break;
    case 205: CharCliDropHeldBundle(); break;
    case 206: GmCamZoomInput(1.0f); break;
    case 207: GmCamZoomInput(-1.0f); break;
    case 208: v.flags |= GM_VIEW_ACTIONS_OFF; break;
    case 209: case 212:
      // Keys 209 and 212 are template kinds 2 and 5, which only PvP characters may open; the other
      // template keys have no such condition.
      if (CharCliIsPvpCharacter())
        OnTemplateKey(key);
      break;
    case 210: case 211: case 213: OnTemplateKey(key); break;
    case 214: case 215: case 216: case 217: case 258: case 259: case 260: case 261: case kKeyPartyCancel:
      OnHeroFlagKey(frame, key);
      break;
    case 218:
      if (CharCliIsPvpCharacter() && !InGame())
        GmViewToggleDialog(frame, DLG_PVP_ITEM_CREATE, 0);
      break;
    case 220: case 221: case 222: case 294: case 295: case 296: case 297: {
      uint32_t hero = 0;
      // The hero keys come in two runs: 220 to 222 are slots 0 to 2, and 294 to 297 are slots 3 to
      // 6. Key 295 gives 295 - 294 + 3 = 4.
      if (HeroOfSlot(key <= 222 ? key - 220 : key - 294 + 3, &hero))
        FrameBroadcastMessage(kUiMsgHeroCommanderToggle, &hero, nullptr);
      break;
    }
    case 223: TogglePetCommander(controlled); break;
    case 224: case 225: case 226: case 254: case 255: case 256: case 257: {
      uint32_t hero = 0;
      if (HeroOfSlot(key <= 226 ? key - 224 : key - 254 + 3, &hero))
        TogglePetCommander(HeroAgent(hero));
      break;
    }
    case 227: AvSelectTarget(0); break;
    case 228: GmViewToggleDialog(frame, DLG_HELP_GUIDE, 0); break;
    case 253: GmViewToggleDialog(frame, DLG_PARTY_MINIONS, 0); break;
    case 300: {
      const uint32_t manual = AvGetManualTarget(), automatic = AvGetAutoTarget();
      // A foe chosen by hand moves on to the next one. Failing that, an automatically picked foe
      // becomes the selected target, and only without either is the nearest searched for.
      if (manual && AvMatchKind(manual, FoeMask()))
        AvTargetNext(FoeMask());
      else if (automatic && AvMatchKind(automatic, FoeMask()))
        AvSelectTarget(automatic);
      else
        AvTargetNearest(FoeMask());
      break;
    }
    case 301: {
      uint32_t target = AvGetManualTarget();
      // With no target chosen by hand, the automatic one is selected first, so that the camera and
      // the selection follow the same agent.
      if (!target) {
        target = AvGetAutoTarget();
        AvSelectTarget(target);
      }
      GmCamSetTargetAgent(target);
      break;
    }
    case 302:
      // One press does one thing: it clears a target chosen by hand, and only without one does it
      // close the dialogs.
      if (AvGetManualTarget())
        AvTargetReset();
      else
        GmViewCloseAllDialogs(frame);
      break;
    case 303:
      if (FrameId bar = FrameGetChild(frame, GM_CHILD_START_MENU_BAR))
        StartMenuOpen(bar);
      break;
    case 304:
      v.flags |= GM_VIEW_NAMES_FIRST | GM_VIEW_NAMES_SECOND;
      GmViewApplyNameLabels();
      break;
    case 305: AvTargetRight(FoeMask()); break;
    case 306: AvTargetLeft(FoeMask()); break;
    default:
      // The range also spans 253 to 261, which have cases of their own above, so each slot's block
      // is tested. Key 250 lies in the block starting at 245 and becomes slot 2, skill 5.
      if (key >= 229 && key <= 293)
        for (uint32_t slot = 0; slot < GM_CONTEXT_COMMANDER_SLOTS; ++slot)
          if (key >= kHeroSkillKeys[slot] && key < kHeroSkillKeys[slot] + 8)
            GmViewUseHeroSkill(slot, key - kHeroSkillKeys[slot]);
      break;
  }
}

void GmViewOnKeyUp(FrameId frame, const FrameKeyRecord* record) {
  if (!record)
    return;
  GmViewState&   v   = V();
  const uint32_t key = record->key;
  // Ends the quick toggle begun in OnGameMasterKey. The preference is flipped again, not restored
  // from a saved value, and the flag and registration return to their resting state, ready for the
  // next press.
  if (key == kKeyQuickSkill && (v.flags & kViewQuickSkill)) {
    LogMsg(1, "Disengaging quick-toggle of concise skill descriptions.");
    PrefSetFlag(kPrefConcise, !PrefGetFlag(kPrefConcise));
    v.flags &= ~kViewQuickSkill;
    FrameUnregisterKey(frame, kKeyQuickSkill, kKeyHeld);
    FrameRegisterKey(frame, kKeyQuickSkill, kKeyGameMaster);
    return;
  }
  switch (key) {
    case 137:
      v.flags = PrefGetFlag(kPrefNamesFirst) ? v.flags | GM_VIEW_NAMES_FIRST : v.flags & ~GM_VIEW_NAMES_FIRST;
      GmViewApplyNameLabels();
      break;
    case 148:
      v.flags = PrefGetFlag(kPrefNamesSecond) ? v.flags | GM_VIEW_NAMES_SECOND : v.flags & ~GM_VIEW_NAMES_SECOND;
      GmViewApplyNameLabels();
      break;
    case 304:
      // Key 304 forced both flags on, so only those whose preference is off are cleared; the
      // others are already right.
      if (!PrefGetFlag(kPrefNamesFirst))
        v.flags &= ~GM_VIEW_NAMES_FIRST;
      if (!PrefGetFlag(kPrefNamesSecond))
        v.flags &= ~GM_VIEW_NAMES_SECOND;
      GmViewApplyNameLabels();
      break;
    case 144: GmCamSetLookBehind(false); break;
    case 176: GmCamSetFreeLook(false); break;
    case 208: v.flags &= ~GM_VIEW_ACTIONS_OFF; break;
    default: break;
  }
  bool handled = false;
  // Releases go to flying and walking without the tests a press has to pass, so a movement key let
  // go during a cinematic, with the world map open or after a camera switch still ends its
  // movement.
  GmCamFlyKeyUp(key, &handled);
  if (!v.observer)
    WalkOnActionUp(key);
  (void)kViewExamine;
}
