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

    // Numbered Boolean settings the windows switch; setting one brings the window title up to date
    // with the caption. Setting 6 (switched on after each refill and when the window loses the
    // focus) keeps the window above its owner: a tool window of the window it was made for, one
    // entry of the program's on the desktop, and never above other programs.
    bool setting(int id) const { return m_settings.value(id, false); }
    void setSetting(int id, bool on);

    static constexpr int KeepAboveOwner = 6;

private:
    void applyTitle();
    void keepAboveOwner();

    QString m_caption;
    QMap<int, bool> m_settings;
};

} // namespace platform
