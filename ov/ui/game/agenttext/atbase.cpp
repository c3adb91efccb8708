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
  if (m_scan.Count() < 2 * m_count)
    m_scan.SetCount(2 * m_count);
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
// Stable bottom-up merge sort of the nodes by box centre (equal centres keep
// their order), between the array and the scratch array of the same size;
// returns the array that holds the result.
AtAvoidNode** SortByCentre(AtAvoidNode** a, AtAvoidNode** tmp, uint32_t n) {
  for (uint32_t width = 1; width < n; width *= 2) {
    for (uint32_t lo = 0; lo < n; lo += 2 * width) {
      const uint32_t mid = lo + width < n ? lo + width : n;
      const uint32_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      uint32_t       i = lo, j = mid, k = lo;
      while (i < mid && j < hi)
        tmp[k++] = a[j]->m_centre < a[i]->m_centre ? a[j++] : a[i++];
      while (i < mid)
        tmp[k++] = a[i++];
      while (j < hi)
        tmp[k++] = a[j++];
    }
    AtAvoidNode** t = a;
    a = tmp;
    tmp = t;
  }
  return a;
}
}  // namespace

uint32_t AtAvoidRegistry::Update() {
  m_current ^= 1;
  Sorted& sorted = m_sorted[m_current];
  ASSERTMSG(!sorted.head, "sorted list empty");
  // Every text updated; the shown ones gathered in registry order, then
  // sorted by centre: the same order as inserting each before the first
  // strictly higher centre.
  uint32_t count = 0;
  AtAvoidNode** gathered = m_scan.Ptr();
  for (AtAvoidNode* node = m_table.Head(); node; node = m_table.Next(node)) {
    node->AvoidUpdate();
    Unsort(node);
    if (node->m_hidden)
      continue;
    node->m_centre = (node->m_box.y0 + node->m_box.y1) / 2;
    gathered[count++] = node;
  }
  AtAvoidNode** scan = SortByCentre(gathered, m_scan.Ptr() + m_count, count);
  AtAvoidNode*  prev = nullptr;
  for (uint32_t k = 0; k < count; ++k) {
    AtAvoidNode* n = scan[k];
    n->m_sortPrev = prev;
    n->m_sortNext = nullptr;
    n->m_sortList = (int32_t)m_current;
    if (prev)
      prev->m_sortNext = n;
    prev = n;
  }
  sorted.head = count ? scan[0] : nullptr;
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
