#pragma once
// The token tables of the marked-up text control: alignments, tag
// parameters, tags and named colours. Built on first use from constant rows
// and kept to the end of the process.
#include "base/services/tokentable.h"

enum FrameMarkupTable {
  FRAME_MARKUP_ALIGN,   // "center" 1, "left" 2, "right" 3
  FRAME_MARKUP_PARAM,   // tag parameters, "halign=" 0 ... "text=" 11
  FRAME_MARKUP_TAG,     // tags: low bits the kind, bit 30 has a closing form, bit 31 is it
  FRAME_MARKUP_COLOUR,  // named colours, ARGB
  FRAME_MARKUP_TABLES
};

enum : uint32_t {
  FRAME_MARKUP_TAG_PAIRED  = 0x40000000,
  FRAME_MARKUP_TAG_CLOSING = 0x80000000,
};

const TokenTable* FrameMarkupTokens(FrameMarkupTable which);
