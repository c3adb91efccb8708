#pragma once
// Full paths, the program, documents and temporary folders, folder creation
// and removal, file enumeration and free disk space (wide paths of at most
// MAX_PATH characters; the narrow system functions are used in narrow-API
// mode, see base/os/codepage.h).

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/path.h"

// The full path of a path relative to the current folder; false and an
// empty output when the system fails or the result does not fit. dst may be path.
bool PathFromString(wchar_t* dst, const wchar_t* path, unsigned dstChars);
// The same relative to baseDir (the current folder is changed for the call:
// start-up use only, one thread).
bool PathFromStringInDir(wchar_t* dst, const wchar_t* path, unsigned dstChars, const wchar_t* baseDir);

// Full path of a module's file (module: HMODULE, none for the executable);
// empty on failure.
void PathGetModuleFile(void* module, wchar_t* dst, unsigned dstChars);
// PathGetProgramFile (base/rtl/path.h): the executable's full path.
// The program module's file: the executable's, as the module handle stays unset.
void PathGetProgramModuleFile(wchar_t* dst, unsigned dstChars);
// The user's documents folder, created when missing; 0 and an empty output
// on failure, else its length. dstChars must be at least MAX_PATH.
unsigned PathGetPersonalDir(wchar_t* dst, unsigned dstChars);
// The system's temporary folder, or "C:\temp\" when there is none.
void PathGetTempDir(wchar_t* dst, unsigned dstChars);
// Makes the program folder the current folder.
void OsInitFolders();

enum : unsigned {
  PATH_CREATE_PARENTS     = 1,  // also every missing parent (the root excepted)
  PATH_CREATE_REPORT_SOME = 2,  // an existing folder is reported (4)
  PATH_CREATE_SYSERR      = 4,  // return the system error code instead
  PATH_CREATE_FILE        = 8,  // the path names a file: create its folder
};
// 0 created (or existed); without PATH_CREATE_SYSERR: 1 failed, 2 access
// denied, 3 the path is a file, 4 existed (with PATH_CREATE_REPORT_SOME).
unsigned PathCreateDirectory(const wchar_t* path, unsigned flags);

enum : unsigned {
  PATH_REMOVE_PARENTS = 1,  // go on with the parents while they become empty
  PATH_REMOVE_FILE    = 8,  // the path names a file: remove its folder
};
// True when the folder itself was removed.
bool PathRemoveDirectory(const wchar_t* path, unsigned flags);

bool PathDeleteFile(const wchar_t* path);
// True when the path exists and is not a folder.
bool PathIsFile(const wchar_t* path);

enum : uint32_t {
  PATH_FIND_FILES   = 1,
  PATH_FIND_FOLDERS = 2,
  PATH_FIND_HIDDEN  = 4,
  PATH_FIND_SYSTEM  = 8,
  PATH_FIND_RECURSE = 16,  // also when the pattern contains "**"
};
struct PathFoundFile {
  uint32_t kind;       // PATH_FIND_FILES or _FOLDERS, with _HIDDEN, _SYSTEM
  uint64_t size;
  uint64_t lastWrite;  // file time
  wchar_t path[MAX_PATH];
};
// Appends the entries matching the pattern ("." and ".." never).
void PathFindFiles(CArray<PathFoundFile>* result, const wchar_t* pattern, uint32_t flags);

// Free bytes on the path's volume available to the caller; 0 on failure.
uint64_t OsGetDiskFree(const wchar_t* path);
