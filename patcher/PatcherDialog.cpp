// The patcher's main dialog. Each step is a timer or a socket message, so the
// dialog keeps painting and Cancel works at any time.
#include "PatcherDialog.h"

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "BinaryFile.h"
#include "DialogBase.h"
#include "Owned.h"
#include "InstalledBuild.h"
#include "ListDownload.h"
#include "OperatorKey.h"
#include "PatchFrames.h"
#include "PatchReports.h"
#include "PatchSocket.h"
#include "PatcherRes.h"
#include "PatchServerList.h"
#include "ServersDialog.h"
#include "UpdateInstaller.h"
#include "codes.h"

namespace {

// Private window message that WSAAsyncSelect posts for socket events; onMessage passes only this
// one on, with the event and error packed in lParam.
const UINT WM_PATCH_SOCKET = 1124;
// Timer identifiers, not delays: the list and connect timers are set for 200 ms and the finish
// timer for 500 ms, each killed when it first ticks.
const UINT_PTR kListTimer = 20;
const UINT_PTR kConnectTimer = 10;
const UINT_PTR kFinishTimer = 250;
// Values of connectState: kConnecting from the connect attempt until FD_CONNECT sets 0,
// kConnectFailed after an error event in that time.
const int kConnecting = 1;
const int kConnectFailed = 3;
// recv is asked for at most this many archive bytes per call, fewer near the end.
const size_t kDownloadPiece = 4096;
// Far above any client release; a server announcing more is not believed,
// so that it cannot fill the disk or the memory the check reads it into.
const uint32_t kLargestUpdate = 64 * 1024 * 1024;

// State for one run, owned by runPatcherDialog and reached by every handler through the dialog;
// downloading decides whether readable bytes are messages or archive, and size and received count
// archive bytes.
struct PatcherSession {
    PatchSettings settings;
    HWND dialog = nullptr;
    PatchSocket socket;
    PatchFrameBuffer frames;
    BinaryFile output;
    std::string host;
    int connectState = 0;
    bool downloading = false;
    bool selfUpdate = false;
    uint32_t size = 0;
    uint32_t received = 0;
    DWORD firstTick = 0;
};

// NUV.EXE holds its single-instance mutex until it has exited.
bool clientIsRunning()
{
    // A mutex that opens means the client is still running; the handle serves only that test.
    return OwnedHandle(OpenMutexA(SYNCHRONIZE, FALSE, "NUV1")).valid();
}

// Download, delete and install all use this name, so selfUpdate must be set before the output file
// is opened.
const char* archiveName(const PatcherSession& session)
{
    return session.selfUpdate ? "Patch.tmp" : "update.tmp";
}

void setStatus(PatcherSession& session, const char* text)
{
    SetDlgItemTextA(session.dialog, IDT_STATUS, text);
}

void centreOnWorkArea(HWND dialog)
{
    RECT work, box;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dialog, &box);
    int width = box.right - box.left, height = box.bottom - box.top;
    // Centred, then clamped so the right and bottom edges stay inside the work area and x and y
    // never go below 0; a 300-pixel dialog on a 1024-wide area starting at 0 gets x = 362.
    int x = work.left + (work.right - work.left - width) / 2;
    int y = work.top + (work.bottom - work.top - height) / 2;
    x = std::max(0L, std::min(long(x), work.right - width));
    y = std::max(0L, std::min(long(y), work.bottom - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

bool sendMessage(PatcherSession& session, uint16_t type, const void* payload, uint16_t length)
{
    return session.socket.sendAll(patchFrame(type, payload, length));
}

// temp.lst is read again here; a name with no matching line gives the configured patch host.
std::string chosenHost(const std::string& name, const std::string& fallback)
{
    return serverListHost(readServerListFile(), name, fallback);
}

void onListTimer(PatcherSession& session)
{
    KillTimer(session.dialog, kListTimer);
    ListResult list = downloadServerList(session.settings.webHost.c_str(), session.settings.webPort);
    // On either failure session.host keeps the configured host and the connect step still follows.
    if (list == ListResult::noInternet) {
        setStatus(session, "Failed to retrieve new server list. (1)");
    } else if (list == ListResult::noList) {
        setStatus(session, "Failed to retrieve new server list. (4)");
    } else {
        setStatus(session, "Got new list!");
        std::string name;
        // Cancelling the chooser ends the dialog with no connect attempt.
        if (chooseServer(session.dialog, session.settings.patchHost, name) == IDCANCEL) {
            EndDialog(session.dialog, IDCANCEL);
            return;
        }
        session.host = chosenHost(name, session.settings.patchHost);
    }
    SetTimer(session.dialog, kConnectTimer, 200, nullptr);
    setStatus(session, "Resolving address...");
    char title[64];
    std::snprintf(title, sizeof title, "%s (Build %ld)", "NUV Patcher v1.0", long(kPatcherBuild));
    SetWindowTextA(session.dialog, title);
}

bool resolve(const std::string& host, sockaddr_in& address)
{
    address = sockaddr_in();
    address.sin_family = AF_INET;
    address.sin_port = htons(PORT_PATCH);
    // A host starting with a letter is looked up by name and takes its first IPv4 address;
    // anything else must be a dotted address.
    if (!host.empty() && std::isalpha(static_cast<unsigned char>(host[0]))) {
        hostent* entry = gethostbyname(host.c_str());
        if (!entry || entry->h_addrtype != AF_INET)
            return false;
        std::memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
        return true;
    }
    address.sin_addr.s_addr = inet_addr(host.c_str());
    return address.sin_addr.s_addr != INADDR_NONE;
}

void onConnectTimer(PatcherSession& session)
{
    // After a DNS failure the socket is renewed but no timer is set again, so the run waits there
    // for Cancel.
    KillTimer(session.dialog, kConnectTimer);
    sockaddr_in address;
    if (!resolve(session.host, address)) {
        setStatus(session, "(DNS Error) Failed to resolve address.");
        session.socket.renew();
        return;
    }
    session.connectState = kConnecting;
    setStatus(session, "Connecting..");
    // WSAAsyncSelect makes the socket non-blocking and must come before connect so FD_CONNECT is
    // posted; connect then normally fails with WSAEWOULDBLOCK, which is not an error.
    if (WSAAsyncSelect(session.socket.get(), session.dialog, WM_PATCH_SOCKET, FD_READ | FD_CONNECT | FD_CLOSE) ==
        SOCKET_ERROR) {
        socketErrorReport("Unable to initialize AsyncSocket.");
        return;
    }
    if (connect(session.socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR &&
        WSAGetLastError() != WSAEWOULDBLOCK)
        socketErrorReport("Unable to connect.");
}

void handleFrame(PatcherSession& session, const PatchFrame& frame)
{
    // The update notice records whether the patcher itself must be replaced and is answered with
    // an empty PATCH_ACK.
    if (frame.type == PATCH_CLIENT_UPDATE || frame.type == PATCH_SELF_UPDATE) {
        session.socket.outOfDate = frame.type == PATCH_SELF_UPDATE;
        sendMessage(session, PATCH_ACK, nullptr, 0);
    } else if (frame.type == PATCH_SIZE && frame.payload.size() >= 4) {
        // The first four payload bytes are copied as they are into a uint32_t; shorter PATCH_SIZE
        // payloads and other types are ignored.
        std::memcpy(&session.size, frame.payload.data(), 4);
        char text[96];
        std::snprintf(text, sizeof text, "Update size: %.2fKB", session.size / 1024.0);
        setStatus(session, text);
        if (session.size > kLargestUpdate) {
            std::snprintf(text, sizeof text, "The update is too large (%.2fKB). Nothing was changed.",
                          session.size / 1024.0);
            setStatus(session, text);
            session.socket.renew();
            return;
        }
        // Posted rather than handled here, so the rest of this read's frames come first; outOfDate
        // travels in lParam and onCommand reads it back as nonzero.
        PostMessageA(session.dialog, WM_COMMAND, IDM_DOWNLOAD, session.socket.outOfDate);
    }
}

void readMessages(PatcherSession& session)
{
    // A closed connection or an error returns nothing here; FD_CLOSE and error events deal with
    // those.
    int count = recv(session.socket.get(), reinterpret_cast<char*>(session.frames.freeArea()),
                     int(session.frames.freeSpace()), 0);
    if (count <= 0)
        return;
    session.frames.added(size_t(count));
    PatchFrame frame;
    // One read can complete several messages, so all complete ones are handled before returning.
    while (session.frames.next(frame))
        handleFrame(session, frame);
}

void showProgress(PatcherSession& session)
{
    // Elapsed time from the first archive read: 204800 bytes after 2 seconds shows 100.00KB/sec,
    // and size 0 shows 100 percent.
    double seconds = (GetTickCount() - session.firstTick) * 0.001;
    double rate = seconds > 0 ? session.received / seconds / 1024 : 0;
    char text[128];
    std::snprintf(text, sizeof text, "%.2fKB of %.2fKB Total (%.2fKB/sec)", session.received / 1024.0,
                  session.size / 1024.0, rate);
    setStatus(session, text);
    int percent = session.size ? int(double(session.received) / session.size * 100) : 100;
    SendDlgItemMessageA(session.dialog, IDP_PROGRESS, PBM_SETPOS, percent, 0);
}

void finishDownload(PatcherSession& session)
{
    session.downloading = false;
    // The socket is replaced and the file closed before the finish timer tries to install it 500
    // ms later.
    session.socket.renew();
    session.output.close();
    setStatus(session, "Update Received! Extracting files...");
    SetTimer(session.dialog, kFinishTimer, 500, nullptr);
}

// False when nothing more could be read.
bool readArchive(PatcherSession& session)
{
    if (session.firstTick == 0)
        session.firstTick = GetTickCount();
    char piece[kDownloadPiece];
    // Never asks for more than remains, so bytes after the archive stay in the socket.
    size_t wanted = std::min<size_t>(sizeof piece, session.size - session.received);
    int count = recv(session.socket.get(), piece, int(wanted), 0);
    // 0 or an error returns false, which ends the FD_CLOSE loop.
    if (count <= 0)
        return false;
    session.output.write(piece, DWORD(count));
    session.received += uint32_t(count);
    showProgress(session);
    if (session.received >= session.size)
        finishDownload(session);
    return true;
}

// A short archive is never unpacked: the installed files stay as they are.
void onClosedEarly(PatcherSession& session)
{
    // The partial file is closed before it is deleted, and the dialog stays open showing how far
    // it got.
    session.downloading = false;
    session.output.close();
    DeleteFileA(archiveName(session));
    session.socket.renew();
    char text[160];
    std::snprintf(text, sizeof text, "Connection closed after %.2fKB of %.2fKB. Nothing was changed.",
                  session.received / 1024.0, session.size / 1024.0);
    setStatus(session, text);
}

void onSocketEvent(PatcherSession& session, LPARAM lParam)
{
    if (WSAGETSELECTERROR(lParam)) {
        // An error while connecting is reported as a failed connection, at any other time as a
        // WinSock error; the socket is renewed either way.
        bool connecting = session.connectState == kConnecting;
        session.connectState = connecting ? kConnectFailed : session.connectState;
        setStatus(session, connecting ? "Could not connect to Patch Server." : "WinSock error.");
        session.socket.renew();
        return;
    }
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_CONNECT: {
        session.connectState = 0;
        setStatus(session, "Connected! Requesting update...");
        // The patcher's own build is sent as the 4-byte PATCH_VERSION payload.
        uint32_t build = kPatcherBuild;
        sendMessage(session, PATCH_VERSION, &build, sizeof build);
        break;
    }
    case FD_READ:
        if (session.downloading)
            readArchive(session);
        else
            readMessages(session);
        break;
    case FD_CLOSE:
        // The close may overtake the notices for the last bytes.
        while (session.downloading && readArchive(session))
            ;
        // Still downloading once recv runs dry means fewer than size bytes arrived; a finished
        // download has already cleared the flag.
        if (session.downloading)
            onClosedEarly(session);
        break;
    }
}

void onDownloadCommand(PatcherSession& session, bool outOfDate)
{
    if (outOfDate) {
        plainReport("This patcher is out of date. Will now download and install new version.");
        // Set before the file is opened, since it picks Patch.tmp as the archive name.
        session.selfUpdate = true;
    }
    sendMessage(session, PATCH_READY, nullptr, 0);
    session.output.open(archiveName(session), BinaryFile::Mode::CreateAlways);
    session.downloading = true;
    // A zero-byte update finishes at once, as no FD_READ would ever complete it.
    if (session.size == 0)
        finishDownload(session);
}

// Checks the signature and build, then installs; false after the status
// line says why nothing changed.
bool install(PatcherSession& session)
{
    UpdateKind kind = session.selfUpdate ? UpdateKind::patcher : UpdateKind::client;
    // The build an update is checked against: the running patcher's for a self-update, otherwise
    // the newer of the shipped and recorded client builds.
    uint32_t installed = session.selfUpdate ? kPatcherBuild : installedClientBuild();
    SignedUpdate update;
    std::string status;
    if (!acceptDownloadedUpdate(archiveName(session), kOperatorPublicKey, kind, installed, update, status) ||
        !installUpdate(archiveName(session), status)) {
        setStatus(session, status.c_str());
        return false;
    }
    // Only a client update is recorded; failing to record is reported but the install still counts
    // as done.
    if (kind == UpdateKind::client && !recordInstalledBuild(update.build))
        systemErrorReport("Could not record the installed build in NUV.ini.");
    return true;
}

void onFinishTimer(PatcherSession& session)
{
    KillTimer(session.dialog, kFinishTimer);
    // Polls every 500 ms until the client exits, so its files are not replaced while it runs.
    if (clientIsRunning()) {
        setStatus(session, "Waiting for NUV to exit...");
        SetTimer(session.dialog, kFinishTimer, 500, nullptr);
        return;
    }
    if (!install(session))
        return;
    setStatus(session, "Done!");
    // The new patcher is started without asking; after a client update the user chooses whether to
    // launch it.
    if (session.selfUpdate)
        ShellExecuteA(session.dialog, "open", "NUVSP.EXE", nullptr, nullptr, SW_SHOWNORMAL);
    else if (MessageBoxA(session.dialog, "Would you like to launch your updated NUV now?", "Launch NUV",
                         MB_YESNO | MB_ICONQUESTION) == IDYES)
        ShellExecuteA(session.dialog, "open", "NUV.EXE", nullptr, nullptr, SW_SHOWNORMAL);
    EndDialog(session.dialog, IDOK);
}

void onTimer(PatcherSession& session, UINT_PTR timer)
{
    if (timer == kListTimer)
        onListTimer(session);
    else if (timer == kConnectTimer)
        onConnectTimer(session);
    else if (timer == kFinishTimer)
        onFinishTimer(session);
}

void onCommand(PatcherSession& session, WORD id, LPARAM lParam)
{
    if (id == IDCANCEL)
        EndDialog(session.dialog, IDCANCEL);
    else if (id == IDM_DOWNLOAD)
        onDownloadCommand(session, lParam != 0);
}

// Runs modally over the caller's session, which stays the caller's.
class PatcherDialog final : public DialogBase {
public:
    explicit PatcherDialog(PatcherSession& session) : session_(session) {}

private:
    bool onInit() override
    {
        HWND dialog = window();
        // Stored before the timer starts, as every handler uses session.dialog.
        session_.dialog = dialog;
        centreOnWorkArea(dialog);
        SendDlgItemMessageA(dialog, IDP_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        setStatus(session_, "Downloading list of locations...");
        // The list download waits for this timer so the dialog is shown first.
        SetTimer(dialog, kListTimer, 200, nullptr);
        return true;
    }

    bool onTimer(UINT_PTR timer) override
    {
        ::onTimer(session_, timer);
        return true;
    }

    Reply onCommand(WORD id, WORD, HWND control) override
    {
        ::onCommand(session_, id, reinterpret_cast<LPARAM>(control));
        return 0;
    }

    Reply onMessage(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message != WM_PATCH_SOCKET)
            return std::nullopt;
        onSocketEvent(session_, lParam);
        return 0;
    }

    PatcherSession& session_;
};

}  // namespace

void runPatcherDialog(const PatchSettings& settings)
{
    PatcherSession session;
    session.settings = settings;
    // Starting with the configured host means a failed list download still connects there.
    session.host = settings.patchHost;
    // No dialog appears when the socket cannot be made; create has already shown the error box.
    if (!session.socket.create())
        return;
    PatcherDialog dialog(session);
    dialog.runModal(GetModuleHandleA(nullptr), IDD_PATCHER, nullptr);
}
