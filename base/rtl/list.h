#pragma once
// Intrusive doubly linked lists. The link lives inside each node at a fixed
// offset that the list knows; a node can be unlinked without its list.
//
// A link is {previous link, next node}. The next-node word addresses the next
// node itself (not its link); after the last node it holds the list's
// terminator address minus the link offset with bit 0 set. The terminator is a
// link of the same shape: its previous link is the last node's link and its
// next node the first node. An unlinked link points back at itself and holds
// its own node's address with bit 0 set. A linked node must not be moved
// as bytes (as CArray moves its elements): its neighbours point at it.
//
// Typical use:
//   struct CItem { int value; CListLink m_link; };
//   LIST_DECLARE(CItem, m_link) s_items;
//   s_items.LinkTail(item);
//   for (CItem* i = s_items.Head(); i; i = s_items.Next(i)) ...

#include <cstddef>
#include <cstdint>

#include "base/rtl/err.h"

enum { LIST_LINK_AFTER = 1, LIST_LINK_BEFORE = 2 };
constexpr int32_t LINK_OFFSET_UNINIT = (int32_t)0xDDDDDDDD;

class CListLink {
 public:
  CListLink() : m_prevLink(this), m_nextNode(reinterpret_cast<uintptr_t>(this) | 1) {}
  // A copied node starts unlinked; assigning a node keeps the target's link.
  CListLink(const CListLink&) : CListLink() {}
  CListLink& operator=(const CListLink&) { return *this; }
  // A node that dies while linked takes itself out of its list.
  ~CListLink() { Unlink(); }

  bool IsLinked() const { return m_prevLink != this; }
  // Unlinks from whatever list holds the link; nothing when unlinked.
  void Unlink();

  CListLink* m_prevLink;
  uintptr_t  m_nextNode;  // next node, or (terminator - offset) | 1
};

// The link operations shared by lists and links; inline, as every list
// lookup and relink goes through them.
namespace IList {
inline bool      TermCheck(uintptr_t nextNode) { return nextNode & 1; }
inline uintptr_t TermStrip(uintptr_t nextNode) { return nextNode & ~(uintptr_t)1; }

// Offset of a linked link inside its node: the previous link's next-node
// word addresses this link's node.
inline int32_t CalcLinkOffset(const CListLink* link) {
  uintptr_t node = TermStrip(link->m_prevLink->m_nextNode);
  return (int32_t)(reinterpret_cast<uintptr_t>(link) - node);
}

inline void ResetLink(CListLink* link, int32_t linkOffset) {
  link->m_prevLink = link;
  link->m_nextNode = (reinterpret_cast<uintptr_t>(link) - (uintptr_t)(intptr_t)linkOffset) | 1;
}

// Takes a linked link out of its chain; the link itself is left as it was.
inline void Detach(CListLink* link, int32_t linkOffset) {
  CListLink* next = reinterpret_cast<CListLink*>(TermStrip(link->m_nextNode) + (uintptr_t)(intptr_t)linkOffset);
  link->m_prevLink->m_nextNode = link->m_nextNode;
  next->m_prevLink = link->m_prevLink;
}
}  // namespace IList

inline void CListLink::Unlink() {
  if (!IsLinked())
    return;
  int32_t linkOffset = IList::CalcLinkOffset(this);
  IList::Detach(this, linkOffset);
  IList::ResetLink(this, linkOffset);
}

// The non-template core shared by every list.
class CListBase {
 public:
  explicit CListBase(int32_t linkOffset = LINK_OFFSET_UNINIT);
  ~CListBase();
  CListBase(const CListBase&) = delete;
  CListBase& operator=(const CListBase&) = delete;

  void    SetLinkOffset(int32_t linkOffset);
  int32_t LinkOffset() const { return m_linkOffset; }
  bool    IsEmpty() const { return m_terminator.m_nextNode & 1; }

  // Node-level operations (the template below wraps them with types).
  void* ListHead() const {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    uintptr_t next = m_terminator.m_nextNode;
    return IList::TermCheck(next) ? nullptr : reinterpret_cast<void*>(next);
  }
  void* ListTail() const {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    const CListLink* last = m_terminator.m_prevLink;
    return last == &m_terminator ? nullptr : NodeOf(last);
  }
  void* ListNext(const void* node) const {
    uintptr_t next = LinkOf(node)->m_nextNode;
    return IList::TermCheck(next) ? nullptr : reinterpret_cast<void*>(next);
  }
  void* ListPrev(const void* node) const {
    const CListLink* prev = LinkOf(node)->m_prevLink;
    if (prev == &m_terminator || prev == LinkOf(node))
      return nullptr;
    return NodeOf(prev);
  }
  void ListLink(void* node, int linkType, void* existingNode) {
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
  void ListUnlink(void* node) {
    ASSERT(node);
    CListLink* link = LinkOf(node);
    if (!link->IsLinked())
      return;
    int32_t linkOffset = m_linkOffset;
    ASSERT(linkOffset == IList::CalcLinkOffset(link));
    IList::Detach(link, linkOffset);
    IList::ResetLink(link, linkOffset);
  }
  void ListUnlinkAll();
  void ListSplice(CListBase* source, void* firstNode, void* stopNode, int linkType, void* existingNode);
  bool ListIsLinked(const void* node) const { return LinkOf(node)->IsLinked(); }

 protected:
  CListLink* LinkOf(const void* node) const {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    ASSERT(!((uintptr_t)node & 3));
    return reinterpret_cast<CListLink*>(reinterpret_cast<uintptr_t>(node) + (uintptr_t)(intptr_t)m_linkOffset);
  }
  void* NodeOf(const CListLink* link) const {
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(link) - (uintptr_t)(intptr_t)m_linkOffset);
  }
  CListLink* NextLink(const CListLink* link) const {
    return reinterpret_cast<CListLink*>(IList::TermStrip(link->m_nextNode) + (uintptr_t)(intptr_t)m_linkOffset);
  }
  // Links an unlinked link before the given link (the terminator: at the
  // tail).
  void InsertBefore(CListLink* link, CListLink* before) {
    CListLink* prev = before->m_prevLink;
    link->m_prevLink = prev;
    link->m_nextNode = prev->m_nextNode;
    prev->m_nextNode = reinterpret_cast<uintptr_t>(NodeOf(link));
    before->m_prevLink = link;
  }

  int32_t   m_linkOffset;
  CListLink m_terminator;
};

template <class T>
class CList : public CListBase {
 public:
  explicit CList(int32_t linkOffset = LINK_OFFSET_UNINIT) : CListBase(linkOffset) {}

  T*   Head() const { return static_cast<T*>(ListHead()); }
  T*   Tail() const { return static_cast<T*>(ListTail()); }
  T*   Next(const T* node) const { return static_cast<T*>(ListNext(node)); }
  T*   Prev(const T* node) const { return static_cast<T*>(ListPrev(node)); }
  // Unlinks the node from wherever it is, then links it after or before the
  // existing node; with no existing node, after = at the head, before = at
  // the tail.
  void Link(T* node, int linkType, T* existingNode = nullptr) { ListLink(node, linkType, existingNode); }
  void LinkHead(T* node) { ListLink(node, LIST_LINK_AFTER, nullptr); }
  void LinkTail(T* node) { ListLink(node, LIST_LINK_BEFORE, nullptr); }
  void Unlink(T* node) { ListUnlink(node); }
  bool IsLinked(const T* node) const { return ListIsLinked(node); }
  // Resets every link and empties the list; the nodes are not freed.
  void UnlinkAll() { ListUnlinkAll(); }
  // Moves the run [first, stop) of the source list (none: from its head / to
  // its end) here, after or before the existing node (none: head or tail).
  void Splice(CList* source, T* firstNode, T* stopNode, int linkType, T* existingNode = nullptr) {
    ListSplice(source, firstNode, stopNode, linkType, existingNode);
  }
  // Unlinks every node and deletes it.
  void DeleteAll() {
    while (T* node = Head()) {
      ListUnlink(node);
      delete node;
    }
  }
};

namespace IList {
template <class T, CListLink T::*LINK>
int32_t Offset() {
  // The offset of a data member pointer, without forming an object.
  alignas(T) static const char s_probe[sizeof(T)] = {};
  const T* object = reinterpret_cast<const T*>(s_probe);
  return (int32_t)(reinterpret_cast<const char*>(&(object->*LINK)) - s_probe);
}
}  // namespace IList

// A list whose link offset comes from the node type's link member.
template <class T, CListLink T::*LINK>
class CListDecl : public CList<T> {
 public:
  CListDecl() : CList<T>(IList::Offset<T, LINK>()) {}
};

#define LIST_DECLARE(T, member) CListDecl<T, &T::member>

// A circular chain of records that share an owner.
struct CListRing {
  CListRing* m_prev;
  CListRing* m_next;
  void*      m_owner;

  CListRing() : m_prev(this), m_next(this), m_owner(nullptr) {}
  // Every record of the ring becomes a ring of itself without owner.
  void Clear();
  // Every record of the ring gets the owner.
  void SetOwner(void* owner);
  // Links the other record (a ring of itself) after this one.
  void InsertAfter(CListRing* other);
};
