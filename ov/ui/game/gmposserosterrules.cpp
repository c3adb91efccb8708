// The posse roster's rules (gmposseroster.h).
#include "base/rtl/log.h"
#include "ov/ui/game/gmposseroster.h"

namespace {
uint32_t s_rosters;   // live rosters
uint32_t s_selected;  // their shared selection

int32_t Find(const GmPosseRosterAgents& roster, uint32_t agent) {
  for (uint32_t i = 0; i < roster.count; ++i)
    if (roster.agent[i] == agent)
      return (int32_t)i;
  return -1;
}
}  // namespace

uint32_t GmPosseRosterPlaceholders(uint32_t dolls) { return dolls >= POSSE_PLACES ? 0 : POSSE_PLACES - dolls; }

uint32_t GmPosseRosterDollWidth(int32_t available, uint32_t places) {
  if (available <= 0 || !places)
    return 0;
  const uint32_t width = (uint32_t)available / places;
  return width < POSSE_DOLL_WIDTH_MAX ? width : POSSE_DOLL_WIDTH_MAX;
}

bool GmPosseRosterAdd(GmPosseRosterAgents* roster, uint32_t agent) {
  // Heroes are reported by the party server: a second report or an id the
  // dolls' child codes cannot hold is ignored.
  if (!agent || agent >= POSSE_AGENT_TERM || Find(*roster, agent) >= 0 || roster->count >= POSSE_AGENTS_MAX) {
    LogMsg(1, "Posse roster: agent %u ignored", agent);
    return false;
  }
  roster->agent[roster->count++] = agent;
  return true;
}

bool GmPosseRosterRemove(GmPosseRosterAgents* roster, uint32_t agent, uint32_t controlled) {
  const int32_t i = Find(*roster, agent);
  if (!agent || i < 0) {
    LogMsg(1, "Posse roster: agent %u has no doll", agent);
    return false;
  }
  for (uint32_t j = (uint32_t)i + 1; j < roster->count; ++j)
    roster->agent[j - 1] = roster->agent[j];
  roster->agent[--roster->count] = 0;
  if (roster->selected == agent)
    roster->selected = Find(*roster, controlled) >= 0 ? controlled : 0;
  return true;
}

void GmPosseRosterBuild(GmPosseRosterAgents* roster, uint32_t player, const uint32_t* heroes, uint32_t heroCount) {
  const uint32_t selected = roster->selected;
  *roster                 = GmPosseRosterAgents{};
  if (player)
    GmPosseRosterAdd(roster, player);
  for (uint32_t i = 0; i < heroCount; ++i)
    GmPosseRosterAdd(roster, heroes[i]);
  roster->selected = selected && Find(*roster, selected) >= 0 ? selected : player;
}

bool GmPosseRosterSelect(GmPosseRosterAgents* roster, uint32_t agent) {
  if (roster->selected == agent)
    return false;
  const bool fromAnother = roster->selected != 0;
  roster->selected       = agent;
  return fromAnother;
}

void GmPosseSharedAttach(uint32_t controlled) {
  if (!s_rosters++ && !s_selected)
    s_selected = controlled;  // 0 until there is a controlled agent
}

void GmPosseSharedDetach() {
  if (s_rosters && !--s_rosters)
    s_selected = 0;
}

uint32_t GmPosseSharedGet() { return s_selected; }

bool GmPosseSharedSet(uint32_t agent) {
  if (s_selected == agent)
    return false;
  s_selected = agent;
  return true;
}

GmProfessionTextParts GmProfessionTextChoose(uint32_t primary, uint32_t secondary, int32_t level) {
  if (level < -1)
    level = -1;
  if (secondary)
    return {826, primary, secondary, level};
  if (primary)
    return {825, primary, 0, level};
  return {level >= 0 ? 705u : 1u, 0, 0, level};
}
