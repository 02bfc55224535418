"""FTP server for the network tests: pyftpdlib on 127.0.0.1, one user xr/qz.

Usage: ftp_server.py HOME LOG MODE
  prints the listening port on the first line of stdout, then serves until killed;
  appends every command line it receives to LOG.
MODE: normal | user230 | syst500 | type502 | multiline
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

home, log_path, mode = sys.argv[1], sys.argv[2], sys.argv[3]


class Handler(FTPHandler):
    auth_failed_timeout = 0

    def pre_process_command(self, line, cmd, arg):
        with open(log_path, "a") as f:
            f.write(line + "\n")
        if mode == "user230" and cmd == "USER":
            self.authenticated = True
            self.username = arg
            self.respond("230 Logged in without a password.")
            return
        if mode == "syst500" and cmd == "SYST":
            self.respond("500 SYST not understood.")
            return
        if mode == "type502" and cmd == "TYPE":
            self.respond("502 TYPE not implemented.")
            return
        return super().pre_process_command(line, cmd, arg)


if mode == "multiline":
    # A greeting of several lines; the middle ones look like replies of their own.
    Handler.banner = ("Welcome to the test server\r\n230 this line does not end the reply\r\n"
                      "220-nor does this one, it is long enough to force the multi-line form")

authorizer = DummyAuthorizer()
authorizer.add_user("xr", "qz", home, perm="elr")
Handler.authorizer = authorizer

server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever(handle_exit=False)
