# A listener on the mDNS group that logs the question of every query it hears ("Q name type
# class from address port"), so tests can count and order the queries sent. It also answers two
# reverse queries from its own address: for the sleeping host .58 as a sleep proxy does (the
# answer names .58), and for the silent host .59 as a spoofer would, with a record for another
# address (.157), which names that address and never .59.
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
    if qtype != 12:
        continue
    if qname == '58.77.168.192.in-addr.arpa':
        owner, target = b'\xc0\x0c', b'\x0esleeping-mac58\x05local\x00'
    elif qname == '59.77.168.192.in-addr.arpa':
        owner = b''.join(bytes([len(p)]) + p for p in b'157.77.168.192.in-addr.arpa'.split(b'.')) + b'\x00'
        target = b'\x0bspoofed-for\x05local\x00'
    else:
        continue
    answer = owner + struct.pack('>HHIH', 12, 1, 10, len(target)) + target
    s.sendto(struct.pack('>HHHHHH', 0, 0x8400, 1, 1, 0, 0) + msg[12:pos + 5] + answer, peer)
PY
