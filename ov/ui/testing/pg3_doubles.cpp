/*
 * Lets a test run the screen without its engine services and then check what it asked for. Most
 * calls append one formatted line to a single log, so the order between services can be compared
 * as well as the arguments. The test steers the answers through the shared State: failed creation,
 * view heights and composite kinds. Models and views are real handle objects whose constructors
 * and destructors keep the live counts, which exposes handles that were not released. Reset
 * belongs before each test, when no handle from the last one is alive.
 */
#include "ov/ui/testing/pg3_doubles.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"
#include "engine/services/postproc/postproc.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/param/param.h"
#include "ov/ui/char/charmodelview.h"
#include "ov/ui/uidownload.h"
#include "ov/ui/uipvp.h"

namespace Pg3Doubles {
namespace {
State                    s_state;
std::vector<std::string> s_calls;
uint32_t                 s_serial;

// Takes printf arguments, so types must match the format. A line longer than 255 characters is
// cut.
void Call(const char* format, ...) {
  char    line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  s_calls.push_back(line);
}

// One key per object type; creation and lookup of a handle must use the same one.
constexpr uint32_t KEY_MODEL = HandleKey("mdl "), KEY_VIEW = HandleKey("cmv ");

// The name is kept so that later calls on the handle can log which model they were for.
struct Model : CHandleObject {
  std::wstring name;
  Model() { ++s_state.liveModels; }
  ~Model() override { --s_state.liveModels; }
};
struct View : CHandleObject {
  // Numbers follow creation order and are not reused when a view dies, so a log line such as "view
  // 2 step" names one view until Reset.
  uint32_t serial = ++s_serial;
  View() { ++s_state.liveViews; }
  ~View() override { --s_state.liveViews; }
};
// The looked-up object is dereferenced at once, so the view must be a live handle.
uint32_t Serial(HCharModelView view) { return HandleGet<View>(view, KEY_VIEW)->serial; }
}  // namespace

State&                    Get() { return s_state; }
std::vector<std::string>& Calls() { return s_calls; }
// Assigning a fresh State also zeroes the live counts. An object still alive here would later
// decrement an unsigned 0 and wrap it.
void                      Reset() {
  s_state  = State();
  s_serial = 0;
  s_calls.clear();
}
// Matches the start of the line only, so "view 1" also counts "view 10 step"; add the following
// space to single out one view. An empty prefix counts every line.
size_t Count(const char* prefix) {
  size_t n = 0;
  for (const std::string& c : s_calls)
    n += c.compare(0, std::strlen(prefix), prefix) == 0;
  return n;
}
// "Ab" becomes "00410062". Hex keeps names with unprintable units readable and comparable in the
// log.
std::string Units(const wchar_t* text) {
  std::string out;
  char        unit[8];
  for (; *text; ++text) {
    std::snprintf(unit, sizeof(unit), "%04X", (unsigned)*text);
    out += unit;
  }
  return out;
}
uint32_t ViewSerial(void* view) { return Serial(static_cast<HCharModelView>(view)); }

// Words: appearance, chapter, item count, then {id, colour, third} per item.
uint32_t EncodeSummary(const CharSummary& s, uint8_t out[64]) {
  uint32_t words[16] = {s.appearance, s.chapter, s.itemCount}, n = 3;
  // Four items fill 3 + 12 = 15 words, which fits the 64-byte buffer; two items give 9 words, or
  // 36 bytes. A larger itemCount is still written as it is, and CharSummaryDecode refuses it.
  for (uint32_t i = 0; i < s.itemCount && i < 4; ++i) {
    words[n++] = s.compositeIds[i];
    words[n++] = s.colors[i];
    words[n++] = s.thirdValues[i];
  }
  std::memcpy(out, words, n * 4);
  return n * 4;
}

}  // namespace Pg3Doubles

using Pg3Doubles::Call;
using Pg3Doubles::s_state;

// Models.
HModel ModelCreate(const wchar_t* source, const GrPoint3&, uint32_t flags, const HGrTexture*) {
  // Logged before the modelsNone test, so failed attempts can be counted too.
  Call("ModelCreate %ls %x", source, flags);
  if (s_state.modelsNone)
    return nullptr;
  auto* model = new Pg3Doubles::Model;
  model->name = source;
  return HandleCreate(model, "HModel", Pg3Doubles::KEY_MODEL);
}
void ModelAnimate(HModel model, float, CArray<HGrModel>*, uint32_t) {
  Call("ModelAnimate %ls", HandleGet<Pg3Doubles::Model>(model, Pg3Doubles::KEY_MODEL)->name.c_str());
}
uint32_t ModelGetAttachPoints(HModel model, uint32_t key, CArray<GrPoint3>* positions, CArray<GrPoint3>* directions) {
  HandleGet<Pg3Doubles::Model>(model, Pg3Doubles::KEY_MODEL);
  // One fixed point is appended, not assigned, to the caller's arrays. The direction has length 5,
  // so a caller that normalizes it gets 0, 0.6, 0.8.
  positions->Add(GrPoint3{10, 20, 0});
  directions->Add(GrPoint3{0, 3, 4});
  Call("ModelGetAttachPoints %u", key);
  return 1;
}
void ModelSetPositionDir(HModel model, const GrPoint3& p, const GrPoint3& d) {
  Call("ModelSetPositionDir %ls %g %g %g / %g %g %g",
       HandleGet<Pg3Doubles::Model>(model, Pg3Doubles::KEY_MODEL)->name.c_str(), p.x, p.y, p.z, d.x, d.y, d.z);
}
void ModelSetScale(HModel model, float scale) {
  HandleGet<Pg3Doubles::Model>(model, Pg3Doubles::KEY_MODEL);
  Call("ModelSetScale %g", scale);
}
void ModelSetBlitTexture(HModel model, uint32_t stage, HGrTexture) {
  HandleGet<Pg3Doubles::Model>(model, Pg3Doubles::KEY_MODEL);
  Call("ModelSetBlitTexture %u", stage);
}
void ModelSetTexCacheFlag(uint32_t flag) { Call("ModelSetTexCacheFlag %u", flag); }
void ModelAdvanceTime(float) { Call("ModelAdvanceTime"); }
void ModelSetWind(const GrPoint3&) { Call("ModelSetWind"); }
void ModelSetView(const GrPoint3&, const GrPoint3&) { Call("ModelSetView"); }

// Post-processing.
void       PostProcReset() { Call("PostProcReset"); }
void       PostProcSetBloomBase(float level, uint32_t screen) { Call("PostProcSetBloomBase %g %u", level, screen); }
void       PostProcUpdate(float) { Call("PostProcUpdate"); }
// With no render target, callers take their path for a null texture.
HGrTexture PostProcGetRenderTarget(uint32_t) { return nullptr; }
void       PostProcRender(const HGrModel*, uint32_t scene, const HGrModel*, uint32_t backdrop, uint32_t flag,
                          uint32_t argb) {
  // The model lists are left out of the line; only their counts, the flag and the colour are
  // logged.
  Call("PostProcRender %u %u %u %08X", scene, backdrop, flag, argb);
}

// Sound.
HSound SndPlay(const wchar_t* name, uint32_t flags) {
  Call("SndPlay %s %x", Pg3Doubles::Units(name).c_str(), flags);
  return nullptr;
}
void SndSetListener(const float*, const float*) { Call("SndSetListener"); }
void SndStopAll(uint32_t fade) { Call("SndStopAll %u", fade); }

// Composites.
uint32_t CompositeGetType(uint32_t id) {
  // An id missing from kinds counts as 20, just past the item range of 14 to 19, so a test must
  // list the ids it wants treated as items. Using find keeps the query from adding entries.
  auto it = s_state.kinds.find(id);
  return it == s_state.kinds.end() ? 20 : it->second;
}
bool     CompositeIsItem(uint32_t id) { return CompositeGetType(id) >= 14 && CompositeGetType(id) < 20; }
// Each item composite needs the archive file of its own id.
uint32_t CompositeManifest(const uint32_t* ids, uint32_t count, uint32_t* files, uint32_t capacity) {
  // Stops at capacity and returns how many were written: 5 ids with room for 3 give 3.
  uint32_t n = 0;
  for (uint32_t i = 0; i < count && n < capacity; ++i)
    files[n++] = ids[i];
  return n;
}
void CompositeUpdate(float) { Call("CompositeUpdate"); }

// The character model view.
HCharModelView CharModelViewCreate() {
  Call("CharModelViewCreate");
  if (s_state.modelsNone)
    return nullptr;
  // Made only past the modelsNone test, so a refused creation uses up no serial.
  return HandleCreate(new Pg3Doubles::View, "HCharModelView", Pg3Doubles::KEY_VIEW);
}
void CharModelViewSetAppearance(HCharModelView v, uint32_t appearance) {
  Call("view %u appearance %x", Pg3Doubles::Serial(v), appearance);
}
void CharModelViewActivate(HCharModelView v) { Call("view %u activate", Pg3Doubles::Serial(v)); }
void CharModelViewPlace(HCharModelView v, const GrPoint3& p, const GrPoint3& d) {
  Call("view %u place %g %g %g / %g %g %g", Pg3Doubles::Serial(v), p.x, p.y, p.z, d.x, d.y, d.z);
}
void CharModelViewSetSequence(HCharModelView v, uint32_t slot, uint32_t count, const uint32_t* ids) {
  // Logs the first id alone and reads it whatever count says, so ids must hold at least one.
  Call("view %u sequence %u %u %08X", Pg3Doubles::Serial(v), slot, count, ids[0]);
}
void CharModelViewRandomizePhase(HCharModelView v) { Call("view %u random phase", Pg3Doubles::Serial(v)); }
// Nothing is added to the model list, so a view contributes no models to the scene drawn.
void CharModelViewStep(HCharModelView v, float, CArray<HGrModel>*) { Call("view %u step", Pg3Doubles::Serial(v)); }
void CharModelViewGetModels(HCharModelView v, CArray<HGrModel>*) { Call("view %u models", Pg3Doubles::Serial(v)); }
void CharModelViewAddItem(HCharModelView v, uint32_t id, uint32_t color, uint32_t flag) {
  Call("view %u item %u %u %u", Pg3Doubles::Serial(v), id, color, flag);
}
void CharModelViewClearItems(HCharModelView v) { Call("view %u clear items", Pg3Doubles::Serial(v)); }
void CharModelViewDressDefault(HCharModelView v, uint32_t chapter, uint32_t color) {
  Call("view %u default %u %u", Pg3Doubles::Serial(v), chapter, color);
}
void CharModelViewSetPart(HCharModelView v, uint32_t value, uint32_t index) {
  Call("view %u part %u %u", Pg3Doubles::Serial(v), value, index);
}
uint32_t CharModelViewGetAttachPoints(HCharModelView v, uint32_t key, GrPoint3*, GrPoint3*, uint32_t) {
  Call("view %u attach %u", Pg3Doubles::Serial(v), key);
  // Reports no attach points and leaves both output arrays unwritten.
  return 0;
}
CharModelViewHeights CharModelViewGetHeights(HCharModelView, float* height) {
  // The single height is optional; the pair is returned in either case.
  if (height)
    *height = s_state.height;
  return CharModelViewHeights{s_state.heights[0], s_state.heights[1]};
}
// Differs from 1, so a result that leaves out the scale shows in the logged numbers.
float CharModelViewGetScale(HCharModelView) { return 1.25f; }

// Summaries: the double's own compact layout (EncodeSummary).
void CharSummaryInit(CharSummary* s) {
  std::memset(s, 0, sizeof(*s));
  s->chapter = 1;
}
// Copies the words out only after the size checks, so a refused summary leaves s unchanged. Here
// stale is cleared and never set.
bool CharSummaryDecode(CharSummary* s, uint32_t bytes, const void* data, bool* stale) {
  if (stale)
    *stale = false;
  uint32_t words[16] = {};
  // At least the three header words, and at most the 64 bytes that words can hold.
  if (bytes < 12 || bytes > 64)
    return false;
  std::memcpy(words, data, bytes);
  // Two items need 12 + 24 = 36 bytes; extra bytes up to 64 are accepted.
  if (words[2] > 4 || bytes < 12 + 12 * words[2])
    return false;
  s->appearance = words[0];
  s->chapter    = words[1];
  s->itemCount  = words[2];
  for (uint32_t i = 0; i < words[2]; ++i) {
    s->compositeIds[i] = words[3 + 3 * i];
    s->colors[i]       = words[4 + 3 * i];
    s->thirdValues[i]  = words[5 + 3 * i];
  }
  return true;
}

// Slot 3 (profession) in the low nibble, slot 4 in the next.
uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t appearance) {
  // 0x27 gives 7 for slot 3 and 2 for slot 4; other slots give 0. The summary converters' double
  // defines the same function over other bit positions, so one program can link only one of them.
  return slot == 3 ? appearance & 0xF : slot == 4 ? (appearance >> 4) & 0xF : 0;
}
// Professions 9 and up give 3, 7 and 8 give 2, and lower ones 0.
uint32_t ConstCharGetProfessionChapter(uint32_t profession) { return profession >= 9 ? 3 : profession >= 7 ? 2 : 0; }
void     ChatLogClear() { Call("ChatLogClear"); }
void     GcApiLogout() { Call("GcApiLogout"); }
uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* ids, uint32_t flags) {
  // Reads the first id without looking at count, so the list must not be empty. The answer is the
  // full count, as if every file had been taken on.
  Call("DownloadRequestFiles %u %u %x", count, ids[0], flags);
  return count;
}
uint32_t ParamGetFlag(uint32_t) { return 0; }

// The PvP page and the download status indicator: plain frames.
int UiPvpPvmPageProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiDnStatProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

// Lights and the device calls the scene makes beyond the frame system's
// graphics double: none are made; the calls are recorded.
HGrLight     GrLightCreate(unsigned, const uint8_t*, float) { Call("GrLightCreate"); return nullptr; }
// Returns null as GrLightCreate does but logs nothing; the light setters below accept that null
// because they ignore their arguments.
HGrLight     GrLightCreateInZone(HGrLightZone, unsigned, const uint8_t*, float) { return nullptr; }
void         GrLightSetColor(HGrLight, const uint8_t*, float) {}
void         GrLightSetAmbient(HGrLight, const uint8_t*, float) {}
void         GrLightSetDirection(HGrLight, const GrPoint3&, bool) {}
void         GrLightSetPosition(HGrLight, const GrPoint3&, bool) {}
HGrLightZone GrLightZoneCreate(uint32_t) { return nullptr; }
void         GrModelLightZoneSet(unsigned, const HGrModel*, HGrLightZone) {}
void         GrDeviceSetHaze(HGrDevice, uint32_t color, float a, float b) { Call("haze %08X %g %g", color, a, b); }
void         GrDeviceSetFadeRange(HGrDevice, float a, float b) { Call("fade %g %g", a, b); }
bool         GrDeviceFlush(HGrDevice) { return true; }
uint32_t     GrDeviceGetMetric(HGrDevice, unsigned) { return 0; }
