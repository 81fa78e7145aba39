# Hosts for the port scans.
# portsopen: listeners on ports early and late in the fixed lists, one port outside them and the
# last port; every connection is accepted and closed at once. The other ports refuse.
lab_device portsopen 192.168.77.60 00:11:32:4a:77:60
lab_ports_open="22 80 8081 62078 51413 88 5001 9993 12345 65535"
lab_daemon portsopen /usr/bin/python3 "$here/responders/accept_close.py" $lab_ports_open
for p in $lab_ports_open; do lab_wait_tcp portsopen "$p"; done
# portsnone: no listener, every connect is refused at once.
lab_device portsnone 192.168.77.61 3c:d9:2b:6e:77:61
# portsdrop: answers ARP, drops every IPv4 packet: every connect times out.
lab_device portsdrop 192.168.77.62 00:1b:63:84:77:62
lab_drop_all portsdrop
