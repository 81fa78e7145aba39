# A web server that trickles its answer one byte at a time and never ends it.
lab_device trickle 192.168.77.24 00:0c:29:3b:77:24
lab_socat_exec trickle 80 "$here/responders/trickle.sh"
