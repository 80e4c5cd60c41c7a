// Keys and signed updates made by nuvpatchd, checked against the openssl
// command as an outside judge, and refused when anything in them is changed.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PatchSigning.h"
#include "TestServer.h"

namespace {

// The whole file is read in binary; a file that cannot be opened yields an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream writes and closes the file by the end of the statement.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int RunCommand(const std::string& command)
{
    // Output is discarded, so only the shell status of std::system is checked, and 0 means
    // success.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    // Reads little-endian: bytes 04 03 02 01 give 0x01020304. The last byte is widened to uint32_t
    // because a promoted int shifted left by 24 could not hold a top bit of 1.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

class PatchSigning : public testing::Test {
protected:
    // Two 2048-bit pairs, a and b, are made once for the whole suite. They sit in a static
    // TempDirectory that TearDownTestSuite deletes.
    static void SetUpTestSuite()
    {
        keys = new TempDirectory;
        std::string why;
        ASSERT_TRUE(MakePatchKeyPair(keys->File("a.key"), keys->File("a.pub"), 2048, why)) << why;
        ASSERT_TRUE(MakePatchKeyPair(keys->File("b.key"), keys->File("b.pub"), 2048, why)) << why;
    }
    static void TearDownTestSuite() { delete keys; }

    // SignPatch over the fixed 11-byte archive. A failure is recorded, and the test still gets
    // back whatever `update` holds.
    std::vector<uint8_t> Signed(const char* key, PatchKind kind, uint32_t build)
    {
        std::vector<uint8_t> update;
        std::string why;
        EXPECT_TRUE(SignPatch(keys->File(key), kind, build, archive, update, why)) << why;
        return update;
    }

    static TempDirectory* keys;
    const std::vector<uint8_t> archive = {'P', 'K', 3, 4, 'a', 'r', 'c', 'h', 'i', 'v', 'e'};
};
TempDirectory* PatchSigning::keys = nullptr;

}  // namespace

// The private key must have mode 0600, and the public key must be PEM. openssl pkey -check then
// judges the private key.
TEST_F(PatchSigning, KeyPairIsPemPrivateToItsOwnerAndNeverOverwritten)
{
    struct stat info;
    ASSERT_EQ(stat(keys->File("a.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadText(keys->File("a.pub")).rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
    EXPECT_EQ(RunCommand("openssl pkey -in " + keys->File("a.key") + " -check -noout"), 0);

    std::string before = ReadText(keys->File("a.key")), why;
    // An existing private-key path is refused, named in `why`, and left unchanged; a 1024-bit
    // request is refused as well.
    EXPECT_FALSE(MakePatchKeyPair(keys->File("a.key"), keys->File("new.pub"), 2048, why));
    EXPECT_NE(why.find("a.key"), std::string::npos) << why;
    EXPECT_EQ(ReadText(keys->File("a.key")), before);
    EXPECT_FALSE(MakePatchKeyPair(keys->File("c.key"), keys->File("c.pub"), 1024, why)) << "a weak key";
}

TEST_F(PatchSigning, SignatureBlockLayoutAndTheOpensslVerdict)
{
    // The expected layout is the archive (n = 11), the 256-byte signature, and a 24-byte trailer.
    // The trailer holds the kind (2 for patcher), the build, n, the signature size, and the 8-byte
    // tag. That gives 291 bytes, with the trailer starting at 267.
    std::vector<uint8_t> update = Signed("a.key", PatchKind::patcher, 0x01020304);
    const size_t n = archive.size(), s = 256;  // a 2048-bit signature
    ASSERT_EQ(update.size(), n + s + 24);
    EXPECT_TRUE(std::equal(archive.begin(), archive.end(), update.begin()));
    EXPECT_EQ(U32At(update, n + s), 2u);
    EXPECT_EQ(U32At(update, n + s + 4), 0x01020304u);
    EXPECT_EQ(U32At(update, n + s + 8), n);
    EXPECT_EQ(U32At(update, n + s + 12), s);
    EXPECT_EQ(std::string(update.end() - 8, update.end()), "NUVPSIG1");

    // The signed message, built by hand, verified by the openssl command.
    std::vector<uint8_t> message = {'N', 'U', 'V', 'P', 'S', 'I', 'G',        '1', 2, 0,
                                    0,   0,   4,   3,   2,   1,   uint8_t(n), 0,   0, 0};
    // The signed message is the tag, then kind, build and archive size as little-endian 32-bit
    // values, then the archive. So all of these are covered by the signature.
    message.insert(message.end(), archive.begin(), archive.end());
    TempDirectory dir;
    WriteBytes(dir.File("message"), message);
    WriteBytes(dir.File("signature"), std::vector<uint8_t>(update.begin() + n, update.begin() + n + s));
    // The signature is checked as RSA over a SHA-256 digest of the message, with key a's public
    // half.
    std::string verify = "openssl dgst -sha256 -verify " + keys->File("a.pub") + " -signature " + dir.File("signature");
    EXPECT_EQ(RunCommand(verify + " " + dir.File("message")), 0);
    // Byte 12 is the low byte of the build, so 0x04 becomes 0x05, and a changed build must fail
    // verification.
    message[12] ^= 1;  // another build
    WriteBytes(dir.File("message"), message);
    EXPECT_NE(RunCommand(verify + " " + dir.File("message")), 0);
}

TEST_F(PatchSigning, VerifyRefusesEveryChange)
{
    const std::vector<uint8_t> good = Signed("a.key", PatchKind::client, 154);
    // `tail` is where the 24-byte trailer starts: 11 + 256 = 267.
    const size_t tail = good.size() - 24;
    struct Case {
        const char* name;
        std::vector<uint8_t> update;
        const char* why;
    } cases[] = {
        {"unsigned", archive, "not signed"},
        {"bit flipped in the archive", good, "signature does not verify"},
        {"bit flipped in the signature", good, "signature does not verify"},
        {"relabelled with a newer build", good, "signature does not verify"},
        {"relabelled as a patcher update", good, "signature does not verify"},
        {"signed with another key", Signed("b.key", PatchKind::client, 154), "signature does not verify"},
        {"signature longer than the file", good, "signature block does not fit the file"},
        {"archive size off by one", good, "signature block does not fit the file"},
    };
    cases[1].update[2] ^= 0x10;
    // Offset 111 lies inside the signature, which spans 11 to 266.
    cases[2].update[archive.size() + 100] ^= 0x01;
    PutU32(cases[3].update, tail + 4, 155);
    // Kind 2 is the patcher value seen in the layout test, so this relabels a client update.
    PutU32(cases[4].update, tail, 2);
    // A huge signature size and an archive size of 12 instead of 11 each make the trailer disagree
    // with the file length.
    PutU32(cases[6].update, tail + 12, 0xFFFFFFF0);
    PutU32(cases[7].update, tail + 8, uint32_t(archive.size() + 1));

    PatchSignatureBlock block;
    std::string why;
    ASSERT_TRUE(VerifyPatch(keys->File("a.pub"), good, block, why)) << why;
    EXPECT_EQ(block.build, 154u);
    EXPECT_EQ(block.kind, PatchKind::client);
    for (const Case& c : cases) {
        // Clearing `why` makes each comparison see only that case's message.
        why.clear();
        EXPECT_FALSE(VerifyPatch(keys->File("a.pub"), c.update, block, why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

// Each subcommand of the built program is run through the shell. The signed file must verify with
// its own key, and must not verify with key a. An unsigned archive is refused, and so is a build
// of -1.
TEST_F(PatchSigning, CommandsSignAndVerifyFiles)
{
    TempDirectory dir;
    WriteBytes(dir.File("update.zip"), archive);
    const std::string program = NUVPATCHD_PROGRAM;
    EXPECT_EQ(
        RunCommand(program + " keygen --private " + dir.File("k") + " --public " + dir.File("k.pub") + " --bits 2048"),
        0);
    EXPECT_EQ(RunCommand(program + " sign --key " + dir.File("k") + " --build 154 --archive " + dir.File("update.zip") +
                         " --out " + dir.File("signed")),
              0);
    EXPECT_EQ(RunCommand(program + " verify --key " + dir.File("k.pub") + " --archive " + dir.File("signed")), 0);
    EXPECT_NE(RunCommand(program + " verify --key " + keys->File("a.pub") + " --archive " + dir.File("signed")), 0);
    EXPECT_NE(RunCommand(program + " verify --key " + dir.File("k.pub") + " --archive " + dir.File("update.zip")), 0);
    EXPECT_NE(RunCommand(program + " sign --key " + dir.File("k") + " --build -1 --archive " + dir.File("update.zip") +
                         " --out " + dir.File("other")),
              0);
}
