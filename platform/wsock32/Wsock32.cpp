// The 27 entry points of Windows Sockets 1.1 over POSIX sockets. Callers load
// this library by name and resolve the entry points themselves, so every
// export keeps its Windows name and signature.
#include "platform/wsock32/PosixSockets.h"
#include "platform/wsock32/WinsockTypes.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Callers look the functions up by plain name, so C++ name mangling must be off, and default
// visibility keeps them findable even if the rest is built hidden.
#define WSOCK_EXPORT extern "C" __attribute__((visibility("default")))

using namespace winsock;
using posixsock::Ipv4;

namespace {

// One per thread, so a failure in one thread can't replace the code another is about to read.
thread_local int lastError = 0;
// Shared by the whole process: WSAStartup raises it, WSACleanup lowers it, and the calls guarded
// by ready or started work only while it is above zero.
std::atomic<int> startups{0};

void setError(int code) { lastError = code; }

// Lets a call that returns int record its error and leave in one statement. Calls that return a
// SOCKET or a pointer use setError and return their own failure value.
int fail(int code)
{
    setError(code);
    return SOCKET_ERROR;
}

// Also translates the pending error that getsockopt reads, which is why 0 has a case: no error
// must stay no error. An errno without a case becomes WSAEINVAL.
int wsaFromErrno(int e)
{
    switch (e) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    // On Windows a handle that is not open counts as not being a socket, so EBADF and ENOTSOCK
    // share one code.
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    // EAGAIN has the same value on Linux, where a second label for it would not compile.
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;  // a non-blocking connect under way
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAESHUTDOWN;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH:
    case EHOSTDOWN: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// Most calls need WSAStartup first, and a handle that names a descriptor.
bool ready(SOCKET s, int& fd)
{
    // Tested before the handle, so without WSAStartup even a bad handle reports WSANOTINITIALISED.
    if (startups.load() == 0) {
        setError(WSANOTINITIALISED);
        return false;
    }
    // SOCKET is as wide as a pointer but a descriptor is an int. Without the upper limit, a 64-bit
    // handle such as 0x100000003 would be cut down to 3 and reach some other open descriptor.
    if (s == INVALID_SOCKET || s > SOCKET(INT_MAX)) {
        setError(WSAENOTSOCK);
        return false;
    }
    fd = int(s);
    return true;
}

// For the calls that have no handle to check yet, socket and gethostbyname.
bool started()
{
    if (startups.load() != 0)
        return true;
    setError(WSANOTINITIALISED);
    return false;
}

// err by reference: it is read after the call that fills it has run.
int done(int rc, const int& err)
{
    // As with Windows Sockets, a call that succeeds leaves the last error alone.
    if (rc < 0)
        return fail(wsaFromErrno(err));
    // Passed on unchanged, because for transfers it is the byte count.
    return rc;
}

// Fills out only on success; on failure the last error is already set, so callers just return
// SOCKET_ERROR. A namelen above 16 is accepted and the rest ignored. Address and port are in
// network order on both sides, so nothing is swapped.
bool readAddress(const sockaddr* name, int namelen, Ipv4& out)
{
    if (!name || namelen < int(sizeof(sockaddr_in))) {
        setError(WSAEFAULT);
        return false;
    }
    sockaddr_in in;
    // Copied rather than read through a cast pointer, since the caller's block may not be aligned
    // for sockaddr_in.
    std::memcpy(&in, name, sizeof in);
    if (in.sin_family != AF_INET) {
        setError(WSAEAFNOSUPPORT);
        return false;
    }
    out.addr = in.sin_addr.s_addr;
    out.port = in.sin_port;
    return true;
}

// Must be asked before the system call: once accept or recvfrom has run, the connection or
// datagram is taken, and a failure over the buffer would lose it.
bool roomForAddress(const sockaddr* name, const int* namelen)
{
    if (name && namelen && *namelen >= int(sizeof(sockaddr_in)))
        return true;
    setError(WSAEFAULT);
    return false;
}

// Relies on roomForAddress having passed, as it checks nothing itself. The braces clear sin_zero,
// so no stray stack bytes reach the caller.
void writeAddress(const Ipv4& a, sockaddr* name, int* namelen)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = a.port;
    in.sin_addr.s_addr = a.addr;
    std::memcpy(name, &in, sizeof in);
    *namelen = int(sizeof in);
}

// The common body of getsockname and getpeername, which differ only in the query they pass. On
// failure name and namelen keep their contents.
int endpointName(SOCKET s, sockaddr* name, int* namelen, int (*query)(int, Ipv4&, int&))
{
    int fd;
    if (!ready(s, fd) || !roomForAddress(name, namelen))
        return SOCKET_ERROR;
    Ipv4 a;
    int err = 0;
    const int rc = query(fd, a, err);
    if (rc == 0)
        writeAddress(a, name, namelen);
    return done(rc, err);
}

// The order must follow the fields of Flags: peek, oob, dontRoute. Bits other than these three are
// dropped without an error.
posixsock::Flags flagsOf(int flags)
{
    return posixsock::Flags{(flags & MSG_PEEK) != 0, (flags & MSG_OOB) != 0, (flags & MSG_DONTROUTE) != 0};
}

// Sets o only when it returns true. The level is looked at first because option number 1 means
// TCP_NODELAY under one level and SO_DEBUG under the other.
bool optionOf(int level, int name, posixsock::Option& o)
{
    using posixsock::Option;
    if (level == IPPROTO_TCP) {
        if (name != TCP_NODELAY)
            return false;
        o = Option::NoDelay;
        return true;
    }
    if (level != SOL_SOCKET)
        return false;
    switch (name) {
    case SO_DEBUG: o = Option::Debug; return true;
    case SO_ACCEPTCONN: o = Option::AcceptConn; return true;
    case SO_REUSEADDR: o = Option::ReuseAddr; return true;
    case SO_KEEPALIVE: o = Option::KeepAlive; return true;
    case SO_DONTROUTE: o = Option::DontRoute; return true;
    case SO_BROADCAST: o = Option::Broadcast; return true;
    case SO_LINGER: o = Option::Linger; return true;
    case SO_OOBINLINE: o = Option::OobInline; return true;
    case SO_SNDBUF: o = Option::SendBuffer; return true;
    case SO_RCVBUF: o = Option::ReceiveBuffer; return true;
    case SO_SNDTIMEO: o = Option::SendTimeout; return true;
    case SO_RCVTIMEO: o = Option::ReceiveTimeout; return true;
    case SO_ERROR: o = Option::Error; return true;
    case SO_TYPE: o = Option::Type; return true;
    default: return false;
    }
}

// Exports never call one another by name: such a call could bind to the C
// library's function of the same name instead.
winsock::u_short swap16(winsock::u_short v) { return winsock::u_short((v >> 8) | (v << 8)); }

// Reverses the four bytes: 0x7f000001 becomes 0x0100007f, and a second pass restores it.
winsock::u_long swap32(winsock::u_long v)
{
    return (v >> 24) | ((v >> 8) & 0x0000ff00U) | ((v << 8) & 0x00ff0000U) | (v << 24);
}

// A blocking socket whose call gives up did so at its time-out.
int transferDone(int fd, int rc, const int& err)
{
    // On a non-blocking socket the same errno just means nothing could be done yet, and done
    // reports it as WSAEWOULDBLOCK. The socket's mode is asked for only after such a failure.
    if (rc < 0 && (err == EAGAIN || err == EWOULDBLOCK) && !posixsock::isNonBlocking(fd))
        return fail(WSAETIMEDOUT);
    return done(rc, err);
}

// Serves recv and recvfrom; a null from means the sender's address is not wanted, and fromlen is
// then ignored.
int receiveFrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen)
{
    int fd;
    if (!ready(s, fd))
        return SOCKET_ERROR;
    // A length of 0 passes; a negative one must stop here.
    if (!buf || len < 0 || (from && !roomForAddress(from, fromlen)))
        return fail(WSAEFAULT);
    // Starts as zeros, which the caller then sees if receiveBytes fills in no address.
    Ipv4 a;
    int err = 0;
    const int rc = posixsock::receiveBytes(fd, buf, len, flagsOf(flags), from ? &a : nullptr, err);
    if (rc >= 0 && from)
        writeAddress(a, from, fromlen);
    return transferDone(fd, rc, err);
}

// Serves send and sendto. With a null to, as send passes it, tolen is not looked at and the
// socket's own peer is used.
int sendTo(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen)
{
    int fd;
    if (!ready(s, fd))
        return SOCKET_ERROR;
    if (!buf || len < 0)
        return fail(WSAEFAULT);
    Ipv4 a;
    if (to && !readAddress(to, tolen, a))
        return SOCKET_ERROR;
    int err = 0;
    return transferDone(fd, posixsock::sendBytes(fd, buf, len, flagsOf(flags), to ? &a : nullptr, err), err);
}

// Storage behind the pointers that gethostbyname and inet_ntoa hand out: one per thread.
struct HostEntry {
    std::string name;
    // addrList holds pointers into this vector, so it must not grow or shrink once those are
    // taken.
    std::vector<in_addr> addrs;
    std::vector<char*> addrList;
    // A list holding just its end mark, so callers that walk the aliases find none.
    char* noAliases[1] = {nullptr};
    hostent entry{};
};
// The next gethostbyname on the same thread overwrites this, so callers must copy what they want
// to keep.
thread_local HostEntry hostEntry;
thread_local char dotted[16];

}  // namespace

WSOCK_EXPORT SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen)
{
    int fd;
    if (!ready(s, fd))
        return INVALID_SOCKET;
    if (addr && !roomForAddress(addr, addrlen))
        return INVALID_SOCKET;
    Ipv4 peer;
    int err = 0;
    // The peer is asked for even when the caller passed no addr; it is then dropped.
    const int rc = posixsock::acceptFrom(fd, &peer, err);
    if (rc < 0) {
        setError(wsaFromErrno(err));
        return INVALID_SOCKET;
    }
    if (addr)
        writeAddress(peer, addr, addrlen);
    return SOCKET(rc);
}

WSOCK_EXPORT winsock::u_short htons(winsock::u_short v) { return swap16(v); }

// Swapping two bytes undoes itself, so both directions share swap16: port 80, 0x0050, becomes
// 0x5000 and back.
WSOCK_EXPORT winsock::u_short ntohs(winsock::u_short v) { return swap16(v); }

WSOCK_EXPORT winsock::u_long htonl(winsock::u_long v) { return swap32(v); }

WSOCK_EXPORT winsock::u_long inet_addr(const char* cp)
{
    std::uint32_t a = 0;
    return posixsock::parseAddress(cp, a) ? winsock::u_long(a) : INADDR_NONE;
}

WSOCK_EXPORT char* inet_ntoa(in_addr in)
{
    const winsock::u_long h = swap32(in.s_addr);
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", unsigned(h >> 24), unsigned((h >> 16) & 0xff),
                  unsigned((h >> 8) & 0xff), unsigned(h & 0xff));
    return dotted;
}

// Needs a live WSAStartup like the other socket calls, so sockets have to be closed before the
// last WSACleanup.
WSOCK_EXPORT int closesocket(SOCKET s)
{
    int fd;
    if (!ready(s, fd))
        return SOCKET_ERROR;
    int err = 0;
    return done(posixsock::closeSocket(fd, err), err);
}

WSOCK_EXPORT int getsockname(SOCKET s, sockaddr* name, int* namelen)
{
    return endpointName(s, name, namelen, posixsock::localName);
}

WSOCK_EXPORT int getpeername(SOCKET s, sockaddr* name, int* namelen)
{
    return endpointName(s, name, namelen, posixsock::peerName);
}

// Reading does not clear the code, and success does not reset it, so it means something only right
// after a call that failed. It works without WSAStartup, so that WSANOTINITIALISED can be read at
// all.
WSOCK_EXPORT int WSAGetLastError() { return lastError; }

WSOCK_EXPORT void WSASetLastError(int error) { lastError = error; }

// Hands its error code back as the result and leaves the last error alone, unlike the other calls.
WSOCK_EXPORT int WSAStartup(WORD versionRequested, WSADATA* data)
{
    const winsock::u_char major = lowByte(versionRequested);
    const winsock::u_char minor = highByte(versionRequested);
    if (major == 0)
        return WSAVERNOTSUPPORTED;
    if (!data)
        return WSAEFAULT;
    // The highest version offered is 1.1; a caller asking for more is granted 1.1.
    const WORD granted = (major > 1 || minor >= 1) ? makeWord(1, 1) : makeWord(1, 0);
    std::memset(data, 0, sizeof *data);
    // A request for 2.2 (0x0202) is granted 0x0101, one for 1.0 (0x0001) gets 0x0001. The caller
    // must check this field, since a higher request still succeeds.
    data->wVersion = granted;
    data->wHighVersion = makeWord(1, 1);
    std::snprintf(data->szDescription, sizeof data->szDescription, "Windows Sockets 1.1 over POSIX sockets");
    std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
    data->iMaxSockets = 32767;
    data->iMaxUdpDg = 65467;
    // Counted last, so a refused call needs no matching WSACleanup.
    ++startups;
    return 0;
}

WSOCK_EXPORT int WSACleanup()
{
    int n = startups.load();
    // A failed exchange reloads n, so the loop retries with the current count and stops at zero. A
    // plain decrement could go below zero when two threads race for the last one.
    while (n > 0 && !startups.compare_exchange_weak(n, n - 1)) {
    }
    // After a successful exchange n still holds the old count, at least 1, so zero here means
    // there was nothing to undo.
    if (n == 0)
        return fail(WSANOTINITIALISED);
    return 0;
}

WSOCK_EXPORT SOCKET socket(int af, int type, int protocol)
{
    if (!started())
        return INVALID_SOCKET;
    if (af != AF_INET) {
        setError(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM && type != SOCK_DGRAM) {
        setError(WSAESOCKTNOSUPPORT);
        return INVALID_SOCKET;
    }
    // Protocol 0 leaves the choice to the system; otherwise it must fit the type. SOCK_STREAM with
    // 17 (UDP) is refused with WSAEPROTONOSUPPORT.
    const int wanted = type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP;
    if (protocol != 0 && protocol != wanted) {
        setError(WSAEPROTONOSUPPORT);
        return INVALID_SOCKET;
    }
    int err = 0;
    const int fd = posixsock::openSocket(type == SOCK_STREAM ? posixsock::Kind::Stream : posixsock::Kind::Datagram,
                                         protocol, err);
    if (fd < 0) {
        setError(wsaFromErrno(err));
        return INVALID_SOCKET;
    }
    // The handle is the descriptor itself, with no table between them; ready turns it back.
    return SOCKET(fd);
}

WSOCK_EXPORT hostent* gethostbyname(const char* name)
{
    if (!started())
        return nullptr;
    // Filled apart from the thread's entry, so a failed lookup leaves the earlier result intact.
    posixsock::HostAddresses found;
    switch (posixsock::lookupHost(name, found)) {
    case posixsock::Lookup::Found: break;
    case posixsock::Lookup::NotFound: setError(WSAHOST_NOT_FOUND); return nullptr;
    case posixsock::Lookup::TryAgain: setError(WSATRY_AGAIN); return nullptr;
    case posixsock::Lookup::NoRecovery: setError(WSANO_RECOVERY); return nullptr;
    }
    HostEntry& h = hostEntry;
    h.name = found.name;
    h.addrs.clear();
    for (std::uint32_t a : found.addrs)
        h.addrs.push_back(in_addr{a});
    h.addrList.clear();
    // Runs only after addrs is complete, because push_back may move the elements. The loop
    // variable must be a reference: the address of a copy would be dead after each round.
    for (in_addr& a : h.addrs)
        h.addrList.push_back(reinterpret_cast<char*>(&a));
    // Callers find the end of the list by this null, as no count is given.
    h.addrList.push_back(nullptr);
    h.entry.h_name = h.name.data();
    h.entry.h_aliases = h.noAliases;
    h.entry.h_addrtype = AF_INET;
    h.entry.h_length = short(sizeof(in_addr));
    h.entry.h_addr_list = h.addrList.data();
    return &h.entry;
}

WSOCK_EXPORT int recv(SOCKET s, char* buf, int len, int flags)
{
    return receiveFrom(s, buf, len, flags, nullptr, nullptr);
}

// Goes to sendTo and not to the exported sendto, whose name the C library also has.
WSOCK_EXPORT int send(SOCKET s, const char* buf, int len, int flags)
{
    return sendTo(s, buf, len, flags, nullptr, 0);
}

WSOCK_EXPORT int WSAAsyncSelect(SOCKET s, HWND, winsock::u_int, std::int32_t)
{
    int fd;
    // A missing WSAStartup or a bad handle still reports its own error before the general refusal.
    if (!ready(s, fd))
        return SOCKET_ERROR;
    // Notification by window message needs a message queue, which this system has not.
    return fail(WSAEOPNOTSUPP);
}

WSOCK_EXPORT int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen)
{
    return receiveFrom(s, buf, len, flags, from, fromlen);
}

WSOCK_EXPORT int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen)
{
    return sendTo(s, buf, len, flags, to, tolen);
}

WSOCK_EXPORT int connect(SOCKET s, const sockaddr* name, int namelen)
{
    int fd;
    Ipv4 a;
    // The address is looked at only once the handle has passed, so the last error names the first
    // problem. On a non-blocking socket the usual result is SOCKET_ERROR with WSAEWOULDBLOCK while
    // the connect goes on.
    if (!ready(s, fd) || !readAddress(name, namelen, a))
        return SOCKET_ERROR;
    int err = 0;
    return done(posixsock::connectTo(fd, a, err), err);
}

WSOCK_EXPORT int bind(SOCKET s, const sockaddr* name, int namelen)
{
    int fd;
    Ipv4 a;
    if (!ready(s, fd) || !readAddress(name, namelen, a))
        return SOCKET_ERROR;
    int err = 0;
    return done(posixsock::bindTo(fd, a, err), err);
}

WSOCK_EXPORT int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
{
    int fd;
    if (!ready(s, fd))
        return SOCKET_ERROR;
    posixsock::Option o;
    // An unknown option is reported before the buffer is looked at, so a null optval can't hide
    // it.
    if (!optionOf(level, optname, o))
        return fail(WSAENOPROTOOPT);
    if (!optval || optlen < 1)
        return fail(WSAEFAULT);
    int value = 0;
    int value2 = 0;
    if (o == posixsock::Option::Linger) {
        if (optlen < int(sizeof(linger)))
            return fail(WSAEFAULT);
        linger l;
        std::memcpy(&l, optval, sizeof l);
        value = l.l_onoff;
        value2 = l.l_linger;
    } else if (optlen >= int(sizeof(int))) {
        std::memcpy(&value, optval, sizeof value);
    } else {
        // Reached with 1 to 3 bytes, of which only the first counts. Taken as unsigned, 0xff
        // becomes 255 and not -1.
        value = static_cast<unsigned char>(optval[0]);  // a one-byte Boolean
    }
    int err = 0;
    return done(posixsock::setOption(fd, o, value, value2, err), err);
}

WSOCK_EXPORT int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
{
    int fd;
    if (!ready(s, fd))
        return SOCKET_ERROR;
    posixsock::Option o;
    if (!optionOf(level, optname, o))
        return fail(WSAENOPROTOOPT);
    // Reading always needs the full 4 bytes, for linger as for int; the one-byte form that
    // setsockopt takes is refused here.
    const int need = o == posixsock::Option::Linger ? int(sizeof(linger)) : int(sizeof(int));
    if (!optval || !optlen || *optlen < need)
        return fail(WSAEFAULT);
    int value = 0;
    int value2 = 0;
    int err = 0;
    const int rc = posixsock::getOption(fd, o, value, value2, err);
    // Leaves before anything is written, so optval and optlen keep their contents on failure.
    if (rc < 0)
        return done(rc, err);
    if (o == posixsock::Option::Linger) {
        // Both values are cut to 16 bits to fit the Windows structure: 70000 seconds would read as
        // 4464.
        const linger l{winsock::u_short(value), winsock::u_short(value2)};
        std::memcpy(optval, &l, sizeof l);
    } else {
        // The pending error arrives as an errno value and callers compare it with WSA codes:
        // ECONNREFUSED becomes 10061, and 0 stays 0. Type needs no such step, as its 1 and 2 are
        // already SOCK_STREAM and SOCK_DGRAM.
        if (o == posixsock::Option::Error)
            value = wsaFromErrno(value);
        std::memcpy(optval, &value, sizeof value);
    }
    *optlen = need;
    return done(0, 0);
}

WSOCK_EXPORT int ioctlsocket(SOCKET s, std::int32_t cmd, winsock::u_long* argp)
{
    int fd;
    if (!ready(s, fd))
        return SOCKET_ERROR;
    if (!argp)
        return fail(WSAEFAULT);
    int err = 0;
    // Here argp is input: any value but 0 turns non-blocking mode on. The other two commands use
    // it for output and write it only on success.
    if (cmd == FIONBIO)
        return done(posixsock::setNonBlocking(fd, *argp != 0, err), err);
    if (cmd == FIONREAD) {
        std::uint32_t n = 0;
        const int rc = posixsock::bytesWaiting(fd, n, err);
        if (rc == 0)
            *argp = n;
        return done(rc, err);
    }
    if (cmd == SIOCATMARK) {
        bool atMark = false;
        const int rc = posixsock::atOobMark(fd, atMark, err);
        if (rc == 0)
            *argp = atMark ? 0 : 1;  // TRUE: no urgent data waiting
        return done(rc, err);
    }
    return fail(WSAEINVAL);
}

WSOCK_EXPORT int listen(SOCKET s, int backlog)
{
    int fd;
    if (!ready(s, fd))
        return SOCKET_ERROR;
    int err = 0;
    // The backlog goes on as given, with no limit applied here.
    return done(posixsock::listenOn(fd, backlog, err), err);
}

WSOCK_EXPORT int shutdown(SOCKET s, int how)
{
    int fd;
    if (!ready(s, fd))
        return SOCKET_ERROR;
    if (how != SD_RECEIVE && how != SD_SEND && how != SD_BOTH)
        return fail(WSAEINVAL);
    // The check above has left three values, so the last branch can only be SD_BOTH. The
    // descriptor stays open afterwards and still needs closesocket.
    const auto h = how == SD_RECEIVE ? posixsock::Shutdown::Receive
                   : how == SD_SEND  ? posixsock::Shutdown::Send
                                     : posixsock::Shutdown::Both;
    int err = 0;
    return done(posixsock::shutdownSocket(fd, h, err), err);
}
