/*
 * Starts and stops the multiplayer side: the protocol state and the message lines are cleared,
 * then the link is opened. The clearing must come first, because opening sets Network_Mode and
 * Link_Start_Time and may report on those very lines. Closing does nothing unless network mode is
 * on.
 */
#include "net/multiplayer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/report.h"
#include "fleet/fleetdef.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "net/link.h"
#include "net/message_lines.h"
#include "net/protocol.h"
#include "platform/timer.h"
#include "ui/neighbours.h"
#include "world/objects.h"


void reset_protocol_state() {
  // Needed before any packet is sent or checked, since both use the table.
  init_crc24_table();
  reset_tx_ring();
  reset_rx_ring();
  reset_link_statistics();
  reset_stage_machine();
  reset_frame_state();
  Network_Mode = 0;
  Request_Id = 0;
  Answered_Request_Id = 31;
  memset(Mission_Info_Received, 0, sizeof Mission_Info_Received);
  Mission_Info_Time = 0;
  Nof_Linked_Player = 1;
  Nof_Player_In_Game = 0;
  Score_Answer_Time = 0;
  forget_loaded_world();
}

void init_multiplayer() {
  reset_protocol_state();
  reset_message_lines();
  open_link();
}

void close_multiplayer() {
  if (Network_Mode != 0) close_link();
}

u32 Show_Network_Status = 0;

