"""A small RGB drawing surface for the skin and ad generators."""
import pixfont


def mix(a, b, t):
    """The colour t of the way from a to b."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width, self.height = width, height
        self.rows = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        """Fills the rectangle (x0, y0)-(x1, y1), right and bottom excluded."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, colour)

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            self.fill(x0, y, x1, y + 1, mix(top, bottom, t))

    def hgradient(self, x0, y0, x1, y1, left, right):
        for x in range(x0, x1):
            t = (x - x0) / max(1, x1 - x0 - 1)
            self.fill(x, y0, x + 1, y1, mix(left, right, t))

    def frame(self, x0, y0, x1, y1, light, dark):
        """A one-pixel bevel: light on top and left, dark on bottom and right."""
        self.fill(x0, y0, x1, y0 + 1, light)
        self.fill(x0, y0, x0 + 1, y1, light)
        self.fill(x0, y1 - 1, x1, y1, dark)
        self.fill(x1 - 1, y0, x1, y1, dark)

    def well(self, x0, y0, x1, y1, face, light, dark):
        """A sunken box: dark outer edge on top and left, then the face."""
        self.fill(x0, y0, x1, y1, face)
        self.frame(x0, y0, x1, y1, dark, light)

    def button(self, x0, y0, x1, y1, face, light, dark):
        self.fill(x0, y0, x1, y1, face)
        self.frame(x0, y0, x1, y1, light, dark)

    def text(self, x, y, string, colour, scale=1, shadow=None):
        """Draws string in the pixel font; returns the x after its last glyph."""
        if shadow:
            pixfont.draw(self, x + 1, y + 1, string, shadow, scale)
        return pixfont.draw(self, x, y, string, colour, scale)

    def centred_text(self, x0, x1, y, string, colour, scale=1, shadow=None):
        x = x0 + (x1 - x0 - pixfont.width(string, scale)) // 2
        return self.text(x, y, string, colour, scale, shadow)
