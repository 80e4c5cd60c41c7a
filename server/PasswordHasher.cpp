/*
 * Hash returns the encoded string that crypto_pwhash_str writes, which carries the salt and cost,
 * so Verify needs only that string and the password. Ready must succeed before either is used.
 */
#include "PasswordHasher.h"

#include <sodium.h>

namespace PasswordHasher {

bool Ready()
{
    return sodium_init() >= 0;
}

std::string Hash(const std::string& password)
{
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(encoded, password.data(), password.size(), kOpsLimit, kMemLimit) != 0)
        return std::string();
    return encoded;
}

bool Verify(const std::string& encodedHash, const std::string& password)
{
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace PasswordHasher
