#pragma once
// A UDP socket on 127.0.0.1 at a port the system chose: peers and free
// ports for the network's tests and benchmarks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

// The socket, or -1; *port gets its port (0 on failure).
inline int bind_loopback_udp(uint16_t *port) {
  *port = 0;
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
    return fd;
  *port = ntohs(a.sin_port);
  return fd;
}
