#pragma once
// Coded text and the engine's controls: what the frame system calls.

#include <cstdint>

struct FrameMsgHdr;

// Called on the game thread with the context word and the decoded text,
// zero-terminated; the text is valid only during the call.
typedef void (*TextDecodeResultFunc)(uintptr_t context, const wchar_t* text);

enum {
  WORD_BIT_MORE   = 0x8000,
  WORD_VALUE_BASE = 0x100,
};

// Queues a coded string for decoding in the current game context's text
// engine; the result function is called later with the context word.
void TextDecode(const wchar_t* codedString, TextDecodeResultFunc resultFunc, uintptr_t context);
// Drops every pending decoding started with that function and context word;
// their result functions are not called.
void TextDecodeCancel(TextDecodeResultFunc resultFunc, uintptr_t context);

// Default frame procedures of the controls.
int CtlDefProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlTextMlProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlEditProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlImeCandProc(const FrameMsgHdr* hdr, void* data, void* result);
