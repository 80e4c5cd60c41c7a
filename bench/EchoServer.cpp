// The benchmark's baseline: the least a server can do per connection on
// this machine (epoll, non-blocking sockets, every byte sent straight back).
// nuvd's figures are read against it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs for ever: one thread answers every client on a single level-triggered epoll, sending each
// chunk it reads straight back.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: echo_baseline PORT\n");
        return 2;
    }
    // Raises the soft descriptor limit to the hard one so that tens of thousands of held
    // connections fit; failures here are not checked.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // A send to a client that has already gone then returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[1])));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Listens on loopback only; the port comes from atoi, so text that is not a number gives port
    // 0.
    if (bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(listener, SOMAXCONN) != 0) {
        std::perror("echo_baseline");
        return 1;
    }
    int poller = epoll_create1(0);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener;
    epoll_ctl(poller, EPOLL_CTL_ADD, listener, &event);

    epoll_event ready[256];
    char buffer[16384];
    for (;;) {
        // A timeout of -1 blocks until something is ready; on an error count is -1 and the loop
        // below does nothing.
        int count = epoll_wait(poller, ready, 256, -1);
        for (int i = 0; i < count; ++i) {
            int fd = ready[i].data.fd;
            if (fd == listener) {
                int client;
                // The listener is non-blocking, so this drains every queued connection and stops
                // once accept4 fails.
                while ((client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0) {
                    // Small replies go out at once instead of waiting to be coalesced.
                    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    epoll_event added{};
                    added.events = EPOLLIN;
                    added.data.fd = client;
                    epoll_ctl(poller, EPOLL_CTL_ADD, client, &added);
                }
                continue;
            }
            // One read per wakeup; anything left in the socket keeps it ready, so the next
            // epoll_wait returns it again.
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                close(fd);
                continue;
            }
            // Replies are tiny; a full send buffer would mean a broken driver.
            send(fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
        }
    }
}
