// The models of plain and monster composites. Monster models read the
// character client's class records; they sit apart from the plain models so
// that users of the plain ones need no character client.
#include "ov/composite/compositemodel.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "ov/char/charcli.h"
#include "ov/composite/compositetex.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

namespace {

// Builds the models behind plain and monster composites. Both builders go through CombinedOrPlain,
// which tries the model file with its geometry and otherwise uses the model file alone. The
// monster builder also reads the agent's class value and class record and hands the skin to the
// model as a blit texture. When no cached skin exists, it adjusts the model's skin after creation
// and adds it to the monster skin cache, from which later builds of that class take it unchanged.
// Either builder can return null.
constexpr uint32_t kClassHasComposites = 0x4;
constexpr uint32_t kClassCombatFidgets = 0x8000;
constexpr uint32_t kCombatIdleKey      = 0xD0997AE3u;
constexpr uint32_t kMaxCompositeIds    = 8;
constexpr uint32_t kSkinBlitId         = 0;

HModel CombinedOrPlain(const wchar_t* modelName, const GrPoint3& position, uint32_t flags,
                       const HGrTexture* blits, uint32_t count, const uint32_t* geometryIds) {
  if (count) {
    HModel model = ModelCreateComposite(modelName, position, flags, blits);
    if (model) {
      ModelBuildCombinedById(model, count, geometryIds, nullptr);
      // Validity is checked only after the geometry has been added, since a created composite can
      // still fail to combine.
      if (ModelIsValid(model))
        return model;
      // The failed model is closed before the plain one replaces it; otherwise its handle would
      // leak.
      HandleClose(model);
    }
  }
  return ModelCreate(modelName, position, flags, blits);
}

}  // namespace

float CompositeMonsterScale(uint32_t classValue) {
  const uint32_t percent = classValue >> 24;
  // A top byte of 75 gives 0.75; 0 means no scale was set, and using it as it is would shrink the
  // monster to nothing.
  return percent ? percent * 0.01f : 1.0f;
}

HModel CompositeBuildPlainModel(uint32_t modelFileId, uint32_t geometryFileId, const GrPoint3& position) {
  wchar_t name[3];
  FileIdToName(modelFileId, name);
  // The single id is passed as an array of one, with count 0 when there is no geometry file.
  HModel model = CombinedOrPlain(name, position, 0, nullptr, geometryFileId ? 1 : 0, &geometryFileId);
  if (!model) {
    LogMsg(2, "Composite: model %u could not be created", modelFileId);
    return nullptr;
  }
  ModelSetRenderFlags(model, 1);
  return model;
}

HModel CompositeBuildMonsterModel(uint32_t agentId, uint32_t classId, const GrPoint3& position) {
  const uint32_t            classValue = CharCliGetAgentClassValue(agentId);
  const CharCliClassRecord* rec        = CharCliGetClassRecordById(classId);
  // The class comes from the server: one without a record or a model file
  // (id 0 has no file name) gets no model.
  if (!rec || !rec->modelFileId) {
    LogMsg(2, "Composite: monster class 0x%x has no %s; no model", classId, rec ? "model file" : "class record");
    return nullptr;
  }
  // The three low bytes are signed: 0xF6 is -10, not 246.
  const int8_t              hue        = static_cast<int8_t>(classValue & 0xFF);
  const int8_t              saturation = static_cast<int8_t>((classValue >> 8) & 0xFF);
  const int8_t              lightness  = static_cast<int8_t>((classValue >> 16) & 0xFF);
  const bool                hueShift   = hue || saturation || lightness;

  HGrTexture skin   = CompositeMonsterSkinFind(classId);
  // Remembered because a cached skin already carries its colour shift and must not be shifted
  // again.
  const bool cached = skin != nullptr;
  if (!skin && rec->skinFileId) {
    wchar_t skinName[3];
    FileIdToName(rec->skinFileId, skinName);
    // Loaded as modifiable because its colours may be adjusted once the model exists.
    skin = GrTextureLoad(skinName, GR_TEXTURE_ENABLE_MODIFICATION);
  }
  const bool     fidgets = (rec->flags & kClassCombatFidgets) != 0;
  const uint32_t flags   = fidgets && MissionCliGetMap() == MISSION_MAP_OUTPOST ? (uint32_t)MODEL_CREATE_NO_SOUNDS : 0u;

  uint32_t ids[kMaxCompositeIds];
  uint32_t count = 0;
  if (rec->flags & kClassHasComposites) {
    uint32_t index = 0, id = 0;
    while (CharCliCharacterEnumCompositeData(agentId, &index, &id)) {
      // Checked before storing, so exactly seven ids pass without a message and an eighth triggers
      // it with count at 7.
      if (count == kMaxCompositeIds - 1) {
        LogMsg(1, "CharCliCharacterEnumCompositeData() returned more than %u composite ids and the model geometry was truncated.",
               count);
        break;
      }
      ids[count++] = id;
    }
  }

  HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
  blits[kSkinBlitId]                      = skin;
  wchar_t modelName[3];
  FileIdToName(rec->modelFileId, modelName);
  HModel model = CombinedOrPlain(modelName, position, flags, blits, count, ids);
  // Closed before the model is checked, so the failure path releases it too; later steps ask the
  // model for its texture instead.
  if (skin)
    HandleClose(skin);
  if (!model) {
    LogMsg(2, "Composite: monster model of class 0x%x could not be created", classId);
    return nullptr;
  }
  if (fidgets)
    ModelSetSoundVar(model, kCombatIdleKey, 1);
  ModelSetRenderFlags(model, 1);
  // Adjusting a cached skin again would compound the shift: a lightness of 0.8 would become 0.64.
  // With neither a shift nor a skin file there is nothing to adjust or share.
  if (cached || (!hueShift && !rec->skinFileId))
    return model;

  HGrTexture texture = ModelGetBlitTexture(model, kSkinBlitId);
  if (hueShift) {
    // Hue 25 becomes 1.57, saturation 10 a factor of 1.1 and lightness -10 a factor of 0.9; 0
    // leaves a factor at 1.
    if (texture)
      GrTextureAdjustColor(texture, 0.0f, 1.0f, hue * 0.0628f, 1.0f + saturation * 0.01f, 1.0f + lightness * 0.01f);
    else
      LogMsg(2, "Monster class %u specifies a hue shift but model does not use MODEL_TEX_BLITID_SKIN.  FileId=%x.",
             classId, rec->modelFileId);
  }
  if (texture) {
    // An unshifted skin from the class's own file is cached as well, so the next monster of the
    // class need not load it.
    CompositeMonsterSkinAdd(classId, texture);
    HandleClose(texture);
  }
  return model;
}
