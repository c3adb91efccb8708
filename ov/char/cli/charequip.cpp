// Equipment slots with their costume auras and bundle notices, requested
// files, point sounds, and the notices handed on to the agent view or UI.
#include "ov/char/cli/charequip.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/avcharops.h"
#include "engine/frame/frame.h"
#include "engine/map/mapquery.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charskill.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/item/itemcli.h"
#include "ov/party/partycli.h"

namespace {
// View slot of each equipment slot.
constexpr uint32_t kViewSlot[CHAR_VIEW_SLOTS] = {0, 1, 2, 5, 3, 6, 4, 7, 8};
constexpr uint32_t kDownloadFlags             = 0x14;
// The largest archive file id (two name characters of 65,280 values).
constexpr uint32_t kFileIdMax = 65280u * 65280u;

// The operations table is fetched on each use and dereferenced directly, so the agent view must
// have it in place before a handler here runs.
const AvCharViewOps& View() { return *AvGetCharViewOps(); }

// The costume aura of an item in a costume view slot; CONST_AURAS for none.
uint32_t CostumeAura(uint32_t viewSlot, uint32_t item) {
  // Item 0 and an item the client does not know both end as CONST_AURAS. That is one past the
  // valid auras, so callers test for a smaller value before they use the result.
  const ItemCliData* data = item ? ItemCliGetData(item) : nullptr;
  if (!data)
    return CONST_AURAS;
  if (viewSlot == CHAR_VIEW_SLOT_BODY) {
    // Set 0 means the model belongs to no costume set, so no aura is looked up for it.
    const uint32_t set = ConstCostumeFindBodySet(data->modelFileId, 0);
    return set ? ConstCostumeBodyAura(set) : CONST_AURAS;
  }
  // Any view slot other than the body is taken as the hat; Equip calls this for those two only.
  const uint32_t set = ConstCostumeFindHatSet(data->modelFileId, 0);
  return set ? ConstCostumeHatAura(set) : CONST_AURAS;
}

// An item's type byte; 0 for none or an unknown item.
uint32_t ItemType(uint32_t item) {
  const ItemCliData* data = item ? ItemCliGetData(item) : nullptr;
  return data ? data->type : 0;
}

// All three equipment messages end here. The order is: record the item, send bundle notices, take
// the old aura off, then unequip or start the new aura and equip. An agent without a character
// record still goes to the view, with its old item taken as 0. The slot must be below
// CHAR_VIEW_SLOTS, as it indexes two arrays unchecked.
void Equip(uint32_t agent, uint32_t slot, uint32_t item) {
  CharCliChar*   c   = CharCliCharFind(agent);
  // The old item is read before the slot is overwritten, because the bundle notices and the old
  // aura both need it.
  const uint32_t old = c ? c->equipment[slot] : 0;
  if (c) {
    c->equipment[slot] = item;
    if (slot == 0)
      c->weaponType = item ? ItemType(item) : CHAR_WEAPON_TYPE_NONE;
  }
  // Repeating the same item sends no notice. Going from a bundle to a sword sends the dropped
  // message, from a sword to a bundle the held one, and from one bundle to another only the held
  // one, with the new item.
  if (slot == 0 && item != old) {
    if (ItemType(item) == CHAR_ITEM_TYPE_BUNDLE) {
      CharCliBundleMsg msg = {agent, item};
      FrameBroadcastMessage(CHAR_UI_BUNDLE_HELD, &msg, nullptr);
    } else if (ItemType(old) == CHAR_ITEM_TYPE_BUNDLE) {
      CharCliAgentMsg msg = {agent};
      FrameBroadcastMessage(CHAR_UI_BUNDLE_DROPPED, &msg, nullptr);
    }
  }
  // Equipment slots and view slots are numbered differently: slot 3 shows in view slot 5 and slot
  // 4 in view slot 3. From here on the view number is used, so the costume test must not be made
  // on the slot.
  const uint32_t view    = kViewSlot[slot];
  const bool     costume = view == CHAR_VIEW_SLOT_BODY || view == CHAR_VIEW_SLOT_HAT;
  if (costume) {
    const uint32_t oldAura = CostumeAura(view, old);
    if (oldAura < CONST_AURAS)
      View().Aura(agent, oldAura, 0);
  }
  // This comes after the aura removal, so taking a costume off also ends its aura.
  if (!item) {
    View().Unequip(agent, view);
    return;
  }
  if (costume) {
    const uint32_t aura = CostumeAura(view, item);
    if (aura < CONST_AURAS) {
      // The model is preloaded before the aura starts. An aura without a file skips the preload
      // but is still switched on.
      const ConstAura* row = ConstAuraGet(aura);
      if (row && row->fileId) {
        // Two name characters and the terminator.
        wchar_t name[3];
        FileIdToName(row->fileId, name);
        ModelPreload(name);
      }
      View().Aura(agent, aura, 1);
    }
  }
  View().Equip(agent, view, item);
}
}  // namespace

uint32_t CharCliGetEquippedItem(uint32_t agent, uint32_t viewSlot) {
  ASSERT(viewSlot < CHAR_VIEW_SLOTS);
  const CharCliChar* c = CharCliCharFind(agent);
  // Unlike the two getters below, this one requires the character to exist and asserts otherwise.
  ASSERT(c);
  // The table is searched backwards, from view slot to equipment slot: view slot 3 is found at
  // slot 4. Each view slot occurs once in it, so the first match is the only one.
  for (uint32_t slot = 0; slot < CHAR_VIEW_SLOTS; ++slot)
    if (kViewSlot[slot] == viewSlot)
      return c->equipment[slot];
  return 0;
}

uint32_t CharCliGetAgentValue(uint32_t agent, uint32_t kind) {
  const CharCliChar* c = CharCliCharFind(agent);
  return c && kind < 2 ? c->equipment[kind] : 0;
}

uint32_t CharCliGetHeldItem(uint32_t agent) {
  const CharCliChar* c = CharCliCharFind(agent);
  // This relies on the weapon type that Equip stores along with slot 0, so the item is not looked
  // up again.
  return c && c->weaponType == CHAR_ITEM_TYPE_BUNDLE ? c->equipment[0] : 0;
}

void CharCliOnEquipment2(uint32_t agent, const uint32_t* items) {
  // Only the first two slots change; the other seven keep their items.
  for (uint32_t slot = 0; slot < 2; ++slot)
    Equip(agent, slot, items[slot]);
}

void CharCliOnEquipment9(uint32_t agent, const uint32_t* items) {
  for (uint32_t slot = 0; slot < CHAR_VIEW_SLOTS; ++slot)
    Equip(agent, slot, items[slot]);
}

void CharCliOnEquipmentSlot(uint32_t agent, uint32_t slot, uint32_t item) {
  // The slot comes with the message and would index both the character's equipment and the view
  // table, so it is bounded before Equip.
  if (slot >= CHAR_VIEW_SLOTS) {
    LogMsg(2, "CharCli: equipment slot %u of agent %u ignored", slot, agent);
    return;
  }
  Equip(agent, slot, item);
}

void CharCliOnRequestFile(uint32_t fileId) {
  CharCliContext* context = CharCliGetContext();
  if (!context || !fileId)
    return;
  // The limit is 4,261,478,400, which still fits 32 bits, so ids above it are possible and have to
  // be refused.
  if (fileId > kFileIdMax) {
    LogMsg(2, "CharCli: requested file id %#x is no archive id, ignored", fileId);
    return;
  }
  CArray<uint32_t>& files = context->requestedFiles;
  // The list is kept sorted, so one search finds both a duplicate and the place to insert. With 10
  // and 30 stored, 20 lands at index 1.
  uint32_t* at = std::lower_bound(files.begin(), files.end(), fileId);
  if (at != files.end() && *at == fileId)
    return;
  // The limit is checked after the duplicate test, so repeating a known file stays silent even
  // when the list is full.
  if (files.Count() >= CHAR_REQUESTED_FILES_MAX) {
    LogMsg(2, "CharCli: file %#x not requested: %u files requested already", fileId, files.Count());
    return;
  }
  files.Insert((uint32_t)(at - files.begin()), fileId);
  DownloadRequestFiles(1, &fileId, kDownloadFlags);
}

void CharCliOnPointSound(const PathPoint& point, uint32_t fileId) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return;
  // Coordinates that are infinite or not a number are stopped before they reach the altitude query
  // and the sound position.
  if (!fileId || fileId > kFileIdMax || !std::isfinite(point.x) || !std::isfinite(point.y)) {
    LogMsg(2, "CharCli: point sound %#x at (%g, %g) ignored", fileId, (double)point.x, (double)point.y);
    return;
  }
  wchar_t name[3];
  FileIdToName(fileId, name);
  const float position[3] = {point.x, point.y, MapQueryAltitudeSimple(point, 1.0f)};
  HSound      sound       = SndPlay3d(name, 1, position, 0.0f);
  if (!sound)
    return;
  CArray<HSound>& sounds = context->pointSounds;
  // One handle a sound for a whole session would grow without end: the
  // oldest goes when the list is full.
  if (sounds.Count() >= CHAR_POINT_SOUNDS_MAX) {
    // New sounds are added at the end, so index 0 is the oldest. It is faded and closed before its
    // entry goes, since the list holds the handle needed for both.
    SndStop(sounds[0], CHAR_SOUND_FADE_MS);
    HandleClose(sounds[0]);
    sounds.Remove(0);
  }
  sounds.Add(sound);
}

void CharCliOnAgentSpeech(uint32_t agent, uint32_t fileId) { View().PlayVoice(agent, fileId, CHAR_SPEECH_KIND); }

void CharCliOnPreviewModel(uint32_t index, uint32_t a, uint32_t b, const uint32_t* words, const uint32_t* valuesA,
                           const uint32_t* valuesB) {
  // The message carries five items; a larger count from the server would
  // have the mannequin read past them.
  constexpr uint32_t kPreviewItems = 5;
  if (b > kPreviewItems) {
    LogMsg(2, "CharCli: preview model %u: %u items, the message's %u taken", index, b, kPreviewItems);
    b = kPreviewItems;
  }
  View().MannequinBuild(index, a, b, words, valuesA, valuesB);
}
void CharCliOnPreviewClear(uint32_t index) { View().MannequinRelease(index); }
void CharCliOnPreviewPlace(uint32_t index, const float* xyz, const float* xy) { View().MannequinPlace(index, xyz, xy); }

void CharCliOnAgentMarkEvent(const PathPoint& point, uint32_t agent, uint32_t value, uint32_t count, uint32_t flag) {
  // The count is capped, not refused: 300 is passed on as 255.
  View().GroundEffect(point, agent, value, count > 255 ? 255 : count, flag);
}

void CharCliOnAgentColors(uint32_t agent, uint32_t a, uint32_t b) {
  if (!agent) {
    LogMsg(2, "CharCli: colours for agent 0 ignored");
    return;
  }
  View().AgentColors(agent, a, b);
}

void CharCliOnAgentNotice71(uint32_t agent, uint32_t value) {
  // Unlike the colours above, this notice is dropped when the agent has no character record.
  if (CharCliCharFind(agent))
    View().AgentNotice71(agent, value);
}

void CharCliOnAgentMotion(uint32_t agent, float a, float b) { View().AgentMotion(agent, a, b); }

void CharCliOnAgentRefresh(uint32_t agent) {
  if (!agent)
    return;
  View().RebuildAppearance(agent);
  // The view is rebuilt for any agent, but the UI hears only of the controlled one. The pointer
  // argument is the agent number itself and must not be dereferenced.
  if (agent == CharCliAgentGetControlled())
    FrameBroadcastMessage(CHAR_UI_AGENT_REFRESHED, reinterpret_cast<void*>((uintptr_t)agent), nullptr);
}

void CharCliOnAgentSpeak(uint32_t agent, const wchar_t* name, const wchar_t* text, uint32_t kind) {
  // Name and text must both pass the check, or the UI gets nothing.
  if (!CharCliServerTextsOk(157, {name, text}))
    return;
  CharCliAgentSpeakMsg msg = {agent, name, kind, 0, text};
  FrameBroadcastMessage(CHAR_UI_AGENT_SPEAK, &msg, nullptr);
}

void CharCliOnAgentText(uint32_t agent, const wchar_t* text) {
  CharCliAgentTextMsg msg = {agent, text, 0, 0};
  FrameBroadcastMessage(CHAR_UI_AGENT_TEXT, &msg, nullptr);
}

void CharCliOnPartyNotice(uint32_t a, uint32_t b) { PartyCliOnNotice(a, b); }

uint32_t CharCliRequestedFileCount() {
  const CharCliContext* context = CharCliGetContext();
  return context ? context->requestedFiles.Count() : 0;
}
uint32_t CharCliPointSoundCount() {
  const CharCliContext* context = CharCliGetContext();
  return context ? context->pointSounds.Count() : 0;
}

void CharCliEquipReset(CharCliContext* context) {
  if (!context)
    return;
  // Each handle is stopped and closed before the list is cleared, so no closed handle stays
  // behind. Clearing the file list lets the same ids be requested again.
  for (HSound sound : context->pointSounds) {
    SndStop(sound, CHAR_SOUND_FADE_MS);
    HandleClose(sound);
  }
  context->pointSounds.Clear();
  context->requestedFiles.Clear();
}
