// The data file wrapper on real files in the test's scratch folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "BinaryFile.h"

namespace {

// Makes `path` hold exactly `content`, since CreateAlways truncates an existing file; a failed
// ASSERT ends only this helper, so the caller goes on after it.
void createWith(const char* path, const std::string& content)
{
    BinaryFile file;
    ASSERT_TRUE(file.open(path, BinaryFile::Mode::CreateAlways));
    ASSERT_TRUE(file.write(content.data(), content.size()));
}

// Reads the file back through a second BinaryFile; a file that will not open reads as the marker
// "<missing>", which the mode cases expect for a file never created.
std::string contentOf(const char* path)
{
    BinaryFile file;
    if (!file.open(path, BinaryFile::Mode::OpenExisting))
        return "<missing>";
    std::string content(file.size(), '\0');
    // Shrinks to the count actually read, so a short read shows as a shorter string rather than as
    // trailing zero bytes.
    content.resize(file.read(&content[0], content.size()));
    return content;
}

}  // namespace

TEST(BinaryFile, WriteSeekAndReadBack)
{
    BinaryFile file;
    ASSERT_TRUE(file.open("roundtrip.dat", BinaryFile::Mode::CreateAlways));
    ASSERT_TRUE(file.write("0123456789", 10));
    EXPECT_EQ(file.size(), 10u);

    // After seek(4) the three bytes read are "456"; part keeps a fourth zero byte so EXPECT_STREQ
    // sees a terminated string.
    ASSERT_TRUE(file.seek(4));
    char part[4] = {};
    EXPECT_EQ(file.read(part, 3), 3u);
    EXPECT_STREQ(part, "456");

    // Reading past the end gives what is left, then nothing.
    ASSERT_TRUE(file.seek(8));
    char tail[8] = {};
    // Seeking to 8 of 10 bytes leaves 2 to read; the next read starts at the end and returns 0.
    EXPECT_EQ(file.read(tail, sizeof tail), 2u);
    EXPECT_EQ(file.read(tail, sizeof tail), 0u);

    ASSERT_TRUE(file.seek(2));
    // Writing at offset 2 overwrites "23" in place rather than inserting, which gives 01ab456789.
    ASSERT_TRUE(file.write("ab", 2));
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(contentOf("roundtrip.dat"), "01ab456789");
}

TEST(BinaryFile, ModesDecideWhatHappensToTheFile)
{
    struct Case {
        const char* name;
        bool exists;
        BinaryFile::Mode mode;
        bool opens;
        const char* content;  // afterwards
    } cases[] = {
        {"open existing", true, BinaryFile::Mode::OpenExisting, true, "old"},
        {"open missing", false, BinaryFile::Mode::OpenExisting, false, "<missing>"},
        {"open or create keeps", true, BinaryFile::Mode::OpenOrCreate, true, "old"},
        {"open or create makes", false, BinaryFile::Mode::OpenOrCreate, true, ""},
        {"create truncates", true, BinaryFile::Mode::CreateAlways, true, ""},
        {"create makes", false, BinaryFile::Mode::CreateAlways, true, ""},
        {"create new keeps the old one", true, BinaryFile::Mode::CreateNew, false, "old"},
        {"create new makes", false, BinaryFile::Mode::CreateNew, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* path = "mode.dat";
        // Every case starts from a fresh file, so one case's result never becomes the next one's
        // starting state.
        DeleteFileA(path);
        if (c.exists)
            createWith(path, "old");
        {
            // The block closes the file before contentOf opens it again, so the content check sees
            // the file as the open left it.
            BinaryFile file;
            EXPECT_EQ(file.open(path, c.mode), c.opens);
            EXPECT_EQ(file.isOpen(), c.opens);
        }
        EXPECT_EQ(contentOf(path), c.content);
    }
}

TEST(BinaryFile, TwoHandlesShareOneFile)
{
    BinaryFile writer;
    BinaryFile reader;
    ASSERT_TRUE(writer.open("shared.dat", BinaryFile::Mode::CreateAlways));
    ASSERT_TRUE(reader.open("shared.dat", BinaryFile::Mode::OpenExisting));

    ASSERT_TRUE(writer.write("abcd", 4));
    char seen[5] = {};
    // The reader sees the writer's bytes at once, with no close or flush between the write and the
    // read.
    EXPECT_EQ(reader.read(seen, 4), 4u);
    EXPECT_STREQ(seen, "abcd");

    ASSERT_TRUE(reader.seek(0));
    // The reader handle can write too: XY lands over ab, and the writer, rewound, reads XYcd.
    ASSERT_TRUE(reader.write("XY", 2));
    ASSERT_TRUE(writer.seek(0));
    EXPECT_EQ(writer.read(seen, 4), 4u);
    EXPECT_STREQ(seen, "XYcd");
}

TEST(BinaryFile, ClosedFileRefusesEverything)
{
    BinaryFile file;
    char byte = 0;
    EXPECT_EQ(file.read(&byte, 1), 0u);
    EXPECT_FALSE(file.write(&byte, 1));
    EXPECT_FALSE(file.seek(0));
    EXPECT_EQ(file.size(), 0u);
}

TEST(BinaryFile, OpeningAgainClosesTheFirstFile)
{
    createWith("first.dat", "1");
    BinaryFile file;
    ASSERT_TRUE(file.open("first.dat", BinaryFile::Mode::OpenExisting));
    ASSERT_TRUE(file.open("second.dat", BinaryFile::Mode::CreateAlways));
    // Our handles do not share deletion: a handle left open would make this fail.
    EXPECT_TRUE(DeleteFileA("first.dat"));
}

// Files the user may send or load but not change: read-only ones, and ones
// another program is writing while it keeps other writers out.
TEST(BinaryFile, ReadingOnlyOpensFilesThatCannotBeWritten)
{
    struct Case {
        const char* name;
        bool readOnlyAttribute;
        bool heldByWriter;
    } cases[] = {
        {"read-only file", true, false},
        {"file another program writes", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* path = "guarded.dat";
        // A read-only attribute left by the previous case would make DeleteFileA fail, so it is
        // cleared before deleting.
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path);
        createWith(path, "kept");
        HANDLE writer = INVALID_HANDLE_VALUE;
        if (c.heldByWriter) {
            // This handle shares only reading, so a second open succeeds only when it asks for
            // read access alone and lets another writer in; ReadExisting has to open that way.
            writer = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
            ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        }
        if (c.readOnlyAttribute)
            ASSERT_TRUE(SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY));

        {
            BinaryFile file;
            ASSERT_TRUE(file.open(path, BinaryFile::Mode::ReadExisting));
            char seen[5] = {};
            EXPECT_EQ(file.read(seen, 4), 4u);
            EXPECT_STREQ(seen, "kept");
            // A ReadExisting file refuses writes, so the content is still "kept" below.
            EXPECT_FALSE(file.write("X", 1));
        }

        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        // Cleared again so that contentOf, and the next case, find an ordinary file.
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(contentOf(path), "kept");
    }
}

// Whole reads hand back every byte, past the size of one read and with the
// zero bytes, into either container, and refuse a file that is not there.
TEST(BinaryFile, ReadWholeFileTakesEveryByte)
{
    // 12305 bytes, more than three 4096-byte reads; i * 7 wraps to zero at every multiple of 256,
    // so the data holds zero bytes beyond the first one.
    std::string large(3 * 4096 + 17, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    const struct {
        const char* path;
        std::string content;
    } cases[] = {
        {"whole-empty.dat", ""},
        {"whole-small.dat", std::string("a\0b", 3)},
        {"whole-large.dat", large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        createWith(c.path, c.content);
        // Both targets start non-empty ("old", five 1s), so a passing case shows the old content
        // was replaced, not appended to.
        std::string text = "old";
        ASSERT_TRUE(ReadWholeFile(c.path, &text));
        EXPECT_EQ(text, c.content);
        std::vector<uint8_t> bytes(5, 1);
        ASSERT_TRUE(ReadWholeFile(c.path, &bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content);
    }
    std::string untouched;
    EXPECT_FALSE(ReadWholeFile("whole-missing.dat", &untouched));
    std::vector<uint8_t> none;
    EXPECT_FALSE(ReadWholeFile("whole-missing.dat", &none));
}
