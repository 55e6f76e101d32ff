// The link under the protocol: every player's UDP address from KORVANE_NET,
// the checks a datagram passes before it enters the receive ring, the
// sending of each packet to every other player, the close-down's report.
// An in-memory back end stands in for the sockets in tests, fuzzing and
// benchmarks, with the same checks.
#pragma once
#include <cstddef>
#include "core/types.h"

constexpr i32 MAX_LINK_ENTRIES = 16;
constexpr i32 MIN_LINK_ENTRIES = 2;
// At most so many datagrams are taken in at each receive.
constexpr i32 DATAGRAMS_PER_RECEIVE = 200;

struct Link_Config {
  i32 Local;        // this machine's player number: its entry
  i32 Nof_Entry;    // 2..16
  u32 Ip[MAX_LINK_ENTRIES];
  u16 Port[MAX_LINK_ENTRIES];
};

// "N A0:P0 A1:P1 ...": 1 and the configuration, or 0 with the reason in
// error (one short line).
i32 parse_net_config(const char *text, Link_Config *config, char *error, size_t error_size);

extern Link_Config Link;
extern i32 Link_Open;

// From KORVANE_NET (unset or empty: no network); open_link_from takes the
// text itself.
void open_link();
void open_link_from(const char *text);
void close_link();
i32 transmit_packet();
// Takes the waiting datagrams into the receive ring.
void receive_link_datagrams();
// The close-down's lines (also when the link did not open).
void log_link_summary();

// ---------------------------------------------------------------- the in-memory back end
// While on, open_link binds nothing: datagrams arrive through
// memory_link_deliver and what this machine sends is kept for
// memory_link_take (the last 1,024 of them).
void use_memory_link(i32 on);
// A datagram arriving here from ip:port.
void memory_link_deliver(u32 ip, u16 port, const void *data, size_t size);
// The next datagram sent: its entry, bytes and size; 0 when none is left.
i32 memory_link_take(i32 *entry, u8 *data, size_t *size);
// The next count sends to an entry give this host result (again, failed).
void memory_link_fail_sends(i32 result, i32 count);
// A receive reports the socket lost.
void memory_link_lose_socket();
void memory_link_clear();
// Forgets what was sent (the datagrams arriving stay).
void memory_link_clear_sent();
