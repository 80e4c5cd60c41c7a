// unace.dll taken the way the patcher takes it: loaded by name, its entry
// points looked up by name, run over archives written by other tools.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "AceLibrary.h"

namespace {

class Unace : public ::testing::Test {
protected:
    // Every test needs all five entry points, so a partial load stops the test here.
    void SetUp() override { ASSERT_EQ(library_.load("unace.dll"), 0); }

    // Every entry's name with the result of the operation on it.
    std::map<std::string, int> run(const char* archivePath, int operation, const char* destination)
    {
        ACE_OPEN_ARCHIVE_DATA open = {};
        open.ArcName = archivePath;
        open.OpenMode = ACE_OPEN_EXTRACT;
        AceHandle archive = library_.openArchive(&open);
        std::map<std::string, int> results;
        // A failed open yields a one-entry map holding the open result under "(open)".
        if (!archive) {
            results["(open)"] = int(open.OpenResult);
            return results;
        }
        ACE_HEADER_DATA header = {};
        // Reading stops at the first header that is not ACE_OK. Results are keyed by name, so a
        // repeated name would keep only its last result.
        while (library_.readHeader(archive, &header) == ACE_OK)
            results[header.FileName] = library_.processFile(archive, operation, destination);
        library_.closeArchive(archive);
        return results;
    }

    AceLibrary library_;
};

std::string contents(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const char* path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST_F(Unace, ExtractsStoredAndDeflatedEntriesOverOldFiles)
{
    CreateDirectoryA("good", nullptr);
    // The old text is longer than the new, so a leftover tail would show if the file were
    // overwritten in place instead of replaced.
    writeFile("good\\readme.txt", "old readme, longer than the new one\r\n");
    std::map<std::string, int> expected = {{"readme.txt", ACE_OK}, {"data/", ACE_OK}, {"data/big.bin", ACE_OK}};
    EXPECT_EQ(run("good.zip", ACE_EXTRACT, "good\\"), expected);

    EXPECT_EQ(contents("good\\readme.txt"), "new readme\r\n");
    std::string big;
    // 64 rounds of the bytes 0 to 255, 16,384 bytes in all.
    for (int i = 0; i < 64; ++i)
        for (int b = 0; b < 256; ++b)
            big += char(b);
    EXPECT_EQ(contents("good\\data\\big.bin"), big);
}

TEST_F(Unace, RefusesNamesOutsideTheDestinationAndExtractsTheRest)
{
    CreateDirectoryA("hostile", nullptr);
    std::map<std::string, int> expected = {{"../escape.txt", ACE_BAD_NAME},
                                           {"/absolute.txt", ACE_BAD_NAME},
                                           {"C:drive.txt", ACE_BAD_NAME},
                                           {"sub/../../up.txt", ACE_BAD_NAME},
                                           {"ok.txt", ACE_OK}};
    EXPECT_EQ(run("hostile.zip", ACE_EXTRACT, "hostile\\"), expected);

    EXPECT_EQ(contents("hostile\\ok.txt"), "payload of ok.txt");
    // Each escaping name would land outside hostile, in the working folder or above it, so none of
    // these paths may exist.
    for (const char* escaped : {"escape.txt", "up.txt", "drive.txt", "..\\escape.txt", "\\absolute.txt"})
        EXPECT_FALSE(exists(escaped)) << escaped;
}

TEST_F(Unace, DamagedEntryFailsItsTestAndLeavesTheOldFile)
{
    std::map<std::string, int> tested = {{"first.txt", ACE_OK}, {"second.txt", ACE_BAD_DATA}};
    // Testing with ".\\" as destination writes nothing and still finds second.txt damaged.
    EXPECT_EQ(run("corrupt.zip", ACE_TEST, ".\\"), tested);

    CreateDirectoryA("corrupt", nullptr);
    writeFile("corrupt\\second.txt", "installed");
    // Extraction gives the same results, and the damaged entry leaves both the installed file and
    // no .part file behind.
    EXPECT_EQ(run("corrupt.zip", ACE_EXTRACT, "corrupt\\"), tested);
    EXPECT_EQ(contents("corrupt\\second.txt"), "installed");
    EXPECT_FALSE(exists("corrupt\\second.txt.part"));
}

TEST_F(Unace, EntryClaimingMoreThanItsDataCanHoldIsBadData)
{
    std::map<std::string, int> expected = {{"claims.txt", ACE_BAD_DATA}, {"ok.txt", ACE_OK}};
    EXPECT_EQ(run("claims.zip", ACE_TEST, ".\\"), expected);

    CreateDirectoryA("claims", nullptr);
    EXPECT_EQ(run("claims.zip", ACE_EXTRACT, "claims\\"), expected);
    // The refused entry is not created at all, while the next entry still extracts.
    EXPECT_FALSE(exists("claims\\claims.txt"));
    EXPECT_EQ(contents("claims\\ok.txt"), "intact");
}

TEST_F(Unace, UnreadableArchivesDoNotOpen)
{
    // A truncated file and a path that does not exist both fail at open with ACE_BAD_ARCHIVE.
    for (const char* path : {"truncated.zip", "no such archive.zip"}) {
        std::map<std::string, int> expected = {{"(open)", ACE_BAD_ARCHIVE}};
        EXPECT_EQ(run(path, ACE_EXTRACT, ".\\"), expected) << path;
    }
}

// A missing library gives 1 because every entry point is then missing. kernel32.dll loads but
// lacks ACEOpenArchive, the first one looked up, so it also gives 1.
TEST(AceLibrary, NamesTheFirstMissingEntryPoint)
{
    AceLibrary missing;
    EXPECT_EQ(missing.load("no such library.dll"), 1);
    AceLibrary other;
    EXPECT_EQ(other.load("kernel32.dll"), 1);
}

TEST_F(Unace, ProcessingBeforeAHeaderIsRefused)
{
    ACE_OPEN_ARCHIVE_DATA open = {};
    open.ArcName = "good.zip";
    open.OpenMode = ACE_OPEN_EXTRACT;
    AceHandle archive = library_.openArchive(&open);
    ASSERT_NE(archive, nullptr);
    // No header has been read yet, so there is no current entry to process.
    EXPECT_EQ(library_.processFile(archive, ACE_EXTRACT, ".\\"), ACE_NO_ENTRY);
    library_.closeArchive(archive);
}
