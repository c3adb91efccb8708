/*
 * Test doubles for what the character creation window leans on: its context, its pages and the
 * services it calls. They share one State, reached through Get(), which holds both what the
 * services answer (name, characters, preferences) and the text lines that Call appends in order. A
 * test calls Reset, fills in the answers, drives the window, and then looks at the lines with
 * Called or Count. The page procs pass their messages on to the next proc, apart from the few they
 * answer themselves.
 */
#include "ov/ui/game/charcreate/testing/crwin_doubles.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/controls/controls.h"
#include "ov/char/charcli.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/store/store.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiicon.h"
#include "ov/ui/testing/uinarrow.h"
#include "ov/ui/uierror.h"

namespace CrWinDoubles {
namespace {
State s_state;
}
State& Get() { return s_state; }
// Drops the context pointer without deleting the context, which is freed in CrContextDestroy.
void   Reset() { s_state = State{}; }
std::string Narrow(const wchar_t* text) { return UiTestNarrow(text); }
// Matches a whole line, arguments included; Count matches only the beginning, so "box " finds
// boxes of both kinds.
bool Called(const std::string& call) {
  return std::find(s_state.calls.begin(), s_state.calls.end(), call) != s_state.calls.end();
}
size_t Count(const std::string& prefix) {
  return (size_t)std::count_if(s_state.calls.begin(), s_state.calls.end(),
                               [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; });
}
// Copies at most 20 characters; the rest of the record stays zero, so a shorter name ends in a
// null.
CharacterInfo Character(const wchar_t* name, uint32_t pending) {
  CharacterInfo info = {};
  info.pendingDeletion = pending;
  for (uint32_t i = 0; i < 20 && name[i]; ++i)
    info.characterName[i] = name[i];
  return info;
}
}  // namespace CrWinDoubles

using CrWinDoubles::Get;
using CrWinDoubles::Narrow;

namespace {
void Call(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Call(const char* format, ...) {
  // vsnprintf cuts a line after 255 characters, and an expected line must then be cut the same
  // way.
  char    line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  Get().calls.push_back(line);
}

int Plain(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

// A page: a plain frame that notes its creation with the context it got.
int Page(const char* name, const FrameMsgHdr* hdr, void* data, void* result) {
  // Creation is noted only when the frame has a param slot. "context" in the line proves the
  // window passed the current context as the create parameter; a different value gives "other".
  if (hdr->msgId == FRAME_MSG_CREATE && hdr->param) {
    const FrameCreateRecord* c = static_cast<const FrameCreateRecord*>(data);
    Call("page %s %s", name, c->createParam == (uintptr_t)Get().context ? "context" : "other");
  }
  return FrameCallNextProc(hdr, data, result);
}
// The dialog rows hold a tab stop that takes the focus they pass on.
int DialogPage(const char* name, const FrameMsgHdr* h, void* d, void* r) {
  // The child is made before Page passes the creation on, so it already exists when the next proc
  // runs.
  if (h->msgId == FRAME_MSG_CREATE && h->param)
    FrameCreate(h->frameId, CTL_STYLE_TAB_STOP, 0, CtlTextProc, 0, nullptr);
  return Page(name, h, d, r);
}
}  // namespace

// The context: a recording model.
CrContext* CrContextCreate(FrameId pregame) {
  CrContext* ctx = new CrContext;
  ctx->pregame   = pregame;
  Get().context  = ctx;
  Call("CrContextCreate");
  return ctx;
}
void CrContextDestroy(CrContext* ctx) {
  Call("CrContextDestroy");
  // A newer context may already be current, and destroying an older one must not clear it.
  if (Get().context == ctx)
    Get().context = nullptr;
  delete ctx;
}
void CrContextSetPvp(CrContext* ctx) {
  ctx->pvp   = true;
  ctx->state = CREATE_STATE_CHAPTER;
  Call("CrContextSetPvp");
}
void CrContextSetRoleplay(CrContext* ctx) {
  ctx->pvp   = false;
  ctx->state = CREATE_STATE_CHAPTER;
  Call("CrContextSetRoleplay");
}
uint32_t CrContextGetState(const CrContext* ctx) { return ctx->state; }
void     CrContextSetState(CrContext* ctx, uint32_t state) {
  // Stored before the broadcast, so a frame that asks for the state while handling the message
  // reads the new one.
  ctx->state = state;
  FrameBroadcastMessage(CR_MSG_STATE_CHANGED, nullptr, nullptr);
}
FrameId  CrContextGetPregameFrame(const CrContext* ctx) { return ctx->pregame; }
uint32_t CrContextGetAppearance(const CrContext* ctx) { return ctx->appearance; }
bool     CrContextCanCreate(const CrContext* ctx) { return ctx->canCreate; }
void     CrContextSetCreated(CrContext* ctx) {
  ctx->created = true;
  Call("CrContextSetCreated");
}
void CrContextTick(CrContext*) { Call("CrContextTick"); }
void CrContextOnProfessionChanged(CrContext*, uint32_t profession) { Call("profession %u", profession); }
void CrContextOnItemAdded(CrContext*, uint32_t item) { Call("item added %u", item); }
void CrContextOnItemRemoved(CrContext*, uint32_t item) { Call("item removed %u", item); }

// Pages of the table built elsewhere.
int CrAppearanceProc(const FrameMsgHdr* h, void* d, void* r) { return Page("Appearance", h, d, r); }
int CrBodyScaleProc(const FrameMsgHdr* h, void* d, void* r) { return Page("BodyScale", h, d, r); }
int CrChapterProc(const FrameMsgHdr* h, void* d, void* r) { return Page("Chapter", h, d, r); }
int CrAppearanceDollProc(const FrameMsgHdr* h, void* d, void* r) { return Page("Doll", h, d, r); }
int CrItemColorProc(const FrameMsgHdr* h, void* d, void* r) { return Page("ItemColor", h, d, r); }
int CrProfessionRowProc(const FrameMsgHdr* h, void* d, void* r) { return Page("Profession", h, d, r); }
int CrSexRowProc(const FrameMsgHdr* h, void* d, void* r) { return DialogPage("Sex", h, d, r); }
// The name page answers its text within the caller's capacity.
int CrNameProc(const FrameMsgHdr* h, void* d, void* r) {
  // The data pointer carries the capacity as a number, not an address. With capacity 5 and the
  // name "Abcdef" the loop stops at i = 4 and the answer is "Abcd" plus the null; with capacity 0
  // nothing is written.
  if (h->msgId == 70 && h->param && *h->param == 0 && r) {
    const uint32_t capacity = (uint32_t)(uintptr_t)d;
    wchar_t*       out      = static_cast<wchar_t*>(r);
    uint32_t       i        = 0;
    for (; i + 1 < capacity && i < Get().name.size(); ++i)
      out[i] = Get().name[i];
    if (capacity)
      out[i] = 0;
    return 1;
  }
  return DialogPage("Name", h, d, r);
}
int UiWizardBtnNextProc(const FrameMsgHdr* h, void* d, void* r) { return Plain(h, d, r); }
int UiWizardBtnPrevProc(const FrameMsgHdr* h, void* d, void* r) { return Plain(h, d, r); }
// The caption is a text control.
int UiCtlCaptionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Naming CtlTextProc as the base makes the caption take text messages as a text control does.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = CtlTextProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int DlgNetCancelProc(const FrameMsgHdr* h, void* d, void* r) { return Plain(h, d, r); }

// Services.
void MissionCliSendCreate(const wchar_t* name, const uint32_t words[2]) {
  Call("create %s %08x %u", Narrow(name).c_str(), words[0], words[1]);
}
uint32_t CharCliAgentGetControlled() { return 7; }
void     CompositeTextureCacheClear() { Call("CompositeTextureCacheClear"); }
HFrameImageList UiIconCreateSkillOverlays() {
  Call("UiIconCreateSkillOverlays");
  return nullptr;
}
void UiIconShutdown() { Call("UiIconShutdown"); }
bool GcApiGetCharacterSummary(uint32_t index, CharacterInfo* out) {
  // Past the end the record is zeroed as well, so a caller that ignores the false result reads no
  // leftover data.
  if (index >= Get().characters.size()) {
    *out = {};
    return false;
  }
  *out = Get().characters[index];
  return true;
}
void GcApiPlayCharacter(const wchar_t* name) { Call("play %s", Narrow(name).c_str()); }
// The pointer leads into the State's own string, so it lasts only until that preference is set
// again or Reset runs. Other preferences read as empty text.
const wchar_t* PrefGetString(uint32_t pref) {
  return pref == PREF_STRING_SLOT_ORDER ? Get().slotOrder.c_str()
         : pref == PREF_STRING_SECURITY_CHARACTER_NAME ? Get().security.c_str()
                                                       : L"";
}
void PrefSetString(uint32_t pref, const wchar_t* text) {
  if (pref == PREF_STRING_SLOT_ORDER)
    Get().slotOrder = text;
  else if (pref == PREF_STRING_SECURITY_CHARACTER_NAME)
    Get().security = text;
}
uintptr_t UiPlaySound(const wchar_t*, bool) {
  ++Get().sounds;
  return 0;
}
// Boxes: plain frames under the code asked for, replacing one there.
FrameId UiErrorCreateBox(FrameId parent, int32_t code, uint32_t kind, const void*, uint32_t) {
  Call("box %d kind %u", code, kind);
  // The code doubles as the child id, so the old box has to go first for FrameGetChild to find the
  // new one under that code.
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  return FrameCreate(parent, 0, code, Plain, 0, nullptr);
}
FrameId UiErrorCreateCharCreate(FrameId parent, int32_t code, uint32_t error, const wchar_t* name) {
  Call("box %d code %u %s", code, error, Narrow(name).c_str());
  // Same replacement as in UiErrorCreateBox: at most one box stands under a code.
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  return FrameCreate(parent, 0, code, Plain, 0, nullptr);
}
