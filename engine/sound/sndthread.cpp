// The decode thread and its tasks: whole-file decodes, streams and fades.
#include "engine/sound/sndthread.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/os/clock.h"
#include "base/os/critsect.h"
#include "base/rtl/err.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/mp3/mp3.h"
#include "engine/sound/sndfilter.h"
#include "engine/sound/sndint.h"

#ifdef _WIN32
#include "base/os/thread.h"
#else
#include <thread>
#endif

namespace {

constexpr uint32_t kNoTimeout = 0xFFFFFFFF;
constexpr uint32_t kFrameBytesMax = 1152 * 2 * 2;

SndDevice* s_testDevice;

SndDevice* Dev() { return s_testDevice ? s_testDevice : SndGetDevice(); }

uint32_t ReadLe32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

void ToSndFormat(const Mp3WaveFormat& in, SndWaveFormat* out) {
  static_assert(sizeof(Mp3WaveFormat) == sizeof(SndWaveFormat), "one layout");
  memcpy(out, &in, sizeof(*out));
}

// Linear volume 0..1 to mB (below 0.01 silent).
int32_t FadeLevelToMb(float level) {
  if (level < 0.01f)
    return SND_MB_SILENT;
  return (int32_t)(log10f(level) * 2000.0f);
}

class CDecodeHandle;

// A duplicate of the file handle and a lock on its data, which keep the data
// a task reads alive after its cache entry let go of them.
class CFileHold {
 public:
  explicit CFileHold(HFile file) : m_file(nullptr), m_data(nullptr) {
    if (!file)
      return;
    m_file = HandleDuplicate(file);
    uint32_t bytes = 0;
    m_data = FileReadAll(m_file, &bytes);
  }
  ~CFileHold() {
    if (m_data)
      FileFreeBuffer(m_file, m_data);
    HandleRelease(m_file);
  }
  CFileHold(const CFileHold&) = delete;
  CFileHold& operator=(const CFileHold&) = delete;

 private:
  HFile       m_file;
  const void* m_data;
};

// The base of every task. Fields the game thread and the decode thread share
// (owner, done function) are guarded by the list lock; the results (buffer,
// size, format) are written before `finished` is set and read after it.
class CDecodeTask {
 public:
  CDecodeTask(uint32_t flags, CSndFilter* meter)
      : m_owner(nullptr), m_flags(flags), m_buffer(nullptr), m_finished(0), m_bufferSize(0), m_wfx(),
        m_meter(meter), m_done(nullptr), m_doneUser(nullptr) {
    if (m_meter)
      m_meter->AddRef();
  }
  virtual ~CDecodeTask() {
    if (m_buffer)
      Dev()->Release(m_buffer);
    if (m_meter)
      m_meter->Release();
  }
  CDecodeTask(const CDecodeTask&) = delete;
  CDecodeTask& operator=(const CDecodeTask&) = delete;

  // Nonzero: run again.
  virtual int      Run() = 0;
  // Ms until the task wants to run again.
  virtual uint32_t Delay() = 0;
  virtual bool     Streams() { return false; }

  CListLink        m_link;
  CDecodeHandle*   m_owner;
  uint32_t         m_flags;
  SndDevSound*     m_buffer;
  std::atomic<int32_t> m_finished;
  uint32_t         m_bufferSize;
  SndWaveFormat    m_wfx;
  CSndFilter*      m_meter;
  SndDecodeDoneProc m_done;
  void*            m_doneUser;
};

typedef LIST_DECLARE(CDecodeTask, m_link) TaskList;

// Module state.
CStaticCritSect s_lock;
TaskList s_tasks;
TaskList s_finished;
std::atomic<bool> s_running;
std::atomic<uint32_t> s_inProgress;
uint32_t s_lastReap;
bool s_reaped;

// The wake-up event (auto-reset).
std::mutex s_eventMutex;
std::condition_variable s_eventCond;
bool s_eventSet;

#ifdef _WIN32
void* s_thread;
#else
std::thread* s_thread;
#endif

void Signal() {
  std::lock_guard<std::mutex> guard(s_eventMutex);
  s_eventSet = true;
  s_eventCond.notify_one();
}

void Wait(uint32_t ms) {
  std::unique_lock<std::mutex> guard(s_eventMutex);
  if (ms == kNoTimeout)
    s_eventCond.wait(guard, [] { return s_eventSet; });
  else
    s_eventCond.wait_for(guard, std::chrono::milliseconds(ms), [] { return s_eventSet; });
  s_eventSet = false;
}

// The object behind an HDecodeTask.
class CDecodeHandle : public CHandleObject {
 public:
  explicit CDecodeHandle(CDecodeTask* task) : m_task(task) {}
  ~CDecodeHandle() override {
    CCritSectScope scope(&s_lock);
    if (m_task)
      m_task->m_owner = nullptr;
  }
  CDecodeTask* m_task;  // none once the task is deleted (guarded by s_lock)
};

bool HasOwner(CDecodeTask* task) {
  CCritSectScope scope(&s_lock);
  return task->m_owner && !task->m_done;
}

// A pass's place in the task list.
class CMarkerTask : public CDecodeTask {
 public:
  CMarkerTask() : CDecodeTask(0, nullptr) {}
  int Run() override { return 1; }
  uint32_t Delay() override { return 0; }
};

// ---------------------------------------------------------------------------
// Fades.

class CFadeTask : public CDecodeTask {
 public:
  CFadeTask(SndDevSound* buffer, uint32_t ms, int32_t baseMb)
      : CDecodeTask(0, nullptr), m_duration(ms), m_start(ExeTimeGetMs()), m_baseMb(baseMb) {
    m_buffer = buffer;
  }
  // The decode thread reads the platform clock: the engine's clock belongs to
  // the game thread.
  int Run() override {
    int32_t elapsed = (int32_t)(ExeTimeGetMs() - m_start);
    if (elapsed < 0)
      elapsed = 0;
    float level = 1.0f - (float)elapsed / (float)m_duration;
    if (level < 0)
      level = 0;
    int32_t mb = FadeLevelToMb(level) + m_baseMb;
    if (mb < SND_MB_SILENT)
      mb = SND_MB_SILENT;
    if (mb > 0)
      mb = 0;
    Dev()->SetVolume(m_buffer, mb);
    return level != 0;
  }
  uint32_t Delay() override { return SND_FADE_DELAY_MS; }

 private:
  uint32_t m_duration;
  uint32_t m_start;
  int32_t  m_baseMb;
};

// ---------------------------------------------------------------------------
// Whole-file MP3 decodes.

class CWholeDecodeTask : public CDecodeTask {
 public:
  CWholeDecodeTask(HFile file, const void* data, uint32_t size, uint32_t flags, CSndFilter* meter)
      : CDecodeTask(flags, meter), m_file(file), m_pcm(nullptr), m_pcmBytes(0),
        m_pcmCap(0), m_open(false), m_counted(true), m_delay(0), m_padding(0) {
    s_inProgress.fetch_add(1);
    const uint8_t* bytes = (const uint8_t*)data;
    SndAmpHeader header;
    if (SndReadAmpHeader(data, size, &header)) {
      m_delay = header.delay;
      m_padding = header.padding;
      bytes += SND_AMP_HEADER_BYTES;
      size -= SND_AMP_HEADER_BYTES;
    }
    Mp3WaveFormat fmt;
    m_open = Mp3Open(&m_mp, bytes, size, &fmt) != 0;
    if (m_open)
      ToSndFormat(fmt, &m_wfx);
    uint64_t reserve = (uint64_t)size * 16;
    if (reserve > SND_PCM_MAX_BYTES)
      reserve = SND_PCM_MAX_BYTES;
    Grow((size_t)reserve);
    if (m_meter && m_open)
      m_meter->Init(m_wfx, size);
  }
  ~CWholeDecodeTask() override {
    Uncount();
    free(m_pcm);
  }

  int Run() override {
    uint32_t steps = SndGetQualityRow().decodeSteps;
    if (!steps)
      steps = 1;
    for (uint32_t i = 0; i < steps; ++i) {
      if (!Step()) {
        Finish();
        return 0;
      }
    }
    return 1;
  }
  uint32_t Delay() override { return 1; }

 private:
  void Uncount() {
    if (m_counted) {
      m_counted = false;
      s_inProgress.fetch_sub(1);
    }
  }

  bool Grow(size_t need) {
    if (need <= m_pcmCap)
      return true;
    size_t cap = m_pcmCap ? m_pcmCap : 4096;
    while (cap < need)
      cap *= 2;
    uint8_t* grown = (uint8_t*)realloc(m_pcm, cap);
    if (!grown)
      return false;
    m_pcm = grown;
    m_pcmCap = cap;
    return true;
  }

  // One frame; false at the end of the data.
  bool Step() {
    if (!m_open)
      return false;
    if (m_pcmBytes + kFrameBytesMax > SND_PCM_MAX_BYTES) {
      LogMsg(2, "Snd: decoded sound cut at %u bytes", (unsigned)m_pcmBytes);
      return false;
    }
    if (!Grow(m_pcmBytes + kFrameBytesMax))
      return false;
    uint8_t* dst = m_pcm + m_pcmBytes;
    uint32_t room = kFrameBytesMax;
    int result = Mp3Decode(&m_mp, &dst, &room);
    m_pcmBytes += kFrameBytesMax - room;
    return result != 0;
  }

  void Finish() {
    // The header counts sample frames: trim whole frames, at most the PCM
    // there is.
    const uint8_t* pcm = m_pcm;
    uint64_t bytes = m_pcmBytes;
    uint32_t align = m_wfx.blockAlign ? m_wfx.blockAlign : 1;
    uint64_t front = (uint64_t)m_delay * align;
    if (front > bytes)
      front = bytes;
    pcm += front;
    bytes -= front;
    uint64_t back = (uint64_t)m_padding * align;
    if (back > bytes)
      back = bytes;
    bytes -= back;
    m_bufferSize = (uint32_t)bytes;
    if (m_bufferSize) {
      m_buffer = Dev()->CreateSound(m_flags, m_wfx, m_bufferSize, pcm);
      if (!m_buffer)
        m_bufferSize = 0;
      else if (m_meter)
        m_meter->Feed((const int16_t*)pcm, m_bufferSize);
    }
    free(m_pcm);
    m_pcm = nullptr;
    m_pcmBytes = m_pcmCap = 0;
    Uncount();
    m_finished.store(1);
  }

  CFileHold m_file;
  Mp3Stream m_mp;
  uint8_t*  m_pcm;
  size_t    m_pcmBytes;
  size_t    m_pcmCap;
  bool      m_open;
  bool      m_counted;
  uint32_t  m_delay;
  uint32_t  m_padding;
};

// ---------------------------------------------------------------------------
// Streams: a looping device buffer refilled behind its play cursor.

class CRingStreamTask : public CDecodeTask {
 public:
  CRingStreamTask(uint32_t flags, CSndFilter* meter) : CDecodeTask(flags, meter), m_write(0), m_chunk(0) {}

  int Run() override {
    bool ok = m_buffer ? Fill() : Open();
    return ok && HasOwner(this);
  }
  uint32_t Delay() override { return SND_STREAM_DELAY_MS; }
  bool Streams() override { return true; }

 protected:
  // Creates the device buffer and fills it first (through Install).
  virtual bool Open() = 0;
  // Fills dst with PCM, silence past the end; false once the data has ended.
  virtual bool Read(uint8_t* dst, uint32_t bytes) = 0;

  // Fills the new buffer whole and starts streaming into it; a buffer that
  // cannot be locked is released and the task ends.
  bool Install(SndDevSound* buffer, uint32_t size) {
    SndDevice* dev = Dev();
    void*      p1 = nullptr;
    void*      p2 = nullptr;
    uint32_t   l1 = 0, l2 = 0;
    if (!dev->Lock(buffer, 0, size, &p1, &l1, &p2, &l2)) {
      dev->Release(buffer);
      m_finished.store(1);
      return false;
    }
    if (Read((uint8_t*)p1, l1) && p2 && l2)
      Read((uint8_t*)p2, l2);
    else if (p2 && l2)
      memset(p2, 0, l2);
    dev->Unlock(buffer, p1, l1, p2, l2);
    m_buffer = buffer;
    m_bufferSize = size;
    m_write = 0;
    m_finished.store(1);
    return true;
  }

  uint32_t m_write;
  uint32_t m_chunk;

 private:
  bool Fill() {
    SndDevice* dev = Dev();
    uint32_t play = 0;
    if (!dev->GetPlayPosition(m_buffer, &play))
      return true;
    uint32_t size = m_bufferSize;
    uint32_t free = (uint32_t)(((uint64_t)play + size - m_write) % size);
    if (free <= m_chunk + 32)
      return true;
    uint32_t c = (free - 32) / m_chunk * m_chunk;
    if (!c || c > size)
      return true;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    if (!dev->Lock(m_buffer, m_write, c, &p1, &l1, &p2, &l2))
      return true;
    bool more = Read((uint8_t*)p1, l1);
    bool tailAtStart = false;
    if (p2 && l2) {
      if (more) {
        more = Read((uint8_t*)p2, l2);
        // The data ended in the wrapped piece: it lies past the buffer's end,
        // which the buffer would stop at. Go on; the next refill writes
        // silence and ends the loop once that has played.
        tailAtStart = !more;
      } else {
        memset(p2, 0, l2);
      }
    }
    dev->Unlock(m_buffer, p1, l1, p2, l2);
    if (more || tailAtStart || m_write + c < size) {
      m_write = (m_write + c) % size;
      return true;
    }
    dev->EndLoop(m_buffer);
    return false;
  }
};

// ---------------------------------------------------------------------------
// MP3 streams.

class CStreamTask : public CRingStreamTask {
 public:
  CStreamTask(HFile file, const void* data, uint32_t size, uint32_t flags, CSndFilter* meter)
      : CRingStreamTask(flags, meter), m_file(file),
        m_data((const uint8_t*)data), m_size(size), m_stageRead(0),
        m_stageBytes(0), m_ended(false) {
    if (SndReadAmpHeader(data, size, nullptr)) {
      m_data += SND_AMP_HEADER_BYTES;
      m_size -= SND_AMP_HEADER_BYTES;
    }
  }

 private:
  bool Open() override {
    Mp3WaveFormat fmt;
    if (!Mp3Open(&m_mp, m_data, m_size, &fmt)) {
      m_finished.store(1);
      return false;
    }
    ToSndFormat(fmt, &m_wfx);
    m_chunk = Mp3FrameBytes(fmt.samplesPerSec, fmt.channels, 2);
    uint32_t size = m_chunk * SND_STREAM_CHUNKS;
    SndDevice* dev = Dev();
    SndDevSound* buffer = dev->CreateSound(m_flags | SND_FLAG_STREAMING, m_wfx, size, nullptr);
    if (!buffer) {
      m_finished.store(1);
      return false;
    }
    if (m_meter)
      m_meter->Init(m_wfx, size);
    return Install(buffer, size);
  }

  // Fills dst with decoded PCM; at the end of the data a looping sound starts
  // again, any other fills silence. False once the data has ended.
  bool Read(uint8_t* dst, uint32_t bytes) override {
    uint8_t* start = dst;
    uint32_t want = bytes;
    bool loops = (m_flags & (SND_FLAG_LOOPING | SND_FLAG_TIMED)) != 0;
    bool passHadPcm = true;
    while (bytes && !m_ended) {
      if (m_stageRead < m_stageBytes) {
        uint32_t n = m_stageBytes - m_stageRead;
        if (n > bytes)
          n = bytes;
        memcpy(dst, m_stage + m_stageRead, n);
        m_stageRead += n;
        dst += n;
        bytes -= n;
        continue;
      }
      uint8_t* out = m_stage;
      uint32_t room = sizeof(m_stage);
      int result = Mp3Decode(&m_mp, &out, &room);
      m_stageRead = 0;
      m_stageBytes = sizeof(m_stage) - room;
      if (m_stageBytes) {
        passHadPcm = true;
        continue;
      }
      if (result == 0 && loops && passHadPcm) {
        // A pass that gave no PCM at all ends the stream rather than spin.
        passHadPcm = false;
        if (Mp3Open(&m_mp, m_data, m_size, nullptr))
          continue;
      }
      if (result != 1)
        m_ended = true;
    }
    if (bytes)
      memset(dst, 0, bytes);
    if (m_meter)
      m_meter->Feed((const int16_t*)start, want - bytes);
    return !m_ended;
  }

  CFileHold      m_file;
  Mp3Stream      m_mp;
  const uint8_t* m_data;
  uint32_t       m_size;
  uint8_t        m_stage[kFrameBytesMax];
  uint32_t       m_stageRead;
  uint32_t       m_stageBytes;
  bool           m_ended;
};

// ---------------------------------------------------------------------------
// Streams of the external music service.

std::atomic<uint64_t> s_serviceBytes{0};

class CServiceStreamTask : public CRingStreamTask {
 public:
  explicit CServiceStreamTask(uint32_t stream)
      : CRingStreamTask(SND_FLAG_STREAMING, nullptr), m_stream(stream), m_ended(false) {}

 private:
  bool Open() override {
    SndWaveFormat wfx{};
    uint32_t      align = 0;
    if (ArtistryGetStreamFormat(m_stream, &wfx) && wfx.formatTag == 1 && wfx.blockAlign &&
        wfx.avgBytesPerSec && wfx.avgBytesPerSec <= 4 * 192000 * 8)
      align = wfx.blockAlign;
    // Four seconds in whole blocks; a chunk is a hundredth of that.
    uint32_t size = align ? wfx.avgBytesPerSec * 4 / align * align : 0;
    m_chunk = size / 100 / (align ? align : 1) * align;
    SndDevice*   dev = Dev();
    SndDevSound* buffer = m_chunk ? dev->CreateSound(m_flags, wfx, size, nullptr) : nullptr;
    if (!buffer) {
      m_finished.store(1);
      return false;
    }
    m_wfx = wfx;
    return Install(buffer, size);
  }

  // Asks the service until the region is full or it delivers nothing; then
  // silence, and the stream has ended.
  bool Read(uint8_t* dst, uint32_t bytes) override {
    uint32_t got = m_ended ? 0 : ArtistryReadStream(m_stream, dst, bytes);
    s_serviceBytes.fetch_add(got);
    if (got < bytes) {
      memset(dst + got, 0, bytes - got);
      m_ended = true;
    }
    return !m_ended;
  }

  uint32_t m_stream;
  bool     m_ended;
};

// ---------------------------------------------------------------------------

// Runs every task once; the next timeout.
uint32_t Pass() {
  CMarkerTask marker;
  uint32_t timeout = kNoTimeout;
  CCritSectScope scope(&s_lock);
  s_tasks.LinkHead(&marker);
  for (;;) {
    CDecodeTask* task = s_tasks.Next(&marker);
    if (!task)
      break;
    CritSectLeave(&s_lock);
    int again = task->Run();
    CritSectEnter(&s_lock);
    if (again) {
      s_tasks.Link(&marker, LIST_LINK_AFTER, task);
      uint32_t delay = task->Delay();
      if (delay < timeout)
        timeout = delay;
    } else {
      s_finished.LinkTail(task);
    }
  }
  s_tasks.Unlink(&marker);
  return timeout;
}

void ThreadBody() {
  uint32_t timeout = kNoTimeout;
  for (;;) {
    Wait(timeout);
    if (!s_running.load() || Dev()->HasSeriousError())
      break;
    timeout = Pass();
  }
}

#ifdef _WIN32
unsigned ThreadProc(ExeThread*) {
  ThreadBody();
  return 0;
}
#endif

// Game thread: deletes a task taken out of the lists.
void DeleteTask(CDecodeTask* task) {
  SndDecodeDoneProc done;
  void* user;
  {
    CCritSectScope scope(&s_lock);
    if (task->m_owner)
      task->m_owner->m_task = nullptr;
    task->m_owner = nullptr;
    done = task->m_done;
    user = task->m_doneUser;
  }
  if (done && s_running.load())
    done(user);
  delete task;
}

CDecodeHandle* GetHandle(HDecodeTask handle) {
  ASSERTMSG(handle, "handle");
  return HandleGet<CDecodeHandle>(handle, SND_DECODE_KEY);
}

HDecodeTask Queue(CDecodeTask* task) {
  CDecodeHandle* object = new CDecodeHandle(task);
  HDecodeTask handle = HandleCreate(object, "HDecodeTask", SND_DECODE_KEY);
  {
    CCritSectScope scope(&s_lock);
    task->m_owner = object;
    s_tasks.LinkTail(task);
  }
  Signal();
  return handle;
}

}  // namespace

bool SndReadAmpHeader(const void* data, uint32_t size, SndAmpHeader* header) {
  const uint8_t* p = (const uint8_t*)data;
  if (!p || size < SND_AMP_HEADER_BYTES || p[0] != 'A' || p[1] != 'M' || p[2] != 'P')
    return false;
  if (header) {
    header->delay = ReadLe32(p + 3);
    header->padding = ReadLe32(p + 7);
  }
  return true;
}

bool SndDecodeThreadStart() {
  // A start while the thread runs (SndInit again without SndShutdown) keeps
  // the running thread.
  if (s_thread)
    return true;
  Mp3Init();
  ArtistryOpen();
  s_running.store(true);
  {
    std::lock_guard<std::mutex> guard(s_eventMutex);
    s_eventSet = false;
  }
#ifdef _WIN32
  s_thread = ExeThreadCreate(ThreadProc, nullptr, L"DsDecodeThread");
#else
  s_thread = new std::thread(ThreadBody);
#endif
  return true;
}

bool SndDecodeThreadRunning() { return s_thread != nullptr; }

void SndDecodeThreadStop() {
  if (s_thread) {
    s_running.store(false);
    Signal();
#ifdef _WIN32
    ExeThreadJoin(s_thread);
#else
    s_thread->join();
    delete s_thread;
#endif
    s_thread = nullptr;
  }
  for (;;) {
    CDecodeTask* task;
    {
      CCritSectScope scope(&s_lock);
      task = s_tasks.Head();
      if (!task)
        task = s_finished.Head();
      if (task)
        task->m_link.Unlink();
    }
    if (!task)
      break;
    DeleteTask(task);
  }
  ArtistryClose();
}

HDecodeTask SndDecodeStartService(uint32_t stream) {
  ASSERTMSG(stream, "m_context");
  return Queue(new CServiceStreamTask(stream));
}

uint64_t SndDecodeServiceBytes() { return s_serviceBytes.load(); }

HDecodeTask SndDecodeStart(HFile file, const void* data, uint32_t size, uint32_t flags, CSndFilter* meter) {
  ASSERTMSG(data, "fileDataPtr");
  Mp3Init();  // done by the thread's start; here for tasks run without it
  CDecodeTask* task;
  if (flags & SND_FLAG_STREAMING)
    task = new CStreamTask(file, data, size, flags, meter);
  else
    task = new CWholeDecodeTask(file, data, size, flags, meter);
  return Queue(task);
}

bool SndDecodePoll(HDecodeTask handle, SndDevSound** buffer, uint32_t* size, SndWaveFormat* wfx) {
  ASSERTMSG(wfx, "wfx");
  CDecodeHandle* object = GetHandle(handle);
  CDecodeTask* task;
  {
    CCritSectScope scope(&s_lock);
    task = object->m_task;
  }
  if (!task) {
    // Deleted when the thread stopped: finished without a buffer.
    *buffer = nullptr;
    *size = 0;
    memset(wfx, 0, sizeof(*wfx));
    HandleClose(handle);
    return true;
  }
  if (!task->m_finished.load())
    return false;
  *buffer = task->m_buffer;
  if (*buffer)
    Dev()->AddRef(*buffer);
  *size = task->m_bufferSize;
  *wfx = task->m_wfx;
  if (!(task->Streams() && task->m_buffer))
    HandleClose(handle);
  return true;
}

void SndDecodeClose(HDecodeTask handle) {
  if (!handle)
    return;
  GetHandle(handle);
  HandleClose(handle);
  Signal();
}

void SndDecodeFade(SndDevSound* buffer, uint32_t ms, int32_t baseMb) {
  ASSERTMSG(buffer, "buffer");
  if (!ms) {
    // A fade of no time stops at once.
    Dev()->SetVolume(buffer, SND_MB_SILENT);
    return;
  }
  Dev()->AddRef(buffer);
  CDecodeTask* task = new CFadeTask(buffer, ms, baseMb);
  {
    CCritSectScope scope(&s_lock);
    s_tasks.LinkTail(task);
  }
  Signal();
}

void SndDecodeSetDoneCallback(HDecodeTask handle, SndDecodeDoneProc proc, void* user) {
  CDecodeHandle* object = GetHandle(handle);
  {
    CCritSectScope scope(&s_lock);
    if (CDecodeTask* task = object->m_task) {
      task->m_done = proc;
      task->m_doneUser = user;
      return;
    }
  }
  proc(user);
}

bool SndDecodeIsStreamable(const void* data, uint32_t size, uint32_t flags) {
  if (size <= SND_STREAM_MIN_BYTES)
    return false;
  if (!(flags & (SND_FLAG_LOOPING | SND_FLAG_TIMED)))
    return true;
  SndAmpHeader header;
  if (!SndReadAmpHeader(data, size, &header) || (!header.delay && !header.padding))
    return true;
  // A trimmed loop is decoded whole for a gapless loop, unless its PCM would
  // pass the cap: frames of the first one's length, each giving its PCM.
  Mp3Init();
  Mp3Stream* mp = new Mp3Stream;
  const uint8_t* body = (const uint8_t*)data + SND_AMP_HEADER_BYTES;
  uint32_t bodySize = size - SND_AMP_HEADER_BYTES;
  bool large = false;
  if (Mp3Open(mp, body, bodySize, nullptr) && mp->frameLength) {
    uint64_t frames = (bodySize - mp->firstFrame) / mp->frameLength + 1;
    large = frames * Mp3FrameBytes(mp->sampleRate, mp->channels, 2) > SND_PCM_MAX_BYTES;
  }
  delete mp;
  return large;
}

void SndDecodeReapNow() {
  TaskList doomed;
  {
    CCritSectScope scope(&s_lock);
    CDecodeTask* task = s_finished.Head();
    while (task) {
      CDecodeTask* next = s_finished.Next(task);
      if (!task->m_owner || task->m_done) {
        doomed.LinkTail(task);
      } else {
        s_finished.LinkTail(task);
        break;
      }
      task = next;
    }
  }
  while (CDecodeTask* task = doomed.Head()) {
    doomed.Unlink(task);
    DeleteTask(task);
  }
}

void SndDecodeReap() {
  uint32_t now = ExeTimeGetMs();
  if (s_reaped && (int32_t)(now - s_lastReap) < (int32_t)SND_STREAM_DELAY_MS)
    return;
  s_reaped = true;
  s_lastReap = now;
  SndDecodeReapNow();
}

uint32_t SndDecodeGetInProgress() { return s_inProgress.load(); }

uint32_t SndDecodeTaskCount() {
  CCritSectScope scope(&s_lock);
  uint32_t count = 0;
  for (CDecodeTask* t = s_tasks.Head(); t; t = s_tasks.Next(t))
    ++count;
  for (CDecodeTask* t = s_finished.Head(); t; t = s_finished.Next(t))
    ++count;
  return count;
}

void SndDecodeSetTestDevice(SndDevice* device) { s_testDevice = device; }

uint32_t SndDecodeRunPass() {
  ASSERT(!s_thread);
  return Pass();
}
