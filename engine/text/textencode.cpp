// The encoder: coded strings built from text ids and parameters, checked
// strictly before they are handed out.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/text/textint.h"

namespace {

// Builds coded strings as words in a buffer: a text id, its parameters, and a final terminator,
// with further pieces joined on by a concat word. Most entry points run through EncodePiece or
// AppendCoded and differ in where the buffer comes from (scratch or the caller's) and in whether
// they start afresh or extend what is there. These paths end in a strict check of the whole
// buffer. The returned pointer leads into that buffer, so it holds only while the buffer is left
// alone. TextResolveParams falls back to text 0 instead of asserting on bad input, and
// TextCleanLiteral yields plain text, not a coded string.
const wchar_t* Term(TextWords* buffer) { return buffer->Ptr() + buffer->Count(); }

// Checks a caller's buffer before it is extended. An empty one is fine. Otherwise Validate must
// stop exactly at the end, so a malformed string or words after its terminator both fail.
void CheckBuffer(TextWords* buffer) {
  ASSERTMSG(!buffer->Count() || (CParser::Validate(buffer->Ptr(), Term(buffer), true) == Term(buffer)),
            "!buffer->Count() || (CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term())");
}

void CheckResult(TextWords* buffer) {
  ASSERTMSG(CParser::Validate(buffer->Ptr(), Term(buffer), true) == Term(buffer),
            "CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term()");
}

// Null and empty strings are refused before the length is taken. TextCodedLength counts the
// terminator, so term lies just past it.
void CheckCoded(const wchar_t* codedString) {
  ASSERTMSG(codedString, "codedString");
  ASSERTMSG(codedString[0], "codedString[0]");
  const wchar_t* term = codedString + TextCodedLength(codedString);
  ASSERTMSG(CParser::Validate(codedString, term, true) == term,
            "CParser::Validate(codedString, codedString + StrLen(codedString) + 1, true )");
}

// Turns a closed string into one that takes a further piece.
void OpenForPiece(TextWords* buffer) {
  if (!buffer->Count())
    return;
  ASSERTMSG(*buffer->Top() == TERM_FINAL, "*buffer->Top() == TERM_FINAL");
  // The concat word takes the terminator's place. Joining id 2 to id 1 turns 0x101, TERM_FINAL
  // into 0x101, CONCAT_CODED, 0x102, TERM_FINAL.
  buffer->SetCount(buffer->Count() - 1);
  buffer->Add((wchar_t)CONCAT_CODED);
}

// Returns the id to encode: 0 in place of a secured text, otherwise the id itself. There is one
// bit per id, 32 to a word, so id 70 is bit 6 of word 2. Ids from strCount on are not looked up,
// which keeps the index within the table.
uint32_t CheckSecured(uint32_t textId) {
  TextContext* context = TextGetContext();
  if (context->securedBits && textId < context->strCount &&
      (context->securedBits[textId / 32] >> (textId % 32) & 1)) {
    LogMsg(2, "Text: Encoding encrypted string (%u). Check this string's security field.", textId);
    return 0;
  }
  return textId;
}

// Reads pairs of kind and value until a kind of 0, so every call must end its list with 0. The
// kind also decides the type read: a wide string for literals, a coded string for segments, an
// unsigned for the rest. The text id serves only the log message.
void AppendParams(TextWords* buffer, uint32_t textId, va_list* args) {
  for (;;) {
    unsigned kind = va_arg(*args, unsigned);
    if (!kind)
      break;
    ASSERTMSG(kind <= TEXT_PARAM_LAST, "IsParam(kind)");
    buffer->Add((wchar_t)(0x100 + kind));
    if (TextIsParamLiteral(kind)) {
      const wchar_t* string = va_arg(*args, const wchar_t*);
      ASSERTMSG(string, "string");
      for (; *string; ++string) {
        // The opening bracket, the backslash and the closing bracket have neighbouring codes, so
        // one range covers all three. [me] is stored as \[me\].
        if (*string >= L'[' && *string <= L']')
          buffer->Add(L'\\');
        buffer->Add(*string);
      }
      buffer->Add((wchar_t)TERM_INTERMEDIATE);
    } else if (TextIsParamSegment(kind)) {
      const wchar_t* coded = va_arg(*args, const wchar_t*);
      ASSERTMSG(coded, "codedString");
      unsigned length = TextCodedLength(coded);
      // A string from outside may already be as deep as strings go: nesting
      // it once more is refused, and text 0 stands in its place.
      unsigned depth = CParser::Depth(coded, coded + length);
      if (depth >= TEXT_MAX_NESTING) {
        LogMsg(2, "Text: A coded string nested %u deep cannot be nested in text %u; text 0 stands in its place.",
               depth, textId);
        TextAppendValue(buffer, 0);
      } else {
        // Leaves out the nested string's final terminator, which would otherwise end the outer
        // string early. The intermediate one below closes the segment.
        buffer->Add(length - 1, coded);
      }
      buffer->Add((wchar_t)TERM_INTERMEDIATE);
    } else {
      TextAppendValue(buffer, va_arg(*args, unsigned));
    }
  }
}

// A final terminator on top would mean the piece was closed twice, and a concat word that a piece
// was announced but never written.
void ClosePiece(TextWords* buffer) {
  ASSERTMSG(*buffer->Top() != TERM_FINAL, "*m_buffer->Top() != TERM_FINAL");
  ASSERTMSG(*buffer->Top() != CONCAT_CODED, "*m_buffer->Top() != CONCAT_CODED");
  ASSERTMSG(*buffer->Top() != CONCAT_LITERAL, "*m_buffer->Top() != CONCAT_LITERAL");
  buffer->Add((wchar_t)TERM_FINAL);
  CheckResult(buffer);
}

// Adds one piece, either as the start of an empty buffer or joined to a closed string. The buffer
// must be opened first, since the id has to follow the concat word. Null args mean no parameters.
const wchar_t* EncodePiece(TextWords* buffer, uint32_t textId, va_list* args) {
  OpenForPiece(buffer);
  TextAppendValue(buffer, CheckSecured(textId));
  if (args)
    AppendParams(buffer, textId, args);
  ClosePiece(buffer);
  return buffer->Ptr();
}

const wchar_t* AppendCoded(TextWords* buffer, const wchar_t* codedString) {
  if (buffer->Count()) {
    ASSERTMSG(*buffer->Top() == TERM_FINAL, "*buffer->Top() == TERM_FINAL");
    buffer->SetCount(buffer->Count() - 1);
    // A further coded piece is introduced; literal pieces bring their own word.
    if (TextIsValueWord(TextWord(codedString[0])))
      buffer->Add((wchar_t)CONCAT_CODED);
  }
  buffer->Add(TextCodedLength(codedString), codedString);
  CheckResult(buffer);
  return buffer->Ptr();
}

// Works on a scratch copy, so the caller's string stays as it was while the copy is extended.
TextWords* CopyExisting(const wchar_t* existing) {
  ASSERTMSG(existing, "existing");
  const wchar_t* existingTerm = existing + TextCodedLength(existing);
  ASSERTMSG(!existing[0] || (CParser::Validate(existing, existingTerm, true) == existingTerm),
            "!existing[0] || (CParser::Validate(existing, existingTerm, true ) == existingTerm)");
  TextWords* buffer = TextScratchTake();
  buffer->Add((uint32_t)(existingTerm - existing), existing);
  return buffer;
}

}  // namespace

const wchar_t* TextEncode(uint32_t textId) { return EncodePiece(TextScratchTake(), textId, nullptr); }

const wchar_t* TextEncodeV(uint32_t textId, va_list* args) { return EncodePiece(TextScratchTake(), textId, args); }

const wchar_t* TextEncodeF(uint32_t textId, ...) {
  va_list args;
  va_start(args, textId);
  const wchar_t* result = EncodePiece(TextScratchTake(), textId, &args);
  va_end(args);
  return result;
}

const wchar_t* TextEncodeFromCodedF(const wchar_t* codedString, ...) {
  ASSERTMSG(codedString, "codedString");
  TextWords* buffer = TextScratchTake();
  // The id, then the key when the next word carries the continuation bit.
  const wchar_t* data = codedString;
  uint64_t textId = 0;
  for (unsigned value = 0; value < 2; ++value) {
    // Only a first word with the continuation bit counts as a key. A parameter word or the
    // terminator lacks it and ends the copying, so the old parameters and later pieces are
    // dropped.
    if (value && !(TextWord(*data) & WORD_BIT_MORE))
      break;
    for (;;) {
      uint32_t w = TextWord(*data++);
      // Also stops a value whose continuation runs into the terminator, before anything past the
      // end is read.
      ASSERTMSG(TextIsValueWord(w), "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
      buffer->Add((wchar_t)w);
      // The digits come most significant first. The id is rebuilt only for the log message in
      // AppendParams, as the words themselves are copied unchanged.
      if (!value)
        textId = textId * WORD_DIGIT_BASE + ((w & ~(uint32_t)WORD_BIT_MORE) - WORD_VALUE_BASE);
      if (!(w & WORD_BIT_MORE))
        break;
    }
  }
  va_list args;
  va_start(args, codedString);
  AppendParams(buffer, (uint32_t)textId, &args);
  va_end(args);
  ClosePiece(buffer);
  return buffer->Ptr();
}

const wchar_t* TextEncodeTo(CArray<wchar_t>* buffer, uint32_t textId) {
  // Replaces whatever the caller's buffer held. The TextAppendTo functions keep it and join on to
  // it.
  buffer->SetCount(0);
  return EncodePiece(buffer, textId, nullptr);
}

const wchar_t* TextEncodeToF(CArray<wchar_t>* buffer, uint32_t textId, ...) {
  buffer->SetCount(0);
  va_list args;
  va_start(args, textId);
  const wchar_t* result = EncodePiece(buffer, textId, &args);
  va_end(args);
  return result;
}

const wchar_t* TextAppendTo(CArray<wchar_t>* buffer, uint32_t textId) {
  // Opening the buffer looks only at its last word, so the rest is checked here first.
  CheckBuffer(buffer);
  return EncodePiece(buffer, textId, nullptr);
}

const wchar_t* TextAppendToF(CArray<wchar_t>* buffer, uint32_t textId, ...) {
  CheckBuffer(buffer);
  va_list args;
  va_start(args, textId);
  const wchar_t* result = EncodePiece(buffer, textId, &args);
  va_end(args);
  return result;
}

const wchar_t* TextAppendCodedTo(CArray<wchar_t>* buffer, const wchar_t* codedString) {
  CheckBuffer(buffer);
  CheckCoded(codedString);
  return AppendCoded(buffer, codedString);
}

const wchar_t* TextConcat(const wchar_t* existing, uint32_t textId) {
  return EncodePiece(CopyExisting(existing), textId, nullptr);
}

const wchar_t* TextConcatF(const wchar_t* existing, uint32_t textId, ...) {
  TextWords* buffer = CopyExisting(existing);
  va_list args;
  va_start(args, textId);
  const wchar_t* result = EncodePiece(buffer, textId, &args);
  va_end(args);
  return result;
}

const wchar_t* TextConcatCoded(const wchar_t* existing, const wchar_t* codedString) {
  TextWords* buffer = CopyExisting(existing);
  CheckCoded(codedString);
  return AppendCoded(buffer, codedString);
}

const wchar_t* TextResolveParams(const wchar_t* codedString, unsigned firstKind, unsigned lastKind,
                                 TextResolveFunc callback) {
  TextWords* buffer = TextScratchTake();
  // Takes at most three neighbouring kinds: 7 to 9 passes, 7 to 10 does not. The order test comes
  // before the subtraction, which would wrap round if the first kind were the larger.
  if (codedString && TextValidateCoded(codedString) && firstKind >= 1 && lastKind <= TEXT_PARAM_LAST &&
      firstKind <= lastKind && lastKind - firstKind < 3) {
    CParser::Resolve(codedString, codedString + TextCodedLength(codedString), firstKind, lastKind, callback,
                     buffer);
    // The callback's strings are trusted no further than the input.
    for (uint32_t i = 0; i < buffer->Count(); ++i) {
      // Possible only where wchar_t is wider than 16 bits. Emptying the buffer makes the test
      // below fail, so the result becomes text 0.
      if (TextWord((*buffer)[i]) > 0xFFFF) {
        buffer->SetCount(0);
        break;
      }
    }
    if (buffer->Count() && CParser::Validate(buffer->Ptr(), Term(buffer), false) == Term(buffer))
      return buffer->Ptr();
  }
  // Drops anything half resolved, so the caller gets a well-formed string even after a failure.
  buffer->SetCount(0);
  TextAppendValue(buffer, 0);
  buffer->Add((wchar_t)TERM_FINAL);
  return buffer->Ptr();
}

// Replaces character for character, so the length stays the same: tabs become spaces, newlines
// stay, and other control characters below 32 or values above 0xFFFF become question marks. Null
// gives an empty string. Brackets are left alone, as AppendParams escapes them.
const wchar_t* TextCleanLiteral(const wchar_t* text) {
  TextWords* buffer = TextScratchTake();
  for (; text && *text; ++text) {
    uint32_t ch = TextWord(*text);
    if (ch == 9)
      buffer->Add(L' ');
    else if (ch > 0xFFFF || (ch < 32 && ch != 10))
      buffer->Add(L'?');
    else
      buffer->Add(*text);
  }
  buffer->Add(0);
  return buffer->Ptr();
}
