// Input methods through IMM32: the game window's own input context, the
// composition, candidate list and reading string read from the input
// method, language tracking, and the operations the controls ask for. While
// the text-services client is in use the operations forward to it.

#include <windows.h>
#include <imm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/os/input.h"
#include "base/os/reg.h"
#include "base/os/win32/ime/imeint.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

namespace {

// The input context as IMM32 lays it out; only hPrivate is read.
struct ImeInputContext {
  HWND hWnd;
  BOOL fOpen;
  POINT ptStatusWndPos;
  POINT ptSoftKbdPos;
  DWORD fdwConversion;
  DWORD fdwSentence;
  union {
    LOGFONTA A;
    LOGFONTW W;
  } lfFont;
  COMPOSITIONFORM cfCompForm;
  CANDIDATEFORM cfCandForm[4];
  HIMCC hCompStr;
  HIMCC hCandInfo;
  HIMCC hGuideLine;
  HIMCC hPrivate;
};
#if defined(__i386__)
// Works out on 32-bit as 32 bytes up to the font, 92 for LOGFONTW, 28 for the composition form, 4
// * 32 for the candidate forms and three 4-byte handles: 32 + 92 + 28 + 128 + 12 = 292 = 0x124.
// ReadPrivateReading reads hPrivate through this layout, so a shifted field would hand IMM32 a
// wrong handle.
static_assert(offsetof(ImeInputContext, hPrivate) == 0x124, "INPUTCONTEXT layout");
#endif

// One instance serves the whole process. It starts zeroed, and ImeShutdown assigns a fresh State,
// so a new field must have zero as its resting value.
struct State {
  bool initialised;
  bool tsfAvailable;
  bool tsfActive;
  bool enabled;
  HWND window;
  // Kept apart from savedContext because the window may have had no context at all: a null there
  // is a valid saved value, not a sign that nothing was saved.
  bool contextSaved;
  HIMC savedContext;
  HIMC ownContext;
  bool loaded;
  HMODULE imm32;
  HMODULE imeDll;
  ImeImmTable api;
  uint32_t lang;
  uint32_t layout;
  uint32_t codePage;
  // Indexed by byte value for codePage; SetLayout rebuilds it when the code page changes. It tells
  // ReadPrivateReading where two-byte characters start.
  bool leadBytes[256];
  uint32_t vertical;
  uint32_t layoutFlag;
  // Set by the open and change notices of the first candidate list and cleared by its close
  // notice. While it is set, IMN_PRIVATE does not fetch a reading string.
  bool candidateOpen;
  bool toolbarHidden;
  DWORD toolbarState;
  bool compReady;
  ImeComposition comp;
  // The known-input-method test, cached for one layout.
  bool knownCached;
  // The cache holds for this layout alone. The result also depends on the reading functions, so
  // loading or unloading those clears knownCached even when the layout stays the same.
  uint32_t knownLayout;
  bool known;
  uint32_t index;
  uint32_t identity;
  uint32_t fileLow32;
} s;

// Held outside State so that an installed table survives the reset in ImeShutdown and is used
// again at the next start.
bool s_installed;
ImeImmTable s_table;

// ---- Loading ----

HMODULE LoadSystemLibrary(const char* name) {
  // By full path: a DLL of that name in the program's folder must not win.
  if (!name[0] || std::strpbrk(name, "\\/:"))
    return nullptr;
  char path[MAX_PATH];
  const UINT n = GetSystemDirectoryA(path, MAX_PATH);
  // The length n excludes the terminator, and the 1 is for the backslash. With n = 19 and
  // "imm32.dll" the sum is 29, leaving room for the terminator. A directory too long for the
  // buffer makes n the required size, which fails the same test.
  if (!n || n + 1 + std::strlen(name) >= MAX_PATH)
    return nullptr;
  std::snprintf(path + n, MAX_PATH - n, "\\%s", name);
  return LoadLibraryA(path);
}

// A missing module and a missing export both leave a null slot, which callers test before the
// call. The type of the slot decides the cast, so the table's declaration has to match the export
// exactly.
template <typename T>
void Resolve(HMODULE module, T* slot, const char* name) {
  *slot = module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The outputs are written only on success. The high and low words of the upper half become major
// and minor, so 0x00050001 reads as 5 and 1; the lower half is passed on whole.
bool SystemFileVersion(const char* fileName, uint32_t* major, uint32_t* minor, uint32_t* low32) {
  char path[MAX_PATH];
  const UINT n = GetSystemDirectoryA(path, MAX_PATH);
  if (!n || n + 1 + std::strlen(fileName) >= MAX_PATH || std::strpbrk(fileName, "\\/:"))
    return false;
  std::snprintf(path + n, MAX_PATH - n, "\\%s", fileName);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  // The resource is read into a fixed stack buffer, so a larger one is refused here rather than
  // cut short.
  if (!size || size > 8192)
    return false;
  uint8_t data[8192];
  VS_FIXEDFILEINFO* info = nullptr;
  UINT infoSize = 0;
  if (!GetFileVersionInfoA(path, 0, size, data) ||
      !VerQueryValueA(data, "\\", reinterpret_cast<void**>(&info), &infoSize) || infoSize < sizeof(*info))
    return false;
  *major = HIWORD(info->dwFileVersionMS);
  *minor = LOWORD(info->dwFileVersionMS);
  *low32 = info->dwFileVersionLS;
  return true;
}

// The call hides the toolbar and returns its earlier state in one step. If bit 0 of that state is
// clear, the hide is undone at once; otherwise the state is kept for ImeRestoreToolbar and
// ImeShutdown. A reload does not hide twice, since toolbarHidden outlives UnloadImm32.
void HideToolbarAtStart() {
  if (!s.api.hideToolbar || !s.api.restoreToolbar || s.toolbarHidden)
    return;
  const DWORD state = s.api.hideToolbar();
  if (state & 1) {
    s.toolbarHidden = true;
    s.toolbarState = state;
  } else {
    s.api.restoreToolbar(nullptr, state);
  }
}

// Loading is idempotent; unloading clears every resolved entry.
void LoadImm32() {
  if (s.loaded)
    return;
  // Set before the outcome is known: if imm32.dll fails to load, the table stays empty and no
  // further attempt is made until UnloadImm32 clears the flag.
  s.loaded = true;
  if (s_installed) {
    s.api = s_table;
  } else {
    std::memset(&s.api, 0, sizeof(s.api));
    s.imm32 = LoadSystemLibrary("imm32.dll");
    if (!s.imm32)
      LogMsg(2, "Ime: imm32.dll not loaded (%lu)", GetLastError());
    HMODULE m = s.imm32;
    Resolve(m, &s.api.getContext, "ImmGetContext");
    Resolve(m, &s.api.lockIMC, "ImmLockIMC");
    Resolve(m, &s.api.unlockIMC, "ImmUnlockIMC");
    Resolve(m, &s.api.releaseContext, "ImmReleaseContext");
    Resolve(m, &s.api.associateContext, "ImmAssociateContext");
    Resolve(m, &s.api.createContext, "ImmCreateContext");
    Resolve(m, &s.api.destroyContext, "ImmDestroyContext");
    Resolve(m, &s.api.lockIMCC, "ImmLockIMCC");
    Resolve(m, &s.api.unlockIMCC, "ImmUnlockIMCC");
    Resolve(m, &s.api.getIMCCSize, "ImmGetIMCCSize");
    Resolve(m, &s.api.getConversionStatus, "ImmGetConversionStatus");
    Resolve(m, &s.api.getOpenStatus, "ImmGetOpenStatus");
    // The program runs on NT only: the wide forms.
    Resolve(m, &s.api.getCompositionString, "ImmGetCompositionStringW");
    Resolve(m, &s.api.getCandidateList, "ImmGetCandidateListW");
    Resolve(m, &s.api.getIMEFileNameA, "ImmGetIMEFileNameA");
    Resolve(m, &s.api.getVirtualKey, "ImmGetVirtualKey");
    Resolve(m, &s.api.notifyIME, "ImmNotifyIME");
    Resolve(m, &s.api.disableTextFrameService, "ImmDisableTextFrameService");
    Resolve(m, &s.api.restoreToolbar, "CtfImmRestoreToolbarWnd");
    Resolve(m, &s.api.hideToolbar, "CtfImmHideToolbarWnd");
    s.api.fileVersion = SystemFileVersion;
  }
  // The argument -1 covers the threads of the whole process. The test reads tsfAvailable, so
  // TsfInitialize has to run before the first load, as ImeInitialize does; otherwise text services
  // would be switched off while they are wanted.
  if (!s.tsfAvailable && s.api.disableTextFrameService)
    s.api.disableTextFrameService((DWORD)-1);
  HideToolbarAtStart();
}

// The input method's DLL goes as well, because its two functions live in the same table. Anything
// that still needs an entry, such as giving back the window's context or restoring the toolbar,
// must happen before this call.
void UnloadImm32() {
  if (s.imeDll)
    FreeLibrary(s.imeDll);
  if (s.imm32)
    FreeLibrary(s.imm32);
  s.imeDll = s.imm32 = nullptr;
  std::memset(&s.api, 0, sizeof(s.api));
  s.loaded = false;
  s.knownCached = false;
}

// The buffer must hold MAX_PATH characters. The result is an empty string when the entry is
// missing or the layout has no input method file, and callers treat that as no name.
void FileName(uint32_t layout, char* name) {
  name[0] = 0;
  if (s.api.getIMEFileNameA) {
    const UINT n = s.api.getIMEFileNameA((HKL)(uintptr_t)layout, name, MAX_PATH);
    name[std::min<UINT>(n, MAX_PATH - 1)] = 0;
  }
}

// Must run for a new layout before Known() is asked about it, since an exported reading function
// decides that answer. The old pointers are cleared before their DLL is freed, so no entry can
// point into unloaded code.
void LoadReadingFunctions(uint32_t layout) {
  s.api.getReadingString = nullptr;
  s.api.showReadingWindow = nullptr;
  s.knownCached = false;
  if (s.imeDll) {
    FreeLibrary(s.imeDll);
    s.imeDll = nullptr;
  }
  if (!s.loaded)
    return;
  if (s_installed) {
    s.api.getReadingString = s_table.getReadingString;
    s.api.showReadingWindow = s_table.showReadingWindow;
    return;
  }
  char name[MAX_PATH];
  FileName(layout, name);
  if (!name[0])
    return;
  s.imeDll = LoadSystemLibrary(name);
  Resolve(s.imeDll, &s.api.getReadingString, "GetReadingString");
  Resolve(s.imeDll, &s.api.showReadingWindow, "ShowReadingWindow");
}

// ---- Known input methods ----

void KnowInputMethod(uint32_t layout) {
  if (s.knownCached && s.knownLayout == layout)
    return;
  s.knownCached = true;
  s.knownLayout = layout;
  s.known = false;
  s.identity = 0;
  s.fileLow32 = 0;
  // The device number is the fallback index. It stays in place for layouts other than 0x0404 and
  // 0x0804, which return below with known still false.
  s.index = ImeDeviceNumber(layout);
  const uint32_t low = layout & 0xFFFF;
  if (low != 0x0404 && low != 0x0804)
    return;
  char name[MAX_PATH];
  FileName(layout, name);
  // The file name may refine the index, and that happens before the checks that can fail. The
  // index is therefore usable for an input method that ends up unknown, as ChsCharFromIme and
  // CandidateBlock rely on.
  s.index = ImeIndexFromFileName(name, s.index);
  if (!s.api.getReadingString && !ImeIsPrivateReadingFile(name))
    return;
  uint32_t major, minor, low32;
  if (!s.api.fileVersion || !s.api.fileVersion(name, &major, &minor, &low32))
    return;
  // An exported GetReadingString is enough for any version. Without it the version must be on the
  // known list, because the reading then comes from private memory whose layout differs by
  // version.
  s.known = s.api.getReadingString || ImeKnownVersion(low, major, minor);
  if (s.known) {
    // Set for known methods alone; an identity of 0 matches no case in ReadPrivateReading.
    s.identity = ImeIdentity(major, minor, layout);
    s.fileLow32 = low32;
  }
}

bool Known() {
  KnowInputMethod(s.layout);
  return s.known;
}

// ---- Contexts ----

HIMC GetContext() {
  // Each non-null result has to go back through ReleaseContext, which accepts null, so callers can
  // release without testing.
  return s.api.getContext && s.window ? s.api.getContext(s.window) : nullptr;
}

void ReleaseContext(HIMC himc) {
  if (himc && s.api.releaseContext)
    s.api.releaseContext(s.window, himc);
}

HIMC Associate(HIMC himc) {
  return s.api.associateContext && s.window ? s.api.associateContext(s.window, himc) : nullptr;
}

// Detaches the window's context and creates the program's own, but does not attach it: the callers
// choose between ownContext and none afterwards.
void TakeWindowOver() {
  if (!s.window)
    return;
  // Done once per takeover. A second pass would detach our own context and record it as the
  // window's original.
  if (!s.contextSaved) {
    s.savedContext = Associate(nullptr);
    s.contextSaved = true;
  }
  if (!s.ownContext && s.api.createContext)
    s.ownContext = s.api.createContext();
}

// The saved context is attached first and ours destroyed second, so the window is not left
// associated with a destroyed context. Both steps go through the table and need IMM32 still
// loaded.
void GiveWindowBack() {
  if (s.contextSaved) {
    Associate(s.savedContext);
    s.contextSaved = false;
    s.savedContext = nullptr;
  }
  if (s.ownContext && s.api.destroyContext)
    s.api.destroyContext(s.ownContext);
  s.ownContext = nullptr;
}

bool IsPopup(HWND window) { return window && (GetWindowLongW(window, GWL_STYLE) & WS_POPUP) != 0; }

// ---- Language ----

void SetLayout(uint32_t layout) {
  if (layout == s.layout)
    return;
  // Layout and language are stored before the switch below, because Known() tests s.layout and the
  // branches test s.lang.
  s.layout = layout;
  s.layoutFlag = 1;
  s.lang = ImeLanguageOf(layout);
  switch (ImePrimaryLang(layout)) {
    case 0x04:
      s.vertical = 1;
      // For traditional Chinese the flag is 0 for device number 6 and 1 for any other. A known
      // simplified Chinese method switches the list to horizontal. Both values go into the
      // candidate header.
      if (s.lang == IME_LANG_CHT)
        s.layoutFlag = ImeDeviceNumber(layout) != 6;
      else if (s.lang == IME_LANG_CHS && Known())
        s.vertical = 0;
      break;
    case 0x11: s.vertical = 1; break;
    case 0x12: s.vertical = 0; break;
    default: break;
  }
  char number[10] = {0};
  const LCID locale = MAKELCID(layout & 0xFFFF, SORT_DEFAULT);
  uint32_t codePage = 0;
  // The locale answers with decimal text, so layout 0x0404 gives "950" and code page 950. If the
  // query fails the code page becomes 0.
  if (GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, number, (int)sizeof(number)))
    codePage = (uint32_t)std::strtoul(number, nullptr, 10);
  if (codePage != s.codePage) {
    s.codePage = codePage;
    for (uint32_t b = 0; b < 256; ++b)
      s.leadBytes[b] = IsDBCSLeadByteEx(codePage, (BYTE)b) != 0;
  }
}

// Builds the on/off and language record from the current context. Without a context the method
// counts as off, but the record is still filled in.
void StateRecord(OsInputRecord* out) {
  HIMC himc = GetContext();
  bool on = false;
  if (himc) {
    DWORD conversion = 0, sentence = 0;
    if (s.api.getConversionStatus)
      s.api.getConversionStatus(himc, &conversion, &sentence);
    on = s.api.getOpenStatus && s.api.getOpenStatus(himc);
    // For Korean and Chinese an open input method can still be in alphanumeric mode, so native
    // mode is required too. Japanese and other languages count as on as soon as the method is
    // open.
    if (s.lang == IME_LANG_KOR || s.lang == IME_LANG_CHT || s.lang == IME_LANG_CHS)
      on = on && (conversion & IME_CMODE_NATIVE);
    ReleaseContext(himc);
  }
  uint32_t index = 0;
  if (s.lang == IME_LANG_CHS) {
    KnowInputMethod(s.layout);
    index = s.index;
  }
  std::memset(out, 0, sizeof(*out));
  out->kind = OS_INPUT_IME_STATE;
  out->x = 0;
  // Bit 0 says on and the indicator sits from bit 16 up: an indicator of 3 would give 0x00030001.
  // The shift binds before the or. Off is plain 0, without an indicator.
  out->a = on ? 1u | ImeIndicator(s.lang, s.layout, index) << 16 : 0u;
  out->b = s.lang;
}

// ---- Reading strings ----

#if defined(__i386__)
// The private blocks of the input methods without "GetReadingString"
// (32-bit DLLs): the reading record's place and layout by identity.
bool ReadPrivateReading(HIMC himc, uint16_t* chars, uint32_t* count, int32_t* error) {
  if (!s.api.lockIMC || !s.api.lockIMCC || !s.api.getIMCCSize)
    return false;
  ImeInputContext* context = static_cast<ImeInputContext*>(s.api.lockIMC(himc));
  if (!context)
    return false;
  bool done = false;
  const HIMCC hPrivate = context->hPrivate;
  const DWORD size = hPrivate ? s.api.getIMCCSize(hPrivate) : 0;
  const uint8_t* priv = hPrivate ? static_cast<const uint8_t*>(s.api.lockIMCC(hPrivate)) : nullptr;
  auto pointerAt = [](const uint8_t* p, uint32_t offset) {
    const uint8_t* q;
    std::memcpy(&q, p + offset, sizeof(q));
    return q;
  };
  const uint8_t* record = nullptr;
  uint32_t lengthAt = 0, errorAt = 0, textAt = 0;
  bool wide = true, clampError = false;
  if (priv) {
    switch (s.identity) {
      case 0x04010804: {
        // The same identity covers two layouts, told apart by the low half of the file version:
        // below 2 the record pointer is at offset 28, from 2 on at 32. The size test then asks for
        // 32 or 36 bytes, enough to hold the pointer itself.
        const uint32_t at = s.fileLow32 < 2 ? 28 : 32;
        if (size >= at + 4)
          record = pointerAt(priv, at);
        lengthAt = 0x9C, errorAt = 0xA0, textAt = 0x38, clampError = true;
        break;
      }
      case 0x04020804:
        if (size >= 36)
          record = pointerAt(priv, 32);
        lengthAt = 0x60, errorAt = 0x64, textAt = 0x40;
        break;
      case 0x04020404:
      case 0x04030404:
      case 0x04040404:
        if (size >= 28)
          record = pointerAt(priv, 24);
        lengthAt = 0x9C, errorAt = 0xA0, textAt = 0x38;
        break;
      case 0x05000404:
        // Two steps here: the block holds a pointer at 12, and the record pointer lies 32 bytes
        // into what that points to. The size test covers the first pointer, and a null one leaves
        // record null, so nothing is read.
        if (size >= 16 && pointerAt(priv, 12))
          record = pointerAt(pointerAt(priv, 12), 32);
        lengthAt = 0x50, errorAt = 0x54, textAt = 0x40, wide = false;
        break;
      case 0x05010404:
      case 0x05020404:
      case 0x05030804:
      case 0x06000804:
        if (size >= 8 && pointerAt(priv, 4))
          record = pointerAt(pointerAt(priv, 4), 24);
        lengthAt = 0x60, errorAt = 0x64, textAt = 0x40;
        break;
      default: break;
    }
  }
  if (record) {
    uint32_t length, errorPos;
    std::memcpy(&length, record + lengthAt, 4);
    std::memcpy(&errorPos, record + errorAt, 4);
    // The caller's array holds IME_MAX_STRING units, so the stored length is capped before it
    // drives the copy.
    length = std::min(length, IME_MAX_STRING);
    if (clampError)
      errorPos = std::min(errorPos, length);
    *error = -1;
    uint32_t n = 0;
    if (wide) {
      for (; n < length; ++n)
        std::memcpy(&chars[n], record + textAt + 2 * n, 2);
      if (errorPos < length)
        *error = (int32_t)errorPos;
    } else {
      // Narrow text, character by character in the input code page.
      const char* text = reinterpret_cast<const char*>(record + textAt);
      // Here length and errorPos count bytes while the result counts characters. With a two-byte
      // character, then a single byte, and errorPos 2, the second pass has i = 2 and n = 1, so the
      // error becomes 1. A lead byte in the last position is taken as one byte.
      for (uint32_t i = 0; i < length && n < IME_MAX_STRING;) {
        const uint32_t width = s.leadBytes[(uint8_t)text[i]] && i + 1 < length ? 2 : 1;
        if (*error < 0 && i >= errorPos)
          *error = (int32_t)n;
        WCHAR c = 0;
        MultiByteToWideChar(s.codePage, 0, text + i, (int)width, &c, 1);
        chars[n++] = c;
        i += width;
      }
    }
    *count = n;
    done = true;
  }
  // The text has been copied out by now, so the locks can go, in the reverse order of taking them.
  // The inner unlock is skipped when the private block was never locked.
  if (priv && s.api.unlockIMCC)
    s.api.unlockIMCC(hPrivate);
  if (s.api.unlockIMC)
    s.api.unlockIMC(himc);
  return done;
}
#endif

// The reading block for IMN_PRIVATE, or null.
void* ReadingBlock() {
  // Called once Known() has passed, so the identity belongs to the current layout. The context is
  // released on both outcomes, before the registry is consulted.
  HIMC himc = GetContext();
  if (!himc)
    return nullptr;
  uint16_t chars[IME_MAX_STRING];
  uint32_t count = 0;
  int32_t error = -1;
  uint32_t horizontal = 0;
  bool read = false;
  if (s.api.getReadingString) {
    INT err = -1;
    BOOL vertical = FALSE;
    UINT maxLength = 0;
    // Asking with length 0 returns how long the reading is; the second call fetches it. A length
    // of 0 still counts as read and yields a block with no characters, which is different from the
    // null returned on failure.
    const UINT length = s.api.getReadingString(himc, 0, nullptr, &err, &vertical, &maxLength);
    if (length) {
      WCHAR buffer[IME_MAX_STRING + 1] = {0};
      err = -1;
      const UINT got = s.api.getReadingString(himc, std::min<UINT>(length, IME_MAX_STRING), buffer, &err,
                                              &vertical, &maxLength);
      // Takes the smallest of the fetched length, the announced length and the array size, because
      // the two calls need not agree.
      count = std::min<UINT>(std::min(got, length), IME_MAX_STRING);
      std::memcpy(chars, buffer, count * 2);
      error = err;
    }
    horizontal = !vertical;
    read = true;
  } else {
#if defined(__i386__)
    read = ReadPrivateReading(himc, chars, &count, &error);
#endif
  }
  ReleaseContext(himc);
  if (!read)
    return nullptr;
  if (ImeReadingHorizontal(s.layout, s.identity)) {
    horizontal = 1;
  } else if (ImePrimaryLang(s.identity) == 0x04 && ImeSubLang(s.identity) == 1 && !horizontal) {
    // The identity carries the version in its top two bytes: 0x05010404 gives major 5 and minor 1.
    // From 5.1 on the setting is read under MSTCIPH, below that under TINTLGNT.
    const uint32_t major = s.identity >> 24, minor = (s.identity >> 16) & 0xFF;
    const bool mstciph = major > 5 || (major == 5 && minor >= 1);
    wchar_t path[96];
    _snwprintf(path, 96, L"software\\microsoft\\windows\\currentversion\\%ls", mstciph ? L"MSTCIPH" : L"TINTLGNT");
    if (void* key = OsRegOpenKey(OS_REG_CURRENT_USER, path, OS_REG_READ)) {
      uint32_t mapping = 0;
      // A missing key or value leaves the direction as it was, so the registry can turn the
      // reading horizontal but not back to vertical.
      if (OsRegQueryDword(key, L"keyboard mapping", &mapping) && ImeMappingHorizontal(mapping, major, minor))
        horizontal = 1;
      OsRegClose(key);
    }
  }
  return ImeReadingBlock(horizontal, chars, count, error);
}

// ---- Composition and candidates ----

uint32_t ReadString(HIMC himc, DWORD which, uint16_t* buffer) {
  if (!s.api.getCompositionString)
    return 0;
  // Sizes are in bytes and the result is in 16-bit units: 10 bytes make 5 units. Error codes are
  // negative and become 0, the same as an empty string. The buffer must hold IME_MAX_STRING units,
  // and no terminator is added.
  const LONG bytes = s.api.getCompositionString(himc, which, buffer, IME_MAX_STRING * 2);
  return bytes > 0 ? (uint32_t)std::min<LONG>(bytes, IME_MAX_STRING * 2) / 2 : 0;
}

void Composition(HWND window, LPARAM lParam) {
  HIMC himc = GetContext();
  if (!himc)
    return;
  uint16_t text[IME_MAX_STRING];
  // One message can carry both flags when part of the text is committed and typing goes on. The
  // result is applied first so that the new composition string follows it.
  if (lParam & GCS_RESULTSTR) {
    const uint32_t n = ReadString(himc, GCS_RESULTSTR, text);
    ImeCompResult(&s.comp, text, n);
  }
  if (lParam & GCS_COMPSTR) {
    const uint32_t n = ReadString(himc, GCS_COMPSTR, text);
    // Traditional Chinese methods that are not known take the other branch: their composition
    // string is posted as a reading notice, horizontal and without an error position, and the
    // composition is left alone.
    if (s.lang != IME_LANG_CHT || Known()) {
      const LONG cursor = s.api.getCompositionString(himc, GCS_CURSORPOS, nullptr, 0);
      if (s.lang == IME_LANG_JPN) {
        // Clause data is a list of 32-bit boundaries with one more entry than there are clauses,
        // hence the extra element. Two clauses over five characters arrive as 0, 2, 5: 12 bytes,
        // so 3 words. Attributes are one byte per character.
        uint32_t clauses[IME_MAX_RUNS + 1];
        uint8_t attrs[IME_MAX_STRING];
        const LONG clauseBytes = s.api.getCompositionString(himc, GCS_COMPCLAUSE, clauses, sizeof(clauses));
        const LONG attrBytes = s.api.getCompositionString(himc, GCS_COMPATTR, attrs, sizeof(attrs));
        const uint32_t words = clauseBytes > 0 ? (uint32_t)std::min<LONG>(clauseBytes, sizeof(clauses)) / 4 : 0;
        const uint32_t attrCount = attrBytes > 0 ? (uint32_t)std::min<LONG>(attrBytes, sizeof(attrs)) : 0;
        ImeCompUpdate(&s.comp, text, n, cursor, false, clauses, words, attrs, attrCount);
      } else {
        ImeCompUpdate(&s.comp, text, n, cursor, s.lang == IME_LANG_KOR, nullptr, 0, nullptr, 0);
      }
    } else {
      ImePostNotice(window, OS_MSG_IME_READING_TEXT, ImeReadingBlock(1, text, n, -1));
    }
  }
  ReleaseContext(himc);
}

void* CandidateBlock() {
  HIMC himc = GetContext();
  if (!himc || !s.api.getCandidateList) {
    ReleaseContext(himc);
    return nullptr;
  }
  void* block = nullptr;
  const DWORD size = s.api.getCandidateList(himc, 0, nullptr, 0);
  // 24 bytes are the six 32-bit fields ahead of the offset table, so anything shorter cannot be a
  // list. The upper bound of 1 MiB limits the allocation when an input method reports a wild size.
  if (size >= 24 && size <= 0x100000) {
    void* bytes = ALLOCZERO(size);
    const DWORD got = s.api.getCandidateList(himc, 0, bytes, size);
    ImeCandidates list;
    // The list can change between the two calls, so parsing is held to the smaller of the size
    // returned and the size allocated.
    if (ImeParseCandidates(bytes, std::min(got, size), &list)) {
      KnowInputMethod(s.layout);
      const bool chsPaging = s.lang == IME_LANG_CHS && (s.known || s.index == 4);
      uint32_t start, pageSize;
      ImeCandidatePage(&list, s.lang, chsPaging, &start, &pageSize);
      // A selection at or past the end, which includes any in an empty list, becomes -1 for none.
      // Korean, and Chinese methods that are not known, report -1 whatever the list says.
      int32_t selection = list.selection < list.count ? (int32_t)list.selection : -1;
      if (s.lang == IME_LANG_KOR || ((s.lang == IME_LANG_CHT || s.lang == IME_LANG_CHS) && !s.known))
        selection = -1;
      const ImeCandidateHeader header = {s.vertical, list.count, s.layoutFlag, selection, start, pageSize};
      block = ImeCandidateListBlock(&list, header);
    }
    ImeFreeCandidates(&list);
    FREE(bytes);
  }
  ReleaseContext(himc);
  return block;
}

// GetKeyState follows the messages already taken from the queue, so the answer fits the message
// being handled rather than the keyboard at this instant.
bool KeyDown(int vKey) { return (GetKeyState(vKey) & 0x8000) != 0; }

// A WM_CHAR of a simplified Chinese input method that IMM32 did not mark.
bool ChsCharFromIme(WPARAM c) {
  if (!ImeIsImeLayout(s.layout) || Known())
    return false;
  if (s.index == 33 || s.index == 34 || KeyDown(VK_SHIFT))
    return false;
  // The characters from '*' to '/' lie 0x40 below their numeric pad keys: '*' is 0x2A and
  // VK_MULTIPLY 0x6A. The digits used further down lie 0x30 below theirs, '0' at 0x30 and
  // VK_NUMPAD0 at 0x60. The test separates pad input from the same character typed on the main
  // keys.
  const bool padSign = c >= '*' && c <= '/' && KeyDown((int)c + 0x40);
  if (s.index == 4) {
    if (padSign)
      return false;
    // For index 4 with Caps Lock on the answer is yes at once, without asking the context for its
    // open state.
    if (GetKeyState(VK_CAPITAL) & 1)
      return true;
  }
  if (s.index == 5 && (padSign || (c >= '0' && c <= '9' && KeyDown((int)c + 0x30))))
    return false;
  HIMC himc = GetContext();
  if (!himc)
    return false;
  DWORD conversion = 0, sentence = 0;
  const bool open = s.api.getOpenStatus && s.api.getOpenStatus(himc);
  if (s.api.getConversionStatus)
    s.api.getConversionStatus(himc, &conversion, &sentence);
  ReleaseContext(himc);
  return open && conversion != 0x500;
}

void SwitchBackEnd(uint32_t layout) {
  if (layout < 0xE0000000u) {
    if (s.tsfActive)
      return;
    // The window is given back while the table still has its entries; after the unload both the
    // association and the destroy would silently do nothing.
    GiveWindowBack();
    UnloadImm32();
    s.tsfActive = true;
    if (s.enabled)
      TsfFocusContext();
    else
      TsfFocusEmpty();
    LogMsg(3, "Ime: text services for layout %08x", layout);
    return;
  }
  // The reverse of the path above: entries first, then the contexts, then the association that
  // matches enabled. The reading functions are not loaded here; ImeTranslateMessage does that for
  // the same message, now that tsfActive is false.
  LoadImm32();
  TakeWindowOver();
  Associate(s.enabled ? s.ownContext : nullptr);
  if (s.tsfActive)
    LogMsg(3, "Ime: IMM32 for layout %08x", layout);
  s.tsfActive = false;
}

// Passes ownership of the block to the output record. Clearing raw->pointer keeps the caller's
// closing FREE from releasing what the record now holds. Without a block there is no record and
// the result is false.
bool Move(OsInputRawRecord* raw, OsInputRecord* out, uint32_t kind) {
  std::memset(out, 0, sizeof(*out));
  if (!raw->pointer)
    return false;
  out->kind = kind;
  out->pointer = raw->pointer;
  raw->pointer = nullptr;
  return true;
}

}  // namespace

void ImeInstallTable(const ImeImmTable* table) {
  s_installed = table != nullptr;
  if (table)
    s_table = *table;
  // Reloading makes the change take effect at once when entries are already in use. The unload
  // also drops the known-method cache, which was worked out with the old table.
  if (s.loaded) {
    UnloadImm32();
    LoadImm32();
  }
}

uint32_t ImeCurrentLanguage() { return s.lang; }
bool ImeUsesTextServices() { return s.tsfActive; }

const char* ImeBackEndName() {
  if (!s.initialised)
    return "none";
  return s.tsfActive ? "text services" : "IMM32";
}

void ImePostNotice(HWND window, uint32_t message, void* pointer) {
  OsInputRawRecord raw = {window, message, 0, 0, pointer};
  OsInputPostRecord(&raw);
}

void ImeInitialize() {
  if (s.initialised)
    return;
  s.initialised = true;
  s.vertical = 1;
  s.layoutFlag = 1;
  OSVERSIONINFOW version;
  std::memset(&version, 0, sizeof(version));
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&version);
#pragma GCC diagnostic pop
  const uint32_t layout = (uint32_t)(uintptr_t)GetKeyboardLayout(0);
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 6) {
    // Runs before LoadImm32, which disables text services for the process when they are not
    // available.
    s.tsfAvailable = TsfInitialize();
    // Layout values below 0x20000000 start on text services: 0x04090409 does, while 0xE0010411
    // starts on IMM32.
    s.tsfActive = s.tsfAvailable && layout < 0x20000000u;
  }
  if (!s.tsfActive) {
    LoadImm32();
    LoadReadingFunctions(layout);
  }
  ImeCompInit(&s.comp);
  s.compReady = true;
  LogMsg(3, "Ime: input methods through %s (layout %08x)", ImeBackEndName(), layout);
}

void ImeAttachWindow(void* window) {
  ASSERT(s.initialised);
  s.window = static_cast<HWND>(window);
  if (s.tsfAvailable)
    TsfAttachWindow(s.window);
  if (!s.tsfActive) {
    // The own context is created now but the window is left with none, so input methods stay off
    // until ImeEnable attaches it.
    TakeWindowOver();
    Associate(nullptr);
  }
}

void ImeShutdown(void* window) {
  if (!s.initialised)
    return;
  if (window)
    s.window = static_cast<HWND>(window);
  // The steps from here to UnloadImm32 use table entries, so they come before it: the window gets
  // its context back, then ours is destroyed, then the toolbar is restored. The state is wiped
  // last because each step reads it.
  if (s.contextSaved) {
    Associate(s.savedContext);
    s.contextSaved = false;
  }
  if (s.tsfAvailable)
    TsfShutdown();
  if (s.ownContext && s.api.destroyContext)
    s.api.destroyContext(s.ownContext);
  s.ownContext = nullptr;
  if (s.compReady)
    ImeCompFree(&s.comp);
  if (s.toolbarHidden && s.api.restoreToolbar)
    s.api.restoreToolbar(nullptr, s.toolbarState);
  UnloadImm32();
  s = State{};
  LogMsg(3, "Ime: input methods shut down");
}

void ImeDisable() {
  // Recorded whichever back end is active, so that SwitchBackEnd can carry the setting over when
  // the layout changes.
  s.enabled = false;
  if (s.tsfActive)
    TsfFocusEmpty();
  else
    Associate(nullptr);
}

void ImeEnable() {
  s.enabled = true;
  if (s.tsfActive)
    TsfFocusContext();
  else if (s.ownContext)
    Associate(s.ownContext);
}

namespace {

void Notify(DWORD action, DWORD index, DWORD value) {
  HIMC himc = GetContext();
  if (himc && s.api.notifyIME)
    s.api.notifyIME(himc, action, index, value);
  ReleaseContext(himc);
}

}  // namespace

void ImeCloseCandidates(uint32_t listIndex) {
  if (s.tsfActive)
    TsfCloseCandidates();
  else
    Notify(NI_CLOSECANDIDATE, listIndex, 0);
}

void ImeSelectCandidate(uint32_t listIndex, uint32_t candidateIndex) {
  if (s.tsfActive)
    TsfSelectCandidate(candidateIndex);
  else
    Notify(NI_SELECTCANDIDATESTR, listIndex, candidateIndex);
}

void ImeSelectCandidatePage(uint32_t listIndex, uint32_t candidateIndex) {
  if (s.tsfActive)
    return;
  // The candidate is selected first and then made the first of its page, both with the same index.
  // Text services have no counterpart here, so the call does nothing for them.
  Notify(NI_SELECTCANDIDATESTR, listIndex, candidateIndex);
  Notify(NI_SETCANDIDATE_PAGESTART, listIndex, candidateIndex);
}

void ImeCancelComposition() {
  if (s.tsfActive)
    TsfCancelComposition();
  else
    Notify(NI_COMPOSITIONSTR, CPS_CANCEL, 0);
}

void ImeCompleteComposition() {
  if (s.tsfActive)
    TsfCancelComposition();
  else
    Notify(NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
}

void ImeCommand(uint32_t command, uint32_t listIndex, uint32_t candidateIndex) {
  switch (command) {
    case IME_CMD_DISABLE: ImeDisable(); break;
    case IME_CMD_ENABLE: ImeEnable(); break;
    case IME_CMD_CLOSE_CANDIDATES: ImeCloseCandidates(listIndex); break;
    case IME_CMD_SELECT_CANDIDATE: ImeSelectCandidate(listIndex, candidateIndex); break;
    case IME_CMD_SELECT_CANDIDATE_PAGE: ImeSelectCandidatePage(listIndex, candidateIndex); break;
    case IME_CMD_CANCEL_COMPOSITION: ImeCancelComposition(); break;
    case IME_CMD_COMPLETE_COMPOSITION: ImeCompleteComposition(); break;
    default: ASSERT_NO_DEFAULT(command);
  }
}

void ImeSetProgramDrawsUi(bool flag) {
  if (s.tsfActive)
    TsfSetProgramDrawsUi(flag);
}

int ImeFilterMessage(OsInputRawRecord* raw) {
  if (!s.initialised)
    return 0;
  HWND window = static_cast<HWND>(raw->window);
  const WPARAM wParam = raw->wParam;
  const LPARAM lParam = raw->lParam;
  // Looked at before the tsfActive test, since this message is what can move the program from text
  // services back to IMM32. A return value of 1 follows even when no switch is possible.
  if (raw->message == WM_INPUTLANGCHANGE) {
    if (s.tsfAvailable)
      SwitchBackEnd((uint32_t)lParam);
    return 1;
  }
  if (s.tsfActive)
    return 0;
  switch (raw->message) {
    case WM_IME_STARTCOMPOSITION:
      return 1;
    case WM_IME_ENDCOMPOSITION:
      ImeCompEnd(&s.comp);
      raw->pointer = ImeCompBlock(&s.comp);
      return 1;
    case WM_IME_COMPOSITION:
      Composition(window, lParam);
      raw->pointer = ImeCompBlock(&s.comp);
      return 1;
    case WM_IME_SETCONTEXT:
      return IsPopup(window);
    case WM_IME_NOTIFY:
      switch (wParam) {
        case IMN_OPENCANDIDATE:
        case IMN_CHANGECANDIDATE:
          // The parameter is a bit mask of candidate lists, and 1 means the first list alone, the
          // one CandidateBlock reads. The block travels in raw->pointer until ImeTranslateMessage
          // moves it into a record.
          if (lParam == 1) {
            s.candidateOpen = true;
            raw->pointer = CandidateBlock();
          }
          return 0;
        case IMN_CLOSECANDIDATE:
          if (lParam != 1)
            return 0;
          KnowInputMethod(s.layout);
          // For simplified Chinese with index 16 the close notice is passed over and candidateOpen
          // stays set, so readings remain held back as well.
          if (s.lang == IME_LANG_CHS && s.index == 16)
            return 0;
          s.candidateOpen = false;
          return 1;
        case IMN_PRIVATE:
          if (!Known() || s.candidateOpen)
            return 0;
          raw->pointer = ReadingBlock();
          return ImeConsumesPrivate(s.identity, (uintptr_t)lParam);
        case IMN_CLOSESTATUSWINDOW:
        case IMN_OPENSTATUSWINDOW:
        case IMN_SETCONVERSIONMODE:
        case IMN_SETOPENSTATUS:
          return IsPopup(window);
        default:
          return 1;  // 0, 7, 9 to 13 and above 14
      }
    case WM_CHAR:
      if (s.lang == IME_LANG_CHS && ChsCharFromIme(wParam)) {
        // The character is posted again as a notice of its own, with the same parameters; the
        // original message still returns 0 like any other character.
        OsInputRawRecord notice = {window, OS_MSG_IME_CHAR, wParam, lParam, nullptr};
        OsInputPostRecord(&notice);
      }
      return 0;
    default:
      return 0;
  }
}

bool ImeTranslateMessage(OsInputRawRecord* raw, OsInputRecord* out) {
  ASSERT(out);
  std::memset(out, 0, sizeof(*out));
  bool produced = false;
  if (s.initialised && !s.tsfActive) {
    switch (raw->message) {
      case WM_INPUTLANGCHANGE: {
        const uint32_t layout = (uint32_t)raw->lParam;
        // Comes before SetLayout, which may call Known() for the new layout and needs that
        // layout's reading functions in place.
        LoadReadingFunctions(layout);
        HIMC himc = GetContext();
        // Tells the new input method not to show its own reading window, as the reading is
        // delivered as a record instead.
        if (himc && s.api.showReadingWindow)
          s.api.showReadingWindow(himc, FALSE);
        ReleaseContext(himc);
        SetLayout(layout);
        StateRecord(out);
        produced = true;
        break;
      }
      case WM_IME_SETCONTEXT:
        // A non-zero wParam means the window is becoming active. The layout may have changed while
        // it was inactive, so it is read again before the state is reported.
        if (raw->wParam) {
          SetLayout((uint32_t)(uintptr_t)GetKeyboardLayout(0));
          StateRecord(out);
          produced = true;
        }
        break;
      case WM_IME_COMPOSITION:
      case WM_IME_ENDCOMPOSITION:
        produced = Move(raw, out, OS_INPUT_IME_COMPOSITION);
        break;
      case OS_MSG_IME_READING_TEXT:
        produced = Move(raw, out, OS_INPUT_IME_READING);
        break;
      case WM_IME_NOTIFY:
        switch (raw->wParam) {
          case IMN_SETCONVERSIONMODE:
          case IMN_SETOPENSTATUS:
            StateRecord(out);
            produced = true;
            break;
          case IMN_CHANGECANDIDATE: produced = Move(raw, out, OS_INPUT_IME_CANDIDATE_CHANGE); break;
          case IMN_OPENCANDIDATE: produced = Move(raw, out, OS_INPUT_IME_CANDIDATE_OPEN); break;
          case IMN_CLOSECANDIDATE:
            out->kind = OS_INPUT_IME_CANDIDATE_CLOSE;
            produced = true;
            break;
          case IMN_PRIVATE: produced = Move(raw, out, OS_INPUT_IME_READING); break;
          default: break;
        }
        break;
      default:
        break;
    }
  }
  // Releases a block that no case moved into the record, for instance while text services are
  // active. After a Move the pointer is already null.
  FREE(raw->pointer);
  raw->pointer = nullptr;
  return produced;
}

bool ImeTranslatePrivate(OsInputRawRecord* raw, OsInputRecord* out) {
  ASSERT(out);
  std::memset(out, 0, sizeof(*out));
  bool produced = false;
  switch (raw->message) {
    case OS_MSG_IME_RECORD:
      if (raw->pointer) {
        // The posted block is itself a finished record and is copied by value; its own storage is
        // freed at the end. The pointer field is cleared so that the receiver does not take it for
        // a block it owns.
        std::memcpy(out, raw->pointer, sizeof(*out));
        out->pointer = nullptr;
        produced = true;
      }
      break;
    case OS_MSG_IME_COMPOSITION: produced = Move(raw, out, OS_INPUT_IME_COMPOSITION); break;
    case OS_MSG_IME_CANDIDATES_OPEN: produced = Move(raw, out, OS_INPUT_IME_CANDIDATE_OPEN); break;
    case OS_MSG_IME_CANDIDATES_CHANGE: produced = Move(raw, out, OS_INPUT_IME_CANDIDATE_CHANGE); break;
    case OS_MSG_IME_CANDIDATES_CLOSE:
      out->kind = OS_INPUT_IME_CANDIDATE_CLOSE;
      produced = true;
      break;
    case OS_MSG_IME_READING: produced = Move(raw, out, OS_INPUT_IME_READING); break;
    case OS_MSG_IME_READING_CLOSE:
      out->kind = OS_INPUT_IME_READING_END;
      produced = true;
      break;
    default: break;
  }
  FREE(raw->pointer);
  raw->pointer = nullptr;
  return produced;
}

int ImeGetMessage(void* message, bool* swallow) {
  MSG* msg = static_cast<MSG*>(message);
  *swallow = false;
  const BOOL result = s.tsfActive ? TsfPumpGetMessage(msg) : GetMessageW(msg, nullptr, 0, 0);
  // Zero means WM_QUIT and a negative value an error. Both go back unchanged, before the key
  // checks, because after an error the message holds nothing usable.
  if (result <= 0)
    return result;
  if (s.tsfActive) {
    if (msg->message == WM_KEYDOWN)
      *swallow = TsfKeyDown(msg->wParam, msg->lParam);
    else if (msg->message == WM_KEYUP)
      *swallow = TsfKeyUp(msg->wParam, msg->lParam);
  } else if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_PROCESSKEY &&
             s.api.getVirtualKey) {
    // VK_PROCESSKEY hides which key the input method took. The real key has to be asked for here,
    // before the message is translated, as IMM32 gives it up afterwards.
    const UINT vKey = s.api.getVirtualKey(msg->hwnd);
    *swallow = ImeSwallowKey(KeyDown(VK_CONTROL), KeyDown(VK_SHIFT), vKey);
  }
  return result;
}

int TsfPeekMessage(void* message) {
  MSG* msg = static_cast<MSG*>(message);
  // Looks without removing, so the same message is still there for the next ImeGetMessage.
  return s.tsfActive ? TsfPumpPeekMessage(msg) : PeekMessageW(msg, nullptr, 0, 0, PM_NOREMOVE);
}

namespace {

// Press and release go in a single SendInput call, so no other input can fall between them. They
// enter the ordinary input stream, where the input method sees them like typed keys.
void PressKey(BYTE vKey) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = vKey;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
}

}  // namespace

void ImePageDown() { PressKey(VK_NEXT); }
void ImePageUp() { PressKey(VK_PRIOR); }

void ImeSetText(const uint16_t* chars, uint32_t count) {
  if (s.tsfActive)
    TsfSetText(chars, count);
  else if (s.compReady)
    ImeCompSetText(&s.comp, chars, count);
}

void ImeSetSelection(int32_t caret, int32_t start, int32_t end) {
  if (s.tsfActive)
    TsfSetSelection(caret, start, end);
  else if (s.compReady)
    ImeCompSetSelection(&s.comp, caret, start, end);
}

void ImeSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (s.tsfActive)
    TsfSetTextRect(left, top, right, bottom);
}

void ImeRestoreToolbar() {
  if (s.tsfActive || !s.toolbarHidden || !s.api.restoreToolbar)
    return;
  // toolbarHidden stays set, so ImeHideToolbar can hide the toolbar again later and ImeShutdown
  // still restores it at the end.
  s.api.restoreToolbar(nullptr, s.toolbarState);
}

void ImeHideToolbar() {
  if (s.tsfActive) {
    TsfHideToolbar();
    return;
  }
  // Hides again only a toolbar that was taken down at load. The state returned now is ignored,
  // since the one to restore is the state from that first time.
  if (s.toolbarHidden && s.api.hideToolbar)
    s.api.hideToolbar();
}
