// Windows Sockets, loaded at run time from the sockets library beside the
// control's own library. The control is never linked against it.
#pragma once

#include "platform/wsock32/WinsockTypes.h"

#include <cstdint>
#include <string>

class CWinsockLib {
public:
    // Result codes besides those of WSAStartup.
    static constexpr std::int32_t ErrorModNotFound = 126;   // the library is missing
    static constexpr std::int32_t ErrorProcNotFound = 127;  // an entry point is missing
    static constexpr std::int32_t VersionNotSupported = winsock::WSAVERNOTSUPPORTED;

    // folder: where the sockets library is looked for; empty means the folder
    // of the module holding this code.
    explicit CWinsockLib(std::string folder = {});
    virtual ~CWinsockLib();
    CWinsockLib(const CWinsockLib&) = delete;
    CWinsockLib& operator=(const CWinsockLib&) = delete;

    // 0 when Windows Sockets is ready; otherwise an error code.
    virtual std::int32_t Load();
    bool IsLoaded() const { return m_hLib != nullptr; }
    // The file that Load opens.
    std::string LibraryPath() const;

    // The 27 entry points, in table order; all null until Load succeeded.
    winsock::accept_fn* accept = nullptr;
    winsock::htons_fn* htons = nullptr;
    winsock::inet_addr_fn* inet_addr = nullptr;
    winsock::closesocket_fn* closesocket = nullptr;
    winsock::getsockname_fn* getsockname = nullptr;
    winsock::getpeername_fn* getpeername = nullptr;
    winsock::ntohs_fn* ntohs = nullptr;
    winsock::inet_ntoa_fn* inet_ntoa = nullptr;
    winsock::WSAGetLastError_fn* WSAGetLastError = nullptr;
    winsock::WSASetLastError_fn* WSASetLastError = nullptr;
    winsock::WSAStartup_fn* WSAStartup = nullptr;
    winsock::WSACleanup_fn* WSACleanup = nullptr;
    winsock::htonl_fn* htonl = nullptr;
    winsock::socket_fn* socket = nullptr;
    winsock::gethostbyname_fn* gethostbyname = nullptr;
    winsock::recv_fn* recv = nullptr;
    winsock::send_fn* send = nullptr;
    winsock::WSAAsyncSelect_fn* WSAAsyncSelect = nullptr;
    winsock::recvfrom_fn* recvfrom = nullptr;
    winsock::sendto_fn* sendto = nullptr;
    winsock::connect_fn* connect = nullptr;
    winsock::bind_fn* bind = nullptr;
    winsock::setsockopt_fn* setsockopt = nullptr;
    winsock::getsockopt_fn* getsockopt = nullptr;
    winsock::ioctlsocket_fn* ioctlsocket = nullptr;
    winsock::listen_fn* listen = nullptr;
    winsock::shutdown_fn* shutdown = nullptr;

private:
    bool ResolveAll();
    void ClearEntries();

    void* m_hLib = nullptr;
    std::string m_folder;
};

// The process-wide loader.
CWinsockLib& WinsockLib();
// Load on the process-wide loader; 0 is success.
std::int32_t LoadWinsock();
