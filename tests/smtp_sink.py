# A local SMTP server for the tests (Debian's python3-aiosmtpd, which only
# /usr/bin/python3 loads). It listens on 127.0.0.1 on a port of its own
# choosing, written to FOLDER/port once it listens, takes the one user and
# password it is given, and keeps what it receives in FOLDER:
#   connections        one line per connection made
#   N.raw              message N as it came
#   N.from, N.to       the envelope
#   N.subject          the Subject header decoded (UTF-8)
#   N.body             the text part decoded (UTF-8 bytes, line ends kept)
#   N.name, N.attached the attachment's file name and bytes
#   N.tls              "yes" when the message came over TLS
# Modes: "plain" (no TLS, login allowed in clear), "starttls" (STARTTLS
# offered and required before anything else) and "smtps" (TLS from the first
# byte). The certificate for 127.0.0.1 is made here (FOLDER/cert.pem) with
# openssl. Ends on SIGTERM.
import asyncio
import email
import email.policy
import os
import signal
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    folder, mode, user, password = sys.argv[1:5]
    count = [0]

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == user
              and auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False)

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            count[0] += 1
            n = str(count[0])
            raw = envelope.original_content or envelope.content
            msg = email.message_from_bytes(raw, policy=email.policy.default)
            write(n + ".from", envelope.mail_from.encode())
            write(n + ".to", ",".join(envelope.rcpt_tos).encode())
            write(n + ".subject", str(msg["subject"] or "").encode("utf-8"))
            body = b""
            for part in msg.walk():
                if part.is_multipart():
                    continue
                if part.get_content_disposition() == "attachment":
                    write(n + ".name", (part.get_filename() or "").encode("utf-8"))
                    write(n + ".attached", part.get_payload(decode=True))
                elif part.get_content_type() == "text/plain":
                    body += part.get_content().encode("utf-8")
            write(n + ".body", body)
            tls = session.ssl is not None or server.transport.get_extra_info("ssl_object")
            write(n + ".tls", b"yes" if tls else b"no")
            # Last: the test waits for it.
            write(n + ".raw", raw)
            return "250 OK"

    context = None
    if mode in ("starttls", "smtps"):
        cert = os.path.join(folder, "cert.pem")
        key = os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                        "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)

    class Server(SMTP):
        def connection_made(self, transport):
            with open(os.path.join(folder, "connections"), "a") as f:
                f.write("connection\n")
            super().connection_made(transport)

    def factory():
        return Server(Handler(), hostname="sink.test",
                      tls_context=context if mode == "starttls" else None,
                      require_starttls=(mode == "starttls"),
                      authenticator=authenticate,
                      auth_required=True,
                      # Over smtps the whole connection is TLS already.
                      auth_require_tls=(mode == "starttls"))

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(factory, "127.0.0.1", 0,
                           ssl=context if mode == "smtps" else None))
    port = server.sockets[0].getsockname()[1]
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(port))
    os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
