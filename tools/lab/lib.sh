# Helpers for the simulated LAN, sourced by tools/lab/lab and by the device files
# tools/lab/devices/NN-name.sh (each file defines one or a few devices in a few lines).
#
# Names: LAB (default tvl, letters and digits) prefixes everything of one lab, so several labs run
# side by side. A device NAME (letters and digits) lives in the network namespace "$LAB-NAME";
# its files are under "$(lab_dir NAME)" (conf/, log/, run/). The subnet is 192.168.77.0/24, the
# gateway 192.168.77.1 (dnsmasq: DNS and DHCP), the scanner 192.168.77.10.
#
# Devices
#   lab_device NAME IP MAC [TTL]     namespace, veth to the bridge, address, default route,
#                                    resolv.conf, ping_group_range open, IPv6 off; TTL sets
#                                    net.ipv4.ip_default_ttl (128 looks like Windows)
#   lab_ns NAME / lab_dir NAME       print the namespace name / the device's state folder
# Daemons (each in the device's namespace and a private mount namespace with its own /run)
#   lab_daemon NAME [--rundir D]... CMD...
#                                    starts CMD in the foreground form the daemon offers, output
#                                    to log/; --rundir creates /run/D inside (sshd, avahi-daemon...)
#   lab_bind NAME SRC DST            bind-mounts folder SRC over existing DST for the later
#                                    lab_daemon calls of NAME (e.g. a services folder of avahi)
#   lab_web NAME PORT SERVER_TAG HTML
#                                    lighttpd serving HTML as / with the Server header SERVER_TAG
#   lab_sshd NAME [PORT]             openssh server with a fresh ed25519 host key
#   lab_socat_tcp NAME PORT REPLY    TCP server answering each connection with REPLY (printf %b
#                                    escapes: '\r\n') and closing
#   lab_socat_exec NAME PORT SCRIPT  TCP server running sh SCRIPT per connection (stdin/stdout
#                                    are the connection): scripted responders
#   lab_drop_all NAME                nftables drops every IPv4 packet coming in (ARP still works)
# Gateway
#   lab_dns_record NAME IP           A record and its PTR in the gateway's dnsmasq
#   lab_dns_ptr IP NAME              a PTR record only
#   lab_gw_conf LINE                 any further dnsmasq line (dhcp-option=..., txt-record=...)
# Waiting (tools/lab/lab up returns only when every wait is met; failing waits fail up)
#   lab_wait_tcp NAME PORT           a TCP listener on PORT in the namespace
#   lab_wait_udp NAME PORT           a UDP socket bound to PORT in the namespace
#   lab_wait_log NAME TEXT           TEXT appears in a log of the device's daemons (a daemon that
#                                    is ready only after its start-up, such as an mDNS responder)

LAB=${LAB:-tvl}
LAB_SUBNET=192.168.77
LAB_GW_IP=$LAB_SUBNET.1
LAB_STATE=/var/lib/tarvolis-lab/$LAB
LAB_WAITS=()

lab_die() {
  echo "lab: $*" >&2
  return 1
}

lab_check_name() {
  [[ $1 =~ ^[a-z0-9]{1,12}$ ]] || lab_die "bad name '$1' (letters and digits, at most 12)"
}

lab_ns() { echo "$LAB-$1"; }
lab_dir() { echo "$LAB_STATE/$1"; }

lab_device() {
  local name=$1 ip=$2 mac=$3 ttl=${4:-}
  lab_check_name "$name" || return 1
  [[ $ip =~ ^192\.168\.77\.([0-9]{1,3})$ ]] || lab_die "device $name: address $ip is outside the lab" || return 1
  local octet=${BASH_REMATCH[1]}
  [[ $mac =~ ^([0-9a-fA-F]{2}:){5}[0-9a-fA-F]{2}$ ]] || lab_die "device $name: bad MAC $mac" || return 1
  local ns br dir
  ns=$(lab_ns "$name")
  br=$(lab_ns br)
  dir=$(lab_dir "$name")
  [[ ! -e /run/netns/$ns ]] || lab_die "device $name defined twice" || return 1
  mkdir -p "$dir/conf" "$dir/log" "$dir/run" "/etc/netns/$ns"
  echo "nameserver $LAB_GW_IP" >"/etc/netns/$ns/resolv.conf"
  ip netns add "$ns"
  lab_sysctl "$ns" net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1 \
    net.ipv4.ping_group_range="0 2147483647"
  [[ -z $ttl ]] || lab_sysctl "$ns" net.ipv4.ip_default_ttl="$ttl"
  # Both ends are made inside the lab: one in the bridge's namespace, the peer in the device's.
  ip -n "$br" link add "v$octet" type veth peer name eth0 netns "$ns"
  ip -n "$br" link set "v$octet" master br0 up
  ip -n "$ns" link set lo up
  ip -n "$ns" link set eth0 address "$mac"
  ip -n "$ns" addr add "$ip/24" dev eth0
  ip -n "$ns" link set eth0 up
  [[ $ip == "$LAB_GW_IP" ]] || ip -n "$ns" route add default via "$LAB_GW_IP"
  echo "$name $ip $mac" >>"$LAB_STATE/devices"
}

lab_sysctl() {
  local ns=$1
  shift
  ip netns exec "$ns" sysctl -q -w "$@" >/dev/null
}

lab_bind() {
  local name=$1 src=$2 dst=$3
  [[ -d $src && -d $dst ]] || lab_die "lab_bind $name: $src or $dst is not a folder" || return 1
  printf '%s\n%s\n' "$src" "$dst" >>"$(lab_dir "$name")/binds"
}

lab_daemon() {
  local name=$1
  shift
  local dir ns script binds
  dir=$(lab_dir "$name")
  ns=$(lab_ns "$name")
  [[ -d $dir ]] || lab_die "lab_daemon: no device $name" || return 1
  # A private /run (tmpfs) so pid files and sockets of one device never meet another's.
  script='set -e; mount -t tmpfs -o mode=755 tmpfs /run; '
  while [[ ${1:-} == --rundir ]]; do
    script+="mkdir -p /run/$(printf %q "$2"); "
    shift 2
  done
  binds=$dir/binds
  if [[ -f $binds ]]; then
    local src dst
    while IFS= read -r src && IFS= read -r dst; do
      script+="mount --bind $(printf %q "$src") $(printf %q "$dst"); "
    done <"$binds"
  fi
  script+='exec "$@"'
  local log
  log=$dir/log/$(basename "$1").log
  # Detached from the caller's terminal and output (ctest waits for those), lock fd closed.
  setsid ip netns exec "$ns" unshare -m --propagation private /bin/bash -c "$script" lab-daemon "$@" \
    </dev/null >>"$log" 2>&1 9>&- &
}

# lab_web NAME PORT SERVER_TAG HTML [HEADER VALUE]: lighttpd serving HTML as its index page,
# with one more response header when given.
lab_web() {
  local name=$1 port=$2 tag=$3 html=$4 header=${5:-} value=${6:-}
  local dir
  dir=$(lab_dir "$name")
  mkdir -p "$dir/www$port"
  printf '%s\n' "$html" >"$dir/www$port/index.html"
  cat >"$dir/conf/lighttpd-$port.conf" <<EOF
server.document-root = "$dir/www$port"
server.port = $port
server.bind = "0.0.0.0"
server.tag = "$tag"
server.pid-file = "/run/lighttpd-$port.pid"
server.errorlog = "$dir/log/lighttpd-$port-error.log"
index-file.names = ( "index.html" )
mimetype.assign = ( ".html" => "text/html" )
EOF
  [[ -z $header ]] || cat >>"$dir/conf/lighttpd-$port.conf" <<EOF
server.modules += ( "mod_setenv" )
setenv.add-response-header = ( "$header" => "$value" )
EOF
  lab_daemon "$name" lighttpd -D -f "$dir/conf/lighttpd-$port.conf"
  lab_wait_tcp "$name" "$port"
}

lab_sshd() {
  local name=$1 port=${2:-22}
  local dir
  dir=$(lab_dir "$name")
  ssh-keygen -q -t ed25519 -N '' -f "$dir/conf/ssh_host_ed25519_key" <<<y >/dev/null
  lab_daemon "$name" --rundir sshd /usr/sbin/sshd -D -e -f /dev/null -h "$dir/conf/ssh_host_ed25519_key" \
    -o PidFile=/run/sshd.pid -o ListenAddress=0.0.0.0 -o Port="$port"
  lab_wait_tcp "$name" "$port"
}

lab_socat_tcp() {
  local name=$1 port=$2 reply=$3
  local file
  file=$(lab_dir "$name")/conf/reply-$port
  printf '%b' "$reply" >"$file"
  # -t: after the reply is out the write side closes at once, the rest of the request is drained.
  # For services that speak first: a client that sends its request first may now and then get an
  # empty answer (the reply races the request), so request-first services use a real daemon.
  lab_daemon "$name" socat -t 1 "TCP-LISTEN:$port,fork,reuseaddr" "EXEC:cat $file"
  lab_wait_tcp "$name" "$port"
}

lab_socat_exec() {
  local name=$1 port=$2 script=$3
  local copy
  copy=$(lab_dir "$name")/conf/$(basename "$script")
  cp "$script" "$copy"
  lab_daemon "$name" socat -t 1 "TCP-LISTEN:$port,fork,reuseaddr" "EXEC:/bin/sh $copy"
  lab_wait_tcp "$name" "$port"
}

lab_drop_all() {
  local ns
  ns=$(lab_ns "$1")
  ip netns exec "$ns" nft -f - <<'EOF'
table inet labdrop {
  chain in {
    type filter hook input priority 0; policy drop;
  }
}
EOF
}

lab_dns_record() {
  echo "host-record=$1,$2" >>"$LAB_STATE/gw-records.conf"
}

lab_dns_ptr() {
  local ip=$1 name=$2 a b c d
  IFS=. read -r a b c d <<<"$ip"
  echo "ptr-record=$d.$c.$b.$a.in-addr.arpa,$name" >>"$LAB_STATE/gw-records.conf"
}

lab_gw_conf() {
  echo "$1" >>"$LAB_STATE/gw-records.conf"
}

lab_wait_tcp() { LAB_WAITS+=("$1 tcp $2"); }
lab_wait_udp() { LAB_WAITS+=("$1 udp $2"); }
lab_wait_log() { LAB_WAITS+=("$1 log $2"); }

# Waits (at most 15 s in all) until every listener asked for is there. Looks at the namespace's
# sockets with ss: nothing is sent.
lab_run_waits() {
  local deadline=$((SECONDS + 15)) w name proto port ns flag
  for w in "${LAB_WAITS[@]}"; do
    read -r name proto port <<<"$w"
    ns=$(lab_ns "$name")
    if [[ $proto == log ]]; then
      until grep -qsF -- "$port" "$(lab_dir "$name")"/log/*; do
        if ((SECONDS >= deadline)) || [[ -z $(ip netns pids "$ns" 2>/dev/null) ]]; then
          echo "lab: $name never logged '$port'; its logs:" >&2
          tail -n 20 "$(lab_dir "$name")"/log/* >&2 2>/dev/null || true
          return 1
        fi
        sleep 0.05
      done
      continue
    fi
    flag=-Hltn
    [[ $proto == udp ]] && flag=-Hlun
    until [[ -n $(ss -N "$ns" $flag "sport = :$port" 2>/dev/null) ]]; do
      if ((SECONDS >= deadline)) || [[ -z $(ip netns pids "$ns" 2>/dev/null) ]]; then
        echo "lab: $name has no $proto listener on port $port; its logs:" >&2
        tail -n 20 "$(lab_dir "$name")"/log/* >&2 2>/dev/null || true
        return 1
      fi
      sleep 0.05
    done
  done
}
