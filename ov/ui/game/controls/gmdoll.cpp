// The 3-D doll: a player composite (or one handed in) drawn lit in the
// frame's viewport over a scrolling backdrop, turned by mouse look, zoomed
// by wheel and vertical drags towards one of the framings (close-ups).
#include "ov/ui/game/controls/gmdoll.h"

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/model/model.h"
#include "ov/char/charcli.h"
#include "ov/composite/composite.h"
#include "ov/item/itemcli.h"
#include "ov/ui/uicharmodel.h"

namespace {

constexpr float kPi = 3.14159265f, kTwoPi = 6.28318531f;
// Field-of-view angles in radians: the default is 52 degrees, the other two are 10.
constexpr float kDefaultFov = 0.90757126f, kCloseFov = 0.17453294f, kMinFittedFov = 0.17453294f;
constexpr float kLookDepth = 34.0f, kLookDepthWhole = 40.12f;
// The far eye is 109.18 out and 13.4 up (up is -z here), and the root of 109.18² + 13.4² is 110.
// Zooming therefore keeps the eye about as far from the look point as kNearEye, and the close-up
// comes mostly from the narrower field of view.
constexpr float kFarEyeXY = 109.18f, kFarEyeZ = -13.405627f, kNearEye = 110.0f;
constexpr float kNormalisedHeight = 72.0f;
constexpr float kBackdropRadius = 184.36874f, kBackdropHalfHeight = 131.26253f;
enum : uint32_t {
  BACKDROP_SEGMENTS = 32,
  ART_BACKDROP_A    = 122669,  // coded name (0xE12C, 0x0101)
  ART_BACKDROP_B    = 122670,  // (0xE12D, 0x0101)
  ART_ROTATE_CURSOR = 122693,  // (0xE144, 0x0101)
  APPEARANCE_PROFESSION = 3,
  APPEARANCE_SLOT5      = 5,
  CLASS_FLAG_VIEWPORT   = 0x40,
  CLEAR_DEPTH           = 2,
  NOTIFY_MOUSE_DOWN     = 6,
  NOTIFY_MOUSE_HOVER    = 7,
  DRAW_LIST_GROWTH      = 64,
  EMBLEM_WORDS          = 7,
};

// key picks the model's attach point, and zOffset is subtracted from its z, so a positive offset
// looks higher because up is -z. turn swings the yaw to the attach vector; fitted replaces fov
// with one computed from the model's size.
struct FramingRow {
  uint32_t key;
  float    zOffset, fov, heightAdjust;
  bool     turn;
  bool     fitted;
};
// Indexed by framing kind, so the row order matters. Row 3 can hold a field of view of 0 because
// it is fitted, and RequestFraming treats row 6 specially.
const FramingRow kFraming[DOLL_FRAMING_KINDS] = {
    {0x8EBF, 8.7f, 0.22f, 0, false, false},   {0x8EBF, -13.5f, 0.51f, 0, true, false},
    {0x9A20, -9.5f, 0.53f, 0, false, false},  {0x9A20, 0.1f, 0, 0, false, true},
    {0x9A20, 0, 0.09f, 0, false, false},      {0x9A20, 0.1f, 0.18f, -27.7f, false, false},
    {0x2483CC, 34, kDefaultFov, 0, false, false},
};

// The first colour goes to the ambient term and the second to the directional term; turn and tilt
// are radians applied to the camera's direction.
struct LightRow {
  uint32_t first;
  float    firstIntensity;
  uint32_t second;
  float    secondIntensity, turn, tilt;
};
const LightRow kLights[2] = {
    {0xFFD1A486, 0.347f, 0xFF626270, 1.0f, 0.253866f, 0.507732f},
    {0xFF7DCDFF, 0.323232f, 0x00000000, 0, 0, 0},
};

// T is the smoothing time and must not be zero, since the step divides by it. Aggregate
// initialisers follow the order T, value, target, velocity.
struct Spring {
  float T, value, target, velocity;
  void  Step(float dt) { GmDollSpringStep(&value, &velocity, target, T, dt); }
  void  Snap() { value = target, velocity = 0; }
};
struct Spring3 {
  Spring axis[3];
  void   Step(float dt) {
    for (Spring& s : axis)
      s.Step(dt);
  }
  // With value false only the targets move and the springs ease towards them; with true the point
  // jumps there at once.
  void Set(const GrPoint3& p, bool value) {
    const float v[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      axis[i].target = v[i];
      if (value)
        axis[i].value = v[i];
    }
  }
  GrPoint3 Value() const { return {axis[0].value, axis[1].value, axis[2].value}; }
  GrPoint3 Target() const { return {axis[0].target, axis[1].target, axis[2].target}; }
};

// Colour components run 0 to 255, with index 0 the red one. Opacity is kept apart in alpha, which
// the fade message sets from 0 to 1.
struct Backdrop {
  Spring      color[4] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
  HGrModel    cylinder = nullptr;
  float       alpha = 1;
  float       scroll = 0;
  bool        firstBatch = false;
};

// Two kinds of composite can be shown. When the doll built its own, player and basic are both set,
// as two references to one object; when the owner handed one in, basic is set and player is null.
// Code tells them apart by testing basic && !player, so the three handles must be changed
// together.
struct Doll {
  uint32_t         appearance = 0;
  Backdrop*        backdrop = nullptr;
  Spring3          lookAt;
  HandleRec*       basic = nullptr;
  int32_t          partMask = 0;
  HCompositePlayer player = nullptr;
  Spring           fov = {0.25f, kDefaultFov, kDefaultFov, 0};
  FrameId          frame = 0;
  // The wanted items and dyes are kept even while no composite exists, and ApplySlots puts them on
  // when one appears.
  uint32_t         items[DOLL_SLOTS] = {};
  uint32_t         dyes[DOLL_SLOTS] = {};
  HGrLight         lights[2] = {};
  HGrLightZone     zone = nullptr;
  HModel           model = nullptr;
  bool             ready = false;
  bool             rotation = true;
  Spring           zoom = {0.5f, 0, 0, 0};
  // The framing that the user's zoom leads to; none means that wheel and vertical drags do
  // nothing.
  uint32_t         framingKind = DOLL_FRAMING_NONE;
  CArray<HGrModel> drawList{DRAW_LIST_GROWTH};
  Spring           yaw = {0.25f, kPi / 2, kPi / 2, 0};
  // Seconds left during which the model is animated with a step of zero.
  float            hold = 0;
  uint32_t*        emblem = nullptr;
  uint32_t         teamColor = 0;
  uint32_t         options = 0;
  float            heightAdjust = 0;
  uint32_t         currentFraming = DOLL_FRAMING_NONE;
  // A framing asked for before the model could answer; Render asks again once the model is valid.
  uint32_t         pendingFraming = DOLL_FRAMING_NONE;
  bool             pendingImmediate = false;
  // Set by the alternative composite message. It narrows the field of view to kCloseFov and
  // selects the other bound cylinder.
  bool             closeFraming = false;
  uint32_t         fadeByte = 255;
};

// Null before create has run and after destroy has cleared the parameter.
Doll* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Doll*>(*hdr->param) : nullptr; }
bool  Styled(const Doll* d, uint32_t style) { return FrameTestStyles(d->frame, style) != 0; }

// Framing kinds outside the table count as none.
uint32_t FramingKind(uint32_t kind) { return kind < DOLL_FRAMING_KINDS ? kind : DOLL_FRAMING_NONE; }

// Rotation adds bit 0x04 (0x11 becomes 0x15) and a zoom framing adds 0x22 (0x11 becomes 0x33). The
// complement clears flags left from the previous setting. State repeats this expression, so the
// two must change together.
void SetMouseMask(const Doll* d) {
  uint32_t mask = d->framingKind == DOLL_FRAMING_NONE ? (d->rotation ? 0x15u : 0x11u) : (d->rotation ? 0x37u : 0x33u);
  FrameSetMouseFlags(d->frame, mask, ~mask);
}

// Leaves the three handles null, which BuildComposite asserts before it fills them again.
void ReleaseComposites(Doll* d) {
  HandleRelease(d->basic);
  HandleRelease(d->player);
  HandleRelease(d->model);
  d->basic = d->player = d->model = nullptr;
  d->ready = false;
}

// ---------------------------------------------------------------------------
// Dressing

void Dress(Doll* d) {
  // The order of the tests is the precedence: the no-emblem option beats a stored emblem, and an
  // emblem beats a plain team colour.
  ASSERTMSG(d->player, "m_compositePlayer");
  if (d->options & DOLL_OPTION_NO_EMBLEM)
    CompositeRemoveEmblem(d->player);
  else if (d->emblem)
    CompositeSetTabard(d->player, d->emblem, d->teamColor);
  else if (d->teamColor)
    CompositeSetTeamColor(d->player, d->teamColor);
  else
    CompositeRemoveEmblem(d->player);
}

void SetSlot(Doll* d, uint32_t slot, uint32_t item, uint32_t dye, bool first) {
  if (Styled(d, DOLL_STYLE_NO_ITEMS))
    return;
  // Slots past the nine are refused (the composite's slots end there).
  if (slot >= DOLL_SLOTS) {
    LogMsg(1, "Doll: slot %u refused", slot);
    return;
  }
  // Stored before the checks below, so a slot set too early is not lost.
  d->items[slot] = item;
  d->dyes[slot]  = dye;
  if (!d->basic)
    return;
  // A composite handed in without a model shows nothing: it is not dressed.
  if (!d->model)
    return;
  // The flags are worked out from the current options on each call, which is why SetOptions can
  // apply a change by setting the same item again.
  uint32_t flags = ((d->options & DOLL_OPTION_HIDE_HEAD) ? UI_CHAR_HIDE_HEAD : 0) | (first ? UI_CHAR_STANCE_ALT : 0) |
                   ((d->options & DOLL_OPTION_HIDE_SLOT7) ? UI_CHAR_HIDE_SLOT7 : 0) |
                   ((d->options & DOLL_OPTION_HIDE_SLOT8) ? UI_CHAR_HIDE_SLOT8 : 0);
  // Blanking works on a local copy; d->items keeps slots 2 and up for when the doll goes back to
  // its own composite.
  uint32_t items[DOLL_SLOTS];
  memcpy(items, d->items, sizeof(items));
  // A composite handed in by the owner keeps only its hands' items.
  if (!d->player)
    for (uint32_t s = 2; s < DOLL_SLOTS; ++s)
      items[s] = 0;
  UiCharModelSetSlot(d->basic, d->model, items, d->dyes, slot, flags);
}

void ApplySlots(Doll* d) {
  for (uint32_t s = 0; s < DOLL_SLOTS; ++s) {
    // An id that fails validation is forgotten, not merely skipped, so later calls do not send it
    // again.
    if (d->items[s] && !ItemCliValidate(d->items[s]))
      d->items[s] = 0;
    SetSlot(d, s, d->items[s], d->dyes[s], false);
  }
  if (d->model && Styled(d, DOLL_STYLE_NORMALISED)) {
    float radius = 0, top = 0, bottom = 0;
    ModelGetBoundCylinder(d->model, d->closeFraming ? 1 : 0, &radius, &top, &bottom);
    // A model 90 high is scaled by 72 / 90 = 0.8. The test keeps a model without height from
    // dividing by zero.
    if (top - bottom != 0)
      ModelSetScale(d->model, kNormalisedHeight / (top - bottom));
  }
  // Slot 0 is set once more with the alternative stance flag, after the other slots are in place.
  SetSlot(d, 0, d->items[0], d->dyes[0], true);
}

uint32_t Appearance(const Doll* d) {
  // An appearance of 0 means none was given, and a default with profession 1 stands in for it.
  return d->appearance ? d->appearance : CharCliAppearancePack(APPEARANCE_PROFESSION, 1, 0);
}

void SetVisibility(Doll* d) {
  // Mask bits name hidden parts, so they are inverted: 0x5 gives 0xFFFFFFFA.
  uint32_t shown = ~(uint32_t)d->partMask;
  CompositeSetVisibility(d->player, shown, 0xFFFFFFFFu, shown, 0xFFFFFFFFu);
}

// True when a player composite exists afterwards.
bool BuildComposite(Doll* d) {
  ASSERTMSG(!d->basic, "!m_compositeBasic");
  ASSERTMSG(!d->player, "!m_compositePlayer");
  ASSERTMSG(!d->model, "!m_model");
  uint32_t flags      = Styled(d, DOLL_STYLE_ALT_KIND) ? COMPOSITE_CREATE_ALT_SKELETON : 0;
  uint32_t resolution = Styled(d, DOLL_STYLE_LOW_RES) ? 1 : 0;
  // The model handle comes back through the out parameter and is the doll's to release, also when
  // no player was made.
  d->player = CompositeCreatePlayer(flags, resolution, Appearance(d), GrPoint3{0, 0, 0}, &d->model, nullptr);
  if (!d->player) {
    HandleRelease(d->model);
    d->model = nullptr;
    return false;
  }
  Dress(d);
  // A mask of 0 needs no call, since nothing is to be hidden.
  if (d->partMask)
    SetVisibility(d);
  // Must come before ApplySlots: SetSlot stops after storing the item while basic is null.
  d->basic = HandleDuplicate(d->player);
  ApplySlots(d);
  return true;
}

// ---------------------------------------------------------------------------
// Framings

struct Framing {
  GrPoint3 point;
  float    fov;
  bool     turn;
  // yaw is the present angle brought within one turn, and yawTarget is the wanted angle in the
  // turn nearest to it.
  float    yaw, yawTarget;
};

// Fails when there is no valid model yet or the kind is none. On success it also writes
// d->heightAdjust, so the latest successful look-up decides the height of the near eye.
bool LookUp(Doll* d, uint32_t kind, Framing* out) {
  kind = FramingKind(kind);
  if (!d->model || kind >= DOLL_FRAMING_KINDS || !ModelIsValid(d->model))
    return false;
  // Attach points are read from the pose, so an unposed model is animated by a step of zero first.
  // The draw list is just a by-product here and is emptied again.
  if (!ModelIsPosed(d->model)) {
    d->drawList.SetCount(0);
    ModelAnimate(d->model, 0, &d->drawList, 4);
    d->drawList.SetCount(0);
  }
  const FramingRow& row = kFraming[kind];
  out->fov              = row.fov;
  out->turn             = row.turn;
  out->yaw = out->yawTarget = d->yaw.value;
  GrPoint3 centre       = {0, 0, 0};
  float    radius       = 0;
  // When the model has this collision shape, its centre replaces the attach point, and attach
  // points are then fetched only for a framing that turns.
  bool     kind2        = ModelGetCollisionRadius(d->model, 2, &centre, &radius);
  GrPoint3 first = {0, 0, 0}, vector = {0, 1, 0};
  if (!kind2 || row.turn) {
    CArray<GrPoint3> points, vectors;
    ModelGetAttachPoints(d->model, row.key, &points, &vectors);
    if (points.Count())
      first = points[0];
    if (vectors.Count())
      vector = vectors[0];
  }
  out->point = kind2 ? centre : GrPoint3{first.x, first.y, first.z - row.zOffset};
  if (row.turn) {
    float e = std::fmod(d->yaw.value, kTwoPi);
    // The eye stands at the look point plus (cos yaw, sin yaw) times a distance, so the negated
    // vector makes the camera look along the attach vector.
    float g = std::atan2(-vector.y, -vector.x);
    out->yaw = e;
    // Picks the equivalent angle that needs the shortest swing. With e = 6.0 and g = -1.0 the gap
    // is 7.0, more than half a turn; g + 2π = 5.28 is 0.72 away and g - 2π is 13.28 away, so 5.28
    // is chosen.
    if (std::fabs(e - g) < kPi)
      out->yawTarget = g;
    else
      out->yawTarget = std::fabs(g - kTwoPi - e) < std::fabs(g + kTwoPi - e) ? g - kTwoPi : g + kTwoPi;
  }
  if (row.fitted) {
    float dist;
    if (kind2) {
      dist = radius * ModelGetScale(d->model);
    } else {
      float r0 = 0, top = 0, bottom = 0;
      ModelGetBoundCylinder(d->model, d->closeFraming ? 1 : 0, &r0, &top, &bottom);
      dist = 0.7f * std::fabs(-(ModelGetScale(d->model) * r0) - first.z);
    }
    // The angle that just covers dist on both sides at the near eye's distance of 110: a dist of
    // 20 gives about 0.36 radians. Below about 9.6 the minimum takes over.
    out->fov = std::fmax(2 * std::atan2(dist, 110.0f), kMinFittedFov);
  }
  d->heightAdjust = row.heightAdjust;
  return true;
}

void RequestFraming(Doll* d, uint32_t kind, bool immediate) {
  kind = FramingKind(kind);
  Framing f;
  if (!LookUp(d, kind, &f)) {
    // Not an error: the request is kept, and a later one replaces it.
    d->pendingFraming   = kind;
    d->pendingImmediate = immediate;
    return;
  }
  d->pendingFraming = DOLL_FRAMING_NONE;
  if (d->closeFraming)
    f.fov = kCloseFov;
  d->currentFraming = kind;
  float c           = 0;
  // Asking for the zoom framing itself zooms fully in, and another kind zooms out. Kind 6, while a
  // different zoom framing is set, leaves the camera as the user put it unless the zoom is above
  // 0.9: 0.95 goes back to 0, and 0.5 stays.
  if (kind == d->framingKind || kind != 6 || d->framingKind == DOLL_FRAMING_NONE) {
    c = kind == d->framingKind ? 1.0f : 0.0f;
    d->lookAt.Set(f.point, false);
    d->zoom.target = c;
    d->fov.target  = f.fov;
    if (f.turn) {
      // Replacing the value with its wrapped equal keeps the spring from unwinding whole turns the
      // user has made.
      d->yaw.value  = f.yaw;
      d->yaw.target = f.yawTarget;
    }
  } else {
    c = d->zoom.value;
    if (c > 0.9f)
      d->zoom.target = c = 0;
  }
  if (immediate) {
    d->fov.Snap();
    d->yaw.Snap();
    for (Spring& s : d->lookAt.axis)
      s.Snap();
    // Uses c and not the target, so the case that keeps the user's zoom does not jump.
    d->zoom.value = c;
  }
}

// Blends from the whole-body view at zoom 0 to the framing at zoom 1. For a normalised doll and a
// point at z -60, zoom 0.5 gives z -47, and a framing angle of 0.22 gives about 0.56.
void SetLookFromZoom(Doll* d, const GrPoint3& p, float fov) {
  float    zoom  = d->zoom.value;
  float    dist  = Styled(d, DOLL_STYLE_NORMALISED) ? kLookDepth : kLookDepthWhole;
  GrPoint3 base  = {0, 0, -dist};
  GrPoint3 point = {base.x + (p.x - base.x) * zoom, base.y + (p.y - base.y) * zoom, base.z + (p.z - base.z) * zoom};
  d->lookAt.Set(point, true);
  // Value and target are written together, so the zoom spring alone paces the movement.
  d->fov.value = d->fov.target = kDefaultFov + (fov - kDefaultFov) * zoom;
}

void ApplyFraming(Doll* d) {
  Framing f;
  if (LookUp(d, d->framingKind, &f)) {
    if (d->closeFraming)
      f.fov = kCloseFov;
    SetLookFromZoom(d, f.point, f.fov);
  } else {
    SetLookFromZoom(d, d->lookAt.Target(), d->fov.target);
  }
}

void Zoom(Doll* d, float x) {
  // The factor of 2 makes an input of 0.12 move the zoom by 0.24. The result is kept within 0 to
  // 1, and writing the target too prevents the spring from pulling it back.
  float z       = d->zoom.value + 2 * x;
  z             = z < 0 ? 0 : z > 1 ? 1 : z;
  d->zoom.value = d->zoom.target = z;
  Framing f;
  if (LookUp(d, d->framingKind, &f)) {
    if (d->closeFraming)
      f.fov = kCloseFov;
    SetLookFromZoom(d, f.point, f.fov);
  }
}

// ---------------------------------------------------------------------------
// Messages

void SetAppearance(Doll* d, uint32_t word) {
  uint32_t previous = d->appearance;
  d->appearance     = word;
  // With a composite handed in, the word is merely remembered for the doll's own composite.
  if (d->basic && !d->player)
    return;
  if (!d->player && !BuildComposite(d))
    return;
  if (!CompositeSetAppearance(d->player, Appearance(d), nullptr)) {
    // When the composite cannot change to this appearance it is rebuilt from nothing; if that
    // fails as well, the doll stays empty.
    ReleaseComposites(d);
    if (!BuildComposite(d))
      return;
  }
  // The default stands in for a missing previous word too, so both sides of the comparison are
  // real appearances.
  uint32_t now = Appearance(d), before = previous ? previous : CharCliAppearancePack(APPEARANCE_PROFESSION, 1, 0);
  // A change in this field under the same profession poses the model again and reads the framing
  // afresh. Look point and field of view then snap, so the camera does not glide to the new place.
  if (CharCliAppearanceUnpack(APPEARANCE_PROFESSION, now) == CharCliAppearanceUnpack(APPEARANCE_PROFESSION, before) &&
      CharCliAppearanceUnpack(APPEARANCE_SLOT5, now) != CharCliAppearanceUnpack(APPEARANCE_SLOT5, before) &&
      d->model && ModelIsValid(d->model)) {
    d->drawList.SetCount(0);
    ModelAnimate(d->model, 0, &d->drawList, 4);
    d->drawList.SetCount(0);
    if (d->currentFraming != DOLL_FRAMING_NONE)
      RequestFraming(d, d->currentFraming, false);
    for (Spring& s : d->lookAt.axis)
      s.Snap();
    d->fov.Snap();
  }
}

void SetPartMask(Doll* d, int32_t mask) {
  if (mask == d->partMask)
    return;
  d->partMask = mask;
  // The mask is not applied to a composite handed in, though Render still skips the model when the
  // mask is -1.
  if (d->basic && !d->player)
    return;
  if (!d->player && !BuildComposite(d))
    return;
  SetVisibility(d);
}

void SetComposite(Doll* d, const void* data, bool close) {
  // Has to be read before the release below clears both handles.
  bool showedHandedIn = d->basic && !d->player;
  ReleaseComposites(d);
  if (close)
    d->closeFraming = true;
  HandleRec* composite = data ? *static_cast<HandleRec* const*>(data) : nullptr;
  if (composite) {
    // The doll takes its own reference, so ReleaseComposites does not use up the caller's.
    d->basic = HandleDuplicate(composite);
    // A composite whose model could not be made leaves the doll empty.
    d->model = CompositeGetModel(composite);
    ApplySlots(d);
  } else if (showedHandedIn) {
    BuildComposite(d);
  }
}

void SetOptions(Doll* d, const uint32_t* words) {
  // words[0] holds bits to clear and words[1] bits to set, with set winning. Options 0x3 with
  // words 0x1 and 0x4 become 0x6, and changed is 0x5.
  uint32_t options = (d->options & ~words[0]) | words[1];
  uint32_t changed = options ^ d->options;
  if (!changed)
    return;
  // Stored first, because Dress and SetSlot read the options from the doll.
  d->options = options;
  if ((changed & DOLL_OPTION_NO_EMBLEM) && d->player)
    Dress(d);
  if (d->basic) {
    if (changed & DOLL_OPTION_HIDE_HEAD)
      SetSlot(d, 4, d->items[4], d->dyes[4], false);
    if (changed & DOLL_OPTION_HIDE_SLOT7)
      SetSlot(d, 7, d->items[7], d->dyes[7], false);
    if (changed & DOLL_OPTION_HIDE_SLOT8)
      SetSlot(d, 8, d->items[8], d->dyes[8], false);
  }
}

void SetControls(Doll* d, const uint32_t* words) {
  d->rotation    = words[0] != 0;
  d->framingKind = FramingKind(words[2]);
  // Comes after both fields are set, since the mask depends on rotation and framing kind.
  SetMouseMask(d);
  if (words[1]) {
    wchar_t name[3];
    FileIdToName(ART_ROTATE_CURSOR, name);
    FrameSetCursorArt(d->frame, name, FrameHotSpot{16, 16});
  } else {
    FrameSetCursor(d->frame, FRAME_CURSOR_ARROW);
  }
}

// ---------------------------------------------------------------------------
// Drawing

HGrTexture ArtTexture(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, 0);
}

Backdrop* CreateBackdrop(bool clearFirst) {
  Backdrop* b   = new Backdrop;
  b->firstBatch = clearFirst;
  HGrTexture textures[2] = {ArtTexture(ART_BACKDROP_A), ArtTexture(ART_BACKDROP_B)};
  // Two stages that scroll by the model's two texture transforms.
  const unsigned ops[2]        = {7, 7};
  const uint32_t flags[2]      = {410, 410};
  const int32_t  transforms[2] = {0, 1};
  HGrMaterial material = GrMaterialCreate(2, textures, ops, flags, nullptr, transforms, 0, 0);
  b->cylinder = GrBuildCylinder(GrPoint2{0, 0}, kBackdropRadius, kBackdropHalfHeight, -kBackdropHalfHeight,
                                BACKDROP_SEGMENTS, material);
  // The cylinder has been built with the material, so the local references are given back here.
  HandleRelease(material);
  HandleRelease(textures[0]);
  HandleRelease(textures[1]);
  return b;
}

void StepBackdrop(Backdrop* b, float dt) {
  for (Spring& s : b->color)
    s.Step(dt);
  // The springs start with a smoothing time of 1, so the very first step is gentler; from then on
  // they use 0.25.
  for (Spring& s : b->color)
    s.T = 0.25f;
  // One unit takes ten seconds, in which the two texture layers drift +0.4 and -0.6, in opposite
  // directions.
  b->scroll = std::fmod(b->scroll + dt / 10, 4096.0f);
  if (!b->cylinder)
    return;
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{b->scroll * 0.4f, 0, 0});
  GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 6.141414f);
  GrModelSetTextureTransform(b->cylinder, 0);
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{-b->scroll * 0.6f, 0, 0});
  GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 3.878788f);
  GrModelSetTextureTransform(b->cylinder, 1);
  // Alpha 0.5 gives 127, or 0x7F in the top byte.
  uint32_t argb = (uint32_t)std::floor(b->alpha * 255) << 24;
  for (int i = 0; i < 3; ++i) {
    float v = b->color[i].value;
    // The clamp keeps a component inside its own byte so it cannot spill into the next channel;
    // the shifts are 16, 8 and 0.
    argb |= (uint32_t)(v <= 0 ? 0 : v >= 255 ? 255 : std::floor(v)) << (16 - 8 * i);
  }
  GrModelSetSubmodelColor(b->cylinder, argb);
}

void DrawBackdrop(Backdrop* b) {
  if (!b->cylinder)
    return;
  // The backdrop gets a fixed camera of its own, so it does not turn or zoom with the doll. Both
  // pops are needed to give the doll's camera back.
  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 220.22f, 0}, GrPoint3{0, 0, 0}, GrPoint3{0, 0, -1});
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformPerspectiveDevice(GR_TRANSFORM_PROJECTION, kDefaultFov, 48000, GR_PERSPECTIVE_VERTICAL);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrModelCaptureTransforms(b->cylinder);
  GrDeviceRenderModels(nullptr, 1, &b->cylinder, 0);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

// The axis must have length 1. Turning (1, 0, 0) about (0, 0, -1) by a quarter turn gives (0, -1,
// 0).
GrPoint3 Rotate(const GrPoint3& v, const GrPoint3& axis, float angle) {
  // Rodrigues' rotation about a unit axis.
  float    c = std::cos(angle), s = std::sin(angle);
  float    dot   = axis.x * v.x + axis.y * v.y + axis.z * v.z;
  GrPoint3 cross = {axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
  return {v.x * c + cross.x * s + axis.x * dot * (1 - c), v.y * c + cross.y * s + axis.y * dot * (1 - c),
          v.z * c + cross.z * s + axis.z * dot * (1 - c)};
}

// The lights are set from the yaw in every frame and so stay fixed to the camera, not to the doll.
void SetLights(Doll* d, float y) {
  float c = ModelGetTexCacheFlag() ? 0.5f : 1.0f;
  for (int i = 0; i < 2; ++i) {
    const LightRow& row = kLights[i];
    if (!d->lights[i])
      continue;
    const uint8_t first[3]  = {(uint8_t)(row.first >> 16), (uint8_t)(row.first >> 8), (uint8_t)row.first};
    const uint8_t second[3] = {(uint8_t)(row.second >> 16), (uint8_t)(row.second >> 8), (uint8_t)row.second};
    // With the flag clear, the first row's ambient strength is 0.347 × 1.5 = 0.52; with it set,
    // half of that.
    GrLightSetAmbient(d->lights[i], first, row.firstIntensity * 1.5f * c);
    GrLightSetColor(d->lights[i], second, row.secondIntensity * c);
    GrPoint3 dir  = {-std::cos(y), -std::sin(y), 0};
    dir           = Rotate(dir, GrPoint3{0, 0, -1}, row.turn);
    // The sideways axis of a level direction, which already has the unit length Rotate needs.
    GrPoint3 side = {-dir.y, dir.x, 0};
    dir           = Rotate(dir, side, row.tilt);
    GrLightSetDirection(d->lights[i], dir, false);
  }
}

void Render(Doll* d, float dt, const MathRect& viewport) {
  // The springs move before anything reads them, so the camera below uses this frame's values.
  d->fov.Step(dt);
  d->yaw.Step(dt);
  d->zoom.Step(dt);
  d->lookAt.Step(dt);
  if (d->backdrop)
    StepBackdrop(d->backdrop, dt);
  // Runs once for each model, since ready stays set until the composites are released.
  if (d->model && !d->ready && ModelIsValid(d->model)) {
    d->ready = true;
    if (d->pendingFraming != DOLL_FRAMING_NONE)
      RequestFraming(d, d->pendingFraming, d->pendingImmediate);
  }
  if (d->framingKind != DOLL_FRAMING_NONE) {
    // Looked up in every frame because the point moves with the animated model; framing 3 gets the
    // same treatment below, for its look point.
    ApplyFraming(d);
  } else if (d->currentFraming == 3) {
    Framing f;
    if (LookUp(d, 3, &f))
      d->lookAt.Set(f.point, true);
  }
  const float    y    = d->yaw.value;
  const GrPoint3 L    = d->lookAt.Value();
  const float    zoom = d->zoom.value;
  GrPoint3       far  = {L.x + std::cos(y) * kFarEyeXY, L.y + std::sin(y) * kFarEyeXY, L.z + kFarEyeZ};
  GrPoint3       near = {L.x + std::cos(y) * kNearEye, L.y + std::sin(y) * kNearEye, L.z + d->heightAdjust};
  // Zoom slides the eye between the two positions; at 0.5 with no height adjustment it is about
  // 6.7 above the look point.
  GrPoint3 eye = {far.x + (near.x - far.x) * zoom, far.y + (near.y - far.y) * zoom, far.z + (near.z - far.z) * zoom};
  SetLights(d, y);

  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, eye, L, GrPoint3{0, 0, -1});
  FrameSetPerspective(d->frame, d->fov.value, 250, GR_PERSPECTIVE_VERTICAL);
  d->drawList.SetCount(0);
  float step = dt;
  // The whole frame is held even when less time is left: a hold of 0.05 at 0.02 per frame freezes
  // three frames.
  if (d->hold > 0) {
    step = 0;
    d->hold -= dt;
  }
  // A mask of -1 hides every part, so the draw list stays empty and the backdrop alone can appear.
  if (d->model && d->partMask != -1) {
    GrPoint3 dir = {L.x - eye.x, L.y - eye.y, L.z - eye.z};
    float    len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (len > 0)
      dir = {dir.x / len, dir.y / len, dir.z / len};
    // The model is animated with the doll's camera as its view; the pop restores the view that was
    // set before.
    ModelPushViewCopy();
    ModelSetView(eye, dir);
    ModelAnimate(d->model, step, &d->drawList, 0);
    ModelPopView();
  }
  if (d->drawList.Count()) {
    for (uint32_t i = 0; i < d->drawList.Count(); ++i)
      GrModelSetAlpha(d->drawList[i], (uint8_t)d->fadeByte);
    GrModelArrayCaptureTransforms(d->drawList.Count(), d->drawList.Ptr());
    GrModelLightZoneSet(d->drawList.Count(), d->drawList.Ptr(), d->zone);
  }
  GrDevicePushHaze(nullptr);
  GrDeviceSetHaze(nullptr, 0, 0, 0);
  GrDeviceSetFadeRange(nullptr, 0, 0);
  GrDeviceSetViewport(nullptr, viewport);
  // Without the clear style, depth is cleared after the backdrop so that it can never hide the
  // doll. With the style, depth is cleared beforehand and the backdrop is drawn into it.
  if (Styled(d, DOLL_STYLE_CLEAR)) {
    GrDeviceClear(nullptr, CLEAR_DEPTH, 0xFF000000);
    if (d->backdrop && FrameWindowHasArea())
      DrawBackdrop(d->backdrop);
  } else {
    if (d->backdrop && FrameWindowHasArea())
      DrawBackdrop(d->backdrop);
    GrDeviceClear(nullptr, CLEAR_DEPTH, 0xFF000000);
  }
  if (d->drawList.Count())
    GrDeviceRenderModels(nullptr, d->drawList.Count(), d->drawList.Ptr(), 0);
  GrDevicePopHaze(nullptr);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
  d->drawList.SetCount(0);
}

// ---------------------------------------------------------------------------
// Creation and destruction

void Create(const FrameMsgHdr* hdr) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  Doll* d     = new Doll;
  d->frame    = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(d);
  // Gives the springs a starting point and a non-zero smoothing time before Render first steps
  // them.
  d->lookAt.Set(GrPoint3{0, 0, -kLookDepth}, true);
  for (Spring& s : d->lookAt.axis)
    s.T = 0.25f;
  d->zone = GrLightZoneCreate(LIGHT_ZONE_EXCLUSIVE);
  // The lights start black, and SetLights fills them in on each render. Without a zone they stay
  // null and are skipped there.
  for (int i = 0; i < 2; ++i) {
    const uint8_t black[3] = {0, 0, 0};
    d->lights[i]           = d->zone ? GrLightCreateInZone(d->zone, GR_LIGHT_DIRECTIONAL, black, 0) : nullptr;
  }
  if (Styled(d, DOLL_STYLE_BACKGROUND))
    d->backdrop = CreateBackdrop(Styled(d, DOLL_STYLE_CLEAR));
  SetMouseMask(d);
}

// Clearing the parameter at the end makes Get return null, so a later message finds no freed doll.
void Destroy(const FrameMsgHdr* hdr) {
  Doll* d = Get(hdr);
  if (!d)
    return;
  HandleRelease(d->lights[0]);
  HandleRelease(d->lights[1]);
  HandleRelease(d->zone);
  ReleaseComposites(d);
  if (d->backdrop) {
    HandleRelease(d->backdrop->cylinder);
    delete d->backdrop;
  }
  delete[] d->emblem;
  delete d;
  *hdr->param = 0;
}

void State(const Doll* d, GmDollState* s) {
  *s                = {};
  s->appearance     = d->appearance;
  s->framingKind    = d->framingKind;
  s->currentFraming = d->currentFraming;
  s->pendingFraming = d->pendingFraming;
  s->zoom           = d->zoom.value;
  s->zoomTarget     = d->zoom.target;
  s->fov            = d->fov.value;
  s->fovTarget      = d->fov.target;
  s->yaw            = d->yaw.value;
  s->yawTarget      = d->yaw.target;
  GrPoint3 l        = d->lookAt.Value();
  s->lookAt[0] = l.x, s->lookAt[1] = l.y, s->lookAt[2] = l.z;
  s->hold          = d->hold;
  s->fadeByte      = d->fadeByte;
  s->backdropAlpha = d->backdrop ? d->backdrop->alpha : 0;
  s->mouseMask     = d->framingKind == DOLL_FRAMING_NONE ? (d->rotation ? 0x15u : 0x11u) : (d->rotation ? 0x37u : 0x33u);
  memcpy(s->slotItems, d->items, sizeof(d->items));
  s->modelReady  = d->ready;
  s->hasModel    = d->model != nullptr;
  s->hasPlayer   = d->player != nullptr;
  s->hasBackdrop = d->backdrop != nullptr;
}

void Message(Doll* d, const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      if (d->rotation && m && m->button <= 2)
        EventBeginMouseLook(m->button);
      FrameNotify(d->frame, NOTIFY_MOUSE_DOWN, 0, data);
      break;
    }
    case FRAME_MSG_MOUSE_HOVER:
      FrameNotify(d->frame, NOTIFY_MOUSE_HOVER, 0, data);
      break;
    case FRAME_MSG_MOUSE_LOOK_MOVE: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      if (!m)
        break;
      // This modifier bit blocks turning but still lets the drag zoom. Value and target move by
      // the same amount, so the doll follows the mouse at once: 100 units turn it 0.2 radians.
      if (!(m->modifiers & 4)) {
        d->yaw.value -= m->x * 0.002f;
        d->yaw.target -= m->x * 0.002f;
      }
      if (d->framingKind != DOLL_FRAMING_NONE)
        Zoom(d, m->y * 0.001f);
      break;
    }
    case FRAME_MSG_MOUSE_WHEEL: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      if (m && d->framingKind != DOLL_FRAMING_NONE)
        Zoom(d, (float)(int32_t)m->button * 0.001f);
      break;
    }
    case FRAME_MSG_RENDER_CLIENT: {
      struct Record {
        float    elapsed;
        MathRect viewport;
      };
      // A negative or NaN elapsed time becomes 0, so neither springs nor animation run backwards.
      if (const Record* r = static_cast<const Record*>(data))
        Render(d, r->elapsed > 0 ? r->elapsed : 0, r->viewport);
      break;
    }
    case DOLL_MSG_HOLD:
      if (data)
        d->hold = *static_cast<const float*>(data);
      break;
    case DOLL_MSG_SET_APPEARANCE:
      SetAppearance(d, (uint32_t)(uintptr_t)data);
      break;
    case DOLL_MSG_SET_BACKGROUND_COLOR: {
      ASSERTMSG(FrameTestStyles(d->frame, DOLL_STYLE_BACKGROUND), "FrameTestStyles(m_frame, DOLL_STYLE_BACKGROUND)");
      const uint32_t* words = static_cast<const uint32_t*>(data);
      if (!words || !d->backdrop)
        break;
      for (int i = 0; i < 4; ++i) {
        // The lowest byte goes to index 0, the red one: 0x204060 gives 0x60, 0x40, 0x20. A
        // non-zero second word skips the easing.
        d->backdrop->color[i].target = (float)((words[0] >> (8 * i)) & 0xFF);
        if (words[1])
          d->backdrop->color[i].value = d->backdrop->color[i].target;
      }
      break;
    }
    case DOLL_MSG_SET_PART_MASK:
      SetPartMask(d, (int32_t)(intptr_t)data);
      break;
    case DOLL_MSG_SET_COMPOSITE:
    case DOLL_MSG_SET_COMPOSITE_ALT:
      SetComposite(d, data, hdr->msgId == DOLL_MSG_SET_COMPOSITE_ALT);
      break;
    case DOLL_MSG_SET_ITEM:
      if (const uint32_t* words = static_cast<const uint32_t*>(data))
        SetSlot(d, words[1], words[0], words[2], false);
      break;
    case DOLL_MSG_SET_CONTROLS:
      if (data)
        SetControls(d, static_cast<const uint32_t*>(data));
      break;
    case DOLL_MSG_SET_FADE: {
      if (!data)
        break;
      float v     = *static_cast<const float*>(data);
      v           = v < 0 ? 0 : v > 1 ? 1 : v;
      // The same fade drives the model's alpha byte (0.5 gives 127) and the backdrop.
      d->fadeByte = (uint32_t)std::floor(v * 255);
      if (d->backdrop)
        d->backdrop->alpha = v;
      break;
    }
    case DOLL_MSG_SET_EMBLEM:
      delete[] d->emblem;
      d->emblem = nullptr;
      if (data) {
        // The doll keeps its own copy, and the sender must supply all seven words.
        d->emblem = new uint32_t[EMBLEM_WORDS];
        memcpy(d->emblem, data, EMBLEM_WORDS * sizeof(uint32_t));
      }
      // Builds a composite only when nothing is shown. One handed in is left undressed, and a
      // failed build skips Dress, which asserts a player.
      if (d->player || (!d->basic && BuildComposite(d)))
        Dress(d);
      break;
    case DOLL_MSG_SET_TEAM_COLOR: {
      uint32_t team = (uint32_t)(uintptr_t)data;
      if (team != d->teamColor) {
        d->teamColor = team;
        if (d->player || (!d->basic && BuildComposite(d)))
          Dress(d);
      }
      break;
    }
    case DOLL_MSG_SET_OPTIONS:
      if (data)
        SetOptions(d, static_cast<const uint32_t*>(data));
      break;
    case DOLL_MSG_SET_FRAMING:
      if (const uint32_t* words = static_cast<const uint32_t*>(data))
        RequestFraming(d, words[0], words[1] != 0);
      break;
    case DOLL_MSG_SET_COMPONENT_ITEM: {
      const uint32_t* words = static_cast<const uint32_t*>(data);
      if (!words || words[0] >= DOLL_COMPONENT_ITEMS)
        break;
      if (d->player || (!d->basic && BuildComposite(d)))
        CompositeSetItem(d->player, words[0], words[1], words[2]);
      break;
    }
    case DOLL_MSG_GET_STATE:
      if (result)
        State(d, static_cast<GmDollState*>(result));
      break;
    default:
      break;
  }
}

}  // namespace

void GmDollSpringStep(float* value, float* velocity, float target, float smoothTime, float dt) {
  const float omega  = 2 / smoothTime;
  const float x      = omega * dt;
  const float e      = 1 / (1 + x + x * x / 2 + x * x * x / 6);
  const float change = *value - target;
  const float temp   = (*velocity + omega * change) * dt;
  *velocity          = (*velocity - omega * temp) * e;
  *value             = target + (change + temp) * e;
}

int GmDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
      // Answered without a doll, so it does not depend on create having run.
      if (q->styles)
        *q->styles |= CLASS_FLAG_VIEWPORT;
      break;
    }
    case FRAME_MSG_CREATE:
      Create(hdr);
      break;
    case FRAME_MSG_DESTROY:
      Destroy(hdr);
      break;
    default:
      if (Doll* d = Get(hdr)) {
        // Copied out because a handler notifies the owner, who may destroy this frame and with it
        // the doll. After Message returns, d must not be touched, and a dead frame's message goes
        // no further.
        FrameId frame = d->frame;
        Message(d, hdr, data, result);
        if (!FrameIsValid(frame))
          return 0;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
