// Times one full repaint of the main window (skin, texts, status, list area,
// hover frame) against one BitBlt of a window-sized bitmap in the same run,
// and prints both with their ratio. Run by bench/paint.sh under Wine.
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

double MicrosecondsEach(int rounds, const std::function<void()>& once)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        once();
    GdiFlush();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

} // namespace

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
    std::printf("skin %s, client %ldx%ld, %d rounds\n", controller->painter().skinName(), client.right,
                client.bottom, rounds);
    std::printf("baseline BitBlt of the window: %.1f us\n", blitUs);
    std::printf("full WM_PAINT of the main window: %.1f us\n", paintUs);
    std::printf("ratio paint / BitBlt: %.2f\n", paintUs / blitUs);
    PrintBenchRow("WM_PAINT of the main window", paintUs, "BitBlt of the window", blitUs, "us");

    SelectObject(memory, old);
    DeleteObject(frame);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    SetMainWindowController(nullptr);
    DestroyWindow(window);
    controller.reset();
    return 0;
}
