// Text between wide text and the system code page, system error texts,
// window texts, the command line and the narrow-API mode.
#include "base/os/codepage.h"

#include <windows.h>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

// The Windows 95 family (top bit of the version word) has no wide functions.
static bool s_ansiMode = (GetVersion() & 0x80000000u) != 0;

bool OsIsAnsiMode() { return s_ansiMode; }

bool OsSetAnsiMode(bool ansi) {
  bool previous = s_ansiMode;
  s_ansiMode = ansi;
  return previous;
}

static size_t WideLength(const wchar_t* text) {
  size_t n = 0;
  while (text[n])
    ++n;
  return n;
}

unsigned OsStrToNarrow(char* dest, const wchar_t* source, unsigned destChars) {
  ASSERT(destChars != (unsigned)-1);
  unsigned size = destChars;
  ASSERT(dest != NULL);
  if (!size)
    return 0;
  if (!source)
    source = L"";
  size_t length = WideLength(source);
  int needed = length ? WideCharToMultiByte(CP_ACP, 0, source, (int)length, nullptr, 0, nullptr, nullptr) : 0;
  if ((unsigned)needed <= size - 1) {
    int written = needed ? WideCharToMultiByte(CP_ACP, 0, source, (int)length, dest, needed, nullptr, nullptr) : 0;
    dest[written] = 0;
    return (unsigned)written;
  }
  // Too long: the longest prefix of whole characters that fits.
  size_t lo = 0, hi = length < size - 1 ? length : size - 1;
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    int bytes = WideCharToMultiByte(CP_ACP, 0, source, (int)mid, nullptr, 0, nullptr, nullptr);
    if ((unsigned)bytes <= size - 1)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (lo && source[lo - 1] >= 0xD800 && source[lo - 1] <= 0xDBFF)
    --lo;  // never split a surrogate pair
  int written = lo ? WideCharToMultiByte(CP_ACP, 0, source, (int)lo, dest, (int)size - 1, nullptr, nullptr) : 0;
  dest[written] = 0;
  return (unsigned)written;
}

unsigned OsStrToWide(wchar_t* dest, const char* source, unsigned destChars) {
  ASSERT(destChars != (unsigned)-1);
  unsigned size = destChars;
  ASSERT(dest != NULL);
  if (!size)
    return 0;
  if (!source)
    source = "";
  size_t length = strlen(source);
  int needed = length ? MultiByteToWideChar(CP_ACP, 0, source, (int)length, nullptr, 0) : 0;
  if ((unsigned)needed <= size - 1) {
    int written = needed ? MultiByteToWideChar(CP_ACP, 0, source, (int)length, dest, needed) : 0;
    dest[written] = 0;
    return (unsigned)written;
  }
  // Too long: whole characters (a lead byte takes its trail byte along)
  // while their wide form fits.
  size_t bytes = 0;
  int units = 0;
  while (bytes < length) {
    size_t charBytes = IsDBCSLeadByte((BYTE)source[bytes]) && bytes + 1 < length ? 2 : 1;
    int charUnits = MultiByteToWideChar(CP_ACP, 0, source + bytes, (int)charBytes, nullptr, 0);
    if ((unsigned)(units + charUnits) > size - 1)
      break;
    units += charUnits;
    bytes += charBytes;
  }
  int written = bytes ? MultiByteToWideChar(CP_ACP, 0, source, (int)bytes, dest, (int)size - 1) : 0;
  dest[written] = 0;
  return (unsigned)written;
}

void OsFormatError(unsigned error, unsigned size, wchar_t* dest) {
  ASSERT(size);
  DWORD chars = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                               MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), dest, size, nullptr);
  if (!chars || chars >= size)
    chars = 0;
  dest[chars] = 0;
  for (DWORD i = 0; i < chars; ++i) {
    if (dest[i] == L'\r' || dest[i] == L'\n')
      dest[i] = L' ';
  }
}

unsigned OsGetWindowText(void* window, wchar_t* dest, unsigned size) {
  if (!size)
    return 0;
  if (!s_ansiMode) {
    int chars = GetWindowTextW(static_cast<HWND>(window), dest, (int)size);
    if (chars < 0)
      chars = 0;
    dest[chars] = 0;
    return (unsigned)chars;
  }
  // Three narrow bytes per character are room for any code page's text.
  char* narrow = static_cast<char*>(ALLOC((size_t)size * 3));
  int bytes = GetWindowTextA(static_cast<HWND>(window), narrow, (int)size * 3);
  narrow[bytes > 0 ? bytes : 0] = 0;
  unsigned chars = OsStrToWide(dest, narrow, size);
  FREE(narrow);
  return chars;
}

bool OsSetWindowText(void* window, const wchar_t* text) {
  if (!s_ansiMode)
    return SetWindowTextW(static_cast<HWND>(window), text) != 0;
  size_t size = WideLength(text) * 3 + 1;
  char* narrow = static_cast<char*>(ALLOC(size));
  OsStrToNarrow(narrow, text, (unsigned)size);
  bool ok = SetWindowTextA(static_cast<HWND>(window), narrow) != 0;
  FREE(narrow);
  return ok;
}

namespace {
// The command line, read before the program's main function; a converted
// narrow one is a heap copy, freed at exit.
class CommandLine {
 public:
  CommandLine() {
    const wchar_t* wide = GetCommandLineW();
    if (wide && *wide) {
      m_text = wide;
      return;
    }
    const char* ansi = GetCommandLineA();
    ASSERT(ansi);
    ASSERT(*ansi);
    size_t size = strlen(ansi) + 1;
    m_copy = static_cast<wchar_t*>(ALLOC(size * sizeof(wchar_t)));
    OsStrToWide(m_copy, ansi, (unsigned)size);
    m_text = m_copy;
  }
  ~CommandLine() { FREE(m_copy); }
  const wchar_t* Text() const { return m_text; }

 private:
  const wchar_t* m_text = L"";
  wchar_t* m_copy = nullptr;
};
}  // namespace

const wchar_t* OsGetCommandLine() {
  static CommandLine s_commandLine;
  return s_commandLine.Text();
}
