<?xml version="1.0" encoding="UTF-8"?>
<apps>
  <app appname="CR LF" path="/usr/bin/xterm" masked="False" />
</apps>
