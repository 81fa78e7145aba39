# Answers an HTTP request with a status line and then one byte every 100 ms, without end.
printf 'HTTP/1.1 200 OK\r\n'
while printf 'x'; do sleep 0.1; done
