"""Person-to-person chat between two NUV.EXE, each in a network namespace
of its own: the invitation from the contact menu, its blinking arrival and
what it shows, keys going across one by one, paste, beep, focus and the
end of a chat; a declined invitation and one to a user who is not there.
The chat windows are photographed under $NUV_BUILD/e2e-artifacts/chat."""

import datetime
import time

from chatwindows import accept_chat, box_text, type_across, wait_status, wait_text
from fileopens import FileOpens
from nuvdriver import wait_for
from pictures import count, is_green, window_shot
from twoclients import CHAT_CLASS, GOT_INVITE_CLASS, INVITE_CLASS, icon_of_first_row

IDCANCEL = 2
GOT_NUMBER_ID, GOT_NICK_ID, GOT_SUBJECT_ID, GOT_DATE_ID, GOT_TIME_ID = 1004, 1005, 1022, 1029, 1030
CHAT_TITLE = "(NUV) Chat"
SUBJECT = "rail practice on q2dm1?"


def open_chat(pair, display):
    """Alice invites Bob, whose row blinks; Bob reads the invitation and
    accepts. Returns both sides' chat windows."""
    pair.start("Alice")
    pair.start("Bob")
    # Alice's row settles on her online look before it is taken as the quiet one.
    wait_for(lambda: pair.row_looks("Bob", is_green, display, "bob-sees-alice") > 30, 30,
             lambda: "Alice never shows online in Bob's list")
    bob = pair.clients["Bob"].main_window()
    quiet_icon = icon_of_first_row(window_shot(bob, "chat", "bob-quiet", display, readme="main-window"))
    pair.invite("Alice", SUBJECT)
    looks = wait_for(lambda: pair.blinking_icons("Bob", display) - {quiet_icon}, 30,
                     lambda: "Bob's row does not blink")
    assert len(looks) == 1, "the row shows more than the invitation's icon beside the status icon"

    got = pair.open_invitation("Bob")
    subject = pair.driver("Bob").window(got.children_by_id()[GOT_SUBJECT_ID]["hwnd"])
    left, top, right, bottom = subject.rect
    wleft, wtop, _, _ = got.rect
    wait_for(lambda: count(window_shot(got, "chat", "bob-invitation", display),
                           (left - wleft, top - wtop, right - left, bottom - top), is_green) > 20, 30,
             lambda: "the subject does not show green on black")
    texts = {i: c["text"] for i, c in got.children_by_id().items()}
    alice_number = pair.numbers["Alice"]
    assert got.title == f"(NUV) Chat Invitation from: ({alice_number})"
    assert texts[GOT_NUMBER_ID] == str(alice_number)
    assert texts[GOT_NICK_ID] == "Alice"
    assert texts[GOT_SUBJECT_ID] == SUBJECT
    arrived = datetime.datetime.strptime(f"{texts[GOT_DATE_ID]} {texts[GOT_TIME_ID]}", "%m/%d/%Y %H:%M:%S")
    assert abs(datetime.datetime.now() - arrived) < datetime.timedelta(minutes=5), texts

    alice, bob = accept_chat(pair, got, "Alice", "Bob")
    wait_for(lambda: not pair.windows("Alice", INVITE_CLASS), 30, lambda: "Alice's invite dialog stayed open")
    assert alice.window.title == "[NUV] Chatting with Bob"
    assert bob.window.title == "[NUV] Chatting with Alice"
    return alice, bob


def test_chat_from_invitation_to_hang_up(pair, display):
    alice, bob = open_chat(pair, display)

    at_bob = type_across(alice, bob, list("gg wpx\b\rrematch"), "")
    at_alice = type_across(bob, alice, list("sure\r9pm"), "")
    wait_text(alice.typing, "gg wp\nrematch", "Alice's own box")
    wait_text(bob.typing, "sure\n9pm", "Bob's own box")
    for side, name in ((alice, "alice"), (bob, "bob")):
        window_shot(side.window, "chat", f"{name}-chatting", display, readme="chat" if name == "bob" else None)

    # A paste goes across as one piece.
    pair.driver("Alice").set_clipboard(" see you on the server")
    at_bob += " see you on the server"
    with alice.ctrl_held():
        alice.typing.key(ord("V"))
        wait_text(bob.peer, at_bob, "after the paste")
    wait_text(alice.typing, "gg wp\nrematch see you on the server", "Alice's own box after the paste")

    # Ctrl+G beeps at the other side at most once in two seconds; the second
    # press of a quick pair goes across as an ordinary key.
    with FileOpens(pair.clients["Bob"].folder / "sounds") as opens:
        with alice.ctrl_held():
            alice.typing.key(ord("G"))
            alice.typing.key(ord("G"))
            wait_for(lambda: box_text(bob.peer) != at_bob, 30, lambda: "the second Ctrl+G did not go across")
        one_beep = wait_for(lambda: opens.count("beep.wav"), 30, lambda: "Bob heard no beep")
        time.sleep(2.5)
        assert opens.count("beep.wav") == one_beep, "two beeps within two seconds"
        with alice.ctrl_held():
            alice.typing.key(ord("G"))
            wait_for(lambda: opens.count("beep.wav") == 2 * one_beep, 30,
                     lambda: "no second beep after two seconds")
    at_bob = box_text(bob.peer)

    # Focus leaving Alice's typing box shows her away at Bob, and back.
    alice.click(alice.peer)
    wait_status(bob, "Alice (Away)")
    alice.click(alice.typing)
    wait_status(bob, "Alice")
    assert box_text(alice.peer) == at_alice

    alice.window.post(0x0010)  # WM_CLOSE
    alice.window.wait_gone()
    wait_status(bob, "Alice (User Disconnected)")
    pair.wait_notice("Bob", CHAT_TITLE, "Other party has closed connection.")
    window_shot(bob.window, "chat", "bob-after-hang-up", display)
    assert box_text(bob.peer) == at_bob
    assert pair.clients["Alice"].running and pair.clients["Bob"].running


def test_declined_invitation(pair, display):
    pair.start("Alice")
    pair.start("Bob")
    invite = pair.invite("Alice", SUBJECT)
    wait_for(lambda: len(pair.blinking_icons("Bob", display)) >= 2, 30, lambda: "Bob's row does not blink")
    got = pair.open_invitation("Bob")
    got.click_id(IDCANCEL)
    got.wait_gone()
    pair.wait_notice("Alice", CHAT_TITLE, "Your chat invitation was declined.")
    invite.wait_gone()
    assert not pair.windows("Alice", CHAT_CLASS) and not pair.windows("Bob", CHAT_CLASS)
    assert not pair.windows("Bob", GOT_INVITE_CLASS)


def test_invitation_to_a_user_who_is_not_there(pair):
    # Bob's client does not run; Alice's list still holds his last address.
    pair.start("Alice")
    invite = pair.invite("Alice", SUBJECT)
    pair.wait_notice("Alice", CHAT_TITLE, "Could not connect. User has gone offline.")
    invite.wait_gone()
    assert not pair.windows("Alice", CHAT_CLASS)
