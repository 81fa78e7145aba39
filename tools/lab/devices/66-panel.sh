# A host for the analysis panel's screen tests: SSH, HTTP and SMB ports that the standard scan
# finds, and 12345 that only the full scan finds. Every accepted connection is logged by port in
# log/connections.log (the tests count what reached the host) and closed at once.
lab_device panelhost 192.168.77.66 00:11:32:4a:77:66
lab_panel_ports="22 80 445 12345"
lab_daemon panelhost /usr/bin/python3 "$here/responders/accept_close.py" \
  --log "$(lab_dir panelhost)/log/connections.log" $lab_panel_ports
for p in $lab_panel_ports; do lab_wait_tcp panelhost "$p"; done
