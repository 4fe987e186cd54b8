#include "waitpane/Waitpane.h"

#include "platform/desktop/FormMetrics.h"
#include "waitpane/Form_Gage.h"

#include <QCloseEvent>

#include <cstdio>

Waitpane::Waitpane(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Waitpane"));
    setWindowTitle(title());
    const QRect place = platform::twipsRect(9900, 5205, 1935, 1455, this);
    move(place.topLeft());
    setFixedSize(place.size());
}

Waitpane::~Waitpane() { delete m_formGage; }

void Waitpane::Form_Load()
{
    setCursor(Qt::WaitCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, platform::storedColor(0x8000000C)); // application workspace
    setPalette(colours);
    setAutoFillBackground(true);

    if (!m_topWindow.publish(title(), this))
        std::fprintf(stderr, "waitpane: another loading display is already showing\n");

    delete m_formGage;
    m_formGage = new Form_Gage;
    connect(m_formGage, &Form_Gage::unloaded, this, [this] {
        m_ended = true;
        close();
        emit ended();
    });
    m_formGage->show();
    show();
}

void Waitpane::closeEvent(QCloseEvent* event)
{
    if (m_ended || !m_formGage) {
        m_topWindow.unpublish();
        event->accept();
        if (!m_ended) {
            m_ended = true;
            emit ended();
        }
        return;
    }
    // The wait window goes first, with its closing step; this form follows when it is gone.
    event->ignore();
    m_formGage->close();
}
