// The patcher's check of a downloaded update: it must carry a signature made
// with the operator's key over the archive, what it updates and its build,
// and that build must be newer than the installed one. Window-free, so it
// can be tried on any bytes.
//
// A signed update is the archive followed by its signature block, integers
// little-endian (nuvpatchd sign writes it; docs/patcher.md):
//   archive (N bytes), signature (S bytes, RSA PKCS#1 v1.5 over SHA-256,
//   big-endian), u32 kind, u32 build, u32 N, u32 S, "NUVPSIG1"
// The signed message is "NUVPSIG1", kind, build, N, then the archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class UpdateKind : uint32_t { client = 1, patcher = 2 };

struct SignedUpdate {
    UpdateKind kind = UpdateKind::client;
    uint32_t build = 0;
    size_t archiveSize = 0;
    size_t signatureSize = 0;
};

enum class UpdateVerdict { accepted, notSigned, forged, wrongKind, notNewer, badKey };

// Accepted only when the signature verifies with `publicKeyPem` (a PEM
// "PUBLIC KEY"), the kind is `expected` and the build is above
// `installedBuild`. `update` describes the block once it could be read.
UpdateVerdict checkSignedUpdate(const std::string& publicKeyPem, const uint8_t* bytes, size_t size, UpdateKind expected,
                                uint32_t installedBuild, SignedUpdate& update);

// The status line for a refused update.
std::string refusalText(UpdateVerdict verdict, const SignedUpdate& update, uint32_t installedBuild);
