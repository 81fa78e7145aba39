# A NAS answering NetBIOS node status (samba's nmbd): a unique name and its workgroup.
lab_device netbios42 192.168.77.42 00:11:32:42:77:42
names_nmbd netbios42 LABNAS42
