# A printer known only to the gateway's DNS by its reverse record; it offers nothing else.
lab_device rdns44 192.168.77.44 00:80:77:44:77:44
lab_dns_ptr 192.168.77.44 lab-printer44.lan
# A host whose reverse record is its own address text: not a name.
lab_device rdns54 192.168.77.54 00:80:77:54:77:54
lab_dns_ptr 192.168.77.54 192.168.77.54
