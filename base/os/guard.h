#pragma once
// Guarded calls: run a procedure and catch a structured exception that it
// raises and does not handle itself (an access violation, say) instead of
// letting it end the process.

#include <cstdint>

// Answers of a guard filter, as the system's exception filters give them.
enum : int {
  OS_GUARD_CONTINUE_EXECUTION = -1,  // resume where the exception was raised
  OS_GUARD_CONTINUE_SEARCH    = 0,   // not ours: let outer handlers see it
  OS_GUARD_EXECUTE_HANDLER    = 1,   // end the guarded call
};

// exceptionPointers is the system's exception-pointers record.
typedef int (*OsGuardFilter)(void* exceptionPointers, void* param);

// Calls proc(param). Returns true when it returned normally; false when an
// exception ended it, with the exception's code in *code (may be null).
// Without a filter every exception ends the call. Frames of the guarded
// call are abandoned without running destructors: guard C-style calls only.
bool OsGuardedCall(void (*proc)(void*), void* param, OsGuardFilter filter, void* filterParam,
                   uint32_t* code);
