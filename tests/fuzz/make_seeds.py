#!/usr/bin/env python3
"""Writes the seed corpora of the harnesses into tests/fuzz/corpus/<harness>/.

Seeds are the captured replies of tests/fixtures/ and small well-formed messages like the byte
fixtures of the unit tests, each behind the parameter bytes its harness reads first."""
import pathlib
import socket
import struct

here = pathlib.Path(__file__).resolve().parent
fixtures = here.parent / "fixtures" / "names"
corpus = here / "corpus"


def write(harness, name, data):
    d = corpus / harness
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


def fixture(name):
    return (fixtures / name).read_bytes()


# ---- DNS messages ----------------------------------------------------------------------------
def labels(dotted):
    out = b""
    for part in dotted.split("."):
        if part:
            out += bytes([len(part)]) + part.encode()
    return out


def name(dotted):
    return labels(dotted) + b"\0"


def header(flags, qd, an, ns=0, ar=0):
    return struct.pack(">6H", 0, flags, qd, an, ns, ar)


def record(owner, rtype, data):
    return owner + struct.pack(">HHIH", rtype, 1, 120, len(data)) + data


A, PTR, TXT, SRV = 1, 12, 16, 33
ip = socket.inet_aton

mdns_host = (header(0x8400, 0, 4) +
             record(name("_airplay._tcp.local"), PTR, name("Salotto._airplay._tcp.local")) +
             record(name("Salotto._airplay._tcp.local"), SRV, struct.pack(">3H", 0, 0, 7000) + name("salotto.local")) +
             record(name("Salotto._airplay._tcp.local"), TXT, b"\x0emodel=AppleTV6\x0bosxvers=21\x05fn=TV") +
             record(name("salotto.local"), A, ip("10.0.0.9")))
# The same owner compressed: a pointer to the name of the first answer (offset 12).
compressed = (header(0x8400, 0, 2) + record(name("tv.local"), A, ip("10.0.0.7")) +
              record(b"\xc0\x0c", TXT, b"\x05md=X1"))
reverse = (header(0x8400, 1, 1) + name("7.0.0.10.in-addr.arpa") + struct.pack(">HH", PTR, 1) +
           record(b"\xc0\x0c", PTR, name("stampante.local")))

dns_messages = {
    "host": mdns_host, "compressed": compressed, "reverse": reverse,
    "avahi_airplay": fixture("avahi_airplay_reply.bin"),
    "avahi_reverse": fixture("avahi_reverse_reply.bin"),
}
for key, msg in dns_messages.items():
    write("dns_name_fuzz", key, struct.pack(">HB", 12, 255) + msg)
    write("dns_name_fuzz", key + "_short_out", struct.pack(">HB", 12, 6) + msg)
    write("mdns_reply_fuzz", key, b"\x07" + msg)
write("dns_name_fuzz", "pointer_loop", struct.pack(">HB", 12, 64) + header(0x8400, 0, 1) + b"\xc0\x0c")

# ---- NetBIOS and SNMP ------------------------------------------------------------------------
write("netbios_fuzz", "nmbd", b"\x3f" + fixture("nmbd_node_status_reply.bin"))
write("snmp_fuzz", "snmpd", b"\x9f" + fixture("snmpd_sysname_reply.bin"))

# ---- SSDP and UPnP ---------------------------------------------------------------------------
write("ssdp_fuzz", "reply", b"\xff" + b"HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\n"
      b"LOCATION: http://192.168.77.45:49152/desc.xml\r\nSERVER: Linux UPnP/1.0 Sonos/70\r\n"
      b"ST: upnp:rootdevice\r\n\r\n")
write("ssdp_fuzz", "description", b"\x40" + b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n"
      b"<root><device><friendlyName>Living Room TV</friendlyName><modelName>UE55</modelName>"
      b"</device></root>")

# ---- ICMP ------------------------------------------------------------------------------------
def checksum(data):
    if len(data) % 2:
        data += b"\0"
    s = sum(struct.unpack(">%dH" % (len(data) // 2), data))
    while s >> 16:
        s = (s & 0xffff) + (s >> 16)
    return ~s & 0xffff


def echo_reply(ident, seq, payload):
    body = struct.pack(">BBHHH", 0, 0, 0, ident, seq) + payload
    return body[:2] + struct.pack(">H", checksum(body)) + body[4:]


icmp = echo_reply(0x1234, 1, b"x" * 32)
ip_header = struct.pack(">BBHHHBBH4s4s", 0x45, 0, 20 + len(icmp), 0, 0, 64, 1, 0, ip("10.0.0.9"), ip("10.0.0.1"))
write("icmp_fuzz", "datagram", b"\x00" + icmp)
write("icmp_fuzz", "raw", b"\x01" + ip_header + icmp)

# ---- Netlink ---------------------------------------------------------------------------------
RTM_NEWNEIGH, RTM_NEWROUTE, NLMSG_DONE = 28, 24, 3


def align4(b):
    return b + b"\0" * (-len(b) % 4)


def rtattr(kind, value):
    return align4(struct.pack("=HH", 4 + len(value), kind) + value)


def nlmsg(kind, seq, payload, flags=2):
    return struct.pack("=IHHII", 16 + len(payload), kind, flags, seq, 0) + payload


ndmsg = struct.pack("=BBHiHBB", socket.AF_INET, 0, 0, 2, 0x02, 0, 1)  # ifindex 2, REACHABLE
neigh = nlmsg(RTM_NEWNEIGH, 1, ndmsg + rtattr(1, ip("10.0.0.9")) + rtattr(2, bytes.fromhex("a4b1c2d3e4f5")))
done = nlmsg(NLMSG_DONE, 1, struct.pack("=i", 0))
rtm = struct.pack("=BBBBBBBBI", socket.AF_INET, 32, 0, 0, 254, 0, 0, 1, 0)
route = nlmsg(RTM_NEWROUTE, 1, rtm + rtattr(1, ip("9.9.9.9")) + rtattr(4, struct.pack("=I", 2)))
write("netlink_fuzz", "neighbours", struct.pack(">I", 1) + neigh + neigh + done)
write("netlink_fuzz", "route", struct.pack(">I", 1) + route)

# ---- /proc/net/arp ---------------------------------------------------------------------------
write("proc_arp_fuzz", "table",
      b"IP address       HW type     Flags       HW address            Mask     Device\n"
      b"10.0.0.9         0x1         0x2         a4:b1:c2:d3:e4:f5     *        eth0\n"
      b"10.0.0.7         0x1         0x6         00:11:22:33:44:55     *        eth0\n"
      b"10.0.0.8         0x1         0x0         00:00:00:00:00:00     *        eth1\n")

# ---- Texts -----------------------------------------------------------------------------------
write("text_fuzz", "title", b"\x40<html><head><TITLE>Router di casa</TITLE></head>\xff<title>\xff</title>")
write("text_fuzz", "lists", b"\x80Model X | model-x\xffModel_X\xff")
write("text_fuzz", "host", b"\x20salotto.local\xff10.0.0.9,10.0.0.7\xff")
write("text_fuzz", "reverse", b"\x207.0.0.10.in-addr.arpa\xff\xff")

# ---- Builders, the reader, the ARP layer -------------------------------------------------------
write("builders_fuzz", "service", struct.pack(">HB", 64, 1) + b"_airplay._tcp.local")
write("builders_fuzz", "reverse", struct.pack(">HB", 512, 0) + b"7.0.0.10.in-addr.arpa")
# Program: start 0, then U8, U16be, U32le, Bytes 4, View 3, Skip 2, PeekU8, Seek 1, Skip 31.
program = bytes([0, 0, 1, 2, 3 | 4 << 3, 4 | 3 << 3, 5 | 2 << 3, 6, 7 | 1 << 3, 5 | 31 << 3])
write("byte_reader_fuzz", "reads", bytes([len(program)]) + program + bytes(range(24)))
arp_reply = struct.pack(">HHBBH6s4s6s4s", 1, 0x0800, 6, 4, 2, bytes.fromhex("a4b1c2d3e4f5"), ip("10.0.0.9"),
                        bytes.fromhex("020000000001"), ip("10.0.0.1"))
write("arp_reply_fuzz", "reply", b"\x00" + arp_reply)
write("arp_reply_fuzz", "row", b"\x01" + b"10.0.0.9         0x1         0x2         a4:b1:c2:d3:e4:f5     *        eth0")

# ---- SMB2 SESSION_SETUP reply with an NTLM CHALLENGE ------------------------------------------
def utf16(text):
    return text.encode("utf-16-le")


def av(kind, value):
    return struct.pack("<HH", kind, len(value)) + value


target = utf16("WORKGROUP")
info = (av(2, utf16("WORKGROUP")) + av(1, utf16("NAS-SALOTTO")) + av(3, utf16("nas-salotto.local")) +
        av(0, b""))
challenge = (b"NTLMSSP\0" + struct.pack("<I", 2) + struct.pack("<HHI", len(target), len(target), 56) +
             struct.pack("<I", 0x628a8215) + b"\x11" * 8 + b"\0" * 8 +
             struct.pack("<HHI", len(info), len(info), 56 + len(target)) + b"\x06\x01\xb1\x1d\0\0\0\x0f" +
             target + info)
smb2_header = b"\xfeSMB" + struct.pack("<HHIHHIIQIIQ16s", 64, 0, 0xc0000016, 1, 1, 1, 0, 1, 0, 0, 0x1000, b"\0" * 16)
setup = struct.pack("<HHHH", 9, 0, 72, len(challenge)) + challenge
write("smb_fuzz", "challenge", smb2_header + setup)

# ---- DHCP client request, and vendor and address texts ----------------------------------------
def dhcp_option(code, value):
    return bytes([code, len(value)]) + value


bootp = (struct.pack(">BBBBIHH4s4s4s4s", 1, 1, 6, 0, 0x3903f326, 0, 0x8000, b"\0" * 4, b"\0" * 4, b"\0" * 4,
                     b"\0" * 4) + bytes.fromhex("a4b1c2d3e4f5") + b"\0" * 10 + b"\0" * 64 + b"\0" * 128)
assert len(bootp) == 236
request = (bootp + b"\x63\x82\x53\x63" + dhcp_option(53, b"\x03") + dhcp_option(50, ip("10.0.0.9")) +
           dhcp_option(12, b"salotto-tv") + dhcp_option(60, b"android-dhcp-13") + b"\xff")
write("dhcp_fuzz", "request", b"\x40" + request)
write("dhcp_fuzz", "vendor_mac", b"\x40" + b"Espressif Inc.\xffa4:b1:c2:d3:e4:f5")

# ---- Service answers: web page, Tuya frame, TCP 8081 banner ------------------------------------
write("service_fuzz", "web", b"\xff" + b"HTTP/1.1 200 OK\r\nServer: lighttpd/1.4\r\nX-Device-Model: TS-453D\r\n\r\n"
      b"<root><modelName><![CDATA[TS-453D]]></modelName>\"model_name\":\"TS-453D\"</root>")
write("service_fuzz", "tuya", b"\x80" + bytes.fromhex("000055aa00000001000000090000000c") + b"3.3" + b"\0" * 9 +
      bytes.fromhex("0000aa55"))
write("service_fuzz", "binary", b"\x40" + bytes(range(0, 256, 3)))

# ---- Replies of the lab's daemons, captured in the lab (tests/fixtures/lab_replies/) -------------
lab = here.parent / "fixtures" / "lab_replies"


def captured(name):
    return (lab / (name + ".bin")).read_bytes()


ssh = captured("ssh21")
write("ssh_banner_fuzz", "sshd", b"\xff" + ssh)
write("ssh_banner_fuzz", "sshd_short_out", b"\x08" + ssh)
write("ssh_banner_fuzz", "silent", b"\x40")
write("ssh_banner_fuzz", "nul_in_line", b"\xff" + b"SSH-2.0-X\0hidden\r\n")

smb_replies = {"filer": captured("smb25"), "bad_filer": captured("smb26")}


def nbss(message):
    return struct.pack(">I", len(message)) + message


smb_replies["fixtures"] = (nbss((here.parent / "fixtures" / "smb" / "negotiate_reply.bin").read_bytes()) +
                           nbss((here.parent / "fixtures" / "smb" / "session_setup_reply.bin").read_bytes()))
for key, replies in smb_replies.items():
    write("smb_exchange_fuzz", key, b"\x00" + replies)
    write("smb_exchange_fuzz", key + "_frames", b"\x01" + replies)
write("smb_exchange_fuzz", "frame_too_long", b"\x01" + b"\x00\x00\x10\x01" + b"\xfe" * 64)

for i in range(3):
    reply = captured("ssdp45_%d" % i)
    write("ssdp_receive_fuzz", "upnp_%d" % i, b"\x00" + struct.pack(">H", len(reply)) + reply)
replies = b"".join(struct.pack(">H", len(captured("ssdp45_%d" % i))) + captured("ssdp45_%d" % i) for i in range(3))
write("ssdp_receive_fuzz", "upnp_other_sender", b"\x02" + replies)
write("ssdp_receive_fuzz", "notify", b"\x00" + struct.pack(">H", len(fixture_listen := (here.parent / "fixtures" / "listen" / "ssdp_notify.txt").read_bytes())) + fixture_listen)
write("ssdp_receive_fuzz", "too_long", b"\x00" + struct.pack(">H", 2048) + b"A" * 2048)

for name in ("http20", "http45"):
    write("http_preview_fuzz", name, b"\xff" + captured(name))
    write("http_preview_fuzz", name + "_small_pieces", b"\x01" + captured(name))
write("http_preview_fuzz", "long_line", b"\x80" + b"HTTP/1.1 200 OK\r\nX: " + b"y" * 3000 + b"\r\n\r\nok\n")

write("smtp_reply_fuzz", "session", captured("smtp75"))
write("smtp_reply_fuzz", "multiline_incomplete", b"250-smtp.mail.lab\r\n250-AUTH LOGIN\r\n250")

list_reply = captured("list76")
list_body = list_reply[list_reply.index(b"\r\n\r\n") + 4:]
for mode, key in ((0, "listed"), (1, "not_found"), (2, "claim_past_limit"), (4, "fill_to_limit")):
    write("blacklist_body_fuzz", key, bytes([mode, 15, 0]) + b"listed@mail.lab\xff" + list_body)

write("identify_fuzz", "ssh_web", b"\x01" + ssh.rstrip(b"\r\n") + b"\xff" + b"LabHttpd/1.4\xff\xffweb\xffSynology Inc.")
write("identify_fuzz", "upnp", b"\x00\xffLinux/5.10 UPnP/1.0 LabRender/2\xffDS920+ | TL-WPA8631P\xffnas-salotto\xffTP-Link")
write("identify_fuzz", "cast", b"\x01SSH-2.0-dropbear\xffAGHP Microsoft-IIS/10.0\xffChromecast\xffsalotto\xffGoogle")
# A line whose end arrives in the receive that takes it past the 2048-byte cut (was kept whole).
write("http_preview_fuzz", "line_end_past_the_cut",
      b"\xff" + b"HTTP/1.1 200 OK\r\n" + b"b" * 2500 + b"\r\nServer: x\r\n")
