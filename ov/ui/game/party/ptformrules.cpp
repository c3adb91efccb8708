// The party window's and formation controls' rules (ptformrules.h).
#include "ov/ui/game/party/ptformrules.h"

#include "base/rtl/log.h"

namespace {
// Turns plain values such as leader, locked, flags, sizes and a roster selection into what the
// party window should show: text ids, picture numbers, child masks, actions and positions. Nothing
// is kept between calls, so a result depends on the arguments alone and the caller holds state
// such as the last invitation time or the waiting bits. For the window itself, PtFrameSituationOf
// comes first, and its result is what PtFrameChildOf and PtFrameDialogFlagsOf expect. The one
// effect outside return values and out parameters is the log line of PtEnterMissionAccepted.
constexpr uint32_t kCaptions[PARTY_BUTTON_TYPES] = {1209, 1212, 79358, 57810};
// Indexed by the PARTY_BUTTON_ type like kCaptions. A new type needs an entry at the same position
// in both, because a missing one would compile and read as text 0.
constexpr uint32_t kTips[PARTY_BUTTON_TYPES]     = {1209, 39942, 79355, 52266};
constexpr uint32_t kMissions                     = 877;
constexpr uint32_t kMapGame                      = 1;
constexpr uint32_t kFlagEnterList                = 0x100000;
constexpr uint32_t kFlagTwoTeams                 = 0x40000;
constexpr uint32_t kFlagConfirm                  = 0x100;
constexpr uint32_t kButton = 24, kRowStep = 25, kGap = 1, kGapLast = 8;
}  // namespace

PtRemoveButton PtRemoveButtonOf(bool locked, bool leader, const PartySelection& sel, uint32_t ownPlayer) {
  // This is also the answer for an empty selection: shown unless locked, disabled, with the plain
  // remove tip.
  PtRemoveButton b = {!locked, false, PT_TEXT_REMOVE};
  if (!sel.selected)
    return b;
  if (!locked) {
    if (sel.memberType == MEMBER_TYPE_HERO) {
      uint32_t owner = 0;
      PtSplitHeroKey(sel.id, &owner, nullptr);
      // A hero goes by its owner, not by leadership: a leader cannot remove another player's hero,
      // and a member who is not leader can remove his own.
      b.enabled = owner == ownPlayer;
    } else if (sel.memberType == MEMBER_TYPE_PLAYER) {
      b.enabled = leader && sel.id != ownPlayer;
    } else {
      b.enabled = leader;
    }
  }
  // The tip explains the state just decided, so it has to follow the enabled test. The player and
  // leader case is a leader who selected himself: PT_TEXT_NOT_LEADER would be untrue there, so the
  // plain text stays.
  if (b.enabled)
    b.tip = sel.memberType == MEMBER_TYPE_INVITE_OUT ? PT_TEXT_CANCEL_INVITE : PT_TEXT_REMOVE;
  else if (sel.memberType == MEMBER_TYPE_HERO)
    b.tip = PT_TEXT_HERO_NOT_OWN;
  else if (sel.memberType == MEMBER_TYPE_PLAYER && leader)
    b.tip = PT_TEXT_REMOVE;
  else
    b.tip = PT_TEXT_NOT_LEADER;
  return b;
}

bool PtLeaveShownOf(uint32_t players, uint32_t henchmen, uint32_t heroes, bool locked) {
  // Summed in 64 bits so that huge counts cannot wrap: 0xFFFFFFFF + 1 + 1 would be 1 in 32 bits
  // and hide the button.
  const uint64_t members = (uint64_t)players + henchmen + heroes;
  return members >= 2 && !locked;
}

uint32_t PtButtonCaptionOf(uint32_t type) { return type < PARTY_BUTTON_TYPES ? kCaptions[type] : PT_TEXT_NO_NAME; }
uint32_t PtButtonTipOf(uint32_t type) { return type < PARTY_BUTTON_TYPES ? kTips[type] : PT_TEXT_NO_NAME; }

uint32_t PtModeImageOf(uint32_t mode, uint32_t current, bool leader, bool locked) {
  uint32_t image = 0;
  // The current mode is tested first, so its picture stays the same for members and while locked.
  if (mode == current)
    image = 1;
  else if (!leader || locked)
    image = 2;
  // Mode 1 has its own three pictures after those of mode 0: not current and not leader gives 2 +
  // 3 = 5.
  return mode == 1 ? image + 3 : image;
}

uint32_t PtModeTextOf(uint32_t mode) { return mode == 1 ? PT_TEXT_MODE_1 : PT_TEXT_MODE_0; }

PtJoinButtons PtJoinButtonsOf(bool leader, const PartySelection& sel) {
  const bool invite = sel.selected && sel.memberType == MEMBER_TYPE_INVITE_IN && sel.id != 0;
  return PtJoinButtons{leader, leader && invite};
}

uint32_t PtFormationChildrenOf(bool formationMission, bool canForm, bool searchAvailable, bool modeFlag) {
  uint32_t mask = 0;
  if (formationMission)
    mask |= 1u << PT_FORM_CHILD_ENTER;
  // With canForm alone the mask is bits 1, 2, 6, 8 and 9, or 0x346.
  if (canForm)
    mask |= 1u << PT_FORM_CHILD_REMOVE | 1u << PT_FORM_CHILD_LEAVE | 1u << PT_FORM_CHILD_HINT |
            1u << PT_FORM_CHILD_INVITE | 1u << PT_FORM_CHILD_JOIN;
  if (searchAvailable)
    mask |= 1u << PT_FORM_CHILD_SEARCH;
  if (modeFlag)
    mask |= 1u << PT_FORM_CHILD_MODE;
  return mask;
}

uint32_t PtFormationPlacementOf(bool canForm, bool joinShown) { return !canForm ? 3 : joinShown ? 4 : 2; }

bool PtInviteAllowedOf(bool leader, bool locked, uint32_t missionKind, uint32_t partySize, uint32_t players,
                       uint32_t maxPartySize, uint32_t maxPlayers) {
  if (!leader || locked)
    return false;
  if (missionKind == PT_MISSION_KIND_GUILD_HALL)
    return true;
  return partySize < maxPartySize && players < maxPlayers;
}

bool PtInviteMayGoOf(uint32_t lastMs, uint32_t nowMs) {
  // With lastMs 0xFFFFFF00 and nowMs 0x300 the difference is 0x400, or 1,024 ms, so the invitation
  // goes although the clock wrapped.
  return !lastMs || nowMs - lastMs >= PT_INVITE_INTERVAL_MS;
}

uint32_t PtInviteSendOf(bool hasText, uint32_t targetKind) {
  if (hasText)
    return PT_INVITE_SEND_NAME;
  if (targetKind == PT_INVITE_TARGET_AGENT)
    return PT_INVITE_SEND_AGENT;
  if (targetKind == PT_INVITE_TARGET_PLAYER)
    return PT_INVITE_SEND_PLAYER;
  return PT_INVITE_SEND_NONE;
}

bool PtEnterShownOf(bool leader, bool locked) { return leader && !locked; }
bool PtEnterEnabledOf(uint32_t stateBits) { return !(stateBits & (PT_FORM_WAITING | PT_FORM_REQUEST)); }

uint32_t PtEnterCaptionOf(uint32_t missionKind, uint32_t missionFlags, bool guildHallOutpost) {
  // The list flag outranks the guild hall and the mission kind, so it has to be tested first.
  if (missionFlags & kFlagEnterList)
    return 1214;
  if (!guildHallOutpost) {
    if (missionKind == 9)
      return 36701;
    return missionFlags & kFlagTwoTeams ? 31436 : 31437;
  }
  return missionKind == 15 ? 61768 : 61767;
}

bool PtEnterNeedsConfirmOf(uint32_t missionFlags, uint32_t partySize, uint32_t minPartySize) {
  // Three members with a minimum of four ask; four do not.
  return (missionFlags & kFlagConfirm) && !(missionFlags & PT_MISSION_FLAG_NO_PARTY) && partySize < minPartySize;
}

// bit must not be null: it is written on every path. Only PT_ENTER_LIST sets PT_FORM_WAITING, the
// others PT_FORM_REQUEST; either one makes PtEnterEnabledOf false.
uint32_t PtEnterActionOf(bool guildHallOutpost, uint32_t missionFlags, bool entering, bool waiting, uint32_t* bit) {
  *bit = PT_FORM_REQUEST;
  if (guildHallOutpost)
    return entering ? PT_ENTER_GUILD_CANCEL : PT_ENTER_GUILD_HALL;
  if (!(missionFlags & kFlagEnterList))
    return waiting ? PT_ENTER_CANCEL_WAITING : PT_ENTER_CURRENT;
  if (waiting)
    return PT_ENTER_CANCEL_WAITING;
  *bit = PT_FORM_WAITING;
  return PT_ENTER_LIST;
}

bool PtEnterMissionAccepted(uint32_t mission) {
  if (mission < kMissions)
    return true;
  LogMsg(1, "Party: mission %u of the mission list refused", mission);
  return false;
}

uint32_t PtFrameSituationOf(bool observer, uint32_t mapKind) {
  if (observer)
    return PT_FRAME_OBSERVE;
  return mapKind == kMapGame ? PT_FRAME_GAME : PT_FRAME_OUTPOST;
}

int32_t PtFrameChildOf(uint32_t situation) {
  if (situation == PT_FRAME_OBSERVE)
    return PT_FRAME_CHILD_OBSERVE;
  return situation == PT_FRAME_GAME ? (int32_t)PT_FRAME_CHILD_VIEW : (int32_t)PT_FRAME_CHILD_FORMATION;
}

uint32_t PtFrameDialogFlagsOf(uint32_t situation, bool canForm) {
  if (situation != PT_FRAME_OUTPOST)
    return 0x5B;
  return canForm ? 0x58 : 0x40;
}

uint32_t PtFrameTitleOf(bool observerPanel, bool observedParty, bool formationPanel, bool canForm) {
  if (observerPanel)
    return observedParty ? 0u : (uint32_t)PT_TEXT_PARTY;
  return canForm && formationPanel ? PT_TEXT_PARTY_SIZE : PT_TEXT_PARTY;
}

float PtFrameMinHeightOf(bool panel, float measured, float rosterPart) {
  if (!panel)
    return 50;
  const float m = measured - rosterPart + 100;
  return m > 0 ? m : 0;
}

uint32_t PtFrameTintOf(uint32_t party, uint32_t argb) {
  // Without this test, colour 0 would become 0xBE000000, a dark tint instead of none.
  if (!party || !argb)
    return 0;
  return (argb & 0x00FFFFFF) | 0xBE000000u;
}

// out must have room for the given number of buttons. Three buttons in width 60 go to (0, 0), (25,
// 0) and (0, 25): the third would start at 57, past 60 - 24 = 36, and the height is 25 + 24 = 49.
float PtSwitchLayoutOf(uint32_t buttons, float width, PtSwitchPlace* out) {
  float x = 0, y = 0;
  for (uint32_t i = 0; i < buttons; ++i) {
    // The x > 0 test keeps a button at the start of a row even when the width is below 24; without
    // it the first button would leave an empty row above.
    if (x > 0 && x > width - kButton) {
      x = 0;
      y += kRowStep;
    }
    out[i] = PtSwitchPlace{x, y};
    // The wider gap follows the next-to-last button and sets the last one apart, unless that one
    // wraps to a new row.
    x += kButton + (i + 2 == buttons ? kGapLast : kGap);
  }
  return buttons ? y + kButton : 0;
}
