#!/usr/bin/env python3
"""FTP server of the tests and benches, on a free port of 127.0.0.1.

Serves one user with full rights on a root folder. Prints "PORT <n>" on its
first line once it listens, and ends when its standard input closes (the
process that started it has gone) or on SIGTERM.

Options for the faults the tests need:
  --rechaza-una-vez NAME   the first upload of a file named NAME is refused
  --rechaza-siempre NAME   every upload of a file named NAME is refused
  --nombre-extra NAME      NAME is added to every listing as a small file
  --sin-mlsd               the server does not know MLSD (LIST only)
  --sin-epsv               the server does not know EPSV (clients fall back
                           on PASV after its refusal)
  --corta NAME:BYTES:HOW   a download of NAME sends only its first BYTES
                           bytes, then: 226 ends the transfer as complete,
                           426 cuts the data link and reports the transfer
                           aborted, atasca holds the data link open and
                           silent
"""

import argparse
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.log import logger
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--raiz", required=True)
    parser.add_argument("--usuario", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--rechaza-una-vez", action="append", default=[])
    parser.add_argument("--rechaza-siempre", action="append", default=[])
    parser.add_argument("--nombre-extra", action="append", default=[])
    parser.add_argument("--sin-mlsd", action="store_true")
    parser.add_argument("--sin-epsv", action="store_true")
    parser.add_argument("--corta", action="append", default=[])
    args = parser.parse_args()

    logging.basicConfig(level=logging.CRITICAL)

    rechazar_una_vez = set(args.rechaza_una_vez)
    rechazar_siempre = set(args.rechaza_siempre)
    extras = list(args.nombre_extra)
    cortes = {}
    for corte in args.corta:
        nombre, cuantos, como = corte.rsplit(":", 2)
        cortes[nombre] = (int(cuantos), como)
    stamp = time.strftime("%Y%m%d%H%M%S", time.gmtime(0))

    class Fs(AbstractedFS):
        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
            for name in extras:
                yield ("type=file;size=3;modify=%s;perm=r; %s\r\n" % (stamp, name)).encode("utf8")

        def format_list(self, basedir, listing, ignore_err=True):
            yield from super().format_list(basedir, listing, ignore_err)
            for name in extras:
                yield ("-rw-r--r--   1 owner    group           3 Jan 01  1970 %s\r\n" % name).encode("utf8")

    class Dtp(DTPHandler):
        def close_when_done(self):
            como = self.cmd_channel.corte
            self.cmd_channel.corte = None
            if como == "atasca":
                return
            if como == "426":
                # The bytes go out first; then the link is cut.
                self.ioloop.call_later(0.3, self.corta)
                return
            super().close_when_done()

        def corta(self):
            if not self._closed:
                self._resp = ("426 Conexion de datos cortada.", logger.debug)
                self.close()

    class Handler(FTPHandler):
        abstracted_fs = Fs
        dtp_handler = Dtp
        auth_failed_timeout = 0
        banner = "Servidor FTP de prueba."
        corte = None

        def ftp_RETR(self, file):
            nombre = os.path.basename(file)
            if nombre not in cortes:
                return super().ftp_RETR(file)
            cuantos, como = cortes[nombre]
            with open(file, "rb") as f:
                datos = f.read(cuantos)
            self.corte = como
            self.push_dtp_data(datos, isproducer=False, cmd="RETR")
            return file

        def ftp_STOR(self, file, mode="w"):
            nombre = os.path.basename(file)
            if nombre in rechazar_siempre or nombre in rechazar_una_vez:
                rechazar_una_vez.discard(nombre)
                self.respond("550 Subida rechazada.")
                return None
            return super().ftp_STOR(file, mode)

    desconocidas = ({"MLSD"} if args.sin_mlsd else set()) | ({"EPSV"} if args.sin_epsv else set())
    Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in desconocidas}

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.usuario, args.password, args.raiz, perm="elradfmwMT")
    Handler.authorizer = authorizer

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)

    def vigila_entrada():
        try:
            sys.stdin.read()
        finally:
            os._exit(0)

    threading.Thread(target=vigila_entrada, daemon=True).start()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
