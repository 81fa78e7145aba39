# A printer known only to the gateway's DNS by its reverse record; it offers nothing else.
lab_device rdns44 192.168.77.44 00:80:77:44:77:44
lab_dns_ptr 192.168.77.44 lab-printer44.lan
