#pragma once
// Dynamic arrays of plain elements. Elements are moved as bytes: nothing is
// constructed or destroyed by the array, and new elements are not
// initialised unless an operation says so. Storage is resized in place when
// the heap allows and grows by the policy of ArrayGrowCount.

#include <cstddef>
#include <cstdint>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

// Growth step of arrays whose owners set none.
constexpr uint32_t ARRAY_DEFAULT_GROW_STEP = 16;

// The allocation for a requested count n, given the current allocation and
// the array's growth step (which the policy may double).
uint32_t ArrayGrowCount(uint32_t count, uint32_t alloc, uint32_t* growStep);

// The storage for `bytes` bytes: none for 0; else the old storage resized in
// place, or a new block when that fails or there is none.
void* ArrayRealloc(void* oldStorage, size_t bytes);

// Moves `count` elements of `elementBytes` into new storage and frees the old.
void ArrayMoveStorage(void* dest, void* source, uint32_t count, size_t elementBytes);

template <class T>
class CArray {
 public:
  explicit CArray(uint32_t growStep = ARRAY_DEFAULT_GROW_STEP)
      : m_data(nullptr), m_alloc(0), m_count(0), m_growStep(growStep ? growStep : ARRAY_DEFAULT_GROW_STEP) {}
  ~CArray() { MemFree(m_data); }
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;

  uint32_t Count() const { return m_count; }
  uint32_t Alloc() const { return m_alloc; }
  uint32_t GrowStep() const { return m_growStep; }
  void     SetGrowStep(uint32_t growStep) { m_growStep = growStep ? growStep : ARRAY_DEFAULT_GROW_STEP; }
  size_t   Bytes() const { return (size_t)m_count * sizeof(T); }
  bool     IsEmpty() const { return !m_count; }

  T*       Ptr() { return m_data; }
  const T* Ptr() const { return m_data; }
  T&       operator[](uint32_t index) { ASSERT(index < m_count); return m_data[index]; }
  const T& operator[](uint32_t index) const { ASSERT(index < m_count); return m_data[index]; }
  // The last element, or null when empty.
  T*       Top() { return m_count ? m_data + m_count - 1 : nullptr; }
  const T* Top() const { return m_count ? m_data + m_count - 1 : nullptr; }
  T*       begin() { return m_data; }
  T*       end() { return m_data + m_count; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_count; }

  // Ensures an allocation of at least minAlloc (by the growth policy) and
  // sets the count; new elements are not initialised.
  void Reserve(uint32_t minAlloc, uint32_t count) {
    uint32_t alloc = m_alloc;
    if (alloc < minAlloc)
      alloc = ArrayGrowCount(minAlloc, m_alloc, &m_growStep);
    SetStorage(alloc, count);
  }
  // The same with exactly the allocation given, also downward.
  void ReserveExact(uint32_t alloc, uint32_t count) {
    ASSERT(count <= alloc);
    SetStorage(alloc, count);
  }
  void SetCount(uint32_t count) { Reserve(count, count); }
  void SetCountExact(uint32_t count) { ReserveExact(count, count); }

  // Appends count uninitialised elements; returns the first.
  T* New(uint32_t count = 1) {
    uint32_t index = m_count;
    if (count <= m_alloc - m_count)
      m_count += count;  // room already allocated
    else
      SetCount(CheckedAdd(m_count, count));
    return m_data + index;
  }
  // Appends count zeroed elements; returns the first.
  T* NewZero(uint32_t count = 1) {
    T* first = New(count);
    MemZero(first, (size_t)count * sizeof(T));
    return first;
  }
  T* Add(const T& value) {
    // The value may live inside this array.
    alignas(T) unsigned char copy[sizeof(T)];
    MemCopy(copy, &value, sizeof(T));
    T* slot = New(1);
    MemCopy(slot, copy, sizeof(T));
    return slot;
  }
  T* Add(uint32_t count, const T* values) {
    ASSERT(!count || values);
    // The values may live inside this array, which may move.
    bool inside = values >= m_data && values < m_data + m_count;
    size_t offset = inside ? (size_t)(values - m_data) : 0;
    T* first = New(count);
    MemMove(first, inside ? m_data + offset : values, (size_t)count * sizeof(T));
    return first;
  }
  // Opens count uninitialised elements at index (index may be the count).
  T* InsertNew(uint32_t index, uint32_t count = 1) {
    ASSERT(index <= m_count);
    uint32_t tail = m_count - index;
    SetCount(CheckedAdd(m_count, count));
    MemMove(m_data + index + count, m_data + index, (size_t)tail * sizeof(T));
    return m_data + index;
  }
  T* Insert(uint32_t index, const T& value) {
    alignas(T) unsigned char copy[sizeof(T)];
    MemCopy(copy, &value, sizeof(T));
    T* slot = InsertNew(index, 1);
    MemCopy(slot, copy, sizeof(T));
    return slot;
  }
  // Removes count elements at index; the tail moves down.
  void Remove(uint32_t index, uint32_t count = 1) {
    ASSERT(index <= m_count && count <= m_count - index);
    MemMove(m_data + index, m_data + index + count, (size_t)(m_count - index - count) * sizeof(T));
    m_count -= count;
  }
  // Removes one element by moving the last element into its place.
  void RemoveUnordered(uint32_t index) {
    ASSERT(index < m_count);
    if (index != m_count - 1)
      MemCopy(m_data + index, m_data + m_count - 1, sizeof(T));
    --m_count;
  }
  // Frees the storage; data, allocation and count become 0.
  void Clear() {
    MemFree(m_data);
    m_data = nullptr;
    m_alloc = 0;
    m_count = 0;
  }
  // Releases the allocation above the count.
  void Trim() { ReserveExact(m_count, m_count); }
  // Hands the storage over to another array (its own storage is freed).
  void MoveTo(CArray* other) {
    if (other == this)
      return;
    other->Clear();
    other->m_data = m_data;
    other->m_alloc = m_alloc;
    other->m_count = m_count;
    m_data = nullptr;
    m_alloc = 0;
    m_count = 0;
  }
  void Swap(CArray* other) {
    T* data = m_data; m_data = other->m_data; other->m_data = data;
    uint32_t alloc = m_alloc; m_alloc = other->m_alloc; other->m_alloc = alloc;
    uint32_t count = m_count; m_count = other->m_count; other->m_count = count;
    uint32_t step = m_growStep; m_growStep = other->m_growStep; other->m_growStep = step;
  }

 protected:
  static uint32_t CheckedAdd(uint32_t a, uint32_t b) {
    ASSERT(b <= 0xFFFFFFFFu - a);
    return a + b;
  }
  void SetStorage(uint32_t alloc, uint32_t count) {
    if (count < m_count)
      m_count = count;
    if (alloc != m_alloc) {
      uint64_t bytes = (uint64_t)alloc * sizeof(T);
      ASSERT(bytes < MAX_ALLOC);
      T* data = static_cast<T*>(ArrayRealloc(m_data, (size_t)bytes));
      if (data != m_data)
        ArrayMoveStorage(data, m_data, m_count, sizeof(T));
      m_data = data;
      m_alloc = alloc;
    }
    ASSERT(count <= m_alloc);
    m_count = count;
  }

  T*       m_data;
  uint32_t m_alloc;
  uint32_t m_count;
  uint32_t m_growStep;
};
