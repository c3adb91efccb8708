// The player's requests to the game server.
#include "ov/char/cli/charrequest.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "ov/char/charcli.h"
#include "ov/char/charsend.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charwalk.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

namespace {
constexpr uint32_t kSkillTypeNone      = 0;
constexpr uint32_t kSkillTypeNotUsable = 17;
constexpr uint32_t kSkillTypeDirect    = 14;   // sent as message 37
// A skill with this bit lets the walk go on even where its type would stop it.
constexpr uint32_t kSkillFlagKeepsWalk = 0x800000;
constexpr uint32_t kItemTypeBundle     = 6;
// Upper limit for the data that CharCliSendCharPrefs passes to message 67.
constexpr uint32_t kCharPrefBytes      = 256;
constexpr uint32_t kRecentHitMs        = 2500;

// Null when there is no context or no controlled character; the requests built on it then quietly
// do nothing.
CharCliChar* Controlled() {
  CharCliContext* context = CharCliGetContext();
  return context ? context->playerControlledChar : nullptr;
}
// As Controlled, but a dead character counts as none. Requests that use Controlled directly still
// work while the character is dead.
CharCliChar* Alive() {
  CharCliChar* c = Controlled();
  return c && !(c->m_status & CHAR_STATUS_DEAD) ? c : nullptr;
}
bool GameMap() { return MissionCliGetMap() == MISSION_MAP_GAME; }
bool Outpost() { return MissionCliGetMap() == MISSION_MAP_OUTPOST; }

// The edges belong to the map. A coordinate that is NaN fails the comparisons and so counts as
// outside.
bool InsideMap(const PathPoint& p) {
  MathRect rect;
  MapGetRect(&rect);
  return p.x >= rect.x0 && p.x <= rect.x1 && p.y >= rect.y0 && p.y <= rect.y1;
}

// A walk the walking module refused: the character stops; a position off
// the walkable area puts every agent back where the server has it.
void Refused(CharCliChar* c) {
  CharCliCharStop(c);
  PathPoint position;
  // The fix works on this local copy; here its result matters just as a test of whether the
  // position can be brought onto the walkable area.
  AgentGetPosition(&position, c->m_agent);
  if (!MapPathFixPoint(&position))
    AgentsRefreshAll();
}
}  // namespace

// ---------------------------------------------------------------------------
// Heroes, pets and party members.

void CharCliSetHeroAiMode(uint32_t agent, uint32_t mode) {
  ASSERTMSG(mode < CHAR_AI_MODES, "mode < CHAR_AI_MODES");
  CharMsgSend19(agent, mode);
}
void CharCliCommandHeroTarget(uint32_t agent, uint32_t target) { CharMsgSend20(agent, target); }
void CharCliCommandDropBundle(uint32_t agent) { CharMsgSend21(agent); }
void CharCliUseHeroSkill(uint32_t agent, uint32_t hotKey) {
  ASSERT(hotKey < CHAR_SKILL_HOTKEYS);
  CharMsgSend23(agent, hotKey);
}
// Flags are sent on a game map; anywhere else the call is dropped without a log entry, and
// CharCliFlagAll does the same.
void CharCliFlagHero(uint32_t agent, const PathPoint& point) {
  if (GameMap())
    CharMsgSend24(agent, point);
}
void CharCliFlagAll(const PathPoint& point) {
  if (GameMap())
    CharMsgSend25(point);
}
// The party's heroes change in an outpost, so both adding and kicking send nothing elsewhere.
void CharCliAddHero(uint32_t hero) {
  ASSERTMSG(hero != 0, "hero != HERO_UNUSED");
  ASSERTMSG(hero < HEROES, "hero < HEROES");
  if (Outpost())
    CharMsgSend28(hero);
}
void CharCliKickHero(uint32_t hero) {
  ASSERTMSG(hero != 0, "hero != HERO_UNUSED");
  ASSERTMSG(hero <= HEROES, "hero <= HEROES");
  if (Outpost())
    CharMsgSend29(hero);
}

namespace {
// Outside an outpost this sends nothing, but its two callers go on to send message 84 all the
// same.
void KickForMercenary(uint32_t hero) {
  ASSERTMSG(hero != 0, "hero != HERO_UNUSED");
  ASSERTMSG(hero <= HEROES, "hero <= HEROES");
  if (Outpost())
    CharMsgSend29(hero);
}
}  // namespace

// The local look is cleared first, then the hero leaves the party, then message 84 with 0 tells
// the server that the mercenary has no look.
void CharCliDismissMercenary(uint32_t hero) {
  HeroSetPlayerLook(hero, 0);
  KickForMercenary(hero);
  CharMsgSend84(hero, 0);
}

void CharCliSetMercenaryLook(uint32_t hero, uint32_t look) {
  CompositeSummary summary;
  // Without a summary the appearance falls back to 0, the same value that a dismissal sets.
  HeroSetPlayerLook(hero, CompositeGetSummary(nullptr, &summary) ? summary.appearance : 0);
  KickForMercenary(hero);
  // Looks are sent one higher because 0 in this message means dismissal: look 0 goes out as 1,
  // look 3 as 4. A look of 0xFFFFFFFF would wrap to 0 and must not be passed.
  CharMsgSend84(hero, look + 1);
}

// ---------------------------------------------------------------------------
// Actions, items and agents.

void CharCliSelectObserverGame(uint32_t value) { CharMsgSend30(value); }
void CharCliEffectRequest31(uint32_t agent, uint32_t value) { CharMsgSend31(agent, value); }
void CharCliEffectRequest32(uint32_t agent, uint32_t value) { CharMsgSend32(agent, value); }
void CharCliAnnounce(uint32_t kind, uint32_t id) { CharMsgSend33(kind, id); }
void CharCliSkillMonitorRequest(uint32_t agent, uint32_t value) { CharMsgSend34(agent, value); }
void CharCliSetWeapons(uint32_t agent, uint32_t item1, uint32_t item2) { CharMsgSend35(agent, item1, item2); }
// Unlike the other world actions this one needs a game map, but not a living character. The walk
// stops before the message goes out.
void CharCliWorldAction0(uint32_t agent, uint32_t call) {
  if (!GameMap() || !Controlled())
    return;
  CharCliStopWalking();
  CharMsgSend36(agent, call);
}
void CharCliCoreRequest38() {
  if (Alive())
    CharMsgSend38();
}
void CharCliEffectRequest39(uint32_t value) {
  if (Controlled())
    CharMsgSend39(value);
}
void CharCliCompassDraw(uint32_t a, uint32_t count, const int32_t* points) {
  ASSERTMSG(count <= 16, "count <= 16");
  CharMsgSend41(a, count, points);
}
// The short form of CharCliViewRequest42Ex, with the second word fixed at 1.
void CharCliViewRequest42(uint32_t value) {
  if (GameMap())
    CharMsgSend42(value, 1);
}
void CharCliViewRequest42Ex(uint32_t a, uint32_t b) {
  if (GameMap())
    CharMsgSend42(a, b);
}
void CharCliDropHeldBundle() {
  const CharCliChar* c = Controlled();
  // Both tests are needed: something must be in the first equipment slot, and the weapon type must
  // say that it is a bundle.
  if (c && c->equipment[0] && c->weaponType == kItemTypeBundle)
    CharMsgSend44();
}
void CharCliViewRequest45(uint32_t value) { CharMsgSend45(value); }
void CharCliUseItem(uint32_t item) { CharMsgSend46(item); }
void CharCliUseItemOn(uint32_t agent, uint32_t item) { CharMsgSend47(agent, item); }
void CharCliSelectWeaponSet(uint32_t slot) { CharMsgSend48(slot); }

namespace {
// The world and view actions: alive, and the walk stops first.
bool StopForAction() {
  if (!Alive())
    return false;
  CharCliStopWalking();
  return true;
}
}  // namespace

void CharCliWorldAction1(uint32_t agent) {
  if (StopForAction())
    CharMsgSend49(agent);
}
void CharCliWorldAction2(uint32_t agent, uint32_t call) {
  if (StopForAction())
    CharMsgSend55(agent, call);
}
// The number in the name is not the message's number: actions 1, 2, 3 and 5 go out as 49, 55, 61
// and 79.
void CharCliWorldAction3(uint32_t agent, uint32_t call) {
  if (StopForAction())
    CharMsgSend61(agent, call);
}
void CharCliWorldAction5(uint32_t agent, uint32_t call) {
  if (StopForAction())
    CharMsgSend79(agent, call);
}
void CharCliViewAction71(uint32_t agent) {
  if (StopForAction())
    CharMsgSend71(agent);
}
void CharCliViewAction80(uint32_t agent, uint32_t value) {
  if (StopForAction())
    CharMsgSend80(agent, value);
}
void CharCliSkillPlaceRequest(uint32_t id) {
  if (Alive())
    CharMsgSend58(id);
}
void CharCliViewRequest64(uint32_t agent) { CharMsgSend64(agent); }
void CharCliMapRequest65(uint32_t value) { CharMsgSend65(value); }
void CharCliViewRequest66(uint32_t value) { CharMsgSend66(value); }
void CharCliItemRequest77(uint32_t a, uint32_t b, uint32_t c) { CharMsgSend77(a, b, c); }
void CharCliItemRequest78(uint32_t agent, uint32_t a, uint32_t b, uint32_t c) { CharMsgSend78(agent, a, b, c); }
void CharCliNpcChoice(uint32_t value) {
  if (Alive())
    CharMsgSend81(value);
}
void CharCliHairstyleRequest(uint32_t value) { CharMsgSend83(value); }
void CharCliAttribTipRequest(uint32_t a, uint32_t b) { CharMsgSend85(a, b); }
void CharCliTitleRequest(uint32_t value) { CharMsgSend86(value); }
void CharCliTitleRequestAll() { CharMsgSend87(); }
void CharCliSkillCaptureRequest() { CharMsgSend88(); }
void CharCliSkillCaptureChoose(uint32_t skillId) { CharMsgSend89(skillId); }
// Shares message 89 with CharCliSkillCaptureChoose; the single word is a marker id here and a
// skill id there.
void CharCliSelectMarker(uint32_t markerId) { CharMsgSend89(markerId); }
void CharCliTemplateRequest63(uint32_t agent, uint32_t value) { CharMsgSend63(agent, value); }
void CharCliVote(const wchar_t* name, uint32_t vote) {
  ASSERTMSG(vote < CHAR_VOTES, "vote < CHAR_VOTES");
  CharMsgSend190(name, vote);
}
void CharCliSelectRequest(uint32_t agent, uint32_t target) { CharMsgSend191(agent, target); }
void CharCliCreateRequest94(uint32_t a, uint32_t b) { CharMsgSend94(a, b); }
void CharCliSendCharPrefs(uint32_t bytes, const void* data) {
  ASSERTMSG(bytes <= kCharPrefBytes, "count <= 256");
  if (Controlled())
    CharMsgSend67(bytes, data);
}

// ---------------------------------------------------------------------------
// Skills, walking and facing.

void CharCliUseSkill(uint32_t agent, uint32_t hotKey, uint32_t target, uint32_t flag) {
  ASSERT(hotKey < CHAR_SKILL_HOTKEYS);
  if (!GameMap() || !Alive())
    return;
  uint32_t skill, copy;
  CharCliHotKeyGetSkill(agent, hotKey, &skill, &copy);
  // An empty slot gives skill 0. A slot still recharging is refused here, so no request reaches
  // the server.
  if (!skill || CharCliHotKeyGetRecharge(agent, hotKey))
    return;
  const ConstSkill* row = ConstSkillFind(skill);
  if (!row) {
    LogMsg(2, "CharCli: hot key %u holds skill %u beyond the skill table", hotKey, skill);
    return;
  }
  const uint32_t mission = MissionCliGetMissionId();
  // Missions that either test recognises skip the chapter check altogether.
  if (!ConstSkillIsId721To725(mission) && !ConstSealedDeckIsMission(mission)) {
    const uint32_t mask = CharCliIsPvpCharacter() ? MissionCliGetPvpChapterMask() : MissionCliGetChapterMask();
    // The range test comes first because shifting a 32-bit mask by 32 or more is undefined. With
    // mask 5 (binary 101), chapter 2 gives 5 >> 2 = 1 and passes, while chapter 1 gives 5 >> 1 =
    // 2, whose low bit is 0, and is refused.
    if (row->chapter >= 32 || !(mask >> row->chapter & 1))
      return;
  }
  if (row->type == kSkillTypeNone || row->type == kSkillTypeNotUsable)
    return;
  // The walk goes on if either the type or the skill's own flag allows it; both must say no for it
  // to stop.
  if (!ConstSkillTypeAllowsWalking(row->type) && !(row->flags & kSkillFlagKeepsWalk))
    CharCliStopWalking();
  CharCliSkillBarAddPending(agent, skill, copy);
  // The two messages carry the same four values; the skill's type alone decides which one is used.
  if (row->type == kSkillTypeDirect)
    CharMsgSend37(skill, copy, target, flag);
  else
    CharMsgSend68(skill, copy, target, flag);
}

void CharCliWalkDirection(AgentVec2 dir, float scale, float forward, float strafe, uint32_t send) {
  CharCliChar* c = Alive();
  if (!c)
    return;
  // The move gets both the plain direction and this scaled velocity: direction (0.6, 0.8) at scale
  // 0.5 gives (0.3, 0.4). The server is sent the velocity.
  const AgentVec2 velocity = {dir.x * scale, dir.y * scale};
  const uint32_t  code     = CharCliDirectionCode(forward, strafe);
  PathPoint       position;
  AgentGetPosition(&position, c->m_agent);
  if (!CharCliCharMoveByKeys(c, position, dir, velocity, code))
    Refused(c);
  // The position was read before the move began, so the server gets the point where it starts. The
  // message does not depend on whether the move was refused; send = 0 keeps the move local.
  if (send)
    CharMsgSend59(position, velocity.x, velocity.y, code);
}

// Walks at once on this side and tells the server too, even if the local walk was refused.
// CharCliMoveToPoint has the same preconditions but sends its message without a local walk.
void CharCliWalkToPoint(const PathPoint& point) {
  CharCliChar* c = Alive();
  if (!c || !InsideMap(point))
    return;
  if (!CharCliCharWalkToPoint(c, point))
    Refused(c);
  CharMsgSend60(point);
}

void CharCliMoveToPoint(const PathPoint& point) {
  if (Alive() && InsideMap(point))
    CharMsgSend70(point);
}

void CharCliReportPosition() {
  CharCliChar* c = Alive();
  if (!c)
    return;
  // Not checked for null, because Alive found the character through this same context.
  CharCliContext* context = CharCliGetContext();
  PathPoint       position;
  AgentGetPosition(&position, c->m_agent);
  const PathPoint& last = context->lastReportedPosition;
  // The axes are tested one by one: from (10, 10), a move to (10.9, 10.9) is not reported but one
  // to (11, 10) is. The stored position stays as it was on this return, so small steps add up:
  // three steps of 0.4 make 1.2 and are reported.
  if (!(std::fabs(position.x - last.x) >= 1.0f || std::fabs(position.y - last.y) >= 1.0f ||
        position.map != last.map))
    return;
  // Stored before sending, so a second call from the same spot sends nothing.
  context->lastReportedPosition = position;
  CharCliCharHalt(c);
  CharMsgSend69(position);
}

void CharCliSetTurnRate(float rate) {
  if (CharCliChar* c = Alive())
    CharCliCharTurn(c, rate);
}

// Stops first and reports afterwards, so the server learns where the character came to rest,
// unless that is within the threshold of the last report.
void CharCliStop() {
  CharCliChar* c = Alive();
  if (!c)
    return;
  CharCliCharStop(c);
  CharCliReportPosition();
}

// The same turn as CharCliSetTurnRate, with the range from -1 to 1 asserted.
void CharCliSetFacingRotation(float rotation) {
  ASSERTMSG((rotation >= -1.0f) && (rotation <= 1.0f), "(rotation >= -1.0f) && (rotation <= 1.0f)");
  if (CharCliChar* c = Alive())
    CharCliCharTurn(c, rotation);
}

void CharCliSetControlledFacing(AgentVec2 dir) {
  if (CharCliChar* c = Alive())
    CharCliCharSetFacing(c, dir);
}

void CharCliGetControlledFacing(AgentVec2* dir) {
  const CharCliChar* c = Controlled();
  *dir                 = c ? c->facing : AgentVec2{0, 0};
}

void CharCliSetCameraFacing(bool on) {
  if (CharCliChar* c = Controlled())
    CharCliCharSetCameraFacing(c, on);
}

// Stops the character without reporting its position, in contrast to CharCliStop, and also applies
// to a dead one.
void CharCliStopWalking() {
  if (CharCliChar* c = Controlled())
    CharCliCharStop(c);
}

// Sets or clears one bit and leaves the other state flags alone. CharCliControlledIsBusy and
// CharCliGetWalkFlag read the same bit, so turning this on makes the character busy at once.
void CharCliSetAutoRun(bool on) {
  if (CharCliChar* c = Controlled())
    c->stateFlags = on ? c->stateFlags | CHAR_STATE_WALK : c->stateFlags & ~CHAR_STATE_WALK;
}

bool CharCliControlledIsBusy() {
  const CharCliChar* c = Controlled();
  return c && (c->stateFlags & CHAR_STATE_WALK);
}

// The last hit is the last source snapshot (agent values 4 and 50 name the
// agent that hit), its time never 0 once taken (1 for a clock at 0: a time
// just ahead, so compared by signed difference).
bool CharCliIsRecentlyHit() {
  const CharCliChar* c = Controlled();
  // A time of 0 means no hit yet. The unsigned subtraction survives the clock's wrap: a hit at
  // 0xFFFFFF00 read at 0x100 gives 512 ms, which is recent. A hit stored as 1 while the clock is 0
  // gives -1, also recent; compared unsigned it would look very old.
  return c && c->snapshotTime && (int32_t)(AgentGetTime() - c->snapshotTime) < (int32_t)kRecentHitMs;
}

uint32_t CharCliGetWalkFlag() {
  const CharCliChar* c = Controlled();
  // Gives the bit in its place, not 1, so callers should test it against zero.
  return c ? c->stateFlags & CHAR_STATE_WALK : 0;
}

// ---------------------------------------------------------------------------
// Not built yet: the controlled character's recent turn and camera-inside
// flag (logged once): no turn, nothing kept.

bool CharCliRecentlyTurned() {
  // Static, so the log line appears once per run however often the function is polled;
  // CharCliSetCameraInside keeps a flag of its own.
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "CharCli: recent turn not built");
  }
  return false;
}
void CharCliSetCameraInside(bool) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "CharCli: camera inside not built");
  }
}
