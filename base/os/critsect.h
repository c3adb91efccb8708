#pragma once
// CCritSect: the lock of every module. Recursive per thread, no time-out.

#include <cstdint>

struct CCritSect {
  alignas(8) unsigned char m_storage[64];
};

void CritSectInit(CCritSect* lock);
void CritSectDestroy(CCritSect* lock);
void CritSectEnter(CCritSect* lock);
void CritSectLeave(CCritSect* lock);

// A static lock built by its constructor before main and destroyed at exit.
class CStaticCritSect : public CCritSect {
 public:
  CStaticCritSect() { CritSectInit(this); }
  ~CStaticCritSect() { CritSectDestroy(this); }
  CStaticCritSect(const CStaticCritSect&) = delete;
  CStaticCritSect& operator=(const CStaticCritSect&) = delete;
};

// Holds a lock for the life of a scope.
class CCritSectScope {
 public:
  explicit CCritSectScope(CCritSect* lock) : m_lock(lock) { CritSectEnter(lock); }
  ~CCritSectScope() { CritSectLeave(m_lock); }
  CCritSectScope(const CCritSectScope&) = delete;
  CCritSectScope& operator=(const CCritSectScope&) = delete;
 private:
  CCritSect* m_lock;
};
