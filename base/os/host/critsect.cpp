/*
 * Builds a std::recursive_mutex in place inside the lock's raw storage, so the owning thread may
 * enter again and must leave once for each enter.
 */
#include "base/os/critsect.h"

#include <mutex>
#include <new>

static_assert(sizeof(std::recursive_mutex) <= sizeof(CCritSect::m_storage));

static std::recursive_mutex* Mx(CCritSect* lock) {
  return std::launder(reinterpret_cast<std::recursive_mutex*>(lock->m_storage));
}

void CritSectInit(CCritSect* lock) { new (lock->m_storage) std::recursive_mutex; }
void CritSectDestroy(CCritSect* lock) { Mx(lock)->~recursive_mutex(); }
void CritSectEnter(CCritSect* lock) { Mx(lock)->lock(); }
void CritSectLeave(CCritSect* lock) { Mx(lock)->unlock(); }
