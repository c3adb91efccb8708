// Input methods under Wine: the life cycle against Wine's own services, the
// IMM32 back end against a scripted input method installed in its table,
// and the text store called as the framework calls it. Wine has no East
// Asian input method, so compositions, candidate lists and reading strings
// come from the script only.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "base/os/ime.h"
#include "base/os/input.h"
#include "base/os/win32/ime/ctfint.h"
#include "base/os/win32/ime/imeint.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

// Blocks of the input-method code still allocated (win64: MemAlloc, MemRealloc
// and MemFree are wrapped, see CMakeLists.txt).
#ifdef OV_MEMALLOC_SYM
void* RealMemAlloc(size_t, uint32_t, const char*, int) __asm__("__real_" OV_MEMALLOC_SYM);
void* RealMemRealloc(void*, size_t, uint32_t, const char*, int) __asm__("__real_" OV_MEMREALLOC_SYM);
void RealMemFree(void*) __asm__("__real_" OV_MEMFREE_SYM);
// The linker's wrap option sends references to the plain symbol to the __wrap_ function, while the
// __real_ name still reaches the allocator itself.
void* WrapMemAlloc(size_t, uint32_t, const char*, int) __asm__("__wrap_" OV_MEMALLOC_SYM);
void* WrapMemRealloc(void*, size_t, uint32_t, const char*, int) __asm__("__wrap_" OV_MEMREALLOC_SYM);
void WrapMemFree(void*) __asm__("__wrap_" OV_MEMFREE_SYM);

namespace {
// Only the first s_liveCount entries count, in no fixed order. When the table is full, further
// blocks go unrecorded rather than overrun it.
void* s_live[4096];
uint32_t s_liveCount;
// Picks blocks by the source path passed to the allocator; the second pattern needs forward
// slashes. A null path counts as foreign.
bool FromIme(const char* file) {
  return file && (std::strstr(file, "imeblock") || std::strstr(file, "win32/ime/"));
}
bool Forget(void* block) {
  for (uint32_t i = 0; i < s_liveCount; ++i) {
    if (s_live[i] == block) {
      // Fills the gap with the last entry: forgetting A in A, B, C leaves C, B. For the last entry
      // this is a harmless self-assignment.
      s_live[i] = s_live[--s_liveCount];
      return true;
    }
  }
  return false;
}
}  // namespace

void* WrapMemAlloc(size_t bytes, uint32_t flags, const char* file, int line) {
  void* block = RealMemAlloc(bytes, flags, file, line);
  if (FromIme(file) && s_liveCount < 4096)
    s_live[s_liveCount++] = block;
  return block;
}
void* WrapMemRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line) {
  // The old address must leave the table before the call, since the block may move and the address
  // may be given out again.
  const bool tracked = block && Forget(block);
  void* moved = RealMemRealloc(block, bytes, flags, file, line);
  // A block tracked once stays tracked, whichever file resizes it. Resizing null is a first
  // allocation, so there the file name decides.
  if ((tracked || (!block && FromIme(file))) && moved && s_liveCount < 4096)
    s_live[s_liveCount++] = moved;
  return moved;
}
// A free carries no file name, so the block is looked up by address; blocks that were not recorded
// pass straight through.
void WrapMemFree(void* block) {
  if (block)
    Forget(block);
  RealMemFree(block);
}
#define OV_COUNTS_ALLOCS 1
#endif

namespace {

// ---- Scripted input method ----

struct Script {
  BOOL open = TRUE;
  DWORD conversion = 0;
  std::u16string result, comp;
  LONG cursor = 0;
  // Clause boundaries as offsets into comp, closed by its length: {0, 1, 2} means two clauses of
  // one character each.
  std::vector<uint32_t> clauses;
  // One attribute byte for each UTF-16 unit of comp.
  std::vector<uint8_t> attrs;
  // A whole CANDIDATELIST block as raw bytes, as CandidateList builds it. Empty makes the size
  // query answer 0.
  std::vector<uint8_t> candidates;
  std::u16string reading;
  INT readingError = -1;
  HIMC associated = nullptr;
  int created = 0, destroyed = 0;
  UINT virtualKey = 0;
  // A flat list with three values per call: action, index, value.
  std::vector<DWORD> notified;
} g;

// Made-up handles that the scripted functions do not look into. They differ so that a test can
// tell the window's context from the program's.
const HIMC kWindowContext = reinterpret_cast<HIMC>(0x1230);
const HIMC kOwnContext = reinterpret_cast<HIMC>(0x4560);

HIMC WINAPI GetContext(HWND window) { return window ? kWindowContext : nullptr; }
BOOL WINAPI ReleaseContext(HWND, HIMC) { return TRUE; }
// Returns the context it replaces, as ImmAssociateContext does, and keeps the new one for the
// tests to check.
HIMC WINAPI AssociateContext(HWND, HIMC himc) {
  HIMC previous = g.associated;
  g.associated = himc;
  return previous;
}
HIMC WINAPI CreateContext() {
  ++g.created;
  return kOwnContext;
}
BOOL WINAPI DestroyContext(HIMC) {
  ++g.destroyed;
  return TRUE;
}
BOOL WINAPI GetConversionStatus(HIMC, DWORD* conversion, DWORD* sentence) {
  *conversion = g.conversion;
  *sentence = 0;
  return TRUE;
}
BOOL WINAPI GetOpenStatus(HIMC) { return g.open; }

// Follows the IMM32 two-step protocol: a null buffer or zero size returns the bytes needed,
// otherwise as much as fits is copied and that number returned. For a two-character string the
// query returns 4; no terminator is added or counted.
LONG Copy(const void* data, size_t bytes, void* buffer, DWORD size) {
  if (!buffer || !size)
    return (LONG)bytes;
  const size_t n = std::min<size_t>(bytes, size);
  std::memcpy(buffer, data, n);
  return (LONG)n;
}

LONG WINAPI GetCompositionString(HIMC, DWORD which, void* buffer, DWORD size) {
  switch (which) {
    case GCS_RESULTSTR: return Copy(g.result.data(), g.result.size() * 2, buffer, size);
    case GCS_COMPSTR: return Copy(g.comp.data(), g.comp.size() * 2, buffer, size);
    // The cursor position is the return value itself, so buffer and size play no part.
    case GCS_CURSORPOS: return g.cursor;
    case GCS_COMPCLAUSE: return Copy(g.clauses.data(), g.clauses.size() * 4, buffer, size);
    case GCS_COMPATTR: return Copy(g.attrs.data(), g.attrs.size(), buffer, size);
    default: return 0;
  }
}
DWORD WINAPI GetCandidateList(HIMC, DWORD, void* buffer, DWORD size) {
  return (DWORD)Copy(g.candidates.data(), g.candidates.size(), buffer, size);
}
UINT WINAPI GetFileName(HKL, char* name, UINT size) {
  // The copy covers 13 bytes, the 12 characters and the terminator; subtracting 1 returns the
  // length without the terminator.
  return (UINT)Copy("scripted.ime", 13, name, size) - 1;
}
UINT WINAPI GetVirtualKey(HWND) { return g.virtualKey; }
BOOL WINAPI NotifyIme(HIMC, DWORD action, DWORD index, DWORD value) {
  g.notified.insert(g.notified.end(), {action, index, value});
  return TRUE;
}
// Lengths here are in characters, hence the n * 2 in the copy. The error index, direction and
// maximum length are written on the size query as well.
UINT WINAPI GetReadingString(HIMC, UINT length, WCHAR* buffer, INT* error, BOOL* vertical, UINT* maxLength) {
  *error = g.readingError;
  *vertical = FALSE;
  *maxLength = 8;
  if (!buffer)
    return (UINT)g.reading.size();
  const UINT n = std::min<UINT>(length, (UINT)g.reading.size());
  std::memcpy(buffer, g.reading.data(), n * 2);
  return n;
}
BOOL WINAPI ShowReadingWindow(HIMC, BOOL) { return TRUE; }
bool FileVersion(const char*, uint32_t* major, uint32_t* minor, uint32_t* low32) {
  *major = 5;
  *minor = 1;
  *low32 = 0;
  return true;
}

// The table starts zeroed, so an entry not assigned below stays null.
ImeImmTable ScriptedTable() {
  ImeImmTable t = {};
  t.getContext = GetContext;
  t.releaseContext = ReleaseContext;
  t.associateContext = AssociateContext;
  t.createContext = CreateContext;
  t.destroyContext = DestroyContext;
  t.getConversionStatus = GetConversionStatus;
  t.getOpenStatus = GetOpenStatus;
  t.getCompositionString = GetCompositionString;
  t.getCandidateList = GetCandidateList;
  t.getIMEFileNameA = GetFileName;
  t.getVirtualKey = GetVirtualKey;
  t.notifyIME = NotifyIme;
  t.getReadingString = GetReadingString;
  t.showReadingWindow = ShowReadingWindow;
  t.fileVersion = FileVersion;
  return t;
}

// Builds the variable-length CANDIDATELIST layout: a 24-byte header, one 4-byte offset per
// candidate, then the strings. With 12 candidates the strings start at 24 + 48 = 72 and the block
// is 72 + 12 * 8 = 168 bytes long. The page start is stored as given, even when that page does not
// hold the selection.
std::vector<uint8_t> CandidateList(uint32_t count, uint32_t selection, uint32_t pageStart, uint32_t pageSize) {
  std::vector<uint8_t> b(24 + 4 * count);
  // Indexes the vector afresh on each call, because the insertions below may move its storage.
  auto put = [&b](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  put(8, count);
  put(12, selection);
  put(16, pageStart);
  put(20, pageSize);
  for (uint32_t i = 0; i < count; ++i) {
    // The current size is where the next string will begin, so the offset must be stored before
    // the string is appended.
    put(24 + 4 * i, (uint32_t)b.size());
    // Four UTF-16 units, 8 bytes with the terminator. The digit repeats after ten entries, so
    // entries 3 and 13 have the same text.
    const char16_t text[] = {u'\u5019', (char16_t)(u'0' + i % 10), u' ', 0};
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(text), reinterpret_cast<const uint8_t*>(text) + 8);
  }
  // The total size goes in last, once the strings are in place.
  put(0, (uint32_t)b.size());
  return b;
}

HWND MakeWindow() {
  // The static initializer registers the class once per process; registering the same name again
  // would fail.
  static ATOM atom = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OvImeTest";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  return CreateWindowExW(0, L"OvImeTest", L"ime", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// The reader of a record owns its block, so discarding a record means freeing the block too.
// Fixtures use this to keep one test's records out of the next.
void DrainRing() {
  OsInputRecord r;
  while (OsInputNext(&r))
    FREE(r.pointer);
}

// Copies the words out because a block's parts need not be aligned: the clause words after a
// 14-byte text begin at an odd multiple of two.
std::vector<uint32_t> Words(const void* block, uint32_t count) {
  std::vector<uint32_t> w(count);
  std::memcpy(w.data(), block, count * 4);
  return w;
}

TEST(ImeLifeCycle, WineServicesStartEnableDisableAndShutDown) {
  HWND window = MakeWindow();
  ASSERT_TRUE(window);
  EXPECT_STREQ("none", ImeBackEndName());
  // The queue has to exist before ImeInitialize, whose log line is looked for below.
  LogQueue* log = LogQueueCreate(0);
  ImeInitialize();
  const std::string backEnd = ImeBackEndName();
  // Either back end passes, since the outcome depends on the Wine installation; the rest of the
  // test only requires the log to agree with the name.
  EXPECT_TRUE(backEnd == "text services" || backEnd == "IMM32") << backEnd;
  // The log names the back end Wine yields.
  std::wstring named;
  int severity;
  while (const wchar_t* text = LogQueueRead(log, &severity)) {
    if (std::wcsstr(text, L"Ime: input methods through"))
      named = text;
  }
  LogQueueDestroy(log);
  EXPECT_NE(std::wstring::npos, named.find(std::wstring(backEnd.begin(), backEnd.end()))) << backEnd;
  std::printf("back end under test: %s\n", backEnd.c_str());
  ImeAttachWindow(window);
  ImeEnable();
  ImeSetText(reinterpret_cast<const uint16_t*>(u"abc"), 3);
  // These positions lie outside the three-character text on purpose; the test asks only that the
  // call returns.
  ImeSetSelection(9, 7, -2);
  ImeDisable();
  ImeShutdown(window);
  EXPECT_STREQ("none", ImeBackEndName());
  // A second start after the shut-down.
  ImeInitialize();
  ImeAttachWindow(window);
  ImeShutdown(window);
  DrainRing();
  DestroyWindow(window);
}

class ImeScripted : public testing::Test {
 protected:
  void SetUp() override {
    // Resets the script before the table is used, so settings and recorded calls from an earlier
    // test do not carry over.
    g = Script{};
    const ImeImmTable table = ScriptedTable();
    // The table goes in before ImeInitialize and comes out after ImeShutdown, so calls made
    // through it at either end still find the scripted functions.
    ImeInstallTable(&table);
    m_window = MakeWindow();
    ASSERT_TRUE(m_window);
    ImeInitialize();
    ImeAttachWindow(m_window);
    ImeEnable();
    // Throws away what the start-up recorded, so the first record a test reads comes from its own
    // messages.
    DrainRing();
  }
  void TearDown() override {
    ImeShutdown(m_window);
    DrainRing();
    ImeInstallTable(nullptr);
    DestroyWindow(m_window);
  }
  int Send(UINT message, WPARAM wParam, LPARAM lParam) {
    // Hands the message directly to the recorder, without the message queue or the window
    // procedure, so its result can be checked.
    return OsInputRecordMessage(m_window, message, wParam, lParam);
  }
  // Switches to an input-method layout and reads its state record.
  OsInputRecord Layout(uint32_t layout) {
    // Going through int32_t sign-extends the layout as 64-bit Windows does with keyboard handles:
    // 0xE0010412 becomes 0xFFFFFFFFE0010412.
    EXPECT_EQ(1, Send(WM_INPUTLANGCHANGE, 0, (LPARAM)(intptr_t)(int32_t)layout));
    OsInputRecord r = {};
    EXPECT_TRUE(OsInputNext(&r));
    EXPECT_EQ(OS_INPUT_IME_STATE, r.kind);
    return r;
  }
  HWND m_window = nullptr;
};

TEST_F(ImeScripted, KoreanOpenInAlphanumericModeReportsOff) {
  // The script's open status stays TRUE for the whole test, so only the native bit of the
  // conversion mode separates the off report here from the on report below.
  g.conversion = 0;
  OsInputRecord r = Layout(0xE0010412);
  EXPECT_STREQ("IMM32", ImeBackEndName());
  EXPECT_EQ(0, r.x);
  EXPECT_EQ(0u, r.a);
  EXPECT_EQ(IME_LANG_KOR, r.b);
  EXPECT_EQ(kOwnContext, g.associated);  // input enabled: the program's own context
  g.conversion = IME_CMODE_NATIVE;
  Send(WM_IME_NOTIFY, IMN_SETCONVERSIONMODE, 0);
  ASSERT_TRUE(OsInputNext(&r));
  EXPECT_EQ(OS_INPUT_IME_STATE, r.kind);
  EXPECT_EQ(1u, r.a);
  ImeDisable();
  EXPECT_EQ(nullptr, g.associated);
}

TEST_F(ImeScripted, ResultAndCompositionInOneMessageStayInOrder) {
  Layout(0xE0010411);
  ImeSetText(reinterpret_cast<const uint16_t*>(u"ab"), 2);
  // Puts the caret after "ab", so the result goes in at 2 and the composition follows it at 4.
  ImeSetSelection(2, 2, 2);
  g.result = u"\u7d50\u679c";
  g.comp = u"\u304b\u306a";
  g.cursor = 1;
  g.clauses = {0, 1, 2};
  g.attrs = {1, 7};
  EXPECT_EQ(1, Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR | GCS_COMPSTR | GCS_CURSORPOS | GCS_COMPCLAUSE |
                                               GCS_COMPATTR));
  OsInputRecord r;
  ASSERT_TRUE(OsInputNext(&r));
  ASSERT_EQ(OS_INPUT_IME_COMPOSITION, r.kind);
  ASSERT_TRUE(r.pointer);
  // Eight words precede the text. The composition runs from 4 to 6 with its cursor at 4 + 1 = 5,
  // and there are 2 clauses. The text takes (6 + 1) * 2 = 14 bytes and the clauses 2 * 3 * 4 = 24.
  const std::vector<uint32_t> head = Words(r.pointer, 8);
  EXPECT_EQ((std::vector<uint32_t>{4, 6, 5, 1, 0, 2, 14, 24}), head);
  const uint8_t* bytes = static_cast<const uint8_t*>(r.pointer) + 32;
  EXPECT_EQ(std::u16string(u"ab\u7d50\u679c\u304b\u306a"), std::u16string(reinterpret_cast<const char16_t*>(bytes), 6));
  // Each clause is start, end and a style derived from its attribute: characters 4 to 5 keep
  // attribute 1 as 1, characters 5 to 6 turn attribute 7 into 6. Offsets count from the start of
  // the whole text, not of the composition.
  EXPECT_EQ((std::vector<uint32_t>{4, 5, 1, 5, 6, 6}), Words(bytes + 14, 6));
  FREE(r.pointer);

  EXPECT_EQ(1, Send(WM_IME_ENDCOMPOSITION, 0, 0));
  ASSERT_TRUE(OsInputNext(&r));
  ASSERT_EQ(OS_INPUT_IME_COMPOSITION, r.kind);
  // The range collapses to 6 and the clauses are gone, but the text still takes 14 bytes: ending
  // the composition does not remove its characters.
  EXPECT_EQ((std::vector<uint32_t>{6, 6, 0, 0, 0, 0, 14, 0}), Words(r.pointer, 8));
  FREE(r.pointer);
}

TEST_F(ImeScripted, JapaneseCandidatePageFollowsTheSelection) {
  Layout(0xE0010411);
  // The scripted page start 0 with page size 9 does not contain selection 13, so the page has to
  // be worked out from the selection.
  g.candidates = CandidateList(25, 13, 0, 9);
  EXPECT_EQ(0, Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1));
  OsInputRecord r;
  ASSERT_TRUE(OsInputNext(&r));
  ASSERT_EQ(OS_INPUT_IME_CANDIDATE_OPEN, r.kind);
  const std::vector<uint32_t> head = Words(r.pointer, 8);
  // Selection 13 falls on the page of entries 9 to 17. Its 9 strings take 6 bytes each, two
  // characters and a terminator, 54 in total.
  EXPECT_EQ((std::vector<uint32_t>{1, 25, 1, 13, 9, 9, 9, 9 * 6}), head);
  const char16_t* first = reinterpret_cast<const char16_t*>(static_cast<uint8_t*>(r.pointer) + 32);
  // The escape takes exactly four hex digits, so the literal is U+5019 followed by the digit 9,
  // the text of entry 9.
  EXPECT_EQ(std::u16string(u"\u50199"), std::u16string(first));  // the space is left out
  FREE(r.pointer);
  // A candidate list without data gives no record.
  g.candidates.clear();
  Send(WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 1);
  EXPECT_FALSE(OsInputNext(&r));
  EXPECT_EQ(1, Send(WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 1));
  ASSERT_TRUE(OsInputNext(&r));
  EXPECT_EQ(OS_INPUT_IME_CANDIDATE_CLOSE, r.kind);

  ImeCommand(IME_CMD_SELECT_CANDIDATE_PAGE, 0, 18);
  ImeCommand(IME_CMD_CANCEL_COMPOSITION, 0, 0);
  // Choosing a page sends two notifications, the candidate and then the page start, and cancelling
  // sends one. The whole list is compared, so a stray notification since SetUp would fail the test
  // too.
  EXPECT_EQ((std::vector<DWORD>{NI_SELECTCANDIDATESTR, 0, 18, NI_SETCANDIDATE_PAGESTART, 0, 18,
                                NI_COMPOSITIONSTR, CPS_CANCEL, 0}),
            g.notified);
}

TEST_F(ImeScripted, ReadingStringWithoutErrorKeepsMinusOne) {
  Layout(0xE0080404);  // traditional Chinese, a known input method through GetReadingString
  g.reading = u"\u3105\u3106";
  g.readingError = -1;
  EXPECT_EQ(1, Send(WM_IME_NOTIFY, IMN_PRIVATE, 16));
  OsInputRecord r;
  ASSERT_TRUE(OsInputNext(&r));
  ASSERT_EQ(OS_INPUT_IME_READING, r.kind);
  // Length 2, error index -1 as an unsigned word, and the script's maximum length 8. The
  // characters follow widened to one 32-bit word each, unlike the 16-bit text of a composition.
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 0xFFFFFFFFu, 8, 0x3105, 0x3106}), Words(r.pointer, 6));
  FREE(r.pointer);
  // An error index past the string reads as none too.
  g.readingError = 40;
  EXPECT_EQ(0, Send(WM_IME_NOTIFY, IMN_PRIVATE, 3));
  ASSERT_TRUE(OsInputNext(&r));
  EXPECT_EQ(0xFFFFFFFFu, Words(r.pointer, 3)[2]);
  FREE(r.pointer);
}

TEST_F(ImeScripted, ProcessedKeysAreSwallowed) {
  Layout(0xE0010411);
  BYTE keys[256];
  // Starts from the thread's present key states, so that only Shift and Control change between the
  // cases.
  GetKeyboardState(keys);
  // 0x80 is the bit that marks a key as down. F7 appears with and without Shift to show that the
  // modifier decides, not the key alone.
  struct {
    BYTE shift, control;
    UINT vKey;
    bool swallowed;
  } cases[] = {{0x80, 0, VK_F7, true}, {0, 0, VK_F7, false}, {0, 0x80, VK_SPACE, true}};
  for (const auto& c : cases) {
    keys[VK_SHIFT] = c.shift;
    keys[VK_CONTROL] = c.control;
    SetKeyboardState(keys);
    g.virtualKey = c.vKey;
    // Posted rather than sent, because the message has to be fetched from the queue by
    // ImeGetMessage.
    PostMessageW(m_window, WM_KEYDOWN, VK_PROCESSKEY, 1);
    MSG msg = {};
    // Starts as true so that the unshifted F7 case passes only if ImeGetMessage really writes
    // false.
    bool swallow = true;
    // Other messages Wine may have queued go their usual way.
    for (int i = 0; i < 50 && TsfPeekMessage(&msg); ++i) {
      ASSERT_GT(ImeGetMessage(&msg, &swallow), 0);
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_PROCESSKEY)
        break;
      DispatchMessageW(&msg);
    }
    // The loop gives up after 50 messages or an empty queue; this check then catches a key message
    // that never came.
    EXPECT_EQ((UINT)WM_KEYDOWN, msg.message);
    EXPECT_EQ(c.swallowed, swallow) << c.vKey;
  }
  // The key state belongs to the thread, so a modifier left down would leak into later tests.
  keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

#ifdef OV_COUNTS_ALLOCS
TEST_F(ImeScripted, EveryBlockIsFreedAgedOutOnesToo) {
  const uint32_t before = s_liveCount;  // the composition state's text
  Layout(0xE0010411);
  g.comp = u"\u304b";
  g.candidates = CandidateList(12, 0, 0, 9);
  Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
  Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
  Send(WM_IME_ENDCOMPOSITION, 0, 0);
  // One block each for the composition, the candidate list and the end of the composition. The
  // state record read by Layout adds none.
  EXPECT_EQ(before + 3, s_liveCount);
  // One read, two left unread and aged out.
  OsInputRecord r;
  ASSERT_TRUE(OsInputNext(&r));
  FREE(r.pointer);
  OsInputAgeOut(m_window);
  OsInputAgeOut(m_window);
  OsInputAgeOut(m_window);
  EXPECT_FALSE(OsInputNext(&r));
  EXPECT_EQ(before, s_liveCount);
  // TearDown calls ImeShutdown again for the same window, so this test also relies on a repeated
  // shutdown being harmless.
  ImeShutdown(m_window);
  // The counter spans the whole process, so a tracked block left behind by an earlier test fails
  // here as well.
  EXPECT_EQ(0u, s_liveCount);
}
#endif

// ---- Text store ----

class Sink : public ITextStoreACPSink {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITextStoreACPSink)) {
      *object = static_cast<ITextStoreACPSink*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Does not delete at zero, because sinks are fixture members or locals. The count only shows
  // whether the store gives back its references.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE OnTextChange(DWORD, const TS_TEXTCHANGE*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionChange() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLayoutChange(TsLayoutCode, TsViewCookie) override {
    ++layoutChanges;
    EXPECT_GT(refs, 0u);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnAttrsChange(LONG, LONG, ULONG, const TS_ATTRID*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLockGranted(DWORD flags) override {
    grants.push_back(flags);
    if (onGrant) {
      // Takes the callback out before running it, so it runs for one grant only. A grant made
      // during or after the call is just logged; otherwise a queued lock would run the test body
      // again.
      auto call = onGrant;
      onGrant = nullptr;
      call(flags);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStartEditTransaction() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnEndEditTransaction() override { return S_OK; }
  ULONG refs = 1;
  int layoutChanges = 0;
  std::vector<DWORD> grants;
  std::function<void(DWORD)> onGrant;
};

class TextStore : public testing::Test {
 protected:
  void SetUp() override {
    m_store = TsfCreateTextStore(nullptr);
    ASSERT_EQ(S_OK, m_store->AdviseSink(IID_ITextStoreACPSink, &m_sink, TS_AS_ALL_SINKS));
  }
  void TearDown() override {
    m_store->UnadviseSink(&m_sink);
    m_store->Release();
    // Back at the initial count of 1: neither the store nor its release may leave a reference on
    // the sink.
    EXPECT_EQ(1u, m_sink.refs);
  }
  // Runs `body` under a lock of the given kind.
  void Locked(DWORD flags, std::function<void()> body) {
    // The bodies capture the test's locals by reference, which works because the tests count on
    // the grant having happened before RequestLock returns.
    m_sink.onGrant = [body](DWORD) { body(); };
    HRESULT session = E_FAIL;
    ASSERT_EQ(S_OK, m_store->RequestLock(flags, &session));
  }
  ITextStoreACP* m_store = nullptr;
  Sink m_sink;
};

TEST_F(TextStore, WriteRequestDuringReadLockIsGrantedAfterTheRelease) {
  HRESULT inner = E_FAIL, sync = E_FAIL;
  Locked(TS_LF_READ, [&] {
    // A write request inside a read lock is queued and reported as asynchronous. The synchronous
    // request after it cannot wait, so it is refused and leaves no entry in the grants.
    m_store->RequestLock(TS_LF_READWRITE, &inner);
    m_store->RequestLock(TS_LF_READ | TS_LF_SYNC, &sync);
  });
  EXPECT_EQ(TS_S_ASYNC, inner);
  EXPECT_EQ(TS_E_SYNCHRONOUS, sync);
  EXPECT_EQ((std::vector<DWORD>{TS_LF_READ, TS_LF_READWRITE}), m_sink.grants);
  // Without a lock nothing is read.
  WCHAR text[4];
  ULONG got, runs;
  LONG next;
  TS_RUNINFO run[1];
  EXPECT_EQ(TS_E_NOLOCK, m_store->GetText(0, -1, text, 4, &got, run, 1, &runs, &next));
}

TEST_F(TextStore, RangesAreBoundedAndGetTextAtTheEndReturnsNothing) {
  Locked(TS_LF_READWRITE, [&] {
    LONG start = -1, end = -1;
    TS_TEXTCHANGE change;
    EXPECT_EQ(S_OK, m_store->InsertTextAtSelection(0, L"abc", 3, &start, &end, &change));
    EXPECT_EQ(0, start);
    EXPECT_EQ(3, end);
    EXPECT_EQ(E_INVALIDARG, m_store->InsertTextAtSelection(TS_IAS_NOQUERY, nullptr, 0, &start, &end, &change));
    TS_SELECTION_ACP selection = {};
    // Both ends are out of range and in the wrong order. In a three-character text 90 is limited
    // to 3 and -4 to 0, and the ends are then swapped, giving 0 to 3.
    selection.acpStart = 90;
    selection.acpEnd = -4;
    selection.style.ase = TS_AE_START;
    EXPECT_EQ(S_OK, m_store->SetSelection(1, &selection));
    ULONG fetched = 0;
    EXPECT_EQ(S_OK, m_store->GetSelection(TS_DEFAULT_SELECTION, 1, &selection, &fetched));
    EXPECT_EQ(0, selection.acpStart);
    EXPECT_EQ(3, selection.acpEnd);
    EXPECT_EQ(TS_AE_START, selection.style.ase);
    WCHAR text[8];
    ULONG got = 99, runs = 99;
    LONG next = -1;
    TS_RUNINFO run[1];
    // An end of -1 means the end of the text. Starting exactly at the end is valid and yields
    // nothing, while position 4 is an error.
    EXPECT_EQ(S_OK, m_store->GetText(3, -1, text, 8, &got, run, 1, &runs, &next));
    EXPECT_EQ(0u, got);
    EXPECT_EQ(3, next);
    EXPECT_EQ(TS_E_INVALIDPOS, m_store->GetText(4, -1, text, 8, &got, run, 1, &runs, &next));
    // The end 70 is cut to 3, so starting at 1 gives the two characters "bc" in a single run.
    EXPECT_EQ(S_OK, m_store->GetText(1, 70, text, 8, &got, run, 1, &runs, &next));
    EXPECT_EQ(2u, got);
    EXPECT_EQ(2u, run[0].uCount);
    EXPECT_EQ(E_INVALIDARG, m_store->QueryInsert(2, 9, 1, &start, &end));
    EXPECT_EQ(TS_E_INVALIDPOS, m_store->RequestAttrsAtPosition(4, 0, nullptr, 0));

    IDataObject* data = nullptr;
    ASSERT_EQ(S_OK, m_store->GetFormattedText(1, -1, &data));
    FORMATETC format = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_EQ(S_OK, data->GetData(&format, &medium));
    // The comparison needs the terminating zero that the data object stores after the text.
    EXPECT_STREQ(L"bc", static_cast<const wchar_t*>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    // Frees the block, since GetData names no release object; the caller owns it from then on.
    ReleaseStgMedium(&medium);
    EXPECT_EQ(S_OK, data->QueryGetData(&format));
    format.cfFormat = CF_TEXT;
    EXPECT_EQ(E_INVALIDARG, data->GetData(&format, &medium));
    data->Release();
  });
  EXPECT_EQ(1, m_sink.layoutChanges);  // reported after the release
}

TEST_F(TextStore, SinkUnadvisedDuringTheGrantIsNotCalledAfterIt) {
  Locked(TS_LF_READWRITE, [&] {
    LONG start, end;
    TS_TEXTCHANGE change;
    // The insertion would cause a layout notification after the lock is released; the sink leaves
    // before that can happen.
    m_store->InsertTextAtSelection(0, L"x", 1, &start, &end, &change);
    EXPECT_EQ(S_OK, m_store->UnadviseSink(&m_sink));
  });
  EXPECT_EQ(0, m_sink.layoutChanges);
  EXPECT_EQ(1u, m_sink.refs);
  HRESULT session;
  EXPECT_EQ(E_UNEXPECTED, m_store->RequestLock(TS_LF_READ, &session));
  // A second sink is refused while one is advised.
  ASSERT_EQ(S_OK, m_store->AdviseSink(IID_ITextStoreACPSink, &m_sink, TS_AS_ALL_SINKS));
  Sink other;
  EXPECT_EQ(CONNECT_E_ADVISELIMIT, m_store->AdviseSink(IID_ITextStoreACPSink, &other, TS_AS_ALL_SINKS));
}

// A compartment holding whatever variant the test gives it.
class Compartment : public ITfCompartment {
 public:
  explicit Compartment(VARIANT v) : value(v) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts are enough, as the object is a local of the test and is not deleted through
  // Release.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE SetValue(TfClientId, const VARIANT*) override { return E_NOTIMPL; }
  // A plain copy suffices for the empty, integer and boolean variants used here. One that owns
  // memory, such as a string, would need VariantCopy.
  HRESULT STDMETHODCALLTYPE GetValue(VARIANT* out) override {
    *out = value;
    return S_OK;
  }
  VARIANT value;
};

TEST(TsfOpenState, OnlyA32BitIntegerOpensTheInputMethod) {
  VARIANT v;
  // Leaves the type as VT_EMPTY, the case of a compartment with no value.
  VariantInit(&v);
  Compartment empty(v);
  EXPECT_FALSE(TsfCompartmentIsOpen(&empty, false));
  v.vt = VT_I4;
  v.lVal = 1;
  Compartment one(v);
  EXPECT_TRUE(TsfCompartmentIsOpen(&one, false));
  EXPECT_TRUE(TsfCompartmentIsOpen(&one, true));
  v.lVal = 2;
  Compartment two(v);
  EXPECT_TRUE(TsfCompartmentIsOpen(&two, false));
  EXPECT_FALSE(TsfCompartmentIsOpen(&two, true));  // Korean: only 1 is the native mode
  v.vt = VT_BOOL;
  // A true value of another type must still read as closed, so the type is tested and not just the
  // content.
  v.boolVal = VARIANT_TRUE;
  Compartment boolean(v);
  EXPECT_FALSE(TsfCompartmentIsOpen(&boolean, false));

  // Wine's own open/close compartment.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  ITfThreadMgr* tm = nullptr;
  // Where the thread manager cannot be created, this part is skipped without failing the test.
  if (SUCCEEDED(CoCreateInstance(CLSID_TF_ThreadMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ITfThreadMgr,
                                 reinterpret_cast<void**>(&tm))) &&
      tm) {
    ITfCompartmentMgr* manager = nullptr;
    if (SUCCEEDED(tm->QueryInterface(IID_ITfCompartmentMgr, reinterpret_cast<void**>(&manager))) && manager) {
      ITfCompartment* compartment = nullptr;
      if (SUCCEEDED(manager->GetCompartment(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, &compartment)) && compartment) {
        EXPECT_FALSE(TsfCompartmentIsOpen(compartment, false));
        compartment->Release();
      }
      manager->Release();
    }
    tm->Release();
  }
  // Comes after the interfaces have been released, since COM objects must not be used once the
  // library is closed.
  CoUninitialize();
}

}  // namespace
