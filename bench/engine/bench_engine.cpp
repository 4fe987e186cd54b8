// Engine benchmark: one pick plus the engine replies the refresh after it asks for, with
// 10,000 items in every priced class, in process and over TCP; and the round trip of a short
// command over TCP beside a bare loopback echo measured in the same run.

#include "engine/Engine.h"
#include "engine/server/EngineServer.h"

#ifdef VANTOR_BENCH_WITH_DEMO
#include "demo/Catalogue.h"
#include "demo/ModelFile.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int Scale = 10000;
const QStringList PricedClasses = {QStringLiteral("Systems"), QStringLiteral("Motherboards_Only"), QStringLiteral("Cases")};

// The demo catalogue at scale, with denser rules than the demo's own: every platform
// eliminates a third of each priced class, so a criteria pick touches thousands of items.
QString benchModelText()
{
#ifdef VANTOR_BENCH_WITH_DEMO
    demo::Catalogue cat = demo::buildCatalogue(Scale);
    const QStringList platforms = {QStringLiteral("DESK"), QStringLiteral("MINI"), QStringLiteral("TOWER")};
    for (const QString& cls : PricedClasses) {
        const demo::Control* c = cat.control(cls);
        for (int i = 0; c && i < int(c->items.size()); ++i)
            cat.rules << demo::Rule{demo::Rule::Excludes, QStringLiteral("Platform"), platforms[i % 3], cls, c->items[i].name()};
    }
    return demo::modelText(cat);
#else
    // The same shape without the demo library: criteria controls and three priced classes.
    QString t = QStringLiteral(
        "window System_Criteria\n"
        "  place Platform ctrl7 x=100 y=50 w=2700 h=1100\n"
        "  place Options_MA ctrl8 x=100 y=1100 w=4400 h=1900\n"
        "  place Systems ctrl3 x=100 y=2950 w=4200 h=550\n"
        "window Motherboards_and_Cases\n"
        "  place Motherboards_Only ctrl8 x=100 y=50 w=5200 h=2600\n"
        "  place Cases ctrl7 x=5500 y=50 w=3600 h=1900\n"
        "control Platform file=platform show-eliminated=yes\n  view sName | description\n"
        "  item DESK | Desktop\n  item MINI | Mini tower\n  item TOWER | Big tower\n"
        "control Options_MA file=options multiselect=yes\n  view sName | description\n"
        "  item CD8 | CD-ROM drive 8x\n  item SND | 16-bit sound card\n");
    const QStringList platforms = {QStringLiteral("DESK"), QStringLiteral("MINI"), QStringLiteral("TOWER")};
    QString rules;
    for (int k = 0; k < PricedClasses.size(); ++k) {
        const QString& cls = PricedClasses[k];
        t += QStringLiteral("control %1 file=%2%3\n"
                            "  view sName:N | description | VENDOR_NAME | Manufacturer_Part_No | Your_Cost:f | Availability:N | Statu\n")
                 .arg(cls, cls.toLower(), k == 0 ? QStringLiteral(" clears=Options_MA") : QString());
        for (int i = 0; i < Scale; ++i) {
            const int part = (k + 3) * 1000000 + i;
            t += QStringLiteral("  item %1 | %2 model %3 with a description | Vendor %4 | MP-%1 | %5.%6 | %7 | 2\n")
                     .arg(part).arg(cls).arg(i).arg(i % 7).arg(100 + i % 900).arg(i % 100, 2, 10, QLatin1Char('0')).arg(i % 30);
            rules += QStringLiteral("excludes Platform:%1 %2:%3\n").arg(platforms[i % 3], cls).arg(part);
        }
    }
    return t + rules;
#endif
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Median time of n runs of work, in milliseconds.
double medianMs(int n, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

void report(const char* name, double value, const char* unit, const QString& target, bool met)
{
    std::printf("%s: %.3f %s (target: %s) %s\n", name, value, unit, target.toUtf8().constData(), met ? "met" : "MISSED");
}

void reference(const char* name, double value, const char* unit, const char* note)
{
    std::printf("%s: %.3f %s (reference: %s)\n", name, value, unit, note);
}

// One client connection speaking the engine protocol: a command without terminator, the
// reply read until "Done" and a line feed.
class Client {
public:
    explicit Client(quint16 port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(fd_); }
    bool ok() const { return ok_; }

    QByteArray call(const QByteArray& command)
    {
        ::send(fd_, command.constData(), size_t(command.size()), MSG_NOSIGNAL);
        QByteArray reply;
        char buf[65536];
        while (!reply.contains("Done\n")) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            reply.append(buf, n);
        }
        return reply;
    }
    // The bare loopback echo: send, read the same number of bytes back.
    void echo(const QByteArray& bytes)
    {
        ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        char buf[256];
        for (qsizetype got = 0; got < bytes.size();) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            got += n;
        }
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

// A bare echo server on 127.0.0.1, one client, on a thread of its own.
class EchoServer {
public:
    EchoServer()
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
        thread_ = std::thread([this] {
            const int fd = ::accept(listenFd_, nullptr, nullptr);
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char buf[4096];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
                ::send(fd, buf, size_t(n), MSG_NOSIGNAL);
            ::close(fd);
        });
    }
    ~EchoServer()
    {
        thread_.join();
        ::close(listenFd_);
    }
    quint16 port() const { return port_; }

private:
    int listenFd_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

// The engine traffic of one pick and its refresh: the pick, the window's conflicts, the state
// of every recorded pick, the three product counters and one priced class read whole.
struct Refresh {
    std::function<QString(const QString&)> call;
    int page = 500;
    int commands = 0;
    int overflows = 0;

    void pickAndRefresh(const QString& control, int item, const std::vector<std::pair<QString, int>>& picks)
    {
        send(QStringLiteral("BEinsPickByIndex %1  %2  1").arg(control).arg(item));
        send(QStringLiteral("BEviewSummaryGet win1"));
        for (const auto& [c, i] : picks)
            send(QStringLiteral("BEviewItemsByIndexGet %1  %2").arg(c).arg(i));
        for (const QString& cls : PricedClasses)
            send(QStringLiteral("BEviewItemCountGet ") + cls);
        for (int first = 0, last = page; first <= Scale; first = last + 1, last += page)
            send(QStringLiteral("BEviewItemsGet Motherboards_Only  %1  %2").arg(first).arg(last));
    }
    void send(const QString& command)
    {
        ++commands;
        if (call(command).contains(QLatin1String("DDE/OLE buffer overflow")))
            ++overflows;
    }
};

// Picks that alternate between a criteria control (thousands of items change state) and a
// priced class (a replacement pick with a clearing rule), each followed by its refresh.
std::vector<double> runPicks(Refresh& refresh, int rounds)
{
    std::vector<double> times;
    std::vector<std::pair<QString, int>> picks = {{QStringLiteral("Options_MA"), 1}};
    refresh.call(QStringLiteral("BEinsPickByIndex Options_MA 1 1"));
    for (int r = 0; r < rounds; ++r) {
        const bool criteria = r % 2 == 0;
        const QString control = criteria ? QStringLiteral("Platform") : QStringLiteral("Systems");
        const int item = criteria ? 1 + (r / 2) % 3 : 1 + (r * 997) % Scale;
        picks.emplace_back(control, item);
        QElapsedTimer t;
        t.start();
        refresh.pickAndRefresh(control, item, picks);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return times;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString modelPath = dir.filePath(QStringLiteral("bench.xmb"));
    {
        QFile f(modelPath);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "bench_engine: cannot write %s\n", qPrintable(modelPath));
            return 1;
        }
        f.write(benchModelText().toUtf8());
    }

    brant::Engine local;
    QElapsedTimer loadTimer;
    loadTimer.start();
    const QString loadError = local.loadModel(modelPath);
    if (!loadError.isEmpty()) {
        std::fprintf(stderr, "bench_engine: %s\n", qPrintable(loadError));
        return 1;
    }
    reference("engine_model_load", double(loadTimer.nsecsElapsed()) / 1e6, "ms",
              "3 priced classes of 10000 items, 30000 rules");

    // In process.
    Refresh inProcess{[&](const QString& c) { return local.call(c); }};
    const std::vector<double> local_times = runPicks(inProcess, 40);
    const double localMedian = median(local_times);
    const double localWorst = *std::max_element(local_times.begin(), local_times.end());
    report("engine_pick_refresh_in_process_median", localMedian, "ms", QStringLiteral("< 20 ms"), localMedian < 20);
    report("engine_pick_refresh_in_process_worst", localWorst, "ms", QStringLiteral("< 20 ms"), localWorst < 20);

    // Over TCP: the same traffic through brantd's server on a port of its own.
    brant::Engine served;
    served.loadModel(modelPath);
    brant::EngineServer server(served);
    QString error;
    if (!server.listen(QStringLiteral("127.0.0.1"), 0, &error)) {
        std::fprintf(stderr, "bench_engine: %s\n", qPrintable(error));
        return 1;
    }
    server.start();
    {
        Client client(server.port());
        if (!client.ok()) {
            std::fprintf(stderr, "bench_engine: cannot connect to the engine server\n");
            return 1;
        }
        // Pages of 500 of this class are larger than one TCP reply may be; a client over TCP
        // reads it in pages that fit.
        Refresh tcp{[&](const QString& c) { return QString::fromLatin1(client.call(c.toLatin1())); }, 100};
        const double tcpMedian = median(runPicks(tcp, 10));
        reference("engine_pick_refresh_tcp_median", tcpMedian, "ms",
                  qPrintable(QStringLiteral("%1 commands a pick, pages of 100, each answered as soon as it is whole")
                                 .arg(tcp.commands / 10)));

        const double shortMedian = medianMs(200, [&] { client.call("BEviewItemCountGet Systems"); });
        EchoServer echo;
        Client echoClient(echo.port());
        const double echoMedian = medianMs(200, [&] { echoClient.echo("BEviewItemCountGet Systems"); });
        reference("tcp_bare_echo_median", echoMedian, "ms", "loopback echo of the same 26 bytes");
        report("tcp_short_command_median", shortMedian, "ms",
               QStringLiteral("< bare echo + 5 ms = %1 ms").arg(echoMedian + 5, 0, 'f', 3), shortMedian < echoMedian + 5);
        if (tcp.overflows)
            std::printf("note: %d TCP replies overflowed\n", tcp.overflows);
    }
    server.stop();
    return 0;
}
