"""The registration and search wizards of a real NUV.EXE against nuvd:
an account made at first connect, an existing account taken, and users
found and added to the contact list."""

import fakepeer
from nuvdriver import Client, screenshot, stop_process, wait_for
from pictures import count, is_green, window_shot
from servers import Nuvd, frame
from test_ping_bars import ping_box
from test_server import ONLINE, WM_GET_OWN_NUMBER, ini_for, wait_status
from twoclients import contact_command
from wizards import BACK, FINISH, NEXT, Wizard

WM_COMMAND, BM_CLICK, LVM_GETITEMCOUNT = 0x0111, 0x00F5, 0x1004
CMD_ADD_NEW_USERS = 16
VK_HOME, VK_DOWN, VK_SHIFT = 0x24, 0x28, 0x10
LVM_GETSELECTEDCOUNT = 0x1032
BY_EMAIL, BY_NAME, BY_NUMBER = 1021, 1022, 1023
RESULT_LIST, RESULT_STATUS = 1019, 1016
COMMAND_USER_INFO, USER_INFO_CLASS = 61, "NUVUInfo"
IDE_INFO_NUMBER, IDE_INFO_NICK = 1018, 1025


def use_existing_account(wizard, number, password):
    """From the welcome page through the existing-account page to Finish."""
    wizard.driver.window(wizard.controls()[1002]["hwnd"]).send(BM_CLICK)  # "I already have..."
    wait_for(lambda: 1006 in wizard.controls() and 1005 in wizard.controls(), 15,
             lambda: "existing-account page not shown")
    wizard.fill(i1005=str(number), i1004=password, i1006=password)
    wizard.press(FINISH)


def test_first_connect_creates_an_account_and_logs_in(client, nuvd, driver, tmp_path):
    server = nuvd().start()
    nuv = client(ini=ini_for(server.address))
    window = nuv.main_window()
    wizard = Wizard(driver, nuv)
    wizard.press(NEXT, tmp_path / "page1.png")
    wait_for(lambda: 1001 in wizard.controls(), 15, lambda: "page 2 not shown")
    wizard.fill(i1001="new@nuv.example", i1005="Newbie", i1002="New", i1003="Comer")
    wizard.press(NEXT, tmp_path / "page2.png")
    wait_for(lambda: 1008 in wizard.controls(), 15, lambda: "page 3 not shown")
    wizard.fill(i1007="10001", i1008="212", i1004="hunter2", i1006="HUNTER2")
    wizard.press(NEXT, tmp_path / "page3.png")
    wait_for(lambda: 1012 in wizard.controls(), 15, lambda: "page 4 not shown")
    wizard.fill(i1012="Gotham")
    wizard.press(NEXT, tmp_path / "page4.png")
    wait_for(lambda: 1016 not in wizard.controls() and 1012 not in wizard.controls(), 15,
             lambda: "page 5 not shown")
    wizard.press(NEXT, tmp_path / "page5.png")
    status = None

    def numbered():
        nonlocal status
        status = wizard.controls().get(1016, {}).get("text", "")
        return status.startswith("Status: Done. Your new UID# is (")

    wait_for(numbered, 30, lambda: f"status {status!r}")
    number = int(status.split("(")[1].rstrip(")"))
    screenshot(tmp_path / "page6.png")
    wait_for(lambda: wizard.enabled(FINISH), 10, lambda: "Finish stays disabled")
    wizard.press(FINISH)
    wait_status(window, ONLINE)
    assert nuv.setting("User", "ID") == str(number)
    assert nuv.setting("User", "PW") == "hunter2"
    assert server.logins(number) == 1


def test_existing_account_page_logs_in(client, nuvd, driver):
    server = nuvd()
    number = server.add_account("oldpass")
    server.start()
    nuv = client(ini=ini_for(server.address))
    window = nuv.main_window()
    use_existing_account(Wizard(driver, nuv), number, "oldpass")
    wait_status(window, ONLINE)
    assert nuv.setting("User", "ID") == str(number)
    assert server.logins(number) == 1


def test_refused_login_answered_yes_reaches_the_wizard(client, nuvd, driver):
    server = nuvd()
    number = server.add_account("rightpw")
    server.start()
    nuv = client(ini=ini_for(server.address, number, "wrongpw"))
    window = nuv.main_window()
    nuv.message_box("Login Error").answer("&Yes")
    use_existing_account(Wizard(driver, nuv), number, "rightpw")
    wait_status(window, ONLINE)
    assert nuv.setting("User", "PW") == "rightpw"
    assert server.logins(number) == 1


def open_search(client, server, driver):
    """A client logged in to `server` with the search wizard open."""
    own = server.add_account("mypass", nick="Seeker")
    server.start()
    nuv = client(ini=ini_for(server.address, own, "mypass"))
    window = nuv.main_window()
    wait_status(window, ONLINE)
    window.post(WM_COMMAND, CMD_ADD_NEW_USERS)
    return nuv, Wizard(driver, nuv)


def row_count(wizard):
    listing = wizard.driver.window(wizard.controls()[RESULT_LIST]["hwnd"])
    return listing.send(LVM_GETITEMCOUNT)


def search(wizard, method, picture=None, **fields):
    wait_for(lambda: method in wizard.controls(), 15, lambda: "search page not shown")
    wizard.choose(method, BY_EMAIL, BY_NAME, BY_NUMBER)
    wizard.fill(**fields)
    wizard.press(NEXT, picture)
    wait_for(lambda: wizard.controls().get(RESULT_STATUS, {}).get("text") == "Status: Done searching!",
             30, lambda: f"results page shows {wizard.controls().get(RESULT_STATUS)}")


def add_top_two(wizard):
    """Selects the first two rows with the keyboard and adds them."""
    listing = wizard.driver.window(wizard.controls()[RESULT_LIST]["hwnd"])
    selected = lambda: listing.send(LVM_GETSELECTEDCOUNT)
    # Keys are posted: Shift stays held until the list has taken them.
    listing.key(VK_HOME)
    wait_for(lambda: selected() == 1, 10, lambda: f"{selected()} rows selected")
    listing.hold(VK_SHIFT)
    listing.key(VK_DOWN)
    wait_for(lambda: selected() == 2, 10, lambda: f"{selected()} rows selected")
    listing.hold(VK_SHIFT, False)
    wizard.sheet.click("Add Selected Users To My Contact List")


def saved_numbers(nuv):
    """The user numbers in the client's list.dat: 604-byte records."""
    path = nuv.folder / "list.dat"
    data = path.read_bytes() if path.exists() else b""
    return {int.from_bytes(data[at:at + 4], "little") for at in range(0, len(data) - 603, 604)}


def test_search_by_each_method_finds_accounts(client, nuvd, driver, tmp_path):
    server = nuvd()
    twins = [server.add_account("pw12", nick="Twin") for _ in range(3)]
    nuv, wizard = open_search(client, server, driver)
    search(wizard, BY_NAME, tmp_path / "search1.png", i1005="Twin")
    screenshot(tmp_path / "search2.png")
    assert row_count(wizard) == 3
    add_top_two(wizard)
    wait_for(lambda: saved_numbers(nuv) == {twins[2], twins[1]}, 15,
             lambda: f"list.dat holds {saved_numbers(nuv)}")
    wizard.press(BACK)
    search(wizard, BY_EMAIL, i1001="twin@nuv.example")
    assert row_count(wizard) == 3
    wizard.press(BACK)
    search(wizard, BY_NUMBER, i1004=str(twins[1]))
    assert row_count(wizard) == 1
    wizard.press(FINISH)
    wizard.sheet.wait_gone()


def test_wizard_replies_with_no_wizard_open_are_dropped(client, scripted, driver):
    unterminated = b"\x05\x00\x00\x00" + b"z" * 124
    server = scripted(frame(1070) + frame(1205, b"\x07") + frame(1205)
                      + frame(1235, unterminated) + frame(1235, b"\x01") + frame(1240))
    nuv = client(ini=ini_for(server.address, 1234, "secret"))
    window = nuv.main_window()
    wait_for(lambda: 1010 in server.codes(), 15, lambda: f"server got {server.codes()}")
    assert window.send(WM_GET_OWN_NUMBER) == 1234
    assert nuv.running
    assert not nuv.message_boxes()


def test_added_contacts_are_pinged_and_get_their_details(peers, tmp_path, display):
    network, (seeker,) = peers("a")
    server = Nuvd(tmp_path / "nuvd", network.server_address)
    own = server.add_account("mypass", nick="Seeker")
    # One-letter nicknames: the wizard adds such a hit under its number, so
    # a letter in the contact list can only come from the server's details.
    numbers = {nick: server.add_account("pw12", nick=nick, last="Twin") for nick in "ABC"}
    server.start()
    stand_ins = []
    try:
        # The two newest accounts are on line, in namespaces of their own.
        for nick, letter in (("B", "x"), ("C", "y")):
            netns, _ = network.add_host(letter)
            stand_ins.append(fakepeer.start(netns, server.address, numbers[nick], "pw12", 120))
        nuv = Client(seeker.driver, tmp_path / "seeker", ini_for(server.address, own, "mypass")).start()
        window = nuv.main_window()
        wait_status(window, ONLINE)
        window.post(WM_COMMAND, CMD_ADD_NEW_USERS)
        wizard = Wizard(seeker.driver, nuv)
        search(wizard, BY_NAME, i1003="Twin")
        assert row_count(wizard) == 3
        add_top_two(wizard)
        added = {numbers["B"]: "B", numbers["C"]: "C"}
        wait_for(lambda: saved_numbers(nuv) == set(added), 15, lambda: f"list.dat holds {saved_numbers(nuv)}")
        wizard.press(FINISH)
        wizard.sheet.wait_gone()

        def bars():
            image = window_shot(window, "wizards", "added-contacts", display)
            return [count(image, ping_box(row), is_green) for row in (0, 1)]

        # Pinged as soon as the server has told where they are, long before
        # the next round of pings a minute after the login.
        wait_for(lambda: all(pixels > 0 for pixels in bars()), 30,
                 lambda: f"green ping bar pixels of the two rows: {bars()}")
        info = contact_command(seeker.driver, nuv, COMMAND_USER_INFO, USER_INFO_CLASS)
        shown = {c["id"]: c["text"] for c in info.children()}
        assert shown[IDE_INFO_NICK] == added[int(shown[IDE_INFO_NUMBER])]
    finally:
        for process in stand_ins:
            stop_process(process)
        server.stop()
