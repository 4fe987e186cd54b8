#include "demo/memconfig/MemConfigWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MemConfigWindow::MemConfigWindow(const QString& systemFile, const QString& maker, QWidget* parent)
    : QWidget(parent)
{
    const QString title = maker.isEmpty() ? tr("Memory configurator")
                                          : tr("%1 - Memory configurator").arg(maker);
    setWindowTitle(title);

    QString why;
    m_partNumber = readPartNumber(systemFile, &why);

    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    if (m_partNumber.isEmpty())
        m_status->setText(tr("No system is selected.\n%1").arg(why));
    else
        m_status->setText(tr("Memory for system part number %1").arg(m_partNumber));

    auto* close = new QPushButton(tr("Close"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_status);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumSize(360, 150);
}

QString MemConfigWindow::statusText() const
{
    return m_status->text();
}

QString MemConfigWindow::readPartNumber(const QString& systemFile, QString* why)
{
    QFile f(systemFile);
    if (systemFile.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = tr("Cannot read %1.").arg(QDir::toNativeSeparators(systemFile));
        return {};
    }
    // One line: the part number as a whole number, ended by CR LF.
    const QString line = QString::fromLatin1(f.readLine(64)).trimmed();
    bool ok = false;
    line.toLongLong(&ok);
    if (!ok) {
        if (why)
            *why = tr("%1 holds no part number.").arg(QDir::toNativeSeparators(systemFile));
        return {};
    }
    return line;
}
