// Stack walker over ImageHlp, loaded by name. Entry points the library lacks
// are replaced by stubs that answer 0.
#include "errwalk.h"

#include <dbghelp.h>
#include <cstring>

namespace {

// Loads the symbol library at run time and turns a thread context into a list of stack frames.
// ErrStackWalkerOpen fills the one static walker with entry points or stubs and starts the symbol
// handler; ErrStackWalk then steps StackWalk64 from frame to frame, and ErrStackWalkerClose undoes
// the opening. During a step the library calls back into FunctionTableAccess and ModuleBase, which
// first register the module holding the address. Those callbacks get no walker pointer and read
// the static one, so a walk has to fall between open and close.
typedef BOOL(WINAPI* SymInitializeProc)(HANDLE, PCSTR, BOOL);
typedef BOOL(WINAPI* SymCleanupProc)(HANDLE);
typedef BOOL(WINAPI* StackWalk64Proc)(DWORD, HANDLE, HANDLE, LPSTACKFRAME64, PVOID, PREAD_PROCESS_MEMORY_ROUTINE64,
                                      PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                                      PTRANSLATE_ADDRESS_ROUTINE64);

typedef DWORD64(WINAPI* SymLoadModule64Proc)(HANDLE, HANDLE, PCSTR, PCSTR, DWORD64, DWORD);

PVOID WINAPI NoFunctionTable(HANDLE, DWORD64) { return nullptr; }
DWORD64 WINAPI NoModuleBase(HANDLE, DWORD64) { return 0; }
// FALSE ends the loop of ErrStackWalk on its first test, so it reports 0 frames.
BOOL WINAPI NoStackWalk(DWORD, HANDLE, HANDLE, LPSTACKFRAME64 frame, PVOID, PREAD_PROCESS_MEMORY_ROUTINE64,
                        PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64, PTRANSLATE_ADDRESS_ROUTINE64) {
  memset(frame, 0, sizeof(*frame));
  return FALSE;
}

}  // namespace

struct ErrStackWalker {
  HMODULE library;
  HANDLE process;  // set once symbols are initialised
  char exeFolder[MAX_PATH];
  char exeName[MAX_PATH];
  SymCleanupProc symCleanup;
  StackWalk64Proc stackWalk64;
  PFUNCTION_TABLE_ACCESS_ROUTINE64 functionTableAccess64;
  PGET_MODULE_BASE_ROUTINE64 moduleBase64;
  SymLoadModule64Proc loadModule64;
};

static ErrStackWalker s_walker;

// Symbols start empty (reading every module of the process takes seconds);
// the module holding an address is loaded when the walk first reaches it.
static void LoadModuleAt(HANDLE process, DWORD64 address) {
  // A nonzero base means the module is already registered, so later addresses in it return here.
  if (s_walker.moduleBase64(process, address) || !s_walker.loadModule64)
    return;
  MEMORY_BASIC_INFORMATION info;
  // Only image mappings have a module file; heap, stack or generated code is left alone.
  if (!VirtualQuery(reinterpret_cast<void*>((uintptr_t)address), &info, sizeof(info)) || info.Type != MEM_IMAGE)
    return;
  char path[MAX_PATH];
  HMODULE module = static_cast<HMODULE>(info.AllocationBase);
  DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (!length || length >= MAX_PATH)
    return;
  s_walker.loadModule64(process, nullptr, path, nullptr, reinterpret_cast<uintptr_t>(module), 0);
}

static PVOID WINAPI FunctionTableAccess(HANDLE process, DWORD64 address) {
  // Must come before the query: the library finds unwind data only for modules it has been told
  // of.
  LoadModuleAt(process, address);
  return s_walker.functionTableAccess64(process, address);
}

static DWORD64 WINAPI ModuleBase(HANDLE process, DWORD64 address) {
  LoadModuleAt(process, address);
  return s_walker.moduleBase64(process, address);
}

template <typename T>
static T Lookup(HMODULE library, const char* name, T stub) {
  FARPROC proc = library ? GetProcAddress(library, name) : nullptr;
  return proc ? reinterpret_cast<T>(reinterpret_cast<void*>(proc)) : stub;
}

ErrStackWalker* ErrStackWalkerOpen() {
  ErrStackWalker* walker = &s_walker;
  memset(walker, 0, sizeof(*walker));
  DWORD length = GetModuleFileNameA(nullptr, walker->exeFolder, MAX_PATH);
  if (!length || length >= MAX_PATH)
    length = 0;
  walker->exeFolder[length] = 0;
  // With C:\app\ov.exe the length falls from 13 to 7, so the name copied is ov.exe and the folder
  // kept is C:\app\. The copy has to precede the cut, which overwrites the name's first character.
  while (length && walker->exeFolder[length - 1] != '\\' && walker->exeFolder[length - 1] != '/')
    --length;
  strcpy(walker->exeName, walker->exeFolder + length);
  walker->exeFolder[length] = 0;

  walker->library = LoadLibraryW(L"imagehlp.dll");
  walker->symCleanup = Lookup<SymCleanupProc>(walker->library, "SymCleanup", nullptr);
  walker->stackWalk64 = Lookup<StackWalk64Proc>(walker->library, "StackWalk64", NoStackWalk);
  walker->functionTableAccess64 =
      Lookup<PFUNCTION_TABLE_ACCESS_ROUTINE64>(walker->library, "SymFunctionTableAccess64", NoFunctionTable);
  walker->moduleBase64 = Lookup<PGET_MODULE_BASE_ROUTINE64>(walker->library, "SymGetModuleBase64", NoModuleBase);
  walker->loadModule64 = Lookup<SymLoadModule64Proc>(walker->library, "SymLoadModule64", nullptr);
  auto symInitialize = Lookup<SymInitializeProc>(walker->library, "SymInitialize", nullptr);
  typedef DWORD(WINAPI * SymSetOptionsProc)(DWORD);
  auto symSetOptions = Lookup<SymSetOptionsProc>(walker->library, "SymSetOptions", nullptr);
  if (symSetOptions)
    symSetOptions(SYMOPT_DEFERRED_LOADS);
  // FALSE keeps the handler from listing the modules itself. process is set only on success, and
  // it gates both the walk and the clean-up.
  if (symInitialize && symInitialize(GetCurrentProcess(), walker->exeFolder, FALSE))
    walker->process = GetCurrentProcess();
  return walker;
}

void ErrStackWalkerClose(ErrStackWalker* walker) {
  if (!walker)
    return;
  // symCleanup points into the library, so it has to run before FreeLibrary.
  if (walker->process && walker->symCleanup)
    walker->symCleanup(walker->process);
  if (walker->library)
    FreeLibrary(walker->library);
  // The cleared process makes a later walk return 0 and a second close do nothing.
  memset(walker, 0, sizeof(*walker));
}

unsigned ErrStackWalk(ErrStackWalker* walker, HANDLE thread, const CONTEXT* context, ErrStackFrame* frames,
                      unsigned maxFrames) {
  if (!walker || !walker->process)
    return 0;
  // StackWalk64 may update the context as it unwinds, so it gets a copy.
  CONTEXT copy = *context;
  STACKFRAME64 frame;
  memset(&frame, 0, sizeof(frame));
#if defined(_WIN64)
  DWORD machine = IMAGE_FILE_MACHINE_AMD64;
  frame.AddrPC.Offset = copy.Rip;
  frame.AddrStack.Offset = copy.Rsp;
  frame.AddrFrame.Offset = copy.Rbp;
#else
  DWORD machine = IMAGE_FILE_MACHINE_I386;
  frame.AddrPC.Offset = copy.Eip;
  frame.AddrStack.Offset = copy.Esp;
  frame.AddrFrame.Offset = copy.Ebp;
#endif
  frame.AddrPC.Mode = AddrModeFlat;
  frame.AddrStack.Mode = AddrModeFlat;
  frame.AddrFrame.Mode = AddrModeFlat;
  unsigned count = 0;
  // The count is tested first, so frames is never written past maxFrames. frame and copy carry the
  // position from one step to the next and must not be reset in between.
  while (count < maxFrames &&
         walker->stackWalk64(machine, walker->process, thread, &frame, &copy, nullptr, FunctionTableAccess, ModuleBase,
                             nullptr)) {
    if (!frame.AddrPC.Offset)
      break;
    ErrStackFrame& out = frames[count++];
    out.pc = frame.AddrPC.Offset;
    out.frame = frame.AddrFrame.Offset;
    out.ret = frame.AddrReturn.Offset;
    for (int i = 0; i < 4; ++i)
      out.args[i] = frame.Params[i];
  }
  return count;
}
