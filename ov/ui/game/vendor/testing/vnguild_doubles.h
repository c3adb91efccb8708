#pragma once
// Doubles of the guild and account services' neighbours for their frame
// tests: the character, mission and login clients' account and character
// names, the guild client, the gold, the named and guild transactions, the chat's system lines, the error text and
// the selection highlight (its state kept as user data).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "ov/const/const.h"

namespace VnGuildDoubles {

struct Summary {
  uint32_t     firstWord;
  std::wstring name;
};
struct Named {
  uint32_t     kind;
  std::wstring name;
};
struct Posted {
  uint32_t     type;
  std::wstring coded;
};
struct ErrorText {
  FrameId      parent;
  int32_t      code;
  std::wstring coded;
};

extern std::vector<Summary>   g_summaries;
extern const wchar_t*         g_accountName;  // null: no account name data
extern const wchar_t*         g_playerName;   // null: not known yet
extern std::vector<Named>     g_named;
extern std::vector<Posted>    g_posted;
extern std::vector<ErrorText> g_errors;
// The guild client, the gold and the guild requests.
struct Registered {
  uint32_t     price;
  std::wstring name, tag;
};
extern uint32_t                g_ownGuild;  // 0: none
extern const wchar_t*          g_guildName;
extern uint32_t                g_gold;
extern std::vector<Registered> g_registered;
struct Bought {
  uint32_t service, gold;
};
extern std::vector<Bought>            g_bought;
// The tooltips set, by frame (the coded text), cleared ones removed.
extern std::map<FrameId, std::wstring> g_tips;
// The faction pane's: stats, the alliance, the decode requests, the gifts.
struct Decode {
  FrameId      frame;
  std::wstring coded;
};
struct Adjusted {
  uint32_t a, faction, points;
};
extern std::map<uint32_t, int32_t> g_stats;
extern uint32_t                    g_allianceFaction, g_alliancePoints;
extern uint32_t                    g_allianceLeader;  // a guild index, 0: none
extern const wchar_t*              g_leaderName;      // the leader guild's name
extern const wchar_t*              g_playerCoded;     // CharCliGetPlayerName, null: unknown
extern std::vector<Decode>         g_decodes;
extern std::vector<Adjusted>       g_adjusted;

// The tabard designer's: the guild's current tabard and the player's rank,
// the designs sent, what the doll was told, the swatch grid's last fill.
struct SetTabard {
  uint32_t price;
  uint32_t words[7];
};
extern bool                   g_hasTabard;
extern ConstTabard            g_tabard;
extern uint32_t               g_rank;
extern std::vector<SetTabard> g_setTabards;
extern uint32_t               g_dollAgent;
extern std::vector<ConstTabard> g_dollTabards;
extern std::vector<uint32_t>  g_dollViews;
extern std::vector<uint32_t>  g_swatches;  // the packed colours of the last fill
extern int32_t                g_swatchSelected;
constexpr uint32_t            kControlledAgent = 77;

void Reset();

}  // namespace VnGuildDoubles
