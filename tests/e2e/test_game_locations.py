"""Launching games from the Game menu when the client does not know where
they are, or knows a wrong place: the location dialog, what it saves in
NUV.ini, where the game then starts and which status the user shows, the
"Error launching" box, and a Quake II scan that needs the game's folder
first. One client logged in to nuvd plays every step in turn; stand-in
games (tests/games) tell where and how they were started. Then joining a
contact's game from its game information, before the game was located."""

import shutil
from dataclasses import dataclass
from typing import Optional

from nuvdriver import MESSAGE_BOX_CLASS, build_dir, wait_for
from test_games import (COMMAND_QUAKE2_INFO, GAME_RECORD_ID, IDB_JOIN, QUAKE2, QUAKE2_STAND_IN, QUAKE2_TITLE,
                        IDE_SERVER, game_record, open_game_info, start_stand_in, texts)
from test_server import ONLINE, ini_for, status_of, wait_status

WM_COMMAND = 0x0111
IDOK, IDCANCEL = 1, 2
FILE_TYPE_ID, FILE_NAME_ID = 1136, 1148
QUAKE_LOCATION, UNREAL_LAUNCH, TANARUS_LAUNCH, QUAKE2_LAUNCH, FIRETEAM_LAUNCH = 40, 43, 45, 47, 58
QUAKE2_SCAN = 37
FIRETEAM = 630
ARGUMENTS = "quake2-args.txt"  # the stand-in's record of its command line
SCANNER_CLASS = "NUVSpy"
CANCEL = object()


@dataclass
class Step:
    """One thing the user does and all that must follow from it. Folders are
    relative to the client's "games" folder."""
    what: str
    command: int
    section: str
    dialog: Optional[str] = None      # title of the location dialog, or None: none opens
    proposed: str = ""                # the file name the dialog proposes
    answer: object = None             # typed into the dialog (a path under "games", or a name alone), or CANCEL
    saved: Optional[tuple] = None     # (Dir, File) in NUV.ini afterwards; None: no section
    started_in: Optional[str] = None  # where the game runs afterwards, with no arguments
    status: int = ONLINE
    error: Optional[str] = None       # the first line of the "NUV Error" box
    scanner: bool = False


# Folders under "games" and the programs in them before the first step.
PROGRAMS = {"q2": [QUAKE2_STAND_IN], "quake": ["glquake.exe", "quake.exe"], "fireteam": [QUAKE2_STAND_IN],
            "tanarus": []}
# NUV.ini sections the user had before.
KNOWN = {"Quake": ("quake", "glquake.exe"), "Tanarus": ("tanarus", "tanarus.exe"),
         "Fireteam": ("fireteam", QUAKE2_STAND_IN)}

STEPS = [
    Step("a game never located: the user is asked, and cancels", UNREAL_LAUNCH, "Unreal",
         dialog="Choose Unreal Location", answer=CANCEL),
    Step("a known folder without the program", TANARUS_LAUNCH, "Tanarus", saved=("tanarus", "tanarus.exe"),
         error="Error launching (Tanarus)"),
    Step("a new location for Quake, a name typed without its folder: the folder the dialog opens in", QUAKE_LOCATION,
         "Quake", dialog="Choose Quake Location", proposed="glquake.exe", answer="quake.exe",
         saved=("quake", "quake.exe")),
    Step("a scan before Quake II is located, cancelled", QUAKE2_SCAN, "Quake II",
         dialog="Choose Quake II Location", answer=CANCEL),
    Step("Quake II never located: asked for, then started", QUAKE2_LAUNCH, "Quake II",
         dialog="Choose Quake II Location", answer=f"q2\\{QUAKE2_STAND_IN}", saved=("q2", QUAKE2_STAND_IN),
         started_in="q2", status=QUAKE2),
    Step("a scan once Quake II is located opens the scanner at once", QUAKE2_SCAN, "Quake II",
         saved=("q2", QUAKE2_STAND_IN), status=QUAKE2, scanner=True),
    Step("a located game starts without asking", FIRETEAM_LAUNCH, "Fireteam",
         saved=("fireteam", QUAKE2_STAND_IN), started_in="fireteam", status=FIRETEAM),
]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def open_dialogs(driver, nuv):
    """The client's visible dialogs, file dialogs and message boxes alike
    (they share one class)."""
    return [driver.window(w["hwnd"]) for w in driver.windows(MESSAGE_BOX_CLASS, pid=nuv.win_pid)
            if w["visible"]]


def stand_ins(driver):
    return [p for p in driver.processes() if p["exe"].lower() == QUAKE2_STAND_IN]


def prepare(folder):
    games = folder / "games"
    for name, programs in PROGRAMS.items():
        (games / name).mkdir(parents=True)
        for program in programs:
            shutil.copy(build_dir() / "win" / "bin" / QUAKE2_STAND_IN, games / name / program)
    sections = "".join(f"[{section}]\nDir={windows_path(games / place)}\\\nFile={program}\n"
                       for section, (place, program) in KNOWN.items())
    return games, sections


def answer_location(driver, nuv, step, games):
    dialog = wait_for(lambda: [d for d in open_dialogs(driver, nuv) if d.title == step.dialog], 30,
                      lambda: f"no {step.dialog!r}: {driver.describe_windows()}")[0]
    shown = {i: c["text"] for i, c in dialog.children_by_id().items()}
    assert shown[FILE_NAME_ID] == step.proposed, step.what
    assert shown[FILE_TYPE_ID] == "EXE Files (*.exe)", step.what
    if step.answer is CANCEL:
        dialog.click_id(IDCANCEL)
    else:
        typed = step.answer if "\\" not in step.answer else windows_path(games) + "\\" + step.answer
        driver.window(dialog.children_by_id()[FILE_NAME_ID]["hwnd"]).set_text(typed)
        dialog.click_id(IDOK)
    dialog.wait_gone()


def check_error_box(nuv, step):
    box = nuv.message_box("NUV Error")
    message = box.message
    first, blank, system_text = message.partition("\n\n")
    assert (first, blank) == (step.error, "\n\n"), message
    assert system_text.endswith(" (EC:2)"), message  # the system found no such file
    box.answer("OK")


def test_game_locations_launches_and_launch_errors(client, nuvd, driver, tmp_path):
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    scratch = tmp_path / "nuv"
    games, sections = prepare(scratch)
    nuv = client(ini=ini_for(server.address, number, "secret") + sections, folder=scratch,
                 files={"q2serv.txt": b""})
    window = nuv.main_window()
    wait_status(window, ONLINE)
    try:
        for step in STEPS:
            running = len(stand_ins(driver))
            window.post(WM_COMMAND, step.command)
            if step.dialog:
                answer_location(driver, nuv, step, games)
            if step.error:
                check_error_box(nuv, step)
            if step.scanner:
                scanner = driver.wait_window(SCANNER_CLASS, pid=nuv.win_pid)
                scanner.post(0x0010)
                scanner.wait_gone()
            if step.started_in:
                arguments = games / step.started_in / ARGUMENTS
                wait_for(lambda: arguments.exists(), 30, lambda: f"{step.what}: the game did not start")
                assert arguments.read_text() == "", step.what
                wait_status(window, step.status)
            # Judged once the window's thread has handled the command whole:
            # a message sent meanwhile could be answered from inside it.
            window.settle()
            assert status_of(window) == step.status, step.what
            assert len(stand_ins(driver)) == running + (1 if step.started_in else 0), step.what
            assert not open_dialogs(driver, nuv), f"{step.what}: {driver.describe_windows()}"
            assert not driver.windows(SCANNER_CLASS, pid=nuv.win_pid), step.what

            ini = nuv.ini()
            if step.saved is None:
                assert not ini.has_section(step.section), f"{step.what}: {dict(ini[step.section])}"
            else:
                place, program = step.saved
                saved = (ini.get(step.section, "Dir", fallback=None), ini.get(step.section, "File", fallback=None))
                assert saved == (windows_path(games / place) + "\\", program), step.what
        # Only the games that were started wrote their command lines.
        assert sorted(p.parent.name for p in games.rglob(ARGUMENTS)) == ["fireteam", "q2"]
    finally:
        driver.end_processes(QUAKE2_STAND_IN)


# Bob joins Alice's Quake II game without having told where his Quake II is:
# each time the location dialog asks first; what he answers there, what
# NUV.ini then holds (None: no section), and whether the game starts.
JOINS = [
    ("cancelled: no game, still Online", CANCEL, None, False),
    ("located: the game starts and connects to Alice's server", f"q2\\{QUAKE2_STAND_IN}",
     ("q2", QUAKE2_STAND_IN), True),
]


def test_joining_a_game_never_located_asks_where_it_is(pair):
    alice_window = pair.start("Alice")
    bob_window = pair.start("Bob")
    bob = pair.clients["Bob"]
    games, _ = prepare(bob.folder)
    shutil.copy(build_dir() / "win" / "bin" / QUAKE2_STAND_IN, pair.clients["Alice"].folder)
    alice_game = start_stand_in(pair, "Alice", QUAKE2_STAND_IN)
    try:
        pair.driver("Alice").wait_window("Quake 2")
        record = game_record("198.18.0.7", 27910, "Frag Pit", "baseq2", "q2dm1", 3, 16)
        assert alice_window.copy_data(GAME_RECORD_ID, record) == 1
        wait_status(alice_window, QUAKE2)
        for what, answer, saved, started in JOINS:
            dialog = open_game_info(pair, "Bob", COMMAND_QUAKE2_INFO, QUAKE2_TITLE)
            # Asked for at the first opening, kept for the next.
            wait_for(lambda: texts(dialog)[IDE_SERVER] == "Frag Pit", 30, lambda: f"{what}: {texts(dialog)}")
            dialog.click_id(IDB_JOIN)
            step = Step(what, 0, "Quake II", dialog="Choose Quake II Location", answer=answer)
            answer_location(pair.driver("Bob"), bob, step, games)
            dialog.wait_gone()
            bob_window.settle()
            arguments = games / "q2" / ARGUMENTS
            if started:
                wait_for(lambda: arguments.exists() and arguments.read_text(), 30,
                         lambda: f"{what}: the game did not start")
                assert arguments.read_text() == "+connect 198.18.0.7:27910", what
                wait_status(bob_window, QUAKE2)
            assert status_of(bob_window) == (QUAKE2 if started else ONLINE), what
            assert arguments.exists() == started, what
            assert not open_dialogs(pair.driver("Bob"), bob), f"{what}: {pair.driver('Bob').describe_windows()}"
            ini = bob.ini()
            shown = (ini.get("Quake II", "Dir", fallback=None), ini.get("Quake II", "File", fallback=None))
            assert shown == ((windows_path(games / saved[0]) + "\\", saved[1]) if saved else (None, None)), what
    finally:
        alice_game.kill()
        for name in ("Alice", "Bob"):
            pair.driver(name).end_processes(QUAKE2_STAND_IN)
