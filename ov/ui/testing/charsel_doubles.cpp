// The character select screen's doubles (charsel_doubles.h).
#include "ov/ui/testing/charsel_doubles.h"

#include <cstring>

#include "base/rtl/handle.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcmap.h"
#include "ov/pref/pref.h"
#include "ov/ui/char/charmodelview.h"
#include "ov/ui/char/charsummary.h"
#include "ov/ui/char/uichar.h"
#include "ov/ui/char/uicharstrip.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace CharSelDoubles {

namespace {

constexpr uint32_t KEY_VIEW = HandleKey("cmv ");

// Counts itself in S().liveViews while it exists, so a test can see whether the screen closed its
// views. Reset zeroes that unsigned count too, so views should be gone before it; a later
// destructor would wrap it below 0.
struct View : CHandleObject {
  View() { ++S().liveViews; }
  ~View() override { --S().liveViews; }
};

// Compares at most 20 characters, so a name that fills its field without a terminator still
// compares within bounds.
bool SameName(const wchar_t* a, const wchar_t* b) { return wcsncmp(a, b, 20) == 0; }

// Reads the first four bytes as a little-endian word: 05 01 00 00 gives 261. A null record or one
// under four bytes gives 0. The top byte is cast before its shift so that values from 0x80 up
// don't overflow a signed int.
uint32_t Word0(const void* record, uint32_t bytes) {
  const uint8_t* b = static_cast<const uint8_t*>(record);
  return record && bytes >= 4 ? (uint32_t)(b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24) : 0;
}

// Ends the class-level messages here, with 1 for the base query and 0 for class init and shutdown;
// other messages go on to the next procedure.
int Plain(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE || hdr->msgId == FRAME_MSG_CLASS_INIT ||
      hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN)
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  return FrameCallNextProc(hdr, data, result);
}

// Makes an empty frame for an error box and logs the given text. A child already using the code is
// destroyed first, so the parent holds one box per code while the log keeps them all.
FrameId AddBox(FrameId parent, int32_t code, const std::string& call) {
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  S().calls.push_back(call);
  return FrameCreate(parent, 0, code, Plain, 0, nullptr);
}

// Shared body of the three dialog procedures. Creation is noted only when hdr->param is set; the
// create parameter is then read as a pointer to the character's name, and a null one is stored as
// "(null)" to tell it from an empty name. The message still goes on to Plain afterwards.
int DialogProc(const char* kind, const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE && hdr->param) {
    const wchar_t* name = reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
    S().dialogs.push_back(Dialog{kind, name ? name : L"(null)", hdr->frameId});
  }
  return Plain(hdr, data, result);
}

}  // namespace

State& S() {
  // Built on first use, so S() works even when called during another object's static
  // initialization.
  static State s;
  return s;
}
void Reset() { S() = State(); }

CharacterInfo Record(const wchar_t* name, char kind, uint32_t pending, uint32_t status) {
  CharacterInfo info = {};
  // A name of 20 or more characters fills the field with no terminator, which is why readers of
  // characterName pass a limit of 20.
  wcsncpy(info.characterName, name, 20);
  info.pendingDeletion = pending;
  info.status = status;
  // Keys come from the first letter alone: a name starting with 'A' (0x41) gets 0x1041, 0x2041,
  // 0x3041 and 0x4041. Names with the same first letter therefore share a key.
  for (uint32_t i = 0; i < 4; ++i)
    info.key[i] = 0x1000u * (i + 1) + (uint32_t)name[0];
  // Anything but 'x' gets a real encoded summary, and only 'p' sets its PvP flag. For 'x' the
  // summary is three bytes, 99 followed by two zeros from the cleared record.
  if (kind != 'x') {
    CharSummary summary;
    CharSummaryInit(&summary);
    summary.pvp = kind == 'p';
    CArray<uint8_t> bytes;
    CharSummaryEncode(&summary, &bytes);
    info.summaryBytes = bytes.Count();
    memcpy(info.summary, bytes.Ptr(), bytes.Count());
  } else {
    info.summaryBytes = 3;
    info.summary[0] = 99;
  }
  return info;
}

// Stops at the terminator or after max characters, and turns null into an empty string. Each
// character is cut to a char, so the result is faithful only for plain ASCII names.
std::string Narrow(const wchar_t* text, uint32_t max) {
  std::string out;
  for (uint32_t i = 0; text && i < max && text[i]; ++i)
    out += (char)text[i];
  return out;
}

std::vector<std::string> Starting(const std::vector<std::string>& list, const char* prefix) {
  std::vector<std::string> out;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // matches keep their order.
  for (const std::string& s : list)
    if (s.rfind(prefix, 0) == 0)
      out.push_back(s);
  return out;
}

}  // namespace CharSelDoubles

using namespace CharSelDoubles;

// Clears the output before the range check, so an index past the end returns false with a zero
// record rather than old contents.
bool GcApiGetCharacterSummary(uint32_t index, CharacterInfo* out) {
  *out = {};
  if (index >= S().records.size())
    return false;
  *out = S().records[index];
  return true;
}
void GcApiGetCharacterInfo(const wchar_t* name, CharacterInfo* out) {
  *out = {};
  // A null name asks for the session's current character. If that is empty too, or no record
  // matches, the output stays zero; among equal names the first record wins.
  const wchar_t* wanted = name ? name : S().current.c_str();
  if (!wanted[0])
    return;
  for (const CharacterInfo& r : S().records)
    if (SameName(r.characterName, wanted)) {
      *out = r;
      return;
    }
}
uint32_t GcApiGetAccountFeatureCount(uint16_t feature) {
  auto it = S().features.find(feature);
  return it == S().features.end() ? 0 : it->second;
}
uint32_t GcApiGetRenamesUsed() { return S().renamesUsed; }
uint32_t GcApiGetHomeTerritory() { return (uint32_t)S().homeTerritory; }
void     GcApiQueryPromotion() { S().calls.push_back("promotion"); }
void     GcApiPlayCharacter(const wchar_t* name) { S().calls.push_back("play " + Narrow(name)); }
void     GcApiDeleteCharacter(const wchar_t* name) { S().calls.push_back("delete " + Narrow(name)); }
void     GcApiCancel(uint32_t kind) { S().calls.push_back("cancel " + std::to_string(kind)); }

const wchar_t* PrefGetString(uint32_t pref) { return pref == PREF_STRING_SLOT_ORDER ? S().slotOrder.c_str() : L""; }
void           PrefSetString(uint32_t pref, const wchar_t* text) {
  if (pref != PREF_STRING_SLOT_ORDER)
    return;
  // Logs a new slot order only when it differs from the stored one, so saving the same order twice
  // leaves one entry. The characters are logged as numbers: characters 3 and 1 give "order 3,1".
  // The comparison has to come before the assignment below, and text must not be null.
  if (S().slotOrder != text) {
    std::string bytes;
    for (const wchar_t* p = text; *p; ++p)
      bytes += (bytes.empty() ? "" : ",") + std::to_string((unsigned)*p);
    S().calls.push_back("order " + bytes);
  }
  S().slotOrder = text;
}
int32_t PrefGetEnum(uint32_t pref) { return pref == PREF_ENUM_CHAR_SORT_ORDER ? S().sortMode : 0; }
void    PrefSetEnum(uint32_t pref, int32_t value) {
  // Unlike the slot order, a sort mode is logged even when it equals the stored one.
  if (pref == PREF_ENUM_CHAR_SORT_ORDER) {
    S().sortMode = value;
    S().calls.push_back("sort " + std::to_string(value));
  }
}

uintptr_t UiPlaySound(const wchar_t*, bool) {
  S().calls.push_back("sound");
  return 0;
}

FrameId UiErrorCreateBox(FrameId parent, int32_t code, uint32_t kind, const void* record, uint32_t bytes) {
  return AddBox(parent, code,
                "box " + std::to_string(code) + " kind " + std::to_string(kind) + " result " +
                    std::to_string(Word0(record, bytes)));
}
FrameId UiErrorCreateForCode(FrameId parent, int32_t code, uint32_t value) {
  return AddBox(parent, code, "code " + std::to_string(code) + " " + std::to_string(value));
}

// The handle gets a fresh View, which raises liveViews as it is constructed.
HCharModelView CharModelViewCreate() { return HandleCreate(new View, "HCharModelView", KEY_VIEW); }

int UiCharStripProc(const FrameMsgHdr* hdr, void* data, void* result) {
  std::vector<std::string>& s = S().strip;
  switch (hdr->msgId) {
    // Remembers the frame so that a test can reach the strip, then leaves the switch so that Plain
    // passes the creation on. The strip's own messages return 1 without going further.
    case FRAME_MSG_CREATE: S().stripFrame = hdr->frameId; break;
    case UI_STRIP_MSG_ADD: {
      const UiCharStripAddMsg* add = static_cast<const UiCharStripAddMsg*>(data);
      s.push_back(add && add->info ? "add " + Narrow(add->info->characterName, 20) : "add -");
      // A character added without its model view leaves a second entry, so a test comparing the
      // whole list notices the gap.
      if (add && add->info && !add->view)
        s.push_back("no view");
      return 1;
    }
    case UI_STRIP_MSG_CLEAR: s.push_back("clear"); return 1;
    case UI_STRIP_MSG_SELECT: {
      const wchar_t* name = static_cast<const wchar_t*>(data);
      s.push_back(name ? "select " + Narrow(name) : "select -");
      return 1;
    }
    case UI_STRIP_MSG_GET_SELECTED: *static_cast<uint32_t*>(result) = S().stripSelected; return 1;
    case UI_STRIP_MSG_REMOVE: s.push_back("remove " + Narrow(static_cast<const wchar_t*>(data))); return 1;
    case UI_STRIP_MSG_RENAME: {
      const UiCharStripRenameMsg* r = static_cast<const UiCharStripRenameMsg*>(data);
      s.push_back("rename " + Narrow(r->oldName, 20) + " " + Narrow(r->newName, 20));
      return 1;
    }
    default: break;
  }
  return Plain(hdr, data, result);
}

int UiCharInfoProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Creation is logged and still passed on, while the show message ends here.
  if (hdr->msgId == FRAME_MSG_CREATE && hdr->param)
    S().info.push_back("create " +
                       Narrow(reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam)));
  if (hdr->msgId == UI_CHAR_INFO_MSG_SHOW) {
    S().info.push_back("show " + Narrow(static_cast<const wchar_t*>(data)));
    return 1;
  }
  return Plain(hdr, data, result);
}
int UiCharDeleteProc(const FrameMsgHdr* h, void* d, void* r) { return DialogProc("delete", h, d, r); }
int UiCharRenameProc(const FrameMsgHdr* h, void* d, void* r) { return DialogProc("rename", h, d, r); }
int UiCharPaidRenameProc(const FrameMsgHdr* h, void* d, void* r) { return DialogProc("paid", h, d, r); }

int UiCtlPurchasePanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE && hdr->param)
    ++S().banners;
  if (hdr->msgId == UI_PURCHASE_MSG_SET_FLAGS) {
    // The flags travel in the data pointer's own value, not in memory it points to.
    S().bannerFlags.push_back((uint32_t)(uintptr_t)data);
    return 1;
  }
  return Plain(hdr, data, result);
}
