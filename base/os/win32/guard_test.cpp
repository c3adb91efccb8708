/*
 * Checks that a guarded call turns a fault or a raised exception into a false result with its
 * code, and lets normal returns through. Small procedures that fault, raise or return run under
 * OsGuardedCall, alone or nested, with no filter, a counting one or a declining one.
 */
#include "base/os/guard.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Volatile keeps the compiler from dropping the null access, so the fault really occurs at run
// time.
void ReadNull(void* out) { *static_cast<volatile int*>(out) = *static_cast<volatile int*>(nullptr); }
void WriteNull(void*) { *static_cast<volatile int*>(nullptr) = 1; }
void Returns(void* out) { *static_cast<int*>(out) = 42; }

// An exception the callee handles itself never reaches the guard.
void InnerGuarded(void* out) {
  uint32_t code = 0;
  bool returned = OsGuardedCall(WriteNull, nullptr, nullptr, nullptr, &code);
  *static_cast<uint32_t*>(out) = returned ? 1 : code;
}

int CountingFilter(void* pointers, void* param) {
  auto* p = static_cast<EXCEPTION_POINTERS*>(pointers);
  ++*static_cast<int*>(param);
  return p->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION ? OS_GUARD_EXECUTE_HANDLER
                                                                          : OS_GUARD_CONTINUE_SEARCH;
}

int Decline(void*, void*) { return OS_GUARD_CONTINUE_SEARCH; }

void RaiseCustom(void*) { RaiseException(0xE0001234, 0, 0, nullptr); }

}  // namespace

TEST(Guard, CatchesAccessViolationsAndPassesNormalReturns) {
  // Starts at a value other than 0 to show that a normal return writes the code too.
  uint32_t code = 7;
  int value = 0;
  EXPECT_TRUE(OsGuardedCall(Returns, &value, nullptr, nullptr, &code));
  EXPECT_EQ(42, value);
  EXPECT_EQ(0u, code);

  EXPECT_FALSE(OsGuardedCall(ReadNull, &value, nullptr, nullptr, &code));
  EXPECT_EQ((uint32_t)EXCEPTION_ACCESS_VIOLATION, code);
  EXPECT_FALSE(OsGuardedCall(WriteNull, nullptr, nullptr, nullptr, &code));
  EXPECT_EQ((uint32_t)EXCEPTION_ACCESS_VIOLATION, code);
  // The thread goes on working normally after a caught exception.
  EXPECT_TRUE(OsGuardedCall(Returns, &value, nullptr, nullptr, nullptr));
}

TEST(Guard, NestedGuardsAndFilters) {
  uint32_t inner = 0, code = 0;
  // The outer call returns normally, as the inner guard has already dealt with the fault.
  EXPECT_TRUE(OsGuardedCall(InnerGuarded, &inner, nullptr, nullptr, &code));
  EXPECT_EQ((uint32_t)EXCEPTION_ACCESS_VIOLATION, inner);

  // The outer filter decides when the inner one declines.
  int calls = 0;
  struct Nest {
    static void Proc(void* param) {
      uint32_t c = 0;
      OsGuardedCall(RaiseCustom, nullptr, Decline, nullptr, &c);
      *static_cast<int*>(param) = -1;  // not reached
    }
  };
  int marker = 0;
  EXPECT_FALSE(OsGuardedCall(Nest::Proc, &marker, nullptr, nullptr, &code));
  EXPECT_EQ(0xE0001234u, code);
  // Still 0: the unwinding left Nest::Proc before its store.
  EXPECT_EQ(0, marker);

  EXPECT_FALSE(OsGuardedCall(ReadNull, &marker, CountingFilter, &calls, &code));
  // The filter is asked once per exception and not again during the unwinding.
  EXPECT_EQ(1, calls);
}
