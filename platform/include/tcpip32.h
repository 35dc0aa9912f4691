/* The socket calls of the OS/2 TCP/IP stack that have no BSD equivalent,
 * provided on Linux by libtcpip32. The BSD calls themselves (socket, bind,
 * connect, select, recv, ...) are the system's own, with its constants;
 * what differs is the error numbering: the stack reports errors as
 * SOCBASEERR plus the BSD error number, whatever the system's errno is.
 */
#ifndef TCPIP32_H
#define TCPIP32_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SOCBASEERR = 10000,
    SOCEINTR = 10004,
    SOCEBADF = 10009,
    SOCEACCES = 10013,
    SOCEINVAL = 10022,
    SOCEMFILE = 10024,
    SOCEPIPE = 10032,
    SOCEWOULDBLOCK = 10035,
    SOCEINPROGRESS = 10036,
    SOCEALREADY = 10037,
    SOCENOTSOCK = 10038,
    SOCEADDRINUSE = 10048,
    SOCEADDRNOTAVAIL = 10049,
    SOCENETUNREACH = 10051,
    SOCECONNABORTED = 10053,
    SOCECONNRESET = 10054,
    SOCENOBUFS = 10055,
    SOCEISCONN = 10056,
    SOCENOTCONN = 10057,
    SOCETIMEDOUT = 10060,
    SOCECONNREFUSED = 10061,
    SOCEHOSTUNREACH = 10065,
    SOCEOS2ERR = 10100 /* an error with no number of its own */
};

/* Prepares the stack for this process; 0 when it is available. */
int sock_init(void);
/* Closes a socket: 0, or -1 with the error for sock_errno. */
int soclose(int socket);
/* The stack's number for the calling thread's last socket error (errno);
 * 0 when errno is 0. */
int sock_errno(void);
/* The stack's number for an error the system reported as a value, such as
 * the socket option SO_ERROR gives. */
int sock_errno_of(int error);
/* Waits for the sockets of the array: first noreads to read, then
 * nowrites to write, then noexcepts for exceptional conditions. timeout in
 * ms, -1 without limit. Returns the number of ready entries and sets every
 * entry that is not ready to -1; 0 on time-out; -1 on failure. */
int os2_select(int *sockets, int noreads, int nowrites, int noexcepts, long timeout);

#ifdef __cplusplus
}
#endif

#endif
