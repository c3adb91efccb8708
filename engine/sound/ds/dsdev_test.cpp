// The DirectSound device on a stand-in of DirectSound's objects that records
// the calls and injects the faults drivers show: a refused priority level,
// 20-byte descriptions only, DSERR_NODRIVER, DSERR_BUFFERLOST, exceptions
// while committing 3-D settings, duplicates whose locked region is shorter.
#include <windows.h>

#include <mmsystem.h>
#include <winver.h>

#include <dsound.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/sound/ds/dsdev.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndtest.h"

namespace {

// The casts are needed because 0x88780078 does not fit a signed 32-bit integer, while HRESULT is
// signed. The low words are DirectSound's decimal codes 120 and 150.
constexpr HRESULT NODRIVER = (HRESULT)0x88780078;
constexpr HRESULT BUFFERLOST = (HRESULT)0x88780096;
constexpr GUID    IID_BUFFER8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
constexpr GUID    IID_LISTENER = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID    IID_PROPERTY_SET = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
constexpr GUID    EAX3_LISTENER = {0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
constexpr GUID    EAX4_CONTEXT = {0x1D4870AD, 0x0DEF, 0x43C0, {0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42}};
constexpr GUID    EAX5_CONTEXT = {0x57E13437, 0xB932, 0x4AB2, {0xB8, 0xBD, 0x52, 0x66, 0xC1, 0xA8, 0x87, 0xEE}};

// What the stand-in does and what it saw.
struct Faults {
  // Only a request for DSSCL_PRIORITY is refused; any other level still succeeds, so a caller can
  // fall back.
  bool    refusePriority = false;
  bool    oldDescriptionsOnly = false;  // only the 20-byte (DSBUFFERDESC1) size
  // Applies to secondary buffers other than the 16-byte probes, and is read at each creation, so a
  // test can set it after Init.
  HRESULT createResult = S_OK;          // of secondary buffers
  int     hardwareVoices = 0;           // hardware buffers that can be made
  // Each buffer fails once with this value and then locks normally. Because a successful lock does
  // not use up the failure, it can be set on a buffer that has been locked before.
  HRESULT lockResult = S_OK;            // the first lock's result
  HRESULT statusResult = S_OK;
  DWORD   speakerConfig = DSSPEAKER_STEREO;
  // Read at lock time, and applied only to whole-buffer locks of buffers made with
  // DSBCAPS_LOCHARDWARE. It must not exceed the buffer's size, because the unsigned subtraction in
  // Lock would wrap.
  DWORD   shortenLock = 0;              // bytes that new hardware buffers' locks give less
  bool    faultOnCommit = false;
  int     eaxLevel = 0;                 // property sets supported: 0, 3, 4 or 5
};

// Filled in by the fake objects and read by the tests. Tests clear it only before an Init, since
// the live hardware count in it must not be zeroed while such buffers exist: their destructors
// would take it below zero.
struct Seen {
  DWORD              cooperativeLevel = 0;
  bool               formatSet = false;
  DWORD              speakerSet = 0;
  std::vector<DWORD> descSizes;  // of every secondary creation
  std::vector<DWORD> descFlags;
  int                restores = 0;
  // DirectSound volumes run from -10000 to 0, so the starting 1 cannot be mistaken for a value the
  // device wrote.
  LONG               volume = 1, pan = 0;
  int                liveHardware = 0;
  GUID               lastSet{};
  ULONG              lastSetBytes = 0;
};

// Globals, because the device creates the fake objects itself and a test has no other way to reach
// them. SetUp clears both, so nothing carries over between tests.
Faults s_faults;
Seen   s_seen;

// A property set object that keeps no values, only the id and size of the last write. It starts
// with one reference, owned by whoever queried for it, and deletes itself when that count reaches
// zero.
struct FakeProps final : IKsPropertySet {
  ULONG refs = 1;
  STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override {
    // The count is copied first because the member is gone once the object has deleted itself.
    ULONG n = --refs;
    if (!n)
      delete this;
    return n;
  }
  STDMETHOD(Get)(REFGUID, ULONG, LPVOID, ULONG, LPVOID, ULONG, ULONG*) override { return E_NOTIMPL; }
  STDMETHOD(Set)(REFGUID set, ULONG, LPVOID, ULONG, LPVOID, ULONG bytes) override {
    s_seen.lastSet = set;
    s_seen.lastSetBytes = bytes;
    return S_OK;
  }
  // Support depends on the level a set belongs to and on s_faults.eaxLevel. At level 4,
  // EAX3_LISTENER passes (4 >= 3), EAX4_CONTEXT passes (4 >= 4) and EAX5_CONTEXT fails (4 >= 5).
  STDMETHOD(QuerySupport)(REFGUID set, ULONG, ULONG* support) override {
    // Only the first 32 bits of these ids are compared. Any id that is not listed here counts as
    // level 4 or 5, so an unknown set is reported as supported from level 4 on.
    bool eax45 = set.Data1 != EAX3_LISTENER.Data1 && set.Data1 != 0xA8FA6881 && set.Data1 != 0x0306A6A8 &&
                 set.Data1 != 0x0306A6A7;
    bool is5 = set == EAX5_CONTEXT || set.Data1 == 0x91F9590F || set.Data1 == 0x8F5F7ACA ||
               set.Data1 == 0x3C0F5252 || set.Data1 == 0xE2EB0EAA || set.Data1 == 0x5EDF82F0;
    bool ok = eax45 ? (is5 ? s_faults.eaxLevel >= 5 : s_faults.eaxLevel >= 4) : s_faults.eaxLevel >= 3;
    *support = ok ? 3 : 0;
    return ok ? S_OK : E_NOTIMPL;
  }
};

// Accepts every setting and ignores it; only the commit has behaviour. The getters return S_OK
// without writing their outputs, so code that reads values back would see its own old memory.
struct FakeListener final : IDirectSound3DListener {
  ULONG refs = 1;
  STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override {
    ULONG n = --refs;
    if (!n)
      delete this;
    return n;
  }
  STDMETHOD(GetAllParameters)(LPDS3DLISTENER) override { return S_OK; }
  STDMETHOD(GetDistanceFactor)(D3DVALUE*) override { return S_OK; }
  STDMETHOD(GetDopplerFactor)(D3DVALUE*) override { return S_OK; }
  STDMETHOD(GetOrientation)(D3DVECTOR*, D3DVECTOR*) override { return S_OK; }
  STDMETHOD(GetPosition)(D3DVECTOR*) override { return S_OK; }
  STDMETHOD(GetRolloffFactor)(D3DVALUE*) override { return S_OK; }
  STDMETHOD(GetVelocity)(D3DVECTOR*) override { return S_OK; }
  STDMETHOD(SetAllParameters)(LPCDS3DLISTENER, DWORD) override { return S_OK; }
  STDMETHOD(SetDistanceFactor)(D3DVALUE, DWORD) override { return S_OK; }
  STDMETHOD(SetDopplerFactor)(D3DVALUE, DWORD) override { return S_OK; }
  STDMETHOD(SetOrientation)(D3DVALUE, D3DVALUE, D3DVALUE, D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override { return S_OK; }
  STDMETHOD(SetPosition)(D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override { return S_OK; }
  STDMETHOD(SetRolloffFactor)(D3DVALUE, DWORD) override { return S_OK; }
  STDMETHOD(SetVelocity)(D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override { return S_OK; }
  // Raises a structured exception rather than a C++ one, as a faulting driver would, so the caller
  // needs structured handling to survive it. Exception flags of 0 make it continuable.
  STDMETHOD(CommitDeferredSettings)() override {
    if (s_faults.faultOnCommit)
      RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    return S_OK;
  }
};

// One object serves as IDirectSoundBuffer and IDirectSoundBuffer8 (the
// first's slots are the second's first ones).
struct FakeBuffer final : IDirectSoundBuffer8 {
  ULONG                refs = 1;
  DWORD                flags, bytes;
  WAVEFORMATEX         format{};
  std::vector<uint8_t> data;
  // playing changes only through Play and Stop, as no time passes here. firstLock stays true until
  // an injected failure has been delivered.
  bool                 playing = false, firstLock = true;
  // Hardware buffers are counted for as long as the object lives, not while it plays.
  // FakeDs::CreateSoundBuffer checks that count against hardwareVoices.
  FakeBuffer(DWORD f, DWORD b) : flags(f), bytes(b), data(b) {
    if (flags & DSBCAPS_LOCHARDWARE)
      ++s_seen.liveHardware;
  }
  ~FakeBuffer() {
    if (flags & DSBCAPS_LOCHARDWARE)
      --s_seen.liveHardware;
  }
  // The buffer itself answers for IDirectSoundBuffer8, while the listener and property set are new
  // objects on each call with their own counts. Releasing one of those therefore does not release
  // the buffer.
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
    if (iid == IID_BUFFER8) {
      ++refs;
      *out = this;
      return S_OK;
    }
    // As in DirectSound, the listener comes only from a primary buffer created with 3-D control.
    if (iid == IID_LISTENER && (flags & DSBCAPS_PRIMARYBUFFER) && (flags & DSBCAPS_CTRL3D)) {
      *out = static_cast<IDirectSound3DListener*>(new FakeListener);
      return S_OK;
    }
    if (iid == IID_PROPERTY_SET && s_faults.eaxLevel) {
      *out = static_cast<IKsPropertySet*>(new FakeProps);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override {
    ULONG n = --refs;
    if (!n)
      delete this;
    return n;
  }
  STDMETHOD(GetCaps)(LPDSBCAPS caps) override {
    caps->dwFlags = flags;
    caps->dwBufferBytes = bytes;
    return S_OK;
  }
  // The play position stays at 0 and the write position is not filled in, so nothing that depends
  // on playback progress can be tested with this object.
  STDMETHOD(GetCurrentPosition)(LPDWORD play, LPDWORD) override {
    *play = 0;
    return S_OK;
  }
  STDMETHOD(GetFormat)(LPWAVEFORMATEX f, DWORD, LPDWORD) override {
    *f = format;
    return S_OK;
  }
  STDMETHOD(GetVolume)(LPLONG) override { return S_OK; }
  STDMETHOD(GetPan)(LPLONG) override { return S_OK; }
  STDMETHOD(GetFrequency)(LPDWORD) override { return S_OK; }
  // The status is written even when an error is returned. A playing buffer with statusResult set
  // thus reports DSBSTATUS_PLAYING and a failure together, and the caller must look at the result
  // first.
  STDMETHOD(GetStatus)(LPDWORD status) override {
    *status = playing ? DSBSTATUS_PLAYING : 0;
    return s_faults.statusResult;
  }
  STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return S_OK; }
  // Gives out one region straight from the data vector. In a 100-byte buffer, offset 10 with 50
  // bytes yields data + 10 and length 50. Offset 80 with 50 bytes is refused, where DirectSound
  // would wrap the remainder into the second region.
  STDMETHOD(Lock)(DWORD offset, DWORD n, LPVOID* p1, LPDWORD l1, LPVOID* p2, LPDWORD l2, DWORD lockFlags) override {
    // The flag is cleared only here, so a retry on the same buffer succeeds while a new buffer
    // fails once again.
    if (firstLock && s_faults.lockResult != S_OK) {
      firstLock = false;
      return s_faults.lockResult;
    }
    // With this flag the caller's offset and size are ignored, so they need not be valid.
    if (lockFlags & DSBLOCK_ENTIREBUFFER) {
      offset = 0;
      n = bytes;
    }
    if (offset + n > bytes)
      return DSERR_INVALIDPARAM;
    *p1 = data.data() + offset;
    *l1 = n;
    // Only the reported length shrinks, for example from 100 to 90; the memory behind it keeps its
    // full size.
    if ((flags & DSBCAPS_LOCHARDWARE) && (lockFlags & DSBLOCK_ENTIREBUFFER))
      *l1 = n - s_faults.shortenLock;
    // The second region is optional for callers and comes back empty when asked for, since a lock
    // here does not wrap.
    if (p2)
      *p2 = nullptr;
    if (l2)
      *l2 = 0;
    return S_OK;
  }
  STDMETHOD(Play)(DWORD, DWORD, DWORD) override {
    playing = true;
    return S_OK;
  }
  STDMETHOD(SetCurrentPosition)(DWORD) override { return S_OK; }
  STDMETHOD(SetFormat)(LPCWAVEFORMATEX f) override {
    s_seen.formatSet = true;
    format = *f;
    return S_OK;
  }
  // Stored without a range check, so the tests see exactly the number the device passed and can
  // tell whether it was clamped.
  STDMETHOD(SetVolume)(LONG v) override {
    s_seen.volume = v;
    return S_OK;
  }
  STDMETHOD(SetPan)(LONG p) override {
    s_seen.pan = p;
    return S_OK;
  }
  STDMETHOD(SetFrequency)(DWORD) override { return S_OK; }
  STDMETHOD(Stop)() override {
    playing = false;
    return S_OK;
  }
  STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override { return S_OK; }
  // Succeeds each time and leaves the data alone; the tests only count the calls.
  STDMETHOD(Restore)() override {
    ++s_seen.restores;
    return S_OK;
  }
  STDMETHOD(SetFX)(DWORD, LPDSEFFECTDESC, LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(AcquireResources)(DWORD, DWORD, LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetObjectInPath)(REFGUID, DWORD, REFGUID, LPVOID*) override { return E_NOTIMPL; }
};

struct FakeDs final : IDirectSound8 {
  ULONG refs = 1;
  STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override {
    ULONG n = --refs;
    if (!n)
      delete this;
    return n;
  }
  // Checks the description size first, then handles primary buffers, and only then applies the
  // recording, the injected error and the hardware limit. A primary buffer therefore succeeds
  // whatever createResult and hardwareVoices say.
  STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out, IUnknown*) override {
    *out = nullptr;
    // The older size is accepted in both modes, the current one only while oldDescriptionsOnly is
    // false. A refused size returns before anything is recorded.
    if (desc->dwSize != sizeof(DSBUFFERDESC1) && (s_faults.oldDescriptionsOnly || desc->dwSize != sizeof(DSBUFFERDESC)))
      return DSERR_INVALIDPARAM;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      *out = reinterpret_cast<IDirectSoundBuffer*>(new FakeBuffer(desc->dwFlags, 0));
      return S_OK;
    }
    // The voice probes' 16-byte buffers are not recorded.
    if (desc->dwBufferBytes != 16) {
      // Recorded before the injected failure is returned, so failed creations are listed too.
      s_seen.descSizes.push_back(desc->dwSize);
      s_seen.descFlags.push_back(desc->dwFlags);
      if (s_faults.createResult != S_OK)
        return s_faults.createResult;
    }
    // With hardwareVoices at 4, four hardware buffers can be alive and a fifth gets
    // DSERR_ALLOCATED until one is released. The default of 0 refuses all hardware buffers. Probe
    // buffers count as well, so they must be released before real ones can use their places.
    if ((desc->dwFlags & DSBCAPS_LOCHARDWARE) && s_seen.liveHardware >= s_faults.hardwareVoices)
      return DSERR_ALLOCATED;
    FakeBuffer* b = new FakeBuffer(desc->dwFlags, desc->dwBufferBytes);
    if (desc->lpwfxFormat)
      b->format = *desc->lpwfxFormat;
    *out = reinterpret_cast<IDirectSoundBuffer*>(b);
    return S_OK;
  }
  STDMETHOD(GetCaps)(LPDSCAPS) override { return S_OK; }
  // Hands back the original with one more reference, unlike DirectSound, which makes a separate
  // buffer on shared memory. Tests use this to recognise a software duplicate: its pointer equals
  // the source's.
  STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER original, LPLPDIRECTSOUNDBUFFER out) override {
    original->AddRef();
    *out = original;
    return S_OK;
  }
  // A refused request leaves the recorded level alone, so the record holds the last level that was
  // accepted.
  STDMETHOD(SetCooperativeLevel)(HWND, DWORD level) override {
    if (level == DSSCL_PRIORITY && s_faults.refusePriority)
      return DSERR_ACCESSDENIED;
    s_seen.cooperativeLevel = level;
    return S_OK;
  }
  STDMETHOD(Compact)() override { return S_OK; }
  STDMETHOD(GetSpeakerConfig)(LPDWORD config) override {
    *config = s_faults.speakerConfig;
    return S_OK;
  }
  // Only recorded: GetSpeakerConfig keeps returning the configuration the test chose. A recorded 0
  // means no call was made, as the tests expect only DSSPEAKER_STEREO to be written.
  STDMETHOD(SetSpeakerConfig)(DWORD config) override {
    s_seen.speakerSet = config;
    return S_OK;
  }
  STDMETHOD(Initialize)(LPCGUID) override { return S_OK; }
  STDMETHOD(VerifyCertification)(LPDWORD) override { return S_OK; }
};

// The cast to the interface comes before the conversion to void*, so the caller can turn the
// pointer back into an IDirectSound8*. The new object's single reference passes to the caller.
long __stdcall CreateFake(const void*, void** ds, void*) {
  *ds = static_cast<IDirectSound8*>(new FakeDs);
  return S_OK;
}

// Reading empties the queue, so each call returns only the lines logged since the previous one.
// Characters are narrowed one by one, which keeps ASCII text intact and is enough for the searches
// here.
std::string LogSince(LogQueue* queue) {
  std::string text;
  int         severity;
  while (const wchar_t* t = LogQueueRead(queue, &severity)) {
    for (; *t; ++t)
      text += (char)*t;
    text += '\n';
  }
  return text;
}

// 16-bit mono: 22050 frames a second at 2 bytes each give 44100 bytes a second. The 100-byte
// sounds in these tests are thus 50 frames long.
SndWaveFormat Mono() { return {1, 1, 22050, 44100, 2, 16, 0}; }

// The device outlives each test, so the fixture has to undo the settings made on it and on the
// sound globals as well as its own.
class DsDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    s_faults = {};
    s_seen = {};
    // Any non-null address serves as the window, because the fake DirectSound ignores the handle
    // it is given.
    SndSetWindow(&window);
    DsDeviceSetCreateForTesting(CreateFake);
    log = LogQueueCreate(0);
  }
  void TearDown() override {
    // Comes first, while the replacement create function, the window and the log are still in
    // place. It also runs after tests that have already shut down or whose Init failed, so
    // Shutdown has to accept both.
    dev->Shutdown();
    dev->ClearSeriousError();
    dev->SetForceStereo(0);
    SndSetHardwareAcceleration(false);
    DsDeviceSetCreateForTesting(nullptr);
    SndSetWindow(nullptr);
    LogQueueDestroy(log);
  }
  SndDevice* dev = SndDsDevice();
  int        window = 0;
  LogQueue*  log = nullptr;
};

TEST_F(DsDeviceTest, CooperativeLevelAndPrimaryFormat) {
  for (bool refuse : {false, true}) {
    s_seen = {};
    s_faults.refusePriority = refuse;
    ASSERT_EQ(1, dev->Init());
    EXPECT_EQ(refuse ? (DWORD)DSSCL_NORMAL : (DWORD)DSSCL_PRIORITY, s_seen.cooperativeLevel);
    // The refused level leaves the primary format as DirectSound made it.
    EXPECT_EQ(!refuse, s_seen.formatSet);
    dev->Shutdown();
  }
}

TEST_F(DsDeviceTest, InitFailsWithoutWindow) {
  SndSetWindow(nullptr);
  EXPECT_EQ(0, dev->Init());
}

TEST_F(DsDeviceTest, SpeakerCodesAndForceStereo) {
  // The last two rows carry extra bits above the low byte, which alone names the layout.
  // DSSPEAKER_COMBINED puts its geometry in the high word, and 0x105 has the low byte 5,
  // DSSPEAKER_SURROUND, hence code 2.
  const struct {
    DWORD config;
    int   code;
  } cases[] = {{DSSPEAKER_QUAD, 1}, {DSSPEAKER_SURROUND, 2}, {DSSPEAKER_5POINT1, 3}, {DSSPEAKER_7POINT1, 4},
               {DSSPEAKER_STEREO, 0}, {DSSPEAKER_HEADPHONE, 0}, {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 5), 0},
               {0x105, 2}};
  for (auto c : cases) {
    s_faults.speakerConfig = c.config;
    // Forcing stereo must change what is written to DirectSound but not the reported code, which
    // still describes the user's speakers.
    for (int force : {0, 1}) {
      s_seen = {};
      dev->SetForceStereo(force);
      ASSERT_EQ(1, dev->Init());
      EXPECT_EQ(c.code, dev->GetSpeakerConfig()) << c.config;
      EXPECT_EQ(force ? (DWORD)DSSPEAKER_STEREO : 0u, s_seen.speakerSet);
      dev->Shutdown();
    }
  }
}

// A DirectSound that accepts only the older 20-byte descriptions: every
// later description uses 20 bytes.
TEST_F(DsDeviceTest, OlderDescriptionSizeIsKept) {
  s_faults.oldDescriptionsOnly = true;
  ASSERT_EQ(1, dev->Init());
  SndDevSound* s = dev->CreateSound(0, Mono(), 100, nullptr);
  ASSERT_TRUE(s);
  ASSERT_EQ(1u, s_seen.descSizes.size());
  EXPECT_EQ(sizeof(DSBUFFERDESC1), s_seen.descSizes[0]);
  dev->Release(s);
}

TEST_F(DsDeviceTest, NoDriverOnCreateIsASeriousError) {
  ASSERT_EQ(1, dev->Init());
  s_faults.createResult = NODRIVER;
  EXPECT_EQ(nullptr, dev->CreateSound(0, Mono(), 100, nullptr));
  EXPECT_EQ(1, dev->HasSeriousError());
  EXPECT_NE(std::string::npos, LogSince(log).find("DsDevice::CreateSound() failed 0x88780078"));
  // Without this the flag from the first failure would still be set, and the check after the
  // out-of-memory case would say nothing about that case.
  dev->ClearSeriousError();
  s_faults.createResult = DSERR_OUTOFMEMORY;
  EXPECT_EQ(nullptr, dev->CreateSound(0, Mono(), 100, nullptr));
  EXPECT_EQ(0, dev->HasSeriousError());
}

TEST_F(DsDeviceTest, NoDriverOnStatusIsASeriousError) {
  ASSERT_EQ(1, dev->Init());
  SndDevSound* s = dev->CreateSound(0, Mono(), 100, nullptr);
  dev->Play(SndPlayInfo{}, Mono(), s);
  EXPECT_EQ(1, dev->IsPlaying(s));
  // The buffer is still playing and still says so, which means the 0 expected next can come only
  // from the error result.
  s_faults.statusResult = NODRIVER;
  EXPECT_EQ(0, dev->IsPlaying(s));
  EXPECT_EQ(1, dev->HasSeriousError());
  dev->Release(s);
}

TEST_F(DsDeviceTest, LostBufferIsRestoredAndLockedAgain) {
  ASSERT_EQ(1, dev->Init());
  SndDevSound* s = dev->CreateSound(0, Mono(), 100, nullptr);
  // Set after creation so that the Lock below meets it: the first try returns BUFFERLOST, Restore
  // raises the count to 1, and the second try gives the 50 bytes.
  s_faults.lockResult = BUFFERLOST;
  void*    p1;
  uint32_t l1 = 0;
  EXPECT_EQ(1, dev->Lock(s, 10, 50, &p1, &l1, nullptr, nullptr));
  EXPECT_EQ(50u, l1);
  EXPECT_EQ(1, s_seen.restores);
  dev->Release(s);
  // Any other failure is not retried.
  s = dev->CreateSound(0, Mono(), 100, nullptr);
  // Needs the new sound made above, since the earlier buffer has already delivered its one
  // failure. The restore count staying at 1 shows that this error led to no restore.
  s_faults.lockResult = DSERR_INVALIDCALL;
  EXPECT_EQ(0, dev->Lock(s, 10, 50, &p1, &l1, nullptr, nullptr));
  EXPECT_EQ(1, s_seen.restores);
  dev->Release(s);
}

// A failed lock on creation logs and gives no sound.
TEST_F(DsDeviceTest, CreateWithDataLockFault) {
  ASSERT_EQ(1, dev->Init());
  // Passing data makes CreateSound lock the new buffer, and that lock is the one that fails.
  // DSERR_INVALIDCALL is code 50, logged as 0x88780032.
  s_faults.lockResult = DSERR_INVALIDCALL;
  const uint8_t data[100] = {1};
  EXPECT_EQ(nullptr, dev->CreateSound(0, Mono(), 100, data));
  EXPECT_NE(std::string::npos, LogSince(log).find("DsDev::CreateSound() lock failed 0x88780032"));
}

// The second fault while committing 3-D settings sets the serious error;
// each Init counts afresh, so a restart's first fault is logged only.
TEST_F(DsDeviceTest, CommitFaultsAndRestart) {
  const float at[3] = {0, 0, 0}, front[3] = {0, 1, 0};
  for (int start = 0; start < 2; ++start) {
    ASSERT_EQ(1, dev->Init());
    // Switched on only after Init, so a commit made during Init could not use up the first of the
    // two counted faults.
    s_faults.faultOnCommit = true;
    dev->UpdateListener(at, front);
    EXPECT_EQ(0, dev->HasSeriousError());
    EXPECT_EQ(1, DsDeviceListenerFaultsForTesting());
    // Taking the log here also empties it, so the search after the second update sees only that
    // update's lines.
    std::string text = LogSince(log);
    EXPECT_NE(std::string::npos, text.find("DirectSound initialization exception caught"));
    EXPECT_EQ(std::string::npos, text.find("CommitDeferredSettings"));
    dev->UpdateListener(at, front);
    EXPECT_EQ(1, dev->HasSeriousError());
    EXPECT_NE(std::string::npos,
              LogSince(log).find("DsDevice::UpdateListener(): Unhandled exception in CommitDeferredSettings()."));
    s_faults.faultOnCommit = false;
    dev->Shutdown();
    // The next pass expects no serious error after its first fault, so the flag set in this one
    // has to go.
    dev->ClearSeriousError();
  }
}

TEST_F(DsDeviceTest, PanAndVolumeValues) {
  ASSERT_EQ(1, dev->Init());
  SndDevSound* s = dev->CreateSound(SND_FLAG_PAN, Mono(), 100, nullptr);
  // Pan is scaled by 10000 and the fraction dropped: 0.33333 gives 3333.3 and then 3333. The
  // negative case catches rounding down, which would give -3334.
  const struct {
    float pan;
    LONG  expected;
  } pans[] = {{0.5f, 5000}, {-1.0f, -10000}, {1.0f, 10000}, {0.33333f, 3333}, {-0.33333f, -3333}};
  for (auto p : pans) {
    dev->SetPan(s, p.pan);
    EXPECT_EQ(p.expected, s_seen.pan) << p.pan;
  }
  // Below DirectSound's minimum of -10000, so it must arrive clamped. A value above the maximum of
  // 0 is a caller's error instead and stops the program, which EXPECT_DEATH checks in a child
  // process.
  dev->SetVolume(s, -20000);
  EXPECT_EQ(-10000, s_seen.volume);
  dev->SetVolume(s, -300);
  EXPECT_EQ(-300, s_seen.volume);
  EXPECT_DEATH(dev->SetVolume(s, 1), "volume <= DSBVOLUME_MAX");
  dev->Release(s);
}

// Hardware duplicates: counted while alive, up to the maximum, and filled
// with what both regions hold when the new buffer's lock gives less.
TEST_F(DsDeviceTest, HardwareDuplicates) {
  // Voices and acceleration are set before Init, because the device probes the hardware there.
  s_faults.hardwareVoices = 8;
  SndSetHardwareAcceleration(true);  // channel mode 1 (few 2-D voices)
  ASSERT_EQ(1u, SndGetChannelMode());
  ASSERT_EQ(1, dev->Init());
  std::vector<uint8_t> data(100);
  // Bytes 1 to 100, none of them zero, so any part of a duplicate left unfilled differs from the
  // source.
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = (uint8_t)(i + 1);
  SndDevSound* s3d = dev->CreateSound(SND_FLAG_3D, Mono(), 100, data.data());
  SndDevSound* s2d = dev->CreateSound(0, Mono(), 100, data.data());
  ASSERT_TRUE(s3d && s2d);
  // Set after both sources are filled, so they hold all 100 bytes and only locks made from here on
  // are shortened to 90.
  s_faults.shortenLock = 10;
  dev->SetMaxHardwareBuffers(2);
  SndDevSound* a = dev->DuplicateSound(s3d);
  SndDevSound* b = dev->DuplicateSound(s3d);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(2, dev->GetHardwareBufferCount());
  // Works because the device's sound pointer is the DirectSound buffer pointer itself.
  auto* fa = reinterpret_cast<FakeBuffer*>(a);
  EXPECT_TRUE(fa->flags & DSBCAPS_LOCHARDWARE);
  // Only the first 90 bytes are compared; the last 10 lie outside the length the duplicate's lock
  // reported.
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end() - 10),
            std::vector<uint8_t>(fa->data.begin(), fa->data.end() - 10));
  // At the maximum: a software duplicate sharing the old buffer.
  SndDevSound* c = dev->DuplicateSound(s3d);
  EXPECT_EQ(s3d, c);
  // A 2-D sound in channel mode 1: always software.
  SndDevSound* d = dev->DuplicateSound(s2d);
  EXPECT_EQ(s2d, d);
  EXPECT_EQ(2, dev->GetHardwareBufferCount());
  // a and b are objects of their own, so each release lowers the hardware count. c and d are
  // further references to the two sources, which live on until their own releases at the end.
  dev->Release(a);
  EXPECT_EQ(1, dev->GetHardwareBufferCount());
  dev->Release(b);
  dev->Release(c);
  dev->Release(d);
  EXPECT_EQ(0, dev->GetHardwareBufferCount());
  dev->Release(s3d);
  dev->Release(s2d);
}

// EAX 4 hardware with the default maximum 5: level 4 is reported, the
// EAX 3.0 listener set is written.
TEST_F(DsDeviceTest, EaxLevels) {
  // The reported level is the lower of the hardware's and the maximum: hardware 5 with maximum 4
  // gives 4. With no EAX at all nothing may be written, so the record must stay at 0 bytes.
  const struct {
    int hardware, max, reported;
    ULONG written;  // listener record bytes
  } cases[] = {{0, 5, 0, 0}, {3, 5, 3, 112}, {4, 5, 4, 112}, {5, 5, 5, 112}, {5, 4, 4, 112}, {4, 3, 3, 112}};
  for (auto c : cases) {
    s_faults.eaxLevel = c.hardware;
    s_faults.hardwareVoices = 4;
    // Clears the bytes written in the previous case; otherwise a case that writes nothing could
    // show an old 112.
    s_seen = {};
    dev->SetMaxEaxLevel(c.max);
    ASSERT_EQ(1, dev->Init());
    EXPECT_EQ(c.reported, dev->GetEaxLevel()) << c.hardware << " " << c.max;
    dev->SetEnvironment(SndEnvironment{});
    EXPECT_EQ(c.written, s_seen.lastSetBytes);
    if (c.written) {
      EXPECT_TRUE(s_seen.lastSet == EAX3_LISTENER);
    }
    dev->Shutdown();
  }
  // The maximum is kept in the device across tests, and TearDown does not reset it.
  dev->SetMaxEaxLevel(5);
}

// Through the engine: DSERR_NODRIVER from a buffer's status turns sound
// off at the next update, with one log line.
TEST_F(DsDeviceTest, NoDriverTurnsSoundOffWithOneLine) {
  SndTest::UseTestClock(20000);
  SndTest::StartEngine(dev);
  ASSERT_EQ(dev, SndGetDevice());
  SndTest::LogReader lines;
  SndDevSound*       s = dev->CreateSound(0, Mono(), 100, nullptr);
  s_faults.statusResult = NODRIVER;
  // This query is what meets the error; the engine acts on it only in the steps below.
  EXPECT_EQ(0, dev->IsPlaying(s));
  dev->Release(s);
  // One step is enough to switch to the null device. The other two show that the message is not
  // repeated.
  for (int i = 0; i < 3; ++i)
    SndTest::Step(16);
  EXPECT_EQ(SndNullDevice(), SndGetDevice());
  EXPECT_EQ(1u, lines.Count(L"A serious sound error occurred, turning off sound."));
  SndTest::StopEngine();
}

}  // namespace
