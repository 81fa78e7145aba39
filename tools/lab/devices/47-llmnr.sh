# A Windows-like host (TTL 128) answering LLMNR reverse PTR queries for its own address.
lab_device llmnr47 192.168.77.47 00:15:5d:47:77:47 128
names_python llmnr47 llmnr.py 5355 192.168.77.47 lab-llmnr47 <<'PY'
import socket, struct, sys

own, host = sys.argv[1], sys.argv[2]
reverse = '.'.join(reversed(own.split('.'))) + '.in-addr.arpa'

def read_name(msg, pos):
    labels = []
    while pos < len(msg) and msg[pos] != 0:
        n = msg[pos]
        labels.append(msg[pos + 1:pos + 1 + n].decode('ascii', 'replace'))
        pos += 1 + n
    return '.'.join(labels), pos + 1

def encode(name):
    return b''.join(bytes([len(p)]) + p.encode() for p in name.split('.')) + b'\0'

s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(('0.0.0.0', 5355))
while True:
    msg, peer = s.recvfrom(1024)
    if len(msg) < 17 or msg[2] & 0x80:
        continue
    qname, pos = read_name(msg, 12)
    qtype, qclass = struct.unpack('>HH', msg[pos:pos + 4])
    print('query %s type %d from %s' % (qname, qtype, peer[0]), flush=True)
    if qtype != 12 or qname.lower() != reverse:
        continue
    question = msg[12:pos + 4]
    answer = b'\xc0\x0c' + struct.pack('>HHIH', 12, 1, 30, len(encode(host))) + encode(host)
    s.sendto(msg[:2] + struct.pack('>HHHHH', 0x8000, 1, 1, 0, 0) + question + answer, peer)
PY
