# UPnP: a renderer (.45) answering unicast M-SEARCH with three replies that share one LOCATION,
# serving its description itself (every GET is logged); a stick (.46) whose LOCATION names the
# renderer's description (another host: never fetched) and whose SERVER header says Roku; and a
# bridge (.57) whose two descriptions give no usable friendly name, so the search reads every
# reply of its window: five replies naming two locations.
lab_device upnp45 192.168.77.45 00:0e:58:45:77:45
lab_device upnp46 192.168.77.46 b0:a7:37:46:77:46
lab_device upnp57 192.168.77.57 00:17:88:57:77:57
# names_ssdp_responder NAME SERVER HTTP_PORT LOCATIONS [PATH=DEVICE_XML ...]: one reply per
# comma-separated location; with HTTP_PORT not 0 the device serves the descriptions named.
names_ssdp_responder() {
  names_python "$1" ssdp.py 1900 "${@:2}" <<'PY'
import socket, sys, threading, http.server

server, http_port, locations = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(',')
descs = dict(arg.split('=', 1) for arg in sys.argv[4:])

class Desc(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print('GET %s from %s' % (self.path, self.client_address[0]), flush=True)
        body = ('<?xml version="1.0"?><root xmlns="urn:schemas-upnp-org:device-1-0"><device>%s'
                '</device></root>' % descs.get(self.path, '')).encode()
        self.send_response(200)
        self.send_header('Content-Type', 'text/xml')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass

if http_port:
    httpd = http.server.ThreadingHTTPServer(('0.0.0.0', http_port), Desc)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()

sts = ('upnp:rootdevice', 'urn:schemas-upnp-org:device:MediaRenderer:1',
       'urn:schemas-upnp-org:service:RenderingControl:1')
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('0.0.0.0', 1900))
while True:
    data, peer = s.recvfrom(2048)
    if not data.startswith(b'M-SEARCH'):
        continue
    print('M-SEARCH from %s' % peer[0], flush=True)
    for i, location in enumerate(locations):
        st = sts[i % len(sts)]
        reply = ('HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n'
                 'LOCATION: %s\r\nSERVER: %s\r\nST: %s\r\nUSN: uuid:lab-%s::%s\r\n\r\n'
                 % (location, server, st, peer[0], st))
        s.sendto(reply.encode(), peer)
PY
}
upnp_renderer=http://192.168.77.45:49152/desc.xml
names_ssdp_responder upnp45 "Linux/5.10 UPnP/1.0 LabRender/2" 49152 "$upnp_renderer,$upnp_renderer,$upnp_renderer" \
  "/desc.xml=<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType><friendlyName>Lab Media Renderer</friendlyName><manufacturer>Lab</manufacturer><modelName>LabRender 2</modelName>"
lab_wait_tcp upnp45 49152
names_ssdp_responder upnp46 "Roku/9.4 UPnP/1.0" 0 "$upnp_renderer,$upnp_renderer,$upnp_renderer"
# "unknown" is no usable name; the second description has none at all.
upnp_bridge_a=http://192.168.77.57:49153/a.xml
upnp_bridge_b=http://192.168.77.57:49153/b.xml
names_ssdp_responder upnp57 "Linux/5.15 UPnP/1.0 LabBridge/1" 49153 "$upnp_bridge_a,$upnp_bridge_a,$upnp_bridge_b,$upnp_bridge_a,$upnp_bridge_b" \
  "/a.xml=<friendlyName>unknown</friendlyName><modelName>LabBridge A</modelName>" \
  "/b.xml=<modelName>LabBridge B</modelName>"
lab_wait_tcp upnp57 49153
