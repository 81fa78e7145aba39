# A scripted SMB peer whose replies are damaged, one kind per connection in turn: a challenge
# whose fields point past its end, a challenge whose only names are unusable, a frame announcing
# 5000 bytes, a reply trickled one byte every 100 ms, a negotiate reply that is not SMB2, and a
# connection closed after the negotiate reply.
lab_device smbbad 192.168.77.26 00:50:56:3c:77:26
cat >"$(lab_dir smbbad)/conf/smbbad.py" <<'EOF2'
import socket, struct, threading, time

def smb2(cmd, body):
    return b'\xfeSMB' + struct.pack('<HHIHHIIQIIQ16s', 64, 0, 0, cmd, 1, 1, 0, 0, 0, 0, 0,
                                    b'\0' * 16) + body

def framed(msg):
    return struct.pack('>I', len(msg)) + msg

def challenge(target_len, target_off, info_len, info_off, tail):
    head = b'NTLMSSP\0' + struct.pack('<I', 2) + struct.pack('<HHI', target_len, target_len,
                                                             target_off)
    head += struct.pack('<I8s8s', 0x00028205, b'\x11' * 8, b'\0' * 8)
    head += struct.pack('<HHI', info_len, info_len, info_off)
    return head + tail

def setup_reply(ntlm):
    return framed(smb2(1, struct.pack('<HHHH', 9, 0, 72, len(ntlm)) + ntlm))

def utf16(s):
    return s.encode('utf-16-le')

NEGOTIATE_REPLY = framed(smb2(0, struct.pack('<HHH', 65, 1, 0x0210) + b'\0' * 58))
past_end = setup_reply(challenge(16, 4000, 40, 5000, utf16('FARAWAY1')))
digits = utf16('192.168.1.10')
pairs = struct.pack('<HH', 1, len(digits)) + digits + struct.pack('<HH', 3, 2) + utf16('7')
pairs += struct.pack('<HH', 0, 0)
unusable = setup_reply(challenge(2, 48, len(pairs), 50, utf16('X') + pairs))
overrun = struct.pack('<HH', 1, 400) + utf16('HIDDEN')
overrun_reply = setup_reply(challenge(0, 0, len(overrun), 48, overrun))

def serve(conn, kind):
    try:
        answer(conn, kind)
    except OSError:
        pass  # the probe gave up and closed: expected for the slow kinds

def answer(conn, kind):
    with conn:
        conn.settimeout(5)
        conn.recv(4096)
        if kind == 'big':
            conn.sendall(b'\x00\x00\x13\x88' + NEGOTIATE_REPLY[4:])
            time.sleep(2)
            return
        if kind == 'notsmb2':
            conn.sendall(framed(b'\xffSMB' + b'\0' * 80))
            time.sleep(2)
            return
        conn.sendall(NEGOTIATE_REPLY)
        conn.recv(4096)
        if kind == 'close':
            return
        if kind == 'trickle':
            reply = past_end
            for i in range(len(reply) - 1):
                conn.sendall(reply[i:i + 1])
                time.sleep(0.1)
            return
        conn.sendall({'past_end': past_end, 'unusable': unusable, 'overrun': overrun_reply}[kind])
        time.sleep(2)

KINDS = ['past_end', 'unusable', 'overrun', 'big', 'trickle', 'notsmb2', 'close']
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('0.0.0.0', 445))
srv.listen(16)
n = 0
while True:
    conn, _ = srv.accept()
    threading.Thread(target=serve, args=(conn, KINDS[n % len(KINDS)]), daemon=True).start()
    n += 1
EOF2
lab_daemon smbbad /usr/bin/python3 -u "$(lab_dir smbbad)/conf/smbbad.py"
lab_wait_tcp smbbad 445
