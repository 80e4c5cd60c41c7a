// Replays saved inputs through a fuzz harness without libFuzzer, so that the
// normal native tests keep every crash the fuzzers once found fixed. Takes
// files or folders; a ".hex" file holds the bytes as hex digits, with "#"
// lines for a note on what the input once broke.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool HexToBytes(const std::string& text, std::vector<uint8_t>& bytes)
{
    int high = -1;
    bool comment = false;
    for (char c : text) {
        if (c == '\n') {
            comment = false;
            continue;
        }
        if (comment || std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (c == '#') {
            comment = true;
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | nibble));
            high = -1;
        }
    }
    return high < 0;
}

bool Replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    if (file.extension() == ".hex") {
        if (!HexToBytes(text, bytes)) {
            std::fprintf(stderr, "%s: not hex\n", file.c_str());
            return false;
        }
    } else {
        bytes.assign(text.begin(), text.end());
    }
    // A copy of exactly the input's size, so that AddressSanitizer builds see
    // any read past its end.
    std::vector<uint8_t> exact(bytes);
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    bool sound = true;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::exists(path)) {
            files.push_back(path);
        }
        for (const auto& file : files) {
            sound = Replay(file) && sound;
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return sound ? 0 : 1;
}
