/*
 * Keeps a Windows CRITICAL_SECTION in the raw storage of CCritSect; init must precede every other
 * call.
 */
#include "base/os/critsect.h"

#include <windows.h>

// With less storage, initialisation would write past the object.
static_assert(sizeof(CRITICAL_SECTION) <= sizeof(CCritSect::m_storage));

static CRITICAL_SECTION* Cs(CCritSect* lock) { return reinterpret_cast<CRITICAL_SECTION*>(lock->m_storage); }

void CritSectInit(CCritSect* lock) { InitializeCriticalSection(Cs(lock)); }
void CritSectDestroy(CCritSect* lock) { DeleteCriticalSection(Cs(lock)); }
void CritSectEnter(CCritSect* lock) { EnterCriticalSection(Cs(lock)); }
void CritSectLeave(CCritSect* lock) { LeaveCriticalSection(Cs(lock)); }
