#include "bridge/SocketChannel.h"

#include <chrono>
#include <cstring>

using namespace std::chrono;

CSocketChannel::CSocketChannel()
    : CSocketChannel(Timing{})
{
}

CSocketChannel::CSocketChannel(const Timing& timing)
    : m_socket(timing.waitPeriod, timing.attempts)
    , m_idleLimit(timing.idleLimit)
{
}

CSocketChannel::~CSocketChannel()
{
    if (m_open)
        m_socket.Close();
}

bool CSocketChannel::Open(const std::string& host, std::uint16_t port)
{
    if (!m_socket.Create())
        return false;
    m_open = m_socket.Connect(host, port) ? 1 : 0;
    return m_open != 0;
}

void CSocketChannel::Fail(const std::string& why)
{
    // The stream is no longer in step with the commands: later bytes of this
    // reply would be read as the next one. Close it so later calls end at once.
    m_failure = why;
    m_socket.Close();
    m_open = 0;
}

void CSocketChannel::Exchange(const std::string& command, std::string& reply)
{
    reply.clear();
    m_failure.clear();
    if (!m_open || !m_socket.HasSocket()) {
        m_failure = "Error: the connection to the engine is closed";
        return;
    }
    m_socket.Send(command.data(), std::int32_t(command.size()), 0);

    std::int32_t total = 0;
    auto lastByte = steady_clock::now();
    char buffer[ChunkSize];
    while (total < ReplyLimit) {
        const std::int32_t n = m_socket.Receive(buffer, ChunkSize - 1, 0);
        if (n < 0) {
            Fail(m_socket.PeerClosed() ? "Error: the engine closed the connection"
                                       : "Error: receiving from the engine failed (" + std::to_string(m_socket.LastError()) + ")");
            break;
        }
        if (n == 0) {
            if (duration_cast<milliseconds>(steady_clock::now() - lastByte).count() >= m_idleLimit) {
                Fail("Error: no reply from the engine within " + std::to_string(m_idleLimit / 1000) + " s");
                break;
            }
            continue;
        }
        lastByte = steady_clock::now();
        total += n;
        buffer[n] = 0;
        const std::size_t before = reply.size();
        reply.append(buffer, std::strlen(buffer));  // a zero byte ends the chunk's text
        // "Done" and its line feed may straddle two chunks.
        if (reply.find("Done\n", before >= 4 ? before - 4 : 0) != std::string::npos)
            return;
    }
    if (total >= ReplyLimit && m_failure.empty())
        Fail("Error: the engine's reply exceeds " + std::to_string(ReplyLimit) + " bytes");
}
