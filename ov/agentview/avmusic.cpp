// Battle music intensity: foe strength over party strength near the camera,
// the battle state from the party's combat and the last combat event, and
// the music mode and variables that follow it.
#include "ov/agentview/avmusic.h"

#include <cmath>

#include "base/rtl/array.h"
#include "engine/sound/snd.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avint.h"
#include "ov/const/const.h"

namespace {

constexpr uint32_t MASK_PARTY = 0x1F981;
constexpr uint32_t MASK_FOES  = 0x1F808;
constexpr uint32_t VIEW_GLOW  = 0x800;
constexpr uint32_t MODE_NORMAL = 0;
constexpr uint32_t MODE_BATTLE = 2;

struct State {
  float timer      = 0;
  float intensity  = 0;
  bool  inBattle   = false;
  // Starts at the 30 s limit, so no battle can begin until AvMusicResetTotal has set it to 0.
  float combatTime = 30;
};
State            s_state;
// Scratch list for both passes of Recompute, kept between calls so its storage is reused.
CArray<uint32_t> s_agents;

// The intensity of the views now; strong: a glowing foe is near.
float Recompute(bool* strong) {
  uint32_t party = 0;
  s_agents.SetCount(0);
  ManagerEnumAgents(MASK_PARTY, &s_agents);
  bool any = false;
  for (uint32_t a : s_agents) {
    auto* v = AvCharViewFind(a);
    if (v && (v->ViewFlags() & AV_CHAR_VIEW_PARTY)) {
      party += v->Visible().m_level;
      any = true;
    }
  }
  // The divisor is at least 1, so an empty party or one whose levels sum to 0 cannot divide by
  // zero.
  float partyStrength = (!any || party < 2) ? 1.0f : (float)party;
  uint32_t foes = 0;
  s_agents.SetCount(0);
  ManagerEnumAgents(MASK_FOES, &s_agents);
  for (uint32_t a : s_agents) {
    auto* v = AvCharViewFind(a);
    if (!v)
      continue;
    float d = AvCameraDistance(v->Position());
    // Written as a negated test so that a NaN distance is skipped too.
    if (!(d < 2400.0f))
      continue;
    uint32_t level = v->Visible().m_level;
    // Integer steps, and the order matters: a glowing level 10 at 1,500 gives 40, then 13; a plain
    // one gives 3. Against a party of 20, the glowing foe alone makes 0.65.
    if (v->ViewFlags() & VIEW_GLOW) {
      level *= 4;
      *strong = true;
    }
    if (d > 1200.0f)
      level /= 3;
    foes += level;
  }
  s_agents.SetCount(0);
  return (float)foes / partyStrength;
}

}  // namespace

void AvMusicInit() {
  s_state = State{};
  s_agents.Reserve(64, 0);
  SndRegisterHandler(AvMusicCallback, MUSIC_HANDLER, nullptr);
}

void AvMusicShutdown() {
  SndUnregisterHandler(MUSIC_HANDLER);
  s_agents.Clear();
  s_state = State{};
}

void AvMusicResetTotal() { s_state.combatTime = 0; }

void AvMusicUpdate(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0)
    seconds = 0;
  State& s      = s_state;
  bool   strong = false;
  s.timer += seconds;
  // The timer keeps running here, so leaving after a second or more recomputes at the next update.
  if (AvMapGetKind() == AV_MAP_OUTPOST) {
    s.intensity = 0;
  } else if (s.timer >= 1.0f) {
    s.timer     = 0;
    s.intensity = Recompute(&strong);
  }
  s.combatTime = std::fmin(s.combatTime + seconds, 1e6f);
  bool alert   = ManagerAlertIsSet();
  if (!s.inBattle) {
    // Starting needs 0.5 but ending on intensity needs 0.1, so a value wavering between them does
    // not flip the music.
    if (alert && s.combatTime < 30 && s.intensity >= 0.5f)
      s.inBattle = true;
  } else if ((!alert && s.combatTime >= 30) || (s.intensity <= 0.1f && s.combatTime >= 5)) {
    s.inBattle = false;
  }
  uint32_t mode = SndGetMusicMode();
  // Only the normal and battle modes are switched; a mode set by a cue, such as 4, stays as it is.
  if (s.inBattle && mode == MODE_NORMAL) {
    SndScriptSetVar(MUSIC_VAR_STRONG_FOE, 0);
    SndScriptSetVar(MUSIC_VAR_INTENSE, 0);
    SndMusicSetMode(MODE_BATTLE, 0);
  } else if (!s.inBattle && mode == MODE_BATTLE) {
    SndScriptSetVar(MUSIC_VAR_STRONG_FOE, strong ? 1 : 0);
    SndScriptSetVar(MUSIC_VAR_INTENSE, s.intensity >= 1.5f ? 1 : 0);
    SndMusicSetMode(MODE_NORMAL, 0);
  }
  SndScriptSetVar(MUSIC_VAR_IN_BATTLE, s.inBattle ? 1 : 0);
}

void AvMusicCallback(void*) {
  // Ends the battle without the 5 s wait of AvMusicUpdate, whose next call writes the in-battle
  // variable.
  if (s_state.inBattle && SndGetMusicMode() == MODE_BATTLE && s_state.intensity <= 0.2f) {
    s_state.inBattle = false;
    SndMusicSetMode(MODE_NORMAL, 0);
  }
}

void AvMusicPlayCue(int32_t index) {
  uint32_t mode, cue;
  if (index < 0 || !ConstMusicGetCue((uint32_t)index, &mode, &cue))
    return;
  SndMusicSetMode(mode, cue);
}

float AvMusicIntensity() { return s_state.intensity; }
bool  AvMusicInBattle() { return s_state.inBattle; }
