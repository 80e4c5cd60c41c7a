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

void copyBody(HINTERNET request, HANDLE file)
{
    char piece[kPieceSize];
    DWORD count = 0;
    while (InternetReadFile(request, piece, sizeof piece, &count) && count > 0) {
        DWORD written = 0;
        WriteFile(file, piece, count, &written, nullptr);
    }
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
    OwnedInternet request(InternetOpenUrlA(internet.get(), url, nullptr, 0,
                                           INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
    if (!request || !answeredOk(request.get()))
        return ListResult::noList;
    OwnedFile file(CreateFileA(kListFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return ListResult::noList;
    copyBody(request.get(), file.get());
    return ListResult::got;
}
