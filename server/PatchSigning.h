// The operator's side of signed updates: a key pair, and an archive signed
// together with the build it installs. Patchers hold the public key and
// install nothing whose signature does not verify.
//
// A signed update is the ZIP archive followed by its signature block, all
// integers little-endian:
//   archive bytes (N)
//   signature (S bytes, RSA PKCS#1 v1.5 over SHA-256, big-endian as OpenSSL
//              writes it)
//   u32 kind (1 client update, 2 patcher update), u32 build, u32 N, u32 S
//   "NUVPSIG1"
// The signed message is "NUVPSIG1", kind, build, N, then the archive, so the
// signature covers the bytes, what they update and the build they install.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PatchKind : uint32_t { client = 1, patcher = 2 };

// Writes a new RSA key pair as PEM: the private key readable by its owner
// only, the public key for building NUVPatch.exe. Never replaces a file.
bool MakePatchKeyPair(const std::string& privatePath, const std::string& publicPath, int bits, std::string& why);

// The archive followed by its signature block.
bool SignPatch(const std::string& privatePath, PatchKind kind, uint32_t build, const std::vector<uint8_t>& archive,
               std::vector<uint8_t>& signedUpdate, std::string& why);

struct PatchSignatureBlock {
    PatchKind kind = PatchKind::client;
    uint32_t build = 0;
    size_t archiveSize = 0;
    size_t signatureSize = 0;
};

// Reads the signature block at the end of a signed update without checking
// the signature; false with `why` when there is none or it does not fit.
bool ReadSignatureBlock(const std::vector<uint8_t>& signedUpdate, PatchSignatureBlock& block, std::string& why);

// Checks a signed update against a public key, as a patcher would; for
// operators to try a file before they serve it.
bool VerifyPatch(const std::string& publicPath, const std::vector<uint8_t>& signedUpdate, PatchSignatureBlock& block,
                 std::string& why);
