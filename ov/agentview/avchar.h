#pragma once
// Character views: the per-agent character records (`CCharData`: what the
// server says of a character whether or not it is shown), the character
// view object, its names and colours, selection test and opacity; the
// module's start-up and shut-down and its parts of the frame.
#include <cstdint>

#include "engine/sound/snd.h"
#include "ov/agentview/avanimdata.h"
#include "ov/agentview/avcharaction.h"
#include "ov/agentview/avshadow.h"
#include "ov/agentview/avtrigger.h"
#include "ov/agentview/avview.h"

void AvCharInit();
void AvCharShutdown();
// Advances the character views' shared animation phase (drawing pass).
void AvCharAdvanceAnimPhase(float seconds);
// True when the character views' action order fell behind; then the
// shared character view is flushed (AvCharFlushShared) and every
// character view.
bool IsActionOrderStale();
void AvCharFlushShared();
// The effect models' pending list (its per-frame retry).
void AvCharEffectsInit();
void AvCharEffectsShutdown();
void AvCharActionsShutdown();
// The character client's operations that queue actions and effects, in
// the agent view's table while the character views run.
void AvCharOpsFill();
void AvCharOpsRestore();
// The next attack or skill use queued is marked (its own animation and
// timing).
void AvCharMarkNextAttack();
// Restarts the views' random choices (variants, fidget delays, idles) from
// SEED, for runs that must repeat their poses (recorded pictures).
void AvCharSeedRandom(uint32_t seed);

enum : uint32_t { AV_CHAR_STAT_ENERGY = 0, AV_CHAR_STAT_HEALTH = 1 };
enum : uint32_t {
  CHAR_STATUS_LOOK3    = 0x4,
  CHAR_STATUS_SWIM     = 0x8,
  CHAR_STATUS_DEAD     = 0x10,
  CHAR_STATUS_REPORTED = 0x80008892,
};
// UI messages of the character records.
enum : uint32_t {
  AV_MSG_CHAR_STATUS      = 0x10000009,  // {agent, status & reported, changed & reported}
  AV_MSG_CHAR_LEVEL       = 0x10000014,  // {agent, level}
  AV_MSG_CHAR_PROFESSIONS = 0x1000001D,  // {agent, primary, secondary}
};

namespace IAgentView {

struct CharStat {
  float    serverRate  = 0;  // per second, of serverValue
  float    localRate   = 0;  // per second, of localValue
  float    serverValue = 1;  // fraction as the server last set it
  float    localValue  = 1;  // fraction after the changes shown here
  uint32_t maximum     = 0;  // points
  // The lesser of the two values, clamped to 0..1.
  float    Shown() const;
  // shown + amount, at most 1 and at least 0 (at least the shown value
  // when that is already 0 or below).
  float    ClampChange(float amount) const;
  // A new maximum keeping the points: the added points are gained, the
  // removed ones lost; 0 resets the block. From an old maximum of 0 (a
  // fresh record) the new one is taken as it is.
  void     Rescale(uint32_t maximum);
  void     Advance(float seconds);
};

struct CCharData {
  uint16_t m_guild          = 0;
  uint8_t  m_professions[2] = {0, 0};
  uint8_t  m_level          = 255;
  uint8_t  m_teamColor      = 0;
  uint8_t  m_stance         = 0;
  CharStat m_stats[2];
  uint32_t m_status = 0;
  // Every field back to its initial value but the stance.
  void     Reset();
};

}  // namespace IAgentView

// The record of an agent index: Find answers null without one, Get makes
// it. Agent 0 has none.
IAgentView::CCharData* AvCharDataFind(uint32_t agent);
IAgentView::CCharData* AvCharDataGet(uint32_t agent);
void                   AvCharDataFreeAll();
// Every record's stats advance by their rates (once per agent-view update).
void                   AvCharDataTick(float seconds);

// The index forms of the per-character operations (the record only).
void AvCharIndexSetLevel(uint32_t agent, uint32_t level);
void AvCharIndexSetProfessions(uint32_t agent, uint32_t primary, uint32_t secondary);
void AvCharIndexSetGuild(uint32_t agent, uint32_t guild);
void AvCharIndexSetStance(uint32_t agent, uint32_t stance);
void AvCharIndexStatChange(uint32_t agent, uint32_t stat, float amount, uint32_t flags);
void AvCharIndexSetStatFraction(uint32_t agent, uint32_t stat, float value);
void AvCharIndexHealthDamage(uint32_t agent, float amount, uint32_t flags);
void AvCharIndexSetStatValue(uint32_t agent, uint32_t stat, float value, float rate);
void AvCharIndexSetStatRegeneration(uint32_t agent, uint32_t stat, float rate);
void AvCharIndexSetStatMaximum(uint32_t agent, uint32_t stat, uint32_t maximum);
// form 1: every reported bit counts as changed; form 2: only those that
// changed, nothing when none did.
void AvCharIndexSetStatus(uint32_t agent, uint32_t status, uint32_t form, bool broadcast);
void AvCharIndexReset(uint32_t agent);

// The inputs of a character's name colour and the colour (ARGB).
struct AvNameColorInput {
  bool     dead;
  uint32_t allegiance;
  bool     player;
  bool     own;
  bool     gameMap;
  uint32_t groupCount;  // of the player's group (players outside game maps)
  bool     teamColors;  // the mission has team colours
  uint32_t teamColor;   // ARGB of the character's team colour, 0 without one
  bool     enemyOfTwoOrMoreTeams;
};
uint32_t AvCharNameColor(const AvNameColorInput& in);

// The health bar's four quads for a value (0..1): x from x0 to x1 (y 1.5 to
// -1.5), layer 0 (the bar's fill, texture rows 2 and 3) and layer 1 (the
// frame, row 1 highlighted, else 0) texture coordinates.
struct AvBarQuad {
  float x0, x1;
  float u0[2], v0[2];
  float u1[2], v1[2];
};
void AvHealthBarQuads(float value, bool highlighted, AvBarQuad out[4]);

// The health bar's value: rebuilt when it moves by 0.005 or more, or
// reaches 0.
bool AvHealthBarNeedsRebuild(float shown, float barValue);

// The bar's and the marker's vertices (format 769: position, two texture
// sets) in the world: the bar's four quads 16 units above the head
// (scaled 2.25 highlighted), the marker's quad 29 units above it bobbing
// by 2.5 x sin(phase) (scaled 1.5), both turned to face the camera's
// horizontal direction (dx, dy). z runs down.
struct AvBarVertex {
  float x, y, z;
  float u0, v0, u1, v1;
};
void AvHealthBarVertices(const AvBarQuad quads[4], const GrPoint3& head, float dx, float dy, bool highlighted,
                         AvBarVertex out[16]);
void AvMarkerVertices(const GrPoint3& head, float dx, float dy, float phase, AvBarVertex out[4]);
// The marker's bobbing phase (advanced by 8 x seconds modulo 2 pi once per
// agent-view update).
float AvCharMarkerPhase();
// The module's bar art: the fill's, the frame's and the marker's materials
// (null without the art).
void  AvCharBarArt(HGrMaterial* fill, HGrMaterial* frame, HGrMaterial* marker);

// Character view bits.
enum : uint32_t {
  AV_CHAR_VIEW_COMBAT        = 0x1,
  AV_CHAR_VIEW_BUNDLE        = 0x2,
  AV_CHAR_VIEW_OWN           = 0x4,
  AV_CHAR_VIEW_DEAD          = 0x8,
  AV_CHAR_VIEW_INSTRUMENT    = 0x40,
  AV_CHAR_VIEW_DANCER        = 0x80,
  AV_CHAR_VIEW_APPEARANCE6   = 0x200,
  AV_CHAR_VIEW_TEAM_COLOR    = 0x400,   // model id 10 carries the team colour
  AV_CHAR_VIEW_GLOW          = 0x800,
  AV_CHAR_VIEW_TEAM_HIDDEN   = 0x1000,  // SetTeamColorShown(false)
  AV_CHAR_VIEW_IN_WATER      = 0x4000,
  AV_CHAR_VIEW_DEEP_WATER    = 0x8000,
  AV_CHAR_VIEW_PARTY         = 0x20000,
  AV_CHAR_VIEW_STANCE_START  = 0x40000,
  AV_CHAR_VIEW_FOCUS         = 0x400000,
};

class AvCharView : public AvAgentView {
 public:
  AvCharView(uint32_t agent, uint32_t classId, uint32_t allegiance, uint32_t playerId);
  ~AvCharView() override;

  uint32_t GetMarkerStyle(bool highlighted, AvMarkerStyle* style) override;
  bool     GetNameTag(AvNameTag* first, AvNameTag* second) override;
  void     Update(float seconds) override;
  bool     RayTest(const GrPoint3& origin, const GrPoint3& direction, float* distance) override;
  bool     Render(bool notVisible, float seconds, CArray<HGrModel>* renderList) override;
  bool     MatchKind(uint32_t mask, float* weight) override;

  uint32_t NameColor() const;
  // Opacity 0..1 toward the target at the rate per second.
  void     SetAlphaTarget(float target, float rate);
  // The view forms of the operations that change the shown copy at once.
  void     SetStatMaximum(uint32_t stat, uint32_t maximum);
  void     SetStatFraction(uint32_t stat, float value);

  const IAgentView::CCharData& Visible() const { return m_dataVisible; }
  IAgentView::CCharData&       VisibleMut() { return m_dataVisible; }
  uint32_t                     ViewFlags() const { return m_viewFlags; }
  void                         SetViewFlags(uint32_t bits, bool on) { m_viewFlags = on ? m_viewFlags | bits : m_viewFlags & ~bits; }
  uint32_t                     Allegiance() const { return m_allegiance; }
  // The team colour byte of the character's record (0 without one).
  uint32_t                     TeamColor() const { return m_data ? m_data->m_teamColor : 0; }
  uint32_t                     ClassId() const { return m_classId; }
  uint32_t                     PlayerId() const { return m_playerId; }
  uint32_t                     Animation() const { return (uint32_t)m_animation; }
  float                        AlphaValue() const { return m_alphaValue; }
  bool                         HasHealthBar() const { return m_healthBar.present; }
  float                        HealthBarValue() const { return m_healthBar.value; }
  uint32_t                     HealthBarBuilds() const { return m_healthBar.builds; }
  const AvBarQuad*             HealthBarQuads() const { return m_healthBar.quads; }
  // Whether the last drawing pass drew the bar, and the target marker.
  bool                         HealthBarDrawn() const { return m_healthBar.drawn; }
  bool                         MarkerDrawn() const { return m_healthBar.markerDrawn; }
  uint32_t                     Style() const { return m_style; }
  HShadow                      Shadow() const { return m_shadow; }
  int32_t                      SequenceIndex() const { return m_sequenceIndex; }

  // The character's model: its composite (monster, or player from the
  // appearance), the animation data and the idle.
  void BuildComposite();
  // Looks the animation up in the current style and starts it (no fixed
  // duration); false when the model has no sequence for it.
  bool PlayAnimation(uint32_t animation);
  // Locomotion, or the idle when the character stands (61 when dead).
  uint32_t ChooseLocomotionOrIdle();
  // The weapons in hand: their types, the style and the weapon sound
  // class; a new style replays the idle (or the locomotion) when the
  // character idles.
  void     SetWeapons(uint32_t mainItem, uint32_t offItem);
  // Slot 0 main hand, 1 off hand, 2..8 the other composite slots. An item
  // the item client does not know is logged and ignored.
  void     Equip(uint32_t slot, uint32_t item);
  void     Unequip(uint32_t slot);
  // Another (monster) model for a while, and back. A model that cannot be
  // made keeps the current one; going back without a composite keeps the
  // model (both logged).
  void     Transform(uint32_t monsterModelId);
  void     RevertTransform();
  uint32_t MonsterModelId() const { return m_monsterModelId; }
  // A glow colour of the glow table on the model (model id 10, material
  // parameter 0); an id past the table attaches nothing, logged.
  void     SetGlow(uint32_t glowId);
  // The colours (once the view has been drawn): a non-player's team
  // colour as model id 10's material parameter, a player's guild tabard or
  // team colour on its composite.
  void     Recolor();
  void     SetGuild(uint32_t guild);
  void     SetTeamColor(uint32_t color);
  void     SetTeamColorShown(bool shown);
  // A new composite keeping the nine item slots, the colours and what the
  // status shows on the model; animation 6.
  void     RebuildAppearance();
  // A stand-alone copy of the model for UI frames, at the origin standing
  // (sequence 0x8985fc38): the monster model while transformed, a
  // player's class appearance with the nine item slots of its composite,
  // else the class's monster model. False, with nulls, when it cannot be
  // made (a class without a record or model file, logged); the caller owns
  // both handles.
  bool     CreateUiModel(HModel* model, HandleRec** composite);
  // What the status shows after a rebuild or transformation: on a new
  // model model id 3 and the colours; the kind-6 link, the held object or
  // weapon replacement.
  void     ReapplyStatus(bool newModel);
  // A carried bundle of the bundle table as link kind 3 (an id past the
  // table attaches nothing, logged).
  void     AttachBundle(uint32_t bundleId);
  void     DetachBundle();
  // Status bits 16..30 (held object) and 0x8000 (weapon replacement).
  void     ApplyHeldObject();
  void     ApplyWeaponReplacement();
  uint32_t WeaponSound() const { return m_weaponSound; }
  // A character made in the stance (status 0x1000): a sequence of its
  // stance key as animation 16, or animation 16 of the style without one.
  void     StartStance();
  // Models linked to bones of the character's model (kinds and bones as
  // avcharmodel.h says). flags bit 0: unique (nothing when a link of the
  // kind and key that is not releasing exists); bit 1: no preload check
  // (otherwise a model not preloaded yet is not linked). False when nothing
  // was linked.
  bool     LinkModel(uint32_t kind, uint32_t key, const wchar_t* fileName, float scale, uint32_t flags);
  // A link whose models still sound is marked releasing and goes when the
  // sound ends (trigger 21); others go at once.
  void     UnlinkModel(uint32_t kind, uint32_t key);
  void     UnlinkAllModels(bool now, uint32_t keepKind);
  uint32_t LinkCount(uint32_t kind, bool withReleasing) const;
  // The footstep triggers (10) at the current sequence's foot events: on a
  // game map for party members, elsewhere for the own character.
  void     ScheduleFootsteps();
  // A step of the foot (0 or 1): the splash, the footstep and armour
  // sounds and the footprint.
  void     Footstep(uint32_t foot);
  // The feet against the map's water level: the water flags; entering,
  // the focus's splash and ripple of the map's environment; leaving, the
  // ripple's end. A ripple whose model was still loading is placed at a
  // later update while the focus stays in the water.
  void     UpdateWater();
  // The ripple's action: moving while the character moves, else still.
  void     SetRippleAction(bool moving);
  // Scripted actions: the action key's sequence (variant 0 random, else
  // variant - 1 modulo the count) as animation 60 looping, else 59; not over
  // an animation of a priority above 768. The end plays the locomotion or
  // idle while 60 plays.
  void     PlayScriptedAction(uint32_t actionKey, bool looping, uint32_t variant);
  void     EndScriptedAction();
  // Face actions of the model (weight 1; flags 4 once, else 12).
  void     PlayFaceAction(uint32_t key, bool once);
  void     StopFaceAction(uint32_t key);
  void     SetFaceActionWeight(uint32_t key, float weight);
  // The mouth follows the sound's level while it plays.
  void     StartLipSync(HSound sound);
  void     StopLipSync();
  // A voice at the character (dropped while the last one still plays);
  // flags 0x10000: it drives the mouth.
  void     PlayVoice(const wchar_t* fileName, uint32_t flags);
  HSound   VoiceSound() const { return m_voiceSound; }
  HSound   LipSyncSound() const { return m_lipSyncSound; }
  // The next fidget after its delay (trigger 9).
  void     ScheduleFidget();
  // The end of an animation (trigger 3) and the fidget (trigger 9).
  void     OnTrigger(IAgentView::CTrigger* trigger) override;

 private:
  uint32_t ClassFlags() const;

  int32_t               m_animation = 63;
  float                 m_timeScale = 1;
  uint32_t              m_classId;
  IAgentView::CCharData* m_data = nullptr;
  IAgentView::CCharData m_dataVisible;
  float                 m_alphaValue = 1, m_alphaRate = 0, m_alphaTarget = 1;
  uint32_t              m_animFlags = 0;
  uint32_t              m_viewFlags = 0;
  struct HealthBar {
    bool     present     = false;
    float    value       = 1;
    bool     highlighted = false;
    uint32_t builds      = 0;
    AvBarQuad quads[4]   = {};
    // Made at the first drawing: the bar's and the marker's geometry (world
    // positions, rewritten each frame they are drawn) and models.
    HGrDynaset geometry = nullptr, markerGeometry = nullptr;
    HGrModel   model = nullptr, marker = nullptr;
    bool       drawn = false, markerDrawn = false;
  } m_healthBar;
  void DrawHealthBar(float distance, CArray<HGrModel>* renderList);
  void FreeHealthBar();
  uint32_t m_playerId;
  int32_t  m_sequenceIndex = -1;
  uint8_t  m_allegiance;
  uint8_t  m_style    = 0;
  uint8_t  m_weaponSound = 0;
  uint8_t  m_mainType = 46, m_offType = 46;
  uint16_t m_mainItem = 0, m_offItem = 0;
  uint16_t m_skill    = 0;
  HandleRec*    m_composite = nullptr;
  CharAnimData* m_animSet   = nullptr;
  HandleRec*    m_compositeOverride = nullptr;
  CharAnimData* m_animSetOverride   = nullptr;
  uint32_t      m_monsterModelId    = 0;
  CharAnimData* AnimSet() const { return m_animSetOverride ? m_animSetOverride : m_animSet; }
  HShadow       m_shadow    = nullptr;
  HSound        m_lipSyncSound = nullptr, m_voiceSound = nullptr;
  void          UpdateSounds();
  void          FreeSounds();
  float         m_sequenceLength = 1;
  struct Link {
    uint32_t kind, key;
    bool     releasing;
    HModel   models[2];
    uint32_t bones[2];
  };
  CArray<Link*> m_links;
  void          FreeLink(Link* link);
  void          UnlinkAllModelsOfKind(uint32_t kind);
  IAgentView::CTriggerList m_triggers;

  void CancelTriggers(uint32_t type);
  void AddTrigger(uint32_t type, float delay, uintptr_t value);

  // ---- actions and effects (avcharaction, avcharattack, avchareffect,
  // avchardamage) ----
 public:
  using ActionChar = IAgentView::ActionChar;
  using EffectChar = IAgentView::EffectChar;
  // Queueing: the action gets the clock and joins the view's queue and the
  // order of every view's actions.
  ActionChar* QueueAction(uint32_t code, const uint32_t* words, uint32_t count);
  void        QueueHitWait(uint32_t code);      // 0, 1, 17, 18, 22
  void        QueueCancel(uint32_t code);       // 2, 19, 23
  void        QueueAttack(uint32_t target, uint32_t value);
  void        QueueSkillUse(uint32_t target, uint32_t skill);
  void        QueueSkillActivation(uint32_t target, uint32_t skill);
  void        QueueNextActivation(float seconds);
  void        QueueEmote(uint32_t code, uint32_t key, uint32_t a, uint32_t b);
  void        QueueEquip(uint32_t slot, uint32_t item);
  void        QueueUnequip(uint32_t slot);
  void        QueueProjectile(uint32_t key, float flight, uint32_t effect, float x, float y, uint32_t plane);
  void        QueueArrivalWait(uint32_t key, uint32_t value);
  void        QueuePickUp(uint32_t value);
  void        QueueCompositeRefresh();
  void        ReleaseArrivalWait(uint32_t key);
  void        PumpActions();
  void        ProcessActions();
  void        Flush() override;
  void        EnterCombat();
  void        LeaveCombat(bool fromTrigger);
  // Attack timing: 0 or non-finite speeds are ignored (logged).
  void        SetAttackSpeed(float interval, float modifier);
  uint32_t    AnimFlags() const { return m_animFlags; }
  uint32_t    ActionCount() const { return m_actionQueue.count; }
  uint32_t    SidelineCount() const { return m_actionSideline.count; }
  uint32_t    EffectCount() const { return m_effectQueue.count; }
  uint32_t    Skill() const { return m_skill; }
  float       TimeScale() const { return m_timeScale; }
  uint32_t    PendingTriggers(uint32_t code) const;
  // The first pending trigger of the code: its due time (+infinity without).
  double      TriggerDue(uint32_t code) const;
  // A trigger of the character views (code, first and second value).
  IAgentView::CTrigger* ActAddTrigger(float delay, uint32_t code, uintptr_t first, uint32_t second);
  // Effects: the data changes when queued, the shown copy when played.
  EffectChar* NewEffect(uint32_t code);
  void        PumpEffects();
  void        PlayEffect(EffectChar* effect);
  void        ShowDamageNumber(uint32_t source, float amount, float applied, uint32_t skill, uint32_t kind);
  void        HitReaction(uint32_t target, uint32_t flags, uint32_t value);
  void        PlaceHitGhost(uint32_t other, uint32_t kind);
  void        ApplyStatus(uint32_t status);
  uint32_t    EffectMarker() const { return m_marker2; }
  // Frees the view's actions, effects and waiting effect models.
  void        FreeActions();

 private:
  friend void AvActPlayBoundEffects(IAgentView::ActionChar* action);
  friend void AvCharQueueMarker(uint32_t agent, uint32_t value);
  friend void AvCharQueueStatMaximum(uint32_t agent, uint32_t stat, uint32_t maximum);
  bool        ActOnTrigger(IAgentView::CTrigger* trigger);
  void        ActCancelTriggers(uint32_t code, bool firstOnly);
  IAgentView::CTrigger* FirstPending(uint32_t code) const;
  void        Attach(ActionChar* action, uint32_t code);
  void        SettleTriggers(bool flush);
  void        Release(IAgentView::CTrigger* trigger);
  void        ReleaseWithReaction(IAgentView::CTrigger* trigger);
  void        OnHit(IAgentView::CTrigger* trigger);
  void        ClearSkill();
  void        CancelAction(uint32_t code);
  void        PlayAttack(ActionChar* action);
  const struct ConstSkill* BeginSkill(ActionChar* action, uint32_t skill, float* activation);
  void        PlaySkillUse(ActionChar* action);
  void        PlaySkillActivation(ActionChar* action);
  void        LaunchProjectile(ActionChar* action);
  void        PlayEmote(ActionChar* action);
  void        PlayProfessionEmote(ActionChar* action);
  void        PlayKeyEmote(ActionChar* action);
  bool        AttackTiming(uint32_t animation, uint32_t key, int32_t index, bool marked, float duration,
                           uint32_t streakClass, uint32_t rangedStreak, uint32_t* streakSlot, float* length,
                           float* hitTime);
  bool        PlayKeySequence(uint32_t key, uint32_t animation, uint32_t variant);
  void        PlayIndexed(uint32_t animation, int32_t index, float seconds);
  bool        SkillSequence(const struct ConstSkill* skill, uint32_t fallback, uint32_t* key, int32_t* index);
  void        StartPacked(uint32_t code, uint32_t key, uint32_t packed);
  void        PlayTimedEnd(float seconds);
  void        PlayTimed(float seconds);
  void        DamageEffect(EffectChar* effect);
  void        StatChangeEffect(EffectChar* effect);
  void        CombatReaction(EffectChar* effect);
  void        SetDead(uint32_t status);
  void        HitFlash();

  IAgentView::ActList m_actionQueue, m_actionSideline, m_effectQueue;
  float               m_attackInterval = 0, m_attackModifier = 0;
  uint32_t            m_streakClass = 0, m_marker2 = 0;
  uint32_t            m_animationKey = 0;
};

// A character view of the agent (player id 0 for monsters, henchmen and
// heroes) with its composite model and idle, added to the manager (an
// existing view of the agent is replaced, logged). The agents' creation
// calls (AvCreateMonsterView, AvCreatePlayerView) reach it.
void AvCharCreateView(uint32_t agent, uint32_t classId, uint32_t playerId);

// The view forms of the colours, the rebuild and the bundle by agent (no
// view: the records take the guild and team colour; the rest nothing).
void AvCharSetGuild(uint32_t agent, uint32_t guild);
void AvCharSetTeamColor(uint32_t agent, uint32_t color);
void AvCharSetTeamColorShown(uint32_t agent, bool shown);
void AvCharRebuildAppearance(uint32_t agent);
// Without a character view: false, with nulls.
bool AvCharCreateUiModel(uint32_t agent, HModel* model, HandleRec** composite);
void AvCharPlayScriptedAction(uint32_t agent, uint32_t actionKey, bool looping, uint32_t variant);
void AvCharEndScriptedAction(uint32_t agent);
void AvCharAttachBundle(uint32_t agent, uint32_t bundleId);
void AvCharDetachBundle(uint32_t agent);

// The shared character view (no agent, no model), while the module runs.
AvCharView* AvCharGetShared();
// The agent's character view; null without one, or when the agent's view
// of the character kind is not a character view (checked, not assumed).
AvCharView* AvCharViewFind(uint32_t agent);

