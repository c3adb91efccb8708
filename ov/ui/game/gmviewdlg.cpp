// The game view's floating dialogs: the one table of the 57 windows that
// float over the world, their opening, closing and toggling with the shown
// state and placement remembered in the window preferences, the start
// menu's items, the party window, the world map, the merchant window, the
// hero and pet commanders, and the notifications the dialogs send.
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charhero.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/vendor/vnwnd.h"

namespace {
// Creates, finds and destroys the child windows of the game view, driven by a constant table whose
// row index plus GM_DIALOG_CODE0 is the child code. Toggles, the start menu, the reopening from
// preferences and the merchant and commander requests meet in GmViewOpenDialog, which writes the
// shown preference, creates the frame and then applies form and placement. The party window and
// the world map have child codes outside the table and their own open and close paths. A dialog's
// close notification comes back through GmViewOnDialogNotify into GmViewOpenDialog, so the
// preference follows the window. The shared GmViewState holds the masks that keep a child hidden.
constexpr uint32_t N_TITLE = GM_DLG_NO_TITLE, N_KEY = GM_DLG_NO_KEY, N_MENU = GM_DLG_NO_MENU, N_PREF = GM_DLG_NO_PREF;

// clang-format off
const GmDialogRow s_floatingDialogs[GM_DIALOGS] = {
    {GmAgentCommanderProc,  L"AgentCommander0",    0x63, 0x20, 1,    N_TITLE, 220,   N_MENU, 51},
    {GmAgentCommanderProc,  L"AgentCommander1",    0x63, 0x20, 1,    N_TITLE, 221,   N_MENU, 52},
    {GmAgentCommanderProc,  L"AgentCommander2",    0x63, 0x20, 1,    N_TITLE, 222,   N_MENU, 53},
    {GmAgentCommanderProc,  L"AgentCommander3",    0x63, 0x20, 1,    N_TITLE, 294,   N_MENU, 94},
    {GmAgentCommanderProc,  L"AgentCommander4",    0x63, 0x20, 1,    N_TITLE, 295,   N_MENU, 95},
    {GmAgentCommanderProc,  L"AgentCommander5",    0x63, 0x20, 1,    N_TITLE, 296,   N_MENU, 96},
    {GmAgentCommanderProc,  L"AgentCommander6",    0x63, 0x20, 1,    N_TITLE, 297,   N_MENU, 97},
    {GmAnnouncementProc,    L"Announcement",       0x59, 0x20, 0,    823,     N_KEY, N_MENU, N_PREF},
    {GmAttributesProc,      L"Attributes",         0x59, 0x20, 1,    706,     138,   1,      54},
    {GmAutoTournProc,       L"AutoTourn",          0x59, 0x20, 0,    N_TITLE, N_KEY, N_MENU, 55},
    {GmDeckBuilderProc,     L"DeckBuilder",        0x59, 0x20, 1,    N_TITLE, 143,   2,      56},
    {GmDyeProc,             L"Dye",                0x59, 0x20, 0,    56399,   N_KEY, N_MENU, 57},
    {GmFeatBoardProc,       L"FeatBoard",          0x59, 0x20, 0,    N_TITLE, N_KEY, N_MENU, N_PREF},
    {GmFriendsProc,         L"Friends",            0x59, 0x20, 1,    1343,    185,   4,      58},
    {GmGuildProc,           L"Guild",              0x59, 0x20, 1,    1344,    186,   5,      59},
    {GmHairStyleProc,       L"HairStyle",          0x41, 0x20, 0,    84433,   N_KEY, N_MENU, 60},
    {GmHelpGuideProc,       L"HelpGuide",          0x59, 0x20, 1,    69097,   228,   6,      61},
    {InventoryProc,         L"Inventory",          0x41, 0x20, 1,    N_TITLE, 139,   7,      62},
    {GmInvAccountProc,      L"InvAccount",         0x41, 0x20, 0,    795,     N_KEY, N_MENU, 63},
    {GmInvAggregateProc,    L"InvAggregate",       0x59, 0x20, 1,    843,     184,   0,      64},
    {GmInvAuxiliaryProc,    L"InvAuxiliary",       0x41, 0,    0x20, 802,     N_KEY, N_MENU, 65},
    {GmInvEquipSetProc,     L"InvEquipSet",        0x41, 0x20, 0,    1161,    N_KEY, N_MENU, N_PREF},
    {GmInvUpgradeProc,      L"InvUpgrade",         0x41, 0x30, 0,    39909,   N_KEY, N_MENU, 91},
    {GmMapWindowProc,       L"MapWindow",          0x59, 0x20, 1,    N_TITLE, 182,   9,      66},
    {GmMercenaryRosterProc, L"MercenaryRoster",    0x41, 0x20, 0,    93655,   N_KEY, N_MENU, N_PREF},
    {GmNpcInteractProc,     L"NPCInteract",        0x1,  0x20, 0,    N_TITLE, N_KEY, N_MENU, N_PREF},
    {GmObserveSelectProc,   L"ObserveSelect",      0x59, 0x20, 1,    827,     194,   10,     68},
    {GmPartyBattleProc,     L"PartyBattle",        0x59, 0x20, 0,    N_TITLE, N_KEY, N_MENU, 71},
    {GmPartyMinionsProc,    L"PartyMinions",       0x59, 0x20, 3,    88052,   253,   N_MENU, 93},
    {GmPartySearchProc,     L"PartySearch",        0x59, 0x20, 1,    52266,   191,   14,     73},
    {GmPetCommanderProc,    L"PetCommanderPlayer", 0x63, 0x20, 0,    N_TITLE, 223,   N_MENU, 74},
    {GmPetCommanderProc,    L"PetCommanderHero0",  0x63, 0x20, 0,    N_TITLE, 224,   N_MENU, 75},
    {GmPetCommanderProc,    L"PetCommanderHero1",  0x63, 0x20, 0,    N_TITLE, 225,   N_MENU, 76},
    {GmPetCommanderProc,    L"PetCommanderHero2",  0x63, 0x20, 0,    N_TITLE, 226,   N_MENU, 77},
    {GmPetCommanderProc,    L"PetCommanderHero3",  0x63, 0x20, 0,    N_TITLE, 254,   N_MENU, 98},
    {GmPetCommanderProc,    L"PetCommanderHero4",  0x63, 0x20, 0,    N_TITLE, 255,   N_MENU, 99},
    {GmPetCommanderProc,    L"PetCommanderHero5",  0x63, 0x20, 0,    N_TITLE, 256,   N_MENU, 100},
    {GmPetCommanderProc,    L"PetCommanderHero6",  0x63, 0x20, 0,    N_TITLE, 257,   N_MENU, 101},
    {GmPvpItemCreateProc,   L"PvpItemCreate",      0x59, 0x20, 0,    50515,   218,   N_MENU, 78},
    {GmQuestProc,           L"Quest",              0x59, 0x20, 1,    1116,    142,   15,     79},
    {GmSalvageProc,         L"Salvage",            0x41, 0x30, 0,    38526,   N_KEY, N_MENU, 80},
    {GmScoreChartProc,      L"ScoreChart",         0x59, 0x20, 1,    1151,    189,   16,     81},
    {GmSelectMissionProc,   L"SelectMission",      0x59, 0x20, 0,    836,     N_KEY, N_MENU, 83},
    {GmDlgSkillCaptureProc, L"DlgSkillCapture",    0x59, 0x20, 0,    860,     N_KEY, N_MENU, N_PREF},
    {GmDlgSkillPlaceProc,   L"DlgSkillPlace",      0x1,  0x20, 0,    N_TITLE, N_KEY, N_MENU, N_PREF},
    {GmSkillTomeProc,       L"SkillTome",          0x59, 0x20, 0,    N_TITLE, N_KEY, N_MENU, 84},
    {GmTempltCodeProc,      L"TempltCodeEquip",    0x41, 0x20, 0,    50525,   209,   N_MENU, N_PREF},
    {GmTempltCodeProc,      L"TempltCodeSkill",    0x41, 0x20, 0,    50526,   210,   N_MENU, N_PREF},
    {GmTempltLoadProc,      L"TempltLoadEquip",    0x59, 0x20, 0,    50525,   209,   N_MENU, 85},
    {GmTempltLoadProc,      L"TempltLoadSkill",    0x59, 0x20, 0,    50526,   210,   N_MENU, 85},
    {GmTempltManageProc,    L"TempltManage",       0x59, 0x20, 0,    54203,   211,   N_MENU, 87},
    {GmTempltSaveProc,      L"TempltSaveEquip",    0x59, 0x20, 0,    50530,   212,   N_MENU, 88},
    {GmTempltSaveProc,      L"TempltSaveSkill",    0x59, 0x20, 0,    50531,   213,   N_MENU, 89},
    {GmDlgTradeProc,        L"DlgTrade",           0x41, 0x20, 0,    N_TITLE, N_KEY, N_MENU, 90},
    {Vendor,                L"Vendor",             0x59, 0x20, 0,    N_TITLE, N_KEY, N_MENU, N_PREF},
    {Vendor,                L"NPCInteract",        0x41, 0x20, 0,    N_TITLE, N_KEY, N_MENU, N_PREF},
    {GmVoteProc,            L"Vote",               0,    0x30, 0,    N_TITLE, N_KEY, N_MENU, N_PREF},
};
// clang-format on

const uint32_t kTemplateToDialog[GM_TEMPLATE_KINDS] = {46, 47, 48, 49, 50, 51, 52};

// The start menu's items: the key command of each and the dialog it
// toggles (kOther: its own action).
constexpr uint32_t kOther = 0xFFFFFFFF;
// An item's index in kStartMenu is also the number in the menu column of its dialog's row, the
// case label in GmViewActivateStartMenuItem and the bit in GmViewStartMenuItemsOfKey. Quest, for
// example, is item 15 here and has 15 in its row, so moving an item means changing these places
// together.
struct StartMenuItem {
  uint32_t key, dialog;
};
const StartMenuItem kStartMenu[GM_START_MENU_ITEMS] = {
    {184, DLG_INV_AGGREGATE}, {138, DLG_ATTRIBUTES},     {143, DLG_DECK_BUILDER}, {135, kOther},
    {185, DLG_FRIENDS},       {186, DLG_GUILD},          {228, DLG_HELP_GUIDE},   {139, DLG_INVENTORY},
    {140, kOther},            {182, DLG_MAP_WINDOW},     {194, DLG_OBSERVE_SELECT}, {194, kOther},
    {141, kOther},            {191, kOther},             {191, DLG_PARTY_SEARCH}, {142, DLG_QUEST},
    {189, DLG_SCORE_CHART},
};

enum : uint32_t {
  kPrefPartyWindow   = 72,
  // 64 is the preference in the InvAggregate row, the window that the inventory's notification 7
  // closes; the InvAuxiliary row has 65.
  kPrefInvAuxiliary  = 64,
  // The Vendor row has no preference of its own, so the code that opens and moves that window uses
  // this one explicitly.
  kPrefMerchant      = 92,
  kPrefFlagObsParty  = 36,
  // The three map states are kept as the user data of the world map's frame. They belong to the
  // frame itself, so a destroyed map leaves no state behind.
  kMapClosing        = 1,
  kMapOpening        = 0,
  kMapShown          = 2,
  kUiMsgPetQuery     = 0x100001ac,
  kDlgClassFlagBig   = 4,
  kKindChar          = 219,
  kVendorKindMerchant = 6,
};
constexpr float kMapFade = 0.3f;

GmViewState& V() { return GmViewGetState(); }

// Index 0 starts the enumeration, and a single call takes the first mapping of the command;
// further keys bound to it do not show up as the hotkey. A command without a mapping sets nothing.
void SetHotKey(FrameId child, uint32_t key) {
  if (key == N_KEY)
    return;
  uint32_t index = 0, osKey = 0;
  if (FrameEnumKeyMappings(key, &index, &osKey))
    FrameSetHotkey(child, ConstKeyGetInfoChecked(osKey));
}

// Runs for a new dialog and again from GmViewRetitleDialogs. A row without a title id is left
// alone here, so a title set by other means, such as the merchant's name, survives a retitling.
void Retitle(FrameId child, const GmDialogRow& row) {
  if (row.title < N_TITLE)
    FrameSetTitle(child, TextEncode(row.title));
  SetHotKey(child, row.key);
}

// The active hero record of a hero id; null when the hero is not active.
const CharCliActiveHero* ActiveHero(uint32_t hero) {
  // The index is the enumeration's cursor and has to start at 0 for a full walk.
  uint32_t index = 0;
  while (const CharCliActiveHero* active = CharCliActiveHeroEnum(&index))
    if (active->hero == hero)
      return active;
  return nullptr;
}

// Maps a hero id to its commander record, whose slotIndex picks the dialog. The result points into
// the context's own array, and it is null both without a context and for an unlisted hero.
const GmHeroCommander* CommanderOf(uint32_t hero) {
  GmContext* context = GmContextGet();
  if (!context)
    return nullptr;
  for (const GmHeroCommander& commander : context->heroCommanders)
    if (commander.hero == hero)
      return &commander;
  return nullptr;
}

// Builds the yes/no box from scratch on each request. An earlier box is destroyed first because
// both would use the child code GM_CHILD_LEAVE.
void LeaveConfirmation(FrameId frame) {
  if (FrameId old = FrameGetChild(frame, GM_CHILD_LEAVE))
    FrameDestroy(old);
  FrameId box = FrameCreate(frame, 0x254000, GM_CHILD_LEAVE, UiCtlMsgDlgProc, 0, nullptr);
  if (!box)
    return;
  FrameSubclass(box, UiCtlDlgProc, 0);
  FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, (void*)TextEncode(830), nullptr);
  FrameSendMessage(box, DLG_MSG_MSG_SET_YES_TEXT, (void*)TextEncode(25), nullptr);
  FrameSendMessage(box, DLG_MSG_MSG_SET_NO_TEXT, (void*)TextEncode(26), nullptr);
}

// The trade button shows for a player's agent other than the own, of an
// allegiance other than 3.
void UpdateTradeButton(FrameId frame) {
  const uint32_t target = AvGetTarget();
  // A player id of 0 stands for no player, so a missing target and an agent that is not a player
  // both fail the test below.
  const uint32_t player = target ? AvGetPlayerId(target) : 0;
  const bool     shown  = AvValidate(target) && AvGetKind(target) == kKindChar && player &&
                     player != MissionCliGetPlayerId() && AvGetAllegiance(target) != 3;
  GmViewSetChildShown(frame, GM_CHILD_BTN_TRADE, shown, GM_SHOW_LOGIC);
}
}  // namespace

// The checked way to a table row: an index of GM_DIALOGS or more is logged and gives null. The
// loops in this file index the table directly because their bounds already hold.
const GmDialogRow* GmViewGetDialogRow(uint32_t dialog) {
  if (dialog >= GM_DIALOGS) {
    LogMsg(2, "Game view: dialog %u refused", dialog);
    return nullptr;
  }
  return &s_floatingDialogs[dialog];
}

// Kinds 0 to 6 map to rows 46 to 52, so kind 2 gives 48, the TempltLoadEquip row. A refused kind
// returns GM_DIALOGS, one past the last row, which GmViewOpenDialog refuses in turn and
// GmViewGetDialog answers with 0. Inserting a row before these shifts the numbers.
uint32_t GmViewTemplateDialog(uint32_t kind) {
  if (kind >= GM_TEMPLATE_KINDS) {
    LogMsg(2, "Game view: template window kind %u refused", kind);
    return GM_DIALOGS;
  }
  return kTemplateToDialog[kind];
}

// Returns 0 both for a dialog that is not open and for an index out of range, without logging. A
// dialog that exists but is hidden is still returned.
FrameId GmViewGetDialog(FrameId frame, uint32_t dialog) {
  return dialog < GM_DIALOGS ? FrameGetChild(frame, (int32_t)(dialog + GM_DIALOG_CODE0)) : 0;
}

// With open false it destroys the dialog and returns 0. With open true it returns the window, or 0
// when the row or the creation fails. A non-zero createParam forces a new window, since the
// parameter is handed over at creation; with 0 an existing window just comes to the front.
FrameId GmViewOpenDialog(FrameId frame, uint32_t dialog, bool open, uintptr_t createParam) {
  const GmDialogRow* row = GmViewGetDialogRow(dialog);
  if (!row)
    return 0;
  // The wish is stored before the window is touched, so closing a dialog that is not open still
  // clears its shown state.
  if ((row->flags & GM_DLG_REMEMBERED) && row->pref < N_PREF)
    PrefSetWindowShown(row->pref, open);
  const int32_t code  = (int32_t)(dialog + GM_DIALOG_CODE0);
  FrameId       child = FrameGetChild(frame, code);
  if (!open) {
    if (child)
      FrameDestroy(child);
    return 0;
  }
  if (child) {
    if (!createParam) {
      FrameBringToFront(child);
      return child;
    }
    FrameDestroy(child);
  }
  child = FrameCreate(frame, row->createStyle, code, row->proc, createParam, row->name);
  if (!child)
    return 0;
  // A non-zero mask means that at least one reason hides this child code. The mask outlives the
  // window, so a new window has to start hidden as well.
  if (V().show[code])
    FrameShow(child, false);
  FrameSubclass(child, UiCtlDlgProc, row->dlgStyle);
  Retitle(child, *row);
  // The form is applied to the parent after the child exists, and the remembered placement follows
  // it so that the user's position is the last one set.
  FrameApplyForm(frame, L"GmView-Dialog");
  if (row->pref < N_PREF)
    GmViewApplyPlacement(child, row->dlgStyle & UI_DLG_RESIZE_WIDTH, row->dlgStyle & UI_DLG_RESIZE_HEIGHT, row->pref);
  return child;
}

// Existence decides, not visibility: a dialog that is open but hidden gets closed by the toggle.
void GmViewToggleDialog(FrameId frame, uint32_t dialog, uintptr_t createParam) {
  GmViewOpenDialog(frame, dialog, !GmViewGetDialog(frame, dialog), createParam);
}

// Destroys the windows outright instead of requesting a close, so neither can refuse and leave a
// dialog with the former agent standing.
void GmViewCloseAgentDialogs(FrameId frame) {
  for (uint32_t dialog : {(uint32_t)DLG_NPC_INTERACT, (uint32_t)DLG_MERCHANT}) {
    const GmDialogRow& row = s_floatingDialogs[dialog];
    if ((row.flags & GM_DLG_REMEMBERED) && row.pref < N_PREF)
      PrefSetWindowShown(row.pref, false);
    if (FrameId child = GmViewGetDialog(frame, dialog))
      FrameDestroy(child);
  }
}

// Sends close requests, which a dialog may decline, so some can still be open afterwards. A
// request that ends in FRAME_NOTIFY_CLOSE also clears the remembered shown state. The trade window
// is left out of the round.
void GmViewCloseAllDialogs(FrameId frame) {
  for (uint32_t dialog = 0; dialog < GM_DIALOGS; ++dialog) {
    if (dialog == DLG_TRADE)
      continue;
    // The dialog may refuse the request.
    if (FrameId child = GmViewGetDialog(frame, dialog))
      FrameClose(child);
    // Closing a dialog can run handlers that destroy the view itself; going on would then use a
    // dead frame.
    if (!FrameIsValid(frame))
      return;
  }
  if (FrameId chat = FrameGetChild(frame, GM_CHILD_CHAT))
    FrameSendMessage(chat, 70, nullptr, nullptr);
}

// Returns a bit mask because two items can share a key: key 194 belongs to items 10 and 11 and
// gives 0xC00, key 191 to items 13 and 14 and gives 0x6000. An unknown key gives 0.
uint32_t GmViewStartMenuItemsOfKey(uint32_t key) {
  uint32_t items = 0;
  for (uint32_t item = 0; item < GM_START_MENU_ITEMS; ++item)
    if (kStartMenu[item].key == key)
      items |= 1u << item;
  return items;
}

// Availability is checked here, so callers may pass an item that is disabled at the moment; it is
// ignored without a log line.
void GmViewActivateStartMenuItem(FrameId frame, uint32_t item) {
  if (item >= GM_START_MENU_ITEMS) {
    LogMsg(2, "Game view: start-menu item %u refused", item);
    return;
  }
  if (!StartMenuItemIsAvailable(item))
    return;
  if (kStartMenu[item].dialog != kOther) {
    GmViewToggleDialog(frame, kStartMenu[item].dialog, 0);
    return;
  }
  // The cases are the five indices marked kOther in kStartMenu. A new kOther entry without a case
  // here does nothing.
  switch (item) {
    case 3:  FrameBroadcastMessage(0x1000016c, nullptr, nullptr); break;
    case 8:  GmViewToggleWorldMap(frame); break;
    case 11: LeaveConfirmation(frame); break;
    case 12: FrameBroadcastMessage(0x1000016d, nullptr, nullptr); break;
    case 13: GmViewTogglePartyWindow(frame); break;
    default: break;
  }
}

// Restores the dialogs whose remembered state is shown. The Quest row, with item 15 and preference
// 79, comes back only if preference 79 says shown and item 15 is available.
void GmViewReopenDialogs(FrameId frame) {
  for (uint32_t dialog = 0; dialog < GM_DIALOGS; ++dialog) {
    const GmDialogRow& row = s_floatingDialogs[dialog];
    if (!(row.flags & GM_DLG_REMEMBERED) || row.pref >= N_PREF)
      continue;
    // A dialog without a start menu item has no availability to ask for, so it needs
    // GM_DLG_REOPEN_ALWAYS to come back.
    if (row.menu == N_MENU && !(row.flags & GM_DLG_REOPEN_ALWAYS))
      continue;
    if (PrefGetWindowShown(row.pref) && (row.menu == N_MENU || StartMenuItemIsAvailable(row.menu)))
      GmViewOpenDialog(frame, dialog, true, 0);
    if (!FrameIsValid(frame))
      return;
  }
}

// Gives the open dialogs their titles and hotkeys anew from the table, which brings changed texts
// or key mappings into windows that already exist.
void GmViewRetitleDialogs(FrameId frame) {
  for (uint32_t dialog = 0; dialog < GM_DIALOGS; ++dialog)
    if (FrameId child = GmViewGetDialog(frame, dialog))
      Retitle(child, s_floatingDialogs[dialog]);
}

// ---- the party window ----

void GmViewShowPartyWindow(FrameId frame, bool show) {
  // Hiding here means destroying, unlike the observer's toggle, which keeps the window and changes
  // its mask.
  FrameId party = FrameGetChild(frame, GM_CHILD_PARTY_MAIN);
  if (!show) {
    if (party)
      FrameDestroy(party);
    return;
  }
  // An observer sees the observed party, others their own. An id of 0 means there is no party, and
  // the request ends without a window.
  const uint32_t partyId = V().observer ? ObGetObservedParty() : PartyCliGetOwnPartyId();
  if (!partyId)
    return;
  if (party) {
    FrameBringToFront(party);
    return;
  }
  party = FrameCreate(frame, 32, GM_CHILD_PARTY_MAIN, PtFrameProc, partyId, L"Party");
  if (!party)
    return;
  if (V().show[GM_CHILD_PARTY_MAIN])
    FrameShow(party, false);
  // The party window is created after the mission dialog here and so has to be told that the
  // dialog is open. A non-null pointer in message 73 says so; notification 3 of that dialog later
  // sends the same message with null.
  if (GmViewGetDialog(frame, DLG_SELECT_MISSION)) {
    uint32_t one = 1;
    FrameSendMessage(party, 73, &one, nullptr);
  }
  FrameApplyForm(frame, L"GmView-Party");
  // Passes true for width and false for height, so the stored size counts for the width alone.
  GmViewApplyPlacement(party, true, false, kPrefPartyWindow);
}

// Outside observer mode the window can be opened and closed on a MISSION_MAP_GAME map; on other
// kinds of map an existing one is just brought to the front. An observer instead switches the
// logic bit of the show mask, and the choice is kept in a preference flag.
void GmViewTogglePartyWindow(FrameId frame) {
  GmViewState& v     = V();
  FrameId      party = FrameGetChild(frame, GM_CHILD_PARTY_MAIN);
  if (!v.observer) {
    if (v.mapKind == MISSION_MAP_GAME)
      GmViewShowPartyWindow(frame, !party);
    else if (party)
      FrameBringToFront(party);
    return;
  }
  // A set bit means hidden, so the old bit is exactly the new shown state: if it was set, shown
  // becomes true and the next call clears it.
  const bool shown = (v.show[GM_CHILD_PARTY_MAIN] & (1u << GM_SHOW_LOGIC)) != 0;  // hidden until now
  GmViewSetChildShown(frame, GM_CHILD_PARTY_MAIN, shown, GM_SHOW_LOGIC);
  // Several children can share the spawned party code, and a lookup by code returns a single
  // frame, so the siblings are walked one by one.
  for (FrameId child = FrameGetRelative(frame, FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(frame, FRAME_REL_CHILD_NEXT, child))
    if (FrameGetChildCode(child) == (int32_t)GM_CHILD_PARTY_SPAWNED)
      FrameShow(child, shown);
  PrefSetFlag(kPrefFlagObsParty, shown);
  // The mask has been updated by now; created earlier, the new window would still find the logic
  // bit set and start hidden.
  if (shown && !party)
    GmViewShowPartyWindow(frame, true);
}

// ---- the world map ----

bool GmViewWorldMapShown(FrameId frame) {
  FrameId map = FrameGetChild(frame, GM_CHILD_WORLD_MAP);
  return map && FrameGetUserData(map) == kMapShown;
}

// Opening returns the map frame, or 0 when creation fails; closing returns 0. A request to open
// while the map is opening or shown returns the existing frame, whereas a map that is fading out
// is destroyed and replaced.
FrameId GmViewOpenWorldMap(FrameId frame, bool open) {
  GmViewState& v   = V();
  FrameId      map = FrameGetChild(frame, GM_CHILD_WORLD_MAP);
  if (open) {
    if (map && FrameGetUserData(map) != kMapClosing)
      return map;
    if (map)
      FrameDestroy(map);
    // The world of the place where the character stands.
    const ConstMission* here = ConstMissionFind(MissionCliGetLocalMissionId());
    map = FrameCreate(frame, 160, GM_CHILD_WORLD_MAP, GmMapWorldProc, here ? here->world : WORLDS, nullptr);
    if (!map)
      return 0;
    FrameSetOpacity(map, 0.0f);
    FrameSetUserData(map, kMapOpening);
    FrameFadeOpacity(map, 0.0f, 1.0f, kMapFade, 0);
    FrameKillTimer(frame, 1);
    // The timer on the view lasts as long as the fade, 0.3 seconds. Killing timer 1 first keeps
    // one left from an earlier opening from firing early.
    FrameSetTimer(frame, 1, kMapFade);
    uint32_t one = 1;
    FrameSendMessage(map, 70, &one, nullptr);
    return map;
  }
  if (!map)
    return 0;
  const uint32_t state = FrameGetUserData(map);
  // A map still fading in has its timer stopped, so that it cannot fire for a map on its way out.
  // A fully shown map instead has its flag cleared and the children hidden for its sake released
  // again.
  if (state == kMapOpening) {
    FrameKillTimer(frame, 1);
  } else if (state == kMapShown) {
    v.flags &= ~GM_VIEW_WORLD_MAP_SHOWN;
    GmViewSetShowType(frame, GM_SHOW_WORLD_MAP, true);
  }
  uint32_t zero = 0;
  FrameSendMessage(map, 70, &zero, nullptr);
  // The message can make the map go away, so the handle is tested before it is used again.
  if (!FrameIsValid(map))
    return 0;
  FrameSetUserData(map, kMapClosing);
  // FRAME_FADE_DESTROY leaves the removal to the end of the fade. Until then the frame exists in
  // state kMapClosing, which the opening path and the toggle check for.
  FrameFadeOpacity(map, 1.0f, 0.0f, kMapFade, FRAME_FADE_DESTROY);
  return 0;
}

void GmViewToggleWorldMap(FrameId frame) {
  FrameId map = FrameGetChild(frame, GM_CHILD_WORLD_MAP);
  // No map counts as closing, because both cases lead to opening a new one.
  const uint32_t state = map ? FrameGetUserData(map) : kMapClosing;
  switch (state) {
    case kMapClosing: GmViewOpenWorldMap(frame, true); break;
    case kMapOpening:
    case kMapShown:   GmViewOpenWorldMap(frame, false); break;
    default:
      // Only the view sets the map's user data.
      LogMsg(2, "Game view: world map state %u refused", state);
      break;
  }
}

// ---- the merchant ----

void GmViewOpenVendor(FrameId frame, const GmVendorRecord* record) {
  if (!record) {
    LogMsg(2, "Game view: merchant request without data");
    return;
  }
  const bool    big    = record->kind == 8 || record->kind == 9;
  const int32_t code   = record->kind == kVendorKindMerchant ? DLG_MERCHANT + GM_DIALOG_CODE0 : DLG_VENDOR + GM_DIALOG_CODE0;
  FrameId       window = FrameGetChild(frame, code);
  // The window handle is reset after the destruction so that the code below creates a new window
  // rather than using the dead one.
  if (record->closeFirst) {
    if (window)
      FrameDestroy(window);
    window = 0;
    V().lastDialogAgent = record->agent;
    GmViewCloseAgentDialogs(frame);
  }
  if (record->kind == kVendorKindMerchant) {
    window = GmViewOpenDialog(frame, DLG_MERCHANT, true, 0);
  } else if (window) {
    // User data 0 is the normal layout and 1 the big one. A normal window grows when kind 8 or 9
    // arrives, but a big one stays big when a smaller kind follows.
    if (FrameGetUserData(window) == 0 && big) {
      FrameSetUserData(window, 1);
      FrameApplyForm(frame, L"GmView-Vendor-Big");
      FrameSetClassFlags(window, UiCtlDlgProc, kDlgClassFlagBig, 0);
    }
    FrameSendMessage(window, 70, const_cast<GmVendorRecord*>(record), nullptr);
    return;
  } else {
    window = GmViewOpenDialog(frame, DLG_VENDOR, true, 0);
    if (!window)
      return;
    FrameSetUserData(window, big ? 1 : 0);
    if (big) {
      FrameApplyForm(frame, L"GmView-Vendor-Big");
      FrameSetClassFlags(window, UiCtlDlgProc, kDlgClassFlagBig, 0);
    } else {
      // The remembered placement is applied to the normal layout; the big one keeps what its form
      // gives it.
      FrameApplyForm(frame, L"GmView-Vendor");
      GmViewApplyPlacement(window, true, true, kPrefMerchant);
    }
  }
  if (!window)
    return;
  // A vanished agent or one without a name falls back to text 3.
  const wchar_t* name = AvValidate(record->agent) ? CharCliGetCharacterName(record->agent) : nullptr;
  FrameSetTitle(window, name ? name : TextEncode(3));
  FrameSendMessage(window, 70, const_cast<GmVendorRecord*>(record), nullptr);
}

// ---- hero and pet commanders ----

void GmViewHeroCommander(FrameId frame, uint32_t hero, int open) {
  // Heroes come and go by server messages: an unknown one is refused.
  const GmHeroCommander* commander = CommanderOf(hero);
  if (!commander || commander->slotIndex >= DLG_AGENT_COMMANDERS) {
    LogMsg(2, "Game view: no commander for hero %u", hero);
    return;
  }
  const uint32_t slot   = commander->slotIndex;
  FrameId        window = GmViewGetDialog(frame, slot);
  if (open < 0)
    open = window ? 0 : 1;
  if (!open) {
    if (window)
      FrameClose(window);
    return;
  }
  // The active hero is looked up after the close branch, so the commander of a hero that is no
  // longer active can still be closed.
  const CharCliActiveHero* active = ActiveHero(hero);
  if (!active || !active->agent) {
    LogMsg(2, "Game view: hero %u is not active", hero);
    return;
  }
  uint32_t agent = active->agent;
  // A window that is already open is brought to the front and still gets the message, which hands
  // it the hero's current agent.
  if (FrameId opened = GmViewOpenDialog(frame, slot, true, 0))
    FrameSendMessage(opened, 70, &agent, nullptr);
}

// A negative open toggles, 0 closes and a positive value opens. The player's pet has a window of
// its own; a hero's pet uses the window of that hero's commander slot.
void GmViewPetCommander(FrameId frame, uint32_t pet, int open) {
  if (open < 0) {
    // The broadcast carries the pet id and a slot for the answer. If no receiver changes the
    // second value it stays 0, and the toggle opens.
    uint32_t query[2] = {pet, 0};
    FrameBroadcastMessage(kUiMsgPetQuery, query, nullptr);
    if (!FrameIsValid(frame))
      return;
    open = query[1] ? 0 : 1;
  }
  if (!open) {
    // Relies on the player's row standing right before the hero rows, so that one range covers
    // both.
    for (uint32_t dialog = DLG_PET_COMMANDER_PLAYER; dialog < DLG_PET_COMMANDER_HERO0 + DLG_AGENT_COMMANDERS;
         ++dialog) {
      FrameId  window = GmViewGetDialog(frame, dialog);
      uint32_t shown  = 0;
      // The comma expression first asks the window through message 70 for its pet, then compares.
      // The window is tested again because handling the message may have destroyed it.
      if (window && (FrameSendMessage(window, 70, &shown, nullptr), shown == pet) && FrameIsValid(window)) {
        FrameClose(window);
        return;
      }
    }
    return;
  }
  uint32_t       owner = 0, aiMode = 0, target = 0;
  const wchar_t* name  = nullptr;
  if (!CharCliPetGet(pet, &owner, &name, &aiMode, &target)) {
    LogMsg(2, "Game view: pet %u unknown", pet);
    return;
  }
  uint32_t dialog = DLG_PET_COMMANDER_PLAYER;
  if (owner != CharCliAgentGetControlled()) {
    const CharCliActiveHero* hero      = CharCliActiveHeroFind(owner);
    const GmHeroCommander*   commander = hero ? CommanderOf(hero->hero) : nullptr;
    if (!commander || commander->slotIndex >= DLG_AGENT_COMMANDERS) {
      LogMsg(2, "Game view: no commander for the owner %u of pet %u", owner, pet);
      return;
    }
    // Slot 2, for example, gives the PetCommanderHero2 row.
    dialog = DLG_PET_COMMANDER_HERO0 + commander->slotIndex;
  }
  // The pet id is the create parameter, so a window showing another pet in the same slot is
  // destroyed and created anew.
  GmViewOpenDialog(frame, dialog, true, pet);
}

// ---- notifications and placement ----

void GmViewOnDialogNotify(FrameId frame, const FrameNotifyRecord* note) {
  if (note->childCode < (int32_t)GM_DIALOG_CODE0 || note->childCode >= (int32_t)(GM_DIALOG_CODE0 + GM_DIALOGS))
    return;
  const uint32_t dialog = (uint32_t)note->childCode - GM_DIALOG_CODE0;
  const uint32_t id     = note->notifyId;
  if (id == FRAME_NOTIFY_CLOSE) {
    GmViewOpenDialog(frame, dialog, false, 0);
    return;
  }
  switch (dialog) {
    case DLG_INVENTORY:
      if (id == 7) {
        // Does by hand what closing through GmViewOpenDialog would do: it clears the remembered
        // state and destroys the window.
        PrefSetWindowShown(kPrefInvAuxiliary, false);
        if (FrameId aux = FrameGetChild(frame, DLG_INV_AGGREGATE + GM_DIALOG_CODE0))
          FrameDestroy(aux);
      } else if (id == 8) {
        // Notification 8 is a question: the sender's data points to a number that receives 1 if
        // the InvAggregate window exists and 0 if not.
        if (note->data)
          *static_cast<uint32_t*>(note->data) = FrameGetChild(frame, DLG_INV_AGGREGATE + GM_DIALOG_CODE0) ? 1 : 0;
      } else if (id == 9) {
        GmViewToggleDialog(frame, DLG_INV_EQUIP_SET, 0);
      } else if (id == 10) {
        if (CharCliIsPvpCharacter() && V().mapKind == MISSION_MAP_OUTPOST)
          GmViewToggleDialog(frame, DLG_PVP_ITEM_CREATE, 0);
      }
      break;
    case DLG_INV_AGGREGATE:
      if (id == 2 || id == 3)
        if (FrameId inventory = FrameGetChild(frame, DLG_INVENTORY + GM_DIALOG_CODE0))
          FrameSendMessage(inventory, id == 2 ? 70 : 71, nullptr, nullptr);
      break;
    case DLG_MAP_WINDOW:
      if (id == 6)
        if (FrameId compass = FrameGetChild(frame, GM_CHILD_COMPASS))
          FrameSendMessage(compass, 71, note->data, nullptr);
      break;
    case DLG_SELECT_MISSION:
      if (FrameId party = FrameGetChild(frame, GM_CHILD_PARTY_MAIN)) {
        if (id == 3)
          FrameSendMessage(party, 73, nullptr, nullptr);
        else if (id == 6)
          FrameSendMessage(party, 71, note->data, nullptr);
      }
      break;
    case DLG_TRADE:
      if (id == 3) {
        UpdateTradeButton(frame);
      } else if (id == 6) {
        V().lastTradePrompt = TimeGetMs();
      } else if (id == 7) {
        GmViewOpenDialog(frame, DLG_INVENTORY, true, 0);
        // Opening the inventory applies the general dialog form, so the trade form has to come
        // after it to take effect.
        FrameApplyForm(frame, L"GmView-Trade");
        GmViewSetChildShown(frame, GM_CHILD_BTN_TRADE, false, GM_SHOW_LOGIC);
      }
      break;
    default:
      break;
  }
}

// Stores the placement of a moved direct child of the view; frames that are dead or sit deeper are
// ignored.
void GmViewOnDialogMoved(FrameId frame, FrameId moved) {
  if (!moved || !FrameIsValid(moved) || FrameGetParent(moved) != frame)
    return;
  const int32_t code = FrameGetChildCode(moved);
  // The vendor window has to be picked out before the general case, where its row without a
  // preference would store nothing.
  if (code == DLG_VENDOR + GM_DIALOG_CODE0) {
    GmViewStorePlacement(moved, kPrefMerchant);
  } else if (code == (int32_t)GM_CHILD_PARTY_MAIN) {
    GmViewStorePlacement(moved, kPrefPartyWindow);
  } else if (code >= (int32_t)GM_DIALOG_CODE0 && code < (int32_t)(GM_DIALOG_CODE0 + GM_DIALOGS)) {
    const GmDialogRow& row = s_floatingDialogs[code - GM_DIALOG_CODE0];
    // Rows may share a preference: both TempltLoad windows use 85, so moving one also sets where
    // the other opens.
    if (row.pref < N_PREF)
      GmViewStorePlacement(moved, row.pref);
  }
}
