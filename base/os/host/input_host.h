#pragma once
// Test controls of the host stand-in for the OS input records: tests queue
// records and messages and read back what the event system asked for.

#include "base/os/input.h"

void OsInputHostReset();
void OsInputHostPush(const OsInputRecord& record);
// The next pump reports a quit message after `messages` ordinary ones.
void OsInputHostQueueQuit(int messages);
void OsInputHostSetHideResult(int result);
bool OsInputHostCursorHidden();
int  OsInputHostShowCount();
void OsInputHostSetCapsLock(bool on);
