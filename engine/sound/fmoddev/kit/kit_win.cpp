// The kit's outputs over the system's audio paths: a looping DirectSound
// buffer (the default) or WinMM wave-out blocks, each filled by a mixer
// thread of its own. Both libraries are loaded by name.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "base/os/thread.h"
#include "engine/sound/fmoddev/kit/kitint.h"

namespace {

// Block sizes, the DirectSound buffer size and the wave format all build on this, so it has to
// change together with OutputFormat.
constexpr uint32_t FRAME_BYTES = 4;  // 16-bit stereo

// Both outputs use this one format, which is the layout KitSystemMix writes, so mixed blocks go to
// the device without conversion.
WAVEFORMATEX OutputFormat() {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = KIT_RATE;
  f.wBitsPerSample = 16;
  f.nBlockAlign = FRAME_BYTES;
  f.nAvgBytesPerSec = KIT_RATE * FRAME_BYTES;
  return f;
}

// The functions are found by name at run time, so the compiler cannot check these types; signature
// and calling convention must match the library's.
typedef HRESULT(WINAPI* DirectSoundCreate8Proc)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);
typedef HRESULT(WINAPI* DirectSoundEnumerateAProc)(LPDSENUMCALLBACKA, LPVOID);

// DirectSound: a looping buffer of `blocks` blocks, kept filled up to one
// block behind the play cursor.
class DsOutput final : public KitOutput {
 public:
  // With 1,024 frames and 4 blocks, m_size is 16,384 bytes and m_block holds 2,048 samples, one
  // stereo block.
  DsOutput(KitSystem* s, uint32_t frames, int blocks)
      : m_system(s), m_frames(frames), m_size(frames * FRAME_BYTES * (uint32_t)blocks), m_block(2 * frames) {}
  // The order matters. The thread is joined first because it uses the buffer and the system, and
  // the library goes last because the interfaces' code lives in it. Each step checks its member,
  // so this also cleans up after an Open that failed halfway.
  ~DsOutput() override {
    if (m_thread) {
      m_stop = true;
      KitThreadJoin(m_thread);
    }
    if (m_buffer) {
      m_buffer->Stop();
      m_buffer->Release();
    }
    if (m_ds)
      m_ds->Release();
    if (m_library)
      FreeLibrary(m_library);
  }
  bool Open() {
    m_library = LoadLibraryA("dsound.dll");
    if (!m_library)
      return false;
    auto create = (DirectSoundCreate8Proc)(void*)GetProcAddress(m_library, "DirectSoundCreate8");
    if (!create || FAILED(create(nullptr, &m_ds, nullptr)))
      return false;
    // DirectSound wants a window here and none is passed in, so the desktop's serves. If the
    // priority level is refused, the normal level is enough.
    if (FAILED(m_ds->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY)) &&
        FAILED(m_ds->SetCooperativeLevel(GetDesktopWindow(), DSSCL_NORMAL)))
      return false;
    WAVEFORMATEX format = OutputFormat();
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    // Global focus keeps the sound audible while another program's window is in front; the other
    // flag asks for a more exact play cursor.
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = m_size;
    desc.lpwfxFormat = &format;
    if (FAILED(m_ds->CreateSoundBuffer(&desc, &m_buffer, nullptr)))
      return false;
    void* p = nullptr;
    DWORD n = 0;
    // A new buffer's contents are not defined, so it is silenced before it starts to play.
    if (SUCCEEDED(m_buffer->Lock(0, m_size, &p, &n, nullptr, nullptr, 0))) {
      memset(p, 0, n);
      m_buffer->Unlock(p, n, nullptr, 0);
    }
    if (FAILED(m_buffer->Play(0, 0, DSBPLAY_LOOPING)))
      return false;
    // The thread starts last, when all members it reads are set and nothing after it can fail.
    m_thread = KitThreadStart(Proc, this);
    return true;
  }

 private:
  // Keeps all but one block ahead of the play cursor filled. The cursor's
  // moves are summed into a running count (polls come far more often than
  // once per buffer), so a cursor that overtook the writer is seen: writing
  // then resumes just ahead of it instead of a whole buffer behind.
  static void Proc(void* data) {
    DsOutput*      o = static_cast<DsOutput*>(data);
    const uint32_t blockBytes = o->m_frames * FRAME_BYTES;
    // Both are running byte counts that do not wrap with the buffer. Only their difference and the
    // remainder by m_size are used.
    uint64_t       played = 0, written = 0;
    DWORD          last = 0;
    while (!o->m_stop.load()) {
      DWORD   play = 0, ignored = 0;
      HRESULT hr = o->m_buffer->GetCurrentPosition(&play, &ignored);
      // After a loss the buffer is restored and started again. hr still holds the error, so this
      // pass counts and writes nothing, and the next poll carries on.
      if (hr == DSERR_BUFFERLOST) {
        o->m_buffer->Restore();
        o->m_buffer->Play(0, 0, DSBPLAY_LOOPING);
      }
      if (SUCCEEDED(hr)) {
        // Adding the size before the remainder handles the wrap: with 16,384 bytes, a cursor that
        // went from 15,000 to 1,000 has moved 2,384.
        played += (play + o->m_size - last) % o->m_size;
        last = play;
        if (written < played)
          written = played;
      }
      // With 4 blocks of 4,096 bytes the limit is 12,288, so the first pass writes three blocks. A
      // block is added only below the limit, so the lead stays under the full 16,384 bytes and
      // unplayed data is not overwritten.
      while (SUCCEEDED(hr) && written - played < o->m_size - blockBytes) {
        KitSystemMix(o->m_system, o->m_block.data(), o->m_frames);
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        // After a catch-up, written need not be a multiple of the block size, so a block can cross
        // the buffer's end. The lock then returns two parts, and without a crossing p2 is null.
        if (FAILED(o->m_buffer->Lock((DWORD)(written % o->m_size), blockBytes, &p1, &n1, &p2, &n2, 0)))
          break;
        memcpy(p1, o->m_block.data(), n1);
        if (p2)
          memcpy(p2, reinterpret_cast<uint8_t*>(o->m_block.data()) + n1, n2);
        o->m_buffer->Unlock(p1, n1, p2, n2);
        written += blockBytes;
      }
      KitSleepMs(2);
    }
  }
  KitSystem*           m_system;
  uint32_t             m_frames, m_size;
  std::vector<int16_t> m_block;
  HMODULE              m_library = nullptr;
  IDirectSound8*       m_ds = nullptr;
  IDirectSoundBuffer*  m_buffer = nullptr;
  // Set by the deleting thread and read by the mixer thread, hence atomic.
  std::atomic<bool>    m_stop{false};
  void*                m_thread = nullptr;
};

typedef MMRESULT(WINAPI* WaveOutOpenProc)(LPHWAVEOUT, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);
typedef MMRESULT(WINAPI* WaveOutHeaderProc)(HWAVEOUT, LPWAVEHDR, UINT);
typedef MMRESULT(WINAPI* WaveOutProc)(HWAVEOUT);

// WinMM: `blocks` wave-out blocks, each mixed again when it is done.
class WinmmOutput final : public KitOutput {
 public:
  // Both vectors get their final size here and must not be resized later: the headers point into
  // m_data, and the driver keeps the addresses of queued headers.
  WinmmOutput(KitSystem* s, uint32_t frames, int blocks)
      : m_system(s), m_frames(frames), m_headers((size_t)blocks), m_data((size_t)blocks * 2 * frames) {}
  ~WinmmOutput() override {
    if (m_thread) {
      m_stop = true;
      KitThreadJoin(m_thread);
    }
    if (m_wave) {
      // The reset hands all queued blocks back, since a block still in the queue cannot be
      // unprepared. The thread has ended by now, so none is queued again.
      m_reset(m_wave);
      // If Open failed partway, only some headers were prepared; the flag tells which.
      for (WAVEHDR& h : m_headers)
        if (h.dwFlags & WHDR_PREPARED)
          m_unprepare(m_wave, &h, sizeof h);
      m_close(m_wave);
    }
    if (m_library)
      FreeLibrary(m_library);
  }
  bool Open() {
    m_library = LoadLibraryA("winmm.dll");
    if (!m_library)
      return false;
    auto open = (WaveOutOpenProc)(void*)GetProcAddress(m_library, "waveOutOpen");
    m_prepare = (WaveOutHeaderProc)(void*)GetProcAddress(m_library, "waveOutPrepareHeader");
    m_unprepare = (WaveOutHeaderProc)(void*)GetProcAddress(m_library, "waveOutUnprepareHeader");
    m_write = (WaveOutHeaderProc)(void*)GetProcAddress(m_library, "waveOutWrite");
    m_reset = (WaveOutProc)(void*)GetProcAddress(m_library, "waveOutReset");
    m_close = (WaveOutProc)(void*)GetProcAddress(m_library, "waveOutClose");
    // Checked before the device is opened, so whenever m_wave is set the destructor has the
    // functions it calls.
    if (!open || !m_prepare || !m_unprepare || !m_write || !m_reset || !m_close)
      return false;
    WAVEFORMATEX format = OutputFormat();
    if (open(&m_wave, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
      // Keeps the destructor from resetting and closing a device that was never opened.
      m_wave = nullptr;
      return false;
    }
    for (size_t i = 0; i < m_headers.size(); ++i) {
      WAVEHDR& h = m_headers[i];
      memset(&h, 0, sizeof h);
      // Block i starts at sample i * 2 * m_frames: with 1,024 frames, block 1 starts at sample
      // 2,048.
      h.lpData = reinterpret_cast<LPSTR>(&m_data[i * 2 * m_frames]);
      h.dwBufferLength = m_frames * FRAME_BYTES;
      if (m_prepare(m_wave, &h, sizeof h) != MMSYSERR_NOERROR)
        return false;
      // The blocks are queued in index order, and Proc relies on that order.
      Fill(h);
    }
    m_thread = KitThreadStart(Proc, this);
    return true;
  }

 private:
  void Fill(WAVEHDR& h) {
    KitSystemMix(m_system, reinterpret_cast<int16_t*>(h.lpData), m_frames);
    // The done mark is cleared before the write. Once the block is queued the driver sets the
    // mark, and clearing it afterwards could wipe out a completion, leaving Proc waiting on this
    // block.
    h.dwFlags &= ~WHDR_DONE;
    m_write(m_wave, &h, sizeof h);
  }
  static void Proc(void* data) {
    WinmmOutput* o = static_cast<WinmmOutput*>(data);
    size_t       next = 0;
    while (!o->m_stop.load()) {
      // Blocks finish in the order they were queued, so looking at the next one is enough. The
      // inner loop refills several at once if the thread was late.
      while (o->m_headers[next].dwFlags & WHDR_DONE) {
        o->Fill(o->m_headers[next]);
        next = (next + 1) % o->m_headers.size();
      }
      KitSleepMs(2);
    }
  }
  KitSystem*             m_system;
  uint32_t               m_frames;
  std::vector<WAVEHDR>   m_headers;
  std::vector<int16_t>   m_data;
  HMODULE                m_library = nullptr;
  HWAVEOUT               m_wave = nullptr;
  WaveOutHeaderProc      m_prepare = nullptr, m_unprepare = nullptr, m_write = nullptr;
  WaveOutProc            m_reset = nullptr, m_close = nullptr;
  std::atomic<bool>      m_stop{false};
  void*                  m_thread = nullptr;
};

struct DriverList {
  KitDriverInfo* drivers;
  int            max, count;
};

// The return value tells DirectSound whether to go on. A full list ends the enumeration, while an
// entry without a description is skipped as long as there is room.
BOOL CALLBACK AddDriver(LPGUID, LPCSTR description, LPCSTR, LPVOID context) {
  DriverList* list = static_cast<DriverList*>(context);
  if (list->count == list->max || !description)
    return list->count < list->max;
  KitDriverInfo& d = list->drivers[list->count++];
  memset(&d, 0, sizeof d);
  strncpy(d.name, description, sizeof d.name - 1);
  d.minFrequency = 100;
  d.maxFrequency = 200000;
  d.speakerMode = KIT_SPEAKER_STEREO;
  return TRUE;
}

// Carries the kit's plain function and its argument through the one data pointer of an ExeThread.
// KitThreadStart allocates it and ThreadProc frees it.
struct ThreadStart {
  void (*proc)(void*);
  void* data;
};

unsigned ThreadProc(ExeThread* thread) {
  // Copied and freed before the call, because proc may run for as long as the output lives.
  ThreadStart start = *static_cast<ThreadStart*>(thread->data);
  delete static_cast<ThreadStart*>(thread->data);
  start.proc(start.data);
  return 0;
}

}  // namespace

// The drivers DirectSound lists ("Primary Sound Driver" first); none
// without DirectSound.
int KitPlatformDrivers(KitDriverInfo* drivers, int max) {
  HMODULE library = LoadLibraryA("dsound.dll");
  if (!library)
    return 0;
  DriverList list{drivers, max, 0};
  auto enumerate = (DirectSoundEnumerateAProc)(void*)GetProcAddress(library, "DirectSoundEnumerateA");
  if (enumerate)
    enumerate(AddDriver, &list);
  // The library can go at once, since the entries hold copies of the names.
  FreeLibrary(library);
  return list.count;
}

// A failed Open is cleaned up by deleting the object. The automatic type tries DirectSound only,
// so the caller gets null when that fails.
KitOutput* KitPlatformOpenOutput(KitSystem* system, int type, uint32_t frames, int blocks) {
  if (type == KIT_OUTPUT_AUTO || type == KIT_OUTPUT_DSOUND) {
    DsOutput* o = new DsOutput(system, frames, blocks);
    if (o->Open())
      return o;
    delete o;
  } else if (type == KIT_OUTPUT_WINMM) {
    WinmmOutput* o = new WinmmOutput(system, frames, blocks);
    if (o->Open())
      return o;
    delete o;
  }
  return nullptr;
}

void* KitThreadStart(void (*proc)(void*), void* data) {
  return ExeThreadCreate(ThreadProc, new ThreadStart{proc, data}, L"KitMixer");
}
void KitThreadJoin(void* thread) { ExeThreadJoin(thread); }
void KitSleepMs(unsigned ms) { Sleep(ms); }
uint64_t KitClockUs() {
  // The counter's frequency does not change while the system runs, so it is asked for once.
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the remainder are converted apart, because multiplying the full count by
  // 1,000,000 could overflow. At 10,000,000 ticks a second, a count of 25,000,000 gives 2,000,000
  // + 500,000 microseconds.
  return (uint64_t)(now.QuadPart / frequency.QuadPart * 1000000 + now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}
