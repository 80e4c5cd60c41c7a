// The handle owners: each closes what it holds exactly once, hands it on
// without closing, and a thread owner does not let go before the thread ends.
#include "OwnedSocket.h"
#include "ThreadJoin.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

bool IsOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
}

HANDLE NewEvent()
{
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

TEST(Owned, ResetClosesTheOldReleaseAndMoveHandOnWithoutClosing)
{
    HANDLE first = NewEvent();
    HANDLE second = NewEvent();
    OwnedHandle owner(first);
    owner.reset(second);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_EQ(owner.get(), second);

    OwnedHandle moved(std::move(owner));
    EXPECT_FALSE(owner.valid());
    EXPECT_TRUE(IsOpen(second));
    HANDLE released = moved.release();
    EXPECT_FALSE(moved);
    {
        OwnedHandle last(released);
        last = OwnedHandle(NewEvent());
        EXPECT_FALSE(IsOpen(released));  // the one it held, closed on assignment
    }
}

TEST(Owned, FileAndFindOwnersCountInvalidHandleValueAsNone)
{
    OwnedFile file;
    EXPECT_FALSE(file.valid());
    EXPECT_EQ(file.get(), INVALID_HANDLE_VALUE);
    WIN32_FIND_DATAA found;
    OwnedFind find(FindFirstFileA("no such file here.*", &found));
    EXPECT_FALSE(find);
    file.reset(
        CreateFileA("owned_test.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(file);
    file.reset();
    // Deleted on close: gone once the owner closed it.
    EXPECT_EQ(GetFileAttributesA("owned_test.tmp"), INVALID_FILE_ATTRIBUTES);
}

TEST(Owned, ASocketOwnerClosesItsSocket)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET raw = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(raw, INVALID_SOCKET);
    {
        OwnedSocket owner(raw);
        EXPECT_TRUE(owner.valid());
    }
    int type = 0;
    int length = sizeof type;
    EXPECT_EQ(getsockopt(raw, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    WSACleanup();
}

struct Worker {
    HANDLE go;
    std::atomic<bool> done{false};
};

DWORD WINAPI WaitThenFinish(void* parameter)
{
    auto* worker = static_cast<Worker*>(parameter);
    WaitForSingleObject(worker->go, INFINITE);
    Sleep(50);  // ends well after being let go, so a wait that does not join is seen
    worker->done = true;
    return 0;
}

TEST(Owned, AThreadOwnerJoinsTheThreadBeforeLettingGo)
{
    OwnedHandle go(NewEvent());
    Worker worker{go.get()};
    {
        OwnedThread thread(CreateThread(nullptr, 0, WaitThenFinish, &worker, 0, nullptr));
        ASSERT_TRUE(thread);
        SetEvent(go.get());
    }
    EXPECT_TRUE(worker.done);
}

struct Asker {
    HWND window;
    bool answered = false;
};

DWORD WINAPI AskTheWindow(void* parameter)
{
    auto* asker = static_cast<Asker*>(parameter);
    DWORD_PTR reply = 0;
    // Bounded only so that a join that does not answer fails instead of hanging.
    asker->answered = SendMessageTimeoutA(asker->window, WM_APP, 0, 0, SMTO_NORMAL, 10000, &reply) && reply == 42;
    return 0;
}

LRESULT CALLBACK Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_APP ? 42 : DefWindowProcA(window, message, wParam, lParam);
}

TEST(ThreadJoin, AWindowThreadAnswersWhatTheThreadSendsWhileWaiting)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Answer;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "OwnedTestAnswer";
    RegisterClassA(&windowClass);
    HWND window =
        CreateWindowA("OwnedTestAnswer", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    Asker asker{window};
    OwnedThread thread(CreateThread(nullptr, 0, AskTheWindow, &asker, 0, nullptr));
    ASSERT_TRUE(thread);
    JoinAnsweringSentMessages(thread);
    EXPECT_FALSE(thread);
    EXPECT_TRUE(asker.answered);
    DestroyWindow(window);
}

}  // namespace
