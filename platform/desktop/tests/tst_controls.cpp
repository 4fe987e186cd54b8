#include "platform/desktop/FormCaption.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/GaugePanel.h"
#include "platform/desktop/PictureButton.h"

#include <QSignalSpy>
#include <QTest>

using platform::GaugePanel;

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void gaugeShowsItsPercentage_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << 0 << "0%";
        QTest::newRow("middle") << 42 << 42 << "42%";
        QTest::newRow("full") << 100 << 100 << "100%";
        QTest::newRow("below") << -5 << 0 << "0%";
        QTest::newRow("above") << 150 << 100 << "100%";
    }
    void gaugeShowsItsPercentage()
    {
        QFETCH(int, set);
        QFETCH(int, percent);
        QFETCH(QString, text);
        GaugePanel panel;
        panel.setFloodType(GaugePanel::FloodType::Vertical);
        panel.setFloodPercent(set);
        QCOMPARE(panel.floodPercent(), percent);
        QCOMPARE(panel.text(), text);
        panel.setFloodShowPercent(false);
        QVERIFY(panel.text().isEmpty());
    }

    void panelWithoutFloodShowsItsCaption()
    {
        GaugePanel panel;
        panel.setCaption(QStringLiteral("Ready"));
        panel.setFloodPercent(50);
        QCOMPARE(panel.text(), QStringLiteral("Ready"));
    }

    void floodFillsFromTheRightSide_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("flooded");
        QTest::addColumn<QPoint>("open");
        QTest::newRow("vertical from the bottom") << int(GaugePanel::FloodType::Vertical) << QSize(33, 121)
                                                  << QPoint(8, 110) << QPoint(8, 10);
        QTest::newRow("horizontal from the left") << int(GaugePanel::FloodType::Horizontal) << QSize(200, 24)
                                                  << QPoint(10, 12) << QPoint(190, 12);
    }
    void floodFillsFromTheRightSide()
    {
        QFETCH(int, type);
        QFETCH(QSize, size);
        QFETCH(QPoint, flooded);
        QFETCH(QPoint, open);
        GaugePanel panel;
        panel.resize(size);
        panel.setFloodType(GaugePanel::FloodType(type));
        panel.setFloodPercent(40);
        const QImage image = panel.grab().toImage();
        QCOMPARE(image.pixelColor(flooded), panel.floodColor());
        QCOMPARE(image.pixelColor(open), panel.backColor());

        panel.setFloodPercent(100);
        QCOMPARE(panel.grab().toImage().pixelColor(open), panel.floodColor());
        panel.setFloodPercent(0);
        QCOMPARE(panel.grab().toImage().pixelColor(flooded), panel.backColor());
    }

    void pictureButtonReportsMouseDown()
    {
        platform::PictureButton button;
        QPixmap picture(17, 17);
        picture.fill(Qt::red);
        button.setPicture(picture);
        QCOMPARE(button.iconSize(), QSize(17, 17));
        button.resize(30, 30);
        QSignalSpy down(&button, &platform::PictureButton::mouseDown);
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.first().at(0).value<Qt::MouseButton>(), Qt::LeftButton);
        QCOMPARE(down.first().at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        QCOMPARE(down.first().at(2).toPoint(), QPoint(5, 6));
        QCOMPARE(clicked.count(), 1);
    }

    void formCaptionIsTheWindowTitle()
    {
        QWidget form;
        platform::FormCaption caption(&form);
        caption.setCaption(QStringLiteral("Systems: 12 remaining"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Systems: 12 remaining"));
        QCOMPARE(caption.text(), QStringLiteral("Systems: 12 remaining"));
        QVERIFY(!caption.setting(6));
        caption.setSetting(6, true);
        QVERIFY(caption.setting(6));
        QVERIFY(caption.isHidden());
    }

    // Setting 6 keeps a window above the window it belongs to, and above no other program.
    void formCaptionKeepsTheWindowAboveItsOwner_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("type");
        QTest::newRow("a window of its own") << int(Qt::Window) << int(Qt::Tool);
        QTest::newRow("above every program") << int(Qt::Window | Qt::WindowStaysOnTopHint) << int(Qt::Tool);
        QTest::newRow("a tool window") << int(Qt::Tool) << int(Qt::Tool);
        QTest::newRow("a dialog") << int(Qt::Dialog | Qt::WindowCloseButtonHint) << int(Qt::Dialog);
    }

    void formCaptionKeepsTheWindowAboveItsOwner()
    {
        QFETCH(int, flags);
        QFETCH(int, type);
        QWidget owner;
        owner.show();
        auto* form = new QWidget(&owner, Qt::WindowFlags(flags));
        platform::FormCaption caption(form);
        form->setGeometry(40, 50, 200, 100);
        form->show();
        caption.setSetting(6, true);
        QCOMPARE(int(form->windowType()), type);
        QCOMPARE(form->parentWidget(), &owner);
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form->isVisible());
        QCOMPARE(form->geometry(), QRect(40, 50, 200, 100));
        QCOMPARE(form->windowTitle(), caption.caption());
    }

    void twipsAndStoredColours()
    {
        // The offscreen screen has the 96 dpi the stored layouts were made at.
        QCOMPARE(platform::twipsToPixels(1440), 96);
        QCOMPARE(platform::twipsToPixels(735), 49);
        QCOMPARE(platform::pixelsToTwips(48), 720);
        QCOMPARE(platform::twipsRect(240, 2160, 1335, 255), QRect(16, 144, 89, 17));
        QCOMPARE(platform::storedColor(0x00C0C0C0), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(platform::storedColor(0x00800000), QColor(0x00, 0x00, 0x80)); // red is the low byte
        QCOMPARE(platform::storedColor(0x8000000F), QGuiApplication::palette().color(QPalette::Button));
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
