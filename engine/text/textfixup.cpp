// Language fix-ups: the bracketed tokens of texts ("[sep]", "[plur]",
// articles, endings, word forms, Korean particles) resolved by their
// neighbours into the display characters of a language.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/gr/fnt/fntfixup.h"
#include "engine/text/textint.h"

// Turns literal text pieces into display characters in four steps: the source is cut into spans,
// each bracketed span gets a row of the fix-up table, facts about neighbours are gathered in one
// pass each way, and the spans are written in order. The steps cannot be swapped: a row depends on
// the spans before it, gathering reads the rows, and writing reads both. Writing also reaches back
// into the output, to drop a word or its last letter, and forward into the next span, to skip a
// space. The span array belongs to the text context and is reused, so one run must finish and
// empty it before another starts.
enum { SPAN_TYPE_FIXUP = 0, SPAN_TYPE_TAG = 1, SPAN_TYPE_WORD = 2, SPAN_TYPE_TEXT = 3 };

// A stretch of the source given by indexes, not a copy, so the source must stay in place for the
// whole run. SkipSpace may move first past last, which leaves an empty span.
struct TextSpan {
  uint32_t first;
  uint32_t last;  // inclusive
  uint8_t  type;
  bool     escaped;  // a backslash and the character it makes literal
  int16_t  row;      // fix-up row, -1 for none
  // What the scans over the spans before and after find, gathered in one
  // pass each way so that a text of many fix-ups costs linear time.
  bool     pluralBehind = false;
  // Set when a "[nosep]" was met since the last text span or break.
  bool     sepSuppressed = false;
  int32_t  nextWord = -1;       // the first word span after this one
  uint32_t prevWordChar = 0;    // the last character of the last word span before
};

namespace {

// A wildcard tested by equality in RowServes. It must differ from every real language number, or
// that language's own rows would serve all the others.
enum { LANG_ANY = 18 };
// Resolve passes one of the first two; the third appears in rows that fit both places.
enum { POS_AFTER_WORD = 0, POS_WORD_START = 1, POS_EITHER = 2 };
// FindRow compares these with the kind of a rule from the rule table, so the numbers must stay in
// step with that table.
enum { FIXUP_TYPE_BREAK, FIXUP_TYPE_ESCAPE, FIXUP_TYPE_WORD_FORM, FIXUP_TYPE_PLURAL, FIXUP_TYPE_MARKER,
       FIXUP_TYPE_ARTICLE, FIXUP_TYPE_PARTICLE };

// The order counts, because codes are subtracted to index tables: C_M to C_PN pick the Italian
// columns, the German articles pick a row from C_DE_DER or C_DE_EIN, and the Italian endings and
// Korean particles count from their first code. New codes must not split these runs.
enum Code : uint8_t {
  C_SEP, C_RB, C_LB, C_NULL, C_BREAK,
  C_M, C_F, C_N, C_PM, C_PF, C_PN, C_P, C_SING, C_PLUR, C_NOSEP, C_U, C_DEF, C_BASE, C_ALT,
  C_WORD_FORM, C_QUOTE, C_PLURAL_WORD,
  C_EN_THE, C_EN_AN, C_ENDING_S,
  C_FR_LE, C_FR_UN, C_FR_X, C_FR_AL,
  C_DE_DER, C_DE_DEN, C_DE_DEM, C_DE_DES, C_DE_EIN, C_DE_EINEN, C_DE_EINEM, C_DE_EINES,
  C_DE_E, C_DE_EN, C_DE_ER, C_DE_N,
  C_IT_IL, C_IT_UN, C_IT_A, C_IT_E, C_IT_I, C_IT_HI, C_IT_DROP,
  C_ES_EL, C_ES_UN, C_ES_ES,
  C_KO_GWA, C_KO_EUN, C_KO_EURO, C_KO_IGA, C_KO_EUL,
};

// A name may occur more than once if language or position tells the rows apart: in German "[n]"
// after a word is a plural ending, and at the start of a word it is the neuter marker. Names of
// quoted forms include the opening quote, because Resolve cuts them that way.
struct Row {
  const wchar_t* name;
  uint8_t        language;
  uint8_t        type;
  uint8_t        position;
  uint8_t        code;
};

// Names of the rows whose bracket names the texts choose: "lb" and "rb"
// (brackets), "def" (definite name), "base" and "alt" (word-form choice),
// 'wf"…"' (word form), 'plr"…"' (plural replacement), "vd" (Italian vowel
// drop), "kgwa", "keun", "keuro", "kiga", "keul" (Korean particles).
const Row kRows[] = {
  {L"sep", LANG_ANY, FIXUP_TYPE_ESCAPE, POS_EITHER, C_SEP},
  {L"rb", LANG_ANY, FIXUP_TYPE_ESCAPE, POS_EITHER, C_RB},
  {L"lb", LANG_ANY, FIXUP_TYPE_ESCAPE, POS_EITHER, C_LB},
  {L"null", LANG_ANY, FIXUP_TYPE_ESCAPE, POS_EITHER, C_NULL},
  {L"b", LANG_ANY, FIXUP_TYPE_BREAK, POS_EITHER, C_BREAK},
  {L"m", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_M},
  {L"f", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_F},
  {L"n", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_N},
  {L"pm", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_PM},
  {L"pf", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_PF},
  {L"pn", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_PN},
  {L"p", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_P},
  {L"sing", LANG_ANY, FIXUP_TYPE_MARKER, POS_EITHER, C_SING},
  {L"plur", LANG_ANY, FIXUP_TYPE_MARKER, POS_EITHER, C_PLUR},
  {L"nosep", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_NOSEP},
  {L"u", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_U},
  {L"def", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_DEF},
  {L"base", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_BASE},
  {L"alt", LANG_ANY, FIXUP_TYPE_MARKER, POS_WORD_START, C_ALT},
  {L"wf\"", LANG_ANY, FIXUP_TYPE_WORD_FORM, POS_AFTER_WORD, C_WORD_FORM},
  {L"\"", LANG_ANY, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_QUOTE},
  {L"plr\"", LANG_ANY, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_PLURAL_WORD},
  {L"the", TEXT_LANG_ENGLISH, FIXUP_TYPE_ARTICLE, POS_EITHER, C_EN_THE},
  {L"an", TEXT_LANG_ENGLISH, FIXUP_TYPE_ARTICLE, POS_EITHER, C_EN_AN},
  {L"s", TEXT_LANG_ENGLISH, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_ENDING_S},
  {L"s", TEXT_LANG_FRENCH, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_ENDING_S},
  {L"s", TEXT_LANG_GERMAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_ENDING_S},
  {L"s", TEXT_LANG_SPANISH, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_ENDING_S},
  {L"le", TEXT_LANG_FRENCH, FIXUP_TYPE_ARTICLE, POS_EITHER, C_FR_LE},
  {L"un", TEXT_LANG_FRENCH, FIXUP_TYPE_ARTICLE, POS_EITHER, C_FR_UN},
  {L"x", TEXT_LANG_FRENCH, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_FR_X},
  {L"al", TEXT_LANG_FRENCH, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_FR_AL},
  {L"der", TEXT_LANG_GERMAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_DE_DER},
  {L"den", TEXT_LANG_GERMAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_DE_DEN},
  {L"dem", TEXT_LANG_GERMAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_DE_DEM},
  {L"des", TEXT_LANG_GERMAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_DE_DES},
  {L"ein", TEXT_LANG_GERMAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_DE_EIN},
  {L"einen", TEXT_LANG_GERMAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_DE_EINEN},
  {L"einem", TEXT_LANG_GERMAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_DE_EINEM},
  {L"eines", TEXT_LANG_GERMAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_DE_EINES},
  {L"e", TEXT_LANG_GERMAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_DE_E},
  {L"en", TEXT_LANG_GERMAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_DE_EN},
  {L"er", TEXT_LANG_GERMAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_DE_ER},
  {L"n", TEXT_LANG_GERMAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_DE_N},
  {L"il", TEXT_LANG_ITALIAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_IT_IL},
  {L"un", TEXT_LANG_ITALIAN, FIXUP_TYPE_ARTICLE, POS_EITHER, C_IT_UN},
  {L"a", TEXT_LANG_ITALIAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_IT_A},
  {L"e", TEXT_LANG_ITALIAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_IT_E},
  {L"i", TEXT_LANG_ITALIAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_IT_I},
  {L"hi", TEXT_LANG_ITALIAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_IT_HI},
  {L"vd", TEXT_LANG_ITALIAN, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_IT_DROP},
  {L"el", TEXT_LANG_SPANISH, FIXUP_TYPE_ARTICLE, POS_EITHER, C_ES_EL},
  {L"un", TEXT_LANG_SPANISH, FIXUP_TYPE_ARTICLE, POS_EITHER, C_ES_UN},
  {L"es", TEXT_LANG_SPANISH, FIXUP_TYPE_PLURAL, POS_AFTER_WORD, C_ES_ES},
  {L"kgwa", TEXT_LANG_KOREAN, FIXUP_TYPE_PARTICLE, POS_EITHER, C_KO_GWA},
  {L"keun", TEXT_LANG_KOREAN, FIXUP_TYPE_PARTICLE, POS_EITHER, C_KO_EUN},
  {L"keuro", TEXT_LANG_KOREAN, FIXUP_TYPE_PARTICLE, POS_EITHER, C_KO_EURO},
  {L"kiga", TEXT_LANG_KOREAN, FIXUP_TYPE_PARTICLE, POS_EITHER, C_KO_IGA},
  {L"keul", TEXT_LANG_KOREAN, FIXUP_TYPE_PARTICLE, POS_EITHER, C_KO_EUL},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 59, "fix-up rows");
constexpr unsigned kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// Runs parallel to kRows, so that a lookup compares numbers before it compares names.
struct RowHashes {
  uint32_t hash[kRowCount];
  RowHashes() {
    for (unsigned i = 0; i < kRowCount; ++i)
      hash[i] = StrHash(kRows[i].name);
  }
};

const RowHashes& Hashes() {
  static const RowHashes s_hashes;
  return s_hashes;
}

// Digits, letters and everything from 192 up count as word characters; brackets, quotes, hyphens
// and the piece words do not. Cut uses this to form words and DropWord to find where a written
// word begins, so the two agree.
bool IsSeparator(uint32_t ch) {
  return ch <= 47 || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) || (ch >= 123 && ch <= 191);
}

// These words only frame the pieces. They stay in the spans, where they keep the words of
// adjoining pieces apart, and Write leaves them out.
bool IsPieceWord(uint32_t ch) { return ch == TERM_INTERMEDIATE || ch == CONCAT_LITERAL; }

// Covers ASCII and the Latin-1 capitals, whose small letters lie 0x20 higher. 0xD7 is the
// multiplication sign and has no small form.
uint32_t Lower(uint32_t ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7))
    return ch + 0x20;
  return ch;
}

bool IsVowel(uint32_t ch) {
  switch (Lower(ch)) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
    case 0xE0: case 0xE4: case 0xE8: case 0xEB: case 0xEC: case 0xEF: case 0xF2: case 0xF6: case 0xF9: case 0xFC:
      return true;
    default:
      return false;
  }
}

// The name is not terminated, so the length is compared as well: "e" must not be served by the row
// "en". The text is compared after the hash because two names can share a hash.
bool RowServes(unsigned i, const wchar_t* name, unsigned length, uint32_t hash, uint32_t language, unsigned position) {
  const Row& row = kRows[i];
  return Hashes().hash[i] == hash && StrLen(row.name) == length && !StrCmpI(row.name, name, length) &&
         (row.language == language || row.language == LANG_ANY) &&
         (row.position == position || row.position == POS_EITHER);
}

// Words of the rule table get the row of the rule it picks for the language
// and position (the row's name must be the word, not another of its hash).
// Words the table does not hold (bracket names of this pass's own choosing)
// are matched against the rows alone.
int FindRow(const wchar_t* name, unsigned length, uint32_t hash, uint32_t language, unsigned position) {
  // The first lookup asks only whether the table knows the word at all. If it does, a missing rule
  // for this language and position means the fix-up is unknown, and the rows are not tried on
  // their own.
  if (TextFixupFindRule(hash, TEXT_FIXUP_ANY_LANGUAGE, TEXT_FIXUP_ANY_POSITION)) {
    const TextFixupRule* rule = TextFixupFindRule(hash, language, position);
    if (!rule)
      return -1;
    // The rule's own language and position are used here, not the caller's, since the rule may be
    // a more general one.
    for (unsigned i = 0; i < kRowCount; ++i)
      if (kRows[i].type == rule->kind && RowServes(i, name, length, hash, rule->language, rule->position))
        return (int)i;
    return -1;
  }
  for (unsigned i = 0; i < kRowCount; ++i)
    if (RowServes(i, name, length, hash, language, position))
      return (int)i;
  return -1;
}

// Serves one run: the span array must come in empty, and the output is appended to. DropWord and
// LastWritten look at the end of dest, so anything already there counts as text written before.
class Fixer {
 public:
  Fixer(TextWords* dest, const wchar_t* source, CArray<TextSpan>* spans, uint32_t language, uint32_t sex)
      : m_dest(dest), m_src(source), m_spans(*spans), m_language(language), m_sex(sex) {}

  void Run() {
    Cut();
    Resolve();
    Gather();
    for (uint32_t k = 0; k < m_spans.Count(); ++k)
      Write(k);
    m_dest->Add((wchar_t)0);
  }

 private:
  uint32_t Ch(uint32_t i) const { return TextWord(m_src[i]); }

  // Joins neighbouring characters of one kind, so "ab" at 4 and 5 becomes the single span 4 to 5.
  // The index test keeps a span from reaching over a dropped backslash, and escaped spans stay
  // alone because only their last character is written.
  void AddSpan(uint32_t first, uint32_t last, uint8_t type, bool escaped) {
    TextSpan* top = m_spans.Top();
    if (!escaped && (type == SPAN_TYPE_WORD || type == SPAN_TYPE_TEXT) && top && top->type == type &&
        !top->escaped && top->last + 1 == first) {
      top->last = last;
      return;
    }
    m_spans.Add(TextSpan{first, last, type, escaped, -1});
  }

  // For the words 3, S, w, [, s, ], 1, 0 the spans are text 0 to 0, word 1 to 2, fix-up 3 to 5 and
  // text 6 to 6. The final 0 gets no span.
  void Cut() {
    uint32_t i = 0;
    while (Ch(i) != TERM_FINAL) {
      uint32_t ch = Ch(i);
      if (ch == '[' || ch == '<') {
        // A bracket or tag closes within its piece; an unclosed one is text.
        uint32_t close = ch == '[' ? ']' : '>';
        uint32_t j = i + 1;
        // A second '[' ends the search for a bracket, so in "[a[s]" the first '[' becomes text,
        // "a" a word and "[s]" a fix-up.
        while (Ch(j) != TERM_FINAL && !IsPieceWord(Ch(j)) && Ch(j) != close && !(ch == '[' && Ch(j) == '['))
          ++j;
        if (Ch(j) != close) {
          AddSpan(i, i, SPAN_TYPE_TEXT, false);
          ++i;
        } else if (ch == '[') {
          m_spans.Add(TextSpan{i, j, SPAN_TYPE_FIXUP, false, -1});
          i = j + 1;
        } else {
          CutTag(i, j);
          i = j + 1;
        }
        continue;
      }
      if (ch == '\\') {
        // A backslash makes the next character literal and is not written,
        // nor is one that ends its piece.
        if (Ch(i + 1) != TERM_FINAL && !IsPieceWord(Ch(i + 1))) {
          // The span covers both characters and counts as text, so an escaped letter also ends the
          // word before it.
          AddSpan(i, i + 1, SPAN_TYPE_TEXT, true);
          i += 2;
        } else {
          ++i;
        }
        continue;
      }
      AddSpan(i, i, (IsPieceWord(ch) || IsSeparator(ch)) ? SPAN_TYPE_TEXT : SPAN_TYPE_WORD, false);
      ++i;
    }
  }

  // A tag from first ('<') to last ('>'): its characters pass through, but
  // the fix-ups that close inside it are resolved ("[nosep]" before a value)
  // and escapes are undone.
  void CutTag(uint32_t first, uint32_t last) {
    // run is where the characters not yet put into a span begin. For "<c[nosep]>" the spans are
    // tag 0 to 1, fix-up 2 to 8 and tag 9 to 9.
    uint32_t run = first;
    uint32_t k = first + 1;
    while (k < last) {
      uint32_t c = Ch(k);
      if (c == '[') {
        uint32_t m = k + 1;
        while (m < last && Ch(m) != ']' && Ch(m) != '[')
          ++m;
        if (m < last && Ch(m) == ']') {
          if (run < k)
            m_spans.Add(TextSpan{run, k - 1, SPAN_TYPE_TAG, false, -1});
          m_spans.Add(TextSpan{k, m, SPAN_TYPE_FIXUP, false, -1});
          k = m + 1;
          run = k;
          continue;
        }
      } else if (c == '\\' && k + 1 < last) {
        if (run < k)
          m_spans.Add(TextSpan{run, k - 1, SPAN_TYPE_TAG, false, -1});
        m_spans.Add(TextSpan{k, k + 1, SPAN_TYPE_TAG, true, -1});
        k += 2;
        run = k;
        continue;
      }
      ++k;
    }
    // This span is never empty: both branches above leave run at or before last, so at least the
    // '>' remains.
    m_spans.Add(TextSpan{run, last, SPAN_TYPE_TAG, false, -1});
  }

  // A fix-up that gets a row leaves the position as it was, so several in a row after a word all
  // count as after the word. An unknown one turns into text and sets it back to the start of a
  // word.
  void Resolve() {
    unsigned position = POS_WORD_START;
    for (uint32_t k = 0; k < m_spans.Count(); ++k) {
      TextSpan& span = m_spans[k];
      if (span.type == SPAN_TYPE_WORD) {
        position = POS_AFTER_WORD;
        continue;
      }
      if (span.type != SPAN_TYPE_FIXUP) {
        position = POS_WORD_START;
        continue;
      }
      uint32_t inner = span.last - span.first - 1;
      uint32_t nameLength = inner;
      // A quoted form is looked up by the part through its first quote: [plr"men"] has 8 inner
      // characters, the quote is at offset 4, and the name is the 4 characters plr". The loop
      // needs no bound, since the quote before the bracket stops it.
      if (inner >= 2 && Ch(span.last - 1) == '"') {
        uint32_t q = span.first + 1;
        while (Ch(q) != '"')
          ++q;
        nameLength = q - span.first;
      }
      const wchar_t* name = m_src + span.first + 1;
      uint32_t hash = StrHash(name, nameLength);
      int row = FindRow(name, nameLength, hash, m_language, position);
      // Texts in other languages may still use the English names, but the language's own rows are
      // tried first.
      if (row < 0 && m_language != TEXT_LANG_ENGLISH)
        row = FindRow(name, nameLength, hash, TEXT_LANG_ENGLISH, position);
      if (row < 0) {
        LogUnknown(span, hash, position);
        // As text the fix-up is shown with its brackets, and Write can rely on every remaining
        // fix-up having a row.
        span.type = SPAN_TYPE_TEXT;
        position = POS_WORD_START;
        continue;
      }
      span.row = (int16_t)row;
    }
    if (m_unknown > kUnknownLogged)
      LogMsg(2, "Invalid text fixups: %u more in that text string", m_unknown - kUnknownLogged);
  }

  // The first few unknown fix-ups of a text are logged, the rest counted: a
  // text of thousands would flood the log.
  void LogUnknown(const TextSpan& span, uint32_t hash, unsigned position) {
    // The count goes up before the test, so it includes the unlogged ones: six unknown fix-ups log
    // four heads and "2 more".
    if (++m_unknown > kUnknownLogged)
      return;
    wchar_t head[16];
    unsigned n = 0;
    for (uint32_t i = span.first; i <= span.last && n < 15; ++i)
      head[n++] = m_src[i];
    head[n] = 0;
    LogMsg(2, "Invalid text fixup %S hash %u language %u position %u", head, hash, m_language, position);
    // The log keeps no more of a message than this.
    CArray<wchar_t> whole;
    for (uint32_t i = 0; Ch(i) != TERM_FINAL && whole.Count() < 1024; ++i)
      if (!IsPieceWord(Ch(i)))
        whole.Add(m_src[i]);
    whole.Add(0);
    LogMsgW(2, L"in text string \"%s\"", whole.Ptr());
  }

  // Gives -1 for anything but a resolved fix-up, so callers can compare codes without looking at
  // the span type.
  int CodeAt(uint32_t k) const {
    const TextSpan& span = m_spans[k];
    return span.type == SPAN_TYPE_FIXUP && span.row >= 0 ? kRows[span.row].code : -1;
  }
  // Breaks and articles bound the scans for markers, so an article takes its gender and number
  // from its own phrase and not from the next one.
  bool Stops(uint32_t k) const {
    const TextSpan& span = m_spans[k];
    if (span.type != SPAN_TYPE_FIXUP || span.row < 0)
      return false;
    uint8_t type = kRows[span.row].type;
    return type == FIXUP_TYPE_BREAK || type == FIXUP_TYPE_ARTICLE;
  }
  // A word that starts with a digit is taken as a number, which may stand between an article and
  // its "[plur]".
  bool IsNonDigitWord(uint32_t k) const {
    const TextSpan& span = m_spans[k];
    return span.type == SPAN_TYPE_WORD && !(Ch(span.first) >= '0' && Ch(span.first) <= '9');
  }

  bool MarkerAhead(uint32_t k, int code) const {
    for (uint32_t j = k + 1; j < m_spans.Count(); ++j) {
      if (CodeAt(j) == code)
        return true;
      if (Stops(j))
        return false;
    }
    return false;
  }
  // In English both markers suppress the article. The other languages treat "[def]" differently:
  // it turns their indefinite article into the definite one.
  bool NoArticleAhead(uint32_t k) const { return MarkerAhead(k, C_DEF) || MarkerAhead(k, C_U); }

  // The backward scans (plural behind, the digit separator's, previous
  // word) and the forward one for the next word, for every span; and the
  // word-form choice of the whole text.
  void Gather() {
    // Each span stores the running values before its own code is applied, so it sees only what
    // comes before it. In "3[plur] sword[s]" the "[plur]" sets plural, and the "[s]" finds it and
    // writes "swords".
    bool     plural = false;
    bool     suppressed = false;
    uint32_t prevChar = 0;
    m_form = -1;
    for (uint32_t j = 0; j < m_spans.Count(); ++j) {
      TextSpan& span = m_spans[j];
      span.pluralBehind = plural;
      span.sepSuppressed = suppressed;
      span.prevWordChar = prevChar;
      int code = CodeAt(j);
      if (Stops(j))
        plural = false;
      else if (code == C_PN || code == C_PF || code == C_PLUR || code == C_P || code == C_PM)
        plural = true;
      else if (code == C_SING)
        plural = false;
      // Words, tags and other fix-ups leave the flag alone, so one "[nosep]" covers every
      // separator of the number that follows.
      if (span.type == SPAN_TYPE_TEXT || code == C_BREAK)
        suppressed = false;
      else if (code == C_NOSEP)
        suppressed = true;
      if (span.type == SPAN_TYPE_WORD)
        prevChar = Ch(span.last);
      // Only the first "[alt]" or "[base]" counts, and it applies to the whole text, also to word
      // forms that stand before it.
      if (m_form < 0 && (code == C_ALT || code == C_BASE))
        m_form = code == C_ALT;
    }
    int32_t next = -1;
    for (uint32_t j = m_spans.Count(); j--;) {
      m_spans[j].nextWord = next;
      if (m_spans[j].type == SPAN_TYPE_WORD)
        next = (int32_t)j;
    }
  }

  bool PluralBehind(uint32_t k) const { return m_spans[k].pluralBehind; }

  // The first marker that settles the number wins. "[plur]" counts only while nothing but numbers
  // lies between: it applies in "[der] 3[plur] Schwerter", which gives "die 3 Schwerter", but not
  // once an ordinary word has passed.
  bool PluralAhead(uint32_t k) const {
    bool nonDigitWord = false;
    for (uint32_t j = k + 1; j < m_spans.Count(); ++j) {
      if (IsNonDigitWord(j))
        nonDigitWord = true;
      if (Stops(j))
        return false;
      switch (CodeAt(j)) {
        case C_PN: case C_PF: case C_P: case C_PM: return true;
        case C_PLUR:
          if (!nonDigitWord)
            return true;
          break;
        case C_SING: return false;
        default: break;
      }
    }
    return false;
  }

  // The first gender marker before a stop decides, and without one the result is C_N. French
  // relies on that to write both forms, as in "le(la)".
  int GenderAhead(uint32_t k) const {
    for (uint32_t j = k + 1; j < m_spans.Count(); ++j) {
      if (Stops(j))
        break;
      switch (CodeAt(j)) {
        case C_M: case C_PM: return C_M;
        case C_F: case C_PF: return C_F;
        case C_N: case C_PN: return C_N;
        default: break;
      }
    }
    return C_N;
  }

  // The first gender marker is kept, while a later "[p]" or "[sing]" overrides an earlier one. The
  // two are then folded into one code: C_F with plural gives C_PF. A marker that is plural itself,
  // such as C_PM, is not undone by "[sing]".
  int GenderNumberAhead(uint32_t k) const {
    int gender = -1;
    bool plural = false;
    bool nonDigitWord = false;
    for (uint32_t j = k + 1; j < m_spans.Count(); ++j) {
      if (IsNonDigitWord(j))
        nonDigitWord = true;
      if (Stops(j))
        break;
      int code = CodeAt(j);
      switch (code) {
        case C_M: case C_F: case C_N: case C_PM: case C_PF: case C_PN:
          if (gender < 0)
            gender = code;
          break;
        case C_PLUR:
          if (!nonDigitWord)
            plural = true;
          break;
        case C_P: plural = true; break;
        case C_SING: plural = false; break;
        default: break;
      }
    }
    if (gender < 0)
      gender = C_N;
    if (plural) {
      if (gender == C_M) gender = C_PM;
      else if (gender == C_F) gender = C_PF;
      else if (gender == C_N) gender = C_PN;
    }
    return gender;
  }

  // The first word span after k, or -1.
  int NextWord(uint32_t k) const { return m_spans[k].nextWord; }
  uint32_t PrevWordLast(uint32_t k) const { return m_spans[k].prevWordChar; }

  // Called when an article writes nothing or ends in an apostrophe, so "[the] [u]Rome" gives
  // "Rome" without a leading space. It works because span k + 1 has not been written yet. Only one
  // space is taken, and only from unescaped text directly behind.
  void SkipSpace(uint32_t k) {
    if (k + 1 >= m_spans.Count())
      return;
    TextSpan& next = m_spans[k + 1];
    if (next.type == SPAN_TYPE_TEXT && !next.escaped && next.first <= next.last && Ch(next.first) == ' ')
      ++next.first;
  }

  // Works on the output, not on the spans, so it removes what was really written, including
  // changes by earlier fix-ups. It stops at a separator or when the output is empty.
  void DropWord() {
    while (m_dest->Count() && !IsSeparator(TextWord(*m_dest->Top())))
      m_dest->SetCount(m_dest->Count() - 1);
  }

  void Put(const wchar_t* text) {
    while (*text)
      m_dest->Add(*text++);
  }

  // 0 stands for an empty output; it is neither a vowel nor a letter, so the endings that replace
  // a letter then do nothing.
  uint32_t LastWritten() const { return m_dest->Count() ? TextWord(*m_dest->Top()) : 0; }

  // The text between the quotes of a word-form or plural replacement.
  void PutQuoted(const TextSpan& span) {
    uint32_t q = span.first + 1;
    while (q < span.last && Ch(q) != '"')
      ++q;
    // The bound leaves out the closing quote: in [plr"men"] the quote is at 4 and the bracket at
    // 9, so 5 to 7 are copied.
    for (uint32_t i = q + 1; i + 1 < span.last; ++i)
      m_dest->Add(m_src[i]);
  }

  void Write(uint32_t k) {
    const TextSpan& span = m_spans[k];
    if (span.type != SPAN_TYPE_FIXUP) {
      if (span.escaped) {
        m_dest->Add(m_src[span.last]);
        return;
      }
      // A span emptied by SkipSpace has first above last and writes nothing.
      for (uint32_t i = span.first; i <= span.last && span.first <= span.last; ++i)
        if (!IsPieceWord(Ch(i)))
          m_dest->Add(m_src[i]);
      return;
    }
    WriteFixup(k, (Code)kRows[span.row].code);
  }

  void WriteSep(uint32_t k) {
    // Scanning back over words, tags and fix-ups to a text span or a break,
    // a "[nosep]" met suppresses the separator.
    if (m_spans[k].sepSuppressed)
      return;
    // "1[sep]234" gives "1.234" in these four languages and "1,234" in the rest.
    bool dot = m_language == TEXT_LANG_FRENCH || m_language == TEXT_LANG_GERMAN ||
               m_language == TEXT_LANG_ITALIAN || m_language == TEXT_LANG_SPANISH;
    m_dest->Add(dot ? L'.' : L',');
  }

  // The first base-form or alternative-form marker decides, else the sex.
  bool AlternativeForm() const { return m_form >= 0 ? m_form == 1 : m_sex == 1; }

  // The row is the case, in the order of the codes, and the column the gender. For "[einem]"
  // before a feminine word that is row 2, column 1, "einer"; with "[def]" ahead the same case
  // gives "der".
  void WriteGerman(uint32_t k, Code code) {
    static const wchar_t* const kForms[4][4] = {
        // plural, m, f, n
        {L"die", L"der", L"die", L"das"},
        {L"die", L"den", L"die", L"das"},
        {L"den", L"dem", L"der", L"dem"},
        {L"der", L"des", L"der", L"des"},
    };
    static const wchar_t* const kIndefinite[4][3] = {
        {L"ein", L"eine", L"ein"},
        {L"einen", L"eine", L"ein"},
        {L"einem", L"einer", L"einem"},
        {L"eines", L"einer", L"eines"},
    };
    if (MarkerAhead(k, C_U)) {
      SkipSpace(k);
      return;
    }
    bool indefinite = code >= C_DE_EIN;
    unsigned row = indefinite ? code - C_DE_EIN : code - C_DE_DER;
    if (indefinite && MarkerAhead(k, C_DEF))
      indefinite = false;
    if (PluralAhead(k)) {
      // The indefinite article has no plural, so the space behind it goes too.
      if (indefinite)
        SkipSpace(k);
      else
        Put(kForms[row][0]);
      return;
    }
    int gender = GenderAhead(k);
    unsigned column;
    switch (gender) {
      case C_M: column = 0; break;
      case C_F: column = 1; break;
      case C_N: column = 2; break;
      default: ASSERT_NO_DEFAULT(0);
    }
    // kForms keeps the plural in column 0, so its genders sit one further right than those of
    // kIndefinite.
    Put(indefinite ? kIndefinite[row][column] : kForms[row][column + 1]);
  }

  // 0 ordinary, 1 vowel sound, 2 s + consonant and the like, 3 no next word.
  unsigned ItalianClass(uint32_t k) const {
    int w = NextWord(k);
    if (w < 0)
      return 3;
    const TextSpan& span = m_spans[(uint32_t)w];
    uint32_t c0 = Lower(Ch(span.first));
    uint32_t c1 = span.first + 1 <= span.last ? Lower(Ch(span.first + 1)) : 0;
    // This must come before the vowel test, or a word that starts with i and another vowel would
    // get the elided article.
    if ((c0 == 'i' || c0 == 0xEC || c0 == 0xEF) && c1 && IsVowel(c1))
      return 2;
    if (IsVowel(c0) || c0 == 'h' || c0 == 'y')
      return 1;
    // s before a consonant or alone ("s" as a one-letter word).
    if ((c0 == 's' && !IsVowel(c1)) || c0 == 'z' || c0 == 'x' || (c0 == 'g' && c1 == 'n') ||
        (c0 == 'p' && (c1 == 'n' || c1 == 's')))
      return 2;
    return 0;
  }

  void WriteItalian(uint32_t k, Code code) {
    // Columns m, f, n, pm, pf, pn.
    static const wchar_t* const kUn[3][6] = {
        {L"un", L"una", L"un", L"dei", L"delle", L"un"},
        {L"un", L"un'", L"un", L"degli", L"delle", L"un"},
        {L"uno", L"una", L"uno", L"degli", L"delle", L"uno"},
    };
    static const wchar_t* const kIl[3][6] = {
        {L"il", L"la", L"il", L"i", L"le", L"il"},
        {L"l'", L"l'", L"l'", L"gli", L"le", L"l'"},
        {L"lo", L"la", L"lo", L"gli", L"le", L"lo"},
    };
    if (MarkerAhead(k, C_U)) {
      SkipSpace(k);
      return;
    }
    if (code == C_IT_UN && MarkerAhead(k, C_DEF))
      code = C_IT_IL;
    unsigned cls = ItalianClass(k);
    if (cls == 3)
      return;
    // Gender codes run from C_M to C_PN without a gap, giving columns 0 to 5. For "[il]" with
    // "[pm]" ahead of "gnomi" the class is 2 and the column 3, which gives "gli".
    unsigned column = (unsigned)(GenderNumberAhead(k) - C_M);
    const wchar_t* form = (code == C_IT_UN ? kUn : kIl)[cls][column];
    Put(form);
    // A form ending in an apostrophe joins the next word: "[il] [f]isola" becomes "l'isola". No
    // form in the tables is empty, so the index is valid.
    if (form[StrLen(form) - 1] == L'\'')
      SkipSpace(k);
  }

  void WriteSpanish(uint32_t k, Code code) {
    if (MarkerAhead(k, C_U)) {
      SkipSpace(k);
      return;
    }
    bool indefinite = code == C_ES_UN && !MarkerAhead(k, C_DEF);
    int gn = GenderNumberAhead(k);
    if (indefinite)
      Put(gn == C_PF ? L"unas" : gn == C_F ? L"una" : gn == C_PM ? L"unos" : L"un");
    else
      Put(gn == C_PF ? L"las" : gn == C_F ? L"la" : gn == C_PM ? L"los" : L"el");
  }

  // Plural is tested first because "les" is not shortened before a vowel. "[un]" also ends up here
  // when a "[def]" lies ahead.
  void WriteFrenchLe(uint32_t k) {
    if (PluralAhead(k)) {
      Put(L"les");
      return;
    }
    int w = NextWord(k);
    if (w >= 0) {
      uint32_t c = Ch(m_spans[(uint32_t)w].first);
      if (IsVowel(c) || Lower(c) == 'y') {
        Put(L"l'");
        SkipSpace(k);
        return;
      }
    }
    int gender = GenderAhead(k);
    Put(gender == C_M ? L"le" : gender == C_F ? L"la" : L"le(la)");
  }

  // WriteFixup must set m_koreanClass just before. Column 0 follows a final consonant, 1 a vowel,
  // and 2 shows both forms when the sound is not known.
  void WriteKorean(Code code) {
    static const wchar_t* const kForms[5][3] = {
        {L"\uACFC", L"\uC640", L"\uACFC(\uC640)"},
        {L"\uC740", L"\uB294", L"\uC740(\uB294)"},
        {L"\uC73C\uB85C", L"\uB85C", L"(\uC73C)\uB85C"},
        {L"\uC774", L"\uAC00", L"\uC774(\uAC00)"},
        {L"\uC744", L"\uB97C", L"\uC744(\uB97C)"},
    };
    // Read from the span table by the caller's position.
    Put(kForms[code - C_KO_GWA][m_koreanClass]);
  }

  // Hangul syllables are laid out in groups of 28 that differ in the final consonant, the first of
  // each having none: 0xAC00 gives class 1 and 0xAC01 class 0. Digits go by how they are read
  // aloud in Korean.
  unsigned KoreanClass(uint32_t k) const {
    uint32_t c = PrevWordLast(k);
    if (c >= 0xAC00 && c <= 0xD7A3)
      return (c - 0xAC00) % 28 ? 0 : 1;
    switch (c) {
      case '0': case '1': case '3': case '6': case '7': case '8': return 0;
      case '2': case '4': case '5': case '9': return 1;
      default: return 2;
    }
  }

  void WriteFixup(uint32_t k, Code code) {
    const TextSpan& span = m_spans[k];
    switch (code) {
      case C_SEP: WriteSep(k); return;
      case C_RB: m_dest->Add(L']'); return;
      case C_LB: m_dest->Add(L'['); return;
      // Without the alternative form the word already written stays, so the base form needs no
      // text of its own.
      case C_WORD_FORM:
        if (AlternativeForm()) {
          DropWord();
          PutQuoted(span);
        }
        return;
      case C_QUOTE:
      case C_PLURAL_WORD:
        if (PluralBehind(k)) {
          DropWord();
          PutQuoted(span);
        }
        return;
      case C_EN_THE:
        if (NoArticleAhead(k))
          SkipSpace(k);
        else
          Put(L"the");
        return;
      case C_EN_AN: {
        if (NoArticleAhead(k)) {
          SkipSpace(k);
          return;
        }
        // The choice goes by the first character of the next word; '8' is listed because "eight"
        // starts with a vowel sound. With no word to look at, both forms are shown.
        int w = NextWord(k);
        if (w < 0) {
          Put(L"a(n)");
          return;
        }
        uint32_t c = Lower(Ch(m_spans[(uint32_t)w].first));
        Put(c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == '8' ? L"an" : L"a");
        return;
      }
      case C_ENDING_S: if (PluralBehind(k)) Put(L"s"); return;
      case C_FR_X: if (PluralBehind(k)) Put(L"x"); return;
      case C_FR_AL:
        if (PluralBehind(k) && LastWritten() == 'l') {
          m_dest->SetCount(m_dest->Count() - 1);
          Put(L"ax");
        }
        return;
      case C_FR_LE:
        if (MarkerAhead(k, C_U))
          SkipSpace(k);
        else
          WriteFrenchLe(k);
        return;
      case C_FR_UN: {
        if (MarkerAhead(k, C_U)) {
          SkipSpace(k);
          return;
        }
        if (MarkerAhead(k, C_DEF)) {
          WriteFrenchLe(k);
          return;
        }
        if (PluralAhead(k)) {
          Put(L"des");
          return;
        }
        int gender = GenderAhead(k);
        Put(gender == C_M ? L"un" : gender == C_F ? L"une" : L"un(e)");
        return;
      }
      case C_DE_DER: case C_DE_DEN: case C_DE_DEM: case C_DE_DES:
      case C_DE_EIN: case C_DE_EINEN: case C_DE_EINEM: case C_DE_EINES:
        WriteGerman(k, code);
        return;
      case C_DE_E: if (PluralBehind(k)) Put(L"e"); return;
      case C_DE_EN: if (PluralBehind(k)) Put(L"en"); return;
      case C_DE_ER: if (PluralBehind(k)) Put(L"er"); return;
      case C_DE_N: if (PluralBehind(k)) Put(L"n"); return;
      case C_IT_IL: case C_IT_UN: WriteItalian(k, code); return;
      case C_IT_A: case C_IT_E: case C_IT_I: case C_IT_HI: case C_IT_DROP:
        // The ending replaces the final vowel, so plural "banco[hi]" becomes "banchi". If the last
        // character is no vowel, the word stays unchanged.
        if (PluralBehind(k) && IsVowel(LastWritten())) {
          m_dest->SetCount(m_dest->Count() - 1);
          static const wchar_t* const kEndings[] = {L"a", L"e", L"i", L"hi", L""};
          Put(kEndings[code - C_IT_A]);
        }
        return;
      case C_ES_EL: case C_ES_UN: WriteSpanish(k, code); return;
      case C_ES_ES: if (PluralBehind(k)) Put(L"es"); return;
      case C_KO_GWA: case C_KO_EUN: case C_KO_EURO: case C_KO_IGA: case C_KO_EUL:
        m_koreanClass = KoreanClass(k);
        WriteKorean(code);
        return;
      default:
        // Null, the break and the markers write nothing.
        return;
    }
  }

  TextWords*        m_dest;
  const wchar_t*    m_src;
  CArray<TextSpan>& m_spans;
  uint32_t          m_language;
  uint32_t          m_sex;
  unsigned          m_koreanClass = 0;
  int               m_form = -1;  // 1 alternative, 0 base, -1 no marker
  uint32_t          m_unknown = 0;
  static constexpr uint32_t kUnknownLogged = 4;
};

}  // namespace

// The span array is made on first use and kept in the context, so later calls need not allocate it
// again.
void TextFixup(TextWords* dest, const wchar_t* source, uint32_t language, uint32_t sex) {
  TextContext* context = TextGetContext();
  if (!context->spans)
    context->spans = new CArray<TextSpan>(16);
  // A count above zero here means that another run on this context has not finished, and its spans
  // would be mixed with these.
  ASSERTMSG(!context->spans->Count(), "!m_spanArray.Count()");
  Fixer(dest, source, context->spans, language, sex).Run();
  context->spans->SetCount(0);
}

void TextFixupFree(TextContext* context) {
  // The pointer is cleared afterwards so that a later TextFixup makes a new array; freeing twice
  // or before any use does no harm.
  delete context->spans;
  context->spans = nullptr;
}
