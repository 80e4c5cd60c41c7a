// nuvpatchd: the patch server. Hands one archive to every patcher that
// connects on 2670, each connection on a thread of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "Log.h"
#include "PatchChannel.h"
#include "UniqueFd.h"

namespace {

const char kUsage[] =
    "usage: nuvpatchd --archive FILE [--size N] [--patcher-build N]\n"
    "                 [--listen ADDR] [--port N]\n"
    "  --size           the size announced to patchers (default: the archive's)\n"
    "  --patcher-build  patchers below this build are told to update themselves\n";

bool ParseOptions(int argc, char** argv, std::map<std::string, std::string>& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0)
            return false;
        options[argv[i] + 2] = argv[i + 1];
    }
    return argc % 2 == 1 && options.count("archive");
}

std::string Option(const std::map<std::string, std::string>& options, const char* name, const char* fallback)
{
    auto found = options.find(name);
    return found == options.end() ? fallback : found->second;
}

UniqueFd Listen(const std::string& address, int port)
{
    UniqueFd listener(socket(AF_INET, SOCK_STREAM, 0));
    int on = 1;
    setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where = {};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
        bind(listener.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        listen(listener.Get(), 16) != 0)
        return UniqueFd();
    return listener;
}

void Serve(int fd, const PatchOffer& offer)
{
    UniqueFd connection(fd);
    std::string why;
    if (ServePatchConnection(connection.Get(), offer, why))
        LogLine("patch sent: %zu of %u bytes", std::min<size_t>(offer.archive.size(), offer.announcedSize),
                offer.announcedSize);
    else
        LogLine("patch not sent: %s", why.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::ifstream in(options["archive"], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nuvpatchd: cannot read %s\n", options["archive"].c_str());
        return 1;
    }
    PatchOffer offer;
    offer.archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    offer.announcedSize = uint32_t(std::stoul(Option(options, "size", std::to_string(offer.archive.size()).c_str())));
    offer.currentPatcherBuild = uint32_t(std::stoul(Option(options, "patcher-build", "0")));

    signal(SIGPIPE, SIG_IGN);
    UniqueFd listener = Listen(Option(options, "listen", "0.0.0.0"), std::atoi(Option(options, "port", "2670").c_str()));
    if (!listener.Valid()) {
        std::perror("nuvpatchd: listen");
        return 1;
    }
    LogLine("serving %zu bytes, announced as %u", offer.archive.size(), offer.announcedSize);
    for (;;) {
        int fd = accept(listener.Get(), nullptr, nullptr);
        if (fd >= 0)
            std::thread(Serve, fd, std::cref(offer)).detach();
    }
}
