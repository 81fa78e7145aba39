# A single-board computer with an SSH server.
lab_device ssh 192.168.77.21 b8:27:eb:5c:77:21
lab_sshd ssh
