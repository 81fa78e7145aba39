# A managed switch answering SNMPv1 with its sysName.
lab_device snmp43 192.168.77.43 00:00:0c:43:77:43
names_snmpd snmp43 lab-switch43
