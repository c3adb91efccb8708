/*
 * Turns an appearance word into a player composite and its model, then places, dresses, fades and
 * animates that model until a step yields the graphics models to draw. The public calls resolve
 * their handle through Get and work on one CCharModelView; CharModelViewSetAppearance makes the
 * model that playing, stepping, linking and measuring depend on. The graphics models of a step
 * stay referenced until the next step, a rebuild or the view's end. The shared s_active marks the
 * view whose composite is the controlled player, so a change of that composite has to be passed
 * on.
 */
#include "ov/ui/char/charmodelview.h"

#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/ui/uicharmodel.h"

namespace {

constexpr uint32_t KEY_VIEW = HandleKey("cmv ");
constexpr uint32_t ARRAY_GROWTH = 64;
constexpr uint32_t ATTACH_KIND = 2;
// In opacity units, so a full fade between 0 and 1 takes a quarter of a second.
constexpr float    FADE_PER_SECOND = 4.0f;
constexpr uint32_t STARTER_TYPES = 4;
constexpr uint32_t APPEARANCE_PROFESSION = 3;
constexpr uint32_t APPEARANCE_BODY = 5;

// The state behind one view handle. The composite, both models and the entries of captured are
// references the view owns and must give back; opacity follows targetOpacity during steps.
struct CCharModelView : CHandleObject {
  uint32_t         appearance = 0;
  HCompositePlayer m_composite = nullptr;
  uint32_t         flags = 0;  // bit 0: random phase at the next step
  GrPoint3         direction = {0.0f, 1.0f, 0.0f};
  CArray<HGrModel> captured{ARRAY_GROWTH};
  int              marker = 0;
  // Kept as a whole because UiCharModelSetSlot takes the full array together with the index that
  // changed.
  uint32_t         parts[CHAR_MODEL_VIEW_PARTS] = {};
  HModel           m_linked = nullptr;
  HModel           m_model = nullptr;
  float            targetOpacity = 1.0f;
  float            opacity = 1.0f;
  GrPoint3         position = {0.0f, 0.0f, 0.0f};
  CArray<uint32_t> m_sequence[CHAR_MODEL_VIEW_SLOTS];
  // Seconds into the current sequence. It is not wrapped at length; Play resets it, and a rebuilt
  // model is advanced to it.
  float            time = 0.0f;
  float            length = 0.0f;
  uint32_t         sequence = 0;

  CCharModelView();
  ~CCharModelView() override;
};

// Holds no reference, so the destructor has to clear it before the view goes away.
CCharModelView* s_active;

// The first action id of each slot. A 0 leaves the slot empty, and Play then uses slot 1, which
// therefore needs an entry.
constexpr uint32_t kDefaultSlots[CHAR_MODEL_VIEW_SLOTS] = {0, 0x8985FC38, 0, 0x7F6FAA22, 0xC2420D5A, 0xD0EB63A4,
                                                           0x372E7A83};

CCharModelView::CCharModelView() {
  for (uint32_t i = 0; i < CHAR_MODEL_VIEW_SLOTS; ++i) {
    m_sequence[i].SetGrowStep(ARRAY_GROWTH);
    if (kDefaultSlots[i])
      m_sequence[i].Add(kDefaultSlots[i]);
  }
}

// Gives back the references taken in CharModelViewStep. It must run before the list is filled
// again, since that step duplicates every entry it finds there.
void CloseCaptured(CCharModelView* v) {
  for (HGrModel model : v->captured)
    HandleClose(model);
  v->captured.SetCount(0);
}

CCharModelView::~CCharModelView() {
  if (s_active == this) {
    CompositeSetControlledPlayer(nullptr);
    s_active = nullptr;
  }
  CloseCaptured(this);
  // Unlinking needs both models, so it comes before their references are released.
  if (m_linked && m_model)
    ModelUnlink(m_model, ModelGetSkeletonValue(m_linked), m_linked);
  HandleRelease(m_composite);
  HandleRelease(m_linked);
  HandleRelease(m_model);
}

CCharModelView* Get(HCharModelView view) {
  CCharModelView* v = HandleGet<CCharModelView>(view, KEY_VIEW);
  ASSERTMSG(v, "view");
  return v;
}

// Picks one of the slot's actions at random, then one of that action's sequences, and restarts the
// view's clock. Without a model it does nothing, but the slot is range-checked first.
void Play(CCharModelView* v, uint32_t slot, uint32_t flags) {
  ASSERTMSG(slot < CHAR_MODEL_VIEW_SLOTS, "sequence < arrsize(m_sequence)");
  if (!v->m_model)
    return;
  const CArray<uint32_t>& ids = v->m_sequence[slot];
  uint32_t                action;
  if (ids.Count()) {
    action = ids[RandGet() % ids.Count()];
  } else {
    ASSERTMSG(v->m_sequence[1].Count(), "m_sequence[1].Count()");
    action = v->m_sequence[1][0];
  }
  // An action covers a run of sequence indices: count 3 and first 20 give 20, 21 or 22. An action
  // with no sequences falls back to sequence 0.
  uint32_t count = 0, first = 0;
  ModelGetActionSequences(v->m_model, action, &count, &first);
  uint32_t          sequence = count ? first + RandGet() % count : 0;
  ModelSequenceData data = {};
  // A failed query leaves length at 0, which makes a random phase in the next step 0 as well.
  v->length = ModelQuerySequence(v->m_model, sequence, &data) ? data.length : 0.0f;
  v->time = 0.0f;
  v->sequence = sequence;
  ModelPlaySequenceByIndex(v->m_model, sequence, flags);
}

// Whether the model has its one collision point (and a non-zero radius).
bool HasCollisionRadius(HModel model) {
  float radius = 0.0f;
  return ModelGetCollisionRadius(model, ATTACH_KIND, nullptr, &radius) && radius != 0.0f;
}

// Drops the model the view draws (a composite that could not be built).
void DropModel(CCharModelView* v) {
  // s_active itself stays set, so the next composite that builds for this view becomes the
  // controlled player again.
  if (s_active == v)
    CompositeSetControlledPlayer(nullptr);
  CloseCaptured(v);
  if (v->m_linked) {
    if (v->m_model)
      ModelUnlink(v->m_model, ModelGetSkeletonValue(v->m_linked), v->m_linked);
    HandleClose(v->m_linked);
    v->m_linked = nullptr;
  }
  HandleRelease(v->m_composite);
  HandleRelease(v->m_model);
  v->m_composite = nullptr;
  v->m_model = nullptr;
}

}  // namespace

HCharModelView CharModelViewCreate() { return HandleCreate(new CCharModelView, "HCharModelView", KEY_VIEW); }

void CharModelViewSetAppearance(HCharModelView view, uint32_t appearance) {
  CCharModelView* v = Get(view);
  v->appearance = appearance;
  // A composite that accepts the new word keeps its model, so the running animation and the
  // captured models are left alone.
  if (v->m_composite && CompositeSetAppearance(v->m_composite, appearance, nullptr))
    return;
  HandleRelease(v->m_composite);
  v->m_composite = nullptr;
  HModel model = nullptr;
  HCompositePlayer composite = CompositeCreatePlayer(3, 0, appearance, v->position, &model, nullptr);
  // Either result can be missing without the other, so both are released before the old model is
  // dropped.
  if (!composite || !model) {
    LogMsg(2, "CharModelView: no composite for appearance 0x%08x", appearance);
    HandleRelease(composite);
    HandleRelease(model);
    DropModel(v);
    return;
  }
  v->m_composite = composite;
  if (s_active == v)
    CompositeSetControlledPlayer(composite);
  if (v->m_model) {
    // Play sets the time to 0, so the time reached is saved, restored and used to advance the new
    // model. At 0.75 s the replacement is animated by 0.75 in one go and carries on from there.
    float kept = v->time;
    HandleClose(v->m_model);
    v->m_model = model;
    Play(v, 1, 2);
    v->time = kept;
    ModelAnimate(model, kept, nullptr, 0);
  } else {
    v->m_model = model;
    Play(v, 1, 0);
  }
  // Creation was given the position but not the direction, so the stored placement is applied in
  // full here.
  ModelSetPositionDir(v->m_model, v->position, v->direction);
  // These came from the replaced model; until the next step CharModelViewGetModels appends
  // nothing.
  CloseCaptured(v);
}

uint32_t CharModelViewGetAppearance(HCharModelView view) { return Get(view)->appearance; }

// Works before any composite exists: the view is remembered, and a later
// CharModelViewSetAppearance hands its composite over.
void CharModelViewActivate(HCharModelView view) {
  CCharModelView* v = Get(view);
  s_active = v;
  CompositeSetControlledPlayer(v->m_composite);
}

void CharModelViewPlace(HCharModelView view, const GrPoint3& position, const GrPoint3& direction) {
  CCharModelView* v = Get(view);
  v->position = position;
  v->direction = direction;
  if (v->m_model)
    ModelSetPositionDir(v->m_model, position, direction);
}

// Affects later plays, not the sequence already running. With count 0 the ids are not read and the
// slot is left empty.
void CharModelViewSetSequence(HCharModelView view, uint32_t slot, uint32_t count, const uint32_t* ids) {
  CCharModelView* v = Get(view);
  ASSERTMSG(slot < CHAR_MODEL_VIEW_SLOTS, "sequence < arrsize(m_sequence)");
  v->m_sequence[slot].SetCount(0);
  if (count)
    v->m_sequence[slot].Add(count, ids);
}

void CharModelViewPlay(HCharModelView view, uint32_t slot, uint32_t flags) { Play(Get(view), slot, flags); }

void CharModelViewRandomizePhase(HCharModelView view) { Get(view)->flags |= 1; }

void CharModelViewSetOpacity(HCharModelView view, float target) { Get(view)->targetOpacity = target; }

float CharModelViewGetOpacity(HCharModelView view) { return Get(view)->opacity; }

void CharModelViewStep(HCharModelView view, float seconds, CArray<HGrModel>* models) {
  CCharModelView* v = Get(view);
  // Runs before the early returns, so a view without a model or fully faded out offers no models
  // from an earlier step.
  CloseCaptured(v);
  if (!v->m_model)
    return;
  if (v->opacity != v->targetOpacity) {
    float delta = FADE_PER_SECOND * seconds;
    // Stops exactly on the target, so the inequality test above ends the fade. From 1.0 towards 0
    // in steps of 0.1 s the values are 0.6, 0.2 and then 0, not -0.2.
    if (v->opacity < v->targetOpacity)
      v->opacity = v->opacity + delta < v->targetOpacity ? v->opacity + delta : v->targetOpacity;
    else
      v->opacity = v->opacity - delta > v->targetOpacity ? v->opacity - delta : v->targetOpacity;
    ModelSetOpacity(v->m_model, (uint8_t)lroundf(v->opacity * 255.0f));
  }
  v->time += seconds;
  // Time has already moved on, but nothing is animated or captured at zero opacity. A requested
  // random phase stays pending until the view is visible.
  if (v->opacity == 0.0f)
    return;
  float step = seconds;
  if (v->flags & 1) {
    v->flags &= ~1u;
    // One of 50 phases from 0 to 0.49 of the length, replacing the elapsed seconds: a draw of 25
    // with length 2 gives 0.5 s.
    step = (float)(RandGet() % 50) * 0.01f * v->length;
    v->time = step;
  }
  ModelAnimate(v->m_model, step, &v->captured, 0);
  // Replaces each entry with a duplicate the view owns, to be closed by CloseCaptured.
  for (HGrModel& model : v->captured)
    model = HandleDuplicate(model);
  // The caller gets plain copies without references of their own, so it must not close them.
  if (models && v->captured.Count())
    models->Add(v->captured.Count(), v->captured.Ptr());
}

void CharModelViewGetModels(HCharModelView view, CArray<HGrModel>* models) {
  CCharModelView* v = Get(view);
  ASSERTMSG(models, "models");
  if (v->captured.Count())
    models->Add(v->captured.Count(), v->captured.Ptr());
}

void CharModelViewAddItem(HCharModelView view, uint32_t compositeId, uint32_t color, uint32_t flag) {
  CCharModelView* v = Get(view);
  if (v->m_composite)
    CompositeSetItem(v->m_composite, compositeId, color, flag);
}

void CharModelViewClearItems(HCharModelView view) {
  CCharModelView* v = Get(view);
  if (v->m_composite)
    CompositeClearItems(v->m_composite);
}

void CharModelViewDressDefault(HCharModelView view, uint32_t chapter, uint32_t color) {
  CCharModelView* v = Get(view);
  if (!v->m_composite)
    return;
  CompositeClearItems(v->m_composite);
  bool listed = false;
  // The colour is settled once before the items are set, so all pieces of the outfit share it.
  for (uint32_t i = 0; i < ITEM_COLOR_STARTERS; ++i)
    listed = listed || ConstItemColorGetStarter(i) == color;
  if (!listed)
    color = ConstItemColorGetStarter(RandGet() % ITEM_COLOR_STARTERS);
  uint32_t profession = CharCliAppearanceUnpack(APPEARANCE_PROFESSION, v->appearance);
  for (uint32_t type = 0; type < STARTER_TYPES; ++type) {
    uint32_t item = 0, flag = 0;
    if (ConstItemFindStarterItems(chapter, profession, type, &item, &flag) && item)
      CompositeSetItem(v->m_composite, item, color, flag);
  }
}

void CharModelViewSetPart(HCharModelView view, uint32_t value, uint32_t index) {
  CCharModelView* v = Get(view);
  ASSERTMSG(index < CHAR_MODEL_VIEW_PARTS, "index < CHAR_MODEL_VIEW_PARTS");
  // Stored even without a model; later calls pass the whole array, so the value is not lost.
  v->parts[index] = value;
  if (v->m_composite && v->m_model)
    UiCharModelSetSlot(v->m_composite, v->m_model, v->parts, nullptr, index, 0);
}

void CharModelViewLink(HCharModelView view, uint32_t fileId) {
  CCharModelView* v = Get(view);
  ASSERTMSG(!v->m_linked, "!m_linked");
  if (!v->m_model)
    return;
  wchar_t name[3];
  FileIdToName(fileId, name);
  HModel linked = ModelCreate(name, v->position, 0, nullptr);
  if (!linked)
    return;
  // A model that fails this check is closed and m_linked stays null, so another link may be tried.
  // After a successful link, a second call asserts.
  if (!HasCollisionRadius(linked)) {
    HandleClose(linked);
    return;
  }
  // The linked model's own skeleton value names the link; the two unlink calls must pass the same
  // value.
  ModelLink(v->m_model, ModelGetSkeletonValue(linked), linked, 0);
  v->m_linked = linked;
}

void CharModelViewSetMarker(HCharModelView view, bool on) { Get(view)->marker = on; }

void CharModelViewApplyMarker(HCharModelView view) {
  CCharModelView* v = Get(view);
  if (!v->m_model)
    return;
  if (v->marker)
    ModelAddId(v->m_model, CHAR_MODEL_VIEW_MARKER_ID);
  else
    ModelRemoveId(v->m_model, CHAR_MODEL_VIEW_MARKER_ID);
}

uint32_t CharModelViewGetAttachPoints(HCharModelView view, uint32_t key, GrPoint3* positions, GrPoint3* directions,
                                      uint32_t capacity) {
  CCharModelView* v = Get(view);
  if (!v->m_model || !HasCollisionRadius(v->m_model))
    return 0;
  return ModelGetAttachPoints(v->m_model, key, positions, directions, capacity);
}

// Asks the composite for its height factor at both body extremes and multiplies each by measured
// height over current scale. A height of 2.0 at scale 0.8 gives a ratio of 2.5, so factors 0.9 and
// 1.1 become 2.25 and 2.75. It needs a step that captured models; otherwise the results are zero.
CharModelViewHeights CharModelViewGetHeights(HCharModelView view, float* height) {
  CCharModelView*      v = Get(view);
  CharModelViewHeights result = {0.0f, 0.0f};
  if (height)
    *height = 0.0f;
  if (!v->m_composite || !v->m_model || !HasCollisionRadius(v->m_model) ||
      !v->captured.Count())
    return result;
  float atSmallest = 0.0f, atLargest = 0.0f;
  // Body size is signed, from -8 to 7, hence the cast.
  CompositeSetAppearance(v->m_composite, CharCliAppearancePack(APPEARANCE_BODY, (uint32_t)-8, v->appearance),
                         &atSmallest);
  CompositeSetAppearance(v->m_composite, CharCliAppearancePack(APPEARANCE_BODY, 7, v->appearance), &atLargest);
  // Undoes the two trial sizes before anything else can return; the stored appearance was never
  // changed.
  CompositeSetAppearance(v->m_composite, v->appearance, nullptr);
  GrBoundTest bound = {v->captured.Ptr(), v->captured.Count(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  if (!GrBoundTestModel(&bound))
    return result;
  float h = bound.top - bound.bottom;
  if (height)
    *height = h;
  float scale = ModelGetScale(v->m_model);
  // Written as a negation so that a NaN scale is refused along with zero and negative ones before
  // the division.
  if (!(scale > 0.0f))
    return result;
  float ratio = h / scale;
  result.smallest = atSmallest * ratio;
  result.largest = atLargest * ratio;
  return result;
}

float CharModelViewGetScale(HCharModelView view) {
  CCharModelView* v = Get(view);
  return v->m_model ? ModelGetScale(v->m_model) : 1.0f;
}

bool CharModelViewHasModel(HCharModelView view) { return Get(view)->m_model != nullptr; }
