"""Two clients on one machine, each in a network namespace of its own,
logged in to one nuvd: the server sees each at its own address, which is
what peers will connect to."""

from nuvdriver import Client
from servers import Nuvd, ServerSession
from test_server import ONLINE, ini_for, wait_status


def test_two_clients_log_in_from_their_own_addresses(peers, tmp_path):
    network, (a, b) = peers("a", "b")
    server = Nuvd(tmp_path / "nuvd", network.server_address)
    numbers = {name: server.add_account("secret", nick=name) for name in ("Alice", "Bob", "Watcher")}
    server.start()
    try:
        windows = {}
        for peer, name in ((a, "Alice"), (b, "Bob")):
            nuv = Client(peer.driver, tmp_path / name, ini_for(server.address, numbers[name], "secret"))
            windows[name] = nuv.start().main_window()
        for window in windows.values():
            wait_status(window, ONLINE)

        watcher = ServerSession(server.address, numbers["Watcher"], "secret")
        assert watcher.address_of(numbers["Alice"]) == a.address
        assert watcher.address_of(numbers["Bob"]) == b.address
        watcher.close()
    finally:
        server.stop()
