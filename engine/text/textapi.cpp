// The text module's settings.
#include "base/rtl/err.h"
#include "engine/text/textint.h"

// The bit array is kept by pointer and must outlive its use; a count other than 0 can only be set
// again to the same value.
void TextSetStringCount(uint32_t count, const uint32_t* securedBits) {
  TextContext* context = TextGetContext();
  ASSERTMSG(!context->strCount || (context->strCount == count), "!context->strCount || (context->strCount == count)");
  context->strCount = count;
  context->securedBits = securedBits;
}

void TextSetPlayerSex(uint32_t sex) { TextGetContext()->playerSex = sex; }

// Pending decodes keep the language they started with.
void TextSetLanguage(uint32_t language) {
  ASSERTMSG(language < LANGUAGES, "language < LANGUAGES");
  TextGetContext()->language = language;
}

uint32_t TextGetLanguage() { return TextGetContext()->language; }
