// Character views: the character records of every agent index, the
// character view object (names, colours, selection, opacity, the shown
// stats and the health bar's value) and the module's start-up.
#include "ov/agentview/avchar.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avanimdata.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avcharmodel.h"
#include "ov/composite/composite.h"
#include "ov/const/constdata.h"
#include "ov/item/itemcli.h"
#include "ov/char/charcli.h"
#include "ov/mission/missioncli.h"

using IAgentView::CCharData;
using IAgentView::CharStat;

namespace {

constexpr uint32_t BAR_TEXTURE = 95099, MARKER_TEXTURE = 104587;
constexpr uint32_t CLASS_NEVER_MATCHES = 0x10000, CLASS_HENCHMAN = 0x10, CLASS_DEAD_MATCHES = 0x8;
constexpr uint32_t CLASS_DEFAULT_PROFESSION = 0x2030;
constexpr uint32_t MISSION_TEAM_COLORS = 0x40000;
// Types of the triggers a view sets on itself; OnTrigger tells them apart by these numbers.
constexpr uint32_t TRIGGER_ANIMATION_END = 3, TRIGGER_FIDGET = 9, TRIGGER_UNLINK = 21;
// Passed to UnlinkAllModels as the kind to keep. It means "keep none" only as long as no link is
// made with kind 11.
constexpr uint32_t LINK_KEEP_NONE = 11;

// The module's single state, filled by AvCharInit and emptied by AvCharShutdown. The records
// belong to agent indices, not to views: messages can fill one before its view exists, and a party
// member's record outlives the view.
struct Module {
  CArray<CCharData*> records;  // by agent index, null until used
  HGrTexture         barTexture = nullptr, markerTexture = nullptr;
  HGrMaterial        material = nullptr;      // the bar's fill
  HGrMaterial        frameMaterial = nullptr;  // the bar's frame
  HGrMaterial        markerMaterial = nullptr;
  HGrModel           modelPointer   = nullptr;  // the marker model
  AvCharView*        shared         = nullptr;
  bool               started        = false;
  // Set by the first view built without the bar's art, so the log gets one line per start-up and
  // not one per character.
  bool               noBarLogged    = false;
  float              markerPhase    = 0;  // the target marker's bobbing
};
Module s_m;

uint32_t s_seed = 0x2545F491;
// A linear congruential step modulo 2^32. Its low bits repeat quickly, which matters to callers
// that reduce the result; AvCharSeedRandom makes a run repeatable.
uint32_t Random() { return s_seed = s_seed * 1664525u + 1013904223u; }

// Every non-finite input gives 0, so plus infinity is an empty bar and not a full one.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Darkens each colour channel by integer arithmetic and keeps the alpha: 0xFFFF8000 becomes
// 0xFFBF6000, as 255 * 3 / 4 is 191 and 128 * 3 / 4 is 96.
uint32_t ThreeQuarters(uint32_t argb) {
  uint32_t out = argb & 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8)
    out |= (((argb >> shift & 0xFF) * 3 / 4) & 0xFF) << shift;
  return out;
}

void Broadcast(uint32_t id, uint32_t a, uint32_t b, uint32_t c) {
  // The words live on this stack frame, so a receiver has to read them during the call and must
  // not keep the pointer.
  uint32_t words[3] = {a, b, c};
  FrameBroadcastMessage(id, words, nullptr);
}

// The art of the data set; none when the file is missing.
HGrTexture LoadById(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return FileExistsName(nullptr, name) ? GrTextureLoad(name, 32) : nullptr;
}

// The bar and the marker blend into the frame by their texture's alpha
// (operation 7), unlit like the other overlays in the world (flags 194).
// The bar is two submodels of one geometry: its fill (texture set 0, its
// colour times the constant argument, the model colour: the name colour)
// and over it its frame (texture set 1).
constexpr uint32_t OVERLAY_FLAGS = 194, LAYER_TIMES_CONSTANT = 0x2 | 0x8;
HGrMaterial MaterialOf(HGrTexture texture, int32_t set, uint32_t flags) {
  // A null texture gives a null material. That carries on to the view's constructor, which then
  // leaves its health bar absent, so absent art costs the bar and not the start-up.
  if (!texture)
    return nullptr;
  const unsigned op = 7;
  return GrMaterialCreate(1, &texture, &op, &flags, &set, nullptr, OVERLAY_FLAGS, 0);
}

}  // namespace

// ---- stats and records ----

float CharStat::Shown() const { return Clamp01(std::min(serverValue, localValue)); }

// Applies a change to the shown value, not to the local one, so the result starts from what the
// player sees. It is capped at 1 and stops at 0: shown 0.3 with -0.5 gives 0. A value already
// below 0 is not pulled up by a loss, but cannot sink further.
float CharStat::ClampChange(float amount) const {
  float shown = std::min(serverValue, localValue);
  if (!std::isfinite(amount))
    amount = 0;
  float v = std::min(shown + amount, 1.0f);
  return std::max(v, shown <= 0 ? shown : 0.0f);
}

// Changes the maximum and converts fractions and rates so that they stand for points again. A
// maximum of 0 clears the whole stat, rates included; a first maximum, with 0 before it, leaves
// the fractions alone.
void CharStat::Rescale(uint32_t m) {
  if (m == 0) {
    *this = CharStat{};
    return;
  }
  uint32_t o = maximum;
  if (o != 0) {
    auto scale = [&](float* v, float* r) {
      // Points gained or lost with the maximum are added to the value. From 100 to 120 at 0.5, 50
      // points become 70, or 0.583; from 120 to 100 at 0.5, 60 become 40, or 0.4. The limit on
      // growth keeps the fraction at 1 or less. A cut larger than the points left gives a negative
      // fraction, which Shown() reports as 0.
      float change = (float)m - (float)o;
      if (change > 0)
        change = std::min(change, (float)m - *v * (float)o);
      *v = (*v * (float)o + change) / (float)m;
      *r = *r * (float)o / (float)m;
    };
    scale(&serverValue, &serverRate);
    scale(&localValue, &localRate);
  }
  maximum = m;
}

// Both values run on their own rates and are clamped at every step, so a regeneration stops at
// full and a drain at empty.
void CharStat::Advance(float seconds) {
  serverValue = Clamp01(serverValue + serverRate * seconds);
  localValue  = Clamp01(localValue + localRate * seconds);
}

void CCharData::Reset() {
  // The stance is the one field that survives a reset; everything else returns to its defaults.
  uint8_t stance = m_stance;
  *this          = CCharData{};
  m_stance       = stance;
}

// Looks up without creating, for readers. Agent 0 has no record, so null covers no agent, an index
// past the array and an unused slot.
CCharData* AvCharDataFind(uint32_t agent) {
  return agent && agent < s_m.records.Count() ? s_m.records[agent] : nullptr;
}

// Creates the record on first use, for writers; it returns null for agent 0 only.
CCharData* AvCharDataGet(uint32_t agent) {
  if (!agent)
    return nullptr;
  if (agent >= s_m.records.Count()) {
    uint32_t old = s_m.records.Count();
    s_m.records.SetCount(agent + 1);
    // The new slots are set to null by hand, because null is what marks an unused record.
    for (uint32_t i = old; i <= agent; ++i)
      s_m.records[i] = nullptr;
  }
  if (!s_m.records[agent])
    s_m.records[agent] = new CCharData;
  return s_m.records[agent];
}

// Leaves m_data dangling in any view still alive, so the views have to be removed first.
void AvCharDataFreeAll() {
  for (CCharData* d : s_m.records)
    delete d;
  s_m.records.Clear();
}

void AvCharSeedRandom(uint32_t seed) { s_seed = seed; }

// The target marker's bobbing phase, shared by every character view: 8
// radians a second, modulo 2 pi, advanced once per drawn frame.
void AvCharAdvanceAnimPhase(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0)
    return;
  constexpr float TWO_PI = 6.28318530718f;
  // The seconds are reduced before the multiplication to keep a long frame precise. This is exact
  // because 8 whole turns are still whole turns: 10 seconds reduce to 3.717, times 8 is 29.73, and
  // modulo 2 pi that is 4.60, the same as for 80 radians.
  s_m.markerPhase        = std::fmod(s_m.markerPhase + 8 * std::fmod(seconds, TWO_PI), TWO_PI);
}

// Advances the records of all agents, with or without a view. The copies the views show are
// separate and advance in AvCharView::Update.
void AvCharDataTick(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0)
    return;
  for (CCharData* d : s_m.records)
    if (d)
      for (CharStat& s : d->m_stats)
        s.Advance(seconds);
}

namespace {
// Health is the highest stat index, so this test also bounds the access to m_stats. A valid stat
// creates the agent's record if there is none.
CharStat* StatOf(uint32_t agent, uint32_t stat) {
  if (stat > AV_CHAR_STAT_HEALTH) {
    LogMsg(2, "Character view: stat %u of agent %u ignored", stat, agent);
    return nullptr;
  }
  CCharData* d = AvCharDataGet(agent);
  return d ? &d->m_stats[stat] : nullptr;
}
}  // namespace

void AvCharIndexSetLevel(uint32_t agent, uint32_t level) {
  if (CCharData* d = AvCharDataGet(agent)) {
    // 255 also marks a level not yet known, which the view's constructor replaces with the class
    // default.
    d->m_level = (uint8_t)std::min(level, 255u);
    Broadcast(AV_MSG_CHAR_LEVEL, agent, d->m_level, 0);
  }
}
void AvCharIndexSetProfessions(uint32_t agent, uint32_t primary, uint32_t secondary) {
  if (CCharData* d = AvCharDataGet(agent)) {
    d->m_professions[0] = (uint8_t)primary;
    d->m_professions[1] = (uint8_t)secondary;
    Broadcast(AV_MSG_CHAR_PROFESSIONS, agent, primary, secondary);
  }
}
void AvCharIndexSetGuild(uint32_t agent, uint32_t guild) {
  if (CCharData* d = AvCharDataGet(agent))
    d->m_guild = (uint16_t)guild;
}
void AvCharIndexSetStance(uint32_t agent, uint32_t stance) {
  if (CCharData* d = AvCharDataGet(agent))
    d->m_stance = (uint8_t)stance;
}
// A local forecast: only the local value moves. As the lower of the two values is shown, a loss
// appears at once, while a gain from 0.5 to 0.7 stays at 0.5 until the server's value rises too.
void AvCharIndexStatChange(uint32_t agent, uint32_t stat, float amount, uint32_t flags) {
  if (flags & 1)
    return;
  if (CharStat* s = StatOf(agent, stat))
    s->localValue = s->ClampChange(amount);
}
void AvCharIndexSetStatFraction(uint32_t agent, uint32_t stat, float value) {
  if (CharStat* s = StatOf(agent, stat))
    s->localValue = Clamp01(value);
}
void AvCharIndexHealthDamage(uint32_t agent, float amount, uint32_t flags) {
  // Damage is skipped on bit 2 of the flags, where the general change above tests bit 1.
  if (flags & 2)
    return;
  if (CharStat* s = StatOf(agent, AV_CHAR_STAT_HEALTH))
    s->localValue = s->ClampChange(amount);
}
void AvCharIndexSetStatValue(uint32_t agent, uint32_t stat, float value, float rate) {
  if (CharStat* s = StatOf(agent, stat)) {
    // Stored without a clamp; Shown() and Advance() bring it into range. Only non-finite input is
    // replaced here.
    s->serverValue = std::isfinite(value) ? value : 0.0f;
    s->serverRate  = std::isfinite(rate) ? rate : 0.0f;
  }
}
void AvCharIndexSetStatRegeneration(uint32_t agent, uint32_t stat, float rate) {
  if (CharStat* s = StatOf(agent, stat))
    s->localRate = std::isfinite(rate) ? rate : 0.0f;
}
void AvCharIndexSetStatMaximum(uint32_t agent, uint32_t stat, uint32_t maximum) {
  // Replaces the maximum and keeps the fractions, unlike the view's SetStatMaximum, which rescales
  // a living character's points.
  if (CharStat* s = StatOf(agent, stat))
    s->maximum = maximum;
}
void AvCharIndexSetStatus(uint32_t agent, uint32_t status, uint32_t form, bool broadcast) {
  CCharData* d = AvCharDataGet(agent);
  if (!d)
    return;
  uint32_t old = d->m_status;
  d->m_status  = status;
  if (!broadcast)
    return;
  // Form 1 declares all reported bits changed, whatever they were; otherwise only bits that differ
  // from the old status count. If none of the reported bits changed, the status is stored without
  // a message.
  uint32_t changed = form == 1 ? CHAR_STATUS_REPORTED : (old ^ status) & CHAR_STATUS_REPORTED;
  if (changed)
    Broadcast(AV_MSG_CHAR_STATUS, agent, status & CHAR_STATUS_REPORTED, changed);
}
void AvCharIndexReset(uint32_t agent) {
  // Uses the lookup that does not create, so resetting an unknown agent allocates nothing.
  if (CCharData* d = AvCharDataFind(agent))
    d->Reset();
}

// ---- the readers of the agent-view API ----

namespace {
// Reads the agent's record and not the copy a view shows, so it can be ahead of the screen.
// Without a record the stat reads as full and the result is false.
bool ReadStat(uint32_t agent, uint32_t stat, AvCharStat* out) {
  const CCharData* d = AvCharDataFind(agent);
  if (!d) {
    *out = {1, 0, 0, 0, 0};
    return false;
  }
  const CharStat& s = d->m_stats[stat];
  bool            dead = d->m_status & CHAR_STATUS_DEAD;
  // A dead character reads as empty and not regenerating whatever its values say; the maximum and
  // the server's value are still given.
  out->fraction        = dead ? 0.0f : s.Shown();
  out->maximum         = (float)s.maximum;
  out->regeneration    = dead ? 0.0f : s.localRate;
  out->value           = std::max(s.serverValue, 0.0f);
  out->flags           = d->m_status;
  return true;
}
}  // namespace

uint32_t AvGetLevel(uint32_t agent) {
  const CCharData* d = AvCharDataFind(agent);
  return d ? d->m_level : 255;
}
bool AvGetHealth(uint32_t agent, AvCharStat* out) { return ReadStat(agent, AV_CHAR_STAT_HEALTH, out); }
bool AvGetEnergy(uint32_t agent, AvCharStat* out) { return ReadStat(agent, AV_CHAR_STAT_ENERGY, out); }
bool AvGetProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary) {
  const CCharData* d = AvCharDataFind(agent);
  *primary           = d ? d->m_professions[0] : 0;
  *secondary         = d ? d->m_professions[1] : 0;
  return d != nullptr;
}
uint32_t AvGetCharFlags(uint32_t agent) {
  const CCharData* d = AvCharDataFind(agent);
  return d ? d->m_status : 0;
}
uint32_t AvGetPlayerId(uint32_t agent) {
  auto* v = AvCharViewFind(agent);
  return v ? v->PlayerId() : 0;
}
// The character rows the agent view's queries and the selection read.
namespace {
uint32_t RowAllegiance(uint32_t agent) {
  // The plain cast relies on every view of the character kind being an AvCharView. Whoever adds
  // another class under that kind has to replace these rows.
  auto* v = static_cast<AvCharView*>(ManagerFindKind(agent, AV_KIND_CHAR));
  // 7 lies outside the allegiances 1 to 6 that MatchKind accepts, so an agent without a character
  // view counts as none of them.
  return v ? v->Allegiance() : 7;
}
uint32_t RowNameColor(uint32_t agent) {
  auto* v = static_cast<AvCharView*>(ManagerFindKind(agent, AV_KIND_CHAR));
  return v ? v->NameColor() : 0xFFFFFFFF;
}
uint32_t RowTeamColor(uint32_t agent) {
  auto* v = static_cast<AvCharView*>(ManagerFindKind(agent, AV_KIND_CHAR));
  return v ? v->TeamColor() : 7;
}
bool RowClassFlag(uint32_t agent, uint32_t flag) {
  auto* v = static_cast<AvCharView*>(ManagerFindKind(agent, AV_KIND_CHAR));
  const CharCliClassRecord* c = v ? CharCliGetClassRecordById(v->ClassId()) : nullptr;
  return c && (c->flags & flag) != 0;
}
}  // namespace
uint32_t AvGetCharViewFlags(uint32_t agent) {
  auto* v = AvCharViewFind(agent);
  return v ? v->ViewFlags() : 0;
}

// ---- names and colours ----

uint32_t AvCharNameColor(const AvNameColorInput& in) {
  // Off game maps a player's colour depends on own or group membership and not on death; for the
  // rest death comes before allegiance.
  uint32_t color;
  if (in.player && !in.gameMap)
    color = in.own ? 0xFF40FF40 : in.groupCount > 1 ? 0xFF6060FF : 0xFF9BBEFF;
  else if (in.dead)
    color = 0xFFA0A0A0;
  else
    color = in.allegiance == 3 ? 0xFFFF0000 : in.allegiance == 6 ? 0xFFA0FF00 : 0xFF00FF00;
  // On game maps with team colours a non-zero team colour overrides the choice above, darkened for
  // the dead: 0xFFFF8000 becomes 0xFFBF6000.
  if (in.gameMap && in.teamColors) {
    if (in.teamColor)
      color = in.dead ? ThreeQuarters(in.teamColor) : in.teamColor;
    else if (in.enemyOfTwoOrMoreTeams)
      color = 0xFFA0A0A0;
  }
  return color;
}

bool AvHealthBarNeedsRebuild(float shown, float barValue) {
  // Changes below half a percent are not worth new geometry, except the last one to exactly 0:
  // from 0.004 to 0 the bar is rebuilt, so a sliver does not stay.
  return std::fabs(shown - barValue) >= 0.005f || (shown == 0 && barValue != 0);
}

// ---- the view ----

AvCharView::AvCharView(uint32_t agent, uint32_t classId, uint32_t allegiance, uint32_t playerId)
    : AvAgentView(agent, AV_KIND_CHAR), m_classId(classId), m_playerId(playerId), m_allegiance((uint8_t)allegiance) {
  m_dataVisible.m_level = 255;
  // Built once here so that the bar has valid quads before the first Update finds a change.
  AvHealthBarQuads(m_healthBar.value, false, m_healthBar.quads);
  if (s_m.material && s_m.frameMaterial && s_m.modelPointer) {
    m_healthBar.present = true;
  } else if (!s_m.noBarLogged) {
    s_m.noBarLogged = true;
    LogMsg(2, "Character view: the health bar's art is missing; characters show no health bar");
  }
  // The shared view has no agent, so it gets no record, party flag or death state; m_data is only
  // set below this point.
  if (!agent)
    return;  // the shared view
  if (playerId && playerId == MissionCliGetPlayerId())
    m_viewFlags |= AV_CHAR_VIEW_OWN;
  // Not null here, because the agent is not 0.
  m_data = AvCharDataGet(agent);
  if (m_data->m_level == 255)
    if (const CharCliClassRecord* c = CharCliGetClassRecordById(classId))
      m_data->m_level = (uint8_t)std::min(c->defaultLevel, 255u);
  // The copy starts equal to the record. Later it may lag behind, because parts of it change only
  // when the matching effect plays.
  m_dataVisible = *m_data;
  // For an agent that was dead before its view existed, the state is set directly and no dying
  // animation has to run.
  if (m_dataVisible.m_status & CHAR_STATUS_DEAD) {
    m_viewFlags |= AV_CHAR_VIEW_DEAD;
    SetGroundAligned(true);
  }
  // Party members outside game maps: every player and every henchman;
  // on game maps the own character (the party client's lists come later).
  bool member = AvMapGetKind() == AV_MAP_GAME ? (m_viewFlags & AV_CHAR_VIEW_OWN) != 0
                                              : playerId != 0 || (ClassFlags() & CLASS_HENCHMAN);
  if (member)
    m_viewFlags |= AV_CHAR_VIEW_PARTY;
}

AvCharView::~AvCharView() {
  FreeActions();
  FreeHealthBar();
  FreeSounds();
  // The loop ends because cancelling a trigger takes it off the head of this list. It runs before
  // the links go, as pending unlink triggers point at them.
  while (m_triggers.head)
    AvTriggerCancel(m_triggers.head);
  // The links are freed while m_model still exists, so FreeLink can detach them from it; the base
  // class drops the model afterwards.
  for (Link* l : m_links)
    FreeLink(l);
  m_links.Clear();
  if (m_shadow)
    HandleClose(m_shadow);
  AvCharAnimRelease(m_animSet);
  AvCharAnimRelease(m_animSetOverride);
  if (m_compositeOverride)
    HandleClose(m_compositeOverride);
  if (m_composite)
    HandleClose(m_composite);  // the base object releases the model
  // A non-member's record is reset: a later view starts from the server's
  // next messages. Party members keep theirs.
  // (The records may have gone first, at shut-down.)
  CCharData* d = Agent() ? AvCharDataFind(Agent()) : nullptr;
  // Looked up again by index instead of through m_data, which would dangle if the records were
  // freed first.
  if (d && !(m_viewFlags & AV_CHAR_VIEW_PARTY))
    d->Reset();
}

// Builds the character's own model again from its appearance or class. Links and animation set go
// first because they belong to the old model. It can end without a model, and then PlayAnimation
// and LinkModel do nothing and return false.
void AvCharView::BuildComposite() {
  UnlinkAllModels(true, LINK_KEEP_NONE);
  AvCharAnimRelease(m_animSet);
  m_animSet = nullptr;
  // A transformed character keeps showing its monster model.
  bool transformed = m_compositeOverride != nullptr;
  if (m_model && !transformed)
    DetachModel();
  if (m_composite)
    HandleClose(m_composite);
  // Cleared at once, because the path without a model file returns before a new composite is
  // assigned.
  m_composite = nullptr;
  HModel model = nullptr;
  float  scale = 1.0f;
  if (m_playerId) {
    // An appearance of 0 means none has been received, so the class's default is used if the class
    // has one.
    uint32_t appearance = CharCliGetAgentPackedAppearance(Agent());
    if (!appearance)
      if (const CharCliClassRecord* c = CharCliGetClassRecordById(m_classId))
        appearance = c->appearance;
    uint32_t flags = (m_viewFlags & AV_CHAR_VIEW_OWN) ? COMPOSITE_CREATE_MODEL_FLAGS : 0;
    m_composite    = CompositeCreatePlayer(flags, 0, appearance, Position(), &model, &scale);
    if (m_viewFlags & AV_CHAR_VIEW_OWN)
      CompositeSetControlledPlayer(m_composite);
  } else {
    // A class without a record or model file (the server's class data not
    // come, or damaged) is shown without a model, logged.
    const CharCliClassRecord* c = CharCliGetClassRecordById(m_classId);
    if (!c || !c->modelFileId) {
      LogMsg(2, "Character view: agent %u of class 0x%x has no model file; not drawn", Agent(), m_classId);
      return;
    }
    m_composite = CompositeCreateMonster(Agent(), m_classId, Position(), &model, &scale);
  }
  if (!model)
    return;  // the composite logged why
  // For a transformed character the new model is not attached: it stays in m_composite, from where
  // RevertTransform fetches it.
  if (!transformed) {
    AttachModel(model);
    SetScale(AvCharClampScale(scale), false);
  }
  m_animSet = AvCharAnimAcquire(model, (ClassFlags() & 0x200) != 0);
  HandleClose(model);
}

// Looks the animation up in the current set and weapon style, starts its sequence and sets the
// trigger for its end. It returns false without changing anything when there is no model or no
// such sequence, so callers can try another animation.
bool AvCharView::PlayAnimation(uint32_t animation) {
  uint32_t key;
  int32_t  index;
  if (!m_model || !AvCharLookupSequence(AnimSet(), m_style, animation, &key, &index, Random))
    return false;
  // Computed from the outgoing animation, so it has to come before m_animation is overwritten.
  m_animFlags = AvCharAnimFlags(m_animFlags, (uint32_t)m_animation, animation);
  m_animation = (int32_t)animation;
  bool limited;
  m_timeScale = AvCharTimeScale(AvSeqLength(m_model, (uint32_t)index), 0, &limited);
  // A sequence already playing is not restarted. Callers that want it from the start, or whose set
  // or style has changed, put -1 in m_sequenceIndex first.
  if (index != m_sequenceIndex)
    ModelPlaySequenceByIndex(m_model, (uint32_t)index, AvCharAnimRow(animation).sequenceFlags);
  m_sequenceIndex  = index;
  m_sequenceLength = AvSeqLength(m_model, (uint32_t)index);
  // Its end, on the agent view's clock, and its steps.
  CancelTriggers(TRIGGER_ANIMATION_END);
  // The delay is real time: a sequence of 2 seconds at time scale 1.25 ends after 1.6. The
  // animation number goes along so that OnTrigger can recognise a stale end.
  AddTrigger(TRIGGER_ANIMATION_END, m_sequenceLength / m_timeScale, animation);
  ScheduleFootsteps();
  return true;
}

namespace {
uint32_t ItemType(uint32_t item) {
  const ItemCliData* d = AvItemData(item);
  return d ? d->type : AV_ITEM_TYPE_NONE;
}
}  // namespace

void AvCharView::SetWeapons(uint32_t mainItem, uint32_t offItem) {
  m_mainItem          = (uint16_t)mainItem;
  m_offItem           = (uint16_t)offItem;
  m_mainType          = (uint8_t)ItemType(mainItem);
  m_offType           = (uint8_t)ItemType(offItem);
  AvWeaponChoice c    = AvCharWeaponStyle(m_mainType, m_offType, false, 0);
  bool           same = c.style == m_style;
  m_style             = (uint8_t)c.style;
  m_weaponSound       = (uint8_t)c.soundClass;
  // Only animations 2 and 3 are exchanged at once for the new style; the others run on, and the
  // next animation picks up the style.
  if (!same && (m_animation == 2 || m_animation == 3)) {
    m_sequenceIndex = -1;  // the same animation in the new style
    PlayAnimation(ChooseLocomotionOrIdle());
  }
}

namespace {
// Bits 16 to 23 name the held object and bits 24 to 30 its selector, as ApplyHeldObject splits
// them: 0x02050000 is object 5 with selector 2. Bit 15 marks a replaced main weapon.
constexpr uint32_t STATUS_HELD_MASK = 0x7FFF0000, STATUS_WEAPON_REPLACED = 0x8000;
wchar_t* FileName(uint32_t id, wchar_t name[3]) {
  FileIdToName(id, name);
  return name;
}
}  // namespace

void AvCharView::Equip(uint32_t slot, uint32_t item) {
  if (!AvItemData(item)) {
    LogMsg(2, "(AgentId=%d) equipped unreported item #%d", (int)Agent(), (int)item);
    return;
  }
  uint32_t status = m_dataVisible.m_status;
  if (slot <= 1) {
    // The weapon is recorded even when a held object or a replacement hides it, because those
    // paths later restore the hands from m_mainItem and m_offItem.
    SetWeapons(slot == 0 ? item : m_mainItem, slot == 1 ? item : m_offItem);
    if (status & STATUS_HELD_MASK) {
      ApplyHeldObject();
      return;
    }
    if (slot == 0 && (status & STATUS_WEAPON_REPLACED)) {
      ApplyWeaponReplacement();
      return;
    }
  }
  // The composite has slots 0 to 8; a higher slot is dropped here.
  if (m_composite && slot < 9)
    CompositeSetSlotItem(m_composite, slot, item, 0);
}

void AvCharView::Unequip(uint32_t slot) {
  uint32_t status = m_dataVisible.m_status;
  if (slot == 0 && m_mainItem)
    SetWeapons(0, m_offItem);
  else if (slot == 1 && m_offItem)
    SetWeapons(m_mainItem, 0);
  if (slot <= 1 && (status & STATUS_HELD_MASK)) {
    ApplyHeldObject();
    // ApplyHeldObject can return early when both hands are empty, before it touches the composite,
    // so the emptied slot is cleared here.
    if (m_composite && !(slot == 0 ? m_mainItem : m_offItem))
      CompositeSetSlotItem(m_composite, slot, 0, 0);
    return;
  }
  if (slot == 0 && (status & STATUS_WEAPON_REPLACED)) {
    ApplyWeaponReplacement();
    // ApplyWeaponReplacement also returns early without a main item and would leave the old weapon
    // in the slot.
    if (m_composite && !m_mainItem)
      CompositeSetSlotItem(m_composite, 0, 0, 0);
    return;
  }
  if (m_composite && slot < 9)
    CompositeSetSlotItem(m_composite, slot, 0, 0);
}

void AvCharView::SetGlow(uint32_t glowId) {
  // The id is checked against the table before ConstGlowGet reads it.
  if (glowId >= std::size(kGlows)) {
    LogMsg(2, "Character view: agent %u: glow %u is not in the glow table; none shown", Agent(), glowId);
    return;
  }
  if (!m_model)
    return;
  uint32_t rgb = ConstGlowGet(glowId)->rgb;
  m_viewFlags |= 0xC00;
  ModelAddId(m_model, 10);
  // The three bytes become fractions with full alpha: 0xFF8000 is 1, 0.502, 0, 1.
  const float color[4] = {(float)(rgb >> 16 & 0xFF) / 255, (float)(rgb >> 8 & 0xFF) / 255, (float)(rgb & 0xFF) / 255, 1};
  ModelSetMaterialParam(m_model, 0, color);
}

// Shows the character as a monster while m_composite keeps its own body for RevertTransform. The
// new model is created before anything old is released, so a failure leaves the character as it
// was.
void AvCharView::Transform(uint32_t monsterModelId) {
  const CharCliClassRecord* c = CharCliGetClassRecordById(monsterModelId);
  if (!c || !c->modelFileId) {
    LogMsg(2, "Character view: agent %u cannot take model 0x%x; it keeps its own", Agent(), monsterModelId);
    return;
  }
  HModel model = nullptr;
  float  scale = 1.0f;
  HandleRec* composite = CompositeCreateMonster(Agent(), monsterModelId, Position(), &model, &scale);
  if (!model) {
    LogMsg(2, "Character view: agent %u cannot take model 0x%x; it keeps its own", Agent(), monsterModelId);
    if (composite)
      HandleClose(composite);
    return;
  }
  m_monsterModelId = monsterModelId;
  // The links hang on the current model, so they go before it is detached below.
  UnlinkAllModels(true, LINK_KEEP_NONE);
  AvCharAnimRelease(m_animSetOverride);
  if (m_compositeOverride)
    HandleClose(m_compositeOverride);
  m_viewFlags &= ~0x2000u;
  if (m_model) {
    ModelRemoveId(m_model, 8);
    DetachModel();
  }
  // The view now owns this composite and closes it on the next transformation, on reverting or in
  // the destructor.
  m_compositeOverride = composite;
  AttachModel(model);
  SetScale(AvCharClampScale(scale), false);
  m_animSetOverride = AvCharAnimAcquire(model, (ClassFlags() & 0x200) != 0);
  HandleClose(model);
  // The new body starts with empty hands, so it is given the recorded weapons.
  CompositeSetSlotItem(m_compositeOverride, 0, m_mainItem, 0);
  CompositeSetSlotItem(m_compositeOverride, 1, m_offItem, 0);
  // The old index belongs to another animation set; an equal number there would keep PlayAnimation
  // from starting the sequence.
  m_sequenceIndex = -1;
  if (!PlayAnimation(15))
    PlayAnimation(ChooseLocomotionOrIdle());
  // Runs last, since the links removed above have to be made again on the new model.
  ReapplyStatus(true);
}

// Undoes Transform. Without an own composite it refuses, because detaching the monster model would
// leave nothing to show.
void AvCharView::RevertTransform() {
  if (!m_composite) {
    LogMsg(2, "Character view: agent %u has no own model to go back to; it keeps this one", Agent());
    return;
  }
  UnlinkAllModels(true, LINK_KEEP_NONE);
  AvCharAnimRelease(m_animSetOverride);
  m_animSetOverride = nullptr;
  if (m_compositeOverride)
    HandleClose(m_compositeOverride);
  m_compositeOverride = nullptr;
  if (m_model)
    DetachModel();
  // The composite hands out a handle of its own, so it is closed once the model is attached.
  HModel model = CompositeGetModel(m_composite);
  if (model) {
    AttachModel(model);
    SetScale(AvCharClampScale(ModelGetScale(model)), false);
    HandleClose(model);
  }
  m_monsterModelId = 0;
  m_sequenceIndex  = -1;
  PlayAnimation(ChooseLocomotionOrIdle());
  ReapplyStatus(true);
}

void AvCharView::ApplyHeldObject() {
  // Kinds 7 to 10 are cleared even while releasing, so an old object is not seen beside the new
  // one.
  for (uint32_t kind : {7u, 8u, 9u, 10u})
    while (LinkCount(kind, true))
      UnlinkAllModelsOfKind(kind);
  uint32_t status   = m_dataVisible.m_status;
  uint32_t held     = status >> 16 & 0xFF;
  uint32_t selector = status >> 24 & 0x7F;
  // With empty hands there is nothing to put away or restore; object 5 is the one that is handled
  // even then.
  if (!m_mainItem && !m_offItem && held != 5)
    return;
  // No held object, or a main weapon of type 6: both weapons return to the composite and the style
  // follows them.
  if (m_mainType == 6 || !(status & STATUS_HELD_MASK)) {
    if (m_composite) {
      CompositeSetSlotItem(m_composite, 0, m_mainItem, 0);
      CompositeSetSlotItem(m_composite, 1, m_offItem, 0);
    }
    SetWeapons(m_mainItem, m_offItem);
    return;
  }
  AvHeldChoice h = AvCharHeldObject(held, selector, m_mainType);
  if (h.stop)
    return;
  wchar_t name[3];
  // A hand shows either the linked object or the weapon. The composite's slot is emptied before
  // the object is linked, and gets its weapon back when this hand holds none.
  if (h.mainModel) {
    if (m_composite)
      CompositeSetSlotItem(m_composite, 0, 0, 0);
    if (m_compositeOverride)
      CompositeSetSlotItem(m_compositeOverride, 0, 0, 0);
    LinkModel(9, 0, FileName(h.mainModel, name), 1, 0);
  } else if (m_composite) {
    CompositeSetSlotItem(m_composite, 0, m_mainItem, 0);
  }
  if (h.offModel) {
    if (m_composite)
      CompositeSetSlotItem(m_composite, 1, 0, 0);
    LinkModel(h.offKind, 0, FileName(h.offModel, name), 1, 0);
  } else if (m_composite) {
    CompositeSetSlotItem(m_composite, 1, m_offItem, 0);
  }
  // A negative style means the object keeps the weapon's style. Otherwise the animation is
  // exchanged as in SetWeapons.
  if (h.style >= 0 && (uint32_t)h.style != m_style) {
    m_style = (uint8_t)h.style;
    if (m_animation == 2 || m_animation == 3) {
      m_sequenceIndex = -1;
      PlayAnimation(ChooseLocomotionOrIdle());
    }
  }
}

void AvCharView::ApplyWeaponReplacement() {
  uint32_t status = m_dataVisible.m_status;
  // A held object takes precedence over a replacement and has already arranged the hands.
  if (status & STATUS_HELD_MASK)
    return;
  for (uint32_t kind : {7u, 8u, 9u, 10u})
    while (LinkCount(kind, true))
      UnlinkAllModelsOfKind(kind);
  if (!m_mainItem)
    return;
  if (m_mainType == 6 || !(status & STATUS_WEAPON_REPLACED)) {
    if (m_composite)
      CompositeSetSlotItem(m_composite, 0, m_mainItem, 0);
    return;
  }
  uint32_t kind, file;
  if (!AvCharWeaponReplacement(m_mainType, &kind, &file))
    return;
  if (m_composite)
    CompositeSetSlotItem(m_composite, 0, 0, 0);
  wchar_t name[3];
  LinkModel(kind, 0, FileName(file, name), 1, 0);
}

// Removes matching links at once, without waiting for their sounds. The index stays put after a
// removal because another link has moved into that place.
void AvCharView::UnlinkAllModelsOfKind(uint32_t kind) {
  for (uint32_t i = 0; i < m_links.Count();) {
    if (m_links[i]->kind == kind) {
      Link* l = m_links[i];
      m_links.Remove(i);
      FreeLink(l);
      continue;
    }
    ++i;
  }
}

void AvCharView::CancelTriggers(uint32_t type) {
  for (IAgentView::CTrigger* t = m_triggers.head; t;) {
    // The next pointer is read first, as cancelling takes the trigger out of the list.
    IAgentView::CTrigger* next = t->ownerNext;
    if (t->type == type && !t->fired)
      AvTriggerCancel(t);
    t = next;
  }
}

void AvCharView::AddTrigger(uint32_t type, float delay, uintptr_t value) {
  AvTriggerListAdd(&m_triggers, AvTriggerCreateForAgent(type, delay, value, nullptr, Agent()));
}

void AvCharView::StartStance() {
  static const uint32_t STANCE_KEYS[5] = {0xB0C99972, 0xD5AA4667, 0x592F606E, 0x3597DD74, 0x34EEBC0B};
  m_viewFlags |= AV_CHAR_VIEW_STANCE_START;
  uint32_t stance = m_dataVisible.m_stance;
  // Stances 1 to 5 select a key. Any other stance, or a set without that entry, gives -1 and falls
  // back to the plain animation 16.
  int32_t  e      = stance >= 1 && stance <= 5 && AnimSet() ? AvCharAnimFindEntry(AnimSet(), STANCE_KEYS[stance - 1]) : -1;
  if (e < 0 || !m_model) {
    PlayAnimation(16);
    return;
  }
  const AvAnimEntry& entry = AnimSet()->entries[(uint32_t)e];
  // Picks one of the entry's consecutive sequences; with first 40 and 3 variants that is 40, 41 or
  // 42. The entry must have at least one variant.
  int32_t            index = (int32_t)(entry.firstSequence + Random() % entry.variants);
  m_animation              = 16;  // without the state bits' update
  m_timeScale              = 1;
  ModelPlaySequenceByIndex(m_model, (uint32_t)index, AvCharAnimRow(16).sequenceFlags);
  m_sequenceIndex  = index;
  m_sequenceLength = AvSeqLength(m_model, (uint32_t)index);
  CancelTriggers(TRIGGER_ANIMATION_END);
  AddTrigger(TRIGGER_ANIMATION_END, m_sequenceLength, 16);
}

// Hangs a model on a bone of the character. Flag 1 refuses a second link of the same kind and key
// unless the first is being released; flag 2 skips the wait for the preload. False means that
// nothing was linked.
bool AvCharView::LinkModel(uint32_t kind, uint32_t key, const wchar_t* fileName, float scale, uint32_t flags) {
  if ((m_viewFlags & AV_CHAR_VIEW_DEAD) || !m_model || !fileName)
    return false;
  if (!(flags & 2) && !ModelPreload(fileName))
    return false;  // asked again once the preload is complete
  if (flags & 1)
    for (Link* l : m_links)
      if (l->kind == kind && l->key == key && !l->releasing)
        return false;
  // A character whose skeleton is scaled passes that scale on to the linked model, and the
  // argument counts only when the skeleton's is 1.
  float skeleton = ModelGetSkeletonScale(m_model);
  float s        = skeleton != 1.0f ? skeleton : scale;
  auto* link     = new Link{kind, key, false, {nullptr, nullptr}, {0, 0}};
  // Kinds 5 and 7 come in pairs: the same model twice, each on its own bone.
  uint32_t count = kind == 5 || kind == 7 ? 2 : 1;
  for (uint32_t i = 0; i < count; ++i) {
    HModel m = ModelCreate(fileName, GrPoint3{0, 0, 0}, 0, nullptr);
    if (s != 0 && s != 1 && std::isfinite(s))
      ModelSetScale(m, s);
    ModelSetRenderFlags(m, 2);
    // The bone comes from the kind, or else from the linked model itself. A bone the animation set
    // does not list, or any bone when there is no set, becomes the default one.
    uint32_t bone = AvCharLinkBone(kind, i);
    if (!bone)
      bone = ModelGetSkeletonValue(m);
    bool known = false;
    if (AnimSet())
      for (int32_t b : AnimSet()->boneKeys)
        known |= (uint32_t)b == bone;
    if (!bone || !known)
      bone = AV_BONE_DEFAULT;
    ModelLink(m_model, bone, m, 0);
    // The link keeps the created handle, and FreeLink closes it.
    link->models[i] = m;
    link->bones[i]  = bone;
  }
  m_links.Add(link);
  return true;
}

// Expects the link to be out of m_links already, because it deletes it.
void AvCharView::FreeLink(Link* link) {
  // A pending unlink trigger holds this link's address and would later compare it with other
  // links, perhaps a new one at the same address.
  for (IAgentView::CTrigger* t = m_triggers.head; t;) {
    IAgentView::CTrigger* next = t->ownerNext;
    if (t->type == TRIGGER_UNLINK && t->pointer == link && !t->fired)
      AvTriggerCancel(t);
    t = next;
  }
  for (uint32_t i = 0; i < 2; ++i)
    if (link->models[i]) {
      if (m_model)
        ModelUnlink(m_model, link->bones[i], link->models[i]);
      HandleClose(link->models[i]);
    }
  delete link;
}

void AvCharView::UnlinkModel(uint32_t kind, uint32_t key) {
  for (uint32_t i = 0; i < m_links.Count();) {
    Link* l = m_links[i];
    if (l->kind != kind || l->key != key || l->releasing) {
      ++i;
      continue;
    }
    // A link whose model is still sounding stays until the longest sound is over; a silent one
    // goes at once.
    float sound = 0;
    for (HModel m : l->models)
      if (m)
        sound = std::max(sound, ModelGetSoundTime(m, 1));
    if (sound > 0 && std::isfinite(sound)) {
      // From here on the link no longer blocks a new one of the same kind and key, and is not
      // released a second time.
      l->releasing = true;
      AvTriggerListAdd(&m_triggers, AvTriggerCreateForAgent(TRIGGER_UNLINK, sound, 0, l, Agent()));
      ++i;
    } else {
      m_links.Remove(i);
      FreeLink(l);
    }
  }
}

// With now set, everything but the kept kind goes immediately. Otherwise each link takes
// UnlinkModel's way, and those already releasing are left to their triggers.
void AvCharView::UnlinkAllModels(bool now, uint32_t keepKind) {
  for (uint32_t i = 0; i < m_links.Count();) {
    Link* l = m_links[i];
    if (l->kind == keepKind || (l->releasing && !now)) {
      ++i;
      continue;
    }
    if (!now) {
      uint32_t before = m_links.Count();
      UnlinkModel(l->kind, l->key);
      // UnlinkModel may remove several links or only mark them. When the count is unchanged the
      // link is still in place, so the index has to move on or the loop would meet it again.
      if (m_links.Count() == before)
        ++i;
      continue;
    }
    m_links.Remove(i);
    FreeLink(l);
  }
}

uint32_t AvCharView::LinkCount(uint32_t kind, bool withReleasing) const {
  uint32_t n = 0;
  for (const Link* l : m_links)
    n += l->kind == kind && (withReleasing || !l->releasing);
  return n;
}

void AvCharView::ScheduleFidget() {
  CancelTriggers(TRIGGER_FIDGET);
  if (AvIsCinematic())
    return;
  // The upper 24 bits fit a float exactly, so the fraction stays below 1: the largest is 16777215
  // / 16777216. All 32 bits could round up to 1.
  float r = (float)(Random() >> 8) / 16777216.0f;
  AddTrigger(TRIGGER_FIDGET, AvCharFidgetDelay(m_playerId != 0, (ClassFlags() & 0x200) != 0, r), 0);
}

void AvCharView::OnTrigger(IAgentView::CTrigger* trigger) {
  if (ActOnTrigger(trigger))
    return;  // the actions' and effects' moments
  if (trigger->type == TRIGGER_UNLINK) {
    // The pointer is only compared with the list and not followed until it has been found there.
    for (uint32_t i = 0; i < m_links.Count(); ++i)
      if (m_links[i] == trigger->pointer) {
        Link* l = m_links[i];
        m_links.Remove(i);
        FreeLink(l);
        break;
      }
    return;
  }
  if (trigger->type == TRIGGER_FIDGET) {
    if (AvIsCinematic())
      return;
    // Fidgets interrupt only animations 0 to 2; in any other the turn is skipped and the next one
    // scheduled.
    if (m_model && m_animation >= 0 && m_animation <= 2) {
      uint32_t key;
      int32_t  index;
      uint32_t f = AvCharFidget((uint32_t)m_animation, (ClassFlags() & 0x200) != 0, m_animSet, AnimSet(), Random,
                                &key, &index);
      if (f == 12 && index >= 0) {
        // A class fidget: animation 12 without the state bits' update.
        m_animation = 12;
        ModelPlaySequenceByIndex(m_model, (uint32_t)index, AvCharAnimRow(12).sequenceFlags);
        m_sequenceIndex  = index;
        m_timeScale      = 1;
        m_sequenceLength = AvSeqLength(m_model, (uint32_t)index);
        CancelTriggers(TRIGGER_ANIMATION_END);
        AddTrigger(TRIGGER_ANIMATION_END, m_sequenceLength, 12);
      } else if (f != AV_ANIM_NONE) {
        PlayAnimation(f);
      }
    }
    ScheduleFidget();
    return;
  }
  // An end counts only for the animation still playing. One left over from an animation since
  // replaced is ignored.
  if (trigger->type != TRIGGER_ANIMATION_END || (int32_t)trigger->value != m_animation)
    return;
  bool     combat = m_viewFlags & AV_CHAR_VIEW_COMBAT;
  uint32_t ended  = (uint32_t)m_animation;
  uint32_t key;
  int32_t  index;
  // Only whether animation 57 exists matters here; the key and index found are not used.
  bool     has57 = AvCharLookupSequence(AnimSet(), m_style, 57, &key, &index, Random);
  AvAnimEnd next = AvCharAnimationEnd(ended, combat, AvCharAnimRow(ended).priority, has57, Random);
  switch (next.action) {
    case AV_END_PLAY: PlayAnimation(next.next); break;
    case AV_END_SAME_VARIANT:
      m_sequenceIndex = -1;  // a new variant starts again
      PlayAnimation(ended);
      break;
    case AV_END_REPEAT_SEQUENCE:
    case AV_END_RESTART:
      // The sequence is left running; just the end trigger and the footsteps are set for another
      // round.
      AddTrigger(TRIGGER_ANIMATION_END, m_sequenceLength / m_timeScale, ended);
      ScheduleFootsteps();
      break;
    case AV_END_IDLE:
      PlayAnimation(AvCharChooseIdle((m_dataVisible.m_status & CHAR_STATUS_DEAD) != 0, m_dataVisible.m_status, combat,
                                     ClassFlags(), Random));
      break;
    case AV_END_COMBAT_THEN_LOCOMOTION:
      // Set before the choice, since ChooseLocomotionOrIdle reads the combat flag.
      m_viewFlags |= AV_CHAR_VIEW_COMBAT;
      PlayAnimation(ChooseLocomotionOrIdle());
      break;
    case AV_END_LOCOMOTION_OR_IDLE: PlayAnimation(ChooseLocomotionOrIdle()); break;
    case AV_END_DYING_DONE:
      if (Agent() && Agent() == ManagerGetFocusAgent())
        FrameBroadcastMessage(AV_MSG_FOCUS_DIED, nullptr, nullptr);
      if (m_shadow)
        AvShadowFade(m_shadow, 5.0f);
      break;
    case AV_END_NOTHING: break;
  }
}


// Death decides first, then movement, and only a character without a locomotion gets an idle. The
// idle is drawn with Random, so two calls in the same state may differ.
uint32_t AvCharView::ChooseLocomotionOrIdle() {
  bool dead = m_dataVisible.m_status & CHAR_STATUS_DEAD;
  if (dead)
    return 61;
  AvLocomotionInput in{m_velocity.x,
                       m_velocity.y,
                       Facing().x,
                       Facing().y,
                       (Flags() & AV_VIEW_TURNING_POSITIVE) != 0,
                       (Flags() & AV_VIEW_TURNING_NEGATIVE) != 0,
                       (m_dataVisible.m_status & CHAR_STATUS_SWIM) != 0,
                       m_playerId != 0,
                       (m_viewFlags & AV_CHAR_VIEW_COMBAT) != 0};
  uint32_t a = AvCharChooseLocomotion(in);
  return a != AV_ANIM_NONE ? a
                           : AvCharChooseIdle(false, m_dataVisible.m_status, (m_viewFlags & AV_CHAR_VIEW_COMBAT) != 0,
                                              ClassFlags(), Random);
}

uint32_t AvCharView::ClassFlags() const {
  const CharCliClassRecord* c = CharCliGetClassRecordById(m_classId);
  return c ? c->flags : 0;
}

uint32_t AvCharView::NameColor() const {
  AvNameColorInput in{};
  in.dead       = (m_dataVisible.m_status & CHAR_STATUS_DEAD) != 0;
  in.allegiance = m_allegiance;
  in.player     = m_playerId != 0;
  in.own        = (m_viewFlags & AV_CHAR_VIEW_OWN) != 0;
  in.gameMap    = AvMapGetKind() == AV_MAP_GAME;
  in.groupCount = 1;
  in.teamColors = (AvMapGetMissionFlags() & MISSION_TEAM_COLORS) != 0;
  return AvCharNameColor(in);
}

uint32_t AvCharView::GetMarkerStyle(bool highlighted, AvMarkerStyle* style) {
  // The name's colour with its own alpha replaced: 0xFF00FF00 becomes 0xC000FF00 when highlighted
  // and 0x6000FF00 otherwise.
  style->color = (NameColor() & 0x00FFFFFF) | (highlighted ? 192u : 96u) << 24;
  bool teams   = AvMapGetKind() == AV_MAP_GAME && (AvMapGetMissionFlags() & MISSION_TEAM_COLORS);
  style->art   = teams && m_allegiance == 3 ? 0 : 1;
  return 0;
}

bool AvCharView::GetNameTag(AvNameTag* first, AvNameTag* second) {
  // Only players have names. On false neither tag has been written.
  const wchar_t* name = m_playerId ? CharCliGetPlayerCharName(m_playerId) : nullptr;
  if (!name)
    return false;
  uint32_t color = NameColor();
  *first         = {name, 0, color, (color & 0x00FFFFFF) | 0xC0000000u, 0};
  if (second)
    *second = {nullptr, 0, 0, 0, 0};
  return true;
}

void AvCharView::SetAlphaTarget(float target, float rate) {
  m_alphaTarget = Clamp01(target);
  // The sign is derived from the direction to the target, so callers may pass either. A rate of 0,
  // also taken for a non-finite one, makes Update jump straight to the target.
  m_alphaRate   = std::isfinite(rate) ? std::fabs(rate) : 0.0f;
  if (m_alphaTarget < m_alphaValue)
    m_alphaRate = -m_alphaRate;
}

void AvCharView::SetStatMaximum(uint32_t stat, uint32_t maximum) {
  if (stat > AV_CHAR_STAT_HEALTH || !m_data)
    return;
  CharStat& d = m_data->m_stats[stat];
  // The dead get the new maximum alone; for the living the points are carried over by Rescale.
  if (m_data->m_status & CHAR_STATUS_DEAD)
    d.maximum = maximum;
  else
    d.Rescale(maximum);
  if (AvMapGetKind() != AV_MAP_GAME)
    d.localValue = 1;
  // The shown copy follows with the effect; a shown maximum of 0 at once.
  if (m_dataVisible.m_stats[stat].maximum == 0)
    m_dataVisible.m_stats[stat].maximum = maximum;
}

void AvCharView::SetStatFraction(uint32_t stat, float value) {
  if (stat > AV_CHAR_STAT_HEALTH || !m_data)
    return;
  m_data->m_stats[stat].localValue        = Clamp01(value);
  m_dataVisible.m_stats[stat].localValue  = Clamp01(value);
}

void AvCharView::Update(float seconds) {
  AvAgentView::Update(seconds);
  // The focus view: the one the camera follows (picking leaves it out).
  SetViewFlags(AV_CHAR_VIEW_FOCUS, Agent() && Agent() == ManagerGetFocusAgent());
  UpdateWater();
  PumpActions();
  PumpEffects();
  UpdateSounds();
  // From here a bad time counts as 0, so states still settle while nothing advances.
  if (!std::isfinite(seconds) || seconds < 0)
    seconds = 0;
  // Locomotion: a new choice plays when its priority is not lower; when
  // the character stops, the idle.
  if (m_model && Agent()) {
    uint32_t current = m_animation < (int32_t)CHAR_ANIMATIONS ? (uint32_t)m_animation : AV_ANIM_NONE;
    uint32_t next    = ChooseLocomotionOrIdle();
    // Animations 17 to 32 are the locomotions.
    bool     moving  = next >= 17 && next <= 32;
    if (!moving) {
      // A standing character goes to its idle only when nothing plays or the flags mark the
      // animation as one that may be left; others finish through their end trigger.
      if (current == AV_ANIM_NONE || (m_animFlags & 0x8))
        PlayAnimation(next);
      SetRippleAction(false);
    } else if (next != current &&
               (current == AV_ANIM_NONE || AvCharAnimRow(next).priority >= AvCharAnimRow(current).priority)) {
      PlayAnimation(next);
      SetRippleAction(true);
    }
  }
  // Opacity toward its target.
  if (m_alphaValue != m_alphaTarget) {
    m_alphaValue += m_alphaRate * seconds;
    // The sign of the rate tells from which side the target is reached, so an overshoot ends
    // exactly on it.
    if ((m_alphaRate >= 0 && m_alphaValue >= m_alphaTarget) || (m_alphaRate <= 0 && m_alphaValue <= m_alphaTarget))
      m_alphaValue = m_alphaTarget;
    // Rounded down, so 0.5 gives 127 and only a full 1 gives 255, which switches the view's own
    // alpha off.
    uint32_t a = (uint32_t)std::floor(Clamp01(m_alphaValue) * 255);
    SetMaxAlpha((uint8_t)a);
    SetOwnAlpha(a < 255);
  }
  // Instruments and dancers end with their emote.
  if ((m_viewFlags & (AV_CHAR_VIEW_INSTRUMENT | AV_CHAR_VIEW_DANCER)) && m_animation != 12 && m_animation != 13)
    m_viewFlags &= ~(AV_CHAR_VIEW_INSTRUMENT | AV_CHAR_VIEW_DANCER);
  if (m_dataVisible.m_status & CHAR_STATUS_DEAD)
    return;
  for (CharStat& s : m_dataVisible.m_stats)
    s.Advance(seconds);
  float health = m_dataVisible.m_stats[AV_CHAR_STAT_HEALTH].Shown();
  // A character at full health that is neither hovered nor targeted needs no new bar.
  if (!(Flags() & (AV_VIEW_HOVER | AV_VIEW_TARGET | AV_VIEW_HIDDEN_AUTO_TARGET)) && health == 1)
    return;
  bool highlighted        = Flags() & (AV_VIEW_HOVER | AV_VIEW_TARGET | AV_VIEW_HIDDEN_AUTO_TARGET);
  bool changed            = highlighted != m_healthBar.highlighted;
  m_healthBar.highlighted = highlighted;
  // The highlight picks another texture row, so a change of it rebuilds the quads even when the
  // health is the same.
  if (m_healthBar.present && (changed || AvHealthBarNeedsRebuild(health, m_healthBar.value))) {
    m_healthBar.value = health;
    AvHealthBarQuads(health, m_healthBar.highlighted, m_healthBar.quads);
    ++m_healthBar.builds;
  }
}

bool AvCharView::RayTest(const GrPoint3& origin, const GrPoint3& direction, float* distance) {
  if (!Alpha() || !m_model)
    return false;
  float h      = Height();
  bool  dead   = m_viewFlags & AV_CHAR_VIEW_DEAD;
  float feet   = m_position.z;  // z runs down
  // The lower z is the higher point. With height 72 and feet at 0, the living are hit from -57.6
  // to -14.4 and the dead, lying down, from -14.4 to 0.
  float top    = feet - h * (dead ? 0.2f : 0.8f);
  float bottom = feet - h * (dead ? 0.0f : 0.2f);
  return AvCylinderRayTest(origin, direction, m_position.x, m_position.y, Radius(), top, bottom, distance);
}

bool AvCharView::Render(bool notVisible, float seconds, CArray<HGrModel>* renderList) {
  float distance = AvCameraDistance(Position());
  Fade(distance);
  if (!m_model)
    return false;
  float step = AvCharAnimStep(m_timeScale, seconds);
  // Cleared each frame, so a frame that draws nothing does not keep the last frame's answer.
  m_healthBar.drawn = m_healthBar.markerDrawn = false;
  if (notVisible || !Alpha()) {
    if (m_shadow)
      HandleClose(m_shadow);
    m_shadow = nullptr;
    // An unseen model is still animated, into a list that is thrown away, so its sequence keeps
    // pace with the triggers that run on the clock.
    CArray<HGrModel> none;
    ModelAnimate(m_model, step, &none, 0);
    return false;
  }
  bool shadowed = !(ModelGetFlags(m_model) & 0x20) && !(m_dataVisible.m_status & 0x1000) &&
                  distance < AvShadowDistanceMax();
  bool frozen = false;
  if (shadowed) {
    if (!m_shadow)
      m_shadow = AvShadowCreate(m_model, Position(), Agent() == ManagerGetFocusAgent());
    AvShadowUpdate(m_shadow, m_model, Position(), Plane(), seconds, m_timeScale, distance, &frozen);
  } else if (m_shadow) {
    HandleClose(m_shadow);
    m_shadow = nullptr;
  }
  // The count tells whether this view really added something to the list, which is the result.
  uint32_t before = renderList->Count();
  // When the shadow reports a freeze, the model is drawn with a step of 0 and keeps its pose.
  ModelAnimate(m_model, frozen ? 0 : step, renderList, 0);
  DrawHealthBar(distance, renderList);
  // The flag is set after the first drawn frame, so Recolor runs here once until something clears
  // it.
  if (!(Flags() & AV_VIEW_PRECISE)) {
    SetFlag(AV_VIEW_PRECISE, true);
    Recolor();  // the colours once the view has been drawn
  }
  return renderList->Count() != before;
}

bool AvCharView::MatchKind(uint32_t mask, float* weight) {
  *weight        = 0;
  uint32_t flags = ClassFlags();
  if (flags & CLASS_NEVER_MATCHES)
    return false;
  // Three mask bits let a view past the kind and allegiance test: 0x100 for players, 0x20 for
  // henchmen and 0x4 for bundle carriers. The later exclusions still apply to them.
  bool skip = ((mask & 0x100) && m_playerId) || ((mask & 0x20) && (flags & CLASS_HENCHMAN)) ||
              ((mask & 0x4) && (m_viewFlags & AV_CHAR_VIEW_BUNDLE));
  // Indexed by allegiance 1 to 6, with entry 0 as filler. Allegiance 3 needs mask bit 0x8, is
  // refused when dead by 0x2000 and when alive by 0x100000.
  static const uint32_t ALLOW[7]     = {0, 0x1, 0x2, 0x8, 0x10, 0x40, 0x80};
  static const uint32_t DEAD_OUT[7]  = {0, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000};
  static const uint32_t ALIVE_OUT[7] = {0, 0x40000, 0x80000, 0x100000, 0x200000, 0x400000, 0x800000};
  uint32_t              a            = m_allegiance;
  if (!skip && (!(mask & Kind()) || a < 1 || a > 6 || !(mask & ALLOW[a])))
    return false;
  bool dead = m_viewFlags & AV_CHAR_VIEW_DEAD;
  if (dead) {
    // The dead match only if their class allows it, whatever the mask asks for.
    if (!(flags & CLASS_DEAD_MATCHES))
      return false;
    if (a >= 1 && a <= 6 && (mask & DEAD_OUT[a]))
      return false;
    if ((m_dataVisible.m_status & CHAR_STATUS_LOOK3) && (mask & 0x20000))
      return false;
    if (mask & 0x4000000)
      *weight = 1.0f;
  } else if (a >= 1 && a <= 6 && (mask & ALIVE_OUT[a])) {
    return false;
  }
  if ((mask & 0x2000000) && (m_viewFlags & AV_CHAR_VIEW_FOCUS))
    return false;
  if ((mask & 0x8000000) && a == 6)
    *weight = 1.0f;
  return true;
}

AvCharView* AvCharGetShared() { return s_m.shared; }
// Returns null for a view of the character kind that is not an AvCharView, where the rows above
// cast without asking.
AvCharView* AvCharViewFind(uint32_t agent) { return dynamic_cast<AvCharView*>(ManagerFindKind(agent, AV_KIND_CHAR)); }

void AvCharCreateView(uint32_t agent, uint32_t classId, uint32_t playerId) {
  if (!agent || !s_m.started) {
    LogMsg(2, "Character view: agent %u refused (no agent, or the agent view is not running)", agent);
    return;
  }
  if (ManagerFindAgent(agent)) {
    LogMsg(2, "Character view: agent %u already has a view; replaced", agent);
    // Removed before the new view is built, because the old view's destructor may reset the record
    // that the new constructor reads.
    ManagerRemoveView(agent);
  }
  // The allegiance follows with the server's effects; until then an ally.
  auto* v = new AvCharView(agent, classId, 1, playerId);
  // The model comes first, since weapons, links and animations need it. SetWeapons then settles
  // the style that the first animation is looked up with.
  v->BuildComposite();
  v->SetWeapons(0, 0);
  uint32_t status = v->Visible().m_status;
  if ((status & CHAR_STATUS_LOOK3) && v->Model())
    ModelAddId(v->Model(), 3);
  if (status & 0x200) {
    wchar_t name[3];
    FileIdToName(195371, name);
    v->LinkModel(6, 0, name, 1, 0);
  }
  if (status & 0x1000)
    v->StartStance();
  else
    v->PlayAnimation(v->ChooseLocomotionOrIdle());
  v->ScheduleFidget();
  // Added last, when the view is complete, as other code can find it from here on.
  AvAddView(v);
}

void AvCreateMonsterView(uint32_t agent, uint32_t classId) { AvCharCreateView(agent, classId, 0); }
void AvCreatePlayerView(uint32_t agent, uint32_t classId, uint32_t playerId) {
  AvCharCreateView(agent, classId, playerId);
}

// ---- the module ----

void AvCharInit() {
  // A second start tears the first down, so textures, materials and the shared view are not lost.
  if (s_m.started)
    AvCharShutdown();
  s_m.started       = true;
  s_m.noBarLogged   = false;
  s_m.barTexture    = LoadById(BAR_TEXTURE);
  s_m.markerTexture = LoadById(MARKER_TEXTURE);
  s_m.material      = MaterialOf(s_m.barTexture, 0, LAYER_TIMES_CONSTANT);
  s_m.frameMaterial  = MaterialOf(s_m.barTexture, 1, 0);
  s_m.markerMaterial = MaterialOf(s_m.markerTexture, 0, 0);
  s_m.markerPhase    = 0;
  if (s_m.markerMaterial)
    s_m.modelPointer = GrBuildQuad(MathRect{-0.5f, -0.5f, 0.5f, 0.5f}, 0, 0, s_m.markerMaterial);
  // Created after the materials, because the constructor checks them to decide whether there is a
  // bar.
  s_m.shared = new AvCharView(0, 0, 1, 0);
  AvCharRowsGet().advanceCharData = AvCharDataTick;
  AvCharRowsGet().allegiance      = RowAllegiance;
  AvCharRowsGet().nameColor       = RowNameColor;
  AvCharRowsGet().teamColor       = RowTeamColor;
  AvCharRowsGet().classFlag       = RowClassFlag;
  AvCharEffectsInit();
  AvCharOpsFill();
}

void AvCharShutdown() {
  // The character views go with their module (their animation data and
  // records before the tables that hold them).
  for (uint32_t agent = 1; agent < ManagerTableCount(); ++agent)
    if (ManagerFindKind(agent, AV_KIND_CHAR))
      ManagerRemoveView(agent);
  delete s_m.shared;
  s_m.shared = nullptr;
  AvCharEffectsShutdown();
  AvCharActionsShutdown();
  AvCharOpsRestore();
  // Released from the user to the used: the model, then the materials, then their textures.
  HandleRelease(s_m.modelPointer);
  HandleRelease(s_m.markerMaterial);
  HandleRelease(s_m.frameMaterial);
  HandleRelease(s_m.material);
  HandleRelease(s_m.markerTexture);
  HandleRelease(s_m.barTexture);
  s_m.modelPointer = nullptr;
  s_m.markerMaterial = s_m.material = s_m.frameMaterial = nullptr;
  s_m.markerTexture = s_m.barTexture = nullptr;
  // Only now are all character views gone, so no m_data points into the records.
  AvCharDataFreeAll();
  // A row is cleared only while it holds this module's function; one replaced by someone else
  // stays.
  if (AvCharRowsGet().advanceCharData == AvCharDataTick)
    AvCharRowsGet().advanceCharData = nullptr;
  if (AvCharRowsGet().allegiance == RowAllegiance)
    AvCharRowsGet().allegiance = nullptr;
  if (AvCharRowsGet().classFlag == RowClassFlag)
    AvCharRowsGet().classFlag = nullptr;
  s_m.started = false;
}

void AvHealthBarQuads(float value, bool highlighted, AvBarQuad out[4]) {
  float v = Clamp01(value);
  // The end caps are 1/63 of the bar wide. Below 2/63 they would overlap, so they share the value:
  // at 0.02 each is 0.01 wide and the middle has no width.
  float e = v >= 1.0f / 31.5f ? 1.0f / 63.0f : v / 2;
  // Left cap, middle, right cap and the empty rest, each as position, fill texture start and
  // width. At 0.5 the widths are 0.016, 0.468, 0.016 and 0.5. The right cap takes its texture from
  // the far end, so the fill keeps its rounded finish at any value; at 0 only the rest remains.
  const float quads[4][3] = {{0, 0, e}, {e, e, v - 2 * e}, {v - e, 1 - e, e}, {v, v, 1 - v}};
  for (int q = 0; q < 4; ++q) {
    float xs = quads[q][0], us = quads[q][1], w = quads[q][2];
    AvBarQuad& o = out[q];
    // The bar is 27 wide and centred on 0, so position 0.5 lies at x = 0.
    o.x0         = xs * 27 - 13.5f;
    o.x1         = o.x0 + w * 27;
    // 252 of 256 texels are used, with 2 left at either side. The fill (u0) follows the piece's
    // own start and the frame (u1) its place on the bar.
    o.u0[0]      = (us * 252 + 2) / 256;
    o.u0[1]      = o.u0[0] + w * 252 / 256;
    o.u1[0]      = (xs * 252 + 2) / 256;
    o.u1[1]      = o.u1[0] + w * 252 / 256;
    // The texture has four rows of 32 texels: 0 and 1 are the plain and highlighted frame, 2 the
    // fill and 3 the empty part. Row 2 starts at 66 / 128 and 28 texels of it are used.
    float row0   = q < 3 ? 2.0f : 3.0f;
    float row1   = highlighted ? 1.0f : 0.0f;
    o.v0[0]      = (row0 * 32 + 2) / 128;
    o.v0[1]      = o.v0[0] + 0.21875f;
    o.v1[0]      = (row1 * 32 + 2) / 128;
    o.v1[1]      = o.v1[0] + 0.21875f;
  }
}

float AvCharMarkerPhase() { return s_m.markerPhase; }
void  AvCharBarArt(HGrMaterial* fill, HGrMaterial* frame, HGrMaterial* marker) {
  *fill   = s_m.material;
  *frame  = s_m.frameMaterial;
  *marker = s_m.markerMaterial;
}
