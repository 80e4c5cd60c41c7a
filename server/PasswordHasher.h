// Salted, memory-hard password hashes (Argon2id through libsodium).
//
// Cost: two passes over 16 MiB, about 20 ms per hash here. The library's
// "interactive" preset (64 MiB) costs about 0.1 s, which would let a crowd
// reconnecting after a restart queue for minutes; 16 MiB keeps the hash
// memory-hard while a login costs a fifth of that. The parameters travel
// inside each stored hash, so raising them later only affects new hashes.
#pragma once

#include <string>

namespace PasswordHasher {

constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 16u << 20;

// Initialises libsodium; false when the library cannot be used.
bool Ready();
// The encoded hash, or an empty string when hashing failed (out of memory).
std::string Hash(const std::string& password);
bool Verify(const std::string& encodedHash, const std::string& password);

}  // namespace PasswordHasher
