// Sound instances: the voice queue, the check, envelope and range lists, the
// refresh that hands voices to the nearest looping 3-D sounds of each
// category, attenuation and envelopes.
#include "engine/sound/sndsound.h"

#include <algorithm>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/priq.h"
#include "engine/sound/sndcategory.h"
#include "engine/sound/sndscript.h"

namespace {

// Tested in TryStart against the count without the asking sound. Queue itself adds without a
// limit, so the constructor can link a sound before it is known whether it may play.
constexpr uint32_t VOICE_QUEUE_MAX = 256;

// The source block every sound starts with: nothing filtered.
constexpr SndSourceBlock DEFAULT_OCCLUSION = {0, 0, 0, 0, 0.0f, 0, 0, 0.25f, 0, 0.25f, 0, 1.0f};

// The owner leads from the queue's top node back to the sound, which TryStart needs to delete the
// least important one.
struct VoiceNode : CPriqKeyNode {
  CSoundImp* owner = nullptr;
};

}  // namespace

// The constructor settles flags, category and attenuation and queues the sound for a voice.
// TryStart then plays it, or StartScript gives it a script instead. From there the passes at the
// end of the file drive it: the check pass deletes a finished one-shot, the scheduler deletes an
// ended script, and the refresh takes voices from looping 3-D sounds and gives them back. The
// handle, a more important sound or SndSoundDeleteAll can delete it too.
class CSoundImp final : public CSoundBase {
 public:
  CSoundImp(CSndCache* entry, CSoundHandle* handle, const SndPlayInfo& info, uint32_t flags);
  ~CSoundImp() override;

  void         Detach() override { ForgetHandle(); }
  void         SetPosition(const float position[3]) override;
  void         SetVolume(float volume) override;
  void*        GetScript() override { return m_script; }
  SndDevSound* GetBuffer() override { return m_buffer; }
  int32_t      GetAttenuation() override { return m_info.attenuation; }
  bool         IsCulled() override { return m_culled != 0; }
  int          StartStream() override;
  bool         TryStart() override;
  bool         IsPlaying() override;
  bool         StartScript() override;
  void         ReapplyType(uint32_t type) override {
    if ((m_info.flags & SND_FLAG_TYPE_MASK) == type)
      ApplyAttenuation();
  }
  int32_t      GetVolume() override { return m_info.volume; }
  float        GetLevel() override { return m_script ? SndScriptGetLevel(m_script) : m_entry->GetLevel(); }
  float        GetTimeLeft() override;
  void         ResetScript() override {
    if (m_script)
      SndScriptReset(m_script);
  }

  int32_t ComputeAttenuation() const;
  void    ApplyAttenuation();
  bool    InRange(float* distance2) const;
  void    Cull();
  void    Revive();
  void    EnvelopeStep();
  void    ForgetHandle();
  void    Queue();

  VoiceNode     m_voice;
  CListLink     m_checkLink, m_envelopeLink, m_rangeLink, m_allLink;
  SndPlayInfo   m_info;
  // Squared distance to the listener as of the last refresh that found the sound in range; the
  // refresh sorts by it.
  float         m_distance2 = 0;
  CSoundHandle* m_handle = nullptr;
  SndDevSound*  m_buffer = nullptr;
  CSndCache*    m_entry;
  uint32_t      m_startTime = 0, m_envelopeTime = 0, m_meterTime = 0;
  HDecodeTask   m_streamTask = nullptr;
  // Set once the stream's bytes are added to the entry and s_streaming is raised; the destructor
  // takes both back on this flag.
  bool          m_streamCounted = false;
  // Nonzero while a looping 3-D sound waits without a voice. Such a sound still counts as playing.
  int           m_culled = 0;
  SndSourceBlock m_occlusion = DEFAULT_OCCLUSION;
  CSndCategory* m_category = nullptr;
  CSndScriptContext* m_script = nullptr;
  // A time on the sound clock, compared by signed difference so that a wrap of the 32-bit clock
  // does no harm.
  uint32_t      m_due = 0;  // the script's next run
  uint32_t      m_occlusionTimer = 0;  // ms of the next line-of-sight test
  float         m_occlusionLevel = 1.0f;
  // False until the first Occlude, which takes the measured level at once instead of gliding to
  // it.
  bool          m_occlusionTested = false;

  void Occlude();
};

namespace {

CPriq<VoiceNode>                    s_voices;
LIST_DECLARE(CSoundImp, m_checkLink) s_check;
LIST_DECLARE(CSoundImp, m_envelopeLink) s_envelopes;
LIST_DECLARE(CSoundImp, m_rangeLink) s_range;
LIST_DECLARE(CSoundImp, m_allLink)   s_all;
// Sounds that hold a counted stream buffer, whether or not they are in the voice queue.
uint32_t                            s_streaming;
// Sounds that run a script, and those among them that declared a preset.
std::vector<CSoundImp*>             s_scripted;
std::vector<CSoundImp*>             s_emitters;
bool                                s_loggedDepth;
// Sight tests made in the current occlusion pass; reset at its start.
uint32_t                            s_sightTests;
SndMapIsCreatedProc                 s_mapIsCreated;
SndMapSightTestProc                 s_mapSightTest;

// The ranges of the twelve source values (index 6 is not clamped).
constexpr float kSourceMin[12] = {-10000, -10000, -10000, -10000, 0, -10000, 0, 0, -10000, 0, -10000, 0};
constexpr float kSourceMax[12] = {1000, 0, 1000, 0, 10, 0, 0, 1, 0, 1, 0, 1};
// ClampSource walks the block as twelve 32-bit words, so the three tables must follow the field
// order and types of SndSourceBlock.
constexpr bool  kSourceInt[12] = {true, true, true, true, false, true, true, false, true, false, true, false};

void ClampSource(SndSourceBlock* block) {
  for (int i = 0; i < 12; ++i) {
    // The table's range for this index is 0 to 0, so clamping would wipe the value out.
    if (i == 6)
      continue;
    if (kSourceInt[i]) {
      int32_t* v = reinterpret_cast<int32_t*>(block) + i;
      *v = std::clamp(*v, (int32_t)kSourceMin[i], (int32_t)kSourceMax[i]);
    } else {
      // Written with >= so that a NaN fails the test and becomes the minimum; a plain clamp would
      // let it through.
      float* v = reinterpret_cast<float*>(block) + i;
      *v = *v >= kSourceMin[i] ? std::min(*v, kSourceMax[i]) : kSourceMin[i];
    }
  }
}

// Beyond this squared distance (240 units) the map's sight is tested; the
// blocked level falls from 0.4 to 0.2 out to the squared distance of 5,995.
constexpr float kSightNear2 = 57600.0f;
constexpr float kSightFar2 = 35942400.0f;

// Does nothing when the sound is not in the list, so the destructor can call it for both lists
// without knowing whether the script declared a preset.
void Forget(std::vector<CSoundImp*>& list, CSoundImp* s) {
  auto found = std::find(list.begin(), list.end(), s);
  if (found != list.end())
    list.erase(found);
}

SndDevice* Dev() { return SndGetDevice(); }

}  // namespace

// ---------------------------------------------------------------------------
// Envelopes.

template <class T>
bool SndEnvelope<T>::AddKey(T value, uint32_t time) {
  // Keys must come in time order, because Advance searches forward alone. Two keys at the same
  // time are accepted and make the value jump.
  if (!keys.empty() && time < keys.back().time)
    return false;
  // The envelope needs a key at time 0. A first key that comes later is doubled there, so its
  // value holds until then: AddKey(-600, 200) on an empty envelope stores -600 at 0 and -600 at
  // 200.
  if (keys.empty() && time > 0)
    keys.push_back({value, 0});
  keys.push_back({value, time});
  return true;
}

template <class T>
T SndEnvelope<T>::Start() const {
  return keys.empty() ? T(0) : keys[0].value;
}

template <class T>
T SndEnvelope<T>::Advance(uint32_t ms) {
  // Works on the summed time, not on the step alone, so uneven steps give the same curve. With
  // keys 0 at 0 ms and -1000 at 400 ms, Advance(100) gives -250 and a further Advance(100) gives
  // -500. Past the last key its value holds.
  ASSERTMSG(!keys.empty(), "m_keys.Count()");
  elapsed += ms;
  while (index + 1 < keys.size() && keys[index + 1].time <= elapsed)
    ++index;
  if (index + 1 >= keys.size())
    return keys.back().value;
  const SndEnvelopeKey<T>& a = keys[index];
  const SndEnvelopeKey<T>& b = keys[index + 1];
  // The loop above stopped at a key later than elapsed, while key a is not later, so the divisor
  // is above zero even when keys share a time.
  double f = (double)(elapsed - a.time) / (double)(b.time - a.time);
  // For int32_t the cast drops the fraction toward zero.
  return (T)(a.value + (b.value - a.value) * f);
}

// The bodies above are in this source file, so other files can link against these two
// instantiations alone.
template struct SndEnvelope<int32_t>;
template struct SndEnvelope<float>;

// ---------------------------------------------------------------------------
// Handles.

CSoundHandle::~CSoundHandle() {
  CSoundImp* s = m_sound;
  if (!s)
    return;
  // Both links are cut before the delete, so the sound's destructor finds no handle to write back
  // to.
  m_sound = nullptr;
  s->m_handle = nullptr;
  // A one-shot plays on to its end; a looping or scripted sound goes with
  // its handle.
  if ((s->m_info.flags & SND_FLAG_LOOPING) || s->m_script)
    delete s;
}

// Null both for a handle that is not found and for one whose sound has already gone.
CSoundImp* SndHandleSound(HSound sound) {
  CSoundHandle* h = HandleGet<CSoundHandle>(sound, SND_HANDLE_KEY);
  return h ? h->m_sound : nullptr;
}
CSoundBase* SndHandleInstance(HSound sound) { return SndHandleSound(sound); }

// A higher class is more important. Looping outranks the type, and the type outranks the priority
// flag: a one-shot of type 3 is class 4 with or without that flag, while type 1 rises from 1 to 2
// with it.
uint32_t SndPriorityClass(uint32_t flags) {
  if (flags & SND_FLAG_LOOPING)
    return 6;
  switch (flags & SND_FLAG_TYPE_MASK) {
    case 4: return 5;
    case 3: return 4;
    case 2: return 3;
    default: break;
  }
  if (flags & SND_FLAG_PRIORITY)
    return 2;
  return (flags & SND_FLAG_TYPE_MASK) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Instances.

CSoundImp::CSoundImp(CSndCache* entry, CSoundHandle* handle, const SndPlayInfo& info, uint32_t flags)
    : m_info(info), m_entry(entry) {
  m_voice.owner = this;
  // The flags argument replaces those copied with the play info, so the steps below must read
  // m_info.flags and not info.flags.
  m_info.flags = flags;
  m_handle = handle;
  if (handle)
    handle->m_sound = this;
  s_all.LinkTail(this);
  entry->AddSound(this);

  if (!(m_info.flags & SND_FLAG_CATEGORY)) {
    m_info.flags |= SND_FLAG_CATEGORY;
    m_info.category = (int32_t)SND_CATEGORY_DEFAULT;
  }
  // Clears a leftover offset before the envelope block below, which may set the offset from its
  // first key.
  if (!(m_info.flags & SND_FLAG_VOLUME_OFFSET))
    m_info.volumeOffset = 0;
  // An envelope without keys has nothing to follow: it is off.
  if (m_info.volumeEnvelope.keys.empty())
    m_info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
  if (m_info.pitchEnvelope.keys.empty())
    m_info.flags &= ~SND_FLAG_PITCH_ENVELOPE;
  if (m_info.panEnvelope.keys.empty())
    m_info.flags &= ~SND_FLAG_PAN_ENVELOPE;
  if (m_info.flags & (SND_FLAG_ANY_ENVELOPE | SND_FLAG_LEVEL_METER)) {
    // The start values are taken here so that the first attenuation and the first Play already
    // hold key 0 instead of jumping to it at the first step.
    s_envelopes.LinkTail(this);
    if (m_info.flags & SND_FLAG_PITCH_ENVELOPE)
      m_info.pitch = m_info.pitchEnvelope.Start();
    if (m_info.flags & SND_FLAG_PAN_ENVELOPE)
      m_info.pan = m_info.panEnvelope.Start();
    if (m_info.flags & SND_FLAG_VOLUME_ENVELOPE)
      m_info.volumeOffset = m_info.volumeEnvelope.Start();
  }
  m_category = SndCategoryFind((uint32_t)m_info.category);
  // A sound without a type takes its category's. This must come before the attenuation and the
  // queue key, which both depend on the type bits.
  if (!(m_info.flags & SND_FLAG_TYPE_MASK))
    m_info.flags |= (uint32_t)m_category->soundType & SND_FLAG_TYPE_MASK;
  m_info.attenuation = ComputeAttenuation();
  Queue();
}

CSoundImp::~CSoundImp() {
  ForgetHandle();
  // Goes before RemoveSound, while the entry still counts this sound among its own.
  if (m_streamCounted) {
    m_entry->ReturnStreamBytes();
    --s_streaming;
  }
  m_entry->RemoveSound(this);
  m_entryLink.Unlink();
  if (m_buffer)
    Dev()->Release(m_buffer);
  m_buffer = nullptr;
  // The flag is set together with IncrementPlaying in TryStart, so sounds that never started, and
  // looping 3-D ones, do not lower the count.
  if (m_info.flags & SND_FLAG_COUNTED)
    m_category->DecrementPlaying();
  if (m_streamTask)
    SndDecodeClose(m_streamTask);
  if (m_script) {
    // The sound leaves both lists and drops its script pointer before the context goes, because
    // deleting the context also takes its child sounds. Code reached from there then meets no
    // half-deleted script.
    Forget(s_scripted, this);
    Forget(s_emitters, this);
    CSndScriptContext* script = m_script;
    m_script = nullptr;
    SndScriptContextDelete(script);
  }
  if (m_voice.IsLinked())
    s_voices.Remove(&m_voice);
}

// May run twice: after Detach the destructor finds a null handle and does nothing.
void CSoundImp::ForgetHandle() {
  if (m_handle)
    m_handle->m_sound = nullptr;
  m_handle = nullptr;
}

void CSoundImp::Queue() {
  // The node is taken out before its key changes, since a key altered in place would break the
  // queue's order.
  if (m_voice.IsLinked())
    s_voices.Remove(&m_voice);
  m_voice.m_key = SndPriorityClass(m_info.flags);
  s_voices.Add(&m_voice);
}

// Sums hundredths of a decibel. Type -600, volume -1000, offset 200 and category -300 give -1700;
// a sum above 0 is cut to 0. An inactive program is silent unless it plays in the background.
int32_t CSoundImp::ComputeAttenuation() const {
  if (!SndIsAppActive() && !SndGetPlayInBackground())
    return SND_MB_SILENT;
  // Added in 64 bits so that extreme volumes and offsets cannot overflow before the clamp.
  int64_t a = (int64_t)SndGetTypeAttenuation(m_info.flags & SND_FLAG_TYPE_MASK) + m_info.volume + m_info.volumeOffset;
  if (m_info.flags & SND_FLAG_CATEGORY)
    a += m_category ? m_category->volume : 0;
  return (int32_t)std::clamp<int64_t>(a, SND_MB_SILENT, 0);
}

void CSoundImp::ApplyAttenuation() {
  int32_t a = ComputeAttenuation();
  // Spares the device a call when nothing changed. Without a buffer the new value is still stored.
  if (a == m_info.attenuation)
    return;
  m_info.attenuation = a;
  if (m_buffer)
    Dev()->SetVolume(m_buffer, a);
}

// A sound that is not 3-D is in range everywhere, and then distance2 is left unwritten.
bool CSoundImp::InRange(float* distance2) const {
  if (!(m_info.flags & SND_FLAG_3D))
    return true;
  float listener[3], forward[3];
  SndGetListener(listener, forward);
  float d2 = 0;
  for (int i = 0; i < 3; ++i) {
    float d = m_info.position[i] - listener[i];
    d2 += d * d;
  }
  if (distance2)
    *distance2 = d2;
  float limit = SndGetMaxDistance2();
  // Both sides are squares, so the sound's minimum distance goes in squared: a minimum distance of
  // 2 makes the limit four times as large and doubles the range.
  if ((m_info.flags & SND_FLAG_MIN_DISTANCE) && m_info.minDistance != 0)
    limit *= m_info.minDistance * m_info.minDistance;
  return d2 < limit;
}

void CSoundImp::Cull() {
  m_culled = 1;
  if (m_voice.IsLinked())
    s_voices.Remove(&m_voice);
  // A stream keeps its buffer, which came from its decode task and not from the entry's GetBuffer.
  if (m_buffer && !(m_info.flags & SND_FLAG_STREAMING)) {
    Dev()->Release(m_buffer);
    m_buffer = nullptr;
  }
}

void CSoundImp::Revive() {
  m_culled = 0;
  Queue();
  if (m_buffer) {
    Dev()->IsPlaying(m_buffer);
    return;
  }
  m_buffer = m_entry->GetBuffer();
  if (!m_buffer)
    return;
  // Play receives the whole play info, so the attenuation in it must be current first.
  m_info.attenuation = ComputeAttenuation();
  Dev()->SetSourceEnvironment(m_buffer, m_occlusion);
  SndRequestRefresh();
  Dev()->Play(m_info, m_entry->GetFormat(), m_buffer);
}

// Called again until it returns 1. The first call opens the task, later ones poll it, and 0 means
// still decoding. A result of 1 also covers failure, so TryStart checks the buffer for itself.
int CSoundImp::StartStream() {
  if (!m_streamTask) {
    ASSERTMSG(!(m_info.flags & SND_FLAG_STREAMING), "!(m_info.flags & SND_FLAG_STREAMING)");
    m_streamTask = m_entry->StartStreamTask();
    m_info.flags |= SND_FLAG_STREAMING;
    return 0;
  }
  // Keeps the stream's bytes from being counted twice when the call is repeated after success.
  if (m_streamCounted || m_buffer)
    return 1;
  SndDevSound* buffer = nullptr;
  if (!m_entry->PollStreamTask(m_streamTask, &buffer))
    return 0;
  // The task is finished but gave nothing: the entry is marked as failed and the wait ends.
  if (!buffer) {
    m_entry->MarkFailed();
    return 1;
  }
  m_buffer = buffer;
  m_entry->AddStreamBytes();
  m_streamCounted = true;
  ++s_streaming;
  return 1;
}

// False means the sound did not start and stays as it was, without a buffer from here. A streaming
// sound must have got its buffer from StartStream before.
bool CSoundImp::TryStart() {
  ASSERTMSG(m_category, "m_category");
  uint32_t now = SndGetClock();
  m_startTime = m_envelopeTime = m_meterTime = now;
  uint32_t& flags = m_info.flags;
  // Sound with more than one channel is not placed in space. The flags go before the 3-D branch,
  // so a stereo loop starts like any flat sound.
  if ((flags & (SND_FLAG_3D | SND_FLAG_MOVING)) && m_entry->GetFormat().channels > 1)
    flags &= ~(SND_FLAG_3D | SND_FLAG_MOVING);

  if (flags & SND_FLAG_3D) {
    if (flags & SND_FLAG_LOOPING) {
      // The refresh gives it a voice when it is among the nearest.
      if (!m_rangeLink.IsLinked())
        s_range.LinkTail(this);
      // Starts culled: out of the queue, without a buffer and not counted in its category. True is
      // returned because the sound lives on and waits for the refresh.
      Cull();
      return true;
    }
    if (!(flags & SND_FLAG_STREAMING) && !InRange(nullptr))
      return false;
  }

  // The queue without this sound is full: only a more important sound
  // takes the place of the least important one.
  uint32_t others = s_voices.Count() - (m_voice.IsLinked() ? 1 : 0);
  if (others >= VOICE_QUEUE_MAX) {
    VoiceNode* root = s_voices.Top();
    // Equal importance does not displace: with 256 others queued, a class 4 sound replaces a top
    // of class 3 but is refused when the top is class 4.
    if (root->owner == this || root->m_key >= SndPriorityClass(flags))
      return false;
    // The destructor unlinks the node and lowers its category's count, so the limit test below
    // already sees the freed place.
    delete root->owner;
  }
  if (m_category->playing >= m_category->limit)
    return false;
  if (flags & SND_FLAG_STREAMING) {
    if (!m_buffer)
      return false;
  } else {
    ASSERTMSG(!m_buffer, "!m_buffer");
    m_buffer = m_entry->GetBuffer();
    if (!m_buffer)
      return false;
  }
  flags |= SND_FLAG_COUNTED;
  m_category->IncrementPlaying();
  // One-shots are watched for their end by the check pass. Loops stay off that list and end with
  // their handle.
  if (!(flags & SND_FLAG_LOOPING))
    s_check.LinkTail(this);
  m_info.attenuation = ComputeAttenuation();
  if (flags & SND_FLAG_3D) {
    Dev()->SetSourceEnvironment(m_buffer, m_occlusion);
    SndRequestRefresh();
  }
  Dev()->Play(m_info, m_entry->GetFormat(), m_buffer);
  return true;
}

bool CSoundImp::StartScript() {
  CSndScriptCode* code = SndCacheGetScriptCode(m_entry);
  if (!code)
    return false;
  // A script that plays scripts nests at most so deep.
  if (m_info.scriptDepth >= SND_SCRIPT_MAX_DEPTH) {
    if (!s_loggedDepth) {
      s_loggedDepth = true;
      LogMsg(1, "Sound: sound scripts nest %u deep; deeper ones do not play", SND_SCRIPT_MAX_DEPTH);
    }
    return false;
  }
  m_startTime = m_envelopeTime = m_meterTime = SndGetClock();
  m_script = SndScriptContextCreate(code, m_info.position, m_info.minDistance, m_info.flags, m_info.scriptDepth);
  // Due at once, so the next scheduler pass makes the first run.
  m_due = SndGetClock();
  s_scripted.push_back(this);
  return true;
}

float CSoundImp::GetTimeLeft() {
  const uint32_t rate = m_entry->GetFormat().avgBytesPerSec, bytes = m_entry->GetBufferBytes();
  uint32_t       cursor = 0;
  // A cursor at or past the end gives 0; without that test the unsigned subtraction below would
  // wrap to a huge time.
  if (!m_buffer || !rate || !Dev()->GetPlayPosition(m_buffer, &cursor) || cursor >= bytes)
    return 0.0f;
  // Seconds: 352,800 bytes at 176,400 a second with the cursor at 88,200 leave 1.5.
  return (float)(bytes - cursor) / (float)rate;
}

bool CSoundImp::IsPlaying() {
  // Culled and scripted sounds have no playing buffer of their own but are not finished.
  if (m_culled || GetScript())
    return true;
  return m_buffer && Dev()->IsPlaying(m_buffer);
}

void CSoundImp::SetPosition(const float position[3]) {
  if (!(m_info.flags & SND_FLAG_MOVING))
    return;
  float d2 = 0;
  for (int i = 0; i < 3; ++i) {
    float d = position[i] - m_info.position[i];
    d2 += d * d;
  }
  // Measured from the last accepted position, so slow movement adds up. With a squared threshold
  // of 4, a first step of 1 unit is ignored, and the second, now 2 units away, is taken.
  if (d2 < SndGetQualityRow().moveThreshold2)
    return;
  for (int i = 0; i < 3; ++i)
    m_info.position[i] = position[i];
  SndRequestRefresh();
  if (m_buffer)
    Dev()->SetPosition(m_buffer, m_info.position);
  if (m_script)
    SndScriptSetPosition(m_script, m_info.position);
}

void CSoundImp::SetVolume(float volume) {
  m_info.volume = SndVolumeToMb(volume);
  ApplyAttenuation();
  if (m_script)
    SndScriptSetVolume(m_script, volume);
}

void CSoundImp::EnvelopeStep() {
  uint32_t now = SndGetClock();
  uint32_t dt = now - m_envelopeTime;
  // The envelope time is not moved on here, so skipped time is kept: with an interval of 50 ms and
  // passes 20 ms apart, the third pass advances by 60.
  if (dt < SndGetQualityRow().fadeInterval || !m_buffer)
    return;
  m_envelopeTime = now;
  uint32_t& flags = m_info.flags;
  if (flags & SND_FLAG_VOLUME_ENVELOPE) {
    m_info.volumeOffset = m_info.volumeEnvelope.Advance(dt);
    ApplyAttenuation();
    // The last value stays in force. Once its flags are gone, the envelope pass drops the sound
    // from its list.
    if (m_info.volumeEnvelope.AtEnd())
      flags &= ~SND_FLAG_VOLUME_ENVELOPE;
  }
  if (flags & SND_FLAG_PITCH_ENVELOPE) {
    m_info.pitch = m_info.pitchEnvelope.Advance(dt);
    // The pitch is a factor on the sample rate: 1.5 at 22,050 gives 33,075.
    Dev()->SetFrequency(m_buffer, (uint32_t)(m_info.pitch * (float)m_entry->GetFormat().samplesPerSec));
    if (m_info.pitchEnvelope.AtEnd())
      flags &= ~SND_FLAG_PITCH_ENVELOPE;
  }
  if (flags & SND_FLAG_PAN_ENVELOPE) {
    m_info.pan = m_info.panEnvelope.Advance(dt);
    Dev()->SetPan(m_buffer, m_info.pan);
    if (m_info.panEnvelope.AtEnd())
      flags &= ~SND_FLAG_PAN_ENVELOPE;
  }
}

CSoundBase* SndCreateInstance(CSndCache* entry, CSoundHandle* handle, const SndPlayInfo& info, uint32_t flags) {
  return new CSoundImp(entry, handle, info, flags);
}

// Needs a buffer, since the result goes straight to the device; the pass below checks for one.
void CSoundImp::Occlude() {
  SndSourceBlock& b = m_occlusion;
  bool environment = SndGetEnvironmentEffects();
  b.room = b.roomHf = environment ? m_category->effects : SND_MB_SILENT;
  // Read back from the block, so it is the level last sent to the device, with any muffling in it.
  float    previous = SndMbToVolume(b.occlusion);
  uint32_t now = SndGetClock();
  float    factor = 1.0f;
  if ((int32_t)(now - m_occlusionTimer) >= 0) {
    float listener[3], forward[3];
    SndGetListener(listener, forward);
    listener[2] += 120.0f;  // up is -z: the listener's ears lie lower
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
      float d = m_info.position[i] - listener[i];
      d2 += d * d;
    }
    // Once three tests are made in a pass, sounds tested before must wait, while a new sound still
    // gets its first test. The timer moves on just when a test is made, so a waiting sound asks
    // again in the next pass.
    if (s_mapIsCreated && s_mapSightTest && s_mapIsCreated() && environment && d2 > kSightNear2 &&
        SndGetQuality() > 2 && !(s_sightTests > 2 && m_occlusionTested)) {
      float fraction = 1.0f;
      // A fraction of 0.75 or more counts as clear even when the map reports a hit.
      bool  blocked = s_mapSightTest(listener, m_info.position, 28, &fraction, 0.0f) && fraction < 0.75f;
      // The next test comes 1,500 to 1,999 ms later; the random part spreads the sounds over
      // different passes.
      m_occlusionTimer = now + 1500 + SndScriptRandom(500);
      ++s_sightTests;
      if (blocked)
        factor = 0.4f - 0.2f * std::min(1.0f, std::max(0.0f, d2 / kSightFar2));
    }
  }
  if (!m_occlusionTested) {
    m_occlusionTested = true;
    m_occlusionLevel = factor;
  } else {
    // The level moves by at most 0.5 a second, so 100 ms allows 0.05 and a fall from 1.0 to 0.4
    // takes 1.2 seconds.
    float step = (float)SndGetUpdateElapsed() / 1000.0f * 0.5f;
    m_occlusionLevel = previous + std::clamp(factor - previous, -step, step);
  }
  // The lower of the two wins, so the environment's muffling and a blocked sight do not add up.
  b.occlusion = std::min(SndVolumeToMb(std::clamp(m_occlusionLevel, 0.0f, 1.0f)), SndEnvGetMuffleMb());
  ClampSource(&b);
  Dev()->SetSourceEnvironment(m_buffer, b);
}

// ---------------------------------------------------------------------------
// Passes.

void SndSetMapQueries(SndMapIsCreatedProc isCreated, SndMapSightTestProc sightTest) {
  // Either may be null; Occlude then makes no sight tests.
  s_mapIsCreated = isCreated;
  s_mapSightTest = sightTest;
}

uint32_t SndSoundSightTests() { return s_sightTests; }

void SndSoundOcclusionPass() {
  s_sightTests = 0;
  // Brought up to date before the loop, because each Occlude reads the muffling.
  SndEnvUpdateMuffle();
  for (CSoundImp* s = s_all.Head(); s; s = s_all.Next(s))
    if (s->m_buffer)
      s->Occlude();
}

// Deletes finished sounds from the head and stops at the first one still playing, which goes to
// the tail. A pass thus asks about one live sound, and the others get their turn in later passes.
void SndSoundCheckPass() {
  uint32_t now = SndGetClock();
  while (CSoundImp* s = s_check.Head()) {
    // A timed sound lasts for its duration, whatever the device says.
    bool playing = (s->m_info.flags & SND_FLAG_TIMED) ? (now - s->m_startTime) < s->m_info.duration : s->IsPlaying();
    if (playing) {
      s_check.Unlink(s);
      s_check.LinkTail(s);
      return;
    }
    delete s;
  }
}

void SndSoundEnvelopePass() {
  uint32_t now = SndGetClock();
  for (CSoundImp* s = s_envelopes.Head(); s;) {
    // Fetched first, because the sound may leave the list below.
    CSoundImp* next = s_envelopes.Next(s);
    if (s->m_info.flags & SND_FLAG_ANY_ENVELOPE)
      s->EnvelopeStep();
    if ((s->m_info.flags & SND_FLAG_LEVEL_METER) && s->IsPlaying()) {
      uint32_t ms = now - s->m_meterTime;
      // The meter moves by at least 1 ms, even when two passes fall on the same clock value.
      s->m_entry->AdvanceMeter(ms ? ms : 1);
      s->m_meterTime = now;
    }
    if (!(s->m_info.flags & (SND_FLAG_ANY_ENVELOPE | SND_FLAG_LEVEL_METER)))
      s_envelopes.Unlink(s);
    s = next;
  }
}

void SndSoundSchedulerPass() {
  uint32_t now = SndGetClock();
  // Running a script may delete sounds (its own children, or a sound the
  // voice queue gives up), so each is looked up again after its run.
  for (size_t i = 0; i < s_scripted.size();) {
    CSoundImp* s = s_scripted[i];
    if ((int32_t)(s->m_due - now) > 0) {
      ++i;
      continue;
    }
    uint32_t result = SndScriptRun(s->m_script);
    auto     at = std::find(s_scripted.begin(), s_scripted.end(), s);
    // The sound was deleted during its own run. The index stays, since the erase moved later
    // sounds down.
    if (at == s_scripted.end())
      continue;
    i = (size_t)(at - s_scripted.begin());
    if (SndScriptTakeSignal(s->m_script) && std::find(s_emitters.begin(), s_emitters.end(), s) == s_emitters.end())
      s_emitters.push_back(s);
    if (!result) {
      // The destructor takes the sound out of s_scripted, so the index again stays where it is.
      delete s;
      continue;
    }
    // Counted from now and not from the old due time, so a late pass does not cause a burst of
    // runs to catch up.
    s->m_due = now + result;
    ++i;
  }
}

std::vector<SndEnvEmitter> SndSoundEmitters() {
  std::vector<SndEnvEmitter> out;
  for (CSoundImp* s : s_emitters)
    out.push_back({SndScriptGetPreset(s->m_script), s->m_info.volume});
  return out;
}

uint32_t SndSoundScriptedCount() { return (uint32_t)s_scripted.size(); }

void SndSoundResetScripts() {
  for (CSoundImp* s : s_scripted) {
    SndScriptReset(s->m_script);
    // Makes the restarted script due at once instead of after the delay of its old run.
    s->m_due = SndGetClock();
  }
}

void SndSoundRefresh() {
  std::vector<CSoundImp*> near;
  for (CSoundImp* s = s_range.Head(); s; s = s_range.Next(s)) {
    float d2 = 0;
    if (s->InRange(&d2)) {
      s->m_distance2 = d2;
      near.push_back(s);
    } else if (!s->GetScript() && !s->m_culled) {
      s->Cull();
    }
  }
  // Groups the sounds by category, nearest first, so that one walk can count each category's
  // places.
  std::sort(near.begin(), near.end(), [](const CSoundImp* a, const CSoundImp* b) {
    uint32_t ca = a->m_category->id, cb = b->m_category->id;
    if (ca != cb)
      return ca < cb;
    return a->m_distance2 < b->m_distance2;
  });
  const CSndCategory* category = nullptr;
  int32_t             n = 0;
  for (CSoundImp* s : near) {
    if (s->m_category != category) {
      category = s->m_category;
      n = 0;
    }
    // With a limit of 2 and sounds at 10, 20 and 30 units, the first two get or keep a voice and
    // the third is culled. A scripted sound takes a place but is neither culled nor revived.
    if (n < category->limit) {
      ++n;
      if (s->m_culled && !s->GetScript())
        s->Revive();
    } else if (!s->GetScript() && !s->m_culled) {
      s->Cull();
    }
  }
}

// ---------------------------------------------------------------------------
// Every instance.

void SndSoundDeleteAll() {
  // Starts from the head each time, because deleting a scripted sound can delete its children as
  // well, and a saved next pointer could be one of them.
  while (CSoundImp* s = s_all.Head())
    delete s;
}

void SndSoundDeleteVoices() { SndSoundDeleteAll(); }

// The fades must be started before the deletion, while the buffers are still there. Silent sounds
// and a fade time of 0 go without one.
void SndSoundFadeAll(uint32_t fadeMs) {
  for (CSoundImp* s = s_all.Head(); s; s = s_all.Next(s))
    if (s->m_buffer && s->m_info.attenuation > SND_MB_SILENT && fadeMs)
      SndDecodeFade(s->m_buffer, fadeMs, s->m_info.attenuation);
  SndSoundDeleteAll();
}

void SndSoundRecomputeAll() {
  for (CSoundImp* s = s_all.Head(); s; s = s_all.Next(s))
    s->ApplyAttenuation();
}

void SndSoundReapplyType(uint32_t type) {
  for (CSoundImp* s = s_all.Head(); s; s = s_all.Next(s))
    s->ReapplyType(type);
}

bool     SndSoundCheckListEmpty() { return !s_check.Head(); }
// Culled streams are out of the queue but still in s_streaming, so the smaller number is
// subtracted: 1 queued and 2 streaming give 0, not a wrapped value.
uint32_t SndSoundVoicesInUse() { return s_voices.Count() - std::min(s_voices.Count(), s_streaming); }
uint32_t SndSoundStreamingCount() { return s_streaming; }
uint32_t SndSoundQueueCount() { return s_voices.Count(); }
uint32_t SndSoundCount() {
  uint32_t n = 0;
  for (CSoundImp* s = s_all.Head(); s; s = s_all.Next(s))
    ++n;
  return n;
}

// The cast is unchecked: the sound must be a non-null instance from SndCreateInstance.
SndSoundState SndSoundGetState(CSoundBase* sound) {
  CSoundImp*    s = static_cast<CSoundImp*>(sound);
  SndSoundState st{};
  st.flags = s->m_info.flags;
  st.attenuation = s->m_info.attenuation;
  st.volumeOffset = s->m_info.volumeOffset;
  st.culled = s->m_culled != 0;
  st.hasBuffer = s->m_buffer != nullptr;
  st.queued = s->m_voice.IsLinked();
  st.checked = s->m_checkLink.IsLinked();
  st.ranged = s->m_rangeLink.IsLinked();
  st.enveloped = s->m_envelopeLink.IsLinked();
  st.category = s->m_category->id;
  st.occlusion = s->m_occlusion;
  st.occlusionLevel = s->m_occlusionLevel;
  return st;
}
