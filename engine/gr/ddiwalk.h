#pragma once
// The back end's walk over submitted records, free of any platform code so
// that every back end and the test recorder check records alike.

#include <cstdint>

#include "engine/gr/ddi.h"

// Runs one well-formed record; returns its result. For a draw batch the
// record spans the whole batch (its nested records included).
typedef int (*DdiDispatchProc)(void* param, const uint8_t* record, uint32_t bytes);

// Walks the records in order. A record must be at least 8 bytes, a multiple
// of 4 and lie within what remains (a draw batch's length likewise, at least
// its own 16 bytes); a malformed record stops the walk with a log line and
// result 9. Results 2 (lost) and 3 (reset wanted) count as accepted; the
// result is the first other failure, or 0.
int DdiWalk(const void* records, uint32_t byteCount, DdiDispatchProc dispatch, void* param);

// The one-thread rule: the first thread to submit owns the back end until
// DdiOwnerRelease; a submission from any other thread is fatal.
void DdiOwnerCheck();
void DdiOwnerRelease();
