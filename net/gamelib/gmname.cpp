// Territories, name modes and the name and e-mail validators.
#include "net/gamelib/gamelib.h"

#include "base/rtl/err.h"
#include "base/services/chars.h"

namespace {

struct Limits {
  uint32_t min, max;
};
// Rules and inclusive length limits of one name mode. kinds is indexed by the kind number that
// Validate and GetLimits take, and lengths are in the units Validate counts, where a script
// character may take two.
struct ModeInfo {
  uint32_t rules;
  Limits   kinds[3];
};
const ModeInfo kModes[NAME_MODES] = {
    {0x77, {{4, 16}, {4, 16}, {2, 4}}},
    {0x77, {{3, 16}, {3, 16}, {2, 4}}},
    {0x3B, {{3, 19}, {3, 31}, {2, 4}}},
    {0x77, {{4, 16}, {4, 16}, {2, 4}}},
    {0x17, {{3, 19}, {3, 31}, {2, 4}}},
};
// Kind 2 uses these rules in every mode instead of the mode's own. They contain all four FORCE
// masks below, so the mode-specific asserts in CheckRules hold for it.
constexpr uint32_t kTagRules = 0x73;
constexpr uint32_t kTagKindFlags = 6;

// Bits that CheckRules demands of any rule set used with the mode. A changed rules value in kModes
// must keep them.
constexpr uint32_t NAME_RULE_FLAGS_ENGLISH_FORCE = 0x33;
constexpr uint32_t NAME_RULE_FLAGS_CHS_FORCE = 0x73;
constexpr uint32_t NAME_RULE_FLAGS_CHT_FORCE = 0x73;
constexpr uint32_t NAME_RULE_FLAGS_JPN_FORCE = 0x73;

// Kind flags.
constexpr uint32_t KIND_ONE_WORD_OK = 1;
// Lets capitals stand inside a word, and makes Validate start from CLS_OTHER, so that a small
// letter may come first.
constexpr uint32_t KIND_FREE_CASE = 2;
// Makes each script character count one unit instead of two.
constexpr uint32_t KIND_SINGLE_WIDTH = 4;

// Character classes.
enum : uint32_t {
  // Each class is a single bit, so a previous class can be tested against a set and Validate can
  // collect the classes seen in one word.
  CLS_OTHER = 1,
  CLS_SPACE = 2,
  CLS_LOWER = 4,
  CLS_UPPER = 8,
  CLS_DIGIT = 16,
  CLS_HANGUL = 32,
  CLS_IDEOGRAPH = 64,
  CLS_KANA = 128,
  CLS_MIDDLE_DOT = 256,
  CLS_PROLONGED = 512,
  // ClassOf doesn't return this one. Validate adds it to the seen classes when a character the
  // mode knows stands in the wrong place.
  CLS_MARK = 0x400,
};

// Modes offered per territory. Short rows are filled up with 0, which is also a usable mode
// number, so read only as many entries as kModesKind0Count gives: territory 0 has just mode 2.
const uint32_t kModesKind0[7][2] = {{2}, {4, 2}, {2}, {1, 2}, {3, 2}, {0, 2}, {0, 2}};
const uint32_t kModesKind0Count[7] = {1, 2, 1, 2, 2, 2, 2};
const uint32_t kModesSingle[7] = {2, 4, 2, 1, 3, 0, 0};
const uint32_t kTerritory2Languages[] = {0, 2, 3, 4, 5, 9, 10};
const uint32_t kOneLanguage[] = {0};

// Space, ASCII letters and digits are classed alike in every mode. Anything else gets a class only
// if it belongs to the script of this mode; a Hangul syllable is CLS_OTHER in Japanese mode.
uint32_t ClassOf(wchar_t c, uint32_t mode) {
  if (c == L' ')
    return CLS_SPACE;
  if (c >= L'a' && c <= L'z')
    return CLS_LOWER;
  if (c >= L'A' && c <= L'Z')
    return CLS_UPPER;
  if (c >= L'0' && c <= L'9')
    return CLS_DIGIT;
  switch (mode) {
    case NAME_MODE_KOREAN:
      if (c >= 0xAC00 && c <= 0xD7A3)
        return CLS_HANGUL;
      break;
    case NAME_MODE_SIMPLIFIED_CHINESE:
    case NAME_MODE_TRADITIONAL_CHINESE: {
      uint8_t set = mode == NAME_MODE_SIMPLIFIED_CHINESE ? CHAR_IDEOGRAPH_SIMPLIFIED : CHAR_IDEOGRAPH_TRADITIONAL;
      // Being in the block is not enough: the ideograph must also be flagged for this mode's
      // character set.
      if (c >= 0x4E00 && c <= 0x9FA5 && (CharGetIdeographFlags(c) & set))
        return CLS_IDEOGRAPH;
      break;
    }
    case NAME_MODE_JAPANESE:
      if (c >= 0x4E00 && c <= 0x9FA5 && (CharGetIdeographFlags(c) & CHAR_IDEOGRAPH_JAPANESE))
        return CLS_IDEOGRAPH;
      // The katakana range ends at 0x30FA because the next two code points, the middle dot and the
      // prolonged mark, have placement rules of their own.
      if ((c >= 0x3041 && c <= 0x3094) || (c >= 0x30A1 && c <= 0x30FA))
        return CLS_KANA;
      if (c == 0x30FB)
        return CLS_MIDDLE_DOT;
      if (c == 0x30FC)
        return CLS_PROLONGED;
      break;
    default:
      break;
  }
  return CLS_OTHER;
}

// Also takes a union of classes: Validate passes everything it has seen, and one script bit is
// enough.
bool IsScript(uint32_t cls) { return cls & (CLS_HANGUL | CLS_IDEOGRAPH | CLS_KANA | CLS_MIDDLE_DOT | CLS_PROLONGED); }

// Whether the character of class cls may stand after the class prev.
bool Allowed(uint32_t mode, uint32_t rules, uint32_t kindFlags, uint32_t cls, uint32_t prev) {
  bool freeCase = kindFlags & KIND_FREE_CASE;
  switch (mode) {
    case NAME_MODE_LATIN:
      switch (cls) {
        // For kinds 0 and 1 prev starts as CLS_SPACE, so the first letter counts as a word start
        // and must be a capital.
        case CLS_UPPER: return prev == CLS_SPACE || freeCase;
        // CLS_OTHER is in the set so that a small letter after an unknown character isn't marked
        // as well. CLS_SPACE is left out, so a word can't begin in lower case.
        case CLS_LOWER: return prev & (CLS_OTHER | CLS_LOWER | CLS_UPPER);
        // Refuses a second space in a row and, when prev starts as CLS_SPACE, a leading one.
        case CLS_SPACE: return prev != CLS_SPACE && !(rules & NAME_RULE_FLAG_NO_SPACES);
        default: return false;
      }
    case NAME_MODE_SIMPLIFIED_CHINESE:
    case NAME_MODE_TRADITIONAL_CHINESE:
      switch (cls) {
        case CLS_UPPER:
          // A capital may open a word; inside one it needs KIND_FREE_CASE.
          return (prev & (CLS_OTHER | CLS_SPACE)) || (freeCase && (prev & (CLS_LOWER | CLS_UPPER | CLS_IDEOGRAPH)));
        case CLS_LOWER: return prev & (CLS_OTHER | CLS_LOWER | CLS_UPPER | CLS_IDEOGRAPH);
        case CLS_IDEOGRAPH: return true;
        default: return false;
      }
    case NAME_MODE_JAPANESE:
      switch (cls) {
        case CLS_UPPER:
          return (prev & (CLS_OTHER | CLS_SPACE)) ||
                 (freeCase && (prev & (CLS_LOWER | CLS_UPPER | CLS_IDEOGRAPH | CLS_KANA)));
        case CLS_LOWER: return prev & (CLS_OTHER | CLS_LOWER | CLS_UPPER | CLS_IDEOGRAPH | CLS_KANA);
        case CLS_IDEOGRAPH:
        case CLS_KANA: return true;
        case CLS_MIDDLE_DOT:
          // A dot needs a letter or script character before it, so it can't open a name or follow
          // another dot.
          return prev & (CLS_LOWER | CLS_UPPER | CLS_DIGIT | CLS_HANGUL | CLS_IDEOGRAPH | CLS_KANA);
        // The prolonged mark must follow an ideograph or kana directly, so two in a row are
        // refused.
        case CLS_PROLONGED: return prev & (CLS_IDEOGRAPH | CLS_KANA);
        default: return false;
      }
    case NAME_MODE_KOREAN:
      switch (cls) {
        case CLS_UPPER:
          return (prev & (CLS_OTHER | CLS_SPACE)) || (freeCase && (prev & (CLS_LOWER | CLS_UPPER | CLS_HANGUL)));
        case CLS_LOWER: return prev & (CLS_OTHER | CLS_LOWER | CLS_UPPER | CLS_DIGIT | CLS_HANGUL);
        case CLS_SPACE: return prev != CLS_SPACE && !(rules & NAME_RULE_FLAG_NO_SPACES);
        case CLS_DIGIT: return !(rules & NAME_RULE_FLAG_NO_DIGITS);
        case CLS_HANGUL: return true;
        default: return false;
      }
    default:
      return false;
  }
}

// Asserts that a rule set has what its mode relies on. The default case, which takes in Korean,
// needs just one of the three bits.
void CheckRules(uint32_t nameMode, uint32_t nameRules) {
  switch (nameMode) {
    case NAME_MODE_LATIN:
      ASSERT((nameRules & NAME_RULE_FLAGS_ENGLISH_FORCE) == NAME_RULE_FLAGS_ENGLISH_FORCE);
      break;
    case NAME_MODE_SIMPLIFIED_CHINESE:
      ASSERT((nameRules & NAME_RULE_FLAGS_CHS_FORCE) == NAME_RULE_FLAGS_CHS_FORCE);
      break;
    case NAME_MODE_TRADITIONAL_CHINESE:
      ASSERT((nameRules & NAME_RULE_FLAGS_CHT_FORCE) == NAME_RULE_FLAGS_CHT_FORCE);
      break;
    case NAME_MODE_JAPANESE:
      ASSERT((nameRules & NAME_RULE_FLAGS_JPN_FORCE) == NAME_RULE_FLAGS_JPN_FORCE);
      break;
    default:
      ASSERT(nameRules & (NAME_RULE_FLAG_MAXIMUM_CHARS | NAME_RULE_FLAG_MINIMUM_CHARS | NAME_RULE_FLAG_NO_FOREIGN_CHARS));
      break;
  }
}

// Checks one name in a single pass, copying accepted characters and writing '#' for refused ones,
// so output positions match the source. Returns the failed rule bits, 0 for a good name. output
// must hold capacity characters; both trailing pointers may be null.
uint32_t Validate(uint32_t kind, wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t nameMode,
                  uint32_t* failedRuleFlags, int32_t* vacantEnglishCount) {
  ASSERT((unsigned)nameMode < NAME_MODES);
  uint32_t rules = kind == 2 ? kTagRules : kModes[nameMode].rules;
  uint32_t kindFlags = kind == 2 ? kTagKindFlags : 0;
  CheckRules(nameMode, rules);
  const Limits& limits = kModes[nameMode].kinds[kind];
  // Counts down the units still free and goes negative once the name is over its maximum.
  int32_t vacant = (int32_t)limits.max;
  uint32_t failed = 0;
  if (!capacity || !source) {
    // No room even for the terminator: nothing is written.
    failed = NAME_RULE_FLAG_MAXIMUM_CHARS;
    if (failedRuleFlags)
      *failedRuleFlags = failed;
    if (vacantEnglishCount)
      *vacantEnglishCount = vacant;
    return failed;
  }
  // In the Chinese and Japanese modes a script character costs two units for kinds 0 and 1.
  // Against a maximum of 16, eight ideographs use it up, and two already reach a minimum of 4.
  bool wide = (nameMode != NAME_MODE_LATIN && nameMode != NAME_MODE_KOREAN) && !(kindFlags & KIND_SINGLE_WIDTH);
  // The state before the first character: CLS_SPACE treats it as the start of a word, CLS_OTHER
  // also lets a small letter open the name.
  uint32_t prev = (kindFlags & KIND_FREE_CASE) ? CLS_OTHER : CLS_SPACE;
  uint32_t length = 0, seen = 0, i = 0;
  uint32_t lastCls = 0;
  for (; i < capacity - 1 && source[i]; ++i) {
    wchar_t c = source[i];
    uint32_t cls = ClassOf(c, nameMode);
    bool ok = Allowed(nameMode, rules, kindFlags, cls, prev);
    uint32_t units = (wide && IsScript(cls)) ? 2 : 1;
    length += units;
    vacant -= (int32_t)units;
    if (ok) {
      output[i] = c;
      seen |= cls;
    } else {
      output[i] = L'#';
      // A class the mode never takes counts as itself; a class out of place is marked.
      bool cjk = nameMode != NAME_MODE_LATIN && nameMode != NAME_MODE_KOREAN;
      bool forbidden = cls == CLS_OTHER ||
                       (cls == CLS_SPACE && (cjk || (rules & NAME_RULE_FLAG_NO_SPACES))) ||
                       (cls == CLS_DIGIT && (nameMode != NAME_MODE_KOREAN || (rules & NAME_RULE_FLAG_NO_DIGITS)));
      // The difference decides the reported rule: CLS_MARK ends up as NO_FOREIGN_CHARS, while a
      // forbidden space or digit is reported under its own flag.
      seen |= forbidden ? cls : (cls | (uint32_t)CLS_MARK);
      if (cls == CLS_DIGIT && forbidden)
        failed |= NAME_RULE_FLAG_NO_DIGITS;
    }
    if (cls == CLS_SPACE && nameMode != NAME_MODE_LATIN && nameMode != NAME_MODE_KOREAN)
      failed |= NAME_RULE_FLAG_NO_SPACES;
    // Refused characters update prev too, so the next one is judged against the source text and
    // not against the '#' written.
    prev = cls;
    lastCls = cls;
  }
  bool cut = source[i] != 0;
  output[i] = 0;
  if (cut) {
    failed |= NAME_RULE_FLAG_MAXIMUM_CHARS;
    // Marks the copied characters past the maximum. With a maximum of 19 and a capacity of 21, i
    // stops at 20 and index 19 is marked; with a smaller buffer the loop does nothing.
    for (uint32_t k = limits.max; k < i; ++k)
      output[k] = L'#';
  }
  // An empty name reports a single flag and skips the length checks, so MINIMUM_CHARS is not set
  // for it.
  if (!i) {
    failed |= nameMode == NAME_MODE_LATIN ? NAME_RULE_FLAG_TWO_WORDS : NAME_RULE_FLAG_SCRIPT_CHAR;
  } else {
    if (length < limits.min)
      failed |= NAME_RULE_FLAG_MINIMUM_CHARS;
    if (length > limits.max)
      failed |= NAME_RULE_FLAG_MAXIMUM_CHARS;
    if (seen & (CLS_OTHER | CLS_MARK))
      failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
    if ((seen & CLS_SPACE) && (rules & NAME_RULE_FLAG_NO_SPACES))
      failed |= NAME_RULE_FLAG_NO_SPACES;
    // A trailing space is known only after the loop, so its '#' is written afterwards. i is at
    // least 1 in this branch, which keeps i - 1 in range.
    if (!(rules & NAME_RULE_FLAG_NO_SPACES) &&
        (lastCls == CLS_SPACE || (nameMode == NAME_MODE_JAPANESE && lastCls == CLS_MIDDLE_DOT))) {
      output[i - 1] = L'#';
      failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
    }
    // Two words are asked only of names that may hold a space.
    if (nameMode == NAME_MODE_LATIN && !(seen & CLS_SPACE) && !(kindFlags & KIND_ONE_WORD_OK) &&
        !(rules & NAME_RULE_FLAG_NO_SPACES))
      failed |= NAME_RULE_FLAG_TWO_WORDS;
    // Accepted and misplaced script characters both count, since seen records either.
    if ((rules & NAME_RULE_FLAG_SCRIPT_CHAR) && !IsScript(seen))
      failed |= NAME_RULE_FLAG_SCRIPT_CHAR;
  }
  if (failedRuleFlags)
    *failedRuleFlags = failed;
  if (vacantEnglishCount)
    *vacantEnglishCount = vacant;
  return failed;
}

// An unknown mode gives 0 and 0 instead of an assert, unlike Validate, which asserts on the mode.
void GetLimits(uint32_t kind, uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax) {
  ASSERT(cchMin);
  ASSERT(cchMax);
  if (nameMode >= NAME_MODES) {
    *cchMin = *cchMax = 0;
    return;
  }
  *cchMin = kModes[nameMode].kinds[kind].min;
  *cchMax = kModes[nameMode].kinds[kind].max;
}

bool IsNameSpace(wchar_t c) { return c == L' ' || (c >= 9 && c <= 13); }

// Capital letters are not accepted, so an address has to be in lower case before it is checked.
bool EmailCharValid(wchar_t c, uint32_t flags) {
  if (c == L'+' || c == L'-' || c == L'.' || c == L'@' || c == L'_' || (c >= L'0' && c <= L'9') ||
      (c >= L'a' && c <= L'z'))
    return true;
  return (flags & GMNAME_EMAIL_LEGACY_CHARS) && (c == L';' || c == L'\\');
}

}  // namespace

// Territories 0 to 4 form one group, while 5 and 6 each play only with themselves: 1 and 4 match,
// 4 and 5 don't. International is recognised only as b, and before b's range check.
bool GameLibTerritoryCanPlay(int32_t a, int32_t b) {
  if (a >= 7 || a < 0)
    return false;
  if (b == TERRITORY_INTERNATIONAL)
    return a != 5 && a != 6;
  if (b < 0 || b >= 7)
    return false;
  auto group = [](int32_t t) { return t <= 4 ? 0 : t == 5 ? 6 : 7; };
  return group(a) == group(b);
}

// Returns the language if territory 2 offers it. Any other territory or language falls back to 0.
uint32_t GameLibLanguageForTerritory(uint32_t territory, uint32_t language) {
  if (territory != 2)
    return 0;
  for (uint32_t l : kTerritory2Languages)
    if (l == language)
      return language;
  return 0;
}

// The array is static: the caller reads count entries and must not free it.
const uint32_t* GameLibGetTerritoryLanguages(uint32_t territory, uint32_t* count) {
  if (territory == 2) {
    *count = arrsize(kTerritory2Languages);
    return kTerritory2Languages;
  }
  *count = 1;
  return kOneLanguage;
}

// A territory above 6 is treated as 0. Only the first nameModeCount entries of the returned row
// are meaningful.
const uint32_t* GmNameGetModes(uint32_t territory, uint32_t* nameModeCount) {
  ASSERT(nameModeCount);
  if (territory > 6)
    territory = 0;
  *nameModeCount = kModesKind0Count[territory];
  return kModesKind0[territory];
}

// Points into the table at a single entry; the elements after it belong to other territories.
const uint32_t* GmNameGetModesSingle(uint32_t territory, uint32_t* nameModeCount) {
  ASSERT(nameModeCount);
  if (territory > 6)
    territory = 0;
  *nameModeCount = 1;
  return &kModesSingle[territory];
}

// An unknown mode has no rules and gives 0.
uint32_t GmNameGetRules(uint32_t nameMode) { return nameMode < NAME_MODES ? kModes[nameMode].rules : 0; }
uint32_t GmNameGetTagRules() { return kTagRules; }
void GmNameGetLimits(uint32_t m, uint32_t* cchMin, uint32_t* cchMax) { GetLimits(0, m, cchMin, cchMax); }
void GmNameGetLimits1(uint32_t m, uint32_t* cchMin, uint32_t* cchMax) { GetLimits(1, m, cchMin, cchMax); }
void GmNameGetLimits2(uint32_t m, uint32_t* cchMin, uint32_t* cchMax) { GetLimits(2, m, cchMin, cchMax); }

uint32_t GmNameValidate(wchar_t* o, const wchar_t* s, uint32_t c, uint32_t m, uint32_t* f, int32_t* v) {
  return Validate(0, o, s, c, m, f, v);
}
uint32_t GmNameValidate1(wchar_t* o, const wchar_t* s, uint32_t c, uint32_t m, uint32_t* f, int32_t* v) {
  return Validate(1, o, s, c, m, f, v);
}
uint32_t GmNameValidate2(wchar_t* o, const wchar_t* s, uint32_t c, uint32_t m, uint32_t* f, int32_t* v) {
  return Validate(2, o, s, c, m, f, v);
}

// Rewrites the name in place with single spaces and each word capitalised: "  jOHN   smith "
// becomes "John Smith". The write position can't pass the read position, because each space
// written stands for at least one skipped.
uint32_t GmNameNormalize(wchar_t* name) {
  const wchar_t* in = name;
  wchar_t* out = name;
  uint32_t written = 0;
  for (;;) {
    while (*in && IsNameSpace(*in))
      ++in;
    if (!*in)
      break;
    // Nothing has been written before the first word, so leading blanks leave no space.
    if (out != name)
      *out++ = L' ';
    bool first = true;
    while (*in && !IsNameSpace(*in)) {
      *out++ = first ? CharToUpper(*in) : CharToLower(*in);
      first = false;
      ++in;
      ++written;
    }
  }
  *out = 0;
  // written leaves out the spaces, so "a" and a blank name are incomplete while "a b" passes.
  return written < 2 ? GMNAME_RESULT_INCOMPLETE : GMNAME_RESULT_OK;
}

uint32_t GmNameValidateEmail(wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t flags) {
  if (!capacity)
    return GMNAME_RESULT_TOO_LONG;
  const wchar_t* literals = (flags & GMNAME_EMAIL_NO_DOMAIN_DOT) ? L"@" : L"@.";
  uint32_t literalCount = (flags & GMNAME_EMAIL_NO_DOMAIN_DOT) ? 1 : 2;
  uint32_t matched = 0;     // literals of the pattern matched so far
  uint32_t starChars = 0;   // characters in the current '*'
  bool invalid = false, atStart = false, afterAt = false;
  wchar_t prev = 0;
  uint32_t i = 0;
  for (; i < capacity - 1 && source[i]; ++i) {
    wchar_t c = source[i];
    if (!EmailCharValid(c, flags)) {
      output[i] = L'#';
      invalid = true;
      prev = c;
      ++starChars;
      continue;
    }
    // With legacy characters a backslash is matched as '@', yet the output keeps the backslash.
    wchar_t e = (c == L'\\' && (flags & GMNAME_EMAIL_LEGACY_CHARS)) ? L'@' : c;
    bool bad = false;
    if ((e == L'.' || e == L'@') && (prev == L'.' || prev == L'@'))
      bad = true;
    if (e == L'+' && afterAt)
      bad = true;
    // A leading '@' is not marked; it makes the result INCOMPLETE unless something else is
    // invalid.
    if (e == L'@' && !i) {
      atStart = true;
    } else if (e == L'@') {
      // A second '@' fails here, as the next literal is then '.' or the pattern is used up.
      if (matched < literalCount && literals[matched] == L'@' && starChars) {
        ++matched;
        starChars = 0;
        afterAt = true;
      } else {
        bad = true;
      }
    } else if (e == L'.' && afterAt && matched < literalCount && literals[matched] == L'.' && starChars) {
      ++matched;
      starChars = 0;
    } else {
      ++starChars;
    }
    output[i] = bad ? L'#' : c;
    invalid |= bad;
    prev = e;
  }
  output[i] = 0;
  // Too long takes precedence over anything invalid found in the part that was read.
  if (source[i])
    return GMNAME_RESULT_TOO_LONG;
  if (i) {
    wchar_t last = source[i - 1];
    // The address must end in a digit or small letter, so "a@b." is INVALID and not merely
    // INCOMPLETE.
    if (!((last >= L'0' && last <= L'9') || (last >= L'a' && last <= L'z'))) {
      output[i - 1] = L'#';
      invalid = true;
    }
  }
  if (invalid)
    return GMNAME_RESULT_INVALID;
  if (atStart || matched < literalCount || !starChars)
    return GMNAME_RESULT_INCOMPLETE;
  return GMNAME_RESULT_OK;
}
