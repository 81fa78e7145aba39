# One host that every source names differently: mDNS, NetBIOS, reverse DNS, SNMP and a web title.
lab_device multi51 192.168.77.51 24:5e:be:51:77:51
names_avahi multi51 multi-mdns
names_nmbd multi51 MULTINB
lab_dns_ptr 192.168.77.51 multi-dns.lan
names_snmpd multi51 multi-snmp
lab_web multi51 80 "LabNas/2.0" '<html><head><title>Multi Web</title></head><body>nas</body></html>'
