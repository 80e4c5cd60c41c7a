#!/usr/bin/env python3
"""Writes a small seed corpus per fuzz harness: one or two well-formed inputs
each, so the fuzzers start from the real layouts rather than from nothing.

    make_seeds.py OUTPUT_FOLDER    (one folder per harness inside)
"""
import io
import os
import struct
import sys
import zipfile


def u16(v): return struct.pack('<H', v)
def u32(v): return struct.pack('<I', v)


def frame(kind, payload):
    return u16(kind) + u16(len(payload)) + payload


def event(kind, sender, text):
    payload = text + b'\0'
    return u16(kind) + u16(len(payload)) + u32(sender) + u32(0x01234567) + u32(0x01d9abcd) + payload


def user_info(number, nick, email=b'a@b.example'):
    record = bytearray(604)
    record[0:4] = u32(number)
    record[4:4 + len(email)] = email
    record[55:55 + len(nick)] = nick
    return bytes(record)


def comm_record(text, outgoing):
    data = text + b'\0'
    return u32(len(data)) + bytes([outgoing, 0, 0, 0]) + u32(1) + u32(2) + data + b'\0' * 4


def qfl(description, lines):
    header = bytearray(1508)
    header[0:4] = u32(257)
    header[4:4 + len(description)] = description
    return bytes(header) + b''.join(l + b'\r\n' for l in lines)


def find_data(name, size):
    record = bytearray(320)
    record[32:36] = u32(size)
    record[44:44 + len(name)] = name
    return bytes(record)


def zip_archive():
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w') as archive:
        archive.writestr('NUV.EXE', b'MZ' + b'\0' * 40)
        archive.writestr(zipfile.ZipInfo('skins/'), b'')
        archive.writestr('skins/readme.txt', b'packed text ' * 20, compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def game_info():
    name = b'Fuzz Arena'.ljust(100, b'\0')
    return u32(0x0100007f) + u32(27910) + name + b'q2dm1'.ljust(100, b'\0') + b'baseq2'.ljust(100, b'\0') \
        + u32(42) + u32(16) + u32(3)


def status_reply():
    return (b'\xff\xff\xff\xffprint\n\\hostname\\Fuzz Arena\\mapname\\q2dm1\\maxclients\\16'
            b'\\gamename\\baseq2\\dmflags\\16\\timelimit\\20\n'
            b'12 50 "player one"\n-3 999 "two"\n')


def login(number, password):
    return u32(number) + password.ljust(12, b'\0')


def signup():
    record = bytearray(user_info(0, b'newbie'))
    record[128:128 + 6] = b'passw1'
    return bytes(record)


def relay(addressee, text):
    return u32(addressee) + event(1060, 1000, text)


SEEDS = {
    'conduit_frame': [b'\0' + b'\x10' + frame(1020, b'') + b'\x20' + frame(1080, b'hello'),
                      b'\x01\x08' + event(1060, 1234, b'hi there')],
    'conduit_ping': [b'NUVP' + u16(1) + u16(1020) + u16(300) + u16(0) + u32(1000) + u32(1001) + u32(7)],
    'facade_strip_field': [user_info(1000, b'nick\x01name   ')[:128], b'x' * 128],
    'shell_relayed_event': [event(1060, 1000, b'hello')[:16] + u32(0) + b'hello\0'],
    'roster_message_file': [event(1060, 1000, b'first') + event(1060, 1000, b'second')],
    'roster_contact_list': [user_info(1000, b'alpha') + user_info(1001, b'beta')],
    'roster_comm_log': [comm_record(b'hello', 1) + comm_record(b'hi back', 0)],
    'roster_game_info': [b'\x30' + game_info()],
    'parley_file_list': [qfl(b'holiday pictures', [b'C:\\pics\\one.jpg', b'C:\\pics\\two.jpg']),
                         b'C:\\a.txt\r\nC:\\b.txt\nC:\\c.txt\r'],
    'parley_peer_payloads': [b'\x00' + u16(1315) + u32(1) + b'a\0' + u32(0),
                             b'\x01' + u16(1115) + event(1115, 1000, b'subject'),
                             b'\x02' + u16(1120) + event(1120, 1000, b'\0' * 8 + b'files\0'),
                             b'\x03' + u16(1375) + find_data(b'report.txt', 1234),
                             b'\x04' + u16(1355) + u32(1234) + u32(1) + find_data(b'..\\boot.ini', 1234),
                             b'\x05' + u16(1390) + u32(10)],
    'courier_message': [b'\x00' + event(1060, 1000, b'a message'), b'\x01\x05I am away\0'],
    'sonar_status_reply': [status_reply()],
    'sonar_server_list': [b'192.0.2.1\r\n192.0.2.2:27911\r\nq2.example.org:27910\r\n'],
    'patcher_server_list': [b'Main server\r\npatch.example.org\r\nBackup\nbackup.example.org\n'],
    'patcher_frames': [b'\x04' + frame(1070, b'') + frame(1090, u32(1234))],
    'unace_zip': [zip_archive()],
    'nuvd_wire': [b'\x08' + frame(1065, u32(153)) + b'\x20' + frame(1010, login(1000, b'secret1'))],
    'nuvd_patch_channel': [frame(1065, u32(37)) + frame(1080, b'') + frame(1100, b'')],
    'nuvd_session': [b'\x00' + frame(1065, u32(153)) + frame(1010, login(1000, b'secret1')),
                     b'\x00' + frame(1065, u32(153)) + frame(1205, signup()),
                     b'\x01' + frame(1045, u32(1001)) + frame(1095, u32(1001)) + frame(1055, b''),
                     b'\x01' + frame(1230, user_info(0, b'fuzz1001')[:128]),
                     b'\x01' + frame(1400, relay(1001, b'stored for later'))],
}


def main():
    top = sys.argv[1]
    for harness, seeds in SEEDS.items():
        folder = os.path.join(top, harness)
        os.makedirs(folder, exist_ok=True)
        for i, seed in enumerate(seeds):
            with open(os.path.join(folder, 'seed%d' % i), 'wb') as out:
                out.write(seed)


if __name__ == '__main__':
    main()
