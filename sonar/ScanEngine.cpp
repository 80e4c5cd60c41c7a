// The coordinating thread and the query threads. A ServerQuery belongs to one
// thread at a time: coordinator, query thread, coordinator, window.
#include "ScanEngine.h"

#include <string>
#include <vector>

#include "BinaryFile.h"
#include "ScanMessages.h"
#include "ScanServerList.h"
#include "ServerQuery.h"
#include "SettingsFile.h"
#include "ThreadJoin.h"

const char kServerListFile[] = "q2serv.txt";

namespace {

struct CoordinatorStart {
    HWND window;
    ScanSettings settings;
};

struct QueryThreadStart {
    HWND window;
    DWORD coordinator;
    ScanSettings settings;
};

void makeMessageQueue()
{
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool stopPending(HWND window)
{
    return SendMessageA(window, SCAN_STOP_PENDING, 0, 0) != 0;
}

HANDLE startThread(LPTHREAD_START_ROUTINE routine, void* start, DWORD* id)
{
    return CreateThread(nullptr, 0, routine, start, 0, id);
}

// Handles one query; false when a stop was seen and the thread must end.
bool queryServer(const QueryThreadStart& start, ServerQuery* query)
{
    if (!query->resolve()) {
        delete query;
        return true;
    }
    if (stopPending(start.window)) {
        delete query;
        return false;
    }
    query->exchange(start.settings);
    if (stopPending(start.window)) {
        delete query;
        return false;
    }
    PostThreadMessageA(start.coordinator, SCAN_QUERY_DONE, reinterpret_cast<WPARAM>(query), 0);
    return true;
}

DWORD WINAPI queryThread(void* parameter)
{
    QueryThreadStart start = *static_cast<QueryThreadStart*>(parameter);
    delete static_cast<QueryThreadStart*>(parameter);
    makeMessageQueue();
    DWORD self = GetCurrentThreadId();
    PostThreadMessageA(start.coordinator, SCAN_WORK_REQUEST, self, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == SCAN_FINISH)
            break;
        if (msg.message != SCAN_WORK)
            continue;
        if (!queryServer(start, reinterpret_cast<ServerQuery*>(msg.wParam)))
            break;
        PostThreadMessageA(start.coordinator, SCAN_WORK_REQUEST, self, 0);
    }
    PostThreadMessageA(start.coordinator, SCAN_FINISH, 0, 0);
    return 0;
}

// The whole list is read at once; a missing file is an empty list.
std::string readServerList()
{
    BinaryFile file;
    std::string bytes;
    if (!file.open(kServerListFile, BinaryFile::Mode::ReadExisting))
        return bytes;
    bytes.resize(file.size());
    bytes.resize(bytes.empty() ? 0 : file.read(&bytes[0], static_cast<DWORD>(bytes.size())));
    return bytes;
}

// The query threads of one scan. Dropping them joins them: whoever does
// has told each to finish first.
struct QueryThreads {
    std::vector<DWORD> ids;
    std::vector<OwnedThread> handles;
};

QueryThreads startQueryThreads(const CoordinatorStart& start)
{
    QueryThreads threads;
    for (int i = 0; i < start.settings.queryThreads; ++i) {
        QueryThreadStart* query = new QueryThreadStart{start.window, GetCurrentThreadId(), start.settings};
        DWORD id = 0;
        OwnedThread handle(startThread(queryThread, query, &id));
        if (!handle) {
            delete query;
            continue;
        }
        threads.ids.push_back(id);
        threads.handles.push_back(std::move(handle));
    }
    return threads;
}

void handOutWork(const CoordinatorStart& start, ServerListReader& list, DWORD asker)
{
    ServerEntry entry;
    if (list.next(entry) && !stopPending(start.window)) {
        ServerQuery* query = new ServerQuery(entry.address.c_str(), entry.port);
        if (PostThreadMessageA(asker, SCAN_WORK, reinterpret_cast<WPARAM>(query), 0))
            return;
        delete query;
    }
    PostThreadMessageA(asker, SCAN_FINISH, 0, 0);
}

void finishAll(const std::vector<DWORD>& ids)
{
    for (DWORD id : ids)
        PostThreadMessageA(id, SCAN_FINISH, 0, 0);
}

DWORD WINAPI coordinatorThread(void* parameter)
{
    CoordinatorStart start = *static_cast<CoordinatorStart*>(parameter);
    delete static_cast<CoordinatorStart*>(parameter);
    makeMessageQueue();
    QueryThreads threads = startQueryThreads(start);
    std::string bytes = readServerList();
    ServerListReader list(bytes.data(), bytes.size());
    size_t finished = 0;
    MSG msg;
    while (finished < threads.handles.size() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == SCAN_WORK_REQUEST)
            handOutWork(start, list, static_cast<DWORD>(msg.wParam));
        else if (msg.message == SCAN_FINISH)
            ++finished;
        else if (msg.message == SCAN_QUERY_DONE)
            SendMessageA(start.window, SCAN_QUERY_DONE, msg.wParam, 0);
        else if (msg.message == SCAN_STOP)
            finishAll(threads.ids);
    }
    // A query thread says it finishes before it has returned: the scan ends
    // once none of its threads runs. Those that have not said so (the queue
    // failed) are told to, so that the join cannot wait for ever.
    if (finished < threads.handles.size())
        finishAll(threads.ids);
    threads.handles.clear();
    SendMessageA(start.window, SCAN_ENDED, 0, 0);
    return 0;
}

}  // namespace

ScanSettings LoadScanSettings()
{
    SettingsFile settings("NUV");
    return scanSettingsFrom(settings.readInt("Spy", "pto"), settings.readInt("Spy", "prq"),
                            settings.readInt("Spy", "psc"));
}

bool StartScan(HWND window, ScanState& state)
{
    state.scanning = true;
    state.stopPending = false;
    CoordinatorStart* start = new CoordinatorStart{window, state.settings};
    // The last scan's coordinator has ended or is ending, and may still be
    // sending to the window.
    JoinAnsweringSentMessages(state.coordinatorThread);
    state.coordinatorThread.reset(startThread(coordinatorThread, start, &state.coordinator));
    if (state.coordinatorThread.get())
        return true;
    delete start;
    state.scanning = false;
    return false;
}

// Should the coordinator not have its queue yet, the stop flag alone ends
// the scan: every further work request is answered with finish.
void RequestStop(ScanState& state)
{
    state.stopPending = true;
    PostThreadMessageA(state.coordinator, SCAN_STOP, 0, 0);
}

// The threads send to the window while they end, so the window's thread
// answers sent messages as it waits.
void StopScanAndWait(ScanState& state)
{
    if (!state.coordinatorThread)
        return;
    if (state.scanning)
        RequestStop(state);
    JoinAnsweringSentMessages(state.coordinatorThread);
}
