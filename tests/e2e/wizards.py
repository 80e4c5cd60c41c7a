"""The wizards of enlist as a test sees them: the property sheet of one
client and the controls of the page on show."""

from nuvdriver import screenshot, wait_for

NEXT, FINISH, BACK, CANCEL = 0x3024, 0x3025, 0x3023, 2
DIALOG = "#32770"
WM_COMMAND, BM_SETCHECK = 0x0111, 0x00F1


class Wizard:
    """The open wizard of one client: its sheet and the controls of the
    page on show."""

    def __init__(self, driver, nuv):
        self.driver = driver

        def find():
            for found in driver.windows(DIALOG, pid=nuv.win_pid):
                sheet = driver.window(found["hwnd"])
                if found["visible"] and NEXT in sheet.children_by_id():
                    return sheet
            return None

        wait_for(find, 30, lambda: f"no wizard: {driver.describe_windows(nuv.win_pid)}")
        self.sheet = find()

    def controls(self):
        return {c["id"]: c for c in self.sheet.children() if c["visible"]}

    def fill(self, **by_id):
        shown = self.controls()
        for control, text in by_id.items():
            self.driver.window(shown[int(control[1:])]["hwnd"]).set_text(text)

    def text(self, control):
        return self.controls()[control]["text"]

    def enabled(self, control):
        return self.controls()[control]["enabled"]

    def press(self, button, picture=None):
        if picture:
            screenshot(picture)
        self.sheet.click_id(button)

    def page(self):
        """The page on show: the sheet's visible child dialog."""
        pages = [c for c in self.sheet.children() if c["visible"] and c["class"] == DIALOG]
        return self.driver.window(pages[0]["hwnd"])

    def choose(self, radio, *group):
        """Checks one radio button of the group and tells the page, as a
        click would (a posted click does not check a radio button here)."""
        shown = self.controls()
        for member in group:
            self.driver.window(shown[member]["hwnd"]).send(BM_SETCHECK, int(member == radio))
        self.page().post(WM_COMMAND, radio)
