// Walks over the grammar of coded strings: validation, the ids a decode can
// fetch, piece keys, substitution of fetched texts, placeholder formatting
// and the rewriting of numeric parameters.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"

namespace {

// Records the span being walked for the diagnostic dump; nested walks of the
// same string keep the outer record.
class DebugSpan {
 public:
  DebugSpan(const wchar_t* start, const wchar_t* term) : m_context(TextGetContext()) {
    // Only the walk that found the slot empty clears it again, so an inner walk can't wipe the
    // span an outer one still needs for its dump.
    m_owner = !m_context->parserDebugDataStart;
    if (m_owner) {
      m_context->parserDebugDataStart = start;
      m_context->parserDebugDataTerm = term;
    }
  }
  ~DebugSpan() {
    if (m_owner) {
      m_context->parserDebugDataStart = nullptr;
      m_context->parserDebugDataTerm = nullptr;
    }
  }

 private:
  TextContext* m_context;
  bool         m_owner;
};

// Logs what the running walk left in the context: the span from DebugSpan and, during Substitute,
// the text being inserted. It has to be called while those are still set, before the walk unwinds.
void DumpAndFail(const char* text) {
  TextContext* context = TextGetContext();
  if (context->parserDebugDataStart && context->parserDebugDataTerm > context->parserDebugDataStart) {
    LogMsg(2, "Text parser data string:");
    TextLogWords(context->parserDebugDataStart,
                 (uint32_t)(context->parserDebugDataTerm - context->parserDebugDataStart));
    LogMsg(2, "");
  }
  if (context->substText) {
    LogMsg(2, "Text parser substitute string %u:", context->substId);
    TextLogWords(context->substText, StrLen(context->substText));
    LogMsg(2, "");
  }
  ErrAssert(text, __FILE__, __LINE__);
}

// Values of at most 32 bits (ids, numbers) or 64 bits (keys); null at a
// fault, which the strict walk makes fatal.
struct Walker {
  const wchar_t*   term;
  bool             strict;
  uint64_t         idLimit;  // ids at or above are refused (lenient only)
  mutable unsigned deepest = 0;  // the deepest nesting met

  // Each check in the walk returns through here. In the lenient walk the null travels up through
  // all the nested calls, so callers must test a result before they use it as a position.
  const wchar_t* Fault(const char* text) const {
    if (strict)
      DumpAndFail(text);
    return nullptr;
  }

  // Reads digits in base WORD_DIGIT_BASE, the highest first. Each word holds one digit plus
  // WORD_VALUE_BASE, and WORD_BIT_MORE marks that another follows. A value cut off by term is a
  // fault.
  const wchar_t* Value(const wchar_t* data, unsigned bits, uint64_t* out) const {
    uint64_t value = 0;
    uint64_t limit = bits >= 64 ? ~(uint64_t)0 : (((uint64_t)1 << bits) - 1);
    for (;;) {
      if (data >= term)
        return Fault("data < term");
      uint32_t w = TextWord(*data++);
      if (!TextIsValueWord(w))
        return Fault("(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
      uint64_t digit = (w & ~(uint32_t)WORD_BIT_MORE) - WORD_VALUE_BASE;
      // Both range tests come before the arithmetic they guard. value never exceeds limit, so the
      // subtraction can't wrap, and the division test further down keeps that true after the
      // multiplication. With 32 bits, a value of 0xFFFFFFFF passes and one more is refused.
      if (digit > limit - value)
        return Fault("value fits");
      value += digit;
      if (!(w & WORD_BIT_MORE))
        break;
      if (value > limit / WORD_DIGIT_BASE)
        return Fault("value fits");
      value *= WORD_DIGIT_BASE;
    }
    if (out)
      *out = value;
    return data;
  }

  const wchar_t* Literal(const wchar_t* data) const {
    for (;;) {
      if (data >= term)
        return Fault("data < term");
      uint32_t w = TextWord(*data);
      // The end word is tested before the character range, as it would otherwise be refused as a
      // character. A literal with no characters is valid.
      if (w == TERM_INTERMEDIATE)
        return data + 1;
      if (w < STRING_CHAR_FIRST || w > 0xFFFF)
        return Fault("(*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)");
      ++data;
    }
  }

  // A coded string from data to its end word; returns the position after it.
  const wchar_t* String(const wchar_t* data, unsigned depth) const {
    // The walks over validated strings recurse once per nested segment without a depth test of
    // their own, so this bound also limits their stack use.
    if (depth > TEXT_MAX_NESTING)
      return Fault("depth <= TEXT_MAX_NESTING");
    if (depth > deepest)
      deepest = depth;
    for (;;) {
      if (data >= term)
        return Fault("data < term");
      uint32_t w = TextWord(*data);
      if (w == TERM_INTERMEDIATE) {
        // TERM_INTERMEDIATE can't be the last word of the span, because an enclosing string still
        // needs its own end word.
        if (data + 1 >= term)
          return Fault("data + 1 < term");
        return data + 1;
      }
      if (w == TERM_FINAL) {
        // TERM_FINAL is accepted only as the last word of the span. Inside a segment it returns
        // term to the enclosing string, which then finds no end word of its own and faults, so
        // only the outermost string can end this way.
        if (data + 1 != term)
          return Fault("data + 1 == term");
        return term;
      }
      if (w == CONCAT_LITERAL) {
        if (!(data = Literal(data + 1)))
          return nullptr;
        continue;
      }
      // The mark is optional, so a string can open directly with an id. After a coded piece it is
      // needed, since the next word would otherwise be taken as a key or a parameter.
      if (w == CONCAT_CODED)
        ++data;
      uint64_t id;
      if (!(data = Value(data, 32, &id)))
        return nullptr;
      if (id >= idLimit)
        return Fault("textId < count");
      // A key is known by WORD_BIT_MORE on its first word; without that bit the piece has no key
      // and the word is left to the parameter loop.
      if (data < term && (TextWord(*data) & WORD_BIT_MORE) && !(data = Value(data, 64, nullptr)))
        return nullptr;
      if (data > term)
        return Fault("data <= term");
      // Parameters up to the ending word.
      while (data < term && TextWord(*data) > CONCAT_LITERAL) {
        uint32_t p = TextWord(*data);
        if (!TextIsParam(p))
          return Fault("IsParam(data)");
        unsigned kind = p - 0x100;
        ++data;
        // A segment parameter holds a whole string with its own end word, hence the recursion one
        // level deeper; literals and numbers are flat.
        if (TextIsParamSegment(kind))
          data = String(data, depth + 1);
        else if (TextIsParamLiteral(kind))
          data = Literal(data);
        else
          data = Value(data, 32, nullptr);
        if (!data)
          return nullptr;
      }
    }
  }
};

// Takes the smaller of the two bounds that are known, the string count and the files' capacity: 2
// files of 16 strings refuse id 32 and above. With neither known, no id is refused. The product is
// formed in 64 bits so that it can't wrap.
uint64_t IdLimit(const TextContext* context) {
  uint64_t limit = ~(uint64_t)0;
  if (context->strCount)
    limit = context->strCount;
  uint32_t files = context->cache.fileArray[context->language].Count();
  if (context->cache.stringsPerFile && files) {
    uint64_t filesLimit = (uint64_t)context->cache.stringsPerFile * files;
    if (filesLimit < limit)
      limit = filesLimit;
  }
  return limit;
}

// Reading validated strings.
uint64_t ReadValue(const wchar_t** data) {
  uint64_t value = 0;
  for (;;) {
    uint32_t w = TextWord(*(*data)++);
    ASSERTMSG(TextIsValueWord(w), "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
    value += (w & ~(uint32_t)WORD_BIT_MORE) - WORD_VALUE_BASE;
    if (!(w & WORD_BIT_MORE))
      return value;
    value *= WORD_DIGIT_BASE;
  }
}

const wchar_t* SkipLiteral(const wchar_t* data) {
  while (TextWord(*data) != TERM_INTERMEDIATE)
    ++data;
  return data + 1;
}

// Reads the optional CONCAT_CODED, the id and the key of a coded piece.
const wchar_t* ReadPieceHead(const wchar_t* data, uint32_t* id, uint64_t* key) {
  if (TextWord(*data) == CONCAT_CODED)
    ++data;
  *id = (uint32_t)ReadValue(&data);
  *key = 0;
  if (TextWord(*data) & WORD_BIT_MORE)
    *key = ReadValue(&data);
  return data;
}

const wchar_t* SkipString(const wchar_t* data);

// data must stand on a parameter word. A segment leads back into SkipString, so nested pieces are
// passed over whole.
const wchar_t* SkipParam(const wchar_t* data) {
  unsigned kind = TextWord(*data++) - 0x100;
  if (TextIsParamSegment(kind))
    return SkipString(data);
  if (TextIsParamLiteral(kind))
    return SkipLiteral(data);
  ReadValue(&data);
  return data;
}

const wchar_t* SkipParams(const wchar_t* data) {
  while (TextWord(*data) > CONCAT_LITERAL)
    data = SkipParam(data);
  return data;
}

// Past the string's end word (TERM_FINAL or TERM_INTERMEDIATE).
const wchar_t* SkipString(const wchar_t* data) {
  for (;;) {
    uint32_t w = TextWord(*data);
    if (w == TERM_FINAL || w == TERM_INTERMEDIATE)
      return data + 1;
    if (w == CONCAT_LITERAL) {
      data = SkipLiteral(data + 1);
      continue;
    }
    uint32_t id;
    uint64_t key;
    data = SkipParams(ReadPieceHead(data, &id, &key));
  }
}

// Collect: ready pieces' ids. *enclosingReady is cleared by any coded piece.
const wchar_t* CollectString(const wchar_t* data, bool* enclosingReady, CArray<uint32_t>* ids) {
  for (;;) {
    uint32_t w = TextWord(*data);
    if (w == TERM_FINAL || w == TERM_INTERMEDIATE)
      return data + 1;
    if (w == CONCAT_LITERAL) {
      data = SkipLiteral(data + 1);
      continue;
    }
    if (enclosingReady)
      *enclosingReady = false;
    uint32_t id;
    uint64_t key;
    data = ReadPieceHead(data, &id, &key);
    // Ready means that no segment of this piece holds a coded piece, so its text could be
    // formatted at once. If id 5 has a segment holding id 7, only 7 is collected; 5 becomes ready
    // when Substitute has turned 7 into a literal. Repeated ids are added each time.
    bool ready = true;
    while (TextWord(*data) > CONCAT_LITERAL) {
      if (TextIsParamSegment(TextWord(*data) - 0x100))
        data = CollectString(data + 1, &ready, ids);
      else
        data = SkipParam(data);
    }
    if (ready)
      ids->Add(id);
  }
}

// Whether a nested string holds a coded piece at any depth.
bool HoldsCoded(const wchar_t* data) {
  for (;;) {
    uint32_t w = TextWord(*data);
    if (w == TERM_FINAL || w == TERM_INTERMEDIATE)
      return false;
    if (w != CONCAT_LITERAL)
      return true;
    data = SkipLiteral(data + 1);
  }
}

// FormatText can copy only literals out of a segment, so a piece must pass this test before its
// text replaces it.
bool PieceReady(const wchar_t* params) {
  while (TextWord(*params) > CONCAT_LITERAL) {
    if (TextIsParamSegment(TextWord(*params) - 0x100) && HoldsCoded(params + 1))
      return false;
    params = SkipParam(params);
  }
  return true;
}

void CopyWords(TextWords* dest, const wchar_t* from, const wchar_t* to) {
  dest->Add((uint32_t)(to - from), from);
}

// Characters of the literal pieces written so far, against their limit.
struct CharRoom {
  uint32_t used;
  uint32_t limit;
  bool     cut;
  bool Take() {
    if (used >= limit) {
      cut = true;
      return false;
    }
    ++used;
    return true;
  }
};

void FormatText(const wchar_t* text, const wchar_t* params, TextWords* dest, CharRoom* room);

struct SubstState {
  uint32_t          id;
  const wchar_t*    text;
  TextWords*        dest;
  CArray<uint32_t>* ids;
  CharRoom*         room;
};

// One level of substitution; returns past the end word (copied).
const wchar_t* SubstString(const SubstState& s, const wchar_t* data, bool* allReplaced, bool* replacedAny) {
  for (;;) {
    uint32_t w = TextWord(*data);
    if (w == TERM_FINAL || w == TERM_INTERMEDIATE) {
      s.dest->Add(*data);
      return data + 1;
    }
    if (w == CONCAT_LITERAL) {
      const wchar_t* end = SkipLiteral(data + 1);
      CopyWords(s.dest, data, end);
      // The two words taken off are CONCAT_LITERAL and TERM_INTERMEDIATE. Literals already present
      // are copied whole even beyond the limit, and the count stops at it: with limit 100 and 90
      // used, a literal of 30 characters gives 100, not 120.
      uint32_t chars = (uint32_t)(end - data) - 2;
      s.room->used = chars > s.room->limit - s.room->used ? s.room->limit : s.room->used + chars;
      data = end;
      continue;
    }
    const wchar_t* head = data;
    uint32_t id;
    uint64_t key;
    const wchar_t* params = ReadPieceHead(data, &id, &key);
    // A piece with the right id that isn't ready stays coded, and its segments are still searched
    // below.
    if (id == s.id && PieceReady(params)) {
      s.dest->Add((wchar_t)CONCAT_LITERAL);
      FormatText(s.text, params, s.dest, s.room);
      s.dest->Add((wchar_t)TERM_INTERMEDIATE);
      *replacedAny = true;
      data = SkipParams(params);
      continue;
    }
    *allReplaced = false;
    // The mark, id and key go over unchanged, as the piece still has to be fetched later.
    CopyWords(s.dest, head, params);
    data = params;
    bool nestedAll = true;
    bool nestedAny = false;
    bool hasSegment = false;
    while (TextWord(*data) > CONCAT_LITERAL) {
      if (TextIsParamSegment(TextWord(*data) - 0x100)) {
        hasSegment = true;
        s.dest->Add(*data);
        bool all = true;
        bool any = false;
        data = SubstString(s, data + 1, &all, &any);
        nestedAll = nestedAll && all;
        nestedAny = nestedAny || any;
      } else {
        const wchar_t* end = SkipParam(data);
        CopyWords(s.dest, data, end);
        data = end;
      }
    }
    // Adds a piece that became ready in this pass. For id 5 with a segment holding 7, substituting
    // 7 adds 5; if another segment still holds 8, it doesn't. Without nestedAny, a piece whose
    // segments held only literals, and which Collect had already listed, would be added again.
    if (hasSegment && nestedAll && nestedAny)
      s.ids->Add(id);
  }
}

void Put(TextWords* dest, CharRoom* room, const wchar_t* text) {
  for (; *text && room->Take(); ++text)
    dest->Add(*text);
}

// Digits are gathered lowest first and written backwards, with a separator tag before each full
// group of three: 1234567 gives 1[sep]234[sep]567[plur]. Only the value 1 gets [sing]; 0 gets
// [plur]. The tags are left for a later step to resolve, and their characters count against the
// room.
void AppendNumber(TextWords* dest, CharRoom* room, uint32_t value) {
  wchar_t digits[16];
  unsigned count = 0;
  do {
    digits[count++] = (wchar_t)(L'0' + value % 10);
    value /= 10;
  } while (value);
  bool one = count == 1 && digits[0] == L'1';
  for (unsigned i = count; i--;) {
    wchar_t digit[2] = {digits[i], 0};
    Put(dest, room, digit);
    if (i && i % 3 == 0)
      Put(dest, room, L"[sep]");
  }
  Put(dest, room, one ? L"[sing]" : L"[plur]");
}

// The placeholder kinds: 1-6 numbers, 7-9 texts; 0 unknown.
unsigned PlaceholderKind(const wchar_t* name, unsigned length) {
  if (length != 4)
    return 0;
  if (!StrCmpI(name, L"num", 3) && name[3] >= L'1' && name[3] <= L'6')
    return 1 + (name[3] - L'1');
  if (!StrCmpI(name, L"str", 3) && name[3] >= L'1' && name[3] <= L'3')
    return 7 + (name[3] - L'1');
  return 0;
}

// Every coded piece with the id, at any depth, overwrites the result.
const wchar_t* FindKeyString(const wchar_t* data, uint32_t textId, uint64_t* result) {
  for (;;) {
    uint32_t w = TextWord(*data);
    if (w == TERM_FINAL || w == TERM_INTERMEDIATE)
      return data + 1;
    if (w == CONCAT_LITERAL) {
      data = SkipLiteral(data + 1);
      continue;
    }
    uint32_t id;
    uint64_t key;
    data = ReadPieceHead(data, &id, &key);
    // The last match in reading order wins, and a nested piece is read after the one around it. A
    // later match without a key puts 0 over an earlier key.
    if (id == textId)
      *result = key;
    while (TextWord(*data) > CONCAT_LITERAL) {
      if (TextIsParamSegment(TextWord(*data) - 0x100))
        data = FindKeyString(data + 1, textId, result);
      else
        data = SkipParam(data);
    }
  }
}

const wchar_t* ResolveString(const wchar_t* data, unsigned first, unsigned last, TextResolveFunc callback,
                             TextWords* dest) {
  for (;;) {
    uint32_t w = TextWord(*data);
    if (w == TERM_FINAL || w == TERM_INTERMEDIATE) {
      dest->Add(*data);
      return data + 1;
    }
    if (w == CONCAT_LITERAL) {
      const wchar_t* end = SkipLiteral(data + 1);
      CopyWords(dest, data, end);
      data = end;
      continue;
    }
    uint32_t id;
    uint64_t key;
    const wchar_t* params = ReadPieceHead(data, &id, &key);
    CopyWords(dest, data, params);
    data = params;
    while (TextWord(*data) > CONCAT_LITERAL) {
      unsigned kind = TextWord(*data) - 0x100;
      // Segments are entered whatever the range, so numbers of nested pieces are rewritten too.
      if (TextIsParamSegment(kind)) {
        dest->Add(*data);
        data = ResolveString(data + 1, first, last, callback, dest);
      } else if (kind < first || kind > last || !TextIsParamNumeric(kind)) {
        const wchar_t* end = SkipParam(data);
        CopyWords(dest, data, end);
        data = end;
      } else {
        ++data;
        uint32_t value = (uint32_t)ReadValue(&data);
        const wchar_t* coded = callback ? callback(value) : nullptr;
        if (coded) {
          // The offset from first is kept: with first 1, number kind 2 becomes the second segment
          // kind, or the second text kind when there is no coded string. The range must therefore
          // not span more kinds than those groups have.
          dest->Add((wchar_t)(0x100 + TEXT_PARAM_SEG1 + (kind - first)));
          const wchar_t* end = coded;
          while (*end != TERM_FINAL)
            ++end;
          // The coded string goes in without its TERM_FINAL; the shared TERM_INTERMEDIATE below
          // ends the segment instead. With no coded string, that same word directly after the kind
          // makes an empty literal.
          CopyWords(dest, coded, end);
        } else {
          dest->Add((wchar_t)(0x100 + TEXT_PARAM_STR1 + (kind - first)));
        }
        dest->Add((wchar_t)TERM_INTERMEDIATE);
      }
    }
  }
}

// Writes text to dest with its placeholders filled from the parameters at params, which must be
// the position after a piece's head. It adds no marks or terminator; the caller does that if it
// needs them.
void FormatText(const wchar_t* text, const wchar_t* params, TextWords* dest, CharRoom* room) {
  const wchar_t* p = text;
  while (*p) {
    // Nothing more can be written: the rest of a long text is not read.
    if (room->used >= room->limit) {
      room->cut = true;
      return;
    }
    if (*p != L'%') {
      if (room->Take())
        dest->Add(*p);
      ++p;
      continue;
    }
    if (p[1] == L'%') {
      if (room->Take())
        dest->Add(L'%');
      p += 2;
      continue;
    }
    const wchar_t* name = p + 1;
    const wchar_t* close = name;
    while (*close && *close != L'%')
      ++close;
    // A percent sign with no partner ends the output there, without counting as cut: "50% off"
    // gives "50".
    if (!*close)
      return;
    unsigned kind = PlaceholderKind(name, (unsigned)(close - name));
    p = close + 1;
    // An unknown name disappears together with its percent signs, and so does a known one without
    // a matching parameter below.
    if (!kind)
      continue;
    // The first parameter of a matching kind.
    const wchar_t* param = params;
    while (TextWord(*param) > CONCAT_LITERAL) {
      unsigned k = TextWord(*param) - 0x100;
      // Segment kinds 10 to 12 also serve the text placeholders 7 to 9, so %str2% takes whichever
      // of kinds 8 and 11 comes first.
      if (k == kind || (TextIsParamSegment(k) && k - 3 == kind))
        break;
      param = SkipParam(param);
    }
    if (TextWord(*param) <= CONCAT_LITERAL)
      continue;
    unsigned k = TextWord(*param++) - 0x100;
    if (TextIsParamNumeric(k)) {
      AppendNumber(dest, room, (uint32_t)ReadValue(&param));
    } else if (TextIsParamLiteral(k)) {
      for (; TextWord(*param) != TERM_INTERMEDIATE; ++param)
        if (room->Take())
          dest->Add(*param);
    } else {
      // A segment may hold several literals, which are joined here. The outer loop ends at the
      // segment's own end word, the inner one at the end of each literal.
      while (TextWord(*param) != TERM_INTERMEDIATE) {
        ASSERTMSG(TextWord(*param) == CONCAT_LITERAL, "*data == CONCAT_LITERAL");
        for (++param; TextWord(*param) != TERM_INTERMEDIATE; ++param)
          if (room->Take())
            dest->Add(*param);
        ++param;
      }
    }
  }
}

}  // namespace

namespace CParser {

const wchar_t* Validate(const wchar_t* start, const wchar_t* term, bool strict) {
  ASSERTMSG(start, "data");
  ASSERTMSG(term, "term");
  DebugSpan span(start, term);
  Walker walker{term, strict, strict ? ~(uint64_t)0 : IdLimit(TextGetContext())};
  // A string that ends in TERM_INTERMEDIATE before term stops there; the
  // caller compares the position with term.
  return walker.String(start, 0);
}

// Both a fault and a string that ends before term give false.
bool WellFormed(const wchar_t* start, const wchar_t* term) {
  DebugSpan span(start, term);
  Walker walker{term, false, ~(uint64_t)0};
  return walker.String(start, 0) == term;
}

unsigned Depth(const wchar_t* start, const wchar_t* term) {
  DebugSpan span(start, term);
  Walker walker{term, false, ~(uint64_t)0};
  return walker.String(start, 0) == term ? walker.deepest : 0;
}

// A coded piece is dropped with all its parameters, including any literals inside its segments.
// The kept pieces retain their marks, which leaves a valid string even when nothing but TERM_FINAL
// remains.
void Literals(const wchar_t* start, const wchar_t* term, TextWords* dest) {
  DebugSpan span(start, term);
  const wchar_t* data = start;
  for (;;) {
    uint32_t w = TextWord(*data);
    if (w == TERM_FINAL || w == TERM_INTERMEDIATE)
      break;
    if (w == CONCAT_LITERAL) {
      const wchar_t* end = SkipLiteral(data + 1);
      CopyWords(dest, data, end);
      data = end;
      continue;
    }
    uint32_t id;
    uint64_t key;
    data = SkipParams(ReadPieceHead(data, &id, &key));
  }
  dest->Add((wchar_t)TERM_FINAL);
}

void Collect(const wchar_t* start, const wchar_t* term, CArray<uint32_t>* ids) {
  DebugSpan span(start, term);
  // The outermost string has no enclosing piece to mark as not ready, hence the null.
  CollectString(start, nullptr, ids);
}

// A result of 0 means either that the id doesn't occur or that its last match has no key.
uint64_t FindKey(const wchar_t* start, const wchar_t* term, uint32_t textId) {
  DebugSpan span(start, term);
  uint64_t result = 0;
  FindKeyString(start, textId, &result);
  return result;
}

// Adds to dest and ids without clearing them. A false result still leaves a complete coded string
// in dest, since the marks and end words are written outside the character limit.
bool Substitute(const wchar_t* start, const wchar_t* term, uint32_t textId, const wchar_t* text, TextWords* dest,
                CArray<uint32_t>* ids, uint32_t charLimit) {
  TextContext* context = TextGetContext();
  DebugSpan span(start, term);
  context->substId = textId;
  // Kept for the diagnostic dump during the walk only, and cleared afterwards because the context
  // doesn't own the text.
  context->substText = text;
  CharRoom room{0, charLimit, false};
  SubstState s{textId, text, dest, ids, &room};
  bool all = true;
  bool any = false;
  SubstString(s, start, &all, &any);
  context->substText = nullptr;
  context->substId = 0;
  return !room.cut;
}

void Format(const wchar_t* text, const wchar_t* params, const wchar_t*, TextWords* dest) {
  CharRoom room{0, ~(uint32_t)0, false};
  FormatText(text, params, dest, &room);
}

void Resolve(const wchar_t* start, const wchar_t* term, unsigned first, unsigned last, TextResolveFunc callback,
             TextWords* dest) {
  DebugSpan span(start, term);
  ResolveString(start, first, last, callback, dest);
}

}  // namespace CParser

void TextLogWords(const wchar_t* words, uint32_t count) {
  // Eight words of four digits and a space, plus the terminator. The mask below keeps each word to
  // four digits where wchar_t is wider than 16 bits.
  char line[8 * 5 + 1];
  for (uint32_t i = 0; i < count; i += 8) {
    unsigned used = 0;
    for (uint32_t j = i; j < count && j < i + 8; ++j)
      used += (unsigned)StrPrintfA(line + used, sizeof(line) - used, "%04x ", (unsigned)(TextWord(words[j]) & 0xFFFF));
    LogMsg(2, "%s", line);
  }
}

// The inverse of ReadValue. Digits come out lowest first and are added in reverse, each but the
// last with WORD_BIT_MORE: WORD_DIGIT_BASE + 2 is written as digit 1 with the bit, then digit 2.
// Zero still takes one word.
void TextAppendValue(TextWords* dest, uint64_t value) {
  wchar_t digits[8];
  unsigned count = 0;
  do {
    digits[count++] = (wchar_t)(WORD_VALUE_BASE + value % WORD_DIGIT_BASE);
    value /= WORD_DIGIT_BASE;
  } while (value);
  while (count--)
    dest->Add((wchar_t)(digits[count] | (count ? WORD_BIT_MORE : 0)));
}

// The count includes TERM_FINAL, which must be present, as nothing else stops the loop.
unsigned TextCodedLength(const wchar_t* codedString) {
  unsigned length = 0;
  while (codedString[length] != TERM_FINAL)
    ++length;
  return length + 1;
}

bool TextValidateCoded(const wchar_t* codedString) {
  // Stricter than the walk, which would also accept a string opening with a literal or
  // CONCAT_CODED: here the first word must belong to an id.
  if (!codedString || !TextIsValueWord(TextWord(codedString[0])))
    return false;
  const wchar_t* term = codedString + TextCodedLength(codedString);
  // The comparison also refuses a string that stops early at TERM_INTERMEDIATE, for which Validate
  // returns a position before term rather than null.
  return CParser::Validate(codedString, term, false) == term;
}
