/*
 * Carries packets over UDP between the players listed in one configuration string, or through two
 * in-memory rings that take the socket's place. Opening parses the string into Link, binds the
 * local entry's address and turns Network_Mode on. Sending takes one packet from the transmit ring
 * and offers it to every other entry; receiving checks each datagram before copying it into the
 * receive ring. Link_Open gates both directions, and a hard failure in either closes the socket
 * and leaves network mode. Link, the socket handle and the memory rings are shared without a lock.
 */
#include "net/link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/lefile.h"
#include "game/fleetrec.h"
#include "game/predicates.h"
#include "graphics/messages.h"
#include "host/host.h"
#include "net/multiplayer.h"
#include "net/protocol.h"
#include "platform/timer.h"
#include "world/objects.h"

// Replaced as a whole once a text has parsed completely, so a rejected text leaves the old entries
// in place. Closing does not clear it; Link_Open tells whether it is in use.
Link_Config Link;
i32 Link_Open = 0;

namespace {
u32 now() { return Game_Time.load(std::memory_order_relaxed); }
int Socket = -1;

// ---- the in-memory back end
constexpr i32 MEMORY_SLOTS = 1024;
constexpr size_t MEMORY_BYTES = 512;
// Ip and Port are the sender's in Memory_In and the receiver's in Memory_Out. Entry is -1 for
// arriving datagrams.
struct Memory_Datagram {
  u32 Ip;
  u16 Port;
  i32 Entry;
  size_t Size;
  u8 Bytes[MEMORY_BYTES];
};
bool Memory_Link = false;
Memory_Datagram Memory_In[MEMORY_SLOTS], Memory_Out[MEMORY_SLOTS];
// Get equal to Put means empty, so one slot stays unused and a ring holds at most 1,023 datagrams.
i32 In_Get = 0, In_Put = 0, Out_Get = 0, Out_Put = 0;
i32 Fail_Result = HOST_NET_OK, Fail_Count = 0;
bool Memory_Socket_Lost = false;

// *size is the delivered length and may exceed what was copied, so accept_datagram still sees an
// oversized datagram as too long instead of taking a cut one.
i32 memory_receive(HostNetAddress *from, u8 *data, size_t capacity, size_t *size) {
  if (Memory_Socket_Lost) return HOST_NET_FAILED;
  if (In_Get == In_Put) return HOST_NET_AGAIN;
  const Memory_Datagram &d = Memory_In[In_Get];
  In_Get = (In_Get + 1) % MEMORY_SLOTS;
  from->ip = d.Ip;
  from->port = d.Port;
  *size = d.Size;
  memcpy(data, d.Bytes, d.Size < capacity ? d.Size : capacity);
  return HOST_NET_OK;
}

i32 memory_send(i32 entry, const u8 *data, size_t size) {
  // Counted per entry, not per packet: with three players one transmit_packet uses up two. A
  // failed datagram is not stored.
  if (Fail_Count > 0) {
    Fail_Count--;
    if (Fail_Result != HOST_NET_OK) return Fail_Result;
  }
  Memory_Datagram &d = Memory_Out[Out_Put];
  Out_Put = (Out_Put + 1) % MEMORY_SLOTS;
  // When full, the oldest datagram gives way to the new one; memory_link_deliver does the opposite
  // and drops the new one.
  if (Out_Put == Out_Get) Out_Get = (Out_Get + 1) % MEMORY_SLOTS;
  d.Entry = entry;
  d.Ip = Link.Ip[entry];
  d.Port = Link.Port[entry];
  d.Size = size < MEMORY_BYTES ? size : MEMORY_BYTES;
  memcpy(d.Bytes, data, d.Size);
  return HOST_NET_OK;
}

// ---- parsing
bool parse_number(const char *&s, u32 max, u32 *value) {
  // Leaves s at the first character that is no digit, for the caller to judge. With max 255, "256"
  // fails at its third digit; a sixth digit fails even after leading zeros.
  if (*s < '0' || *s > '9') return false;
  u64 v = 0;
  i32 digits = 0;
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + static_cast<u32>(*s++ - '0');
    if (++digits > 5 || v > max) return false;
  }
  *value = static_cast<u32>(v);
  return true;
}

bool parse_address(const char *word, u32 *ip, u16 *port) {
  const char *s = word;
  u32 a = 0;
  for (i32 k = 0; k < 4; k++) {
    u32 octet;
    if (!parse_number(s, 255, &octet)) return false;
    a = a << 8 | octet;
    if (k < 3 && *s++ != '.') return false;
  }
  u32 p;
  if (*s++ != ':' || !parse_number(s, 65535, &p) || p == 0 || *s != 0) return false;
  *ip = a;
  *port = static_cast<u16>(p);
  return true;
}

// Address and port must both match, so a known machine sending from another port counts as a
// stranger.
i32 entry_of(HostNetAddress a) {
  for (i32 k = 0; k < Link.Nof_Entry; k++)
    if (Link.Ip[k] == a.ip && Link.Port[k] == a.port) return k;
  return -1;
}

HostNetAddress address_of(i32 entry) { return HostNetAddress{Link.Ip[entry], Link.Port[entry]}; }

// Leaves Network_Mode as it is; the callers deal with that.
void close_socket() {
  if (!Memory_Link) host_udp_close(Socket);
  Socket = -1;
  Link_Open = 0;
}

// The socket is gone for good: report it and play alone.
void link_lost() {
  const char *text = "";
  // Read before close_socket, while the failed call is still the last one on the socket. The
  // memory back end has no host error and reports 0 with an empty text.
  const int code = Memory_Link ? 0 : host_net_error(&text);
  report_link_error_detail(0, code, text);
  close_socket();
  leave_network_mode();
}

// A datagram must come from a listed address other than our own, and its sender byte must name
// that same entry, so one player cannot speak under another's number. The size tests stand before
// the read of data[5] and before the copy.
void accept_datagram(HostNetAddress from, const u8 *data, size_t size) {
  const i32 entry = entry_of(from);
  if (entry < 0 || entry == Link.Local || size < static_cast<size_t>(MIN_PACKET_LENGTH) ||
      size > static_cast<size_t>(MAX_PACKET_LENGTH) || data[5] != size) {
    Bad_Packets++;
    return;
  }
  // Checked in a local copy, because allocating a ring slot first could push out a waiting packet
  // for the sake of a bad one.
  Net_Packet packet;
  memset(&packet, 0, sizeof packet);
  memcpy(packet.Bytes, data, size);
  if (!packet_is_valid(&packet) || packet.Sender() != entry) {
    Bad_Packets++;
    return;
  }
  Net_Packet *slot = alloc_rx_packet(static_cast<i32>(size));
  memcpy(slot->Bytes, data, size);
  // Readers of the ring pass over slots whose Valid is 0, so the packet would be skipped without
  // this.
  slot->Valid() = 1;
  Bytes_In_This_Second += static_cast<u32>(size) + 30;
  Packets_Received++;
}

u32 active_root_units(u32 fleet) {
  u32 n = 0;
  const u32 end = Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS;
  for (u32 o = First_System_Object; o < end; o++)
    if (Object_Active[o] == 1 && Object_Fleet_No[o] == fleet && is_root_unit(static_cast<i32>(o))) n++;
  return n;
}
}  // namespace

i32 parse_net_config(const char *text, Link_Config *config, char *error, size_t error_size) {
  Link_Config c;
  memset(&c, 0, sizeof c);
  const char *s = text ? text : "";
  char word[64];
  i32 words = 0;
  bool have_number = false;
  for (;;) {
    while (*s == ' ' || *s == '\t') s++;
    if (!*s) break;
    size_t n = 0;
    bool too_long = false;
    while (*s && *s != ' ' && *s != '\t') {
      // Keeps 63 characters and skips the rest of the word, so that the error can still quote its
      // beginning.
      if (n + 1 < sizeof word) word[n++] = *s;
      else too_long = true;
      s++;
    }
    word[n] = 0;
    if (!have_number) {
      const char *w = word;
      u32 number;
      if (too_long || !parse_number(w, 15, &number) || *w != 0) {
        snprintf(error, error_size, "KORVANE_NET: \"%.20s\" is not a player number 0..15", word);
        return 0;
      }
      c.Local = static_cast<i32>(number);
      have_number = true;
      continue;
    }
    // Checked before the address is stored, which keeps the index into c.Ip and c.Port within the
    // arrays.
    if (++words > MAX_LINK_ENTRIES) {
      snprintf(error, error_size, "KORVANE_NET: more than %ld addresses", (long)MAX_LINK_ENTRIES);
      return 0;
    }
    u32 ip;
    u16 port;
    if (too_long || !parse_address(word, &ip, &port)) {
      snprintf(error, error_size, "KORVANE_NET: \"%.24s\" is not an address A.B.C.D:PORT", word);
      return 0;
    }
    // entry_of can give an address only one player number, so a repeated address could not be told
    // apart.
    for (i32 k = 0; k < c.Nof_Entry; k++)
      if (c.Ip[k] == ip && c.Port[k] == port) {
        snprintf(error, error_size, "KORVANE_NET: \"%.24s\" is listed twice", word);
        return 0;
      }
    c.Ip[c.Nof_Entry] = ip;
    c.Port[c.Nof_Entry] = port;
    c.Nof_Entry++;
  }
  if (!have_number) {
    snprintf(error, error_size, "KORVANE_NET: no player number");
    return 0;
  }
  if (c.Nof_Entry < MIN_LINK_ENTRIES) {
    snprintf(error, error_size, "KORVANE_NET: %ld addresses, at least %ld needed", (long)c.Nof_Entry,
             (long)MIN_LINK_ENTRIES);
    return 0;
  }
  // Local indexes the address arrays: player 2 with two addresses is refused, as the entries are 0
  // and 1.
  if (c.Local >= c.Nof_Entry) {
    snprintf(error, error_size, "KORVANE_NET: player %ld has no address of the %ld", (long)c.Local,
             (long)c.Nof_Entry);
    return 0;
  }
  *config = c;
  return 1;
}

void open_link() { open_link_from(getenv("KORVANE_NET")); }

void open_link_from(const char *text) {
  // An open link is dropped here without the quitting packet that close_link sends.
  if (Link_Open) close_socket();
  Network_Mode = 0;
  if (!text || !*text) return;
  char error[128];
  Link_Config config;
  if (!parse_net_config(text, &config, error, sizeof error)) {
    report_link_error(1, error);
    return;
  }
  // Must come before the bind, since address_of reads Link.
  Link = config;
  if (!Memory_Link) {
    int handle;
    if (host_udp_open(address_of(Link.Local), &handle) != HOST_NET_OK) {
      const char *detail = "";
      const int code = host_net_error(&detail);
      report_link_error_detail(0, code, detail);
      return;
    }
    Socket = handle;
  }
  Link_Open = 1;
  Local_Player = static_cast<u32>(Link.Local);
  Network_Mode = 1;
  Link_Start_Time = now();
  report_link_notice();
  log_message("net: player %ld of %ld", (long)Link.Local, (long)Link.Nof_Entry);
}

// Gives 1 when the packet is used up, 0 when the link is closed or lost or nobody could take it.
// take_tx_packet does not test for an empty ring, so a packet must be ready before the call.
i32 transmit_packet() {
  if (!Link_Open) return 0;
  Net_Packet *p = take_tx_packet();
  const size_t size = p->Length();
  i32 sent = 0, again = 0;
  for (i32 k = 0; k < Link.Nof_Entry; k++) {
    if (k == Link.Local) continue;
    const i32 r = Memory_Link ? memory_send(k, p->Bytes, size) : host_udp_send(Socket, address_of(k), p->Bytes, size);
    if (r == HOST_NET_OK) {
      sent++;
    } else if (r == HOST_NET_AGAIN) {
      again++;
    } else {
      link_lost();
      return 0;
    }
  }
  // Nobody got the packet, so it goes back to be tried again. If just one entry took it, it counts
  // as sent: one success and two "again" add 2 to Link_Errors, and the packet is not repeated
  // here.
  if (sent == 0 && again > 0) {
    untake_tx_packet();
    return 0;
  }
  Link_Errors += static_cast<u32>(again);
  Bytes_Out_This_Second += static_cast<u32>(size) + 30;
  Packets_Sent++;
  return 1;
}

void receive_link_datagrams() {
  if (!Link_Open) return;
  // The extra byte lets a datagram above the limit show a size above it, rather than pass as one
  // of exactly the greatest length.
  u8 data[MAX_PACKET_LENGTH + 1];
  // Rejected datagrams count towards the limit too; what is left waits for the next call.
  for (i32 n = 0; n < DATAGRAMS_PER_RECEIVE; n++) {
    HostNetAddress from;
    size_t size = 0;
    const i32 r = Memory_Link ? memory_receive(&from, data, sizeof data, &size)
                              : host_udp_receive(Socket, &from, data, sizeof data, &size);
    if (r == HOST_NET_AGAIN) return;
    if (r != HOST_NET_OK) {
      link_lost();
      return;
    }
    accept_datagram(from, data, size);
  }
}

void log_link_summary() {
  log_message("net: sent %lu received %lu bad %lu errors %lu", (unsigned long)Packets_Sent,
              (unsigned long)Packets_Received, (unsigned long)Bad_Packets, (unsigned long)Link_Errors);
  for (i32 p = 0; p < NOF_PLAYERS; p++)
    if (Frames_Received[p] > 0) log_message("net: player %ld frames %lu", (long)p, (unsigned long)Frames_Received[p]);
  for (u32 f = 0; f < static_cast<u32>(NOF_FLEETS); f++)
    if (Fleet[f].Active == 1) log_message("net: fleet %lu units %lu", (unsigned long)f, (unsigned long)active_root_units(f));
}

void close_link() {
  if (Link_Open) {
    // The others hear at once that this machine goes, whatever waits in
    // the ring and whatever the budget.
    Net_Packet p;
    memset(&p, 0, sizeof p);
    p.Type() = MSG_QUITTING_PROGRAM;
    p.Length() = MIN_PACKET_LENGTH;
    p.Sender() = static_cast<u8>(Link.Local);
    // Comes last, because the checksum covers the type, length and sender set above.
    put_le_u32(p.Bytes, packet_crc(&p));
    for (i32 k = 0; k < Link.Nof_Entry; k++) {
      if (k == Link.Local) continue;
      if (Memory_Link)
        memory_send(k, p.Bytes, MIN_PACKET_LENGTH);
      else
        host_udp_send(Socket, address_of(k), p.Bytes, MIN_PACKET_LENGTH);
    }
    close_socket();
  }
  log_link_summary();
}

// ---------------------------------------------------------------- in-memory back end

void use_memory_link(i32 on) {
  // Must come before the flag changes, because close_socket uses it to decide whether there is a
  // host socket to close.
  if (Link_Open) close_socket();
  Memory_Link = on != 0;
  memory_link_clear();
}

void memory_link_deliver(u32 ip, u16 port, const void *data, size_t size) {
  Memory_Datagram &d = Memory_In[In_Put];
  const i32 next = (In_Put + 1) % MEMORY_SLOTS;
  if (next == In_Get) return;   // full: lost, as a socket would lose it
  In_Put = next;
  d.Ip = ip;
  d.Port = port;
  d.Entry = -1;
  // The full size is kept even when the bytes are cut to 512, so the length check sees the true
  // value.
  d.Size = size;
  memcpy(d.Bytes, data, size < MEMORY_BYTES ? size : MEMORY_BYTES);
}

// The caller's buffer must hold the stored size, which can reach 512 bytes.
i32 memory_link_take(i32 *entry, u8 *data, size_t *size) {
  if (Out_Get == Out_Put) return 0;
  const Memory_Datagram &d = Memory_Out[Out_Get];
  Out_Get = (Out_Get + 1) % MEMORY_SLOTS;
  *entry = d.Entry;
  *size = d.Size;
  memcpy(data, d.Bytes, d.Size);
  return 1;
}

void memory_link_fail_sends(i32 result, i32 count) {
  Fail_Result = result;
  Fail_Count = count;
}

// Takes effect ahead of any datagrams still waiting and lasts until memory_link_clear; reopening
// the link does not lift it.
void memory_link_lose_socket() { Memory_Socket_Lost = true; }

void memory_link_clear_sent() { Out_Get = Out_Put = 0; }

// Also run by use_memory_link, so failures and arrivals have to be set up after switching the back
// end on.
void memory_link_clear() {
  In_Get = In_Put = Out_Get = Out_Put = 0;
  Fail_Result = HOST_NET_OK;
  Fail_Count = 0;
  Memory_Socket_Lost = false;
}
