#include "bridge/AboutDlg.h"

#include "bridge/TesselMIds.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

CTesselMAboutDlg::CTesselMAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About %1").arg(QLatin1String(tesselm::IDS_TESSELM)));
    setObjectName("IDD_ABOUTBOX_TESSELM");

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    auto* name = new QLabel(QStringLiteral("%1, Version %2").arg(QLatin1String(tesselm::IDS_TESSELM),
                                                                 QLatin1String(tesselm::FileVersion)), this);
    name->setObjectName("lblName");
    auto* what = new QLabel(QStringLiteral("Engine bridge control"), this);
    what->setObjectName("lblDescription");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(what);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}
