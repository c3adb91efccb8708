#pragma once
// The named-thread list lock, shared by the watchdog's reports.
#include "base/os/critsect.h"

extern CStaticCritSect s_threadListLock;
