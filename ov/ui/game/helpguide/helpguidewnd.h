#pragma once
// The help guide's frames: the window (`GmHelpGuideProc`, gmwindows.h), its
// content page and the link groups; the histories' readers.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/game/helpguide/helpguide.h"

// The window's children.
enum : int32_t { HELP_CHILD_SEARCH = 0, HELP_CHILD_EDIT = 1, HELP_CHILD_HINT = 2, HELP_CHILD_VIEW = 3 };
// The content page's children; the groups are items of the lists, coded by
// their group types.
enum : int32_t {
  HELP_CONTENT_LIST_GENERAL = 0,
  HELP_CONTENT_LIST_TOPICS  = 1,
  HELP_CONTENT_TEXT_GENERAL = 2,
  HELP_CONTENT_TEXT_TOPICS  = 3,
};
// A group's children, its message and notification.
enum : int32_t { HELP_GROUP_CHILD_HEADER = 0, HELP_GROUP_CHILD_LIST = 1 };
enum : uint32_t {
  HELP_GROUP_MSG_HAS_PAGES = 70,  // result: uint32_t, an entry's page is available
  HELP_GROUP_NOTIFY_PAGES  = 6,   // value: 1 the first page became available, 0 the last went
};

int GmHelpGuideContentProc(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter: the group type; the frame style 0x1000 gives it a header.
int GmHelpGroupProc(const FrameMsgHdr* hdr, void* data, void* result);

// The histories, newest first; answer the counts.
uint32_t HelpGuideGetMissions(uint32_t missionIds[HELP_MISSIONS_KEPT], uint32_t missionMaps[HELP_MISSIONS_KEPT]);
uint32_t HelpGuideGetSkills(uint32_t skills[HELP_SKILLS_KEPT]);
// Whether groups of the type open (true while no group frame exists).
bool     HelpGuideGroupIsOpen(uint32_t type);
