# Helpers for the name-giving devices of 41-59 (sourced before them): avahi-daemon, nmbd, snmpd,
# and small python responders for SSDP, LLMNR and WS-Discovery where no daemon answers as needed.

# names_avahi NAME HOSTNAME [SERVICE_XML...]: avahi-daemon publishing HOSTNAME.local with the
# given service-group files (each argument is the whole XML of one file).
names_avahi() {
  local name=$1 host=$2
  shift 2
  local dir
  dir=$(lab_dir "$name")
  mkdir -p "$dir/avahi-services"
  local i=0 xml
  for xml in "$@"; do
    printf '%s\n' "$xml" >"$dir/avahi-services/lab$i.service"
    i=$((i + 1))
  done
  cat >"$dir/conf/avahi-daemon.conf" <<EOF
[server]
host-name=$host
domain-name=local
use-ipv4=yes
use-ipv6=no
allow-interfaces=eth0
enable-dbus=no
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
EOF
  lab_bind "$name" "$dir/avahi-services" /etc/avahi/services
  lab_daemon "$name" --rundir avahi-daemon avahi-daemon --no-drop-root --no-chroot -f "$dir/conf/avahi-daemon.conf"
  lab_wait_udp "$name" 5353
  # The name and every service are answered for only once the responder has established them.
  lab_wait_log "$name" "Server startup complete"
  for ((i = 0; i < $#; i++)); do lab_wait_log "$name" "lab$i.service) successfully established"; done
}

# names_avahi_service TYPE PORT NAME [TXT...]: the XML of one service-group file.
names_avahi_service() {
  local type=$1 port=$2 sname=$3
  shift 3
  local txt="" t
  for t in "$@"; do txt+="<txt-record>$t</txt-record>"; done
  printf '<?xml version="1.0" standalone="no"?><service-group><name>%s</name><service><type>%s</type><port>%s</port>%s</service></service-group>' \
    "$sname" "$type" "$port" "$txt"
}

# names_nmbd NAME NETBIOS_NAME: samba's nmbd answering node status for NETBIOS_NAME.
names_nmbd() {
  local name=$1 nb=$2
  local dir
  dir=$(lab_dir "$name")
  mkdir -p "$dir/samba/lock" "$dir/samba/state" "$dir/samba/cache" "$dir/samba/private" "$dir/samba/ncalrpc"
  cat >"$dir/conf/smb.conf" <<EOF
[global]
netbios name = $nb
workgroup = LABGROUP
interfaces = eth0
bind interfaces only = yes
pid directory = $dir/samba
lock directory = $dir/samba/lock
state directory = $dir/samba/state
cache directory = $dir/samba/cache
private dir = $dir/samba/private
ncalrpc dir = $dir/samba/ncalrpc
log file = $dir/log/nmbd-samba.log
EOF
  lab_daemon "$name" --rundir samba nmbd -F --no-process-group -s "$dir/conf/smb.conf"
  lab_wait_udp "$name" 137
}

# names_snmpd NAME SYSNAME: snmpd answering community "public" with sysName SYSNAME.
names_snmpd() {
  local name=$1 sysname=$2
  local dir
  dir=$(lab_dir "$name")
  mkdir -p "$dir/snmp"
  cat >"$dir/conf/snmpd.conf" <<EOF
agentaddress udp:161
rocommunity public
sysName $sysname
sysLocation lab
sysContact lab
EOF
  lab_daemon "$name" env SNMP_PERSISTENT_DIR="$dir/snmp" MIBS= snmpd -f -Lo -C -c "$dir/conf/snmpd.conf" -p "$dir/snmp/snmpd.pid"
  lab_wait_udp "$name" 161
}

# names_python NAME SCRIPT_NAME PORT [ARGS...]: runs the python responder read from standard input
# (Debian's python3, unbuffered output to the device's log) and waits for its UDP PORT.
names_python() {
  local name=$1 script=$2 port=$3
  shift 3
  local file
  file=$(lab_dir "$name")/conf/$script
  cat >"$file"
  lab_daemon "$name" /usr/bin/python3 -u "$file" "$@"
  lab_wait_udp "$name" "$port"
}
