// Times one full repaint of the main window (skin, texts, status, list area,
// hover frame) against one BitBlt of a window-sized bitmap, and against the
// repaint of a bare window that only copies a bitmap, and prints them with
// their ratios. Run by bench/paint.sh under Wine.
//
// The machine is shared, so the figures are taken in rounds: each round
// times a short batch of every kind, in an order that turns from round to
// round, so a burst of load falls on all kinds alike. The figure to judge
// by is the median of the rounds' own ratios, the paint against the BitBlt
// of the same round; the medians and the fastest rounds are printed beside
// it, and so is the bare window, the least any WM_PAINT costs here.
//
// Every kind, the BitBlt too, draws into the window's surface in this
// process; Wine copies that surface to the X server later, when the
// program goes idle, as a compositor would. A program that stays busy for
// 50 ms gets that copy at every EndPaint instead, for every window it has,
// so each batch starts from idle, as a real repaint does, and the copy at
// idle after each batch is timed on its own and printed beside the kinds.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

// Time spent inside the main window's own WM_PAINT handler, summed, so the
// log can tell the handler's share from what the system adds around it.
double g_handlerUs = 0;

LRESULT CALLBACK TimedMainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return MainWindowProc(window, message, wParam, lParam);
    const auto start = std::chrono::steady_clock::now();
    const LRESULT result = MainWindowProc(window, message, wParam, lParam);
    g_handlerUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// Takes what is queued and lets the program go idle, which is when Wine
// copies the windows' surfaces to the X server. Returns the microseconds
// it took.
double GoIdle()
{
    const auto start = std::chrono::steady_clock::now();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double MicrosecondsEach(int times, const std::function<void()>& once)
{
    GoIdle();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i)
        once();
    GdiFlush();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / times;
}

struct Kind {
    const char* name;
    int batch;
    std::function<void()> once;
    std::vector<double> us;      // one figure per round
    std::vector<double> idleUs;  // the copy to the X server after each round's batch
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Fastest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

}  // namespace

// Usage: paint_bench [ROUNDS] [BATCH] [NOTE]
// With a NOTE, only the paint's own rows are printed, their names followed
// by the note: a second run under other conditions, for reference.
int main(int argc, char** argv)
{
    const int rounds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 41;
    const int batch = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 40;
    const std::string note = argc > 3 ? std::string(", ") + argv[3] : std::string();
    const int height = 500;
    ErrorReporter errors;
    SettingsFile settings("NUV");
    Program::setErrors(&errors);
    Program::setSettings(&settings);
    DW_Init();
    auto controller = std::make_unique<MainWindow>();
    SetMainWindowController(controller.get());
    HWND window = DW_CreateMain("NUV1", TimedMainProcedure, 100, 100, 199, height, GetModuleHandleA(nullptr));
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
    g_kept = memory;
    HWND bare = CreateBareWindow(client.right, client.bottom);

    const auto redraw = [](HWND target) { RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); };
    Kind blit = {"BitBlt of the window",
                 batch,
                 [&] { BitBlt(windowDc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY); },
                 {}};
    Kind paint = {"full WM_PAINT of the main window", batch, [&] { redraw(window); }, {}};
    Kind bareKind = {"WM_PAINT of a bare window that only copies a kept bitmap", batch, [&] { redraw(bare); }, {}};
    // What a new size, skin or palette costs: the whole frame composed anew.
    Kind composed = {"WM_PAINT of the main window composing the whole frame",
                     std::max(1, batch / 10),
                     [&] {
                         controller->painter().forgetFrame();
                         redraw(window);
                     },
                     {}};
    Kind* kinds[] = {&blit, &paint, &bareKind, &composed};
    const int kindCount = static_cast<int>(std::size(kinds));
    for (Kind* kind : kinds)
        MicrosecondsEach(kind->batch, kind->once);  // warm-up, not counted

    std::vector<double> handlerUs;  // per round, of the full WM_PAINT
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < kindCount; ++i) {
            Kind& kind = *kinds[(round + i) % kindCount];
            g_handlerUs = 0;
            kind.us.push_back(MicrosecondsEach(kind.batch, kind.once));
            kind.idleUs.push_back(GoIdle());
            if (&kind == &paint)
                handlerUs.push_back(g_handlerUs / kind.batch);
        }
    }

    std::printf("skin %s, client %ldx%ld, %d rounds of %d\n", controller->painter().skinName(), client.right,
                client.bottom, rounds, batch);
    for (Kind* kind : kinds)
        std::printf("%-58s median %8.1f us, fastest %8.1f us; then idle, median %8.1f us\n", kind->name,
                    Median(kind->us), Fastest(kind->us), Median(kind->idleUs));
    std::printf("of the full WM_PAINT, inside the main window's handler: median %.1f us\n", Median(handlerUs));
    // A round times both kinds within a few milliseconds, under much the
    // same load: the median of the rounds' own ratios pairs them so.
    std::vector<double> ratios;
    for (size_t i = 0; i < paint.us.size() && i < blit.us.size(); ++i)
        ratios.push_back(paint.us[i] / blit.us[i]);
    std::printf("ratio paint / BitBlt: median of the rounds' ratios %.2f, of the medians %.2f, of the fastest %.2f\n",
                Median(ratios), Median(paint.us) / Median(blit.us), Fastest(paint.us) / Fastest(blit.us));
    const auto row = [&note](const char* figure, double value, const char* baseline, double baselineValue,
                             const char* unit) {
        PrintBenchRow((figure + note).c_str(), value, baseline, baselineValue, unit);
    };
    if (note.empty()) {
        row("WM_PAINT of the main window", Median(paint.us), "BitBlt of the window", Median(blit.us), "us");
        row("WM_PAINT of the main window", Median(paint.us), "WM_PAINT that only copies a bitmap", Median(bareKind.us),
            "us");
    }
    row("WM_PAINT of the main window, median of the rounds' ratios", Median(ratios), "BitBlt of the window", 1, "x");
    if (note.empty()) {
        row("WM_PAINT of the main window, fastest round", Fastest(paint.us), "BitBlt of the window", Fastest(blit.us),
            "us");
        row("Wine's copy of the window to the X server at idle, after the paints", Median(paint.idleUs),
            "after the BitBlts", Median(blit.idleUs), "us");
    }

    DestroyWindow(bare);
    SelectObject(memory, old);
    DeleteObject(frame);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    SetMainWindowController(nullptr);
    DestroyWindow(window);
    controller.reset();
    return 0;
}
