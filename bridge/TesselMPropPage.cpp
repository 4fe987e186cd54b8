#include "bridge/TesselMPropPage.h"

#include "bridge/TesselMIds.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace {

QFont pageFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    return f;
}

// Dialog units of the page font: a quarter of its average character width, an eighth of its height.
QRect dluRect(int x, int y, int w, int h)
{
    const QFontMetrics fm(pageFont());
    const double bx = fm.averageCharWidth() / 4.0;
    const double by = fm.height() / 8.0;
    return QRect(qRound(x * bx), qRound(y * by), qRound(w * bx), qRound(h * by));
}

}  // namespace

CTesselMPropPage::CTesselMPropPage() = default;

CTesselMPropPage::~CTesselMPropPage()
{
    Deactivate();
}

com::HRESULT CTesselMPropPage::GetPageInfo(QString* title, QSize* size)
{
    if (!title || !size)
        return com::E_POINTER;
    *title = QLatin1String(tesselm::IDS_TESSELM_PPG_CAPTION);
    *size = dluRect(0, 0, WidthDlu, HeightDlu).size();
    return com::S_OK;
}

com::HRESULT CTesselMPropPage::SetObjects(const std::vector<com::Ptr<com::IUnknown>>& objects)
{
    m_objects = objects;
    return com::S_OK;
}

com::HRESULT CTesselMPropPage::Activate(QWidget* parent, QWidget** page)
{
    if (!page)
        return com::E_POINTER;
    Deactivate();
    m_page = new QWidget(parent);
    m_page->setObjectName("IDD_PROPPAGE_TESSELM");
    m_page->setFont(pageFont());
    m_page->setFixedSize(dluRect(0, 0, WidthDlu, HeightDlu).size());
    auto* text = new QLabel(
        QStringLiteral("TODO: Place controls to manipulate properties of TesselM Control on this dialog."), m_page);
    text->setObjectName("IDC_STATIC");
    text->setWordWrap(true);
    text->setGeometry(dluRect(7, 25, 229, 16));
    *page = m_page;
    return com::S_OK;
}

com::HRESULT CTesselMPropPage::Deactivate()
{
    delete m_page;
    m_page = nullptr;
    return com::S_OK;
}
