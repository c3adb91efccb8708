// Preloading: a named model file's expanded stream is read ahead and a
// hidden model of it kept, so that its records stay in the record table
// until a later ModelCreate finds them. Entries are trimmed, oldest asked
// first, down to 32; pending ones are never freed by the trim.
#include <list>
#include <unordered_map>

#include "base/rtl/exe/filemgr.h"
#include "engine/model/mdlint.h"
#include "engine/model/mdlpreload.h"

namespace {

constexpr uint32_t PRELOAD_KEEP = 32;

struct Entry {
  uint32_t fileId = 0;
  HFile    file   = nullptr;  // stream 2 while its read runs
  HModel   model  = nullptr;
};

// The recent list (least recently asked for first) owns the entries; the
// table finds them by file id.
std::list<Entry>                                         s_recent;
std::unordered_map<uint32_t, std::list<Entry>::iterator> s_table;
bool (*s_readComplete)(HFile) = FileIsReadComplete;

void TryFinish(Entry* e) {
  if (e->model || !e->file || !s_readComplete(e->file))
    return;
  wchar_t name[3];
  FileIdToName(e->fileId, name);
  e->model = ModelCreateFromFile(name, GrPoint3{0, 0, 0});
  FileClose(e->file);
  e->file = nullptr;
}

void Free(std::list<Entry>::iterator it) {
  if (it->file)
    FileClose(it->file);
  if (it->model)
    HandleClose(it->model);
  s_table.erase(it->fileId);
  s_recent.erase(it);
}

}  // namespace

uint32_t ModelPreload(const wchar_t* fileName) {
  ASSERTMSG(fileName, "fileName");
  g_mdlPreloadUpdate   = ModelPreloadUpdate;
  g_mdlPreloadShutdown = ModelPreloadShutdown;
  uint32_t fileId = ExtractArchiveFileId(fileName);
  if (!fileId)
    return 1;
  auto found = s_table.find(fileId);
  if (found != s_table.end()) {
    auto it = found->second;
    TryFinish(&*it);
    s_recent.splice(s_recent.end(), s_recent, it);
    return it->model ? 1 : 0;
  }
  if (ModelIsLoaded(MDL_KIND_GEOMETRY, fileName))
    return 1;
  // Only files already expanded: stream 2 of the default archive, by name
  // (without an archive it is simply absent).
  wchar_t stream[4];
  FileIdStreamToName(fileId, 2, stream);
  HFile file = FileOpenPath(stream, FILE_OPEN_READ, nullptr);
  if (!file)
    return 1;
  s_recent.push_back(Entry{fileId, file, nullptr});
  auto it = std::prev(s_recent.end());
  s_table.emplace(fileId, it);
  TryFinish(&*it);
  return it->model ? 1 : 0;
}

void ModelPreloadUpdate() {
  for (Entry& e : s_recent)
    TryFinish(&e);
  for (auto it = s_recent.begin(); it != s_recent.end() && s_recent.size() > PRELOAD_KEEP;) {
    auto next = std::next(it);
    if (it->model)
      Free(it);
    it = next;
  }
}

void ModelPreloadShutdown() {
  while (!s_recent.empty())
    Free(s_recent.begin());
}

uint32_t ModelPreloadCount() { return (uint32_t)s_recent.size(); }
uint32_t ModelPreloadPendingCount() {
  uint32_t n = 0;
  for (const Entry& e : s_recent)
    n += !e.model;
  return n;
}
bool ModelPreloadHas(uint32_t fileId) { return s_table.count(fileId) != 0; }
void ModelPreloadSetReadProbe(bool (*probe)(HFile)) { s_readComplete = probe ? probe : FileIsReadComplete; }
