#pragma once
// Priority queue: a binary heap of elements that know their place in it.
// Keys compare by their difference as a signed 32-bit number, so due times
// that wrap around still order correctly.

#include <cstdint>

#include "base/rtl/array.h"

class CPriqBase;

// Embedded in every queued element.
class CPriqNode {
 public:
  CPriqNode() : m_queue(nullptr), m_index(0) {}
  // An element destroyed while queued leaves its queue.
  virtual ~CPriqNode();
  CPriqNode(const CPriqNode&) : CPriqNode() {}
  CPriqNode& operator=(const CPriqNode&) { return *this; }

  bool IsLinked() const { return m_queue != nullptr; }

  CPriqBase* m_queue;  // the queue holding it, or none
  uint32_t   m_index;  // its position in the heap array
};

class CPriqKeyNode : public CPriqNode {
 public:
  uint32_t m_key = 0;
};

// Element a comes before b.
inline bool PriqBefore(uint32_t a, uint32_t b) { return (int32_t)(a - b) < 0; }

class CPriqBase {
 public:
  CPriqBase() = default;
  ~CPriqBase() { PriqClear(); }
  CPriqBase(const CPriqBase&) = delete;
  CPriqBase& operator=(const CPriqBase&) = delete;

  void          PriqAdd(CPriqKeyNode* priority);
  // Removes and returns the element at the index.
  CPriqKeyNode* PriqRemoveAt(uint32_t index);
  CPriqKeyNode* PriqTop() const { return m_heap.Count() ? m_heap[0] : nullptr; }
  CPriqKeyNode* PriqAt(uint32_t index) const { return m_heap[index]; }
  uint32_t      PriqCount() const { return m_heap.Count(); }
  void          PriqClear();

 private:
  void SiftUp(uint32_t index, CPriqKeyNode* node);
  void SiftDown(uint32_t index, CPriqKeyNode* node);
  void Place(uint32_t index, CPriqKeyNode* node);

  CArray<CPriqKeyNode*> m_heap;
};

// A queue of T, which derives from CPriqKeyNode.
template <class T>
class CPriq : public CPriqBase {
 public:
  void Add(T* element) { PriqAdd(element); }
  T*   RemoveAt(uint32_t index) { return static_cast<T*>(PriqRemoveAt(index)); }
  void Remove(T* element) {
    ASSERT(element->m_queue == this);
    PriqRemoveAt(element->m_index);
  }
  // The earliest element, or none.
  T*   Top() const { return static_cast<T*>(PriqTop()); }
  T*   Pop() { return PriqCount() ? RemoveAt(0) : nullptr; }
  T*   At(uint32_t index) const { return static_cast<T*>(PriqAt(index)); }
  uint32_t Count() const { return PriqCount(); }
  void Clear() { PriqClear(); }
};
