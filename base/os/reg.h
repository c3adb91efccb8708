#pragma once
// Registry wrappers of the platform layer. Keys are opaque handles (HKEY);
// required arguments are asserted, a null key is accepted where noted and
// errors show only in the result. The program's own keys live in the 32-bit
// view, so the 32- and 64-bit builds see the same install.

#include <cstdint>

// Root keys and access rights with their system values.
#define OS_REG_CLASSES_ROOT  ((void*)(intptr_t)(int32_t)0x80000000)
#define OS_REG_CURRENT_USER  ((void*)(intptr_t)(int32_t)0x80000001)
#define OS_REG_LOCAL_MACHINE ((void*)(intptr_t)(int32_t)0x80000002)
enum : uint32_t {
  OS_REG_READ       = 0x20019,  // KEY_READ
  OS_REG_ALL_ACCESS = 0xF003F,  // KEY_ALL_ACCESS
};

// The key, or null.
void* OsRegOpenKey(void* root, const wchar_t* keyName, uint32_t access);
// Creates the key (with missing parents) or opens it; the key or null.
void* OsRegCreateKey(void* root, const wchar_t* keyName, uint32_t access);
void  OsRegClose(void* key);
// Deletes a key without subkeys; the system result (0 success). A null
// root does nothing and returns 0.
long  OsRegDeleteKey(void* root, const wchar_t* keyName);
void  OsRegDeleteValue(void* key, const wchar_t* value);
// A string value (REG_SZ only) of at most chars - 1 characters, always
// terminated; empty for a null key, a failed read, another type or data that
// does not fit.
void  OsRegQueryString(void* key, const wchar_t* value, unsigned chars, wchar_t* string);
// A REG_DWORD of exactly 4 bytes: *result = the value, true. A null key
// returns false with *result unchanged; anything else sets *result = 0.
bool  OsRegQueryDword(void* key, const wchar_t* value, uint32_t* result);
// Write a value; false for a null key or a failed write.
bool  OsRegSetString(void* key, const wchar_t* value, const wchar_t* string);
bool  OsRegSetDword(void* key, const wchar_t* value, uint32_t data);
// The string value of "Software\<program>" under HKEY_LOCAL_MACHINE, else
// under HKEY_CURRENT_USER; empty when neither key exists.
void  OsRegQueryProgramString(const wchar_t* programName, const wchar_t* valueName, wchar_t* dest, unsigned chars);
