// The stream of a model that names the animation files it was expanded
// without (mdlwait.h), and the loader's check of it.
#include "engine/model/mdlwait.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"

namespace {

// Stores the file ids a model waits for as little-endian 32-bit words and reads them back, so the
// reader and the writer must change together. The arrival check reads the list afresh on every
// call and probes each id by opening its streams; no state is held in memory between calls.
uint32_t L32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

HFile Open(uint32_t fileId, unsigned stream, unsigned flags) {
  wchar_t name[4];
  FileIdStreamToName(fileId, stream, name);
  return FileOpenPath(name, flags, nullptr);
}

bool Exists(uint32_t fileId, unsigned stream) {
  HFile f = Open(fileId, stream, FILE_OPEN_READ);
  FileClose(f);
  return f != nullptr;
}

}  // namespace

bool MdlFileArrived(uint32_t fileId) { return Exists(fileId, 2) || Exists(fileId, 0); }

std::vector<uint32_t> MdlWaitRead(uint32_t modelId) {
  std::vector<uint32_t> ids;
  HFile f = Open(modelId, MDL_WAIT_STREAM, FILE_OPEN_READ);
  if (!f)
    return ids;
  uint32_t       bytes = 0;
  const uint8_t* data  = static_cast<const uint8_t*>(FileReadAll(f, &bytes));
  if (data && bytes) {
    uint32_t count = bytes >= 4 ? L32(data) : 0;
    // The size must match exactly: a count of 2 needs 4 + 2 * 4 = 12 bytes. Testing for fewer than
    // 4 bytes comes first, as the count is then only a placeholder 0.
    if (bytes < 4 || count > MDL_WAIT_MAX || bytes != 4 + (uint64_t)count * 4) {
      LogMsg(2, "Model: the list of animation files %#x waits for is damaged (%u bytes); ignored", modelId, bytes);
    } else {
      for (uint32_t i = 0; i < count; ++i)
        ids.push_back(L32(data + 4 + (size_t)i * 4));
    }
  }
  // The buffer is released through its file handle, so this comes before the close.
  if (data)
    FileFreeBuffer(f, data);
  FileClose(f);
  return ids;
}

bool MdlWaitWrite(uint32_t modelId, const std::vector<uint32_t>& ids) {
  // With no ids, the stored list is read first, and a stream is opened for writing only if there
  // are ids to clear.
  if (ids.empty() && MdlWaitRead(modelId).empty())
    return true;
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back((uint8_t)(v >> (8 * i)));
  };
  // No ids leaves the buffer without even a count, and the reader takes zero bytes as waiting for
  // nothing, without logging.
  if (!ids.empty()) {
    put((uint32_t)ids.size());
    for (uint32_t id : ids)
      put(id);
  }
  HFile f  = Open(modelId, MDL_WAIT_STREAM, FILE_OPEN_WRITE);
  bool  ok = f && FileWriteAll(f, out.data(), (uint32_t)out.size());
  FileClose(f);
  if (!ok)
    LogMsg(2, "Model: the animation files %#x waits for could not be written", modelId);
  return ok;
}

bool MdlWaitArrived(uint32_t modelId) {
  // One arrival is enough; the list itself stays as it was.
  for (uint32_t id : MdlWaitRead(modelId)) {
    if (MdlFileArrived(id)) {
      LogMsg(1, "Model: %#x is expanded again: animation file %#x, which it names, has arrived", modelId, id);
      return true;
    }
  }
  return false;
}
