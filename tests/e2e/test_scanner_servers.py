"""The Quake II test servers and the scanner's reply reader, held against an
independent client: qstat must see the same host names, maps, player counts
and players as the scanner's rows."""

import shutil
import socket
import subprocess

import pytest

from nuvdriver import build_dir
from q2servers import Player, Q2Servers, ServerSetup, varied_servers
from required import without

SCANNER_REQUEST = b"\xff\xff\xff\xffstatus\n" + bytes(9)


@pytest.fixture(autouse=True)
def qstat_installed():
    if shutil.which("quakestat") is None:
        without("qstat is not installed (Debian package qstat)")


def reply_dump_path():
    return build_dir() / "host" / "tests" / "host" / "sonar_reply_dump"


def query(port, timeout=30):
    """One status request as the scanner sends it; None without an answer
    within `timeout` seconds."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.connect(("127.0.0.1", port))
        s.settimeout(timeout)
        s.send(SCANNER_REQUEST)
        try:
            return s.recv(16384)
        except socket.timeout:
            return None


def scanner_row(reply):
    out = subprocess.run([str(reply_dump_path()), "127.0.0.1"], input=reply,
                         capture_output=True, check=True).stdout.decode("latin-1")
    lines = out.splitlines()
    name, map_name, max_clients, count = lines[0].split("\t")
    players = [tuple(line.split("\t")) for line in lines[1:]]
    # The scanner keeps the space that leads the name field.
    players = [(p[0].removeprefix(" "), int(p[1]), int(p[2])) for p in players]
    return {"name": name, "map": map_name, "max": int(max_clients), "count": int(count),
            "players": players}


def qstat_rows(ports):
    args = []
    for port in ports:
        args += ["-q2s", f"127.0.0.1:{port}"]
    out = subprocess.run(["quakestat", "-raw", "\t", "-P", "-retry", "2", "-timeout", "10",
                          "-maxsim", "20"] + args,
                         capture_output=True, check=True).stdout.decode("latin-1")
    rows = {}
    for block in out.strip("\n").split("\n\n"):
        lines = block.split("\n")
        head = lines[0].split("\t")
        port = int(head[1].rsplit(":", 1)[1])
        if head[2] in ("TIMEOUT", "DOWN", "ERROR"):
            rows[port] = None
            continue
        players = [(n, int(f), int(p)) for n, f, p in (line.split("\t") for line in lines[1:])]
        rows[port] = {"name": head[2] or "127.0.0.1 - (TO)", "map": head[3],
                      "max": int(head[4]), "count": int(head[5]), "players": players}
    return rows


def test_scanner_rows_match_qstat():
    servers_wanted = varied_servers(40)
    servers_wanted.append(ServerSetup(hostname="Wolf Den", map_key="map",
                                      players=[Player("Big Bad Wolf", -2, 120), Player("Red", 0, 33)]))
    with Q2Servers(servers_wanted) as servers:
        theirs = qstat_rows(servers.ports)
        assert len(theirs) == len(servers_wanted)
        for port, wanted in zip(servers.ports, servers_wanted):
            ours = scanner_row(query(port))
            expected = theirs[port]
            assert expected is not None, wanted
            assert ours["name"] == expected["name"]
            assert ours["map"] == expected["map"]
            assert ours["count"] == expected["count"] == len(wanted.players)
            assert ours["players"] == expected["players"]
            if wanted.maxclients is not None:
                assert ours["max"] == expected["max"] == wanted.maxclients


def test_silent_and_garbage_servers():
    with Q2Servers([ServerSetup(silent=True), ServerSetup(garbage=True)]) as servers:
        silent, garbage = servers.ports
        assert qstat_rows([silent])[silent] is None
        # Not an answer that comes late: a silent server never answers.
        assert query(silent, timeout=2) is None
        row = scanner_row(query(garbage))
        assert row["name"] == "127.0.0.1 - (TO)"
