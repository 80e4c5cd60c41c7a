// The server connection as NUV.EXE runs it, under Wine: ServerClient on a
// loopback connection whose far end the test plays as the server.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <string>

#include "ErrorReporter.h"
#include "MainWindowMessages.h"
#include "OwnedSocket.h"
#include "Program.h"
#include "RecvCounter.h"
#include "ServerClient.h"
#include "SettingsFile.h"
#include "TrayIcon.h"
#include "codes.h"
#include "conduit.h"
#include "frame.h"
#include "loopback.h"

namespace {

ServerClient* g_client = nullptr;

// Stands in for the main window: hands the server link's notices over.
LRESULT CALLBACK MainWindowStandIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NUV_SOCKET_EVENT && g_client)
        g_client->onSocketEvent(wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string Frame(uint16_t type, const std::string& payload)
{
    std::string wire(FRAME_HEADER_SIZE + payload.size(), '\0');
    wire.resize(EncodeFrame(type, payload.data(), static_cast<int>(payload.size()), &wire[0]));
    return wire;
}

class ServerClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartWinsock();
        DeleteFileA("NUV.ini");
        settings_ = std::make_unique<SettingsFile>("NUV");
        settings_->write("Server", "1", "127.0.0.1");
        Program::setErrors(&errors_);
        Program::setSettings(settings_.get());
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = MainWindowStandIn;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "NUVServerClientTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
        client_ = std::make_unique<ServerClient>(tray_);
        g_client = client_.get();
    }
    void TearDown() override
    {
        g_client = nullptr;
        client_.reset();
        DestroyWindow(window_);
        Program::setSettings(nullptr);
        Program::setErrors(nullptr);
    }

    // The client connected to the test's end, as after a connect the socket
    // layer made; the version check it sends first is read off.
    bool connectToServer()
    {
        OwnedSocket ours;
        if (!ConnectedPair(ours, server_) || !client_->connect())
            return false;
        const SOCKET socket = ours.get();
        client_->onConnectResult(DS_CONNECTED, static_cast<LPARAM>(ours.release()));
        if (WSAAsyncSelect(socket, window_, WM_NUV_SOCKET_EVENT, FD_READ | FD_WRITE | FD_CLOSE) != 0)
            return false;
        SetReceiveTimeout(server_.get());
        const std::string version = ReceiveExactly(server_.get(), FRAME_HEADER_SIZE + 4);
        return version.size() == FRAME_HEADER_SIZE + 4 && static_cast<uint8_t>(version[0]) == (SERVER_VERSION & 0xff);
    }

    ErrorReporter errors_;
    std::unique_ptr<SettingsFile> settings_;
    TrayIcon tray_;
    HWND window_ = nullptr;
    std::unique_ptr<ServerClient> client_;
    OwnedSocket server_;
};

// A read notice needs one recv: the socket layer notices again while bytes
// are left, and a second recv would only find the socket empty.
TEST_F(ServerClientTest, EachReadNoticeReadsTheSocketOnce)
{
    ASSERT_TRUE(CountRecvCalls(nullptr));
    ASSERT_TRUE(connectToServer());
    for (int messages : {1, 2, 3}) {
        std::string frames;
        for (int i = 0; i < messages; ++i)
            frames += Frame(SERVER_NOTE, std::string(8, 'n'));
        CountedRecv() = {};
        ASSERT_EQ(static_cast<int>(frames.size()),
                  send(server_.get(), frames.data(), static_cast<int>(frames.size()), 0));
        EXPECT_TRUE(PumpUntil([&] { return CountedRecv().bytes == static_cast<long>(frames.size()); })) << messages;
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(0, CountedRecv().emptyReads) << messages << ": recv calls that found nothing to read";
    }
}

}  // namespace
