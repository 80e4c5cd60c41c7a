"""The Quake II scanner opened from NUV.EXE's Quake II menu, scanning the
test servers; a scan is photographed under $NUV_BUILD/e2e-artifacts/scanner
for a look by eye."""

import time

from nuvdriver import build_dir, mouse_click, read_ini, wait_for
from pictures import window_shot
from q2servers import Player, Q2Servers, ServerSetup
from test_games import QUAKE2, QUAKE2_STAND_IN, SUBSPACE_STAND_IN, windows_path
from test_server import ONLINE, ini_for, wait_status

WM_CLOSE = 0x0010
WM_COMMAND = 0x0111
LVM_GETITEMCOUNT = 0x1004
CMD_QUAKE2_SCAN = 37
SCAN_LAUNCH, SCAN_UPDATE, SCAN_EXIT = 400, 402, 403
VK_HOME = 0x24
SERVER_LIST = 1000
TITLE = "(NUV) Quake2 Scanner"


def ini(game_folder="C:", login="[Server]\n1=127.0.0.1\n", game=QUAKE2_STAND_IN):
    return (login + "[Window]\nx=20\ny=20\nh=400\n"
            f"[Quake II]\nDir={game_folder}\\\nFile={game}\n"
            "[Spy]\npto=1\nprq=2\npsc=10\n")


def open_scanner(driver, nuv):
    nuv.main_window().post(WM_COMMAND, CMD_QUAKE2_SCAN)
    return driver.wait_window(cls="NUVSpy", title=TITLE, pid=nuv.win_pid, timeout=30)


def server_list(scanner):
    return scanner.driver.window(scanner.children_by_id()[SERVER_LIST]["hwnd"])


def server_rows(scanner):
    return server_list(scanner).send(LVM_GETITEMCOUNT)


def list_bytes(servers):
    return "".join(f"127.0.0.1:{port}\r\n" for port in servers.ports).encode()


def test_scan_lists_the_servers_and_remembers_the_place(client, driver, display):
    servers_wanted = [ServerSetup(hostname=f"Arena {i}", players=[Player(f"P{i}", i, 30)], delay_ms=10 * i)
                      for i in range(6)]
    servers_wanted += [ServerSetup(hostname=None, map_key="map"), ServerSetup(silent=True),
                       ServerSetup(garbage=True)]
    with Q2Servers(servers_wanted) as servers:
        nuv = client(ini=ini(), files={"q2serv.txt": list_bytes(servers)})
        scanner = open_scanner(driver, nuv)
        scanner.post(WM_COMMAND, SCAN_UPDATE)
        wait_for(lambda: server_rows(scanner) == len(servers_wanted), 60,
                 lambda: f"{server_rows(scanner)} rows of {len(servers_wanted)}")
        assert servers.requests == [2] * len(servers_wanted)
        window_shot(scanner, "scanner", "scan", display, readme="scanner")
        scanner.post(WM_COMMAND, SCAN_EXIT)
        scanner.wait_gone(30)
    place = read_ini(nuv.ini_path)["Scanner"]
    assert {"x", "y", "w", "h"} <= set(place)


def click_header(scanner, column, display):
    left, top, right, bottom = server_list(scanner).header_item(column)
    mouse_click((left + right) // 2, (top + bottom) // 2, display)


def scan_to_the_end(scanner, rows):
    scanner.post(WM_COMMAND, SCAN_UPDATE)
    wait_for(lambda: server_rows(scanner) == rows, 60, lambda: f"{server_rows(scanner)} rows of {rows}")


def test_header_clicks_sort_and_the_order_is_kept_for_the_next_scan(client, driver, display):
    answering = [("Slow", 400), ("Fast", 0), ("Middle", 150)]
    servers_wanted = [ServerSetup(hostname=name, delay_ms=delay) for name, delay in answering]
    servers_wanted.append(ServerSetup(silent=True))
    with Q2Servers(servers_wanted) as servers:
        nuv = client(ini=ini(), files={"q2serv.txt": list_bytes(servers)})
        scanner = open_scanner(driver, nuv)
        scan_to_the_end(scanner, 4)
        names = lambda: server_list(scanner).item_texts(0)
        # No stored order: by name, the server that did not answer last.
        wait_for(lambda: names()[:3] == ["Fast", "Middle", "Slow"], 30, lambda: f"rows: {names()}")
        silent = names()[3]

        # The rows move first, then the column and direction are stored.
        stored = lambda: tuple(read_ini(nuv.ini_path).get("Scanner", key, fallback=None)
                               for key in ("SortServers", "SortServersD"))
        click_header(scanner, 1, display)  # "Ping", ascending first
        wait_for(lambda: names() == ["Fast", "Middle", "Slow", silent], 30, lambda: f"rows: {names()}")
        wait_for(lambda: stored() == ("1", "1"), 30, lambda: f"stored: {stored()}")
        click_header(scanner, 1, display)
        by_ping_falling = [silent, "Slow", "Middle", "Fast"]
        wait_for(lambda: names() == by_ping_falling, 30, lambda: f"rows: {names()}")
        wait_for(lambda: stored() == ("1", "0"), 30, lambda: f"stored: {stored()}")
        window_shot(scanner, "scanner", "sorted-by-ping", display)
        scanner.post(WM_COMMAND, SCAN_EXIT)
        scanner.wait_gone(30)

        # A new window sorts its scan the stored way.
        scanner = open_scanner(driver, nuv)
        scan_to_the_end(scanner, 4)
        wait_for(lambda: names() == by_ping_falling, 30, lambda: f"rows: {names()}")
        scanner.post(WM_COMMAND, SCAN_EXIT)
        scanner.wait_gone(30)


def test_closing_during_a_scan_asks_first(client, driver, display):
    with Q2Servers([ServerSetup(silent=True) for _ in range(40)]) as servers:
        nuv = client(ini=ini(), files={"q2serv.txt": list_bytes(servers)})
        scanner = open_scanner(driver, nuv)
        scanner.spy_status()
        scanner.post(WM_COMMAND, SCAN_UPDATE)
        scanner.post(WM_COMMAND, SCAN_EXIT)
        box = nuv.message_box("Scan In Progress", timeout=30)
        assert box.message.startswith("Scan still in progress! You need to stop the scan")
        box.answer("&Yes")
        scanner.wait_gone(60)
        assert sum(servers.requests) < 40 * 2
        assert nuv.running
        # The window closes as soon as it has said so.
        said = (nuv.folder / "statustexts.log").read_text().splitlines()
        assert [line for line in said if line.startswith("0\t")][-2:] == ["0\tScanning...", "0\tExiting..."]


def test_quitting_during_a_scan_lets_its_queries_finish(client, driver):
    with Q2Servers([ServerSetup(silent=True) for _ in range(40)]) as servers:
        nuv = client(ini=ini(), files={"q2serv.txt": list_bytes(servers)})
        scanner = open_scanner(driver, nuv)
        scanner.post(WM_COMMAND, SCAN_UPDATE)
        # Each of the ten query threads waits for the answer to its first
        # of two requests.
        wait_for(lambda: servers.requests.count(1) == 10, 30, lambda: f"requests: {servers.requests}")
        nuv.main_window().post(WM_CLOSE)
        assert nuv.wait_exit(60) == 0
        # No thread was cut off: every server asked was asked twice.
        assert set(servers.requests) == {0, 2}, servers.requests
        assert not [p for p in driver.processes() if p["exe"].lower() == "winedbg.exe"]


def test_launch_connects_the_game_and_turns_the_client_to_quake2(client, nuvd, driver, display,
                                                                 tmp_path):
    folder = tmp_path / "launcher"
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    with Q2Servers([ServerSetup(hostname="Frag Pit", players=[Player("Ranger", 3, 40)])]) as servers:
        stand_in = (build_dir() / "win" / "bin" / QUAKE2_STAND_IN).read_bytes()
        nuv = client(ini=ini(windows_path(folder), ini_for(server.address, number, "secret")),
                     folder=folder,
                     files={"q2serv.txt": list_bytes(servers), QUAKE2_STAND_IN: stand_in})
        scanner = open_scanner(driver, nuv)
        scanner.post(WM_COMMAND, SCAN_UPDATE)
        wait_for(lambda: server_rows(scanner) == 1, 60, lambda: "no row")
        server_list(scanner).key(VK_HOME)  # selects and focuses the first row
        main = nuv.main_window()
        wait_status(main, ONLINE)
        scanner.post(WM_COMMAND, SCAN_LAUNCH)
        arguments = nuv.folder / "quake2-args.txt"
        try:
            wait_for(arguments.exists, 30, lambda: "the game was not started")
            assert arguments.read_text().strip() == f"+connect 127.0.0.1:{servers.ports[0]}"
            wait_status(main, QUAKE2)
        finally:
            driver.end_processes(QUAKE2_STAND_IN)


def test_a_game_started_from_the_scanner_has_time_to_open_its_window(client, nuvd, driver, tmp_path):
    # The Subspace stand-in ends at once on the scanner's arguments: a Quake II
    # that has not opened its window yet. The user stays in the game for the
    # ten seconds a game is given, then is back Online.
    folder = tmp_path / "launcher"
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    with Q2Servers([ServerSetup(hostname="Frag Pit")]) as servers:
        stand_in = (build_dir() / "win" / "bin" / SUBSPACE_STAND_IN).read_bytes()
        nuv = client(ini=ini(windows_path(folder), ini_for(server.address, number, "secret"), SUBSPACE_STAND_IN),
                     folder=folder, files={"q2serv.txt": list_bytes(servers), SUBSPACE_STAND_IN: stand_in})
        scanner = open_scanner(driver, nuv)
        scanner.post(WM_COMMAND, SCAN_UPDATE)
        wait_for(lambda: server_rows(scanner) == 1, 60, lambda: "no row")
        server_list(scanner).key(VK_HOME)
        main = nuv.main_window()
        wait_status(main, ONLINE)
        try:
            scanner.post(WM_COMMAND, SCAN_LAUNCH)
            wait_status(main, QUAKE2)
            in_game = time.monotonic()
            wait_status(main, ONLINE, timeout=60)
            assert time.monotonic() - in_game > 8, "back Online before the game had time to open its window"
        finally:
            driver.end_processes(SUBSPACE_STAND_IN)
