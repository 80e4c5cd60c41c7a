"""Fixtures of the end-to-end tests: one X display, Wine prefix and driver
for the session, and a `client` factory whose NUV.EXE processes are all
ended when the test ends, after a screenshot when the test failed."""

import os
import re
import shutil

import pytest

from nuvdriver import Client, Driver, WinePrefix, XServer, build_dir, screenshot
from servers import Nuvd, ScriptedServer, stopped_at_end


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


def failed(node):
    reports = (getattr(node, "report_" + when, None) for when in ("setup", "call"))
    return any(report is not None and report.failed for report in reports)


def artifacts_dir():
    return build_dir() / "e2e-artifacts"


@pytest.fixture(scope="session", autouse=True)
def fresh_artifacts():
    """Only this run's failures are left to look at."""
    shutil.rmtree(artifacts_dir(), ignore_errors=True)


@pytest.fixture(scope="session")
def display():
    if os.environ.get("DISPLAY"):
        yield os.environ["DISPLAY"]
        return
    server = XServer()
    try:
        yield server.display
    finally:
        server.stop()


@pytest.fixture(scope="session")
def prefix(display):
    wine = WinePrefix(build_dir() / "wineprefix", display)
    wine.boot()  # the peers' prefixes are copies of it
    yield wine
    wine.shutdown()


@pytest.fixture(scope="session")
def driver(prefix):
    nuvctl = Driver(prefix)
    nuvctl.end_processes("NUV.EXE")  # left over by an interrupted run
    yield nuvctl
    nuvctl.close()


def save_artifacts(node, driver, clients, display):
    """A screenshot, the open windows and each client's folder files that
    tell what happened, under $NUV_BUILD/e2e-artifacts/<test>."""
    folder = artifacts_dir() / re.sub(r"[^\w.-]+", "_", node.nodeid)
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    screenshot(folder / "screen.png", display)
    (folder / "windows.txt").write_text(driver.describe_windows() + "\n")
    for number, client in enumerate(clients, 1):
        for name in ("NUV.ini", client.log_path.name):
            if (client.folder / name).exists():
                shutil.copy(client.folder / name, folder / f"client{number}-{name}")


@pytest.fixture
def client(driver, display, tmp_path, request):
    """Starts a NUV.EXE: client(ini=None, folder=None, files=None). Without
    a folder it gets a fresh scratch folder with the distribution copied in;
    `files` ({relative path: bytes}) are written there before the start. At
    the end no NUV.EXE is left in the prefix."""
    started = []

    def start(ini=None, folder=None, files=None):
        folder = folder or tmp_path / f"nuv{len(started) + 1}"
        nuv = Client(driver, folder, ini, files=files)
        started.append(nuv)
        return nuv.start()

    yield start
    try:
        if failed(request.node):
            save_artifacts(request.node, driver, started, display)
    finally:
        for nuv in started:
            nuv.kill()
        driver.end_processes("NUV.EXE")


@pytest.fixture
def peers(prefix, display):
    """peers("a", "b", ...) -> a TestNetwork and one Peer per letter, each in
    a namespace of its own; everything is taken down at the end."""
    from network import Peer, TestNetwork

    made = []
    network = None

    def make(*letters):
        nonlocal network
        network = TestNetwork()
        for letter in letters:
            made.append(Peer(network, letter, prefix, display))
        return network, made

    yield make
    for peer in made:
        peer.driver.end_processes("NUV.EXE")
        peer.close()
    if network:
        network.close()


@pytest.fixture
def pair(peers, tmp_path):
    """Alice and Bob in namespaces of their own with nuvd on the bridge
    (twoclients.Pair); their clients start when a test asks."""
    from twoclients import Pair

    made = Pair(peers, tmp_path)
    yield made
    made.stop()


@pytest.fixture
def nuvd(tmp_path):
    """nuvd() -> a nuvd with a fresh database, not yet started; all are
    stopped at the end."""
    yield from stopped_at_end(lambda n: Nuvd(tmp_path / f"nuvd{n}"))


@pytest.fixture
def scripted():
    yield from stopped_at_end(lambda n, reply: ScriptedServer(reply))
