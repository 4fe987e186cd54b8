/* Stand-in sockets libraries that fail to load in one way each:
   VARIANT_MISSING leaves out "shutdown", VARIANT_OLD grants version 1.0,
   VARIANT_NOT_READY fails WSAStartup. No entry point is ever used past that. */
typedef struct {
    unsigned short wVersion;
    unsigned short wHighVersion;
} StartData;

#define STUB(name) int name(void) { return -1; }

STUB(accept) STUB(htons) STUB(inet_addr) STUB(closesocket) STUB(getsockname) STUB(getpeername)
STUB(ntohs) STUB(inet_ntoa) STUB(WSAGetLastError) STUB(WSASetLastError) STUB(htonl)
STUB(socket) STUB(gethostbyname) STUB(recv) STUB(send) STUB(WSAAsyncSelect) STUB(recvfrom)
STUB(sendto) STUB(connect) STUB(bind) STUB(setsockopt) STUB(getsockopt) STUB(ioctlsocket)
STUB(listen)
#ifndef VARIANT_MISSING
STUB(shutdown)
#endif

int cleanups = 0;
int WSACleanup(void) { return ++cleanups, 0; }

int WSAStartup(unsigned short requested, StartData* data)
{
    (void)requested;
#ifdef VARIANT_NOT_READY
    (void)data;
    return 10091;
#else
    data->wVersion = 0x0001;
    data->wHighVersion = 0x0001;
    return 0;
#endif
}
