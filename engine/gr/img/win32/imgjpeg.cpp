// The JPEG writer: GDI+, loaded by name on first use, encodes one level of
// XRGB 8888 at quality 95 into a stream that appends to the caller's array.
#include "engine/gr/img/win32/imgjpeg.h"

#include <windows.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/img/img.h"

namespace {

// The flat GDI+ interface, declared from its documented layouts.
struct GdipStartupInput {
  UINT32 version;
  void*  debugEventCallback;
  BOOL   suppressBackgroundThread;
  BOOL   suppressExternalCodecs;
};

struct GdipCodecInfo {
  CLSID        clsid;
  GUID         formatId;
  const WCHAR* codecName;
  const WCHAR* dllName;
  const WCHAR* formatDescription;
  const WCHAR* filenameExtension;
  const WCHAR* mimeType;
  DWORD        flags, version, sigCount, sigSize;
  const BYTE*  sigPattern;
  const BYTE*  sigMask;
};

struct GdipEncoderParameter {
  GUID  guid;
  ULONG numberOfValues;
  ULONG type;
  void* value;
};

struct GdipEncoderParameters {
  UINT                 count;
  GdipEncoderParameter parameter[1];
};

enum : int {
  GDIP_OK                     = 0,
  GDIP_PIXEL_FORMAT_32BPP_RGB = 0x22009,
  GDIP_PARAMETER_TYPE_LONG    = 4,
  JPEG_QUALITY                = 95,
};
// Limit in bytes on the encoder list, which FindJpegEncoder keeps in a stack array.
enum : UINT { ENCODER_LIST_MAX = 8192 };

// The encoder parameter "quality".
constexpr GUID QUALITY_GUID = {0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};

typedef int(WINAPI* StartupProc)(ULONG_PTR* token, const GdipStartupInput* input, void* output);
typedef void(WINAPI* ShutdownProc)(ULONG_PTR token);
typedef int(WINAPI* EncodersSizeProc)(UINT* count, UINT* bytes);
typedef int(WINAPI* EncodersProc)(UINT count, UINT bytes, GdipCodecInfo* encoders);
typedef int(WINAPI* CreateBitmapProc)(INT width, INT height, INT stride, INT format, BYTE* scan0, void** bitmap);
typedef int(WINAPI* SaveProc)(void* image, IStream* stream, const CLSID* encoder, const GdipEncoderParameters* params);
typedef int(WINAPI* DisposeProc)(void* image);

// Null when the module has no export of that name. T must match the export's signature and calling
// convention, as the cast checks neither.
template <class T>
T Proc(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct Gdip {
  HMODULE   module;
  ULONG_PTR token;
  CLSID     jpeg;
};

Gdip                  s_gdip;
std::atomic<unsigned> s_startCount;

// GDI+ must be shut down before its library is unloaded, as the shutdown code lives in that
// library. Clearing module turns a second call into a no-op.
void Shutdown() {
  if (!s_gdip.module)
    return;
  if (auto shutdown = Proc<ShutdownProc>(s_gdip.module, "GdiplusShutdown"))
    shutdown(s_gdip.token);
  FreeLibrary(s_gdip.module);
  s_gdip.module = nullptr;
}

// Asks for the list's size, fetches the list and copies out the class id of the first image/jpeg
// entry. On failure clsid is left unchanged.
bool FindJpegEncoder(CLSID* clsid) {
  auto size = Proc<EncodersSizeProc>(s_gdip.module, "GdipGetImageEncodersSize");
  auto list = Proc<EncodersProc>(s_gdip.module, "GdipGetImageEncoders");
  UINT count = 0, bytes = 0;
  if (!size || !list || size(&count, &bytes) != GDIP_OK || !bytes || bytes > ENCODER_LIST_MAX)
    return false;
  // The division rounds down, so one more element makes the array cover all ENCODER_LIST_MAX
  // bytes: with 104-byte entries in a 64-bit build, 78 + 1 entries give 8216 bytes for a limit of
  // 8192.
  GdipCodecInfo encoders[ENCODER_LIST_MAX / sizeof(GdipCodecInfo) + 1];
  if (list(count, bytes, encoders) != GDIP_OK)
    return false;
  // The descriptions are followed by the strings they point at.
  UINT fit = bytes / sizeof(GdipCodecInfo);
  // fit is how many whole entries the byte size can hold, so the loop stays inside the list
  // whatever count says.
  for (UINT i = 0; i < count && i < fit; ++i) {
    if (encoders[i].mimeType && !_wcsicmp(encoders[i].mimeType, L"image/jpeg")) {
      *clsid = encoders[i].clsid;
      return true;
    }
  }
  return false;
}

// Loads and starts GDI+ and finds its JPEG encoder; true when usable.
bool Start() {
  s_gdip.module = LoadLibraryW(L"gdiplus.dll");
  if (!s_gdip.module) {
    LOG_AT(2, "JPEG: gdiplus.dll cannot be loaded (error %lu); screenshots are not written", GetLastError());
    return false;
  }
  auto             startup = Proc<StartupProc>(s_gdip.module, "GdiplusStartup");
  // Interface version 1. The null output argument below is allowed because the background thread
  // is not suppressed.
  GdipStartupInput input   = {1, nullptr, FALSE, FALSE};
  int              status  = startup ? startup(&s_gdip.token, &input, nullptr) : -1;
  if (status != GDIP_OK) {
    LOG_AT(2, "JPEG: GDI+ does not start (status %d)", status);
    FreeLibrary(s_gdip.module);
    s_gdip.module = nullptr;
    return false;
  }
  // Counted before the encoder search, so a start that finds no encoder still counts. From here on
  // a failure needs Shutdown, not just FreeLibrary.
  s_startCount.fetch_add(1);
  if (!FindJpegEncoder(&s_gdip.jpeg)) {
    LOG_AT(2, "JPEG: GDI+ offers no JPEG encoder");
    Shutdown();
    return false;
  }
  atexit(Shutdown);
  return true;
}

}  // namespace

HRESULT STDMETHODCALLTYPE CImgJpegStream::QueryInterface(REFIID iid, void** object) {
  if (!object)
    return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
    *object = static_cast<IStream*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE CImgJpegStream::Write(const void* bytes, ULONG count, ULONG* written) {
  if (written)
    *written = 0;
  if (count && !bytes)
    return STG_E_INVALIDPOINTER;
  // Subtracting avoids overflow: the sum of both counts could wrap in 32 bits and pass the test.
  if (count > UINT32_MAX - m_out->Count())
    return STG_E_MEDIUMFULL;
  m_out->Add(count, static_cast<const uint8_t*>(bytes));
  if (written)
    *written = count;
  return S_OK;
}

// Only the position query, answered from the bytes written: the stream
// writes at its end and cannot move.
HRESULT STDMETHODCALLTYPE CImgJpegStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  if (move.QuadPart != 0 || origin != STREAM_SEEK_CUR)
    return E_NOTIMPL;
  if (position)
    position->QuadPart = m_out->Count();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CImgJpegStream::Stat(STATSTG* stat, DWORD) {
  if (!stat)
    return STG_E_INVALIDPOINTER;
  // Clearing also leaves the name null, so the caller gets no string to free, whatever the flags
  // ask for.
  memset(stat, 0, sizeof *stat);
  stat->type           = STGTY_STREAM;
  stat->cbSize.QuadPart = m_out->Count();
  stat->grfMode        = STGM_WRITE;
  return S_OK;
}

unsigned ImgJpegStartCount() { return s_startCount.load(); }

bool ImgJpegSave(const void* const* levelBits, const uint32_t*, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out) {
  ASSERT(out);
  // Tested before GDI+ is touched, so a refused image does not load it. The width limit keeps the
  // stride within INT: INT_MAX / 4 is 536870911, whose stride is 2147483644.
  if (format != GR_FORMAT_XRGB_8888 || levels != 1 || !levelBits || !levelBits[0] || !dims.x || !dims.y ||
      dims.x > INT_MAX / 4 || dims.y > INT_MAX)
    return false;
  // Start runs once, on the first accepted call, and concurrent first callers wait for it. A
  // failure is remembered too, so later calls return false without trying again.
  static const bool started = Start();
  if (!started)
    return false;

  auto createBitmap = Proc<CreateBitmapProc>(s_gdip.module, "GdipCreateBitmapFromScan0");
  auto saveImage    = Proc<SaveProc>(s_gdip.module, "GdipSaveImageToStream");
  auto disposeImage = Proc<DisposeProc>(s_gdip.module, "GdipDisposeImage");
  ASSERTMSG(createBitmap && saveImage && disposeImage, "createBitmap && saveImage && disposeImage");

  void* bitmap = nullptr;
  // The bitmap refers to the caller's texels instead of copying them, so they must stay in place
  // until disposeImage. This pixel format ignores the top byte of each texel.
  int   status = createBitmap((INT)dims.x, (INT)dims.y, (INT)(dims.x * 4), GDIP_PIXEL_FORMAT_32BPP_RGB,
                              static_cast<BYTE*>(const_cast<void*>(levelBits[0])), &bitmap);
  if (status != GDIP_OK || !bitmap) {
    LOG_AT(2, "JPEG: GDI+ cannot take a %ux%u image (status %d)", dims.x, dims.y, status);
    return false;
  }
  LONG                  quality = JPEG_QUALITY;
  // The parameter keeps a pointer to quality, which therefore has to live until saveImage returns.
  GdipEncoderParameters params  = {1, {{QUALITY_GUID, 1, GDIP_PARAMETER_TYPE_LONG, &quality}}};
  CImgJpegStream        stream(out);
  uint32_t              before = out->Count();
  status = saveImage(bitmap, &stream, &s_gdip.jpeg, &params);
  // Disposed before the status is tested, so a failed save frees the bitmap as well.
  disposeImage(bitmap);
  if (status != GDIP_OK) {
    LOG_AT(2, "JPEG: GDI+ fails to encode a %ux%u image (status %d)", dims.x, dims.y, status);
    // Drops any part of the JPEG appended before the failure: with 3 bytes in the array at entry,
    // the count goes back to 3.
    out->SetCount(before);
    return false;
  }
  return true;
}
