#pragma once
// Coded text: strings of 16-bit words that name texts by id and carry their
// parameters, built by the encoder, checked by the validator and decoded for
// display per language from the string files. Everything runs on the thread
// of the current property context (the game thread), which owns the state.
//
// Words: 0 ends the whole string, 1 ends a nested part (literal piece,
// literal parameter, nested string), 2 starts a further coded piece, 3 a
// literal piece. Values (ids, numbers, keys) are base-0x7F00 digits stored as
// 0x100 + digit, most significant first, 0x8000 on every word but the last.
// Parameter words 0x101 to 0x10F: kinds 1-6 and 13-15 numbers, 7-9 literal
// text, 10-12 nested coded strings.
//
// Where this module is stricter than the coded-text format by itself, on
// purpose (strings and string files come from servers and the archive):
// - Values wider than their field (ids and numbers past 32 bits, keys past
//   64) are refused by the walks: truncated, they would name another text.
// - Segment parameters nest at most TEXT_MAX_NESTING deep: the walks recurse
//   per level, and a deeper string would exhaust the stack. The encoder
//   refuses to nest a string that is already that deep (a logged error,
//   text 0 in its place), so every string the check accepts can be wrapped.
// - Ids beyond the current language's string files (or the count of text
//   ids) fail the lenient check, and a decode that meets one ends with the
//   empty text and a log line instead of an assertion: a server may name
//   any id.
// - Invalid string-file data ends the decodes that wait for its strings with
//   the empty text (logged): a file that stays bad would keep them waiting,
//   and their records alive, for ever.
// - A decode's text is cut at TEXT_MAX_DECODED characters and its
//   substitution work is bounded (logged): a text that holds its own
//   parameter twice doubles with every level of nesting.
// - Fix-ups inside markup tags are resolved like those outside, so that
//   "[nosep]" keeps a number in a tag's value free of digit separators.
// - Of the unknown fix-ups of one text the first four are logged and the
//   rest counted: a text of thousands would flood the log.

#include <cstdarg>
#include <cstdint>

#include "base/rtl/array.h"

struct FrameMsgHdr;

// Called on the game thread with the context word and the decoded text,
// zero-terminated; the text is valid only during the call.
typedef void (*TextDecodeResultFunc)(uintptr_t context, const wchar_t* text);

enum {
  TERM_FINAL        = 0,
  TERM_INTERMEDIATE = 1,
  CONCAT_CODED      = 2,
  CONCAT_LITERAL    = 3,
  STRING_CHAR_FIRST = 10,
  WORD_BIT_MORE     = 0x8000,
  WORD_VALUE_BASE   = 0x100,
  WORD_DIGIT_BASE   = 0x7F00,
  LANGUAGES         = 18,
  // Segment parameters nest at most this deep; deeper strings are refused.
  TEXT_MAX_NESTING  = 32,
  // Characters of a decoded text, before its fix-ups; the rest is cut.
  TEXT_MAX_DECODED  = 65536,
};

enum {
  TEXT_PARAM_NUM1  = 1,   // 1..6 numbers
  TEXT_PARAM_STR1  = 7,   // 7..9 literal text
  TEXT_PARAM_SEG1  = 10,  // 10..12 nested coded strings
  TEXT_PARAM_PLAYER1 = 13,  // 13..15 player ids, resolved before display
  TEXT_PARAM_LAST  = 15,
};

enum { TEXT_LANG_ENGLISH = 0, TEXT_LANG_KOREAN = 1, TEXT_LANG_FRENCH = 2, TEXT_LANG_GERMAN = 3,
       TEXT_LANG_ITALIAN = 4, TEXT_LANG_SPANISH = 5 };

// Encoding. Parameters follow as pairs (kind, value) ended by kind 0: kinds
// 7-9 take a zero-terminated wide string, 10-12 a coded string, the others an
// unsigned number. Results without a buffer of the caller's live in scratch
// buffers until the next TextFreeScratch.
const wchar_t* TextEncode(uint32_t textId);
const wchar_t* TextEncodeF(uint32_t textId, ...);
const wchar_t* TextEncodeV(uint32_t textId, va_list* args);
const wchar_t* TextEncodeFromCodedF(const wchar_t* codedString, ...);
const wchar_t* TextEncodeTo(CArray<wchar_t>* buffer, uint32_t textId);
const wchar_t* TextEncodeToF(CArray<wchar_t>* buffer, uint32_t textId, ...);
const wchar_t* TextAppendTo(CArray<wchar_t>* buffer, uint32_t textId);
const wchar_t* TextAppendToF(CArray<wchar_t>* buffer, uint32_t textId, ...);
const wchar_t* TextAppendCodedTo(CArray<wchar_t>* buffer, const wchar_t* codedString);
const wchar_t* TextConcat(const wchar_t* existing, uint32_t textId);
const wchar_t* TextConcatF(const wchar_t* existing, uint32_t textId, ...);
const wchar_t* TextConcatCoded(const wchar_t* existing, const wchar_t* codedString);

// Numeric parameters of kinds first..last go through the callback: a coded
// string it returns becomes a nested string of kind 10 + (kind - first), none
// an empty literal of kind 7 + (kind - first). A doubtful input or result
// gives the coded string of text id 0.
typedef const wchar_t* (*TextResolveFunc)(uint32_t value);
const wchar_t* TextResolveParams(const wchar_t* codedString, unsigned firstKind, unsigned lastKind,
                                 TextResolveFunc callback);

// Untrusted text (from servers, files, the player) made fit to be a literal
// parameter: a tab becomes a space, other characters below 32 but the line
// feed (which coded text cannot carry, or which make the decoded text
// invalid) and units beyond UTF-16 become '?'. Null gives the empty text. A
// scratch result.
const wchar_t* TextCleanLiteral(const wchar_t* text);

// True when the string is display-ready and well formed: the check for
// strings from outside (servers) before they are used.
bool TextValidateCoded(const wchar_t* codedString);
// The words of a coded string up to and including its TERM_FINAL.
unsigned TextCodedLength(const wchar_t* codedString);

void     TextFreeScratch();
// Count of text ids and the bit array of secured ids (bit i of word i / 32).
void     TextSetStringCount(uint32_t count, const uint32_t* securedBits);
void     TextSetPlayerSex(uint32_t sex);
void     TextSetLanguage(uint32_t language);
uint32_t TextGetLanguage();

// String files and decoding.
typedef void (*TextDownloadFunc)(uint32_t fileId);
void TextSetDownloadFunc(TextDownloadFunc func, uint32_t stringsPerFile);
void TextSetLanguageFiles(uint32_t language, uint32_t fileCount, const wchar_t* const* fileNames);
// One cache step; called once a frame.
void TextUpdate(uint32_t elapsedMs);

// Queues a coded string for decoding in the current game context's text
// engine; the result function is called later with the context word, or
// before returning when every text was cached.
void TextDecode(const wchar_t* codedString, TextDecodeResultFunc resultFunc, uintptr_t context);
// Drops every pending decoding started with that function and context word;
// their result functions are not called.
void TextDecodeCancel(TextDecodeResultFunc resultFunc, uintptr_t context);

// Default frame procedures of the controls.
int CtlDefProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlTextMlProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlEditProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlImeCandProc(const FrameMsgHdr* hdr, void* data, void* result);
