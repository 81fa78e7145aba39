# A Windows-like host (TTL 128) with no listener: every TCP connect is refused.
lab_device closed 192.168.77.22 3c:d9:2b:6e:77:22 128
