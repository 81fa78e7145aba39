# DHCP clients that keep asking the gateway for a lease, so that their DISCOVER and REQUEST
# broadcasts reach the scanner: one with a host name and a vendor class (.11), one whose host
# name is only digits (.12). -s /bin/true leaves the interface's address as it is.
listen_dhcp_client() {
  local name=$1 host=$2 vendor=$3
  lab_daemon "$name" /bin/sh -c 'while :; do busybox udhcpc -i eth0 -f -q -n -t 3 -T 1 \
    -s /bin/true -x "hostname:$1" -V "$2"; sleep 1; done' listen-dhcp "$host" "$vendor"
  lab_wait_log "$name" "udhcpc: started"
}
lab_device dhcp11 192.168.77.11 f0:18:98:11:77:11
listen_dhcp_client dhcp11 lab-dhcp11 "LabVendor 11"
lab_device dhcp12 192.168.77.12 3c:5a:b4:12:77:12
listen_dhcp_client dhcp12 12345 "LabVendor 12"
