#pragma once
// Id manager: objects kept in an array by small integer ids. Slot 0 is
// reserved, so id 0 always means "none". Freed ids go on a stack and the
// last one freed is handed out first, so ids stay dense.

#include <cstdint>

#include "base/rtl/array.h"

class CIdMgr {
 public:
  CIdMgr() = default;
  CIdMgr(const CIdMgr&) = delete;
  CIdMgr& operator=(const CIdMgr&) = delete;

  // Stores a non-null object under a new id: the last freed id, else the
  // next new slot.
  uint32_t New(void* object);
  // Frees a valid id (asserts); its object is not touched.
  void     Delete(uint32_t id);
  // True when the id is in range and its slot holds an object.
  bool     Validate(uint32_t id) const { return id && id < m_objects.Count() && m_objects[id]; }
  // The id's object; null for an id that is not valid.
  void*    Get(uint32_t id) const { return Validate(id) ? m_objects[id] : nullptr; }
  // Objects held now.
  uint32_t Count() const { return m_live; }
  // Ids ever handed out plus one (the reserved slot): ids lie below it.
  uint32_t Slots() const { return m_objects.Count(); }
  // Forgets every id (objects are not touched).
  void     Clear();

 private:
  CArray<void*>    m_objects;
  CArray<uint32_t> m_freeIds;
  uint32_t         m_live = 0;
};

// The same typed.
template <class T>
class TIdMgr : public CIdMgr {
 public:
  uint32_t New(T* object) { return CIdMgr::New(object); }
  T*       Get(uint32_t id) const { return static_cast<T*>(CIdMgr::Get(id)); }
};
