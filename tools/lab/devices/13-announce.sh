# Hosts that only announce themselves on the multicast groups, once a second: an SSDP NOTIFY
# (.13), a WS-Discovery Hello (.14), and a host whose datagrams must not count (.15: one longer
# than 2048 bytes to the SSDP group, an empty one to the WS-Discovery group).
listen_announcer() {
  local name=$1 ip=$2
  shift 2
  local file
  file=$(lab_dir "$name")/conf/announce.py
  cat >"$file" <<'PY'
import socket, sys, time

own = sys.argv[1]
sends = []
for item in sys.argv[2:]:
    port, what = item.split(':', 1)
    if what.startswith('bytes='):
        data = b'x' * int(what[6:])
    else:
        with open(what, 'rb') as f:
            data = f.read()
    sends.append((int(port), data))
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(own))
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 4)
print('sending from %s' % own, flush=True)
while True:
    for port, data in sends:
        s.sendto(data, ('239.255.255.250', port))
    time.sleep(1)
PY
  lab_daemon "$name" /usr/bin/python3 -u "$file" "$ip" "$@"
  lab_wait_log "$name" "sending from $ip"
}
listen_fixtures=$(cd "$here/../../tests/fixtures/listen" && pwd)
lab_device ssdp13 192.168.77.13 b8:27:eb:13:77:13
listen_announcer ssdp13 192.168.77.13 "1900:$listen_fixtures/ssdp_notify.txt"
lab_device wsd14 192.168.77.14 00:15:5d:14:77:14
listen_announcer wsd14 192.168.77.14 "3702:$listen_fixtures/wsd_hello.xml"
lab_device noisy15 192.168.77.15 00:1a:11:15:77:15
listen_announcer noisy15 192.168.77.15 1900:bytes=3000 3702:bytes=0
