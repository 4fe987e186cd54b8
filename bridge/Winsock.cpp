#include "bridge/Winsock.h"

#include "bridge/WinsockLib.h"

#include <chrono>
#include <cstring>
#include <thread>

using namespace std::chrono;

const CRuntimeClass CWinsock::classCWinsock = {"CWinsock", &CObject::classCObject};

CWinsock::CWinsock(std::int32_t waitPeriod, std::int32_t attempts)
    : CWinsock(WinsockLib(), waitPeriod, attempts)
{
}

CWinsock::CWinsock(CWinsockLib& lib, std::int32_t waitPeriod, std::int32_t attempts)
    : m_lib(lib)
    , m_waitPeriod(waitPeriod)
    , m_attempts(attempts)
{
}

CWinsock::~CWinsock()
{
    Close();
}

bool CWinsock::Usable() const
{
    return m_lib.IsLoaded();
}

int CWinsock::LastError() const
{
    return Usable() ? m_lib.WSAGetLastError() : 0;
}

bool CWinsock::Create()
{
    if (m_created)
        return false;
    m_created = true;
    return CreateSocket(winsock::SOCK_STREAM, 0, winsock::AF_INET);
}

bool CWinsock::CreateSocket(int type, int protocol, int addressFamily)
{
    if (!Usable())
        return false;
    m_hSocket = m_lib.socket(addressFamily, type, protocol);
    return m_hSocket != winsock::INVALID_SOCKET;
}

bool CWinsock::Connect(const std::string& host, std::uint16_t port)
{
    if (!Usable())
        return false;
    winsock::sockaddr_in addr{};
    addr.sin_family = winsock::AF_INET;
    addr.sin_port = m_lib.htons(port);
    addr.sin_addr.s_addr = m_lib.inet_addr(host.c_str());
    if (addr.sin_addr.s_addr == winsock::INADDR_NONE) {
        const winsock::hostent* h = m_lib.gethostbyname(host.c_str());
        if (!h || !h->h_addr_list || !h->h_addr_list[0]) {
            m_lib.WSASetLastError(winsock::WSAEINVAL);
            return false;
        }
        std::memcpy(&addr.sin_addr, h->h_addr_list[0], sizeof addr.sin_addr);
    }
    const bool ok = m_lib.connect(m_hSocket, reinterpret_cast<const winsock::sockaddr*>(&addr), sizeof addr) == 0;
    winsock::u_long blocking = 0;
    if (m_lib.ioctlsocket(m_hSocket, winsock::FIONBIO, &blocking) != 0) {
        Close();
        return false;
    }
    m_connected = 1;
    m_peerClosed = false;
    return ok;
}

void CWinsock::Close()
{
    if (m_hSocket == winsock::INVALID_SOCKET)
        return;
    if (Usable())
        m_lib.closesocket(m_hSocket);
    m_hSocket = winsock::INVALID_SOCKET;
    m_connected = 0;
}

int CWinsock::WaitForBytes(std::int32_t ms)
{
    // A peek that blocks up to the time left wakes as soon as a byte arrives.
    const std::int32_t timeout = ms < 1 ? 1 : ms;
    if (m_lib.setsockopt(m_hSocket, winsock::SOL_SOCKET, winsock::SO_RCVTIMEO,
                         reinterpret_cast<const char*>(&timeout), sizeof timeout) != 0)
        return -1;
    char probe;
    const int rc = m_lib.recv(m_hSocket, &probe, 1, winsock::MSG_PEEK);
    if (rc > 0)
        return 1;
    if (rc == 0) {
        m_peerClosed = true;
        m_lib.WSASetLastError(winsock::WSAEDISCON);
        return -1;
    }
    const int err = m_lib.WSAGetLastError();
    return err == winsock::WSAETIMEDOUT || err == winsock::WSAEWOULDBLOCK ? 0 : -1;
}

std::int32_t CWinsock::Receive(char* buffer, std::int32_t length, std::int32_t flags)
{
    if (length > 0)
        buffer[0] = 0;
    if (!Usable())
        return -1;
    for (std::int32_t round = 0; round < m_attempts; ++round) {
        const auto start = steady_clock::now();
        for (;;) {
            const auto passed = duration_cast<milliseconds>(steady_clock::now() - start).count();
            if (passed >= m_waitPeriod)
                break;
            winsock::u_long waiting = 0;
            if (m_lib.ioctlsocket(m_hSocket, winsock::FIONREAD, &waiting) != 0)
                return -1;
            if (waiting > 0)
                return m_lib.recv(m_hSocket, buffer, length, flags);
            if (WaitForBytes(std::int32_t(m_waitPeriod - passed)) < 0)
                return -1;
        }
    }
    return 0;
}

std::int32_t CWinsock::Send(const char* buffer, std::int32_t length, std::int32_t flags)
{
    if (!Usable())
        return -1;
    std::int32_t remaining = length;
    const char* at = buffer;
    for (std::int32_t sends = 0; remaining > 0 && sends < m_attempts; ++sends) {
        const int sent = m_lib.send(m_hSocket, at, remaining, flags);
        if (sent == winsock::SOCKET_ERROR)
            return -1;
        remaining -= sent;
        at += sent;
        if (remaining > 0)
            std::this_thread::sleep_for(milliseconds(m_waitPeriod));
    }
    return length - remaining;
}
