#pragma once
// A small circular doubly linked list with the link inside the element,
// for the event system's own nodes.

struct EvtLink {
  EvtLink* prev;
  EvtLink* next;

  void InitHead() { prev = next = this; }
  bool IsEmpty() const { return next == this; }
  bool IsLinked() const { return next != nullptr && next != this; }
  EvtLink* First() const { return next; }
  EvtLink* Last() const { return prev; }

  // Inserts `node` before this link (at the tail when this is the head).
  void InsertBefore(EvtLink* node) {
    node->prev = prev;
    node->next = this;
    prev->next = node;
    prev = node;
  }
  // Inserts `node` after this link (at the front when this is the head).
  void InsertAfter(EvtLink* node) {
    node->next = next;
    node->prev = this;
    next->prev = node;
    next = node;
  }
  void Unlink() {
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
  }
  // Moves every node of `from` (a head) to the end of this list (a head).
  void SpliceTail(EvtLink* from) {
    if (from->IsEmpty())
      return;
    EvtLink* first = from->next;
    EvtLink* last = from->prev;
    first->prev = prev;
    prev->next = first;
    last->next = this;
    prev = last;
    from->InitHead();
  }
  // Moves every node of `from` (a head) to the front of this list (a head).
  void SpliceFront(EvtLink* from) {
    if (from->IsEmpty())
      return;
    EvtLink* first = from->next;
    EvtLink* last = from->prev;
    last->next = next;
    next->prev = last;
    next = first;
    first->prev = this;
    from->InitHead();
  }
};

// Nodes keep their link as the first member, so a link converts to its node.
template <typename T>
inline T* EvtNode(EvtLink* link) {
  return reinterpret_cast<T*>(link);
}
