// Descriptor checks and the registry of message channels.
#include <atomic>

#include "base/os/critsect.h"
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "net/msg/msgtable.h"

namespace {
typedef uint32_t dword;
typedef uint16_t wchar;  // a UTF-16 unit on the wire
}  // namespace

// One entry of the registry. Both tables are indexed directly by message id, and a row whose count
// is zero marks an id that is not registered.
struct MsgChannel {
  std::atomic<int32_t> refs{1};
  MsgChannel*          next = nullptr;
  uint32_t             key = 0;
  const void*          owner = nullptr;
  // Starts at the four bytes of the id word, so a channel without receive rows still gives
  // connections an unpack area that can hold an id.
  uint32_t             largestRecv = 4;
  CArray<MsgSendRow>   m_sendMsgs;
  CArray<MsgRecvRow>   m_recvMsgs;

  int32_t GetRefCount() const { return refs.load(); }
};

namespace {

// Built on first use: tables may be registered by static initialisers.
CCritSect* RegistryLock() {
  static CStaticCritSect s_registryLock;
  return &s_registryLock;
}
// Head of a singly linked list guarded by RegistryLock. Being on the list accounts for one
// reference, the one a new channel starts with.
MsgChannel*     s_channels;

// The caller must hold the registry lock. Key and owner must both match, so one key can exist once
// per owner.
MsgChannel* MsgChannelFind(uint32_t key, const void* owner) {
  for (MsgChannel* c = s_channels; c; c = c->next)
    if (c->key == key && c->owner == owner)
      return c;
  return nullptr;
}

void ChannelDecRef(MsgChannel* channel) {
  if (--channel->refs == 0)
    delete channel;
}

// The lock is built first so that it outlives this.
struct ChannelsAtExit {
  ChannelsAtExit() { RegistryLock(); }
  ~ChannelsAtExit() { MsgChannelsFree(); }
} s_atExit;

}  // namespace

// Gives an upper bound on the unpacked size of a message, laid out as MsgConnUnpack writes it.
// Example: a dword, then a struct of at most 3 elements with one word field. Id 4, dword 4 and
// struct count 4 make 12, one element makes 16, and adding 3 * 4 gives 28.
uint32_t MsgDescSize(const MsgDesc* cmds, uint32_t count, uint32_t maxFieldBytes) {
  ASSERT(cmds);
  ASSERT(count);
  uint32_t size = sizeof(dword);
  uint32_t lastFieldMaxVarBytes = 0;
  uint32_t structCmdStartBytes = 0;
  uint32_t structMaxCount = 0;
  // Entry 0 holds the message id, already counted as the first dword, so the fields begin at 1.
  for (uint32_t i = 1; i < count; ++i) {
    uint32_t type = MSG_FIELD_TYPE_GET(cmds[i]);
    uint32_t n = MSG_FIELD_COUNT_GET(cmds[i]);
    // An array count must be followed at once by its array, because the size it announces is held
    // for the next field only.
    if (type != MSG_FIELD_ARRAY && type != MSG_FIELD_ARRAY_B)
      ASSERT(!lastFieldMaxVarBytes);
    switch (type) {
      case MSG_FIELD_DWORD:
      case MSG_FIELD_FLOAT:
        size += 4;
        break;
      case MSG_FIELD_VECTOR2:
        size += 8;
        break;
      case MSG_FIELD_VECTOR3:
        size += 12;
        break;
      case MSG_FIELD_WORD:
      case MSG_FIELD_WORD_B: {
        uint32_t cmdBytes = n;
        ASSERT(cmdBytes && (cmdBytes <= maxFieldBytes));
        ASSERT(cmdBytes <= sizeof(dword));
        // A word of one to four wire bytes takes a whole dword once unpacked.
        size += sizeof(dword);
        break;
      }
      case MSG_FIELD_BYTES:
      case MSG_FIELD_BYTES_B: {
        uint32_t cmdBytes = n;
        ASSERT(cmdBytes && (cmdBytes <= maxFieldBytes));
        size += cmdBytes;
        break;
      }
      case MSG_FIELD_ARRAY_COUNT: {
        // A shift beyond the count's width is a malformed size too.
        uint32_t index = MSG_FIELD_INDEX_GET(cmds[i]);
        // The 64-bit product keeps bits that a 32-bit shift would lose. A result above the limit
        // becomes maxFieldBytes + 1, which the next check rejects.
        uint64_t bytes64 = (uint64_t)n << index;
        uint32_t currFieldMaxVarBytes = bytes64 > maxFieldBytes ? maxFieldBytes + 1 : (uint32_t)bytes64;
        ASSERT(currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes));
        lastFieldMaxVarBytes = currFieldMaxVarBytes;
        size += sizeof(dword);
        break;
      }
      case MSG_FIELD_ARRAY:
      case MSG_FIELD_ARRAY_B:
        ASSERT(lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes));
        size += lastFieldMaxVarBytes;
        lastFieldMaxVarBytes = 0;
        break;
      case MSG_FIELD_STRING: {
        uint32_t strChars = n;
        ASSERT(strChars && (strChars <= maxFieldBytes / sizeof(wchar)));
        // The character count must be even, so that the two-byte units fill whole dwords and the
        // next field stays aligned.
        ASSERT(! (strChars & (sizeof(dword) / sizeof(wchar) - 1)));
        ASSERT(1 << MSG_FIELD_INDEX_GET(cmds[i]) == sizeof(wchar));
        size += strChars * (uint32_t)sizeof(wchar);
        break;
      }
      case MSG_FIELD_STRUCT:
        // A struct has no end mark: it runs to the end of the descriptor, so there can be one at
        // most and it cannot nest.
        ASSERT(!structCmdStartBytes);
        structMaxCount = n;
        ASSERT(structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT));
        size += sizeof(dword);
        structCmdStartBytes = size;
        break;
      default:
        ASSERT_NO_DEFAULT(cmds[i]);
    }
    // No field may reach beyond any limit the unpack area could hold.
    if (size > 0x10000000)
      size = 0x10000000;
  }
  ASSERT(!lastFieldMaxVarBytes);
  if (structCmdStartBytes) {
    uint32_t structItemBytes = size - structCmdStartBytes;
    ASSERT(structItemBytes);
    uint64_t total = (uint64_t)size + (uint64_t)structItemBytes * structMaxCount;
    size = total > 0x10000000 ? 0x10000000 : (uint32_t)total;
  }
  return size;
}

// Without an owner, key bit 0x80 selects the large limit; with an owner the limit is large
// whatever the key. Receiving differs: key 1 without an owner sends small and receives large, with
// an owner the reverse.
uint32_t MsgSendFieldLimit(uint32_t key, const void* owner) {
  return (owner || (key & 0x80)) ? MSG_FIELD_LIMIT_LARGE : MSG_FIELD_LIMIT_SMALL;
}

uint32_t MsgRecvFieldLimit(uint32_t key, const void* owner) {
  return (owner && !(key & 0x80)) ? MSG_FIELD_LIMIT_SMALL : MSG_FIELD_LIMIT_LARGE;
}

void MsgRegisterProtocol(uint32_t key, const void* owner, const MsgSendRow* sendMsgs, uint32_t sendCount,
                         const MsgRecvRow* recvMsgs, uint32_t recvCount) {
  CCritSectScope lock(RegistryLock());
  MsgChannel* channel = MsgChannelFind(key, owner);
  if (!channel) {
    channel = new MsgChannel;
    channel->key = key;
    channel->owner = owner;
    channel->next = s_channels;
    s_channels = channel;
  }
  // Only the registry may hold the channel here. Connections read the rows without the lock and
  // size their unpack area once, so tables must not grow while one is attached.
  ASSERT(channel->GetRefCount() == 1);

  uint32_t sendLimit = MsgSendFieldLimit(key, owner);
  for (uint32_t i = 0; i < sendCount; ++i) {
    const MsgSendRow* msgs = sendMsgs;
    ASSERT(msgs[i].count);
    uint32_t id = msgs[i].desc ? msgs[i].desc[0] : 0;
    if (id >= channel->m_sendMsgs.Count())
      channel->m_sendMsgs.NewZero(id + 1 - channel->m_sendMsgs.Count());
    MsgSendRow* dst = &channel->m_sendMsgs[id];
    // A second row for the same id stops here. Ids skipped while growing stay zeroed and count as
    // unregistered.
    ASSERT(!dst->count);
    uint32_t bytes = MsgDescSize(msgs[i].desc, msgs[i].count, sendLimit);
    ASSERT(bytes <= MSG_MAX_BUFFER_SIZE);
    *dst = msgs[i];
  }

  uint32_t recvLimit = MsgRecvFieldLimit(key, owner);
  for (uint32_t i = 0; i < recvCount; ++i) {
    const MsgRecvRow* src = &recvMsgs[i];
    ASSERT(src->count);
    ASSERT(src->dispatch);
    uint32_t id = src->desc ? src->desc[0] : 0;
    if (id >= channel->m_recvMsgs.Count())
      channel->m_recvMsgs.NewZero(id + 1 - channel->m_recvMsgs.Count());
    MsgRecvRow* dst = &channel->m_recvMsgs[id];
    ASSERT(!dst->count);
    uint32_t bytes = MsgDescSize(src->desc, src->count, recvLimit);
    ASSERT(bytes <= MSG_MAX_BUFFER_SIZE);
    *dst = *src;
    // MsgChannelAcquire hands this maximum to new connections as the size of their unpack area.
    if (bytes > channel->largestRecv)
      channel->largestRecv = bytes;
  }
}

// Drops only the registry's reference. Connections that still hold the channel keep using it,
// while new lookups no longer find it.
void MsgUnregisterProtocol(uint32_t key, const void* owner) {
  CCritSectScope lock(RegistryLock());
  for (MsgChannel** link = &s_channels; *link; link = &(*link)->next) {
    if ((*link)->key == key && (*link)->owner == owner) {
      MsgChannel* channel = *link;
      *link = channel->next;
      ChannelDecRef(channel);
      return;
    }
  }
}

MsgChannel* MsgChannelAcquire(uint32_t key, const void* owner, uint32_t* largestMsg) {
  CCritSectScope lock(RegistryLock());
  MsgChannel* channel = MsgChannelFind(key, owner);
  if (channel) {
    // The reference is taken under the same lock as the lookup, so the channel cannot be freed in
    // between.
    ++channel->refs;
    if (largestMsg)
      *largestMsg = channel->largestRecv;
  }
  return channel;
}

void MsgChannelRelease(MsgChannel* channel) {
  CCritSectScope lock(RegistryLock());
  ChannelDecRef(channel);
}

uint32_t MsgChannelGetKey(const MsgChannel* channel) { return channel->key; }
const void* MsgChannelGetOwner(const MsgChannel* channel) { return channel->owner; }

// For ids chosen by local code: an unregistered one is a programming error and asserts.
// MsgChannelFindSendMsg answers the same question with null.
const MsgSendRow* MsgChannelGetSendMsg(const MsgChannel* channel, uint32_t messageId) {
  ASSERT(messageId < channel->m_sendMsgs.Count());
  const MsgSendRow* sendMsg = &channel->m_sendMsgs[messageId];
  ASSERT(sendMsg->count);
  return sendMsg;
}

const MsgSendRow* MsgChannelFindSendMsg(const MsgChannel* channel, uint32_t messageId) {
  if (messageId >= channel->m_sendMsgs.Count())
    return nullptr;
  const MsgSendRow* row = &channel->m_sendMsgs[messageId];
  return row->count ? row : nullptr;
}

// The id comes from received data, so an unknown one returns null and leaves the caller to end the
// connection.
const MsgRecvRow* MsgChannelGetRecvMsg(const MsgChannel* channel, uint32_t messageId) {
  if (messageId >= channel->m_recvMsgs.Count())
    return nullptr;
  const MsgRecvRow* row = &channel->m_recvMsgs[messageId];
  return row->count ? row : nullptr;
}

void MsgChannelsFree() {
  CCritSectScope lock(RegistryLock());
  while (MsgChannel* channel = s_channels) {
    // The head moves on before the reference is dropped, since that may delete the channel. One
    // still held by a connection is deleted by its last MsgChannelRelease.
    s_channels = channel->next;
    ChannelDecRef(channel);
  }
}
