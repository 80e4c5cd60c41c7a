#!/usr/bin/env python3
"""Fails on any #include "..." that goes up a layer, sideways into a folder
of the same layer, or into another folder's private files, and on a test
outside a tests/ folder. The layers are listed once, in layers.txt beside
this file.

An include names a header by its file name alone, and header names are
unique in the tree (this is checked too), so the name says which folder a
header comes from. Names not in the tree (generated headers in the build
folder) are the including folder's own.

Usage: check_layers.py [source tree] [layers file]"""
import fnmatch
import os
import re
import sys

SOURCES = ('.cpp', '.h', '.c', '.rc', '.in')
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.M)
IN_TESTS = re.compile(r'(^|/)tests/')
# What a unit test is called; it lives in <folder>/tests/.
TEST_NAME = re.compile(r'(Test|_test)\.(cpp|rc)$')


class Layers:
    def __init__(self, path):
        self.names = []        # layer names, bottom first
        self.on = {}           # layer -> the layers it may use, or 'all'
        self.folder_layer = {}
        self.open_globs = []
        self.owner = {}        # contract header name -> folder
        self.tests_layer = None
        for raw in open(path, encoding='utf-8'):
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            name, _, rest = line.partition(':')
            name, words = name.strip(), rest.split()
            if name == 'open':
                self.open_globs += words
            elif name == 'owner':
                for word in words:
                    header, _, folder = word.partition('=')
                    self.owner[header] = folder
            else:
                on = list(self.names)
                if 'on' in words:
                    at = words.index('on')
                    words, on = words[:at], words[at + 1:]
                    if on == ['all']:
                        on = 'all'
                        self.tests_layer = name
                self.names.append(name)
                self.on[name] = on
                for folder in words:
                    self.folder_layer[folder] = name

    def folder_of(self, path):
        """The listed folder that holds a file (the deepest one)."""
        holders = [f for f in self.folder_layer if path.startswith(f + '/')]
        return max(holders, key=len) if holders else None

    def is_open(self, path):
        return any(fnmatch.fnmatch(path, pattern) for pattern in self.open_globs)


def source_files(top):
    for folder, dirs, files in os.walk(top):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.') and d not in ('build', 'dist'))
        for name in sorted(files):
            if name.endswith(SOURCES):
                yield os.path.relpath(os.path.join(folder, name), top).replace(os.sep, '/')


def check(top, layers_path):
    layers = Layers(layers_path)
    files = list(source_files(top))
    problems = []

    headers = {}
    for path in files:
        if path.endswith('.h'):
            headers.setdefault(os.path.basename(path), []).append(path)
    for name, paths in sorted(headers.items()):
        if len(paths) > 1:
            problems.append('%s: one header name in %d places; an include cannot say which'
                            % (', '.join(paths), len(paths)))
    for name, folder in sorted(layers.owner.items()):
        if folder not in layers.folder_layer or name not in headers:
            problems.append('%s: the owner line names an unknown header or folder (%s=%s)'
                            % (layers_path, name, folder))

    for path in files:
        if TEST_NAME.search(path) and not IN_TESTS.search(path):
            problems.append('%s: a test beside the code; tests live in the folder\'s tests/' % path)
        user = layers.folder_of(path)
        if user is None:
            continue
        user_layer = layers.tests_layer if IN_TESTS.search(path) else layers.folder_layer[user]
        text = open(os.path.join(top, path), encoding='utf-8', errors='replace').read()
        for match in INCLUDE.finditer(text):
            line = text.count('\n', 0, match.start()) + 1
            if '/' in match.group(1) or '\\' in match.group(1):
                problems.append('%s:%d includes "%s": name a header alone; the target says where to find it'
                                % (path, line, match.group(1)))
            found = headers.get(os.path.basename(match.group(1)), [])
            if len(found) != 1:
                continue
            header = found[0]
            used = layers.owner.get(os.path.basename(header)) or layers.folder_of(header)
            if used is None or used == user or layers.on[user_layer] == 'all':
                continue
            used_layer = layers.folder_layer[used]
            where = '%s:%d includes %s' % (path, line, header)
            if used_layer == user_layer:
                problems.append('%s: %s and %s are folders of one layer (%s)' % (where, user, used, user_layer))
            elif used_layer not in layers.on[user_layer]:
                problems.append('%s: layer %s may not use layer %s' % (where, user_layer, used_layer))
            elif not layers.is_open(header):
                problems.append('%s: a private file of %s' % (where, used))
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(here))
    layers_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, 'layers.txt')
    problems = check(top, layers_path)
    for problem in problems:
        print(problem)
    if problems:
        print('%d include(s) break the layers of %s' % (len(problems), layers_path))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
