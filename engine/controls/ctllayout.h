#pragma once
// The layout builder: a tree of columns, rows, child frames and spaces that
// measures and places the children of one frame; and the record every
// engine control keeps, holding its layout.
#include "engine/controls/controls.h"

namespace Ui {

class CLayout {
 public:
  enum : uint32_t { DIMS_MAX = 1, DIMS_MIN = 2, DIMS_FIXED = 4, KEEP_SPACE = 8 };
  enum : uint32_t { DIMS_TYPE_MAX = 0, DIMS_TYPE_MIN = 1, DIMS_TYPE_FIXED = 2 };
  enum : uint32_t { CODE_COLUMN = 0, CODE_FRAME = 1, CODE_SPACE = 2, CODE_ROW = 3 };
  enum : uint32_t { HORIZONTAL_MASK = 0x2E, VERTICAL_MASK = 0x53 };
  // Placement arguments: horizontal 0 left, 1 centre, 2 right, 3 fill;
  // vertical 0 top, 1 centre, 2 bottom, 3 fill.
  enum : unsigned { PLACE_START = 0, PLACE_CENTRE = 1, PLACE_END = 2, PLACE_FILL = 3 };

  struct SizeNode {
    uintptr_t value;  // child code of a frame
    float     size;   // size of a space
    float     dims[2];
    uint32_t  flags;
    float     margins[4];  // left, bottom, right, top
    uint32_t  m_marginFlags;
    uint32_t  m_nodeType;

    virtual ~SizeNode() = default;
    // A 0 of DIMS_TYPE_MAX means unbounded.
    virtual void SetDims(float width, float height, uint32_t dimsType);
    virtual void SetMargins(float left, float bottom, float right, float top);
    virtual void SetKeepSpaceWhenHidden(bool keep);
  };

  CLayout() = default;
  virtual ~CLayout();
  CLayout(const CLayout&) = delete;
  CLayout& operator=(const CLayout&) = delete;
  // Clears the horizontal flags unless consuming horizontally, likewise
  // the vertical ones.
  virtual uint32_t FilterSpaceFlags(uint32_t flags) const;

  FrameId            m_frameId = 0;
  CArray<SizeNode*>  m_nodes{64};
};

}  // namespace Ui

void                    CLayoutClear(Ui::CLayout* layout);
void                    CLayoutSetFrame(Ui::CLayout* layout, FrameId frameId);
Ui::CLayout::SizeNode*  CLayoutBeginColumn(Ui::CLayout* layout, unsigned hPlace, unsigned vPlace, bool consume);
Ui::CLayout::SizeNode*  CLayoutBeginRow(Ui::CLayout* layout, unsigned hPlace, unsigned vPlace, bool consume);
Ui::CLayout::SizeNode*  CLayoutAddFrame(Ui::CLayout* layout, int32_t childCode, unsigned hPlace, unsigned vPlace,
                                        bool consume);
Ui::CLayout::SizeNode*  CLayoutAddSpace(Ui::CLayout* layout, float size, unsigned hPlace, unsigned vPlace);
void                    CLayoutEnd(Ui::CLayout* layout);
// Available sizes of 0 are unbounded.
void                    CLayoutMeasure(const Ui::CLayout* layout, FramePoint* out, const FramePoint& available);
void                    CLayoutArrange(const Ui::CLayout* layout, MathRect* rect);

// The record of an engine control: created on FRAME_MSG_CREATE and deleted
// on FRAME_MSG_DESTROY, kept in the frame's class parameter.
class CCtlInstance {
 public:
  explicit CCtlInstance(FrameId frameId) : m_frameId(frameId) { CLayoutSetFrame(&m_layout, frameId); }
  virtual ~CCtlInstance() = default;
  virtual void BuildLayout(Ui::CLayout* layout) { (void)layout; }

  FrameId     m_frameId;
  Ui::CLayout m_layout;
};

CCtlInstance* CtlInstanceGet(const FrameMsgHdr* hdr);
// Frame messages 51 and 52 answered by the instance's layout; true when
// the message was handled (its result is in *ret).
bool CtlInstanceLayoutMessage(const FrameMsgHdr* hdr, void* data, void* result, int* ret);
