<?xml version="1.0" encoding="UTF-8"?>
<apps>
  <app appname="Ünïcødé &lt;é&gt;" path="/opt/日本語/アプリ.desktop" masked="False" />
</apps>
