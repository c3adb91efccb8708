// The lists of all composites and of those waiting for a rebuild, and the
// rebuild pass. Apart from the composites' own code so that the pass and
// the item client's change call link without the item and character layers
// (the pass asks the graphics layer whether texture files are loading).
#include "base/rtl/err.h"
#include "engine/gr/gr.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositebase.h"

namespace {
CIComposite* s_allHead;
CIComposite* s_pendingHead;
CIComposite* s_pendingTail;

void PendingUnlink(CIComposite* c) {
  if (!c->m_pending)
    return;
  (c->m_pendingPrev ? c->m_pendingPrev->m_pendingNext : s_pendingHead) = c->m_pendingNext;
  (c->m_pendingNext ? c->m_pendingNext->m_pendingPrev : s_pendingTail) = c->m_pendingPrev;
  c->m_pendingPrev = c->m_pendingNext = nullptr;
  c->m_pending                        = false;
}
}  // namespace

void CompositeListLink(CIComposite* c) {
  c->m_allPrev = nullptr;
  c->m_allNext = s_allHead;
  if (s_allHead)
    s_allHead->m_allPrev = c;
  s_allHead = c;
}

void CompositeListUnlink(CIComposite* c) {
  PendingUnlink(c);
  (c->m_allPrev ? c->m_allPrev->m_allNext : s_allHead) = c->m_allNext;
  if (c->m_allNext)
    c->m_allNext->m_allPrev = c->m_allPrev;
  c->m_allPrev = c->m_allNext = nullptr;
}

// To the tail of the pending list (moved there when already in it).
void CompositeListQueue(CIComposite* c) {
  PendingUnlink(c);
  c->m_pendingPrev = s_pendingTail;
  (s_pendingTail ? s_pendingTail->m_pendingNext : s_pendingHead) = c;
  s_pendingTail = c;
  c->m_pending  = true;
}

CIComposite* CompositeListFirst() { return s_allHead; }

uint32_t CompositeListPendingCount() {
  uint32_t n = 0;
  for (CIComposite* c = s_pendingHead; c; c = c->m_pendingNext)
    ++n;
  return n;
}

// Rebuilds wait while texture files load: a part texture painted before its
// file is in leaves deferred blits behind in the graphics layer (through the
// tint's work texture, released at once), whose replay when the load ended
// used a released texture under Direct3D. The queue stays as it is.
void CompositeUpdate(float) {
  if (GrTextureFilesWaiting())
    return;
  for (CIComposite* c = s_pendingHead; c;) {
    CIComposite* next = c->m_pendingNext;
    if (c->Rebuild())
      PendingUnlink(c);
    c = next;
  }
}

void CompositeItemChanged(uint32_t itemId) {
  for (CIComposite* c = s_allHead; c; c = c->m_allNext)
    c->ItemChanged(itemId);
}
