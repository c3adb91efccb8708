// The fix-up rule table of coded text and its lookup.
#include "engine/gr/fnt/fntfixup.h"

namespace {

// Sorted by hash; rules of one hash stand in the order that decides ties.
const TextFixupRule kRules[TEXT_FIXUP_RULES] = {
    {18, 4, 0x0477E01A, 1},
    {18, 4, 0x0B81B762, 1},
    {18, 4, 0x0C5AEFEC, 1},
    {18, 4, 0x0EE05402, 1},
    {4, 3, 0x0EE05432, 0},
    {3, 3, 0x0EE05432, 0},
    {1, 6, 0x0F42F2A2, 2},
    {3, 5, 0x16B35BF5, 2},
    {18, 4, 0x1BFFDE88, 1},
    {18, 4, 0x25A194EB, 1},
    {3, 5, 0x2BF9BD5E, 2},
    {0, 5, 0x2D1887E4, 2},
    {18, 4, 0x2F8DE7BE, 1},
    {5, 3, 0x33A5EAC2, 0},
    {0, 3, 0x33A5EAC2, 0},
    {2, 3, 0x33A5EAC2, 0},
    {3, 3, 0x33A5EAC2, 0},
    {4, 3, 0x37CA9163, 0},
    {18, 4, 0x41CD9892, 1},
    {18, 1, 0x45FB21B0, 2},
    {1, 6, 0x46E6B73D, 2},
    {3, 3, 0x47988030, 0},
    {5, 5, 0x47988080, 2},
    {2, 5, 0x47988080, 2},
    {4, 5, 0x47988080, 2},
    {18, 4, 0x48D633B8, 2},
    {4, 3, 0x5B0236BF, 0},
    {3, 5, 0x5EAF9055, 2},
    {5, 5, 0x66DDF346, 2},
    {18, 1, 0x69D5F712, 2},
    {4, 3, 0x6E0D3F25, 0},
    {4, 3, 0x6F0D9D1D, 0},
    {1, 6, 0x733972C1, 2},
    {3, 3, 0x7754090C, 0},
    {18, 1, 0x782D2CF2, 2},
    {3, 5, 0x7A253792, 2},
    {18, 4, 0x7E23DCAA, 1},
    {18, 2, 0x81FF8DB2, 0},
    {3, 5, 0x820B988D, 2},
    {3, 5, 0x86A175A2, 2},
    {18, 1, 0x9439A742, 2},
    {3, 3, 0x9BB7CEB3, 0},
    {18, 4, 0x9BB7CEB3, 1},
    {18, 4, 0x9F439ECD, 2},
    {2, 5, 0x9FAFBBCC, 2},
    {18, 4, 0x9FFDDB59, 1},
    {5, 3, 0xAF66AC63, 0},
    {3, 5, 0xB3910700, 2},
    {0, 5, 0xC067241E, 2},
    {2, 3, 0xCFDDB272, 0},
    {18, 4, 0xD2D31168, 1},
    {3, 5, 0xDBEFE72D, 2},
    {1, 6, 0xE55CD33A, 2},
    {4, 5, 0xE7DD7DAA, 2},
    {18, 3, 0xE87B47C7, 0},
    {18, 0, 0xE87B47E7, 2},
    {1, 6, 0xF29C088E, 2},
    {18, 3, 0xF327AD12, 0},
    {2, 3, 0xF86832CC, 0},
};

}  // namespace

// Callers may subtract this pointer from a found rule to get the rule's index.
const TextFixupRule* TextFixupRules() { return kRules; }

// Finds the start of the hash's run by binary search, then scans the run in table order, so the
// earlier of two fitting rules wins.
const TextFixupRule* TextFixupFindRule(uint32_t hash, uint32_t language, uint32_t position) {
  uint32_t lo = 0, hi = TEXT_FIXUP_RULES;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    // An equal hash moves hi, not lo, so the search ends on the first rule of a run and not
    // somewhere inside it. For 0x33A5EAC2 it ends at index 13, the first of four.
    if (kRules[mid].hash < hash)
      lo = mid + 1;
    else
      hi = mid;
  }
  // A hash above the last one leaves lo at TEXT_FIXUP_RULES, so the bound has to be tested before
  // the table is read.
  for (uint32_t i = lo; i < TEXT_FIXUP_RULES && kRules[i].hash == hash; ++i) {
    const TextFixupRule& rule = kRules[i];
    // The wildcard works from both sides, in the rule and in the query. For 0x9BB7CEB3 at position
    // 1, language 3 passes over rule 41, which wants position 0, and gets rule 42, which takes
    // every language.
    bool languageFits = rule.language == language || rule.language == TEXT_FIXUP_ANY_LANGUAGE ||
                        language == TEXT_FIXUP_ANY_LANGUAGE;
    bool positionFits = rule.position == position || rule.position == TEXT_FIXUP_ANY_POSITION ||
                        position == TEXT_FIXUP_ANY_POSITION;
    if (languageFits && positionFits)
      return &rule;
  }
  return nullptr;
}
