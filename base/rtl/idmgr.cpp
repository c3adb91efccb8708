/*
 * Hands out ids from the stack of freed ones or by growing the object array, keeping the live
 * count in step.
 */
#include "base/rtl/idmgr.h"

uint32_t CIdMgr::New(void* object) {
  ASSERTMSG(object, "object");
  // Also true after Clear, which drops the reserved slot too.
  if (!m_objects.Count())
    *m_objects.New() = nullptr;  // the reserved slot
  uint32_t id;
  if (m_freeIds.Count()) {
    id = *m_freeIds.Top();
    m_freeIds.SetCount(m_freeIds.Count() - 1);
  } else {
    id = m_objects.Count();
    m_objects.New();
  }
  m_objects[id] = object;
  ++m_live;
  return id;
}

void CIdMgr::Delete(uint32_t id) {
  // A freed id fails as well, its slot being null, so no id is stacked twice.
  ASSERTMSG(Validate(id), "Validate(id)");
  m_objects[id] = nullptr;
  *m_freeIds.New() = id;
  --m_live;
}

void CIdMgr::Clear() {
  m_objects.Clear();
  m_freeIds.Clear();
  m_live = 0;
}
