unit pvxTabrix;

{$I pvx.inc}

interface

uses
  System.Classes, pvxCore;

type
  TpvxTabrixLink = class(TpvxComponent)
  end;

implementation

end.
