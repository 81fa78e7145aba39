# A file server: samba's smbd on TCP 445 with the NetBIOS name LABFILER (SMB2, NTLM challenge).
lab_device smbfiler 192.168.77.25 00:11:32:5b:77:25
smb_dir=$(lab_dir smbfiler)
mkdir -p "$smb_dir/samba/lock" "$smb_dir/samba/state" "$smb_dir/samba/cache" \
  "$smb_dir/samba/private" "$smb_dir/samba/ncalrpc"
cat >"$smb_dir/conf/smb.conf" <<EOF2
[global]
netbios name = LABFILER
workgroup = LABGROUP
interfaces = eth0
bind interfaces only = yes
smb ports = 445
disable netbios = yes
pid directory = $smb_dir/samba
lock directory = $smb_dir/samba/lock
state directory = $smb_dir/samba/state
cache directory = $smb_dir/samba/cache
private dir = $smb_dir/samba/private
ncalrpc dir = $smb_dir/samba/ncalrpc
log file = $smb_dir/log/smbd-samba.log
EOF2
lab_daemon smbfiler --rundir samba smbd -F --no-process-group -s "$smb_dir/conf/smb.conf"
lab_wait_tcp smbfiler 445
