"""Checks the generated data files against what the client assumes of them.

usage: check_assets.py ASSETDIR
"""
import os
import struct
import sys
import unittest
import wave

import bmp
import make_skins

ASSETS = sys.argv.pop(1) if __name__ == "__main__" else os.environ.get("NUV_ASSETS", "")


def path(*parts):
    return os.path.join(ASSETS, *parts)


class Skins(unittest.TestCase):
    def parts(self, skin):
        return {part: bmp.read_bmp(path("skins", "%s-%s.bmp" % (skin, part))) for part in "TMB"}

    def test_depths_and_widths(self):
        for skin, bits in (("HiDef", 24), ("LoDef", 8)):
            for part, (width, _, depth, _) in self.parts(skin).items():
                with self.subTest(skin=skin, part=part):
                    self.assertEqual(width, 199)
                    self.assertEqual(depth, bits)

    def test_heights_hold_the_fixed_rectangles(self):
        for skin in ("HiDef", "LoDef"):
            heights = {part: info[1] for part, info in self.parts(skin).items()}
            with self.subTest(skin=skin):
                self.assertGreaterEqual(heights["T"], 142)  # the scroll-up mark ends at 141
                self.assertGreaterEqual(heights["B"], 49)   # the status box ends at 48

    def test_middle_tiles(self):
        """Repeated, the middle joins itself: its last row leads into its first."""
        for skin in ("HiDef", "LoDef"):
            _, _, _, rows = self.parts(skin)["M"]
            with self.subTest(skin=skin):
                self.assertEqual(rows[-1], rows[0])

    def test_top_joins_the_middle_along_the_list(self):
        """Outside the scroll marks, the list column runs on without a seam."""
        for skin in ("HiDef", "LoDef"):
            parts = self.parts(skin)
            bits = parts["M"][2]
            middle = parts["M"][3][0]
            columns = slice(0, make_skins.SCROLL_LEFT * bits // 8)
            with self.subTest(skin=skin):
                self.assertEqual(parts["T"][3][-1][columns], middle[columns])

    def test_lodef_uses_the_palette(self):
        with open(path("web.pal"), "rb") as f:
            palette = f.read()[24:]
        with open(path("skins", "LoDef-T.bmp"), "rb") as f:
            data = f.read()
        table = data[54:54 + 1024]
        as_rgb = [(table[i + 2], table[i + 1], table[i]) for i in range(0, 1024, 4)]
        self.assertEqual(as_rgb, [tuple(palette[i:i + 3]) for i in range(0, 1024, 4)])


class Palette(unittest.TestCase):
    def test_riff_layout_and_256_entries(self):
        with open(path("web.pal"), "rb") as f:
            data = f.read()
        self.assertEqual((data[:4], data[8:16]), (b"RIFF", b"PAL data"))
        self.assertEqual(struct.unpack_from("<I", data, 4)[0], len(data) - 8)
        self.assertEqual(struct.unpack_from("<HH", data, 20), (0x300, 256))
        self.assertEqual(len(data), 24 + 1024)

    def test_reads_alike_in_either_byte_order(self):
        """The client takes red from an entry's third byte; others from its first."""
        with open(path("web.pal"), "rb") as f:
            entries = f.read()[24:]
        rgb = {tuple(entries[i:i + 3]) for i in range(0, 1024, 4)}
        self.assertEqual(len(rgb), 256)
        self.assertEqual(rgb, {(b, g, r) for r, g, b in rgb})


class Sounds(unittest.TestCase):
    def test_every_sound_is_short_mono_pcm(self):
        for name in ("welcome", "msg", "chat", "file", "sys", "beep"):
            with self.subTest(name=name), wave.open(path("sounds", name + ".wav")) as sound:
                self.assertEqual(sound.getnchannels(), 1)
                self.assertIn(sound.getsampwidth(), (1, 2))
                self.assertIn(sound.getframerate(), (11025, 22050))
                self.assertGreater(sound.getnframes(), 0)
                self.assertLess(sound.getnframes(), sound.getframerate())


class Ads(unittest.TestCase):
    def test_six_banners_fill_the_panel(self):
        for n in range(6):
            with self.subTest(ad=n):
                width, height, _, _ = bmp.read_bmp(path("ads", "ad%03d.ad" % n))
                self.assertEqual((width, height), (175, 47))


if __name__ == "__main__":
    unittest.main()
