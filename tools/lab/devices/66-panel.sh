# A host for the analysis panel's screen tests: SSH, HTTP and SMB ports that the standard scan
# finds, and 12345 that only the full scan finds. Every accepted connection is logged by port in
# log/connections.log (the tests count what reached the host) and closed at once.
lab_device panelhost 192.168.77.66 00:11:32:4a:77:66
cat >"$(lab_dir panelhost)/conf/listen.py" <<'PY'
import selectors, socket, sys
log = open(sys.argv[1], "a", buffering=1)
sel = selectors.DefaultSelector()
for port in sys.argv[2:]:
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
            log.write(key.data + "\n")
        except OSError:
            pass
PY
lab_panel_ports="22 80 445 12345"
lab_daemon panelhost /usr/bin/python3 "$(lab_dir panelhost)/conf/listen.py" \
  "$(lab_dir panelhost)/log/connections.log" $lab_panel_ports
for p in $lab_panel_ports; do lab_wait_tcp panelhost "$p"; done
