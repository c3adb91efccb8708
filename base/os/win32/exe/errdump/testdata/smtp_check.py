#!/usr/bin/env python3
"""Sends one error report through the mail code under Wine to a standard SMTP
server (aiosmtpd) and checks with Python's email parser that the subject and
body arrive exactly as sent.

Usage: smtp_check.py FOLDER PROGRAM [ARGS...]

Starts the server on 127.0.0.1 on a port the system picks, runs PROGRAM ARGS
(the mail test under Wine) with OV_TEST_SMTP_SERVER=127.0.0.1:PORT, writes the
message received to FOLDER/received.eml and stops after that one message or a
time limit. Exit status 0 when everything matched.
"""
import asyncio
import email
import email.policy
import os
import subprocess
import sys
import threading

from aiosmtpd.smtp import SMTP

TIME_LIMIT = 120  # seconds, for the whole run

# What the test program sends (errmail_test.cpp, ErrMail.StandardServerParsesTheMail).
REPORT = '*--> Crash <--*\r\nAssertion: x\r\n.starts with a dot\r\nbare line feed\nLast line\r\n'
SENDER = 'player@mail.example'
NOTES = 'first\r\n.\r\nmail from:<x>\r\nCaf\u00e9 \u00fcber'
SUBJECT = 'Error:Assertion Ov.exe (x.cpp:7) (notes)'
BODY = (REPORT.replace('\r\n', '\n').replace('\n', '\r\n') +
        '\r\n*--> Email from <--*\r\n' + SENDER + '\r\n\r\n' +
        'User notes:\r\n' + NOTES + '\r\n' + '\r\n')
FROM = 'noreply@tarnwick.example'
TO = 'crash-reports@tarnwick.example'


class Sink:
    def __init__(self):
        self.envelope = None
        self.done = threading.Event()

    async def handle_DATA(self, server, session, envelope):
        self.envelope = envelope
        self.done.set()
        return '250 OK'


class ReportSMTP(SMTP):
    """The report client sends one byte 0x08 ahead of SMTP when its port is
    not 25; it is taken off here (and noted) so that the server sees plain
    SMTP."""
    backspace = False
    first = True

    def data_received(self, data):
        if self.first and data:
            self.first = False
            if data[:1] == b'\x08':
                ReportSMTP.backspace = True
                data = data[1:]
        if data:
            super().data_received(data)


def serve(sink, ready, stop):
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(lambda: ReportSMTP(sink, hostname='smtp.example', timeout=60), '127.0.0.1', 0))
    ready.append(server.sockets[0].getsockname()[1])
    stop.append(loop)

    async def wait():
        while not sink.done.is_set() and not stopping.is_set():
            await asyncio.sleep(0.05)
        await asyncio.sleep(0.5)  # let the client's quit be answered
    loop.run_until_complete(wait())
    server.close()
    loop.run_until_complete(server.wait_closed())
    loop.close()


stopping = threading.Event()


def main():
    folder, command = sys.argv[1], sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    received = os.path.join(folder, 'received.eml')
    if os.path.exists(received):
        os.remove(received)
    sink = Sink()
    ready, stop = [], []
    thread = threading.Thread(target=serve, args=(sink, ready, stop), daemon=True)
    thread.start()
    while not ready and thread.is_alive():
        threading.Event().wait(0.01)
    if not ready:
        print('the SMTP server did not start')
        return 1
    env = dict(os.environ, OV_TEST_SMTP_SERVER='127.0.0.1:%d' % ready[0])
    try:
        run = subprocess.run(command, env=env, cwd=folder, timeout=TIME_LIMIT, stdin=subprocess.DEVNULL)
        status = run.returncode
    except subprocess.TimeoutExpired:
        print('the test program did not end within %d s' % TIME_LIMIT)
        status = 1
    sink.done.wait(5)
    stopping.set()
    thread.join(10)
    if sink.envelope is None:
        print('no message arrived')
        return 1
    with open(received, 'wb') as f:
        f.write(sink.envelope.original_content)

    failures = []

    def check(what, got, expected):
        if got != expected:
            failures.append('%s: got %r, expected %r' % (what, got, expected))

    check('test program status', status, 0)
    check('leading 0x08', ReportSMTP.backspace, True)
    check('envelope sender', sink.envelope.mail_from, FROM)
    check('envelope recipients', sink.envelope.rcpt_tos, [TO])
    with open(received, 'rb') as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    check('Subject', str(message['Subject']), SUBJECT)
    check('From', message['From'].addresses[0].addr_spec, FROM)
    check('To', message['To'].addresses[0].addr_spec, TO)
    check('content type', message.get_content_type(), 'text/plain')
    # The parser gives lines ended by LF; on the wire every line ends in CR LF.
    check('body', message.get_content(), BODY.replace('\r\n', '\n'))
    raw = sink.envelope.original_content
    check('bare line feeds', raw.count(b'\n') - raw.count(b'\r\n'), 0)
    for line in failures:
        print(line)
    if not failures:
        os.remove(received)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
