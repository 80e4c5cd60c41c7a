// nuvpatchd: the patch server. Hands one archive to every patcher that
// connects on 2670, each connection on a thread of its own within limits.
// Its keygen, sign and verify commands are the operator's tools for the
// signatures that patchers require.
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

#include "Log.h"
#include "PatchChannel.h"
#include "PatchService.h"
#include "PatchSigning.h"
#include "UniqueFd.h"
#include "codes.h"

namespace {

const char kUsage[] = "usage: nuvpatchd --archive FILE [--size N] [--patcher-build N]\n"
                      "                 [--listen ADDR] [--port N] [--max-connections N]\n"
                      "                 [--max-per-address N] [--timeout SECONDS]\n"
                      "       nuvpatchd keygen --private FILE --public FILE [--bits N]\n"
                      "       nuvpatchd sign --key PRIVATE --build N --archive ZIP --out FILE\n"
                      "                 [--kind client|patcher]\n"
                      "       nuvpatchd verify --key PUBLIC --archive FILE\n"
                      "  --size             the size announced to patchers (default: the archive's)\n"
                      "  --patcher-build    patchers below this build are told to update themselves\n"
                      "  --max-connections  patchers served at once (64); more are refused\n"
                      "  --max-per-address  of these from one address (4)\n"
                      "  --timeout          a patcher silent this long is dropped (30)\n";

using Options = std::map<std::string, std::string>;

// "--name value" pairs from `first` on; "archive" is required by the caller.
bool ParseOptions(int argc, char** argv, int first, Options& options)
{
    // Options come in pairs, so a trailing name with no value, or any name not starting with "--",
    // fails the whole parse; main then prints the usage. A name given twice keeps its later value.
    for (int i = first; i < argc; i += 2) {
        if (i + 1 >= argc || std::strncmp(argv[i], "--", 2) != 0)
            return false;
        // The key is stored without its leading "--", so "--port 2670" is kept as "port".
        options[argv[i] + 2] = argv[i + 1];
    }
    return true;
}

std::string Option(const Options& options, const char* name, const char* fallback)
{
    auto found = options.find(name);
    // An absent option gives `fallback`; a present one gives its text even when empty.
    return found == options.end() ? fallback : found->second;
}

// A whole number from `low` to `high`; false for anything else.
bool NumberOption(const Options& options, const char* name, unsigned long fallback, unsigned long low,
                  unsigned long high, unsigned long& value)
{
    auto found = options.find(name);
    if (found == options.end()) {
        value = fallback;
        return true;
    }
    // An absent option takes `fallback` without the range check. A present one must be all digits:
    // "12x" leaves `end` on 'x', "" is refused outright, and "-1" is refused by the '-' test
    // because strtoul would accept it and wrap it to a huge value.
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(found->second.c_str(), &end, 10);
    bool whole = !found->second.empty() && found->second[0] != '-' && *end == '\0' && errno == 0;
    // Out-of-range values are reported here, and every caller then returns 2 so that the usage
    // follows the message.
    if (!whole || value < low || value > high) {
        std::fprintf(stderr, "nuvpatchd: --%s must be a number from %lu to %lu\n", name, low, high);
        return false;
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nuvpatchd: cannot read %s\n", path.c_str());
        return false;
    }
    // Reads the whole file as raw bytes; an empty file yields an empty vector and still succeeds.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // If the file cannot be opened, the write and flush both fail, so one message covers open and
    // write errors alike.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (out.flush())
        return true;
    std::fprintf(stderr, "nuvpatchd: cannot write %s\n", path.c_str());
    return false;
}

// Exit status 1 is for failures after the arguments were accepted; 2 is kept for usage errors.
int Fail(const std::string& why)
{
    std::fprintf(stderr, "nuvpatchd: %s\n", why.c_str());
    return 1;
}

int KeygenCommand(const Options& options)
{
    unsigned long bits = 0;
    // Both key paths are required; the key size defaults to 3072 bits and must lie from 2048 to
    // 16384.
    if (!options.count("private") || !options.count("public") ||
        !NumberOption(options, "bits", 3072, 2048, 16384, bits))
        return 2;
    std::string why;
    if (!MakePatchKeyPair(options.at("private"), options.at("public"), int(bits), why))
        return Fail(why);
    std::printf("private key %s (keep it off the patch server), public key %s\n", options.at("private").c_str(),
                options.at("public").c_str());
    return 0;
}

int SignCommand(const Options& options)
{
    unsigned long build = 0;
    std::string kind = Option(options, "kind", "client");
    // "build" is checked for presence first because NumberOption would otherwise accept a missing
    // build as the fallback 0, skipping the range that starts at 1.
    if (!options.count("key") || !options.count("archive") || !options.count("out") || !options.count("build") ||
        !NumberOption(options, "build", 0, 1, UINT32_MAX, build) || (kind != "client" && kind != "patcher"))
        return 2;
    std::vector<uint8_t> archive, signedUpdate;
    std::string why;
    if (!ReadFile(options.at("archive"), archive))
        return 1;
    // The kind text was already limited to "client" or "patcher", so the conditional maps it
    // without a third case.
    if (!SignPatch(options.at("key"), kind == "client" ? PatchKind::client : PatchKind::patcher, uint32_t(build),
                   archive, signedUpdate, why))
        return Fail(why);
    if (!WriteFile(options.at("out"), signedUpdate))
        return 1;
    std::printf("signed %s update, build %lu: %s\n", kind.c_str(), build, options.at("out").c_str());
    return 0;
}

int VerifyCommand(const Options& options)
{
    if (!options.count("key") || !options.count("archive"))
        return 2;
    std::vector<uint8_t> signedUpdate;
    if (!ReadFile(options.at("archive"), signedUpdate))
        return 1;
    PatchSignatureBlock block;
    std::string why;
    // Here "archive" names the signed update, not a bare zip; the block filled in is what gets
    // printed below.
    if (!VerifyPatch(options.at("key"), signedUpdate, block, why))
        return Fail(options.at("archive") + ": " + why);
    std::printf("%s update, build %u, archive of %zu bytes: signature verifies\n",
                block.kind == PatchKind::client    ? "client"
                : block.kind == PatchKind::patcher ? "patcher"
                                                   : "unknown",
                block.build, block.archiveSize);
    return 0;
}

UniqueFd Listen(const std::string& address, int port)
{
    // SO_REUSEADDR lets a restarted server bind the port again while old connections linger in
    // TIME_WAIT.
    UniqueFd listener(socket(AF_INET, SOCK_STREAM, 0));
    int on = 1;
    setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where = {};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(port));
    // Only dotted IPv4 text is accepted; bad text, a failed bind or a failed listen all return an
    // invalid descriptor.
    if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
        bind(listener.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(listener.Get(), 16) != 0)
        return UniqueFd();
    return listener;
}

int ServeCommand(const Options& options)
{
    unsigned long port = 0, patcherBuild = 0, maxConnections = 0, maxPerAddress = 0, timeout = 0;
    PatchOffer offer;
    // A missing --archive is a usage error (2); an archive that cannot be read is a failure (1).
    if (!options.count("archive") || !ReadFile(options.at("archive"), offer.archive))
        return options.count("archive") ? 1 : 2;
    unsigned long size = 0;
    // --size defaults to the archive's real length but may announce a different size to patchers.
    if (!NumberOption(options, "size", offer.archive.size(), 0, UINT32_MAX, size) ||
        !NumberOption(options, "patcher-build", 0, 0, UINT32_MAX, patcherBuild) ||
        !NumberOption(options, "port", PORT_PATCH, 1, 65535, port) ||
        !NumberOption(options, "max-connections", 64, 1, 10000, maxConnections) ||
        !NumberOption(options, "max-per-address", 4, 1, 10000, maxPerAddress) ||
        !NumberOption(options, "timeout", 30, 1, 3600, timeout))
        return 2;
    offer.announcedSize = uint32_t(size);
    offer.currentPatcherBuild = uint32_t(patcherBuild);
    PatchLimits limits;
    limits.maxConnections = maxConnections;
    limits.maxPerAddress = maxPerAddress;
    limits.timeoutSeconds = int(timeout);

    // With SIGPIPE ignored, writing to a patcher that has hung up returns an error instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);
    UniqueFd listener = Listen(Option(options, "listen", "0.0.0.0"), int(port));
    if (!listener.Valid()) {
        std::perror("nuvpatchd: listen");
        return 1;
    }
    LogLine("serving %zu bytes, announced as %u; at most %zu patchers, %zu per address, %d s silence",
            offer.archive.size(), offer.announcedSize, limits.maxConnections, limits.maxPerAddress,
            limits.timeoutSeconds);
    PatchSignatureBlock block;
    std::string why;
    // An archive without a valid signature block is still served; the log only warns that patchers
    // will refuse it.
    if (!ReadSignatureBlock(offer.archive, block, why))
        LogLine("warning: %s is %s; patchers will refuse it (nuvpatchd sign)", options.at("archive").c_str(),
                why.c_str());
    // `listener` is declared before `service`, so the listening socket stays open until the
    // service is destroyed.
    PatchService service(offer, limits);
    service.Run(listener.Get());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // A first argument not starting with "--" names a command, and its options start at argv[2];
    // otherwise the server runs with options from argv[1]. Examples: "nuvpatchd --archive a.zip"
    // serves; "nuvpatchd sign --key k ..." signs.
    std::string command = argc > 1 && std::strncmp(argv[1], "--", 2) != 0 ? argv[1] : "";
    Options options;
    int result = 2;
    // An unknown command or a parse failure leaves `result` at 2, which prints the usage.
    if (ParseOptions(argc, argv, command.empty() ? 1 : 2, options)) {
        if (command.empty())
            result = ServeCommand(options);
        else if (command == "keygen")
            result = KeygenCommand(options);
        else if (command == "sign")
            result = SignCommand(options);
        else if (command == "verify")
            result = VerifyCommand(options);
    }
    if (result == 2)
        std::fputs(kUsage, stderr);
    return result;
}
