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
    if (id == KeepAboveOwner && on)
        keepAboveOwner();
}

void FormCaption::keepAboveOwner()
{
    QWidget* form = window();
    if (!form || form == this || !form->parentWidget())
        return;
    // Dialogs and tool windows already stand above their owner; a plain window of its own
    // falls behind it at the owner's next click.
    const Qt::WindowType type = form->windowType();
    const bool owned = type == Qt::Tool || type == Qt::Dialog;
    const bool aboveAll = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (owned && !aboveAll)
        return;
    const bool shown = form->isVisible();
    const QRect place = form->geometry();
    Qt::WindowFlags flags = form->windowFlags() & ~Qt::WindowStaysOnTopHint;
    if (!owned)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
    form->setWindowFlags(flags);
    form->setGeometry(place);
    if (shown)
        form->show();
}

void FormCaption::applyTitle()
{
    setText(m_caption);
    if (QWidget* form = window(); form && form != this)
        form->setWindowTitle(m_caption);
}

} // namespace platform
