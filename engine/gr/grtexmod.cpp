// Changes to modifiable 2-D textures after creation: blits, colour
// adjustment, level removal, alpha unpacking and copies. A change runs at
// once when both textures are ready and idle and the frame's budget allows;
// otherwise it waits in a chain on each texture it involves. Changes reach
// the devices as a whole-texture invalidation or as a dirty rectangle.
// Render targets are textures without bits that the back end draws into.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grtex2d.h"

namespace {

enum : uint32_t {
  MOD_ADJUST       = 1,
  MOD_BLT          = 3,
  MOD_COPY         = 4,
  MOD_REMOVE_LEVEL = 7,
  MOD_UNPACK       = 8,
  DEFAULT_LIMIT    = 60,
  NO_LIMIT         = 0xFFFFFFFF,
};

}  // namespace

// A record's place in the chain of one texture. A null data means the record is not in a chain
// through this link.
struct GrTexLink {
  CIGrTexture2dData* data;
  GrTexMod*          prev;
  GrTexMod*          next;
};

// One queued change. It sits in the target's chain and, for a blit or copy, in the source's chain
// as well, so that later changes to either texture wait their turn behind it.
struct GrTexMod {
  CIGrTexture2dData* source = nullptr;  // one reference
  GrTexLink          linkSource{};
  GrTexLink          linkTarget{};
  uint32_t           type = 0;
  float              adjust[5]{};  // brightness, contrast, hue, saturation, value
  int32_t            x = 0, y = 0;
  int32_t            rect[4]{};  // x0, y0, x1, y1 of the source level
  uint32_t           level = 0, flags = 0;  // blits; flags is also the notify or half flag
};

namespace {

uint32_t                          s_modCount;
uint32_t                          s_modLimit = DEFAULT_LIMIT;
CArray<CIGrTexture2dData*>        s_pendingMods;  // textures with a chain, oldest change first
CArray<CIGrTexture2dData*>        s_dirty;        // textures with an unsent rectangle
uint8_t                           s_slowNoted[2][GR_FORMATS][GR_FORMATS];

bool Contains(const CArray<CIGrTexture2dData*>& list, const CIGrTexture2dData* data) {
  for (CIGrTexture2dData* d : list)
    if (d == data)
      return true;
  return false;
}

// Picks the record's link for this texture. It relies on a record's two textures being different,
// which Blt() asserts.
GrTexLink& LinkOf(GrTexMod* r, CIGrTexture2dData* data) {
  return r->linkTarget.data == data ? r->linkTarget : r->linkSource;
}

void Append(CIGrTexture2dData* data, GrTexMod* r, GrTexLink& link) {
  link = GrTexLink{data, data->m_modTail, nullptr};
  if (data->m_modTail)
    LinkOf(data->m_modTail, data).next = r;
  else
    data->m_modHead = r;
  data->m_modTail = r;
  // A texture that is already listed is moved to the end, so the list keeps one entry per texture.
  if (data->m_inPendingList)
    IGrArrayRemove(&s_pendingMods, data);
  s_pendingMods.Add(data);
  data->m_inPendingList = true;
}

void Unlink(GrTexMod* r, GrTexLink& link) {
  CIGrTexture2dData* data = link.data;
  // A change of one texture has an empty source link, and Discard() passes it here too. Taking a
  // texture whose chain ran empty off s_pendingMods is left to the callers.
  if (!data)
    return;
  if (link.prev) {
    ASSERTMSG(LinkOf(link.prev, data).data == data, "prev->m_linkTarget.data == data");
    LinkOf(link.prev, data).next = link.next;
  } else {
    ASSERTMSG(data->m_modHead == r, "!prev");
    data->m_modHead = link.next;
  }
  if (link.next) {
    ASSERTMSG(LinkOf(link.next, data).data == data, "next->m_linkTarget.data == data");
    LinkOf(link.next, data).prev = link.prev;
  } else {
    ASSERTMSG(data->m_modTail == r, "!next");
    data->m_modTail = link.prev;
  }
  ASSERTMSG(!data->m_modHead || data->m_modTail, "!data->m_modHead || data->m_modTail");
  link = GrTexLink{};
}

// Takes the record out of both chains and deletes it, dropping its source
// reference unless that source is being destroyed.
void Discard(GrTexMod* r, const CIGrTexture2dData* dying) {
  Unlink(r, r->linkTarget);
  Unlink(r, r->linkSource);
  if (r->source && r->source != dying)
    r->source->Drop();
  delete r;
}

void Queue(GrTexMod* r, CIGrTexture2dData* target, CIGrTexture2dData* source) {
  // The caller's record lives on its stack, so the chain gets a copy. The source gains a reference
  // that Discard() gives back, while the target is not held.
  GrTexMod* q = new GrTexMod(*r);
  Append(target, q, q->linkTarget);
  if (source) {
    source->Hold();
    q->source = source;
    Append(source, q, q->linkSource);
  }
  // The devices forget their copy now, before the change has run. When one asks for the texture
  // again, the back end's entry can run the chain first.
  target->MarkChanged();
}

void ClearLevels(void** bits, GrFormat format, const Coord2u& dims, unsigned levels) {
  for (unsigned l = 0; l < levels; ++l)
    memset(bits[l], 0, (size_t)ImgCalcFormatLevelSize(format, dims, l));
}

// Formats the colour adjusters work on.
bool Adjustable(GrFormat format) {
  return !(ImgFmtClassify(format) & IMG_FMT_PALETTED) && format != GR_FORMAT_R_32F && format != GR_FORMAT_A_8 &&
         format != GR_FORMAT_VU_88 && format != GR_FORMAT_DXTA && format != GR_FORMAT_DXTN;
}

void ApplyCopy(CIGrTexture2dData* t, CIGrTexture2dData* s) {
  // The source may have given up its texels after a transfer, so they are brought back before
  // being read.
  s->RestoreBits();
  FREE(t->m_bits);
  t->m_bits   = nullptr;
  t->m_format = s->m_format;
  t->m_dims   = s->m_dims;
  t->m_valid  = s->m_valid;
  // The level count follows the target's own rule and can differ from the source's. If the source
  // has 1 level and the target 5, level 0 is copied below and levels 1 to 4 are generated.
  t->m_levels = s->m_dims.x ? t->LevelRule(s->m_dims, 0) : 0;
  if (s->m_bits) {
    t->m_bits           = ImgMemAlloc(t->m_format, t->m_dims, t->m_levels, nullptr);
    const unsigned copy = s->m_levels < t->m_levels ? s->m_levels : t->m_levels;
    ImgBltLevels(t->m_bits, nullptr, t->m_format, nullptr, s->m_bits, nullptr, s->m_format, nullptr, t->m_dims, copy, 0,
                 nullptr);
    if (copy < t->m_levels)
      ImgMipGenerate(t->m_bits, t->m_format, &t->m_dims, nullptr, copy, t->m_levels);
  }
  // Set even when the source has no bits. This is why a copy may run on a target that is not
  // ready.
  t->m_ready = true;
  t->MarkChanged();
}

void ApplyBlt(CIGrTexture2dData* t, CIGrTexture2dData* s, const GrTexMod& r) {
  ASSERTMSG(t->m_ready, "m_ready");
  if (!s->m_valid)
    return;
  s->RestoreBits();
  ASSERTMSG(s->m_ready, "source.m_ready");
  if (!s->m_bits) {
    LogMsg(2, "ProcessBlt(): Source holds no level data");
    return;
  }
  // Noted before the allocation, since bits made here call for a full invalidation at the end and
  // not a rectangle.
  const bool hadBits = t->m_bits != nullptr;
  if (!hadBits && t->m_levels) {
    t->m_bits = ImgMemAlloc(t->m_format, t->m_dims, t->m_levels, nullptr);
    // New memory is cleared unless the rectangle has exactly the target's size. The subtraction is
    // done in 64 bits because a right edge of INT32_MAX with a negative left edge overflows 32.
    // The INT32_MAX rectangle of GrTextureBltAll() differs from the sides, so there the levels are
    // cleared too.
    if ((int64_t)r.rect[2] - r.rect[0] != t->m_dims.x || (int64_t)r.rect[3] - r.rect[1] != t->m_dims.y)
      ClearLevels(t->m_bits, t->m_format, t->m_dims, t->m_levels);
  }
  if (r.level >= s->m_levels || !t->m_levels) {
    LogMsg(2, "ProcessBlt(): Level offset beyond available level data");
    return;
  }
  // Clip: a position or rectangle corner before 0 moves the other one on.
  const Coord2u sd = s->LevelDims(r.level);
  int64_t       x = r.x, y = r.y, x0 = r.rect[0], y0 = r.rect[1], x1 = r.rect[2], y1 = r.rect[3];
  // Example: a corner at -2 placed at x = -5 first becomes corner 0 at -3, then corner 3 at 0.
  // Source column 3 thus lands in target column 0, the same offset of -3 as asked for.
  if (x0 < 0) {
    x -= x0;
    x0 = 0;
  }
  if (y0 < 0) {
    y -= y0;
    y0 = 0;
  }
  if (x < 0) {
    x0 -= x;
    x = 0;
  }
  if (y < 0) {
    y0 -= y;
    y = 0;
  }
  // Keeps the room left in the target from going negative. A position past the edge leaves a width
  // of 0, which the test below reports as outside.
  if (x > t->m_dims.x)
    x = t->m_dims.x;
  if (y > t->m_dims.y)
    y = t->m_dims.y;
  if (x1 > sd.x)
    x1 = sd.x;
  if (y1 > sd.y)
    y1 = sd.y;
  if (x1 > x0 + (t->m_dims.x - x))
    x1 = x0 + (t->m_dims.x - x);
  if (y1 > y0 + (t->m_dims.y - y))
    y1 = y0 + (t->m_dims.y - y);
  if (x0 >= x1 || y0 >= y1) {
    LogMsg(2, "ProcessBlt(): Rectangle entirely outside bounds");
    return;
  }
  // Level n of the target takes level r.level + n of the source, so the count ends with whichever
  // runs out first: from level 1 of a five-level source at most 4 are copied.
  const unsigned rest   = s->m_levels - r.level;
  const unsigned levels = rest < t->m_levels ? rest : t->m_levels;
  unsigned       passes = 1;
  // When the blit replaces the whole of the target, levels beyond the source's last one are
  // generated anew. A partial blit writes the shared levels and leaves the rest as they are.
  if (t->m_dims.x == sd.x && t->m_dims.y == sd.y && x0 == 0 && y0 == 0 && x1 == sd.x && y1 == sd.y) {
    ImgBltLevels(t->m_bits, nullptr, t->m_format, nullptr, s->m_bits + r.level, nullptr, s->m_format, nullptr, sd,
                 levels, r.flags, &passes);
    if (levels < t->m_levels)
      ImgMipGenerate(t->m_bits, t->m_format, &t->m_dims, nullptr, levels, t->m_levels);
  } else {
    ImgBlt(t->m_bits, nullptr, t->m_format, Coord2u{(uint32_t)x, (uint32_t)y}, t->m_dims, nullptr,
           s->m_bits + r.level, nullptr, s->m_format, ImgRect{(uint32_t)x0, (uint32_t)y0, (uint32_t)x1, (uint32_t)y1},
           sd, nullptr, levels, r.flags, &passes);
  }
  if (passes > 1)
    IGrTextureNoteSlowBlt("ProcessBlt()", t->m_format, s->m_format, r.flags);
  // Fresh bits invalidate the whole texture. A blit from level 0 reports its clipped rectangle in
  // target texels, and one from a higher level reports the full sides.
  if (!hadBits)
    t->MarkChanged();
  else if (r.level)
    t->MarkDirty(0, 0, t->m_dims.x, t->m_dims.y);
  else
    t->MarkDirty((uint32_t)x, (uint32_t)y, (uint32_t)(x + (x1 - x0)), (uint32_t)(y + (y1 - y0)));
  // Blits without bit 0 in their flags cost nothing. With it, a source with a side above 64 costs
  // 10, so six from a 128 x 32 texture use up the default limit of 60.
  if (r.flags & 1)
    s_modCount += (s->m_dims.x > 64 || s->m_dims.y > 64) ? 10 : 1;
}

void ApplyRemoveLevel(CIGrTexture2dData* t, bool notify) {
  Coord2u block;
  ImgFmtGetBlockSize(&block, t->m_format);
  // A side that is down to one block cannot be halved, so an 8 x 4 DXT1 texture keeps its levels
  // although its width could still shrink.
  if (t->m_levels <= 1 || t->m_dims.x == block.x || t->m_dims.y == block.y) {
    LogMsg(2, "ProcessRemoveLevel(): Attempted to remove last level");
    return;
  }
  const Coord2u dims = {t->m_dims.x > 1 ? t->m_dims.x / 2 : 1, t->m_dims.y > 1 ? t->m_dims.y / 2 : 1};
  // Count and sides are set to their new values first, because the resize below is given the
  // layout that is to remain.
  --t->m_levels;
  t->m_dims = dims;
  if (t->m_bits)
    t->m_bits = ImgMemResize(t->m_bits, t->m_format, dims, t->m_levels);
  if (notify)
    t->MarkChanged();
}

void Apply(const GrTexMod& r, CIGrTexture2dData* t, CIGrTexture2dData* s) {
  // Handled before the validity test, as a copy replaces the target's format, sides and validity
  // with the source's.
  if (r.type == MOD_COPY) {
    ApplyCopy(t, s);
    return;
  }
  if (!t->m_valid)
    return;
  ASSERTMSG(t->m_flags & GR_TEXTURE_ENABLE_MODIFICATION, "m_flags & GR_TEXTURE_ENABLE_MODIFICATION");
  ASSERTMSG(!t->IsRenderTarget(), "!IsRenderTarget()");
  switch (r.type) {
    case MOD_ADJUST: {
      ImgAdjMatrix m;
      ImgAdjIdentity(&m);
      // Each matrix step is skipped at its neutral values, 0 for brightness and hue and 1 for the
      // others, so an all-neutral change leaves the identity.
      if (r.adjust[0] != 0 || r.adjust[1] != 1)
        ImgAdjBrightnessContrast(r.adjust[0], r.adjust[1], &m);
      if (r.adjust[2] != 0 || r.adjust[3] != 1 || r.adjust[4] != 1)
        ImgAdjHueSaturation(r.adjust[2], r.adjust[3], r.adjust[4], &m);
      if (t->m_bits && Adjustable(t->m_format))
        ImgAdjApply(t->m_bits, t->m_format, t->m_dims, t->m_levels, &m);
      // The texture is marked and the budget charged even when the format cannot be adjusted or
      // there are no bits.
      t->MarkDirty(0, 0, t->m_dims.x, t->m_dims.y);
      ++s_modCount;
      break;
    }
    case MOD_UNPACK:
      if (t->m_bits)
        ImgUnpack(t->m_bits, t->m_format, &t->m_dims, t->m_levels, r.flags);
      t->MarkDirty(0, 0, t->m_dims.x, t->m_dims.y);
      ++s_modCount;
      break;
    case MOD_REMOVE_LEVEL: ApplyRemoveLevel(t, r.flags != 0); break;
    case MOD_BLT: ApplyBlt(t, s, r); break;
    default: ASSERT_NO_DEFAULT(r.type);
  }
}

// Tested before a change and not against its cost, so one change may overshoot: at 59 a blit
// costing 10 still runs and leaves 69.
bool BudgetLeft() { return s_modCount < s_modLimit; }

// The texture a handle names, made exclusive to the handle for a change.
CIGrTexture2dData* Modifiable(HGrTexture texture) {
  CIGrTexture* owner = IGrTextureGet(texture);
  ASSERTMSG(owner, "texturePtr");
  ASSERTMSG(IGrTextureGetType(owner) == DDI_TEXTURE_2D, "IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D");
  // Must come before m_data is read, since it can give the owner a copy of its own when other
  // handles share the data.
  IGrTextureMakeWritable(owner);
  CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(owner->m_data);
  ASSERTMSG(data->m_flags & GR_TEXTURE_ENABLE_MODIFICATION, "data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
  return data;
}

// A change of one texture: at once when it is idle (and, unless the change
// ignores it, within the budget), else queued.
void Submit(GrTexMod& r, CIGrTexture2dData* t, bool budgeted) {
  // A non-empty chain forces queueing even with budget left, or this change would overtake earlier
  // ones.
  if (!t->m_modHead && t->m_ready && (!budgeted || BudgetLeft()))
    Apply(r, t, nullptr);
  else
    Queue(&r, t, nullptr);
}

int32_t ToInt(float f) {
  // The negated comparison is also true for NaN, which a plain "f <= limit" would let through to
  // the cast. Values beyond 2^30 either way are cut to it, and the cast drops fractions: 2.9 gives
  // 2.
  if (!(f > -1073741824.0f))
    return f < 0 ? -1073741824 : 0;  // NaN gives 0
  return f < 1073741824.0f ? (int32_t)f : 1073741824;
}

}  // namespace

void CIGrTexture2dData::MarkChanged() {
  // The devices are told once. Until the flag is cleared, further changes add nothing, as no
  // device holds a copy to go stale.
  if (m_changed)
    return;
  m_changed = true;
  // A rectangle still waiting is dropped, since the whole texture will be fetched again.
  if (m_inDirtyList) {
    IGrArrayRemove(&s_dirty, this);
    m_inDirtyList = false;
  }
  IGrIdForget(m_type, m_id);
}

void CIGrTexture2dData::MarkDirty(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  // With the whole texture already invalid, a rectangle would say nothing new.
  if (m_changed)
    return;
  if (!m_inDirtyList) {
    m_dirty[0] = x0, m_dirty[1] = y0, m_dirty[2] = x1, m_dirty[3] = y1;
    s_dirty.Add(this);
    m_inDirtyList = true;
    return;
  }
  // Later rectangles widen the one kept, so two small changes in opposite corners end up as the
  // full texture.
  m_dirty[0] = x0 < m_dirty[0] ? x0 : m_dirty[0];
  m_dirty[1] = y0 < m_dirty[1] ? y0 : m_dirty[1];
  m_dirty[2] = x1 > m_dirty[2] ? x1 : m_dirty[2];
  m_dirty[3] = y1 > m_dirty[3] ? y1 : m_dirty[3];
}

void IGrTextureFlushDirtyRects() {
  for (CIGrTexture2dData* data : s_dirty) {
    IGrIdNotifyTextureRegion(data->m_id, data->m_dirty);
    // With the flag cleared, the next MarkDirty() starts a new rectangle and does not widen the
    // one just sent.
    data->m_inDirtyList = false;
  }
  s_dirty.SetCount(0);
}

// The lists hold plain pointers, so a texture must be taken off both before its memory goes.
void IGrTextureLeaveLists(CIGrTexture2dData* data) {
  if (data->m_inDirtyList)
    IGrArrayRemove(&s_dirty, data);
  if (data->m_inPendingList)
    IGrArrayRemove(&s_pendingMods, data);
  data->m_inDirtyList = data->m_inPendingList = false;
}

// Runs the chain of one texture, and of the textures it depends on, until it is empty or blocked.
// With budget set it stops at the frame's limit and does not wait for loads. Without it, loads are
// finished on the spot and the limit is ignored.
void IGrTextureProcessChain(CIGrTexture2dData* first, bool budget) {
  if (!first->m_modHead)
    return;
  // Depth first without recursion: a record that is not yet first in the
  // other texture's chain sends us there first; after a record is applied
  // the other texture may move on.
  CArray<CIGrTexture2dData*> stack, blocked;
  // Each entry on the stack owns one reference, given back when it is popped, since applying a
  // record can drop the last other one.
  first->Hold();
  stack.Add(first);
  while (stack.Count()) {
    CIGrTexture2dData* t    = stack[stack.Count() - 1];
    bool               stop = !t->m_modHead || (budget && !BudgetLeft());
    if (!stop && !t->m_ready && !budget)
      t->FinishLoad();
    // Read after FinishLoad(), which may itself have changed the chain.
    GrTexMod* r = t->m_modHead;
    // A texture that is not ready can take part in one case: as the target of a copy, which
    // overwrites it entirely.
    if (!stop && r && !t->m_ready && !(r->type == MOD_COPY && r->linkTarget.data == t))
      stop = true;
    CIGrTexture2dData* o = nullptr;
    if (!stop && r) {
      o = r->linkTarget.data == t ? r->source : r->linkTarget.data;
      // A record may run when it heads both chains. Otherwise the other texture has older changes,
      // and it goes on the stack to work those off first.
      if (o && o->m_modHead != r) {
        // A texture already on the stack or known to be blocked is not entered again, which keeps
        // two textures waiting for each other from looping for ever.
        if (!Contains(stack, o) && !Contains(blocked, o)) {
          o->Hold();
          stack.Add(o);
          continue;
        }
        stop = true;
      } else if (o && !o->m_ready && !(r->type == MOD_COPY && r->linkTarget.data == o)) {
        if (!budget) {
          o->FinishLoad();
          if (t->m_modHead != r || o->m_modHead != r)
            continue;  // the load moved the chains on
        }
        stop = !o->m_ready;
      }
    }
    if (stop || !r) {
      // Remembered so that textures further down the stack do not send the walk here again.
      if (r)
        blocked.Add(t);
      if (!t->m_modHead && t->m_inPendingList) {
        IGrArrayRemove(&s_pendingMods, t);
        t->m_inPendingList = false;
      }
      stack.SetCount(stack.Count() - 1);
      t->Drop();
      continue;
    }
    ASSERTMSG(r->linkTarget.data->m_modHead == r, "m_linkTarget.data->m_modHead == this");
    ASSERTMSG(!r->linkSource.data || r->linkSource.data->m_modHead == r,
              "!m_linkSource.data || (m_linkSource.data->m_modHead == this)");
    // The record may hold the other texture's last reference (a source
    // whose handles are closed): keep it past the record's end.
    if (o)
      o->Hold();
    Apply(*r, r->linkTarget.data, r->source);
    Discard(r, nullptr);
    // The reference taken above passes to the stack entry. When the texture is on the stack
    // already, it is given back instead.
    if (o && !Contains(stack, o))
      stack.Add(o);
    else if (o)
      o->Drop();
  }
}

void IGrTextureDropChain(CIGrTexture2dData* data) {
  // Unlinking repairs the other texture's chain too, so blits between this texture and others
  // disappear from both sides.
  while (GrTexMod* r = data->m_modHead)
    Discard(r, data);
}

void IGrTextureDiscardUnseen(CIGrTexture2dData* data) {
  // Works from the newest record back. A change to this texture goes, and so does one into another
  // texture that has no owner and for which it is the last change. The first record that fails
  // this ends the walk, because the older changes may feed it.
  while (GrTexMod* r = data->m_modTail) {
    CIGrTexture2dData* target = r->linkTarget.data;
    if (target != data && (target->m_ownerCount || target->m_modTail != r))
      break;
    Discard(r, nullptr);
  }
  if (!data->m_modHead && data->m_inPendingList) {
    IGrArrayRemove(&s_pendingMods, data);
    data->m_inPendingList = false;
  }
}

void IGrTextureQueueCopy(CIGrTexture2dData* target, CIGrTexture2dData* source) {
  GrTexMod r;
  r.type = MOD_COPY;
  // Needs just the source to be idle and ready: the target's old content is replaced, so its state
  // does not matter. Copies are not counted in the budget either.
  if (!source->m_modHead && source->m_ready)
    ApplyCopy(target, source);
  else
    Queue(&r, target, source);
}

void IGrTextureUpdateModifications() {
  // Works on a held snapshot, because running a chain removes textures from s_pendingMods and may
  // drop their last reference.
  CArray<CIGrTexture2dData*> work;
  for (CIGrTexture2dData* d : s_pendingMods) {
    d->Hold();
    work.Add(d);
  }
  for (CIGrTexture2dData* d : work) {
    if (BudgetLeft())
      IGrTextureProcessChain(d, true);
    d->Drop();
  }
}

void IGrTextureResetModificationCount() { s_modCount = 0; }

// Changes the limit alone. The count so far stays, and changes already queued wait for the next
// pass.
void GrTextureSetModificationLimit(bool throttle) { s_modLimit = throttle ? DEFAULT_LIMIT : NO_LIMIT; }

void IGrTextureNoteSlowBlt(const char* where, GrFormat dest, GrFormat source, uint32_t flags) {
  // One flag per pair of formats, in one of two tables chosen by the caller's first letter, so a
  // repeated conversion logs once. Formats out of range share entry 0.
  uint8_t& noted = s_slowNoted[where[0] == 'D'][dest < GR_FORMATS ? dest : 0][source < GR_FORMATS ? source : 0];
  if (noted)
    return;
  noted = 1;
  LogMsg(1, "%s converts format %u to %u in two passes (flags %#x)", where, (unsigned)source, (unsigned)dest, flags);
}

void GrTextureAdjustColor(HGrTexture texture, float brightness, float contrast, float hue, float saturation,
                          float value) {
  CIGrTexture2dData* t = Modifiable(texture);
  GrTexMod           r;
  r.type      = MOD_ADJUST;
  r.adjust[0] = brightness, r.adjust[1] = contrast, r.adjust[2] = hue, r.adjust[3] = saturation, r.adjust[4] = value;
  Submit(r, t, true);
}

void GrTextureUnpackAlpha(HGrTexture texture, unsigned half) {
  CIGrTexture2dData* t = Modifiable(texture);
  GrTexMod           r;
  r.type  = MOD_UNPACK;
  r.flags = half ? 1 : 0;
  Submit(r, t, true);
}

void GrTextureRemoveLevel(HGrTexture texture, bool notify) {
  CIGrTexture2dData* t = Modifiable(texture);
  GrTexMod           r;
  r.type  = MOD_REMOVE_LEVEL;
  r.flags = notify ? 1 : 0;
  // Not held to the budget, as a removal does not add to the count either. It still queues behind
  // earlier changes.
  Submit(r, t, false);
}

static void Blt(HGrTexture dest, int32_t x, int32_t y, HGrTexture source, const int32_t rect[4], uint32_t level,
                uint32_t flags) {
  ASSERTMSG(dest, "destPtr");
  ASSERTMSG(source, "sourcePtr");
  // Made writable before the two are compared: if both handles named one shared texture, the
  // destination can have its own copy by the time of the assertion.
  CIGrTexture2dData* t = Modifiable(dest);
  CIGrTexture2dData* s = IGrTexture2dGet(source);
  ASSERTMSG(!t->IsRenderTarget(), "!target->IsRenderTarget()");
  ASSERTMSG(!s->IsRenderTarget(), "!source || !source->IsRenderTarget()");
  ASSERTMSG(t != s, "target != source");
  GrTexMod r;
  r.type = MOD_BLT;
  r.x = x, r.y = y;
  memcpy(r.rect, rect, sizeof(r.rect));
  r.level = level, r.flags = flags;
  // The source must be idle as well, or the blit would read it without the changes still queued
  // for it.
  if (!t->m_modHead && t->m_ready && !s->m_modHead && s->m_ready && BudgetLeft())
    Apply(r, t, s);
  else
    Queue(&r, t, s);
}

void GrTextureBlt(HGrTexture dest, const GrPoint2& destPos, HGrTexture source, const MathRect& sourceRect,
                  uint32_t passValue, uint32_t flags) {
  const int32_t rect[4] = {ToInt(sourceRect.x0), ToInt(sourceRect.y0), ToInt(sourceRect.x1), ToInt(sourceRect.y1)};
  Blt(dest, ToInt(destPos.x), ToInt(destPos.y), source, rect, passValue, flags);
}

void GrTextureBltAll(HGrTexture dest, const GrPoint2& destPos, HGrTexture source, unsigned blend) {
  const int32_t rect[4] = {0, 0, INT32_MAX, INT32_MAX};  // level 0 whole, clipped when applied
  Blt(dest, ToInt(destPos.x), ToInt(destPos.y), source, rect, 0, blend);
}

// Writes at once, past the chain and the budget. Nothing is clipped here, so the caller's
// rectangle must fit both the image and the target.
void IGrTextureBltImmediate(CIGrTexture2dData* t, void* const* bits, GrFormat format, const Coord2u& dims,
                            unsigned levels, uint32_t x, uint32_t y, const ImgRect& rect) {
  ASSERTMSG(t->m_ready, "m_ready");
  if (t->IsRenderTarget() || !t->m_levels)
    return;  // the back end draws into render targets
  if (!t->m_bits) {
    t->m_bits = ImgMemAlloc(t->m_format, t->m_dims, t->m_levels, nullptr);
    ClearLevels(t->m_bits, t->m_format, t->m_dims, t->m_levels);
    // With the texture marked as changed, the MarkDirty() at the end has no effect. It matters
    // when the bits existed before.
    t->MarkChanged();
  }
  const unsigned n = levels < t->m_levels ? levels : t->m_levels;
  unsigned passes  = 1;
  ImgBlt(t->m_bits, nullptr, t->m_format, Coord2u{x, y}, t->m_dims, nullptr, bits, nullptr, format, rect, dims, nullptr,
         n, 0, &passes);
  if (passes > 1)
    IGrTextureNoteSlowBlt("ProcessBlt()", t->m_format, format, 0);
  t->MarkDirty(x, y, x + (rect.x1 - rect.x0), y + (rect.y1 - rect.y0));
}

HGrTexture GrTextureCreateRenderTargetEx(const GrDims& dims, unsigned pixelFormat, bool extra) {
  ASSERTMSG(pixelFormat < GR_FORMATS, "format < GR_FORMATS");
  ASSERTMSG(dims.width && dims.height && dims.width <= IMG_MAX_SIDE && dims.height <= IMG_MAX_SIDE, "dims");
  uint32_t flags = (uint32_t)DDI_TEXTURE_RENDER_TARGET | (uint32_t)GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_SINGLE_LEVEL;
  if (extra)
    flags |= GR_TEXTURE_TARGET_EXTRA;
  CIGrTexture2dData* data  = new CIGrTexture2dData(flags);
  CIGrTexture*       owner = IGrTextureCreateOwner(data, true);
  data->m_format           = (GrFormat)pixelFormat;
  data->m_dims             = Coord2u{dims.width, dims.height};
  data->m_levels           = 1;
  // Ready from the start: there is no file to wait for and no bits to fill.
  data->m_ready            = true;
  data->MarkChanged();
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  return HandleCreate(owner, "HGrTexture", GR_TEXTURE_KEY);
}

HGrTexture GrTextureCreateRenderTarget(const GrDims& dims, bool alpha) {
  return GrTextureCreateRenderTargetEx(dims, alpha ? GR_FORMAT_ARGB_8888 : GR_FORMAT_XRGB_8888, false);
}

void GrTextureResizeRenderTarget(HGrTexture texture, const GrDims& dims, unsigned pixelFormat) {
  CIGrTexture2dData* data = IGrTexture2dGet(texture);
  ASSERTMSG(data->m_flags & DDI_TEXTURE_RENDER_TARGET, "data->GetFlags() & DDI_TEXTURE_RENDER_TARGET");
  ASSERTMSG(pixelFormat < GR_FORMATS, "format < GR_FORMATS");
  ASSERTMSG(dims.width && dims.height && dims.width <= IMG_MAX_SIDE && dims.height <= IMG_MAX_SIDE, "dims");
  data->m_dims   = Coord2u{dims.width, dims.height};
  data->m_format = (GrFormat)pixelFormat;
  // Cleared so that MarkChanged() does not return early. The devices are told about the new size
  // even if an earlier change was still marked.
  data->m_changed = false;
  data->MarkChanged();
}
