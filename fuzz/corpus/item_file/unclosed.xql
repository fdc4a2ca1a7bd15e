<apps>
  <app appname="x" path="/y">
</apps>