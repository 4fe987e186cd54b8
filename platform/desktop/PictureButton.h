#pragma once

#include <QPixmap>
#include <QPushButton>

namespace platform {

// A 3-D command button that shows a picture, with or without a caption, and reports the mouse
// going down on it (design mode drags the buttons by it).
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace platform
