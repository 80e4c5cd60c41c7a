"""On a display of fewer than 15 bits per pixel a "Hi" skin is replaced by
"LoDef", and the user is told why."""

import shutil

from nuvdriver import Client, Driver, WinePrefix, XServer, build_dir

NOTE = "Display Mode (8 BPP). Automatically changing to LoColor skin."


def test_hi_skin_falls_back_to_lodef_at_8_bits(prefix, tmp_path):
    display = XServer(depth=8)
    # A prefix of its own: Wine's desktop keeps the depth of the display it
    # first met.
    low_prefix = WinePrefix(tmp_path / "prefix", display.display)
    shutil.copytree(prefix.path, low_prefix.path, symlinks=True)
    driver = None
    try:
        driver = Driver(low_prefix)
        nuv = Client(driver, tmp_path / "nuv", "[Server]\n1=127.0.0.1\n[Window]\nSkinM=HiDef\n").start()
        box = nuv.message_box("NUV")
        assert box.message == NOTE
        box.answer("OK")
        window = nuv.main_window()
        window.post(0x0010)  # WM_CLOSE
        assert nuv.wait_exit() == 0
        assert nuv.setting("Window", "SkinM") == "LoDef"
    finally:
        if driver:
            driver.end_processes("NUV.EXE")
            driver.close()
        low_prefix.shutdown()
        display.stop()
