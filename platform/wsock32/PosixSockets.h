// The POSIX side of the sockets library, in neutral types only, so that the
// exporting source needs neither the system socket headers nor their names.
// Results are -1 on failure with errno's value in err.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace posixsock {

// An IPv4 endpoint; both fields in network byte order.
struct Ipv4 {
    std::uint32_t addr = 0;
    std::uint16_t port = 0;
};

enum class Kind { Stream, Datagram };

enum class Option {
    Debug, AcceptConn, ReuseAddr, KeepAlive, DontRoute, Broadcast, Linger, OobInline,
    SendBuffer, ReceiveBuffer, SendTimeout, ReceiveTimeout, Error, Type, NoDelay
};

enum class Shutdown { Receive, Send, Both };

int openSocket(Kind kind, int protocol, int& err);
int closeSocket(int fd, int& err);
int bindTo(int fd, const Ipv4& at, int& err);
int connectTo(int fd, const Ipv4& to, int& err);
int listenOn(int fd, int backlog, int& err);
int acceptFrom(int fd, Ipv4* peer, int& err);
int localName(int fd, Ipv4& name, int& err);
int peerName(int fd, Ipv4& name, int& err);
int shutdownSocket(int fd, Shutdown how, int& err);

// peek, oob and dontRoute mirror the Windows flags; sends never raise SIGPIPE.
struct Flags {
    bool peek = false;
    bool oob = false;
    bool dontRoute = false;
};
int sendBytes(int fd, const char* buf, int len, Flags flags, const Ipv4* to, int& err);
int receiveBytes(int fd, char* buf, int len, Flags flags, Ipv4* from, int& err);

// Options carry whole numbers: sizes, flags, milliseconds for the time-outs,
// seconds in value2 for Linger (value is its on/off flag); Type answers 1 stream, 2 datagram.
int setOption(int fd, Option option, int value, int value2, int& err);
int getOption(int fd, Option option, int& value, int& value2, int& err);

int setNonBlocking(int fd, bool on, int& err);
bool isNonBlocking(int fd);
int bytesWaiting(int fd, std::uint32_t& count, int& err);
int atOobMark(int fd, bool& atMark, int& err);

// The dotted forms the classic address parser accepts (a.b.c.d, a.b.c, a.b, a; octal, hex).
bool parseAddress(const char* text, std::uint32_t& addr);

enum class Lookup { Found, NotFound, TryAgain, NoRecovery };
struct HostAddresses {
    std::string name;
    std::vector<std::uint32_t> addrs;  // network byte order
};
Lookup lookupHost(const char* name, HostAddresses& out);

}  // namespace posixsock
