// The transaction queue and its runner.
#include "ov/net/cli/gctrans.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcgame.h"

namespace {

GcTrans*        s_head;
GcTrans*        s_tail;
uint32_t        s_nextId = 1;
GcTransPostProc s_post;
bool          (*s_hasCharacter)();
bool            s_running;
bool            s_held;

// t must be in the queue. Where it has no neighbour on one side, the list end on that side is
// updated instead.
void Unlink(GcTrans* t) {
  (t->m_prev ? t->m_prev->m_next : s_head) = t->m_next;
  (t->m_next ? t->m_next->m_prev : s_tail) = t->m_prev;
  t->m_prev = t->m_next = nullptr;
}

// The connection status of the transaction's protocol; the current
// authentication serial in *serial.
int32_t Status(const GcTrans* t, uint32_t* serial) {
  *serial = 0;
  // The game protocol has no serial: it stays 0 here and in m_serial, so the comparison in Step
  // always matches for it.
  if (t->m_protocol == 0)
    return (int32_t)GcGameGetDisconnectReason();
  return GcAuthGetStatus(serial);
}

// Complete runs with t still linked, so requests it queues line up behind it; the destructor then
// takes t off the queue.
void Finish(GcTrans* t) {
  t->Complete();
  if (t->m_error == 14 || (t->m_kind & GC_TRANS_KIND_SESSION)) {
    uint32_t state = (s_hasCharacter && s_hasCharacter() && GcAuthIsPlaying()) ? 1 : 0;
    GcTransPost(GC_RECORD_SESSION_STATE, &state, 4);
  }
  delete t;
}

// Steps one transaction; false when it waits.
void Step(GcTrans* t) {
  for (;;) {
    // Tested first on each round, so a request cancelled or refused before sending is completed
    // without being sent.
    if (t->m_error || t->m_state == GC_TRANS_STATE_DONE) {
      Finish(t);
      return;
    }
    uint32_t oldState = t->m_state;
    uint32_t serial = 0;
    if (t->m_state == GC_TRANS_STATE_NEW) {
      if (!t->OpenConnection())
        return;
      t->m_state = GC_TRANS_STATE_OPEN;
    } else if (t->m_state == GC_TRANS_STATE_OPEN) {
      int32_t status = Status(t, &serial);
      if (status == GC_STATUS_PENDING)
        return;
      if (status) {
        t->m_error = (uint32_t)status;
      } else {
        t->m_serial = serial;
        t->Send();
        t->m_state = GC_TRANS_STATE_SENT;
      }
    } else {
      // The reply can no longer come if the connection is pending again or was replaced, for
      // example serial 4 where m_serial is 3; both end as GC_RESULT_LOST. With the same serial it
      // goes on waiting.
      int32_t status = Status(t, &serial);
      if (status)
        t->m_error = status == GC_STATUS_PENDING ? GC_RESULT_LOST : (uint32_t)status;
      else if (serial == t->m_serial)
        return;
      else
        t->m_error = GC_RESULT_LOST;
    }
    ASSERTMSG(t->m_error || t->m_state != oldState, "m_error || (m_state != oldState)");
  }
}

}  // namespace

GcTrans::GcTrans(uint32_t kind, uint32_t protocol) : m_kind(kind | GC_TRANS_KIND_BIT), m_protocol(protocol) {
  if (protocol != 0 && protocol != 3)
    ASSERT_NO_DEFAULT(protocol);
}

GcTrans::~GcTrans() {
  // A sole entry has no neighbours, so the head is compared too; one that was never queued is left
  // alone.
  if (m_prev || m_next || s_head == this)
    Unlink(this);
}

uint32_t GcTrans::OpenConnection() {
  // Protocol 0 has no default here, so its kinds must override this.
  if (m_protocol != 3)
    ASSERT_NO_DEFAULT(m_protocol);
  GcConnSelect(1, nullptr);
  return 1;
}

void GcTrans::OnText(const wchar_t*) {}
void GcTrans::OnAddress(const uint8_t[24], uint32_t) {}
uint32_t GcTrans::OnMessage(uint32_t, const void*) { return 1; }

void GcTransQueue(GcTrans* t) {
  t->m_id = s_nextId;
  // Ids wrap from 0xFFFFFFFF to 1, so 0 is never given out.
  s_nextId = s_nextId == 0xFFFFFFFFu ? 1 : s_nextId + 1;
  t->m_prev = s_tail;
  (s_tail ? s_tail->m_next : s_head) = t;
  s_tail = t;
  GcRunTransactions();
}

void GcRunTransactions() {
  // A completion may queue and run further requests: one runner at a time.
  if (s_running || s_held)
    return;
  s_running = true;
  for (GcTrans* head = s_head; head;) {
    Step(head);
    // Step deletes a finished head, so an unchanged head is waiting and the run ends; otherwise
    // the next one starts at once.
    if (s_head == head)
      break;
    head = s_head;
  }
  s_running = false;
}

// Only marks the matches; each completes when the runner finds it at the head. Mask 0x1D names
// kind number 0x1D, mask 0x10000000 hits kinds with that bit, and GC_TRANS_KIND_BIT hits all of
// them.
void GcCancelTransactions(uint32_t mask) {
  uint32_t high = mask & 0xFFFF0000u;
  for (GcTrans* t = s_head; t; t = t->m_next) {
    // Kind numbers are matched only by a mask without kind bits, so that a
    // mask of kind bits does not also name kind number 0.
    bool byBits = (t->m_kind & high) != 0;
    bool byNumber = !high && t->KindNumber() == (mask & 0xFFFF);
    if (byBits || byNumber)
      t->m_error = GC_RESULT_CANCELLED;
  }
  if (mask & GC_TRANS_CANCEL_DISCONNECT)
    GcGameDisconnect();
}

void GcTransDeleteAll() {
  // The destructor unlinks each one, which moves s_head on.
  while (s_head)
    delete s_head;
}

GcTrans* GcTransHead() { return s_head; }

uint32_t GcTransCount() {
  uint32_t n = 0;
  for (GcTrans* t = s_head; t; t = t->m_next)
    ++n;
  return n;
}

// A transaction not yet sent or already failed gives null, so a late reply after a cancel is
// dropped.
GcTrans* GcTransFindAwaiting(uint32_t id) {
  for (GcTrans* t = s_head; t; t = t->m_next)
    if (t->m_id == id)
      return t->m_state == GC_TRANS_STATE_SENT && !t->m_error ? t : nullptr;
  return nullptr;
}

// Records the outcome but does not run the queue; Complete follows on the next run. True only if a
// transaction awaited this reply and the result is 0.
bool GcTransReplyDone(uint32_t id, uint32_t result) {
  GcTrans* t = GcTransFindAwaiting(id);
  if (!t)
    return false;
  t->m_state = GC_TRANS_STATE_DONE;
  t->m_error = result;
  return result == 0;
}

void GcTransReplyText(uint32_t id, const wchar_t* text) {
  if (GcTrans* t = GcTransFindAwaiting(id))
    t->OnText(text);
}

void GcTransReplyAddress(uint32_t id, uint32_t value, const uint8_t address[24], uint32_t result) {
  if (GcTrans* t = GcTransFindAwaiting(id)) {
    // Unlike a text, an address also ends the wait, even with a result of 0.
    t->OnAddress(address, value);
    t->m_state = GC_TRANS_STATE_DONE;
    t->m_error = result;
  }
}

void GcTransSetPostProc(GcTransPostProc proc) { s_post = proc; }

void GcTransPost(uint32_t code, const void* data, uint32_t bytes) {
  if (s_post)
    s_post(code, data, bytes);
  else
    LogMsg(2, "GcTrans: record %u without a game context dropped", code);
}

void GcTransSetCharacterProc(bool (*hasCharacter)()) { s_hasCharacter = hasCharacter; }
void GcTransSetNextId(uint32_t id) { s_nextId = id ? id : 1; }
void GcTransHoldForTest(bool hold) { s_held = hold; }
