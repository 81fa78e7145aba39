# Hosts for the scan-cycle test: plain hosts that answer ARP and refuse every TCP connect, each
# with the manufacturer prefix the cycle must report for it.
# An Espressif board.
lab_device wkesp 192.168.77.70 24:0a:c4:77:00:70
# A Ubiquiti access point.
lab_device wkubnt 192.168.77.71 24:a4:3c:77:00:71
# A phone behind a randomised (locally administered) address.
lab_device wkrandom 192.168.77.72 da:a1:19:77:00:72
# A second router at .254, an address the program takes for a gateway.
lab_device wkrouter 192.168.77.254 50:c7:bf:77:02:54
