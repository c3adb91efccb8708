// Any bytes from a selected file server are taken or close the connection,
// in any pieces; byte 0 gives the piece size (0: whole).
#include "net/filecli/fcsrv.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/os/host/sock_host.h"
#include "base/os/host/timer_host.h"
#include "base/rtl/mem.h"
#include "net/filecli/fcapi.h"

// Replays arbitrary bytes to the client as traffic from one connected file server. The functions
// here take the place of the request side: they ignore servers and cancels, and the received-file
// one reads the last byte of the buffer, so a too short one shows under a memory checker, then
// frees it. Each run resolves one name, connects, sends a valid hello so that the input reaches
// the packet handling behind it, then stops and resets the host state for the next run.
void FileCliSetServer(uint32_t, uint32_t, uint32_t) {}
uint32_t FileCliFileReceived(uint32_t, uint32_t, uint32_t, uint32_t compressedBytes, void* data) {
  volatile uint8_t last = static_cast<uint8_t*>(data)[compressedBytes - 1];
  (void)last;
  MemFree(data);
  return 1;
}
void FileCliOnCancelReply(uint32_t) {}
PropContext* FileCliGetContext() { return nullptr; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size || size > 1 << 17)
    return 0;
  FcSrvStart(nullptr, 0);
  for (const HostLookup& l : HostLookupPending()) {
    std::vector<ExeAddr> addrs;
    if (std::wstring(l.name.data()) == L"File1.orvanta.example") {
      ExeAddr a{};
      ExeAddrParse(&a, L"127.0.0.1", 6112);
      addrs.push_back(a);
    }
    HostLookupComplete(l.id, addrs);
  }
  ExeSocket* s = HostSockCompleteConnect(HostSockPendingConnects().at(0).id, true);
  static const uint8_t hello[32] = {0xF1, 2, 32, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
  HostSockDeliver(s, hello, sizeof(hello));
  FcSrvSetBusy(data[0] & 1);
  // The low bit of byte 0 is the busy flag, the upper seven bits the piece size: 0x07 sets busy
  // and delivers 3 bytes at a time.
  uint32_t piece = data[0] >> 1;
  const uint8_t* p = data + 1;
  size_t left = size - 1;
  while (left) {
    size_t n = piece && piece < left ? piece : left;
    if (!HostSockDeliver(s, p, (uint32_t)n))
      break;
    p += n;
    left -= n;
  }
  HostSockPeerClose(s);
  FcSrvStop();
  HostSockReset();
  HostTimerReset();
  return 0;
}
