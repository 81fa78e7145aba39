# Two hosts whose texts name an operating system or only look like they do. An Archer router
# (TP-Link prefix) whose web page is titled with its model and whose answers carry it in a model
# header: "ARCH" stands inside "ARCHER" in both. And an Arch Linux host known only by its mDNS
# host name, the distribution's default "archlinux".
lab_device archer73 192.168.77.73 50:c7:bf:73:77:73
lab_web archer73 80 "httpd" '<html><head><title>Archer AX55</title></head><body>router</body></html>' \
  X-Device-Model "Archer AX55"
lab_device arch74 192.168.77.74 00:1b:21:74:77:74
names_avahi arch74 archlinux
