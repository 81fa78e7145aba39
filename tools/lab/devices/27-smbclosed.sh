# Two hosts without file sharing: .27 drops every packet, .28 refuses every TCP connect.
# (.29 stays free: other lab tests use it as an address nobody holds.)
lab_device smbsilent 192.168.77.27 00:1b:63:84:77:27
lab_drop_all smbsilent
lab_device smbclosed 192.168.77.28 3c:d9:2b:6e:77:28 128
