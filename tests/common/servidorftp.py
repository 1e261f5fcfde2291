#!/usr/bin/env python3
"""FTP server of the tests and benches, on a free port of 127.0.0.1.

Serves one user with full rights on a root folder. Prints "PORT <n>" on its
first line once it listens, and ends when its standard input closes (the
process that started it has gone) or on SIGTERM.

Options for the faults the tests need:
  --rechaza-una-vez NAME   the first upload of a file named NAME is refused
  --rechaza-siempre NAME   every upload of a file named NAME is refused
                           (NAME may hold the wildcards * and ?)
  --corta-subida NAME:BYTES
                           an upload of a file named NAME (wildcards
                           allowed) is cut once BYTES bytes of it have come:
                           the data link closes, the reply is 426, and what
                           came stays in the file
  --nombre-extra NAME      NAME is added to every listing as a small file
  --sin-mlsd               the server does not know MLSD (LIST only)
  --sin-epsv               the server does not know EPSV (clients fall back
                           on PASV after its refusal)
  --desconoce CMD          the server does not know CMD ("500")
  --rechaza CMD:NAME[:TEXT]
                           CMD (SIZE, RETR or DELE) of a file named NAME is
                           refused with "550" and TEXT ("CMD rechazado."
                           when not given)
  --tamano NAME:BYTES      SIZE of NAME answers BYTES, whatever the file holds
  --corta NAME:BYTES:HOW   a download of NAME sends only its first BYTES
                           bytes, then: 226 ends the transfer as complete,
                           426 cuts the data link and reports the transfer
                           aborted, atasca holds the data link open and
                           silent
  --final NAME:HOW         a download of NAME sends the whole file, closes
                           the data link and then: ninguna sends no final
                           reply at all, 451 refuses the transfer as
                           incomplete, tarde:SECONDS sends 226 that late
  --gotea NAME             a download of NAME sends one byte every 0.6 s
  --gotea-listados         every listing (MLSD, LIST) sends one byte every
                           0.6 s, for ever
  --listados-mudos         every listing sends its first line and then holds
                           the data link open and silent
  --listados-sin-fin       every listing sends lines as fast as it can, for
                           ever
  --login-lento SEG        the reply to PASS comes SEG seconds late
"""

import argparse
import fnmatch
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

GOTA_SEGUNDOS = 0.6


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--raiz", required=True)
    parser.add_argument("--usuario", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--rechaza-una-vez", action="append", default=[])
    parser.add_argument("--rechaza-siempre", action="append", default=[])
    parser.add_argument("--corta-subida", action="append", default=[])
    parser.add_argument("--nombre-extra", action="append", default=[])
    parser.add_argument("--sin-mlsd", action="store_true")
    parser.add_argument("--sin-epsv", action="store_true")
    parser.add_argument("--desconoce", action="append", default=[])
    parser.add_argument("--rechaza", action="append", default=[])
    parser.add_argument("--tamano", action="append", default=[])
    parser.add_argument("--corta", action="append", default=[])
    parser.add_argument("--final", action="append", default=[])
    parser.add_argument("--gotea", action="append", default=[])
    parser.add_argument("--gotea-listados", action="store_true")
    parser.add_argument("--listados-mudos", action="store_true")
    parser.add_argument("--listados-sin-fin", action="store_true")
    parser.add_argument("--login-lento", type=float, default=0.0)
    args = parser.parse_args()

    logging.basicConfig(level=logging.CRITICAL)

    rechazar_una_vez = set(args.rechaza_una_vez)
    rechazar_siempre = set(args.rechaza_siempre)
    extras = list(args.nombre_extra)
    rechazos = {}
    for r in args.rechaza:
        orden, nombre, *texto = r.split(":", 2)
        rechazos[(orden.upper(), nombre)] = texto[0] if texto else "%s rechazado." % orden.upper()
    tamanos = {}
    for t in args.tamano:
        nombre, cuantos = t.rsplit(":", 1)
        tamanos[nombre] = int(cuantos)
    cortes = {}
    for corte in args.corta:
        nombre, cuantos, como = corte.rsplit(":", 2)
        cortes[nombre] = (int(cuantos), como)
    finales = {}
    for f in args.final:
        nombre, como = f.split(":", 1)
        finales[nombre] = como
    goteos = set(args.gotea)
    cortes_subida = []
    for c in args.corta_subida:
        patron, cuantos = c.rsplit(":", 1)
        cortes_subida.append((patron, int(cuantos)))

    def corte_de_subida(nombre):
        for patron, cuantos in cortes_subida:
            if fnmatch.fnmatchcase(nombre, patron):
                return cuantos
        return None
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

    # What the next data transfer of a command connection does: the bytes,
    # whether they go one at a time (and again for ever), and how the
    # transfer ends once they are out.
    class Plan:
        def __init__(self, datos, fin="226", gotea=False, siempre=False):
            self.datos = datos
            self.fin = fin
            self.gotea = gotea
            self.siempre = siempre

    class Dtp(DTPHandler):
        plan = None
        goteo = None
        posicion = 0

        def push(self, data):
            plan = self.cmd_channel.plan
            self.cmd_channel.plan = None
            if plan is None:
                return super().push(data)
            self.plan = plan
            if plan.gotea:
                self._initialized = True
                self.goteo = self.ioloop.call_every(GOTA_SEGUNDOS, self.gota)
                return
            return super().push(plan.datos)

        def gota(self):
            plan = self.plan
            if self._closed:
                self.goteo.cancel()
                return
            if self.posicion >= len(plan.datos):
                if not plan.siempre or not plan.datos:
                    self.goteo.cancel()
                    self.handle_close()
                    return
                self.posicion = 0
            try:
                self.socket.send(plan.datos[self.posicion:self.posicion + 1])
            except OSError:
                self.goteo.cancel()
                self.close()
                return
            self.posicion += 1

        def handle_read(self):
            limite = None
            if self.receive and self.file_obj is not None:
                limite = corte_de_subida(os.path.basename(self.file_obj.name))
            if limite is None:
                return super().handle_read()
            # No more than the limit is taken; once it has come, the link
            # is cut.
            chunk = b""
            if self.tot_bytes_received < limite:
                try:
                    chunk = self.recv(min(self.ac_in_buffer_size, limite - self.tot_bytes_received))
                except OSError:
                    chunk = b""
                self.tot_bytes_received += len(chunk)
                self.file_obj.write(chunk)
            if self.tot_bytes_received >= limite or not chunk:
                self.transfer_finished = False
                self._resp = ("426 Conexion de datos cortada.", logger.debug)
                self.close()

        # The loop calls this name, bound to the base class's reader there.
        handle_read_event = handle_read

        def close_when_done(self):
            plan = self.plan
            if plan is not None and plan.gotea:
                return
            if plan is not None and plan.fin == "atasca":
                return
            if plan is not None and plan.fin == "426":
                # The bytes go out first; then the link is cut.
                self.ioloop.call_later(0.3, self.corta)
                return
            super().close_when_done()

        def corta(self):
            if not self._closed:
                self._resp = ("426 Conexion de datos cortada.", logger.debug)
                self.close()

        def handle_close(self):
            plan = self.plan
            if plan is None or self._closed or plan.fin in ("226", "426"):
                return super().handle_close()
            canal = self.cmd_channel
            if plan.fin == "451":
                self._resp = ("451 Transferencia incompleta en el servidor.", logger.debug)
            else:
                self._resp = ()
            self.close()
            if plan.fin.startswith("tarde:"):
                segundos = float(plan.fin.split(":", 1)[1])
                canal.ioloop.call_later(segundos, lambda: canal.respond("226 Transferencia completa, tarde."))

    # A listing that never ends: 64 KB of entries at each call.
    class SinFin:
        def __init__(self, cmd):
            if cmd == "MLSD":
                linea = "type=file;size=3;modify=%s;perm=r; uno.txt\r\n" % stamp
            else:
                linea = "-rw-r--r--   1 owner    group           3 Jan 01  1970 uno.txt\r\n"
            self.trozo = (linea * (65536 // len(linea))).encode("ascii")

        def more(self):
            return self.trozo

    class Handler(FTPHandler):
        abstracted_fs = Fs
        dtp_handler = Dtp
        auth_failed_timeout = 0
        banner = "Servidor FTP de prueba."
        plan = None

        def rechazado(self, orden, path):
            texto = rechazos.get((orden, os.path.basename(path)))
            if texto is not None:
                self.respond("550 " + texto)
                return True
            return False

        def envia(self, plan, cmd):
            self.plan = plan
            self.push_dtp_data(plan.datos, isproducer=False, cmd=cmd)

        def ftp_PASS(self, line):
            if args.login_lento > 0:
                self.ioloop.call_later(args.login_lento, self.pasa, line)
                return
            return super().ftp_PASS(line)

        def pasa(self, line):
            if not self._closed:
                super().ftp_PASS(line)

        def ftp_SIZE(self, path):
            if self.rechazado("SIZE", path):
                return None
            nombre = os.path.basename(path)
            if nombre in tamanos and self._current_type != "a":
                self.respond("213 %d" % tamanos[nombre])
                return path
            return super().ftp_SIZE(path)

        def ftp_DELE(self, path):
            if self.rechazado("DELE", path):
                return None
            return super().ftp_DELE(path)

        def ftp_RETR(self, file):
            if self.rechazado("RETR", file):
                return None
            nombre = os.path.basename(file)
            if nombre not in cortes and nombre not in finales and nombre not in goteos:
                return super().ftp_RETR(file)
            with open(file, "rb") as f:
                datos = f.read()
            fin = finales.get(nombre, "226")
            if nombre in cortes:
                cuantos, fin = cortes[nombre]
                datos = datos[:cuantos]
            self.envia(Plan(datos, fin, gotea=nombre in goteos), "RETR")
            return file

        def listado(self, path, formato, cmd):
            if args.listados_sin_fin:
                self.push_dtp_data(SinFin(cmd), isproducer=True, cmd=cmd)
                return True
            if not args.gotea_listados and not args.listados_mudos:
                return False
            try:
                nombres = sorted(self.run_as_current_user(self.fs.listdir, path))
                datos = b"".join(formato(path, nombres))
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return True
            if args.listados_mudos:
                primera = datos.split(b"\r\n", 1)[0] or b"type=file;size=3; uno.txt"
                plan = Plan(primera + b"\r\n", "atasca")
            else:
                plan = Plan(datos or b"\r\n", "226", gotea=True, siempre=True)
            self.envia(plan, cmd)
            return True

        def ftp_MLSD(self, path):
            perms = self.authorizer.get_perms(self.username)
            formato = lambda base, nombres: self.fs.format_mlsx(base, nombres, perms, self._current_facts)
            if self.fs.isdir(path) and self.listado(path, formato, "MLSD"):
                return path
            return super().ftp_MLSD(path)

        def ftp_LIST(self, path):
            if self.fs.isdir(path) and self.listado(path, self.fs.format_list, "LIST"):
                return path
            return super().ftp_LIST(path)

        def ftp_STOR(self, file, mode="w"):
            nombre = os.path.basename(file)
            siempre = any(fnmatch.fnmatchcase(nombre, p) for p in rechazar_siempre)
            if siempre or nombre in rechazar_una_vez:
                rechazar_una_vez.discard(nombre)
                self.respond("550 Subida rechazada.")
                return None
            return super().ftp_STOR(file, mode)

    desconocidas = {c.upper() for c in args.desconoce}
    desconocidas |= ({"MLSD"} if args.sin_mlsd else set()) | ({"EPSV"} if args.sin_epsv else set())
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
