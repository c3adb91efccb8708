// Guarded calls through frame-based exception handling, which mingw's
// compilers offer no keywords for: on x86_64 a small trampoline declares a
// scope for the system's C scope handler; on i686 a handler record is linked
// into the thread's handler chain around the call.
#include "base/os/guard.h"

#include <windows.h>

namespace {
struct GuardRecord {
  OsGuardFilter filter;
  void* filterParam;
  DWORD code;
#if defined(__i386__)
  void* jump[5];
#endif
};
}  // namespace

static int GuardFilter(GuardRecord* record, EXCEPTION_POINTERS* pointers) {
  int answer = record->filter ? record->filter(pointers, record->filterParam) : OS_GUARD_EXECUTE_HANDLER;
  if (answer > 0) {
    record->code = pointers->ExceptionRecord->ExceptionCode;
    return OS_GUARD_EXECUTE_HANDLER;
  }
  return answer < 0 ? OS_GUARD_CONTINUE_EXECUTION : OS_GUARD_CONTINUE_SEARCH;
}

#if defined(__x86_64__)

// The trampoline keeps the guard record at 32 bytes above its frame base
// (the establisher frame), where the scope filter finds it.
extern "C" LONG OvGuardScopeFilter(EXCEPTION_POINTERS* pointers, void* establisherFrame) {
  GuardRecord* record = *reinterpret_cast<GuardRecord**>(static_cast<char*>(establisherFrame) + 32);
  return GuardFilter(record, pointers);
}

// int OvGuardTrampoline(void (*proc)(void*), void* param, GuardRecord* record):
// 1 after a normal return, 0 when the scope handler unwound to the landing.
extern "C" int OvGuardTrampoline(void (*proc)(void*), void* param, GuardRecord* record);
asm(R"(
  .text
  .p2align 4
  .globl OvGuardTrampoline
  .def OvGuardTrampoline; .scl 2; .type 32; .endef
  .seh_proc OvGuardTrampoline
OvGuardTrampoline:
  subq $40, %rsp
  .seh_stackalloc 40
  .seh_endprologue
  movq %r8, 32(%rsp)
  movq %rcx, %rax
  movq %rdx, %rcx
.LOvGuardBegin:
  callq *%rax
  nop
.LOvGuardEnd:
  movl $1, %eax
  addq $40, %rsp
  retq
.LOvGuardLand:
  xorl %eax, %eax
  addq $40, %rsp
  retq
  .seh_handler __C_specific_handler, @except
  .seh_handlerdata
  .long 1
  .rva .LOvGuardBegin, .LOvGuardEnd, OvGuardScopeFilter, .LOvGuardLand
  .text
  .seh_endproc
)");

bool OsGuardedCall(void (*proc)(void*), void* param, OsGuardFilter filter, void* filterParam, uint32_t* code) {
  GuardRecord record{filter, filterParam, 0};
  bool returned = OvGuardTrampoline(proc, param, &record) != 0;
  if (code)
    *code = returned ? 0 : record.code;
  return returned;
}

#elif defined(__i386__)

namespace {
// A handler record of the thread's chain (fs:0), extended by our guard record.
struct ChainFrame {
  ChainFrame* prev;
  void* handler;
  GuardRecord* record;
};
}  // namespace

static EXCEPTION_DISPOSITION __cdecl GuardChainHandler(EXCEPTION_RECORD* exception, void* frame, CONTEXT* context,
                                                      void*) {
  if (exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
    return ExceptionContinueSearch;
  ChainFrame* chain = static_cast<ChainFrame*>(frame);
  EXCEPTION_POINTERS pointers{exception, context};
  int answer = GuardFilter(chain->record, &pointers);
  if (answer < 0)
    return ExceptionContinueExecution;
  if (answer == 0)
    return ExceptionContinueSearch;
  // Let the handlers of the abandoned frames run their unwind code; our
  // record is then the head of the chain again.
  RtlUnwind(frame, nullptr, exception, nullptr);
  __builtin_longjmp(chain->record->jump, 1);
}

static ChainFrame* ChainHead() {
  ChainFrame* head;
  asm volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

static void SetChainHead(ChainFrame* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

__attribute__((noinline)) static bool GuardCall(void (*proc)(void*), void* param, GuardRecord* record) {
  volatile ChainFrame chain;
  chain.prev = ChainHead();
  chain.handler = reinterpret_cast<void*>(&GuardChainHandler);
  chain.record = record;
  if (__builtin_setjmp(record->jump) == 0) {
    SetChainHead(const_cast<ChainFrame*>(&chain));
    proc(param);
    SetChainHead(chain.prev);
    return true;
  }
  SetChainHead(chain.prev);
  return false;
}

bool OsGuardedCall(void (*proc)(void*), void* param, OsGuardFilter filter, void* filterParam, uint32_t* code) {
  GuardRecord record{filter, filterParam, 0, {}};
  bool returned = GuardCall(proc, param, &record);
  if (code)
    *code = returned ? 0 : record.code;
  return returned;
}

#else
#error "guarded calls are built for x86_64 and i686"
#endif
