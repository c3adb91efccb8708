#include "base/rtl/list.h"

static inline bool TermCheck(uintptr_t nextNode) { return nextNode & 1; }
static inline uintptr_t TermStrip(uintptr_t nextNode) { return nextNode & ~(uintptr_t)1; }

// Offset of a linked link inside its node: the previous link's next-node
// word addresses this link's node.
static int32_t CalcLinkOffset(const CListLink* link) {
  uintptr_t node = TermStrip(link->m_prevLink->m_nextNode);
  return (int32_t)(reinterpret_cast<uintptr_t>(link) - node);
}

static void ResetLink(CListLink* link, int32_t linkOffset) {
  link->m_prevLink = link;
  link->m_nextNode = (reinterpret_cast<uintptr_t>(link) - (uintptr_t)(intptr_t)linkOffset) | 1;
}

// Takes a linked link out of its chain; the link itself is left as it was.
static void Detach(CListLink* link, int32_t linkOffset) {
  CListLink* next = reinterpret_cast<CListLink*>(TermStrip(link->m_nextNode) + (uintptr_t)(intptr_t)linkOffset);
  link->m_prevLink->m_nextNode = link->m_nextNode;
  next->m_prevLink = link->m_prevLink;
}

void CListLink::Unlink() {
  if (!IsLinked())
    return;
  int32_t linkOffset = CalcLinkOffset(this);
  Detach(this, linkOffset);
  ResetLink(this, linkOffset);
}

CListBase::CListBase(int32_t linkOffset) : m_linkOffset(LINK_OFFSET_UNINIT) {
  SetLinkOffset(linkOffset);
}

CListBase::~CListBase() {
  if (!IsEmpty())
    ListUnlinkAll();
}

void CListBase::SetLinkOffset(int32_t linkOffset) {
  ASSERT(IsEmpty());
  m_linkOffset = linkOffset;
  ResetLink(&m_terminator, linkOffset);
}

CListLink* CListBase::LinkOf(const void* node) const {
  ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
  ASSERT(!((uintptr_t)node & 3));
  return reinterpret_cast<CListLink*>(reinterpret_cast<uintptr_t>(node) + (uintptr_t)(intptr_t)m_linkOffset);
}

void* CListBase::NodeOf(const CListLink* link) const {
  return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(link) - (uintptr_t)(intptr_t)m_linkOffset);
}

CListLink* CListBase::NextLink(const CListLink* link) const {
  return reinterpret_cast<CListLink*>(TermStrip(link->m_nextNode) + (uintptr_t)(intptr_t)m_linkOffset);
}

void* CListBase::ListHead() const {
  ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
  uintptr_t next = m_terminator.m_nextNode;
  return TermCheck(next) ? nullptr : reinterpret_cast<void*>(next);
}

void* CListBase::ListTail() const {
  ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
  const CListLink* last = m_terminator.m_prevLink;
  return last == &m_terminator ? nullptr : NodeOf(last);
}

void* CListBase::ListNext(const void* node) const {
  uintptr_t next = LinkOf(node)->m_nextNode;
  return TermCheck(next) ? nullptr : reinterpret_cast<void*>(next);
}

void* CListBase::ListPrev(const void* node) const {
  const CListLink* prev = LinkOf(node)->m_prevLink;
  if (prev == &m_terminator || prev == LinkOf(node))
    return nullptr;
  return NodeOf(prev);
}

bool CListBase::ListIsLinked(const void* node) const { return LinkOf(node)->IsLinked(); }

// Links an unlinked link before the given link (the terminator: at the tail).
void CListBase::InsertBefore(CListLink* link, CListLink* before) {
  CListLink* prev = before->m_prevLink;
  link->m_prevLink = prev;
  link->m_nextNode = prev->m_nextNode;
  prev->m_nextNode = reinterpret_cast<uintptr_t>(NodeOf(link));
  before->m_prevLink = link;
}

void CListBase::ListLink(void* node, int linkType, void* existingNode) {
  ASSERT(node);
  ASSERT(node != existingNode);
  ASSERT((linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE));
  ListUnlink(node);
  CListLink* link = LinkOf(node);
  CListLink* existing = existingNode ? LinkOf(existingNode) : &m_terminator;
  if (linkType == LIST_LINK_AFTER)
    InsertBefore(link, NextLink(existing));
  else
    InsertBefore(link, existing);
}

void CListBase::ListUnlink(void* node) {
  ASSERT(node);
  CListLink* link = LinkOf(node);
  if (!link->IsLinked())
    return;
  int32_t linkOffset = m_linkOffset;
  ASSERT(linkOffset == CalcLinkOffset(link));
  Detach(link, linkOffset);
  ResetLink(link, linkOffset);
}

void CListBase::ListUnlinkAll() {
  ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
  CListLink* link = m_terminator.m_prevLink;
  while (link != &m_terminator) {
    CListLink* prev = link->m_prevLink;
    ResetLink(link, m_linkOffset);
    link = prev;
  }
  ResetLink(&m_terminator, m_linkOffset);
}

void CListBase::ListSplice(CListBase* source, void* firstNode, void* stopNode, int linkType, void* existingNode) {
  ASSERT(source);
  ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
  ASSERT(m_linkOffset == source->m_linkOffset);
  CListLink* sourceTerminator = &source->m_terminator;
  ASSERT(sourceTerminator != &m_terminator);

  if (!firstNode)
    firstNode = source->ListHead();
  CListLink* stopLink = stopNode ? LinkOf(stopNode) : sourceTerminator;
  // An empty run (an empty source, or first == stop) moves nothing.
  if (!firstNode || LinkOf(firstNode) == stopLink)
    return;
  CListLink* firstLink = LinkOf(firstNode);
  CListLink* lastLink = stopLink->m_prevLink;
  ASSERT(lastLink != sourceTerminator);

  CListLink* beforeLink;
  switch (linkType) {
    case LIST_LINK_AFTER:
      beforeLink = existingNode ? NextLink(LinkOf(existingNode)) : NextLink(&m_terminator);
      break;
    case LIST_LINK_BEFORE:
      beforeLink = existingNode ? LinkOf(existingNode) : &m_terminator;
      break;
    default:
      ASSERT_NO_DEFAULT(linkType);
  }
  ASSERT(firstLink != beforeLink);

  // Cut the run out of the source.
  firstLink->m_prevLink->m_nextNode = lastLink->m_nextNode;
  stopLink->m_prevLink = firstLink->m_prevLink;

  // Insert it before beforeLink.
  CListLink* prev = beforeLink->m_prevLink;
  firstLink->m_prevLink = prev;
  lastLink->m_nextNode = prev->m_nextNode;
  prev->m_nextNode = reinterpret_cast<uintptr_t>(firstNode);
  beforeLink->m_prevLink = lastLink;
}

void CListRing::Clear() {
  CListRing* record = this;
  do {
    CListRing* next = record->m_next;
    record->m_prev = record->m_next = record;
    record->m_owner = nullptr;
    record = next;
  } while (record != this);
}

void CListRing::SetOwner(void* owner) {
  CListRing* record = this;
  do {
    record->m_owner = owner;
    record = record->m_next;
  } while (record != this);
}

void CListRing::InsertAfter(CListRing* other) {
  ASSERT(other->m_next == other);
  other->m_prev = this;
  other->m_next = m_next;
  m_next->m_prev = other;
  m_next = other;
}
