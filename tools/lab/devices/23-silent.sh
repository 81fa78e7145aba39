# A host that answers ARP and drops every IPv4 packet: connects time out.
lab_device silent 192.168.77.23 00:1b:63:84:77:23
lab_drop_all silent
