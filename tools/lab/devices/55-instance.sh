# A host that answers reverse mDNS queries with nothing but a service-instance pointer: a weaker
# name than a reverse answer, which does not end the cascade's mDNS step early.
lab_device instance55 192.168.77.55 00:04:20:55:77:55
names_python instance55 instance.py 5353 192.168.77.55 <<'PY'
import socket, struct, sys

own = sys.argv[1]
reverse = '.'.join(reversed(own.split('.'))) + '.in-addr.arpa'

def encode(name):
    return b''.join(bytes([len(p)]) + p.encode() for p in name.split('.')) + b'\0'

s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('0.0.0.0', 5353))
s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
             socket.inet_aton('224.0.0.251') + socket.inet_aton(own))
owner, target = encode('_http._tcp.local'), encode('Lab Instance._http._tcp.local')
while True:
    msg, peer = s.recvfrom(9000)
    if len(msg) < 17 or msg[2] & 0x80 or peer[0] == own:
        continue
    if encode(reverse) not in msg[12:]:
        continue
    answer = owner + struct.pack('>HHIH', 12, 1, 10, len(target)) + target
    s.sendto(struct.pack('>HHHHHH', 0, 0x8400, 0, 1, 0, 0) + answer, peer)
PY
