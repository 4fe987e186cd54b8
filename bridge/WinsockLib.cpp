#include "bridge/WinsockLib.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

const char* const LibraryName = "libwsock32.so";

// The folder of the module (shared library or program) that holds this code.
std::string ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname)
        return ".";
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

CWinsockLib::CWinsockLib(std::string folder)
    : m_folder(std::move(folder))
{
}

CWinsockLib::~CWinsockLib()
{
    // At the end the sockets are cleaned up; the library itself stays mapped.
    if (m_hLib && WSACleanup)
        WSACleanup();
}

std::string CWinsockLib::LibraryPath() const
{
    return (m_folder.empty() ? ownFolder() : m_folder) + "/" + LibraryName;
}

std::int32_t CWinsockLib::Load()
{
    if (m_hLib)
        return 0;
    // Nothing here raises a message box for a missing file: dlopen only reports.
    m_hLib = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hLib)
        return ErrorModNotFound;
    if (!ResolveAll()) {
        dlclose(m_hLib);
        m_hLib = nullptr;
        ClearEntries();
        return ErrorProcNotFound;
    }
    winsock::WSADATA data{};
    const int rc = WSAStartup(winsock::makeWord(1, 1), &data);
    if (rc != 0) {
        // A failed start leaves nothing loaded, so the next Load tries again.
        dlclose(m_hLib);
        m_hLib = nullptr;
        ClearEntries();
        return rc;
    }
    if (winsock::lowByte(data.wVersion) != 1 || winsock::highByte(data.wVersion) != 1) {
        WSACleanup();
        dlclose(m_hLib);
        m_hLib = nullptr;
        ClearEntries();
        return VersionNotSupported;
    }
    return 0;
}

bool CWinsockLib::ResolveAll()
{
    // In table order; the first name that does not resolve ends the load.
    // A name counts only when the library itself defines it: dlsym would also find the
    // C library's socket functions of the same names among its dependencies.
    link_map* map = nullptr;
    if (dlinfo(m_hLib, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return false;
    auto take = [this, map](auto*& fn, const char* name) {
        void* address = dlsym(m_hLib, name);
        Dl_info info{};
        if (!address || dladdr(address, &info) == 0 || !info.dli_fname || std::strcmp(info.dli_fname, map->l_name) != 0)
            address = nullptr;
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(address);
        return fn != nullptr;
    };
    return take(accept, "accept") && take(htons, "htons") && take(inet_addr, "inet_addr")
        && take(closesocket, "closesocket") && take(getsockname, "getsockname")
        && take(getpeername, "getpeername") && take(ntohs, "ntohs") && take(inet_ntoa, "inet_ntoa")
        && take(WSAGetLastError, "WSAGetLastError") && take(WSASetLastError, "WSASetLastError")
        && take(WSAStartup, "WSAStartup") && take(WSACleanup, "WSACleanup") && take(htonl, "htonl")
        && take(socket, "socket") && take(gethostbyname, "gethostbyname") && take(recv, "recv")
        && take(send, "send") && take(WSAAsyncSelect, "WSAAsyncSelect") && take(recvfrom, "recvfrom")
        && take(sendto, "sendto") && take(connect, "connect") && take(bind, "bind")
        && take(setsockopt, "setsockopt") && take(getsockopt, "getsockopt")
        && take(ioctlsocket, "ioctlsocket") && take(listen, "listen") && take(shutdown, "shutdown");
}

void CWinsockLib::ClearEntries()
{
    accept = nullptr; htons = nullptr; inet_addr = nullptr; closesocket = nullptr;
    getsockname = nullptr; getpeername = nullptr; ntohs = nullptr; inet_ntoa = nullptr;
    WSAGetLastError = nullptr; WSASetLastError = nullptr; WSAStartup = nullptr;
    WSACleanup = nullptr; htonl = nullptr; socket = nullptr; gethostbyname = nullptr;
    recv = nullptr; send = nullptr; WSAAsyncSelect = nullptr; recvfrom = nullptr;
    sendto = nullptr; connect = nullptr; bind = nullptr; setsockopt = nullptr;
    getsockopt = nullptr; ioctlsocket = nullptr; listen = nullptr; shutdown = nullptr;
}

CWinsockLib& WinsockLib()
{
    static CWinsockLib lib;
    return lib;
}

std::int32_t LoadWinsock()
{
    return WinsockLib().Load();
}
