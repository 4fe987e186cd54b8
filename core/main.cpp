#include "core/Startup.h"
#include "platform/desktop/FormMetrics.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    platform::installFontSubstitutes();
    if (!core::Main())
        return 1;
    return QApplication::exec();
}
