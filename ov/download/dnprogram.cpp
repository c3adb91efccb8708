/*
 * Loads a program image from the archive and hands it on only once its signature trailer verifies,
 * and probes whether files can be created beside a program. Both log their failures, and neither
 * leaves a file handle open.
 */
#include "ov/download/dnprogram.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "net/services/signverify.h"

namespace {

// The path with the extension of its file name replaced (the separators kept).
void ReplaceExtension(wchar_t* dest, const wchar_t* path, const wchar_t* ext) {
  // A separator forgets an earlier dot, so a dot in a folder name is no extension: "C:\a.b\Ov"
  // becomes "C:\a.b\Ov.tmp", and "C:\a.b\Ov.exe" gives the same.
  const wchar_t* dot = nullptr;
  for (const wchar_t* c = path; *c; ++c)
    if (*c == L'.')
      dot = c;
    else if (*c == L'\\' || *c == L'/')
      dot = nullptr;
  unsigned stem = dot ? (unsigned)(dot - path) : StrLen(path);
  StrPrintf(dest, MAX_PATH, L"%.*s%s", (int)stem, path, ext);
}

}  // namespace

bool DnProgramLoad(uint32_t fileId, CArray<uint8_t>* image) {
  // Emptied before anything can fail, so a false return leaves no bytes of an earlier image with
  // the caller.
  image->SetCount(0);
  unsigned error = 0;
  HFile file = FileOpenIdStream(nullptr, fileId, 0, FILE_OPEN_READ, &error);
  if (!file) {
    LogMsg(3, "Update: the program file %#x does not open (%u)", fileId, error);
    return false;
  }
  uint32_t bytes = 0;
  const void* data = FileReadAll(file, &bytes);
  uint32_t content = 0;
  bool ok = data && SignVerifyTrailer(data, bytes, &content);
  if (ok)
    image->Add(content, static_cast<const uint8_t*>(data));
  else
    LogMsg(3, "Update: the program file %#x is not signed with the project key; it is not run", fileId);
  if (data)
    FileFreeBuffer(file, data);
  FileClose(file);
  return ok;
}

unsigned DnProgramProbeWritable(const wchar_t* programPath) {
  unsigned error = 0;
  for (const wchar_t* ext : {L".tmp", L".000"}) {
    wchar_t path[MAX_PATH];
    ReplaceExtension(path, programPath, ext);
    error = 0;
    HFile file = FileOpenPath(path, FILE_OPEN_WRITE, &error);
    if (file) {
      FileClose(file);
      FileDeletePath(path, nullptr);
      return 0;
    }
    LogMsgW(2, L"Update: %s cannot be written (%u)", path, error);
  }
  return error;
}
