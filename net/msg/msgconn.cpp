// Message connections: key exchange, RC4 in both directions, packing into
// the send buffer and resumable unpacking by descriptor.
#include "net/msg/msgconn.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/crypt/bignum.h"
#include "base/crypt/crypt.h"
#include "base/os/clock.h"
#include "base/os/exe.h"
#include "base/rtl/err.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "net/msg/entropy.h"

namespace {

typedef uint32_t dword;
typedef uint16_t wchar;

#include "net/msg/msgdhkey.inc"

// Project constants of the key-mixing step.
constexpr uint32_t kMixConstants[5] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F};
constexpr unsigned kMixRounds = 4;

// Deciphering works through a buffer of this size, whatever the piece's.
constexpr uint32_t kCipherChunk = 2048;

// Connections count each received piece and each flush plus the TCP/IP headers.
constexpr uint32_t kPacketOverhead = 52;

}  // namespace

// The receiving members keep the exact place in a half-received message, so that unpacking can
// stop at any byte and go on with the next piece.
struct MsgConn {
  ExeSocket*  socket = nullptr;
  uint32_t    channelKey = 0;
  MsgChannel* channel = nullptr;
  CListLink   queueLink;
  MsgQueue*   queue = nullptr;

  const MsgRecvRow* recvMsg = nullptr;
  // Index of the descriptor entry being read. It moves only once that field is complete.
  uint32_t fieldCursor = 0;
  uint32_t structStart = 0;
  // Struct elements still to come after the current one.
  uint32_t recvStructCount = 0;
  // Bytes of the current field already stored. Of the next two, recvFieldBytes is the size on the
  // wire and recvFieldMaxBytes the room the field takes in the unpack area.
  uint32_t recvFieldOffset = 0;
  uint32_t recvFieldBytes = 0;
  uint32_t recvFieldMaxBytes = 0;
  uint32_t unpackPos = 0;
  uint32_t sendPos = 0;
  // Cleared by MsgConnReceive on the first failure, after which each further piece is refused.
  uint32_t recvAllowed = 1;
  uint32_t sendAllowed = 1;

  // Bit reader: whole bytes move from the input into the bit buffer.
  const uint8_t* in = nullptr;
  const uint8_t* inEnd = nullptr;
  // The oldest unread bits are the lowest. Reads ask for at most 32 bits, so the buffer has room
  // to spare.
  uint64_t bitBuffer = 0;
  uint32_t bitCount = 0;

  uint32_t integrity = 0;
  uint32_t mode = MSGCONN_MODE_KEY_EXCHANGE;
  MsgHandshakeProc handshakeProc = nullptr;
  // Holds the private value first, then the shared secret of the exchange, which HandshakeKey
  // combines with the bytes of the key packet.
  uint8_t  key[MSG_DH_SESSION_KEY_BYTES] = {};
  HCryptKey recvCipher = nullptr;
  HCryptKey sendCipher = nullptr;

  // A handshake packet split across pieces waits here (TCP keeps no packet
  // boundaries); its length byte bounds it.
  uint8_t  handshake[256];
  uint32_t handshakeBytes = 0;

  MsgOutputProc outputProc = nullptr;
  void*         outputParam = nullptr;

  // Plain bytes waiting to be sent. They are enciphered in MsgConnFlush, not when written.
  uint8_t  sendBuffer[MSGCONN_SEND_BUFFER_BYTES];
  uint32_t unpackBytes = 0;
  uint8_t* unpack = nullptr;
};

// Links connections that have queued output since the last flush. It does not own them.
struct MsgQueue {
  LIST_DECLARE(MsgConn, queueLink) list;
  uint32_t lastFlushMs = 0;
  uint32_t intervalMs = 0;
};

namespace {

// ---------------------------------------------------------------------------
// Key exchange and cipher

inline uint32_t Rotl(uint32_t v, unsigned n) { return v << n | v >> (32 - n); }

// The top byte is widened to unsigned before its shift, because as a signed int it could reach the
// sign bit.
uint32_t LoadLe32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
void StoreLe32(uint8_t* p, uint32_t v) {
  for (unsigned i = 0; i < 4; ++i)
    p[i] = (uint8_t)(v >> 8 * i);
}

// Turns the session key into both ciphers. The key is mixed in a local copy, so the caller's bytes
// stay as they were.
void KeyCiphers(MsgConn* mc, const uint8_t sessionKey[MSG_DH_SESSION_KEY_BYTES]) {
  uint8_t mixed[MSG_DH_SESSION_KEY_BYTES];
  memcpy(mixed, sessionKey, sizeof(mixed));
  MsgRc4MixKey(mixed);
  // Both directions start from the same state and go on independently.
  mc->recvCipher = CryptKeyCreate(CRYPT_ALGORITHM_RC4, sizeof(mixed), mixed);
  mc->sendCipher = CryptKeyCreate(CRYPT_ALGORITHM_RC4, sizeof(mixed), mixed);
  // The mode changes last: from here on messages may be sent and received bytes are deciphered.
  mc->mode = MSGCONN_MODE_ENCRYPTED;
}

// A socket takes precedence over the output procedure. With neither, the bytes are dropped.
void Output(MsgConn* mc, const void* data, uint32_t bytes) {
  if (mc->socket)
    ExeSockSend(mc->socket, data, bytes);
  else if (mc->outputProc)
    mc->outputProc(mc->outputParam, data, bytes);
}

// The connection's kind for log lines.
const char* KindName(const MsgConn* mc) {
  switch (mc->channelKey) {
    case MSG_CHANNEL_GAME: return "game";
    case MSG_CHANNEL_AUTH: return "authentication";
    default: return "other";
  }
}

// Completes the exchange: the session key is the shared secret XORed with the bytes after the
// two-byte header.
bool HandshakeKey(MsgConn* mc, const uint8_t* packet, uint32_t length, void* param) {
  if (length != MSG_HANDSHAKE_KEY_BYTES) {
    LogMsg(2, "MsgConn: %s connection: key packet of %u bytes, not %u", KindName(mc), length,
           MSG_HANDSHAKE_KEY_BYTES);
    return false;
  }
  uint8_t sessionKey[MSG_DH_SESSION_KEY_BYTES];
  for (unsigned i = 0; i < sizeof(sessionKey); ++i)
    sessionKey[i] = mc->key[i] ^ packet[2 + i];
  KeyCiphers(mc, sessionKey);
  // The ciphers are ready before the procedure runs, so it may send messages at once. A zero
  // result from it ends the connection; having no procedure counts as consent.
  return mc->handshakeProc ? mc->handshakeProc(param, 0) != 0 : true;
}

// Always ends the connection. The procedure sees the code, which may be 0:
// whether the exchange ended keyed is the connection's mode, not the code.
bool HandshakeRefused(MsgConn* mc, const uint8_t* packet, uint32_t length, void* param) {
  // Two header bytes and a four-byte code are the least that can be read.
  if (length < 6) {
    LogMsg(2, "MsgConn: %s connection: refusal packet of %u bytes, shorter than 6", KindName(mc), length);
    return false;
  }
  uint32_t code = LoadLe32(packet + 2);
  LogMsg(2, "MsgConn: %s connection: key exchange refused with code %u", KindName(mc), code);
  if (mc->handshakeProc)
    mc->handshakeProc(param, code);
  return false;
}

// ---------------------------------------------------------------------------
// Packing

[[noreturn]] void MsgDefErr(uint32_t id) {
  static char text[32];
  snprintf(text, sizeof(text), "MsgDefErr: %u", id & 0x7FFF);
  ErrAssert(text, __FILE__, __LINE__);
}

// Reads the block input of MsgSend.
struct BlockReader {
  const uint8_t* data;
  uint32_t bytes;
  uint32_t offset;
  uint32_t id;
  const uint8_t* Take(uint32_t n) {
    // The offset never passes the end, so the subtraction cannot wrap. With 12 bytes and offset 8,
    // a request for 8 exceeds the 4 left and stops the program.
    if (n > bytes - offset)
      MsgDefErr(id);
    const uint8_t* p = data + offset;
    offset += n;
    return p;
  }
  uint32_t Word() {
    uint32_t v;
    // Copied rather than read through a pointer, since the caller's block need not be aligned.
    memcpy(&v, Take(4), 4);
    return v;
  }
};

// Writes (write = true) or skips the fields [first, last) of a descriptor
// from the block; a struct element beyond the count is skipped whole.
void PackBlockFields(MsgConn* mc, const MsgDesc* desc, uint32_t first, uint32_t last, BlockReader* r, bool write) {
  // Set by an array count and used by the array right after it, an order that MsgDescSize enforces
  // at registration.
  uint32_t varCount = 0, varIndex = 0, maxVarBytes = 0;
  for (uint32_t i = first; i < last; ++i) {
    const MsgDesc* cmd = &desc[i];
    uint32_t type = MSG_FIELD_TYPE_GET(*cmd);
    uint32_t n = MSG_FIELD_COUNT_GET(*cmd);
    switch (type) {
      case MSG_FIELD_DWORD:
      case MSG_FIELD_FLOAT:
      case MSG_FIELD_VECTOR2:
      case MSG_FIELD_VECTOR3: {
        uint32_t size = type == MSG_FIELD_VECTOR2 ? 8 : type == MSG_FIELD_VECTOR3 ? 12 : 4;
        // Input is taken even when nothing is written, otherwise the fields after a skipped
        // element would be read from the wrong place.
        const uint8_t* p = r->Take(size);
        if (write)
          MsgConnWrite(mc, size, p);
        break;
      }
      case MSG_FIELD_WORD:
      case MSG_FIELD_WORD_B: {
        uint8_t v[4];
        // Little-endian order puts the low bytes first, so sending n bytes keeps the low part:
        // 0x1234 with n = 2 goes out as 34 12.
        StoreLe32(v, r->Word());
        if (write)
          MsgConnWrite(mc, n, v);
        break;
      }
      case MSG_FIELD_BYTES:
      case MSG_FIELD_BYTES_B: {
        const uint8_t* p = r->Take(n);
        if (write)
          MsgConnWrite(mc, n, p);
        break;
      }
      case MSG_FIELD_ARRAY_COUNT: {
        varCount = r->Word();
        varIndex = MSG_FIELD_INDEX_GET(*cmd);
        maxVarBytes = n << varIndex;
        uint64_t varBytes = (uint64_t)varCount << varIndex;
        // The count is checked only when written; in skipped elements it may hold leftovers.
        if (write) {
          ASSERT(varBytes <= maxVarBytes);
          uint8_t v[2] = {(uint8_t)varCount, (uint8_t)(varCount >> 8)};
          MsgConnWrite(mc, 2, v);
        }
        break;
      }
      case MSG_FIELD_ARRAY:
      case MSG_FIELD_ARRAY_B: {
        // The block holds the array at full size, the wire only its used part. With n = 16, index
        // 1 and a count of 5, 32 bytes are taken and 10 are sent.
        const uint8_t* p = r->Take(maxVarBytes);
        if (write)
          MsgConnWrite(mc, varCount << varIndex, p);
        break;
      }
      case MSG_FIELD_STRING: {
        const uint8_t* p = r->Take(n * (uint32_t)sizeof(wchar));
        if (write) {
          uint32_t strLen = 0;
          // A unit ends the text only if both its bytes are zero; a single zero byte is normal in
          // Latin text.
          while (strLen < n && (p[2 * strLen] | p[2 * strLen + 1]))
            ++strLen;
          // The text must end inside its field, because the receiving side also needs room for the
          // terminator.
          ASSERT(strLen < MSG_FIELD_COUNT_GET(*cmd));
          uint8_t v[2] = {(uint8_t)strLen, (uint8_t)(strLen >> 8)};
          MsgConnWrite(mc, 2, v);
          MsgConnWrite(mc, 2 * strLen, p);
        }
        break;
      }
      case MSG_FIELD_STRUCT: {
        uint32_t structCount = r->Word();
        if (write) {
          ASSERT(structCount <= MSG_FIELD_COUNT_GET(*cmd));
          uint8_t v = (uint8_t)structCount;
          MsgConnWrite(mc, 1, &v);
        }
        // Each pass handles one element by running the rest of the descriptor again. With n = 4
        // and a count of 2, two elements are written and two are skipped, so the reader still ends
        // at the end of the block.
        for (uint32_t e = 0; e < n; ++e)
          PackBlockFields(mc, desc, i + 1, last, r, write && e < structCount);
        // The recursion has used all remaining entries; going on with the loop would pack the
        // struct's fields once more.
        return;
      }
      default:
        ASSERT_NO_DEFAULT(*cmd);
    }
  }
}

// Reads the word input of MsgConnSendChecked.
struct WordReader {
  const uintptr_t* words;
  uint32_t count;
  uint32_t pos;
  uint32_t id;
  const uintptr_t* Take() {
    if (pos >= count)
      MsgDefErr(id);
    return &words[pos++];
  }
};

// Works like PackBlockFields, but each scalar takes one machine word and arrays, byte fields and
// texts are passed as pointers. Absent struct elements have no words, so nothing is skipped.
void PackWordFields(MsgConn* mc, const MsgDesc* desc, uint32_t first, uint32_t last, WordReader* r) {
  uint32_t varBytes = 0;
  for (uint32_t i = first; i < last; ++i) {
    const MsgDesc* cmd = &desc[i];
    uint32_t type = MSG_FIELD_TYPE_GET(*cmd);
    uint32_t n = MSG_FIELD_COUNT_GET(*cmd);
    switch (type) {
      case MSG_FIELD_DWORD:
      case MSG_FIELD_FLOAT:
      case MSG_FIELD_VECTOR2:
      case MSG_FIELD_VECTOR3: {
        uint32_t words = type == MSG_FIELD_VECTOR2 ? 2 : type == MSG_FIELD_VECTOR3 ? 3 : 1;
        for (uint32_t w = 0; w < words; ++w) {
          uint8_t v[4];
          StoreLe32(v, (uint32_t)*r->Take());
          MsgConnWrite(mc, 4, v);
        }
        break;
      }
      case MSG_FIELD_WORD:
      case MSG_FIELD_WORD_B: {
        uint8_t v[4];
        StoreLe32(v, (uint32_t)*r->Take());
        MsgConnWrite(mc, n, v);
        break;
      }
      case MSG_FIELD_BYTES:
      case MSG_FIELD_BYTES_B: {
        const void* p = reinterpret_cast<const void*>(*r->Take());
        ASSERT(p);
        MsgConnWrite(mc, n, p);
        break;
      }
      case MSG_FIELD_ARRAY_COUNT: {
        const uintptr_t* msg = r->Take();
        // Compared at full word width, before the value is narrowed to 32 bits below.
        ASSERT(*msg <= MSG_FIELD_COUNT_GET(*cmd));
        varBytes = (uint32_t)*msg << MSG_FIELD_INDEX_GET(*cmd);
        uint8_t v[2] = {(uint8_t)*msg, (uint8_t)(*msg >> 8)};
        MsgConnWrite(mc, 2, v);
        break;
      }
      case MSG_FIELD_ARRAY:
      case MSG_FIELD_ARRAY_B: {
        const void* p = reinterpret_cast<const void*>(*r->Take());
        // A null pointer is allowed for an empty array, since MsgConnWrite does not touch the data
        // when there are no bytes.
        ASSERT(p || !varBytes);
        MsgConnWrite(mc, varBytes, p);
        break;
      }
      case MSG_FIELD_STRING: {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(*r->Take());
        ASSERT(text);
        uint32_t strLen = 0;
        while (strLen < n && text[strLen])
          ++strLen;
        ASSERT(strLen < MSG_FIELD_COUNT_GET(*cmd));
        // Length and units in one write: texts hold at most 2,048 units.
        uint8_t units[2 + MSG_FIELD_LIMIT_LARGE];
        units[0] = (uint8_t)strLen;
        units[1] = (uint8_t)(strLen >> 8);
        for (uint32_t c = 0; c < strLen; ++c) {
          // wchar_t may be wider than a wire unit; only its low 16 bits are sent.
          units[2 + 2 * c] = (uint8_t)text[c];
          units[3 + 2 * c] = (uint8_t)((uint32_t)text[c] >> 8);
        }
        MsgConnWrite(mc, 2 + 2 * strLen, units);
        break;
      }
      case MSG_FIELD_STRUCT: {
        uint32_t structCount = (uint32_t)*r->Take();
        ASSERT(structCount <= MSG_FIELD_COUNT_GET(*cmd));
        uint8_t v = (uint8_t)structCount;
        MsgConnWrite(mc, 1, &v);
        // Elements follow one another in the word list, as many as the count just sent.
        for (uint32_t e = 0; e < structCount; ++e)
          PackWordFields(mc, desc, i + 1, last, r);
        return;
      }
      default:
        ASSERT_NO_DEFAULT(*cmd);
    }
  }
}

// Without a queue the bytes wait in the send buffer until it fills or someone flushes the
// connection.
void JoinQueue(MsgConn* mc) {
  if (mc->queue)
    mc->queue->list.LinkTail(mc);
}

void WriteIdWord(MsgConn* mc, uint32_t id) {
  // Bit 15 carries the integrity check, which this client does not make.
  uint16_t word = (uint16_t)(id & 0x7FFF);
  uint8_t v[2] = {(uint8_t)word, (uint8_t)(word >> 8)};
  MsgConnWrite(mc, 2, v);
}

// ---------------------------------------------------------------------------
// Unpacking

bool BitRead(MsgConn* mc, uint32_t bits, uint32_t* value) {
  // If the input ends too early, the bits gathered so far stay in the buffer. A 16-bit id cut
  // after its first byte leaves 8 bits, and the same call made again with the next piece needs
  // only one byte more.
  while (mc->bitCount < bits) {
    if (mc->in == mc->inEnd)
      return false;
    mc->bitBuffer |= (uint64_t)*mc->in++ << mc->bitCount;
    mc->bitCount += 8;
  }
  *value = (uint32_t)(mc->bitBuffer & ((bits == 32) ? 0xFFFFFFFFull : ((1ull << bits) - 1)));
  mc->bitBuffer >>= bits;
  mc->bitCount -= bits;
  return true;
}

// Copies up to want bytes; returns how many were available.
uint32_t ByteRead(MsgConn* mc, uint8_t* dest, uint32_t want) {
  uint32_t done = 0;
  // Whole bytes still in the bit buffer come before the remaining input in the stream, so they go
  // first.
  while (done < want && mc->bitCount >= 8) {
    dest[done++] = (uint8_t)mc->bitBuffer;
    mc->bitBuffer >>= 8;
    mc->bitCount -= 8;
  }
  uint32_t avail = (uint32_t)(mc->inEnd - mc->in);
  uint32_t take = want - done < avail ? want - done : avail;
  memcpy(dest + done, mc->in, take);
  mc->in += take;
  return done + take;
}

// Reads the rest of a field of fixed size into the unpack area: true when whole.
bool ReadFieldBytes(MsgConn* mc, uint32_t total) {
  // recvFieldOffset survives a false return, so the next call continues behind the bytes already
  // stored.
  mc->recvFieldOffset += ByteRead(mc, mc->unpack + mc->unpackPos + mc->recvFieldOffset, total - mc->recvFieldOffset);
  if (mc->recvFieldOffset < total)
    return false;
  // The position moves only when the field is whole; until then it marks the field's start.
  mc->unpackPos += total;
  mc->recvFieldOffset = 0;
  return true;
}

// UNPACK_MORE means that the input is used up, whether in the middle of a message or exactly at
// its end.
enum UnpackResult { UNPACK_MORE, UNPACK_FAIL };

// Rebuilds each message in the unpack area at the fixed offsets MsgDescSize counted, then
// dispatches it. One call may finish several messages or only part of a field.
UnpackResult MsgConnUnpack(MsgConn* mc, void* param) {
  while (mc->in != mc->inEnd || mc->bitCount) {
    // A message left open by an earlier piece skips this block and resumes at its fieldCursor.
    if (!mc->recvMsg) {
      uint32_t id;
      if (!BitRead(mc, 16, &id))
        return UNPACK_MORE;
      mc->recvMsg = MsgChannelGetRecvMsg(mc->channel, id);
      if (!mc->recvMsg) {
        LogMsg(2, "MsgConn: %s connection: unknown message id %u", KindName(mc), id);
        return UNPACK_FAIL;
      }
      // A finished message must leave no field state behind, or the first field of this one would
      // start at a wrong offset.
      ASSERT(!mc->recvFieldOffset);
      ASSERT(!mc->recvFieldBytes);
      ASSERT(!mc->recvFieldMaxBytes);
      ASSERT(!mc->recvStructCount);
      memcpy(mc->unpack, &id, 4);
      mc->unpackPos = 4;
      mc->fieldCursor = 1;
      mc->structStart = 0;
    }
    const MsgDesc* desc = mc->recvMsg->desc;
    for (;;) {
      if (mc->fieldCursor == mc->recvMsg->count) {
        // At the end of the descriptor the cursor goes back to the struct's first field while
        // elements remain. A count of 3 stores 2 here, which gives two more passes.
        if (mc->recvStructCount) {
          --mc->recvStructCount;
          mc->fieldCursor = mc->structStart;
          continue;
        }
        break;
      }
      MsgDesc cmd = desc[mc->fieldCursor];
      uint32_t type = MSG_FIELD_TYPE_GET(cmd);
      uint32_t n = MSG_FIELD_COUNT_GET(cmd);
      switch (type) {
        case MSG_FIELD_DWORD:
        case MSG_FIELD_FLOAT:
          if (!ReadFieldBytes(mc, 4))
            return UNPACK_MORE;
          break;
        case MSG_FIELD_VECTOR2:
          if (!ReadFieldBytes(mc, 8))
            return UNPACK_MORE;
          break;
        case MSG_FIELD_VECTOR3:
          if (!ReadFieldBytes(mc, 12))
            return UNPACK_MORE;
          break;
        case MSG_FIELD_WORD:
        case MSG_FIELD_WORD_B:
          // Cleared only before the first byte. Doing it again on resumption would erase the bytes
          // already received.
          if (!mc->recvFieldOffset)
            memset(mc->unpack + mc->unpackPos, 0, 4);
          if (!ReadFieldBytes(mc, n))
            return UNPACK_MORE;
          // ReadFieldBytes advanced by n; this adds the rest of the dword, 2 bytes for a two-byte
          // word.
          mc->unpackPos += 4 - n;
          break;
        case MSG_FIELD_BYTES:
        case MSG_FIELD_BYTES_B:
          if (!ReadFieldBytes(mc, n))
            return UNPACK_MORE;
          break;
        case MSG_FIELD_ARRAY_COUNT: {
          uint32_t count;
          if (!BitRead(mc, 16, &count))
            return UNPACK_MORE;
          // Checked before the count is used as a size, which keeps the array within the room
          // reserved at registration.
          if (count > n) {
            LogMsg(2, "MsgConn: message %u: count %u beyond %u", desc[0], count, n);
            return UNPACK_FAIL;
          }
          memcpy(mc->unpack + mc->unpackPos, &count, 4);
          mc->unpackPos += 4;
          // Kept in the connection, because the array itself may only arrive with a later piece.
          mc->recvFieldBytes = count << MSG_FIELD_INDEX_GET(cmd);
          mc->recvFieldMaxBytes = n << MSG_FIELD_INDEX_GET(cmd);
          break;
        }
        case MSG_FIELD_ARRAY:
        case MSG_FIELD_ARRAY_B: {
          uint32_t total = mc->recvFieldBytes;
          mc->recvFieldOffset += ByteRead(mc, mc->unpack + mc->unpackPos + mc->recvFieldOffset,
                                          total - mc->recvFieldOffset);
          if (mc->recvFieldOffset < total)
            return UNPACK_MORE;
          // Skips the full reserved size so that later fields keep fixed offsets. Only the stored
          // count tells how many elements are valid.
          mc->unpackPos += mc->recvFieldMaxBytes;
          mc->recvFieldOffset = mc->recvFieldBytes = mc->recvFieldMaxBytes = 0;
          break;
        }
        case MSG_FIELD_STRING: {
          // Nonzero means that the length was read earlier and only characters are missing;
          // reading it again would consume text as a length.
          if (!mc->recvFieldMaxBytes) {
            uint32_t length;
            if (!BitRead(mc, 16, &length))
              return UNPACK_MORE;
            // One unit is kept for the terminator: a field of 32 units takes at most 31
            // characters.
            if (length >= n) {
              LogMsg(2, "MsgConn: message %u: text of %u characters beyond %u", desc[0], length, n - 1);
              return UNPACK_FAIL;
            }
            mc->recvFieldBytes = length * (uint32_t)sizeof(wchar);
            mc->recvFieldMaxBytes = n * (uint32_t)sizeof(wchar);
          }
          uint32_t total = mc->recvFieldBytes;
          mc->recvFieldOffset += ByteRead(mc, mc->unpack + mc->unpackPos + mc->recvFieldOffset,
                                          total - mc->recvFieldOffset);
          if (mc->recvFieldOffset < total)
            return UNPACK_MORE;
          ASSERT(mc->recvFieldOffset + sizeof(wchar) <= mc->recvFieldMaxBytes);
          memset(mc->unpack + mc->unpackPos + mc->recvFieldOffset, 0, sizeof(wchar));
          mc->unpackPos += mc->recvFieldMaxBytes;
          mc->recvFieldOffset = mc->recvFieldBytes = mc->recvFieldMaxBytes = 0;
          break;
        }
        case MSG_FIELD_STRUCT: {
          uint32_t count;
          if (!BitRead(mc, 8, &count))
            return UNPACK_MORE;
          if (count > n) {
            LogMsg(2, "MsgConn: message %u: %u elements beyond %u", desc[0], count, n);
            return UNPACK_FAIL;
          }
          memcpy(mc->unpack + mc->unpackPos, &count, 4);
          mc->unpackPos += 4;
          if (!count) {
            // With no elements the struct's fields are absent from the wire, so the cursor jumps
            // to the end and the message completes.
            mc->fieldCursor = mc->recvMsg->count;
            continue;
          }
          mc->structStart = mc->fieldCursor + 1;
          // The current pass reads the first element, so one less remains.
          mc->recvStructCount = count - 1;
          break;
        }
        default:
          ASSERT_NO_DEFAULT(cmd);
      }
      ++mc->fieldCursor;
    }
    const MsgRecvRow* row = mc->recvMsg;
    // Cleared before dispatch, so the next pass of the loop begins with a new id.
    mc->recvMsg = nullptr;
    // The handler gets the unpack area itself, which the next message overwrites, so it must copy
    // what it wants to keep. A false result ends the connection.
    if (!row->dispatch(mc->unpack, param))
      return UNPACK_FAIL;
  }
  return UNPACK_MORE;
}

// Deciphers and unpacks piece by piece on a stack copy, leaving the caller's data unchanged. 5000
// bytes go through as 2048, 2048 and 904.
bool ReceiveEncrypted(MsgConn* mc, const uint8_t* data, uint32_t bytes, void* param) {
  uint8_t plain[kCipherChunk];
  while (bytes) {
    uint32_t chunk = bytes < kCipherChunk ? bytes : kCipherChunk;
    memcpy(plain, data, chunk);
    // RC4 is a stream cipher whose state advances with each byte, so received bytes must pass here
    // once and in order.
    CryptKeyCryptBuffer(mc->recvCipher, chunk, plain);
    mc->in = plain;
    mc->inEnd = plain + chunk;
    UnpackResult result = MsgConnUnpack(mc, param);
    // The pointers refer to a local buffer and must not outlive it. On UNPACK_MORE nothing unread
    // is left in it; leftover bits are in the bit buffer.
    mc->in = mc->inEnd = nullptr;
    if (result == UNPACK_FAIL)
      return false;
    data += chunk;
    bytes -= chunk;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Key exchange

const void* MsgDhGetKeyBlock(uint32_t* bytes) {
  *bytes = sizeof(kMsgDhKeyBlock);
  return kMsgDhKeyBlock;
}

// Diffie-Hellman exchange. The block holds a version dword, the generator g as a dword, then 64
// bytes each of the modulus p and the other side's public value y. The secret is y^x mod p, the
// value to send g^x mod p. On failure the outputs stay zero.
bool MsgDhExchange(uint32_t keyBlockBytes, const void* keyBlock, uint32_t privateBytes, const void* privateValue,
                   uint8_t sharedSecret[MSG_DH_SESSION_KEY_BYTES], uint8_t publicValue[MSG_DH_MAX_PUBLIC_BYTES],
                   uint32_t* publicBytes) {
  memset(sharedSecret, 0, MSG_DH_SESSION_KEY_BYTES);
  memset(publicValue, 0, MSG_DH_MAX_PUBLIC_BYTES);
  *publicBytes = 0;
  const uint8_t* block = static_cast<const uint8_t*>(keyBlock);
  if (keyBlockBytes != MSG_DH_KEY_BLOCK_BYTES || !block || LoadLe32(block) != 1)
    return false;
  CBignum g(LoadLe32(block + 4));
  CBignum p(64, block + 8);
  CBignum y(64, block + 72);
  // Refuses an empty modulus and one whose highest word lacks its top bit.
  if (!p.Count() || !(p[p.Count() - 1] & 0x80000000u))
    return false;
  CBignum seed(privateBytes, privateValue);
  CBignum x;
  BignumRandom(&x, 512, &seed);
  CBignum s, c;
  BignumModExp(&s, y, x, p);
  BignumModExp(&c, g, x, p);
  size_t sBytes = 0, cBytes = 0;
  const uint8_t* sData = static_cast<const uint8_t*>(BignumGetBytes(s, &sBytes));
  const uint8_t* cData = static_cast<const uint8_t*>(BignumGetBytes(c, &cBytes));
  // Only the first bytes of the result are used. A shorter result leaves the rest of the secret at
  // the zeros set above.
  memcpy(sharedSecret, sData, sBytes < MSG_DH_SESSION_KEY_BYTES ? sBytes : MSG_DH_SESSION_KEY_BYTES);
  ASSERT(cBytes <= MSG_DH_MAX_PUBLIC_BYTES);
  memcpy(publicValue, cData, cBytes);
  *publicBytes = (uint32_t)cBytes;
  return true;
}

// Mixes the key in place as five little-endian words. Each step changes one word using its
// predecessor, so the order of steps is part of the result.
void MsgRc4MixKey(uint8_t key[MSG_DH_SESSION_KEY_BYTES]) {
  uint32_t w[5];
  for (unsigned i = 0; i < 5; ++i)
    w[i] = LoadLe32(key + 4 * i);
  for (unsigned round = 0; round < kMixRounds; ++round)
    for (unsigned i = 0; i < 5; ++i) {
      w[i] += kMixConstants[i];
      // Rotates by 7, 9, 11, 13 and 15 bits for words 0 to 4.
      w[i] = Rotl(w[i], 7 + 2 * i);
      // (i + 4) % 5 is the word before: word 1 uses the new word 0, and word 0 uses word 4 from
      // the round before.
      w[i] ^= w[(i + 4) % 5];
    }
  for (unsigned i = 0; i < 5; ++i)
    StoreLe32(key + 4 * i, w[i]);
}

// ---------------------------------------------------------------------------
// Life cycle

static MsgConn* ConnNew(uint32_t channelKey, const void* owner) {
  uint32_t largest = 0;
  // Takes a channel reference that MsgConnDestroy gives back. It fails when no protocol is
  // registered for this key and owner.
  MsgChannel* channel = MsgChannelAcquire(channelKey, owner, &largest);
  if (!channel)
    return nullptr;
  MsgConn* mc = new MsgConn;
  mc->channelKey = channelKey;
  mc->channel = channel;
  mc->unpackBytes = largest;
  // Large enough for any message of the channel, which is why unpacking checks counts against the
  // descriptor and not against this size.
  mc->unpack = new uint8_t[largest]();
  return mc;
}

// Starts the key exchange by sending the public value. The connection cannot send messages until
// MsgConnReceive has handled the answering key packet.
MsgConn* MsgConnCreate(ExeSocket* socket, uint32_t channelKey, MsgHandshakeProc handshakeProc,
                       uint32_t keyBlockBytes, const void* keyBlock, uint32_t privateBytes,
                       const void* privateValue) {
  MsgConn* mc = ConnNew(channelKey, nullptr);
  if (!mc)
    return nullptr;
  mc->socket = socket;
  mc->handshakeProc = handshakeProc;
  // A private value that is too long is cut, and a short one leaves the remaining key bytes zero.
  // Without one the bytes come from EntropyGet.
  if (privateValue && privateBytes)
    memcpy(mc->key, privateValue, privateBytes < sizeof(mc->key) ? privateBytes : sizeof(mc->key));
  else
    EntropyGet(sizeof(mc->key), mc->key);
  uint8_t secret[MSG_DH_SESSION_KEY_BYTES];
  uint8_t packet[2 + MSG_DH_MAX_PUBLIC_BYTES];
  uint32_t publicBytes = 0;
  // A bad key block would key the cipher with zeros: refuse the connection.
  if (!MsgDhExchange(keyBlockBytes, keyBlock, sizeof(mc->key), mc->key, secret, packet + 2, &publicBytes)) {
    LogMsg(2, "MsgConnCreate: key block of %u bytes is not a version 1 block", keyBlockBytes);
    // The connection gives up the socket before it is destroyed, so on failure the socket stays
    // with the caller.
    mc->socket = nullptr;
    MsgConnDestroy(mc, false, 0);
    return nullptr;
  }
  // Replaces the private value, which is no longer needed, with the secret that HandshakeKey
  // expects here.
  memcpy(mc->key, secret, sizeof(mc->key));
  packet[0] = MSG_HANDSHAKE_PUBLIC;
  // The length byte counts the two header bytes as well.
  packet[1] = (uint8_t)(2 + publicBytes);
  if (socket)
    ExeSockSend(socket, packet, 2 + publicBytes);
  return mc;
}

// Skips the exchange and starts out encrypted. It has no socket, so its output goes to the
// procedure given to MsgConnSetOutput.
MsgConn* MsgConnCreateKeyed(uint32_t channelKey, const void* owner, const uint8_t sessionKey[20]) {
  MsgConn* mc = ConnNew(channelKey, owner);
  if (mc)
    KeyCiphers(mc, sessionKey);
  return mc;
}

void MsgConnSetOutput(MsgConn* msgConn, MsgOutputProc proc, void* param) {
  msgConn->outputProc = proc;
  msgConn->outputParam = param;
}

ExeSocket* MsgConnGetSocket(const MsgConn* msgConn) { return msgConn->socket; }
uint32_t MsgConnGetMode(const MsgConn* msgConn) { return msgConn->mode; }

// Bytes still in the send buffer are discarded, so a caller that wants them sent must flush first.
void MsgConnDestroy(MsgConn* msgConn, bool closeSocket, uint32_t playerId) {
  ASSERT(msgConn);
  MsgChannelRelease(msgConn->channel);
  if (closeSocket && msgConn->socket)
    ExeSockDelete(msgConn->socket);
  if (playerId)
    MsgPropRemoveConn(playerId, msgConn);
  // Must come before the delete, or the queue would keep a link into freed memory.
  msgConn->queueLink.Unlink();
  // Null if the connection ends before the exchange has produced keys.
  if (msgConn->recvCipher)
    HandleClose(msgConn->recvCipher);
  if (msgConn->sendCipher)
    HandleClose(msgConn->sendCipher);
  delete[] msgConn->unpack;
  delete msgConn;
}

// ---------------------------------------------------------------------------
// Receiving

bool MsgConnReceive(MsgConn* msgConn, const void* data, uint32_t bytes, void* param) {
  MsgConn* mc = msgConn;
  if (PropIsInteractive())
    MsgPerfAdd(MSG_PERF_RECV, bytes + kPacketOverhead);
  if (!mc->recvAllowed)
    return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bool ok = true;
  // Runs until the exchange ends or the input does. Bytes behind the key packet leave the loop
  // unread and are deciphered below.
  while (ok && bytes && mc->mode == MSGCONN_MODE_KEY_EXCHANGE) {
    // Gather the header, then the packet its length byte announces.
    uint32_t want = mc->handshakeBytes < 2 ? 2 : mc->handshake[1];
    // Never takes more than the current step needs: a refusal of 6 bytes is read as 2, then 4,
    // even if more data follows.
    uint32_t take = want - mc->handshakeBytes < bytes ? want - mc->handshakeBytes : bytes;
    memcpy(mc->handshake + mc->handshakeBytes, p, take);
    mc->handshakeBytes += take;
    p += take;
    bytes -= take;
    // The header is incomplete; the byte received waits for the next piece, and this is no
    // failure.
    if (mc->handshakeBytes < 2)
      break;
    uint8_t type = mc->handshake[0];
    uint32_t length = mc->handshake[1];
    if (type != MSG_HANDSHAKE_KEY && type != MSG_HANDSHAKE_REFUSED) {
      LogMsg(2, "MsgConn: %s connection: handshake packet of type %u", KindName(mc), type);
      ok = false;
      break;
    }
    if (length < 2) {
      LogMsg(2, "MsgConn: %s connection: handshake packet of length %u", KindName(mc), length);
      ok = false;
      break;
    }
    // A length that cannot be right fails at the header: no waiting for its body.
    bool wrongLength = type == MSG_HANDSHAKE_KEY ? length != MSG_HANDSHAKE_KEY_BYTES : length < 6;
    // A plausible but incomplete packet goes round again for its body. A wrong length falls
    // through to its handler, which logs it and fails.
    if (mc->handshakeBytes < length && !wrongLength)
      continue;
    // Reset before the handler runs, so that a further packet would be gathered from the start.
    mc->handshakeBytes = 0;
    if (type == MSG_HANDSHAKE_KEY)
      ok = HandshakeKey(mc, mc->handshake, length, param);
    else
      ok = HandshakeRefused(mc, mc->handshake, length, param);
  }
  if (ok && bytes && mc->mode == MSGCONN_MODE_ENCRYPTED)
    ok = ReceiveEncrypted(mc, p, bytes, param);
  if (!ok)
    mc->recvAllowed = 0;
  return ok;
}

// ---------------------------------------------------------------------------
// Sending

void MsgSend(MsgConn* msgConn, uint32_t bytes, const void* msg) {
  ASSERT(msgConn);
  ASSERT(msg);
  MsgConn* mc = msgConn;
  // Messages sent before the ciphers exist are dropped silently, not held back.
  if (mc->mode != MSGCONN_MODE_ENCRYPTED || !mc->sendAllowed)
    return;
  BlockReader r{static_cast<const uint8_t*>(msg), bytes, 0, 0};
  // The block begins with the id as a dword. The reader's id is set from it, so that later errors
  // can name the message.
  r.id = r.Word();
  const MsgSendRow* row = MsgChannelGetSendMsg(mc->channel, r.id & 0x7FFF);
  WriteIdWord(mc, r.id);
  PackBlockFields(mc, row->desc, 1, row->count, &r, true);
  // The block must match the descriptor exactly. Leftover bytes mean that the caller's structure
  // and the registered layout differ.
  if (r.offset != bytes)
    MsgDefErr(r.id);
  JoinQueue(mc);
}

// The word-list counterpart of MsgSend: the first word is the id, and count includes it.
void MsgConnSendChecked(MsgConn* msgConn, const uintptr_t* msg, uint32_t count) {
  ASSERT(msgConn);
  ASSERT(msg);
  MsgConn* mc = msgConn;
  if (mc->mode != MSGCONN_MODE_ENCRYPTED || !mc->sendAllowed)
    return;
  WordReader r{msg, count, 0, 0};
  r.id = (uint32_t)*r.Take();
  const MsgSendRow* row = MsgChannelGetSendMsg(mc->channel, r.id & 0x7FFF);
  WriteIdWord(mc, r.id);
  PackWordFields(mc, row->desc, 1, row->count, &r);
  // Unused words are as much an error as missing ones, which WordReader catches.
  if (r.pos != count)
    MsgDefErr(r.id);
  JoinQueue(mc);
}

// Appends to the send buffer and may split data over two flushes. With 10 bytes of room, a write
// of 25 stores 10, flushes, then stores 15.
void MsgConnWrite(MsgConn* msgConn, uint32_t bytes, const void* data) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (bytes) {
    uint32_t room = MSGCONN_SEND_BUFFER_BYTES - msgConn->sendPos;
    uint32_t take = bytes < room ? bytes : room;
    memcpy(msgConn->sendBuffer + msgConn->sendPos, p, take);
    msgConn->sendPos += take;
    p += take;
    bytes -= take;
    // Flushing as soon as the buffer is full means that the next write finds room and the loop
    // always advances.
    if (msgConn->sendPos == MSGCONN_SEND_BUFFER_BYTES)
      MsgConnFlush(msgConn);
  }
}

// Enciphers a copy of the pending bytes and sends it. Each call advances the send cipher, so
// output must leave in the order of the flushes.
void MsgConnFlush(MsgConn* msgConn) {
  MsgConn* mc = msgConn;
  ASSERT(mc->mode == MSGCONN_MODE_ENCRYPTED);
  uint8_t cipher[MSGCONN_SEND_BUFFER_BYTES];
  uint32_t bytes = mc->sendPos;
  memcpy(cipher, mc->sendBuffer, bytes);
  CryptKeyCryptBuffer(mc->sendCipher, bytes, cipher);
  Output(mc, cipher, bytes);
  mc->sendPos = 0;
  if (PropIsInteractive())
    MsgPerfAdd(MSG_PERF_SEND, bytes + kPacketOverhead);
}

void MsgConnFlushIfPending(MsgConn* msgConn) {
  // Avoids sending an empty piece and counting its overhead.
  if (msgConn->sendPos)
    MsgConnFlush(msgConn);
}

uint32_t MsgConnPendingBytes(const MsgConn* msgConn) { return msgConn->sendPos; }

void MsgConnSetNagle(MsgConn* msgConn, bool on) {
  if (msgConn->socket)
    ExeSockSetNagle(msgConn->socket, on);
}

void MsgConnSetQueue(MsgConn* msgConn, MsgQueue* queue) {
  // Leaves the old queue at once, but joins the new one only when the next message is sent.
  msgConn->queueLink.Unlink();
  msgConn->queue = queue;
}

// ---------------------------------------------------------------------------
// Outgoing queue

MsgQueue* MsgQueueCreate(uint32_t intervalMs) {
  MsgQueue* q = new MsgQueue;
  q->intervalMs = intervalMs;
  // Dates the last flush one millisecond beyond the interval, so the first queued message is due
  // immediately.
  q->lastFlushMs = ExeTimeGetMs() - intervalMs - 1;
  return q;
}

void MsgQueueDestroy(MsgQueue* queue) {
  if (!queue)
    return;
  queue->list.UnlinkAll();
  delete queue;
}

// Sends for all linked connections without looking at the interval; callers ask
// MsgQueueTimeToFlush when it is due. An empty queue keeps its old flush time.
void MsgQueueFlush(MsgQueue* msgQ) {
  ASSERT(msgQ);
  if (!msgQ->list.Head())
    return;
  msgQ->lastFlushMs = ExeTimeGetMs();
  while (MsgConn* mc = msgQ->list.Head()) {
    MsgConnFlushIfPending(mc);
    // Unlinking makes the next connection the head. Without it the loop would not end.
    mc->queueLink.Unlink();
  }
}

float MsgQueueTimeToFlush(const MsgQueue* queue) {
  // With nothing queued there is no deadline, so the wait is endless.
  if (!queue->list.Head())
    return std::numeric_limits<float>::infinity();
  // The signed difference stays right when the millisecond clock wraps, and is negative when
  // overdue. Last flush 1000 and interval 50 give 0.02 seconds at 1030 and -0.01 at 1060.
  int32_t ms = (int32_t)(queue->lastFlushMs + queue->intervalMs - ExeTimeGetMs());
  return (float)ms / 1000.0f;
}

void MsgQueueSetInterval(MsgQueue* queue, uint32_t intervalMs) { queue->intervalMs = intervalMs; }
