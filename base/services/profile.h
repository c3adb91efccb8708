#pragma once
// Profiles: sections of keys, each key a list of text values, read from
// INI-like text and written back as such. Several texts may be layered into
// one profile: later values overwrite earlier ones at the same index.
//
// Syntax: "[name]" opens a section; "key = v1, v2" sets values; ";" after a
// blank starts a comment; a double quote switches quoting on and off (inside
// quotes "," ";" and blanks are ordinary and a value may span lines). Keys
// before any header belong to the section named "". Names compare ignoring
// ASCII case.

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"

// Typed handles, released with HandleClose. An enumerator keeps its profile
// alive; releasing a profile closes the files added and not yet read.
DECLARE_HANDLE_TYPE(HProfile);
DECLARE_HANDLE_TYPE(HProfKeyEnum);
DECLARE_HANDLE_TYPE(HProfSectionEnum);

HProfile ProfileCreate();

// Opens a profile file for reading by path (a loose file or an archive file
// name) and queues it; false when it does not open. Queued files are read, in
// the order added, when the profile is next used. The file may be ANSI text
// or UTF-16 with a byte-order mark in either byte order.
bool     ProfileAddFile(HProfile profile, const wchar_t* path);

// Adds UTF-16 text that begins with U+FEFF (count code units). Text without
// the mark is refused with a logged error and adds nothing.
bool     ProfileAddText(HProfile profile, unsigned count, const wchar_t* text);
// Adds the bytes of a profile file: UTF-16 with a byte-order mark (either
// byte order), or else narrow text, widened byte by byte.
bool     ProfileAddBytes(HProfile profile, size_t bytes, const void* data);

// The value at the index when section, key, index and a non-empty value
// exist; otherwise the default. The text stays valid until the value changes.
const wchar_t* ProfileGetString(HProfile profile, const wchar_t* section, const wchar_t* key,
                                const wchar_t* defaultValue, unsigned index = 0);
// Numbers: "0x" hexadecimal, a leading 0 octal, else decimal. A value that
// does not parse logs a warning and gives the default; trailing characters
// other than blanks log a warning and the number is used.
uint32_t ProfileGetUnsigned(HProfile profile, const wchar_t* section, const wchar_t* key,
                            uint32_t defaultValue, unsigned index = 0);
int32_t  ProfileGetInt(HProfile profile, const wchar_t* section, const wchar_t* key,
                       int32_t defaultValue, unsigned index = 0);
float    ProfileGetFloat(HProfile profile, const wchar_t* section, const wchar_t* key,
                         float defaultValue, unsigned index = 0);

// Creates section and key as needed and stores a copy of the value. Names and
// values that the file syntax cannot express are refused (false, logged):
// section names with "]" or a line break; key names with "=", a line break,
// leading or trailing blanks, a first character "[" or ";", or ";" after a
// blank or U+FEFF; values with a double quote or a carriage return.
bool     ProfileSetString(HProfile profile, const wchar_t* section, const wchar_t* key,
                          const wchar_t* value, unsigned index = 0);
bool     ProfileSetUnsigned(HProfile profile, const wchar_t* section, const wchar_t* key,
                            uint32_t value, unsigned index = 0);

// Enumerators in insertion order; Next gives null at the end.
HProfKeyEnum     ProfileKeyEnumCreate(HProfile profile, const wchar_t* section);
const wchar_t*   ProfileKeyEnumNext(HProfKeyEnum enumerator);
HProfSectionEnum ProfileSectionEnumCreate(HProfile profile);
const wchar_t*   ProfileSectionEnumNext(HProfSectionEnum enumerator);

// Appends the written form: UTF-16 little-endian with U+FEFF, CR LF line
// ends; values are quoted where needed, so every stored value reads back.
void     ProfileWrite(HProfile profile, CArray<uint8_t>* out);
// Writes the written form as the whole file at path (a loose file or an
// archive file name). True only when the file then holds it; a failed write
// puts back what the file held before (or removes a file it created).
bool     ProfileSave(HProfile profile, const wchar_t* path);
