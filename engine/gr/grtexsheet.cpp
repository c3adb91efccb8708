// Texture sheets: one texture cut at run time into rectangles for many small
// images (glyph pages, impostors). The rectangles come from a binary
// partition whose leaves are free or used; each allocation is handed out as
// a texture handle whose release gives the rectangle back.
#include <cstring>
#include <new>

#include "base/rtl/err.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "engine/gr/grtex2d.h"

namespace {

constexpr uint32_t SHEET_KEY = HandleKey("grts");

// A node is a free leaf, a used leaf or an inner node with both children set: Insert adds children
// in pairs and Release removes them in pairs. The rectangle is half open, with x1 and y1 one past
// the last texel, so the two halves of a cut share a border value without overlapping.
struct SheetNode {
  static constexpr uint32_t GUARD_VALUE = 0x5E7AB1E5;
  uint32_t   guardValue = GUARD_VALUE;
  SheetNode* parent     = nullptr;
  SheetNode* child[2]   = {nullptr, nullptr};
  // A node is cut only while it is free, so an inner node keeps 0 here and is free at once when
  // its children merge.
  uint32_t   used       = 0;
  uint32_t   x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The widest and the highest free leaf below (a free leaf: its own size):
  // a subtree where either is smaller than a request holds no fitting leaf.
  uint32_t fitW = 0, fitH = 0;

  uint32_t Width() const { return x1 - x0; }
  uint32_t Height() const { return y1 - y0; }
  bool     IsLeaf() const { return !child[0] && !child[1]; }
};

void CheckGuard(const SheetNode* node) {
  ASSERTMSG(node->guardValue == SheetNode::GUARD_VALUE, "node->guardValue == Node::GUARD_VALUE");
}

// The rectangle allocator.
class CIGrRectangleSheet {
 public:
  CIGrRectangleSheet(uint32_t width, uint32_t height) : m_pool(POOL_TAG(SheetNode)) {
    m_totalTexels = (uint64_t)width * height;
    m_freeTexels  = m_totalTexels;
    m_root        = m_pool.New();
    m_root->x1    = width;
    m_root->y1    = height;
    m_root->fitW  = width;
    m_root->fitH  = height;
  }
  ~CIGrRectangleSheet() { FreeTree(m_root); }

  // A used leaf of exactly w x h, or none. A trial only answers whether one
  // would be found and changes nothing.
  SheetNode* Insert(uint32_t w, uint32_t h, bool trial);
  void       Release(SheetNode* node);

  uint64_t m_totalTexels;
  uint64_t m_freeTexels;

 private:
  SheetNode* NewChild(SheetNode* parent, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    SheetNode* n = m_pool.New();
    n->parent    = parent;
    n->x0 = x0, n->y0 = y0, n->x1 = x1, n->y1 = y1;
    n->fitW = x1 - x0, n->fitH = y1 - y0;
    return n;
  }
  void FreeTree(SheetNode* root);
  // Recomputes the free sizes from node up to the root after it changed.
  static void Refit(SheetNode* node);

  TPool<SheetNode> m_pool;
  SheetNode*       m_root;
};

// Finds a free leaf, cuts it down to the request, marks it used and refits the path to the root.
// Both sides must be above zero, which the callers check through the texel product. On an empty
// 256x256 sheet a 64x32 request cuts off a 256x32 strip and then 64x32 from its left end; the next
// 64x32 finds the strip by its height and takes x 64 to 128, so images of equal height line up in
// rows.
SheetNode* CIGrRectangleSheet::Insert(uint32_t w, uint32_t h, bool trial) {
  // Depth first with an explicit stack: at an inner node the child whose
  // height equals the request is tried first.
  CArray<SheetNode*> stack;
  stack.Add(m_root);
  while (stack.Count()) {
    SheetNode* node = stack[stack.Count() - 1];
    stack.SetCount(stack.Count() - 1);
    CheckGuard(node);
    // The two sizes may come from different leaves, so passing this test does not promise a fit:
    // free leaves of 10x100 and 100x10 give 100 and 100, yet 50x50 fits neither. Used leaves have
    // 0 in both and drop out here.
    if (w > node->fitW || h > node->fitH)
      continue;
    if (!node->IsLeaf()) {
      ASSERTMSG(node->child[1], "node->child[1]");
      const bool firstLow = h == node->child[0]->Height();
      // The stack is last in, first out, so the preferred child is added second.
      stack.Add(node->child[firstLow ? 1 : 0]);
      stack.Add(node->child[firstLow ? 0 : 1]);
      continue;
    }
    if (node->used || w > node->Width() || h > node->Height())
      continue;
    if (trial)
      return node;
    // A fitting leaf reaches an exact fit after at most two cuts.
    while (w != node->Width() || h != node->Height()) {
      const bool firstChild = node->parent && node->parent->child[0] == node;
      // With the height already right the cut is by width. Otherwise a first child that is too
      // wide is cut by width first, and any other leaf, the root included, by height. A free
      // 100x100 first child asked for 40x30 becomes 40x100 and then 40x30. The request stays in
      // child[0] each time, so the loop goes on there.
      if (h == node->Height() || (firstChild && w != node->Width())) {
        node->child[0] = NewChild(node, node->x0, node->y0, node->x0 + w, node->y1);
        node->child[1] = NewChild(node, node->x0 + w, node->y0, node->x1, node->y1);
      } else {
        node->child[0] = NewChild(node, node->x0, node->y0, node->x1, node->y0 + h);
        node->child[1] = NewChild(node, node->x0, node->y0 + h, node->x1, node->y1);
      }
      node = node->child[0];
    }
    node->used = 1;
    m_freeTexels -= (uint64_t)w * h;
    // The cuts left the free sizes above the leaf out of date; this one walk corrects them all.
    Refit(node);
    return node;
  }
  return nullptr;
}

// Frees the leaf, then merges upward while the sibling is a free leaf too, so releasing the last
// used rectangle folds the tree back into the root. The merge may delete node itself, so the
// caller must drop its pointer.
void CIGrRectangleSheet::Release(SheetNode* node) {
  CheckGuard(node);
  ASSERTMSG(node->IsLeaf(), "!node->child[0] && !node->child[1]");
  if (node->used) {
    m_freeTexels += (uint64_t)node->Width() * node->Height();
    ASSERTMSG(m_freeTexels <= m_totalTexels, "m_freeTexels <= rootWidth * rootHeight");
    node->used = 0;
  }
  // Two free leaves of one parent become one free leaf again.
  while (SheetNode* parent = node->parent) {
    CheckGuard(parent);
    SheetNode* other = parent->child[parent->child[0] == node ? 1 : 0];
    CheckGuard(other);
    if (!other->IsLeaf() || other->used)
      break;
    m_pool.Delete(parent->child[0]);
    m_pool.Delete(parent->child[1]);
    parent->child[0] = parent->child[1] = nullptr;
    node                                 = parent;
  }
  // node is now the topmost merged leaf, still alive, and gets its full size back as free size.
  Refit(node);
}

void CIGrRectangleSheet::Refit(SheetNode* node) {
  for (; node; node = node->parent) {
    if (node->IsLeaf()) {
      node->fitW = node->used ? 0 : node->Width();
      node->fitH = node->used ? 0 : node->Height();
    } else {
      const SheetNode* a = node->child[0];
      const SheetNode* b = node->child[1];
      node->fitW         = a->fitW > b->fitW ? a->fitW : b->fitW;
      node->fitH         = a->fitH > b->fitH ? a->fitH : b->fitH;
    }
  }
}

void CIGrRectangleSheet::FreeTree(SheetNode* root) {
  CArray<SheetNode*> stack;
  stack.Add(root);
  while (stack.Count()) {
    SheetNode* node = stack[stack.Count() - 1];
    stack.SetCount(stack.Count() - 1);
    CheckGuard(node);
    // The children are stacked before the node goes back to the pool, as its pointers must not be
    // read after that.
    if (node->child[0])
      stack.Add(node->child[0]);
    if (node->child[1])
      stack.Add(node->child[1]);
    m_pool.Delete(node);
  }
}

class CIGrTextureSheet;

// Ties one handed-out rectangle to its sheet. Its address is the user value of the owner's release
// callback, so a record in m_allocs must outlive that owner. While the sheet lives, records move
// between m_allocs and m_spare.
struct SheetAlloc {
  CListLink         link;
  SheetNode*        node  = nullptr;
  CIGrTextureSheet* sheet = nullptr;
};

class CIGrTextureSheet : public CHandleObject {
 public:
  CIGrTextureSheet(const Coord2u& dims, GrFormat format, uint32_t flags)
      : m_flags(flags), m_format(format), m_dims(dims), m_rects(dims.x, dims.y) {}
  ~CIGrTextureSheet() override;

  CIGrTexture2dData* Texture();
  HGrTexture         Alloc(const Coord2u& dims, ImgRect* outRect);
  static void        OnRelease(CIGrTexture* owner, uintptr_t user);

  LIST_DECLARE(SheetAlloc, link) m_allocs;
  uint32_t           m_flags;
  GrFormat           m_format;
  Coord2u            m_dims;
  CIGrRectangleSheet m_rects;
  CArray<SheetAlloc*> m_spare;
  HGrTexture         m_texture = nullptr;
};

CIGrTextureSheet::~CIGrTextureSheet() {
  HandleRelease(m_texture);
  for (SheetAlloc* a : m_spare)
    delete a;
  // Live rectangles keep their handles on the texture; their records go
  // when those are released.
  while (SheetAlloc* a = m_allocs.Head()) {
    // A null sheet tells OnRelease to delete the record and leave the destroyed sheet alone.
    m_allocs.Unlink(a);
    a->sheet = nullptr;
    a->node  = nullptr;
  }
}

// Creates the shared texture on first use and keeps it through m_texture. The modification flag is
// added whatever flags the sheet has, since images are blitted in after creation.
CIGrTexture2dData* CIGrTextureSheet::Texture() {
  if (!m_texture) {
    CIGrTexture2dData* data = new CIGrTexture2dData(m_flags | GR_TEXTURE_ENABLE_MODIFICATION);
    m_texture               = HandleCreate(IGrTextureCreateOwner(data, false), "HGrTexture", GR_TEXTURE_KEY);
    if ((m_flags & GR_TEXTURE_CURSOR) && (m_dims.x != 32 || m_dims.y != 32)) {
      LogMsg(2, "Cursor dimensions must be %ux%u", 32u, 32u);
    } else {
      data->m_format = m_format;
      data->m_dims   = m_dims;
      data->m_levels = data->LevelRule(m_dims, 0);
    }
    data->m_ready = true;
    data->MarkChanged();
  }
  return static_cast<CIGrTexture2dData*>(IGrTextureGet(m_texture)->m_data);
}

// Runs from the destructor of the texture owner that Alloc made. The record is kept for a later
// Alloc, which sets its node and sheet afresh.
void CIGrTextureSheet::OnRelease(CIGrTexture*, uintptr_t user) {
  SheetAlloc*       a     = reinterpret_cast<SheetAlloc*>(user);
  CIGrTextureSheet* sheet = a->sheet;
  if (!sheet) {
    delete a;  // the sheet went first
    return;
  }
  sheet->m_rects.Release(a->node);
  sheet->m_allocs.Unlink(a);
  a->node = nullptr;
  sheet->m_spare.Add(a);
}

// An empty request or one that fits no leaf returns null before a record or an owner is made, so a
// failure leaves nothing to undo.
HGrTexture CIGrTextureSheet::Alloc(const Coord2u& dims, ImgRect* outRect) {
  const uint64_t need = (uint64_t)dims.x * dims.y;
  if (!need || m_rects.m_freeTexels < need)
    return nullptr;
  SheetNode* node = m_rects.Insert(dims.x, dims.y, false);
  if (!node)
    return nullptr;
  SheetAlloc* a;
  if (m_spare.Count()) {
    a = m_spare[m_spare.Count() - 1];
    m_spare.SetCount(m_spare.Count() - 1);
  } else {
    a = new SheetAlloc;
  }
  a->node  = node;
  a->sheet = this;
  m_allocs.LinkTail(a);
  if (outRect)
    *outRect = ImgRect{node->x0, node->y0, node->x1, node->y1};
  // Each allocation gets its own owner of the one shared texture, so a release gives back just its
  // own rectangle, and the texture data still has an owner after the sheet drops its handle.
  CIGrTexture* owner = IGrTextureCreateOwner(Texture(), false);
  GrTextureSetReleaseCallback(owner, &CIGrTextureSheet::OnRelease, reinterpret_cast<uintptr_t>(a));
  return HandleCreate(owner, "HGrTexture", GR_TEXTURE_KEY);
}

CIGrTextureSheet* Sheet(HGrTextureSheet sheet) {
  CIGrTextureSheet* s = HandleGet<CIGrTextureSheet>(sheet, SHEET_KEY);
  ASSERTMSG(s, "sheetPtr");
  return s;
}

}  // namespace

HGrTextureSheet IGrTextureSheetCreate(const GrDims& dims, unsigned pixelFormat, uint32_t flags) {
  ASSERTMSG(dims.width && dims.height && dims.width <= IMG_MAX_SIDE && dims.height <= IMG_MAX_SIDE, "dims");
  ASSERTMSG(pixelFormat < GR_FORMATS, "format < GR_FORMATS");
  // The flags are normalised before they are stored, so later tests of m_flags see the added bits.
  // A render target sheet, for example, gains GR_TEXTURE_NO_MIPS, and IGrTextureSheetAllocImage
  // then accepts only 0 or 1 levels.
  CIGrTextureSheet* sheet =
      new CIGrTextureSheet(Coord2u{dims.width, dims.height}, (GrFormat)pixelFormat, IGrTextureNormalizeFlags(flags));
  return HandleCreate(sheet, "HGrTextureSheet", SHEET_KEY);
}

HGrTextureSheet GrTextureSheetCreate(const GrDims& dims) {
  return IGrTextureSheetCreate(dims, GR_FORMAT_ARGB_8888,
                               (uint32_t)DDI_TEXTURE_RENDER_TARGET | (uint32_t)GR_TEXTURE_FORCE_MIP_LEVELS |
                                   GR_TEXTURE_SINGLE_LEVEL);
}

HGrTexture GrTextureSheetAlloc(HGrTextureSheet sheet, const GrDims& dims, ImgRect* outRect) {
  return Sheet(sheet)->Alloc(Coord2u{dims.width, dims.height}, outRect);
}

// The rectangle has the size of dataDims; dims goes only to the blit and must be at least as large
// on both sides. outRect is written only on success.
HGrTexture IGrTextureSheetAllocImage(HGrTextureSheet sheet, const GrDims& dataDims, void* const* bits,
                                     unsigned pixelFormat, const GrDims& dims, unsigned levels, ImgRect* outRect) {
  CIGrTextureSheet* s = Sheet(sheet);
  ASSERTMSG(dataDims.width <= dims.width && dataDims.height <= dims.height,
            "dataDims.x <= dims.x && dataDims.y <= dims.y");
  ASSERTMSG(!levels || !(s->m_flags & GR_TEXTURE_NO_MIPS) || levels == 1, "!mipLevels || levels == 1");
  ImgRect    rect;
  HGrTexture texture = s->Alloc(Coord2u{dataDims.width, dataDims.height}, &rect);
  if (!texture)
    return nullptr;
  IGrTextureBltImmediate(s->Texture(), bits, (GrFormat)pixelFormat, Coord2u{dims.width, dims.height},
                         levels ? levels : 1, rect.x0, rect.y0, ImgRect{0, 0, dataDims.width, dataDims.height});
  if (outRect)
    *outRect = rect;
  return texture;
}

bool GrTextureSheetCanAlloc(HGrTextureSheet sheet, const GrDims& dims) {
  CIGrTextureSheet* s    = Sheet(sheet);
  const uint64_t    need = (uint64_t)dims.width * dims.height;
  if (!need || s->m_rects.m_freeTexels < need)
    return false;
  if (need * 4 >= s->m_rects.m_totalTexels)
    return true;
  return s->m_rects.Insert(dims.width, dims.height, true) != nullptr;
}

// Full means that not one texel is free. A sheet whose free space is split into small leaves is
// not full, yet may refuse a request.
bool GrTextureSheetIsFull(HGrTextureSheet sheet) { return Sheet(sheet)->m_rects.m_freeTexels == 0; }

HGrTexture GrTextureSheetGetTexture(HGrTextureSheet sheet) {
  CIGrTextureSheet* s = Sheet(sheet);
  // Called for its effect: m_texture stays null until Texture() first runs, and the next line
  // needs the handle.
  s->Texture();
  return GrTextureGetHandle(s->m_texture);
}
