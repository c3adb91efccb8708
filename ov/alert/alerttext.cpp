/*
 * Forwards the text number to ConstTxtEmbGet and returns its pointer unchanged.
 */
#include "ov/const/const.h"

const char* AlertEmbeddedText(unsigned text) { return ConstTxtEmbGet(text); }
