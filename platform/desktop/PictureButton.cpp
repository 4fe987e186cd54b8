#include "platform/desktop/PictureButton.h"

#include <QMouseEvent>

namespace platform {

PictureButton::PictureButton(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::TabFocus); }

void PictureButton::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    setIcon(QIcon(picture));
    if (!picture.isNull())
        setIconSize(picture.deviceIndependentSize().toSize());
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
    QPushButton::mousePressEvent(event);
}

} // namespace platform
