# Mail servers of the mail tests: an SMTP server with implicit TLS (465 with a certificate of the
# lab's test CA, 2465 with a self-signed one nobody trusts, 3465 with an expired one of the CA,
# 4465 speaking TLS 1.1 at most, 5465 with a CA certificate naming the server only in its CN,
# 6465 offering no 8BITMIME) and a web server of block lists
# (https on 443, clear http on 8080, a port that never answers on 8443, https on 4443 with a CA
# certificate naming the server only in its CN). The test CA and the
# certificates are made here, fresh for each lab, and live only in the lab's state folder.
lab_device mailsmtp 192.168.77.75 00:16:3e:77:00:75
lab_device maillist 192.168.77.76 00:16:3e:77:00:76
lab_dns_record smtp.mail.lab 192.168.77.75
lab_dns_record wrong.mail.lab 192.168.77.75
lab_dns_record list.mail.lab 192.168.77.76
# A name the certificate does not carry, for the same list server.
lab_dns_record alias.mail.lab 192.168.77.76

mail_fixtures=$here/../../tests/fixtures/mail
mail_pki=$(lab_dir mailsmtp)/conf
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tarvolis Lab Mail CA" \
  -keyout "$mail_pki/ca.key" -out "$mail_pki/ca.pem" 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -subj "/CN=smtp.mail.lab" \
  -keyout "$mail_pki/server.key" -out "$mail_pki/server.csr" 2>/dev/null
printf '%s\n' "basicConstraints=CA:FALSE" "extendedKeyUsage=serverAuth" \
  "subjectAltName=DNS:smtp.mail.lab,DNS:list.mail.lab,IP:192.168.77.75,IP:192.168.77.76" \
  >"$mail_pki/server.ext"
openssl x509 -req -in "$mail_pki/server.csr" -CA "$mail_pki/ca.pem" -CAkey "$mail_pki/ca.key" \
  -CAcreateserial -days 2 -extfile "$mail_pki/server.ext" -out "$mail_pki/server.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=smtp.mail.lab" \
  -addext "subjectAltName=DNS:smtp.mail.lab,IP:192.168.77.75" \
  -keyout "$mail_pki/untrusted.key" -out "$mail_pki/untrusted.pem" 2>/dev/null
# The server's name in the CN alone, no subjectAltName.
printf '%s\n' "basicConstraints=CA:FALSE" "extendedKeyUsage=serverAuth" >"$mail_pki/cnonly.ext"
openssl x509 -req -in "$mail_pki/server.csr" -CA "$mail_pki/ca.pem" -CAkey "$mail_pki/ca.key" \
  -CAcreateserial -days 2 -extfile "$mail_pki/cnonly.ext" -out "$mail_pki/cnonly.pem" 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -subj "/CN=list.mail.lab" \
  -keyout "$mail_pki/listcnonly.key" -out "$mail_pki/listcnonly.csr" 2>/dev/null
openssl x509 -req -in "$mail_pki/listcnonly.csr" -CA "$mail_pki/ca.pem" -CAkey "$mail_pki/ca.key" \
  -CAcreateserial -days 2 -extfile "$mail_pki/cnonly.ext" -out "$mail_pki/listcnonly.pem" 2>/dev/null
# Valid for one day of 2025 only: `openssl ca` is the tool that sets both dates.
mkdir -p "$mail_pki/issued"
: >"$mail_pki/index.txt"
printf '%s\n' "[ca]" "default_ca = lab" "[lab]" "database = $mail_pki/index.txt" \
  "new_certs_dir = $mail_pki/issued" "serial = $mail_pki/ca.srl" "default_md = sha256" \
  "policy = any" "[any]" "commonName = supplied" >"$mail_pki/ca.cnf"
openssl ca -batch -notext -config "$mail_pki/ca.cnf" -cert "$mail_pki/ca.pem" \
  -keyfile "$mail_pki/ca.key" -in "$mail_pki/server.csr" -extfile "$mail_pki/server.ext" \
  -startdate 20250101000000Z -enddate 20250102000000Z -out "$mail_pki/expired.pem" 2>/dev/null

lab_daemon mailsmtp /usr/bin/python3 "$mail_fixtures/smtp_server.py" \
  "$(lab_dir mailsmtp)/sessions" 465 "$mail_pki/server.pem" "$mail_pki/server.key" \
  2465 "$mail_pki/untrusted.pem" "$mail_pki/untrusted.key" \
  3465 "$mail_pki/expired.pem" "$mail_pki/server.key" \
  4465:tls11 "$mail_pki/server.pem" "$mail_pki/server.key" \
  5465 "$mail_pki/cnonly.pem" "$mail_pki/server.key" \
  6465:no8bitmime "$mail_pki/server.pem" "$mail_pki/server.key"
for port in 465 2465 3465 4465 5465 6465; do lab_wait_tcp mailsmtp $port; done
lab_daemon maillist /usr/bin/python3 "$mail_fixtures/list_server.py" "$mail_pki/server.pem" \
  "$mail_pki/server.key" 443 8080 8443 4443 "$mail_pki/listcnonly.pem" "$mail_pki/listcnonly.key"
lab_wait_tcp maillist 443
lab_wait_tcp maillist 4443
lab_wait_tcp maillist 8080
lab_wait_tcp maillist 8443
