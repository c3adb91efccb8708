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
}

void AtAvoidRegistry::Remove(AtAvoidNode* node) {
  ASSERTMSG(m_count, "s_avoidCount");
  ASSERTMSG(node->m_hashLink.m_linkToFull.IsLinked(), "registered");
  m_table.Remove(node);
  node->m_sortedLink.Unlink();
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

uint32_t AtAvoidRegistry::Update() {
  m_current ^= 1;
  auto& sorted = m_sorted[m_current];
  ASSERTMSG(sorted.IsEmpty(), "sorted list empty");
  for (AtAvoidNode* node = m_table.Head(); node; node = m_table.Next(node)) {
    node->AvoidUpdate();
    node->m_sortedLink.Unlink();
    if (node->m_hidden)
      continue;
    const float centre = (node->m_box.y0 + node->m_box.y1) / 2;
    AtAvoidNode* before = sorted.Head();
    while (before && !((before->m_box.y0 + before->m_box.y1) / 2 > centre))
      before = sorted.Next(before);
    sorted.Link(node, LIST_LINK_BEFORE, before);
  }
  uint32_t pushes = 0;
  for (AtAvoidNode* r = sorted.Head(); r; r = sorted.Next(r)) {
    AtAvoidNode* a = sorted.Prev(r);
    while (a) {
      if (AtBoxesOverlap(a->m_box, r->m_box)) {
        // r lands exactly on a's top edge, so a does not hold it again.
        const float d = a->m_box.y1 - r->m_box.y0;
        r->m_box.y0 = a->m_box.y1;
        r->m_box.y1 += d;
        r->m_posY += d;
        ++pushes;
        a = sorted.Prev(r);
      } else {
        a = sorted.Prev(a);
      }
    }
    r->AvoidApply();
  }
  return pushes;
}
