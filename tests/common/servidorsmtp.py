#!/usr/bin/env python3
"""SMTP sink of the tests and benches, on a free port of 127.0.0.1.

Stores every message it accepts in the folder given: NNNN.eml (the bytes as
received) and NNNN.json (the envelope and the message decoded by Python's
mail parser). Prints "PORT <n>" on its first line once it listens, and ends
when its standard input closes (the process that started it has gone).
The files "conexiones" and "logins" count connections and accepted logins.

Options:
  --carpeta DIR            where the messages go
  --usuario U --password P a login is required and only this one accepted
  --rechaza ADDR           RCPT TO of this address is refused (repeatable)
  --tls implicito|starttls the certificate and key below, for TLS from the
                           first byte or offered through STARTTLS
  --certificado F --clave F
  --sin-guardar            count, but store nothing (bench)
  --atasca-datos           answer 354 to DATA, then stop reading: the
                           client's mail stalls once the buffers are full
  --deja-de-leer BYTES     answer 354 to DATA, read BYTES bytes of the mail,
                           then stop reading
  --calla-tras-datos       take the whole mail, then never answer (nor QUIT)
  --confirma-tarde SEG     the first mail is confirmed only SEG seconds after
                           its final dot
  --corta-tras-datos       take the whole mail and keep it, then close the
                           connection without answering its final dot
  --calla-quit             never answer QUIT
  --rechazo-hex HEX        the reply to a refused RCPT, as hexadecimal bytes
                           (control characters allowed)
  --sin-saludo             take connections and never say a word
  --saluda-tarde SEG       greet each connection only SEG seconds after it
                           was taken
  --puerto N               listen on port N (a sink that comes back where
                           another one was) instead of a free one
  --una-conexion           after the first connection no other is taken
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys
import threading
import warnings
import logging

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, syntax


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--carpeta", required=True)
    parser.add_argument("--usuario")
    parser.add_argument("--password")
    parser.add_argument("--rechaza", action="append", default=[])
    parser.add_argument("--tls", choices=["implicito", "starttls"])
    parser.add_argument("--certificado")
    parser.add_argument("--clave")
    parser.add_argument("--sin-guardar", action="store_true")
    parser.add_argument("--atasca-datos", action="store_true")
    parser.add_argument("--deja-de-leer", type=int, default=0)
    parser.add_argument("--calla-tras-datos", action="store_true")
    parser.add_argument("--confirma-tarde", type=float, default=0.0)
    parser.add_argument("--corta-tras-datos", action="store_true")
    parser.add_argument("--calla-quit", action="store_true")
    parser.add_argument("--rechazo-hex")
    parser.add_argument("--sin-saludo", action="store_true")
    parser.add_argument("--saluda-tarde", type=float, default=0.0)
    parser.add_argument("--puerto", type=int, default=0)
    parser.add_argument("--una-conexion", action="store_true")
    args = parser.parse_args()

    carpeta = args.carpeta
    # Login without TLS is what the plain-server tests ask for.
    warnings.simplefilter("ignore")
    logging.basicConfig(level=logging.CRITICAL)
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    cuentas = {"conexiones": 0, "logins": 0, "mensajes": 0}

    def anota(nombre):
        cuentas[nombre] += 1
        with open(os.path.join(carpeta, nombre + ".tmp"), "w") as f:
            f.write(str(cuentas[nombre]))
        os.replace(os.path.join(carpeta, nombre + ".tmp"), os.path.join(carpeta, nombre))

    def texto(valor):
        return "" if valor is None else str(valor)

    def describe(crudo, envelope):
        msg = email.message_from_bytes(crudo, policy=email.policy.default)
        plano = msg.get_body(preferencelist=("plain",))
        html = msg.get_body(preferencelist=("html",))
        adjuntos = []
        for parte in msg.iter_attachments():
            adjuntos.append({
                "nombre": texto(parte.get_filename()),
                "tipo": parte.get_content_type(),
                "datos": base64.b64encode(parte.get_payload(decode=True) or b"").decode("ascii"),
            })
        return {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "from": texto(msg["From"]),
            "reply_to": texto(msg["Reply-To"]),
            "to": texto(msg["To"]),
            "subject": texto(msg["Subject"]),
            "date": texto(msg["Date"]),
            "message_id": texto(msg["Message-ID"]),
            "content_type": msg.get_content_type(),
            "partes": [p.get_content_type() for p in msg.iter_parts()],
            "texto": plano.get_content() if plano is not None else None,
            "html": html.get_content() if html is not None else None,
            "adjuntos": adjuntos,
        }

    rechazo = "550 5.1.1 Destinatario rechazado"
    if args.rechazo_hex:
        rechazo = bytes.fromhex(args.rechazo_hex).decode("latin-1")

    class Sumidero:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address in args.rechaza:
                return rechazo
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            if args.calla_tras_datos:
                await asyncio.sleep(3600)
            anota("mensajes")
            if not args.sin_guardar:
                n = cuentas["mensajes"]
                base = os.path.join(carpeta, "%04d" % n)
                crudo = envelope.original_content
                with open(base + ".eml", "wb") as f:
                    f.write(crudo)
                try:
                    datos = describe(crudo, envelope)
                except Exception as e:  # a message the parser refuses
                    datos = {"mail_from": envelope.mail_from,
                             "rcpt_tos": list(envelope.rcpt_tos), "error": str(e)}
                with open(base + ".tmp", "w", encoding="utf-8") as f:
                    json.dump(datos, f, ensure_ascii=False)
                os.replace(base + ".tmp", base + ".json")
            if args.confirma_tarde > 0 and cuentas["mensajes"] == 1:
                await asyncio.sleep(args.confirma_tarde)
            if args.corta_tras_datos:
                # The mail is kept; the link breaks before its reply.
                server.transport.abort()
                await asyncio.sleep(3600)
            return "250 OK guardado"

    def autentica(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        ok = (auth_data.login.decode("utf-8") == args.usuario
              and auth_data.password.decode("utf-8") == args.password)
        if ok:
            anota("logins")
        # handled=False: the server itself answers 535 to a refused login.
        return AuthResult(success=ok, handled=False)

    contexto = None
    if args.tls:
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(args.certificado, args.clave)

    opciones = {"data_size_limit": 0, "enable_SMTPUTF8": False}
    if args.usuario is not None:
        opciones.update(authenticator=autentica, auth_required=True,
                        auth_require_tls=False)
    if args.tls == "starttls":
        opciones.update(tls_context=contexto, require_starttls=False)

    class SmtpAtascado(SMTP):
        @syntax("DATA")
        async def smtp_DATA(self, arg):
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            self.transport.pause_reading()
            await asyncio.sleep(3600)

    class SmtpQueDejaDeLeer(SMTP):
        @syntax("DATA")
        async def smtp_DATA(self, arg):
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            leidos = 0
            while leidos < args.deja_de_leer:
                trozo = await self._reader.read(args.deja_de_leer - leidos)
                if not trozo:
                    return
                leidos += len(trozo)
            self.transport.pause_reading()
            await asyncio.sleep(3600)

    class SmtpCallado(SMTP):
        @syntax("QUIT")
        async def smtp_QUIT(self, arg):
            await asyncio.sleep(3600)

    def saluda_tarde(base):
        class SmtpQueSaludaTarde(base):
            async def _handle_client(self):
                await asyncio.sleep(args.saluda_tarde)
                await super()._handle_client()
        return SmtpQueSaludaTarde

    servidores = []

    def sesion():
        anota("conexiones")
        if args.una_conexion:
            # Once this connection is set up: the server must still be open
            # while it takes it.
            for s in servidores:
                asyncio.get_event_loop().call_soon(s.close)
        if args.sin_saludo:
            return asyncio.Protocol()
        if args.atasca_datos:
            clase = SmtpAtascado
        elif args.deja_de_leer > 0:
            clase = SmtpQueDejaDeLeer
        elif args.calla_quit:
            clase = SmtpCallado
        else:
            clase = SMTP
        if args.saluda_tarde > 0:
            clase = saluda_tarde(clase)
        return clase(Sumidero(), hostname="sumidero.prueba", **opciones)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    servidor = loop.run_until_complete(loop.create_server(
        sesion, host="127.0.0.1", port=args.puerto,
        ssl=contexto if args.tls == "implicito" else None))
    servidores.append(servidor)
    print("PORT %d" % servidor.sockets[0].getsockname()[1], flush=True)

    def vigila_entrada():
        try:
            sys.stdin.read()
        finally:
            os._exit(0)

    threading.Thread(target=vigila_entrada, daemon=True).start()
    loop.run_forever()


if __name__ == "__main__":
    main()
