# Two hosts without file sharing: .28 refuses every TCP connect, .29 drops every packet.
lab_device smbclosed 192.168.77.28 3c:d9:2b:6e:77:28 128
lab_device smbsilent 192.168.77.29 00:1b:63:84:77:29
lab_drop_all smbsilent
