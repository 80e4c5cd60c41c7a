"""Going Away with the text the client answers in that state, and the news
shown at start, on the real NUV.EXE logged in to nuvd. Pictures of the
dialogs under $NUV_BUILD/e2e-artifacts/away-news to look at."""

from nuvdriver import wait_for
from pictures import window_shot
from test_server import ONLINE, ini_for, start_with_account, status_of, wait_status

WM_COMMAND = 0x0111
CMD_AVAILABLE, CMD_AWAY = 9, 11
AWAY = 400
DIALOG_CLASS = "#32770"
AWAY_TITLE = "NUV - Set Away Message"
NEWS_TITLE = "[NUV] News"
IDE_TEXT = 1022
IDB_CONTINUE = 1013
IDCANCEL = 2


def away_file_of(nuv):
    """data\\away.msg; Windows names are found without regard to case."""
    data = next(p for p in nuv.folder.iterdir() if p.name.lower() == "data")
    return data / "away.msg"


def control(dialog, control_id):
    found = [child for child in dialog.children() if child["id"] == control_id]
    assert found, f"no control {control_id} in {dialog.children()}"
    return dialog.driver.window(found[0]["hwnd"])


def open_away_dialog(driver, nuv, window):
    window.post(WM_COMMAND, CMD_AWAY)
    return driver.wait_window(DIALOG_CLASS, AWAY_TITLE, pid=nuv.win_pid, timeout=30)


def test_away_text_is_saved_and_the_status_changes_only_on_continue(client, nuvd, driver, display):
    server = nuvd()
    number, nuv, window = start_with_account(client, server)
    wait_status(window, ONLINE)

    dialog = open_away_dialog(driver, nuv, window)
    control(dialog, IDE_TEXT).set_text("Out for pizza, back at nine.")
    window_shot(dialog, "away-news", "away-dialog", display)
    dialog.click_id(IDB_CONTINUE)
    dialog.wait_gone()
    wait_status(window, AWAY)
    text = b"Out for pizza, back at nine."
    away_file = away_file_of(nuv)
    assert away_file.read_bytes() == text + bytes(250 - len(text))

    window.post(WM_COMMAND, CMD_AVAILABLE)
    wait_status(window, ONLINE)
    dialog = open_away_dialog(driver, nuv, window)
    assert control(dialog, IDE_TEXT).title == text.decode()
    control(dialog, IDE_TEXT).set_text("never saved")
    dialog.click_id(IDCANCEL)
    dialog.wait_gone()
    assert status_of(window) == ONLINE
    assert away_file.read_bytes() == text + bytes(250 - len(text))


def test_news_is_shown_at_start(client, nuvd, driver, display):
    news = "".join(f"Line {i}: the spring tournament starts on Friday.\r\n" for i in range(40))
    server = nuvd()
    number = server.add_account("secret")
    server.start()
    nuv = client(ini=ini_for(server.address, number, "secret"), files={"news.dat": news.encode()})
    dialog = driver.wait_window(DIALOG_CLASS, NEWS_TITLE, pid=nuv.win_pid, timeout=30)
    assert control(dialog, IDE_TEXT).title == news
    window_shot(dialog, "away-news", "news-dialog", display)
    dialog.click_id(IDCANCEL)
    dialog.wait_gone()
    assert (nuv.folder / "news.dat").exists()
    wait_status(nuv.main_window(), ONLINE)

