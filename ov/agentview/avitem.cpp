// Dropped-item views.
#include "ov/agentview/avitem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avgadget.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avsound.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"

namespace {

// Shows items lying in the world and takes them through appearing, falling, reservation and
// pick-up. Module lists, keyed by agent id, carry what must outlast or precede a view: agents that
// wait for a drop, items paired with a dying owner, and pick-ups in progress. An agent must enter
// the waiting list before its view is built, because the constructor reads that list to choose
// between hidden and shown. A fall ends through a timed trigger, and a pick-up ends when the
// picking character reports its moment, which removes the view.
constexpr uint32_t ITEM_UNAVAILABLE = 0x8;
// Stops Appear from making a marker. An item whose data is unknown still gets one.
constexpr uint32_t ITEM_NO_MARKER   = 0x2000;
// Name forms of the item client: coloured (available) and plain.
constexpr uint32_t NAME_AVAILABLE = 3, NAME_RESERVED = 2, NAME_PLAIN = 2;

struct Pair {
  uint32_t item, other;
};
// Agents whose items must stay hidden until they drop. AvItemExpectDrop keeps out duplicates, so
// erasing one entry in the constructor ends the wait.
std::vector<uint32_t> s_waiting;
std::vector<Pair>     s_drops;    // {item, dying character}
std::vector<Pair>     s_pickUps;  // {item, picking character}
// One buffer shared by the item views: GetNameTag encodes the reservation text into it, so a later
// encoding replaces an earlier one.
CArray<wchar_t>       s_reservedText;

struct SoundRow {
  uint32_t drop, pickUp;
};
// Several types share a row. A type not listed, including the 0xFFFFFFFF that TypeOf gives for
// unknown items, falls to the default: 91607 for the drop and 91614 for the pick-up.
SoundRow Sounds(uint32_t type) {
  switch (type) {
    case 0: case 19: return {91602, 91603};
    case 2: case 15: case 16: case 24: return {91612, 91613};
    case 4: case 13: case 27: case 32: return {91617, 91618};
    case 5: case 26: return {91626, 91627};
    case 7: return {91604, 91605};
    case 10: return {91619, 91620};
    case 20: return {91606, 91611};
    default: return {91607, 91614};
  }
}

// The item client's data of an item it knows (items of agents come from the
// server: an unknown one has none).

uint32_t TypeOf(uint32_t item) {
  const ItemCliData* d = AvItemData(item);
  return d ? d->type : 0xFFFFFFFF;
}

void PlayFile(uint32_t file, const GrPoint3& at) {
  // The handle is closed at once because nothing here controls the sound after it starts.
  if (HSound s = AvSoundPlayFile(file, at, false))
    HandleClose(s);
}

// The caller owns the returned handle and must close or release it.
HModel Make(uint32_t file, const GrPoint3& at) {
  wchar_t name[3];
  FileIdToName(file, name);
  return ModelCreate(name, at, 0, nullptr);
}

void Erase(std::vector<Pair>* list, uint32_t item) {
  list->erase(std::remove_if(list->begin(), list->end(), [&](const Pair& p) { return p.item == item; }),
              list->end());
}

}  // namespace

uint32_t AvItemDropSound(uint32_t type) { return Sounds(type).drop; }
uint32_t AvItemPickUpSound(uint32_t type) { return Sounds(type).pickUp; }

AvItemView::AvItemView(uint32_t agent, uint32_t item) : AvAgentView(agent, AV_KIND_ITEM), m_item(item) {
  BuildModel();
  auto it = std::find(s_waiting.begin(), s_waiting.end(), agent);
  // The wait is used up here, so AvItemIsExpected turns false although the item is still hidden.
  // From then on AvItemPlayDrop finds the view and shows it through Drop.
  if (it != s_waiting.end()) {
    s_waiting.erase(it);
    return;  // hidden until its drop
  }
  m_flags |= AV_ITEM_SHOWN;
  Appear();
}

AvItemView::~AvItemView() {
  // Takes the pending pick-up out of the list, so that a later completion does not act on a new
  // view of the same agent.
  if (m_flags & AV_ITEM_PICKING_UP)
    Erase(&s_pickUps, Agent());
  // The link is undone while both models are still held; the drop model is released just after.
  if (m_drop && m_model)
    ModelUnlink(m_drop, AV_ITEM_DROP_BONE, m_model);
  HandleRelease(m_marker);
  HandleRelease(m_drop);
  m_marker = m_drop = nullptr;
}

// On failure it logs and leaves the view without a model, which is why the other methods test
// m_model before linking or drawing.
void AvItemView::BuildModel() {
  const ItemCliData* d = AvItemData(m_item);
  if (!d) {
    // Drawn without a model until the item client knows the item.
    LogMsg(2, "Item view: agent %u: item %u is not known; no model", Agent(), m_item);
    return;
  }
  HModel model = nullptr;
  // The composite flag wins over a model file: such an item is built by the composite code, and
  // the dyeing below is not applied to it.
  if (d->flags & ITEM_FLAG_COMPOSITE) {
    model = CompositeCreateItemModel(m_item, m_position);
  } else if (d->modelFileId) {
    model = Make(d->modelFileId, m_position);
    // The texture is filled only when the colour changes something, which spares undyed items the
    // work.
    if (model && !ConstItemColorIsIdentity(d->packedColor, d->flags)) {
      if (HGrTexture texture = ModelGetBlitTexture(model, 1)) {
        ConstColorShift shift;
        ConstItemColorGetShift(d->packedColor, d->flags, d->colorByte, &shift);
        const float params[5] = {shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
        GrTextureFill(texture, params);
        HandleClose(texture);
      }
    }
  }
  if (!model) {
    LogMsg(2, "Item view: agent %u: the model of item %u cannot be made", Agent(), m_item);
    return;
  }
  AttachModel(model);
  HandleClose(model);
  ModelPlaySequenceById(m_model, AV_ITEM_STAND, 3);
}

void AvItemView::Appear() {
  const ItemCliData* d = AvItemData(m_item);
  // The marker test keeps a second call from making another marker; the sound and the suppression
  // are still renewed.
  if (!m_marker && !(d && (d->flags & ITEM_NO_MARKER))) {
    m_marker = Make(AV_ITEM_MARKER_FILE, m_position);
    if (m_marker)
      ModelSetPosition(m_marker, m_position, m_forward, m_up);
  }
  PlayFile(AvItemDropSound(TypeOf(m_item)), m_position);
  RefreshSuppression();
}

void AvItemView::Drop(bool animate) {
  // Set before the fall starts, since Render and RayTest ignore a view without this flag.
  m_flags |= AV_ITEM_SHOWN;
  if (animate && !m_drop) {
    m_drop = Make(AV_ITEM_DROP_FILE, m_position);
    ModelSequenceData data{};
    // The sequence length times the end of the fall: a length of 1.2 sets the trigger 1.2 seconds
    // ahead. If the model or its sequence is missing, the item appears at once instead.
    if (m_drop && ModelQuerySequence(m_drop, 0, &data)) {
      ModelSetPosition(m_drop, m_position, m_forward, m_up);
      if (m_model)
        ModelLink(m_drop, AV_ITEM_DROP_BONE, m_model, 0);
      AvTriggerCreateForAgent(IT_DROP_END, data.length, 0, nullptr, Agent());
      return;
    }
    HandleRelease(m_drop);
    m_drop = nullptr;
  }
  Appear();
}

void AvItemView::OnTrigger(IAgentView::CTrigger* trigger) {
  // The trigger is addressed to an agent, not to this object, so it can arrive when no fall is
  // running; without a drop model there is nothing to finish.
  if (trigger->type != IT_DROP_END || !m_drop)
    return;
  if (m_model)
    ModelUnlink(m_drop, AV_ITEM_DROP_BONE, m_model);
  HandleRelease(m_drop);
  m_drop = nullptr;
  Place();
  Appear();
}

void AvItemView::RefreshSuppression() {
  const ItemCliData* d     = AvItemData(m_item);
  uint32_t           focus = ManagerGetFocusAgent();
  // Reserved for agent 7, the name is suppressed while the focus is 9 and shown while it is 7. An
  // unavailable item is suppressed whatever the reservation.
  bool suppressed = (d && (d->flags & ITEM_UNAVAILABLE)) || (m_reservedFor && m_reservedFor != focus);
  SetFlag(AV_VIEW_NAME_SUPPRESSED, suppressed);
}

void AvItemView::SetReservedFor(uint32_t agent) {
  if (agent == m_reservedFor)
    return;
  // Stored before the refreshes because RefreshSuppression reads it. A hidden item skips that
  // step, as Appear does it later.
  m_reservedFor = agent;
  AvSelectRefresh(Agent());
  if (m_flags & AV_ITEM_SHOWN)
    RefreshSuppression();
}

uint32_t AvItemView::GetMarkerStyle(bool highlighted, AvMarkerStyle* style) {
  // The same green at two opacities: alpha 255 when highlighted, 96 otherwise.
  style->color = highlighted ? 0xff00ff00u : 0x6000ff00u;
  style->art   = 1;
  return 0;
}

bool AvItemView::GetNameTag(AvNameTag* first, AvNameTag* second) {
  *first = {};
  if (second)
    *second = {};
  // Names are composed from the item's full details.
  if (!ItemCliIsDetailed(m_item))
    return false;
  // A reservation for an agent that is no longer valid is dropped here, so the item reads as free
  // from this call on.
  if (m_reservedFor && !AgentIsValid(m_reservedFor))
    m_reservedFor = 0;
  uint32_t focus = ManagerGetFocusAgent();
  bool     other = m_reservedFor && m_reservedFor != focus;
  uint32_t color = other ? AV_ITEM_TAG_RESERVED : 0u;
  *first         = {ItemCliComposeName(m_item, other ? NAME_RESERVED : NAME_AVAILABLE, 0), 1, color, color, 0};
  if (second) {
    const wchar_t* plain = ItemCliComposeName(m_item, NAME_PLAIN, 0);
    const wchar_t* text  = plain;
    uint32_t       kind  = 0;
    void*          owner = nullptr;
    // The holder's name is added only if the holder has a character view that yields a name;
    // otherwise the second tag keeps the plain item name.
    if (m_reservedFor && AgentGetInfo(m_reservedFor, &kind, &owner) && kind == 1) {
      AvNameTag name{}, none{};
      AvAgentView* v = ManagerFindKind(m_reservedFor, AV_KIND_CHAR);
      if (v && v->GetNameTag(&name, &none) && name.text) {
        const wchar_t* reserved =
            TextEncodeToF(&s_reservedText, AV_ITEM_TEXT_RESERVED, TEXT_PARAM_SEG1, name.text, 0);
        text = plain ? TextConcatCoded(plain, reserved) : reserved;
      }
    }
    *second = {text, 0, 0, 0, 0};
  }
  return first->text != nullptr;
}

void AvItemView::Update(float seconds) {
  if (!(m_flags & AV_ITEM_PICKING_UP))
    AvAgentView::Update(seconds);
}

bool AvItemView::RayTest(const GrPoint3& origin, const GrPoint3& direction, float* distance) {
  if (!Alpha() || !(m_flags & AV_ITEM_SHOWN))
    return false;
  // Small items get a larger target: at least 25 units high and half again as wide. As z points
  // down, an item 10 high at z 0 is tested from -25 to 0.
  float height = std::max(Height(), 25.0f);
  return AvCylinderRayTest(origin, direction, m_position.x, m_position.y, Radius() * 1.5f, m_position.z - height,
                           m_position.z, distance);
}

bool AvItemView::Render(bool notVisible, float seconds, CArray<HGrModel>* renderList) {
  if (ManagerTestState(AV_STATE_SUSPENDED)) {
    // While the view is suspended, items of types other than 6 and 21 are not drawn, and their
    // fade stands still.
    uint32_t type = TypeOf(m_item);
    if (type != 6 && type != 21)
      return false;
  }
  // Runs before the visibility test, so the fade also follows the distance for items that are out
  // of sight.
  Fade(AvCameraDistance(Position()));
  if (notVisible || !(m_flags & AV_ITEM_SHOWN) || !Alpha())
    return false;
  uint32_t before = renderList->Count();
  // During a fall the item model hangs on a bone of the drop model, so only the drop model is
  // animated here.
  if (m_drop)
    ModelAnimate(m_drop, seconds, renderList, 0);
  else if (m_model)
    ModelAnimate(m_model, seconds, renderList, 0);
  if (m_marker)
    ModelAnimate(m_marker, seconds, renderList, 0);
  if (!(Flags() & AV_VIEW_PRECISE))
    SetFlag(AV_VIEW_PRECISE, true);
  return renderList->Count() != before;
}

bool AvItemView::MatchKind(uint32_t mask, float* weight) {
  *weight = 0.0f;
  if (!(mask & Kind()) || (m_flags & AV_ITEM_PICKING_UP))
    return false;
  // With this mask bit, an item reserved for another valid agent does not match; without the bit,
  // reservations are ignored.
  if ((mask & AV_ITEM_RESERVED_MASK) && m_reservedFor && AgentIsValid(m_reservedFor) &&
      m_reservedFor != ManagerGetFocusAgent())
    return false;
  return true;
}

void AvItemView::Rebuild() {
  // The old model must leave the drop model before it is detached. The new one is linked again
  // below, so a rebuild during a fall keeps falling.
  if (m_drop && m_model)
    ModelUnlink(m_drop, AV_ITEM_DROP_BONE, m_model);
  if (m_model)
    DetachModel();
  BuildModel();
  if (m_drop && m_model)
    ModelLink(m_drop, AV_ITEM_DROP_BONE, m_model, 0);
  if (m_flags & AV_ITEM_SHOWN)
    RefreshSuppression();
}

void AvItemView::StartPickUp(uint32_t picker) {
  // Keeps one entry per item, and the last picker wins: picker 5 followed by picker 8 leaves only
  // the entry for 8.
  if (m_flags & AV_ITEM_PICKING_UP)
    Erase(&s_pickUps, Agent());
  s_pickUps.push_back({Agent(), picker});
  m_flags |= AV_ITEM_PICKING_UP;
}

void AvItemView::Remove() {
  // During a pick-up the view stays until AvItemCompletePickUps removes it through the manager
  // directly.
  if (!(m_flags & AV_ITEM_PICKING_UP))
    ManagerRemoveView(Agent());
}

// ---- the module ----

AvItemView* AvItemFind(uint32_t agent) {
  return static_cast<AvItemView*>(agent ? ManagerFindKind(agent, AV_KIND_ITEM) : nullptr);
}

void AvItemExpectDrop(uint32_t agent) {
  if (!AvItemIsExpected(agent))
    s_waiting.push_back(agent);
}
bool AvItemIsExpected(uint32_t agent) {
  return std::find(s_waiting.begin(), s_waiting.end(), agent) != s_waiting.end();
}

void AvItemPlayDrop(uint32_t agent) {
  if (AvItemView* v = AvItemFind(agent)) {
    v->Drop(true);
    return;
  }
  // The item's agent came after its owner fell or opened: it shows at once.
  s_waiting.erase(std::remove(s_waiting.begin(), s_waiting.end(), agent), s_waiting.end());
}

void AvItemAddDropPair(uint32_t itemAgent, uint32_t ownerAgent) { s_drops.push_back({itemAgent, ownerAgent}); }

void AvItemOwnerDrops(uint32_t ownerAgent) {
  std::vector<uint32_t> items;
  // Matching pairs leave the list before any drop is played. With pairs {10,5}, {11,6}, {12,5} and
  // owner 5, items 10 and 12 fall and {11,6} stays; the index holds still after an erase because
  // the next pair moves into its place.
  for (size_t i = 0; i < s_drops.size();) {
    if (s_drops[i].other == ownerAgent) {
      items.push_back(s_drops[i].item);
      s_drops.erase(s_drops.begin() + (long)i);
    } else {
      ++i;
    }
  }
  for (uint32_t item : items)
    AvItemPlayDrop(item);
}

void AvItemCompletePickUps(uint32_t picker) {
  uint32_t focus = ManagerGetFocusAgent();
  for (size_t i = 0; i < s_pickUps.size();) {
    if (s_pickUps[i].other != picker) {
      ++i;
      continue;
    }
    uint32_t item = s_pickUps[i].item;
    // The entry goes first, so the view's destructor finds none left to erase and the index
    // already points at the next pair.
    s_pickUps.erase(s_pickUps.begin() + (long)i);
    AvItemView* v = AvItemFind(item);
    if (!v)
      continue;
    // Sound and message come before the removal because they read the view.
    if (picker && picker == focus) {
      PlayFile(AvItemPickUpSound(TypeOf(v->Item())), v->Position());
      uint32_t id = v->Item();
      FrameBroadcastMessage(AV_MSG_ITEM_PICKED_UP, &id, nullptr);
    }
    ManagerRemoveView(item);
  }
}

uint32_t AvItemPickUpCount() { return (uint32_t)s_pickUps.size(); }

void AvItemRefreshAll() {
  CArray<uint32_t> agents;
  // Works from a list of agent ids and looks up each view again. Hidden items are skipped, since
  // Appear computes their suppression later.
  ManagerEnumAgents(AV_KIND_ITEM, &agents);
  for (uint32_t agent : agents)
    if (AvItemView* v = AvItemFind(agent))
      if (v->Flags() & AV_ITEM_SHOWN)
        v->RefreshSuppression();
}

void AvItemShutdown() {
  s_waiting.clear();
  s_waiting.shrink_to_fit();
  s_drops.clear();
  s_drops.shrink_to_fit();
  s_reservedText.Clear();
}

// ---- the agent view's item rows ----

void AvCreateItemView(uint32_t agent, uint32_t item) {
  if (!agent) {
    LogMsg(2, "Agent view: item view for agent 0 refused");
    return;
  }
  // An agent has one view, so an existing one of whatever kind is removed before the item view is
  // built.
  if (AvAgentView* old = ManagerFindAgent(agent)) {
    LogMsg(2, "Agentview type %d replaced by item", (int)old->Kind());
    ManagerRemoveView(agent);
  }
  AvAddView(new AvItemView(agent, item));
}

void AvItemRelease(uint32_t agent) {
  if (AvItemView* v = AvItemFind(agent))
    v->Remove();
}

void AvItemRefresh(uint32_t agent) {
  if (AvItemView* v = AvItemFind(agent))
    v->Rebuild();
}

void AvItemMoveToAgent(uint32_t itemAgent, uint32_t agent) {
  AvItemView* v = AvItemFind(itemAgent);
  if (!v)
    return;
  AvCharView* picker = static_cast<AvCharView*>(agent ? ManagerFindKind(agent, AV_KIND_CHAR) : nullptr);
  // With nobody visible to play the pick-up, the item goes at once, unless an earlier pick-up
  // still holds it.
  if (!picker) {
    v->Remove();
    return;
  }
  v->StartPickUp(agent);
  // The character's pick-up moment (its trigger 16) takes the item.
  picker->QueuePickUp(itemAgent);
}

void AvSetItemState(uint32_t agent, uint32_t state) {
  // The state is the agent the item is reserved for; 0 lifts the reservation.
  if (AvItemView* v = AvItemFind(agent))
    v->SetReservedFor(state);
}

uint32_t AvGetItemAgentItem(uint32_t agent) {
  const AvItemView* v = AvItemFind(agent);
  return v ? v->Item() : 0;
}

void AvAttachToAgent(uint32_t itemAgent, uint32_t agent) {
  if (!itemAgent || !agent)
    return;
  // A character's item falls through AvItemOwnerDrops, while a gadget keeps its own pairs. With
  // any other owner the item is not made to wait, as nothing would release it.
  if (ManagerFindKind(agent, AV_KIND_CHAR)) {
    AvItemExpectDrop(itemAgent);
    AvItemAddDropPair(itemAgent, agent);
  } else if (ManagerFindKind(agent, AV_KIND_GADGET)) {
    AvItemExpectDrop(itemAgent);
    AvGadgetAddDropPair(itemAgent, agent);
  } else {
    LogMsg(2, "Agent view: item agent %u paired with agent %u that is no character or gadget; ignored", itemAgent,
           agent);
  }
}

const ItemCliData* AvItemData(uint32_t item) { return item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr; }
