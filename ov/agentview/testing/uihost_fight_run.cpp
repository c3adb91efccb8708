// uihost_run's fight case ("fight-play"), against the realm in the test's
// process with its "fight" world and its agents on: the test account plays
// Bram onto the fight's game map, where the NPC (101) stands before the
// player's agent (100). The world's own fight (three attacks, the death and
// the resurrection 3 s later) plays at the entry; once the player stands
// again and the screen's art is in, the game's clock is made steady (16 ms
// a frame) and, 64 ticks later (the frames' smoothed time step settled) and
// once the camera has come to rest (it swings after the character's turns
// in that fight, and a loaded run's slow frames leave it part way), the
// case asks the realm for the fight once more without its timed
// resurrection ("@fight stay": the realm's 3 s are real time, which the
// steady frames do not keep), and for the resurrection ("@raise") once the
// dead picture is taken. Both go on the realm's channel 9 ("@"), whose
// echo shows no speech bubble: a bubble of the case's own line over the
// player would stand where the damage number rises (the number starts at
// three quarters of the height and climbs through the bubble's place over
// the head). Every frame it watches the views; the pictures are
// taken so many steady ticks after what they show, so that the poses, the
// number's rise and the fades are the same in every run:
//   fight-hit    12 ticks after the first hit's damage number appeared,
//                with the damage ghost's shards bursting from the chest
//   fight-dead   90 ticks after the player's view shows it dead
//   fight-raised 90 ticks after it shows it alive again
// (The server's attacks, damage and death come in one burst; without the
// hit waits, whose agent values the character client does not pass on, the
// damage plays as it comes: the number shows with the death. The first hit
// comes as a health change, which places the damage ghost on the player;
// its model is in since the world's own fight asked for it.)
// The log gets:
//   fight ready                     the fight asked for
//   fight hit health H number N ghost G scale S
//                                   the player's shown health, whether its
//                                   damage number is there, how many damage
//                                   ghosts follow it and the first's scale
//   fight hit picture ghost G       the damage ghosts at the picture
//   fight dead health H             at the death
//   fight dead picture animation A shadow F
//                                   the player's animation (62, dying, its
//                                   fall over) and its shadow's fade (the
//                                   fade starts when the fall ends)
//   fight raised health H           at the resurrection
//   fight raised picture animation A shadow F
//                                   standing again (an idle), shadow steady
//   fight waiting ...               what was missing when time ran out
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avshadow.h"
#include "ov/char/charcli.h"
#include "ov/comm/commcli.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { PLAYER = 100, NPC = 101, TICKS_MAX = 200, DAMAGE_GHOST = 9182 };
constexpr uint32_t kFloaters = 0x1000000;
constexpr uint32_t kSettle = 64, kStill = 16, kHitPicture = 12, kDeathPicture = 90, kRaisePicture = 90;

enum Phase : uint32_t { WAIT_FIRST, WAIT_ART, SETTLE, WAIT_HIT, HIT, WAIT_DEATH, DEAD, WAIT_RAISE, RAISED, DONE };

Phase    s_phase = WAIT_FIRST;
bool     s_firstDead, s_polling;
uint32_t s_at;
uint32_t s_stillFrames;  // frames in a row the camera has not moved
unsigned s_viewsAt;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

AvCharView* Player() { return AvCharViewFind(PLAYER); }

bool Dead() { return Player() && (Player()->Visible().m_status & CHAR_STATUS_DEAD) != 0; }

float Health() { return Player() ? Player()->Visible().m_stats[AV_CHAR_STAT_HEALTH].Shown() : -1.0f; }

// The player's shadow's fade (1 steady, 0 faded out; -1 without a shadow).
float Shadow() { return Player() && Player()->Shadow() ? AvShadowGetFade(Player()->Shadow()) : -1.0f; }

bool Number() {
  const FrameId view = View();
  return view && FrameGetChild(view, (int32_t)(kFloaters + PLAYER)) != 0;
}

// The damage ghosts following the player, and the first one's scale.
uint32_t DamageGhosts(float* scale = nullptr) {
  wchar_t want[3], name[8];
  FileIdToName(DAMAGE_GHOST, want);
  uint32_t count = 0;
  for (uint32_t i = 0; CGhost* g = AvGhostActiveAt(i); ++i) {
    if (!g->model || g->followAgent != PLAYER)
      continue;
    ModelGetFileName(g->model, 8, name);
    if (wcscmp(name, want) != 0)
      continue;
    if (!count++ && scale)
      *scale = ModelGetScale(g->model);
  }
  return count;
}

uint32_t Since() { return UiHostSteadyTicks() - s_at; }

void Mark(Phase next) {
  s_phase = next;
  s_at    = UiHostSteadyTicks();
}

void Start() {
  UiHostSteadyClock(16);
  Mark(SETTLE);
}

// The player's shown state whenever it changes (what the run went through).
void Trace() {
  static std::string s_last;
  AvCharView*                  npc    = AvCharViewFind(NPC);
  const IAgentView::CCharData* record = AvCharDataFind(PLAYER);
  char                         line[300];
  snprintf(line, sizeof(line),
           "health %.2f dead %d anim %u sequence %d number %d record %.2f %x npc anim %u flags %x actions %u "
           "sideline %u effects %u",
           (double)Health(), Dead() ? 1 : 0, Player() ? Player()->Animation() : 0,
           Player() ? Player()->SequenceIndex() : -2, Number() ? 1 : 0,
           record ? (double)record->m_stats[AV_CHAR_STAT_HEALTH].Shown() : -1.0, record ? record->m_status : 0,
           npc ? npc->Animation() : 0, npc ? npc->AnimFlags() : 0, npc ? npc->ActionCount() : 0,
           npc ? npc->SidelineCount() : 0, Player() ? Player()->EffectCount() : 0);
  if (s_last == line)
    return;
  s_last = line;
  LogMsg(1, "uihost: fight state phase %u %s", (unsigned)s_phase, line);
}

// Every tick (a timer of a millisecond is due at the next one; one of no
// delay would be due again in the same tick).
void Poll() {
  Trace();
  switch (s_phase) {
    case SETTLE:
      s_stillFrames = UiHostCameraStill() ? s_stillFrames + 1 : 0;
      if (Since() >= kSettle && s_stillFrames >= kStill) {
        // The attacks' variants and the idles after them, the same in
        // every run.
        AvCharSeedRandom(0x2545F491);
        CommCliSendChat(L"@fight stay", 0);
        LogMsg(1, "uihost: fight ready");
        Mark(WAIT_HIT);
      }
      break;
    case WAIT_HIT:
      if (Number()) {
        float          scale  = 0;
        const uint32_t ghosts = DamageGhosts(&scale);
        LogMsg(1, "uihost: fight hit health %.2f number %d ghost %u scale %.2f", (double)Health(), Number() ? 1 : 0,
               ghosts, (double)scale);
        Mark(HIT);
      }
      break;
    case HIT:
      if (Since() >= kHitPicture) {
        LogMsg(1, "uihost: fight hit picture ghost %u", DamageGhosts());
        UiHostPicture("fight-hit", nullptr, 2);
        Mark(WAIT_DEATH);
      }
      break;
    case WAIT_DEATH:
      if (Dead()) {
        LogMsg(1, "uihost: fight dead health %.2f", (double)Health());
        Mark(DEAD);
      }
      break;
    case DEAD:
      if (Since() >= kDeathPicture) {
        LogMsg(1, "uihost: fight dead picture animation %u shadow %.2f", Player() ? Player()->Animation() : 0,
               (double)Shadow());
        UiHostPicture("fight-dead", nullptr, 2);
        CommCliSendChat(L"@raise", 0);
        Mark(WAIT_RAISE);
      }
      break;
    case WAIT_RAISE:
      if (!Dead()) {
        LogMsg(1, "uihost: fight raised health %.2f", (double)Health());
        Mark(RAISED);
      }
      break;
    case RAISED:
      if (Since() >= kRaisePicture) {
        LogMsg(1, "uihost: fight raised picture animation %u shadow %.2f", Player() ? Player()->Animation() : 0,
               (double)Shadow());
        UiHostPicture("fight-raised", nullptr, 2);
        Mark(DONE);
      }
      break;
    default: break;
  }
  if (s_phase != DONE)
    UiHostAfter(0.001f, Poll);
}

}  // namespace

UiHostCaseStep UiHostFightCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "fight-play", tick, TICKS_MAX, L"UiHostFight", L"Bram", &inPlay);
  if (!inPlay) {
    if (start == UIHOST_CASE_DONE)
      LogMsg(1, "uihost: fight waiting: phase %u camera still %u view %d controlled %u agents %d %d",
             (unsigned)s_phase, s_stillFrames, View() ? 1 : 0, CharCliAgentGetControlled(), Player() ? 1 : 0,
             AvCharViewFind(NPC) ? 1 : 0);
    return start;
  }
  if (s_phase == WAIT_FIRST) {
    // The world's own fight: seen dead, then standing again.
    if (!View() || CharCliAgentGetControlled() != PLAYER || !Player() || !AvCharViewFind(NPC))
      return UIHOST_CASE_GOES_ON;
    // (Views made after the death stand at once; the raise comes 3 s after
    // the entry.)
    if (!s_viewsAt)
      s_viewsAt = tick;
    s_firstDead = s_firstDead || Dead();
    if (!s_polling) {
      s_polling = true;
      Poll();
    }
    if (!Dead() && (s_firstDead || tick - s_viewsAt >= 10)) {
      s_phase = WAIT_ART;
      UiHostWhenArtReady(Start);
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (s_phase == DONE) {
    LogMsg(1, "uihost: fight case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
