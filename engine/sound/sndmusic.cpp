// Music streams: the queue and each record's state machine.
#include "engine/sound/sndmusic.h"

#include <algorithm>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/sndcategory.h"
#include "engine/sound/sndthread.h"

namespace {

// Keeps music requests in a queue whose head is the current one, and moves that head through its
// states, one step per SndMusicUpdate. SndMusicCreate adds a record at the tail and stops the head
// unless that one forbids interruption. Stop lets go of sound, task and service but leaves the
// record queued as DONE; a later update frees it with Delete. Record and handle point at each
// other, and whichever goes first clears the other's pointer.
constexpr uint32_t kMusicKey = HandleKey("amus");
constexpr uint32_t kMaxFadeMs = 3500;
constexpr uint32_t kEnvelopeStepMs = 50;
constexpr uint32_t kVarMusicState = 0x9735747C;

enum : uint32_t { OPEN, LOAD, PLAY, STOPPING, DONE };

class CMusicHandle;

struct Music {
  CListLink     link;
  CMusicHandle* handle = nullptr;
  HDecodeTask   task = nullptr;
  SndPlayInfo   info;
  SndDevSound*  buffer = nullptr;
  uint32_t      state = OPEN;
  HFile         file = nullptr;
  uint32_t      bufferSize = 0;
  const void*   data = nullptr;
  uint32_t      dataSize = 0;
  uint32_t      envelopeTime = 0;
  uint32_t      fadeMs = 1000;
  std::wstring  name;
  SndWaveFormat wfx{};
  uint32_t      service = 0;  // the music service's stream id, 0: none
};

// Does not own the record: m_music turns null when the record is deleted, and stays null when
// sound was disabled at creation.
class CMusicHandle : public CHandleObject {
 public:
  ~CMusicHandle() override;
  Music* m_music = nullptr;
};

LIST_DECLARE(Music, link) s_queue;
uint32_t                  s_mode, s_flag;
int32_t                   s_params[3];

SndDevice* Dev() { return SndGetDevice(); }

// Adds up levels in mB, in 64 bits so that large offsets cannot wrap before the clamp: -200, -300,
// -250 and 0 give -750, and a sum above 0 becomes 0.
int32_t Attenuation(const Music* m) {
  if (!SndIsAppActive() && !SndGetPlayInBackground())
    return SND_MB_SILENT;
  int64_t a = (int64_t)SndGetTypeAttenuation(3) + m->info.volume + m->info.volumeOffset +
              SndCategoryFind(SND_CATEGORY_MUSIC)->volume;
  return (int32_t)std::clamp<int64_t>(a, SND_MB_SILENT, 0);
}

void Push(Music* m) {
  int32_t a = Attenuation(m);
  if (a == m->info.attenuation)
    return;
  m->info.attenuation = a;
  if (m->buffer)
    Dev()->SetVolume(m->buffer, a);
}

void FreeFile(Music* m) {
  if (m->data)
    FileFreeBuffer(m->file, m->data);
  m->data = nullptr;
  if (m->file)
    HandleClose(m->file);
  m->file = nullptr;
}

void EndService(Music* m) {
  if (m->service)
    ArtistryStopStream(m->service);
  m->service = 0;
}

// Works in any state: what Stop already let go is null and is skipped. The task is closed before
// FreeFile because it was started on m->data.
void Delete(Music* m) {
  EndService(m);
  if (m->handle)
    m->handle->m_music = nullptr;
  if (m->buffer)
    Dev()->Release(m->buffer);
  if (m->task)
    SndDecodeClose(m->task);
  FreeFile(m);
  m->link.Unlink();
  delete m;
}

// Leaves the record queued; Step then returns 0 for DONE and the update deletes it. The file and
// its data stay until then.
void Stop(Music* m) {
  if (m->state == STOPPING || m->state == DONE)
    return;
  if (m->buffer) {
    // A fade of 0 stops at once.
    if (m->fadeMs && Dev()->IsPlaying(m->buffer))
      SndDecodeFade(m->buffer, m->fadeMs, m->info.attenuation);
    Dev()->Release(m->buffer);
    m->buffer = nullptr;
  }
  // The stream task ends at its next run once its handle is closed.
  if (m->task)
    SndDecodeClose(m->task);
  m->task = nullptr;
  EndService(m);
  m->state = DONE;
}

HFile OpenMusicFile(const wchar_t* name, unsigned* error) {
  uint32_t id = ExtractArchiveFileId(name);
  if (id)
    return FileOpenId(id, FILE_OPEN_READ, error);
  return FileOpenPath(name, FILE_OPEN_READ, error);
}

// One step; 0 ends the record.
int Step(Music* m) {
  switch (m->state) {
    case OPEN: {
      if (!(m->info.flags & SND_FLAG_LOCAL_MUSIC)) {
        const int32_t block[ARTISTRY_START_WORDS] = {1, (int32_t)s_mode, (int32_t)s_flag,
                                                     s_params[0], s_params[1], s_params[2]};
        // A start that returns 0 falls through to the file, so the name is then opened as for
        // local music.
        if (uint32_t id = ArtistryStartStream(block)) {
          m->service = id;
          m->task = SndDecodeStartService(id);
          m->info.volumeOffset = ArtistryGetStreamVolume(id);
          m->state = LOAD;
          return 1;
        }
      }
      unsigned error = 0;
      m->file = OpenMusicFile(m->name.c_str(), &error);
      if (!m->file) {
        uint32_t id = ExtractArchiveFileId(m->name.c_str());
        if (id)
          LogMsg(2, "Music '%#08x' failed to open (%d)", id, (int)error);
        else
          LogMsgW(2, L"Music '%s' failed to open (%d)", m->name.c_str(), (int)error);
        return 0;
      }
      m->state = LOAD;
      return 1;
    }
    case LOAD: {
      // LOAD has two parts. Without a task it waits for the file and starts the decoder; with one
      // it polls for the buffer. Service records arrive with their task set and skip the first
      // part.
      if (m->task) {
        SndDevSound* buffer = nullptr;
        uint32_t     size = 0;
        if (!SndDecodePoll(m->task, &buffer, &size, &m->wfx))
          return 1;
        if (!buffer) {
          // Cleared so that Delete does not close a task whose poll has already finished.
          m->task = nullptr;
          return 0;
        }
        m->buffer = buffer;
        m->bufferSize = size;
        // Set before Play, which is handed m->info; volume changes made while loading are counted
        // here.
        m->info.attenuation = Attenuation(m);
        Dev()->Play(m->info, m->wfx, m->buffer);
        m->envelopeTime = SndGetClock();
        m->state = PLAY;
        return 1;
      }
      if (!FileIsReadComplete(m->file))
        return 1;
      m->data = FileReadAll(m->file, &m->dataSize);
      // Type 8 is a sound script, the one type SndScriptCodeCreate accepts; it cannot play as
      // music and ends the record.
      if (!m->data || !m->dataSize || RiffGetType(m->dataSize, m->data) == 8)
        return 0;
      m->task = SndDecodeStart(m->file, m->data, m->dataSize, SND_FLAG_STREAMING, nullptr);
      ASSERTMSG(m->task, "m_decodeTask");
      return 1;
    }
    case PLAY: {
      if (!m->buffer)
        return 1;
      uint32_t now = SndGetClock();
      // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x20 is 48 ms,
      // still under the 50 ms step.
      if ((m->info.flags & SND_FLAG_VOLUME_ENVELOPE) && now - m->envelopeTime >= kEnvelopeStepMs) {
        m->info.volumeOffset = m->info.volumeEnvelope.Advance(now - m->envelopeTime);
        m->envelopeTime = now;
        Push(m);
        if (m->info.volumeEnvelope.AtEnd())
          m->info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
      }
      if (!Dev()->IsPlaying(m->buffer))
        Stop(m);
      return 1;
    }
    case STOPPING: return 1;
    case DONE: return 0;
    default: ASSERTMSG(false, "No valid case for switch variable 'm_state'"); return 0;
  }
}

}  // namespace

CMusicHandle::~CMusicHandle() {
  if (Music* m = m_music) {
    // Both pointers are cleared before Stop, so the later Delete does not touch this handle, which
    // is gone by then.
    m->handle = nullptr;
    m_music = nullptr;
    Stop(m);
  }
}

HMusic SndMusicCreate(const wchar_t* name, const SndPlayInfo& info) {
  ASSERTMSG(!(info.flags & SND_FLAG_NO_HANDLE), "!(info.flags & SND_FLAG_NO_HANDLE)");
  CMusicHandle* handle = new CMusicHandle;
  HMusic        result = HandleCreate(handle, "HMusic", kMusicKey);
  // With sound disabled the caller still gets the handle, but without a record: SndMusicIsPlaying
  // is false and SndMusicSetVolume does nothing.
  if (SndIsDisabled())
    return result;
  Music* m = new Music;
  m->info = info;
  m->name = name;
  m->handle = handle;
  handle->m_music = m;
  m->info.flags = (m->info.flags & ~SND_FLAG_TYPE_MASK) | 3 | SND_FLAG_STREAMING | SND_FLAG_CATEGORY;
  m->info.category = (int32_t)SND_CATEGORY_MUSIC;
  // A flag without keys is dropped, else PLAY would advance an empty envelope.
  if (m->info.volumeEnvelope.keys.empty())
    m->info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
  else
    m->info.volumeOffset = m->info.volumeEnvelope.Start();
  if (Music* current = s_queue.Head())
    if (!(current->info.flags & SND_FLAG_NO_INTERRUPT))
      Stop(current);
  s_queue.LinkTail(m);
  return result;
}

void SndMusicUpdate() {
  Music* current = s_queue.Head();
  if (current && !Step(current))
    Delete(current);
  else if (current)
    return;
  // The newest request becomes current; the ones between never play.
  if (Music* newest = s_queue.Tail()) {
    // With b, c and d left after the old head is gone, b and c are deleted and d takes its first
    // step in the next update.
    for (Music* m = s_queue.Head(); m && m != newest;) {
      Music* next = s_queue.Next(m);
      Delete(m);
      m = next;
    }
  }
}

void SndMusicStopAll(uint32_t fadeMs) {
  Music* current = s_queue.Head();
  if (!current)
    return;
  while (Music* m = s_queue.Next(current))
    Delete(m);
  current->fadeMs = std::min(fadeMs, kMaxFadeMs);
  Stop(current);
}

void SndMusicStop() {
  Music* current = s_queue.Head();
  if (!current)
    return;
  while (Music* m = s_queue.Next(current))
    Delete(m);
  Stop(current);
}

void SndMusicDeleteAll() {
  while (Music* m = s_queue.Head())
    Delete(m);
}

// True as long as the record exists: also while it waits, loads, or is stopped but not yet
// deleted.
bool SndMusicIsPlaying(HMusic music) {
  CMusicHandle* h = HandleGet<CMusicHandle>(music, kMusicKey);
  return h && h->m_music;
}

void SndMusicSetVolume(HMusic music, float volume) {
  CMusicHandle* h = HandleGet<CMusicHandle>(music, kMusicKey);
  ASSERTMSG(h, "handle");
  if (Music* m = h->m_music) {
    m->info.volume = SndVolumeToMb(std::clamp(volume, 0.0f, 1.0f));
    Push(m);
  }
}

void SndMusicReapplyType(uint32_t type) {
  if (type == 3)
    if (Music* m = s_queue.Head())
      Push(m);
}

uint32_t SndMusicGetStateBits() { return (uint32_t)SndScriptGetVar(kVarMusicState); }

// Read when a record is stepped in OPEN, not when it is created, so the last values set before
// that step go into the start block.
void SndMusicSetParams(int32_t p2, int32_t p3, int32_t p4) {
  s_params[0] = p2;
  s_params[1] = p3;
  s_params[2] = p4;
}
void SndMusicStoreMode(uint32_t mode) { s_mode = mode; }
void SndMusicStoreFlag(uint32_t flag) { s_flag = flag; }

uint32_t SndMusicQueueLength() {
  uint32_t n = 0;
  for (Music* m = s_queue.Head(); m; m = s_queue.Next(m))
    ++n;
  return n;
}

// An index past the end gives a zeroed record, whose state reads as OPEN; compare with
// SndMusicQueueLength to tell them apart.
SndMusicRecordState SndMusicGetRecord(uint32_t index) {
  Music* m = s_queue.Head();
  while (m && index--)
    m = s_queue.Next(m);
  if (!m)
    return {};
  return {m->state, m->fadeMs, m->buffer != nullptr, m->service != 0};
}
