#pragma once
// Sound instances as the API drives them: handles, the per-frame passes and
// the module-wide operations on every instance.

#include <cstdint>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/sound/sndenv.h"
#include "engine/sound/sndint.h"

class CSoundImp;

// The object behind an HSound: its instance, or none once the sound is gone.
class CSoundHandle : public CHandleObject {
 public:
  ~CSoundHandle() override;
  CSoundImp* m_sound = nullptr;
};

constexpr uint32_t SND_HANDLE_KEY = HandleKey("asnd");

// The instance behind a handle (none once it ended); a wrong tag is fatal.
CSoundImp* SndHandleSound(HSound sound);
CSoundBase* SndHandleInstance(HSound sound);

// Priority class 0..6 of play flags.
uint32_t SndPriorityClass(uint32_t flags);

// Per-frame passes.
void SndSoundCheckPass();
void SndSoundEnvelopePass();
void SndSoundSchedulerPass();
// Room levels and occlusion of every voice with a buffer.
void SndSoundOcclusionPass();
// Line-of-sight tests made in the current frame.
uint32_t SndSoundSightTests();
void SndSoundRefresh();

// The scripted sounds that declared an environment preset: preset and
// volume (mB), in the order they declared.
std::vector<SndEnvEmitter> SndSoundEmitters();
uint32_t SndSoundScriptedCount();
// Every scripted sound back to the start of its script (device restart).
void SndSoundResetScripts();

// Every instance.
void SndSoundDeleteAll();
void SndSoundDeleteVoices();
void SndSoundFadeAll(uint32_t fadeMs);
void SndSoundRecomputeAll();
void SndSoundReapplyType(uint32_t type);
bool SndSoundCheckListEmpty();

// Counts: voices in the queue less the streaming ones; streaming voices;
// every live instance.
uint32_t SndSoundVoicesInUse();
uint32_t SndSoundStreamingCount();
uint32_t SndSoundCount();
uint32_t SndSoundQueueCount();

// The instance's state, for the engine's tests.
struct SndSoundState {
  uint32_t flags;
  int32_t  attenuation;
  int32_t  volumeOffset;
  bool     culled;
  bool     hasBuffer;
  bool     queued;
  bool     checked;   // in the check list
  bool     ranged;    // in the range list
  bool     enveloped; // in the envelope list
  uint32_t category;
  SndSourceBlock occlusion;  // the last block sent
  float    occlusionLevel;
};
SndSoundState SndSoundGetState(CSoundBase* sound);
