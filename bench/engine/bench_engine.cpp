// Engine benchmark: the commands the program really sends the engine for a pick and its refresh
// cascade, recorded at start from the program itself (the demo catalogue with 10,000 items in
// every priced class, a platform eliminating a third of each class; different rows and windows
// in turn), then sent again to a fresh engine on the same model: in process, and over TCP in turn
// with a bare loopback exchange of the same bytes, command by command, so that what TCP and the
// engine's server add is the median of paired differences that a change of the machine's load
// reaches alike.

#include "bench/ProgramBench.h"
#include "bench/program/VariedPicks.h"
#include "demo/Demo.h"
#include "engine/Engine.h"
#include "engine/server/EngineServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int Scale = 10000;
constexpr int Picks = 24;
// Item lines over TCP are asked in pieces a TCP reply can hold, as a client over TCP must.
constexpr int TcpPiece = 200;

int connectTo(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const QByteArray& bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// One client connection speaking the engine protocol: a command without terminator, the reply
// read until its last line "Done".
class Client {
public:
    explicit Client(quint16 port) : fd_(connectTo(port)) {}
    ~Client() { ::close(fd_); }
    bool ok() const { return fd_ >= 0; }
    QByteArray call(const QByteArray& command)
    {
        sendAll(fd_, command);
        QByteArray reply;
        char buf[65536];
        while (!reply.endsWith("Done\n")) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            reply.append(buf, n);
        }
        return reply;
    }

private:
    int fd_;
};

// The bare loopback exchange: for each command of a known list, the server reads the command's
// bytes and answers with as many bytes as the engine's reply has, nothing else behind it.
class Mirror {
public:
    explicit Mirror(std::vector<std::pair<qsizetype, qsizetype>> sizes) : sizes_(std::move(sizes))
    {
        listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listenFd_, 1);
        socklen_t len = sizeof a;
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~Mirror()
    {
        thread_.join();
        ::close(listenFd_);
    }
    quint16 port() const { return port_; }

private:
    void serve()
    {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<char> buf(65536);
        for (;;) {
            for (const auto& [in, out] : sizes_) {
                for (qsizetype got = 0; got < in;) {
                    const ssize_t n = ::recv(fd, buf.data(), size_t(std::min<qsizetype>(in - got, 65536)), 0);
                    if (n <= 0) {
                        ::close(fd);
                        return;
                    }
                    got += n;
                }
                if (!sendAll(fd, QByteArray(out, 'x')))
                    break;
            }
        }
    }
    std::vector<std::pair<qsizetype, qsizetype>> sizes_;
    int listenFd_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

// The client side of the bare exchange: a command's bytes out, then as many bytes back as the
// engine's reply to it has.
class BareExchange {
public:
    explicit BareExchange(quint16 port) : fd_(connectTo(port)), buf_(65536) {}
    ~BareExchange() { close(); }
    void call(const QByteArray& command, qsizetype replySize)
    {
        sendAll(fd_, command);
        for (qsizetype got = 0; got < replySize;) {
            const ssize_t n = ::recv(fd_, buf_.data(), buf_.size(), 0);
            if (n <= 0)
                return;
            got += n;
        }
    }
    // The mirror ends when the connection does.
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    std::vector<char> buf_;
};

// A page of item lines split into pieces that fit one TCP reply; other commands as they are.
QStringList inTcpPieces(const QStringList& commands)
{
    static const QRegularExpression page(QStringLiteral("^BEviewItemsGet (\\S+)\\s+(\\d+)\\s+(\\d+)$"));
    QStringList out;
    for (const QString& command : commands) {
        const QRegularExpressionMatch m = page.match(command);
        if (!m.hasMatch()) {
            out << command;
            continue;
        }
        const int last = m.captured(3).toInt();
        for (int first = m.captured(2).toInt(); first <= last; first += TcpPiece)
            out << QStringLiteral("BEviewItemsGet %1  %2  %3").arg(m.captured(1)).arg(first).arg(std::min(last, first + TcpPiece - 1));
    }
    return out;
}

qsizetype commandCount(const std::vector<QStringList>& sent)
{
    qsizetype n = 0;
    for (const QStringList& commands : sent)
        n += commands.size();
    return n;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::startOnInstall(dir.path(), Scale))
        return 1;
    const bench::PickRun run = bench::runVariedPicks(Picks, 7u);
    bench::stopProgram();
    const std::vector<QStringList> sent(run.sent.begin() + run.warmUp, run.sent.end());
    if (sent.empty()) {
        std::fprintf(stderr, "no picks were recorded\n");
        return 1;
    }
    const std::vector<QStringList> warmUp(run.sent.begin(), run.sent.begin() + run.warmUp);
    std::vector<QStringList> tcpSent;
    for (const QStringList& commands : run.sent)
        tcpSent.push_back(inTcpPieces(commands));

    const QString modelPath = demo::DemoLayout(dir.path()).modelPath;
    brant::Engine local;
    QElapsedTimer loadTimer;
    loadTimer.start();
    const QString loadError = local.loadModel(modelPath);
    if (!loadError.isEmpty()) {
        std::fprintf(stderr, "bench_engine: %s\n", qPrintable(loadError));
        return 1;
    }
    bench::reference("engine_model_load_10000", bench::milliseconds(loadTimer), "ms",
                     QStringLiteral("4 priced classes of 10000 items, a third of each excluded by each platform"));
    local.call(QStringLiteral("BEQFGOut reset.sel"));

    // In process: the picks as the program sent them, after the warm-up picks.
    const auto direct = [&](const QString& c) { local.call(c); };
    bench::replay(warmUp, direct);
    const std::vector<double> inProcess = bench::counted(bench::replay(run.sent, direct), run.warmUp);
    const double inProcessMedian = bench::median(inProcess);
    bench::reference("engine_pick_refresh_in_process_median_10000", inProcessMedian, "ms",
                     QStringLiteral("%1 commands a pick, recorded from the program's picks")
                         .arg(double(commandCount(sent)) / double(sent.size()), 0, 'f', 1));
    bench::reference("engine_pick_refresh_in_process_worst_10000", *std::max_element(inProcess.begin(), inProcess.end()),
                     "ms", QStringLiteral("of %1 picks").arg(inProcess.size()));

    // Over TCP: the same picks through the engine's server on a port of its own, item pages in
    // pieces a reply can hold; the same pieces in process and over a bare loopback exchange.
    brant::Engine served;
    served.loadModel(modelPath);
    served.call(QStringLiteral("BEQFGOut reset.sel"));
    brant::EngineServer server(served);
    QString error;
    if (!server.listen(QStringLiteral("127.0.0.1"), 0, &error)) {
        std::fprintf(stderr, "bench_engine: %s\n", qPrintable(error));
        return 1;
    }
    server.start();
    Client client(server.port());
    if (!client.ok()) {
        std::fprintf(stderr, "bench_engine: cannot connect to the engine server\n");
        return 1;
    }
    // The sizes of every command and reply, for the bare exchange to send and answer the same.
    std::vector<std::pair<qsizetype, qsizetype>> sizes;
    bench::replay(tcpSent, [&](const QString& c) {
        const QByteArray command = c.toLatin1();
        sizes.emplace_back(command.size(), client.call(command).size());
    });
    const std::vector<double> pieces = bench::counted(bench::replay(tcpSent, direct), run.warmUp);

    // Each command over TCP and over the bare exchange in turn, which one goes first alternating,
    // so that a change of the machine's load reaches both alike.
    Mirror mirror(sizes);
    BareExchange bare(mirror.port());
    size_t at = 0;
    const auto bareCall = [&](const QByteArray& command) { bare.call(command, sizes[at++ % sizes.size()].second); };
    const QByteArray reset = "BEreset reset.sel";
    client.call(reset);
    bareCall(reset);
    std::vector<double> tcpMs;
    std::vector<double> bareMs;
    std::vector<double> addedUs;
    std::vector<double> bareUs;
    qsizetype countedCommands = 0;
    for (size_t pick = 0; pick < tcpSent.size(); ++pick) {
        qint64 tcpNs = 0;
        qint64 bareNs = 0;
        int k = 0;
        for (const QString& c : tcpSent[pick]) {
            const QByteArray command = c.toLatin1();
            QElapsedTimer timer;
            if (k++ % 2 == 0) {
                timer.start();
                client.call(command);
                tcpNs += timer.nsecsElapsed();
                timer.start();
                bareCall(command);
                bareNs += timer.nsecsElapsed();
            } else {
                timer.start();
                bareCall(command);
                bareNs += timer.nsecsElapsed();
                timer.start();
                client.call(command);
                tcpNs += timer.nsecsElapsed();
            }
        }
        if (int(pick) < run.warmUp || tcpSent[pick].isEmpty())
            continue;
        const double n = double(tcpSent[pick].size());
        countedCommands += tcpSent[pick].size();
        tcpMs.push_back(double(tcpNs) / 1e6);
        bareMs.push_back(double(bareNs) / 1e6);
        addedUs.push_back(double(tcpNs - bareNs) / 1e3 / n);
        bareUs.push_back(double(bareNs) / 1e3 / n);
    }
    bare.close();

    const double perPick = double(countedCommands) / double(std::max<size_t>(1, tcpMs.size()));
    const double echoUs = bench::median(bareUs);
    bench::reference("engine_pick_refresh_tcp_median_10000", bench::median(tcpMs), "ms",
                     QStringLiteral("%1 commands a pick, item pages in pieces of %2").arg(perPick, 0, 'f', 1).arg(TcpPiece));
    bench::reference("engine_pick_refresh_pieces_in_process_median_10000", bench::median(pieces), "ms",
                     QStringLiteral("the same pieces in process"));
    bench::reference("tcp_bare_exchange_per_pick_median_10000", bench::median(bareMs), "ms",
                     QStringLiteral("the same bytes both ways over a bare loopback connection, command by command in "
                                    "turn with the engine's"));
    bench::reference("tcp_bare_exchange_per_command", echoUs, "us", QStringLiteral("the bare loopback exchange"));
    bench::pairedCost("tcp_cost_added_per_command", addedUs, "us", 2 * echoUs,
                      QStringLiteral("<= 2 x the bare exchange = %1 us; the median of the picks' paired differences")
                          .arg(2 * echoUs, 0, 'f', 1));

    // One short command and its reply, in turn with the bare exchange of the same bytes.
    const QByteArray shortCommand = "BEviewItemCountGet Systems";
    const qsizetype shortReply = client.call(shortCommand).size();
    std::vector<double> shortAddedUs;
    std::vector<double> shortBareUs;
    {
        Mirror shortMirror({{shortCommand.size(), shortReply}});
        BareExchange shortBare(shortMirror.port());
        constexpr int WarmUp = 30;
        for (int i = 0; i < WarmUp + 300; ++i) {
            QElapsedTimer timer;
            qint64 tcpNs = 0;
            qint64 bareNs = 0;
            if (i % 2 == 0) {
                timer.start();
                client.call(shortCommand);
                tcpNs = timer.nsecsElapsed();
                timer.start();
                shortBare.call(shortCommand, shortReply);
                bareNs = timer.nsecsElapsed();
            } else {
                timer.start();
                shortBare.call(shortCommand, shortReply);
                bareNs = timer.nsecsElapsed();
                timer.start();
                client.call(shortCommand);
                tcpNs = timer.nsecsElapsed();
            }
            if (i < WarmUp)
                continue;
            shortAddedUs.push_back(double(tcpNs - bareNs) / 1e3);
            shortBareUs.push_back(double(bareNs) / 1e3);
        }
        shortBare.close();
    }
    const double shortBareMedian = bench::median(shortBareUs);
    bench::reference("tcp_short_command_bare_exchange", shortBareMedian, "us",
                     QStringLiteral("%1 bytes out, %2 back").arg(shortCommand.size()).arg(shortReply));
    bench::pairedCost("tcp_short_command_cost_added", shortAddedUs, "us", 2 * shortBareMedian,
                      QStringLiteral("<= 2 x the bare exchange = %1 us; the median of %2 paired differences")
                          .arg(2 * shortBareMedian, 0, 'f', 1)
                          .arg(shortAddedUs.size()));
    server.stop();
    return 0;
}
