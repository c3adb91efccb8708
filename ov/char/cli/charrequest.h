#pragma once
// The player's requests to the game server: each checks the controlled
// character's preconditions (silently doing nothing when they fail),
// applies what may change at once to the local model and sends one
// character message. Argument bounds are fatal assertions.

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/gr/gr.h"

enum : uint32_t {
  CHAR_AI_MODES = 3,
  CHAR_VOTES    = 6,
};

// Heroes, pets and party members.
void CharCliSetHeroAiMode(uint32_t agent, uint32_t mode);
void CharCliCommandHeroTarget(uint32_t agent, uint32_t target);
void CharCliCommandDropBundle(uint32_t agent);
void CharCliUseHeroSkill(uint32_t agent, uint32_t hotKey);
void CharCliFlagHero(uint32_t agent, const PathPoint& point);
void CharCliFlagAll(const PathPoint& point);
void CharCliAddHero(uint32_t hero);
// hero == HEROES addresses all heroes.
void CharCliKickHero(uint32_t hero);
// The hero drops the player's look (84 {hero, 0}), or takes it from the
// player's composite (84 {hero, look + 1}); in an outpost the hero is
// kicked first (29).
void CharCliDismissMercenary(uint32_t hero);
void CharCliSetMercenaryLook(uint32_t hero, uint32_t look);

// Actions, items and agents.
void CharCliSelectObserverGame(uint32_t value);
void CharCliEffectRequest31(uint32_t agent, uint32_t value);
void CharCliEffectRequest32(uint32_t agent, uint32_t value);
void CharCliAnnounce(uint32_t kind, uint32_t id);
void CharCliSkillMonitorRequest(uint32_t agent, uint32_t value);
void CharCliSetWeapons(uint32_t agent, uint32_t item1, uint32_t item2);
void CharCliWorldAction0(uint32_t agent, uint32_t call);
void CharCliCoreRequest38();
void CharCliEffectRequest39(uint32_t value);
// points: count {x, y} pairs, at most 16.
void CharCliCompassDraw(uint32_t a, uint32_t count, const int32_t* points);
void CharCliViewRequest42(uint32_t value);
void CharCliViewRequest42Ex(uint32_t a, uint32_t b);
// Message 44 when the controlled character holds a bundle.
void CharCliDropHeldBundle();
void CharCliViewRequest45(uint32_t value);
void CharCliUseItem(uint32_t item);
void CharCliUseItemOn(uint32_t agent, uint32_t item);
void CharCliSelectWeaponSet(uint32_t slot);
void CharCliWorldAction1(uint32_t agent);
void CharCliWorldAction2(uint32_t agent, uint32_t call);
void CharCliWorldAction3(uint32_t agent, uint32_t call);
void CharCliWorldAction5(uint32_t agent, uint32_t call);
void CharCliViewAction71(uint32_t agent);
void CharCliViewAction80(uint32_t agent, uint32_t value);
void CharCliSkillPlaceRequest(uint32_t id);
void CharCliViewRequest64(uint32_t agent);
void CharCliMapRequest65(uint32_t value);
void CharCliViewRequest66(uint32_t value);
void CharCliItemRequest77(uint32_t a, uint32_t b, uint32_t c);
void CharCliItemRequest78(uint32_t agent, uint32_t a, uint32_t b, uint32_t c);
void CharCliNpcChoice(uint32_t value);
void CharCliHairstyleRequest(uint32_t value);
void CharCliAttribTipRequest(uint32_t a, uint32_t b);
void CharCliTitleRequest(uint32_t value);
void CharCliTitleRequestAll();
void CharCliSkillCaptureRequest();
void CharCliSkillCaptureChoose(uint32_t skillId);
// While observing: the map marker to follow (the same message 89).
void CharCliSelectMarker(uint32_t markerId);
void CharCliTemplateRequest63(uint32_t agent, uint32_t value);
// The name is cut to 32 characters.
void CharCliVote(const wchar_t* name, uint32_t vote);
void CharCliSelectRequest(uint32_t agent, uint32_t target);

// Skills, walking and facing of the controlled character.
void CharCliUseSkill(uint32_t agent, uint32_t hotKey, uint32_t target, uint32_t flag);
// Key movement: velocity dir x scale; the code from the signs of forward
// and strafe; with send, message 59 follows.
void CharCliWalkDirection(AgentVec2 dir, float scale, float forward, float strafe, uint32_t send);
void CharCliWalkToPoint(const PathPoint& point);
void CharCliMoveToPoint(const PathPoint& point);
// Message 69 when the agent moved 1.0 or more in x or y, or changed plane.
void CharCliReportPosition();
// The controlled character turns at rate (-1..1) times its turn rate; 0
// stops turning.
void CharCliSetTurnRate(float rate);
// Stops the controlled character; message 69 when its position changed.
void CharCliStop();
void CharCliSetFacingRotation(float rotation);
void CharCliSetControlledFacing(AgentVec2 dir);
void CharCliGetControlledFacing(AgentVec2* dir);
// The game camera hides or shows the controlled character.
void CharCliSetCameraFacing(bool on);
// Not built yet (logged once): a turn of the controlled character by the
// player less than 2.5 s ago (false); the camera inside the controlled
// character's model (nothing).
bool CharCliRecentlyTurned();
void CharCliSetCameraInside(bool inside);
// Stops the controlled character's walking (broadcasts 0x1000004F).
void CharCliStopWalking();
// The controlled character's walking-on-by-itself bit (auto-run), read
// back as the walk flag (0 without a controlled character).
void     CharCliSetAutoRun(bool on);
uint32_t CharCliGetWalkFlag();
// The controlled character's state flag bit 0 is set: walking leaves its
// turn keys alone then (false without a controlled character).
bool     CharCliControlledIsBusy();
// A hit taken less than 2.5 s ago.
bool     CharCliIsRecentlyHit();
