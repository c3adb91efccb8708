// The appearance doll: keeps the character the pregame screen shows for
// creation in step with the creation context (appearance word and the item
// in each equipment slot). Items whose files are not in the archive yet are
// downloaded first; meanwhile the "Download" indicator shows an icon per
// waiting slot.
#include <unordered_map>
#include <vector>

#include <initializer_list>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"
#include "engine/text/text.h"
#include "ov/download/dnapi.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crpages.h"

namespace {

constexpr uint32_t TEXT_DOWNLOADING = 684;
constexpr uint32_t ITEM_MANIFEST_MAX = 64;
constexpr float    FADE_SECONDS = 0.5f;
enum : uint32_t {
  EQUIP_WEAPON_0 = 0,
  EQUIP_WEAPON_1 = 1,
  EQUIP_HEAD     = 4,
  EQUIP_SLOTS    = 9,
};

// For messages whose data pointer is itself the number, such as an equipment slot or a visibility
// flag. The wizard's broadcasts need WizardValue instead.
uint32_t Word(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }
// The wizard's broadcasts carry a pointer to their value.
uint32_t WizardValue(const void* data) { return data ? *static_cast<const uint32_t*>(data) : 0; }

// ---------------------------------------------------------------------------
// Files of items: requested once, watched until their read completes.

struct FileWatch {
  // A null file with ready unset means the download was requested but the file could not be opened
  // yet. A set file is being read, and once ready is set the handle has been closed again.
  HFile file  = nullptr;
  bool  ready = false;
};

std::unordered_map<uint32_t, FileWatch>& Watches() {
  static std::unordered_map<uint32_t, FileWatch> s_watches;
  return s_watches;
}

// Clearing the map also forgets which files were ready, so a doll made later requests and opens
// them again.
void ReleaseWatches() {
  for (auto& entry : Watches())
    HandleRelease(entry.second.file);
  Watches().clear();
}

// Callers poll this. Each call moves the file on as far as it can, from request to open to read
// complete, and returns true once the read has finished.
bool FileReady(uint32_t fileId) {
  auto found = Watches().find(fileId);
  if (found == Watches().end()) {
    // The entry is made along with the request, so later polls find it and do not request the file
    // again.
    Watches()[fileId] = FileWatch{};
    DownloadRequestFiles(1, &fileId, DOWNLOAD_FLAG_HIGH_PRIORITY);
    found = Watches().find(fileId);
  }
  FileWatch& watch = found->second;
  if (watch.ready)
    return true;
  if (!watch.file) {
    // The open is tried again on each call until the file can be opened.
    watch.file = FileOpenId(fileId, 1, nullptr);
    if (!watch.file)
      return false;
  }
  if (!FileIsReadComplete(watch.file))
    return false;
  watch.ready = true;
  HandleClose(watch.file);
  watch.file = nullptr;
  return true;
}

// Asks the other frames by broadcast. If none of them writes to the result it stays 0, which
// counts as not committing.
bool Committing() {
  uint32_t committing = 0;
  FrameBroadcastMessage(UI_MSG_CHAR_CREATE_IS_COMMITTING, nullptr, &committing);
  return committing != 0;
}

bool ItemFilesReady(uint32_t item) {
  // During the commit no item counts as ready, and no further files are requested or opened.
  if (Committing())
    return false;
  if (!ItemCliValidate(item))
    return true;  // nothing to wait for; applying it logs the unknown id
  const ItemCliData* data = ItemCliGetData(item);
  uint32_t           files[ITEM_MANIFEST_MAX];
  uint32_t           count = 0;
  if (data->flags & ITEM_FLAG_COMPOSITE) {
    // A composite item is built from several files, so the manifest lists what to wait for. The
    // returned count is cut to the array size before the loop reads the array.
    count = CompositeManifest(&data->modelFileId, 1, files, ITEM_MANIFEST_MAX);
    if (count > ITEM_MANIFEST_MAX)
      count = ITEM_MANIFEST_MAX;
  } else if (data->modelFileId) {
    files[count++] = data->modelFileId;
  }
  bool ready = true;
  // FileReady stands first in the expression so that it runs for every file. The other way round,
  // the first missing file would keep the rest from being requested, and they would load one after
  // another.
  for (uint32_t i = 0; i < count; ++i)
    ready = FileReady(files[i]) && ready;
  return ready;
}

// ---------------------------------------------------------------------------
// Doll

struct Doll {
  FrameId    frame = 0;
  CrContext* ctx   = nullptr;
  uint32_t   profession = 0, race = 3, sex = 2;  // changed on the first check
  // One bit per equipment slot, not per colour slot. Render polls the files of the slots whose bit
  // is set.
  uint32_t   pendingSlots = 0;
  bool       showHeadgear = false;
  // Turns the limit back on that DollCreate switched off.
  ~Doll() { GrTextureSetModificationLimit(true); }
};

FrameId Indicator(const Doll* d) { return FrameGetChild(d->frame, 0); }

void SendItem(const Doll* d, uint32_t item, uint32_t equipSlot) {
  uint32_t pair[2] = {item, equipSlot};
  CrSendPregame(d->ctx, CR_PREGAME_MSG_ITEM, pair, nullptr);
}

// Decides what the pregame character really wears in a slot. The item passed in is the one the
// player owns, and the rules below may replace it with 0, which shows the slot empty.
void Apply(Doll* d, uint32_t equipSlot, uint32_t item) {
  // This has to come before the rules below clear the item. A weapon that finishes loading while
  // it is hidden must still end its wait and lose its icon.
  if (item) {
    d->pendingSlots &= ~(1u << equipSlot);
    FrameSendMessage(Indicator(d), CR_DOWNLOAD_MSG_DONE, (void*)(uintptr_t)equipSlot, nullptr);
  }
  // Weapons and headgear appear only in the body state. Headgear also needs its display flag.
  bool hidden = CrContextGetState(d->ctx) != CREATE_STATE_BODY;
  if (equipSlot == EQUIP_WEAPON_0 || equipSlot == EQUIP_WEAPON_1) {
    if (hidden)
      item = 0;
  } else if (equipSlot == EQUIP_HEAD && (hidden || !d->showHeadgear)) {
    item = 0;
  }
  // ItemFilesReady reports an unknown item as ready, so it arrives here, is logged and leaves the
  // slot empty.
  if (item && !ItemCliValidate(item)) {
    LogMsg(2, "Invalid item id %u set on slot %u", item, equipSlot);
    item = 0;
  }
  SendItem(d, item, equipSlot);
}

// Takes a colour slot, while the doll, the pending bits and the indicator work with equipment
// slots.
void RefreshSlot(Doll* d, uint32_t slot) {
  // The item is about to change its colour. The server's answer brings CR_MSG_SLOT_ITEM_CHANGED,
  // which calls this again.
  if (CrContextIsSlotBusy(d->ctx, slot))
    return;
  uint32_t equipSlot = CrSlotGetEquipSlot(slot);
  // Colour slots 7 and 8 yield CR_EQUIP_SLOT_NONE, which is 9 and so equal to EQUIP_SLOTS.
  if (equipSlot >= EQUIP_SLOTS)
    return;
  uint32_t item = CrSlotGetEquippedItem(slot);
  if (item && !ItemFilesReady(item)) {
    // The slot is shown empty while its files load. Setting the bit hands the slot over to Render,
    // which applies the item later.
    Apply(d, equipSlot, 0);
    d->pendingSlots |= 1u << equipSlot;
    FrameSendMessage(Indicator(d), CR_DOWNLOAD_MSG_WAIT, (void*)(uintptr_t)equipSlot, nullptr);
    return;
  }
  Apply(d, equipSlot, item);
}

void RefreshAll(Doll* d) {
  for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
    RefreshSlot(d, slot);
}

void CheckHeadgear(Doll* d) {
  bool show = CrContextTestDisplayFlags(d->ctx, CR_DISPLAY_HEADGEAR);
  if (show == d->showHeadgear)
    return;
  // Stored before the refresh, because Apply reads it to decide on the headgear.
  d->showHeadgear = show;
  // Colour slot 0 stands for equipment slot 4, the head.
  RefreshSlot(d, 0);
}

void SendAppearance(const Doll* d) {
  CrSendPregame(d->ctx, CR_PREGAME_MSG_APPEARANCE, (void*)(uintptr_t)CrContextGetAppearance(d->ctx), nullptr);
}

// A new face or hair only needs the new word. A change of sex, profession or race also empties all
// nine slots first, then sends the word, then puts the items back on, so that the old items do not
// carry over to the new body.
void AppearanceChanged(Doll* d) {
  uint32_t sex = CrContextGetSex(d->ctx), profession = CrContextGetProfession(d->ctx), race = CrContextGetRace(d->ctx);
  bool     changed = sex != d->sex || profession != d->profession || race != d->race;
  if (changed) {
    d->sex        = sex;
    d->profession = profession;
    d->race       = race;
    for (uint32_t b = 0; b < EQUIP_SLOTS; ++b)
      SendItem(d, 0, b);
  }
  SendAppearance(d);
  if (changed)
    RefreshAll(d);
}

void Render(Doll* d, float seconds) {
  if (!Committing()) {
    // The loop ends as soon as no slot is pending, so a doll with nothing to download checks no
    // slots.
    for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS && d->pendingSlots; ++slot) {
      uint32_t equipSlot = CrSlotGetEquipSlot(slot);
      if (equipSlot >= EQUIP_SLOTS || !(d->pendingSlots & (1u << equipSlot)))
        continue;
      uint32_t item = CrSlotGetEquippedItem(slot);
      if (!item)
        Apply(d, equipSlot, 0);
      else if (ItemFilesReady(item))
        Apply(d, equipSlot, item);
    }
  }
  CompositeUpdate(seconds);
  ModelAdvanceTime(seconds);
}

// ---------------------------------------------------------------------------
// Download indicator

HFrameImageList s_imageList;

// An icon slides from one x position to another while progress runs from 0 to 1. The entries stand
// in the order of their icons from left to right.
struct Entry {
  float    from, to, progress;
  uint32_t equipSlot;
};

struct Download {
  FrameId            frame = 0;
  FramePoint         available = {0, 0};
  std::vector<Entry> entries;
};

FrameId Text(const Download* w) { return FrameGetChild(w->frame, 0); }

// With from 100, to 60 and progress 0.25 the icon stands at 90.
float Position(const Entry& e) { return e.from + e.progress * (e.to - e.from); }

void PlaceIcon(const Download* w, const Entry& e) {
  if (FrameId icon = FrameGetChild(w->frame, (int32_t)(e.equipSlot + 1)))
    FrameSetRectOrigin(icon, FramePoint{Position(e), 0}, FramePoint{24, 24});
}

float TextWidth(const Download* w) {
  FramePoint size;
  FrameMeasureUnbounded(&size, Text(w));
  return size.x;
}

void Layout(Download* w) {
  float x = TextWidth(w) + 4;
  for (Entry& e : w->entries) {
    // The current position must be taken before to and progress are overwritten. An icon caught
    // halfway then goes on from where it is instead of jumping.
    e.from     = Position(e);
    e.to       = x;
    e.progress = 0;
    x += (float)CR_DOWNLOAD_ICON_STEP;
  }
}

void Wait(Download* w, uint32_t equipSlot) {
  // The two weapon slots have no image, so they load without an icon.
  int32_t image = CrDownloadSlotImage(equipSlot);
  if (image < 0)
    return;
  for (const Entry& e : w->entries)
    if (e.equipSlot == equipSlot)
      return;
  if (w->entries.empty())
    FrameFadeOpacity(Text(w), 0, 1, FADE_SECONDS, 0);
  w->entries.push_back(Entry{0, 0, 0, equipSlot});
  int32_t code = (int32_t)(equipSlot + 1);
  // Done only fades an icon out and leaves its frame in place. That frame still holds the child
  // code, so it goes before a new one is made for the same slot.
  if (FrameId old = FrameGetChild(w->frame, code))
    FrameDestroy(old);
  FrameId icon = FrameCreate(w->frame, 0, code, CtlImageListProc, 0, nullptr);
  CtlImageListSetImage(icon, s_imageList, (uint32_t)image);
  FrameFadeOpacity(icon, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
  Layout(w);
  Entry& added   = w->entries.back();
  // Layout has just given the new icon its place, with 0 as its start. Starting at the target
  // makes it fade in there instead of sliding in from the left edge.
  added.from     = added.to;
  added.progress = 0;
  PlaceIcon(w, added);
}

void Done(Download* w, uint32_t equipSlot) {
  bool found = false;
  for (size_t i = 0; i < w->entries.size(); ++i)
    if (w->entries[i].equipSlot == equipSlot) {
      w->entries.erase(w->entries.begin() + (ptrdiff_t)i);
      found = true;
      break;
    }
  // Apply sends this message for every real item, whether or not it was waited for, so a slot
  // without an entry is normal.
  if (!found)
    return;
  if (FrameId icon = FrameGetChild(w->frame, (int32_t)(equipSlot + 1)))
    FrameFadeOpacity(icon, 1, 0, FADE_SECONDS, 0);
  // The icons after the removed one move up to close the gap.
  Layout(w);
  if (w->entries.empty())
    FrameFadeOpacity(Text(w), 1, 0, FADE_SECONDS, 0);
}

}  // namespace

// Returns -1 for the weapon slots and for numbers past the table. Slots 2, 7 and 8 share one
// image.
int32_t CrDownloadSlotImage(uint32_t equipSlot) {
  static const int8_t kImages[9] = {-1, -1, 2, 3, 4, 5, 6, 2, 2};
  return equipSlot < 9 ? kImages[equipSlot] : -1;
}

namespace {

void DollCreate(Doll* d, uintptr_t param) {
  d->ctx = reinterpret_cast<CrContext*>(param);
  GrTextureSetModificationLimit(false);
  // The indicator must exist before the first refresh, which may already report waiting slots to
  // child 0.
  FrameCreate(d->frame, 0, 0, CrDownloadProc, 0, L"Download");
  for (uint32_t msg : std::initializer_list<uint32_t>{CR_MSG_APPEARANCE_CHANGED, CR_MSG_SEX_CHANGED,
                                                      CR_MSG_SLOT_ITEM_CHANGED, CR_MSG_DISPLAY_FLAGS_CHANGED,
                                                      CR_MSG_STATE_CHANGED, FRAME_MSG_RENDER})
    FrameRegisterMessage(d->frame, msg);
  // The word is sent before the items, as in AppearanceChanged.
  SendAppearance(d);
  CheckHeadgear(d);
  RefreshAll(d);
  FrameApplyForm(d->frame, L"CharCreate-Doll");
}

bool DollMessage(Doll* d, const FrameMsgHdr* hdr, void* data, void*, int*) {
  switch (hdr->msgId) {
    case FRAME_MSG_SHOW:
      CrSendPregame(d->ctx, CR_PREGAME_MSG_SHOW, (void*)(uintptr_t)(Word(data) != 0), nullptr);
      break;
    case FRAME_MSG_RENDER: Render(d, static_cast<const FrameRenderRecord*>(data)->elapsed); break;
    case CR_MSG_APPEARANCE_CHANGED:
    case CR_MSG_SEX_CHANGED: AppearanceChanged(d); break;
    case CR_MSG_SLOT_ITEM_CHANGED:
      // The value is an index sent by another frame, so it is checked before use.
      if (WizardValue(data) < EQUIPMENT_SLOTS)
        RefreshSlot(d, WizardValue(data));
      break;
    case CR_MSG_DISPLAY_FLAGS_CHANGED: CheckHeadgear(d); break;
    // The state decides whether weapons and headgear are visible, so each slot is worked out
    // again.
    case CR_MSG_STATE_CHANGED: RefreshAll(d); break;
    default: break;
  }
  return false;
}

void DownloadCreate(Download* w, uintptr_t) {
  FrameId text = FrameCreate(w->frame, 0x22000, 0, CtlTextProc, (uintptr_t)TextEncode(TEXT_DOWNLOADING), L"Text");
  // The text starts out invisible. Wait fades it in with the first icon and Done fades it out with
  // the last.
  FrameSetOpacity(text, 0);
  FrameRegisterMessage(w->frame, FRAME_MSG_RENDER);
}

bool DownloadMessage(Download* w, const FrameMsgHdr* hdr, void* data, void* result, int* rc) {
  *rc = 1;
  switch (hdr->msgId) {
    case FRAME_MSG_ARRANGE: {
      *rc = FrameCallNextProc(hdr, data, result);
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      w->available = FramePoint{arrange->clientWidth, arrange->clientHeight};
      FrameSetRectOrigin(Text(w), FramePoint{0, 0}, FramePoint{TextWidth(w), w->available.y});
      for (const Entry& e : w->entries)
        PlaceIcon(w, e);
      return true;
    }
    case FRAME_MSG_RENDER: {
      float t = static_cast<const FrameRenderRecord*>(data)->elapsed;
      for (Entry& e : w->entries) {
        // Progress grows by the elapsed seconds, so a slide takes one second. The cap keeps the
        // icon from running past its target.
        e.progress += t;
        if (e.progress > 1)
          e.progress = 1;
        PlaceIcon(w, e);
      }
      return false;
    }
    case CR_DOWNLOAD_MSG_WAIT: Wait(w, Word(data)); return true;
    case CR_DOWNLOAD_MSG_DONE: Done(w, Word(data)); return true;
    default: return false;
  }
}

}  // namespace

int CrAppearanceDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The watched files stay until the last doll is gone.
  if (hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN)
    ReleaseWatches();
  return CrStateProc<Doll>(hdr, data, result, nullptr, DollCreate, DollMessage);
}

int CrDownloadProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CLASS_INIT) {
    wchar_t art[3];
    FileIdToName(CR_ART_DOWNLOAD_ICONS, art);
    // All indicators share this one list, which lives from the class's init message to its
    // shutdown message.
    s_imageList = FrameImageListCreateFromArt(17, 7, 18, GrDims{32, 32}, GrDims{128, 64}, art, 8);
  } else if (hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN) {
    HandleRelease(s_imageList);
    s_imageList = nullptr;
  }
  return CrStateProc<Download>(hdr, data, result, nullptr, DownloadCreate, DownloadMessage);
}
