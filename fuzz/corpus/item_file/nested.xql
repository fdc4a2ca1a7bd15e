<list>
  <app appname="first" path="/one" masked=" true "/>
  <group><deeper><app path="/two"/></deeper></group>
  <app masked="yes" appname="third"><app appname="inner" path="/four" masked="TRUE"/></app>
</list>
