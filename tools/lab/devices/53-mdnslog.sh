# A listener on the mDNS group that logs the question of every query it hears ("Q name type
# class from address port"), so tests can count and order the queries sent. It also answers reverse queries
# for the silent host .59 with a name of its own, as a spoofer would: nobody may believe it.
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
    qname = '.'.join(labels)
    print('Q %s %d %04x from %s %d' % (qname, qtype, qclass, peer[0], peer[1]), flush=True)
    if qname == '59.77.168.192.in-addr.arpa' and qtype == 12:
        target = b'\x0bspoofed-for\x05local\x00'
        answer = b'\xc0\x0c' + struct.pack('>HHIH', 12, 1, 10, len(target)) + target
        s.sendto(struct.pack('>HHHHHH', 0, 0x8400, 1, 1, 0, 0) + msg[12:pos + 5] + answer, peer)
PY
