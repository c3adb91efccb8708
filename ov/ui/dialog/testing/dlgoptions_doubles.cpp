// Stand-ins for the options dialog's tests (dlgoptions_doubles.h).
#include "ov/ui/dialog/testing/dlgoptions_doubles.h"

#include <cstring>

#include "base/rtl/err.h"

#include "engine/frame/frame.h"
#include "engine/sound/snd.h"
#include "ov/const/const.h"
#include "ov/ui/dialog/dlgoptpages.h"
#include "ov/ui/dialog/uidlg.h"

namespace DlgOptDoubles {

// Records what the options dialog does to its pages, key map, windows and sound settings in one
// shared state that tests read through Get. The three page procedures only note their creation and
// pass messages on. Key map and window calls really change what is kept, while the sound calls are
// just recorded. Reset has to run before a test uses the key map, which is all zeros until the
// default map is copied in.
State s_state;
State& Get() { return s_state; }
void Reset() {
  s_state = State{};
  memcpy(s_state.keyMap, ConstKeyGetDefaultMap(), sizeof(s_state.keyMap));
}

}  // namespace DlgOptDoubles

using DlgOptDoubles::s_state;

namespace {
int Page(uint32_t index, const FrameMsgHdr* hdr, void* data, void* result) {
  // Other messages go on unrecorded, so a page counts once for each creation, in order of
  // creation.
  if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE)
    s_state.pagesCreated.push_back(index);
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace

int DlgOptGeneralProc(const FrameMsgHdr* hdr, void* data, void* result) { return Page(0, hdr, data, result); }
int DlgOptGrProc(const FrameMsgHdr* hdr, void* data, void* result) { return Page(1, hdr, data, result); }
int DlgOptSoundProc(const FrameMsgHdr* hdr, void* data, void* result) { return Page(2, hdr, data, result); }

// The key map as the preferences keep it: a change replaces the frame
// system's remap table.
const uint32_t* PrefGetKeyMap() { return s_state.keyMap; }
void PrefSetKeyMap(uint32_t count, const uint32_t* map) {
  // The count and the 16-bit limit of each entry are checked before the comparison, so a bad map
  // is reported even if nothing would change.
  if (count != PREF_KEYS)
    FATAL("count == KEYS");
  for (uint32_t i = 0; i < PREF_KEYS; ++i)
    if (map[i] > 0xFFFF)
      FATAL("*keyPtr <= (word)-1");
  // An identical map returns here without raising keyMapStores or touching the remap table.
  if (memcmp(map, s_state.keyMap, sizeof(s_state.keyMap)) == 0)
    return;
  memcpy(s_state.keyMap, map, sizeof(s_state.keyMap));
  ++s_state.keyMapStores;
  FrameSetKeyRemapTable(PREF_KEYS, s_state.keyMap);
}

// Window preferences on top of the UI's record doubles.
namespace {
PrefWindow Default(uint32_t pref) { return PrefWindow{s_state.shownByDefault[pref] ? 3u : 2u, 0, 0, 0, 0}; }
}  // namespace

bool PrefIsWindowDefault(uint32_t pref) {
  PrefWindow now, def = Default(pref);
  PrefGetWindow(pref, &now);
  // Compares the whole record, so a difference in any field makes the window non-default, not just
  // its shown flag.
  return memcmp(&now, &def, sizeof(now)) == 0;
}
void PrefResetWindow(uint32_t pref) { PrefSetWindow(pref, Default(pref)); }
void PrefSetWindowShown(uint32_t pref, bool shown) {
  PrefWindow w;
  PrefGetWindow(pref, &w);
  // Changes the shown bit alone; the other flags and fields go back as they were read.
  w.flags = shown ? w.flags | PREF_WINDOW_SHOWN : w.flags & ~PREF_WINDOW_SHOWN;
  PrefSetWindow(pref, w);
}

void SndSetRolloff(float rolloff, float minRatio, float maxRatio, float defaultDistance) {
  if (rolloff < 0 || rolloff > 10)
    FATAL("rolloff 0..10");
  s_state.rolloffs.push_back({rolloff, minRatio, maxRatio, defaultDistance});
}
// Ignores the category and does not reflect SndCategorySetLevel; a test sets categoryLevel itself.
int32_t SndCategoryGetLevel(uint32_t) { return s_state.categoryLevel; }
void    SndCategorySetLevel(uint32_t hash, int32_t level) { s_state.categorySets.push_back({hash, level}); }
