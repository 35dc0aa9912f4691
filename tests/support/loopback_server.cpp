// replaced by the loopback server
