#pragma once
// Error texts and error boxes: the result codes of failed server requests as
// displayable coded text, shown in small modal frames. Game thread only.
//
// Result records are the game-server client's application records, read
// field by field (little-endian) within the byte count the caller passes; a
// field beyond it reads 0 and a name stops at the record's end. The request
// kind is the record's code. Fields read per kind (byte offsets):
//   13  name 24 (64 units), server address 152
//   14  name 4 (64 units), server address 172, territory 196, four 16-bit
//       details 200, suspension length 280 and reason 284
//   16  name 132 (64 units)
//   18  name 4 (64 units)
//   22  server address 4
//   29  server address 56, flag word 80
//   30  server address 12
//   35  server address 60
//   37, 203  name 4 (20 units)
//   55, 59, 60  sub-code 4
// Coded texts returned live in the text module's scratch buffers.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  UI_ERROR_ADDRESS_BYTES = 24,
  // Box styles.
  UI_ERROR_STYLE_NO_IMAGE = 0x1000,
  UI_ERROR_STYLE_WIDE     = 0x2000,
  // Notifications of a box to its parent.
  UI_ERROR_NOTIFY_CLOSED  = 6,
  UI_ERROR_NOTIFY_CONFIRM = 7,
};

// Boxes, created as a child of the parent (0: the root) under the child
// code; a child already there with that code is replaced.
FrameId UiErrorCreateText(FrameId parent, int32_t childCode, const wchar_t* codedText, bool noImage, bool wide);
FrameId UiErrorCreateMessage(FrameId parent, int32_t childCode, const wchar_t* codedText, uint32_t code);
FrameId UiErrorCreateBox(FrameId parent, int32_t childCode, uint32_t kind, const void* record, uint32_t bytes);
FrameId UiErrorCreateForCode(FrameId parent, int32_t childCode, uint32_t code);
FrameId UiErrorCreateReauth(FrameId parent, int32_t childCode);
FrameId UiErrorCreateCharCreate(FrameId parent, int32_t childCode, uint32_t code, const wchar_t* name);

// Text selection. The out code is the code to display: the record's, or
// code x 10000 + sub-code for the sub-coded errors.
const wchar_t* UiErrorGetResultText(uint32_t kind, const void* record, uint32_t bytes, uint32_t* outCode);
// Kinds 55, 59 and 60.
const wchar_t* UiErrorGetText(const void* record, uint32_t bytes, uint32_t* outCode);
// The generic text of a code; address (24 bytes or null) is not used by any
// code of the table, so *outUsedAddress is always false.
const wchar_t* UiErrorGetCodeText(uint32_t code, const uint8_t* address, bool* outUsedAddress);
// The displayed form of a code: at least three digits.
void UiErrorFormatCode(uint32_t code, wchar_t out[16]);

// The box procedures.
int UiErrorTextProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiErrorQuestionProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiErrorReauthProc(const FrameMsgHdr* hdr, void* data, void* result);
