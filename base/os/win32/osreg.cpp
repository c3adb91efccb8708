// Registry wrappers: wide system calls, or the narrow ones (names and
// strings of at most MAX_PATH characters) in narrow-API mode.
#include "base/os/reg.h"

#include <windows.h>

#include <cstring>

#include "base/os/codepage.h"
#include "base/rtl/err.h"
#include "base/rtl/str.h"

namespace {

// The program's keys are the 32-bit view's on every build.
constexpr REGSAM kView = KEY_WOW64_32KEY;

class Narrow {
 public:
  // Null becomes an empty string, and a registry value with an empty name is the key's default
  // value. The buffer lasts as long as the object, so a temporary covers just the call it is
  // passed to.
  explicit Narrow(const wchar_t* text) { OsStrToNarrow(m_text, text ? text : L"", MAX_PATH); }
  const char* Get() const { return m_text; }

 private:
  char m_text[MAX_PATH];
};

HKEY Key(void* key) { return static_cast<HKEY>(key); }

}  // namespace

void* OsRegOpenKey(void* root, const wchar_t* keyName, uint32_t access) {
  ASSERTMSG(root, "key");
  ASSERTMSG(keyName, "keyName");
  HKEY key = nullptr;
  // The 32-bit view is added here, so callers pass plain access rights and cannot end up in the
  // other view by forgetting it.
  LONG result = OsIsAnsiMode() ? RegOpenKeyExA(Key(root), Narrow(keyName).Get(), 0, access | kView, &key)
                               : RegOpenKeyExW(Key(root), keyName, 0, access | kView, &key);
  // The reason for a failure is dropped. Closing, querying, setting and deleting values all accept
  // a null key, so callers may carry on without a check; the root for opening or creating must not
  // be null.
  return result == ERROR_SUCCESS ? key : nullptr;
}

void* OsRegCreateKey(void* root, const wchar_t* keyName, uint32_t access) {
  ASSERTMSG(root, "key");
  ASSERTMSG(keyName, "keyName");
  HKEY key = nullptr;
  // An existing key is simply opened, and the caller is not told which of the two happened. The
  // option 0 makes a new key persistent, so it survives a restart.
  LONG result = OsIsAnsiMode() ? RegCreateKeyExA(Key(root), Narrow(keyName).Get(), 0, nullptr, 0, access | kView,
                                                 nullptr, &key, nullptr)
                               : RegCreateKeyExW(Key(root), keyName, 0, nullptr, 0, access | kView, nullptr, &key,
                                                 nullptr);
  return result == ERROR_SUCCESS ? key : nullptr;
}

void OsRegClose(void* key) {
  if (key)
    RegCloseKey(Key(key));
}

long OsRegDeleteKey(void* root, const wchar_t* keyName) {
  ASSERTMSG(keyName, "keyName");
  // A null root gives 0, the same value as ERROR_SUCCESS, so callers cannot tell it from a real
  // deletion.
  if (!root)
    return 0;
  if (OsIsAnsiMode())
    return RegDeleteKeyA(Key(root), Narrow(keyName).Get());
  // The view is chosen by RegDeleteKeyExW where the system has it.
  typedef LONG(WINAPI * DeleteKeyEx)(HKEY, const wchar_t*, REGSAM, DWORD);
  // Looked up once, on the first wide-mode call, and kept for later ones; it is null where the
  // system lacks the function.
  static DeleteKeyEx deleteEx = reinterpret_cast<DeleteKeyEx>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
  // Neither system function deletes a key that still has subkeys, so callers must remove those
  // first.
  return deleteEx ? deleteEx(Key(root), keyName, kView, 0) : RegDeleteKeyW(Key(root), keyName);
}

void OsRegDeleteValue(void* key, const wchar_t* value) {
  ASSERTMSG(value, "value");
  if (!key)
    return;
  if (OsIsAnsiMode())
    RegDeleteValueA(Key(key), Narrow(value).Get());
  else
    RegDeleteValueW(Key(key), value);
}

void OsRegQueryString(void* key, const wchar_t* value, unsigned chars, wchar_t* string) {
  ASSERTMSG(value, "value");
  ASSERTMSG(chars, "chars");
  ASSERTMSG(string, "string");
  // Emptied before anything can fail, so a null key, a missing value or a wrong type reads as an
  // empty string.
  string[0] = 0;
  if (!key)
    return;
  DWORD type = 0;
  if (OsIsAnsiMode()) {
    char narrow[MAX_PATH * 4];
    // One byte is allowed per wanted character, up to the 1040 of the local buffer. A longer value
    // makes the query fail, which yields an empty string and not a cut one.
    DWORD bytes = chars < sizeof(narrow) ? chars : sizeof(narrow);
    if (RegQueryValueExA(Key(key), Narrow(value).Get(), nullptr, &type, reinterpret_cast<BYTE*>(narrow), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
      return;
    // The data need not be terminated: end it at the returned length.
    DWORD limit = chars < sizeof(narrow) ? chars : sizeof(narrow);
    // bytes now holds the size of the stored data. Three bytes "abc" without a terminator get one
    // at index 3; if all ten of ten bytes were filled, index 9 is overwritten to end the text.
    narrow[bytes < limit ? bytes : limit - 1] = 0;
    OsStrToWide(string, narrow, chars);
    return;
  }
  DWORD bytes = chars * sizeof(wchar_t);
  if (RegQueryValueExW(Key(key), value, nullptr, &type, reinterpret_cast<BYTE*>(string), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ) {
    // Needed a second time: the wide query writes straight into the caller's buffer, so a value of
    // another type has already left its bytes there.
    string[0] = 0;
    return;
  }
  // Dividing drops an odd last byte: 7 bytes count as 3 characters. Data that fills the buffer
  // loses its last character to the terminator, and data that already had one just gets another
  // behind it.
  unsigned length = bytes / sizeof(wchar_t);
  string[length < chars ? length : chars - 1] = 0;
}

bool OsRegQueryDword(void* key, const wchar_t* value, uint32_t* result) {
  ASSERTMSG(value, "value");
  ASSERTMSG(result, "result");
  // With a null key result is left untouched, whereas a failed query sets it to 0. Callers that
  // want a default should go by the return value.
  if (!key)
    return false;
  DWORD type = 0, data = 0, bytes = sizeof(data);
  LONG status = OsIsAnsiMode()
                    ? RegQueryValueExA(Key(key), Narrow(value).Get(), nullptr, &type, reinterpret_cast<BYTE*>(&data),
                                       &bytes)
                    : RegQueryValueExW(Key(key), value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes);
  // The type alone is not enough, since the registry does not enforce a size of four bytes for
  // REG_DWORD data.
  if (status != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof(data)) {
    *result = 0;
    return false;
  }
  *result = data;
  return true;
}

bool OsRegSetString(void* key, const wchar_t* value, const wchar_t* string) {
  ASSERTMSG(value, "value");
  ASSERTMSG(string, "string");
  if (!key)
    return false;
  if (OsIsAnsiMode()) {
    // Kept in a named object because both the pointer and the length are taken from the converted
    // text, whose length may differ from that of the wide one.
    Narrow narrow(string);
    return RegSetValueExA(Key(key), Narrow(value).Get(), 0, REG_SZ, reinterpret_cast<const BYTE*>(narrow.Get()),
                          (DWORD)strlen(narrow.Get()) + 1) == ERROR_SUCCESS;
  }
  // The size is in bytes and includes the terminator: "abc" is stored as 4 characters, 8 bytes.
  return RegSetValueExW(Key(key), value, 0, REG_SZ, reinterpret_cast<const BYTE*>(string),
                        (DWORD)((wcslen(string) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool OsRegSetDword(void* key, const wchar_t* value, uint32_t data) {
  ASSERTMSG(value, "value");
  if (!key)
    return false;
  DWORD dword = data;
  LONG status = OsIsAnsiMode() ? RegSetValueExA(Key(key), Narrow(value).Get(), 0, REG_DWORD,
                                                reinterpret_cast<const BYTE*>(&dword), sizeof(dword))
                               : RegSetValueExW(Key(key), value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword),
                                                sizeof(dword));
  return status == ERROR_SUCCESS;
}

void OsRegQueryProgramString(const wchar_t* programName, const wchar_t* valueName, wchar_t* dest, unsigned chars) {
  ASSERTMSG(programName, "programName");
  ASSERTMSG(valueName, "valueName");
  ASSERTMSG(dest, "dest");
  ASSERTMSG(chars, "chars");
  dest[0] = 0;
  wchar_t path[MAX_PATH];
  StrCopy(path, L"Software\\", MAX_PATH);
  StrCat(path, programName, MAX_PATH);
  void* key = OsRegOpenKey(OS_REG_LOCAL_MACHINE, path, OS_REG_READ);
  // The user's key is tried only when the machine's key cannot be opened. If the machine's key
  // exists but lacks the value, dest stays empty and the user's key is not consulted.
  if (!key)
    key = OsRegOpenKey(OS_REG_CURRENT_USER, path, OS_REG_READ);
  if (!key)
    return;
  OsRegQueryString(key, valueName, chars, dest);
  OsRegClose(key);
}
