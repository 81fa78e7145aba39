# Hosts for the service probes and the operating-system guess (192.168.77.90-.99).

# Writes a small responder script into device NAME's conf folder and prints its path.
svc_script() {
  local name=$1 file=$2 body=$3
  local path
  path=$(lab_dir "$name")/$file
  printf '%s\n' "$body" >"$path"
  echo "$path"
}

# svctuya: a Tuya-like responder on 6668 that waits for the 24-byte heartbeat and answers with a
# 55AA frame whose payload names version 3.3; a text banner on TCP 8081.
lab_device svctuya 192.168.77.90 d8:1f:12:5a:77:90
# prefix, sequence 1, command 9, length 24, payload, CRC (not checked by the probe), suffix
{
  printf '\x00\x00\x55\xaa\x00\x00\x00\x01\x00\x00\x00\x09\x00\x00\x00\x18'
  printf '{"v":"3.3","t":17}'
  printf '\x00\x00\x00\x00\x00\x00\xaa\x55'
} >"$(lab_dir svctuya)/conf/tuya-reply"
lab_socat_exec svctuya 6668 "$(svc_script svctuya tuya.sh "head -c 24 >/dev/null
cat $(lab_dir svctuya)/conf/tuya-reply
sleep 1")"
lab_socat_tcp svctuya 8081 'DEVICE-CONSOLE v1.2\r\nready\r\n'

# svcquiet: services that accept and never say a word (6668, 22, 80); on 8081 a greeting of 40
# printable and 20 control bytes.
lab_device svcquiet 192.168.77.91 24:0a:c4:5a:77:91
svc_quiet=$(svc_script svcquiet quiet.sh 'exec cat >/dev/null')
for p in 6668 22 80; do lab_socat_exec svcquiet "$p" "$svc_quiet"; done
lab_socat_tcp svcquiet 8081 "$(printf 'A%.0s' $(seq 40))$(printf '\\x01%.0s' $(seq 20))"

# svcweb: a device page on 80 with a Server header, a model header on every answer and a NAS
# model wrapped in CDATA in the page (other paths: 404).
lab_device svcweb 192.168.77.92 00:08:9b:5a:77:92
svc_www=$(lab_dir svcweb)/www
mkdir -p "$svc_www"
printf '%s\n' '<root><device><modelName><![CDATA[TS-453D]]></modelName></device></root>' \
  >"$svc_www/index.html"
cat >"$(lab_dir svcweb)/conf/lighttpd.conf" <<CONF
server.modules = ( "mod_setenv" )
server.document-root = "$svc_www"
server.port = 80
server.bind = "0.0.0.0"
server.tag = "DevBox/2.1"
server.pid-file = "/run/lighttpd.pid"
server.errorlog = "$(lab_dir svcweb)/log/lighttpd-error.log"
index-file.names = ( "index.html" )
mimetype.assign = ( ".html" => "text/html" )
setenv.add-response-header = ( "X-Device-Model" => "IPC-200" )
CONF
lab_daemon svcweb lighttpd -D -f "$(lab_dir svcweb)/conf/lighttpd.conf"
lab_wait_tcp svcweb 80

# svcwin: a Windows-like host (TTL 128) with the RPC and SMB ports open.
lab_device svcwin 192.168.77.93 00:15:5d:5a:77:93 128
svc_accept=$(svc_script svcwin accept.sh 'exec cat >/dev/null')
for p in 135 445; do lab_socat_exec svcwin "$p" "$svc_accept"; done

# svcnas: a Linux NAS (TTL 64) with SMB and SSH open.
lab_device svcnas 192.168.77.94 00:11:32:5a:77:94
svc_nas=$(svc_script svcnas accept.sh 'exec cat >/dev/null')
for p in 445 22; do lab_socat_exec svcnas "$p" "$svc_nas"; done
