#pragma once
// The vendor item entry's handler, which the panes' entries derive from.

#include <cstdint>

#include "ov/ui/controls/uictlinstance.h"

enum : int32_t { VN_ITEM_CHILD_IMAGE = 0, VN_ITEM_CHILD_SELECTION = 1, VN_ITEM_CHILD_DESC = 2, VN_ITEM_CHILD_NAME = 3 };
enum : uint32_t {
  VN_ITEM_STYLE_DETAIL    = 0x1000,
  VN_ITEM_STYLE_OWN_FORM  = 0x2000,
  VN_ITEM_MSG_DESELECT    = 70,
  VN_ITEM_MSG_SELECT      = 71,
  VN_ITEM_MSG_FORGET      = 72,
  VN_ITEM_MSG_GET_INFO    = 73,  // result: uint32_t, the item id
  VN_ITEM_MSG_GET_ID      = 74,  // result: uint32_t
  VN_ITEM_MSG_SET_ITEM    = 75,  // data: const uint32_t* {item id}
  VN_ITEM_MSG_SET_QUANTITY = 76, // data: the display quantity
  VN_ITEM_MSG_GET_QUANTITY = 77, // result: uint32_t, the quantity entry's value
  VN_ITEM_NOTIFY_SELECT   = 7,
  VN_ITEM_NOTIFY_ACTIVATE = 8,
};

class CVnItem : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override;
  void OnDestroy() override;
  void OnMouseDown(FrameMouseMsg* mouse) override;
  void OnMouseHover(uint32_t entered) override;
  void OnPlaced(FrameMovedRecord* placed) override;

  virtual void AdjustNameFlags(uint32_t* flags) { (void)flags; }
  virtual void Refresh(bool first);
  virtual void SetTooltip();
  // Derived entries' children, made before and after the base children, and
  // their own form (0: the base form).
  virtual void CreateBefore() {}
  virtual void CreateAfter() {}
  virtual const wchar_t* Form() const { return nullptr; }
  // A derived entry's own messages; true when handled.
  virtual bool OnMessage(uint32_t msgId, void* data, void* result) {
    (void)msgId;
    (void)data;
    (void)result;
    return false;
  }

  void SetItem(uint32_t item);
  // The image's state: marked when the item is worn or held in a weapon set.
  void RefreshImage();
  bool IsDetail() const;

  uint32_t m_item     = 0;
  uint32_t m_quantity = 0;  // 0: the item's own
};

// The class procedure of an entry class made by `create`.
int VnItemDispatch(const FrameMsgHdr* hdr, void* data, void* result, CUiCtlInstance* (*create)());
// The entry's item id (control message 74).
uint32_t VnItemGetItemId(FrameId entry);
uint32_t VnItemGetItemInfo(FrameId entry);
