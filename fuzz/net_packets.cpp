// Datagrams from the other players through the in-memory link into the
// receive loop and its decoders, then a send step, over a small world in a
// protocol state the input's first bytes choose. With the input's flag
// set, each datagram gets its Length, Sender and checksum right, so the
// decoders see the rest.
//
// Input: flags, stage, election state, this machine's number (of 4), the
// master (4: none), the application state; then datagrams, each a size
// byte, the entry it comes from (4: an unlisted address) and its bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/lefile.h"
#include "fuzz/fuzz_world.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "net/link.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/slots.h"

namespace {
void small_world() {
  for (i32 o = 0; o < 12; ++o) init_object_defaults(o);
  Nof_Universe_Object = 12;
  First_System_Object = 2;
  for (i32 o = 2; o < 12; ++o) {
    Object_Active[o] = 1;
    Object_Parent[o] = ROOT_PARENT;
    Object_Class[o] = 6;
    Object_Type_No[o] = 151;
    Object_Max_Turn_Angle[o] = 100;
    Object_Max_Speed[o] = 2000;
    Object_Player_No[o] = static_cast<u8>((o - 2) % 4);
    Object_Fleet_No[o] = static_cast<u8>((o - 2) % 4);
    Write_Position[o][0] = o * 1000;
  }
  Object_Type_No[10] = 32;   // a station
  Object_Class[10] = 2;
  Object_Type_No[11] = 6;    // a planet
  Object_Class[11] = 2;
  for (Type_Object_Row &row : Type_Object_List) row.Count = 0;
  for (i32 o = 2; o < 12; ++o) {
    Type_Object_Row &row = Type_Object_List[Object_Type_No[o]];
    row.Object[row.Count++] = static_cast<u32>(o);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_world_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6) return 0;
  const bool fix = data[0] & 1;
  const i32 local = data[3] % 4;
  Game_Time = 100000;
  reset_protocol_state();
  init_game_fleets();
  for (i32 p = 0; p < NOF_PLAYERS; p++) init_player_record(p);
  use_memory_link(1);
  const char *configs[] = {"0 127.0.0.1:40000 127.0.0.1:40001 127.0.0.1:40002 127.0.0.1:40003",
                           "1 127.0.0.1:40000 127.0.0.1:40001 127.0.0.1:40002 127.0.0.1:40003",
                           "2 127.0.0.1:40000 127.0.0.1:40001 127.0.0.1:40002 127.0.0.1:40003",
                           "3 127.0.0.1:40000 127.0.0.1:40001 127.0.0.1:40002 127.0.0.1:40003"};
  open_link_from(configs[local]);
  Link_Start_Time = 0;
  Send_Budget = 100000;
  small_world();
  for (i32 p = 0; p < 4; p++) {
    Player[p].Valid = Player[p].Present = 1;
    Player[p].Ready = Player[p].In_Game = (data[0] >> (1 + p)) & 1;
    Player[p].Last_Seen = Player[p].Last_Game_Frame_Time = Game_Time.load();
    Player[p].Fleet = static_cast<u32>(p);
  }
  MultiplayerStage = data[1] % 22;
  Master_Determination_State = data[2] % 6;
  Master_Player = data[4] % 5 == 4 ? 16 : data[4] % 5;
  const i32 states[] = {5, 27, 28, 25};
  Background_Loop_State = states[data[5] % 4];
  Net_Game_State = data[0] & 0x20 ? 3 : 0;
  recompute();
  for (size_t at = 6; at + 2 <= size;) {
    const size_t n = data[at];
    const i32 entry = data[at + 1] % 5;
    at += 2;
    if (at + n > size) break;
    u8 d[256] = {};
    memcpy(d, data + at, n);
    at += n;
    if (fix && n >= 8) {
      d[5] = static_cast<u8>(n);
      d[6] = static_cast<u8>(entry);
      put_le_u32(d, crc24(d + 4, n - 4));
    }
    memory_link_deliver(0x7F000001, static_cast<u16>(entry < 4 ? 40000 + entry : 39999), d, n);
  }
  multiplayer_receive();
  Game_Time = Game_Time.load() + 31;
  multiplayer_send();
  Game_Time = Game_Time.load() + 400;
  multiplayer_frame();
  use_memory_link(0);
  return 0;
}
