"""The Quake II scanner opened from NUV.EXE's Quake II menu, scanning the
test servers; each scan is photographed under $NUV_BUILD/e2e-scanner for a
look by eye."""

from nuvdriver import build_dir, read_ini, screenshot, wait_for
from q2servers import Player, Q2Servers, ServerSetup
from test_games import QUAKE2, QUAKE2_STAND_IN, windows_path
from test_server import ONLINE, ini_for, wait_status

WM_COMMAND = 0x0111
LVM_GETITEMCOUNT = 0x1004
CMD_QUAKE2_SCAN = 37
SCAN_LAUNCH, SCAN_UPDATE, SCAN_EXIT = 400, 402, 403
VK_HOME = 0x24
SERVER_LIST = 1000
TITLE = "(NUV) Quake2 Scanner"


def ini(game_folder="C:", login="[Server]\n1=127.0.0.1\n"):
    return (login + "[Window]\nx=20\ny=20\nh=400\n"
            f"[Quake II]\nDir={game_folder}\\\nFile={QUAKE2_STAND_IN}\n"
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
        assert screenshot(build_dir() / "e2e-scanner" / "scan.png", display)
        scanner.post(WM_COMMAND, SCAN_EXIT)
        scanner.wait_gone(30)
    place = read_ini(nuv.ini_path)["Scanner"]
    assert {"x", "y", "w", "h"} <= set(place)


def test_closing_during_a_scan_asks_first(client, driver, display):
    with Q2Servers([ServerSetup(silent=True) for _ in range(40)]) as servers:
        nuv = client(ini=ini(), files={"q2serv.txt": list_bytes(servers)})
        scanner = open_scanner(driver, nuv)
        scanner.post(WM_COMMAND, SCAN_UPDATE)
        scanner.post(WM_COMMAND, SCAN_EXIT)
        box = nuv.message_box("Scan In Progress", timeout=30)
        assert box.message.startswith("Scan still in progress! You need to stop the scan")
        box.answer("&Yes")
        scanner.wait_gone(60)
        assert sum(servers.requests) < 40 * 2
        assert nuv.running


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
