// Doubles of the texts' neighbours (see atdoubles.h).
#include "ov/ui/game/agenttext/testing/atdoubles.h"

#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/ui/game/agenttext/atframe.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"

namespace atdoubles {
namespace {
// The one state behind the doubles below: tests script it through W(), and the neighbour functions
// answer from it at each call, so a change takes effect at once.
World        s_world;
PropContext* s_prop;
FrameId      s_view;
HArchive     s_archive;
// An empty archive of its own in the working folder (the build tree): the
// art the texts load is missing, as files of an incomplete download are.
const wchar_t kArchive[] = L"agenttext_frames.dat";

// Writes the texts' broadcasts down as strings that tests can compare, such as "select 101 0" or
// "hover 101".
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_GAME_SELECT) {
    const UiMsgGameSelect* s = static_cast<const UiMsgGameSelect*>(data);
    s_world.heard.push_back("select " + std::to_string(s->agent) + " " + std::to_string(s->flags));
    return 1;
  }
  if (hdr->msgId == AT_UI_MSG_HOVER_AGENT) {
    s_world.heard.push_back("hover " + std::to_string(*static_cast<const uint32_t*>(data)));
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace

World& W() { return s_world; }
// Clears the script and the records only; frames and the archive belong to Start and Stop.
void   Reset() { s_world = World{}; }

FrameId Start() {
  s_archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  // Set before the frames and the texts start, so that their art is looked up in this archive.
  FileSetDefaultArchive(s_archive);
  const FrameId root = gmframes::Start(&s_prop);
  s_view = FrameCreate(root, 0, 1, nullptr, 0, nullptr);
  // The same size as GmViewGetSize answers; change both together.
  FrameSetRectOrigin(s_view, FramePoint{0, 0}, FramePoint{1000, 500});
  FrameLayoutPass();
  const FrameId listener = FrameCreate(root, FRAME_STYLE_HIDDEN, 2, ListenerProc, 0, nullptr);
  FrameRegisterMessage(listener, UI_MSG_GAME_SELECT);
  FrameRegisterMessage(listener, AT_UI_MSG_HOVER_AGENT);
  AtInit();
  SetCamera();
  return s_view;
}

// Undoes Start in reverse: the texts go before the frame system they use, and the archive stops
// being the default before it is closed. The file is deleted last, once its handle is closed, so
// that the next Start begins with an empty one.
void Stop() {
  AtShutdown();
  gmframes::Stop(s_prop);
  s_prop = nullptr;
  s_view = 0;
  FileSetDefaultArchive(nullptr);
  if (s_archive)
    FileClose(s_archive);
  s_archive = nullptr;
  FileDeletePath(kArchive, nullptr);
}

FrameId View() { return s_view; }

// Shifts each character up by 0x100, so 'A' (0x41) becomes 0x141. An empty text stays empty.
std::wstring Coded(const wchar_t* plain) {
  std::wstring s;
  for (const wchar_t* p = plain; *p; ++p)
    s.push_back((wchar_t)(*p + 0x100));
  return s;
}

void SetCamera() {
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
}

}  // namespace atdoubles


// ---- the neighbours ----
bool AvValidate(uint32_t agent) { return atdoubles::W().agents.count(agent) != 0; }
// For an unknown agent p is left untouched; callers must test the result.
bool AvGetPosition(float p[3], uint32_t agent) {
  auto it = atdoubles::W().agents.find(agent);
  if (it == atdoubles::W().agents.end())
    return false;
  p[0] = it->second.x, p[1] = it->second.y, p[2] = it->second.z;
  return true;
}
float AvGetHeight(uint32_t agent) {
  auto it = atdoubles::W().agents.find(agent);
  return it == atdoubles::W().agents.end() ? 0 : it->second.height;
}
uint32_t AvGetCharFlags(uint32_t agent) {
  auto it = atdoubles::W().agents.find(agent);
  return it == atdoubles::W().agents.end() ? 0 : it->second.charFlags;
}
uint32_t AvGetAllegiance(uint32_t agent) {
  auto it = atdoubles::W().agents.find(agent);
  return it == atdoubles::W().agents.end() ? 7 : it->second.allegiance;
}
void GmCamGetView(GrPoint3* position, GrPoint3* target, float* fov) {
  *position = atdoubles::W().eye;
  *target = GrPoint3{0, 1, 0};
  *fov = 1;
}
GrPoint2 GmViewGetSize() { return GrPoint2{1000, 500}; }
// A preference not yet scripted is inserted as 0 and so reads as off; names therefore fade unless
// a test sets AT_PREF_NO_NAME_FADE.
uint32_t PrefGetFlag(uint32_t pref) { return atdoubles::W().flags[pref]; }
uint32_t PrefGetValue(uint32_t pref) { return atdoubles::W().values[pref]; }
uint32_t PrefGetChatFilterLevel() { return atdoubles::W().filterLevel; }
// Level 1 and up masks the letter d.
uint32_t ChatFilterApply(wchar_t* text, uint32_t level) {
  // Level 0 ends the loop at once and leaves the text alone; otherwise "dead" becomes "*ea*" in
  // place.
  for (wchar_t* p = text; level && *p; ++p)
    if (*p == L'd')
      *p = L'*';
  return 0;
}
// A text of 20 characters stays for 1 + 1.5 = 2.5 seconds.
float GmTextDisplaySeconds(const wchar_t* text) { return 1.0f + 0.075f * (float)wcslen(text); }
uint32_t CharCliGetPlayerAgent(uint32_t player) {
  auto it = atdoubles::W().playerAgents.find(player);
  return it == atdoubles::W().playerAgents.end() ? 0 : it->second;
}
// Records the agent that PartyCreate sends to a new doll, since the doll itself draws nothing
// here.
int GmAgentDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == AGENT_DOLL_MSG_AGENT) {
    atdoubles::W().dollAgents.push_back((uint32_t) reinterpret_cast<uintptr_t>(data));
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
HFrameImageList UiIconCreateImageList(uint32_t) { return FrameImageListCreate(0, 7, 0, GrDims{56, 56}); }
void            UiIconSetSkillImage(HFrameImageList, uint32_t, uint32_t, uint32_t) {}
