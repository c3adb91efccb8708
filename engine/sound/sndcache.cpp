// The sound data cache.
#include "engine/sound/sndcache.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/os/clock.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/sound/sndfilter.h"
#include "engine/sound/sndscript.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndthread.h"

namespace {

// Counts the terminator, so a stored name keeps at most 259 characters.
constexpr unsigned kNameChars = 260;
constexpr unsigned kScriptRiffType = 8;

SndDevice* Dev() { return SndGetDevice(); }

// FNV-1a over the name with A-Z folded, as StrCmpI compares.
uint32_t HashName(const wchar_t* name) {
  uint32_t h = 2166136261u;
  for (; *name; ++name) {
    wchar_t c = *name;
    // Names that differ only in the case of A-Z must hash alike, or Find would look in the wrong
    // bucket and a second entry would be made. 'A' (65) becomes 97, the same as 'a'.
    if (c >= 'A' && c <= 'Z')
      c = (wchar_t)(c + 32);
    h = (h ^ (uint32_t)(c & 0xFFFF)) * 16777619u;
  }
  return h;
}

class CSndCacheImp;
// A multimap, because one name can have several entries with different cache flags, and different
// names can share a hash.
typedef std::unordered_multimap<uint32_t, CSndCacheImp*> NameTable;

CSndCacheImp* s_first;  // the list of all entries (through m_allNext)
NameTable* s_table;
// The sum of m_cacheBytes over the entries. Every change to one is made to the other, and eviction
// compares this total with s_budget.
uint32_t s_cacheBytes;
uint32_t s_budget = 0x1000000;
uint32_t s_entryCount;

class CSndCacheImp final : public CSndCache {
 public:
  CSndCacheImp(const wchar_t* name, uint32_t hash, uint32_t flags);
  ~CSndCacheImp() override;

  // Leaving the idle list keeps SndCacheEvict from deleting an entry that has an instance.
  void AddSound(CSoundBase* sound) override {
    m_sounds.LinkTail(sound);
    m_idleLink.Unlink();
  }
  void RemoveSound(CSoundBase* sound) override;
  // The counterpart of AddStreamBytes. The asserts come first because the counters are unsigned
  // and would wrap.
  void ReturnStreamBytes() override {
    ASSERTMSG(s_cacheBytes >= m_bufferSize, "s_cacheBytes >= m_bufferSize");
    ASSERTMSG(m_cacheBytes >= m_bufferSize, "m_cacheBytes >= m_bufferSize");
    s_cacheBytes -= m_bufferSize;
    m_cacheBytes -= m_bufferSize;
  }
  const SndWaveFormat& GetFormat() override { return m_wfx; }
  const wchar_t* GetName() override { return m_name; }
  uint32_t GetFlags() override { return m_flags; }
  SndDevSound* GetBuffer() override;
  // Each call decodes anew from the file data, which a streaming entry keeps for its whole life
  // for this purpose.
  HDecodeTask StartStreamTask() override {
    return SndDecodeStart(m_file, m_data, m_dataSize, m_flags | SND_FLAG_STREAMING, m_meter);
  }
  // True means the task has ended, not that it worked: *buffer is then null on failure, and the
  // size and format keep their former values.
  bool PollStreamTask(HDecodeTask task, SndDevSound** buffer) override {
    uint32_t size = 0;
    SndWaveFormat wfx;
    if (!SndDecodePoll(task, buffer, &size, &wfx))
      return false;
    if (*buffer) {
      m_bufferSize = size;
      m_wfx = wfx;
    }
    return true;
  }
  void MarkFailed() override { m_ok = 0; }
  void AddStreamBytes() override {
    s_cacheBytes += m_bufferSize;
    m_cacheBytes += m_bufferSize;
  }
  void AdvanceMeter(uint32_t ms) override {
    if (!m_meter)
      return;
    m_meter->SetAdvance(ms);
    m_level = m_meter->Read();
  }
  float GetLevel() override { return m_level; }
  bool HasScript() override { return m_script != nullptr; }
  uint32_t GetBufferBytes() override { return m_bufferSize; }

  // Loads as far as it can, then starts the instances that wait; true while
  // some still wait.
  void Advance();
  void Fail() { m_ok = 0; }
  bool HasSound(CSoundBase* sound) const {
    for (CSoundBase* s = m_sounds.Head(); s; s = m_sounds.Next(s))
      if (s == sound)
        return true;
    return false;
  }
  void FreeData();
  // The XOR leaves the flags that differ and the mask keeps those that separate entries. Other
  // differences, such as looping, share the entry. The string compare comes last, so it runs only
  // when hash and flags agree.
  bool Matches(uint32_t hash, const wchar_t* name, uint32_t flags) const {
    return m_hash == hash && ((m_flags ^ flags) & SND_CACHE_FLAG_MASK) == 0 && !StrCmpI(m_name, name);
  }

  CListLink m_idleLink;
  CListLink m_pendingLink;
  SndEntrySoundList m_sounds;
  CSndCacheImp* m_allNext;
  CSndCacheImp* m_allPrev;
  // Stays open as long as m_data is held, since the buffer is given back through it.
  HFile m_file;
  // Once 0 it stays 0: the file is not tried again while this entry lives.
  int m_ok;
  SndWaveFormat m_wfx;
  uint32_t m_flags;
  // The whole decoded sound, which instances duplicate to play. Null for scripts and streams.
  SndDevSound* m_master;
  // What this entry adds to s_cacheBytes: the decoded buffer, the script's file size, or the
  // stream buffers added by AddStreamBytes.
  uint32_t m_cacheBytes;
  CSndScriptCode* m_script;  // compiled sound script
  const void* m_data;
  uint32_t m_dataSize;
  uint32_t m_bufferSize;
  HDecodeTask m_task;
  CSndFilter* m_meter;
  float m_level;
  uint32_t m_hash;
  wchar_t m_name[kNameChars];
};

typedef LIST_DECLARE(CSndCacheImp, m_idleLink) IdleList;
typedef LIST_DECLARE(CSndCacheImp, m_pendingLink) PendingList;
IdleList s_lru;
PendingList s_pending;

CSndCacheImp::CSndCacheImp(const wchar_t* name, uint32_t hash, uint32_t flags)
    : m_allNext(nullptr), m_allPrev(nullptr), m_file(nullptr), m_ok(1), m_wfx(), m_flags(flags),
      m_master(nullptr), m_cacheBytes(0), m_script(nullptr), m_data(nullptr), m_dataSize(0), m_bufferSize(0),
      m_task(nullptr), m_meter(nullptr), m_level(0), m_hash(hash) {
  unsigned n = 0;
  for (; name[n] && n + 1 < kNameChars; ++n)
    m_name[n] = name[n];
  m_name[n] = 0;
  if (!s_table)
    s_table = new NameTable;
  s_table->emplace(hash, this);
  m_allNext = s_first;
  if (s_first)
    s_first->m_allPrev = this;
  s_first = this;
  ++s_entryCount;
}

CSndCacheImp::~CSndCacheImp() {
  // Instances must be gone first, because they use the entry for its buffer, format and name.
  ASSERTMSG(!m_sounds.Head(), "!m_sounds.Head()");
  if (m_master) {
    Dev()->Release(m_master);
    m_master = nullptr;
  }
  ASSERTMSG(s_cacheBytes >= m_cacheBytes, "s_cacheBytes >= m_cacheBytes");
  s_cacheBytes -= m_cacheBytes;
  m_cacheBytes = 0;
  // The decode task goes first: it may be reading the data.
  SndDecodeClose(m_task);
  m_task = nullptr;
  FreeData();
  SndScriptCodeRelease(m_script);
  m_script = nullptr;
  if (m_meter)
    m_meter->Release();
  auto range = s_table->equal_range(m_hash);
  for (auto it = range.first; it != range.second; ++it) {
    // Compares the pointer, not the name, because other entries can sit under the same hash.
    if (it->second == this) {
      s_table->erase(it);
      break;
    }
  }
  if (m_allPrev)
    m_allPrev->m_allNext = m_allNext;
  else
    s_first = m_allNext;
  if (m_allNext)
    m_allNext->m_allPrev = m_allPrev;
  --s_entryCount;
}

// Gives the buffer back before closing the file that it belongs to. Both are nulled, so a second
// call does nothing.
void CSndCacheImp::FreeData() {
  if (m_data) {
    ASSERTMSG(m_file, "m_file");
    FileFreeBuffer(m_file, m_data);
    m_data = nullptr;
    m_dataSize = 0;
  }
  if (m_file) {
    HandleClose(m_file);
    m_file = nullptr;
  }
}

void CSndCacheImp::RemoveSound(CSoundBase* sound) {
  m_sounds.Unlink(sound);
  // Only the last instance to leave makes the entry idle. Linking at the tail keeps the longest
  // idle entry at the head, where eviction starts.
  if (!m_sounds.Head())
    s_lru.LinkTail(this);
}

SndDevSound* CSndCacheImp::GetBuffer() {
  if (!m_ok || !m_master)
    return nullptr;
  ASSERTMSG(!(m_flags & SND_FLAG_STREAMING), "!(m_flags & SND_FLAG_STREAMING)");
  SndDevSound* buffer = Dev()->DuplicateSound(m_master);
  // When the device cannot duplicate the master, the master is dropped and its bytes are taken off
  // both counters.
  if (!buffer) {
    Dev()->Release(m_master);
    m_master = nullptr;
    ASSERTMSG(m_cacheBytes >= m_bufferSize, "m_cacheBytes >= m_bufferSize");
    ASSERTMSG(s_cacheBytes >= m_bufferSize, "s_cacheBytes >= m_bufferSize");
    s_cacheBytes -= m_bufferSize;
    m_cacheBytes -= m_bufferSize;
  }
  return buffer;
}

void CSndCacheImp::Advance() {
  // Loading.
  if (!m_master && !m_script && !(m_flags & SND_FLAG_STREAMING) && m_ok) {
    if (!m_task) {
      if (!m_file) {
        Fail();
      } else {
        // Returning here leaves the entry on the pending list, so SndCacheUpdatePending calls
        // again until the read is complete.
        if (!FileIsReadComplete(m_file))
          return;
        uint32_t size = 0;
        const void* data = FileReadAll(m_file, &size);
        if (!data) {
          Fail();
          FreeData();
        } else if (RiffGetType(size, data) == kScriptRiffType) {
          // A sound script: its instances run the compiled code.
          m_script = SndScriptCodeCreate(m_name, data, size);
          // m_data was never set on this path, so FreeData would only close the file; the buffer
          // has to be freed by hand.
          FileFreeBuffer(m_file, data);
          FreeData();
          if (m_script) {
            m_cacheBytes += size;
            s_cacheBytes += size;
          } else {
            Fail();
          }
        } else {
          uint32_t type = m_flags & SND_FLAG_TYPE_MASK;
          // Looping sounds, music (3) and dialog (4) are loaded regardless. Other sounds are given
          // up when their type is below 0.01 volume or the quality level's decode limit is
          // reached: with a limit of 6 and 6 decodes running, the next one fails its entry.
          bool droppable = !(m_flags & SND_FLAG_LOOPING) && type != 3 && type != 4;
          if (droppable && (SndGetTypeVolume(type) < 0.01f ||
                            SndDecodeGetInProgress() >= SndGetQualityRow().maxDecodes)) {
            FileFreeBuffer(m_file, data);
            Fail();
            FreeData();
          } else {
            m_data = data;
            m_dataSize = size;
            // Created before the decode starts, because the decode is handed the meter.
            if ((m_flags & SND_FLAG_LEVEL_METER) && !m_meter)
              m_meter = new CSndLevelMeter;
            // A streamed entry gets no task here and keeps its file data. The flag also makes
            // later calls skip the loading part, and each instance starts its own stream below.
            if (SndDecodeIsStreamable(data, size, m_flags))
              m_flags |= SND_FLAG_STREAMING;
            else
              m_task = SndDecodeStart(m_file, m_data, m_dataSize, m_flags, m_meter);
          }
        }
      }
    }
    if (m_task) {
      SndDevSound* buffer = nullptr;
      uint32_t size = 0;
      SndWaveFormat wfx;
      if (!SndDecodePoll(m_task, &buffer, &size, &wfx))
        return;
      m_task = nullptr;  // the poll closed it
      m_ok = buffer != nullptr;
      if (buffer) {
        m_master = buffer;
        m_bufferSize = size;
        m_cacheBytes += size;
        s_cacheBytes += size;
      }
      m_wfx = wfx;
      // The decode is over and the file data is no longer needed, whether or not a buffer came
      // out.
      FreeData();
    }
  }

  // Start the instances that wait. Starting one may delete others (a full
  // voice queue gives way), so each is looked up again before it is used.
  std::vector<CSoundBase*> waitingSounds;
  for (CSoundBase* s = m_sounds.Head(); s; s = m_sounds.Next(s))
    waitingSounds.push_back(s);
  bool waiting = false;
  for (CSoundBase* s : waitingSounds) {
    // HasSound must be tested first: it only compares pointers, while the other tests would read a
    // deleted instance.
    if (!HasSound(s) || s->GetBuffer() || s->GetScript() || s->IsCulled())
      continue;
    // A stream that is not ready keeps its instance waiting. In a failed entry the instance goes
    // on to TryStart instead, and is deleted when that fails.
    if ((m_flags & SND_FLAG_STREAMING) && m_ok && !s->StartStream()) {
      waiting = true;
      continue;
    }
    if (m_script) {
      if (!s->StartScript())
        delete s;
    } else if (!s->TryStart())
      delete s;
  }
  // The entry is pending only while an instance waits. A streaming entry that had left the list is
  // linked again when a new instance needs its stream.
  if (!waiting)
    m_pendingLink.Unlink();
  else if (!m_pendingLink.IsLinked())
    s_pending.LinkTail(this);
  if (m_meter)
    m_meter->Reset();
}

CSndCacheImp* Find(const wchar_t* name, uint32_t hash, uint32_t flags) {
  if (!s_table)
    return nullptr;
  // The hash narrows the search; Matches decides between entries that share it.
  auto range = s_table->equal_range(hash);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->Matches(hash, name, flags))
      return it->second;
  return nullptr;
}

HFile OpenSoundFile(const wchar_t* name) {
  unsigned error = 0;
  // A name can carry an archive file id, which is then opened instead of a path; 0 means there is
  // none.
  uint32_t id = ExtractArchiveFileId(name);
  if (id)
    return FileOpenId(id, FILE_OPEN_READ, &error);
  return FileOpenPath(name, FILE_OPEN_READ, &error);
}

}  // namespace

uint32_t SndCacheBudgetFor(uint32_t physicalMb) {
  if (physicalMb < 272)
    return 0x1000000;
  if (physicalMb < 400)
    return 0x2000000;
  return 0x4000000;
}

void SndCacheSetBudget() {
  ExeMemoryStatus status;
  ExeMemoryGetStatus(&status);
  s_budget = SndCacheBudgetFor(status.totalPhys);
}

void SndCacheSetBudgetBytes(uint32_t bytes) { s_budget = bytes; }

void SndCacheCreateSound(const wchar_t* name, CSoundHandle* handle, uint32_t flags, const SndPlayInfo& info) {
  wchar_t copy[kNameChars];
  unsigned n = 0;
  for (; name[n] && n + 1 < kNameChars; ++n)
    copy[n] = name[n];
  copy[n] = 0;
  uint32_t hash = HashName(copy);
  CSndCacheImp* entry = Find(copy, hash, flags);
  if (entry) {
    // A single sound that already has an instance is ignored, and the handle is left untouched.
    if ((flags & SND_FLAG_SINGLE) && entry->m_sounds.Head())
      return;
  } else {
    entry = new CSndCacheImp(copy, hash, flags);
    entry->m_file = OpenSoundFile(copy);
    if (!entry->m_file) {
      uint32_t id = ExtractArchiveFileId(copy);
      if (id)
        LogMsg(2, "Sound '%#08x' not found", id);
      else
        LogMsgW(2, L"Sound '%s' not found", copy);
      entry->Fail();
    }
    // Linked even when the open failed; the Advance below takes it off again.
    s_pending.LinkTail(entry);
  }
  // The instance must exist before Advance, which starts the instances it finds. For an entry
  // already decoded, the sound can therefore start within this call, and for a failed one the new
  // instance is deleted at once.
  SndCreateInstance(entry, handle, info, flags);
  entry->Advance();
}

void SndCacheUpdatePending() {
  // Advancing may delete instances, never entries; an entry that leaves the
  // list is not met again in this pass.
  CSndCacheImp* next;
  for (CSndCacheImp* e = s_pending.Head(); e; e = next) {
    // Read before Advance, which may unlink e.
    next = s_pending.Next(e);
    e->Advance();
  }
}

void SndCacheEvict() {
  // Reaching the budget is enough to evict. With 16,777,216 bytes allowed, 127 idle entries of
  // 132,300 bytes make 16,802,100; deleting one leaves 16,669,800 and the loop ends.
  while (s_cacheBytes >= s_budget) {
    CSndCacheImp* oldest = s_lru.Head();
    // With nothing idle the total may stay above the budget until instances end.
    if (!oldest)
      break;
    delete oldest;
  }
}

void SndCacheDropDeviceData() {
  CSndCacheImp* next;
  for (CSndCacheImp* e = s_first; e; e = next) {
    next = e->m_allNext;
    // Scripts hold no device buffer and stay, as do entries with instances. Failed entries without
    // instances go too, so a later request opens their file again.
    if (!e->m_script && !e->m_sounds.Head())
      delete e;
  }
}

void SndCacheFreeAll() {
  // Each delete moves s_first on, because the destructor unlinks the entry.
  while (s_first) {
    CSndCacheImp* e = s_first;
    // Instances left behind are the caller's fault; they would point at a
    // freed entry.
    ASSERTMSG(!e->m_sounds.Head(), "!m_sounds.Head()");
    delete e;
  }
  ASSERTMSG(!s_pending.Head(), "!s_pending.Head()");
  ASSERTMSG(!s_lru.Head(), "!s_lru.Head()");
  // Goes last, because the destructors erase themselves from it.
  delete s_table;
  s_table = nullptr;
}

SndCacheStats SndCacheGetStats() {
  SndCacheStats stats = {};
  stats.entries = s_entryCount;
  for (CSndCacheImp* e = s_pending.Head(); e; e = s_pending.Next(e))
    ++stats.pending;
  // An entry whose sounds have all started is counted neither as pending nor as idle.
  for (CSndCacheImp* e = s_lru.Head(); e; e = s_lru.Next(e))
    ++stats.idle;
  stats.bytes = s_cacheBytes;
  stats.budget = s_budget;
  return stats;
}

bool SndCacheGetEntry(const wchar_t* name, uint32_t flags, SndCacheEntryInfo* info) {
  CSndCacheImp* e = Find(name, HashName(name), flags);
  if (!e)
    return false;
  info->ok = e->m_ok != 0;
  info->streaming = (e->m_flags & SND_FLAG_STREAMING) != 0;
  info->hasBuffer = e->m_master != nullptr;
  info->idle = e->m_idleLink.IsLinked();
  info->sounds = 0;
  for (CSoundBase* s = e->m_sounds.Head(); s; s = e->m_sounds.Next(s))
    ++info->sounds;
  info->bytes = e->m_cacheBytes;
  info->bufferSize = e->m_bufferSize;
  return true;
}

// The cast is unchecked, so the entry must be one made by this cache. Null for an entry that holds
// no script.
CSndScriptCode* SndCacheGetScriptCode(CSndCache* entry) { return static_cast<CSndCacheImp*>(entry)->m_script; }
