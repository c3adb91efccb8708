// The model interface: queries on the shared records, linking children to
// action points, and the opacity that linked children follow.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/model/mdlint.h"
#include "engine/model/mdltex.h"

namespace {

// ModelGetCollisionRadius looks up the collision centre under this action point key and accepts
// the skeleton only when exactly one point carries it.
constexpr uint32_t COLLISION_KEY = 0x64B0B3FA;

// The same lookup as ModelGet under a different assertion text, so a bad handle passed as the
// child of a link can be told from other bad handles.
CModel* LinkGet(HModel model) {
  CModel* m = HandleGet<CModel>(model, MODEL_HANDLE_KEY);
  ASSERTMSG(m, "iLink");
  return m;
}

// The first action point with the key, or -1.
int FindSlot(const CModel* m, uint32_t key) {
  // Shared skeleton points and the model's own slots are matched by index. Stopping at the shorter
  // list keeps a returned index good for both.
  const auto& points = m->m_skel->actionPoints;
  for (size_t i = 0; i < points.size() && i < m->m_actionPoints.size(); ++i)
    if (points[i].key == key)
      return (int)i;
  return -1;
}

// Passes a new target down through the children that follow opacity. A model that already has the
// value ends the walk at that branch, so nothing below it is visited.
void SetTarget(CModel* m, uint32_t value) {
  if (!(m->flags & MDLI_VALID) || value == m->opacityTarget)
    return;
  m->opacityTarget = value;
  m->flags |= MDLI_OPACITY_CHANGED | MDLI_DIRTY;
  for (MdlAttachSlot& slot : m->m_actionPoints)
    for (HModel child : slot.children) {
      CModel* c = ModelGet(child);
      if (c->flags & MDLI_FOLLOW_OPACITY)
        SetTarget(c, value);
    }
}

// Drops the child's link (its slot entry and the parent's reference).
void Detach(CModel* parent, MdlAttachSlot* slot, size_t index) {
  // The handle is copied out first because the erase below removes the slot's entry, while the
  // child is still written to afterwards.
  HModel  held  = slot->children[index];
  CModel* child = ModelGet(held);
  ModelBindMeshEmitters(child, parent, false);
  slot->children.erase(slot->children.begin() + (ptrdiff_t)index);
  child->flags &= ~(MDLI_LINKED | MDLI_LINK_VALID | MDLI_LINK_8 | MDLI_FOLLOW_ACTION | MDLI_FOLLOW_OPACITY);
  child->flags |= MDLI_DIRTY;
  child->linkParent = nullptr;
  --parent->linkCount;
  // Closed last: this may be the final reference to the child, so nothing may touch it after this.
  HandleClose(held);
}

}  // namespace

// Later children in the slot move down by one. With three children, detaching index 1 puts the old
// index 2 at 1, so a forward loop must not advance after a call. Neither index is checked.
void ModelDetachAt(CModel* parent, size_t slot, size_t index) { Detach(parent, &parent->m_actionPoints[slot], index); }

void ModelBindMeshEmitters(CModel* child, const CModel* parent, bool bind) {
  // The parent's geosets are its first submodels; a parent without them
  // (or showing the placeholder) binds nothing.
  uint32_t count = (parent->flags & MDLI_VALID) && parent->m_grModel ? (uint32_t)parent->m_geom->geosets.size() : 0;
  if (!count)
    return;
  // An identity list: three geosets give 0, 1, 2.
  std::vector<uint32_t> submodels(count);
  for (uint32_t i = 0; i < count; ++i)
    submodels[i] = i;
  for (const MdlCloudEmitter& e : child->m_geom->cloudEmitters)
    if (e.Kind() == 2 && e.cloud < child->clouds.size())  // the mesh kind
      GrCloudSetEmitterModel(child->clouds[e.cloud], e.indexInCloud, bind ? parent->m_grModel : nullptr, count,
                             submodels.data());
}

CModel* ModelGet(HModel model) {
  CModel* m = HandleGet<CModel>(model, MODEL_HANDLE_KEY);
  ASSERTMSG(m, "iModel");
  return m;
}

bool     ModelIsValid(HModel model) { return (ModelGet(model)->flags & MDLI_VALID) != 0; }
bool     ModelIsPosed(HModel model) { return (ModelGet(model)->flags & MDLI_POSED) != 0; }
uint32_t ModelGetFlags(HModel model) { return ModelGet(model)->m_geom->headerFlags; }
uint32_t ModelGetSkeletonFlags(HModel model) { return ModelGet(model)->m_skel->skeletonWord; }
uint32_t ModelGetSkeletonValue(HModel model) { return ModelGet(model)->m_skel->linkKey; }

// A stored scale of zero reads as 1, so callers can multiply or divide by the result.
float ModelGetSkeletonScale(HModel model) {
  float scale = ModelGet(model)->m_skel->scale;
  return scale == 0 ? 1.0f : scale;
}

void ModelGetFileName(HModel model, unsigned maxChars, wchar_t* out) {
  ASSERTMSG(out, "filename");
  CModel* m = ModelGet(model);
  StrCopy(out, m->m_skel->name.c_str(), maxChars);
}

void ModelGetBoundCylinder(HModel model, unsigned index, float* radius, float* top, float* bottom) {
  CModel* m = ModelGet(model);
  ASSERTMSG(index < 3, "index < 3");
  const MdlCylinder& c = m->m_skel->cylinders[index];
  if (radius)
    *radius = c.radius;
  if (top)
    *top = c.top;
  if (bottom)
    *bottom = c.bottom;
}

// Appends to the arrays without clearing them, and the result counts only the points added by this
// call. Until the model is posed, each matching point reports the model's own position and forward
// vector instead.
uint32_t ModelGetAttachPoints(HModel model, uint32_t key, CArray<GrPoint3>* positions, CArray<GrPoint3>* directions) {
  CModel* m = ModelGet(model);
  if (!(m->flags & MDLI_VALID))
    return 0;
  uint32_t count = 0;
  bool     posed = (m->flags & MDLI_POSED) != 0;
  for (size_t i = 0; i < m->m_skel->actionPoints.size(); ++i) {
    if (m->m_skel->actionPoints[i].key != key)
      continue;
    const MdlAttachSlot& slot = m->m_actionPoints[i];
    positions->Add(posed ? GrPoint3{slot.posed[0], slot.posed[1], slot.posed[2]} : m->position);
    if (directions)
      directions->Add(posed ? GrPoint3{slot.direction[0], slot.direction[1], slot.direction[2]} : m->forward);
    ++count;
  }
  return count;
}

uint32_t ModelGetAttachPoints(HModel model, uint32_t key, GrPoint3* positions, GrPoint3* directions,
                              uint32_t capacity) {
  CArray<GrPoint3> p, d;
  ModelGetAttachPoints(model, key, &p, &d);
  // The result is the number written, not the number found: five matches with a capacity of 3
  // return 3.
  uint32_t count = std::min(capacity, (uint32_t)p.Count());
  for (uint32_t i = 0; i < count; ++i) {
    positions[i] = p[i];
    if (directions)
      directions[i] = d[i];
  }
  return count;
}

void ModelGetAttachKeys(HModel model, CArray<uint32_t>* keys) {
  CModel* m = ModelGet(model);
  for (const MdlActionPoint& p : m->m_skel->actionPoints)
    keys->Add(p.key);
}

// Succeeds only for kind 2 with a single matching point; none or several both fail. On failure
// neither output is written.
bool ModelGetCollisionRadius(HModel model, uint32_t kind, GrPoint3* centre, float* radius) {
  ASSERTMSG(radius, "radius");
  CModel* m = ModelGet(model);
  if (kind != 2)
    return false;
  CArray<GrPoint3> points;
  if (ModelGetAttachPoints(model, COLLISION_KEY, &points, nullptr) != 1)
    return false;
  if (centre)
    *centre = points[0];
  *radius = m->m_skel->cylinders[2].radius;
  return true;
}

// The search relies on soundKeys being sorted by key, which also puts equal keys side by side.
// With keys 3, 7, 7, 9, asking for 7 starts at the second entry and stops at 9. The pointers added
// belong to the skeleton's strings and must not outlive them.
void ModelGetFiles(HModel model, uint32_t key, CArray<const wchar_t*>* files) {
  ASSERTMSG(files, "files");
  CModel*     m    = ModelGet(model);
  const auto& keys = m->m_skel->soundKeys;
  auto        it   = std::lower_bound(keys.begin(), keys.end(), key,
                                      [](const MdlSoundKey& k, uint32_t v) { return k.key < v; });
  for (; it != keys.end() && it->key == key; ++it)
    if (it->fileIndex < m->m_skel->soundFiles.size())
      files->Add(m->m_skel->soundFiles[it->fileIndex].c_str());
}

void ModelLink(HModel parentModel, uint32_t key, HModel childModel, uint32_t linkFlags) {
  ModelLinkTo(ModelGet(parentModel), key, childModel, linkFlags);
}

void ModelLinkTo(CModel* parent, uint32_t key, HModel childModel, uint32_t linkFlags) {
  CModel* child = LinkGet(childModel);
  if (child->flags & MDLI_LINKED) {
    LogMsg(2, "ModelLink(): Trying to link model that is already linked");
    return;
  }
  // A model linked below itself would hold itself alive and loop the
  // opacity walk.
  for (CModel* p = parent; p; p = p->linkParent)
    if (p == child) {
      LogMsg(2, "ModelLink(): Refusing to link model '%S' below itself",
             ModelDisplayName(child->m_skel->name.c_str()).c_str());
      return;
    }
  // Every check comes before the first change, so a refused link leaves both models as they were.
  // An unknown key is refused without a log line.
  int index = FindSlot(parent, key);
  if (index < 0)
    return;
  if ((linkFlags & MODEL_LINK_REQUIRE_VALID) && !(child->flags & MDLI_VALID)) {
    LogMsg(2, "Model %S: invalid model file cannot be linked", ModelDisplayName(child->m_skel->name.c_str()).c_str());
    return;
  }
  // The slot owns this duplicate, which Detach closes; the caller's handle remains the caller's to
  // close.
  parent->m_actionPoints[index].children.push_back(HandleDuplicate(childModel));
  child->flags |= MDLI_LINKED;
  // A plain back pointer that takes no reference, as parent and child would otherwise keep each
  // other alive. Detach clears it.
  child->linkParent = parent;
  if (linkFlags & MODEL_LINK_REQUIRE_VALID)
    child->flags |= MDLI_LINK_VALID;
  ++parent->linkCount;
  if (linkFlags & MODEL_LINK_KEEP_4)
    child->flags |= MDLI_LINK_KEEP_4;
  if (!(linkFlags & MODEL_LINK_NO_OPACITY)) {
    child->flags |= MDLI_FOLLOW_OPACITY;
    SetTarget(child, parent->opacityTarget);
  }
  if (!(linkFlags & MODEL_LINK_NO_ACTION))
    child->flags |= MDLI_FOLLOW_ACTION;  // the action itself is played by the sequences
  if (linkFlags & MODEL_LINK_8)
    child->flags |= MDLI_LINK_8;
  ModelBindMeshEmitters(child, parent, true);
  parent->flags |= MDLI_DIRTY;
  // Creation flags share this word with the MDLI_ flags, so the two sets must not overlap.
  if (parent->flags & MODEL_CREATE_MAX_DETAIL)
    child->flags |= MODEL_CREATE_MAX_DETAIL;
}

void ModelUnlink(HModel parentModel, uint32_t key, HModel childModel) {
  CModel* parent = ModelGet(parentModel);
  CModel* child  = LinkGet(childModel);
  if (!(child->flags & MDLI_LINKED))
    return;
  // Linking uses the same first-match search, so the same key leads back to the same slot. A child
  // linked elsewhere is not found there and stays linked.
  int index = FindSlot(parent, key);
  if (index < 0)
    return;
  MdlAttachSlot& slot = parent->m_actionPoints[index];
  // The slot holds a duplicated handle, so the models behind the handles are compared, not the
  // handle values.
  for (size_t i = 0; i < slot.children.size(); ++i)
    if (HandleGet<CModel>(slot.children[i], MODEL_HANDLE_KEY) == child) {
      Detach(parent, &slot, i);
      return;
    }
}

// Changes the target only; the current opacity is set by ModelSetOpacityCurrent. The mask wraps
// larger values, so 256 becomes 0.
void ModelSetOpacity(HModel model, uint32_t opacity) { SetTarget(ModelGet(model), opacity & 0xFF); }

void ModelSetImpostorDistance(HModel model, float distance) {
  CModel* m = ModelGet(model);
  if (!(m->m_skel->skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTORS) || !(m->flags & MDLI_VALID))
    return;
  // Zero selects the skeleton's own distance.
  if (distance == 0)
    distance = m->m_skel->impostorDistance;
  // Squared with the sign kept: 10 gives 100 and -10 gives -100.
  m->impostorDistanceSq = distance * std::fabs(distance);
  if (distance == std::numeric_limits<float>::infinity()) {
    m->flags &= ~MDLI_IMPOSTOR;
    m->flags |= MDLI_DIRTY;
  } else if (m->impostor) {
    m->flags |= MDLI_IMPOSTOR;
  }
}

// An existing effect model is released even when the same kind is set again. Kind 0 just removes
// it.
void ModelSetEffectModel(HModel model, uint32_t kind) {
  CModel* m = ModelGet(model);
  if (m->effectKind) {
    HandleRelease(m->m_grEffectModel);
    m->m_grEffectModel = nullptr;
    m->flags &= ~MDLI_EFFECT_VERTICES;
  }
  m->effectKind = kind;
  if (kind)
    MdlEffectModelBuild(m, kind);
}

// Unlike SetTarget, an equal value does not stop the walk, so followers are brought into line even
// when this model already matches. An invalid model still ends its branch.
void ModelSetOpacityCurrent(CModel* m, uint32_t value) {
  if (!(m->flags & MDLI_VALID))
    return;
  value &= 0xFF;
  // True only when full opacity is entered or left: 255 to 254 reapplies the materials, 200 to 100
  // does not.
  bool crossed      = (m->opacityCurrent == 255) != (value == 255);
  m->opacityCurrent = value;
  if (crossed)
    MdlModelApplyMaterials(m);  // the translucent set below 255
  m->flags |= MDLI_OPACITY_CHANGED | MDLI_DIRTY;
  for (MdlAttachSlot& slot : m->m_actionPoints)
    for (HModel child : slot.children) {
      CModel* c = ModelGet(child);
      if (c->flags & MDLI_FOLLOW_OPACITY)
        ModelSetOpacityCurrent(c, value);
    }
}

void ModelSetRenderFlags(HModel model, uint32_t value) {
  CModel* m = ModelGet(model);
  if (m->m_grModel)
    GrModelSetSortKey(m->m_grModel, value);
  if (m->m_grEffectModel)
    GrModelSetSortKey(m->m_grEffectModel, value);
}

// Optional hooks that start out null as globals, hence the test before the call in ModelShutdown.
void (*g_mdlPreloadUpdate)();
void (*g_mdlPreloadShutdown)();

void ModelShutdown() {
  if (g_mdlPreloadShutdown)
    g_mdlPreloadShutdown();
  ModelRecordFreeUnused();
  MdlTexShutdown();
}
