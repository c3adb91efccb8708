// Character views' looks beyond the composite: the team colours and guild
// tabards, the rebuild of the appearance with what the status shows on the
// new model, and carried bundles.
#include <iterator>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avint.h"
#include "ov/char/charcli.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/const/constdata.h"
#include "ov/guild/guildcli.h"

namespace {
// Keeps a character's drawn look in step with its data. The free functions at the end look up an
// agent's view and forward to it; without a view, guild and team colour are kept for the agent and
// the other calls do nothing or return false. The setters store a changed value first and then
// call Recolor, which works out the paint afresh from m_data, the view flags and the mission
// flags. RebuildAppearance saves the item slots, has the composite built again, and then restores
// slots, colours and status models in that order.
constexpr uint32_t MISSION_TEAM_COLORS = 0x40000, LINK_KEEP_NONE = 11, LINK_BUNDLE = 3, LINK_STATUS_200 = 6;
constexpr uint32_t STATUS_LINKED_MODEL = 0x200, STATUS_LINKED_FILE = 195371;
constexpr uint32_t COMPOSITE_SLOTS = 9;

bool TeamColorsOn() { return (AvMapGetMissionFlags() & MISSION_TEAM_COLORS) != 0; }
}  // namespace

// Each call derives the whole result from the current state, so it can be repeated after a change.
// A non-player carries its colour on m_model, a player on m_composite.
void AvCharView::Recolor() {
  if (!(Flags() & AV_VIEW_PRECISE) || !m_data)
    return;
  bool     teams   = TeamColorsOn();
  uint32_t team    = m_data->m_teamColor;
  // The hidden flag cannot suppress a team colour that is in force: with team colours on and team
  // 3 this is true either way. With team 0, or team colours off, the flag makes it false.
  bool     colored = (teams && team) || !(m_viewFlags & AV_CHAR_VIEW_TEAM_HIDDEN);
  uint32_t color   = colored ? team : 0;
  if (!m_playerId) {
    if (color && teams && m_model) {
      // The view flag records that id 10 is on the model, so a change from one colour to another
      // adds no second id and only rewrites the parameter.
      if (!(m_viewFlags & AV_CHAR_VIEW_TEAM_COLOR)) {
        ModelAddId(m_model, 10);
        m_viewFlags |= AV_CHAR_VIEW_TEAM_COLOR;
      }
      uint32_t    argb     = ConstColorGetArgb(color);
      // The packed colour has alpha in its top byte, while the parameter runs red, green, blue,
      // alpha in 0 to 1: 0xFF804020 gives about 0.50, 0.25, 0.13, 1.
      const float value[4] = {(float)(argb >> 16 & 0xFF) / 255, (float)(argb >> 8 & 0xFF) / 255,
                              (float)(argb & 0xFF) / 255, (float)(argb >> 24) / 255};
      ModelSetMaterialParam(m_model, 0, value);
    } else if ((m_viewFlags & AV_CHAR_VIEW_TEAM_COLOR) && !(m_viewFlags & AV_CHAR_VIEW_GLOW)) {
      // Reached only without AV_CHAR_VIEW_GLOW; while that is set, id 10 and its flag both stay.
      if (m_model)
        ModelRemoveId(m_model, 10);
      m_viewFlags &= ~AV_CHAR_VIEW_TEAM_COLOR;
    }
    return;
  }
  if (!m_composite)
    return;
  // Comes before the test of colored, so that a player who is no longer coloured does not keep the
  // old paint.
  CompositeRemoveEmblem(m_composite);
  if (!colored)
    return;
  // With team colours off a tabard is still painted, with team colour 0, but a player without one
  // gets nothing.
  uint32_t           passed = teams ? color : 0;
  const ConstTabard* t      = m_data->m_guild ? GuildCliGetGuildTabard(m_data->m_guild) : nullptr;
  if (t) {
    const uint32_t words[7] = {t->baseColor, t->trimColor, t->emblemColor, t->pattern,
                               t->trim,      t->emblem,    t->overlayKind};
    CompositeSetTabard(m_composite, words, passed);
  } else if (passed) {
    CompositeSetTeamColor(m_composite, passed);
  }
}

void AvCharView::SetGuild(uint32_t guild) {
  // Compares in the stored width of 16 bits, so 0x10007 counts as 7 and an unchanged guild costs
  // no repaint.
  if (!m_data || m_data->m_guild == (uint16_t)guild)
    return;
  m_data->m_guild = (uint16_t)guild;
  Recolor();
}

void AvCharView::SetTeamColor(uint32_t color) {
  if (!m_data || m_data->m_teamColor == (uint8_t)color)
    return;
  m_data->m_teamColor = (uint8_t)color;
  Recolor();
}

void AvCharView::SetTeamColorShown(bool shown) {
  SetViewFlags(AV_CHAR_VIEW_TEAM_HIDDEN, !shown);
  Recolor();
}

void AvCharView::ReapplyStatus(bool newModel) {
  uint32_t status = m_dataVisible.m_status;
  if (newModel) {
    if ((status & CHAR_STATUS_LOOK3) && m_model)
      ModelAddId(m_model, 3);
    // Must be cleared before Recolor, which would otherwise skip adding the id to the new model.
    m_viewFlags &= ~AV_CHAR_VIEW_TEAM_COLOR;  // no model id 10 on it yet
    Recolor();
  }
  // Runs for a kept model too, so the count prevents a second link beside the existing one.
  if ((status & STATUS_LINKED_MODEL) && !LinkCount(LINK_STATUS_200, false)) {
    wchar_t name[3];
    FileIdToName(STATUS_LINKED_FILE, name);
    LinkModel(LINK_STATUS_200, 0, name, 1, 0);
  }
  ApplyHeldObject();
  ApplyWeaponReplacement();
}

void AvCharView::RebuildAppearance() {
  // Read before BuildComposite replaces the composite that holds them; without a composite they
  // stay 0.
  uint32_t items[COMPOSITE_SLOTS] = {};
  if (m_composite)
    for (uint32_t slot = 0; slot < COMPOSITE_SLOTS; ++slot)
      items[slot] = CompositeGetSlotItem(m_composite, slot);
  // A transformed character keeps its monster model (the own composite is
  // made again behind it).
  bool newModel = !m_compositeOverride;
  BuildComposite();
  for (uint32_t slot = 0; slot < COMPOSITE_SLOTS; ++slot) {
    if (m_composite)
      CompositeSetSlotItem(m_composite, slot, items[slot], 0);
    // Only slots 0 and 1 also go to the monster composite.
    if (slot <= 1 && m_compositeOverride)
      CompositeSetSlotItem(m_compositeOverride, slot, items[slot], 0);
  }
  ReapplyStatus(newModel);
  // ReapplyStatus recolours only a new model, so a transformed character is recoloured here;
  // either way it happens once.
  if (!newModel)
    Recolor();
  m_sequenceIndex = -1;
  PlayAnimation(6);
}

// On true the caller owns the handles and closes them, apart from the view's own model; on false
// both are null.
bool AvCharView::CreateUiModel(HModel* model, HandleRec** composite) {
  *model     = nullptr;
  *composite = nullptr;
  const GrPoint3 origin{0, 0, 0};
  float          scale = 1.0f;
  // A transformed player takes the other branch and is built from m_monsterModelId, without the
  // item slots.
  if (m_playerId && !m_compositeOverride) {
    const CharCliClassRecord* c = CharCliGetClassRecordById(m_classId);
    *composite = CompositeCreatePlayer(0, 0, c ? c->appearance : 0, origin, model, &scale);
    if (*composite && m_composite)
      for (uint32_t slot = 0; slot < COMPOSITE_SLOTS; ++slot)
        CompositeSetSlotItem(*composite, slot, CompositeGetSlotItem(m_composite, slot), 0);
  } else {
    // The monster composite would stop on a class without a model file.
    uint32_t                  classId = m_compositeOverride ? m_monsterModelId : m_classId;
    const CharCliClassRecord* c       = CharCliGetClassRecordById(classId);
    if (!c || !c->modelFileId) {
      LogMsg(2, "Character view: agent %u: class 0x%x has no model file; no UI model", Agent(), classId);
      return false;
    }
    *composite = CompositeCreateMonster(Agent(), classId, origin, model, &scale);
  }
  // Success depends on the model alone, so a composite made without one is closed here instead of
  // reaching the caller.
  if (!*model) {
    if (*composite)
      HandleClose(*composite);
    *composite = nullptr;
    return false;
  }
  ModelPlaySequenceById(*model, 0x8985fc38, 0);
  return true;
}

void AvCharView::AttachBundle(uint32_t bundleId) {
  // Returns before any link is touched, so a bundle already carried stays.
  if (bundleId >= std::size(kNpcBangs)) {
    LogMsg(2, "Character view: agent %u: bundle %u is not in the bundle table; none carried", Agent(), bundleId);
    return;
  }
  // The table holds one model per bundle, which every class takes.
  for (uint32_t i = 0; i < m_links.Count(); ++i)
    if (m_links[i]->kind == LINK_BUNDLE && m_links[i]->key != bundleId && !m_links[i]->releasing)
      UnlinkModel(LINK_BUNDLE, m_links[i]->key);
  // By now bundles with another id have been unlinked, while one with the same id was spared:
  // attaching 2 twice leaves one link, and 5 after it replaces it.
  wchar_t name[3];
  FileIdToName(kNpcBangs[bundleId].fileId, name);
  LinkModel(LINK_BUNDLE, bundleId, name, 1, 1 | 2);
  m_viewFlags |= AV_CHAR_VIEW_BUNDLE;
}

void AvCharView::DetachBundle() {
  for (uint32_t i = 0; i < m_links.Count(); ++i)
    if (m_links[i]->kind == LINK_BUNDLE && !m_links[i]->releasing)
      UnlinkModel(LINK_BUNDLE, m_links[i]->key);
  m_viewFlags &= ~AV_CHAR_VIEW_BUNDLE;
}

void AvCharSetGuild(uint32_t agent, uint32_t guild) {
  if (AvCharView* v = AvCharViewFind(agent))
    v->SetGuild(guild);
  else
    AvCharIndexSetGuild(agent, guild);
}

// Without a view there is nothing to repaint, so only the record changes.
void AvCharSetTeamColor(uint32_t agent, uint32_t color) {
  if (AvCharView* v = AvCharViewFind(agent))
    v->SetTeamColor(color);
  else if (IAgentView::CCharData* d = AvCharDataGet(agent))
    d->m_teamColor = (uint8_t)color;
}

// The hidden state lives in the view's flags, so a call made before the view exists has no effect.
void AvCharSetTeamColorShown(uint32_t agent, bool shown) {
  if (AvCharView* v = AvCharViewFind(agent))
    v->SetTeamColorShown(shown);
}

void AvCharRebuildAppearance(uint32_t agent) {
  if (AvCharView* v = AvCharViewFind(agent))
    v->RebuildAppearance();
}

bool AvCharCreateUiModel(uint32_t agent, HModel* model, HandleRec** composite) {
  *model     = nullptr;
  *composite = nullptr;
  AvCharView* v = AvCharViewFind(agent);
  return v && v->CreateUiModel(model, composite);
}

void AvCharAttachBundle(uint32_t agent, uint32_t bundleId) {
  if (AvCharView* v = AvCharViewFind(agent))
    v->AttachBundle(bundleId);
}

void AvCharDetachBundle(uint32_t agent) {
  if (AvCharView* v = AvCharViewFind(agent))
    v->DetachBundle();
}
