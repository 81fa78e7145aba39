# Listens on the TCP ports given and closes every connection at once. With "--log FILE" first,
# it appends the port of each accepted connection to FILE, one a line.
import selectors, socket, sys

args = sys.argv[1:]
log = None
if args[:1] == ["--log"]:
    log = open(args[1], "a", buffering=1)
    args = args[2:]
sel = selectors.DefaultSelector()
for port in args:
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("0.0.0.0", int(port)))
    s.listen(128)
    s.setblocking(False)
    sel.register(s, selectors.EVENT_READ, port)
while True:
    for key, _ in sel.select():
        try:
            conn, _ = key.fileobj.accept()
            conn.close()
            if log:
                log.write(key.data + "\n")
        except OSError:
            pass
