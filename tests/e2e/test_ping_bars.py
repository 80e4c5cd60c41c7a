"""Ping bars in the real contact list: three contacts answer pings after
different delays (stand-in peers in namespaces of their own), and each row
shows a bar of the colour its time calls for."""

import fakepeer
from nuvdriver import Client, stop_process, wait_for
from pictures import LIST_LEFT, LIST_TOP, LIST_WIDTH, ROW_PITCH, count, is_green, is_red, is_yellow, window_shot
from servers import Nuvd
from test_server import ONLINE, ini_for, wait_status
from twoclients import record

# Delay of each stand-in's answers, and the bar colour that ping time gets:
# up to 8 pixels (320 ms) green, up to 16 (640 ms) yellow, beyond red.
# The delays sit well inside their bands, as a busy machine adds to the
# times measured; and the list pings again every minute.
CONTACTS = [("Ace", 120, is_green), ("Bix", 480, is_yellow), ("Cob", 1500, is_red)]


def ping_box(row):
    """The ping bar's box of a row, as x, y, width, height in the window."""
    right = LIST_LEFT + LIST_WIDTH
    top = LIST_TOP + row * ROW_PITCH
    return right - 30, top + 6, 25, 20 - 12


def test_ping_bars_take_the_colour_of_the_ping_time(peers, tmp_path, display):
    network, (alice,) = peers("a")
    server = Nuvd(tmp_path / "nuvd", network.server_address)
    own = server.add_account("secret", nick="Alice")
    numbers = [server.add_account("secret", nick=name) for name, _, _ in CONTACTS]
    server.start()
    stand_ins = []
    try:
        addresses = []
        for (name, delay, _), number, letter in zip(CONTACTS, numbers, "xyz"):
            netns, address = network.add_host(letter)
            addresses.append(address)
            stand_ins.append(fakepeer.start(netns, server.address, number, "secret", delay))
        contacts = b"".join(record(number, name, address)
                            for (name, _, _), number, address in zip(CONTACTS, numbers, addresses))
        nuv = Client(alice.driver, tmp_path / "alice", ini_for(server.address, own, "secret"),
                     files={"list.dat": contacts}).start()
        window = nuv.main_window()
        wait_status(window, ONLINE)

        def bars():
            image = window_shot(window, "ping-bars", "list", display)
            return [count(image, ping_box(row), test) for row, (_, _, test) in enumerate(CONTACTS)]

        wait_for(lambda: all(pixels > 0 for pixels in bars()), 150,
                 lambda: f"ping bar pixels of the expected colours per row: {bars()}")
    finally:
        for process in stand_ins:
            stop_process(process)
        server.stop()
