/*
 * Puts one level of indirection between the Exe functions and the back end that carries them out.
 * A static initialiser allocates the thread-local slot, then fills s_api. After that the wrappers
 * check arguments where needed and jump through the table. Opening a file or connecting a socket
 * first calls initialize, and the exit hook calls destroy.
 */
#pragma once
// The platform function table: 30 operations in a fixed slot order, filled
// once by W9xApiInit during static initialisation and only read afterwards.

#include <winsock2.h>
#include <windows.h>

#include <cstdint>

#include "base/os/exe.h"

struct ExeApi {
  void (*quit)();                                                            // 0
  void (*run)();                                                             // 1
  void (*initialize)();                                                      // 2
  // The argument bounds the wait for threads to end: the exit hook passes INFINITE on the main
  // thread and 500 on others.
  void (*destroy)(unsigned ms);                                              // 3
  void (*sleep)(unsigned ms);                                                // 4
  // Reserved slots hold their positions so that the numbers of the slots after them stay the same.
  void (*reserved5)();                                                       // 5
  void* (*ioAlloc)(size_t bytes);                                            // 6
  void (*ioFree)(void* buffer);                                              // 7
  // The results come back through error, size and time; param is the caller's own value. The
  // wrapper has already run initialize when it gets here.
  ExeFile* (*fileOpen)(const wchar_t* path, ExeFileNotifyProc proc, unsigned* error, unsigned flags,
                       unsigned ignored, void* param, uint64_t* size, uint64_t* time);  // 8
  // Takes separate access, disposition, sharing and attribute words where fileOpen has a single
  // flags word.
  ExeFile* (*fileOpenEx)(const wchar_t* path, ExeFileNotifyProc proc, unsigned* error, DWORD access,
                         DWORD disposition, DWORD sharing, DWORD attributes, void* param, uint64_t* size,
                         uint64_t* time);                                    // 9
  void (*fileClose)(ExeFile* file, uint64_t truncateSize);                   // 10
  uint32_t (*fileRead)(ExeFile* file, uint64_t offset, void* buffer, uint32_t bytes, unsigned flags,
                       uint32_t value, ExeFileStatus* status);               // 11
  uint32_t (*fileWrite)(ExeFile* file, uint64_t offset, const void* buffer, uint32_t bytes, unsigned flags,
                        uint32_t value, ExeFileStatus* status);              // 12
  uint32_t (*fileFlush)(ExeFile* file, uint64_t truncateSize, bool notify, uint32_t value);  // 13
  unsigned (*reserved14)();                                                  // 14
  unsigned (*fileWait)(ExeFile* file, uint32_t key, unsigned ms);            // 15
  uint32_t (*fileQueueNotify)(ExeFile* file, bool notify, uint32_t value);   // 16
  void (*fileSetTime)(ExeFile* file, uint64_t time);                         // 17
  // ExeSockConnect passes 0 for the three ignored arguments, so callers of the wrapper never see
  // them.
  unsigned (*socketConnect)(uint32_t* connectId, const ExeAddr* addr, ExeSockNotifyProc notify,
                            uint32_t param, const void* data, unsigned bytes, unsigned ignored0,
                            unsigned ignored1, unsigned ignored2, unsigned sendBufSize,
                            unsigned recvBufSize);                           // 18
  void (*socketCancelConnect)(ExeSockNotifyProc notify, uint32_t connectId);  // 19
  unsigned (*socketSend)(ExeSocket* socket, const void* data, unsigned bytes);  // 20
  unsigned (*socketSendNotify)(ExeSocket* socket, const void* data, unsigned bytes, uint32_t value);  // 21
  void (*socketDisconnect)(ExeSocket* socket, bool notify);                  // 22
  void (*socketDelete)(ExeSocket* socket);                                   // 23
  void (*socketSetNotifyProc)();                                             // 24
  void (*reserved25)();                                                      // 25
  void (*socketSetNagle)(ExeSocket* socket, bool on);                        // 26
  unsigned (*reserved27)();                                                  // 27
  void (*reserved28)();                                                      // 28
  void (*reserved29)();                                                      // 29
};
// Stops the build when a slot is added or removed: 30 pointers take 120 bytes with 4-byte pointers
// and 240 with 8-byte ones. Two swapped slots would still pass, so the order needs care.
static_assert(sizeof(ExeApi) == 30 * sizeof(void*));

// Static storage starts zeroed, so every slot is null until W9xApiInit runs. The initialiser
// relies on this to assert that the table has not been filled before.
extern ExeApi s_api;
// Thread-local flag that forbids waiting (1 on a worker outside its idle
// procedures); -1 when not allocated.
extern DWORD s_tlsFailWaitCall;

// Fills every slot (the Windows back end).
void W9xApiInit(ExeApi* api);

// Fatal platform error: the text, formatted into 256 characters, goes to the
// assertion handler without file or line.
[[noreturn]] void ExeFatal(const char* format, ...);
