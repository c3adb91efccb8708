#pragma once
// Dropped-item views: an item lying on the ground, dyed like the item, with
// a marker under it, a drop animation when it falls out of a chest or off a
// slain character, a name tag that says whom it is reserved for, and the
// pick-up with its sound.
#include <cstdint>

#include "ov/agentview/avtrigger.h"
#include "ov/agentview/avview.h"

enum : uint32_t {
  AV_ITEM_MARKER_FILE  = 23098,
  AV_ITEM_DROP_FILE    = 84584,
  AV_ITEM_DROP_BONE    = 0x8ebf,
  AV_ITEM_STAND        = 0x303e5306,
  AV_ITEM_SHOWN        = 0x8000,   // view flag: the drop has finished or was skipped
  AV_ITEM_PICKING_UP   = 0x10000,  // view flag
  AV_ITEM_RESERVED_MASK = 0x1000000,  // selection mask bit: not items reserved for others
  AV_MSG_ITEM_PICKED_UP = 0x100000f4,  // {item id}
  AV_ITEM_TAG_RESERVED = 0xff808080,
  AV_ITEM_TEXT_RESERVED = 2502,
  IT_DROP_END = 20,  // trigger code
};

class AvItemView : public AvAgentView {
 public:
  // The item client's item: its model (an item unknown to it gets none,
  // logged, until Rebuild). Shown at once with its drop sound unless the
  // agent waits for its drop.
  AvItemView(uint32_t agent, uint32_t item);
  ~AvItemView() override;

  uint32_t GetMarkerStyle(bool highlighted, AvMarkerStyle* style) override;
  bool     GetNameTag(AvNameTag* first, AvNameTag* second) override;
  void     Update(float seconds) override;
  bool     RayTest(const GrPoint3& origin, const GrPoint3& direction, float* distance) override;
  bool     Render(bool notVisible, float seconds, CArray<HGrModel>* renderList) override;
  bool     MatchKind(uint32_t mask, float* weight) override;
  void     OnTrigger(IAgentView::CTrigger* trigger) override;

  // Shows the item, falling (animate) or at once.
  void     Drop(bool animate);
  void     SetReservedFor(uint32_t agent);
  uint32_t ReservedFor() const { return m_reservedFor; }
  uint32_t Item() const { return m_item; }
  // The item's model made again (the item changed or became known).
  void     Rebuild();
  void     StartPickUp(uint32_t picker);
  // Destroys the view unless it is being picked up.
  void     Remove();
  // The name suppression from the item's availability and reservation.
  void     RefreshSuppression();
  HModel   MarkerModel() const { return m_marker; }
  HModel   DropModel() const { return m_drop; }

 private:
  void BuildModel();
  void Appear();

  uint32_t m_reservedFor = 0;
  uint32_t m_item;
  HModel   m_drop   = nullptr;
  HModel   m_marker = nullptr;
};

AvItemView* AvItemFind(uint32_t agent);
// The agent's item view waits hidden for its drop.
void     AvItemExpectDrop(uint32_t agent);
bool     AvItemIsExpected(uint32_t agent);
// The item of the agent falls now (its view plays the drop; without a view
// the agent no longer waits).
void     AvItemPlayDrop(uint32_t agent);
// Items that fall when the character dies.
void     AvItemAddDropPair(uint32_t itemAgent, uint32_t ownerAgent);
void     AvItemOwnerDrops(uint32_t ownerAgent);
// The pick-up moment of the picking character (its trigger 16): every item
// it picks up goes, with the sound and UI message 0x100000f4 for the focus
// agent.
void     AvItemCompletePickUps(uint32_t picker);
uint32_t AvItemPickUpCount();
// The focus changed: every item view refreshes its name suppression.
void     AvItemRefreshAll();
void     AvItemShutdown();
// The drop and pick-up sounds of an item type.
uint32_t AvItemDropSound(uint32_t type);
uint32_t AvItemPickUpSound(uint32_t type);
