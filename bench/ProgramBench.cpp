#include "bench/ProgramBench.h"

#include "core/forms/Startup.h"
#include "core/tests/WindowKit.h"
#include "demo/Catalogue.h"
#include "demo/Demo.h"
#include "platform/profile/Profile.h"

#include <QDir>
#include <QFile>

namespace bench {

bool writeInstall(const QString& dir, int scale, QString* error)
{
    demo::Catalogue cat = demo::buildCatalogue(scale);
    if (scale > 0) {
        const QStringList platforms = {QStringLiteral("DESK"), QStringLiteral("MINI"), QStringLiteral("TOWER")};
        for (const QString& cls : cat.pricedClasses()) {
            const demo::Control* c = cat.control(cls);
            for (int i = 0; i < int(c->items.size()); ++i)
                cat.rules << demo::Rule{demo::Rule::Excludes, QStringLiteral("Platform"), platforms[i % 3], cls,
                                        c->items[i].name()};
        }
    }
    if (!demo::writeDemo(dir, cat, binDir(), error))
        return false;
    return platform::writeProfileString(QStringLiteral("paths"), QStringLiteral("progress icon"), QString(),
                                        demo::DemoLayout(dir).iniFile);
}

bool startProgramOn(const QString& dir, QString* error)
{
    qputenv("VANTOR_INI", QFile::encodeName(demo::DemoLayout(dir).iniFile));
    QDir::setCurrent(dir);
    if (!core::Main()) {
        *error = QStringLiteral("the program did not start on %1").arg(dir);
        return false;
    }
    kit::EngineTap::install();
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    return true;
}

void stopProgram()
{
    kit::stopProgram();
}

bool startOnInstall(const QString& dir, int scale)
{
    if (!prepareProgramBench())
        return false;
    QString error;
    if (!writeInstall(dir, scale, &error) || !startProgramOn(dir, &error)) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace bench
