#pragma once
// The terrain's task queues; made and freed with the terrain. The scheduler
// itself comes with the update code.

struct TrnTaskMgr {
  int unused = 0;
};

void TrnTaskMgrInit(TrnTaskMgr* mgr);
void TrnTaskMgrFree(TrnTaskMgr* mgr);
