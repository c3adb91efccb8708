// The game connection on which the agents send messages 10 and 11; the
// game-server client sets it once its connection is keyed and clears it
// when the connection goes.
#include "engine/agent/agentint.h"

namespace agent {
MsgConn* g_connection;
}

void AgentSetConnection(MsgConn* connection) { agent::g_connection = connection; }
