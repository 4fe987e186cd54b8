#pragma once

#include <QLabel>
#include <QMap>

namespace platform {

// The title helper of tool and pop-up windows: its caption is the window's title. It is also a
// title strip the window may show (hidden until then) in the colours it is given.
class FormCaption : public QLabel {
    Q_OBJECT
public:
    explicit FormCaption(QWidget* form);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    void setTitleColors(const QColor& back, const QColor& fore);

    // Numbered Boolean settings the windows switch; they change nothing that shows, but setting
    // one brings the window title up to date with the caption.
    bool setting(int id) const { return m_settings.value(id, false); }
    void setSetting(int id, bool on);

private:
    void applyTitle();

    QString m_caption;
    QMap<int, bool> m_settings;
};

} // namespace platform
