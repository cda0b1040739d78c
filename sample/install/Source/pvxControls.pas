unit pvxControls;

{$I pvx.inc}

interface

uses
  System.Classes, FMX.Controls, pvxCore;

type
  TpvxPanel = class(TControl)
  published
    property Align;
  end;

implementation

end.
