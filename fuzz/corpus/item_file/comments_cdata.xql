<?xml version="1.0"?>
<?pi target?>
<!-- the list -->
<apps><![CDATA[<app path="/not-an-item"/>]]><app appname='single quotes' path='/s'/>text</apps>
