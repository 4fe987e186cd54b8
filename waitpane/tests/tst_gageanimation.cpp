#include "waitpane/GageAnimation.h"

#include <QTest>

class GageAnimationTest : public QObject {
    Q_OBJECT

private:
    static void tickTimes(GageAnimation& animation, int times)
    {
        for (int i = 0; i < times; ++i)
            animation.tick();
    }

private slots:
    void firstTwoTicks()
    {
        GageAnimation animation;
        QCOMPARE(animation.frame(), int(GageAnimation::StartPicture));
        QCOMPARE(animation.interval(), 500);
        QCOMPARE(animation.label(), QStringLiteral("Please Wait ....."));

        QCOMPARE(animation.tick(), 500);
        QCOMPARE(animation.frame(), 1);
        QCOMPARE(animation.percent(), 0);
        QCOMPARE(animation.label(), QStringLiteral("Please Wait ....."));

        animation.tick();
        QCOMPARE(animation.frame(), 2);
        QCOMPARE(animation.percent(), 1);
        QCOMPARE(animation.label(), QStringLiteral("Please Wait ....."));
    }

    void framesAndTextCycle()
    {
        // tick:          1  2  3  4  5  6  7  8  9 10 ... 14
        const int frames[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6};
        GageAnimation animation;
        for (int tick = 1; tick <= 14; ++tick) {
            animation.tick();
            QCOMPARE(animation.frame(), frames[tick - 1]);
            // The text turns at frames 2 and 6: every four ticks from tick 2 on.
            const bool loading = (tick >= 6 && tick < 10) || tick >= 14;
            QCOMPARE(animation.label(), loading ? QStringLiteral("Loading Vantor") : QStringLiteral("Please Wait ....."));
        }
    }

    void intervalsSlowDownAndStop_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("percent");
        QTest::newRow("49") << 49 << 500 << 48;
        QTest::newRow("50") << 50 << 1000 << 49;
        QTest::newRow("69") << 69 << 1000 << 68;
        QTest::newRow("70") << 70 << 2000 << 69;
        QTest::newRow("89") << 89 << 2000 << 88;
        QTest::newRow("90") << 90 << 3000 << 89;
        QTest::newRow("98") << 98 << 3000 << 97;
        QTest::newRow("99") << 99 << 0 << 98;
    }
    void intervalsSlowDownAndStop()
    {
        QFETCH(int, ticks);
        QFETCH(int, interval);
        QFETCH(int, percent);
        GageAnimation animation;
        tickTimes(animation, ticks);
        QCOMPARE(animation.interval(), interval);
        QCOMPARE(animation.percent(), percent);
        QCOMPARE(animation.counter(), ticks);
    }

    void nothingMovesOnceStopped()
    {
        GageAnimation animation;
        tickTimes(animation, 99);
        const int frame = animation.frame();
        const QString label = animation.label();
        QCOMPARE(animation.tick(), 0);
        tickTimes(animation, 40000); // the counter never wraps
        QCOMPARE(animation.counter(), 99);
        QCOMPARE(animation.percent(), 98);
        QCOMPARE(animation.frame(), frame);
        QCOMPARE(animation.label(), label);
    }

    void closeFillsTheGaugeInAnyState_data()
    {
        QTest::addColumn<int>("ticks");
        for (int ticks : {0, 1, 30, 60, 80, 95, 99})
            QTest::addRow("after %d ticks", ticks) << ticks;
    }
    void closeFillsTheGaugeInAnyState()
    {
        QFETCH(int, ticks);
        GageAnimation animation;
        tickTimes(animation, ticks);
        animation.close();
        QCOMPARE(animation.percent(), 100);
        QCOMPARE(animation.interval(), 0);
        QCOMPARE(animation.tick(), 0);
        QCOMPARE(animation.percent(), 100);
    }
};

QTEST_APPLESS_MAIN(GageAnimationTest)
#include "tst_gageanimation.moc"
