// Drives libwsock32.so the way its callers do: loaded by file name at run
// time, every entry point resolved by name.
#include "platform/wsock32/WinsockTypes.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>
#include <cstring>
#include <dlfcn.h>

using namespace winsock;

namespace {

const char* const entryNames[27] = {
    "accept", "htons", "inet_addr", "closesocket", "getsockname", "getpeername", "ntohs",
    "inet_ntoa", "WSAGetLastError", "WSASetLastError", "WSAStartup", "WSACleanup", "htonl",
    "socket", "gethostbyname", "recv", "send", "WSAAsyncSelect", "recvfrom", "sendto",
    "connect", "bind", "setsockopt", "getsockopt", "ioctlsocket", "listen", "shutdown"};

struct Ws {
    void* lib = nullptr;
    accept_fn* accept = nullptr;
    htons_fn* htons = nullptr;
    inet_addr_fn* inet_addr = nullptr;
    closesocket_fn* closesocket = nullptr;
    getsockname_fn* getsockname = nullptr;
    getpeername_fn* getpeername = nullptr;
    ntohs_fn* ntohs = nullptr;
    inet_ntoa_fn* inet_ntoa = nullptr;
    WSAGetLastError_fn* WSAGetLastError = nullptr;
    WSASetLastError_fn* WSASetLastError = nullptr;
    WSAStartup_fn* WSAStartup = nullptr;
    WSACleanup_fn* WSACleanup = nullptr;
    htonl_fn* htonl = nullptr;
    socket_fn* socket = nullptr;
    gethostbyname_fn* gethostbyname = nullptr;
    recv_fn* recv = nullptr;
    send_fn* send = nullptr;
    WSAAsyncSelect_fn* WSAAsyncSelect = nullptr;
    recvfrom_fn* recvfrom = nullptr;
    sendto_fn* sendto = nullptr;
    connect_fn* connect = nullptr;
    bind_fn* bind = nullptr;
    setsockopt_fn* setsockopt = nullptr;
    getsockopt_fn* getsockopt = nullptr;
    ioctlsocket_fn* ioctlsocket = nullptr;
    listen_fn* listen = nullptr;
    shutdown_fn* shutdown = nullptr;

    template <class F>
    void take(F*& fn, const char* name) { fn = reinterpret_cast<F*>(dlsym(lib, name)); }

    bool load(const QByteArray& path)
    {
        lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;
        take(accept, "accept"); take(htons, "htons"); take(inet_addr, "inet_addr");
        take(closesocket, "closesocket"); take(getsockname, "getsockname");
        take(getpeername, "getpeername"); take(ntohs, "ntohs"); take(inet_ntoa, "inet_ntoa");
        take(WSAGetLastError, "WSAGetLastError"); take(WSASetLastError, "WSASetLastError");
        take(WSAStartup, "WSAStartup"); take(WSACleanup, "WSACleanup"); take(htonl, "htonl");
        take(socket, "socket"); take(gethostbyname, "gethostbyname"); take(recv, "recv");
        take(send, "send"); take(WSAAsyncSelect, "WSAAsyncSelect"); take(recvfrom, "recvfrom");
        take(sendto, "sendto"); take(connect, "connect"); take(bind, "bind");
        take(setsockopt, "setsockopt"); take(getsockopt, "getsockopt");
        take(ioctlsocket, "ioctlsocket"); take(listen, "listen"); take(shutdown, "shutdown");
        return true;
    }
};

}  // namespace

class TestWsock32 : public QObject {
    Q_OBJECT

    Ws ws;

    sockaddr_in loopback(winsock::u_short port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = ws.htons(port);
        a.sin_addr.s_addr = ws.htonl(INADDR_LOOPBACK);
        return a;
    }

    static sockaddr* sa(sockaddr_in& a) { return reinterpret_cast<sockaddr*>(&a); }

    // A listening socket on a free loopback port; returns the port.
    winsock::u_short listenOnFreePort(SOCKET& server, int type = SOCK_STREAM)
    {
        server = ws.socket(AF_INET, type, 0);
        sockaddr_in a = loopback(0);
        if (server == INVALID_SOCKET || ws.bind(server, sa(a), sizeof a) != 0)
            return 0;
        if (type == SOCK_STREAM && ws.listen(server, 4) != 0)
            return 0;
        int len = sizeof a;
        if (ws.getsockname(server, sa(a), &len) != 0)
            return 0;
        return ws.ntohs(a.sin_port);
    }

    // A connected pair: client and the server's accepted end.
    bool connectedPair(SOCKET& client, SOCKET& served)
    {
        SOCKET server;
        const winsock::u_short port = listenOnFreePort(server);
        client = ws.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = loopback(port);
        const bool ok = port && ws.connect(client, sa(a), sizeof a) == 0;
        served = ok ? ws.accept(server, nullptr, nullptr) : INVALID_SOCKET;
        ws.closesocket(server);
        return ok && served != INVALID_SOCKET;
    }

private slots:
    void initTestCase()
    {
        const QByteArray path = qgetenv("VANTOR_BIN_DIR") + "/libwsock32.so";
        QVERIFY2(ws.load(path), dlerror());
        std::signal(SIGPIPE, SIG_DFL);  // a send that raised SIGPIPE would end this test

        // before any WSAStartup
        QCOMPARE(ws.socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
        QCOMPARE(ws.WSAGetLastError(), WSANOTINITIALISED);
        QCOMPARE(ws.WSACleanup(), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSANOTINITIALISED);
        QVERIFY(ws.gethostbyname("localhost") == nullptr);
    }

    void exportsEveryEntryPoint()
    {
        for (const char* name : entryNames)
            QVERIFY2(dlsym(ws.lib, name) != nullptr, name);
    }

    void startupGrantsAtMostOneOne_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("granted");
        QTest::newRow("1.1") << int(makeWord(1, 1)) << 0 << int(makeWord(1, 1));
        QTest::newRow("1.0") << int(makeWord(1, 0)) << 0 << int(makeWord(1, 0));
        QTest::newRow("2.2") << int(makeWord(2, 2)) << 0 << int(makeWord(1, 1));
        QTest::newRow("0.9") << int(makeWord(0, 9)) << WSAVERNOTSUPPORTED << 0;
    }

    void startupGrantsAtMostOneOne()
    {
        QFETCH(int, requested);
        QFETCH(int, result);
        QFETCH(int, granted);
        WSADATA data{};
        QCOMPARE(ws.WSAStartup(WORD(requested), &data), result);
        if (result == 0) {
            QCOMPARE(int(data.wVersion), granted);
            QCOMPARE(int(data.wHighVersion), int(makeWord(1, 1)));
            QCOMPARE(ws.WSACleanup(), 0);
        }
    }

    void init()
    {
        WSADATA data{};
        QCOMPARE(ws.WSAStartup(makeWord(1, 1), &data), 0);
    }

    void cleanup() { QCOMPARE(ws.WSACleanup(), 0); }

    void byteOrderAndAddresses()
    {
        QCOMPARE(ws.htons(0x1234), winsock::u_short(0x3412));
        QCOMPARE(ws.ntohs(0x3412), winsock::u_short(0x1234));
        QCOMPARE(ws.htonl(0x01020304), winsock::u_long(0x04030201));
        QCOMPARE(ws.inet_addr("127.0.0.1"), ws.htonl(INADDR_LOOPBACK));
        QCOMPARE(ws.inet_addr("10.1"), ws.htonl(0x0a000001));
        QCOMPARE(ws.inet_addr("not an address"), INADDR_NONE);
        QCOMPARE(ws.inet_addr("engine.example"), INADDR_NONE);
        QCOMPARE(QByteArray(ws.inet_ntoa(in_addr{ws.htonl(0xc0a80a05)})), QByteArray("192.168.10.5"));
    }

    void lastErrorRoundTrip()
    {
        ws.WSASetLastError(WSAEINVAL);
        QCOMPARE(ws.WSAGetLastError(), WSAEINVAL);
        QCOMPARE(ws.closesocket(INVALID_SOCKET), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAENOTSOCK);
    }

    void hostLookup()
    {
        hostent* h = ws.gethostbyname("localhost");
        QVERIFY(h);
        QCOMPARE(int(h->h_addrtype), AF_INET);
        QCOMPARE(int(h->h_length), 4);
        bool loop = false;
        for (char** p = h->h_addr_list; *p; ++p) {
            in_addr a;
            std::memcpy(&a, *p, sizeof a);
            loop = loop || a.s_addr == ws.htonl(INADDR_LOOPBACK);
        }
        QVERIFY(loop);
        QVERIFY(ws.gethostbyname("no-such-host.invalid") == nullptr);
        QVERIFY(ws.WSAGetLastError() == WSAHOST_NOT_FOUND || ws.WSAGetLastError() == WSATRY_AGAIN);
    }

    void socketArgumentsChecked()
    {
        QCOMPARE(ws.socket(23, SOCK_STREAM, 0), INVALID_SOCKET);
        QCOMPARE(ws.WSAGetLastError(), WSAEAFNOSUPPORT);
        QCOMPARE(ws.socket(AF_INET, 5, 0), INVALID_SOCKET);
        QCOMPARE(ws.WSAGetLastError(), WSAESOCKTNOSUPPORT);
        QCOMPARE(ws.socket(AF_INET, SOCK_STREAM, IPPROTO_UDP), INVALID_SOCKET);
        QCOMPARE(ws.WSAGetLastError(), WSAEPROTONOSUPPORT);
    }

    void streamExchange()
    {
        SOCKET client, served;
        QVERIFY(connectedPair(client, served));
        sockaddr_in mine{}, theirs{};
        int len = sizeof mine;
        QCOMPARE(ws.getsockname(client, sa(mine), &len), 0);
        QCOMPARE(len, int(sizeof mine));
        len = sizeof theirs;
        QCOMPARE(ws.getpeername(served, sa(theirs), &len), 0);
        QCOMPARE(theirs.sin_port, mine.sin_port);
        QCOMPARE(theirs.sin_addr.s_addr, ws.htonl(INADDR_LOOPBACK));

        QCOMPARE(ws.send(client, "BEwinGet ", 9, 0), 9);
        QTRY_VERIFY([&] { winsock::u_long n = 0; return ws.ioctlsocket(served, FIONREAD, &n) == 0 && n == 9; }());
        char buf[32] = {};
        QCOMPARE(ws.recv(served, buf, 4, MSG_PEEK), 4);
        QCOMPARE(ws.recv(served, buf, sizeof buf, 0), 9);
        QCOMPARE(QByteArray(buf, 9), QByteArray("BEwinGet "));

        // orderly close: the reader sees 0
        QCOMPARE(ws.shutdown(client, SD_SEND), 0);
        QCOMPARE(ws.recv(served, buf, sizeof buf, 0), 0);
        QCOMPARE(ws.shutdown(client, 7), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAEINVAL);
        ws.closesocket(client);
        ws.closesocket(served);
    }

    void refusedConnection()
    {
        SOCKET server;
        const winsock::u_short port = listenOnFreePort(server);
        QVERIFY(port);
        ws.closesocket(server);
        SOCKET s = ws.socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(port);
        QCOMPARE(ws.connect(s, sa(a), sizeof a), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAECONNREFUSED);
        sockaddr_in wrong = a;
        wrong.sin_family = 23;
        QCOMPARE(ws.connect(s, sa(wrong), sizeof wrong), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAEAFNOSUPPORT);
        QCOMPARE(ws.connect(s, sa(a), 4), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAEFAULT);
        ws.closesocket(s);
    }

    void blockingModeAndTimeouts()
    {
        SOCKET client, served;
        QVERIFY(connectedPair(client, served));
        char buf[8];
        winsock::u_long on = 1;
        QCOMPARE(ws.ioctlsocket(client, FIONBIO, &on), 0);
        QCOMPARE(ws.recv(client, buf, sizeof buf, 0), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAEWOULDBLOCK);
        winsock::u_long off = 0;
        QCOMPARE(ws.ioctlsocket(client, FIONBIO, &off), 0);
        const int ms = 150;
        QCOMPARE(ws.setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms), 0);
        int back = 0;
        int len = sizeof back;
        QCOMPARE(ws.getsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&back), &len), 0);
        QVERIFY(qAbs(back - ms) <= 10);  // the kernel rounds to its clock tick
        QElapsedTimer t;
        t.start();
        QCOMPARE(ws.recv(client, buf, sizeof buf, 0), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAETIMEDOUT);
        QVERIFY(t.elapsed() >= ms - 10);
        QCOMPARE(ws.ioctlsocket(client, 0x1234, &off), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAEINVAL);
        ws.closesocket(client);
        ws.closesocket(served);
    }

    void sendToClosedPeerReportsAnError()
    {
        SOCKET client, served;
        QVERIFY(connectedPair(client, served));
        ws.closesocket(served);
        // the first send may still be taken by the local stack; later ones fail without SIGPIPE
        int rc = 0;
        for (int i = 0; i < 50 && rc != SOCKET_ERROR; ++i) {
            rc = ws.send(client, "x", 1, 0);
            if (rc != SOCKET_ERROR)
                QTest::qWait(10);
        }
        QCOMPARE(rc, SOCKET_ERROR);
        const int e = ws.WSAGetLastError();
        QVERIFY2(e == WSAECONNRESET || e == WSAESHUTDOWN, QByteArray::number(e));
        ws.closesocket(client);
    }

    void datagrams()
    {
        SOCKET receiver;
        const winsock::u_short port = listenOnFreePort(receiver, SOCK_DGRAM);
        QVERIFY(port);
        SOCKET sender = ws.socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to = loopback(port);
        QCOMPARE(ws.sendto(sender, "ping", 4, 0, sa(to), sizeof to), 4);
        char buf[16] = {};
        sockaddr_in from{};
        int fromlen = sizeof from;
        QCOMPARE(ws.recvfrom(receiver, buf, sizeof buf, 0, sa(from), &fromlen), 4);
        QCOMPARE(QByteArray(buf, 4), QByteArray("ping"));
        QCOMPARE(from.sin_addr.s_addr, ws.htonl(INADDR_LOOPBACK));
        int type = 0;
        int len = sizeof type;
        QCOMPARE(ws.getsockopt(sender, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len), 0);
        QCOMPARE(type, SOCK_DGRAM);
        ws.closesocket(sender);
        ws.closesocket(receiver);
    }

    void socketOptions()
    {
        SOCKET s = ws.socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        QCOMPARE(ws.setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes), 0);
        int v = 0;
        int len = sizeof v;
        QCOMPARE(ws.getsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&v), &len), 0);
        QVERIFY(v != 0);
        QCOMPARE(ws.setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes), 0);
        const linger l{1, 3};
        QCOMPARE(ws.setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l), 0);
        linger back{};
        len = sizeof back;
        QCOMPARE(ws.getsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&back), &len), 0);
        QCOMPARE(int(back.l_onoff), 1);
        QCOMPARE(int(back.l_linger), 3);
        QCOMPARE(ws.setsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<const char*>(&yes), sizeof yes), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAENOPROTOOPT);
        len = 2;
        QCOMPARE(ws.getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&v), &len), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAEFAULT);
        ws.closesocket(s);
    }

    void asyncSelectIsNotOffered()
    {
        SOCKET s = ws.socket(AF_INET, SOCK_STREAM, 0);
        QCOMPARE(ws.WSAAsyncSelect(s, nullptr, 0x400, 1), SOCKET_ERROR);
        QCOMPARE(ws.WSAGetLastError(), WSAEOPNOTSUPP);
        ws.closesocket(s);
    }
};

QTEST_APPLESS_MAIN(TestWsock32)
#include "tst_wsock32.moc"
