// The list goes through WinINet, never from the cache: a stale list would
// send users to patch servers that are gone. An HTTP error page is not a list.
#include "ListDownload.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>

#include "OwnedInternet.h"

namespace {

const char* const kListFile = "temp.lst";
const DWORD kPieceSize = 50;

bool answeredOk(HINTERNET request)
{
    DWORD status = 0;
    DWORD size = sizeof status;
    return HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
           status == HTTP_STATUS_OK;
}

// A list is taken only whole: every piece written, and as many bytes as the
// server announced. A cut connection would otherwise leave half a list that
// reads as a shorter, valid one.
bool copyBody(HINTERNET request, HANDLE file)
{
    DWORD announced = 0;
    DWORD size = sizeof announced;
    const bool knowsLength =
        HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced, &size, nullptr);
    char piece[kPieceSize];
    DWORD total = 0;
    for (;;) {
        DWORD count = 0;
        if (!InternetReadFile(request, piece, sizeof piece, &count))
            return false;
        if (count == 0)
            break;
        DWORD written = 0;
        if (!WriteFile(file, piece, count, &written, nullptr) || written != count)
            return false;
        total += count;
    }
    return !knowsLength || total == announced;
}

}  // namespace

ListResult downloadServerList(const char* webHost, int webPort)
{
    DeleteFileA(kListFile);
    OwnedInternet internet(InternetOpenA("HeadDump", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (!internet)
        return ListResult::noInternet;
    char url[300];
    std::snprintf(url, sizeof url, "http://%s:%d/Servers.txt", webHost, webPort);
    OwnedInternet request(
        InternetOpenUrlA(internet.get(), url, nullptr, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
    if (!request || !answeredOk(request.get()))
        return ListResult::noList;
    OwnedFile file(
        CreateFileA(kListFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return ListResult::noList;
    if (!copyBody(request.get(), file.get())) {
        file.reset();
        DeleteFileA(kListFile);
        return ListResult::noList;
    }
    return ListResult::got;
}
