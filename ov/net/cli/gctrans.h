#pragma once
// Transactions of the game-server client: requests that wait in one
// first-in-first-out queue, of which only the head runs. The head opens its
// connection, sends its request with its transaction id, takes the replies
// bound to that id and completes by posting its result block as an
// event-35 record {code, key 0, bytes}. Game thread only.

#include <cstdint>

constexpr uint32_t GC_TRANS_KIND_BIT      = 0x80000000u;
constexpr uint32_t GC_TRANS_KIND_GAME     = 0x40000000u;  // the game-server kinds
constexpr uint32_t GC_TRANS_KIND_SESSION  = 0x10000000u;  // changed the login session
constexpr uint32_t GC_TRANS_CANCEL_DISCONNECT = 0x20000000u;

enum : uint32_t {
  GC_TRANS_STATE_NEW = 0,
  GC_TRANS_STATE_DONE = 1,
  GC_TRANS_STATE_OPEN = 2,
  GC_TRANS_STATE_SENT = 3,
};

// Results besides the servers' own.
enum : uint32_t {
  GC_RESULT_OK = 0,
  GC_RESULT_CANCELLED = 1,
  GC_RESULT_LOST = 7,
  GC_RESULT_NO_ADDRESS = 26,
  GC_RESULT_UNREACHABLE = 58,
};

constexpr uint32_t GC_RECORD_SESSION_STATE = 43;

class GcTrans {
public:
  GcTrans(uint32_t kind, uint32_t protocol);
  virtual ~GcTrans();
  // Makes sure the connection exists; 0: try again on the next run.
  virtual uint32_t OpenConnection();
  virtual void Send() = 0;
  // Finishes the result block (its first word m_error), applies it, posts it.
  virtual void Complete() = 0;
  virtual void OnText(const wchar_t* text);
  virtual void OnAddress(const uint8_t address[24], uint32_t value);
  // A kind-specific reply bound to this transaction (awaiting its reply);
  // the handler's result (0 closes the connection).
  virtual uint32_t OnMessage(uint32_t id, const void* msg);

  uint32_t Kind() const { return m_kind; }
  uint32_t KindNumber() const { return m_kind & 0xFFFF; }
  uint32_t Id() const { return m_id; }
  uint32_t State() const { return m_state; }
  uint32_t Error() const { return m_error; }

  uint32_t m_kind;
  uint32_t m_protocol;
  uint32_t m_state = GC_TRANS_STATE_NEW;
  uint32_t m_error = 0;
  uint32_t m_serial = 0;
  uint32_t m_id = 0;
  GcTrans* m_prev = nullptr;
  GcTrans* m_next = nullptr;
};

// Links the transaction at the tail (it gets the next id) and runs the queue.
void GcTransQueue(GcTrans* trans);
void GcRunTransactions();
void GcCancelTransactions(uint32_t mask);
// Deletes every queued transaction without completing it.
void GcTransDeleteAll();
GcTrans* GcTransHead();
uint32_t GcTransCount();

// Reply binding: by the id a message carries; only a transaction awaiting
// its reply takes it.
GcTrans* GcTransFindAwaiting(uint32_t id);
bool GcTransReplyDone(uint32_t id, uint32_t result);
void GcTransReplyText(uint32_t id, const wchar_t* text);
void GcTransReplyAddress(uint32_t id, uint32_t value, const uint8_t address[24], uint32_t result);

// Posting records to the game context, and the login session state of
// record 43 (1 with a character selected while the connection plays).
typedef void (*GcTransPostProc)(uint32_t code, const void* data, uint32_t bytes);
void GcTransSetPostProc(GcTransPostProc proc);
void GcTransPost(uint32_t code, const void* data, uint32_t bytes);
void GcTransSetCharacterProc(bool (*hasCharacter)());

// Tests: the id the next transaction gets.
void GcTransSetNextId(uint32_t id);
// Fuzzing: the queue does not run while held.
void GcTransHoldForTest(bool hold);
