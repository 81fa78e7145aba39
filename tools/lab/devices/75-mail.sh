# Mail servers of the mail tests: an SMTP server with implicit TLS (465 with a certificate of the
# lab's test CA, 2465 with a self-signed one nobody trusts) and a web server of block lists
# (https on 443, clear http on 8080, a port that never answers on 8443). The test CA and the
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

lab_daemon mailsmtp /usr/bin/python3 "$mail_fixtures/smtp_server.py" \
  "$(lab_dir mailsmtp)/sessions" 465 "$mail_pki/server.pem" "$mail_pki/server.key" \
  2465 "$mail_pki/untrusted.pem" "$mail_pki/untrusted.key"
lab_wait_tcp mailsmtp 465
lab_wait_tcp mailsmtp 2465
lab_daemon maillist /usr/bin/python3 "$mail_fixtures/list_server.py" "$mail_pki/server.pem" \
  "$mail_pki/server.key" 443 8080 8443
lab_wait_tcp maillist 443
lab_wait_tcp maillist 8080
lab_wait_tcp maillist 8443
