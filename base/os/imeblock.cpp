// Input methods, the Windows-free part: language and input-method tables,
// candidate paging, the data blocks handed to the OS input layer and the
// text store's text and ranges.

#include <algorithm>
#include <cstring>

#include "base/os/ime.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"

namespace {

// Builds the byte blocks that carry input-method state to the OS input layer and bounds that state
// on the way. The composition and the text store both edit their text through ReplaceRange, which
// keeps the closing NUL; the composition's length leaves the NUL out, the store's counts it.
// Candidate lists are parsed first, then paged, then written out string by string through a
// callback. Blocks are little-endian, newly allocated and freed by the receiver. A composition or
// store must be initialised before its other functions are called.
void Put32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

// The top byte is widened before the shift because a value such as 0x80 << 24 does not fit a
// signed int.
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// ASCII only and independent of the locale; bytes above 0x7F compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Compares at most n characters. A string that ends sooner differs at its NUL, and a shared NUL
// ends the comparison, so neither string is read past its end.
bool EqualNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (Lower(a[i]) != Lower(b[i]))
      return false;
    if (!a[i])
      return true;
  }
  return true;
}

// Grows a NUL-terminated UTF-16 array to hold `units` units.
void Reserve(uint16_t** text, uint32_t* capacity, uint32_t units) {
  if (units <= *capacity)
    return;
  // Doubling keeps repeated small insertions from reallocating each time; the maximum covers a
  // larger jump. From 256, a need of 300 gives 512 and a need of 600 gives 600.
  uint32_t grown = std::max(units, *capacity * 2);
  *text = static_cast<uint16_t*>(REALLOC(*text, (size_t)grown * 2));
  *capacity = grown;
}

// Replaces units [from, to) of a text of `*length` units (terminator not
// counted) with `count` units; keeps the terminator.
void ReplaceRange(uint16_t** text, uint32_t* capacity, uint32_t* length, uint32_t from, uint32_t to,
                  const uint16_t* chars, uint32_t count) {
  // The end is clamped first and the start against it, so the subtraction below cannot wrap.
  // Replacing [1, 3) of 5 units with 4 units gives 5 - 2 + 4 = 7.
  to = std::min(to, *length);
  from = std::min(from, to);
  const uint32_t newLength = *length - (to - from) + count;
  // Growing may move the array, so it comes before any address in the text is formed, and chars
  // must not point into this text.
  Reserve(text, capacity, newLength + 1);
  // The tail moves before the new units are copied, which would otherwise overwrite it when the
  // text grows.
  std::memmove(*text + from + count, *text + to, (size_t)(*length - to) * 2);
  if (count)
    std::memcpy(*text + from, chars, (size_t)count * 2);
  *length = newLength;
  (*text)[newLength] = 0;
}

}  // namespace

// ---- Tables ----

uint32_t ImeLanguageOf(uint32_t langId) {
  // Only the low 16 bits matter, so a full layout works too. 0x0404 splits into primary 0x04 and
  // sub-language 1, traditional Chinese; 0x0804 has sub-language 2, simplified; other
  // sub-languages of 0x04 give none.
  switch (ImePrimaryLang(langId)) {
    case 0x04:
      switch (ImeSubLang(langId)) {
        case 1: return IME_LANG_CHT;
        case 2: return IME_LANG_CHS;
        default: return IME_LANG_NONE;
      }
    case 0x11: return IME_LANG_JPN;
    case 0x12: return IME_LANG_KOR;
    default: return IME_LANG_NONE;
  }
}

// Traditional Chinese goes by the device number in the layout, simplified Chinese by knownIndex;
// other languages, and numbers without an entry, give 0. Device 31 becomes 10. Index 16, which
// ImeIndexFromFileName gives for winabc.ime, shares indicator 4 with index 4.
uint32_t ImeIndicator(uint32_t lang, uint32_t layout, uint32_t knownIndex) {
  if (lang == IME_LANG_CHT) {
    const uint32_t device = ImeDeviceNumber(layout);
    if (device >= 1 && device <= 9)
      return device;
    return device == 31 ? 10 : device == 32 ? 11 : 0;
  }
  if (lang == IME_LANG_CHS) {
    if (knownIndex >= 1 && knownIndex <= 5)
      return knownIndex;
    switch (knownIndex) {
      case 14: return 6;
      case 16: return 4;
      case 33: return 7;
      case 34: return 8;
      default: return 0;
    }
  }
  return 0;
}

uint32_t ImeIndexFromFileName(const char* fileName, uint32_t deviceNumber) {
  if (deviceNumber <= 5 || !fileName)
    return deviceNumber;
  static const struct {
    const char* name;
    uint32_t index;
  } names[] = {{"winabc.ime", 16}, {"chenhu4.ime", 32}, {"pyjj4.ime", 33}, {"unispim.ime", 34}, {"unispim5.ime", 34}};
  // The comparison below covers exactly five characters, so shorter names are turned away first.
  // Anything after the fifth letter is ignored, which is why both unispim names give 34.
  if (std::strlen(fileName) < 5)
    return deviceNumber;
  for (const auto& n : names) {
    if (EqualNoCase(fileName, n.name, 5))
      return n.index;
  }
  return deviceNumber;
}

bool ImeIsPrivateReadingFile(const char* fileName) {
  static const char* const names[] = {"TINTLGNT.IME", "CINTLGNT.IME", "MSTCIPHA.IME",
                                      "PINTLGNT.IME", "MSSCIPYA.IME", "IMSC40W.IME"};
  if (!fileName)
    return false;
  for (const char* n : names) {
    // Equal lengths are required because EqualNoCase on its own would accept a longer name that
    // begins with a listed one.
    if (std::strlen(fileName) == std::strlen(n) && EqualNoCase(fileName, n, std::strlen(n)))
      return true;
  }
  return false;
}

bool ImeKnownVersion(uint32_t layoutLowWord, uint32_t major, uint32_t minor) {
  // Version 5.1 becomes 0x501. The accepted pairs of version and layout are the same ones that
  // ImeConsumesPrivate lists as identities, so the two tables belong together.
  const uint32_t v = major << 8 | minor;
  if (layoutLowWord == 0x0404)
    return v == 0x402 || v == 0x403 || v == 0x404 || v == 0x500 || v == 0x501 || v == 0x502 || v == 0x600;
  if (layoutLowWord == 0x0804)
    return v == 0x401 || v == 0x402 || v == 0x503 || v == 0x600;
  return false;
}

bool ImeConsumesPrivate(uint32_t identity, uintptr_t lParam) {
  // Identities are built as in ImeIdentity: 0x05010404 is version 5.1 of layout word 0x0404. The
  // accepted lParam values change between major versions 4 and 5.
  switch (identity) {
    case 0x04010804:
    case 0x04020404:
    case 0x04020804:
    case 0x04030404:
    case 0x04040404:
      return lParam == 1 || lParam == 2;
    case 0x05000404:
    case 0x05010404:
    case 0x05020404:
    case 0x05030804:
    case 0x06000404:
    case 0x06000804:
      return lParam == 16 || lParam == 17 || lParam == 26 || lParam == 27 || lParam == 28;
    default:
      return false;
  }
}

// Layouts are compared whole, device number included. Identity 0 makes the window horizontal for
// any layout.
bool ImeReadingHorizontal(uint32_t layout, uint32_t identity) {
  return layout == 0xE0090404u || layout == 0xE0040804u || layout == 0xE00E0804u || identity == 0;
}

bool ImeMappingHorizontal(uint32_t mapping, uint32_t major, uint32_t minor) {
  // Only the low byte of the mapping counts. Value 0x24 is horizontal for 5.1 and 5.2 but not for
  // earlier versions, and later versions never match.
  const uint32_t b = mapping & 0xFF;
  const uint32_t v = major << 8 | minor;
  if (v < 0x501)
    return b == 0x22 || b == 0x23;
  if (v == 0x501 || v == 0x502)
    return b >= 0x22 && b <= 0x24;
  return false;
}

bool ImeSwallowKey(bool ctrl, bool shift, uint32_t vKey) {
  static const struct {
    bool ctrl, shift;
    uint32_t vKey;
  } keys[] = {
      {true, false, 0x08}, {true, false, 0x38}, {true, false, 0x59}, {true, false, 0x20}, {true, false, 0x2E},
      {false, false, 0x5D}, {false, false, 0x71}, {false, false, 0x72}, {false, false, 0x73},
      {false, false, 0x74}, {false, true, 0x75}, {true, false, 0x76}, {false, true, 0x76}, {false, true, 0x77},
      {true, false, 0x78}, {true, false, 0x79}, {true, true, 0x79}, {true, false, 0x7A}, {true, false, 0x7B},
  };
  // Both modifiers must match exactly: 0x76 is swallowed with Ctrl alone or Shift alone, but not
  // with both or neither.
  for (const auto& k : keys) {
    if (k.ctrl == ctrl && k.shift == shift && k.vKey == vKey)
      return true;
  }
  return false;
}

// ---- Composition state ----

void ImeCompInit(ImeComposition* c) {
  std::memset(c, 0, sizeof(*c));
  // Capacity counts UTF-16 units, terminator included, so the allocation is twice as many bytes.
  c->capacity = 256;
  c->text = static_cast<uint16_t*>(ALLOC(c->capacity * 2));
  c->text[0] = 0;
}

void ImeCompFree(ImeComposition* c) {
  FREE(c->text);
  std::memset(c, 0, sizeof(*c));
}

void ImeCompSetText(ImeComposition* c, const uint16_t* chars, uint32_t count) {
  ReplaceRange(&c->text, &c->capacity, &c->length, 0, c->length, chars, count);
  // The end is cut to the new text before the start is cut to the end, which keeps start <= end <=
  // length. A selection of 4 to 8 becomes 4 to 6 in a text of 6 units and 3 to 3 in one of 3.
  c->end = std::min(c->end, c->length);
  c->start = std::min(c->start, c->end);
  c->caret = std::min(c->caret, c->length);
}

void ImeCompSetSelection(ImeComposition* c, int32_t caret, int32_t start, int32_t end) {
  // Negative positions become 0 before the unsigned comparison. In a text of 5, caret -1, start 7
  // and end 3 give caret 0, start 3 and end 5.
  auto clamp = [c](int32_t v) { return v < 0 ? 0u : std::min((uint32_t)v, c->length); };
  const uint32_t a = clamp(start), b = clamp(end);
  c->start = std::min(a, b);
  c->end = std::max(a, b);
  c->caret = clamp(caret);
}

void ImeCompResult(ImeComposition* c, const uint16_t* chars, uint32_t count) {
  count = std::min(count, IME_MAX_STRING);
  ReplaceRange(&c->text, &c->capacity, &c->length, c->start, c->end, chars, count);
  // The range collapses behind the inserted text, so the next composition starts there: 3 units
  // over [2, 4) leave start, end and caret at 5.
  c->start = c->end = c->caret = std::min(c->start, c->length) + count;
  c->composing = 0;
  c->runCount = 0;
}

void ImeCompUpdate(ImeComposition* c, const uint16_t* chars, uint32_t count, int32_t cursor, bool korean,
                   const uint32_t* clauses, uint32_t clauseWords, const uint8_t* attrs, uint32_t attrCount) {
  count = std::min(count, IME_MAX_STRING);
  c->start = std::min(c->start, c->length);
  // The range still spans the previous composition string, so each update replaces the last one.
  // With start 3, a 2-unit string occupies [3, 5); a following 3-unit string replaces it and moves
  // the end to 6.
  ReplaceRange(&c->text, &c->capacity, &c->length, c->start, c->end, chars, count);
  // The cursor is relative to the string, not the control's text, and is limited to the units kept
  // after the cut at 255.
  const uint32_t at = cursor < 0 ? 0 : std::min((uint32_t)cursor, count);
  c->caret = c->start + at;
  c->korean = korean ? 1 : 0;
  c->end = c->start + count;
  c->composing = 1;
  c->runCount = 0;
  if (!clauses)
    return;
  // One run per clause; the clause list is the input method's: a clause
  // that goes backwards or past the string ends the list, and one without
  // an attribute is left out.
  for (uint32_t i = 0; i + 1 < clauseWords && c->runCount < IME_MAX_RUNS; ++i) {
    // Neighbouring offsets bound a clause, and the attribute of its first character stands for all
    // of it. With start 10, clauses {0, 2, 5} give runs 10 to 12 with attrs[0] and 12 to 15 with
    // attrs[2].
    const uint32_t from = clauses[i], to = clauses[i + 1];
    if (from > to || to > count)
      break;
    if (from == to || from >= attrCount || !attrs)
      continue;
    c->runs[c->runCount++] = {c->start + from, c->start + to, ImeAttribute(attrs[from])};
  }
}

void ImeCompEnd(ImeComposition* c) {
  // The composed text stays in the control; only the range over it collapses to its end.
  c->start = c->end = std::min(c->end, c->length);
  c->caret = 0;
  c->composing = 0;
  c->korean = 0;
  c->runCount = 0;
}

void* ImeCompositionBlock(uint32_t start, uint32_t end, uint32_t caret, uint32_t composing, uint32_t korean,
                          const uint16_t* text, uint32_t length, const ImeRun* runs, uint32_t runCount) {
  runCount = std::min(runCount, IME_MAX_RUNS);
  const uint32_t textBytes = (length + 1) * 2;
  const uint32_t runBytes = runCount * 12;
  // The header takes 32 bytes. A text of 2 units with one run needs 32 + 6 + 12 = 50 bytes; the
  // run then starts at offset 38, not a multiple of 4, so it is written byte by byte.
  uint8_t* block = static_cast<uint8_t*>(ALLOC(32 + (size_t)textBytes + runBytes));
  const uint32_t head[8] = {start, end, caret, composing, korean, runCount, textBytes, runBytes};
  for (uint32_t i = 0; i < 8; ++i)
    Put32(block + 4 * i, head[i]);
  uint8_t* p = block + 32;
  for (uint32_t i = 0; i < length; ++i, p += 2)
    Put16(p, text[i]);
  Put16(p, 0);
  p += 2;
  for (uint32_t i = 0; i < runCount; ++i, p += 12) {
    Put32(p, runs[i].start);
    Put32(p + 4, runs[i].end);
    Put32(p + 8, runs[i].attribute);
  }
  return block;
}

// ---- Candidate lists ----

bool ImeParseCandidates(const void* bytes, size_t size, ImeCandidates* list) {
  // Cleared before the checks, so a failed parse leaves no entries and a null offsets pointer. On
  // success the list keeps pointing into the caller's bytes, which must outlive it.
  std::memset(list, 0, sizeof(*list));
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  if (!b || size < 24)
    return false;
  // The list's own size word bounds it too.
  const uint32_t bound = (uint32_t)std::min<size_t>(std::min<size_t>(size, Get32(b)), 0x7FFFFFFF);
  // The six header words must fit the smaller bound as well, or the subtraction of 24 below would
  // wrap. A bound of 32 leaves room for two offsets, whatever count the list claims.
  if (bound < 24)
    return false;
  list->bytes = b;
  list->size = bound;
  list->selection = Get32(b + 12);
  list->pageStart = Get32(b + 16);
  list->pageSize = Get32(b + 20);
  // Entries whose offset word lies past the list are dropped.
  list->count = std::min(Get32(b + 8), (bound - 24) / 4);
  // At least one word is requested, so an empty list does not ask for zero bytes.
  list->offsets = static_cast<uint32_t*>(ALLOC((size_t)std::max(list->count, 1u) * 4));
  for (uint32_t i = 0; i < list->count; ++i)
    list->offsets[i] = Get32(b + 24 + 4 * i);
  return true;
}

void ImeFreeCandidates(ImeCandidates* list) {
  FREE(list->offsets);
  std::memset(list, 0, sizeof(*list));
}

uint32_t ImeCandidateLength(const ImeCandidates* list, uint32_t i) {
  if (i >= list->count)
    return 0;
  // A string outside the list reads as empty.
  const uint32_t offset = list->offsets[i];
  // An offset below 24 would point into the header words.
  if (offset < 24 || offset >= list->size)
    return 0;
  uint32_t n = 0;
  // Both bytes of a unit must lie inside the list, so an odd last byte is not read. The bound of
  // 0x7FFFFFFF set at parsing keeps at + 2 from wrapping.
  for (uint32_t at = offset; at + 2 <= list->size && Get16(list->bytes + at); at += 2)
    ++n;
  return n;
}

void ImeCandidatePage(const ImeCandidates* list, uint32_t lang, bool chsPaging, uint32_t* pageStart,
                      uint32_t* pageSize) {
  const uint32_t count = list->count;
  const uint32_t selection = list->selection;
  if (chsPaging) {
    // Pages of at most 9 characters; a longer candidate gets a page of its own.
    uint32_t pos = 0, firstSize = 0;
    // Pages are laid out from the first entry until one holds the selection. Lengths 4, 4 and 3
    // give a page of two entries, as 8 + 3 exceeds 9, and selection 2 then gets the page starting
    // at 2. A selection outside the list falls back to the first page.
    while (pos < count) {
      uint32_t n = 0, chars = 0;
      while (pos + n < count && n < IME_CANDIDATE_PAGE) {
        const uint32_t len = ImeCandidateLength(list, pos + n);
        // The first entry of a page skips the length test, so a page is never empty and the outer
        // loop advances.
        if (n && chars + len > 9)
          break;
        chars += len;
        ++n;
      }
      if (!firstSize)
        firstSize = n;
      if (selection >= pos && selection < pos + n) {
        *pageStart = pos;
        *pageSize = n;
        return;
      }
      pos += n;
    }
    *pageStart = 0;
    *pageSize = firstSize;
    return;
  }
  // Outside the character paging the reported values are used after bounding. For Japanese,
  // selection 13 with page size 9 moves the start to 13 - 13 % 9 = 9.
  uint32_t size = std::min(list->pageSize, IME_CANDIDATE_PAGE);
  uint32_t start = list->pageStart;
  // Japanese input methods may report a stale page start.
  if (lang == IME_LANG_JPN && size && start != selection && selection < count)
    start = selection - selection % size;
  if (!count) {
    *pageStart = 0;
    *pageSize = size;
    return;
  }
  // The start is held to the last entry before the subtraction that replaces a page size of 0 with
  // the entries left, at most 10.
  start = std::min(start, count - 1);
  if (!size)
    size = std::min(count - start, IME_CANDIDATE_PAGE);
  *pageStart = start;
  *pageSize = size;
}

void* ImeCandidateBlock(const ImeCandidateHeader& header, uint32_t first, uint32_t strings, ImeStringProc proc,
                        void* data) {
  // The fixed size holds the worst case: 32 header bytes plus 10 strings of 255 units and a NUL,
  // 32 + 10 * 512 = 5152. Zero filling gives the unused tail a defined value.
  uint8_t* block = static_cast<uint8_t*>(ALLOCZERO(IME_CANDIDATE_BLOCK));
  strings = std::min(strings, IME_CANDIDATE_PAGE);
  uint8_t* p = block + 32;
  for (uint32_t i = 0; i < strings; ++i) {
    const uint16_t* chars = nullptr;
    // The string is used up before the next call, so the callback may return the same buffer each
    // time.
    const uint32_t n = proc(data, first + i, &chars);
    uint32_t kept = 0;
    for (uint32_t k = 0; k < n && kept < IME_MAX_STRING; ++k) {
      if (chars[k] > 32) {
        Put16(p, chars[k]);
        p += 2;
        ++kept;
      }
    }
    Put16(p, 0);
    p += 2;
  }
  // The header comes last because the string bytes are known only now. Strings are packed one
  // after another, so a reader must walk the NULs to find the next.
  const uint32_t head[8] = {header.vertical, header.count,     header.layoutFlag, (uint32_t)header.selection,
                            header.pageStart, header.pageSize, strings,           (uint32_t)(p - block - 32)};
  for (uint32_t i = 0; i < 8; ++i)
    Put32(block + 4 * i, head[i]);
  return block;
}

namespace {

// One buffer shared by all calls of ListString: a returned string lasts until the next call, and
// two threads must not build list blocks at once.
uint16_t s_unit[IME_MAX_STRING];

uint32_t ListString(void* data, uint32_t index, const uint16_t** chars) {
  const ImeCandidates* list = static_cast<const ImeCandidates*>(data);
  const uint32_t n = std::min(ImeCandidateLength(list, index), IME_MAX_STRING);
  // Copied out: the list's strings need not be aligned.
  const uint8_t* from = list->bytes + (n ? list->offsets[index] : 0);
  for (uint32_t i = 0; i < n; ++i)
    s_unit[i] = Get16(from + 2 * i);
  *chars = s_unit;
  return n;
}

}  // namespace

void* ImeCandidateListBlock(const ImeCandidates* list, const ImeCandidateHeader& header) {
  // Limits the fetched strings to entries that exist, while the header keeps the page values it
  // was given. With 12 entries, start 9 and size 10, three strings are written.
  const uint32_t first = std::min(header.pageStart, list->count);
  const uint32_t strings = std::min(header.pageSize, list->count - first);
  return ImeCandidateBlock(header, first, strings, ListString, const_cast<ImeCandidates*>(list));
}

void* ImeReadingBlock(uint32_t horizontal, const uint16_t* chars, uint32_t count, int32_t errorIndex) {
  count = std::min(count, IME_MAX_STRING);
  // Tested against the count after the cut, so index 255 or more becomes -1 even in a longer
  // string.
  if (errorIndex < 0 || (uint32_t)errorIndex >= count)
    errorIndex = -1;
  uint8_t* block = static_cast<uint8_t*>(ALLOC(16 + (size_t)count * 4));
  Put32(block, horizontal);
  Put32(block + 4, count);
  Put32(block + 8, (uint32_t)errorIndex);
  Put32(block + 12, count * 4);
  for (uint32_t i = 0; i < count; ++i) {
    Put16(block + 16 + 4 * i, chars[i]);
    Put16(block + 18 + 4 * i, 0);
  }
  return block;
}

// ---- Text services pages ----

bool ImePagesValid(const uint32_t* pages, uint32_t pageCount, uint32_t count) {
  // A start of 0 is accepted even for an empty list, where the single array {0} is valid. With 20
  // entries {0, 9, 18} passes, while {0, 9, 9} and {0, 20} fail.
  if (!pageCount || !pages || pages[0] != 0)
    return false;
  for (uint32_t i = 0; i < pageCount; ++i) {
    if (pages[i] >= std::max(count, 1u) || (i && pages[i] <= pages[i - 1]))
      return false;
  }
  return true;
}

namespace {

// 10 when some page of the array holds 10 or more entries, else 9; pages
// whose start does not increase are not counted.
uint32_t RecutSize(const uint32_t* pages, uint32_t pageCount, uint32_t count) {
  // The last page ends at the count. With 25 entries, {0, 10, 20} has a first page of 10 and gives
  // 10; {0, 9, 18} has pages of 9, 9 and 7 and gives 9.
  for (uint32_t i = 0; pages && i < pageCount; ++i) {
    const uint32_t start = pages[i];
    const uint32_t end = i + 1 < pageCount ? pages[i + 1] : count;
    if (start < end && end <= count && end - start >= 10)
      return 10;
    if (end >= count)
      break;
  }
  return 9;
}

}  // namespace

uint32_t ImeRecutPages(const uint32_t* pages, uint32_t pageCount, uint32_t count, uint32_t* out, uint32_t capacity) {
  const uint32_t size = RecutSize(pages, pageCount, count);
  uint32_t n = 0;
  // The 64-bit start cannot wrap when the count is near the 32-bit limit. An empty list still gets
  // one page at 0; 25 entries cut by 9 give 0, 9 and 18.
  for (uint64_t start = 0; n < capacity && (start < count || (count == 0 && n == 0)); start += size)
    out[n++] = (uint32_t)start;
  return n;
}

void ImePageOf(const uint32_t* pages, uint32_t pageCount, uint32_t count, uint32_t current, uint32_t* start,
               uint32_t* size) {
  if (!count) {
    *start = *size = 0;
    return;
  }
  // A current page past the end means the last one, both here and for the re-cut pages below.
  if (ImePagesValid(pages, pageCount, count)) {
    current = std::min(current, pageCount - 1);
    const uint32_t end = current + 1 < pageCount ? pages[current + 1] : count;
    *start = pages[current];
    *size = std::min(end - pages[current], IME_CANDIDATE_PAGE);
    return;
  }
  // Works out the page directly, with the page size ImeRecutPages would use. For 25 entries and
  // size 9 the last page is 24 / 9 = 2, starting at 18 with 7 entries.
  const uint32_t p = RecutSize(pages, pageCount, count);
  const uint32_t last = (count - 1) / p;
  *start = std::min(current, last) * p;
  *size = std::min(p, count - *start);
}

// ---- Text store ----

void ImeStoreInit(ImeStore* s) {
  std::memset(s, 0, sizeof(*s));
  s->capacity = 256;
  s->text = static_cast<uint16_t*>(ALLOC(s->capacity * 2));
  s->text[0] = 0;
  // An empty text has length 1, its NUL, so length - 1 is always the end position.
  s->length = 1;
}

void ImeStoreFree(ImeStore* s) {
  FREE(s->text);
  std::memset(s, 0, sizeof(*s));
}

// The highest position is that of the NUL, the place behind the last character.
int32_t ImeStoreClamp(const ImeStore* s, int32_t pos) {
  return pos < 0 ? 0 : std::min(pos, (int32_t)s->length - 1);
}

ImeStoreResult ImeStoreGetText(const ImeStore* s, int32_t start, int32_t end, uint16_t* buffer, uint32_t count,
                               uint32_t* copied, int32_t* next) {
  *copied = 0;
  const int32_t last = (int32_t)s->length - 1;
  // The end position itself is accepted and copies nothing. On this error *next is not written.
  if (start < 0 || start > last)
    return IME_STORE_INVALID_POS;
  if (end < start || end > last)
    end = last;
  // A null buffer copies nothing. For "hello", start 1, end -1 and room for 3 give end 5, 3 units
  // copied and next 4; no NUL is added.
  const uint32_t n = std::min((uint32_t)(end - start), buffer ? count : 0u);
  if (n)
    std::memcpy(buffer, s->text + start, (size_t)n * 2);
  *copied = n;
  *next = start + (int32_t)n;
  return IME_STORE_OK;
}

void ImeStoreSetSelection(ImeStore* s, int32_t start, int32_t end, bool activeAtStart, bool interim) {
  const int32_t a = ImeStoreClamp(s, start), b = ImeStoreClamp(s, end);
  s->selStart = std::min(a, b);
  s->selEnd = std::max(a, b);
  s->interim = interim;
  // An interim selection has its active end at the end, whatever activeAtStart says.
  s->activeEnd = interim || !activeAtStart ? s->selEnd : s->selStart;
}

void ImeStoreInsert(ImeStore* s, const uint16_t* chars, uint32_t count, int32_t* start, int32_t* oldEnd,
                    int32_t* newEnd) {
  if (!chars)
    count = 0;
  count = std::min(count, 0x100000u);
  const int32_t x = ImeStoreClamp(s, s->selStart), y = ImeStoreClamp(s, s->selEnd);
  const int32_t a = std::min(x, y), b = std::max(x, y);
  // ReplaceRange counts without the NUL, so it is taken off here and added back after. Inserting 4
  // units over [1, 3) reports start 1, old end 3 and new end 5.
  uint32_t length = s->length - 1;
  ReplaceRange(&s->text, &s->capacity, &length, (uint32_t)a, (uint32_t)b, chars, count);
  s->length = length + 1;
  *start = a;
  *oldEnd = b;
  *newEnd = a + (int32_t)count;
  // The selection then covers the inserted text.
  s->selStart = a;
  s->selEnd = *newEnd;
  s->activeEnd = ImeStoreClamp(s, s->activeEnd);
}

void ImeStoreSetText(ImeStore* s, const uint16_t* chars, uint32_t count) {
  if (!chars)
    count = 0;
  count = std::min(count, 0x100000u);
  uint32_t length = s->length - 1;
  ReplaceRange(&s->text, &s->capacity, &length, 0, length, chars, count);
  s->length = length + 1;
  // These clamps use the new length, so they must follow its update; the copy of the composition
  // in comp is left as it was.
  s->selStart = ImeStoreClamp(s, s->selStart);
  s->selEnd = ImeStoreClamp(s, s->selEnd);
  s->activeEnd = ImeStoreClamp(s, s->activeEnd);
  s->compStart = ImeStoreClamp(s, s->compStart);
  s->compEnd = ImeStoreClamp(s, s->compEnd);
}

void ImeStoreUpdateComposition(ImeStore* s, int32_t oldStart, int32_t oldLength, int32_t newStart,
                               int32_t newLength) {
  // When the composition loses its front, the active end may not stay before the new start: going
  // from start 2, length 6 to start 5, length 3 lifts an active end of 3 to 5.
  if (oldStart < newStart && newLength < oldLength)
    s->activeEnd = std::max(s->activeEnd, ImeStoreClamp(s, newStart));
  const int32_t from = ImeStoreClamp(s, newStart);
  // The length is limited before it is added, so a huge value cannot overflow; a negative one
  // means an empty range.
  const int32_t to = ImeStoreClamp(s, newLength < 0 ? from : from + std::min(newLength, (int32_t)s->length));
  // The copy holds 255 units and a NUL, while compEnd keeps the full extent.
  const uint32_t n = std::min((uint32_t)(to - from), IME_MAX_STRING);
  if (n == s->compLength && !std::memcmp(s->comp, s->text + from, (size_t)n * 2))
    return;
  std::memcpy(s->comp, s->text + from, (size_t)n * 2);
  s->comp[n] = 0;
  s->compLength = n;
  s->compStart = from;
  s->compEnd = to;
}

void ImeStoreEndComposition(ImeStore* s, int32_t start, int32_t length) {
  if (length > 0)
    s->activeEnd = s->selEnd;
  s->composing = false;
  s->comp[0] = 0;
  s->compLength = 0;
  // The attribute words stay in the array, but without this flag ImeStoreBlock makes no runs from
  // them.
  s->attrsChanged = false;
  s->interim = false;
  // A sum that would overflow is held at INT32_MAX, which the clamp then turns into the end of the
  // text.
  const int32_t end = length > 0 && start > INT32_MAX - length ? INT32_MAX : start + std::max(length, 0);
  s->compStart = s->compEnd = ImeStoreClamp(s, end);
}

void ImeStoreSetAttribute(ImeStore* s, int32_t start, int32_t end, uint32_t attribute) {
  // A range reaching past the composition is ignored as a whole, not cut.
  if (end > s->compEnd)
    return;
  // Attributes are indexed by position in the whole text, not within the composition.
  const int32_t from = std::max(start, 0);
  const int32_t to = std::min(end, 256);
  for (int32_t i = from; i < to; ++i)
    s->attrs[i] = ImeAttribute(attribute);
  s->attrsChanged = true;
}

void* ImeStoreBlock(const ImeStore* s) {
  ImeRun runs[IME_MAX_RUNS];
  uint32_t runCount = 0;
  if (s->attrsChanged) {
    // Attribute words exist for the first 256 positions only.
    const int32_t from = std::max(s->compStart, 0);
    const int32_t to = std::min(from + (int32_t)s->compLength, 256);
    for (int32_t i = from; i < to; ++i) {
      // A neighbour with the same attribute extends the last run. Attributes 1, 1, 2 at positions
      // 4 to 6 give runs 4 to 6 with 1 and 6 to 7 with 2.
      if (runCount && runs[runCount - 1].attribute == s->attrs[i] && runs[runCount - 1].end == (uint32_t)i)
        runs[runCount - 1].end = (uint32_t)i + 1;
      else if (runCount < IME_MAX_RUNS)
        runs[runCount++] = {(uint32_t)i, (uint32_t)i + 1, s->attrs[i]};
    }
  }
  // The active end serves as the caret and the interim flag takes the korean word. The length goes
  // without the NUL, which the block builder adds itself.
  return ImeCompositionBlock((uint32_t)s->selStart, (uint32_t)s->selEnd, (uint32_t)s->activeEnd,
                             s->composing ? 1 : 0, s->interim ? 1 : 0, s->text, s->length - 1, runs, runCount);
}
