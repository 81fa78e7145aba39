# A media server with an mDNS host name and two web pages: "Home" on 8081 (the first title port)
# and another title on 80, which the cascade must not reach.
lab_device combo48 192.168.77.48 dc:a6:32:48:77:48
names_avahi combo48 lab-combo48
lab_web combo48 8081 "LabMedia/1.0" '<html><head><title>Home</title></head><body>media</body></html>'
lab_web combo48 80 "LabMedia/1.0" '<html><head><title>Second Page</title></head><body>other</body></html>'
