// The Options dialog on the demo installation, with the main frame and the engine running.

#include "core/tests/DemoInstall.h"
#include "tools/common/tests/ToolTestKit.h"

#include "core/model/EngineCommands.h"
#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/model/LayoutLoader.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/desktop/FormCaption.h"
#include "platform/desktop/MessageBox.h"
#include "platform/profile/Profile.h"
#include "tools/options/frmUserOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace core;
using tools::frmUserOptions;

namespace {

QString iniOption(const QString& key)
{
    return platform::getProfileString(QStringLiteral("options"), key, QStringLiteral("<absent>"), settings().IniFile);
}

QStringList entries(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The user steps onto an entry of a drop-down list with the arrow keys.
void chooseEntry(QComboBox* list, int entry)
{
    const bool fromAbove = entry > 0;
    list->setCurrentIndex(fromAbove ? entry - 1 : entry + 1);
    QTest::keyClick(list, fromAbove ? Qt::Key_Down : Qt::Key_Up);
}

frmUserOptions* openOptions()
{
    HBEFront1::instance()->mOptions->trigger();
    return Forms::find<frmUserOptions>();
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadShowsSwitchesAndPricedClasses();
    void switchWrittenAtOnce_data();
    void switchWrittenAtOnce();
    void configurationMessagesShownNotChanged();
    void counterChoiceRedrawsPanelAndWritesName();
    void counterSourceNotOffered();
    void noPricedClassGivesEmptyLists();
    void openedAgainIsTheSameDialog();
    void failedWriteIsReported();
    void widerWindowWidensCaptionsAndLists();
    void screenshot();

private:
    std::unique_ptr<toolkit::DemoProgram> m_program;
    std::unique_ptr<platform::MessageBoxRecorder> m_boxes;
    QByteArray m_ini; // the installation's INI file as written
};

void OptionsTest::initTestCase()
{
    m_program = std::make_unique<toolkit::DemoProgram>();
    QVERIFY2(m_program->ok(), qPrintable(m_program->error()));
    tools::installOptionsCommands();
    QFile ini(m_program->install().iniFile());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    m_ini = ini.readAll();
}

void OptionsTest::init()
{
    m_boxes = std::make_unique<platform::MessageBoxRecorder>();
}

void OptionsTest::cleanup()
{
    m_program->stop();
    m_boxes.reset();
    QFile ini(m_program->install().iniFile());
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(m_ini);
}

void OptionsTest::loadShowsSwitchesAndPricedClasses()
{
    DemoInstall& demo = m_program->install();
    QVERIFY(demo.setIni(QStringLiteral("options"), QStringLiteral("ProductMessages"), QStringLiteral("N")));
    QVERIFY(demo.setIni(QStringLiteral("options"), QStringLiteral("OptionInclMessages"), QStringLiteral("y")));
    QVERIFY(demo.setIni(QStringLiteral("options"), QStringLiteral("AvailableItemsOnTop"), QStringLiteral("Y")));
    QVERIFY(demo.setIni(QStringLiteral("options"), QStringLiteral("ProductCounterName2"), QStringLiteral("Cases")));
    QVERIFY(m_program->start());
    QVERIFY(HBEFront1::instance()->mOptions->isEnabled());

    QFile ini(settings().IniFile);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();
    frmUserOptions* form = openOptions();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(!form->isModal());
    QCOMPARE(form->windowTitle(), QStringLiteral("Options"));
    QVERIFY(form->SSFormFX1->setting(6));

    QVERIFY(!form->chkProductMessages->isChecked());
    QVERIFY(form->chkConfigurationMessages->isChecked());
    QVERIFY(!form->chkOptionInclMessages->isChecked()); // "y" is not "Y"
    QVERIFY(form->chkAvailableItemsOnTop->isChecked());
    QCOMPARE(form->chkProductMessages->text(), QStringLiteral("Receive Product messages"));
    QCOMPARE(form->chkConfigurationMessages->text(), QStringLiteral("Receive Configuration messages"));
    QCOMPARE(form->chkOptionInclMessages->text(), QStringLiteral("Receive Option included messages"));
    QCOMPARE(form->chkAvailableItemsOnTop->text(), QStringLiteral("Available items float on top"));

    // The priced product classes of the demo, by caption, in model order; each entry carries its
    // model control's index.
    QStringList priced;
    for (qint16 m = 0; m < model().ModelControlCount; ++m) {
        if (model().ModelControls[size_t(m)].SelectionType == QLatin1String("  "))
            priced << model().ModelControls[size_t(m)].Caption;
    }
    QCOMPARE(priced.size(), 4);
    for (int n = 0; n < 3; ++n) {
        QComboBox* list = form->cmbProductCounterName[size_t(n)];
        QCOMPARE(form->lblProductCounterName[size_t(n)]->text(), QStringLiteral("Product Counter Source %1").arg(n + 1));
        QVERIFY(!list->isEditable());
        QCOMPARE(entries(list), priced);
        for (int e = 0; e < list->count(); ++e)
            QCOMPARE(model().ModelControls[size_t(list->itemData(e).toInt())].Caption, list->itemText(e));
    }
    // Each list stands on its counter's source.
    QCOMPARE(form->cmbProductCounterName[0]->currentText(), QStringLiteral("Motherboards"));
    QCOMPARE(form->cmbProductCounterName[1]->currentText(), QStringLiteral("Cases"));
    QCOMPARE(form->cmbProductCounterName[2]->currentText(), QStringLiteral("Cases"));

    // Opening the dialog changes nothing in the INI file.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
}

void OptionsTest::switchWrittenAtOnce_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::newRow("product messages") << "chkProductMessages" << "ProductMessages";
    QTest::newRow("option included messages") << "chkOptionInclMessages" << "OptionInclMessages";
    QTest::newRow("available on top") << "chkAvailableItemsOnTop" << "AvailableItemsOnTop";
}

void OptionsTest::switchWrittenAtOnce()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QVERIFY(m_program->start());
    frmUserOptions* form = openOptions();
    QVERIFY(form);
    const std::map<QString, bool*> switches{{QStringLiteral("ProductMessages"), &settings().ShowProductMessages},
                                               {QStringLiteral("OptionInclMessages"), &settings().ShowOptionInclMessages},
                                               {QStringLiteral("AvailableItemsOnTop"), &settings().AvailableOnTop}};
    bool* value = switches.at(key);
    auto* check = form->findChild<QCheckBox*>(box);
    QVERIFY(check);
    QVERIFY(check->isChecked()); // every switch is on by default

    // Unticked by the user: "N" in memory and in the file before the dialog closes.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    QVERIFY(!check->isChecked());
    QCOMPARE(*value, false);
    QCOMPARE(iniOption(key), QStringLiteral("N"));
    QVERIFY(form->isVisible());

    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    QCOMPARE(*value, true);
    QCOMPARE(iniOption(key), QStringLiteral("Y"));
    QCOMPARE(m_boxes->count(), 0);
}

void OptionsTest::configurationMessagesShownNotChanged()
{
    QVERIFY(m_program->install().setIni(QStringLiteral("options"), QStringLiteral("ConfigurationMessages"),
                                        QStringLiteral("N")));
    QVERIFY(m_program->start());
    frmUserOptions* form = openOptions();
    QVERIFY(form);
    QCheckBox* check = form->chkConfigurationMessages;
    QVERIFY(!check->isEnabled());
    QVERIFY(!check->isChecked());
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    QVERIFY(!check->isChecked());
    QCOMPARE(settings().ShowConfigurationMessages, false);
    QCOMPARE(iniOption(QStringLiteral("ConfigurationMessages")), QStringLiteral("N"));
}

void OptionsTest::counterChoiceRedrawsPanelAndWritesName()
{
    QVERIFY(m_program->start());
    HBEFront1* frame = HBEFront1::instance();
    RefreshProductCounters();
    QCOMPARE(frame->PanelText(3).section(u':', 0, 0), QStringLiteral("System solution"));

    frmUserOptions* form = openOptions();
    QVERIFY(form);
    QComboBox* list = form->cmbProductCounterName[1];
    const int memory = list->findText(QStringLiteral("Memory"));
    QVERIFY(memory >= 0);
    chooseEntry(list, memory);
    QCOMPARE(list->currentIndex(), memory);

    QCOMPARE(settings().ProductCounterSource2, QStringLiteral("Memory"));
    QCOMPARE(settings().ProductCounterCaption2, QStringLiteral("Memory"));
    const int count = int(TextNum(CallEngine(QStringLiteral("BEviewItemCountGet Memory"))));
    QVERIFY(count > 0);
    QCOMPARE(frame->PanelText(3), QStringLiteral("Memory:  ") + QString::number(count));
    // The other panels keep their counters.
    QCOMPARE(frame->PanelText(2).section(u':', 0, 0), QStringLiteral("Motherboards"));
    QCOMPARE(iniOption(QStringLiteral("ProductCounterName2")), QStringLiteral("Memory"));

    // A class whose caption differs from its name: the file holds the name.
    const int boards = list->findText(QStringLiteral("Motherboards"));
    chooseEntry(list, boards);
    QCOMPARE(iniOption(QStringLiteral("ProductCounterName2")), QStringLiteral("Motherboards_Only"));
    QCOMPARE(frame->PanelText(3).section(u':', 0, 0), QStringLiteral("Motherboards"));
}

void OptionsTest::counterSourceNotOffered()
{
    // A control that is not a priced class, and a name nothing has.
    QVERIFY(m_program->install().setIni(QStringLiteral("options"), QStringLiteral("ProductCounterName1"),
                                        QStringLiteral("Platform")));
    QVERIFY(m_program->install().setIni(QStringLiteral("options"), QStringLiteral("ProductCounterName3"),
                                        QStringLiteral("cases")));
    QVERIFY(m_program->start());
    QVERIFY(FindModelControl(QStringLiteral("Platform")) >= 0);
    RefreshProductCounters();
    HBEFront1* frame = HBEFront1::instance();
    const QString panel2 = frame->PanelText(2);
    QCOMPARE(panel2.section(u':', 0, 0), model().ModelControls[size_t(FindModelControl(QStringLiteral("Platform")))].Caption);

    frmUserOptions* form = openOptions();
    QVERIFY(form);
    QCOMPARE(form->cmbProductCounterName[0]->currentIndex(), -1);
    QVERIFY(form->cmbProductCounterName[0]->count() > 0);
    // "cases" fell back to the default source "Cases" at start-up, which the list offers.
    QCOMPARE(form->cmbProductCounterName[2]->currentText(), QStringLiteral("Cases"));
    QCOMPARE(frame->PanelText(2), panel2);
    QCOMPARE(settings().ProductCounterSource1, QStringLiteral("Platform"));
}

void OptionsTest::noPricedClassGivesEmptyLists()
{
    // The model cache alone: three classes, none of them priced.
    ResetProgramState();
    settings().IniFile = m_program->install().iniFile();
    model().ModelControls.assign(4, ModelControl());
    model().ModelControlCount = 3;
    const char* names[] = {"Platform", "Usage", "Options"};
    const char* types[] = {"SS", "MO", "MA"};
    for (int m = 0; m < 3; ++m) {
        model().ModelControls[size_t(m)].Name = QString::fromLatin1(names[m]);
        model().ModelControls[size_t(m)].Caption = QString::fromLatin1(names[m]);
        model().ModelControls[size_t(m)].SelectionType = QString::fromLatin1(types[m]);
    }
    settings().ProductCounterSource1 = QStringLiteral("Platform");
    frmUserOptions form;
    form.Form_Load();
    for (QComboBox* list : form.cmbProductCounterName) {
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->currentIndex(), -1);
    }

    // An unnamed priced class is not offered either.
    model().ModelControls[1].Name = QString();
    model().ModelControls[1].SelectionType = QStringLiteral("  ");
    model().ModelControls[2].SelectionType = QStringLiteral("  ");
    form.Form_Load();
    QCOMPARE(entries(form.cmbProductCounterName[0]), QStringList{QStringLiteral("Options")});
    QCOMPARE(form.cmbProductCounterName[0]->currentIndex(), -1);
}

void OptionsTest::openedAgainIsTheSameDialog()
{
    QVERIFY(m_program->start());
    frmUserOptions* first = openOptions();
    QVERIFY(first);
    first->chkProductMessages->click();
    frmUserOptions* second = openOptions();
    QCOMPARE(second, first);
    int loaded = 0;
    for (QWidget* each : Forms::all())
        loaded += each->objectName() == QLatin1String("frmUserOptions") ? 1 : 0;
    QCOMPARE(loaded, 1);
    QVERIFY(!second->chkProductMessages->isChecked());

    // Closed, it leaves the forms collection; the next command loads it afresh.
    first->close();
    toolkit::settle();
    QVERIFY(!Forms::find(QStringLiteral("frmUserOptions")));
    frmUserOptions* third = openOptions();
    QVERIFY(third);
    QVERIFY(!third->chkProductMessages->isChecked());
}

void OptionsTest::failedWriteIsReported()
{
    QVERIFY(m_program->start());
    frmUserOptions* form = openOptions();
    QVERIFY(form);
    settings().IniFile = m_program->path(QStringLiteral("no such folder/vantor.INI"));
    form->chkAvailableItemsOnTop->click();
    QCOMPARE(settings().AvailableOnTop, false);
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().text.contains(QStringLiteral("AvailableItemsOnTop")));
    QCOMPARE(m_boxes->last().icon, int(platform::MessageBox::Exclamation));
}

void OptionsTest::widerWindowWidensCaptionsAndLists()
{
    QVERIFY(m_program->start());
    frmUserOptions* form = openOptions();
    QVERIFY(form);
    toolkit::settle();
    QList<toolkit::Follower> followers{{form->chkProductMessages, true, false},
                                       {form->chkConfigurationMessages, true, false},
                                       {form->chkOptionInclMessages, true, false},
                                       {form->chkAvailableItemsOnTop, true, false}};
    for (QComboBox* list : form->cmbProductCounterName)
        followers.append({list, true, false});
    for (QLabel* label : form->lblProductCounterName)
        followers.append({label, false, false});
    const QString wrong = toolkit::checkResize(form, followers);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void OptionsTest::screenshot()
{
    QVERIFY(m_program->start());
    frmUserOptions* form = openOptions();
    QVERIFY(form);
    form->cmbProductCounterName[1]->setCurrentIndex(0);
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("options")).isEmpty());
}

QTEST_MAIN(OptionsTest)
#include "tst_options.moc"
