"""Writes web.pal, the palette the client realises on 256-colour displays."""
import sys

import webpal

with open(sys.argv[1], "wb") as f:
    f.write(webpal.riff_pal())
