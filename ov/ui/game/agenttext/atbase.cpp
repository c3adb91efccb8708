// Projection, the text's box and the avoid registry with its per-frame pass.
#include "base/rtl/err.h"
#include "base/rtl/hashbytes.h"
#include "ov/ui/game/agenttext/agenttext.h"

float AtAnchorZ(uint32_t flags, float z, float height) {
  if (flags & AT_FLAG_ABOVE_HEAD)
    return z - (height + 12.0f);
  if (flags & AT_FLAG_THREE_QUARTERS)
    return z - (0.75f * height + 12.0f);
  return z + 2.0f;
}

bool AtClipToView(float x, float y, float w, float* viewX, float* viewY) {
  // NaN fails every comparison and so counts as outside.
  if (!(w >= 0.0f))
    return false;
  const float vx = x / w, vy = y / w;
  if (!(vx >= -1.0f && vx <= 1.0f && vy >= -1.0f && vy <= 1.0f))
    return false;
  *viewX = vx;
  *viewY = vy;
  return true;
}

MathRect AtBoxAround(float anchorX, float anchorY, float dx, float dy, float w, float h, float viewWidth) {
  MathRect box{dx + anchorX - w / 2, dy + anchorY - h / 2, dx + anchorX + w / 2, dy + anchorY + h / 2};
  if (box.x1 > viewWidth - 1.0f) {
    const float shift = box.x1 - (viewWidth - 1.0f);
    box.x0 -= shift;
    box.x1 = viewWidth - 1.0f;
  } else if (box.x0 < 1.0f) {
    const float shift = 1.0f - box.x0;
    box.x1 += shift;
    box.x0 = 1.0f;
  }
  return box;
}

AtAvoidRegistry::AtAvoidRegistry() { m_table.SetSlotCount(8); }

uint32_t AtAvoidRegistry::HashKey(uint32_t key) {
  const uint8_t bytes[4] = {(uint8_t)key, (uint8_t)(key >> 8), (uint8_t)(key >> 16), (uint8_t)(key >> 24)};
  return HashBytes(bytes, sizeof(bytes));
}

void AtAvoidRegistry::Add(AtAvoidNode* node, uint32_t key) {
  ASSERTMSG(!node->m_hashLink.m_linkToFull.IsLinked(), "!registered");
  node->m_key = key;
  m_table.Add(node, HashKey(key));
  ++m_count;
  if (m_scan.Count() < m_count)
    m_scan.SetCount(m_count);
}

void AtAvoidRegistry::Remove(AtAvoidNode* node) {
  ASSERTMSG(m_count, "s_avoidCount");
  ASSERTMSG(node->m_hashLink.m_linkToFull.IsLinked(), "registered");
  m_table.Remove(node);
  Unsort(node);
  --m_count;
}

AtAvoidNode* AtAvoidRegistry::Find(uint32_t key) const {
  const uint32_t hash = HashKey(key);
  for (AtAvoidNode* node = m_table.FindFirst(hash); node; node = m_table.FindNext(node)) {
    if (node->m_key == key)
      return node;
  }
  return nullptr;
}

uint32_t AtAvoidRegistry::DeleteAll(void (*detach)(AtAvoidNode* node)) {
  uint32_t n = 0;
  while (AtAvoidNode* node = m_table.Head()) {
    detach(node);
    Remove(node);
    delete node;
    ++n;
  }
  return n;
}

void AtAvoidRegistry::Unsort(AtAvoidNode* node) {
  if (node->m_sortList < 0)
    return;
  Sorted& l = m_sorted[node->m_sortList];
  (node->m_sortPrev ? node->m_sortPrev->m_sortNext : l.head) = node->m_sortNext;
  (node->m_sortNext ? node->m_sortNext->m_sortPrev : l.tail) = node->m_sortPrev;
  node->m_sortPrev = node->m_sortNext = nullptr;
  node->m_sortList = -1;
}

namespace {
// Stable merge of two chains by box centre (equal centres: a's first).
AtAvoidNode* Merge(AtAvoidNode* a, AtAvoidNode* b) {
  AtAvoidNode*  head = nullptr;
  AtAvoidNode** t = &head;
  while (a && b) {
    AtAvoidNode*& from = b->m_centre < a->m_centre ? b : a;
    *t = from;
    from = from->m_sortNext;
    t = &(*t)->m_sortNext;
  }
  *t = a ? a : b;
  return head;
}
}  // namespace

uint32_t AtAvoidRegistry::Update() {
  m_current ^= 1;
  Sorted& sorted = m_sorted[m_current];
  ASSERTMSG(!sorted.head, "sorted list empty");
  // Every text updated; the shown ones chained in registry order.
  AtAvoidNode* chain = nullptr;
  AtAvoidNode* last = nullptr;
  uint32_t     shown = 0;
  for (AtAvoidNode* node = m_table.Head(); node; node = m_table.Next(node)) {
    node->AvoidUpdate();
    Unsort(node);
    if (node->m_hidden)
      continue;
    node->m_centre = (node->m_box.y0 + node->m_box.y1) / 2;
    node->m_sortNext = nullptr;
    (last ? last->m_sortNext : chain) = node;
    last = node;
    ++shown;
  }
  // Bottom-up merge sort of the chain by centre, stable, in place: the same
  // order as inserting each before the first strictly higher centre.
  for (uint32_t width = 1; width < shown; width *= 2) {
    AtAvoidNode*  rest = chain;
    AtAvoidNode** tail = &chain;
    while (rest) {
      AtAvoidNode* a = rest;
      AtAvoidNode* p = a;
      for (uint32_t i = 1; i < width && p->m_sortNext; ++i)
        p = p->m_sortNext;
      AtAvoidNode* b = p->m_sortNext;
      p->m_sortNext = nullptr;
      AtAvoidNode* q = b;
      for (uint32_t i = 1; q && i < width && q->m_sortNext; ++i)
        q = q->m_sortNext;
      rest = q ? q->m_sortNext : nullptr;
      if (q)
        q->m_sortNext = nullptr;
      *tail = Merge(a, b);
      while (*tail)
        tail = &(*tail)->m_sortNext;
    }
  }
  AtAvoidNode** scan = m_scan.Ptr();
  AtAvoidNode*  prev = nullptr;
  uint32_t      count = 0;
  for (AtAvoidNode* n = chain; n; n = n->m_sortNext) {
    n->m_sortPrev = prev;
    n->m_sortList = (int32_t)m_current;
    scan[count++] = n;
    prev = n;
  }
  sorted.head = chain;
  sorted.tail = prev;

  uint32_t pushes = 0;
  for (uint32_t k = 0; k < count; ++k) {
    AtAvoidNode* r = scan[k];
    for (uint32_t j = k; j-- > 0;) {
      const AtAvoidNode* a = scan[j];
      if (AtBoxesOverlap(a->m_box, r->m_box)) {
        // r lands exactly on a's top edge, so a does not hold it again;
        // the scan starts again from r's predecessor.
        const float d = a->m_box.y1 - r->m_box.y0;
        r->m_box.y0 = a->m_box.y1;
        r->m_box.y1 += d;
        r->m_posY += d;
        ++pushes;
        j = k;
      }
    }
    r->AvoidApply();
  }
  return pushes;
}
