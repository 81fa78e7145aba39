# A host asleep: it drops everything, and the sleep proxy of 53-mdnslog.sh answers its reverse
# mDNS query for it.
lab_device sleeper58 192.168.77.58 a4:83:e7:58:77:58
lab_drop_all sleeper58
