// IPv4 UDP sockets for the game's link, non-blocking.
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/host.h"

namespace {
thread_local int Last_Error = 0;

sockaddr_in to_sockaddr(HostNetAddress a) {
  sockaddr_in s;
  memset(&s, 0, sizeof s);
  s.sin_family = AF_INET;
  s.sin_port = htons(a.port);
  s.sin_addr.s_addr = htonl(a.ip);
  return s;
}

int32_t failed(int error) {
  Last_Error = error;
  return HOST_NET_FAILED;
}

// Errors after which the socket still works: the datagram is lost, or a
// peer's port was not open when an earlier datagram reached it.
bool transient(int error) {
  switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
    case ENOBUFS:
    case ENOMEM:
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EPERM:
    case EACCES:
    case EMSGSIZE:
      return true;
    default:
      return false;
  }
}
}  // namespace

int32_t host_udp_open(HostNetAddress local, int *handle) {
  *handle = -1;
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return failed(errno);
  sockaddr_in a = to_sockaddr(local);
  if (bind(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
    int e = errno;
    close(s);
    return failed(e);
  }
  *handle = s;
  return HOST_NET_OK;
}

void host_udp_close(int handle) {
  if (handle >= 0) close(handle);
}

int32_t host_udp_send(int handle, HostNetAddress to, const void *data, size_t size) {
  sockaddr_in a = to_sockaddr(to);
  ssize_t n = sendto(handle, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&a), sizeof a);
  if (n == static_cast<ssize_t>(size)) return HOST_NET_OK;
  if (n >= 0) return HOST_NET_AGAIN;
  Last_Error = errno;
  return transient(errno) ? HOST_NET_AGAIN : HOST_NET_FAILED;
}

int32_t host_udp_receive(int handle, HostNetAddress *from, void *data, size_t capacity, size_t *size) {
  for (;;) {
    sockaddr_in a;
    socklen_t len = sizeof a;
    // MSG_TRUNC: the whole datagram's length, so an oversized one is seen.
    ssize_t n = recvfrom(handle, data, capacity, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr *>(&a), &len);
    if (n >= 0) {
      *size = static_cast<size_t>(n);
      from->ip = a.sin_family == AF_INET ? ntohl(a.sin_addr.s_addr) : 0;
      from->port = a.sin_family == AF_INET ? ntohs(a.sin_port) : 0;
      return HOST_NET_OK;
    }
    Last_Error = errno;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return HOST_NET_AGAIN;
    // A refused earlier send is reported here on some systems: not a datagram.
    if (errno == EINTR || errno == ECONNREFUSED || errno == ENOBUFS || errno == ENOMEM) continue;
    return HOST_NET_FAILED;
  }
}

int host_net_error(const char **text) {
  if (text) *text = strerror(Last_Error);
  return Last_Error;
}
