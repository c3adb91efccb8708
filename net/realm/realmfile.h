#pragma once
// The realm's file server: answers the file protocol (opening bytes, hello,
// requests, acknowledgements, keep-alives, cancel and window packets) from a
// data set of files, each sent plain or as a delta against an old version
// the client holds, compressed with the project's compressor and checked by
// a CRC-32 over the output followed by the file id. A script of faults per
// file id makes it misbehave.

#include <cstddef>
#include <cstdint>
#include <vector>

struct RealmConn;
struct RealmFileConn;

enum : uint32_t {
  REALM_FILE_PROGRAM_ID = 381320,  // program file id of the hello unless scripted
  REALM_FILE_TABLE_BASE = 4097,
  REALM_FILE_PROGRAM_BASE = 4102,
  REALM_FILE_LOGIN_BASE = 376457,
  // A base id of the client's start-up download list with no file of its
  // own: the realm's stand-in for it needs the files of a pack.
  REALM_FILE_STARTUP_BASE = 1060000,
};

enum RealmFileFault : uint32_t {
  REALM_FILE_FAULT_CRC = 0,      // the header's CRC is wrong
  REALM_FILE_FAULT_DUPLICATE,    // the file is sent twice
  REALM_FILE_FAULT_UNSOLICITED,  // a file nobody asked for comes first
  REALM_FILE_FAULT_SEQUENCE,     // the header carries the sequence + 2
  REALM_FILE_FAULT_LENGTH,       // a packet of length 3 instead of the header
  REALM_FILE_FAULT_CLOSE,        // the connection closes in the middle of the file
  REALM_FILE_FAULT_SILENCE,      // nothing more is sent on the connection
  REALM_FILE_FAULT_DATA_ALONE,   // a file data packet of 5 bytes before the header
  REALM_FILE_FAULT_LONG_DATA_ALONE,  // one of 2,004 bytes (past the in-place size) before it
  REALM_FILE_FAULT_SHORT_HEADER,     // a header of 19 bytes before the header
};

// The program and the login library are served signed (RealmSign,
// net/realm/realmauth.h).

// The data set (shared by every connection).
void RealmFileReset();
void RealmFileSetHello(uint32_t programFileId, uint32_t tableFileId, uint32_t spare);
void RealmFileAdd(uint32_t fileId, uint32_t baseId, const std::vector<uint8_t>& data,
                  const std::vector<uint32_t>& deps = {});
// A version the client may hold, offered as a delta base.
void RealmFileAddOld(uint32_t fileId, const std::vector<uint8_t>& data);
// Builds the dependency table of the files added so far as file tableFileId
// (base id 4097); returns its bytes.
std::vector<uint8_t> RealmFileBuildTable(uint32_t tableFileId);
// A data set from a seed: count files of about `bytes` bytes with
// dependencies on earlier ones, an old version of every third file, and the
// table. Base ids start at 10000, file ids at 0x20000.
void RealmFileGenerate(uint32_t seed, uint32_t count, uint32_t bytes);
// A pack of archive files (ov/ui/testdata/gen_uidata.py): "OVUP", the file
// count, then per file {base id, byte count, bytes}, little endian. False
// (logged) for a malformed pack, which then gives no files.
struct RealmPackFile {
  uint32_t baseId;
  std::vector<uint8_t> data;
};
bool RealmFileReadPack(const uint8_t* pack, size_t bytes, std::vector<RealmPackFile>* files);
// Adds the pack's files (each under its base id as file id) and a small file
// at groupBaseId that needs them all, so that a request for groupBaseId
// brings every one; a later pack with the same group joins it. Build the
// table afterwards.
bool RealmFileAddPack(const uint8_t* pack, size_t bytes, uint32_t groupBaseId);
// A fault for the next request of a file id (fires once).
void RealmFileAddFault(uint32_t fileId, uint32_t fault);
// "ID:crc|duplicate|unsolicited|sequence|length|close|silence|data|longdata|
// shortheader".
bool RealmFileParseFault(const char* text);
// Files sent so far (header count) and requests received.
uint32_t RealmFileSentCount();
uint32_t RealmFileRequestCount();
uint32_t RealmFileCancelCount();
uint32_t RealmFileDeltaCount();  // files sent as deltas
// Every request packet received, in order: its entries, the files whose
// sending had started before it, and the files the connection then held
// (queued or in transfer).
struct RealmFileRequestSeen {
  std::vector<uint32_t> fileIds, deltaIds;
  uint32_t sentBefore;
  uint32_t held;
};
std::vector<RealmFileRequestSeen> RealmFileRequests();

// Connections (the realm core calls these once the first byte named the file
// protocol).
RealmFileConn* RealmFileConnCreate(RealmConn* conn);
void           RealmFileConnDestroy(RealmFileConn* file);
bool           RealmFileConnReceive(RealmFileConn* file, const uint8_t* data, uint32_t bytes);

// The realm core's writer for a connection.
void RealmConnWrite(RealmConn* conn, const void* data, uint32_t bytes);
// The length of the hello the connection's fault script asks for (0: whole).
uint32_t RealmConnHelloBytes(const RealmConn* conn);
