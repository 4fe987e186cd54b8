#pragma once

#include "platform/desktop/TopWindow.h"
#include "waitpane/Form_Gage.h"

#include <QPointer>
#include <QWidget>


// The start-up form. Its title "Waitpane" is how the main program finds the loading display;
// a close request to it ends the program after the wait window's closing step.
class Waitpane : public QWidget {
    Q_OBJECT
public:
    explicit Waitpane(QWidget* parent = nullptr);
    ~Waitpane() override;

    static QString title() { return QStringLiteral("Waitpane"); }

    void Form_Load();
    Form_Gage* formGage() const { return m_formGage; }
    bool isPublished() const { return m_topWindow.isPublished(); }

signals:
    // Both forms are gone: the program ends.
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    platform::TopWindow m_topWindow;
    QPointer<Form_Gage> m_formGage;
    bool m_ended = false;
};
