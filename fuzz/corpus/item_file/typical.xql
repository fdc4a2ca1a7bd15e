<?xml version="1.0" encoding="UTF-8"?>
<apps>
  <app appname="Firefox" path="/usr/share/applications/firefox-esr.desktop" masked="False" />
  <app appname="My Tool" path="/opt/My\ Tool.AppImage" masked="True" />
</apps>
