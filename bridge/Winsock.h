// One TCP socket through the run-time loaded Windows Sockets.
#pragma once

#include "bridge/CObject.h"
#include "platform/wsock32/WinsockTypes.h"

#include <cstdint>
#include <string>

class CWinsockLib;

class CWinsock : public CObject {
public:
    static const CRuntimeClass classCWinsock;
    const CRuntimeClass* GetRuntimeClass() const override { return &classCWinsock; }

    // The wait period (ms) and the attempts are fixed for the life of the socket.
    explicit CWinsock(std::int32_t waitPeriod = 2000, std::int32_t attempts = 5);
    // lib: the loader whose entry points are used (the process-wide one by default).
    CWinsock(CWinsockLib& lib, std::int32_t waitPeriod, std::int32_t attempts);
    ~CWinsock() override;
    CWinsock(const CWinsock&) = delete;
    CWinsock& operator=(const CWinsock&) = delete;

    bool Create();
    bool CreateSocket(int type, int protocol, int addressFamily);
    bool Connect(const std::string& host, std::uint16_t port);
    void Close();
    // Bytes received; 0 when nothing arrived in time; -1 on a socket error or
    // when the peer has closed the connection (PeerClosed tells which).
    virtual std::int32_t Receive(char* buffer, std::int32_t length, std::int32_t flags);
    // Bytes sent, or -1 on a socket error.
    virtual std::int32_t Send(const char* buffer, std::int32_t length, std::int32_t flags);

    bool IsConnected() const { return m_connected != 0; }
    bool HasSocket() const { return m_hSocket != winsock::INVALID_SOCKET; }
    bool PeerClosed() const { return m_peerClosed; }
    int LastError() const;
    std::int32_t WaitPeriod() const { return m_waitPeriod; }
    std::int32_t Attempts() const { return m_attempts; }

private:
    bool Usable() const;
    // Blocks until bytes are waiting or `ms` have passed: 1 bytes, 0 time up, -1 error or closed.
    int WaitForBytes(std::int32_t ms);

    CWinsockLib& m_lib;
    winsock::SOCKET m_hSocket = winsock::INVALID_SOCKET;
    const std::int32_t m_waitPeriod;
    const std::int32_t m_attempts;
    bool m_created = false;
    std::int32_t m_connected = 0;
    bool m_peerClosed = false;
};
