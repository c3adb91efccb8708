/*
 * Holds the larger operations of the intrusive list, namely set-up, teardown and moving a run
 * between lists, and the ring of records. The terminator is a link in the chain like the others,
 * so the head and tail need no separate handling.
 */
#include "base/rtl/list.h"

using IList::ResetLink;

CListBase::CListBase(int32_t linkOffset) : m_linkOffset(LINK_OFFSET_UNINIT) {
  SetLinkOffset(linkOffset);
}

CListBase::~CListBase() {
  // ListUnlinkAll asserts that the offset is set, so this test lets an empty list that never got
  // one be destroyed.
  if (!IsEmpty())
    ListUnlinkAll();
}

void CListBase::SetLinkOffset(int32_t linkOffset) {
  // The end mark is computed from the offset, so the offset can't change under linked nodes.
  ASSERT(IsEmpty());
  m_linkOffset = linkOffset;
  ResetLink(&m_terminator, linkOffset);
}

void CListBase::ListUnlinkAll() {
  ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
  CListLink* link = m_terminator.m_prevLink;
  while (link != &m_terminator) {
    // Read before ResetLink overwrites it. Neighbours need no repair, as every link gets reset.
    CListLink* prev = link->m_prevLink;
    ResetLink(link, m_linkOffset);
    link = prev;
  }
  ResetLink(&m_terminator, m_linkOffset);
}

// Rewrites only the links at the borders, whatever the run's length. The run is not walked, so
// stopNode must follow firstNode in the source, and existingNode must be in this list.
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
  // Must precede the next write, which replaces prev's next word. At the tail that word is this
  // list's end mark, which the run's last node takes over.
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
  // Only a lone record may join, since its old neighbours would not be updated. Its owner stays as
  // it was.
  ASSERT(other->m_next == other);
  other->m_prev = this;
  other->m_next = m_next;
  m_next->m_prev = other;
  m_next = other;
}
