#pragma once
// The rules of the party window and its formation controls that need no
// frame or client: the party buttons' states and tips, the mode buttons'
// pictures, the join panel's buttons, the formation panel's children, the
// invitation test and throttle, the enter button, the window's situation,
// flags, title and sizes, the observer switch's layout. Library ov_gmpartyrules; the frames do what these decide.

#include <cstdint>

#include "ov/ui/game/party/ptutil.h"

enum : uint32_t {
  // Party button types.
  PARTY_BUTTON_REMOVE  = 0,
  PARTY_BUTTON_LEAVE   = 1,
  PARTY_BUTTON_NOTIFY  = 2,
  PARTY_BUTTON_SEARCH  = 3,
  PARTY_BUTTON_TYPES   = 4,

  PT_TEXT_REMOVE          = 1209,
  PT_TEXT_CANCEL_INVITE   = 1211,
  PT_TEXT_HERO_NOT_OWN    = 51805,
  PT_TEXT_NOT_LEADER      = 51806,
  PT_TEXT_MODE_1          = 61769,
  PT_TEXT_MODE_0          = 64897,
  PT_TEXT_PARTY           = 1207,
  PT_TEXT_PARTY_SIZE      = 52068,  // {1: size, 2: limit}
  PT_MISSION_KIND_GUILD_HALL = 4,

  // The formation panel's children.
  PT_FORM_CHILD_ENTER   = 0,
  PT_FORM_CHILD_REMOVE  = 1,
  PT_FORM_CHILD_LEAVE   = 2,
  PT_FORM_CHILD_SEARCH  = 4,
  PT_FORM_CHILD_HINT    = 6,
  PT_FORM_CHILD_MODE    = 7,
  PT_FORM_CHILD_INVITE  = 8,
  PT_FORM_CHILD_JOIN    = 9,
  PT_FORM_CHILD_ERROR   = 10,
  PT_FORM_CHILD_CONFIRM = 11,

  // The formation panel's state bits.
  PT_FORM_WAITING = 1,
  PT_FORM_REQUEST = 2,

  PT_INVITE_INTERVAL_MS = 1000,
  PT_INVITE_NAME_CHARS  = 20,
  PT_START_MENU_SEARCH  = 14,
};

// ---- party buttons ----
struct PtRemoveButton {
  bool     shown, enabled;
  uint32_t tip;
};
// The remove button for the roster selection of a player (ownPlayer).
PtRemoveButton PtRemoveButtonOf(bool locked, bool leader, const PartySelection& sel, uint32_t ownPlayer);
// The leave button: from two members of the own party, not enter-locked.
bool           PtLeaveShownOf(uint32_t players, uint32_t henchmen, uint32_t heroes, bool locked);
// Caption and tip texts by type (100298 for none).
uint32_t       PtButtonCaptionOf(uint32_t type);
uint32_t       PtButtonTipOf(uint32_t type);

// ---- mission mode ----
// The mode button's picture (0..5) for its mode and the party's.
uint32_t PtModeImageOf(uint32_t mode, uint32_t current, bool leader, bool locked);
uint32_t PtModeTextOf(uint32_t mode);

// ---- join panel ----
// Both buttons are shown for the leader and enabled for the leader with a
// selected incoming invitation of a party; anything else (the cleared
// selection after the last invitation went) leaves them disabled.
struct PtJoinButtons {
  bool shown, enabled;
};
PtJoinButtons PtJoinButtonsOf(bool leader, const PartySelection& sel);

// ---- formation panel ----
// Bit n: child n is made (enter 0, remove 1, leave 2, search 4, hint 6,
// mode 7, invite 8, join 9).
uint32_t PtFormationChildrenOf(bool formationMission, bool canForm, bool searchAvailable, bool modeFlag);
// Control message 70's answer: 3 without formation, 4 with the join panel shown, else 2.
uint32_t PtFormationPlacementOf(bool canForm, bool joinShown);
// Inviting is allowed for the leader of a party that is not enter-locked:
// in a guild hall whatever the size, elsewhere below both limits.
bool     PtInviteAllowedOf(bool leader, bool locked, uint32_t missionKind, uint32_t partySize, uint32_t players,
                           uint32_t maxPartySize, uint32_t maxPlayers);
// False while the previous invitation (at lastMs, 0: none) is less than
// 1,000 ms old (an unsigned difference, so the clock may wrap).
bool     PtInviteMayGoOf(uint32_t lastMs, uint32_t nowMs);
enum : uint32_t {
  PT_INVITE_TARGET_NONE   = 0,
  PT_INVITE_TARGET_AGENT  = 1,
  PT_INVITE_TARGET_PLAYER = 2,
  PT_INVITE_SEND_NONE = 0, PT_INVITE_SEND_NAME = 1, PT_INVITE_SEND_AGENT = 2, PT_INVITE_SEND_PLAYER = 3,
};
// The request an invitation makes: a typed name wins over the target.
uint32_t PtInviteSendOf(bool hasText, uint32_t targetKind);
// The enter button.
bool     PtEnterShownOf(bool leader, bool locked);
bool     PtEnterEnabledOf(uint32_t stateBits);
uint32_t PtEnterCaptionOf(uint32_t missionKind, uint32_t missionFlags, bool guildHallOutpost);
// Entering with fewer members than the row's minimum asks first (flags
// 0x100 without 0x80000).
bool     PtEnterNeedsConfirmOf(uint32_t missionFlags, uint32_t partySize, uint32_t minPartySize);
enum : uint32_t {
  PT_ENTER_GUILD_HALL     = 0,  // 150
  PT_ENTER_GUILD_CANCEL   = 1,  // 151
  PT_ENTER_CURRENT        = 2,  // 163 with the flag
  PT_ENTER_CANCEL_WAITING = 3,  // 161
  PT_ENTER_LIST           = 4,  // 152, the mission list
};
// What the enter button asks; *bit the state bit it sets.
uint32_t PtEnterActionOf(bool guildHallOutpost, uint32_t missionFlags, bool entering, bool waiting, uint32_t* bit);
// A mission id of a request (control message 72): below 877, else refused, logged.
bool     PtEnterMissionAccepted(uint32_t mission);

// ---- the party window ----
enum : uint32_t {
  PT_FRAME_OBSERVE = 0,
  PT_FRAME_GAME    = 1,
  PT_FRAME_OUTPOST = 2,
  PT_FRAME_CHILD_VIEW      = 0,
  PT_FRAME_CHILD_FORMATION = 1,
  PT_FRAME_CHILD_OBSERVE   = 2,
};
uint32_t PtFrameSituationOf(bool observer, uint32_t mapKind);
// The child the window holds in a situation.
int32_t  PtFrameChildOf(uint32_t situation);
uint32_t PtFrameDialogFlagsOf(uint32_t situation, bool canForm);
// The title's text: 52068 with a formation panel, else 1207 (an observer
// panel's party name is the frame's, not a text id: 0).
uint32_t PtFrameTitleOf(bool observerPanel, bool observedParty, bool formationPanel, bool canForm);
// The minimum height: the content's height less the roster's part plus 100
// (50 without a panel); never below 0.
float    PtFrameMinHeightOf(bool panel, float measured, float rosterPart);
// The tint of a party: ARGB with alpha 190, none (0) for party 0 or no colour.
uint32_t PtFrameTintOf(uint32_t party, uint32_t argb);

// ---- the observer switch ----
struct PtSwitchPlace {
  float x, y;
};
// Buttons (party buttons then the last) placed in rows of 24 x 24 for a
// width; returns the height the rows take.
float    PtSwitchLayoutOf(uint32_t buttons, float width, PtSwitchPlace* out);
