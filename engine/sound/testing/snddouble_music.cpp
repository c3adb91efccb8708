// The recording double's music and global script variables (an object file
// of its own, so that tests with the real music keep it): the mode, the
// variables and the handlers, each call kept in order.
#include <map>

#include "engine/sound/testing/snddouble.h"

namespace {
uint32_t                                                 s_mode;
std::map<uint32_t, std::pair<SndHandlerProc, void*>>     s_handlers;
}  // namespace

namespace SndDouble {
uint32_t& MusicMode() { return s_mode; }
bool      InvokeHandler(uint32_t id) {
  auto it = s_handlers.find(id);
  if (it == s_handlers.end())
    return false;
  it->second.first(it->second.second);
  return true;
}
}  // namespace SndDouble

void     SndScriptSetVar(uint32_t key, uint32_t value) {
  SndDouble::Calls().push_back({"global", L"", key, value, {0, 0, 0}, 0, 0});
}
uint32_t SndGetMusicMode() { return s_mode; }
void     SndMusicSetMode(uint32_t mode, uint32_t stateBits) {
  s_mode = mode;
  SndDouble::Calls().push_back({"music", L"", mode, stateBits, {0, 0, 0}, 0, 0});
}
void SndRegisterHandler(SndHandlerProc fn, uint32_t id, void* user) { s_handlers[id] = {fn, user}; }
void SndUnregisterHandler(uint32_t id) { s_handlers.erase(id); }
