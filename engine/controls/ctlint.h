#pragma once
// Behaviour several controls share, inside the controls library.
#include "engine/frame/frame.h"

// The picture controls' reports to their parent of hovering, presses and
// ended drags. True when the message was one of them and the parent
// destroyed the control meanwhile.
bool CtlImgReport(const FrameMsgHdr* hdr, void* data, bool* reported);

// A rectangle of one colour on a content layer.
void CtlAddSolid(FrameId frameId, const MathRect& rect, uint32_t argb, uint32_t layer, HGrModel* outModel);

// The zero-terminated 16-bit strings of an input-method block, as wide
// strings, never reading past the block's bytes. At most `most` strings.
uint32_t CtlImeStrings(const void* block, uint32_t bytes, uint32_t most, CArray<wchar_t>* strings);
