#include "platform/wsock32/PosixSockets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

namespace posixsock {
namespace {

// This library exports functions named like the C library's socket calls, so a
// plain call by name could land on our own export. Take the C library's own
// entry points explicitly.
struct Libc {
    decltype(&::socket) socket = nullptr;
    decltype(&::bind) bind = nullptr;
    decltype(&::connect) connect = nullptr;
    decltype(&::listen) listen = nullptr;
    decltype(&::accept) accept = nullptr;
    decltype(&::getsockname) getsockname = nullptr;
    decltype(&::getpeername) getpeername = nullptr;
    decltype(&::shutdown) shutdown = nullptr;
    decltype(&::sendto) sendto = nullptr;
    decltype(&::recvfrom) recvfrom = nullptr;
    decltype(&::setsockopt) setsockopt = nullptr;
    decltype(&::getsockopt) getsockopt = nullptr;

    Libc()
    {
        void* h = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!h)
            h = RTLD_DEFAULT;
        take(h, socket, "socket");
        take(h, bind, "bind");
        take(h, connect, "connect");
        take(h, listen, "listen");
        take(h, accept, "accept");
        take(h, getsockname, "getsockname");
        take(h, getpeername, "getpeername");
        take(h, shutdown, "shutdown");
        take(h, sendto, "sendto");
        take(h, recvfrom, "recvfrom");
        take(h, setsockopt, "setsockopt");
        take(h, getsockopt, "getsockopt");
    }

    template <class F>
    static void take(void* h, F& fn, const char* name)
    {
        fn = reinterpret_cast<F>(dlsym(h, name));
    }
};

const Libc& libc()
{
    static const Libc l;
    return l;
}

int result(int rc, int& err)
{
    err = rc < 0 ? errno : 0;
    return rc < 0 ? -1 : rc;
}

sockaddr_in toNative(const Ipv4& a)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = a.port;
    sa.sin_addr.s_addr = a.addr;
    return sa;
}

Ipv4 fromNative(const sockaddr_in& sa)
{
    return Ipv4{sa.sin_addr.s_addr, sa.sin_port};
}

int nativeFlags(Flags f)
{
    return (f.peek ? MSG_PEEK : 0) | (f.oob ? MSG_OOB : 0) | (f.dontRoute ? MSG_DONTROUTE : 0);
}

struct NativeOption {
    int level;
    int name;
};

bool nativeOption(Option o, NativeOption& n)
{
    switch (o) {
    case Option::Debug: n = {SOL_SOCKET, SO_DEBUG}; return true;
    case Option::AcceptConn: n = {SOL_SOCKET, SO_ACCEPTCONN}; return true;
    case Option::ReuseAddr: n = {SOL_SOCKET, SO_REUSEADDR}; return true;
    case Option::KeepAlive: n = {SOL_SOCKET, SO_KEEPALIVE}; return true;
    case Option::DontRoute: n = {SOL_SOCKET, SO_DONTROUTE}; return true;
    case Option::Broadcast: n = {SOL_SOCKET, SO_BROADCAST}; return true;
    case Option::Linger: n = {SOL_SOCKET, SO_LINGER}; return true;
    case Option::OobInline: n = {SOL_SOCKET, SO_OOBINLINE}; return true;
    case Option::SendBuffer: n = {SOL_SOCKET, SO_SNDBUF}; return true;
    case Option::ReceiveBuffer: n = {SOL_SOCKET, SO_RCVBUF}; return true;
    case Option::SendTimeout: n = {SOL_SOCKET, SO_SNDTIMEO}; return true;
    case Option::ReceiveTimeout: n = {SOL_SOCKET, SO_RCVTIMEO}; return true;
    case Option::Error: n = {SOL_SOCKET, SO_ERROR}; return true;
    case Option::Type: n = {SOL_SOCKET, SO_TYPE}; return true;
    case Option::NoDelay: n = {IPPROTO_TCP, TCP_NODELAY}; return true;
    }
    return false;
}

int endpoint(int (*query)(int, sockaddr*, socklen_t*), int fd, Ipv4& name, int& err)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const int rc = query(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    if (rc == 0)
        name = fromNative(sa);
    return result(rc, err);
}

bool isTimeout(Option o) { return o == Option::SendTimeout || o == Option::ReceiveTimeout; }

}  // namespace

int openSocket(Kind kind, int protocol, int& err)
{
    const int type = (kind == Kind::Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
    return result(libc().socket(AF_INET, type, protocol), err);
}

int closeSocket(int fd, int& err)
{
    return result(::close(fd), err);
}

int bindTo(int fd, const Ipv4& at, int& err)
{
    const sockaddr_in sa = toNative(at);
    return result(libc().bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa), err);
}

int connectTo(int fd, const Ipv4& to, int& err)
{
    const sockaddr_in sa = toNative(to);
    int rc;
    do
        rc = libc().connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    while (rc < 0 && errno == EINTR);
    return result(rc, err);
}

int listenOn(int fd, int backlog, int& err)
{
    return result(libc().listen(fd, backlog), err);
}

int acceptFrom(int fd, Ipv4* peer, int& err)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    int rc;
    do
        rc = libc().accept(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    while (rc < 0 && errno == EINTR);
    if (rc >= 0) {
        ::fcntl(rc, F_SETFD, FD_CLOEXEC);
        if (peer)
            *peer = fromNative(sa);
    }
    return result(rc, err);
}

int localName(int fd, Ipv4& name, int& err)
{
    return endpoint(libc().getsockname, fd, name, err);
}

int peerName(int fd, Ipv4& name, int& err)
{
    return endpoint(libc().getpeername, fd, name, err);
}

int shutdownSocket(int fd, Shutdown how, int& err)
{
    const int h = how == Shutdown::Receive ? SHUT_RD : how == Shutdown::Send ? SHUT_WR : SHUT_RDWR;
    return result(libc().shutdown(fd, h), err);
}

int sendBytes(int fd, const char* buf, int len, Flags flags, const Ipv4* to, int& err)
{
    sockaddr_in sa{};
    if (to)
        sa = toNative(*to);
    ssize_t rc;
    do
        rc = libc().sendto(fd, buf, std::size_t(len), nativeFlags(flags) | MSG_NOSIGNAL,
                           to ? reinterpret_cast<const sockaddr*>(&sa) : nullptr, to ? sizeof sa : 0);
    while (rc < 0 && errno == EINTR);
    return result(int(rc), err);
}

int receiveBytes(int fd, char* buf, int len, Flags flags, Ipv4* from, int& err)
{
    sockaddr_in sa{};
    socklen_t salen = sizeof sa;
    ssize_t rc;
    do
        rc = libc().recvfrom(fd, buf, std::size_t(len), nativeFlags(flags),
                             from ? reinterpret_cast<sockaddr*>(&sa) : nullptr, from ? &salen : nullptr);
    while (rc < 0 && errno == EINTR);
    if (rc >= 0 && from)
        *from = fromNative(sa);
    return result(int(rc), err);
}

int setOption(int fd, Option option, int value, int value2, int& err)
{
    NativeOption n{};
    if (!nativeOption(option, n)) {
        err = ENOPROTOOPT;
        return -1;
    }
    if (isTimeout(option)) {
        timeval tv{};
        tv.tv_sec = value / 1000;
        tv.tv_usec = (value % 1000) * 1000;
        return result(libc().setsockopt(fd, n.level, n.name, &tv, sizeof tv), err);
    }
    if (option == Option::Linger) {
        ::linger l{value != 0 ? 1 : 0, value2};
        return result(libc().setsockopt(fd, n.level, n.name, &l, sizeof l), err);
    }
    return result(libc().setsockopt(fd, n.level, n.name, &value, sizeof value), err);
}

int getOption(int fd, Option option, int& value, int& value2, int& err)
{
    NativeOption n{};
    if (!nativeOption(option, n)) {
        err = ENOPROTOOPT;
        return -1;
    }
    value2 = 0;
    if (isTimeout(option)) {
        timeval tv{};
        socklen_t len = sizeof tv;
        const int rc = libc().getsockopt(fd, n.level, n.name, &tv, &len);
        value = int(tv.tv_sec * 1000 + tv.tv_usec / 1000);
        return result(rc, err);
    }
    if (option == Option::Linger) {
        ::linger l{};
        socklen_t len = sizeof l;
        const int rc = libc().getsockopt(fd, n.level, n.name, &l, &len);
        value = l.l_onoff;
        value2 = l.l_linger;
        return result(rc, err);
    }
    int v = 0;
    socklen_t len = sizeof v;
    const int rc = libc().getsockopt(fd, n.level, n.name, &v, &len);
    if (option == Option::Type)
        v = v == SOCK_STREAM ? 1 : v == SOCK_DGRAM ? 2 : v;
    value = v;
    return result(rc, err);
}

int setNonBlocking(int fd, bool on, int& err)
{
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0)
        return result(fl, err);
    return result(::fcntl(fd, F_SETFL, on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK)), err);
}

bool isNonBlocking(int fd)
{
    const int fl = ::fcntl(fd, F_GETFL);
    return fl >= 0 && (fl & O_NONBLOCK);
}

int bytesWaiting(int fd, std::uint32_t& count, int& err)
{
    int n = 0;
    const int rc = ::ioctl(fd, FIONREAD, &n);
    count = rc == 0 && n > 0 ? std::uint32_t(n) : 0;
    return result(rc, err);
}

int atOobMark(int fd, bool& atMark, int& err)
{
    const int rc = ::sockatmark(fd);
    atMark = rc == 1;
    return result(rc < 0 ? -1 : 0, err);
}

bool parseAddress(const char* text, std::uint32_t& addr)
{
    ::in_addr a{};
    if (!text || ::inet_aton(text, &a) == 0)
        return false;
    addr = a.s_addr;
    return true;
}

Lookup lookupHost(const char* name, HostAddresses& out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    // An empty name asks for the local host, as the classic lookup does.
    std::string own;
    if (!name || !*name) {
        char buf[256] = {};
        if (::gethostname(buf, sizeof buf - 1) != 0)
            return Lookup::NoRecovery;
        own = buf;
        name = own.c_str();
    }
    const int rc = ::getaddrinfo(name, nullptr, &hints, &list);
    if (rc != 0) {
        switch (rc) {
        case EAI_AGAIN: return Lookup::TryAgain;
        case EAI_FAIL:
        case EAI_MEMORY:
        case EAI_SYSTEM: return Lookup::NoRecovery;
        default: return Lookup::NotFound;
        }
    }
    out.name = list->ai_canonname ? list->ai_canonname : name;
    out.addrs.clear();
    for (const addrinfo* p = list; p; p = p->ai_next) {
        if (p->ai_family != AF_INET || !p->ai_addr)
            continue;
        const auto* sa = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
        if (std::find(out.addrs.begin(), out.addrs.end(), sa->sin_addr.s_addr) == out.addrs.end())
            out.addrs.push_back(sa->sin_addr.s_addr);
    }
    ::freeaddrinfo(list);
    return out.addrs.empty() ? Lookup::NotFound : Lookup::Found;
}

}  // namespace posixsock
