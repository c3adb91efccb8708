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
