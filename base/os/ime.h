#pragma once
// Input methods: the game window draws the input method's composition,
// candidate list and reading string itself. Two back ends (IMM32 and the
// Text Services Framework) hand each change to the OS input layer as an OS
// input record with a data block; the blocks are built here.
//
// The first half declares the operations of the Windows back ends (window
// and message arguments are HWND and MSG*). The second half is the
// Windows-free logic they share: tables, paging, block builders and the text
// store's ranges. Everything input methods hand over is untrusted: lengths,
// offsets, counts and positions are bounded before use.

#include <cstddef>
#include <cstdint>

#include "base/os/input.h"

enum : uint32_t {
  IME_LANG_NONE = 0,
  IME_LANG_KOR = 1,
  IME_LANG_CHT = 2,
  IME_LANG_CHS = 3,
  IME_LANG_JPN = 4,
};

// Private notices of the input-method layer (OsInputRawRecord::message).
enum : uint32_t {
  OS_MSG_IME_READING_TEXT = 0x8002,   // reading block (from a composition)
  OS_MSG_IME_COMPOSITION = 0x8005,    // composition block
  OS_MSG_IME_CANDIDATES_OPEN = 0x8006,
  OS_MSG_IME_CANDIDATES_CHANGE = 0x8007,
  OS_MSG_IME_CANDIDATES_CLOSE = 0x8008,
  OS_MSG_IME_READING = 0x8009,        // reading block
  OS_MSG_IME_READING_CLOSE = 0x800A,
};

// Commands of the graphics device.
enum : uint32_t {
  IME_CMD_DISABLE = 0,
  IME_CMD_ENABLE = 1,
  IME_CMD_CLOSE_CANDIDATES = 2,
  IME_CMD_SELECT_CANDIDATE = 3,
  IME_CMD_SELECT_CANDIDATE_PAGE = 4,
  IME_CMD_CANCEL_COMPOSITION = 5,
  IME_CMD_COMPLETE_COMPOSITION = 6,
};

// ---- Windows back ends (base/os/win32/ime) ----
void ImeInitialize();
void ImeAttachWindow(void* window);
void ImeShutdown(void* window);
void ImeCommand(uint32_t command, uint32_t listIndex, uint32_t candidateIndex);
void ImeDisable();
void ImeEnable();
void ImeCloseCandidates(uint32_t listIndex);
void ImeSelectCandidate(uint32_t listIndex, uint32_t candidateIndex);
void ImeSelectCandidatePage(uint32_t listIndex, uint32_t candidateIndex);
void ImeCancelComposition();
void ImeCompleteComposition();
void ImeSetProgramDrawsUi(bool flag);
// Window procedure: non-zero when the message must not reach the default
// procedure. May attach a data block to raw->pointer.
int  ImeFilterMessage(OsInputRawRecord* raw);
// Input-method window messages and 0x8002; the private notices 0x8004 to
// 0x800A. Both move the raw record's block into the output record (or free
// it) and return true when a record was produced.
bool ImeTranslateMessage(OsInputRawRecord* raw, OsInputRecord* out);
bool ImeTranslatePrivate(OsInputRawRecord* raw, OsInputRecord* out);
// The message loop's GetMessage and PeekMessage (no removal); msg is a MSG*.
int  ImeGetMessage(void* msg, bool* swallow);
int  TsfPeekMessage(void* msg);
void ImePageDown();
void ImePageUp();
void ImeSetText(const uint16_t* chars, uint32_t count);
void ImeSetSelection(int32_t caret, int32_t start, int32_t end);
void ImeSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ImeRestoreToolbar();
void ImeHideToolbar();
// The back end in use: "IMM32", "text services" or "none".
const char* ImeBackEndName();

// ---- Windows-free logic (base/os/imeblock.cpp) ----

// Keyboard layouts: bits 0-9 primary language, 10-15 sub-language, 16-28
// device number; top three bits set: an input-method layout.
inline uint32_t ImePrimaryLang(uint32_t layout) { return layout & 0x3FF; }
inline uint32_t ImeSubLang(uint32_t layout) { return (layout >> 10) & 0x3F; }
inline uint32_t ImeDeviceNumber(uint32_t layout) { return (layout >> 16) & 0x1FFF; }
inline bool ImeIsImeLayout(uint32_t layout) { return (layout & 0xE0000000u) != 0; }

// Input-method language of a language id (or layout).
uint32_t ImeLanguageOf(uint32_t langId);
// Indicator number of the state record for the controls' status text.
uint32_t ImeIndicator(uint32_t lang, uint32_t layout, uint32_t knownIndex);
// Index of a Chinese input method: the device number, replaced through the
// file-name table when above 5 (five letters, ASCII case-insensitive).
uint32_t ImeIndexFromFileName(const char* fileName, uint32_t deviceNumber);
// The input methods without "GetReadingString" whose reading string is read
// from their private block (whole name, ASCII case-insensitive).
bool ImeIsPrivateReadingFile(const char* fileName);
// Whether an input method without "GetReadingString" is known at this version.
bool ImeKnownVersion(uint32_t layoutLowWord, uint32_t major, uint32_t minor);
// Identity word {major << 24 | minor << 16 | layout low word}.
inline uint32_t ImeIdentity(uint32_t major, uint32_t minor, uint32_t layout) {
  return (major & 0xFF) << 24 | (minor & 0xFF) << 16 | (layout & 0xFFFF);
}
// Whether the filter consumes IMN_PRIVATE for this identity and lParam.
bool ImeConsumesPrivate(uint32_t identity, uintptr_t lParam);
// The reading window of these layouts (or identity 0) is horizontal.
bool ImeReadingHorizontal(uint32_t layout, uint32_t identity);
// The traditional Chinese "keyboard mapping" value makes the reading horizontal.
bool ImeMappingHorizontal(uint32_t mapping, uint32_t major, uint32_t minor);
// Keys the input method processes and the message loop must swallow
// (VK_PROCESSKEY resolved to the real key).
bool ImeSwallowKey(bool ctrl, bool shift, uint32_t vKey);
// Display attribute: 0 to 5 stay, anything else becomes 6.
inline uint32_t ImeAttribute(uint32_t value) { return value <= 5 ? value : 6; }

constexpr uint32_t IME_MAX_RUNS = 256;
constexpr uint32_t IME_MAX_STRING = 255;          // composition, result, candidate strings
constexpr uint32_t IME_CANDIDATE_BLOCK = 5152;    // 8 words and 10 strings of 256 units
constexpr uint32_t IME_CANDIDATE_PAGE = 10;

struct ImeRun {
  uint32_t start, end, attribute;
};

// Composition state of the focused edit control. Text is UTF-16, always
// NUL-terminated; length excludes the terminator. start <= end <= length.
struct ImeComposition {
  uint32_t start, end, caret;
  uint32_t composing, korean;
  uint32_t runCount;
  uint16_t* text;
  uint32_t length;
  uint32_t capacity;
  ImeRun runs[IME_MAX_RUNS];
};

void ImeCompInit(ImeComposition* c);
void ImeCompFree(ImeComposition* c);
// The control's text; the selection is clamped to it.
void ImeCompSetText(ImeComposition* c, const uint16_t* chars, uint32_t count);
// Caret, start and end clamped to the text, start and end ordered.
void ImeCompSetSelection(ImeComposition* c, int32_t caret, int32_t start, int32_t end);
// A result string replaces the composition; the caret follows it.
void ImeCompResult(ImeComposition* c, const uint16_t* chars, uint32_t count);
// A composition string with its cursor. clauses: `clauseWords` offsets (the
// first 0, the last the length); attrs: one byte per character. Runs are
// built when clauses are given; bad clauses are dropped.
void ImeCompUpdate(ImeComposition* c, const uint16_t* chars, uint32_t count, int32_t cursor, bool korean,
                   const uint32_t* clauses, uint32_t clauseWords, const uint8_t* attrs, uint32_t attrCount);
// End of the composition: start = end, caret, composing, korean and runs cleared.
void ImeCompEnd(ImeComposition* c);
// Composition block {start, end, caret, composing, korean, runCount, text
// bytes, run bytes, text with terminator, runs}. `interim` replaces korean.
void* ImeCompositionBlock(uint32_t start, uint32_t end, uint32_t caret, uint32_t composing, uint32_t korean,
                          const uint16_t* text, uint32_t length, const ImeRun* runs, uint32_t runCount);
inline void* ImeCompBlock(const ImeComposition* c) {
  return ImeCompositionBlock(c->start, c->end, c->caret, c->composing, c->korean, c->text, c->length, c->runs,
                             c->runCount);
}

// A candidate list in the wide layout of the input method (CANDIDATELIST:
// size, style, count, selection, page start, page size, offsets from the
// list's start). Entries whose offset lies outside the list are dropped;
// strings end at their NUL or at the list's end.
struct ImeCandidates {
  uint32_t count;
  uint32_t selection;
  uint32_t pageStart;
  uint32_t pageSize;
  const uint8_t* bytes;  // the list
  uint32_t size;
  uint32_t* offsets;     // `count` valid offsets (allocated)
};
bool ImeParseCandidates(const void* bytes, size_t size, ImeCandidates* list);
void ImeFreeCandidates(ImeCandidates* list);
// Length of entry i (UTF-16 units up to the NUL or the list's end).
uint32_t ImeCandidateLength(const ImeCandidates* list, uint32_t i);

// Page of an IMM32 candidate list. chsPaging: pages cut to at most 9
// characters (each page at least one candidate); else the reported page size
// (at most 10) and start, re-aligned to the selection for Japanese.
void ImeCandidatePage(const ImeCandidates* list, uint32_t lang, bool chsPaging, uint32_t* pageStart,
                      uint32_t* pageSize);

// Candidate block header: vertical, count, layout flag, selected index (-1
// none), page start, page size, string count, string bytes; then up to 10
// strings (characters <= 32 dropped, cut at 255, NUL-terminated).
struct ImeCandidateHeader {
  uint32_t vertical, count, layoutFlag;
  int32_t selection;
  uint32_t pageStart, pageSize;
};
// Strings are fetched through a callback: the unit count of string i and its units.
typedef uint32_t (*ImeStringProc)(void* data, uint32_t index, const uint16_t** chars);
void* ImeCandidateBlock(const ImeCandidateHeader& header, uint32_t first, uint32_t strings, ImeStringProc proc,
                        void* data);
// The same for a parsed IMM32 list.
void* ImeCandidateListBlock(const ImeCandidates* list, const ImeCandidateHeader& header);

// Reading block {horizontal, count, error index (-1 none), count * 4}, then
// each character with a NUL. An error index outside the string becomes -1;
// at most 255 characters.
void* ImeReadingBlock(uint32_t horizontal, const uint16_t* chars, uint32_t count, int32_t errorIndex);

// Text services candidate pages. A page index array is valid when it starts
// at 0 and increases strictly below the count.
bool ImePagesValid(const uint32_t* pages, uint32_t pageCount, uint32_t count);
// New page starts every 10 entries when some valid page holds 10 or more,
// else every 9; returns the number of pages written (at most `capacity`).
uint32_t ImeRecutPages(const uint32_t* pages, uint32_t pageCount, uint32_t count, uint32_t* out, uint32_t capacity);
// Start and size (at most 10) of the current page; invalid arrays are re-cut.
void ImePageOf(const uint32_t* pages, uint32_t pageCount, uint32_t count, uint32_t current, uint32_t* start,
               uint32_t* size);

// ---- The text store's text and ranges ----
enum ImeStoreResult : int32_t {
  IME_STORE_OK = 0,
  IME_STORE_INVALID_POS = 1,  // TS_E_INVALIDPOS
  IME_STORE_INVALID_ARG = 2,  // E_INVALIDARG
};

struct ImeStore {
  uint16_t* text;      // NUL-terminated
  uint32_t length;     // counts the terminator
  uint32_t capacity;
  int32_t selStart, selEnd, activeEnd;
  bool interim;
  bool composing;
  uint16_t comp[IME_MAX_STRING + 1];
  uint32_t compLength;
  int32_t compStart, compEnd;
  bool attrsChanged;
  uint32_t attrs[256];
};

void ImeStoreInit(ImeStore* s);
void ImeStoreFree(ImeStore* s);
// Clamps a position to 0..length-1.
int32_t ImeStoreClamp(const ImeStore* s, int32_t pos);
// GetText: start in 0..length-1; end below start means to length-1. Copies
// at most `count` units; *next = start + copied.
ImeStoreResult ImeStoreGetText(const ImeStore* s, int32_t start, int32_t end, uint16_t* buffer, uint32_t count,
                               uint32_t* copied, int32_t* next);
// SetSelection: start and end clamped to the text and ordered.
void ImeStoreSetSelection(ImeStore* s, int32_t start, int32_t end, bool activeAtStart, bool interim);
// Replaces the selection with the text; reports the change.
void ImeStoreInsert(ImeStore* s, const uint16_t* chars, uint32_t count, int32_t* start, int32_t* oldEnd,
                    int32_t* newEnd);
// Replaces the whole text (the control's); the selection is clamped.
void ImeStoreSetText(ImeStore* s, const uint16_t* chars, uint32_t count);
// The composition's range changed: (start, length) of the old and new extents.
void ImeStoreUpdateComposition(ImeStore* s, int32_t oldStart, int32_t oldLength, int32_t newStart,
                               int32_t newLength);
void ImeStoreEndComposition(ImeStore* s, int32_t start, int32_t length);
// Writes an attribute byte over [start, end) when end <= the composition
// end; positions past 255 get none.
void ImeStoreSetAttribute(ImeStore* s, int32_t start, int32_t end, uint32_t attribute);
// Composition block of the store (runs when attributes changed).
void* ImeStoreBlock(const ImeStore* s);
