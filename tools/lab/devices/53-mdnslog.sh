# A listener on the mDNS group that logs the question of every query it hears ("Q name type
# from address"), so tests can count and order the queries sent.
lab_device mdnslog53 192.168.77.53 00:1d:c9:53:77:53
names_python mdnslog53 mdnslog.py 5353 192.168.77.53 <<'PY'
import socket, struct, sys

own = sys.argv[1]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('0.0.0.0', 5353))
s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
             socket.inet_aton('224.0.0.251') + socket.inet_aton(own))
while True:
    msg, peer = s.recvfrom(9000)
    if len(msg) < 12 or msg[2] & 0x80 or struct.unpack('>H', msg[4:6])[0] < 1:
        continue
    pos, labels = 12, []
    while pos < len(msg) and 0 < msg[pos] < 64:
        labels.append(msg[pos + 1:pos + 1 + msg[pos]].decode('ascii', 'replace'))
        pos += 1 + msg[pos]
    if pos + 5 > len(msg):
        continue
    qtype, qclass = struct.unpack('>HH', msg[pos + 1:pos + 5])
    print('Q %s %d %04x from %s' % ('.'.join(labels), qtype, qclass, peer[0]), flush=True)
PY
