// Priority queue.
#include "base/rtl/priq.h"

// Depends on m_index being current, which is why heap moves go through Place: a stale index would
// remove some other element.
CPriqNode::~CPriqNode() {
  if (m_queue)
    m_queue->PriqRemoveAt(m_index);
}

void CPriqBase::Place(uint32_t index, CPriqKeyNode* node) {
  m_heap[index] = node;
  node->m_queue = this;
  node->m_index = index;
}

void CPriqBase::SiftUp(uint32_t index, CPriqKeyNode* node) {
  while (index > 0) {
    uint32_t parent = (index - 1) / 2;
    CPriqKeyNode* parentNode = m_heap[parent];
    // Equal keys stop here too, so a new element stays below an equal parent. Keys 0xFFFFFFF0 and
    // 0x10 differ by -32 as signed numbers, so the first one rises.
    if ((int32_t)(node->m_key - parentNode->m_key) >= 0)
      break;
    Place(index, parentNode);
    index = parent;
  }
  Place(index, node);
}

void CPriqBase::SiftDown(uint32_t index, CPriqKeyNode* node) {
  uint32_t count = m_heap.Count();
  for (;;) {
    uint32_t child = 2 * index + 1;
    if (child >= count)
      break;
    // The bounds test must come first, since the last parent may have a single child.
    if (child + 1 < count && PriqBefore(m_heap[child + 1]->m_key, m_heap[child]->m_key))
      ++child;
    CPriqKeyNode* childNode = m_heap[child];
    if (!PriqBefore(childNode->m_key, node->m_key))
      break;
    Place(index, childNode);
    index = child;
  }
  Place(index, node);
}

void CPriqBase::PriqAdd(CPriqKeyNode* priority) {
  ASSERT(!priority->IsLinked());
  uint32_t index = m_heap.Count();
  // This only grows the array; SiftUp then writes the final slot and sets the node's queue and
  // index.
  m_heap.Add(priority);
  SiftUp(index, priority);
}

CPriqKeyNode* CPriqBase::PriqRemoveAt(uint32_t index) {
  CPriqKeyNode* removed = m_heap[index];
  ASSERT(removed->m_queue == this);
  uint32_t last = m_heap.Count() - 1;
  CPriqKeyNode* lastNode = m_heap[last];
  // The last slot goes before sifting, so SiftDown's count no longer covers it.
  m_heap.Remove(last);
  if (index != last) {
    // The last node may come from another subtree and be earlier than the hole's parent, so it can
    // need to move either way.
    if (index > 0 && PriqBefore(lastNode->m_key, m_heap[(index - 1) / 2]->m_key))
      SiftUp(index, lastNode);
    else
      SiftDown(index, lastNode);
  }
  removed->m_queue = nullptr;
  removed->m_index = 0;
  return removed;
}

void CPriqBase::PriqClear() {
  // Unlinking keeps elements that outlive the queue from calling back into it when they are
  // destroyed.
  for (CPriqKeyNode* node : m_heap) {
    node->m_queue = nullptr;
    node->m_index = 0;
  }
  m_heap.Clear();
}
