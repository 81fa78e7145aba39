# An Apple-like media box announcing itself over mDNS: its host name and an AirPlay service with a
# model and a Darwin version.
lab_device mdns41 192.168.77.41 a4:83:e7:41:77:41
names_avahi mdns41 lab-mdns41 \
  "$(names_avahi_service _airplay._tcp 7000 'Lab Airplay Box' model=LabTV4,1 osxvers=21)"
