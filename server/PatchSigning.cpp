// Keys and signatures through OpenSSL's EVP interface; nothing here computes
// a digest or a signature itself.
#include "PatchSigning.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// These are the last eight bytes of a signed update and the first eight of the signed message
// head. ReadSignatureBlock tests for them to tell a signed file.
const char kMagic[8] = {'N', 'U', 'V', 'P', 'S', 'I', 'G', '1'};
// The tail holds kind, build, archive size and signature size as little-endian 32-bit values, then
// kMagic: 16 + 8 = 24 bytes.
const size_t kTailSize = 4 * 4 + sizeof kMagic;

// These deleters let unique_ptr free OpenSSL objects and close files on every early return.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, ContextFree>;
using File = std::unique_ptr<FILE, FileClose>;

// Takes the oldest queued OpenSSL error. With none queued, the text is just `what`.
std::string OpenSslError(const char* what)
{
    unsigned long code = ERR_get_error();
    char text[256] = "";
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    return std::string(what) + (code ? ": " : "") + text;
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

uint32_t U32At(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The signed message is this head followed by the archive, which binds kind, build and size to the
// signature: changing any of them in the tail makes verification fail. The head is 8 + 3 × 4 = 20
// bytes.
std::vector<uint8_t> MessageHead(PatchKind kind, uint32_t build, size_t archiveSize)
{
    std::vector<uint8_t> head(kMagic, kMagic + sizeof kMagic);
    AppendU32(head, uint32_t(kind));
    AppendU32(head, build);
    AppendU32(head, uint32_t(archiveSize));
    return head;
}

// A new file only, so that a key is never overwritten by mistake.
File CreateNew(const std::string& path, mode_t mode, std::string& why)
{
    // O_EXCL makes open fail with EEXIST when the path exists, and why reports that. The mode
    // applies only to a newly created file, less the umask bits.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0) {
        why = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return File(fdopen(fd, "w"));
}

Key ReadKey(const std::string& path, bool isPrivate, std::string& why)
{
    File file(std::fopen(path.c_str(), "r"));
    if (!file) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    Key key(isPrivate ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr)
                      : PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr));
    // A key of any type other than RSA is refused.
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) {
        why = OpenSslError((path + " holds no RSA " + (isPrivate ? "private" : "public") + " key").c_str());
        return nullptr;
    }
    return key;
}

}  // namespace

bool MakePatchKeyPair(const std::string& privatePath, const std::string& publicPath, int bits, std::string& why)
{
    if (bits < 2048 || bits > 16384) {
        why = "key size must be from 2048 to 16384 bits";
        return false;
    }
    // With "RSA", EVP_PKEY_Q_keygen takes the bit count as its extra argument.
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(bits)));
    if (!key) {
        why = OpenSslError("key generation failed");
        return false;
    }
    // The private key file is created with mode 0600 and synced to disk before the public file,
    // which has mode 0644, is written.
    File privateFile = CreateNew(privatePath, 0600, why);
    if (!privateFile)
        return false;
    if (!PEM_write_PrivateKey(privateFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        std::fflush(privateFile.get()) != 0 || fsync(fileno(privateFile.get())) != 0) {
        why = OpenSslError(("cannot write " + privatePath).c_str());
        return false;
    }
    File publicFile = CreateNew(publicPath, 0644, why);
    if (!publicFile)
        return false;
    if (!PEM_write_PUBKEY(publicFile.get(), key.get()) || std::fflush(publicFile.get()) != 0) {
        why = OpenSslError(("cannot write " + publicPath).c_str());
        return false;
    }
    return true;
}

bool SignPatch(const std::string& privatePath, PatchKind kind, uint32_t build, const std::vector<uint8_t>& archive,
               std::vector<uint8_t>& signedUpdate, std::string& why)
{
    // Keeps the size within uint32_t for the head and tail fields; for example, a 3 GiB archive is
    // refused.
    if (archive.size() > UINT32_MAX / 2) {
        why = "archive too large";
        return false;
    }
    Key key = ReadKey(privatePath, true, why);
    if (!key)
        return false;
    std::vector<uint8_t> head = MessageHead(kind, build, archive.size());
    DigestContext context(EVP_MD_CTX_new());
    size_t size = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSignUpdate(context.get(), head.data(), head.size()) != 1 ||
        EVP_DigestSignUpdate(context.get(), archive.data(), archive.size()) != 1 ||
        EVP_DigestSignFinal(context.get(), nullptr, &size) != 1) {
        why = OpenSslError("signing failed");
        return false;
    }
    // The first DigestSignFinal, given a null buffer, only reports the largest possible signature
    // size. The second writes the signature and may lower size, hence the resize.
    std::vector<uint8_t> signature(size);
    if (EVP_DigestSignFinal(context.get(), signature.data(), &size) != 1) {
        why = OpenSslError("signing failed");
        return false;
    }
    signature.resize(size);
    // The output is the archive, then the signature, then the 24-byte tail. For example, 1000
    // archive bytes with the 256-byte signature of a 2048-bit key make 1280 bytes.
    signedUpdate = archive;
    signedUpdate.insert(signedUpdate.end(), signature.begin(), signature.end());
    AppendU32(signedUpdate, uint32_t(kind));
    AppendU32(signedUpdate, build);
    AppendU32(signedUpdate, uint32_t(archive.size()));
    AppendU32(signedUpdate, uint32_t(signature.size()));
    signedUpdate.insert(signedUpdate.end(), kMagic, kMagic + sizeof kMagic);
    return true;
}

bool ReadSignatureBlock(const std::vector<uint8_t>& signedUpdate, PatchSignatureBlock& block, std::string& why)
{
    const size_t total = signedUpdate.size();
    // A file shorter than the tail, or one not ending in kMagic, is taken as unsigned.
    if (total < kTailSize || std::memcmp(signedUpdate.data() + total - sizeof kMagic, kMagic, sizeof kMagic) != 0) {
        why = "not signed";
        return false;
    }
    const uint8_t* tail = signedUpdate.data() + total - kTailSize;
    block.kind = PatchKind(U32At(tail));
    block.build = U32At(tail + 4);
    block.archiveSize = U32At(tail + 8);
    block.signatureSize = U32At(tail + 12);
    // The sizes must tile the file exactly. With 1280 bytes, signatureSize 256 must be at most
    // 1256, and archiveSize must be 1280 − 24 − 256 = 1000. Checking signatureSize first keeps the
    // subtraction from wrapping.
    if (block.signatureSize > total - kTailSize || block.archiveSize != total - kTailSize - block.signatureSize) {
        why = "signature block does not fit the file";
        return false;
    }
    return true;
}

bool VerifyPatch(const std::string& publicPath, const std::vector<uint8_t>& signedUpdate, PatchSignatureBlock& block,
                 std::string& why)
{
    if (!ReadSignatureBlock(signedUpdate, block, why))
        return false;
    Key key = ReadKey(publicPath, false, why);
    if (!key)
        return false;
    // The head is rebuilt from the tail's values, so a tail altered after signing is verified
    // against a different message and fails.
    std::vector<uint8_t> head = MessageHead(block.kind, block.build, block.archiveSize);
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestVerifyUpdate(context.get(), head.data(), head.size()) != 1 ||
        EVP_DigestVerifyUpdate(context.get(), signedUpdate.data(), block.archiveSize) != 1 ||
        EVP_DigestVerifyFinal(context.get(), signedUpdate.data() + block.archiveSize, block.signatureSize) != 1) {
        // Clears this failure's queued errors so that a later OpenSslError does not report them.
        ERR_clear_error();
        why = "signature does not verify";
        return false;
    }
    return true;
}
