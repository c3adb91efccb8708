// The skill image: one skill icon in the frame that tells its type, normal
// or desaturated, with its state overlays as children and the combo and
// weapon requirements it marks; and the class state all skill images share
// (frames texture, quads, empty-skill materials, a hold on the icon cache).
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/controls/gmctlint.h"
#include "ov/ui/game/controls/gmtexcache.h"
#include "ov/ui/game/gmwindows.h"

using Controls::SkillImage;

namespace {

// kQuads ties together kCells, the geosets in ClassState and the index from GmSkillIconQuad, which
// runs from 0 to 11. A further frame picture needs a cell, a larger count and a case that selects
// it.
constexpr uint32_t kQuads          = 12;
constexpr uint32_t kIconLayer      = 5;
constexpr uint32_t kIconLayerFlag  = 1u << kIconLayer;
constexpr uint32_t kSortValue      = 6;
constexpr uint32_t kFallbackColor  = 0xC0404040;
constexpr uint32_t kDeviceCapsHigh = 0x8000, kDeviceCapsLow = 0x200;

// UI messages that can change the requirements.
enum : uint32_t {
  kUiMsgCharFlags  = 0x10000009,  // {agent, view flags, changed flags}
  kUiMsgComboState = 0x1000000A,  // {agent, combo state}
  kUiMsgTarget     = 0x10000020,
  kUiMsgEquipped   = 0x100000ED,  // {inventory, item, slot}
  kUiMsgUnequipped = 0x100000F0,
};
// This list serves twice: OnCreate registers these messages, and Proc matches incoming ids against
// it before calling OnUiMessage. A new id also needs a case there, since the default case ignores
// it.
const uint32_t kUiMessages[] = {kUiMsgCharFlags, kUiMsgComboState, kUiMsgTarget, kUiMsgEquipped, kUiMsgUnequipped};

// ClassInit fills these once for the class and ClassShutdown releases them. The asserts in
// ClassInit expect every handle to be null beforehand, so the two must run in pairs.
struct ClassState {
  HGrTexture  sm_framesTexture;
  HGrTexture  sm_desaturationFallbackTexture;
  HGrMaterial sm_emptySkillMaterial;
  HGrMaterial sm_emptySkillDesaturatedMaterial;
  HGrGeoset   sm_iconGeosets[kQuads];
};
ClassState s_class;

// One instance exists per frame, reached through the frame's param slot from OnCreate to
// OnDestroy. It starts zeroed: the empty skill, no agent, not desaturated, with no material or
// model until EnsureIconModel makes them.
struct Instance {
  FrameId     m_frameId;
  bool        desaturated;
  HGrMaterial material;
  HGrModel    iconModel;
  uint32_t    skill;
  // Nonzero exactly while this instance holds one Acquire on that file in the icon cache. SetSkill
  // and OnDestroy each pay it back with one Release.
  uint32_t    m_skillIconFileId;
  bool        standby;
  uint32_t    agent;
};

// Cell origins of the twelve frame pictures in the 256 x 256 frames texture.
const uint32_t kCells[kQuads][2] = {{0, 56},  {56, 56}, {112, 56}, {168, 56}, {0, 112},   {56, 112},
                                    {112, 0}, {168, 0}, {0, 0},    {56, 0},   {112, 112}, {168, 112}};

// Builds a unit square that BuildContent later scales to the frame's client size. The texture v
// runs against y, so the vertices at y = 0 take vMax. Frame coordinates are pulled in by half a
// texel (1/512 of a 256-texel side) to keep filtering from picking up the neighbouring cell. For
// cell 0 at {0, 56}, u runs from about 0.002 to 0.217 and v from about 0.221 to 0.436.
HGrGeoset BuildIconQuad(uint32_t g) {
  const float cx = (float)kCells[g][0], cy = (float)kCells[g][1];
  const float uMin = cx / 256 + 1.f / 512, vMin = cy / 256 + 1.f / 512;
  const float uMax = (cx + 56) / 256 - 1.f / 512, vMax = (cy + 56) / 256 - 1.f / 512;
  // The icon is sampled from 1/16 to 15/16, which crops its border; on a 64-texel icon that is 4
  // texels on each side.
  const float lo = 0.0625f, hi = 0.9375f;
  // Position, icon coordinates, frame coordinates.
  const float vertices[4][7] = {{0, 0, 0, lo, hi, uMin, vMax},
                                {1, 0, 0, hi, hi, uMax, vMax},
                                {0, 1, 0, lo, lo, uMin, vMin},
                                {1, 1, 0, hi, lo, uMax, vMin}};
  const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
  return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(2), vertices, 6, indices, 0);
}

// The texture order is fixed: icon, frames, fallback. The normal image passes a count of 2 and so
// leaves the fallback out. Both class textures are read from s_class, so they have to be loaded
// before the first call.
HGrMaterial MakeIconMaterial(HGrTexture icon, bool desaturated) {
  const GmCtlMatImage& image = kGmCtlMatImages[desaturated ? GM_CTL_MAT_DESATURATED : GM_CTL_MAT_NORMAL];
  const HGrTexture textures[3] = {icon, s_class.sm_framesTexture, s_class.sm_desaturationFallbackTexture};
  return GrMaterialCreateFromData(image.bytes, image.data, desaturated ? 3 : 2, textures, 0, nullptr,
                                  GM_CTL_MAT_FLAGS);
}

void Close(HandleRec** handle) {
  if (*handle) {
    HandleRelease(*handle);
    *handle = nullptr;
  }
}
// Works on any typed handle by viewing it as a HandleRec. It nulls the caller's handle, so closing
// twice, or closing one that was never made, does nothing.
template <class H>
void CloseHandle(H* handle) {
  HandleRec* h = reinterpret_cast<HandleRec*>(*handle);
  Close(&h);
  *handle = nullptr;
}

// The order matters: the cache reference comes first because the steps below use
// s_iconTextureCache, and both textures must exist before MakeIconMaterial builds the empty-skill
// materials from them.
void ClassInit() {
  SkillImage::AddRefIconCache();
  ASSERTMSG(!s_class.sm_desaturationFallbackTexture, "!sm_desaturationFallbackTexture");
  s_class.sm_desaturationFallbackTexture = GrTextureCreateSolidColor(kFallbackColor, 0);
  ASSERTMSG(!s_class.sm_framesTexture, "!sm_framesTexture");
  wchar_t name[3];
  FileIdToName(GM_SKILL_IMAGE_FRAMES_ART, name);
  s_class.sm_framesTexture = GrTextureLoad(name, 0x10);
  const uint32_t caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
  // Only a device with the high bit set and the low bit clear skips the format. Caps of 0x8000
  // skip it, while 0x8200, 0x200 and 0 all set DXT1 at 64 x 64.
  if (!((caps & kDeviceCapsHigh) && !(caps & kDeviceCapsLow))) {
    const Controls::TextureFormat format = {GR_FORMAT_DXT1, 64, 64};
    SkillImage::s_iconTextureCache->SetFormat(&format);
  }
  HGrTexture empty = nullptr;
  // The Acquire lasts as long as the class and is matched by the Release in ClassShutdown. The
  // local texture handle is separate and is closed once both materials are built.
  SkillImage::s_iconTextureCache->Acquire(GM_SKILL_IMAGE_EMPTY_ICON, &empty);
  ASSERTMSG(!s_class.sm_emptySkillDesaturatedMaterial, "!sm_emptySkillDesaturatedMaterial");
  s_class.sm_emptySkillDesaturatedMaterial = MakeIconMaterial(empty, true);
  ASSERTMSG(!s_class.sm_emptySkillMaterial, "!sm_emptySkillMaterial");
  s_class.sm_emptySkillMaterial = MakeIconMaterial(empty, false);
  CloseHandle(&empty);
  // The test reads the index before lowering it, so the body sees 11 down to 0 and the unsigned
  // counter does not wrap inside the loop.
  for (uint32_t geosetIndex = kQuads; geosetIndex--;) {
    ASSERTMSG(!s_class.sm_iconGeosets[geosetIndex], "!sm_iconGeosets[geosetIndex]");
    s_class.sm_iconGeosets[geosetIndex] = BuildIconQuad(geosetIndex);
  }
}

// The cache reference is given up last, because the Release of the empty icon still goes through
// s_iconTextureCache.
void ClassShutdown() {
  CloseHandle(&s_class.sm_desaturationFallbackTexture);
  CloseHandle(&s_class.sm_framesTexture);
  SkillImage::s_iconTextureCache->Release(GM_SKILL_IMAGE_EMPTY_ICON);
  CloseHandle(&s_class.sm_emptySkillMaterial);
  CloseHandle(&s_class.sm_emptySkillDesaturatedMaterial);
  for (uint32_t g = kQuads; g--;)
    CloseHandle(&s_class.sm_iconGeosets[g]);
  SkillImage::ReleaseIconCache();
}

// Valid only between OnCreate and OnDestroy; outside that span the param is 0 and the assert
// fires.
Instance* Get(const FrameMsgHdr* hdr) {
  Instance* inst = reinterpret_cast<Instance*>(*hdr->param);
  ASSERTMSG(inst, "ptr");
  return inst;
}

// ---- children ----
FrameId Child(const Instance* inst, int32_t code) { return FrameGetChild(inst->m_frameId, code); }

// The code decides both the child's procedure and its layer, and later serves to find it again
// through Child. Returns 0 if creation fails or the new id is not valid, so callers must test the
// result before sending to it.
FrameId CreateChild(const Instance* inst, int32_t code, uint32_t styles, uintptr_t param) {
  FrameId child = FrameCreate(inst->m_frameId, styles, code, GmSkillEffectProc(code), param, nullptr);
  if (!child || !FrameIsValid(child))
    return 0;
  FrameSetLayer(child, GmSkillEffectLayer(code));
  FrameSetMouseFlags(child, 0, ~0u);
  return child;
}

void DestroyChild(const Instance* inst, int32_t code) {
  if (FrameId child = Child(inst, code))
    FrameDestroy(child);
}

// Repeating the same state is harmless: an existing child is kept as it is, and removing an absent
// one does nothing.
void Toggle(const Instance* inst, int32_t code, bool on) {
  if (on && !Child(inst, code))
    CreateChild(inst, code, FRAME_STYLE_FILL_PARENT, 0);
  else if (!on)
    DestroyChild(inst, code);
}

// Decides which overlays show together, and has to run after any of the children it looks at is
// added or removed. Disallowed beats recharge, which beats active; only the first one present is
// shown. With recharge, active and charge present, state becomes 8, active is hidden, charge stays
// visible and state ends at 9.
void UpdateOverlayOrder(const Instance* inst) {
  uint32_t state = 0;
  if (FrameId c = Child(inst, GM_SKFX_DISALLOWED)) {
    FrameShow(c, true);
    state = 2;
  }
  if (FrameId c = Child(inst, GM_SKFX_RECHARGE)) {
    FrameShow(c, !state);
    if (!state)
      state = 8;
  }
  if (FrameId c = Child(inst, GM_SKFX_ACTIVE)) {
    FrameShow(c, !state);
    if (!state)
      state = 4;
  }
  if (FrameId c = Child(inst, GM_SKFX_CHARGE)) {
    // Charge may share the icon with recharge, but disallowed or active hides it.
    const bool hide = state == 2 || state == 4;
    FrameShow(c, !hide);
    if (!hide)
      state += 1;
  }
  if (FrameId c = Child(inst, GM_SKFX_REQUIREMENTS)) {
    uint32_t failed = 0;
    // Here the message is a query: it carries no data and the child writes its answer into failed.
    // A failed requirement hides nothing above, but it makes state nonzero and so keeps standby
    // away.
    FrameSendMessage(c, GM_SKFX_MSG_SET, nullptr, &failed);
    if (failed)
      state += 0x10;
  }
  // Standby has the lowest rank, so its child exists only while nothing above has claimed the
  // icon. The wish itself is kept in inst->standby, which lets the child come back once the others
  // are gone.
  Toggle(inst, GM_SKFX_STANDBY, inst->standby && !state);
}

// Evaluates the requirements afresh and makes the child only when there is something to mark. Call
// it after a change to the skill, the agent, or the target or equipment state the evaluation
// reads.
void UpdateRequirements(const Instance* inst) {
  uint32_t styles = FrameTestStyles(inst->m_frameId, ~0u);
  GmSkillRequirements req = GmSkillEvaluate(inst->skill, inst->agent, styles);
  if (req.provided == GM_SKILL_COMBO_NONE && req.required == GM_SKILL_COMBO_NONE &&
      req.weapon == GM_SKILL_WEAPON_NONE) {
    if (Child(inst, GM_SKFX_REQUIREMENTS)) {
      DestroyChild(inst, GM_SKFX_REQUIREMENTS);
      // The removed child may have been reporting a failure that kept standby off, so the order is
      // worked out again.
      UpdateOverlayOrder(inst);
    }
    return;
  }
  FrameId child = Child(inst, GM_SKFX_REQUIREMENTS);
  if (!child)
    child = CreateChild(inst, GM_SKFX_REQUIREMENTS, FRAME_STYLE_FILL_PARENT, 0);
  if (!child)
    return;
  uint32_t changed = 0;
  FrameSendMessage(child, GM_SKFX_MSG_SET2, &req, &changed);
  // The child reports whether the new requirements changed anything, which spares the reordering
  // on repeated UI messages.
  if (changed)
    UpdateOverlayOrder(inst);
}

// ---- icon ----
void DropIcon(Instance* inst) {
  CloseHandle(&inst->iconModel);
  CloseHandle(&inst->material);
}

// Builds whatever is missing and keeps what is there, so it may be called at any time. A change
// that affects the look must call DropIcon first, or the old material and model stay in use.
void EnsureIconModel(Instance* inst) {
  if (!inst->material) {
    if (inst->skill) {
      // SetSkill keeps this true: a skill without an icon file is stored as skill 0 and takes the
      // other branch.
      ASSERTMSG(inst->m_skillIconFileId, "m_skillIconFileId");
      HGrTexture texture = nullptr;
      SkillImage::s_iconTextureCache->GetTexture(inst->m_skillIconFileId, &texture);
      inst->material = MakeIconMaterial(texture, inst->desaturated);
      CloseHandle(&texture);
    } else {
      HGrMaterial empty =
          inst->desaturated ? s_class.sm_emptySkillDesaturatedMaterial : s_class.sm_emptySkillMaterial;
      // The instance gets a duplicate so that DropIcon can release inst->material the same way in
      // both cases while the class keeps its own handle.
      inst->material = empty ? (HGrMaterial)HandleDuplicate(empty) : nullptr;
    }
  }
  if (!inst->iconModel && inst->material) {
    // The quad is picked from the styles as they are when the model is built; a later style change
    // shows only after the model is dropped and rebuilt.
    const uint32_t g  = GmSkillIconQuad(inst->skill, FrameTestStyles(inst->m_frameId, ~0u));
    HGrGeoset geoset  = s_class.sm_iconGeosets[g];
    inst->iconModel   = GrModelCreateSimple(1, &geoset, &inst->material, nullptr, nullptr);
    if (inst->iconModel)
      GrModelSetSortKey(inst->iconModel, kSortValue);
  }
}

void BuildContent(Instance* inst, const FrameBuildRecord* build) {
  if (!(build->layers & kIconLayerFlag))
    return;
  EnsureIconModel(inst);
  if (inst->iconModel) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // Stretches the unit square over the client area: at 64 x 64 the corner (1, 1) lands on (64,
    // 64). The push, identity and pop keep the scale from mixing with the world transform already
    // in place.
    GrTransformScale(GR_TRANSFORM_WORLD, GrPoint3{build->clientWidth, build->clientHeight, 1});
    GrModelSetTransform(inst->iconModel, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    FrameSetLayerModels(inst->m_frameId, 1, &inst->iconModel, kIconLayer);
  } else {
    // Passing no models empties the layer, so an earlier icon does not linger when none could be
    // built.
    FrameSetLayerModels(inst->m_frameId, 0, nullptr, kIconLayer);
  }
  // When the icon's file does not exist yet, a pending child is given the file id as its create
  // parameter. SetSkill removes that child when the skill changes.
  if (inst->m_skillIconFileId && !FileExists(nullptr, inst->m_skillIconFileId, 0) &&
      !Child(inst, GM_SKFX_PENDING))
    CreateChild(inst, GM_SKFX_PENDING, FRAME_STYLE_FILL_PARENT, inst->m_skillIconFileId);
}

// ---- messages ----
bool ReadTime(const void* data, GmSkillImageTime* out, const char* what) {
  *out = data ? *static_cast<const GmSkillImageTime*>(data) : GmSkillImageTime{0, 0};
  // Null data was read as a zero time, which passes this test. An unsound time is logged and
  // zeroed as well. Both callers look only at remaining, so either case takes their remove path.
  if (GmSkillTimeIsSound(*out))
    return true;
  LogMsg(1, "Skill image: a %s of %g s of %g s is not a time; none shown", what, (double)out->remaining,
         (double)out->total);
  *out = {0, 0};
  return false;
}

void SetSkill(Instance* inst, uint32_t skill) {
  if (skill && !ConstSkillFind(skill)) {
    LogMsg(1, "Skill image: skill %u is beyond the table; the empty skill is shown", skill);
    skill = 0;
  }
  // Compared after the table check, so an unknown skill sent to an image already showing the empty
  // one changes nothing.
  if (skill == inst->skill)
    return;
  // The old material and model go before the cache hold on their file is released. Invalidating
  // the layer brings BuildContent back to build the new icon.
  DropIcon(inst);
  FrameInvalidateLayers(inst->m_frameId, kIconLayerFlag);
  DestroyChild(inst, GM_SKFX_PENDING);
  if (inst->m_skillIconFileId) {
    SkillImage::s_iconTextureCache->Release(inst->m_skillIconFileId);
    inst->m_skillIconFileId = 0;
  }
  inst->skill = skill;
  if (skill) {
    const uint32_t file = GmSkillIconFile(skill);
    if (file) {
      // Only takes the hold on the file; the texture itself is fetched later, when EnsureIconModel
      // calls GetTexture.
      SkillImage::s_iconTextureCache->Acquire(file, nullptr);
      inst->m_skillIconFileId = file;
    } else {
      LogMsg(1, "Skill image: skill %u has no icon file; the empty skill is shown", skill);
      // Falling back to skill 0 preserves the rule that a nonzero skill has an icon file id, which
      // EnsureIconModel asserts.
      inst->skill = 0;
    }
  }
  if (FrameId duration = Child(inst, GM_SKFX_DURATION)) {
    // The duration overlay is coloured by skill type, so one that outlives the change is
    // recoloured. The colour travels as the pointer value itself, not behind it.
    uintptr_t color = GmSkillTypeColor(inst->skill, FrameTestStyles(inst->m_frameId, ~0u));
    FrameSendMessage(duration, GM_SKFX_MSG_SET, reinterpret_cast<void*>(color), nullptr);
  }
  UpdateRequirements(inst);
}

void OnUiMessage(Instance* inst, uint32_t msg, const void* data) {
  // OnCreate registers for these messages only under this style, so their arrival without it means
  // the style was changed afterwards.
  ASSERTMSG(FrameTestStyles(inst->m_frameId, GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS),
            "FrameTestStyles(m_frameId, GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS)");
  const uint32_t* words = static_cast<const uint32_t*>(data);
  switch (msg) {
    case kUiMsgCharFlags:
      // Character flags matter only for the current target, whose flags EvaluateCombo reads.
      // Changes on other agents are ignored, as is agent 0.
      if (words && words[0] && words[0] == AvGetTarget())
        UpdateRequirements(inst);
      break;
    case kUiMsgComboState:
    case kUiMsgTarget:
      UpdateRequirements(inst);
      break;
    case kUiMsgEquipped:
    case kUiMsgUnequipped:
      if (words && inst->agent) {
        const uint32_t bag = GmItemGetAgentBag(inst->agent);
        // Only slot 0 of this agent's own inventory counts, the same slot EvaluateWeapon reads.
        if (bag && words[0] == bag && words[2] == 0)
          UpdateRequirements(inst);
      }
      break;
    default:
      break;
  }
}

// Depending on the message, data is either a plain value carried in the pointer or a pointer to a
// record. Returns 1 for a handled message and 0 otherwise.
int OnControl(Instance* inst, uint32_t msg, void* data, void* result) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(data);
  switch (msg) {
    case GM_SKILL_IMAGE_MSG_CAPTURE:
      CreateChild(inst, GM_SKFX_CAPTURE, FRAME_STYLE_FILL_PARENT, 0);
      return 1;
    case GM_SKILL_IMAGE_MSG_ICON_MODEL: {
      GmSkillImageIconModel* out = static_cast<GmSkillImageIconModel*>(result);
      ASSERTMSG(out, "iconModel");
      // The model may be asked for before the frame was ever drawn, so it is built on demand. The
      // receiver gets a clone, or null if none could be built, and the instance keeps its own.
      EnsureIconModel(inst);
      *out = {inst->iconModel ? GrModelClone(inst->iconModel) : nullptr, 0, 0, 1, 1};
      return 1;
    }
    case GM_SKILL_IMAGE_MSG_AGENT:
      if (inst->agent != (uint32_t)value) {
        inst->agent = (uint32_t)value;
        UpdateRequirements(inst);
      }
      return 1;
    case GM_SKILL_IMAGE_MSG_CHARGE: {
      const GmSkillImageCharge charge = data ? *static_cast<const GmSkillImageCharge*>(data) : GmSkillImageCharge{0, 0};
      // Null data counts as 0 of 0, which also ends here and removes the overlay. Otherwise 3 of
      // 10 sends a fraction of 0.3 to the child below.
      if (charge.current >= charge.required) {
        DestroyChild(inst, GM_SKFX_CHARGE);
        UpdateOverlayOrder(inst);
        return 1;
      }
      FrameId child = Child(inst, GM_SKFX_CHARGE);
      if (!child) {
        child = CreateChild(inst, GM_SKFX_CHARGE, FRAME_STYLE_FILL_PARENT, 0);
        UpdateOverlayOrder(inst);
      }
      if (child) {
        float fraction = (float)charge.current / (float)charge.required;
        FrameSendMessage(child, GM_SKFX_MSG_SET, &fraction, nullptr);
      }
      return 1;
    }
    case GM_SKILL_IMAGE_MSG_CHARGE_TIMER:
      ASSERTMSG(data, "data");
      if (FrameId child = Child(inst, GM_SKFX_CHARGE))
        FrameSendMessage(child, GM_SKFX_MSG_SET2, data, nullptr);
      return 1;
    case GM_SKILL_IMAGE_MSG_MARK:
      Toggle(inst, GM_SKFX_MARK, value != 0);
      return 1;
    case GM_SKILL_IMAGE_MSG_DESATURATED:
      if (inst->desaturated != (value != 0)) {
        inst->desaturated = value != 0;
        // The two looks use different materials, so the icon is dropped and its layer invalidated;
        // skill and cache hold stay as they are.
        DropIcon(inst);
        FrameInvalidateLayers(inst->m_frameId, kIconLayerFlag);
      }
      return 1;
    case GM_SKILL_IMAGE_MSG_DURATION: {
      GmSkillImageTime t;
      ReadTime(data, &t, "duration");
      if (t.remaining <= 0) {
        DestroyChild(inst, GM_SKFX_DURATION);
        return 1;
      }
      FrameId child = Child(inst, GM_SKFX_DURATION);
      if (!child)
        child = CreateChild(inst, GM_SKFX_DURATION, FRAME_STYLE_FILL_PARENT, 0);
      if (child) {
        uintptr_t color = GmSkillTypeColor(inst->skill, FrameTestStyles(inst->m_frameId, ~0u));
        FrameSendMessage(child, GM_SKFX_MSG_SET, reinterpret_cast<void*>(color), nullptr);
        FrameSendMessage(child, GM_SKFX_MSG_SET2, &t, nullptr);
      }
      return 1;
    }
    case GM_SKILL_IMAGE_MSG_DISALLOWED:
      Toggle(inst, GM_SKFX_DISALLOWED, value != 0);
      UpdateOverlayOrder(inst);
      return 1;
    case GM_SKILL_IMAGE_MSG_HIGHLIGHT:
      Toggle(inst, GM_SKFX_HIGHLIGHT, value != 0);
      return 1;
    case GM_SKILL_IMAGE_MSG_KEY: {
      uint32_t key = (uint32_t)value;
      // GM_SKILL_KEYS itself means no label, and larger codes are reduced to it. Key code 0 is a
      // real key and does get a label.
      if (key > GM_SKILL_KEYS) {
        LogMsg(1, "Skill image: key code %u is beyond the keys; no label", key);
        key = GM_SKILL_KEYS;
      }
      if (key == GM_SKILL_KEYS) {
        DestroyChild(inst, GM_SKFX_KEY);
        return 1;
      }
      FrameId child = Child(inst, GM_SKFX_KEY);
      if (!child)
        child = CreateChild(inst, GM_SKFX_KEY, FRAME_STYLE_REMEASURE_PARENT, 0);
      if (child)
        FrameSendMessage(child, GM_SKFX_MSG_SET, reinterpret_cast<void*>(uintptr_t(key)), nullptr);
      return 1;
    }
    case GM_SKILL_IMAGE_MSG_HOVER:
      Toggle(inst, GM_SKFX_HOVER, value != 0);
      return 1;
    case GM_SKILL_IMAGE_MSG_ACTIVE:
      Toggle(inst, GM_SKFX_ACTIVE, value != 0);
      UpdateOverlayOrder(inst);
      return 1;
    case GM_SKILL_IMAGE_MSG_MARK_OTHER:
      Toggle(inst, GM_SKFX_MARK_OTHER, value != 0);
      return 1;
    case GM_SKILL_IMAGE_MSG_RECHARGE: {
      GmSkillImageTime t;
      ReadTime(data, &t, "recharge");
      if (t.remaining <= 0) {
        DestroyChild(inst, GM_SKFX_RECHARGE);
        UpdateOverlayOrder(inst);
        return 1;
      }
      FrameId child = Child(inst, GM_SKFX_RECHARGE);
      if (!child) {
        child = CreateChild(inst, GM_SKFX_RECHARGE, FRAME_STYLE_FILL_PARENT, 0);
        // Needed only when the child is new: a later time update alters the clock but not which
        // overlays exist.
        UpdateOverlayOrder(inst);
      }
      if (child)
        FrameSendMessage(child, GM_SKFX_MSG_SET, &t, nullptr);
      return 1;
    }
    case GM_SKILL_IMAGE_MSG_SELECTED:
      Toggle(inst, GM_SKFX_SELECTED, value != 0);
      return 1;
    case GM_SKILL_IMAGE_MSG_STANDBY:
      if (inst->standby != (value != 0)) {
        // Only the wish is stored; UpdateOverlayOrder decides whether the standby child may exist
        // at the moment.
        inst->standby = value != 0;
        UpdateOverlayOrder(inst);
      }
      return 1;
    case GM_SKILL_IMAGE_MSG_SKILL:
      SetSkill(inst, (uint32_t)value);
      return 1;
    default:
      return 0;
  }
}

// The param slot must be empty, as it is about to own the new instance. The warning style is read
// here for registration, so setting it later does not subscribe the frame to the UI messages.
void OnCreate(const FrameMsgHdr* hdr) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  Instance* inst   = new Instance{};
  inst->m_frameId  = hdr->frameId;
  *hdr->param      = reinterpret_cast<uintptr_t>(inst);
  UpdateRequirements(inst);
  if (FrameTestStyles(hdr->frameId, GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS))
    for (uint32_t msg : kUiMessages)
      FrameRegisterMessage(hdr->frameId, msg);
}

// Gives back what the instance holds, the icon handles and the cache hold, before deleting it.
// Afterwards the param is 0, so Get must not be called for this frame again.
void OnDestroy(const FrameMsgHdr* hdr) {
  Instance* inst = Get(hdr);
  DropIcon(inst);
  if (inst->m_skillIconFileId)
    SkillImage::s_iconTextureCache->Release(inst->m_skillIconFileId);
  delete inst;
  *hdr->param = 0;
}

}  // namespace

// ---- rules shared with the tests ----
uint32_t GmSkillIconFile(uint32_t skill) {
  const ConstSkill* row = ConstSkillFind(skill);
  if (!row)
    return 0;
  // The alternative icon needs both a file in the row and an alternative-content territory.
  // SetSkill asks once per skill change and keeps the answer.
  if (row->iconAlt && MissionCliIsAltContentTerritory())
    return row->iconAlt;
  return row->icon;
}

// Splits skills by the same types, and by profession 10 within type 6, as GmSkillIconQuad, so a
// change in one belongs in the other too. Without the type-frame style all known skills share one
// colour.
uint32_t GmSkillTypeColor(uint32_t skill, uint32_t styles) {
  const ConstSkill* row = skill ? ConstSkillFind(skill) : nullptr;
  if (!row)
    return 0xFFFFFFFF;
  if (!(styles & GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME))
    return 0xFFC3C1BB;
  switch (row->type) {
    case 4: return 0xFFE93DB5;
    case 6: return row->profession == 10 ? 0xFFBE9F49 : 0xFFA8D438;
    case 8: return 0xFFDFB13E;
    default: return 0xFF4E9C49;
  }
}

// The result indexes sm_iconGeosets and kCells unchecked, so it must stay below kQuads. Pictures
// come in pairs, with elite one after normal: an elite skill of type 6 and profession 10 gives 10
// + 1 = 11, the cell at {168, 112}.
uint32_t GmSkillIconQuad(uint32_t skill, uint32_t styles) {
  const ConstSkill* row = skill ? ConstSkillFind(skill) : nullptr;
  if (!row)
    return 8;
  const uint32_t elite = (row->flags & SKILLFLAG_ELITE) ? 1 : 0;
  if (!(styles & GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME))
    return 8 + elite;
  switch (row->type) {
    case 8: return 0 + elite;
    case 6: return (row->profession == 10 ? 10 : 2) + elite;
    case 4: return 4 + elite;
    default: return 6 + elite;
  }
}

namespace {
// The required-combo index and whether it fails.
void EvaluateCombo(const ConstSkill* row, uint32_t agent, uint32_t* index, bool* failed) {
  *index  = GM_SKILL_COMBO_NONE;
  *failed = false;
  // Combos are judged only for the agent the player controls; for others the index stays none and
  // nothing fails.
  if (!agent || !row || agent != CharCliAgentGetControlled())
    return;
  const uint32_t bits = row->comboLink & 0x1F;
  if (!bits)
    return;
  // Collects the required bits the target satisfies. Without a valid target of allegiance 2 or 3
  // it stays 0, so any requirement fails.
  uint32_t       met    = 0;
  const uint32_t target = AvGetTarget();
  if (AvValidate(target)) {
    const uint32_t allegiance = AvGetAllegiance(target);
    if (allegiance == 2 || allegiance == 3) {
      const uint32_t combo = AvGetComboState(target);
      // Each pair is the target's combo state and the bit it satisfies. The state holds one value,
      // so at most one of these three bits is met; bits 8 and 0x10 come from the character flags
      // instead.
      const uint32_t pairs[3][2] = {{3, 1}, {1, 2}, {2, 4}};
      for (const auto& p : pairs)
        if ((bits & p[1]) && combo == p[0])
          met |= p[1];
      const uint32_t flags = AvGetCharFlags(target);
      if ((bits & 8) && (flags & 0x80))
        met |= 8;
      if ((bits & 0x10) && (flags & 0x800))
        met |= 0x10;
    }
  }
  // The first required bit in this order names the index, while failure looks at all of them. With
  // bits 0x0A, combo state 1 and flag 0x80 clear, met is 2, the index is 1, and the unmet 8 makes
  // it fail.
  const uint32_t order[5][2] = {{2, 1}, {4, 2}, {1, 0}, {8, 3}, {0x10, 4}};
  for (const auto& o : order)
    if (bits & o[0]) {
      *index = o[1];
      break;
    }
  *failed = (bits & ~met) != 0;
}

// Translates an item type into the bit layout of attackCompat. Types 22 and 26 share a bit; an
// unlisted type gives 0, which matches no requirement.
uint32_t WeaponBitOfType(uint32_t type) {
  switch (type) {
    case 2: return 1;
    case 5: return 2;
    case 15: return 0x10;
    case 22:
    case 26: return 4;
    case 27: return 0x80;
    case 32: return 8;
    case 35: return 0x20;
    case 36: return 0x40;
    default: return 0;
  }
}

void EvaluateWeapon(const ConstSkill* row, uint32_t agent, uint32_t* index, bool* failed) {
  *index  = GM_SKILL_WEAPON_NONE;
  *failed = false;
  if (!agent || !row || !row->attackCompat)
    return;
  const uint32_t w = row->attackCompat;
  // A mask that holds a whole group gets one index for the group, and the 0xB9 group is tried
  // first. Otherwise the first listed bit decides: 0x18 completes neither group and takes index 2
  // from bit 8.
  if ((w & 0xB9) == 0xB9) {
    *index = 4;
  } else if ((w & 0x46) == 0x46) {
    *index = 5;
  } else {
    const uint32_t order[7][2] = {{1, 0}, {2, 1}, {8, 2}, {0x10, 3}, {0x20, 6}, {0x40, 7}, {0x80, 8}};
    for (const auto& o : order)
      if (w & o[0]) {
        *index = o[1];
        break;
      }
  }
  // An observer still gets the index, but the requirement never counts as failed.
  if (MissionCliIsObserver())
    return;
  // The item client knows the hand by the agent's inventory (a hero's id is
  // not its agent's); an agent without one holds nothing known.
  uint32_t       visible = 0;
  const uint32_t bag     = GmItemGetAgentBag(agent);
  // Without a bag, an item or its data, bit stays 0 and the requirement fails, just as with a
  // weapon of the wrong kind.
  const uint32_t item    = bag ? ItemCliGetEquippedItem(bag, 0, &visible) : 0;
  uint32_t       bit     = 0;
  if (item)
    if (const ItemCliData* data = ItemCliGetData(item))
      bit = WeaponBitOfType(data->type);
  *failed = !(w & bit);
}
}  // namespace

GmSkillRequirements GmSkillEvaluate(uint32_t skill, uint32_t agent, uint32_t styles) {
  const ConstSkill* row = skill ? ConstSkillFind(skill) : nullptr;
  GmSkillRequirements out = {GM_SKILL_COMBO_NONE, GM_SKILL_COMBO_NONE, GM_SKILL_WEAPON_NONE, 0};
  if (row) {
    // An explicit combo state in the row wins; the skill type is consulted only when there is none
    // of the three. A row with comboState 0 and type 6 provides 3.
    if (row->comboState == 1)
      out.provided = 1;
    else if (row->comboState == 2)
      out.provided = 2;
    else if (row->comboState == 3)
      out.provided = 0;
    else if (row->type == 4)
      out.provided = 4;
    else if (row->type == 6)
      out.provided = 3;
    else if (row->type == 25)
      out.provided = 5;
  }
  uint32_t combo, weapon;
  bool     comboFailed, weaponFailed;
  EvaluateCombo(row, agent, &combo, &comboFailed);
  EvaluateWeapon(row, agent, &weapon, &weaponFailed);
  // With the warning style only failing requirements are reported, so a satisfied one leaves no
  // mark. Without it the required combo is reported whether met or not, and weapon and failed keep
  // their initial values.
  if (styles & GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS) {
    out.required = comboFailed ? combo : GM_SKILL_COMBO_NONE;
    out.weapon   = weaponFailed ? weapon : GM_SKILL_WEAPON_NONE;
    out.failed   = comboFailed || weaponFailed;
  } else {
    out.required = combo;
  }
  return out;
}

bool GmSkillTimeIsSound(const GmSkillImageTime& t) {
  // A value that differs from itself is NaN. A negative remaining time is sound, so -1 of 10
  // removes the overlay without a log line, whereas a total of -1 is rejected.
  return !(t.remaining != t.remaining) && !(t.total != t.total) && t.total >= 0 &&
         t.total != __builtin_huge_valf() && t.remaining != -__builtin_huge_valf();
}

// ---- the procedure ----
int SkillImage::Proc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ClassInit();
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ClassShutdown();
      break;
    case FRAME_MSG_CREATE:
      OnCreate(hdr);
      break;
    case FRAME_MSG_DESTROY:
      OnDestroy(hdr);
      break;
    case FRAME_MSG_BUILD_CONTENT:
      BuildContent(Get(hdr), static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // On this notification from the recharge child the overlay is removed and the order redone,
      // so whatever it was hiding can appear.
      if (n && n->childCode == GM_SKFX_RECHARGE && n->notifyId == GM_SKILL_IMAGE_NOTIFY_CLOCK) {
        Instance* inst = Get(hdr);
        DestroyChild(inst, GM_SKFX_RECHARGE);
        UpdateOverlayOrder(inst);
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // The key label is the one child made without the fill-parent style, so it is placed within
      // the client area here on each arrange.
      if (FrameId key = Child(Get(hdr), GM_SKFX_KEY)) {
        MathRect margins = {0, 0, a->clientWidth, a->clientHeight};
        FrameMarginsPlace(key, 9, &margins, nullptr);
      }
      break;
    }
    default:
      // This relies on the control ids lying in one run from CAPTURE to SKILL. An id in the run
      // goes to OnControl alone, and its 0 for an unknown one is returned without calling the next
      // procedure.
      if (hdr->msgId >= GM_SKILL_IMAGE_MSG_CAPTURE && hdr->msgId <= GM_SKILL_IMAGE_MSG_SKILL)
        return OnControl(Get(hdr), hdr->msgId, data, result);
      for (uint32_t msg : kUiMessages)
        if (hdr->msgId == msg) {
          OnUiMessage(Get(hdr), msg, data);
          return 1;
        }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmCtlSkillImageProc(const FrameMsgHdr* hdr, void* data, void* result) { return SkillImage::Proc(hdr, data, result); }

// Builds a textured rectangle in the caller's coordinates, with v flipped against y as in
// BuildIconQuad. Returns null if the geoset or the model cannot be made; otherwise the caller owns
// the model. The material handle is not released here.
HGrModel SkillImage::BuildQuadModel(const MathRect& rect, HGrMaterial material, const GrPoint2& texOrigin,
                                    const GrPoint2& texSize) {
  ASSERTMSG(material, "material");
  const float u = texOrigin.x, v = texOrigin.y, du = texSize.x, dv = texSize.y;
  const float vertices[4][5] = {{rect.x0, rect.y0, 0, u, v + dv},
                                {rect.x1, rect.y0, 0, u + du, v + dv},
                                {rect.x0, rect.y1, 0, u, v},
                                {rect.x1, rect.y1, 0, u + du, v}};
  const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
  HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices, 6, indices, 0);
  if (!geoset)
    return nullptr;
  HGrModel model = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
  // The local geoset handle is released whether or not the model was made, so neither path leaks
  // it.
  HandleRelease(reinterpret_cast<HandleRec*>(geoset));
  if (model)
    GrModelSetSortKey(model, kSortValue);
  return model;
}
