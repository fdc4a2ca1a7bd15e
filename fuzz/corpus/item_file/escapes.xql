<?xml version="1.0"?>
<apps>
  <app appname="Mail &amp; News &quot;x&quot; &lt;y&gt; &#233;&#x263A;" path="/a&#10;b&#9;c&#13;" masked="True"/>
  <app appname="tab	and
newline" path="/p" masked="False"/>
</apps>
