// Models waiting for animation files within the session: the download's
// expansion of an arriving file expands again the models that were
// expanded without it (mdlwait.h).
#include <algorithm>
#include <unordered_map>

#include "base/os/critsect.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/model/mdlbloat.h"
#include "engine/model/mdlwait.h"

namespace {

// Guards the three containers and counters below. MdlBloatLock hands it out, so other code can
// hold the same lock around its own work.
CStaticCritSect s_lock;
// File id -> the models expanded while it had not arrived. Bounded: past
// the bound the loader's check alone expands the models again.
constexpr size_t MAX_NOTES = 65536;
std::unordered_map<uint32_t, std::vector<uint32_t>> s_waiting;
// Sum of the list lengths in s_waiting: file 10 awaited by models 1 and 2, and file 11 by model 1,
// make 3.
size_t                                              s_notes = 0;

// Borrows the caller's bytes; an entry is valid only while its MdlWaitExpandWaiting call runs.
struct Arriving {
  uint32_t       fileId;
  const uint8_t* data;
  uint32_t       bytes;
};
std::vector<Arriving> s_arriving;

}  // namespace

CCritSect* MdlBloatLock() { return &s_lock; }

void MdlWaitNote(uint32_t modelId, const std::vector<uint32_t>& ids) {
  CCritSectScope lock(&s_lock);
  for (uint32_t id : ids) {
    std::vector<uint32_t>& models = s_waiting[id];
    // Tested before the bound, so a repeated note neither counts twice nor trips the limit.
    if (std::find(models.begin(), models.end(), modelId) != models.end())
      continue;
    if (s_notes >= MAX_NOTES) {
      static bool logged = false;
      if (!logged)
        LogMsg(2, "MdlBloat: more than %zu models wait for animation files; the loader expands the rest", MAX_NOTES);
      logged = true;
      // The lookup above created this list; an empty one is not left behind. The remaining ids go
      // unnoted too.
      if (models.empty())
        s_waiting.erase(id);
      return;
    }
    models.push_back(modelId);
    ++s_notes;
  }
}

void MdlWaitExpandWaiting(uint32_t fileId, uint32_t bytes, const void* data) {
  CCritSectScope lock(&s_lock);
  auto it = s_waiting.find(fileId);
  if (it == s_waiting.end())
    return;
  // The list is taken out of the map before the loop, so notes added during expansion start a new
  // list and cannot disturb this one.
  std::vector<uint32_t> models = std::move(it->second);
  s_waiting.erase(it);
  s_notes -= models.size();
  // While the loop runs, MdlWaitArrivingStored can supply this file's bytes from memory.
  s_arriving.push_back({fileId, static_cast<const uint8_t*>(data), bytes});
  for (uint32_t model : models) {
    std::vector<uint8_t> stored;
    // A skipped model is not noted again here; its entry is already gone.
    if (model == fileId || !MdlReadStream(model, 0, &stored) || stored.empty())
      continue;
    LogMsg(1, "MdlBloat: %S is expanded again: %S, which it names, has arrived", MdlBloatName(model).c_str(),
           MdlBloatName(fileId).c_str());
    MdlBloatChain chain;
    if (!MdlBloatFileIn(model, (uint32_t)stored.size(), stored.data(), nullptr, &chain))
      LogMsg(2, "MdlBloat: %S could not be expanded again", MdlBloatName(model).c_str());
  }
  s_arriving.pop_back();
}

// Copies the bytes, so the result outlives the entry. When nothing matches, out is left untouched.
bool MdlWaitArrivingStored(uint32_t fileId, std::vector<uint8_t>* out) {
  CCritSectScope lock(&s_lock);
  for (const Arriving& a : s_arriving) {
    if (a.fileId == fileId && a.data && a.bytes) {
      out->assign(a.data, a.data + a.bytes);
      return true;
    }
  }
  return false;
}
