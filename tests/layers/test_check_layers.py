"""The layering check on small made-up trees: each fault it exists for is
reported, and what the layers allow is not."""
import os
import tempfile
import unittest

from check_layers import check

LAYERS = """
protocol: proto
contracts: include
low: low
mid: mid midtoo
high: high
side: side on protocol
tests: tests on all
open: proto/* include/* low/*
owner: mid.h=mid
"""


class CheckLayersTest(unittest.TestCase):
    def problems(self, files):
        with tempfile.TemporaryDirectory() as top:
            layers = os.path.join(top, 'layers.txt')
            with open(layers, 'w') as out:
                out.write(LAYERS)
            base = {
                'proto/records.h': '',
                'low/Helper.h': '#include "records.h"\n',
                'include/mid.h': '',
                'mid/Private.h': '',
                'midtoo/Other.h': '',
                'high/High.h': '',
                'side/Side.h': '',
            }
            base.update(files)
            for path, text in base.items():
                os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(top, path), 'w') as out:
                    out.write(text)
            return check(top, layers)

    def test_reports_each_kind_of_fault(self):
        cases = [
            ('up a layer', {'low/a.cpp': '#include "High.h"\n'}, 'layer low may not use layer high'),
            ('sideways', {'mid/a.cpp': '#include "Other.h"\n'}, 'folders of one layer'),
            ('private file', {'high/a.cpp': '#include "Private.h"\n'}, 'a private file of mid'),
            ('contract of a higher folder', {'low/a.cpp': '#include "mid.h"\n'}, 'layer low may not use layer mid'),
            ('beside the stack', {'side/a.cpp': '#include "Helper.h"\n'}, 'layer side may not use layer low'),
            ('same header name twice', {'high/records.h': ''}, 'one header name in 2 places'),
            ('a path around the layers', {'high/a.cpp': '#include "../mid/Private.h"\n'}, 'name a header alone'),
            ('a test beside the code', {'mid/ThingTest.cpp': ''}, 'tests live in the folder'),
            ('a test beside the code, other form', {'mid/thing_test.cpp': ''}, 'tests live in the folder'),
            ('a test named as one but not in tests/', {'high/HighTest.cpp': '#include "Private.h"\n'},
             'a private file of mid'),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                found = self.problems(files)
                self.assertTrue(any(expected in p for p in found), found)

    def test_allows_what_the_layers_allow(self):
        found = self.problems({
            'high/a.cpp': '#include "Helper.h"\n#include "mid.h"\n#include "records.h"\n#include "High.h"\n',
            'mid/a.cpp': '#include "Private.h"\n#include "Generated.h"\n',
            'mid/tests/ThingTest.cpp': '#include "Other.h"\n#include "High.h"\n',
            'mid/tests/Rig.h': '#include "Private.h"\n',
            'side/a.cpp': '#include "records.h"\n',
            'tests/a.cpp': '#include "Private.h"\n',
        })
        self.assertEqual(found, [])


if __name__ == '__main__':
    unittest.main()
