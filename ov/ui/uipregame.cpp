// The pregame screen: the 3-D scene behind login, character select and the
// choice of a new character's kind. It stands one character model per slot
// of the account, flies a camera between poses on critically damped springs
// and hosts the login frame, character select, the PvP or roleplaying page
// and the download status indicator as its children 0 to 3.
#include "ov/ui/uipregame.h"

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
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
#include "ov/ui/account/account.h"
#include "ov/ui/char/charmodelview.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/char/charsummary.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidownload.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uipregamemath.h"
#include "ov/ui/uipvp.h"

namespace {

// Stands for no slot. As it is larger than any slot count, SlotModel returns null for it without a
// separate test; FreeDeferred takes it to mean every slot.
constexpr uint32_t NONE = 0xFFFFFFFF;
constexpr uint32_t CLEAR_ARGB = 0xFF111523;
constexpr uint32_t CLEAR_COLOUR_AND_DEPTH = 3;
constexpr uint32_t IDLE_ACTION = 0x8985FC38;
constexpr uint32_t KEY_ANCHOR = 36543, KEY_FOCUS = 39456;
constexpr uint32_t MUSIC_FILE = 134812, AMBIENCE_FILE = 96693;
constexpr float    FOV_75 = 1.3089970f, FOV_50 = 0.8726647f;
constexpr float    PITCH_SELECT = 0.0190058f;
constexpr float    PI = 3.14159265358979f;

enum : int32_t { CHILD_LOGIN = 0, CHILD_SELECT = 1, CHILD_PAGE = 2, CHILD_DNSTAT = 3 };
enum : uint32_t { TIMER_EQUIPMENT = 1, TIMER_MUSIC = 2 };

// Scene models by their number in the scene (1-based, as the data names them).
enum : uint32_t {
  SM_LANDSCAPE = 1,
  SM_MARKER = 2,
  SM_PART_PLAIN = 3,
  SM_PART_RICH = 4,
  SM_BACKDROP = 5,
  SM_CREATE_BASE = 6,
  SM_SKY = 7,
  SM_PART_8 = 8,
  SM_PART_9 = 9,
  SCENE_MODELS = 9,
};
// Entry i belongs to scene model i + 1, so the order must match the enumeration above.
// Scene::models is indexed by the model number itself and its entry 0 stays null.
const uint32_t kSceneFiles[SCENE_MODELS] = {301007, 301072, 300852, 300851, 229360, 164377, 301069, 301016, 301026};

// A slot without a model is empty and can take a new character. The slot owns its model handle but
// has no destructor, so ReleaseSlot must run before an entry is dropped.
struct Slot {
  HCharModelView model;
  wchar_t        name[UI_PREGAME_NAME_CHARS];
};

// Equipment that waits for its files. It names the slot by index and keeps its own copy of the
// summary, because the record passed to AddSlot is not kept. Scene::deferred owns these records
// and FreeDeferred deletes them.
struct Deferred {
  uint32_t    slot;
  CharSummary summary;
};

// Each camera spring has a value, which is drawn, and a target, which it approaches. SetMode and
// Reaim move targets, so the camera glides; mouse and wheel write both, so it follows at once.
struct Scene {
  FrameId          frame = 0;
  HGrLight         keyLight = nullptr;
  HGrTexture       backdrop = nullptr;
  HModel           models[SCENE_MODELS + 1] = {};
  MathSpring1      pitch = {1, 0, 0, 0};
  GrPoint3         eye = {0, 0, 0}, target = {0, 0, 0};
  uint32_t         mode = 0;
  MathSpring2      offset = {1, {-50, 75}, {-50, 75}, {0, 0}};
  MathSpring1      distance = {1, 100, 100, 0};
  MathSpring1      fov = {1, FOV_75, FOV_75, 0};
  // The height the camera was last aimed for. Update compares the live height with it to notice
  // when a character has grown or shrunk.
  float            height = 70;
  float            heights[2] = {70, 70};
  MathSpring1      yaw = {1, 0, 0, 0};
  float            windClock = 0;
  // The slot whose model is the character being created. It is set by PrepareCreate, whereas
  // createSlot is only the slot that character select asked for, and the two can differ.
  uint32_t         charCreation = NONE;
  GrPoint3         anchor = {0, 0, 0}, anchorDir = {0, 0, 0};
  uint32_t         focus = NONE, savedFocus = NONE;
  CArray<Slot>     slots;
  uint32_t         createSlot = NONE;
  CArray<Deferred*> deferred;
  HGrLight         fillLight = nullptr, rimLight = nullptr;
  HGrLightZone     zone = nullptr;
  // Working lists shared by Update and SceneStep. Whoever fills one must empty it again, or its
  // models would be handled a second time by the next user.
  CArray<HGrModel> sceneList{64}, backdropList{64};
};

// The one scene of the process. It exists from the frame's creation message to its destroy
// message, and creating a second one is stopped by an assertion.
Scene* s_scene;

// Names are 20 units, not terminated when they fill them.
void CopyName(wchar_t dst[UI_PREGAME_NAME_CHARS], const wchar_t* src) {
  // A null source copies nothing, so the loop below zeroes the whole name; ReleaseSlot and AddSlot
  // blank a name that way.
  uint32_t i = 0;
  for (; src && i < UI_PREGAME_NAME_CHARS && src[i]; ++i)
    dst[i] = src[i];
  for (; i < UI_PREGAME_NAME_CHARS; ++i)
    dst[i] = 0;
}

// The comparison ends after the name's full length, so a name that fills all its units equals a
// longer string with the same beginning.
bool NameEquals(const wchar_t name[UI_PREGAME_NAME_CHARS], const wchar_t* other) {
  for (uint32_t i = 0; i < UI_PREGAME_NAME_CHARS; ++i) {
    if (name[i] != other[i])
      return false;
    if (!name[i])
      return true;
  }
  return true;
}

// An empty name is refused before the search, since it would otherwise match the blank name of an
// empty slot or of a character still being created. With duplicate names the lowest index wins.
uint32_t FindSlot(const Scene& s, const wchar_t* name) {
  if (!name || !name[0])
    return NONE;
  for (uint32_t i = 0; i < s.slots.Count(); ++i)
    if (NameEquals(s.slots[i].name, name))
      return i;
  return NONE;
}

// A child whose destruction has begun counts as absent, so SubState and the transitions do not act
// on a page that is on its way out.
FrameId Child(const Scene& s, int32_t code) {
  FrameId child = FrameGetChild(s.frame, code);
  return child && !FrameIsDestroying(child) ? child : 0;
}

HCharModelView SlotModel(const Scene& s, uint32_t slot) { return slot < s.slots.Count() ? s.slots[slot].model : nullptr; }

// A vector of length zero stays zero instead of being divided by its length; PlaceMarker tests for
// exactly that result.
GrPoint3 Normalised(GrPoint3 v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return len > 0 ? GrPoint3{v.x / len, v.y / len, v.z / len} : GrPoint3{0, 0, 0};
}

// Models that were not created are skipped everywhere.
void PlaceModel(HModel model, const GrPoint3& position, const GrPoint3& direction) {
  if (model)
    ModelSetPositionDir(model, position, direction);
}

void Animate(HModel model, float dt, CArray<HGrModel>* list) {
  if (model)
    ModelAnimate(model, dt, list, 0);
}

void FreeDeferred(Scene* s, uint32_t slot) {
  // Going from the end keeps the indexes still to be visited valid while entries are removed.
  for (uint32_t i = s->deferred.Count(); i-- > 0;)
    if (slot == NONE || s->deferred[i]->slot == slot) {
      delete s->deferred[i];
      s->deferred.Remove(i);
    }
}

// The entry itself stays in the array, so the indexes held in focus, charCreation and the deferred
// records keep naming the same slots.
void ReleaseSlot(Slot* slot) {
  if (slot->model)
    HandleClose(slot->model);
  slot->model = nullptr;
  CopyName(slot->name, nullptr);
}

void ReleaseSlots(Scene* s) {
  for (Slot& slot : s->slots)
    ReleaseSlot(&slot);
  s->slots.SetCount(0);
}

// ---------------------------------------------------------------------------
// Camera

// The view's current height and its smallest and largest reference heights
// (both 0 while it has no model).
void ViewHeights(HCharModelView view, float* height, float heights[2]) {
  CharModelViewHeights h = CharModelViewGetHeights(view, height);
  heights[0] = h.smallest;
  heights[1] = h.largest;
}

// Works out how high the camera must look for the framed character to fit. It calculates with the
// springs' targets, not their present values, so the result suits the pose where the camera will
// come to rest. With refresh the composites are updated first, so that the heights read are
// current.
void Reaim(Scene* s, bool refresh) {
  if (s->mode == 0) {
    s->offset.target[0] = -50;
    s->offset.target[1] = 75;
    return;
  }
  s->offset.target[0] = 0;
  s->offset.target[1] = 35;
  GrPoint3 eye, target;
  // A trial pose with the sideways offset 0 and the height 35, needed only to measure how much
  // height is visible at the anchor. The real height replaces the 35 at the end.
  UiPregamePose(s->anchor, s->pitch.target, s->yaw.target, s->distance.target, 0, 35, &eye, &target);
  FrameSetPerspective(s->frame, s->fov.target, 48000,
                      ParamGetFlag(PARAM_FLAG_OLDFOV) ? GR_PERSPECTIVE_DIAGONAL : GR_PERSPECTIVE_VERTICAL);
  float    visible = UiPregameVisibleHeight(s->anchor, eye, target, s->fov.target);
  // The focused character goes before the one being created. With neither, SlotModel gives null
  // and the heights of the last aim remain in use.
  uint32_t framed = s->focus != NONE ? s->focus : s->charCreation;
  if (HCharModelView model = SlotModel(*s, framed)) {
    if (refresh)
      CompositeUpdate(0);
    ViewHeights(model, &s->height, s->heights);
    // A view that has no model yet reports 0 for both reference heights. The default 70 keeps the
    // camera at a usable height until Update sees the real one.
    if (s->heights[0] == 0 && s->heights[1] == 0)
      s->height = s->heights[0] = s->heights[1] = 70;
  }
  float h = s->height;
  // Mode 1 aims by the largest reference height and not the current one, and counts only 80
  // percent of the visible height: of 100 visible units it uses 80.
  if (s->mode == 1) {
    h = s->heights[1];
    visible *= 0.8f;
  }
  s->offset.target[1] = UiPregameLookHeight(h, visible);
}

// Sets only targets, so a change of mode is a camera flight and not a cut. Mode 1 keeps the
// heading, and mode 3 keeps pitch, distance and heading unless it is entered from mode 0. That way
// a view the user has turned survives a switch from mode 1 or 2 to mode 3. An unlisted mode is
// stored and changes no targets here.
void SetMode(Scene* s, uint32_t mode) {
  uint32_t old = s->mode;
  s->mode      = mode;
  switch (mode) {
    case 0:
      s->pitch.target = 0;
      s->distance.target = 100;
      s->fov.target = FOV_75;
      break;
    case 1:
      s->pitch.target = PITCH_SELECT;
      s->distance.target = 120.00001f;
      s->fov.target = FOV_75;
      break;
    case 2:
      s->pitch.target = PITCH_SELECT;
      s->distance.target = 85;
      s->fov.target = FOV_50;
      s->yaw.target = 0;
      break;
    case 3:
      s->fov.target = FOV_75;
      if (old == 0) {
        s->pitch.target = PITCH_SELECT;
        s->distance.target = 100;
        s->yaw.target = 0;
      }
      break;
    default:
      break;
  }
  Reaim(s, true);
}

void Zoom(Scene* s, float amount) {
  // The mode decides whether zooming is allowed, so the callers need not check it for the mouse
  // drag or the wheel.
  if (!(UiPregameCameraControls(s->mode) & UI_PREGAME_CTL_ZOOM))
    return;
  s->distance.value = s->distance.target = UiPregameClampDistance(s->distance.value + amount);
}

// The preset remains when no frame answers the broadcast, and the store then counts as closed.
bool InStore() {
  int32_t state = UI_STATE_NONE;
  FrameBroadcastMessage(UI_MSG_GET_STATE, &state, nullptr);
  return state == UI_STATE_STORE;
}

// Up is the negative z direction in this scene, so the fallback position lies 60 units above the
// origin. The attach direction is flattened to the horizontal; if it points straight up or down
// nothing is left of it, and the y axis is used instead.
void PlaceMarker(Scene* s, HCharModelView model) {
  GrPoint3 positions[1], directions[1];
  uint32_t count = CharModelViewGetAttachPoints(model, KEY_FOCUS, positions, directions, 1);
  GrPoint3 position = count ? positions[0] : GrPoint3{0, 0, -60};
  GrPoint3 direction = {0, 1, 0};
  if (count) {
    GrPoint3 d = Normalised(GrPoint3{directions[0].x, directions[0].y, 0});
    if (d.x != 0 || d.y != 0)
      direction = d;
  }
  PlaceModel(s->models[SM_MARKER], position, direction);
}

// ---------------------------------------------------------------------------
// Equipment

bool EquipmentReady(const CharSummary& summary, bool request) {
  uint32_t ids[5], count = 0;
  for (uint32_t i = 0; i < summary.itemCount && i < 5; ++i)
    if (CompositeIsItem(summary.compositeIds[i]))
      ids[count++] = summary.compositeIds[i];
  if (!count)
    return true;
  uint32_t files[64];
  uint32_t fileCount = CompositeManifest(ids, count, files, 64);
  // The count is cut to the array's size before it bounds the download request and the loop below.
  if (fileCount > 64)
    fileCount = 64;
  if (request && fileCount)
    DownloadRequestFiles(fileCount, files, 16);
  for (uint32_t i = 0; i < fileCount; ++i)
    if (!FileExists(nullptr, files[i], 0))
      return false;
  return true;
}

void AddItems(HCharModelView model, const CharSummary& summary, bool filterKinds) {
  for (uint32_t i = 0; i < summary.itemCount && i < 5; ++i) {
    uint32_t id = summary.compositeIds[i], kind = CompositeGetType(id);
    // Kinds 17 and 19 are left out only if the caller asks for filtering and the summary's
    // statsVisibility is zero.
    if (filterKinds && !summary.statsVisibility && (kind == 17 || kind == 19))
      continue;
    if (CompositeIsItem(id))
      CharModelViewAddItem(model, id, summary.colors[i], summary.thirdValues[i]);
  }
}

// The slot must already hold its model. If files are missing, the character wears the default
// dress of its chapter, and OnEquipmentTimer replaces that once the files have arrived.
void ApplyEquipment(Scene* s, uint32_t slot, const CharSummary& summary) {
  HCharModelView model = SlotModel(*s, slot);
  ASSERTMSG(model, "charModel");
  if (EquipmentReady(summary, true)) {
    AddItems(model, summary, true);
    return;
  }
  // Tested before the record is added: a list that already has entries has its timer pending, and
  // OnEquipmentTimer sets the next one as long as any remain.
  if (s->deferred.IsEmpty())
    FrameSetTimer(s->frame, TIMER_EQUIPMENT, 1);
  Deferred* record = new Deferred{slot, summary};
  s->deferred.Add(record);
  uint32_t chapter = summary.chapter;
  // A summary without a chapter takes that of the character's profession, and chapter 1 if this
  // gives 0 too.
  if (!chapter)
    chapter = ConstCharGetProfessionChapter(CharCliAppearanceUnpack(3, summary.appearance));
  CharModelViewDressDefault(model, chapter ? chapter : 1, 14);
}

void OnEquipmentTimer(Scene* s) {
  if (s->deferred.IsEmpty())
    return;  // dropped since the timer was set
  // The index advances only past records that keep waiting, because removal puts another record at
  // the same position.
  for (uint32_t i = 0; i < s->deferred.Count();) {
    Deferred* record = s->deferred[i];
    if (!EquipmentReady(record->summary, false)) {
      ++i;
      continue;
    }
    // The default dress has to be cleared before the real items are added. If the slot has lost
    // its model, the record is simply dropped.
    if (HCharModelView model = SlotModel(*s, record->slot)) {
      CharModelViewClearItems(model);
      AddItems(model, record->summary, false);
    }
    delete record;
    s->deferred.Remove(i);
  }
  if (!s->deferred.IsEmpty())
    FrameSetTimer(s->frame, TIMER_EQUIPMENT, 1);
}

// ---------------------------------------------------------------------------
// Slots

void StandAtAnchor(Scene* s, HCharModelView model) {
  CharModelViewPlace(model, s->anchor, s->anchorDir);
  CharModelViewSetSequence(model, 1, 1, &IDLE_ACTION);
  // The random phase keeps characters that share the idle sequence from moving in step.
  CharModelViewRandomizePhase(model);
}

// An entry is added in every case: without a complete record it stays empty, which is the kind of
// slot PrepareCreate looks for.
void AddSlot(Scene* s, const UiPregameSlotRecord* record) {
  Slot* slot = s->slots.New();
  slot->model = nullptr;
  CopyName(slot->name, nullptr);
  if (!record || !record->info || !record->view)
    return;
  // The slot takes a handle of its own, which ReleaseSlot closes later; the handle in the record
  // is left to its sender.
  slot->model = (HCharModelView)HandleDuplicate(record->view);
  CopyName(slot->name, record->info->characterName);
  uint32_t index = s->slots.Count() - 1;
  StandAtAnchor(s, slot->model);
  CharSummary summary;
  CharSummaryInit(&summary);
  bool stale = false;
  // A summary that cannot be decoded is only logged. The slot keeps its model and name, so the
  // character can still be found and chosen.
  if (!CharSummaryDecode(&summary, record->info->summaryBytes, record->info->summary, &stale)) {
    // A name that fills its slot has no terminator, so the message needs a copy with room for one
    // more unit.
    wchar_t name[UI_PREGAME_NAME_CHARS + 1];
    std::memcpy(name, slot->name, sizeof(slot->name));
    name[UI_PREGAME_NAME_CHARS] = 0;
    LogMsgW(2, L"Character summary invalid for '%s'.  Please log in with this character to correct the problem.",
            name);
  }
  // Field 4 of the packed appearance must be 0, 1 or 2; with any other value the whole appearance
  // is replaced by 0.
  CharModelViewSetAppearance(slot->model,
                             CharCliAppearanceUnpack(4, summary.appearance) < 3 ? summary.appearance : 0);
  ApplyEquipment(s, index, summary);
}

// An unknown or empty name removes the focus, and the character is then no longer drawn. Naming
// the focused character again returns early and leaves marker and camera as they are.
void Focus(Scene* s, const wchar_t* name) {
  uint32_t index = FindSlot(*s, name);
  if (index == s->focus)
    return;
  s->focus = index;
  if (HCharModelView model = SlotModel(*s, index))
    PlaceMarker(s, model);
  Reaim(s, false);
}

void DeleteSlot(Scene* s, const wchar_t* name) {
  uint32_t index = FindSlot(*s, name);
  if (index == NONE)
    return;
  if (s->focus == index)
    s->focus = NONE;
  ReleaseSlot(&s->slots[index]);
  // A record left behind would later put the deleted character's equipment on whatever model then
  // stands in this slot.
  FreeDeferred(s, index);
}

// The slot keeps its index, so focus and waiting equipment are unaffected by the new name.
void RenameSlot(Scene* s, const UiPregameRename* rename) {
  if (!rename)
    return;
  uint32_t index = FindSlot(*s, rename->oldName);
  if (index != NONE)
    CopyName(s->slots[index].name, rename->newName);
}

void DropSlots(Scene* s) {
  // The waiting records go together with the slots, since slots added afterwards reuse the same
  // indexes and would receive the old equipment.
  FreeDeferred(s, NONE);
  ReleaseSlots(s);
  s->focus = NONE;
}

// ---------------------------------------------------------------------------
// Sub-states

void RegisterArrows(Scene* s) {
  for (uint32_t key = 28; key <= 31; ++key)
    FrameRegisterKey(s->frame, key, 4);
}

void ShowCharSelect(Scene* s) {
  FrameBroadcastMessage(UI_MSG_PREGAME_SELECT_SHOWN, nullptr, nullptr);
  RegisterArrows(s);
  FrameCreate(s->frame, FRAME_STYLE_FILL_PARENT, CHILD_SELECT, UiCharSelectProc, 0, nullptr);
  SetMode(s, 3);
}

// Character select is only hidden during creation, so here it is shown again rather than rebuilt.
// Its message 70 supplies the selected slot; no answer or an index out of range gives no focus.
// The focus is settled before SetMode, whose Reaim measures the focused character.
void BackToCharSelect(Scene* s) {
  if (FrameId page = Child(*s, CHILD_PAGE))
    FrameDestroy(page);
  RegisterArrows(s);
  if (FrameId select = Child(*s, CHILD_SELECT)) {
    uint32_t selected = NONE;
    FrameSendMessage(select, 70, nullptr, &selected);
    s->focus = selected < s->slots.Count() ? selected : NONE;
    if (HCharModelView model = SlotModel(*s, s->focus))
      CharModelViewActivate(model);
    FrameShow(select, true);
    FrameEnable(select, true);
  }
  SetMode(s, 3);
}

// The equipment timer and its records go first because they refer to the slots released further
// down. Character select is destroyed before the login is created, as SubState would otherwise
// keep reporting character select.
void BackToLogin(Scene* s) {
  FrameKillTimer(s->frame, TIMER_EQUIPMENT);
  FreeDeferred(s, NONE);
  FrameUnregisterAllKeys(s->frame);
  if (FrameId select = Child(*s, CHILD_SELECT))
    FrameDestroy(select);
  if (s->focus != NONE) {
    s->focus = NONE;
    Reaim(s, false);
  }
  s->charCreation = NONE;
  ReleaseSlots(s);
  ChatLogClear();
  GcApiLogout();
  FrameCreate(s->frame, FRAME_STYLE_FILL_PARENT, CHILD_LOGIN, AccountLoginFrame, 0, nullptr);
  SetMode(s, 0);
  FrameBroadcastMessage(UI_MSG_PREGAME_ENTERED, nullptr, nullptr);
}

void StartCreate(Scene* s, uint32_t slot) {
  FrameId select = Child(*s, CHILD_SELECT);
  // Checked before anything is hidden, so a refused request leaves character select usable.
  if (slot >= s->slots.Count()) {
    LogMsg(2, "Pregame: creation asked for slot %u of %u refused", slot, s->slots.Count());
    return;
  }
  if (select) {
    FrameEnable(select, false);
    FrameShow(select, false);
  }
  s->createSlot = slot;
  FrameCreate(s->frame, FRAME_STYLE_FILL_PARENT, CHILD_PAGE, UiPvpPvmPageProc, 0, nullptr);
  SetMode(s, 0);
  s->focus = NONE;
}

// Hides the page and character select without destroying them, so that CreationEnded can return to
// the page. A repeated call keeps the slot already chosen and only replaces its model.
void PrepareCreate(Scene* s) {
  if (s->createSlot == NONE)
    return;
  for (int32_t code : {CHILD_PAGE, CHILD_SELECT})
    if (FrameId child = Child(*s, code)) {
      FrameEnable(child, false);
      FrameShow(child, false);
    }
  if (s->charCreation == NONE) {
    uint32_t slot = s->createSlot < s->slots.Count() ? s->createSlot : NONE;
    // The requested slot is used only if it is empty; otherwise the first empty one is taken. With
    // slots 0 and 1 occupied and slot 2 empty, a request for slot 0 creates the character in slot
    // 2.
    if (slot != NONE && s->slots[slot].model) {
      slot = NONE;
      for (uint32_t i = 0; i < s->slots.Count() && slot == NONE; ++i)
        if (!s->slots[i].model)
          slot = i;
    }
    if (slot == NONE) {
      // Every slot holds a character: nothing can be created here.
      LogMsg(2, "Pregame: no empty character slot for a new character");
      s->createSlot = NONE;
      // This also undoes the hiding above: the page is destroyed and character select is shown and
      // enabled again.
      BackToCharSelect(s);
      return;
    }
    s->charCreation = slot;
  }
  HCharModelView model = CharModelViewCreate();
  if (!model) {
    LogMsg(2, "Pregame: no character model view for a new character");
    s->charCreation = NONE;
    return;
  }
  Slot& slot = s->slots[s->charCreation];
  // Releasing also blanks the name, so the new model stands in a nameless slot and FindSlot cannot
  // return it.
  ReleaseSlot(&slot);
  CharModelViewActivate(model);
  StandAtAnchor(s, model);
  slot.model = model;
  s->focus   = NONE;
}

void CreationEnded(Scene* s) {
  if (FrameId page = Child(*s, CHILD_PAGE)) {
    FrameShow(page, true);
    FrameEnable(page, true);
    if (s->charCreation != NONE) {
      // Only the model and its waiting equipment are dropped. The slot entry and createSlot
      // remain, so the page can start another creation.
      FreeDeferred(s, s->charCreation);
      if (s->charCreation < s->slots.Count())
        ReleaseSlot(&s->slots[s->charCreation]);
      s->charCreation = NONE;
    }
  } else {
    BackToCharSelect(s);
  }
  s->focus = NONE;
}

// The order of the tests matters because children overlap: character select lies hidden beneath
// the page, and the login may still be fading out when character select already exists.
uint32_t SubState(const Scene& s) {
  if (Child(s, CHILD_PAGE))
    return UI_STATE_PREGAME_CHAR_CREATE_PREPARE;
  if (Child(s, CHILD_SELECT))
    return UI_STATE_PREGAME_CHAR_SELECT;
  if (Child(s, CHILD_LOGIN))
    return UI_STATE_PREGAME_LOGIN;
  return UI_STATE_PREGAME;
}

// ---------------------------------------------------------------------------
// Creation and destruction

void Create(Scene* s, uintptr_t param) {
  SndStopAll(500);
  FrameSetHideWithUi(s->frame, false);
  FrameRegisterMessage(s->frame, FRAME_MSG_RENDER);
  FrameSetMouseFlags(s->frame, 0x26, 0);
  ModelSetView(GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
  for (uint32_t i = 0; i < SCENE_MODELS; ++i) {
    wchar_t name[3];
    FileIdToName(kSceneFiles[i], name);
    s->models[i + 1] = ModelCreate(name, GrPoint3{0, 0, 0}, i + 1 == SM_SKY ? 0xA2 : 0x22, nullptr);
  }
  const float    e = 0.27830899f;
  // Elevation about 15.9 degrees and azimuth 1 radian. Built this way the vector has length 1, and
  // with up along negative z its positive z component points downwards.
  const GrPoint3 keyDir = {std::cos(e) * std::cos(1.0f), std::cos(e) * std::sin(1.0f), std::sin(e)};
  const uint8_t  grey[3] = {70, 73, 80}, warm[3] = {99, 77, 52}, sky[3] = {87, 146, 183}, earth[3] = {139, 85, 43};
  s->keyLight = GrLightCreate(0, grey, 0.8f);
  if (s->keyLight) {
    GrLightSetDirection(s->keyLight, keyDir, false);
    GrLightSetColor(s->keyLight, warm, 0.35f);
  }
  // The zone's lights are kept apart from the key light: Update assigns the zone to the
  // characters' models only, not to the scenery.
  s->zone = GrLightZoneCreate(1);
  if (s->zone) {
    s->fillLight = GrLightCreateInZone(s->zone, 0, sky, 0.5535540f);
    if (s->fillLight) {
      GrLightSetColor(s->fillLight, earth, 0.5035040f);
      GrLightSetDirection(s->fillLight, GrPoint3{-0.2632630f, -0.8018020f, -0.1771770f}, false);
    }
    s->rimLight = GrLightCreateInZone(s->zone, 0, grey, 0.6182184f);
    if (s->rimLight)
      GrLightSetDirection(s->rimLight, keyDir, false);
  }
  PostProcReset();
  PostProcSetBloomBase(0.5f, 1);
  if (HModel landscape = s->models[SM_LANDSCAPE]) {
    // The landscape is animated by zero time before its attach points are read. The models this
    // gathers are discarded, since nothing is drawn here.
    ModelAnimate(landscape, 0, &s->sceneList, 0);
    s->sceneList.SetCount(0);
    CArray<GrPoint3> positions, directions;
    if (ModelGetAttachPoints(landscape, KEY_ANCHOR, &positions, &directions) && positions.Count() &&
        directions.Count()) {
      // Without an attach point both stay zero and the characters stand at the origin. The
      // direction is flattened so that it carries no tilt.
      s->anchor    = positions[0];
      s->anchorDir = Normalised(GrPoint3{directions[0].x, directions[0].y, 0});
    }
  }
  // Placed after the landscape has supplied the anchor, so that the base lies where the characters
  // stand.
  PlaceModel(s->models[SM_CREATE_BASE], s->anchor, s->anchorDir);
  if (param)
    FrameCreate(s->frame, FRAME_STYLE_FILL_PARENT, CHILD_LOGIN, AccountLoginFrame, param, nullptr);
  else
    ShowCharSelect(s);
  if (FrameId status = FrameCreate(s->frame, 0, CHILD_DNSTAT, UiDnStatProc, 0, L"DnStat"))
    FrameSetLayer(status, 1);
  FrameApplyForm(s->frame, L"UiPregame");
  const uint32_t music = MUSIC_FILE;
  DownloadRequestFiles(1, &music, 0x11);
  wchar_t ambience[3];
  FileIdToName(AMBIENCE_FILE, ambience);
  SndPlay(ambience, 0x41);
  // The music may still have to be downloaded, so a timer looks for the file, first without delay
  // and then again until it is there.
  FrameSetTimer(s->frame, TIMER_MUSIC, 0);
  GrDeviceSetHaze(nullptr, CLEAR_ARGB, 1190, 13503);
  GrDeviceSetFadeRange(nullptr, 4999, 5000);
  FrameRegisterMessage(s->frame, UI_MSG_TRAVEL_CANCELLED);
  FrameRegisterMessage(s->frame, UI_MSG_LEAVE_GAME);
}

void Destroy(Scene* s) {
  ModelSetTexCacheFlag(0);
  FreeDeferred(s, NONE);
  for (HModel& model : s->models)
    if (model) {
      HandleClose(model);
      model = nullptr;
    }
  // The lights created in the zone are closed before the zone itself.
  for (HGrLight light : {s->keyLight, s->fillLight, s->rimLight})
    if (light)
      HandleClose(light);
  if (s->zone)
    HandleClose(s->zone);
  ReleaseSlots(s);
}

// ---------------------------------------------------------------------------
// Per frame

void Update(Scene* s, float dt) {
  uint32_t framed = s->focus != NONE ? s->focus : s->charCreation;
  if (HCharModelView model = SlotModel(*s, framed)) {
    float height, heights[2];
    ViewHeights(model, &height, heights);
    // A model's height can change after the camera was aimed, for example with a new appearance.
    // Differences of up to 1 unit are ignored, so small changes do not set the camera moving.
    if (std::fabs(height - s->height) > 1) {
      PlaceMarker(s, model);
      Reaim(s, true);
    }
  }
  if (s->keyLight) {
    const float    e = 0.27830899f;
    const uint8_t  warm[3] = {99, 77, 52}, grey[3] = {70, 73, 80};
    // A directional light has a direction, not a position.
    GrLightSetDirection(s->keyLight, GrPoint3{std::cos(e) * std::cos(1.0f), std::cos(e) * std::sin(1.0f), std::sin(e)},
                        false);
    GrLightSetColor(s->keyLight, warm, 0.35f);
    GrLightSetAmbient(s->keyLight, grey, 0.8f);
  }
  // Behind the login the camera circles slowly: at 0.01 radians per unit of dt a full turn takes
  // about 628 units. The target is set to the wrapped value, because the spring would otherwise
  // swing back a whole turn when the heading jumps from PI to -PI.
  if (s->mode == 0) {
    s->yaw.value += 0.01f * dt;
    if (s->yaw.value > PI)
      s->yaw.value -= 2 * PI;
    s->yaw.target = s->yaw.value;
  }
  // The springs advance after the checks above, so a new aim takes effect in the same frame.
  MathSpringStep1(&s->pitch, dt);
  MathSpringStep2(&s->offset, dt);
  MathSpringStep1(&s->distance, dt);
  MathSpringStep1(&s->fov, dt);
  MathSpringStep1(&s->yaw, dt);
  CompositeUpdate(dt);
  ModelAdvanceTime(dt);
  PostProcSetBloomBase(0.5f, 1);
  PostProcUpdate(dt);
  // Every character is stepped and lit here, focused or not. The list serves only to hand one
  // character's models to the light zone and is emptied each time; SceneStep gathers the models to
  // be drawn.
  for (Slot& slot : s->slots)
    if (slot.model) {
      CharModelViewStep(slot.model, dt, &s->sceneList);
      if (s->zone && s->sceneList.Count())
        GrModelLightZoneSet(s->sceneList.Count(), s->sceneList.Ptr(), s->zone);
      s->sceneList.SetCount(0);
    }
}

void SceneStep(Scene* s, float dt) {
  s->windClock += dt;
  float    c = s->windClock;
  // Two sines of different frequency let the direction wander, while normalising keeps the
  // strength at 5.6. With the clock at 0 the first sine is 0 and the second about 0.124, which
  // gives a wind of (0, 5.6).
  GrPoint3 wind = Normalised(GrPoint3{std::sin(2.223f * c), std::sin(3.223f * c + 0.1243123f), 0});
  ModelSetWind(GrPoint3{wind.x * 5.6f, wind.y * 5.6f, 0});
  // Here the springs' present values are used, so the picture shows the flight towards the pose
  // that Reaim has calculated.
  UiPregamePose(s->anchor, s->pitch.value, s->yaw.value, s->distance.value, s->offset.value[0], s->offset.value[1], &s->eye,
                &s->target);
  GrPoint3    forward = Normalised(GrPoint3{s->target.x - s->eye.x, s->target.y - s->eye.y, s->target.z - s->eye.z});
  const float position[3] = {s->eye.x, s->eye.y, s->eye.z}, facing[3] = {forward.x, forward.y, forward.z};
  SndSetListener(position, facing);
  GrDeviceFlush(nullptr);
  FrameSetPerspective(s->frame, s->fov.value, 48000,
                      ParamGetFlag(PARAM_FLAG_OLDFOV) ? GR_PERSPECTIVE_DIAGONAL : GR_PERSPECTIVE_VERTICAL);
  HGrTexture target = PostProcGetRenderTarget(3);
  // The backdrop model shows the render target as its texture and is given it again only when the
  // target changes. Without a target the backdrop is not drawn at all, as the test further down
  // shows.
  if (target != s->backdrop) {
    s->backdrop = target;
    if (s->models[SM_BACKDROP])
      ModelSetBlitTexture(s->models[SM_BACKDROP], 5, target);
  }
  const GrPoint3 up = {0, 0, -1};
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, s->eye, s->target, up);
  ModelSetView(s->eye, forward);
  Animate(s->models[SM_LANDSCAPE], dt, &s->sceneList);
  if (s->backdrop)
    Animate(s->models[SM_BACKDROP], dt, &s->backdropList);
  Animate(s->models[SM_PART_8], dt, &s->sceneList);
  Animate(s->models[SM_PART_9], dt, &s->sceneList);
  bool rich = (GrDeviceGetMetric(nullptr, 19) & 0x10000) && GrDeviceGetMetric(nullptr, 9) > 1;
  Animate(s->models[rich ? SM_PART_RICH : SM_PART_PLAIN], dt, &s->sceneList);
  // Only the focused character is drawn, with its base and marker. A character being created
  // therefore stays invisible until message 76 gives it the focus.
  if (HCharModelView model = SlotModel(*s, s->focus)) {
    Animate(s->models[SM_CREATE_BASE], dt, &s->sceneList);
    Animate(s->models[SM_MARKER], dt, &s->sceneList);
    CharModelViewGetModels(model, &s->sceneList);
  }
  // The transforms are captured while the view of the scene is set; after the switch to the sky's
  // view below they would come out wrong.
  if (s->sceneList.Count())
    GrModelArrayCaptureTransforms(s->sceneList.Count(), s->sceneList.Ptr());
  if (s->backdropList.Count())
    GrModelArrayCaptureTransforms(s->backdropList.Count(), s->backdropList.Ptr());
  // Marks where the sky's models begin, so that only they are captured with the sky's view. If the
  // list holds 12 models and the sky adds 2, the later call takes 2 from index 12.
  uint32_t noted = s->sceneList.Count();
  Animate(s->models[SM_SKY], dt, &s->sceneList);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  // The sky is seen from the same height and in the same direction, but with the horizontal
  // position removed: subtracting this eye from this target gives the same vector as before. The
  // sky thus never comes nearer when the camera moves sideways.
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 0, s->eye.z},
                    GrPoint3{s->target.x - s->eye.x, s->target.y - s->eye.y, s->target.z}, up);
  if (s->sceneList.Count() > noted)
    GrModelArrayCaptureTransforms(s->sceneList.Count() - noted, s->sceneList.Ptr() + noted);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  // Colour and depth first, then the scene through post-processing (which
  // clears what it draws into itself).
  GrDeviceClear(nullptr, CLEAR_COLOUR_AND_DEPTH, CLEAR_ARGB);
  PostProcRender(s->sceneList.Ptr(), s->sceneList.Count(), s->backdropList.Ptr(), s->backdropList.Count(), 1,
                 CLEAR_ARGB);
  s->sceneList.SetCount(0);
  s->backdropList.SetCount(0);
}

// Mouse look: while the store is open the scene takes no drags; the frame
// that holds a pressed button receives its motion.
void OnMouseLook(Scene* s, const FrameMouseMsg* m) {
  if (!m || InStore())
    return;
  uint32_t controls = UiPregameCameraControls(s->mode);
  if (m->buttonState & 4) {
    // One unit of motion turns the camera by 0.08 degrees, so 100 units make 8 degrees. Setting
    // value and target alike lets the view follow the mouse without the spring's delay.
    if (m->x != 0 && (controls & UI_PREGAME_CTL_HEADING))
      s->yaw.value = s->yaw.target = UiPregameWrapYaw(s->yaw.value + 0.0013962634f * m->x);
    if (m->y != 0 && (controls & UI_PREGAME_CTL_PITCH))
      s->pitch.value = s->pitch.target = UiPregameClampPitch(s->pitch.value - 0.0013962634f * m->y);
  } else if ((m->buttonState & 2) && m->y != 0) {
    Zoom(s, -750 * m->y);
  }
}

void OnWheel(Scene* s, const FrameMouseMsg* m) {
  // For wheel messages the button field carries the signed rotation. A delta of 120 changes the
  // distance by -13.75, which brings the camera nearer.
  int32_t delta = m ? (int32_t)m->button : 0;
  if (!delta || s->mode == 0 || InStore())
    return;
  Zoom(s, -(float)delta / 120 * 13.75f);
}

// The same number means different things from different children, so the child code is examined
// first. Much is passed on to the parent under this screen's own numbers: the login's 6 becomes 11
// and its 7 becomes 6, while character select's 6 becomes 7.
void OnChildNotify(Scene* s, const FrameNotifyRecord* n) {
  switch (n->childCode) {
    case CHILD_LOGIN:
      if (n->notifyId == 6)
        FrameNotify(s->frame, 11, n->value, n->data);
      else if (n->notifyId == 7)
        FrameNotify(s->frame, 6, n->value, n->data);
      else if (n->notifyId == 8)
        FrameNotify(s->frame, 9, 0, nullptr);
      break;
    case CHILD_SELECT:
      switch (n->notifyId) {
        case 6:
          FrameNotify(s->frame, 7, n->value, n->data);
          break;
        case 7:
          AddSlot(s, static_cast<const UiPregameSlotRecord*>(n->data));
          break;
        case 8:
          StartCreate(s, n->value);
          break;
        case 9:
          DropSlots(s);
          break;
        case 10:
          DeleteSlot(s, static_cast<const wchar_t*>(n->data));
          break;
        case 11:
          BackToLogin(s);
          break;
        case 12:
          FrameNotify(s->frame, 10, n->value, n->data);
          break;
        case 13:
          RenameSlot(s, static_cast<const UiPregameRename*>(n->data));
          break;
        case 14:
          FrameNotify(s->frame, 12, n->value, n->data);
          break;
        case 15:
          Focus(s, static_cast<const wchar_t*>(n->data));
          break;
        case 16:
          FrameNotify(s->frame, 13, n->value, n->data);
          break;
        default:
          break;
      }
      break;
    case CHILD_PAGE:
      if (n->notifyId == 6)
        BackToCharSelect(s);
      else if (n->notifyId == 7)
        FrameNotify(s->frame, 14, n->value, n->data);
      break;
    default:
      break;
  }
}

float CreationHeight(Scene* s) {
  HCharModelView model = SlotModel(*s, s->charCreation);
  if (!model)
    return 0;
  float height = 0, heights[2];
  ViewHeights(model, &height, heights);
  return heights[0] == 0 && heights[1] == 0 ? 0 : height;
}

// Measured for the springs' targets, so the answer holds for the camera at rest and does not vary
// during a flight. Both values are zeroed first, and a caller gets 0, 0 when there is no character
// or its heights are not yet known.
void CreationExtent(Scene* s, float extent[2]) {
  extent[0] = extent[1] = 0;
  HCharModelView model = SlotModel(*s, s->charCreation);
  if (!model)
    return;
  float height, heights[2];
  ViewHeights(model, &height, heights);
  if (heights[0] == 0 && heights[1] == 0)
    return;
  GrPoint3 eye, target;
  UiPregamePose(s->anchor, s->pitch.target, s->yaw.target, s->distance.target, s->offset.target[0], s->offset.target[1],
                &eye, &target);
  UiPregameScreenExtent(s->anchor, eye, target, s->fov.target, heights[0], heights[1], extent);
}

// The screen's own messages, relative to no particular child. The return value is 1 for every
// number handled, even if the request was refused, and 0 for an unknown one. Except for message
// 78, a missing result pointer is tolerated.
int Control(Scene* s, uint32_t msg, void* data, void* result) {
  switch (msg) {
    case 70:
      CreationEnded(s);
      return 1;
    case 71:
      PrepareCreate(s);
      return 1;
    case 72:
      if (result)
        *static_cast<float*>(result) = CreationHeight(s);
      return 1;
    case 73:
      if (result)
        CreationExtent(s, static_cast<float*>(result));
      return 1;
    case 74: {
      HCharModelView model = SlotModel(*s, s->charCreation);
      if (!model) {
        LogMsg(2, "Pregame: appearance without a character being created ignored");
        return 1;
      }
      // The packed appearance travels in the data pointer itself. Updating the composites and
      // stepping the view by zero time comes before Reaim, which then measures the changed
      // character. In modes 1 and 2 this aim is left out, and the camera moves only if Update
      // finds the height changed by more than 1.
      CharModelViewSetAppearance(model, (uint32_t)(uintptr_t)data);
      CompositeUpdate(0);
      CharModelViewStep(model, 0, nullptr);
      if (s->mode != 1 && s->mode != 2)
        Reaim(s, false);
      if (s->models[SM_CREATE_BASE])
        ModelSetScale(s->models[SM_CREATE_BASE], CharModelViewGetScale(model));
      return 1;
    }
    case 75:
      if (HCharModelView model = SlotModel(*s, s->charCreation)) {
        const uint32_t* pair = static_cast<const uint32_t*>(data);
        if (pair && pair[1] < 9)
          CharModelViewSetPart(model, pair[0], pair[1]);
      }
      return 1;
    case 76:
      s->focus = data ? s->charCreation : NONE;
      return 1;
    case 77:
      if (result)
        *static_cast<uint32_t*>(result) = s->charCreation;
      return 1;
    case 78:
      ASSERTMSG(result, "state");
      *static_cast<uint32_t*>(result) = SubState(*s);
      return 1;
    case 79: {
      FrameId login = Child(*s, CHILD_LOGIN);
      const UiGameAutoLogin* login79 = static_cast<const UiGameAutoLogin*>(data);
      // Both tests are needed, since after message 80 the login can still exist, disabled and
      // fading, beside character select.
      if (Child(*s, CHILD_SELECT) || !login || !login79) {
        LogMsg(2, "Pregame: login forwarded outside the login refused");
        return 1;
      }
      AccountLoginFrameForward(login, login79->email, login79->password, login79->characterName);
      return 1;
    }
    case 80:
      // An existing character select must go first, because ShowCharSelect creates the new one
      // under the same child code.
      if (FrameId select = Child(*s, CHILD_SELECT))
        FrameDestroy(select);
      if (FrameId login = Child(*s, CHILD_LOGIN)) {
        FrameEnable(login, false);
        FrameFadeOpacity(login, 1, 0, 0.25f, 1);
      }
      ShowCharSelect(s);
      return 1;
    case 81:
      SetMode(s, (uint32_t)(uintptr_t)data);
      return 1;
    case 82:
      if (FrameId select = Child(*s, CHILD_SELECT))
        FrameSendMessage(select, 73, nullptr, nullptr);
      return 1;
    case 83: {
      uint32_t state = SubState(*s);
      bool     show = data != nullptr;
      int32_t  code = state == UI_STATE_PREGAME_LOGIN ? CHILD_LOGIN : state == UI_STATE_PREGAME_CHAR_SELECT ? CHILD_SELECT
                     : state == UI_STATE_PREGAME_CHAR_CREATE_PREPARE ? CHILD_PAGE : -1;
      if (code < 0)
        return 1;
      // Hiding character select also takes the focus away, since the focused character is drawn by
      // the scene and would otherwise remain visible. Showing it again restores the saved focus.
      if (state == UI_STATE_PREGAME_CHAR_SELECT) {
        if (!show) {
          s->savedFocus = s->focus;
          s->focus = NONE;
        } else {
          s->focus = s->savedFocus;
        }
      }
      FrameShow(Child(*s, code), show);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

int UiPregameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Scene* s = s_scene;
  // These two messages are handled before the check for a scene, because they arrive for a frame
  // that has none yet.
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      if (data && static_cast<FrameBaseQuery*>(data)->styles)
        *static_cast<FrameBaseQuery*>(data)->styles |= FRAME_STYLE_VIEWPORT;
      return 1;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!s_scene, "!s_scene");
      s_scene = s = new Scene;
      s->frame = hdr->frameId;
      ModelSetTexCacheFlag(1);
      Reaim(s, false);
      Create(s, data ? static_cast<FrameCreateRecord*>(data)->createParam : 0);
      return 1;
    }
    default:
      break;
  }
  // Without this check, messages for a frame that does not own the scene would act on the one that
  // does.
  if (!s || s->frame != hdr->frameId)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
      Destroy(s);
      delete s;
      // Cleared so that the assertion on creation passes when the screen is opened again.
      s_scene = nullptr;
      return 1;
    case FRAME_MSG_ENABLE: {
      bool on = data != nullptr;
      for (int32_t code = CHILD_LOGIN; code <= CHILD_DNSTAT; ++code)
        if (FrameId child = Child(*s, code))
          FrameEnable(child, on);
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN:
      return 1;
    case FRAME_MSG_MOUSE_LOOK_MOVE:
      OnMouseLook(s, static_cast<const FrameMouseMsg*>(data));
      return 1;
    case FRAME_MSG_MOUSE_WHEEL:
      OnWheel(s, static_cast<const FrameMouseMsg*>(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        OnChildNotify(s, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_RENDER_CLIENT:
      SceneStep(s, data ? *static_cast<const float*>(data) : 0);
      return 1;
    case FRAME_MSG_ARRANGE:
      Reaim(s, false);
      return 1;
    case FRAME_MSG_TIMER: {
      uint32_t timer = data ? static_cast<const FrameTimerMsg*>(data)->timerId : 0;
      if (timer == TIMER_EQUIPMENT) {
        OnEquipmentTimer(s);
      } else if (timer == TIMER_MUSIC) {
        if (FileExists(nullptr, MUSIC_FILE, 0)) {
          wchar_t name[3];
          FileIdToName(MUSIC_FILE, name);
          SndPlay(name, 0x43);
        } else {
          FrameSetTimer(s->frame, TIMER_MUSIC, 1);
        }
      }
      return 1;
    }
    case FRAME_MSG_RENDER:
      Update(s, data ? static_cast<const FrameRenderRecord*>(data)->elapsed : 0);
      return 1;
    case UI_MSG_LEAVE_GAME: {
      const UiMsgLeaveGame* leave = static_cast<const UiMsgLeaveGame*>(data);
      if (!leave || !leave->leave)
        return 1;
      if (SubState(*s) == UI_STATE_PREGAME_CHAR_CREATE_PREPARE) {
        // With character select already gone, BackToCharSelect only destroys the page and resets
        // mode and keys, and does not bring character select back before the login follows.
        if (FrameId select = Child(*s, CHILD_SELECT))
          FrameDestroy(select);
        BackToCharSelect(s);
      }
      BackToLogin(s);
      return 1;
    }
    case UI_MSG_TRAVEL_CANCELLED: {
      // This frame is registered for the broadcast too, but its own handler above returns at once
      // because leave is 0.
      UiMsgLeaveGame leave = {0, 0};
      FrameBroadcastMessage(UI_MSG_LEAVE_GAME, &leave, nullptr);
      return 1;
    }
    default:
      // Numbers from the start of the frame-specific range up to the broadcasts are this screen's
      // own messages; broadcasts not handled above go on to the next procedure.
      if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId < 0x10000000)
        return Control(s, hdr->msgId, data, result);
      return FrameCallNextProc(hdr, data, result);
  }
}
