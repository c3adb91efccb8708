#pragma once
// The self-update's checks before a new program is run: the program file
// received from the file server must carry the project's signature, and the
// program folder must be writable. Windows-free.

#include <cstdint>

#include "base/rtl/array.h"

// Reads the program file (archive file id, stream 0) whole and verifies its
// signature trailer; true with the program image (trailer removed) in
// *image. False, logged, when the file does not open or does not verify.
bool DnProgramLoad(uint32_t fileId, CArray<uint8_t>* image);

// Creates, and removes again, the file the patcher writes beside the
// program: its name with the extension replaced by ".tmp" (when taken,
// ".000"). The file keeps the folder's default access. 0 when one could be
// created, else the file error of the last try (4: access denied).
unsigned DnProgramProbeWritable(const wchar_t* programPath);
