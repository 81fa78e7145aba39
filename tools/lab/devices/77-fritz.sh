# A FRITZ!Box of the maker's newest prefixes: 0C:C5:74 is registered to "FRITZ! Technology GmbH",
# the name the registry gives the modem maker's new company. A plain host (ARP, ping, every TCP
# connect refused), so that the manufacturer alone makes it the FRITZ!Box modem.
lab_device fritz77 192.168.77.77 0c:c5:74:77:00:77
