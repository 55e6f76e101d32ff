/*
 * Keeps the transmit and receive rings, computes and checks the checksum in each packet's first
 * four bytes, and holds the traffic counters. A slot is allocated at Put, filled by the caller and
 * taken at Get; equal indexes mean an empty ring, and a full one gives up its oldest packet. The
 * take functions do not test for emptiness, so the matching ready call has to come first.
 */
#include "net/packets.h"

#include <cstring>

#include "core/lefile.h"
#include "game/fleetrec.h"
#include "platform/timer.h"

Packet_Ring Tx_Ring, Rx_Ring;
u32 Crc24_Table[256];

u32 Bytes_In_This_Second = 0, Bytes_Out_This_Second = 0;
u32 Bytes_In_History[10], Bytes_Out_History[10];
u32 History_Index = 0;
u32 Bytes_In_Last = 0, Bytes_In_Average = 0, Bytes_In_Max = 0;
u32 Bytes_Out_Last = 0, Bytes_Out_Average = 0, Bytes_Out_Max = 0;
u32 Average_Packet_Size = 0;
u32 Packets_Sent = 0, Packets_Received = 0, Bad_Packets = 0, Link_Errors = 0;
i32 Send_Budget_Base = 0, Send_Budget = 0;
u32 Link_Start_Time = 0;
u32 Tx_Overrun_Time = 0, Tx_Overrun = 0, Rx_Overrun = 0;
u32 Game_Frame_Interval = 91;
u32 Last_Statistics_Time = 0, Packets_Sent_At_Statistics = 0;
u32 Frame_Interval_Time = 0;

namespace {
u32 now() { return Game_Time.load(std::memory_order_relaxed); }
i32 next(i32 slot) { return slot + 1 == RING_SLOTS ? 0 : slot + 1; }
i32 previous(i32 slot) { return slot == 0 ? RING_SLOTS - 1 : slot - 1; }

// Moves Get past invalid slots for good, so afterwards Get names the packet that take and
// tx_packet_cost will use.
bool ready(Packet_Ring &ring) {
  while (ring.Get != ring.Put && ring.Slot[ring.Get].Valid() == 0) ring.Get = next(ring.Get);
  return ring.Get != ring.Put;
}

Net_Packet *take(Packet_Ring &ring) {
  Net_Packet *p = &ring.Slot[ring.Get];
  ring.Get = next(ring.Get);
  return p;
}
}  // namespace

void init_crc24_table() {
  for (u32 n = 0; n < 256; n++) {
    u32 c = n;
    for (i32 k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xDF3261u : c >> 1;
    Crc24_Table[n] = c;
  }
}

u32 crc24(const u8 *bytes, size_t size) {
  // Starting from 0 means that leading zero bytes leave the result at 0.
  u32 c = 0;
  for (size_t k = 0; k < size; k++) c = ((c >> 8) ^ Crc24_Table[(c ^ bytes[k]) & 0xFF]) & 0xFFFFFF;
  return c;
}

// Covers the bytes from 4 up to the packet's length, leaving out the checksum itself: length 10
// means six bytes. A length of 4 or less gives 0.
u32 packet_crc(const Net_Packet *packet) {
  const u32 length = packet->Bytes[5];
  return length > 4 ? crc24(packet->Bytes + 4, length - 4) : 0;
}

i32 packet_is_valid(const Net_Packet *packet) {
  // The length byte decides how far packet_crc reads, so it is limited before the checksum is
  // computed.
  if (packet->Bytes[4] >= NOF_PACKET_TYPES || packet->Bytes[5] >= 250 || packet->Bytes[6] >= 16) return 0;
  return get_le_u32(packet->Bytes) == packet_crc(packet) ? 1 : 0;
}

void reset_tx_ring() {
  memset(&Tx_Ring, 0, sizeof Tx_Ring);
}

Net_Packet *alloc_tx_packet(i32 type, i32 payload_length) {
  if (payload_length < 1) payload_length = 1;
  if (payload_length > MAX_PACKET_LENGTH - PACKET_HEADER) payload_length = MAX_PACKET_LENGTH - PACKET_HEADER;
  Net_Packet *p = &Tx_Ring.Slot[Tx_Ring.Put];
  Tx_Ring.Put = next(Tx_Ring.Put);
  // Put has caught up with Get, which would read as empty. Dropping the oldest packet moves Get
  // on; its slot is the one after p, so p is not affected.
  if (Tx_Ring.Put == Tx_Ring.Get) {
    Tx_Overrun_Time = now();
    Tx_Overrun = 1;
    forget_open_packet(take_tx_packet());
  }
  memset(p->Bytes, 0, sizeof p->Bytes);
  p->Type() = static_cast<u8>(type);
  p->Length() = static_cast<u8>(payload_length + PACKET_HEADER);
  p->Sender() = static_cast<u8>(Local_Player);
  p->Valid() = 1;
  return p;
}

Net_Packet *take_tx_packet() {
  Net_Packet *p = take(Tx_Ring);
  // Computed on taking rather than on allocation, so that it covers everything the caller wrote
  // into the slot in between.
  put_le_u32(p->Bytes, packet_crc(p));
  return p;
}

// Only right directly after a take, before a new allocation can reuse the slot.
void untake_tx_packet() { Tx_Ring.Get = previous(Tx_Ring.Get); }
i32 tx_packet_ready() { return ready(Tx_Ring) ? 1 : 0; }
i32 tx_packet_cost() { return Tx_Ring.Slot[Tx_Ring.Get].Length() + 30; }

i32 tx_pending_bytes() {
  i32 sum = 0;
  for (i32 s = Tx_Ring.Get; s != Tx_Ring.Put; s = next(s))
    if (Tx_Ring.Slot[s].Valid() == 1) sum += Tx_Ring.Slot[s].Length() + 30;
  return sum;
}

// One slot stays unused to tell full from empty: an empty ring has RING_SLOTS - 1 free, and Get 5
// with Put 2 leaves 2.
i32 tx_free_slots() {
  if (Tx_Ring.Get > Tx_Ring.Put) return Tx_Ring.Get - Tx_Ring.Put - 1;
  return Tx_Ring.Get + (RING_SLOTS - 1 - Tx_Ring.Put);
}

i32 tx_used_slots() { return RING_SLOTS - tx_free_slots(); }

void reset_rx_ring() { memset(&Rx_Ring, 0, sizeof Rx_Ring); }

Net_Packet *alloc_rx_packet(i32 length) {
  Net_Packet *p = &Rx_Ring.Slot[Rx_Ring.Put];
  Rx_Ring.Put = next(Rx_Ring.Put);
  if (Rx_Ring.Put == Rx_Ring.Get) {
    Rx_Overrun = 1;
    // An overrun lifts the count to at least 1000, setting it apart from ordinary errors: 3
    // becomes 1000, and 1000 becomes 1001.
    Link_Errors = Link_Errors < 1000 ? 1000 : Link_Errors + 1;
    take(Rx_Ring);
  }
  memset(p->Bytes, 0, sizeof p->Bytes);
  p->Length() = static_cast<u8>(length < 0 ? 0 : length > MAX_PACKET_LENGTH ? MAX_PACKET_LENGTH : length);
  return p;
}

Net_Packet *take_rx_packet() { return take(Rx_Ring); }
void untake_rx_packet() { Rx_Ring.Get = previous(Rx_Ring.Get); }
i32 rx_packet_ready() { return ready(Rx_Ring) ? 1 : 0; }

void reset_link_statistics() {
  Bytes_In_This_Second = Bytes_Out_This_Second = 0;
  memset(Bytes_In_History, 0, sizeof Bytes_In_History);
  memset(Bytes_Out_History, 0, sizeof Bytes_Out_History);
  History_Index = 0;
  Bytes_In_Last = Bytes_In_Average = Bytes_In_Max = 0;
  Bytes_Out_Last = Bytes_Out_Average = Bytes_Out_Max = 0;
  Average_Packet_Size = 0;
  Packets_Sent = Packets_Received = Bad_Packets = Link_Errors = 0;
  Send_Budget_Base = Send_Budget = 0;
  Link_Start_Time = 0;
  Tx_Overrun_Time = Tx_Overrun = Rx_Overrun = 0;
  Game_Frame_Interval = 91;
  Last_Statistics_Time = 0;
  Packets_Sent_At_Statistics = 0;
  Frame_Interval_Time = 0;
}
