"""Tests that need an outside program (qstat, PostgreSQL's server programs)
pass over it on a machine that lacks it, but never under CI: tools/deps.sh
installs it there, so a missing program means a broken machine, and a run
that skipped its tests would look green."""

import os

import pytest


def without(what):
    """Ends the calling test: skipped here, failed under CI (CI=true)."""
    if os.environ.get("CI") == "true":
        pytest.fail(f"{what}, which CI's machine must have")
    pytest.skip(what)
