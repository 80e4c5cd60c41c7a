// Times one full repaint of the main window (skin, texts, status, list area,
// hover frame) against one BitBlt of a window-sized bitmap in the same run,
// and against the repaint of a bare window that only copies a bitmap, and
// prints them with their ratios. Run by bench/paint.sh under Wine.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "BenchRow.h"
#include "ErrorReporter.h"
#include "MainWindow.h"
#include "MainWindowProc.h"
#include "Program.h"
#include "SettingsFile.h"
#include "facade.h"

namespace {

// The least a WM_PAINT can do: copy a kept bitmap of the window's size.
HDC g_kept = nullptr;

LRESULT CALLBACK BareProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return 1;
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
           paint.rcPaint.bottom - paint.rcPaint.top, g_kept, paint.rcPaint.left, paint.rcPaint.top, SRCCOPY);
    EndPaint(window, &paint);
    return 0;
}

HWND CreateBareWindow(int width, int height)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BareProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "NUVBenchBare";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "bare", WS_POPUP | WS_THICKFRAME, 320, 100, width,
                                  height, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

double MicrosecondsEach(int rounds, const std::function<void()>& once)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        once();
    GdiFlush();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int height = 500;
    ErrorReporter errors;
    SettingsFile settings("NUV");
    Program::setErrors(&errors);
    Program::setSettings(&settings);
    DW_Init();
    auto controller = std::make_unique<MainWindow>();
    SetMainWindowController(controller.get());
    HWND window = DW_CreateMain("NUV1", MainWindowProc, 100, 100, 199, height, GetModuleHandleA(nullptr));
    ShowWindow(window, SW_SHOW);
    controller->createParts();
    UpdateWindow(window);

    RECT client;
    GetClientRect(window, &client);
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP frame = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, frame);
    BitBlt(memory, 0, 0, client.right, client.bottom, windowDc, 0, 0, SRCCOPY);

    const auto blit = [&] { BitBlt(windowDc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY); };
    const auto repaint = [&] { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); };
    blit();
    repaint();
    const double blitUs = MicrosecondsEach(rounds, blit);
    const double paintUs = MicrosecondsEach(rounds, repaint);
    // Wine's own cost of a WM_PAINT (the invalidation, BeginPaint, EndPaint),
    // shown for reference: no paint of any window costs less.
    g_kept = memory;
    HWND bare = CreateBareWindow(client.right, client.bottom);
    const double bareUs =
        MicrosecondsEach(rounds, [&] { RedrawWindow(bare, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
    DestroyWindow(bare);
    std::printf("skin %s, client %ldx%ld, %d rounds\n", controller->painter().skinName(), client.right, client.bottom,
                rounds);
    std::printf("baseline BitBlt of the window: %.1f us\n", blitUs);
    std::printf("full WM_PAINT of the main window: %.1f us\n", paintUs);
    std::printf("ratio paint / BitBlt: %.2f\n", paintUs / blitUs);
    std::printf("reference: WM_PAINT of a bare window that only copies a kept bitmap: %.1f us\n", bareUs);
    PrintBenchRow("WM_PAINT of the main window", paintUs, "BitBlt of the window", blitUs, "us");
    PrintBenchRow("WM_PAINT of the main window", paintUs, "WM_PAINT that only copies a bitmap", bareUs, "us");

    SelectObject(memory, old);
    DeleteObject(frame);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    SetMainWindowController(nullptr);
    DestroyWindow(window);
    controller.reset();
    return 0;
}
