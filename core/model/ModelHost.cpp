#include "core/model/ModelHost.h"

namespace core {

namespace {
ModelHost* host = nullptr;
}

void SetModelHost(ModelHost* supplied)
{
    host = supplied;
}

void Tell(const Message& message)
{
    if (host)
        host->tell(message);
}

Answer Ask(const Message& question, Answer withoutHost)
{
    return host ? host->ask(question) : withoutHost;
}

QString ChooseFile(const FileQuestion& question)
{
    return host ? host->chooseFile(question) : QString();
}

void ShowBusy(bool busy)
{
    if (host)
        host->showBusy(busy);
}

void LetMessagesRun()
{
    if (host)
        host->letMessagesRun();
}

} // namespace core
