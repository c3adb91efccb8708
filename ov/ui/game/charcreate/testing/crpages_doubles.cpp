// Doubles for the appearance, doll, body-scale and colour pages' tests.
#include "ov/ui/game/charcreate/testing/crpages_doubles.h"

#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/model/model.h"
#include "ov/char/charcli.h"
#include "ov/download/dnapi.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/game.h"
#include "ov/ui/ui.h"

namespace CrPagesDoubles {

namespace {
// Where a property sits in the packed appearance word: its lowest bit and its number of bits.
struct Field {
  uint32_t shift, width;
};
// By property: face, hair colour, hair style, profession, race, body scale, sex, skin colour.
constexpr Field kFields[CHAR_APPEARANCES] = {{15, 5}, {10, 5}, {24, 6}, {20, 4}, {30, 2}, {1, 4}, {0, 1}, {5, 5}};

uint32_t s_counts[CHAR_APPEARANCES];
uint32_t s_slotItems[EQUIPMENT_SLOTS];
bool     s_committing;
}  // namespace

std::vector<std::string>& Calls() {
  static std::vector<std::string> s_calls;
  return s_calls;
}
std::vector<std::string> CallsStarting(const char* prefix) {
  std::vector<std::string> out;
  for (const std::string& call : Calls())
    if (call.compare(0, std::strlen(prefix), prefix) == 0)
      out.push_back(call);
  return out;
}
uint32_t* ChoiceCounts() { return s_counts; }
uint32_t* SlotItems() { return s_slotItems; }
std::vector<GmMsg>& GmMsgs() {
  static std::vector<GmMsg> s_msgs;
  return s_msgs;
}
// Returns copies in the order received and leaves the log as it was, so the same messages can be
// queried again.
std::vector<GmMsg> GmMsgsOf(FrameId frame, uint32_t msg) {
  std::vector<GmMsg> out;
  for (const GmMsg& m : GmMsgs())
    if (m.frame == frame && m.msg == msg)
      out.push_back(m);
  return out;
}
std::map<uint32_t, Item>& Items() {
  static std::map<uint32_t, Item> s_items;
  return s_items;
}
std::map<uint32_t, std::vector<uint32_t>>& Manifests() {
  static std::map<uint32_t, std::vector<uint32_t>> s_manifests;
  return s_manifests;
}
std::set<uint32_t>& ReadyFiles() {
  static std::set<uint32_t> s_ready;
  return s_ready;
}
std::set<uint32_t>& MissingFiles() {
  static std::set<uint32_t> s_missing;
  return s_missing;
}
bool& Committing() { return s_committing; }

// Replaces one property's bits and keeps the rest. Skin colour has shift 5 and width 5, so value 3
// is stored as 0x60. A value too wide for its field loses its high bits: 33 is stored as 1. The
// property must be below CHAR_APPEARANCES, as it indexes the table unchecked.
uint32_t Pack(uint32_t property, uint32_t value, uint32_t word) {
  const Field& f    = kFields[property];
  uint32_t     mask = ((1u << f.width) - 1) << f.shift;
  return (word & ~mask) | ((value << f.shift) & mask);
}
uint32_t Unpack(uint32_t property, uint32_t word) {
  const Field& f = kFields[property];
  return (word >> f.shift) & ((1u << f.width) - 1);
}

// Clears what the doubles hold globally. A CrContext is passed in by the caller and keeps its own
// choices, so a test must set that up afresh itself.
void Reset() {
  Calls().clear();
  GmMsgs().clear();
  Items().clear();
  Manifests().clear();
  ReadyFiles().clear();
  MissingFiles().clear();
  std::memset(s_counts, 0, sizeof s_counts);
  std::memset(s_slotItems, 0, sizeof s_slotItems);
  s_committing = false;
}

}  // namespace CrPagesDoubles

using namespace CrPagesDoubles;

// ---------------------------------------------------------------------------
// Creation context

uint32_t CrContextGetState(const CrContext* ctx) { return ctx->state; }
uint32_t CrContextGetRace(const CrContext* ctx) { return ctx->race; }
uint32_t CrContextGetSex(const CrContext* ctx) { return ctx->sex; }
uint32_t CrContextGetProfession(const CrContext* ctx) { return ctx->profession; }
FrameId  CrContextGetPregameFrame(const CrContext* ctx) { return ctx->pregame; }
uint32_t CrContextGetAppearance(const CrContext* ctx) { return ctx->appearance; }
int32_t  CrContextGetAppearanceValue(const CrContext* ctx, uint32_t property) {
  uint32_t v = Unpack(property, ctx->appearance);
  // Body scale is a signed 4-bit number, so its top bit is extended: a stored 13 becomes (13 ^ 8)
  // - 8 = -3, and a stored 3 stays 3. The other properties are unsigned.
  return property == CHAR_APPEARANCE_BODY_SCALE ? (int32_t)(v ^ 8) - 8 : (int32_t)v;
}
void CrContextSetAppearance(CrContext* ctx, uint32_t property, int32_t choice) {
  Calls().push_back("set " + std::to_string(property) + " " + std::to_string(choice));
  // Body scale is stored directly, and Pack keeps its low four bits, so -3 becomes 13. Other
  // choices are turned into values using the race still in the word, which matters when the race
  // itself is being changed.
  uint32_t value = property == CHAR_APPEARANCE_BODY_SCALE
                       ? (uint32_t)choice
                       : CrAppearanceValue(property, (uint32_t)choice, Unpack(CHAR_APPEARANCE_RACE, ctx->appearance),
                                           ctx->sex, ctx->profession);
  uint32_t word = Pack(property, value, ctx->appearance);
  // An unchanged word ends the call without a broadcast, though the attempt has been recorded
  // above.
  if (word == ctx->appearance)
    return;
  ctx->appearance = word;
  // The word is stored first, so receivers read the new appearance. They get the address of a
  // local parameter, which is valid only until the broadcast returns.
  FrameBroadcastMessage(CR_MSG_APPEARANCE_CHANGED, &property, nullptr);
}
uint32_t CrContextGetSlotColor(const CrContext* ctx, uint32_t slot) { return ctx->slotColor[slot]; }
void     CrContextSetSlotColor(CrContext* ctx, uint32_t slot, uint32_t color) {
  Calls().push_back("color " + std::to_string(slot) + " " + std::to_string(color));
  ctx->slotColor[slot] = color;
}
bool CrContextIsSlotBusy(const CrContext* ctx, uint32_t slot) { return (ctx->busyMask >> slot) & 1; }
void CrContextSetDisplayFlags(CrContext* ctx, uint32_t mask) {
  Calls().push_back("flags set " + std::to_string(mask));
  uint32_t before = ctx->displayFlags;
  ctx->displayFlags |= mask;
  // Only a real change is broadcast; setting flags that are already set just adds to the call
  // list. Clearing follows the same rule.
  if (ctx->displayFlags != before)
    FrameBroadcastMessage(CR_MSG_DISPLAY_FLAGS_CHANGED, nullptr, nullptr);
}
void CrContextClearDisplayFlags(CrContext* ctx, uint32_t mask) {
  Calls().push_back("flags clear " + std::to_string(mask));
  uint32_t before = ctx->displayFlags;
  ctx->displayFlags &= ~mask;
  if (ctx->displayFlags != before)
    FrameBroadcastMessage(CR_MSG_DISPLAY_FLAGS_CHANGED, nullptr, nullptr);
}
// One matching bit of the mask is enough; they need not all be set.
bool CrContextTestDisplayFlags(const CrContext* ctx, uint32_t mask) { return (ctx->displayFlags & mask) != 0; }

uint32_t CrAppearanceChoiceCount(uint32_t, uint32_t, uint32_t, uint32_t property) {
  return property < CHAR_APPEARANCES ? s_counts[property] : 0;
}
// Adding the race makes the value differ from the choice for races above 0, so a page that mixes
// the two up is noticed.
uint32_t CrAppearanceValue(uint32_t, uint32_t choice, uint32_t race, uint32_t, uint32_t) { return choice + race; }
uint32_t CrAppearanceIndex(uint32_t property, uint32_t value, uint32_t race, uint32_t, uint32_t) {
  // Undoes CrAppearanceValue for values within the property's count: with race 2 and 5 choices,
  // value 4 gives choice 2. Value 9 would give 7, which is out of range, so 9 itself comes back.
  // Checking against the race first keeps the subtraction from wrapping.
  return value >= race && value - race < s_counts[property] ? value - race : value;
}
uint32_t CrSlotGetEquipSlot(uint32_t slot) {
  static const uint32_t kEquip[EQUIPMENT_SLOTS] = {4, 2, 3, 6, 5, 0, 1, 9, 9};
  return kEquip[slot];
}
uint32_t CrSlotGetEquippedItem(uint32_t slot) { return s_slotItems[slot]; }

uint32_t CharCliAppearancePack(uint32_t property, uint32_t value, uint32_t appearance) {
  return Pack(property, value, appearance);
}

// ---------------------------------------------------------------------------
// Game view controls: plain frames that record their messages.

namespace {
// Records and consumes control messages from FRAME_MSG_EX up to, but not including, 0x10000000;
// others go on to the next procedure, so the frame otherwise behaves normally.
int GmRecordProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId < 0x10000000) {
    GmMsg m = {hdr->frameId, hdr->msgId, (uint32_t)(uintptr_t)data, 0};
    bool  record = hdr->msgId == GM_DOLL_MSG_ANIM_VALUE || hdr->msgId == GM_DOLL_MSG_DETAIL;
    // For these messages the data is an address, so the payload is copied out while the message is
    // being handled: a float for animation value and detail, the third word for interact, the
    // first for framing. With null data the extra field keeps its initial value.
    if (record && data)
      m.f = *static_cast<const float*>(data);
    else if ((hdr->msgId == GM_DOLL_MSG_INTERACT || hdr->msgId == GM_DOLL_MSG_FRAMING) && data)
      m.word = static_cast<const uint32_t*>(data)[hdr->msgId == GM_DOLL_MSG_INTERACT ? 2 : 0];
    GmMsgs().push_back(m);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace

int GmDollProc(const FrameMsgHdr* hdr, void* data, void* result) { return GmRecordProc(hdr, data, result); }
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The second word of the show record is what gets logged here, in place of the data pointer. A
  // show message without data falls through to the general recorder.
  if (hdr->msgId == GM_ITEM_IMAGE_MSG_SHOW && data) {
    GmMsgs().push_back({hdr->frameId, hdr->msgId, static_cast<const uint32_t*>(data)[1], 0});
    return 1;
  }
  return GmRecordProc(hdr, data, result);
}
int GmCtlColorPickProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    // The colours are read from the creation parameter while the create message is handled. A null
    // parameter records no swatches, and the message still goes on to the recorder.
    const GmColorPickParam* p =
        reinterpret_cast<const GmColorPickParam*>(static_cast<FrameCreateRecord*>(data)->createParam);
    // The swatches as one message per colour (message 0x7000).
    for (uint32_t i = 0; p && i < p->count; ++i)
      GmMsgs().push_back({hdr->frameId, 0x7000, p->colors[i], 0});
  }
  return GmRecordProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Item client, composites, models, download, archive reads, sounds

bool ItemCliValidate(uint32_t itemId) { return Items().count(itemId) != 0; }
// Fills one static record and returns its address, so the next call overwrites the previous
// answer. The item must be in Items(), since at() throws for an unknown id; ItemCliValidate tells
// beforehand.
const ItemCliData* ItemCliGetData(uint32_t itemId) {
  static ItemCliData s_data;
  const Item& item = Items().at(itemId);
  s_data = ItemCliData{item.modelFile, 0, 0, 0, 0, item.flags, 0};
  return &s_data;
}
// The count is tested first because operator[] would insert the missing item, and ItemCliValidate
// would then accept it.
uint32_t ItemCliGetProfession(uint32_t itemId) { return Items().count(itemId) ? Items()[itemId].profession : 0; }

// Joins the files of the ids in order and returns how many were written, not how many exist:
// manifests of 3 and 2 files with a capacity of 4 give 4. An id without a manifest adds no files.
uint32_t CompositeManifest(const uint32_t* ids, uint32_t count, uint32_t* fileIds, uint32_t capacity) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t file : Manifests()[ids[i]])
      if (n < capacity)
        fileIds[n++] = file;
  return n;
}
void CompositeUpdate(float) {}
void ModelAdvanceTime(float) {}

// Logs one call per file, so a batch can be checked file by file. The answer is 1 even for an
// empty batch.
uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* ids, uint32_t flags) {
  for (uint32_t i = 0; i < count; ++i)
    Calls().push_back("download " + std::to_string(ids[i]) + " " + std::to_string(flags));
  return 1;
}

namespace {
class FakeFile : public CHandleObject {
 public:
  explicit FakeFile(uint32_t id) : m_id(id) {}
  uint32_t m_id;
};
}  // namespace

// Opening fails only for ids in MissingFiles(). A file that is not in ReadyFiles() still opens, as
// a read in progress.
HFile FileOpenId(uint32_t id, unsigned, unsigned*) {
  if (MissingFiles().count(id))
    return nullptr;
  return HandleCreate(new FakeFile(id), "HFile", FILE_HANDLE_KEY);
}
bool FileIsReadComplete(HFile file) {
  // The set is consulted on each check, so a test completes a pending read by adding the id after
  // the file was opened. The key must match the one given to HandleCreate.
  return ReadyFiles().count(HandleGet<FakeFile>(file, FILE_HANDLE_KEY)->m_id) != 0;
}

uintptr_t UiPlaySound(const wchar_t* soundName, bool) {
  // The sound name is an encoded archive file id, so the log shows the number rather than the raw
  // characters.
  uint32_t id = ExtractArchiveFileId(soundName);
  Calls().push_back("sound " + std::to_string(id));
  return 0;
}
