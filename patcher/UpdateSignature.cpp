// The signature is checked by the system's CryptoAPI (RSA and SHA-256 from
// Windows XP SP3 on); this file only reads the block and hands the bytes over.
#include "UpdateSignature.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Owned.h"

namespace {

// The last eight bytes of every signed update, and also the first eight bytes of the hashed
// message.
const char kMagic[8] = {'N', 'U', 'V', 'P', 'S', 'I', 'G', '1'};
// Four u32 fields plus the magic, 24 bytes at the end of the file.
const size_t kTailSize = 4 * 4 + sizeof kMagic;
// 16384 bits expressed in bytes: 2048.
const size_t kLongestSignature = 16384 / 8;

// CryptoAPI's handles in the words of Owned.h; 0 when absent.
struct CryptProviderTraits {
    using Handle = HCRYPTPROV;
    static Handle none() { return 0; }
    static void close(Handle handle) { CryptReleaseContext(handle, 0); }
};

struct CryptKeyTraits {
    using Handle = HCRYPTKEY;
    static Handle none() { return 0; }
    static void close(Handle handle) { CryptDestroyKey(handle); }
};

struct CryptHashTraits {
    using Handle = HCRYPTHASH;
    static Handle none() { return 0; }
    static void close(Handle handle) { CryptDestroyHash(handle); }
};

// A structure the system decoded into memory of its own (LocalAlloc).
struct DecodedKeyInfoTraits {
    using Handle = CERT_PUBLIC_KEY_INFO*;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { LocalFree(handle); }
};

using CryptProvider = Owned<CryptProviderTraits>;
using CryptKey = Owned<CryptKeyTraits>;
using CryptHash = Owned<CryptHashTraits>;
using DecodedKeyInfo = Owned<DecodedKeyInfoTraits>;

CryptProvider acquireProvider()
{
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT gives a provider with no key container, which is enough to import a
    // public key and verify. A failed acquire yields an empty handle, which checkSignedUpdate
    // reports as badKey.
    return CryptProvider(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) ? provider
                                                                                                              : 0);
}

CryptHash createHash(HCRYPTPROV provider, ALG_ID algorithm)
{
    HCRYPTHASH hash = 0;
    return CryptHash(CryptCreateHash(provider, algorithm, 0, 0, &hash) ? hash : 0);
}

// Little-endian read: the bytes 01 00 00 00 give 1.
uint32_t u32At(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void putU32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

bool importPublicKey(HCRYPTPROV provider, const std::string& pem, CryptKey& key)
{
    DWORD size = 0;
    // The first call only finds the decoded size. The second call fills the buffer and updates
    // size, and that size is what CryptDecodeObjectEx then receives.
    if (!CryptStringToBinaryA(pem.c_str(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                              nullptr))
        return false;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                              nullptr))
        return false;
    CERT_PUBLIC_KEY_INFO* decoded = nullptr;
    DWORD infoSize = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der.data(), size, CRYPT_DECODE_ALLOC_FLAG,
                             nullptr, &decoded, &infoSize))
        return false;
    const DecodedKeyInfo info(decoded);
    // Only an RSA key is accepted; any other algorithm identifier fails the import.
    if (!info.get()->Algorithm.pszObjId || std::strcmp(info.get()->Algorithm.pszObjId, szOID_RSA_RSA) != 0)
        return false;
    HCRYPTKEY imported = 0;
    if (!CryptImportPublicKeyInfo(provider, X509_ASN_ENCODING, info.get(), &imported))
        return false;
    key.reset(imported);
    return true;
}

bool readBlock(const uint8_t* bytes, size_t size, SignedUpdate& update)
{
    // The caller has already checked that size >= kTailSize, so tail points at the kind field, 24
    // bytes before the end.
    const uint8_t* tail = bytes + size - kTailSize;
    update.kind = UpdateKind(u32At(tail));
    update.build = u32At(tail + 4);
    update.archiveSize = u32At(tail + 8);
    update.signatureSize = u32At(tail + 12);
    // The parts must add up exactly, N + S + 24 == size. For a 1000-byte archive and a 256-byte
    // signature the file must be 1280 bytes. The checks on S come first, so the last subtraction
    // cannot wrap.
    return update.signatureSize > 0 && update.signatureSize <= kLongestSignature &&
           update.signatureSize <= size - kTailSize && update.archiveSize == size - kTailSize - update.signatureSize;
}

// CryptoAPI takes the signature little-endian: byte-reversed against the
// big-endian form the operator's tools write.
bool signatureVerifies(HCRYPTPROV provider, HCRYPTKEY key, const uint8_t* bytes, const SignedUpdate& update)
{
    // Rebuilds the signed prefix: the magic, then kind, build and N as little-endian u32 values,
    // 20 bytes in all.
    uint8_t head[sizeof kMagic + 12];
    std::memcpy(head, kMagic, sizeof kMagic);
    putU32(head + 8, uint32_t(update.kind));
    putU32(head + 12, update.build);
    putU32(head + 16, uint32_t(update.archiveSize));
    // The prefix and the archive are hashed as one stream, so a changed kind or build breaks the
    // signature just as a changed archive byte does.
    const CryptHash hash = createHash(provider, CALG_SHA_256);
    if (!hash || !CryptHashData(hash.get(), head, sizeof head, 0) ||
        !CryptHashData(hash.get(), bytes, DWORD(update.archiveSize), 0))
        return false;
    const uint8_t* signature = bytes + update.archiveSize;
    std::vector<BYTE> reversed(signature, signature + update.signatureSize);
    std::reverse(reversed.begin(), reversed.end());
    return CryptVerifySignatureA(hash.get(), reversed.data(), DWORD(reversed.size()), key, nullptr, 0);
}

}  // namespace

UpdateVerdict checkSignedUpdate(const std::string& publicKeyPem, const uint8_t* bytes, size_t size, UpdateKind expected,
                                uint32_t installedBuild, SignedUpdate& update)
{
    // Input without the magic at its end, including anything shorter than 24 bytes, is reported as
    // unsigned rather than forged.
    if (size < kTailSize || std::memcmp(bytes + size - sizeof kMagic, kMagic, sizeof kMagic) != 0)
        return UpdateVerdict::notSigned;
    if (!readBlock(bytes, size, update))
        return UpdateVerdict::forged;
    const CryptProvider provider = acquireProvider();
    CryptKey key;  // destroyed before its provider is released
    // An empty or unreadable PEM string gives badKey before any signature is checked.
    if (!provider || !importPublicKey(provider.get(), publicKeyPem, key))
        return UpdateVerdict::badKey;
    if (!signatureVerifies(provider.get(), key.get(), bytes, update))
        return UpdateVerdict::forged;
    // Kind and build are compared only after the signature holds, so an unsigned claim to a newer
    // build is reported as forged, not as notNewer.
    if (update.kind != expected)
        return UpdateVerdict::wrongKind;
    // An equal build is refused too: with build 41 installed, only 42 and above are accepted.
    if (update.build <= installedBuild)
        return UpdateVerdict::notNewer;
    return UpdateVerdict::accepted;
}

std::string refusalText(UpdateVerdict verdict, const SignedUpdate& update, uint32_t installedBuild)
{
    char text[160];
    switch (verdict) {
    case UpdateVerdict::notSigned:
        return "The update is not signed. Nothing was changed.";
    case UpdateVerdict::forged:
        return "The update's signature does not match. Nothing was changed.";
    case UpdateVerdict::wrongKind:
        return "The update is not meant for this program. Nothing was changed.";
    case UpdateVerdict::notNewer:
        // Both numbers are cast to unsigned long to match %lu; the 160-byte buffer fits the
        // sentence even with two 10-digit builds.
        std::snprintf(text, sizeof text, "The update is build %lu, not newer than build %lu. Nothing was changed.",
                      static_cast<unsigned long>(update.build), static_cast<unsigned long>(installedBuild));
        return text;
    case UpdateVerdict::badKey:
        return "The patcher's key cannot be read. Nothing was changed.";
    case UpdateVerdict::accepted:
        break;
    }
    // accepted has no refusal text, so it falls through to an empty string.
    return "";
}
