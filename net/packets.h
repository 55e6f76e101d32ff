// Packet slots, their checksum, the send and receive rings and the link's
// statistics.
#pragma once
#include "core/types.h"

constexpr i32 PACKET_SLOT_SIZE = 256;
constexpr i32 PACKET_HEADER = 7;          // the payload starts here
constexpr i32 PACKET_VALID_BYTE = 247;
// Only bytes 0 .. Length - 1 travel; no packet reaches the Valid byte.
constexpr i32 MAX_PACKET_LENGTH = 247;
constexpr i32 MIN_PACKET_LENGTH = 8;      // the header and one payload byte
constexpr i32 NOF_PACKET_TYPES = 68;
constexpr i32 RING_SLOTS = 200;
// Payload bytes a builder fills before it takes a new packet.
constexpr i32 PAYLOAD_LIMIT = 239;
constexpr u8 END_OF_RECORDS = 67;         // "C"

struct Net_Packet {
  u8 Bytes[PACKET_SLOT_SIZE];
  u8 &Type() { return Bytes[4]; }
  u8 &Length() { return Bytes[5]; }
  u8 &Sender() { return Bytes[6]; }
  u8 &Valid() { return Bytes[PACKET_VALID_BYTE]; }
  u8 *Payload() { return Bytes + PACKET_HEADER; }
  // Payload bytes that the Length covers.
  i32 payload_size() { return Bytes[5] > PACKET_HEADER ? Bytes[5] - PACKET_HEADER : 0; }
};

struct Packet_Ring {
  Net_Packet Slot[RING_SLOTS];
  i32 Put;
  i32 Get;
};
extern Packet_Ring Tx_Ring, Rx_Ring;

extern u32 Crc24_Table[256];
void init_crc24_table();
u32 crc24(const u8 *bytes, size_t size);
// CRC-24 of bytes 4 .. Length - 1.
u32 packet_crc(const Net_Packet *packet);
i32 packet_is_valid(const Net_Packet *packet);

void reset_tx_ring();
Net_Packet *alloc_tx_packet(i32 type, i32 payload_length);
Net_Packet *take_tx_packet();
void untake_tx_packet();
i32 tx_packet_ready();
i32 tx_packet_cost();
i32 tx_pending_bytes();
i32 tx_free_slots();
i32 tx_used_slots();
void reset_rx_ring();
Net_Packet *alloc_rx_packet(i32 length);
Net_Packet *take_rx_packet();
void untake_rx_packet();
i32 rx_packet_ready();

// The link's statistics (all zero at start).
extern u32 Bytes_In_This_Second, Bytes_Out_This_Second;
extern u32 Bytes_In_History[10], Bytes_Out_History[10];
extern u32 History_Index;
extern u32 Bytes_In_Last, Bytes_In_Average, Bytes_In_Max;
extern u32 Bytes_Out_Last, Bytes_Out_Average, Bytes_Out_Max;
extern u32 Average_Packet_Size;
extern u32 Packets_Sent, Packets_Received, Bad_Packets, Link_Errors;
extern i32 Send_Budget_Base, Send_Budget;
extern u32 Link_Start_Time;
extern u32 Tx_Overrun_Time, Tx_Overrun, Rx_Overrun;
extern u32 Game_Frame_Interval;
extern u32 Last_Statistics_Time, Packets_Sent_At_Statistics;
extern u32 Frame_Interval_Time;   // the frame interval's last change
void reset_link_statistics();

// Called when an overrun drops a send slot, so that a builder holding it
// open lets it go.
void forget_open_packet(const Net_Packet *slot);
