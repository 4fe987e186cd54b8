#include "core/forms/frmProductSpecifications.h"

#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/frmOptionIncluded.h"
#include "core/model/ConfigurationFiles.h"
#include "core/model/ProgramState.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/FormCaption.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/printer/PrintJob.h"
#include "platform/printer/Printer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>

namespace core {

using platform::twipsRect;
using platform::twipsToPixels;

namespace {

constexpr int FormWidth = 7590, FormHeight = 4815;
constexpr int DividerTop = 2040, DividerX = 3720;

QLabel* makeLabel(QWidget* form, const char* name, Qt::Alignment alignment, bool bold, QRect twips)
{
    auto* label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height(), form));
    return label;
}

QFrame* makeLine(QWidget* form, QFrame::Shape shape, QRect twips)
{
    auto* line = new QFrame(form);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height(), form));
    return line;
}

void setStatusPanel(const QString& text)
{
    if (HBEFront1* frame = HBEFront1::instance())
        frame->SetPanelText(1, text);
}

// The folder of the configuration's file while it has one: prints go there first.
QString configurationFolder()
{
    if (session().CompanionPath.isEmpty() || ConfigurationFileName().isEmpty())
        return QString();
    return QFileInfo(QDir(settings().StartDir).absoluteFilePath(ConfigurationFileName())).absolutePath();
}

// A caption that holds line feeds is printed one printer line each.
void printCaption(platform::Printer& printer, const QString& caption)
{
    for (const QString& line : caption.split(u'\n'))
        printer.printLine(line);
}

} // namespace

frmProductSpecifications* frmProductSpecifications::instance()
{
    if (auto* form = Forms::find<frmProductSpecifications>())
        return form;
    return new frmProductSpecifications(HBEFront1::instance());
}

frmProductSpecifications::frmProductSpecifications(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmProductSpecifications"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Product Specifications"));
    Forms::add(this);

    menuBar = new QMenuBar(this);
    mPrint = menuBar->addAction(QStringLiteral("&Print"));
    mPrint->setObjectName(QStringLiteral("mPrint"));
    Copy = menuBar->addAction(QStringLiteral("&Copy"));
    Copy->setObjectName(QStringLiteral("Copy"));
    connect(mPrint, &QAction::triggered, this, &frmProductSpecifications::mPrint_Click);
    connect(Copy, &QAction::triggered, this, &frmProductSpecifications::Copy_Click);

    // The form's design size is its client area below the menu bar.
    auto* client = new QWidget(this);
    const int menuHeight = menuBar->sizeHint().height();
    client->setGeometry(0, menuHeight, twipsToPixels(FormWidth, this), twipsToPixels(FormHeight, this));
    setFixedSize(client->width(), menuHeight + client->height());

    SSFormFX1 = new platform::FormCaption(client);
    SSFormFX1->setObjectName(QStringLiteral("SSFormFX1"));
    SSFormFX1->setCaption(windowTitle());
    SSFormFX1->hide();

    lblStatus = makeLabel(client, "lblStatus", Qt::AlignHCenter | Qt::AlignTop, true, {0, 0, 7725, 750});
    lblSysInfo = makeLabel(client, "lblSysInfo", Qt::AlignHCenter | Qt::AlignTop, false, {60, 720, 7455, 855});
    Label1 = makeLabel(client, "Label1", Qt::AlignHCenter | Qt::AlignTop, true, {0, 1680, FormWidth, 285});
    Label1->setText(QStringLiteral("Options Included"));
    makeLine(client, QFrame::HLine, {0, DividerTop, FormWidth, 15});
    makeLine(client, QFrame::VLine, {DividerX, DividerTop, 15, FormHeight - DividerTop});
    lblOptionMsg = makeLabel(client, "lblOptionMsg", Qt::AlignLeft | Qt::AlignTop, false, {50, 2146, 3650, 2685});
    lblTRD = makeLabel(client, "lblTRD", Qt::AlignLeft | Qt::AlignTop, false, {3795, 2146, 3705, 2685});
}

QString frmProductSpecifications::specificationText() const
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Product Specifications") + crlf + crlf + lblStatus->text() + crlf + crlf + lblSysInfo->text()
           + crlf + crlf + QStringLiteral("Options Included") + crlf + crlf + lblOptionMsg->text() + crlf
           + lblTRD->text();
}

void frmProductSpecifications::Copy_Click()
{
    setStatusPanel(QStringLiteral("Copying"));
    QCoreApplication::processEvents();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(specificationText());
    setStatusPanel(QStringLiteral(" "));
}

void frmProductSpecifications::mPrint_Click()
{
    setStatusPanel(QStringLiteral("Printing"));
    platform::PrintJob job(QStringLiteral("Product Specifications"), configurationFolder());
    // A cancelled dialog prints nothing, as the program's other prints do; a failing printer
    // says why.
    if (!job.choose(platform::CommonDialog::HidePrintToFile, this)) {
        setStatusPanel(QStringLiteral(" "));
        return;
    }
    QPointer<frmProductSpecifications> alive(this);
    QCoreApplication::processEvents();
    if (!alive)
        return;
    QString failure;
    {
        platform::Printer printer(job.device());
        printer.setFontName(QStringLiteral("Arial"));
        printer.setFontSize(14);
        printer.setFontBold(true);
        printer.printLine(QStringLiteral(" "));
        printer.printLine(QStringLiteral("Product Specifications"));
        printer.setFontName(QStringLiteral("Arial"));
        printer.setFontSize(9);
        printer.printLine(QStringLiteral(" "));
        printCaption(printer, lblStatus->text());
        printer.printLine(QStringLiteral(" "));
        printer.setFontBold(false);
        printCaption(printer, lblSysInfo->text());
        printer.printLine(QStringLiteral(" "));
        printer.setFontBold(true);
        printer.setFontUnderline(true);
        printer.printLine(QStringLiteral("Options Included"));
        printer.setFontBold(false);
        printer.setFontUnderline(false);
        printer.printLine(QStringLiteral(" "));
        printCaption(printer, lblOptionMsg->text());
        printCaption(printer, lblTRD->text());
        if (!job.finish(printer))
            failure = job.errorText();
    }
    setStatusPanel(QStringLiteral(" "));
    if (!failure.isEmpty()) {
        platform::MessageBox::show(QStringLiteral("The product specifications could not be printed.\n") + failure,
                                   platform::MessageBox::Critical, QString(), this);
    } else {
        job.tellPrinted(this);
    }
    QCoreApplication::processEvents();
}

void frmProductSpecifications::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    TogglePopupOnFocusLoss(this, event);
}

} // namespace core
