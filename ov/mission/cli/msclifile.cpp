// The mission client's files in the data archive, whole by id.
#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/mission/cli/mscliint.h"

// Wraps the archive calls so that callers need only a file id: reading and writing each open a
// handle, move the whole content in one call and close it again, with no state kept between calls.
bool MissionCliFileRead(uint32_t fileId, CArray<uint8_t>* out) {
  unsigned error = 0;
  HFile    f     = FileOpenId(fileId, FILE_OPEN_READ, &error);
  if (!f)
    return false;
  uint32_t    bytes = 0;
  const void* data  = FileReadAll(f, &bytes);
  if (data) {
    // Replaces what the caller's array held; after a failed open or read the array is left as it
    // was.
    out->SetCount(0);
    out->Add(bytes, static_cast<const uint8_t*>(data));
  }
  FileFreeBuffer(f, data);
  FileClose(f);
  return data != nullptr;
}

bool MissionCliFileWrite(uint32_t fileId, const void* data, uint32_t bytes) {
  unsigned error = 0;
  HFile    f     = FileOpenId(fileId, FILE_OPEN_WRITE, &error);
  const bool ok  = f && FileWriteAll(f, data, bytes);
  if (!ok)
    LogMsg(2, "MissionCli: cannot write archive file %u (%u)", fileId, error);
  if (f)
    FileClose(f);
  return ok;
}

void MissionCliFileDelete(uint32_t fileId) { FileDelete(nullptr, fileId); }

bool MissionCliFileIdRange(uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
  return FileGetIdRange(nullptr, fileId, lowest, highest);
}
