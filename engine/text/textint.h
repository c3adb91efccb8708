#pragma once
// Inside the text module: the per-context state and the walks over coded
// strings shared by the encoder, the cache and the fix-ups.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/text/text.h"

struct StringEntry;
struct TextFileRec;
struct DecodeRec;
struct TextSpan;

typedef CArray<wchar_t> TextWords;

struct ScratchBuffer {
  TextWords      words{128};
  ScratchBuffer* next = nullptr;
};

struct TextCache {
  TextDownloadFunc downloadFunc = nullptr;
  uint32_t         stringsPerFile = 0;
  CArray<TextFileRec*> fileArray[LANGUAGES];
  // Entries by {id, language}: open hash of entry pointers.
  CArray<StringEntry*> slots;
  uint32_t             entryCount = 0;
  // Use order: oldest first.
  StringEntry* useHead = nullptr;
  StringEntry* useTail = nullptr;
  CArray<TextFileRec*> loading;
  CArray<StringEntry*> ready;
  uint32_t clock = 0;
  // Files opened for loading (attempts), for the throttle's tests.
  uint32_t openAttempts = 0;
};

struct TextContext {
  ScratchBuffer* inUse = nullptr;
  uint32_t       inUseCount = 0;
  ScratchBuffer* freeList = nullptr;
  uint32_t       m_freeCount = 0;

  const wchar_t* parserDebugDataStart = nullptr;
  const wchar_t* parserDebugDataTerm = nullptr;
  uint32_t       substId = 0;
  const wchar_t* substText = nullptr;

  TextCache cache;
  // Decode records: live ones and the pool of released ones.
  CArray<DecodeRec*> live;
  DecodeRec*         pool = nullptr;
  bool               inStep = false;
  CArray<uint32_t>   decodeIdArray;
  CArray<uint8_t>    unpackBytes;
  TextWords          unpacked{128};
  CArray<TextSpan>*  spans = nullptr;

  uint32_t  playerSex = 0;
  uint32_t  language = 0;
  uint32_t  strCount = 0;
  const uint32_t* securedBits = nullptr;
};

TextContext* TextGetContext();

// Scratch buffers.
TextWords* TextScratchTake();
uint32_t   TextScratchFreeCount();

// Words.
inline uint32_t TextWord(wchar_t w) { return (uint32_t)w; }
inline bool     TextIsValueWord(uint32_t w) { return w <= 0xFFFF && (w & ~(uint32_t)WORD_BIT_MORE) >= WORD_VALUE_BASE; }
inline bool     TextIsParam(uint32_t w) { return w >= 0x101 && w <= 0x10F; }
inline bool     TextIsParamNumeric(unsigned kind) { return (kind >= 1 && kind <= 6) || (kind >= 13 && kind <= 15); }
inline bool     TextIsParamLiteral(unsigned kind) { return kind >= 7 && kind <= 9; }
inline bool     TextIsParamSegment(unsigned kind) { return kind >= 10 && kind <= 12; }
void            TextAppendValue(TextWords* dest, uint64_t value);

// Validation. Returns term when valid; lenient: null at the first fault;
// strict: a fault is fatal after the diagnostic dump.
namespace CParser {
const wchar_t* Validate(const wchar_t* start, const wchar_t* term, bool strict);
// The lenient walk without the id limit: the form the decoder needs.
bool WellFormed(const wchar_t* start, const wchar_t* term);
// The walks below run only on validated strings; each returns the position
// after the string's end word.
void     Collect(const wchar_t* start, const wchar_t* term, CArray<uint32_t>* ids);
uint64_t FindKey(const wchar_t* start, const wchar_t* term, uint32_t textId);
// False when the literal characters of dest reached charLimit and the rest
// of the text was left out.
bool     Substitute(const wchar_t* start, const wchar_t* term, uint32_t textId, const wchar_t* text,
                    TextWords* dest, CArray<uint32_t>* ids, uint32_t charLimit = ~(uint32_t)0);
void     Format(const wchar_t* text, const wchar_t* params, const wchar_t* term, TextWords* dest);
void     Resolve(const wchar_t* start, const wchar_t* term, unsigned first, unsigned last,
                 TextResolveFunc callback, TextWords* dest);
// The deepest nesting of segment parameters in a well-formed string (0 for
// none, and for a string that does not validate leniently).
unsigned Depth(const wchar_t* start, const wchar_t* term);
// The top-level literal pieces of a validated string, then TERM_FINAL: what
// is left of a decode whose substitution stopped part way.
void     Literals(const wchar_t* start, const wchar_t* term, TextWords* dest);
}  // namespace CParser

// Logs the words in lines of eight as "%04x ".
void TextLogWords(const wchar_t* words, uint32_t count);

// Fix-ups: the literal pieces of source (ending in TERM_FINAL) become the
// display characters in dest, terminated.
void TextFixup(TextWords* dest, const wchar_t* source, uint32_t language, uint32_t sex);
void TextFixupFree(TextContext* context);

// Cache and decode records.
DecodeRec* TextDecodeStart(TextContext* context, const wchar_t* codedString, TextDecodeResultFunc func,
                           uintptr_t param);
void       TextDecodeCancelPair(TextContext* context, TextDecodeResultFunc func, uintptr_t param);
void       TextCacheFree(TextContext* context);
uint32_t   TextCacheEntryCount(TextContext* context);
// Stores the records of a string file's bytes for ids firstId to endId - 1;
// false (logged) at the first invalid record, those before it kept.
bool       TextStoreFileRecords(TextContext* context, uint32_t language, uint32_t firstId, uint32_t endId,
                                const uint8_t* data, uint32_t size);
// Unpacks one string record (header included) into text, terminated; false
// for invalid data.
bool       TextUnpackRecord(const uint8_t* record, uint32_t bytes, uint64_t key, TextWords* text);
// The 31 characters of packed codes 1 to 31.
extern const wchar_t kTextPackTable[32];
