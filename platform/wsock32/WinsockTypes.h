// Windows Sockets 1.1 types, constants and structures, as callers of the
// sockets library see them. This header stands in for the system's socket
// headers: a translation unit includes either this one or those, never both.
#pragma once

#if defined(AF_INET) || defined(FIONREAD) || defined(SOCK_STREAM)
#error "WinsockTypes.h is included together with a system socket header"
#endif

#include <cstdint>

namespace winsock {

using u_char = std::uint8_t;
using u_short = std::uint16_t;
using u_int = std::uint32_t;
using u_long = std::uint32_t;  // a Windows long is 32 bits wide
using WORD = std::uint16_t;
using HWND = void*;
using SOCKET = std::uintptr_t;

// SOCKET is unsigned, so a test for less than zero can never catch a failed call; callers must
// compare with this all-ones value.
constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;

// Windows packs a version with the major number in the low byte and the minor in the high one:
// version 1.1 is 0x0101, while major 2 with minor 1 gives 0x0102.
constexpr WORD makeWord(u_char low, u_char high) { return WORD(low | (WORD(high) << 8)); }
// Reads the major number back out of a packed version: 0x0102 gives 2 here and 1 from highByte.
constexpr u_char lowByte(WORD w) { return u_char(w & 0xff); }
constexpr u_char highByte(WORD w) { return u_char(w >> 8); }

// address families, socket types, protocols
constexpr int AF_UNSPEC = 0;
// System headers define many of these names as macros, which would rewrite the declarations here
// before the compiler saw them; hence the check at the top of this header.
constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_IP = 0;
constexpr int IPPROTO_TCP = 6;
constexpr int IPPROTO_UDP = 17;

constexpr u_long INADDR_ANY = 0x00000000;
// Written in host order, 127 in the top byte, so it must pass through htonl before it goes into
// s_addr. INADDR_ANY and INADDR_NONE read the same in either order.
constexpr u_long INADDR_LOOPBACK = 0x7f000001;
constexpr u_long INADDR_NONE = 0xffffffff;

// send and receive flags
constexpr int MSG_OOB = 0x1;
// Each flag is a bit of its own, so callers may combine them: 0x3 asks for urgent data and only
// peeks at it.
constexpr int MSG_PEEK = 0x2;
constexpr int MSG_DONTROUTE = 0x4;

// shutdown
constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

// ioctlsocket commands
constexpr std::int32_t FIONREAD = 0x4004667F;
// The literal is above the largest signed 32-bit number, so the cast turns it into -2147195266.
// The cmd argument of ioctlsocket is signed as well, and so the two compare equal.
constexpr std::int32_t FIONBIO = std::int32_t(0x8004667EU);
constexpr std::int32_t SIOCATMARK = 0x40047307;

// socket options
constexpr int SOL_SOCKET = 0xffff;
// Windows numbers, which need not match those of the host system. They go through optionOf and are
// never handed to the POSIX side as they are.
constexpr int SO_DEBUG = 0x0001;
constexpr int SO_ACCEPTCONN = 0x0002;
constexpr int SO_REUSEADDR = 0x0004;
constexpr int SO_KEEPALIVE = 0x0008;
constexpr int SO_DONTROUTE = 0x0010;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_LINGER = 0x0080;
constexpr int SO_OOBINLINE = 0x0100;
constexpr int SO_SNDBUF = 0x1001;
constexpr int SO_RCVBUF = 0x1002;
constexpr int SO_SNDTIMEO = 0x1005;  // milliseconds, as a 32-bit integer
constexpr int SO_RCVTIMEO = 0x1006;  // milliseconds, as a 32-bit integer
constexpr int SO_ERROR = 0x1007;
constexpr int SO_TYPE = 0x1008;
// The same number as SO_DEBUG: only the level argument, IPPROTO_TCP or SOL_SOCKET, tells the two
// apart.
constexpr int TCP_NODELAY = 0x0001;

// error codes
constexpr int WSAEINTR = 10004;
// wsaFromErrno reports EBADF as WSAENOTSOCK, not as this code.
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
// A connect still under way on a non-blocking socket is reported as WSAEWOULDBLOCK, not as this
// code, although the errno name matches.
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAEDISCON = 10101;
// The host lookup codes come from posixsock::Lookup and not from errno, so wsaFromErrno has no
// case for them.
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

struct in_addr {
    u_long s_addr;  // network byte order
};

// The general form that the calls take. Its 2 + 14 bytes match the 2 + 2 + 4 + 8 of sockaddr_in,
// which is what the pointer really refers to for AF_INET.
struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    u_short sin_port;  // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};

// The type and length are 16-bit here, where POSIX has int, so a system hostent can't be passed
// through. Both lists end with a null pointer, and each entry of h_addr_list points to raw address
// bytes, not to text.
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

// Two 16-bit fields, 4 bytes in all, where POSIX uses two ints; values must be carried over field
// by field. l_linger is in seconds.
struct linger {
    u_short l_onoff;
    u_short l_linger;
};

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

// The caller owns this block and WSAStartup fills it. The extra byte in each text array holds the
// closing zero.
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};

// The 27 entry points, as function types; the library exports them under these names.
using accept_fn = SOCKET(SOCKET s, sockaddr* addr, int* addrlen);
using htons_fn = u_short(u_short hostshort);
using inet_addr_fn = u_long(const char* cp);
using closesocket_fn = int(SOCKET s);
using getsockname_fn = int(SOCKET s, sockaddr* name, int* namelen);
using getpeername_fn = int(SOCKET s, sockaddr* name, int* namelen);
using ntohs_fn = u_short(u_short netshort);
using inet_ntoa_fn = char*(in_addr in);
using WSAGetLastError_fn = int();
using WSASetLastError_fn = void(int error);
using WSAStartup_fn = int(WORD versionRequested, WSADATA* data);
using WSACleanup_fn = int();
using htonl_fn = u_long(u_long hostlong);
using socket_fn = SOCKET(int af, int type, int protocol);
using gethostbyname_fn = hostent*(const char* name);
using recv_fn = int(SOCKET s, char* buf, int len, int flags);
using send_fn = int(SOCKET s, const char* buf, int len, int flags);
using WSAAsyncSelect_fn = int(SOCKET s, HWND hWnd, u_int wMsg, std::int32_t lEvent);
using recvfrom_fn = int(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
using sendto_fn = int(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
using connect_fn = int(SOCKET s, const sockaddr* name, int namelen);
using bind_fn = int(SOCKET s, const sockaddr* name, int namelen);
using setsockopt_fn = int(SOCKET s, int level, int optname, const char* optval, int optlen);
using getsockopt_fn = int(SOCKET s, int level, int optname, char* optval, int* optlen);
using ioctlsocket_fn = int(SOCKET s, std::int32_t cmd, u_long* argp);
using listen_fn = int(SOCKET s, int backlog);
using shutdown_fn = int(SOCKET s, int how);

}  // namespace winsock
