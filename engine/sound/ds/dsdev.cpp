// The DirectSound sound device. DirectSound 8 comes from "dsound.dll" by
// name; a device sound is the IDirectSoundBuffer8 itself and its reference
// count is DirectSound's. The device takes no lock: the game and decode
// threads call DirectSound's objects directly. Init and the commit of
// deferred 3-D settings run guarded against structured exceptions, which
// some drivers raise there.
#include "engine/sound/ds/dsdev.h"

#include <windows.h>

#include <mmsystem.h>
#include <winver.h>

#include <dsound.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "base/os/err.h"
#include "base/os/guard.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/sound/sndint.h"

namespace {

// The two codes DirectSound returns that this file reacts to by value: NODRIVER marks the whole
// device as failed, BUFFERLOST makes Lock restore the buffer and try again.
constexpr HRESULT NODRIVER = (HRESULT)0x88780078;
constexpr HRESULT BUFFERLOST = (HRESULT)0x88780096;
constexpr int     NAME_CHARS = 48;
constexpr int     PROBE_LIMIT = 256;

// Buffer description sizes: the full one and the older one without the 3-D
// algorithm (36 and 20 bytes in 32-bit programs).
constexpr DWORD DESC_FULL = sizeof(DSBUFFERDESC);
// Both sizes are kept because a runtime that refuses the longer record may still take the shorter
// one. CreatePrimary finds out which works and leaves the answer in s_descSize.
constexpr DWORD DESC_OLD = sizeof(DSBUFFERDESC1);

constexpr GUID IID_BUFFER8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
constexpr GUID IID_LISTENER = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID IID_BUFFER3D = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID IID_PROPERTY_SET = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
constexpr GUID DEFAULT_PLAYBACK = {0xDEF00000, 0x9C6D, 0x47ED, {0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03}};
constexpr GUID ALG_NO_VIRTUALIZATION = {0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
constexpr GUID ALG_HARDWARE = {0, 0, 0, {0, 0, 0, 0, 0, 0xC0, 0, 0}};

constexpr GUID EAX2_LISTENER = {0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
constexpr GUID EAX2_BUFFER = {0x0306A6A7, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
constexpr GUID EAX3_LISTENER = {0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
constexpr GUID EAX3_BUFFER = {0xA8FA6881, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
constexpr GUID EAX4_CONTEXT = {0x1D4870AD, 0x0DEF, 0x43C0, {0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42}};
constexpr GUID EAX4_SLOTS[4] = {
    {0xC4D79F1E, 0xF1AC, 0x436B, {0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69}},
    {0x08C00E96, 0x74BE, 0x4491, {0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17}},
    {0x1D433B88, 0xF0F6, 0x4637, {0x91, 0x9F, 0x60, 0xE7, 0xE6, 0x9B, 0x5E, 0xDD}},
    {0xEFFF08EA, 0xC7D8, 0x44AB, {0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64}}};
constexpr GUID EAX4_SOURCE = {0x1B86B823, 0x22DF, 0x4EAE, {0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27}};
constexpr GUID EAX5_CONTEXT = {0x57E13437, 0xB932, 0x4AB2, {0xB8, 0xBD, 0x52, 0x66, 0xC1, 0xA8, 0x87, 0xEE}};
constexpr GUID EAX5_SLOTS[4] = {
    {0x91F9590F, 0xC388, 0x407A, {0x84, 0xB0, 0x1B, 0xAE, 0x0E, 0xF7, 0x1A, 0xBC}},
    {0x8F5F7ACA, 0x9608, 0x4965, {0x81, 0x37, 0x82, 0x13, 0xC7, 0xB9, 0xD9, 0xDE}},
    {0x3C0F5252, 0x9834, 0x46F0, {0xA0, 0x30, 0x0A, 0x30, 0xC4, 0xA0, 0x0A, 0x30}},
    {0xE2EB0EAA, 0xE806, 0x45E7, {0x9F, 0x86, 0x06, 0xC1, 0x57, 0x1A, 0x6F, 0xA3}}};
constexpr GUID EAX5_SOURCE = {0x5EDF82F0, 0x24A7, 0x4F38, {0x8E, 0x64, 0x2F, 0x09, 0xCA, 0x05, 0xDE, 0xE1}};

// These must match the signatures and calling convention of the dsound.dll exports, since the
// addresses from GetProcAddress are cast to them unchecked.
typedef HRESULT(WINAPI* CreateProc)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);
typedef HRESULT(WINAPI* EnumerateProc)(LPDSENUMCALLBACKA, LPVOID);
typedef HRESULT(WINAPI* DeviceIdProc)(LPCGUID, LPGUID);

HMODULE                 s_library;
// Set by InitBody and cleared by Shutdown. A null s_ds makes CreateSound and DuplicateSound return
// null.
IDirectSound8*          s_ds;
IDirectSoundBuffer*     s_primary;
// Null when there is no 3-D primary buffer. CreateSound, Play, SetPosition, UpdateListener and
// SetEnvironment all test it, so a null listener turns 3-D sound off without an error.
IDirectSound3DListener* s_listener;
// A small hardware 3-D buffer that is never played. It exists to carry s_props, the property set
// through which EAX support is queried and the listener's environment is set.
IDirectSoundBuffer8*    s_probe;
IKsPropertySet*         s_props;
DWORD                   s_descSize = DESC_FULL;
// Becomes 1 when a call reports NODRIVER or when committing the listener has faulted twice. It
// stays set until ClearSeriousError; Init does not reset it.
std::atomic<int>        s_seriousError{0};
std::atomic<int>        s_listenerFaults{0};
// Raised when CreateSound or DuplicateSound makes a buffer in hardware and lowered in Release with
// the last reference. DuplicateSound compares it with s_maxHwBuffers.
std::atomic<int>        s_hwBuffers{0};
int                     s_maxHwBuffers = 256;
// s_detectedEax is what the driver offers under the cap s_maxEax and can be 4 or 5. s_eaxLevel is
// the level the Set calls really use and goes no higher than 3.
int                     s_detectedEax, s_maxEax = 5, s_eaxLevel;
int                     s_hw2d, s_hw3d, s_speakerCode, s_forceStereo;
float                   s_minScale = 0.15f, s_maxScale = 15.0f, s_defaultMinDistance = 600.0f, s_rolloff = 1.0f;
char                    s_deviceName[NAME_CHARS], s_vendorName[NAME_CHARS];
// Survives Shutdown, so the device report is built at most once per process and a restart keeps
// the names found the first time.
bool                    s_enumerated;
int                     s_deviceCount;
// Windows 9x's file functions are the narrow ones only.
const bool              s_narrowFiles = (int32_t)GetVersion() < 0;
DsCreateProc            s_createForTesting;

// A handle is the buffer pointer under another type, so these casts hold only for handles this
// device returned. Neither touches the reference count.
IDirectSoundBuffer8* Dsb(SndDevSound* sound) { return reinterpret_cast<IDirectSoundBuffer8*>(sound); }
SndDevSound*         Snd(IDirectSoundBuffer8* buffer) { return reinterpret_cast<SndDevSound*>(buffer); }

// Keeps at most 47 characters and always terminates: a 60-character description loses its last 13.
// The source must not be null.
void CopyName(char (&to)[NAME_CHARS], const char* from) {
  size_t n = strnlen(from, NAME_CHARS - 1);
  memcpy(to, from, n);
  to[n] = 0;
}

// Clearing the pointer makes a second call harmless, so Shutdown can run twice or after an Init
// that stopped half way.
template <class T>
void ReleaseAndClear(T*& p) {
  if (p)
    p->Release();
  p = nullptr;
}

// The derived fields must agree with the others or DirectSound refuses the format: 1 channel of 16
// bits is 2 bytes a frame, and 44100 * 2 = 88200 bytes a second.
WAVEFORMATEX MonoFormat() {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 1;
  f.nSamplesPerSec = 44100;
  f.nAvgBytesPerSec = 88200;
  f.nBlockAlign = 2;
  f.wBitsPerSample = 16;
  return f;
}

// Hardware voices of one kind: buffers made until one fails or 256 exist.
int ProbeVoices(bool check3D, bool check2D) {
  ASSERTMSG(check3D || check2D, "check3D || check2D");
  WAVEFORMATEX         format = MonoFormat();
  DSBUFFERDESC         desc{};
  desc.dwSize = s_descSize;
  // Both masks ask for a hardware buffer with volume, frequency and exact position. The first adds
  // 3-D control and the second pan, which DirectSound does not allow together. If both arguments
  // are true, the 3-D kind is probed.
  desc.dwFlags = check3D ? 0x100B4 : 0x100E4;
  desc.dwBufferBytes = 16;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer8* made[PROBE_LIMIT];
  int                  count = 0;
  // The buffers are all held until the loop ends. Releasing each one at once would free its voice
  // again and the count would run to the limit on one voice.
  while (count < PROBE_LIMIT) {
    IDirectSoundBuffer* b = nullptr;
    if (FAILED(s_ds->CreateSoundBuffer(&desc, &b, nullptr)) || !b)
      break;
    void* b8 = nullptr;
    HRESULT hr = b->QueryInterface(IID_BUFFER8, &b8);
    // QueryInterface added its own reference, so dropping the first one leaves the buffer held by
    // b8 alone, or frees it if the query failed.
    b->Release();
    if (FAILED(hr) || !b8)
      break;
    made[count++] = static_cast<IDirectSoundBuffer8*>(b8);
  }
  for (int i = 0; i < count; ++i)
    made[i]->Release();
  return count;
}

void CreateEaxProbe() {
  WAVEFORMATEX format = MonoFormat();
  DSBUFFERDESC desc{};
  desc.dwSize = DESC_FULL;
  // The buffer has to be 3-D and in hardware, because the EAX property sets are answered by the
  // driver behind such a buffer.
  desc.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_LOCHARDWARE;
  desc.dwBufferBytes = 16;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* b = nullptr;
  if (FAILED(s_ds->CreateSoundBuffer(&desc, &b, nullptr)) || !b)
    return;
  void* b8 = nullptr;
  HRESULT hr = b->QueryInterface(IID_BUFFER8, &b8);
  b->Release();
  if (FAILED(hr) || !b8)
    return;
  s_probe = static_cast<IDirectSoundBuffer8*>(b8);
  void* props = nullptr;
  if (FAILED(s_probe->QueryInterface(IID_PROPERTY_SET, &props)) || !props) {
    // The probe is of no use without its property set, so it goes too. SetEnvironment likewise
    // drops the two together.
    ReleaseAndClear(s_probe);
    return;
  }
  s_props = static_cast<IKsPropertySet*>(props);
}

// Needs a non-null s_props. The low two bits of the answer are get and set, and both are required:
// a property that can only be set answers 2, and 2 & 3 is not 3.
bool Supported(const GUID& set, ULONG id) {
  ULONG support = 0;
  return SUCCEEDED(s_props->QuerySupport(set, id, &support)) && (support & 3) == 3;
}

// EAX 4 and 5 share one shape: a context, four effect slots and a source. One missing slot is
// enough to reject the level.
bool Eax45(const GUID& context, const GUID (&slots)[4], const GUID& source) {
  if (!Supported(context, 1) || !Supported(source, 1))
    return false;
  for (const GUID& slot : slots)
    if (!Supported(slot, 0x10001))
      return false;
  return true;
}

void DetectEax() {
  s_detectedEax = 0;
  if (!s_ds || !s_props)
    return;
  // Goes from the highest level down, and a level above the cap falls through to the next. With
  // s_maxEax at 3 on a driver that offers everything, the first two tests fail on the cap and the
  // third gives 3. Level 1 is not probed, so the result is 0 or 2 to 5.
  if (Eax45(EAX5_CONTEXT, EAX5_SLOTS, EAX5_SOURCE) && s_maxEax > 4)
    s_detectedEax = 5;
  else if (Eax45(EAX4_CONTEXT, EAX4_SLOTS, EAX4_SOURCE) && s_maxEax > 3)
    s_detectedEax = 4;
  else if (Supported(EAX3_LISTENER, 1) && Supported(EAX3_BUFFER, 1) && s_maxEax > 2)
    s_detectedEax = 3;
  else if (Supported(EAX2_LISTENER, 1) && Supported(EAX2_BUFFER, 1) && s_maxEax > 1)
    s_detectedEax = 2;
}

// The device report, built by the enumeration callback.
struct Report {
  char         text[2048];
  // The length of the text without its terminator, at most 2047.
  size_t       used;
  // May be null if the library lacks the function. EnumDevice then counts devices but describes
  // none.
  DeviceIdProc getDeviceId;
};

void Append(Report* r, const char* format, ...) {
  if (r->used >= sizeof r->text - 1)
    return;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(r->text + r->used, sizeof r->text - r->used, format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, not what fitted, so the sum is clamped. With 2000 used
  // and a 100-character line, 47 characters are stored, used becomes 2047 and later calls return
  // at once.
  if (n > 0)
    r->used = std::min(sizeof r->text - 1, r->used + (size_t)n);
}

// The driver file's version block (at most 8,192 bytes) into `block`.
bool ReadVersionBlock(const char* module, char (&block)[8192]) {
  if (s_narrowFiles) {
    char path[MAX_PATH];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    if (!n || n >= MAX_PATH)
      return false;
    // A return value equal to the space left already means the text was cut, so >= refuses a
    // shortened path instead of opening the wrong file.
    if (snprintf(path + n, MAX_PATH - n, "\\drivers\\%s", module) >= (int)(MAX_PATH - n))
      return false;
    DWORD handle = 0, size = GetFileVersionInfoSizeA(path, &handle);
    return size && size <= sizeof block && GetFileVersionInfoA(path, 0, size, block);
  }
  wchar_t path[MAX_PATH];
  UINT    n = GetSystemDirectoryW(path, MAX_PATH);
  if (!n || n >= MAX_PATH)
    return false;
  // %hs takes the narrow module name into the wide path. A negative result means the path did not
  // fit.
  if (_snwprintf(path + n, MAX_PATH - n, L"\\drivers\\%hs", module) < 0)
    return false;
  // _snwprintf writes no terminator when the text fills the space exactly, so the last element is
  // set by hand.
  path[MAX_PATH - 1] = 0;
  DWORD handle = 0, size = GetFileVersionInfoSizeW(path, &handle);
  // A block larger than the buffer is refused, not cut, and the caller then leaves the device
  // undescribed.
  return size && size <= sizeof block && GetFileVersionInfoW(path, 0, size, block);
}

// Called by DirectSound once per device. Every path returns TRUE because FALSE would end the
// enumeration and leave s_deviceCount short.
BOOL CALLBACK EnumDevice(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID context) {
  Report* r = static_cast<Report*>(context);
  // DirectSound lists the primary driver first with a null GUID. It stands for a device that is
  // listed again under its own GUID, so it is not counted.
  if (!guid || !description || !module)
    return TRUE;
  ++s_deviceCount;
  GUID def{};
  // GetDeviceID turns the default-playback GUID into that of the real device, which is the one
  // form that can be compared with the enumerated GUIDs.
  if (!r->getDeviceId || FAILED(r->getDeviceId(&DEFAULT_PLAYBACK, &def)) || memcmp(&def, guid, sizeof def))
    return TRUE;
  // Static to keep 8 KB off the stack. The pointers VerQueryValueA returns below point into this
  // block, so they are good only until it is read again.
  static char block[8192];
  if (!ReadVersionBlock(module, block))
    return TRUE;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT              len = 0;
  if (!VerQueryValueA(block, "\\", reinterpret_cast<void**>(&fixed), &len) || !fixed || len < sizeof *fixed)
    return TRUE;
  Append(r, "Description  = %s\r\nModule       = %s\r\nVersion (MS) = 0x%08x\r\nVersion (LS) = 0x%08x\r\n", description,
         module, (unsigned)fixed->dwFileVersionMS, (unsigned)fixed->dwFileVersionLS);
  CopyName(s_deviceName, description);
  WORD* translation = nullptr;
  // The company name is looked up under a fixed key, 040904b0, so the file's first translation has
  // to be that pair: 1033 is 0x0409 and 1200 is 0x04B0. For other languages the vendor stays
  // "Unknown Vendor".
  if (VerQueryValueA(block, "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len) &&
      translation && len >= 4 && translation[0] == 1033 && translation[1] == 1200) {
    char* company = nullptr;
    if (VerQueryValueA(block, "\\StringFileInfo\\040904b0\\CompanyName", reinterpret_cast<void**>(&company), &len) &&
        company && len) {
      char bounded[256];
      // The precision stops the read at the length the version block gave, so the value needs no
      // terminator of its own. At most 255 characters are kept, and CopyName cuts them to 47.
      snprintf(bounded, sizeof bounded, "%.*s", (int)std::min<UINT>(len, 255), company);
      Append(r, "Company      = %s\r\n", bounded);
      CopyName(s_vendorName, bounded);
    }
  }
  return TRUE;
}

void EnumerateAndReport() {
  auto enumerate = reinterpret_cast<EnumerateProc>(reinterpret_cast<void*>(GetProcAddress(s_library, "DirectSoundEnumerateA")));
  if (!enumerate)
    return;
  // Set before the enumeration, so both names are readable even if it fails or the default device
  // is not matched.
  CopyName(s_deviceName, "Unknown Device");
  CopyName(s_vendorName, "Unknown Vendor");
  static Report report;
  report = {};
  report.getDeviceId = reinterpret_cast<DeviceIdProc>(reinterpret_cast<void*>(GetProcAddress(s_library, "GetDeviceID")));
  if (FAILED(enumerate(EnumDevice, &report)))
    return;
  static const char* const EAX_NAMES[] = {"None", "EAX 1", "EAX 2", "EAX 3", "EAX 4", "EAX 5"};
  // Uses the probed voice counts and EAX level, so it must run after them. s_detectedEax is 0 to
  // 5, which matches the six names.
  Append(&report, "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count = %i\r\n", s_hw3d, s_hw2d,
         EAX_NAMES[s_detectedEax], s_deviceCount);
  LogMsg(1, "Sound device information:\r\n%s", report.text);
  ErrReportAddSection("DirectSound Device Info", report.text);
}

// Tries the current record size and then the old one. Success with the old size is remembered in
// s_descSize, so later buffers are described the same way. On failure s_primary is null.
HRESULT CreatePrimary(DWORD flags) {
  // Size and format stay zero, as DirectSound demands for a primary buffer. Its format is set
  // afterwards with SetFormat.
  DSBUFFERDESC desc{};
  desc.dwSize = s_descSize;
  desc.dwFlags = flags;
  HRESULT hr = s_ds->CreateSoundBuffer(&desc, &s_primary, nullptr);
  if (SUCCEEDED(hr))
    return hr;
  s_primary = nullptr;
  desc.dwSize = DESC_OLD;
  hr = s_ds->CreateSoundBuffer(&desc, &s_primary, nullptr);
  if (SUCCEEDED(hr))
    s_descSize = DESC_OLD;
  else
    s_primary = nullptr;
  return hr;
}

// The body of Init, run guarded: no destructors in its frames.
void InitBody(void* param) {
  // The result stays 0 until the last step, so every early return, and an exception as well,
  // counts as failure.
  int* result = static_cast<int*>(param);
  *result = 0;
  // SetCooperativeLevel needs a window, so there is no device before the game has one.
  if (!SndGetWindow())
    return;
  CreateProc create = reinterpret_cast<CreateProc>(s_createForTesting);
  // Loaded even when a test supplies the create function, because EnumerateAndReport looks up its
  // functions in this module. In that case a failed load does not end Init.
  s_library = LoadLibraryA("dsound.dll");
  if (!create) {
    if (!s_library)
      return;
    create = reinterpret_cast<CreateProc>(reinterpret_cast<void*>(GetProcAddress(s_library, "DirectSoundCreate8")));
    if (!create)
      return;
  }
  if (FAILED(create(&DEFAULT_PLAYBACK, &s_ds, nullptr)) || !s_ds) {
    s_ds = nullptr;
    return;
  }
  // A restart tries the full record again, whatever the last run settled on.
  s_descSize = DESC_FULL;
  DWORD config = 0;
  s_speakerCode = 0;
  if (SUCCEEDED(s_ds->GetSpeakerConfig(&config))) {
    // The low byte is the speaker layout and the higher bits can hold the stereo angle, so they
    // are masked off. Quad (3) gives 1, surround (5) gives 2, 5.1 (6) gives 3 and 7.1 (7) gives 4;
    // stereo, headphones and mono give 0.
    switch (config & 0xFF) {
      case 3: s_speakerCode = 1; break;
      case 5: s_speakerCode = 2; break;
      case 6: s_speakerCode = 3; break;
      case 7: s_speakerCode = 4; break;
      default: s_speakerCode = 0; break;
    }
  }
  // Comes after the read above, so s_speakerCode still tells the layout that was found, not the
  // forced one.
  if (s_forceStereo)
    s_ds->SetSpeakerConfig(DSSPEAKER_STEREO);
  HWND window = static_cast<HWND>(SndGetWindow());
  // The priority level is what allows SetFormat on the primary buffer. With the normal level the
  // device still works, in the format it already has.
  bool priority = SUCCEEDED(s_ds->SetCooperativeLevel(window, DSSCL_PRIORITY));
  if (!priority)
    s_ds->SetCooperativeLevel(window, DSSCL_NORMAL);
  bool primary3d = SUCCEEDED(CreatePrimary(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D));
  // Without a 3-D primary buffer there is no listener, and the device goes on with plain 2-D
  // sound.
  if (!primary3d && FAILED(CreatePrimary(DSBCAPS_PRIMARYBUFFER)))
    return;
  if (primary3d) {
    void* listener = nullptr;
    if (SUCCEEDED(s_primary->QueryInterface(IID_LISTENER, &listener)) && listener) {
      s_listener = static_cast<IDirectSound3DListener*>(listener);
      // The factor is metres per unit, so one game unit is an inch. Both deferred settings take
      // effect with the first commit in UpdateListener.
      s_listener->SetDistanceFactor(0.0254f, DS3D_DEFERRED);
      s_listener->SetRolloffFactor(s_rolloff, DS3D_DEFERRED);
    }
  }
  if (priority) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.nAvgBytesPerSec = 176400;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    s_primary->SetFormat(&format);
  }
  // A looping primary buffer keeps the mixer running, which avoids stopping and starting it
  // whenever the last sound ends and a new one begins.
  s_primary->Play(0, 0, DSBPLAY_LOOPING);
  // The probes use s_descSize, so they must follow CreatePrimary. DetectEax in turn needs the
  // property set made by CreateEaxProbe.
  s_hw3d = ProbeVoices(true, false);
  s_hw2d = ProbeVoices(false, true);
  CreateEaxProbe();
  DetectEax();
  if (!s_enumerated) {
    s_enumerated = true;
    EnumerateAndReport();
  }
  // The highest record this file can send is the EAX 3.0 one. A driver with level 5 and a cap of 5
  // is reported as 5 but driven at 3.
  s_eaxLevel = std::min({s_detectedEax, s_maxEax, 3});
  *result = 1;
}

// Run through OsGuardedCall from UpdateListener, which has already checked the listener for null.
void CommitBody(void*) { s_listener->CommitDeferredSettings(); }

// Volumes are hundredths of a decibel, from 0 at full down to -10000 for silence. A quieter value
// such as -12000 is raised to -10000, because DirectSound rejects anything outside the range.
void SetVolumeOf(IDirectSoundBuffer8* dsb, int32_t mb) {
  ASSERTMSG(dsb, "dsb");
  ASSERTMSG(mb <= DSBVOLUME_MAX, "volume <= DSBVOLUME_MAX");
  dsb->SetVolume(std::max(mb, (int32_t)DSBVOLUME_MIN));
}

// Maps -1..1 to DirectSound's -10000..10000: 0.25 becomes 2500. Nothing is clamped here, so
// callers must stay in that range.
LONG PanOf(float pan) { return (LONG)(pan * 20000.0f * 0.5f); }

// May be given any result, success included. Other failures concern one sound and leave the device
// usable.
void NoteFailure(HRESULT hr) {
  if (hr == NODRIVER)
    s_seriousError = 1;
}

// Handed to the driver as raw bytes, so field order and size are fixed: 14 fields of 4 bytes make
// 56. SetEnvironment fills it by position, so moving a field would also misplace values there
// without a compile error.
struct Eax2Listener {
  int32_t room, roomHf;
  float   roomRolloff, decayTime, decayHfRatio;
  int32_t reflections;
  float   reflectionsDelay;
  int32_t reverb;
  float   reverbDelay;
  uint32_t environment;
  float   environmentSize, diffusion, airAbsorptionHf;
  uint32_t flags;
};
static_assert(sizeof(Eax2Listener) == 56, "the EAX 2.0 listener record is 56 bytes");

// Order and size are part of the driver interface: 28 values of 4 bytes, counting each pan vector
// as three.
struct Eax3Listener {
  uint32_t environment;
  float    environmentSize, diffusion;
  int32_t  room, roomHf, roomLf;
  float    decayTime, decayHfRatio, decayLfRatio;
  int32_t  reflections;
  float    reflectionsDelay, reflectionsPan[3];
  int32_t  reverb;
  float    reverbDelay, reverbPan[3];
  float    echoTime, echoDepth, modulationTime, modulationDepth, airAbsorptionHf, hfReference, lfReference,
      roomRolloff;
  uint32_t flags;
};
static_assert(sizeof(Eax3Listener) == 112, "the EAX 3.0 listener record is 112 bytes");

// Filled by position in SetSourceEnvironment, so the order here and there must stay the same.
struct Eax2Buffer {
  int32_t direct, directHf, room, roomHf;
  float   roomRolloff;
  int32_t obstruction;
  float   obstructionLfRatio;
  int32_t occlusion;
  float   occlusionLfRatio, occlusionRoomRatio;
  int32_t outsideVolumeHf;
  float   airAbsorption;
  uint32_t flags;
};
static_assert(sizeof(Eax2Buffer) == 52, "the EAX 2.0 buffer record is 52 bytes");

// Also filled by position. It differs from the EAX 2.0 record in the middle as well as at the end,
// so neither can be passed in place of the other.
struct Eax3Buffer {
  int32_t direct, directHf, room, roomHf, obstruction;
  float   obstructionLfRatio;
  int32_t occlusion;
  float   occlusionLfRatio, occlusionRoomRatio, occlusionDirectRatio;
  int32_t exclusion;
  float   exclusionLfRatio;
  int32_t outsideVolumeHf;
  float   doppler, rolloff, roomRolloff, airAbsorption;
  uint32_t flags;
};
static_assert(sizeof(Eax3Buffer) == 72, "the EAX 3.0 buffer record is 72 bytes");

// Holds no fields: its state is in the variables above, so a second instance would drive the same
// device.
class DsDevice final : public SndDevice {
 public:
  void AddRef(SndDevSound* sound) override {
    ASSERTMSG(sound, "dsb");
    Dsb(sound)->AddRef();
  }

  // Returns a handle with one reference, which the caller gives back through Release, or null on
  // failure. With null data the buffer is left for the caller to fill through Lock and Unlock.
  SndDevSound* CreateSound(uint32_t flags, const SndWaveFormat& format, uint32_t bytes, const void* data) override {
    WAVEFORMATEX wave;
    // Copies the bytes as they are, so SndWaveFormat must have the layout of WAVEFORMATEX and be
    // at least as large.
    memcpy(&wave, &format, sizeof wave);
    DSBUFFERDESC desc{};
    desc.dwSize = s_descSize;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &wave;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
    bool hardware = false;
    if (flags & SND_FLAG_STREAMING) {
      desc.dwFlags |= DSBCAPS_GETCURRENTPOSITION2;
      // Only streamed sounds in channel mode 0 are made in hardware here. The others are placed in
      // software, and DuplicateSound may later make hardware copies of them.
      if (SndGetChannelMode() == 0) {
        hardware = true;
        desc.dwFlags |= DSBCAPS_LOCHARDWARE;
        desc.guid3DAlgorithm = ALG_HARDWARE;
      } else {
        desc.dwFlags |= DSBCAPS_LOCSOFTWARE;
      }
    } else {
      desc.dwFlags |= DSBCAPS_LOCSOFTWARE;
    }
    if (flags & SND_FLAG_PITCH)
      desc.dwFlags |= DSBCAPS_CTRLFREQUENCY;
    // 3-D wins over pan because DirectSound refuses a buffer with both. A 3-D sound without a
    // listener becomes a plain one, with pan if that was asked for too.
    if ((flags & SND_FLAG_3D) && s_listener) {
      desc.dwFlags |= DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE;
      if (!hardware)
        desc.guid3DAlgorithm = SndGetQuality() <= 2 ? ALG_NO_VIRTUALIZATION : ALG_HARDWARE;
    } else if (flags & SND_FLAG_PAN) {
      desc.dwFlags |= DSBCAPS_CTRLPAN;
    }
    IDirectSoundBuffer* first = nullptr;
    // A device that is not initialised takes the same failure path as a refused buffer.
    HRESULT             hr = s_ds ? s_ds->CreateSoundBuffer(&desc, &first, nullptr) : DSERR_UNINITIALIZED;
    void*               b8 = nullptr;
    if (SUCCEEDED(hr) && first) {
      hr = first->QueryInterface(IID_BUFFER8, &b8);
      first->Release();
    }
    if (FAILED(hr) || !b8) {
      // Checks for the lost driver before returning, so HasSeriousError can tell the caller that
      // the device, not this sound, is at fault.
      NoteFailure(hr);
      LogMsg(2, "DsDevice::CreateSound() failed %#x", (unsigned)hr);
      return nullptr;
    }
    IDirectSoundBuffer8* dsb = static_cast<IDirectSoundBuffer8*>(b8);
    if (data) {
      void *p1 = nullptr, *p2 = nullptr;
      DWORD l1 = 0, l2 = 0;
      // Locking from offset 0 for the whole length cannot wrap, so all the data goes to the first
      // region and the second is unlocked with length 0.
      hr = dsb->Lock(0, bytes, &p1, &l1, &p2, &l2, 0);
      if (FAILED(hr)) {
        LogMsg(2, "DsDev::CreateSound() lock failed %#x", (unsigned)hr);
        dsb->Release();
        return nullptr;
      }
      // The locked length is never more than the data asked for.
      memcpy(p1, data, std::min<DWORD>(l1, bytes));
      hr = dsb->Unlock(p1, l1, p2, 0);
      if (FAILED(hr))
        LogMsg(0, "DsDev::CreateSound() unlock failed %#x", (unsigned)hr);
    }
    // Counted only now, when the sound is sure to be returned: a buffer dropped after a failed
    // lock above must not stay in the count.
    if (hardware)
      ++s_hwBuffers;
    return Snd(dsb);
  }

  // The order matters: the interfaces and buffers go before the device they came from, and the
  // library last, since the code of their methods lives in it.
  void Shutdown() override {
    ReleaseAndClear(s_probe);
    ReleaseAndClear(s_props);
    ReleaseAndClear(s_listener);
    ReleaseAndClear(s_primary);
    ReleaseAndClear(s_ds);
    if (s_library)
      FreeLibrary(s_library);
    s_library = nullptr;
  }

  // Tries a hardware copy with its own sample memory first, then a DirectSound duplicate that
  // shares the original's memory. The original is left as it was, and the result has its own
  // reference.
  SndDevSound* DuplicateSound(SndDevSound* sound) override {
    ASSERTMSG(sound, "old_dsb");
    IDirectSoundBuffer8* old = Dsb(sound);
    DSBCAPS              caps{};
    caps.dwSize = sizeof caps;
    old->GetCaps(&caps);
    const uint32_t mode = SndGetChannelMode();
    // Mode 2 never tries hardware, mode 1 only for 3-D sounds, mode 0 always, and each only below
    // the limit. A 2-D sound in mode 1 therefore goes straight to the shared duplicate.
    const bool     tryHardware = !(mode == 2 || (mode == 1 && !(caps.dwFlags & DSBCAPS_CTRL3D)) ||
                               s_hwBuffers.load() >= s_maxHwBuffers);
    if (tryHardware && s_ds) {
      WAVEFORMATEX wave{};
      old->GetFormat(&wave, sizeof wave, nullptr);
      DSBUFFERDESC desc{};
      desc.dwSize = s_descSize;
      // The location flag is swapped, not added, because a buffer cannot be asked for in software
      // and hardware at once. The other abilities carry over.
      desc.dwFlags = (caps.dwFlags & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE;
      desc.dwBufferBytes = caps.dwBufferBytes;
      desc.lpwfxFormat = &wave;
      IDirectSoundBuffer* first = nullptr;
      void*               b8 = nullptr;
      if (SUCCEEDED(s_ds->CreateSoundBuffer(&desc, &first, nullptr)) && first) {
        first->QueryInterface(IID_BUFFER8, &b8);
        first->Release();
      }
      if (b8) {
        IDirectSoundBuffer8* copy = static_cast<IDirectSoundBuffer8*>(b8);
        void *n1 = nullptr, *n2 = nullptr, *o1 = nullptr, *o2 = nullptr;
        DWORD nl1 = 0, nl2 = 0, ol1 = 0, ol2 = 0;
        HRESULT hr = copy->Lock(0, 0, &n1, &nl1, &n2, &nl2, DSBLOCK_ENTIREBUFFER);
        if (SUCCEEDED(hr)) {
          hr = old->Lock(0, 0, &o1, &ol1, &o2, &ol2, DSBLOCK_ENTIREBUFFER);
          // Nothing was written yet, so the copy is unlocked with zero lengths before it is
          // released.
          if (FAILED(hr))
            copy->Unlock(n1, 0, n2, 0);
        }
        // A failed lock is not final: control goes on to the shared duplicate below, except in
        // mode 0.
        if (FAILED(hr)) {
          LogMsg(0, "DsDev::DsLock() failed %#x", (unsigned)hr);
          copy->Release();
        } else {
          // The regions may differ in length: copy what both hold.
          memcpy(n1, o1, std::min(nl1, ol1));
          if (FAILED(hr = copy->Unlock(n1, nl1, n2, 0)))
            LogMsg(0, "DsUnlock failed %#x", (unsigned)hr);
          if (FAILED(hr = old->Unlock(o1, ol1, o2, 0)))
            LogMsg(0, "DsUnlock failed %#x", (unsigned)hr);
          ++s_hwBuffers;
          return Snd(copy);
        }
      }
    }
    // Mode 0 is hardware or nothing, so there is no fallback to a shared duplicate.
    if (mode == 0 || !s_ds)
      return nullptr;
    IDirectSoundBuffer* dup = nullptr;
    HRESULT hr = s_ds->DuplicateSoundBuffer(reinterpret_cast<IDirectSoundBuffer*>(old), &dup);
    if (FAILED(hr) || !dup) {
      NoteFailure(hr);
      return nullptr;
    }
    void* b8 = nullptr;
    hr = dup->QueryInterface(IID_BUFFER8, &b8);
    dup->Release();
    if (FAILED(hr) || !b8) {
      NoteFailure(hr);
      return nullptr;
    }
    return Snd(static_cast<IDirectSoundBuffer8*>(b8));
  }

  int         HasSeriousError() override { return s_seriousError.load(); }
  int         GetHardwareBufferCount() override { return s_hwBuffers.load(); }
  const char* GetDeviceName() override { return s_deviceName; }
  // The detected level, which can be above the one used for the environment calls.
  int         GetEaxLevel() override { return s_detectedEax; }
  int         GetHardware2dChannels() override { return s_hw2d; }
  int         GetHardware3dChannels() override { return s_hw3d; }

  // The position is a byte offset into the buffer. On failure it is left unwritten, so callers
  // must check the result first.
  int GetPlayPosition(SndDevSound* sound, uint32_t* position) override {
    ASSERTMSG(sound, "dsb");
    DWORD play = 0;
    if (FAILED(Dsb(sound)->GetCurrentPosition(&play, nullptr)))
      return 0;
    *position = play;
    return 1;
  }

  int         GetSpeakerConfig() override { return s_speakerCode; }
  const char* GetVendorName() override { return s_vendorName; }

  // Returns 1 when the device is ready and 0 otherwise. Settings made earlier through the setters
  // are kept and used here.
  int Init() override {
    s_deviceCount = 0;
    s_hwBuffers = 0;
    // A restart after a serious error starts counting commit faults afresh.
    s_listenerFaults = 0;
    int result = 0;
    // After an exception the objects are in an unknown state, so the pointers are cleared without
    // calling Release on them. The null pointers then make the other methods refuse or skip their
    // work.
    if (!OsGuardedCall(InitBody, &result, nullptr, nullptr, nullptr)) {
      LogMsg(2, "DirectSound initialization exception caught");
      s_ds = nullptr;
      s_primary = nullptr;
      s_listener = nullptr;
      s_probe = nullptr;
      s_props = nullptr;
      s_library = nullptr;
      return 0;
    }
    return result;
  }

  // A range that passes the end of the buffer comes back in two parts: 200 bytes at offset 900 of
  // a 1000-byte buffer give 100 at the end and 100 at the start. len2 may be null; len1 may not,
  // and neither is written on failure.
  int Lock(SndDevSound* sound, uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* len1, void** ptr2,
           uint32_t* len2) override {
    ASSERTMSG(sound, "dsb");
    IDirectSoundBuffer8* dsb = Dsb(sound);
    DWORD                l1 = 0, l2 = 0;
    HRESULT              hr = dsb->Lock(offset, bytes, ptr1, &l1, ptr2, &l2, 0);
    // A restored buffer has its memory back but not its old contents, so only the range the caller
    // now writes is sure to be good. There is one retry and no loop.
    if (hr == BUFFERLOST) {
      dsb->Restore();
      hr = dsb->Lock(offset, bytes, ptr1, &l1, ptr2, &l2, 0);
    }
    if (FAILED(hr))
      return 0;
    *len1 = l1;
    if (len2)
      *len2 = l2;
    return 1;
  }

  // Volume, pan and pitch are set before the start so that the first samples already use them.
  void Play(const SndPlayInfo& info, const SndWaveFormat& format, SndDevSound* sound) override {
    SetVolume(sound, info.attenuation);
    IDirectSoundBuffer8* dsb = Dsb(sound);
    if (info.flags & SND_FLAG_PAN)
      dsb->SetPan(PanOf(info.pan));
    // Pitch is a factor on the sound's own rate: 22050 Hz at 1.5 plays at 33075 Hz.
    if (info.flags & SND_FLAG_PITCH)
      dsb->SetFrequency((DWORD)(format.samplesPerSec * info.pitch));
    IDirectSound3DBuffer* b3d = nullptr;
    if (!s_seriousError.load() && (info.flags & SND_FLAG_3D) && s_listener) {
      void* p = nullptr;
      if (SUCCEEDED(dsb->QueryInterface(IID_BUFFER3D, &p)) && p) {
        b3d = static_cast<IDirectSound3DBuffer*>(p);
        // With the default distance of 600 and the default scales, the sound is at full volume up
        // to 90 units and reaches its maximum distance at 9000.
        float d = info.flags & SND_FLAG_MIN_DISTANCE ? info.minDistance : s_defaultMinDistance;
        b3d->SetMinDistance(d * s_minScale, DS3D_DEFERRED);
        b3d->SetMaxDistance(d * s_maxScale, DS3D_DEFERRED);
        // Deferred, like the distances, so the three take effect together at the next commit in
        // UpdateListener.
        b3d->SetPosition(info.position[0], info.position[1], info.position[2], DS3D_DEFERRED);
      }
    }
    NoteFailure(dsb->Play(0, 0, (info.flags & SND_DEV_LOOP_MASK) ? DSBPLAY_LOOPING : 0));
    if (b3d)
      b3d->Release();
  }

  int IsPlaying(SndDevSound* sound) override {
    ASSERTMSG(sound, "dsb");
    DWORD   status = 0;
    HRESULT hr = Dsb(sound)->GetStatus(&status);
    // The polling of sounds is thus also a way a vanished driver is noticed. Any other failure
    // simply reads as not playing.
    if (hr == NODRIVER) {
      s_seriousError = 1;
      return 0;
    }
    return SUCCEEDED(hr) && (status & DSBSTATUS_PLAYING) ? 1 : 0;
  }

  void Release(SndDevSound* sound) override {
    ASSERTMSG(sound, "dsb");
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    IDirectSoundBuffer8* dsb = Dsb(sound);
    // The location must be read before Release, since the last Release destroys the buffer.
    bool                 hardware = SUCCEEDED(dsb->GetCaps(&caps)) && (caps.dwFlags & DSBCAPS_LOCHARDWARE);
    // Release returns the references left. Only the one that reaches 0 frees the voice, so extra
    // references from AddRef do not lower the count twice.
    if (!dsb->Release() && hardware)
      --s_hwBuffers;
  }

  // Takes effect at the next Init, which is where the EAX level is worked out.
  void SetMaxEaxLevel(int level) override { s_maxEax = level; }
  // Limits the hardware copies made by DuplicateSound from now on. Buffers that already exist are
  // kept, and CreateSound does not look at the limit.
  void SetMaxHardwareBuffers(int count) override { s_maxHwBuffers = count; }
  // Read only during Init, so a change needs a restart of the device.
  void SetForceStereo(int on) override { s_forceStereo = on; }

  // The rolloff reaches a live listener at once, while the scales and default distance are used by
  // sounds started later. Before Init the values are just stored, and InitBody applies the
  // rolloff.
  void Set3dSettings(float rolloff, float minScale, float maxScale, float minDistance) override {
    s_rolloff = rolloff;
    s_minScale = minScale;
    s_maxScale = maxScale;
    s_defaultMinDistance = minDistance;
    if (s_listener)
      s_listener->SetRolloffFactor(rolloff, DS3D_IMMEDIATE);
  }

  void ClearSeriousError() override { s_seriousError = 0; }

  // Playing a buffer that already plays only changes its flags, so without the loop flag it runs
  // on to its end and stops. A stopped buffer would be started by this call.
  void EndLoop(SndDevSound* sound) override {
    ASSERTMSG(sound, "dsb");
    Dsb(sound)->Play(0, 0, 0);
  }

  void Update() override {}

  void SetFrequency(SndDevSound* sound, uint32_t hz) override {
    ASSERTMSG(sound, "dsb");
    Dsb(sound)->SetFrequency(hz);
  }

  // Besides the listener, the commit applies the deferred positions and distances set by Play and
  // SetPosition, so the listener and the sounds move in one step. Without this call those settings
  // would stay pending.
  void UpdateListener(const float position[3], const float front[3]) override {
    if (!s_listener)
      return;
    s_listener->SetPosition(position[0], position[1], position[2], DS3D_DEFERRED);
    s_listener->SetOrientation(front[0], front[1], front[2], 0, 0, -1, DS3D_DEFERRED);
    if (OsGuardedCall(CommitBody, nullptr, nullptr, nullptr, nullptr))
      return;
    LogMsg(2, "DirectSound initialization exception caught");
    // One fault is let pass; the second makes the error serious. Good commits in between do not
    // reset the count, only Init does.
    if (++s_listenerFaults >= 2) {
      s_seriousError = 1;
      LogMsg(2, "DsDevice::UpdateListener(): Unhandled exception in CommitDeferredSettings().");
    }
  }

  void SetEnvironment(const SndEnvironment& e) override {
    if (!s_listener || !s_props || !s_eaxLevel)
      return;
    HRESULT hr;
    // With a cap of 0 or more, the level here is 2 or 3, so the else branch is EAX 3.0. The 2.0
    // record has no place for the low-frequency, pan, echo and modulation values, which are left
    // out.
    if (s_eaxLevel == 2) {
      Eax2Listener r{e.room,        e.roomHf,  e.roomRolloff, e.decayTime, e.decayHfRatio,
                     e.reflections, e.reflectionsDelay, e.reverb, e.reverbDelay, 0,
                     7.5f,          e.diffusion, e.airAbsorptionHf, 0x20};
      hr = s_props->Set(EAX2_LISTENER, 1, nullptr, 0, &r, sizeof r);
    } else {
      Eax3Listener r{};
      r.environmentSize = 7.5f;
      r.diffusion = e.diffusion;
      r.room = e.room;
      r.roomHf = e.roomHf;
      r.roomLf = e.roomLf;
      r.decayTime = e.decayTime;
      r.decayHfRatio = e.decayHfRatio;
      r.decayLfRatio = e.decayLfRatio;
      r.reflections = e.reflections;
      r.reflectionsDelay = e.reflectionsDelay;
      memcpy(r.reflectionsPan, e.reflectionsPan, sizeof r.reflectionsPan);
      r.reverb = e.reverb;
      r.reverbDelay = e.reverbDelay;
      memcpy(r.reverbPan, e.reverbPan, sizeof r.reverbPan);
      r.echoTime = e.echoTime;
      r.echoDepth = e.echoDepth;
      r.modulationTime = e.modulationTime;
      r.modulationDepth = e.modulationDepth;
      r.airAbsorptionHf = e.airAbsorptionHf;
      r.hfReference = 5000.0f;
      r.lfReference = 250.0f;
      r.roomRolloff = e.roomRolloff;
      r.flags = 0x20;
      hr = s_props->Set(EAX3_LISTENER, 1, nullptr, 0, &r, sizeof r);
    }
    // One refusal turns the effects off until the next Init. Level 0 also stops
    // SetSourceEnvironment, so no further calls go to a driver that rejected the record.
    if (FAILED(hr)) {
      ReleaseAndClear(s_props);
      ReleaseAndClear(s_probe);
      s_eaxLevel = 0;
    }
  }

  void SetPan(SndDevSound* sound, float pan) override {
    ASSERTMSG(sound, "dsb");
    Dsb(sound)->SetPan(PanOf(pan));
  }

  // Has no audible effect until UpdateListener commits. A sound made without 3-D control has no
  // such interface and is skipped.
  void SetPosition(SndDevSound* sound, const float position[3]) override {
    if (!s_listener)
      return;
    ASSERTMSG(sound, "dsb");
    void* p = nullptr;
    if (FAILED(Dsb(sound)->QueryInterface(IID_BUFFER3D, &p)) || !p)
      return;
    auto* b3d = static_cast<IDirectSound3DBuffer*>(p);
    b3d->SetPosition(position[0], position[1], position[2], DS3D_DEFERRED);
    b3d->Release();
  }

  void SetSourceEnvironment(SndDevSound* sound, const SndSourceBlock& s) override {
    if (!sound || !s_eaxLevel)
      return;
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    // 0x14 is 3-D control (0x10) together with hardware location (4). Both are needed, as software
    // buffers do not reach the EAX driver.
    if (FAILED(Dsb(sound)->GetCaps(&caps)) || (caps.dwFlags & 0x14) != 0x14)
      return;
    void* p = nullptr;
    // The source values belong to one sound, so they go through that buffer's own property set,
    // not the shared s_props.
    if (FAILED(Dsb(sound)->QueryInterface(IID_PROPERTY_SET, &p)) || !p)
      return;
    auto* props = static_cast<IKsPropertySet*>(p);
    if (s_eaxLevel == 2) {
      Eax2Buffer r{s.direct, s.directHf, s.room, s.roomHf, s.roomRolloff, s.obstruction, s.obstructionLfRatio,
                   s.occlusion, s.occlusionLfRatio, 0.5f, 0, 0.0f, 7};
      props->Set(EAX2_BUFFER, 1, nullptr, 0, &r, sizeof r);
    } else {
      Eax3Buffer r{s.direct,    s.directHf,         s.room, s.roomHf, s.obstruction, s.obstructionLfRatio,
                   s.occlusion, s.occlusionLfRatio, 1.5f,   1.0f,     s.exclusion,   s.exclusionLfRatio,
                   0,           0.0f,               0.0f,   0.0f,     1.0f,          7};
      props->Set(EAX3_BUFFER, 1, nullptr, 0, &r, sizeof r);
    }
    props->Release();
  }

  void SetVolume(SndDevSound* sound, int32_t mb) override { SetVolumeOf(Dsb(sound), mb); }

  // The lengths should be the bytes really written in each region, with 0 for an unused second
  // one.
  void Unlock(SndDevSound* sound, void* ptr1, uint32_t len1, void* ptr2, uint32_t len2) override {
    ASSERTMSG(sound, "dsb");
    Dsb(sound)->Unlock(ptr1, len1, ptr2, len2);
  }
};

}  // namespace

// One device for the process, built on the first call. The caller must not delete it, and it does
// nothing until Init.
SndDevice* SndDsDevice() {
  static DsDevice device;
  return &device;
}

// Has to be called before Init, which reads it once. The function is cast to CreateProc, so it
// must take the same arguments as DirectSoundCreate8; null goes back to the library's own.
void DsDeviceSetCreateForTesting(DsCreateProc create) { s_createForTesting = create; }
int  DsDeviceListenerFaultsForTesting() { return s_listenerFaults.load(); }
