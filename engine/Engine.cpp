#include "engine/Engine.h"

#include <mutex>

namespace brant {

class EngineState {
public:
    std::mutex lock;
    int level = 2;
    int itemLimit = 1000;
};

Engine::Engine() : d(std::make_unique<EngineState>()) {}
Engine::~Engine() = default;

QString Engine::call(const QString& command)
{
    std::lock_guard guard(d->lock);
    Q_UNUSED(command);
    return QStringLiteral("Error: no model loaded\nDone\n");
}

void Engine::setLevel(int level) { std::lock_guard guard(d->lock); d->level = level; }
int Engine::level() const { return d->level; }
void Engine::setItemLimit(int limit) { std::lock_guard guard(d->lock); d->itemLimit = limit; }
int Engine::itemLimit() const { return d->itemLimit; }

QString Engine::loadModel(const QString& path)
{
    const QString reply = call(QStringLiteral("oload ") + path);
    return reply.startsWith(QLatin1String("Error")) ? reply.section(QLatin1Char('\n'), 0, 0) : QString();
}

Engine& processEngine()
{
    static Engine engine;
    return engine;
}

} // namespace brant
