"""Drives the real NUV.EXE under Wine for the end-to-end tests.

A WinePrefix says where Windows programs run (prefix folder, X display and,
optionally, a network namespace); a Driver talks to nuvctl.exe inside that
prefix to look at and poke windows; a Client is one NUV.EXE started in a
scratch folder of its own. Every wait has a timeout and fails with a message
that lists what does exist, so a failing test says why.
"""

import configparser
import json
import os
import queue
import re
import select
import shutil
import subprocess
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]

WM_CLOSE = 0x0010
WM_SYSCOMMAND = 0x0112
SC_CLOSE = 0xF060
VK_ESCAPE = 0x1B
SW_HIDE = 0
SW_SHOW = 5
# What a show command makes of a window: iconic or not; the others leave it.
ICONIC_AFTER = {2: True, 6: True, 7: True, 11: True, 1: False, 3: False, 9: False}
MESSAGE_BOX_CLASS = "#32770"
MESSAGE_BOX_TEXT_ID = 0xFFFF

DEFAULT_TIMEOUT = 30.0
STARTUP_TIMEOUT = 120.0


def build_dir():
    return Path(os.environ.get("NUV_BUILD", REPO / "build"))


def dist_dir():
    return Path(os.environ.get("NUV_DIST", REPO / "dist" / "NUV"))


def nuvctl_path():
    return build_dir() / "win" / "bin" / "nuvctl.exe"


def wait_for(condition, timeout, explain, interval=0.1):
    """Polls condition() until it returns something true and returns that;
    on timeout fails with explain(), called only then."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise AssertionError(f"after {timeout:g} s: {explain()}")
        time.sleep(interval)


def wait_steady(read, hold, timeout, explain, interval=0.2):
    """Polls read() until it has given the same value, not None, for `hold`
    seconds and returns that value: for a window that repaints a moment
    after the message that changed it, where the first look can still show
    the old picture."""
    deadline = time.monotonic() + timeout
    value, since = None, None
    while True:
        now_value, now = read(), time.monotonic()
        if now_value is None or now_value != value:
            value, since = now_value, now
        elif now - since >= hold:
            return value
        if now >= deadline:
            raise AssertionError(f"after {timeout:g} s: {explain()}")
        time.sleep(interval)


def stop_process(process, grace=10):
    """Asks a Linux process to end, and makes it end when it does not."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def unix_path(windows_path):
    """Maps a path on Wine's Z: drive back to the Linux file system."""
    match = re.fullmatch(r"[Zz]:(\\.*)", windows_path)
    if not match:
        raise AssertionError(f"not a path on drive Z: {windows_path!r}")
    return Path(match.group(1).replace("\\", "/"))


def read_ini(path):
    """Reads an INI file the way the profile functions see it, keeping the
    case of the keys; a missing file reads as empty."""
    parser = configparser.ConfigParser(interpolation=None, strict=False, delimiters=("=",),
                                       comment_prefixes=(";",), default_section="\0")
    parser.optionxform = str
    if path.exists():
        parser.read_string(path.read_bytes().decode("latin-1"), source=str(path))
    return parser


def screenshot(path, display=None):
    """Saves the whole X screen; returns False when that was not possible."""
    display = display or os.environ.get("DISPLAY")
    if not display:
        return False
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    done = subprocess.run(["import", "-window", "root", "-display", display, str(path)],
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=30)
    return done.returncode == 0


def mouse_click(x, y, display=None):
    """A real left click at a point of the X screen (Wine's screen
    coordinates are the X screen's)."""
    env = dict(os.environ, DISPLAY=display or os.environ.get("DISPLAY", ""))
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=env, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)


class XServer:
    """A private Xvfb for runs without a display; stopped by stop()."""

    def __init__(self, depth=24):
        # Xvfb picks a free display itself and writes its number once it
        # listens: two runs that look for a free number at the same moment
        # would otherwise take the same one.
        read_end, write_end = os.pipe()
        self._process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"1024x768x{depth}", "-nolisten", "tcp"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as answer:
            number = answer.readline().strip() if select.select([answer], [], [], 10)[0] else ""
        if not number.isdigit():
            self.stop()
            raise RuntimeError(f"Xvfb did not start (ended with code {self._process.returncode})")
        self.display = f":{number}"

    def stop(self):
        stop_process(self._process)


class WinePrefix:
    """Where Windows programs run: a prefix folder, an X display and,
    optionally, a network namespace that every program starts in."""

    def __init__(self, path, display, netns=None):
        self.path = Path(path)
        self.display = display
        self.netns = netns

    def env(self):
        env = dict(os.environ)
        env.update(WINEPREFIX=str(self.path), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                   DISPLAY=self.display)
        return env

    def command(self, argv):
        argv = [str(a) for a in argv]
        return ["ip", "netns", "exec", self.netns, *argv] if self.netns else argv

    def _run_quietly(self, script):
        # Never with our pipes: wineserver and Wine's services outlive the
        # call and would hold them open.
        subprocess.run(self.command(["bash", "-c", f'. "{REPO}/tools/wine-env.sh" && {script}']),
                       env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=300)

    def boot(self):
        """Creates the prefix if needed and starts its wineserver, detached."""
        self._run_quietly("nuv_wine_prefix")

    def shutdown(self):
        """Ends every process of the prefix, wineserver included."""
        self._run_quietly("wineserver -k; wineserver -w; true")


class DriverError(RuntimeError):
    pass


class Driver:
    """nuvctl.exe running inside a prefix: one command line in, one JSON
    answer out (see tests/driver/nuvctl.cpp)."""

    def __init__(self, prefix, exe=None, timeout=DEFAULT_TIMEOUT):
        self.exe = Path(exe or nuvctl_path())
        if not self.exe.exists():
            raise DriverError(f"{self.exe} is missing: build the client tree first")
        self.prefix = prefix
        self.timeout = timeout
        prefix.boot()
        self._launch()

    def _launch(self):
        self._process = subprocess.Popen(self.prefix.command(["wine", self.exe]), env=self.prefix.env(),
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL)
        self._answers = queue.Queue()
        threading.Thread(target=self._read_answers, args=(self._process, self._answers),
                         daemon=True).start()
        if self._exchange(["ping"], max(self.timeout, STARTUP_TIMEOUT)) is None:
            self._end()
            raise DriverError(f"nuvctl did not start in {self.prefix.path}")

    @staticmethod
    def _read_answers(process, answers):
        for line in process.stdout:
            answers.put(line)
        answers.put(None)

    def _end(self):
        self._process.kill()
        self._process.wait()

    @staticmethod
    def _field(value):
        text = "" if value is None else str(value)
        return (text.replace("\\", "\\\\").replace("\t", "\\t")
                .replace("\n", "\\n").replace("\r", "\\r"))

    def _exchange(self, fields, timeout):
        """Sends one command line; returns the answer line, b"" when nuvctl
        has ended, or None when it did not answer in time."""
        line = "\t".join(self._field(f) for f in fields) + "\n"
        try:
            self._process.stdin.write(line.encode("utf-8"))
            self._process.stdin.flush()
        except OSError:
            return b""
        try:
            return self._answers.get(timeout=timeout) or b""
        except queue.Empty:
            return None

    def call(self, command, *args):
        """Runs one command and returns its answer; raises DriverError when
        nuvctl reports a failure, dies or does not answer in time."""
        raw = self._exchange((command, *args), self.timeout)
        if not raw:
            # Start afresh: a late answer would be taken for the next one,
            # and a dead nuvctl would fail every later test, not only this.
            self._end()
            self._launch()
            if raw is None:
                raise DriverError(f"nuvctl did not answer {command!r} in {self.timeout:g} s")
            raise DriverError(f"nuvctl has ended; it was asked {command!r}")
        answer = json.loads(raw.decode("utf-8", "replace"))
        if not answer["ok"]:
            raise DriverError(f"nuvctl {command} {list(args)}: {answer['error']}")
        return answer

    def close(self):
        if self._process.poll() is None:
            try:
                self._process.stdin.write(b"quit\n")
                self._process.stdin.close()
                self._process.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                self._end()

    def windows(self, cls=None, title=None, pid=None):
        """Top-level windows as dicts (hwnd, class, title, pid, visible, owner)."""
        return self.call("windows", cls, title, pid)["windows"]

    def window(self, hwnd):
        return Window(self, hwnd)

    def describe_windows(self, pid=None):
        """A readable list of the visible top-level windows, for failure messages."""
        found = [w for w in self.windows(pid=pid) if w["visible"]]
        if not found:
            return "no visible top-level windows" + (f" of process {pid}" if pid else "")
        return "visible top-level windows: " + "; ".join(
            f"{w['class']!r} {w['title']!r} (pid {w['pid']})" for w in found)

    def wait_window(self, cls=None, title=None, pid=None, timeout=DEFAULT_TIMEOUT, visible=True,
                    give_up=None):
        """Waits for a top-level window that matches and returns it. give_up()
        may return a reason to stop waiting early (the owner has ended)."""
        wanted = ", ".join(f"{k} {v!r}" for k, v in (("class", cls), ("title", title), ("pid", pid)) if v)

        def find():
            for w in self.windows(cls, title, pid):
                if w["visible"] or not visible:
                    return Window(self, w["hwnd"])
            reason = give_up and give_up()
            if reason:
                raise AssertionError(f"no window with {wanted}: {reason}; {self.describe_windows()}")
            return None
        return wait_for(find, timeout, lambda: f"no window with {wanted}; {self.describe_windows()}")

    def processes(self):
        """Processes of the prefix as dicts (pid, parent, exe, path)."""
        return self.call("processes")["processes"]

    def end_processes(self, *names, timeout=DEFAULT_TIMEOUT):
        """Terminates every process of the prefix with one of these image
        names and waits until none is listed, so the next program does not
        meet a leftover (NUV.EXE's single-instance mutex)."""
        wanted = {name.lower() for name in names}

        def left():
            return [p for p in self.processes() if p["exe"].lower() in wanted]

        for process in left():
            try:
                self.call("kill", process["pid"])
            except DriverError:
                pass  # it ended meanwhile
        wait_for(lambda: not left(), timeout, lambda: f"still running: {left()}")

    def set_clipboard(self, text):
        """Puts the text on the clipboard of the prefix."""
        self.call("clipboard", text)

    def foreground(self):
        return self.call("foreground")["hwnd"]


class Window:
    """A window seen through the driver."""

    def __init__(self, driver, hwnd):
        self.driver = driver
        self.hwnd = hwnd

    def __repr__(self):
        return f"<Window {self.hwnd}>"

    def info(self):
        """Dict: exists and, while it exists, class, title, pid, visible,
        enabled, iconic, foreground, topmost, rect [left, top, right, bottom]."""
        return self.driver.call("info", self.hwnd)

    @property
    def exists(self):
        return self.info()["exists"]

    @property
    def visible(self):
        info = self.info()
        return info["exists"] and info["visible"]

    @property
    def title(self):
        return self.driver.call("text", self.hwnd)["text"]

    @property
    def rect(self):
        return tuple(self.info()["rect"])

    def children(self):
        """Child controls as dicts (hwnd, class, id, text, visible, enabled)."""
        return self.driver.call("children", self.hwnd)["children"]

    def children_by_id(self):
        return {c["id"]: c for c in self.children()}

    def click(self, text):
        """Clicks the child button with exactly this text (posted)."""
        self.driver.call("click", self.hwnd, text)

    def click_id(self, control_id):
        self.driver.call("clickid", self.hwnd, control_id)

    def item_texts(self, column=0):
        """A list view's texts of one column, in the order the rows show."""
        return self.driver.call("itemtexts", self.hwnd, column)["texts"]

    def spy_status(self):
        """From now on, the texts that this window's thread gives status
        bars are appended to "statustexts.log" in its program's current
        folder, "part<TAB>text" a line: for texts that stand too briefly to
        be read."""
        self.driver.call("spystatus", self.hwnd)

    def header_item(self, index):
        """Where a list view's column header is on the screen:
        (left, top, right, bottom)."""
        return tuple(self.driver.call("headeritem", self.hwnd, index)["rect"])

    def set_text(self, text):
        self.driver.call("settext", self.hwnd, text)

    def post(self, message, wparam=0, lparam=0):
        self.driver.call("post", self.hwnd, message, wparam, lparam)

    def send(self, message, wparam=0, lparam=0):
        return self.driver.call("send", self.hwnd, message, wparam, lparam)["result"]

    def copy_data(self, data_id, data):
        return self.driver.call("copydata", self.hwnd, data_id, data.hex())["result"]

    def key(self, vk):
        """Posts a key press and release."""
        self.driver.call("key", self.hwnd, vk)

    def press_keys(self, text):
        """Posts one key press and release per character, as typing on the
        keyboard would: lower-case letters, digits, space, "\b" (backspace)
        and "\r" (Enter)."""
        for c in text:
            if not (c.islower() or c.isdigit() or c in " \b\r"):
                raise ValueError(f"no plain key types {c!r}")
            self.key(ord(c.upper()))

    def hold(self, vk, held=True):
        """Marks a key (VK_CONTROL, VK_SHIFT) held or released for the
        window's thread, as a keyboard would."""
        self.driver.call("hold", self.hwnd, vk, 1 if held else 0)

    def type(self, text):
        """Posts the text as WM_CHAR messages."""
        self.driver.call("type", self.hwnd, text)

    def show(self, command=SW_SHOW, timeout=DEFAULT_TIMEOUT):
        """Shows, hides, minimises or restores the window and waits until it
        is so (a minimised window stays visible: it is iconic)."""
        self.driver.call("show", self.hwnd, command)
        wanted = {"visible": command != SW_HIDE}
        if command in ICONIC_AFTER:
            wanted["iconic"] = ICONIC_AFTER[command]

        def reached():
            info = self.info()
            if not info["exists"]:
                return not wanted["visible"]
            return all(info[key] == value for key, value in wanted.items())
        wait_for(reached, timeout, lambda: f"window {self.hwnd} is not {wanted}: {self.info()}")

    def hide(self, timeout=DEFAULT_TIMEOUT):
        self.show(SW_HIDE, timeout)

    def settle(self):
        """Waits until the window's thread has handled every message posted
        to it before (keys, clicks, commands, WM_CLOSE) and painted what
        they left to paint: what a test then sees is their whole effect,
        never the state before them."""
        self.driver.call("settle", self.hwnd)

    def wait_visible(self, timeout=DEFAULT_TIMEOUT):
        wait_for(lambda: self.visible, timeout, lambda: f"window {self.hwnd} is not visible: {self.info()}")

    def wait_gone(self, timeout=DEFAULT_TIMEOUT):
        wait_for(lambda: not self.exists, timeout, lambda: f"window {self.hwnd} still exists: {self.info()}")


class MessageBox(Window):
    """A standard message box (dialog class "#32770")."""

    @property
    def message(self):
        for child in self.children():
            if child["id"] & 0xFFFF == MESSAGE_BOX_TEXT_ID and child["class"].lower() == "static":
                return child["text"]
        raise AssertionError(f"message box {self.title!r} has no text control: {self.children()}")

    @property
    def buttons(self):
        return [c["text"] for c in self.children() if c["class"].lower() == "button" and c["visible"]]

    def answer(self, button, timeout=DEFAULT_TIMEOUT):
        """Clicks a button ("&Yes", "&No", "OK") and waits for the box to close."""
        self.click(button)
        self.wait_gone(timeout)


class Client:
    """One NUV.EXE in a scratch folder. A folder without NUV.EXE gets a copy
    of the distribution and starts with exactly `ini` as NUV.ini, or with
    none; a folder that holds NUV.EXE already (a second start) keeps its
    NUV.ini unless `ini` is given."""

    def __init__(self, driver, folder, ini=None, dist=None, files=None):
        self.driver = driver
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        if not (self.folder / "NUV.EXE").exists():
            source = Path(dist or dist_dir())
            if not (source / "NUV.EXE").exists():
                raise AssertionError(f"no NUV.EXE in {source}: build the distribution first")
            shutil.copytree(source, self.folder, dirs_exist_ok=True)
            self.ini_path.unlink(missing_ok=True)
        if ini is not None:
            self.ini_path.write_bytes(ini.replace("\r\n", "\n").replace("\n", "\r\n").encode("latin-1"))
        for name, data in (files or {}).items():
            path = self.folder / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
        self.log_path = self.folder / "wine-output.log"
        self._win_pid = None
        self._known_pids = set()
        self._process = None

    @property
    def ini_path(self):
        return self.folder / "NUV.ini"

    def start(self):
        self._known_pids = {p["pid"] for p in self._own_processes()}
        with open(self.log_path, "ab") as log:
            self._process = subprocess.Popen(
                self.driver.prefix.command(["wine", "NUV.EXE"]), cwd=self.folder,
                env=self.driver.prefix.env(), stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT)
        return self

    @property
    def pid(self):
        """The Linux process id of this NUV.EXE."""
        return self._process.pid

    @property
    def running(self):
        return self._process is not None and self._process.poll() is None

    def _own_processes(self):
        """NUV.EXE processes of the prefix started from this folder."""
        image = (self.folder / "NUV.EXE").as_posix().lower()
        found = []
        for process in self.driver.processes():
            path = process["path"].replace("\\", "/").lower()
            if process["exe"].lower() == "nuv.exe" and re.sub(r"^[a-z]:", "", path) == image:
                found.append(process)
        return found

    @property
    def win_pid(self):
        """The Windows process id, found as the NUV.EXE of this folder that
        was not there before start()."""
        if self._win_pid is None:
            def find():
                fresh = [p["pid"] for p in self._own_processes() if p["pid"] not in self._known_pids]
                if fresh:
                    return fresh[0]
                if not self.running:
                    raise AssertionError(f"{self._ended()} before its Windows process was seen")
                return None
            self._win_pid = wait_for(find, DEFAULT_TIMEOUT,
                                     lambda: f"no new NUV.EXE process from {self.folder}")
        return self._win_pid

    def _ended(self):
        return None if self.running else f"NUV.EXE has ended with code {self._process.returncode}"

    def main_window(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the visible main window (class "NUV1") of this client."""
        return self.driver.wait_window("NUV1", pid=self.win_pid, timeout=timeout, give_up=self._ended)

    def message_box(self, title=None, timeout=DEFAULT_TIMEOUT):
        """Waits for a visible message box of this client."""
        found = self.driver.wait_window(MESSAGE_BOX_CLASS, title, pid=self.win_pid, timeout=timeout,
                                        give_up=self._ended)
        return MessageBox(self.driver, found.hwnd)

    def message_boxes(self):
        """The message boxes of this client that are open now."""
        return [MessageBox(self.driver, w["hwnd"])
                for w in self.driver.windows(MESSAGE_BOX_CLASS, pid=self.win_pid) if w["visible"]]

    def ini(self):
        return read_ini(self.ini_path)

    def setting(self, section, key):
        """The raw text of a key of NUV.ini, or None when it is missing."""
        return self.ini().get(section, key, fallback=None)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for NUV.EXE to end and returns its exit code as Wine passes
        it on (the low 8 bits)."""
        try:
            return self._process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"NUV.EXE still runs after {timeout:g} s; "
                                 f"{self.driver.describe_windows()}") from None

    def kill(self):
        """Ends this NUV.EXE for sure (Driver.end_processes then makes sure
        the prefix has let go of it)."""
        if self.running:
            self._process.kill()
        if self._process is not None:
            self._process.wait()
