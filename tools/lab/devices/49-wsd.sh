# WS-Discovery: a real daemon announcing a host (.49) with hellos, and a scripted responder (.50)
# that answers every Probe with two ProbeMatches. The daemon is wsdd or, on a release without it,
# wsdd2 (WS-Discovery only, no LLMNR; the names given, so it never asks samba's testparm); both
# answer a probe for devices and neither the program's probe, which names no type.
lab_device wsdd49 192.168.77.49 00:50:56:49:77:49
if command -v wsdd >/dev/null; then
  lab_daemon wsdd49 wsdd -i eth0 -n LABWSD49 -4
else
  lab_daemon wsdd49 wsdd2 -4 -w -i eth0 -N LABWSD49 -H labwsd49 -G WORKGROUP
fi
lab_device wsdresp50 192.168.77.50 00:14:22:50:77:50
names_python wsdresp50 wsd.py 3702 192.168.77.50 <<'PY'
import socket, struct, sys

own = sys.argv[1]
MATCH = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope '
         'xmlns:soap="http://www.w3.org/2003/05/soap-envelope" '
         'xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" '
         'xmlns:wsd="http://schemas.xmlsoap.org/ws/2005/04/discovery"><soap:Header>'
         '<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>'
         '</soap:Header><soap:Body><wsd:ProbeMatches><wsd:ProbeMatch><wsa:EndpointReference>'
         '<wsa:Address>urn:uuid:lab-wsd-50</wsa:Address></wsa:EndpointReference>'
         '<wsd:Types>wsdp:Device</wsd:Types></wsd:ProbeMatch></wsd:ProbeMatches></soap:Body>'
         '</soap:Envelope>').encode()
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('0.0.0.0', 3702))
s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
             socket.inet_aton('239.255.255.250') + socket.inet_aton(own))
while True:
    data, peer = s.recvfrom(4096)
    if peer[0] == own or b'Probe' not in data or b'ProbeMatches' in data:
        continue
    print('Probe from %s' % peer[0], flush=True)
    s.sendto(MATCH, peer)
    s.sendto(MATCH, peer)
PY
