"""The rig itself: a nuvctl that dies takes only the command that met it
with it, not every later test of the run."""
import pytest

from nuvdriver import Driver, DriverError


def test_a_dead_nuvctl_fails_one_command_and_is_started_again(prefix):
    driver = Driver(prefix)
    try:
        driver._process.kill()
        driver._process.wait()
        with pytest.raises(DriverError, match="has ended"):
            driver.call("ping")
        assert driver.call("ping")["ok"]
    finally:
        driver.close()
