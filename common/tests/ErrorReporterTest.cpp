// The reports as the user sees them: real message boxes, found on screen,
// read and closed by a BoxCatcher; the debug line read back from the
// debugger output channel.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <string>

#include "BoxCatcher.h"
#include "ErrorReporter.h"
#include "SystemErrorText.h"
#include "winsock_errors.h"

namespace {

// An application-defined code (bit 29): the system has no text for it.
const DWORD codeWithoutText = 0x20001234;

// The catcher exists before the call, so every box the call shows is caught and closed; finish
// hands back what was seen.
std::vector<CaughtBox> boxesShownBy(const std::function<void()>& call)
{
    BoxCatcher catcher;
    call();
    return catcher.finish();
}

// What a debug output monitor receives: the buffer that OutputDebugStringA
// fills when a monitor has set up the named events and the shared section.
class DebugOutputMonitor {
public:
    // The events are auto-reset and start unsignalled; the 4096-byte section is what
    // OutputDebugStringA copies into, the writer's process id first, then the text.
    DebugOutputMonitor()
        : bufferReady_(CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY")),
          dataReady_(CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY")),
          section_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "DBWIN_BUFFER")),
          view_(static_cast<const char*>(MapViewOfFile(section_, FILE_MAP_READ, 0, 0, 4096)))
    {
        // Marks the buffer free; without this signal OutputDebugStringA would not write into the
        // section.
        SetEvent(bufferReady_);
    }
    ~DebugOutputMonitor()
    {
        UnmapViewOfFile(view_);
        CloseHandle(section_);
        CloseHandle(dataReady_);
        CloseHandle(bufferReady_);
    }
    DebugOutputMonitor(const DebugOutputMonitor&) = delete;
    DebugOutputMonitor& operator=(const DebugOutputMonitor&) = delete;

    // The text after the writer's process id, or empty when none came.
    std::string nextLine()
    {
        // nextLine never signals bufferReady_ again, so one monitor receives a single line; after
        // a five-second wait it gives an empty string.
        if (WaitForSingleObject(dataReady_, 5000) != WAIT_OBJECT_0)
            return std::string();
        // Skips the DWORD process id at the start of the buffer.
        return view_ + sizeof(DWORD);
    }

private:
    HANDLE bufferReady_;
    HANDLE dataReady_;
    HANDLE section_;
    const char* view_;
};

}  // namespace

TEST(SystemErrorText, KnownCodeEndsWithCodeOnOneLine)
{
    std::string text = systemErrorText(ERROR_FILE_NOT_FOUND);
    const std::string tail = " (EC:2)";
    // Longer than the tail, so some system text comes before " (EC:2)".
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The system text's trailing line break is gone.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

TEST(SystemErrorText, CodeWithoutSystemTextGivesNothing)
{
    // Empty, not just the code: without system text there is no " (EC:...)" either.
    EXPECT_EQ(systemErrorText(codeWithoutText), "");
}

TEST(ErrorReporter, EachServiceShowsItsTitleAndReturnsItsFlag)
{
    ErrorReporter reporter;
    struct Case {
        const char* service;
        std::function<bool()> call;
        const char* title;  // nullptr: no box
        bool result;
    } cases[] = {
        {"errorBox", [&] { return reporter.errorBox("e"); }, "NUV Error", false},
        {"winsockBox", [&] { return reporter.winsockBox("w"); }, "NUV Winsock Error", false},
        {"winsockBoxCode", [&] { return reporter.winsockBoxCode(10060, "w"); }, "NUV Winsock Error", false},
        {"noteBox", [&] { return reporter.noteBox("n"); }, "NUV", true},
        {"debugLog", [&] { return reporter.debugLog("d"); }, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        // Starts as the opposite of the expected flag, so the check cannot pass on the initial
        // value.
        bool result = !c.result;
        auto boxes = boxesShownBy([&] { result = c.call(); });
        EXPECT_EQ(result, c.result);
        // debugLog shows no box at all.
        if (!c.title) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.title);
    }
}

TEST(ErrorReporter, ErrorBoxAddsTheLastErrorAfterABlankLine)
{
    ErrorReporter reporter;
    auto boxes = boxesShownBy([&] {
        SetLastError(ERROR_FILE_NOT_FOUND);
        // SetLastError runs inside the caught call, just before errorBox reads it.
        reporter.errorBox("Cannot open %s (%d)", "list.dat", 7);
    });
    ASSERT_EQ(boxes.size(), 1u);
    const std::string head = "Cannot open list.dat (7)\n\n";
    const std::string& text = boxes[0].text;
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    std::string system = text.substr(head.size());
    EXPECT_EQ(system, systemErrorText(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(system.find_first_of("\r\n"), std::string::npos) << system;
}

TEST(ErrorReporter, ErrorBoxWithoutSystemTextEndsAfterTheBlankLine)
{
    ErrorReporter reporter;
    auto boxes = boxesShownBy([&] {
        SetLastError(codeWithoutText);
        reporter.errorBox("No text");
    });
    ASSERT_EQ(boxes.size(), 1u);
    // For a code without system text the message and the blank line stay, and nothing follows
    // them.
    EXPECT_EQ(boxes[0].text, "No text\n\n");
}

TEST(ErrorReporter, MessagesAreCutToTheirSpace)
{
    ErrorReporter reporter;
    // 1500 characters are cut to 999 in every kind of box.
    const std::string longText(1500, 'x');
    const std::string kept(999, 'x');
    auto boxes = boxesShownBy([&] {
        SetLastError(codeWithoutText);
        reporter.errorBox("%s", longText.c_str());
        reporter.noteBox("%s", longText.c_str());
        reporter.winsockBoxCode(10061, "%s", longText.c_str());
    });
    ASSERT_EQ(boxes.size(), 3u);
    // errorBox keeps its blank line after the cut text; noteBox adds nothing.
    EXPECT_EQ(boxes[0].text, kept + "\n\n");
    EXPECT_EQ(boxes[1].text, kept);
    EXPECT_EQ(boxes[2].text.compare(0, kept.size() + 2, kept + "\n\n"), 0);
    // The winsock text after the blank line holds no more of the cut message.
    EXPECT_EQ(boxes[2].text.find('x', kept.size()), std::string::npos);
}

TEST(ErrorReporter, WinsockBoxesShowTheSocketLayerTextAndCode)
{
    ErrorReporter reporter;
    struct Case {
        const char* form;
        std::function<void()> call;
        int code;
    } cases[] = {
        {"code passed in", [&] { reporter.winsockBoxCode(10061, "Connect to %s", "nuv"); }, 10061},
        {"current error",
         [&] {
             // 10054 is set as the current socket error, for winsockBox to pick up.
             WSASetLastError(10054);
             reporter.winsockBox("Connect to %s", "nuv");
         },
         10054},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        auto boxes = boxesShownBy(c.call);
        // Unlike systemErrorText, the winsock form has a space after "EC:".
        std::string expected =
            std::string("Connect to nuv\n\n") + WinsockErrorText(c.code) + " (EC: " + std::to_string(c.code) + ")";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, expected);
    }
}

TEST(ErrorReporter, DebugLogWritesTimeMessageAndSystemText)
{
    ErrorReporter reporter;
    DebugOutputMonitor monitor;
    // Set just before debugLog so its system text is the one for ERROR_FILE_NOT_FOUND.
    SetLastError(ERROR_FILE_NOT_FOUND);
    reporter.debugLog("Ping thread %s", "stopped");
    std::string line = monitor.nextLine();
    // "[HH:MM:SS] "
    ASSERT_GE(line.size(), 11u) << line;
    EXPECT_EQ(line[0], '[');
    // In "[HH:MM:SS]" the digits sit at 1-2, 4-5 and 7-8, the colons at 3 and 6.
    for (int at : {1, 2, 4, 5, 7, 8})
        EXPECT_TRUE(isdigit(static_cast<unsigned char>(line[at]))) << line;
    EXPECT_EQ(line[3], ':');
    EXPECT_EQ(line[6], ':');
    // Position 9 is the closing bracket; the system text follows " - " in brackets, and the line
    // ends in a newline.
    EXPECT_EQ(line.substr(9), "] Ping thread stopped - [" + systemErrorText(ERROR_FILE_NOT_FOUND) + "]\n");
}
