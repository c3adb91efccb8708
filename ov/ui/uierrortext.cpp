// Error texts: the generic table of result codes, the special cases of each
// request kind, the sub-codes of the store's errors, suspension and
// territory texts and the server addresses appended to a text.
#include <cstring>

#include "base/os/addr.h"
#include "base/rtl/err.h"
#include "base/rtl/str.h"
#include "engine/text/text.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uierrorint.h"

namespace {

enum : uint32_t {
  TEXT_UNKNOWN       = 1272,
  TEXT_NAMED_IN_USE  = 1270,
  TEXT_ONE_ADDRESS   = 1241,
  TEXT_TWO_ADDRESSES = 38864,
  TEXT_LITERAL       = 8,
  TEXT_LINK_HELP     = 17,
  NAME_CHARS_MAX     = 64,
  ADDRESS_CHARS      = 32,
  // Suspensions longer than this many hours count as permanent.
  SUSPENSION_HOURS_MAX = 8759,
};

// ---------------------------------------------------------------------------
// Reading records within their size

struct Record {
  // Borrowed from the caller and not freed here. The two entry points set count to 0 when the
  // record is null, and the readers ask for at least two bytes, so a null pointer is not followed.
  const uint8_t* bytes;
  // Holds compares the offset with count before subtracting, so the subtraction cannot wrap. With
  // 6 bytes, a four-byte field at offset 4 has 2 bytes left and reads as 0, not as half a value.
  uint32_t       count;

  // A field reads 0 unless the record holds all of it.
  bool Holds(uint32_t at, uint32_t size) const { return at <= count && size <= count - at; }
  uint32_t U32(uint32_t at) const {
    if (!Holds(at, 4))
      return 0;
    // Put together byte by byte, lowest byte first, so the field needs no alignment and the result
    // does not depend on the machine's byte order.
    return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
           (uint32_t)bytes[at + 3] << 24;
  }
  uint16_t U16(uint32_t at) const {
    return Holds(at, 2) ? (uint16_t)(bytes[at] | bytes[at + 1] << 8) : (uint16_t)0;
  }
  // A field that is cut short gives an address of zeros, which AnyByte then treats as no address
  // at all. The caller therefore needs no check of its own.
  void Address(uint32_t at, uint8_t out[UI_ERROR_ADDRESS_BYTES]) const {
    if (Holds(at, UI_ERROR_ADDRESS_BYTES))
      memcpy(out, bytes + at, UI_ERROR_ADDRESS_BYTES);
    else
      memset(out, 0, UI_ERROR_ADDRESS_BYTES);
  }
  // A name of UTF-16 units up to its terminator, the limit or the record's
  // end.
  void Name(uint32_t at, uint32_t chars, wchar_t out[NAME_CHARS_MAX + 1]) const {
    uint32_t n = 0;
    // Four things end the name: the field's width, the buffer, the record's end and a zero unit. n
    // stops at 64 at the latest, which leaves out[64] for the terminator. A lone last byte of the
    // record is not read as half a unit.
    for (; n < chars && n < NAME_CHARS_MAX && Holds(at + 2 * n, 2); ++n) {
      wchar_t ch = (wchar_t)U16(at + 2 * n);
      if (!ch)
        break;
      out[n] = ch;
    }
    out[n] = 0;
  }
};

// Tells whether there is an address to show: null and all zeros both mean none.
bool AnyByte(const uint8_t* address) {
  if (!address)
    return false;
  for (uint32_t i = 0; i < UI_ERROR_ADDRESS_BYTES; ++i)
    if (address[i])
      return true;
  return false;
}

// ---------------------------------------------------------------------------
// The generic table

struct CodeText {
  uint32_t code, textId;
};

// GenericText scans the rows from the top and takes the first match, so a code should appear once.
// Codes not listed give TEXT_UNKNOWN. Codes 128 and 167 are left out because their texts take a
// second text as a parameter and are built in GenericText.
const CodeText kCodeTexts[] = {
    {3, 1262},    {4, 1262},    {5, 1258},     {6, 1255},    {7, 1257},     {9, 1283},    {10, 1262},
    {11, 1265},   {12, 1256},   {13, 1262},    {15, 1262},   {16, 1262},    {17, 1279},   {19, 1262},
    {20, 1262},   {24, 1262},   {26, 1264},    {34, 1302},   {35, 1282},    {40, 1262},   {41, 1266},
    {42, 1262},   {43, 1267},   {44, 1268},    {45, 1271},   {46, 1262},    {47, 1281},   {48, 1262},
    {49, 1263},   {50, 1262},   {56, 1262},    {57, 1262},   {58, 1253},    {72, 1262},   {93, 1284},
    {94, 1299},   {95, 1300},   {102, 1244},   {103, 1243},  {104, 1246},   {105, 1247},  {107, 1254},
    {109, 1262},  {116, 1288},  {119, 1250},   {120, 1248},  {121, 1249},   {122, 1251},  {125, 1297},
    {126, 1298},  {127, 1262},  {133, 1245},   {140, 1306},  {141, 1305},   {164, 1259},  {165, 1260},
    {180, 61773}, {181, 41983}, {186, 47358},  {207, 59815}, {223, 81475},  {241, 1262},  {247, 99707},
};

const wchar_t* GenericText(uint32_t code) {
  if (code == 128)
    return TextEncodeF(81872, TEXT_PARAM_SEG1, TextEncode(81862), 0);
  if (code == 167)
    return TextEncodeF(31413, TEXT_PARAM_SEG1, TextEncode(31412), 0);
  for (const CodeText& row : kCodeTexts)
    if (row.code == code)
      return TextEncode(row.textId);
  return TextEncode(TEXT_UNKNOWN);
}

// ---------------------------------------------------------------------------
// Sub-codes of codes 175 and 179: runs in which the text id grows with the
// sub-code.

struct SubCodeRun {
  // Both ends belong to the run, and text ids rise by one with the sub-code. A sub-code whose text
  // id breaks the sequence needs a run of its own, as 1072 has between 1071 and 1073.
  uint16_t first, last;
  uint32_t firstText;
};

const SubCodeRun kSubCodes[] = {
    {1001, 1008, 39379}, {1009, 1021, 39388}, {1022, 1022, 38529}, {1023, 1032, 39401}, {1036, 1049, 39411},
    {1051, 1071, 39425}, {1072, 1072, 40463}, {1073, 1078, 39446}, {1079, 1080, 38534}, {1081, 1082, 39452},
    {1083, 1087, 39372}, {1088, 1089, 39454}, {1090, 1090, 39377}, {1091, 1092, 39456}, {1093, 1093, 39378},
    {1094, 1110, 39458}, {1111, 1111, 39387}, {1112, 1125, 39475}, {1126, 1126, 40833}, {1129, 1129, 78168},
    {1131, 1131, 38529}, {1132, 1132, 77601}, {1133, 1133, 77643}, {1175, 1175, 58887}, {1187, 1187, 68153},
    {1188, 1188, 77602}, {1189, 1189, 81086}, {1190, 1203, 81326}, {1204, 1204, 81088}, {1205, 1238, 81340},
    {1239, 1240, 81089}, {1241, 1252, 81374}, {1253, 1253, 81091}, {1254, 1255, 81386}, {1256, 1257, 81092},
    {1258, 1288, 81388}, {1289, 1289, 81094}, {1290, 1296, 81419}, {1297, 1297, 81095}, {1298, 1322, 81426},
    {1323, 1323, 81096}, {1324, 1338, 81451}, {1339, 1339, 81087}, {1340, 1346, 81466},
};

// Sub-code 1075 lies in the run 1073 to 1078 that starts at text 39446, so it gives 39446 + 2 =
// 39448. Numbers in the gaps between runs, such as 1033, give 0, which UiErrorGetText takes as
// having no text.
uint32_t SubCodeText(uint32_t subCode) {
  for (const SubCodeRun& run : kSubCodes)
    if (subCode >= run.first && subCode <= run.last)
      return run.firstText + (subCode - run.first);
  return 0;
}

// ---------------------------------------------------------------------------
// Addresses, territories and suspensions

// A text as a coded text of its own.
const wchar_t* Literal(const wchar_t* text) { return TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, text, 0); }

const wchar_t* AddressLiteral(const uint8_t* address) {
  wchar_t text[ADDRESS_CHARS];
  ExeAddr addr;
  memcpy(&addr, address, sizeof(addr));
  ExeAddrToString(&addr, text, ADDRESS_CHARS, 1);
  return Literal(text);
}

// Wraps the text with the addresses to show: the given one unless the text
// already shows it, and for code 7 the reconnect record's address, alone or
// as the second when it differs.
const wchar_t* AddAddress(uint32_t code, const uint8_t* address, bool used, const wchar_t* text) {
  // The given address is dropped if it is all zeros or if TerritoryText has already put it in the
  // text, so that it does not appear twice.
  const uint8_t* first  = !used && AnyByte(address) ? address : nullptr;
  const uint8_t* second = nullptr;
  uint8_t        reconnect[UI_ERROR_ADDRESS_BYTES];
  if (code == 7) {
    MissionCliGetRecordAddress(reconnect);
    if (AnyByte(reconnect)) {
      if (!first)
        first = reconnect;
      else if (memcmp(first, reconnect, UI_ERROR_ADDRESS_BYTES))
        second = reconnect;
    }
  }
  if (!first)
    return text;
  if (!second)
    return TextEncodeF(TEXT_ONE_ADDRESS, TEXT_PARAM_SEG1, text, TEXT_PARAM_SEG1 + 1, AddressLiteral(first), 0);
  return TextEncodeF(TEXT_TWO_ADDRESSES, TEXT_PARAM_SEG1, text, TEXT_PARAM_SEG1 + 1, AddressLiteral(first),
                     TEXT_PARAM_SEG1 + 2, AddressLiteral(second), 0);
}

// With an address, the text shows it and sets the flag so that AddAddress does not add it again.
// Without one, the flag is left untouched, so the caller has to start it as false.
const wchar_t* TerritoryText(int32_t territory, const uint8_t* address, bool* used) {
  const wchar_t* name = TextEncode(UiGetTerritoryTextId(territory));
  if (AnyByte(address)) {
    *used = true;
    return TextEncodeF(1296, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1, AddressLiteral(address),
                       TEXT_PARAM_SEG1 + 2, TextEncode(TEXT_LINK_HELP), 0);
  }
  return TextEncodeF(1295, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1, TextEncode(TEXT_LINK_HELP), 0);
}

struct ReasonText {
  uint32_t reason, textId;
};

// The permanent and the timed table do not cover the same reasons. Reason 20 is listed here but
// not in kTimed, and reason 1 the other way round. The missing ones fall back to the text that
// SuspensionText passes as the last argument: 1310 here and 1323 for timed ones.
const ReasonText kPermanent[] = {
    {4, 1315},   {5, 1309},   {6, 1308},   {7, 1307},   {16, 1311},  {17, 1312},
    {18, 1313},  {19, 1314},  {20, 81870}, {26, 81875}, {27, 81874}, {29, 88053}, {30, 88053},
};
const ReasonText kTimed[] = {
    {1, 1319},   {2, 1321},   {4, 1322},   {5, 1318},   {6, 1317},   {7, 1316},   {10, 1320},
    {12, 1324},  {13, 1325},  {14, 1326},  {15, 1327},  {16, 1328},  {17, 1329},  {18, 1330},
    {19, 1331},  {21, 1333},  {22, 1334},  {28, 85985}, {29, 88053}, {30, 88053},
};

uint32_t ReasonTextId(const ReasonText* rows, uint32_t count, uint32_t reason, uint32_t otherwise) {
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i].reason == reason)
      return rows[i].textId;
  return otherwise;
}

// A suspension of `seconds`, shown in whole hours rounded up (the sum is
// taken in 64 bits: lengths near 2^32 would wrap to a short one).
const wchar_t* SuspensionText(uint32_t seconds, uint32_t reason) {
  // A zero length has no duration to show, so it gets the same text that the generic table holds
  // for code 45.
  if (!seconds)
    return TextEncode(1271);
  uint64_t hours = ((uint64_t)seconds + 59) / 60;
  if (hours > SUSPENSION_HOURS_MAX)
    return TextEncode(ReasonTextId(kPermanent, arrsize(kPermanent), reason, 1310));
  uint32_t n = hours ? (uint32_t)hours : 1;
  // Reason 25 is not in kTimed because its text takes a nested text as well as the number. It has
  // no row in kPermanent either, so past the limit it gets the fallback 1310.
  if (reason == 25)
    return TextEncodeF(79423, TEXT_PARAM_SEG1, TextEncode(81877), TEXT_PARAM_NUM1, n, 0);
  return TextEncodeF(ReasonTextId(kTimed, arrsize(kTimed), reason, 1323), TEXT_PARAM_NUM1, n, 0);
}

const wchar_t* NamedText(uint32_t textId, const Record& rec, uint32_t at, uint32_t chars) {
  wchar_t name[NAME_CHARS_MAX + 1];
  rec.Name(at, chars, name);
  return UiErrorNamedText(textId, name);
}

// Login results may carry the login library's four detail numbers.
const wchar_t* AppendDetail(const wchar_t* text, const Record& rec) {
  // The first number decides: if it is 0, the other three are not shown whatever they hold. A
  // record that ends before offset 202 reads 0 here and so leaves the text unchanged.
  if (!rec.U16(200))
    return text;
  wchar_t line[64];
  // The first and last numbers are signed, so 0xFFFF prints as -1, and the middle two are
  // unsigned. The longest line, with -32768 and 65535 in their places, is 29 units and fits the
  // buffer easily.
  StrPrintf(line, arrsize(line), L"\n\n[%d:%u:%u:%d]", (int)(int16_t)rec.U16(200), (unsigned)rec.U16(202),
            (unsigned)rec.U16(204), (int)(int16_t)rec.U16(206));
  return TextConcatF(text, TEXT_LITERAL, TEXT_PARAM_STR1, line, 0);
}

}  // namespace

const wchar_t* UiErrorNamedText(uint32_t textId, const wchar_t* name) {
  wchar_t safe[NAME_CHARS_MAX + 1];
  uint32_t n = 0;
  // Copies at most 64 units and ends the copy itself, so a longer name is cut. A null name gives
  // an empty one. The copy is then cleaned, since a raw name could hold units that a literal text
  // cannot carry.
  for (; name && name[n] && n < NAME_CHARS_MAX; ++n)
    safe[n] = name[n];
  safe[n] = 0;
  return TextEncodeF(textId, TEXT_PARAM_STR1, TextCleanLiteral(safe), 0);
}

// Three digits is the least width, not the greatest: 7 becomes 007, while 1751022 keeps all its
// digits. The largest value has ten digits, so 16 units are enough.
void UiErrorFormatCode(uint32_t code, wchar_t out[16]) { StrPrintf(out, 16, L"%03u", code); }

const wchar_t* UiErrorGetCodeText(uint32_t code, const uint8_t*, bool* outUsedAddress) {
  if (outUsedAddress)
    *outUsedAddress = false;
  return GenericText(code);
}

const wchar_t* UiErrorGetText(const void* record, uint32_t bytes, uint32_t* outCode) {
  ASSERTMSG(outCode, "errorCode");
  Record   rec  = {static_cast<const uint8_t*>(record), record ? bytes : 0};
  uint32_t code = rec.U32(0);
  *outCode      = code;
  if (code == 173)
    return AddAddress(code, nullptr, false, TextEncode(40825));
  if (code == 174)
    return AddAddress(code, nullptr, false, TextEncode(41252));
  if (code == 175 || code == 179) {
    // A known sub-code becomes part of the displayed code: 175 with sub-code 1022 gives 175 *
    // 10000 + 1022 = 1751022. An unknown one leaves the code at 175 and drops to the generic text.
    uint32_t subCode = rec.U32(4);
    if (uint32_t textId = SubCodeText(subCode)) {
      *outCode = code * 10000 + subCode;
      return TextEncode(textId);
    }
  }
  return GenericText(code);
}

// The kind says how the record is laid out, so each case picks the offsets of its address and name
// and the codes that have a text of their own. What is left without a text gets the generic one at
// the end, and AddAddress then adds the addresses. Fields beyond the record read as 0.
const wchar_t* UiErrorGetResultText(uint32_t kind, const void* record, uint32_t bytes, uint32_t* outCode) {
  ASSERTMSG(outCode, "errorCode");
  if (kind == 55 || kind == 59 || kind == 60)
    return UiErrorGetText(record, bytes, outCode);
  Record   rec  = {static_cast<const uint8_t*>(record), record ? bytes : 0};
  uint32_t code = rec.U32(0);
  *outCode      = code;
  uint8_t        address[UI_ERROR_ADDRESS_BYTES];
  // Stays null for kinds without an address field. The cases that set it fill the buffer first, so
  // the buffer is not read uninitialised.
  const uint8_t* given = nullptr;
  bool           used  = false;
  const wchar_t* text  = nullptr;
  switch (kind) {
    case 13:
      rec.Address(152, address);
      given = address;
      if (code == 22)
        text = NamedText(TEXT_NAMED_IN_USE, rec, 24, 64);
      break;
    case 14:
      rec.Address(172, address);
      given = address;
      switch (code) {
        // The territory comes from the record here, while kind 35 has none in its record and asks
        // the session for the home territory. Both pass the address along so that it lands inside
        // the text.
        case 8: text = TerritoryText((int32_t)rec.U32(196), address, &used); break;
        case 18: text = TextEncode(1280); break;
        case 21: text = NamedText(1277, rec, 4, 64); break;
        case 32: text = TextEncode(1261); break;
        case 45: text = SuspensionText(rec.U32(280), rec.U32(284)); break;
        case 224: text = TextEncode(81871); break;
        case 225: text = TextEncodeF(81873, TEXT_PARAM_SEG1, TextEncode(81864), 0); break;
        case 226: text = TextEncode(82873); break;
        case 227: text = TextEncode(89055); break;
        case 244: text = NamedText(99708, rec, 4, 64); break;
        case 249: text = TextEncode(TEXT_UNKNOWN); break;
      }
      // The detail numbers are added to whatever text is chosen, so the generic fallback has to be
      // settled here and cannot wait for the common one below the switch.
      text = AppendDetail(text ? text : GenericText(code), rec);
      break;
    case 16:
      if (code == 22)
        text = NamedText(TEXT_NAMED_IN_USE, rec, 132, 64);
      else if (code == 70)
        text = TextEncode(1252);
      break;
    case 18:
      if (code == 21)
        text = NamedText(1277, rec, 4, 64);
      else if (code == 67)
        text = NamedText(1278, rec, 4, 64);
      else if (code == 68)
        text = TextEncode(1269);
      break;
    case 22:
      rec.Address(4, address);
      given = address;
      break;
    case 29:
      rec.Address(56, address);
      given = address;
      if (code == 19)
        text = TextEncode(rec.U32(80) ? 1290 : 1289);
      else if (code == 33)
        text = TextEncode(1291);
      break;
    case 30:
      rec.Address(12, address);
      given = address;
      break;
    case 35:
      rec.Address(60, address);
      given = address;
      if (code == 8)
        text = TerritoryText((int32_t)GcApiGetHomeTerritory(), address, &used);
      break;
    case 37:
    // Kind 203 shares the three name texts of kind 37 and adds codes 232 and 235, which under kind
    // 37 fall to the generic table. The name is 20 units at offset 4.
    case 203:
      if (code == 25 || code == 29 || code == 31)
        text = NamedText(code == 25 ? 1273 : code == 29 ? 1274 : 1275, rec, 4, 20);
      else if (kind == 203 && code == 232)
        text = NamedText(88054, rec, 4, 20);
      else if (kind == 203 && code == 235)
        text = NamedText(87738, rec, 4, 20);
      break;
  }
  if (!text)
    text = GenericText(code);
  return AddAddress(code, given, used, text);
}
