"""Two nuvd nodes sharing one PostgreSQL database act as one server for the
NUV.EXE logged in to them: a user on one node finds a user on the other
online, gets a message stored on the other node at once, and a second login
on the other node ends the first as it would on one node."""

import pytest

from network import ip
from nuvdriver import wait_for
from pictures import is_green
from postgres import PostgresCluster
from servers import Nuvd, ServerSession
from test_messages import server_notices
from test_server import OFFLINE, ONLINE, ini_for, wait_status
from twoclients import Pair


@pytest.fixture
def postgres():
    cluster = PostgresCluster()
    yield cluster
    cluster.stop()


class NodePair(Pair):
    """Alice and Bob as in Pair, but Alice's NUV.EXE logs in to node 1 and
    Bob's to node 2, both on the bridge, on one database."""

    def __init__(self, peers, tmp_path, postgres):
        network, (self.a, self.b) = peers("a", "b")
        second = network.server_address.rsplit(".", 1)[0] + ".254"
        ip("addr", "add", f"{second}/24", "dev", network.bridge)
        self.tmp_path = tmp_path
        self.nodes = {"Alice": Nuvd(tmp_path / "node1", network.server_address, postgres.conninfo, "node1"),
                      "Bob": Nuvd(tmp_path / "node2", second, postgres.conninfo, "node2")}
        self.server = self.nodes["Alice"]
        self.numbers = {name: self.server.add_account("secret", nick=name) for name in ("Alice", "Bob")}
        for node in self.nodes.values():
            node.start()
        self.peer_of = {"Alice": self.a, "Bob": self.b}
        self.places = {"Alice": 60, "Bob": 560}
        self.clients = {}

    def server_of(self, name):
        return self.nodes[name]

    def stop(self):
        for node in self.nodes.values():
            node.stop()


@pytest.fixture
def node_pair(peers, tmp_path, postgres):
    made = NodePair(peers, tmp_path, postgres)
    yield made
    made.stop()


def test_message_stored_on_the_other_node_arrives_at_once(node_pair, display):
    pair = node_pair
    pair.start("Alice")
    pair.start("Bob")
    # Node 2 tells Bob where Alice is, though she is on node 1: her row turns green.
    wait_for(lambda: pair.row_looks("Bob", is_green, display, "bob-sees-alice") > 30, 30,
             lambda: "Alice never shows online in Bob's list")

    # Bob's road to Alice's client is cut: the message goes through node 2.
    ip("route", "add", "unreachable", f"{pair.a.address}/32", netns=pair.b.netns)
    pair.send("Bob", "Stored by node 2")
    assert len(server_notices(pair, "Bob")) == 1, "the message did not go through the server"

    # Node 1 hears of it and hands it to Alice, who stays logged in.
    wait_for(lambda: len(pair.blinking_icons("Alice", display)) >= 2, 20,
             lambda: "no event arrived at Alice")
    shown, sender, text = pair.open_next_event("Alice")
    assert text == "Stored by node 2"
    assert "Bob" in sender
    assert pair.nodes["Alice"].logins(pair.numbers["Alice"]) == 1


def test_second_login_on_the_other_node_ends_the_first(client, postgres, tmp_path):
    node1 = Nuvd(tmp_path / "node1", postgres=postgres.conninfo, node="node1")
    node2 = Nuvd(tmp_path / "node2", postgres=postgres.conninfo, node="node2")
    number = node1.add_account("secret")
    try:
        node1.start()
        node2.start()
        nuv = client(ini=ini_for(node1.address, number, "secret"))
        window = nuv.main_window()
        wait_status(window, ONLINE)

        newer = ServerSession(node2.address, number, "secret")
        wait_status(window, OFFLINE)
        assert "replaced by a newer login on another node" in node1.log()
        # The newer session is the one both nodes know of.
        assert newer.address_of(number) != "0.0.0.0"
        newer.close()
    finally:
        node1.stop()
        node2.stop()
