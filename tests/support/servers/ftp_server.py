"""Plain FTP server for Penwick's integration tests: one user whose home is the served folder.

Binds 127.0.0.1 on a port the kernel picks and writes that port to --port-file once it listens, so the
test fixture never has to guess a free port. Logins are logged to --log ("USER '...' logged in.").
--upload-limit and --download-limit (bytes a second) make a slow server, for transfers that take a while.
--idle-timeout drops a control connection idle for that many seconds; --read-only-folder (under the root)
refuses stores, deletes and renames there; --no-new-files-folder (under the root) lets files there be
written but refuses to make new ones (553); --no-chmod refuses SITE CHMOD everywhere. --command-log
gets every command line the server read, one a line as it came (a password hidden), so a test can tell
whether a client ever sent a command it did not mean to.
"""
import argparse
import logging
import os
import sys

try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    sys.exit("pyftpdlib is missing: install the Debian package python3-pyftpdlib")


def no_new_files_handler(folder):
    """A handler that refuses to store a file in folder unless a file of that name is there already."""

    class NoNewFilesHandler(FTPHandler):
        def ftp_STOR(self, file, mode="w"):
            if os.path.dirname(os.path.realpath(file)) == folder and not os.path.isfile(file):
                self.respond("553 New files are not allowed in this folder.")
                return
            return FTPHandler.ftp_STOR(self, file, mode)

    return NoNewFilesHandler


def command_logging_handler(base, path):
    """A handler that writes each command line it reads to path before it acts on it."""

    class CommandLoggingHandler(base):
        def pre_process_command(self, line, cmd, arg):
            with open(path, "a", encoding="utf-8", errors="backslashreplace") as log:
                log.write(("PASS ******" if cmd == "PASS" else line) + "\n")
            return base.pre_process_command(self, line, cmd, arg)

    return CommandLoggingHandler


def main():
    parser = argparse.ArgumentParser()
    for name in ("--root", "--user", "--password", "--log", "--port-file", "--banner"):
        parser.add_argument(name, required=True)
    parser.add_argument("--upload-limit", type=int, default=0)
    parser.add_argument("--download-limit", type=int, default=0)
    parser.add_argument("--idle-timeout", type=int, default=0)
    parser.add_argument("--read-only-folder", default="")
    parser.add_argument("--no-new-files-folder", default="")
    parser.add_argument("--no-chmod", action="store_true")
    parser.add_argument("--command-log", default="")
    args = parser.parse_args()

    logging.basicConfig(filename=args.log, level=logging.INFO, format="%(asctime)s %(message)s")

    authorizer = DummyAuthorizer()
    # e list, l read, r retrieve, a append, d delete, f rename, m make folders, w store, M chmod, T mtime
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwT" + ("" if args.no_chmod else "M"))
    if args.read_only_folder:
        folder = os.path.join(args.root, args.read_only_folder)
        os.makedirs(folder, exist_ok=True)
        authorizer.override_perm(args.user, folder, "elr", recursive=True)
    handler = FTPHandler
    if args.no_new_files_folder:
        folder = os.path.join(args.root, args.no_new_files_folder)
        os.makedirs(folder, exist_ok=True)
        handler = no_new_files_handler(os.path.realpath(folder))
    if args.command_log:
        handler = command_logging_handler(handler, args.command_log)
    handler.authorizer = authorizer
    handler.banner = args.banner
    handler.permit_foreign_addresses = False
    if args.idle_timeout:
        handler.timeout = args.idle_timeout
    if args.upload_limit or args.download_limit:
        # The server reads what clients upload and writes what they download.
        throttled = ThrottledDTPHandler
        throttled.read_limit = args.upload_limit
        throttled.write_limit = args.download_limit
        handler.dtp_handler = throttled
    # No passive_ports: each data connection gets a port from the kernel, so servers running side by
    # side never fight over a range.
    server = FTPServer(("127.0.0.1", 0), handler)

    # Written under another name first: the fixture must never read half a number.
    partial = args.port_file + ".partial"
    with open(partial, "w") as f:
        f.write(str(server.address[1]))
    os.rename(partial, args.port_file)
    # Without a poll timeout the loop sleeps until a socket stirs, and an idle connection's timer never
    # fires.
    server.serve_forever(timeout=0.2 if args.idle_timeout else None, handle_exit=False)


if __name__ == "__main__":
    main()
