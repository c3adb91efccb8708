// Character views' scripted actions, face actions, voices and lip sync.
#include <algorithm>
#include <cmath>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avint.h"

namespace {
// Plays scripted actions, face actions and sounds on a character view. The view holds two sound
// handles: the voice, whose position follows the character, and the lip-sync sound, whose level
// sets the weight of the mouth action. PlayVoice can pass its sound on to StartLipSync, which
// duplicates the handle, so the two are closed separately. UpdateSounds has to run every frame to
// keep both in step and to let go of them once they end, and FreeSounds lets go of both at once.
constexpr uint32_t MOUTH_ACTION = 0x339EC012;
constexpr uint32_t VOICE_LIP_SYNC = 0x10000, VOICE_DROPPED = 0x40, VOICE_PLAYER = 0x2000;
constexpr uint32_t SCRIPTED_ONCE = 59, SCRIPTED_LOOPING = 60, SCRIPTED_PRIORITY_MAX = 768;
constexpr uint32_t NONE = 0xFFFFFFFF;
}  // namespace

void AvCharView::PlayScriptedAction(uint32_t actionKey, bool looping, uint32_t variant) {
  if (!m_model)
    return;
  // The range test comes first, so the row lookup is made only for an index below CHAR_ANIMATIONS.
  // A current animation with a priority of 769 or more keeps playing and the request is dropped.
  if (m_animation < (int32_t)CHAR_ANIMATIONS && AvCharAnimRow((uint32_t)m_animation).priority > SCRIPTED_PRIORITY_MAX)
    return;
  uint32_t index = AvSeqVariant(m_model, actionKey, variant);
  PlayIndexed(looping ? SCRIPTED_LOOPING : SCRIPTED_ONCE, index == NONE ? -1 : (int32_t)index, 0);
}

void AvCharView::EndScriptedAction() {
  // Only the looping form is ended here; a one-shot action is left to run.
  if (m_animation == (int32_t)SCRIPTED_LOOPING)
    PlayAnimation(ChooseLocomotionOrIdle());
}

void AvCharView::PlayFaceAction(uint32_t key, bool once) {
  if (m_model)
    ModelPlayAction(m_model, key, 1.0f, once ? 4 : 12);
}
void AvCharView::StopFaceAction(uint32_t key) {
  if (m_model)
    ModelRemoveAction(m_model, key);
}
void AvCharView::SetFaceActionWeight(uint32_t key, float weight) {
  if (m_model && std::isfinite(weight))
    ModelSetSequenceWeight(m_model, key, weight);
}

void AvCharView::StartLipSync(HSound sound) {
  StopLipSync();
  if (!sound)
    return;
  m_lipSyncSound = (HSound)HandleDuplicate(sound);
  if (m_model)
    ModelPlayAction(m_model, MOUTH_ACTION, 1.0f, 0);
}

void AvCharView::StopLipSync() {
  if (!m_lipSyncSound)
    return;
  // The sound itself is stopped, not just the mouth, so ending lip sync on a voice also cuts that
  // voice.
  if (SndIsPlaying(m_lipSyncSound))
    SndStop(m_lipSyncSound, 0);
  HandleClose(m_lipSyncSound);
  m_lipSyncSound = nullptr;
  if (m_model)
    ModelRemoveAction(m_model, MOUTH_ACTION);
}

void AvCharView::PlayVoice(const wchar_t* fileName, uint32_t flags) {
  if (!fileName)
    return;
  if (m_voiceSound && SndIsPlaying(m_voiceSound))
    return;  // the last voice still speaks
  if (m_voiceSound)
    HandleClose(m_voiceSound);
  m_voiceSound     = nullptr;
  // The two view-level bits are removed before the sound call: flags 0x10040 on a player's
  // character become 0x2000.
  uint32_t play    = (flags & ~(VOICE_DROPPED | VOICE_LIP_SYNC)) | (m_playerId ? VOICE_PLAYER : 0);
  const GrPoint3 p = Position();
  const float    at[3] = {p.x, p.y, p.z};
  m_voiceSound         = SndPlay3d(fileName, play, at, 0);
  if (m_voiceSound && (flags & VOICE_LIP_SYNC))
    StartLipSync(m_voiceSound);
}

// Once a frame: the voice follows the character until it ends; the mouth
// follows the lip-sync sound's level (at most 1) until it ends.
void AvCharView::UpdateSounds() {
  const GrPoint3 p     = Position();
  const float    at[3] = {p.x, p.y, p.z};
  if (m_voiceSound) {
    if (SndIsPlaying(m_voiceSound)) {
      SndSetPosition(m_voiceSound, at);
    } else {
      HandleClose(m_voiceSound);
      m_voiceSound = nullptr;
    }
  }
  if (!m_lipSyncSound)
    return;
  if (!SndIsPlaying(m_lipSyncSound)) {
    StopLipSync();
    return;
  }
  float level = SndGetLevel(m_lipSyncSound);
  // The finite test is needed because std::clamp passes a NaN straight through; such a level gives
  // weight 0 instead.
  if (m_model)
    ModelSetSequenceWeight(m_model, MOUTH_ACTION, std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f);
}

void AvCharView::FreeSounds() {
  StopLipSync();
  if (m_voiceSound)
    HandleClose(m_voiceSound);
  m_voiceSound = nullptr;
}

void AvCharPlayScriptedAction(uint32_t agent, uint32_t actionKey, bool looping, uint32_t variant) {
  if (AvCharView* v = AvCharViewFind(agent))
    v->PlayScriptedAction(actionKey, looping, variant);
}

void AvCharEndScriptedAction(uint32_t agent) {
  if (AvCharView* v = AvCharViewFind(agent))
    v->EndScriptedAction();
}
