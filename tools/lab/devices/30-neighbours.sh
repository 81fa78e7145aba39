# Hosts for the neighbour-table, MAC-resolution and wake-sweep tests (192.168.77.30-.39).
# 192.168.77.38 stays unused: the absent host.

# Appends every datagram that reaches UDP PORT of device NAME to count-PORT in its state folder,
# so a test can count the datagrams by the file's size.
neigh_count_udp() {
  local name=$1 port=$2
  lab_daemon "$name" socat -u "UDP-RECV:$port,reuseaddr" "OPEN:$(lab_dir "$name")/count-$port,creat,append"
  lab_wait_udp "$name" "$port"
}

# A host with one open TCP port (7030); every other port is refused.
lab_device nbopen 192.168.77.30 dc:a6:32:4e:77:30
lab_socat_tcp nbopen 7030 'hello\r\n'
# A host that counts the datagrams of the stimulation (discard, mDNS and SSDP ports).
lab_device nbcount 192.168.77.31 00:17:88:21:77:31
neigh_count_udp nbcount 9
neigh_count_udp nbcount 5353
neigh_count_udp nbcount 1900
# A host whose neighbour entry the tests make stale; counts the discard datagrams it gets.
lab_device nbstale 192.168.77.32 ac:84:c6:11:77:32
neigh_count_udp nbstale 9
# A host that answers ARP and drops every IPv4 packet.
lab_device nbsilent 192.168.77.33 00:1b:63:84:77:33
lab_drop_all nbsilent
# A Windows-like host (TTL 128) for the echo's reply TTL.
lab_device nbwin 192.168.77.34 3c:52:82:6e:77:34 128
