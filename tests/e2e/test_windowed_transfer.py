"""The windowed file exchange with the real NUV.EXE: two clients that both
offer it move their files whole with it; a sender that does not offer it
gets the stop-and-wait answers byte for byte, one that offers it gets the
marked accept and counts of the bytes written, also when it then waits for
an answer to each block as a stop-and-wait sender would. (The client as
sender, against receivers with and without the window, is tested on real
sockets in parley's file tests.)"""

import hashlib
import os
import socket
import struct

import pytest

from fileoffers import FINISHED_CLASS, OFFER_ACCEPT_ID, OFFER_CLASS, accept, make_files, offer, save_folder, text_list
from hostile import PEER_PORT, event_block
from servers import Frames, frame
from test_hostile_peer import Victim, find_data, shown_window
from nuvdriver import wait_for

BLOCK = 2040
ACCEPT, READY, DATA, LAST, START, ALL_SENT = 1124, 1355, 1360, 1365, 1375, 1380
FOCUS = (1320, 1325)  # the typing box's away and back notices
MARK = b"NUVw"


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def test_two_clients_agree_on_the_window_and_move_files_whole(pair, display, tmp_path):
    sent = make_files(tmp_path / "outbox", {"empty.bin": 0, "exact.bin": BLOCK, "big.bin": 6 * 1024 * 1024 + 7,
                                            "small.bin": 5})
    _, offered = offer(pair, display, text_list(tmp_path / "outbox.txt", sent), "windowed", len(sent), windowed=True)
    accept(pair, offered)
    pair.wait_window("Bob", FINISHED_CLASS, timeout=120)
    for path in sent:
        assert digest(save_folder(pair) / path.name) == digest(path), path.name


@pytest.mark.parametrize("windowed", [False, True], ids=["stop-and-wait sender", "windowed sender"])
def test_a_sender_gets_the_answers_of_the_exchange_it_offered(peers, tmp_path, windowed):
    victim = Victim(peers, tmp_path)
    data = os.urandom(20 * BLOCK + 7)
    blocks = [data[at:at + BLOCK] for at in range(0, len(data), BLOCK)]
    try:
        with socket.create_connection((victim.address, PEER_PORT), timeout=10,
                                      source_address=(victim.friend_address, 0)) as sender:
            frames = Frames(sender)
            sender.sendall(event_block(1120, victim.friend, struct.pack("<II", len(data), 1) + b"files\0"
                                       + (MARK if windowed else bytes(4))))
            offered = wait_for(lambda: shown_window(victim, OFFER_CLASS), 30,
                               lambda: f"no offer shown; {victim.peer.driver.describe_windows()}", interval=0.5)
            offered.click_id(OFFER_ACCEPT_ID)
            assert frames.next(skip=FOCUS) == (ACCEPT, MARK if windowed else b"")
            sender.sendall(frame(START, struct.pack("<II", len(data), 1) + find_data("paced.bin", len(data))))
            assert frames.next(skip=FOCUS) == (READY, b"")
            if not windowed:
                for block in blocks:
                    code = DATA if len(block) == BLOCK else LAST
                    sender.sendall(frame(code, block))
                    assert frames.next(skip=FOCUS) == (code, b"")
            else:
                # Block by block first, as a sender that claimed the window
                # and then waits for each answer: each gets its count.
                for number, block in enumerate(blocks[:2], 1):
                    sender.sendall(frame(DATA, block))
                    assert frames.next(skip=FOCUS) == (DATA, struct.pack("<I", number * BLOCK))
                # Then the rest without waiting: counts that only grow, then
                # the whole file's empty answer.
                sender.sendall(b"".join(frame(DATA if len(block) == BLOCK else LAST, block) for block in blocks[2:]))
                written = 2 * BLOCK
                while True:
                    code, payload = frames.next(skip=FOCUS)
                    if code == LAST:
                        assert payload == b""
                        break
                    assert code == DATA and len(payload) == 4
                    count = struct.unpack("<I", payload)[0]
                    assert written <= count <= len(data)
                    written = count
            sender.sendall(frame(ALL_SENT))
            victim.peer.driver.wait_window(FINISHED_CLASS, pid=victim.nuv.win_pid)
        assert (victim.folder / "Received Files" / "friend" / "paced.bin").read_bytes() == data
        victim.finish(kept_message_read=True)
    finally:
        victim.stop()
