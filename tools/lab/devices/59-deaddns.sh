# A host that drops everything: a resolver that never answers, and a host that names nothing.
lab_device deaddns59 192.168.77.59 08:00:27:59:77:59
lab_drop_all deaddns59
