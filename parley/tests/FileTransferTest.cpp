// File offers and transfers over real loopback connections: both sides in
// this process, or one side facing a scripted peer that sends what a sound
// client never would. Modal dialogs are worked from a helper thread.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "BlockWindow.h"
#include "BoxCatcher.h"
#include "FileListFormat.h"
#include "FileTexts.h"
#include "FileWire.h"
#include "ParleyRes.h"
#include "ChatRig.h"
#include "client_records.h"
#include "codes.h"
#include "facade.h"
#include "parley.h"
#include "TestThread.h"

namespace {

const uint32_t ALICE = 1001;  // the sender, this client's user
const uint32_t BOB = 2002;    // the contact offered the files
void* const EVENT = reinterpret_cast<void*>(0xF11E);
const char DESCRIPTION[] = "Maps for tonight";

std::string CurrentFolder()
{
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    return std::string(folder) + "\\";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteSetting(const char* key, const std::string& value)
{
    WritePrivateProfileStringA("Xfer", key, value.c_str(), (CurrentFolder() + "NUV.ini").c_str());
}

void Click(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string Item(HWND dialog, int id)
{
    return TextOf(GetDlgItem(dialog, id));
}

// The next transfer message, past the focus notices of the typing box,
// which come and go with the test desktop's activation.
bool NextFileFrame(SOCKET socket, uint16_t* type, std::string* payload = nullptr)
{
    std::string ignored;
    std::string* into = payload ? payload : &ignored;
    do {
        if (!ReceiveFrame(socket, type, into))
            return false;
    } while (*type == PEER_AWAY || *type == PEER_BACK);
    return true;
}

// Works one modal dialog of this process, found by its title, from a
// thread of its own while the test thread sits in the dialog's loop.
class DialogHand {
public:
    DialogHand(const char* title, std::function<void(HWND)> act)
        : title_(title), act_(std::move(act)), thread_([this] { Run(); })
    {
    }
    ~DialogHand()
    {
        stop_ = true;
        thread_.join();
    }
    bool Done() const { return done_; }

private:
    void Run()
    {
        while (!stop_ && !done_) {
            if (HWND dialog = FindWindowA("#32770", title_.c_str())) {
                if (IsWindowVisible(dialog)) {
                    Sleep(200);  // let it finish setting itself up
                    act_(dialog);
                    done_ = true;
                }
            }
            Sleep(20);
        }
    }

    std::string title_;
    std::function<void(HWND)> act_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    TestThread thread_;
};

// A file dialog answered with a full path.
std::function<void(HWND)> Choose(const std::string& path)
{
    return [path](HWND dialog) {
        for (int box : {0x47c, 0x480})  // the name box of either dialog style
            SetDlgItemTextA(dialog, box, path.c_str());
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
}

std::function<void(HWND)> Press(int id)
{
    return [id](HWND dialog) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
}

void CloseFileWindows();

class FileTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountReleases();
        ASSERT_TRUE(ListenForPeers(listener_));
        source_ = CurrentFolder() + "outbox\\";
        CreateDirectoryA(source_.c_str(), nullptr);
        std::mt19937 random(7);
        std::string noise(1536 * 1024 + 17, '\0');
        for (char& byte : noise)
            byte = static_cast<char>(random());
        files_ = {{"empty.dat", ""}, {"exact.dat", std::string(FILE_BLOCK_SIZE, 'e')}, {"noise.bin", noise}};
        std::string list;  // LF only: every path must still load
        for (const auto& file : files_) {
            WriteFile(source_ + file.first, file.second);
            list += source_ + file.first + "\n";
        }
        WriteFile(source_ + "start.txt", list);
        DeleteFileA((CurrentFolder() + "NUV.ini").c_str());
        WriteSetting("SAdd", "1");
        WriteSetting("SLoad", "1");
        WriteSetting("LastListPath", source_);
        WriteSetting("LastListFile", "start.txt");
        saveFolder_ = CurrentFolder() + "Received Files\\Alice\\";
        for (const auto& file : files_)
            DeleteFileA((saveFolder_ + file.first).c_str());
    }

    void TearDown() override
    {
        CloseFileWindows();
        // A test may make the sources read-only; the next one writes them anew.
        for (const std::string& path : Sources())
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // The receiver accepts while one side cannot open its file: the other side
    // is told, the failing one shows one error box that starts with `error`,
    // and both transfer windows stay for the user to read.
    void ExpectAcceptEndsInFileError(HWND receiver, const std::string& error)
    {
        BoxCatcher boxes;
        Click(receiver, IDB_GOTF_ACCEPT);
        EXPECT_TRUE(PumpUntil([] { return TakeNotice("The remote user had a file error.\r\n\r\nTransfer aborted."); }));
        PumpFor(300);
        const std::vector<CaughtBox> caught = boxes.finish();
        ASSERT_EQ(1u, caught.size());
        EXPECT_EQ("NUV Error", caught[0].title);
        EXPECT_EQ(0u, caught[0].text.find(error)) << caught[0].text;
        EXPECT_EQ(2, CountOwnWindows("NUVFile"));
    }

    // The files offered and the list that names them.
    std::vector<std::string> Sources() const
    {
        std::vector<std::string> paths = {source_ + "start.txt"};
        for (const auto& file : files_)
            paths.push_back(source_ + file.first);
        return paths;
    }

    // Alice's send-files dialog with the start-up list loaded.
    HWND OpenSender()
    {
        DC_SendFiles(MakeUser(BOB, "Bob", "127.0.0.1"), ALICE, nullptr);
        HWND dialog = FindOwnWindow("NUVSendFile");
        if (dialog)
            PumpUntil([&] { return Item(dialog, IDT_FILES_COUNT) == "3 Files"; });
        return dialog;
    }

    // Sends the offer and shows it on Bob's side; returns his dialog.
    HWND OfferToBob(HWND sender, OwnedSocket& connection)
    {
        return SendOffer(sender, connection) ? ShowOffer(connection.release()) : nullptr;
    }

    // Presses Send and takes the connection and its event block as Bob would.
    bool SendOffer(HWND sender, OwnedSocket& connection)
    {
        SetDlgItemTextA(sender, IDE_FILES_DESCRIPTION, DESCRIPTION);
        Click(sender, IDB_SEND_SEND);
        return ReceiveOffer(connection);
    }

    // Takes the connection of an offer sent and its event block as Bob would.
    bool ReceiveOffer(OwnedSocket& connection)
    {
        if (!AcceptPeer(listener_, connection))
            return false;
        block_ = ReceivePumping(connection.get(), sizeof(EventHeader));
        if (block_.size() != sizeof(EventHeader))
            return false;
        uint16_t length;
        std::memcpy(&length, block_.data() + 2, sizeof length);
        block_ += ReceivePumping(connection.get(), length);
        return block_.size() == sizeof(EventHeader) + length;
    }

    HWND ShowOffer(SOCKET socket)
    {
        GOT_CHAT_INFO_STRUCT info = {};
        info.user = MakeUser(ALICE, nick_.c_str(), "127.0.0.1");
        info.ownNumber = BOB;
        info.socket = socket;
        offeredSocket_ = socket;
        info.eventData = &block_[0];
        DC_ShowFile(&info, EVENT);
        return FindOwnWindow("NUVGotFile");
    }

    // Alice played by the test: her offer shown to Bob and accepted there.
    HWND ScriptedOffer(OwnedSocket& alice, const char* nick = "Alice", uint32_t total = 6, uint32_t count = 2)
    {
        HWND receiver = ShowScriptedOffer(alice, nick, total, count);
        if (!receiver)
            return nullptr;
        Click(receiver, IDB_GOTF_ACCEPT);
        uint16_t type = 0;
        return NextFileFrame(alice.get(), &type, &acceptPayload_) && type == PEER_FILE_ACCEPT ? receiver : nullptr;
    }

    // Alice's offer shown to Bob, not yet answered.
    HWND ShowScriptedOffer(OwnedSocket& alice, const char* nick, uint32_t total, uint32_t count)
    {
        OwnedSocket bob;
        if (!ConnectedPair(alice, bob))
            return nullptr;
        nick_ = nick;
        EventHeader header = {};
        header.type = PEER_FILE_OFFER;
        const std::string payload = BuildOfferPayload(total, count, "", offerWindow_);
        header.length = static_cast<uint16_t>(payload.size());
        header.sender = ALICE;
        block_ = std::string(reinterpret_cast<const char*>(&header), sizeof header) + payload;
        return ShowOffer(bob.release());
    }

    // Bob played by the test: he accepts Alice's offer; her transfer window.
    HWND ScriptedAccept(OwnedSocket& bob, const std::string& acceptPayload = std::string())
    {
        HWND sender = OpenSender();
        if (!sender || !SendOffer(sender, bob) || !SendAll(bob.get(), Frame(PEER_FILE_ACCEPT, acceptPayload)))
            return nullptr;
        PumpUntil([] { return FindOwnWindow("NUVFile") != nullptr; });
        return FindOwnWindow("NUVFile", "[NUV] Sending files to Bob");
    }

    OwnedSocket listener_;
    std::string source_;
    std::string saveFolder_;
    std::vector<std::pair<std::string, std::string>> files_;
    std::string block_;
    std::string nick_ = "Alice";
    bool offerWindow_ = false;               // the scripted Alice offers the windowed exchange
    std::string acceptPayload_;              // what Bob's accept carried
    SOCKET offeredSocket_ = INVALID_SOCKET;  // the connection handed to Bob's offer dialog
};

struct HandleCloser {
    explicit HandleCloser(HANDLE handle) : handle(handle) {}
    HandleCloser(HandleCloser&& other) noexcept : handle(other.handle) { other.handle = INVALID_HANDLE_VALUE; }
    HandleCloser(const HandleCloser&) = delete;
    ~HandleCloser()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    HANDLE handle;
};

FindData DataNamed(const char* name, uint32_t size)
{
    FindData data = {};
    WriteLe32(data.bytes + FIND_SIZE_LOW_OFFSET, size);
    std::strncpy(data.bytes + FIND_NAME_OFFSET, name, FIND_NAME_SIZE - 1);
    return data;
}

std::string Setting(const std::string& key)
{
    char value[MAX_PATH] = {};
    GetPrivateProfileStringA("Xfer", key.c_str(), "<none>", value, sizeof value, (CurrentFolder() + "NUV.ini").c_str());
    return value;
}

// Frames until `wanted` comes, or false when the connection closes first
// (the frames seen go to *seen).
bool AwaitFrame(SOCKET socket, uint16_t wanted, std::vector<uint16_t>* seen = nullptr)
{
    uint16_t type = 0;
    while (NextFileFrame(socket, &type)) {
        if (seen)
            seen->push_back(type);
        if (type == wanted)
            return true;
    }
    return false;
}

void CloseFileWindows()
{
    for (const char* name : {"NUVSendFile", "NUVGotFile", "NUVFile", "NUVFileDone"})
        while (HWND window = FindOwnWindow(name))
            SendMessageA(window, WM_CLOSE, 0, 0);
    CloseAllNotices();
}

TEST_F(FileTransferTest, OfferedFilesArriveWholeAndBothSidesEndAsTold)
{
    HWND sender = OpenSender();
    ASSERT_TRUE(sender);
    EXPECT_EQ(FormatSize(1536 * 1024 + 17 + FILE_BLOCK_SIZE, SizeMode::Plain), Item(sender, IDT_FILES_TOTAL));
    OwnedSocket connection;
    HWND receiver = OfferToBob(sender, connection);
    ASSERT_TRUE(receiver);

    OfferSummary offer;
    ASSERT_TRUE(ParseOfferBlock(block_.data(), block_.size(), &offer));
    EXPECT_EQ(3u, offer.fileCount);
    EXPECT_EQ(1536u * 1024 + 17 + FILE_BLOCK_SIZE, offer.totalBytes);
    EXPECT_EQ(DESCRIPTION, offer.description);
    EXPECT_EQ("(NUV) Files offered by: (1001)", TextOf(receiver));
    EXPECT_EQ("3 Files", Item(receiver, IDT_FILES_COUNT));
    EXPECT_EQ(saveFolder_, Item(receiver, IDT_GOTF_FOLDER));
    EXPECT_EQ(DESCRIPTION, BoxText(GetDlgItem(receiver, IDE_FILES_DESCRIPTION)));

    Click(receiver, IDB_GOTF_LIST);
    HWND list = GetDlgItem(receiver, IDL_FILES_QUEUE);
    EXPECT_TRUE(
        PumpUntil([&] { return ListView_GetItemCount(list) == 3 && Item(receiver, IDT_FILES_STATUS) == "Ready."; }));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(receiver, IDB_GOTF_LIST)));
    Click(receiver, IDB_GOTF_LIST);  // a second request is never sent
    PumpFor(200);
    EXPECT_EQ(3, ListView_GetItemCount(list));
    EXPECT_EQ("Done Sending. Waiting for reply...", Item(sender, IDT_FILES_STATUS));

    Click(receiver, IDB_GOTF_ACCEPT);
    EXPECT_EQ(1, ReleaseCount(EVENT));
    EXPECT_TRUE(PumpUntil([] { return FindOwnWindow("NUVFileDone") != nullptr; }, 120000));
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("All Files Sent."); }));
    for (const auto& file : files_)
        EXPECT_TRUE(ReadFile(saveFolder_ + file.first) == file.second) << file.first;
    HWND sending = FindOwnWindow("NUVFile", "[NUV] Sending files to Bob");
    HWND receiving = FindOwnWindow("NUVFile", "[NUV] Recieving files from Alice");
    ASSERT_TRUE(sending && receiving);
    EXPECT_EQ("Leave", Item(sending, IDCANCEL));
    EXPECT_EQ("Leave", Item(receiving, IDCANCEL));
    EXPECT_EQ("3/3", Item(receiving, IDT_XFER_FILE_NUMBER));
    EXPECT_EQ("0 bytes", Item(receiving, IDT_XFER_BYTES_LEFT));
    EXPECT_EQ(saveFolder_, Item(FindOwnWindow("NUVFileDone"), IDT_DONE_FOLDER));
    EXPECT_FALSE(FindOwnWindow("NUVSendFile"));
    EXPECT_FALSE(FindOwnWindow("NUVGotFile"));
}

// Files the user may read but not change, held open by a program that keeps
// other writers out: their list loads and they are sent.
TEST_F(FileTransferTest, ReadOnlySourcesLoadAndArriveWhole)
{
    std::vector<HandleCloser> writers;
    for (const std::string& path : Sources()) {
        writers.emplace_back(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(writers.back().handle, INVALID_HANDLE_VALUE) << path;
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) << path;
    }
    BoxCatcher boxes;
    HWND sender = OpenSender();
    ASSERT_TRUE(sender);
    EXPECT_EQ("3 Files", Item(sender, IDT_FILES_COUNT));
    OwnedSocket connection;
    HWND receiver = OfferToBob(sender, connection);
    ASSERT_TRUE(receiver);
    Click(receiver, IDB_GOTF_ACCEPT);
    EXPECT_TRUE(PumpUntil([] { return FindOwnWindow("NUVFileDone") != nullptr; }, 120000));
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("All Files Sent."); }));
    for (const auto& file : files_)
        EXPECT_TRUE(ReadFile(saveFolder_ + file.first) == file.second) << file.first;
    for (const CaughtBox& box : boxes.finish())
        ADD_FAILURE() << box.title << ": " << box.text;
}

// Tab in the description goes to Send, and Ctrl+Enter there offers the
// files as Send does; neither key reaches the description.
TEST_F(FileTransferTest, TabAndCtrlEnterInTheDescriptionServeTheSendButton)
{
    HWND sender = OpenSender();
    ASSERT_TRUE(sender);
    EXPECT_TRUE(TabThenCtrlEnter(sender, IDE_FILES_DESCRIPTION, IDB_SEND_SEND, DESCRIPTION));
    OwnedSocket connection;
    ASSERT_TRUE(ReceiveOffer(connection));
    HWND receiver = ShowOffer(connection.release());
    ASSERT_TRUE(receiver);
    EXPECT_EQ(DESCRIPTION, BoxText(GetDlgItem(receiver, IDE_FILES_DESCRIPTION)));
}

TEST_F(FileTransferTest, DeclineClosesBothDialogs)
{
    HWND sender = OpenSender();
    ASSERT_TRUE(sender);
    OwnedSocket connection;
    HWND receiver = OfferToBob(sender, connection);
    ASSERT_TRUE(receiver);
    Click(receiver, IDCANCEL);
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("Your file transfer was declined."); }));
    EXPECT_FALSE(FindOwnWindow("NUVSendFile"));
    EXPECT_FALSE(FindOwnWindow("NUVGotFile"));
    EXPECT_EQ(1, ReleaseCount(EVENT));
}

TEST_F(FileTransferTest, ReceiverThatCannotCreateAFileStopsTheTransfer)
{
    const std::string missing = CurrentFolder() + "no such folder\\";
    WriteSetting("Alice", missing);
    HWND sender = OpenSender();
    ASSERT_TRUE(sender);
    OwnedSocket connection;
    HWND receiver = OfferToBob(sender, connection);
    ASSERT_TRUE(receiver);
    ExpectAcceptEndsInFileError(receiver, "Could not create file. (" + missing + "empty.dat)\n\n");
    EXPECT_FALSE(FindOwnWindow("NUVFileDone"));
}

// A source gone between offer and transfer: the receiver is told instead of
// waiting for its data for ever.
TEST_F(FileTransferTest, SenderThatCannotOpenAFileStopsTheReceiverToo)
{
    HWND sender = OpenSender();
    ASSERT_TRUE(sender);
    OwnedSocket connection;
    HWND receiver = OfferToBob(sender, connection);
    ASSERT_TRUE(receiver);
    const std::string gone = source_ + "exact.dat";
    ASSERT_TRUE(DeleteFileA(gone.c_str()));
    // Only the receiver can show the notice here: the sender is told nothing.
    ExpectAcceptEndsInFileError(receiver, "Could not open file. (" + gone + ")\n\n");
}

TEST_F(FileTransferTest, SenderLeavingMidTransferIsReportedAndThePartStays)
{
    OwnedSocket alice;
    HWND receiver = ScriptedOffer(alice, "Alice", 3 * FILE_BLOCK_SIZE, 1);
    ASSERT_TRUE(receiver);
    FindData data = {};
    WriteLe32(data.bytes + FIND_SIZE_LOW_OFFSET, 3 * FILE_BLOCK_SIZE);
    std::strcpy(data.bytes + FIND_NAME_OFFSET, "part.bin");
    SendAll(alice.get(), Frame(PEER_FILE_INFO, BuildStartPayload(3 * FILE_BLOCK_SIZE, 1, data)));
    uint16_t type = 0;
    ASSERT_TRUE(NextFileFrame(alice.get(), &type));
    EXPECT_EQ(PEER_FILE_HEADER, type);
    SendAll(alice.get(), Frame(PEER_FILE_BLOCK, std::string(FILE_BLOCK_SIZE, 'p')));
    ASSERT_TRUE(NextFileFrame(alice.get(), &type));
    EXPECT_EQ(PEER_FILE_BLOCK, type);
    alice.reset();

    HWND receiving = FindOwnWindow("NUVFile", "[NUV] Recieving files from Alice");
    ASSERT_TRUE(receiving);
    EXPECT_TRUE(PumpUntil([&] { return Item(receiving, IDT_XFER_STATUS) == "Alice (User Disconnected)"; }));
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("Other party has closed connection."); }));
    EXPECT_TRUE(IsWindow(receiving));
    EXPECT_EQ(std::string(FILE_BLOCK_SIZE, 'p'), ReadFile(saveFolder_ + "part.bin"));
    EXPECT_FALSE(FindOwnWindow("NUVFileDone"));
}

TEST_F(FileTransferTest, ReceiverLeavingMidTransferIsReportedToTheSender)
{
    OwnedSocket bob;
    HWND sending = ScriptedAccept(bob);
    ASSERT_TRUE(sending);
    uint16_t type = 0;
    std::string payload;
    ASSERT_TRUE(NextFileFrame(bob.get(), &type, &payload));
    EXPECT_EQ(PEER_FILE_INFO, type);
    EXPECT_EQ(START_PAYLOAD_SIZE, payload.size());
    SendAll(bob.get(), Frame(PEER_FILE_HEADER));
    ASSERT_TRUE(NextFileFrame(bob.get(), &type, &payload));
    EXPECT_EQ(PEER_FILE_LAST, type);  // the empty file
    bob.reset();
    EXPECT_TRUE(PumpUntil([&] { return Item(sending, IDT_XFER_STATUS) == "Bob (User Disconnected)"; }));
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("Other party has closed connection."); }));
    EXPECT_TRUE(IsWindow(sending));
}

TEST_F(FileTransferTest, NamesFromThePeerStayInsideTheSaveFolder)
{
    OwnedSocket alice;
    HWND receiver = ScriptedOffer(alice);
    ASSERT_TRUE(receiver);
    const std::string parent = CurrentFolder() + "Received Files\\evil.txt";
    DeleteFileA(parent.c_str());
    uint16_t type = 0;

    FindData data = {};
    WriteLe32(data.bytes + FIND_SIZE_LOW_OFFSET, 3);
    std::strcpy(data.bytes + FIND_NAME_OFFSET, "..\\evil.txt");
    SendAll(alice.get(), Frame(PEER_FILE_INFO, BuildStartPayload(6, 2, data)));
    ASSERT_TRUE(NextFileFrame(alice.get(), &type));
    EXPECT_EQ(PEER_FILE_HEADER, type);
    SendAll(alice.get(), Frame(PEER_FILE_LAST, "abc"));
    ASSERT_TRUE(NextFileFrame(alice.get(), &type));
    EXPECT_EQ(PEER_FILE_LAST, type);
    const std::string cleaned =
        "Alice sent a file name with a folder in it (..\\evil.txt). It is saved as evil.txt in " + saveFolder_ + ".";
    EXPECT_TRUE(PumpUntil([&] { return TakeNotice(cleaned.c_str()); })) << cleaned;

    std::strcpy(data.bytes + FIND_NAME_OFFSET, "..");
    SendAll(alice.get(), Frame(PEER_FILE_HEADER, std::string(data.bytes, FIND_DATA_SIZE)));
    ASSERT_TRUE(NextFileFrame(alice.get(), &type));
    EXPECT_EQ(PEER_FILE_SKIP, type);
    // One notice window per transfer: the second news goes to the status line.
    HWND receiving = FindOwnWindow("NUVFile", "[NUV] Recieving files from Alice");
    EXPECT_EQ("Alice sent a file name that cannot be saved safely (..). The file is skipped.",
              Item(receiving, IDT_XFER_STATUS));
    EXPECT_FALSE(TakeNotice("Alice sent a file name that cannot be saved safely (..). The file is skipped."));
    SendAll(alice.get(), Frame(PEER_ALL_SENT));
    EXPECT_TRUE(PumpUntil([] { return FindOwnWindow("NUVFileDone") != nullptr; }));

    EXPECT_EQ("abc", ReadFile(saveFolder_ + "evil.txt"));
    EXPECT_FALSE(Exists(parent));
}

TEST_F(FileTransferTest, QflListRoundTripsInBothChoiceModes)
{
    HWND sender = OpenSender();
    ASSERT_TRUE(sender);
    const std::string qfl = source_ + "saved.QFL";
    DeleteFileA(qfl.c_str());
    SetDlgItemTextA(sender, IDE_FILES_DESCRIPTION, DESCRIPTION);
    {
        DialogHand hand("Save NUV file list as", Choose(qfl));
        Click(sender, IDB_SEND_SAVE);
    }
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("Your list has been saved!"); }));
    std::string expected = BuildQflHeader(DESCRIPTION);
    for (const auto& file : files_)
        expected += ListLine(source_, file.first);
    EXPECT_TRUE(ReadFile(qfl) == expected);

    // Overwrite Current: the same queue in the same order, and the description.
    SetDlgItemTextA(sender, IDE_FILES_DESCRIPTION, "changed");
    ListView_SetItemState(GetDlgItem(sender, IDL_FILES_QUEUE), 0, LVIS_SELECTED, LVIS_SELECTED);
    Click(sender, IDB_SEND_DELETE);
    EXPECT_EQ("2 Files", Item(sender, IDT_FILES_COUNT));
    {
        DialogHand file("Choose NUV file list location", Choose(qfl));
        DialogHand choice("(NUV) Load File List", Press(IDB_CHOICE_OVERWRITE));
        Click(sender, IDB_SEND_LOAD);
    }
    EXPECT_EQ("3 Files", Item(sender, IDT_FILES_COUNT));
    EXPECT_EQ(DESCRIPTION, BoxText(GetDlgItem(sender, IDE_FILES_DESCRIPTION)));
    HWND list = GetDlgItem(sender, IDL_FILES_QUEUE);
    for (int i = 0; i < 3; ++i) {
        char name[MAX_PATH] = {};
        ListView_GetItemText(list, i, 0, name, sizeof name);
        EXPECT_EQ(files_[i].first, name);
    }

    // Add To Current: duplicates stay single and the description stays.
    SetDlgItemTextA(sender, IDE_FILES_DESCRIPTION, "kept");
    {
        DialogHand file("Choose NUV file list location", Choose(qfl));
        DialogHand choice("(NUV) Load File List", Press(IDB_CHOICE_ADD));
        Click(sender, IDB_SEND_LOAD);
    }
    EXPECT_EQ("3 Files", Item(sender, IDT_FILES_COUNT));
    EXPECT_EQ("kept", BoxText(GetDlgItem(sender, IDE_FILES_DESCRIPTION)));
    char remembered[MAX_PATH] = {};
    GetPrivateProfileStringA("Xfer", "LastListFile", "", remembered, sizeof remembered,
                             (CurrentFolder() + "NUV.ini").c_str());
    EXPECT_STREQ("saved.QFL", remembered);
}

// Nick names the sender chose: none of them may name the folder or a key.
TEST_F(FileTransferTest, HostileNickNamesNeitherLeaveTheFolderNorReachAKey)
{
    const std::string numbered = CurrentFolder() + "Received Files\\NUV#1001\\";
    struct Case {
        const char* nick;
        bool plain;  // usable as it is for the folder, never for a key
    };
    BoxCatcher boxes;  // none is expected; a box must not hold the test up
    const Case cases[] = {{"..", false},           {"..\\..", false}, {"C:", false},
                          {"C:\\", false},         {"NUL", false},    {"COM1", false},
                          {"a\\b/c:d*e?f", false}, {"SAdd", true},    {"aaaaaaaaaaaaaaaaaaaa", true}};
    for (const Case& c : cases) {
        const char* nick = c.nick;
        SCOPED_TRACE(nick);
        WritePrivateProfileStringA("Xfer", "SaveTo1001", nullptr, (CurrentFolder() + "NUV.ini").c_str());
        DeleteFileA((numbered + "landed.txt").c_str());
        OwnedSocket alice;
        HWND receiver = ScriptedOffer(alice, nick, 3, 1);
        ASSERT_TRUE(receiver);
        const std::string expected = c.plain ? CurrentFolder() + "Received Files\\" + nick + "\\" : numbered;
        EXPECT_EQ(expected, Setting("SaveTo1001"));
        EXPECT_EQ("1", Setting("SAdd"));
        SendAll(alice.get(), Frame(PEER_FILE_INFO, BuildStartPayload(3, 1, DataNamed("landed.txt", 3))));
        EXPECT_TRUE(AwaitFrame(alice.get(), PEER_FILE_HEADER));
        SendAll(alice.get(), Frame(PEER_FILE_LAST, "abc"));
        EXPECT_TRUE(AwaitFrame(alice.get(), PEER_FILE_LAST));
        EXPECT_EQ("abc", ReadFile(expected + "landed.txt"));
        for (const char* outside : {"landed.txt", "Received Files\\landed.txt", "..\\landed.txt"})
            EXPECT_FALSE(Exists(CurrentFolder() + outside)) << outside;
        CloseFileWindows();
    }
    EXPECT_TRUE(boxes.finish().empty());

    // A folder that an earlier version stored under a plain nick is still used.
    const std::string chosen = CurrentFolder() + "chosen before\\";
    CreateDirectoryA(chosen.c_str(), nullptr);
    DeleteFileA((chosen + "kept.txt").c_str());
    WritePrivateProfileStringA("Xfer", "SaveTo1001", nullptr, (CurrentFolder() + "NUV.ini").c_str());
    WriteSetting("Alice", chosen);
    OwnedSocket alice;
    ASSERT_TRUE(ScriptedOffer(alice, "Alice", 3, 1));
    SendAll(alice.get(), Frame(PEER_FILE_INFO, BuildStartPayload(3, 1, DataNamed("kept.txt", 3))));
    EXPECT_TRUE(AwaitFrame(alice.get(), PEER_FILE_HEADER));
    SendAll(alice.get(), Frame(PEER_FILE_LAST, "abc"));
    EXPECT_TRUE(AwaitFrame(alice.get(), PEER_FILE_LAST));
    EXPECT_EQ("abc", ReadFile(chosen + "kept.txt"));
}

TEST_F(FileTransferTest, AnExistingFileIsNeverReplaced)
{
    CreateDirectoryA((CurrentFolder() + "Received Files").c_str(), nullptr);
    CreateDirectoryA(saveFolder_.c_str(), nullptr);
    WriteFile(saveFolder_ + "keep.txt", "old");
    WriteFile(saveFolder_ + "keep (2).txt", "older");
    DeleteFileA((saveFolder_ + "keep (3).txt").c_str());
    OwnedSocket alice;
    ASSERT_TRUE(ScriptedOffer(alice, "Alice", 3, 1));
    SendAll(alice.get(), Frame(PEER_FILE_INFO, BuildStartPayload(3, 1, DataNamed("keep.txt", 3))));
    EXPECT_TRUE(AwaitFrame(alice.get(), PEER_FILE_HEADER));
    SendAll(alice.get(), Frame(PEER_FILE_LAST, "new"));
    EXPECT_TRUE(AwaitFrame(alice.get(), PEER_FILE_LAST));
    EXPECT_EQ("old", ReadFile(saveFolder_ + "keep.txt"));
    EXPECT_EQ("older", ReadFile(saveFolder_ + "keep (2).txt"));
    EXPECT_EQ("new", ReadFile(saveFolder_ + "keep (3).txt"));
    EXPECT_TRUE(PumpUntil([&] {
        return TakeNotice(
            ("keep.txt was already in " + saveFolder_ + "; the new one is saved as keep (3).txt.").c_str());
    }));
}

// The sender may bring no more files and no more bytes than were accepted:
// the receiver stops, acknowledges nothing more and hangs up.
TEST_F(FileTransferTest, TheSenderIsHeldToTheAcceptedOffer)
{
    struct Case {
        const char* name;
        uint32_t startTotal, startCount, firstSize;
        std::vector<std::string> frames;  // after the first file is ready
        size_t answered;                  // the receiver's answers to them
        std::string kept;                 // the first file afterwards
        const char* told;
    };
    const std::string more = "Alice sent more bytes than you accepted. The transfer is stopped.";
    const Case cases[] = {
        {"a block past the file's size", 6, 2, 3, {Frame(PEER_FILE_LAST, "abcdef")}, 0, "", more.c_str()},
        {"blocks past the file's size",
         6,
         2,
         3,
         {Frame(PEER_FILE_BLOCK, std::string(FILE_BLOCK_SIZE, 'x'))},
         0,
         "",
         more.c_str()},
        {"a second file past the offer's bytes",
         6,
         2,
         3,
         {Frame(PEER_FILE_LAST, "abc"),
          Frame(PEER_FILE_HEADER, std::string(DataNamed("two.txt", 4).bytes, FIND_DATA_SIZE))},
         1,
         "abc",
         more.c_str()},
        {"a third file",
         6,
         2,
         3,
         {Frame(PEER_FILE_LAST, "abc"),
          Frame(PEER_FILE_HEADER, std::string(DataNamed("two.txt", 3).bytes, FIND_DATA_SIZE)),
          Frame(PEER_FILE_LAST, "def"),
          Frame(PEER_FILE_HEADER, std::string(DataNamed("three.txt", 0).bytes, FIND_DATA_SIZE))},
         3,
         "abc",
         "Alice sent more files than you accepted. The transfer is stopped."},
        {"a start past the offer", 600, 2, 3, {}, 0, "<none>", more.c_str()},
        {"a first file past the offer", 6, 2, 7, {}, 0, "<none>", more.c_str()},
        {"a start with more files",
         6,
         3,
         3,
         {},
         0,
         "<none>",
         "Alice sent more files than you accepted. The transfer is stopped."},
    };
    BoxCatcher boxes;  // none is expected; a box must not hold the test up
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"one.txt", "two.txt", "three.txt"})
            DeleteFileA((saveFolder_ + name).c_str());
        OwnedSocket alice;
        ASSERT_TRUE(ScriptedOffer(alice, "Alice", 6, 2));
        SendAll(alice.get(), Frame(PEER_FILE_INFO,
                                   BuildStartPayload(c.startTotal, c.startCount, DataNamed("one.txt", c.firstSize))));
        std::vector<uint16_t> seen;
        if (c.kept != "<none>") {
            ASSERT_TRUE(AwaitFrame(alice.get(), PEER_FILE_HEADER, &seen));
            seen.clear();
        }
        for (const std::string& frame : c.frames)
            SendAll(alice.get(), frame);
        // Acknowledgements of what fitted, then the end of the connection.
        EXPECT_FALSE(AwaitFrame(alice.get(), PEER_FILE_ERROR, &seen));
        EXPECT_EQ(c.answered, seen.size());
        if (c.kept == "<none>")
            EXPECT_FALSE(Exists(saveFolder_ + "one.txt"));
        else
            EXPECT_EQ(c.kept, ReadFile(saveFolder_ + "one.txt"));
        EXPECT_FALSE(Exists(saveFolder_ + "three.txt"));
        EXPECT_TRUE(PumpUntil([&] { return TakeNotice(c.told); }));
        CloseFileWindows();
    }
    EXPECT_TRUE(boxes.finish().empty());
}

// The create error box opens from a posted message, never inside socket
// dispatch: a reset and the user closing the window while it is open end
// the transfer once the box is answered, with nothing freed under it.
TEST_F(FileTransferTest, AResetWhileTheCreateErrorIsOpenClosesCleanly)
{
    const std::string missing = CurrentFolder() + "no such folder\\";
    WriteSetting("SaveTo1001", missing);
    OwnedSocket alice;
    ASSERT_TRUE(ScriptedOffer(alice, "Alice", 3, 1));
    HWND receiving = FindOwnWindow("NUVFile", "[NUV] Recieving files from Alice");
    ASSERT_TRUE(receiving);
    SOCKET remote = alice.get();
    DialogHand hand("NUV Error", [remote, receiving](HWND box) {
        linger abrupt = {1, 0};
        setsockopt(remote, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abrupt), sizeof abrupt);
        closesocket(remote);
        Sleep(500);
        PostMessageA(receiving, WM_CLOSE, 0, 0);
        Sleep(500);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    SendAll(alice.get(), Frame(PEER_FILE_INFO, BuildStartPayload(3, 1, DataNamed("one.txt", 3))));
    EXPECT_TRUE(PumpUntil([&] { return hand.Done() && !IsWindow(receiving); }, 20000));
    alice.release();
}

// The file list holds no more entries than the offer has files, and none
// that were not asked for.
TEST_F(FileTransferTest, TheListHoldsNoMoreThanTheOfferedFiles)
{
    OwnedSocket alice;
    HWND receiver = ShowScriptedOffer(alice, "Alice", 6, 2);
    ASSERT_TRUE(receiver);
    HWND list = GetDlgItem(receiver, IDL_FILES_QUEUE);
    const std::string entry = Frame(PEER_FILE_INFO, std::string(DataNamed("listed.txt", 3).bytes, FIND_DATA_SIZE));
    SendAll(alice.get(), entry);  // before the list was asked for
    PumpFor(300);
    EXPECT_EQ(0, ListView_GetItemCount(list));
    Click(receiver, IDB_GOTF_LIST);
    std::vector<uint16_t> seen;
    ASSERT_TRUE(AwaitFrame(alice.get(), PEER_LIST_REQUEST, &seen));
    for (int i = 0; i < 5; ++i)
        SendAll(alice.get(), entry);
    PumpFor(500);
    EXPECT_EQ(2, ListView_GetItemCount(list));
    seen.clear();
    u_long waiting = 0;
    uint16_t type = 0;
    while (ioctlsocket(alice.get(), FIONREAD, &waiting) == 0 && waiting > 0 && NextFileFrame(alice.get(), &type))
        seen.push_back(type);
    EXPECT_EQ(std::vector<uint16_t>(2, PEER_FILE_INFO), seen);
}

// Nothing more from the peer for a while.
bool QuietFor(SOCKET socket, DWORD ms)
{
    PumpFor(ms);
    u_long waiting = 0;
    return ioctlsocket(socket, FIONREAD, &waiting) == 0 && waiting == 0;
}

// Alice offers the windowed exchange unless her settings say "Window=0";
// Bob takes it up only when offered and allowed. Either way what the other
// side never asked for goes out as before: an offer's idle bytes are zero,
// an accept is empty.
TEST_F(FileTransferTest, TheWindowIsUsedOnlyWhenBothSidesOfferIt)
{
    struct SenderCase {
        const char* setting;
        bool marked;
    } const senders[] = {{nullptr, true}, {"1", true}, {"0", false}};
    for (const SenderCase& c : senders) {
        SCOPED_TRACE(c.setting ? c.setting : "no setting");
        WritePrivateProfileStringA("Xfer", "Window", c.setting, (CurrentFolder() + "NUV.ini").c_str());
        HWND sender = OpenSender();
        ASSERT_TRUE(sender);
        OwnedSocket bob;
        ASSERT_TRUE(SendOffer(sender, bob));
        EXPECT_EQ(c.marked, OfferAsksWindow(block_.data(), block_.size()));
        EXPECT_EQ(c.marked ? std::string("NUVw") : std::string(4, '\0'), block_.substr(block_.size() - 4));
        CloseFileWindows();
    }

    struct ReceiverCase {
        bool offered;
        const char* setting;
        std::string accept;
    } const receivers[] = {
        {true, nullptr, "NUVw"},
        {true, "0", ""},
        {false, nullptr, ""},
        {false, "1", ""},
    };
    for (const ReceiverCase& c : receivers) {
        SCOPED_TRACE(std::string(c.offered ? "offered, " : "not offered, ") + (c.setting ? c.setting : "no setting"));
        WritePrivateProfileStringA("Xfer", "Window", c.setting, (CurrentFolder() + "NUV.ini").c_str());
        offerWindow_ = c.offered;
        OwnedSocket alice;
        ASSERT_TRUE(ScriptedOffer(alice));
        EXPECT_EQ(c.accept, acceptPayload_);
        CloseFileWindows();
    }
}

// A receiver that did not take the window up gets one block per
// acknowledgement from a sender that offered it, as from any sender.
TEST_F(FileTransferTest, APlainReceiverGetsOneBlockPerAcknowledgement)
{
    OwnedSocket bob;
    ASSERT_TRUE(ScriptedAccept(bob));
    ASSERT_TRUE(OfferAsksWindow(block_.data(), block_.size()));
    uint16_t type = 0;
    std::string payload;
    // empty.dat, then exact.dat, then noise.bin.
    ASSERT_TRUE(NextFileFrame(bob.get(), &type) && type == PEER_FILE_INFO);
    for (int file = 0; file < 3; ++file) {
        if (file > 0) {
            ASSERT_TRUE(NextFileFrame(bob.get(), &type) && type == PEER_FILE_HEADER);
        }
        SendAll(bob.get(), Frame(PEER_FILE_HEADER));
        for (int block = 0; block < 3; ++block) {
            ASSERT_TRUE(NextFileFrame(bob.get(), &type, &payload));
            EXPECT_TRUE(QuietFor(bob.get(), 150)) << "file " << file << " block " << block;
            SendAll(bob.get(), Frame(type));
            if (type == PEER_FILE_LAST)
                break;
            EXPECT_EQ(PEER_FILE_BLOCK, type);
            EXPECT_EQ(FILE_BLOCK_SIZE, payload.size());
        }
    }
}

// In the stop-and-wait exchange each side waits for the other's message: a
// block's last piece must not wait in the socket for the peer to acknowledge
// the one before.
TEST_F(FileTransferTest, AStopAndWaitTransferSendsEachMessageAtOnce)
{
    OwnedSocket alice;
    ASSERT_TRUE(ScriptedOffer(alice));
    ASSERT_TRUE(PumpUntil([] { return FindOwnWindow("NUVFile") != nullptr; }));
    BOOL noDelay = FALSE;
    int size = sizeof noDelay;
    ASSERT_EQ(0, getsockopt(offeredSocket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&noDelay), &size));
    EXPECT_TRUE(noDelay);
}

// Counts what the figures of a transfer window are told: text sets and bar
// moves, each of which repaints its control. The rate is left out: it falls
// every second while nothing moves.
class FigureWatch {
public:
    explicit FigureWatch(HWND transfer)
    {
        s_watch = this;
        for (int id : {IDT_XFER_NAME, IDT_XFER_FILE_NUMBER, IDT_XFER_FILE_DONE, IDT_XFER_SIZE, IDT_XFER_ALL_DONE,
                       IDT_XFER_TOTAL, IDT_XFER_FILES_LEFT, IDT_XFER_BYTES_LEFT, IDP_XFER_FILE, IDP_XFER_ALL}) {
            HWND control = GetDlgItem(transfer, id);
            original_[control] = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Counting)));
        }
    }
    ~FigureWatch()
    {
        for (const auto& control : original_)
            SetWindowLongPtrA(control.first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control.second));
        s_watch = nullptr;
    }
    FigureWatch(const FigureWatch&) = delete;
    FigureWatch& operator=(const FigureWatch&) = delete;
    int told = 0;

private:
    static LRESULT CALLBACK Counting(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_SETTEXT || message == PBM_SETPOS)
            ++s_watch->told;
        return CallWindowProcA(s_watch->original_[control], control, message, wParam, lParam);
    }
    static FigureWatch* s_watch;
    std::map<HWND, WNDPROC> original_;  // statics and bars have procedures of their own
};
FigureWatch* FigureWatch::s_watch = nullptr;

// While no block moves the figures stand still, and the window sets none of
// them again: each set repaints, a cost the transfer would pay several times
// a second.
TEST_F(FileTransferTest, FiguresThatStandStillAreNotSetAgain)
{
    OwnedSocket bob;
    HWND transfer = ScriptedAccept(bob);
    ASSERT_TRUE(transfer);
    // Through empty.dat and exact.dat to the first block of noise.bin,
    // which stays unacknowledged.
    uint16_t type = 0;
    ASSERT_TRUE(NextFileFrame(bob.get(), &type) && type == PEER_FILE_INFO);
    int announced = 1;
    while (type != PEER_FILE_BLOCK || announced < 3) {
        SendAll(bob.get(), Frame(type == PEER_FILE_INFO ? PEER_FILE_HEADER : type));
        ASSERT_TRUE(NextFileFrame(bob.get(), &type));
        announced += type == PEER_FILE_HEADER ? 1 : 0;
    }
    PumpUntil([&] { return Item(transfer, IDT_XFER_FILE_DONE) == FormatSize(FILE_BLOCK_SIZE, SizeMode::Plain); });
    FigureWatch watch(transfer);
    PumpFor(1000);
    EXPECT_EQ(0, watch.told);
    EXPECT_EQ("3/3", Item(transfer, IDT_XFER_FILE_NUMBER));
}

// A windowed sender keeps the window full and no fuller, and stops at the
// first acknowledgement that cannot be true.
TEST_F(FileTransferTest, AWindowedSenderFillsTheWindowAndBelievesOnlyHonestCounts)
{
    const uint32_t windowBlocks = (SendWindow::LIMIT + FILE_BLOCK_SIZE - 1) / FILE_BLOCK_SIZE;
    struct Case {
        const char* name;
        std::string lie;  // the acknowledgement after the first window
        const char* told;
    } const cases[] = {
        {"a count that goes back", Frame(PEER_FILE_BLOCK, BuildBlockAck(FILE_BLOCK_SIZE)),
         "Bob acknowledged data that was never sent. The transfer is stopped."},
        // windowBlocks + 3 blocks have gone out.
        {"a count past what was sent", Frame(PEER_FILE_BLOCK, BuildBlockAck((windowBlocks + 3) * FILE_BLOCK_SIZE + 1)),
         "Bob acknowledged data that was never sent. The transfer is stopped."},
        {"a count of the wrong size", Frame(PEER_FILE_BLOCK, "12345"),
         "Bob acknowledged data that was never sent. The transfer is stopped."},
        {"the whole file before its end", Frame(PEER_FILE_LAST),
         "Bob acknowledged a file that was not sent whole. The transfer is stopped."},
    };
    BoxCatcher boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedSocket bob;
        ASSERT_TRUE(ScriptedAccept(bob, BuildWindowAccept()));
        uint16_t type = 0;
        std::string payload;
        // The ready answer (an empty header) to each announced file, and the
        // whole file's acknowledgement after its last block.
        const std::pair<uint16_t, uint16_t> script[] = {
            {PEER_FILE_INFO, PEER_FILE_HEADER},   {PEER_FILE_LAST, PEER_FILE_LAST},      // empty.dat
            {PEER_FILE_HEADER, PEER_FILE_HEADER}, {PEER_FILE_BLOCK, 0},                  // exact.dat
            {PEER_FILE_LAST, PEER_FILE_LAST},     {PEER_FILE_HEADER, PEER_FILE_HEADER},  // noise.bin
        };
        for (const auto& step : script) {
            ASSERT_TRUE(NextFileFrame(bob.get(), &type));
            ASSERT_EQ(step.first, type);
            if (step.second)
                SendAll(bob.get(), Frame(step.second));
        }
        // noise.bin: a window's worth without a word from Bob, then nothing.
        for (uint32_t block = 0; block < windowBlocks; ++block)
            ASSERT_TRUE(NextFileFrame(bob.get(), &type, &payload) && type == PEER_FILE_BLOCK) << block;
        EXPECT_TRUE(QuietFor(bob.get(), 300));
        // Two blocks written open room for two more.
        SendAll(bob.get(), Frame(PEER_FILE_BLOCK, BuildBlockAck(2 * FILE_BLOCK_SIZE)));
        for (int block = 0; block < 2; ++block)
            ASSERT_TRUE(NextFileFrame(bob.get(), &type, &payload) && type == PEER_FILE_BLOCK) << block;
        EXPECT_TRUE(QuietFor(bob.get(), 300));
        // An empty answer counts one block, as a block-by-block receiver's.
        SendAll(bob.get(), Frame(PEER_FILE_BLOCK));
        ASSERT_TRUE(NextFileFrame(bob.get(), &type, &payload) && type == PEER_FILE_BLOCK);
        EXPECT_TRUE(QuietFor(bob.get(), 300));

        // No block after the lie, then the end of the connection.
        SendAll(bob.get(), c.lie);
        std::vector<uint16_t> seen;
        EXPECT_FALSE(AwaitFrame(bob.get(), PEER_FILE_ERROR, &seen));
        EXPECT_TRUE(seen.empty()) << seen.size() << " more frames, the first " << seen.front();
        EXPECT_TRUE(PumpUntil([&] { return TakeNotice(c.told); }));
        CloseFileWindows();
    }
    EXPECT_TRUE(boxes.finish().empty());
}

// A windowed receiver writes a stream of blocks and counts them back now
// and then; a sender that claimed the window and still waits for each
// answer gets one too.
TEST_F(FileTransferTest, AWindowedReceiverCountsWhatItWrote)
{
    std::mt19937 random(11);
    std::string data(60 * FILE_BLOCK_SIZE + 5, '\0');
    for (char& byte : data)
        byte = static_cast<char>(random());
    offerWindow_ = true;
    OwnedSocket alice;
    ASSERT_TRUE(ScriptedOffer(alice, "Alice", static_cast<uint32_t>(data.size()), 1));
    ASSERT_EQ("NUVw", acceptPayload_);
    DeleteFileA((saveFolder_ + "stream.bin").c_str());
    SendAll(alice.get(),
            Frame(PEER_FILE_INFO, BuildStartPayload(static_cast<uint32_t>(data.size()), 1,
                                                    DataNamed("stream.bin", static_cast<uint32_t>(data.size())))));
    uint16_t type = 0;
    std::string payload;
    ASSERT_TRUE(NextFileFrame(alice.get(), &type) && type == PEER_FILE_HEADER);

    // Block by block first: each gets its count.
    uint32_t written = 0;
    for (uint32_t block = 0; block < 2; ++block) {
        SendAll(alice.get(), Frame(PEER_FILE_BLOCK, data.substr(block * FILE_BLOCK_SIZE, FILE_BLOCK_SIZE)));
        ASSERT_TRUE(NextFileFrame(alice.get(), &type, &payload) && type == PEER_FILE_BLOCK);
        ASSERT_TRUE(ParseBlockAck(payload.data(), payload.size(), &written));
        EXPECT_EQ((block + 1) * FILE_BLOCK_SIZE, written);
    }
    // Then the rest in one go: fewer answers than blocks, counts that only grow.
    std::string rest;
    for (size_t at = 2 * FILE_BLOCK_SIZE; at < data.size(); at += FILE_BLOCK_SIZE)
        rest += Frame(data.size() - at < FILE_BLOCK_SIZE ? PEER_FILE_LAST : PEER_FILE_BLOCK,
                      data.substr(at, FILE_BLOCK_SIZE));
    SendAll(alice.get(), rest);
    int answers = 0;
    while (NextFileFrame(alice.get(), &type, &payload) && type == PEER_FILE_BLOCK) {
        uint32_t count = 0;
        ASSERT_TRUE(ParseBlockAck(payload.data(), payload.size(), &count));
        EXPECT_GE(count, written);
        EXPECT_LE(count, data.size());
        written = count;
        ++answers;
    }
    EXPECT_EQ(PEER_FILE_LAST, type);
    EXPECT_TRUE(payload.empty());
    EXPECT_LT(answers, 58);
    SendAll(alice.get(), Frame(PEER_ALL_SENT));
    EXPECT_TRUE(PumpUntil([] { return FindOwnWindow("NUVFileDone") != nullptr; }));
    EXPECT_TRUE(ReadFile(saveFolder_ + "stream.bin") == data);
}

}  // namespace
