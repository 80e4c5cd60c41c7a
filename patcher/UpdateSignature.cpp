// The signature is checked by the system's CryptoAPI (RSA and SHA-256 from
// Windows XP SP3 on); this file only reads the block and hands the bytes over.
#include "UpdateSignature.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char kMagic[8] = {'N', 'U', 'V', 'P', 'S', 'I', 'G', '1'};
const size_t kTailSize = 4 * 4 + sizeof kMagic;
const size_t kLongestSignature = 16384 / 8;

class CryptProvider {
public:
    CryptProvider()
    {
        if (!CryptAcquireContextA(&handle_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
            handle_ = 0;
    }
    ~CryptProvider()
    {
        if (handle_)
            CryptReleaseContext(handle_, 0);
    }
    CryptProvider(const CryptProvider&) = delete;
    CryptProvider& operator=(const CryptProvider&) = delete;
    HCRYPTPROV get() const { return handle_; }

private:
    HCRYPTPROV handle_ = 0;
};

class CryptKey {
public:
    CryptKey() = default;
    ~CryptKey()
    {
        if (handle_)
            CryptDestroyKey(handle_);
    }
    CryptKey(const CryptKey&) = delete;
    CryptKey& operator=(const CryptKey&) = delete;
    HCRYPTKEY* out() { return &handle_; }
    HCRYPTKEY get() const { return handle_; }

private:
    HCRYPTKEY handle_ = 0;
};

class CryptHash {
public:
    CryptHash(HCRYPTPROV provider, ALG_ID algorithm)
    {
        if (!CryptCreateHash(provider, algorithm, 0, 0, &handle_))
            handle_ = 0;
    }
    ~CryptHash()
    {
        if (handle_)
            CryptDestroyHash(handle_);
    }
    CryptHash(const CryptHash&) = delete;
    CryptHash& operator=(const CryptHash&) = delete;
    HCRYPTHASH get() const { return handle_; }

private:
    HCRYPTHASH handle_ = 0;
};

// Memory the system allocated with LocalAlloc for a decoded structure.
class DecodedInfo {
public:
    DecodedInfo() = default;
    ~DecodedInfo() { LocalFree(info_); }
    DecodedInfo(const DecodedInfo&) = delete;
    DecodedInfo& operator=(const DecodedInfo&) = delete;
    CERT_PUBLIC_KEY_INFO** out() { return &info_; }
    CERT_PUBLIC_KEY_INFO* get() const { return info_; }

private:
    CERT_PUBLIC_KEY_INFO* info_ = nullptr;
};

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
    if (!CryptStringToBinaryA(pem.c_str(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                              nullptr))
        return false;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                              nullptr))
        return false;
    DecodedInfo info;
    DWORD infoSize = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der.data(), size, CRYPT_DECODE_ALLOC_FLAG,
                             nullptr, info.out(), &infoSize))
        return false;
    if (!info.get()->Algorithm.pszObjId || std::strcmp(info.get()->Algorithm.pszObjId, szOID_RSA_RSA) != 0)
        return false;
    return CryptImportPublicKeyInfo(provider, X509_ASN_ENCODING, info.get(), key.out());
}

bool readBlock(const uint8_t* bytes, size_t size, SignedUpdate& update)
{
    const uint8_t* tail = bytes + size - kTailSize;
    update.kind = UpdateKind(u32At(tail));
    update.build = u32At(tail + 4);
    update.archiveSize = u32At(tail + 8);
    update.signatureSize = u32At(tail + 12);
    return update.signatureSize > 0 && update.signatureSize <= kLongestSignature &&
           update.signatureSize <= size - kTailSize && update.archiveSize == size - kTailSize - update.signatureSize;
}

// CryptoAPI takes the signature little-endian: byte-reversed against the
// big-endian form the operator's tools write.
bool signatureVerifies(HCRYPTPROV provider, HCRYPTKEY key, const uint8_t* bytes, const SignedUpdate& update)
{
    uint8_t head[sizeof kMagic + 12];
    std::memcpy(head, kMagic, sizeof kMagic);
    putU32(head + 8, uint32_t(update.kind));
    putU32(head + 12, update.build);
    putU32(head + 16, uint32_t(update.archiveSize));
    CryptHash hash(provider, CALG_SHA_256);
    if (!hash.get() || !CryptHashData(hash.get(), head, sizeof head, 0) ||
        !CryptHashData(hash.get(), bytes, DWORD(update.archiveSize), 0))
        return false;
    const uint8_t* signature = bytes + update.archiveSize;
    std::vector<BYTE> reversed(signature, signature + update.signatureSize);
    std::reverse(reversed.begin(), reversed.end());
    return CryptVerifySignatureA(hash.get(), reversed.data(), DWORD(reversed.size()), key, nullptr, 0);
}

}  // namespace

UpdateVerdict checkSignedUpdate(const std::string& publicKeyPem, const uint8_t* bytes, size_t size,
                                UpdateKind expected, uint32_t installedBuild, SignedUpdate& update)
{
    if (size < kTailSize || std::memcmp(bytes + size - sizeof kMagic, kMagic, sizeof kMagic) != 0)
        return UpdateVerdict::notSigned;
    if (!readBlock(bytes, size, update))
        return UpdateVerdict::forged;
    CryptProvider provider;
    CryptKey key;
    if (!provider.get() || !importPublicKey(provider.get(), publicKeyPem, key))
        return UpdateVerdict::badKey;
    if (!signatureVerifies(provider.get(), key.get(), bytes, update))
        return UpdateVerdict::forged;
    if (update.kind != expected)
        return UpdateVerdict::wrongKind;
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
        std::snprintf(text, sizeof text, "The update is build %lu, not newer than build %lu. Nothing was changed.",
                      static_cast<unsigned long>(update.build), static_cast<unsigned long>(installedBuild));
        return text;
    case UpdateVerdict::badKey:
        return "The patcher's key cannot be read. Nothing was changed.";
    case UpdateVerdict::accepted:
        break;
    }
    return "";
}
