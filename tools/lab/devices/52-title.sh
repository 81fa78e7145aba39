# A camera whose only name is the title of its web page on port 5000 (the ports before it are
# closed).
lab_device title52 192.168.77.52 00:12:12:52:77:52
lab_web title52 5000 "LabCam/1.0" '<html><head><title>Lab Camera Page</title></head><body>camera</body></html>'
