// The text context of each property context and its pool of scratch buffers.
#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "engine/text/textint.h"

namespace {

// Idle scratch buffers kept for reuse.
constexpr uint32_t kScratchKeep = 16;

void* TextContextCreate() { return new TextContext; }

void FreeList(ScratchBuffer* buffer) {
  while (buffer) {
    ScratchBuffer* next = buffer->next;
    delete buffer;
    buffer = next;
  }
}

// The fix-up and cache state hang on the context, so they are freed before it.
void TextContextDestroy(void* value) {
  TextContext* context = static_cast<TextContext*>(value);
  TextFixupFree(context);
  TextCacheFree(context);
  FreeList(context->inUse);
  FreeList(context->freeList);
  delete context;
}

// Registered during static initialisation, so that PropGet can later find a text context in the
// slot.
const bool s_hooksRegistered = [] {
  PropRegisterCreateHook(PROP_SLOT_TEXT, TextContextCreate);
  PropRegisterDestroyHook(PROP_SLOT_TEXT, TextContextDestroy);
  return true;
}();

}  // namespace

TextContext* TextGetContext() {
  (void)s_hooksRegistered;
  TextContext* context = static_cast<TextContext*>(PropGet(PROP_SLOT_TEXT));
  ASSERTMSG(context, "context");
  return context;
}

// Reuses a free buffer before allocating one. The caller does not own the result: the next
// TextFreeScratch puts it back on the free list, where another caller may get it.
TextWords* TextScratchTake() {
  TextContext* context = TextGetContext();
  ScratchBuffer* buffer = context->freeList;
  if (buffer) {
    ASSERTMSG(context->m_freeCount, "m_freeCount");
    context->freeList = buffer->next;
    --context->m_freeCount;
  } else {
    buffer = new ScratchBuffer;
  }
  buffer->next = context->inUse;
  context->inUse = buffer;
  ++context->inUseCount;
  buffer->words.SetCount(0);
  return &buffer->words;
}

uint32_t TextScratchFreeCount() { return TextGetContext()->m_freeCount; }

// Moves every buffer in use to the free list, then trims that list. With 20 in use and 5 free
// there are 25, of which 9 are deleted and 16 kept.
void TextFreeScratch() {
  TextContext* context = TextGetContext();
  while (ScratchBuffer* buffer = context->inUse) {
    context->inUse = buffer->next;
    buffer->next = context->freeList;
    context->freeList = buffer;
  }
  // The sum is taken before inUseCount is cleared; the trimming below relies on it matching the
  // list.
  context->m_freeCount += context->inUseCount;
  context->inUseCount = 0;
  while (context->m_freeCount > kScratchKeep) {
    ScratchBuffer* buffer = context->freeList;
    context->freeList = buffer->next;
    delete buffer;
    --context->m_freeCount;
  }
}
