#pragma once
// Character choice, map entry, game-server connection and district
// requests, the purchase offer, and the game server's timing samples. Game
// thread only.

#include <cstdint>

enum : uint32_t {
  GC_RECORD_DISTRICTS = 27,   // {result, a, b, c, total, populations of slots 0-10}
  GC_RECORD_ENTER_MAP = 29,   // 84 bytes
  GC_RECORD_CONNECT_GAME = 30,  // {result, a, b, address, c, d, e}
  GC_RECORD_SELECT = 35,      // {result, name, identity, address, value}
  GC_RECORD_FIGURES = 162,    // no bytes
  GC_RECORD_PURCHASE_OFFER = 193,  // {result, value}
};
constexpr uint32_t GC_DISTRICT_SLOTS = 11;
constexpr uint32_t GC_DISTRICTS_BYTES = 64;
constexpr uint32_t GC_ENTER_MAP_BYTES = 84;
constexpr uint32_t GC_CONNECT_GAME_BYTES = 48;
constexpr uint32_t GC_SELECT_BYTES = 88;
static_assert(GC_DISTRICTS_BYTES == 4 + 4 * 3 + 4 + 4 * 11);
static_assert(GC_ENTER_MAP_BYTES == 4 + 4 * 5 + 16 * 2 + 24 + 4);
static_assert(GC_CONNECT_GAME_BYTES == 4 + 4 * 2 + 24 + 4 * 3);
static_assert(GC_SELECT_BYTES == 4 + 2 * 20 + 16 + 24 + 4);
constexpr uint32_t GC_SAMPLES = 10;
constexpr uint32_t GC_SAMPLE_MAX = 5000;
constexpr int32_t  GC_TERRITORY_CURRENT = -3;

void GcApiSelectCharacter(const wchar_t* name);
void GcApiQueryPurchaseOffer();
void GcApiEnterMap(int32_t gameType, int32_t value2, int32_t value3, int32_t territory, const wchar_t* name,
                   const uint8_t identity[16], const uint8_t secondIdentity[16], int32_t value5);
void GcApiEnterMapDefault();
void GcApiConnectGame(uint32_t a, uint32_t b, const uint8_t address[24], uint32_t c, uint32_t d, uint32_t e);
// A district other than -3 becomes the one of later requests that name -3.
void GcApiSetDefaultDistrict(int32_t district);
// The client identifier (16 bytes) that the game server asks for.
void GcApiGetClientId(uint8_t out[16]);
void GcApiQueryDistricts(uint32_t a, uint32_t b, uint32_t c);

void GcApiGetGameFigures(uint32_t* newest, uint32_t* mean);
void GcApiSetRateFigures(float rate, uint32_t value);
void GcApiGetRateFigures(float* rate, uint32_t* value);
// A timing sample of the game server (its message 13).
void GcMapOnSample(uint32_t sample);
