// The loading display: shows the wait window until the main program's close request.
#include "platform/desktop/FormMetrics.h"
#include "waitpane/Waitpane.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutes();

    Waitpane waitpane;
    QObject::connect(&waitpane, &Waitpane::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    waitpane.Form_Load();
    return app.exec();
}
