#include "Peer.h"
#include "platform/desktop/TopWindow.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using platform::TopWindow;

class TopWindowTest : public QObject {
    Q_OBJECT

private:
    // Starts the peer publishing `title` and waits until it says it is ready.
    static bool startPublisher(QProcess& peer, const QString& title)
    {
        peer.start(peerProgram(), {QStringLiteral("publish"), title});
        return peer.waitForReadyRead(10000) && peer.readLine().trimmed() == "ready";
    }

private slots:
    void closeRequestReachesPublishedWindow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << uniqueTitle(QStringLiteral("Waitpane"));
        QTest::newRow("slashes and blanks") << uniqueTitle(QStringLiteral("a/b \\c: d"));
        QTest::newRow("long") << uniqueTitle(QString(300, QLatin1Char('x')));
    }
    void closeRequestReachesPublishedWindow()
    {
        QFETCH(QString, title);
        QWidget widget;
        widget.show();
        TopWindow window;
        QVERIFY(window.publish(title, &widget));
        QVERIFY(window.isPublished());
        QSignalSpy closed(&window, &TopWindow::closeRequested);

        QVERIFY(TopWindow::exists(title));
        QVERIFY(TopWindow::postClose(title));
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!widget.isVisible());
    }

    // Each temporary folder is a world of its own, also when it is too deep for a socket path.
    void deepTemporaryFoldersStayApart()
    {
        const QByteArray saved = qgetenv("TMPDIR");
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString deep = base.path() + QLatin1Char('/') + QString(90, QLatin1Char('d'));
        const QString first = deep + QStringLiteral("/one"), second = deep + QStringLiteral("/two");
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
        const QString title = QStringLiteral("Waitpane");

        qputenv("TMPDIR", QFile::encodeName(first));
        TopWindow window;
        QVERIFY(window.publish(title));
        QVERIFY(TopWindow::exists(title));
        qputenv("TMPDIR", QFile::encodeName(second));
        QVERIFY(!TopWindow::exists(title));
        QVERIFY(!TopWindow::postClose(title));
        qputenv("TMPDIR", QFile::encodeName(first));
        QVERIFY(TopWindow::exists(title));
        window.unpublish();
        qputenv("TMPDIR", saved);
    }

    void notFoundWhenNobodyPublishes()
    {
        const QString title = uniqueTitle(QStringLiteral("nobody"));
        QVERIFY(!TopWindow::exists(title));
        QVERIFY(!TopWindow::postClose(title));

        TopWindow window;
        QVERIFY(window.publish(title));
        window.unpublish();
        QVERIFY(!TopWindow::exists(title));
        QVERIFY(!TopWindow::postClose(title));
    }

    void titlesAreExact()
    {
        const QString title = uniqueTitle(QStringLiteral("Waitpane"));
        TopWindow window;
        QVERIFY(window.publish(title));
        QVERIFY(!TopWindow::exists(title + QLatin1Char(' ')));
        QVERIFY(!TopWindow::exists(title.left(title.size() - 1)));
    }

    void secondPublisherOfTheSameTitleRefused()
    {
        const QString title = uniqueTitle(QStringLiteral("twice"));
        TopWindow first;
        TopWindow second;
        QVERIFY(first.publish(title));
        QVERIFY(!second.publish(title));
        first.unpublish();
        QVERIFY(second.publish(title));
        QVERIFY(TopWindow::exists(title));
    }

    void closeRequestFromSecondProcess()
    {
        const QString title = uniqueTitle(QStringLiteral("Waitpane"));
        TopWindow window;
        QVERIFY(window.publish(title));
        QSignalSpy closed(&window, &TopWindow::closeRequested);

        QProcess peer;
        peer.start(peerProgram(), {QStringLiteral("post"), title});
        // The peer connects while this event loop is busy waiting: the connection is queued
        // and answered once the loop runs again.
        QVERIFY(peer.waitForFinished(10000));
        QCOMPARE(peer.exitCode(), 0);
        QTRY_COMPARE(closed.count(), 1);

        peer.start(peerProgram(), {QStringLiteral("post"), uniqueTitle(QStringLiteral("other"))});
        QVERIFY(peer.waitForFinished(10000));
        QCOMPARE(peer.exitCode(), 1);
    }

    void closeRequestToSecondProcess()
    {
        const QString title = uniqueTitle(QStringLiteral("Waitpane"));
        QProcess peer;
        QVERIFY(startPublisher(peer, title));
        QVERIFY(TopWindow::exists(title));
        QVERIFY(TopWindow::postClose(title));
        QVERIFY(peer.waitForFinished(10000));
        QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(peer.exitCode(), 7);
        QVERIFY(!TopWindow::exists(title));
    }

    void republishAfterStaleServer()
    {
        const QString title = uniqueTitle(QStringLiteral("crashed"));
        QProcess peer;
        QVERIFY(startPublisher(peer, title));
        peer.kill(); // no chance to remove its socket
        QVERIFY(peer.waitForFinished(10000));

        QLocalServer probe;
        QVERIFY(!probe.listen(TopWindow::serverName(title))); // the dead socket is still there
        QCOMPARE(probe.serverError(), QAbstractSocket::AddressInUseError);

        QVERIFY(!TopWindow::exists(title));
        QVERIFY(!TopWindow::postClose(title));
        TopWindow window;
        QVERIFY(window.publish(title));
        QSignalSpy closed(&window, &TopWindow::closeRequested);
        QVERIFY(TopWindow::postClose(title));
        QTRY_COMPARE(closed.count(), 1);
    }

    void garbageOnTheConnectionIsIgnored()
    {
        const QString title = uniqueTitle(QStringLiteral("garbage"));
        TopWindow window;
        QVERIFY(window.publish(title));
        QSignalSpy closed(&window, &TopWindow::closeRequested);
        QLocalSocket socket;
        socket.connectToServer(TopWindow::serverName(title));
        QVERIFY(socket.waitForConnected(1000));
        socket.write(QByteArray(1000, 'z'));
        socket.write("closeX\n");
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(closed.count(), 0);
        QVERIFY(TopWindow::postClose(title));
        QTRY_COMPARE(closed.count(), 1);
    }
};

QTEST_MAIN(TopWindowTest)
#include "tst_topwindow.moc"
