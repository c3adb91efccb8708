#pragma once
// File and folder functions of the platform layer that call the wide system
// function, or in narrow-API mode the narrow one with the text converted
// through buffers of MAX_PATH characters. Platform-layer internal.

#include <windows.h>

HANDLE OsCreateFile(const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security, DWORD disposition,
                    DWORD flags, HANDLE templateFile);
BOOL   OsCreateDirectory(const wchar_t* path, SECURITY_ATTRIBUTES* security);
BOOL   OsRemoveDirectory(const wchar_t* path);
BOOL   OsDeleteFile(const wchar_t* path);
BOOL   OsMoveFile(const wchar_t* from, const wchar_t* to);
HANDLE OsFindFirstFile(const wchar_t* pattern, WIN32_FIND_DATAW* data);
BOOL   OsFindNextFile(HANDLE find, WIN32_FIND_DATAW* data);
DWORD  OsGetCurrentDirectory(DWORD chars, wchar_t* dir);
BOOL   OsSetCurrentDirectory(const wchar_t* dir);
DWORD  OsGetFileAttributes(const wchar_t* path);
BOOL   OsSetFileAttributes(const wchar_t* path, DWORD attributes);
DWORD  OsGetFullPathName(const wchar_t* path, DWORD chars, wchar_t* dest, wchar_t** filePart);
DWORD  OsGetModuleFileName(HMODULE module, wchar_t* dest, DWORD chars);
// The documents folder, created when missing; dest holds MAX_PATH characters.
HRESULT OsGetPersonalFolder(wchar_t* dest);
DWORD  OsGetTempPath(DWORD chars, wchar_t* dest);
