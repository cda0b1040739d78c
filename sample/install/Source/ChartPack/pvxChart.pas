unit pvxChart;

{$I pvx.inc}

interface

uses
  System.Classes, pvxControls;

type
  TpvxChart = class(TpvxPanel)
  end;

implementation

end.
