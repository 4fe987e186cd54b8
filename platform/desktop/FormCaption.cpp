#include "platform/desktop/FormCaption.h"

namespace platform {

FormCaption::FormCaption(QWidget* form) : QLabel(form)
{
    setAutoFillBackground(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(4, 1, 4, 1);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    hide();
}

void FormCaption::setCaption(const QString& caption)
{
    m_caption = caption;
    applyTitle();
}

void FormCaption::setTitleColors(const QColor& back, const QColor& fore)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, back);
    colours.setColor(QPalette::WindowText, fore);
    setPalette(colours);
}

void FormCaption::setSetting(int id, bool on)
{
    m_settings[id] = on;
    applyTitle();
}

void FormCaption::applyTitle()
{
    setText(m_caption);
    if (QWidget* form = window(); form && form != this)
        form->setWindowTitle(m_caption);
}

} // namespace platform
