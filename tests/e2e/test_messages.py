"""Messages between two NUV.EXE, each in a network namespace of its own,
with nuvd on the bridge: directly over the peer port, stored by the server
for a user who is offline, kept across a restart, from strangers, and what
a quitting contact looks like."""

import subprocess

from nuvdriver import wait_for
from pictures import is_green, is_red, is_yellow, window_shot
from test_away_news import AWAY, AWAY_TITLE, CMD_AWAY, DIALOG_CLASS, IDB_CONTINUE, IDE_TEXT, control
from test_files import held_still
from test_server import stored_for, wait_status
from twoclients import record


WM_COMMAND = 0x0111


def comm_log(folder, number):
    path = folder / "Data" / f"{number}.clg"
    return path.read_bytes() if path.exists() else b""


def server_notices(pair, name):
    return [w for w in pair.windows(name, "NUVInfo") if w.title == "(NUV) Message Sent"]


def test_message_over_the_peer_port_blinks_and_opens(pair, display):
    pair.start("Alice")
    pair.start("Bob")
    # Bob's list learns from the pings that Alice is online: her row turns green.
    wait_for(lambda: pair.row_looks("Bob", is_green, display, "bob-sees-alice") > 30, 30,
             lambda: "Alice never shows online in Bob's list")

    pair.send("Bob", "Hello Alice, ready for a match?")
    assert server_notices(pair, "Bob") == [], "the message went through the server"
    # Alice's row blinks between the message icon and her status icon.
    wait_for(lambda: len(pair.blinking_icons("Alice", display)) >= 2, 30, lambda: "Alice's row does not blink")

    shown, sender, text = pair.open_next_event("Alice")
    window_shot(shown, "messages", "alice-reads", display)
    assert "Bob" in sender and str(pair.numbers["Bob"]) in sender
    assert text == "Hello Alice, ready for a match?"
    assert b"Hello Alice" in comm_log(pair.clients["Alice"].folder, pair.numbers["Bob"])
    assert b"Hello Alice" in comm_log(pair.clients["Bob"].folder, pair.numbers["Alice"])


def test_message_to_offline_user_waits_on_the_server_and_survives_a_restart(pair, display):
    pair.start("Bob")
    pair.send("Bob", "See you at nine")
    assert len(server_notices(pair, "Bob")) == 1, "the message did not go through the server"

    pair.start("Alice")
    # Stored by nuvd, handed over after Alice's login: the row blinks.
    wait_for(lambda: len(pair.blinking_icons("Alice", display)) >= 2, 30,
             lambda: "no event arrived at Alice")
    pair.quit("Alice")
    pair.start("Alice", online=False)
    # Unread messages come back quietly at start: no box, the row blinks.
    wait_for(lambda: len(pair.blinking_icons("Alice", display)) >= 2, 30,
             lambda: "the stored event did not come back")
    assert pair.clients["Alice"].message_boxes() == []
    shown, sender, text = pair.open_next_event("Alice")
    assert text == "See you at nine"


def test_quitting_contact_turns_offline(pair, display):
    pair.start("Alice")
    pair.start("Bob")
    wait_for(lambda: pair.row_looks("Alice", is_green, display, "alice-sees-bob") > 30, 30,
             lambda: "Bob never shows online in Alice's list")
    pair.quit("Bob")
    wait_for(lambda: pair.row_looks("Alice", is_red, display, "alice-sees-bob-gone") > 30, 130,
             lambda: "Bob still shows online in Alice's list")


def test_message_from_a_stranger_makes_a_temporary_contact_on_top(pair, display):
    # Alice's list holds two others; Bob is not in it.
    others = record(900001, "Zed") + record(900002, "Yan")
    pair.start("Alice", files={"list.dat": others})
    pair.start("Bob")
    pair.send("Bob", "You don't know me yet")
    # The stranger sorts to the top, in yellow.
    wait_for(lambda: pair.row_looks("Alice", is_yellow, display, "alice-stranger") > 20, 30,
             lambda: "no yellow temporary contact on top of Alice's list")
    shown, sender, text = pair.open_next_event("Alice")
    assert text == "You don't know me yet"


def test_away_user_answers_with_the_away_text(pair, display):
    alice = pair.start("Alice")
    pair.start("Bob")
    wait_for(lambda: pair.row_looks("Bob", is_green, display, "bob-sees-alice-away") > 30, 30,
             lambda: "Alice never shows online in Bob's list")
    alice.post(WM_COMMAND, CMD_AWAY)
    dialog = pair.driver("Alice").wait_window(DIALOG_CLASS, AWAY_TITLE, pid=pair.clients["Alice"].win_pid)
    control(dialog, IDE_TEXT).set_text("Gone fragging, back soon.")
    dialog.click_id(IDB_CONTINUE)
    dialog.wait_gone()
    wait_status(alice, AWAY)

    pair.send("Bob", "Are you there?")
    notice = pair.wait_window("Bob", "NUVInfo")
    assert notice.title == "(NUV) Away Message from Alice"
    texts = [child["text"] for child in notice.children() if child["class"].lower() == "edit"]
    assert texts == ["Gone fragging, back soon."]
    window_shot(notice, "messages", "bob-gets-away-text", display)


def unanswered_connections(pair, receiver, sender):
    """Connections from the sender to the receiver's peer port that the
    receiver has not yet taken, answered and closed."""
    listed = subprocess.run(["ip", "netns", "exec", pair.peer_of[receiver].netns,
                             "ss", "-Htn", "state", "all", "( sport = :2655 )"],
                            capture_output=True, text=True, check=True).stdout
    return [line for line in listed.splitlines() if f" {pair.peer_of[sender].address}:" in line]


def test_a_direct_message_answered_too_late_is_shown_once(pair, display):
    """Bob's client is held still while Alice sends: the direct send gets
    no answer in time, so Alice's courier sends it through nuvd. Once Bob
    runs again he takes both the late direct copy and nuvd's, and keeps,
    logs and shows the message once."""
    pair.start("Alice")
    pair.start("Bob")
    wait_for(lambda: pair.row_looks("Alice", is_green, display, "alice-sees-bob-late") > 30, 30,
             lambda: "Bob never shows online in Alice's list")
    alice, bob = pair.numbers["Alice"], pair.numbers["Bob"]
    text = "Did this reach you only once?"

    with held_still(pair.clients["Bob"]):
        pair.send("Alice", text)
        assert len(server_notices(pair, "Alice")) == 1, "the direct send did not time out"
        assert unanswered_connections(pair, "Bob", "Alice"), "the direct copy never reached Bob's machine"
        assert stored_for(pair.server, bob) == 1

    # Both copies handled: nuvd's acknowledged, the direct one answered and closed.
    wait_for(lambda: stored_for(pair.server, bob) == 0 and not unanswered_connections(pair, "Bob", "Alice"),
             60, lambda: f"Bob still has nuvd's copy ({stored_for(pair.server, bob)}) or the direct one "
                         f"({unanswered_connections(pair, 'Bob', 'Alice')}) to take")
    folder = pair.clients["Bob"].folder
    assert comm_log(folder, alice).count(text.encode()) == 1
    queued = (folder / f"Data/{alice}.tmp").read_bytes()
    assert queued.count(text.encode()) == 1, queued
    shown, sender, shown_text = pair.open_next_event("Bob")
    assert shown_text == text
    assert not (folder / f"Data/{alice}.tmp").exists(), "a second copy is still queued"
