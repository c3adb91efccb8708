// Chat lines: the characters a territory may send, and the word filter.
#include <cstring>

#include "base/rtl/err.h"
#include "base/services/chars.h"
#include "net/gamelib/gamelib.h"

namespace {

// One row of allowed characters: bit n of ranges admits characters for which CharGetRange returns
// n, while cjk is matched against CharGetIdeographFlags for the ideograph range only.
struct ChatMask {
  uint32_t ranges;
  uint32_t cjk;
};
// Rows 0 to 6 are indexed by territory. In row 0, 0x1E has bits 1 to 4 set, so ranges 1, 2, 3 and
// 4 pass and all others become '#'.
const ChatMask kChatMasks[8] = {
    {0x1E, 0},       {0x17C76, 0x03}, {0x1E, 0},       {0x16A76, 0x10},
    {0x1E9FE, 0x0C}, {0x16856, 0xC0}, {0x16856, 0xC0}, {0xFFFFFFFF, 0xFF},
};
constexpr int kRangeIdeographs = 11;

// A node of a trie held in one array. A node's children are the childCount entries from firstChild
// on, and FindEntry needs every such run sorted by ch. action holds one code per filter level.
struct FilterEntry {
  uint16_t ch;
  uint16_t firstChild;
  uint16_t childCount;
  uint8_t  action[3];
};
#include "net/gamelib/chatfilter.inc"

// Slots are reused in ring order, so a start loses its slot 17 non-space characters later; this
// bounds how long a path can be followed.
constexpr unsigned kCursors = 17;

wchar_t FilterNormalize(wchar_t c) {
  // The full-width fold comes first so that its result still meets the tests below: 0xFF21 becomes
  // 'A', then 'a'.
  if (c >= 0xFF01 && c <= 0xFF5E)
    c = (wchar_t)(c - 0xFEE0);
  if (c >= L'A' && c <= L'Z')
    return (wchar_t)(c + 32);
  // Punctuation becomes a space, so the filter sees it as a word boundary.
  if ((c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 191) ||
      (c >= 0x2010 && c <= 0x2670) || (c >= 0x3000 && c <= 0x301F) || (c >= 0xFF61 && c <= 0xFF65))
    return L' ';
  // Katakana folds onto hiragana, 0x30A2 to 0x3042, so both spellings follow one path.
  if (c >= 0x30A1 && c <= 0x30F6)
    return (wchar_t)(c - 0x60);
  if (c >= 0xFF66 && c <= 0xFF9D)
    return (wchar_t)kHalfwidthKana[c - 0xFF66];
  return c;
}

// Lower-bound search; an empty run gives null without reading an entry.
const FilterEntry* FindEntry(uint32_t first, uint32_t count, wchar_t c) {
  uint32_t lo = first, hi = first + count;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (kFilterEntries[mid].ch < (uint32_t)c)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < first + count && kFilterEntries[lo].ch == (uint32_t)c ? &kFilterEntries[lo] : nullptr;
}

// One match attempt begun at start. first and count are the run to search next, and censorEnd is
// the last index to censor, inclusive, or -1.
struct Cursor {
  bool     active;
  bool     wordStart;
  bool     hasSpace;
  uint32_t start;
  int64_t  censorEnd;
  uint32_t first;
  uint32_t count;
};

}  // namespace

uint32_t GmChatTextValidate(wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t territory,
                            bool everythingAllowed, uint32_t* failureFlags) {
  uint32_t flags = 0;
  if (!capacity) {
    if (failureFlags)
      *failureFlags = GMCHAT_FAIL_TOO_LONG;
    return GMCHAT_RESULT_INVALID;
  }
  const ChatMask& mask = kChatMasks[everythingAllowed ? 7 : territory <= 6 ? territory : 0];
  wchar_t lastChar = 0;
  int lastRange = -1;
  uint32_t i = 0;
  for (; i < capacity - 1 && source[i]; ++i) {
    wchar_t c = source[i];
    if (everythingAllowed) {
      output[i] = c;
      continue;
    }
    int range = (c == lastChar && i) ? lastRange : CharGetRange(c);
    lastChar = c;
    lastRange = range;
    // Stopping zero and negative ranges here also keeps the shift below from getting a negative
    // count.
    if (range <= 0) {
      output[i] = L'#';
      flags |= GMCHAT_FAIL_CONTROL;
    } else if (range == kRangeIdeographs) {
      bool ok = CharGetIdeographFlags(c) & mask.cjk;
      output[i] = ok ? c : L'#';
      flags |= ok ? 0u : (uint32_t)GMCHAT_FAIL_NOT_ALLOWED;
    } else {
      bool ok = mask.ranges & (1u << range);
      output[i] = ok ? c : L'#';
      flags |= ok ? 0u : (uint32_t)GMCHAT_FAIL_NOT_ALLOWED;
    }
  }
  output[i] = 0;
  // A character left over means that capacity, not the terminator, ended the loop.
  if (source[i])
    flags |= GMCHAT_FAIL_TOO_LONG;
  if (failureFlags)
    *failureFlags = flags;
  return flags ? (uint32_t)GMCHAT_RESULT_INVALID : 0u;
}

void ChatFilterWords(wchar_t* text, uint32_t filterLevel) {
  if (!text || filterLevel < 1 || filterLevel > 3)
    return;
  unsigned column = filterLevel - 1;
  size_t length = 0;
  while (text[length])
    ++length;
  wchar_t* norm = new wchar_t[length + 1];
  for (size_t i = 0; i < length; ++i)
    norm[i] = FilterNormalize(text[i]);
  norm[length] = 0;

  Cursor cursors[kCursors] = {};
  unsigned next = 0;
  // The extra pass at i == length finds no entry, which closes every open cursor and applies
  // matches that reach the end.
  for (size_t i = 0; i <= length; ++i) {
    wchar_t c = norm[i];
    if (i < length && c != L' ') {
      Cursor& n = cursors[next];
      next = (next + 1) % kCursors;
      n = Cursor{true, i == 0 || norm[i - 1] == L' ', false, (uint32_t)i, -1, 0, kFilterRootCount};
    }
    for (Cursor& cur : cursors) {
      if (!cur.active)
        continue;
      const FilterEntry* e = i < length ? FindEntry(cur.first, cur.count, c) : nullptr;
      if (e) {
        if (c == L' ')
          cur.hasSpace = true;
        cur.first = e->firstChild;
        cur.count = e->childCount;
        bool wordEnd = i + 1 == length || norm[i + 1] == L' ';
        // 1 censors anywhere without a space, 2 also across spaces, 3 only from a word start, 4
        // only a whole word.
        switch (e->action[column]) {
          case 1:
            if (!cur.hasSpace)
              cur.censorEnd = (int64_t)i;
            break;
          case 2:
            cur.censorEnd = (int64_t)i;
            break;
          case 3:
            if (cur.wordStart && !cur.hasSpace)
              cur.censorEnd = (int64_t)i;
            break;
          case 4:
            if (cur.wordStart && !cur.hasSpace && wordEnd)
              cur.censorEnd = (int64_t)i;
            break;
          default:
            break;
        }
        continue;
      }
      // Censoring waits until the path breaks, so the longest match wins. Tests read norm, so
      // dashes written here don't disturb other cursors.
      if (cur.censorEnd >= 0)
        for (size_t k = cur.start; k <= (size_t)cur.censorEnd; ++k)
          if (norm[k] != L' ')
            text[k] = L'-';
      cur.active = false;
    }
  }
  delete[] norm;
}
