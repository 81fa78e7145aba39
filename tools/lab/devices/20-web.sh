# A NAS-like web server: a page with a title and its own Server header, and a 20 kB file.
lab_device web 192.168.77.20 00:11:32:4a:77:20
lab_web web 80 "LabHttpd/1.4" '<html><head><title>Lab Storage Console</title></head><body><h1>Lab storage</h1></body></html>'
head -c 20000 /dev/zero | tr '\0' 'a' >"$(lab_dir web)/www80/big.txt"
lab_dns_record web.lab 192.168.77.20
