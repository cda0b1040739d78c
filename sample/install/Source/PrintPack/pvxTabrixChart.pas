unit pvxTabrixChart;

{$I pvx.inc}

interface

uses
  System.Classes, pvxChart, pvxTabrix;

type
  TpvxTabrixChartLink = class(TpvxTabrixLink)
  end;

implementation

end.
